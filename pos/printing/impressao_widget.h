/*
 * Declares a dialog made of two line edits, a table and a list of ReimprimirLogica::Nota; its
 * getters and click methods are public, so other code can fill the fields and run the actions
 * without user input.
 */
#pragma once
// "Reimprimir NFCe": the reprint screen over ReimprimirLogica.
#include "pos/printing/impressao_reimprimir.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace quorel {
class Dialogos;
}

namespace quorel::pos {

class TfrmReimprimir : public QDialog {
    Q_OBJECT
public:
    TfrmReimprimir(TDados& dados, Dialogos& dialogos, ImpressaoFiscal& fiscal, QWidget* parent = nullptr);
    QLineEdit* maskInicio() const { return m_inicio; }
    QLineEdit* maskFim() const { return m_fim; }
    QTableWidget* grade() const { return m_grade; }
    void btnFiltrarClick();
    void btnPedidoClick();

protected:
    bool eventFilter(QObject* obj, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    // Kept by reference, so dialogos has to outlive the dialog.
    Dialogos& m_dialogos;
    ReimprimirLogica m_logica;
    QList<ReimprimirLogica::Nota> m_notas;
    QLineEdit* m_inicio;
    QLineEdit* m_fim;
    QTableWidget* m_grade;
};

} // namespace quorel::pos
