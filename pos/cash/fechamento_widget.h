#pragma once
// "Fechamento de Caixa": the cash closing summary window over ResumoCaixaLogica.
#include "pos/cash/fechamento.h"

#include <QDialog>
#include <QList>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QWidget;

namespace quorel::pos {

class TfrmResumoCaixa : public QDialog {
    Q_OBJECT
public:
    // tag 1: the sale screen (closing, or look only with vwResumo); 2: the report screen.
    TfrmResumoCaixa(TDados& dados, Dialogos& dialogos, int lote, int usuario, int tag, bool vwResumo,
                    const QString& vConta, QWidget* parent = nullptr);
    ResumoCaixaLogica& logica() { return m_logica; }
    QTableWidget* grade() const { return m_grade; }
    QLineEdit* edtValor() const { return m_valor; }
    QWidget* componente(const QString& nome) const;

    void btnImprimirClick();
    void btnReciboClick();
    void btnFinalizarClick();
    // Shows a report by template name (tests replace it); by default the report preview.
    std::function<void(const QString& modelo)> visualizar;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* obj, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void atualizar();
    bool contado(Currency& valor);
    void esconderPainel();
    TDados& m_dados;
    Dialogos& m_dialogos;
    ResumoCaixaLogica m_logica;
    QTableWidget* m_grade;
    QLineEdit* m_valor;
    QLabel* m_rotuloValor;
    QWidget* m_totais;
    QLabel* m_entrada;
    QLabel* m_saida;
    QLabel* m_total;
    QLabel* m_dinheiro;
    QPushButton* m_imprimir;
    QPushButton* m_recibo;
    QPushButton* m_finalizar;
    QWidget* m_painelImpressao;
    QList<QPushButton*> m_botoesPainel; // "Visualizar", "Bobina", "Sair"
    bool m_mostrado = false;
};

} // namespace quorel::pos
