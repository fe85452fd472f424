#pragma once
// The payable screens over their logic: the register (TfrmCadPagar), the payables list
// (TfrmConsPagar, a tab of the main window, with its keys) and the transfer between accounts
// (TfrmTransferencia, a modal dialog). The settlement dialogs are the titles' own on the
// payables' captions (tela_baixa_titulo.h).
#include "finance/dialogo_lancamento.h"
#include "finance/payables/cad_pagar.h"
#include "finance/payables/cons_pagar.h"
#include "finance/payables/transferencia.h"
#include "finance/tela_lista_titulos.h"

class QSpinBox;

namespace quorel::financeiro {

class TfrmCadPagar : public DialogoLancamento {
    Q_OBJECT
public:
    TfrmCadPagar(CadPagarLogica& logica, QWidget* pai = nullptr);
    QComboBox* cbFornecedor() const { return m_fornecedor; }
    QLineEdit* campo(const QString& coluna) const;
    QSpinBox* spnParcelas() const { return m_parcelas; }

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void escrever() override;
    bool gravarLogica() override;
    bool sairLogica() override;
    QString campoRecusado() const override;
    // F7: the people register on a new supplier, chosen here once saved.
    void novoFornecedor();
    void recarregarFornecedores();
    CadPagarLogica& m_logica;
    QPushButton* m_novoFornecedor = nullptr;
    QLineEdit* m_emissao = nullptr;
    QLineEdit* m_doc = nullptr;
    QComboBox* m_fornecedor = nullptr;
    QLineEdit* m_vencimento = nullptr;
    QLineEdit* m_historico = nullptr;
    QLineEdit* m_valor = nullptr;
    QSpinBox* m_parcelas = nullptr;
};

class TfrmConsPagar : public TelaListaTitulos<ConsPagarLogica> {
    Q_OBJECT
public:
    TfrmConsPagar(TDados& dados, Dialogos& dialogos, QWidget* pai = nullptr);
    // "F8 Estornar" of the list page (tabs without the batch); botao(): Qt::Key_F2 ... Qt::Key_F9,
    // the batch button under Qt::Key_F10.
    QPushButton* btnEstornarLista() const { return m_estornarLista; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void atualizarBotoes() override;
    void botoesDaLinha() override;

private:
    // F7: settles; on a paid payable says so and shows its payments.
    void baixar();
    // F8 on the list: the payments page, and the reversal of the payment chosen there.
    void estornarDaLista();
    QPushButton* m_estornarLista = nullptr;
};

class TfrmTransferencia : public QDialog {
    Q_OBJECT
public:
    TfrmTransferencia(TDados& dados, Dialogos& dialogos, QWidget* pai = nullptr);
    TransferenciaLogica& logica() { return m_logica; }
    QComboBox* cbOrigem() const { return m_origem; }
    QComboBox* cbDestino() const { return m_destino; }
    QLineEdit* edtData() const { return m_data; }
    QLineEdit* edtValor() const { return m_valor; }
    QPushButton* btnTransferir() const { return m_transferir; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void transferir();
    void recarregarDestinos();
    TransferenciaLogica m_logica;
    QComboBox* m_origem = nullptr;
    QComboBox* m_destino = nullptr;
    QLineEdit* m_data = nullptr;
    QLineEdit* m_valor = nullptr;
    QPushButton* m_transferir = nullptr;
};

// Registers "MNCP" (the list as a tab) and "MnTransfConta" (the transfer, modal).
void registrarTelasPagar();

} // namespace quorel::financeiro
