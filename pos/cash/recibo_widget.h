/*
 * Declares the two receipt dialogs. The list owns its ReciboLogica, while the entry form only
 * borrows a CadReciboLogica prepared by the caller, which must outlive it. The list's logic opens
 * the entry form through a callback that the list sets.
 */
#pragma once
// "Recibo" and "Cadastro de Recibo": thin dialogs over ReciboLogica and CadReciboLogica.
#include "pos/cash/recibo.h"
#include "pos/cash/telas_comum.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTimer;
class QGroupBox;

namespace quorel::pos {

class TfrmCadRecibo : public DialogoLancamento {
    Q_OBJECT
public:
    TfrmCadRecibo(CadReciboLogica& logica, QWidget* parent = nullptr);
    void btnGravarClick() override;

protected:
    bool sair() override { return m_logica.sair(); }

private:
    void ler();
    CadReciboLogica& m_logica;
    QLineEdit *m_codigo, *m_data, *m_nominal, *m_ref1, *m_ref2, *m_valor, *m_extenso;
};

class TfrmRecibo : public QDialog {
    Q_OBJECT
public:
    TfrmRecibo(TDados& dados, Dialogos& dialogos, QWidget* parent = nullptr);
    // Gives direct access to the logic. Changes made through it appear on screen only at the next
    // redraw.
    ReciboLogica& logica() { return m_logica; }
    QLineEdit* edtLoc() const { return m_loc; }
    QTableWidget* grade() const { return m_grade; }
    void pesquisar();

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void mostrar();
    void titulo(int coluna);
    TDados& m_dados;
    Dialogos& m_dialogos;
    ReciboLogica m_logica;
    // Set at the first show, so that reopening the dialog does not reset the filter.
    bool m_mostrado = false;
    QLineEdit *m_inicio, *m_fim, *m_loc;
    QLabel *m_legenda, *m_total;
    QTableWidget* m_grade;
    QPushButton *m_novo, *m_alterar, *m_imprimir, *m_atualizar, *m_filtrar;
    QGroupBox* m_painel;
    QTimer* m_espera;
};

} // namespace quorel::pos
