#pragma once
// The payable screens over their logic: the register (TfrmCadPagar), the settlement dialog
// (TfrmBaixaPagar), the batch settlement dialog (TfrmBaixaPagarLote), the payables list
// (TfrmConsPagar, a tab of the main window) and the transfer between accounts
// (TfrmTransferencia, a modal dialog).
#include "finance/dialogo_lancamento.h"
#include "finance/payables/baixa_pagar.h"
#include "finance/payables/baixa_pagar_lote.h"
#include "finance/payables/cad_pagar.h"
#include "finance/payables/cons_pagar.h"
#include "finance/payables/transferencia.h"

#include <QDialog>
#include <QHash>
#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabBar;
class QTabWidget;
class QTableView;
class QTableWidget;

namespace quorel::financeiro {

class ModeloPagar;

class TfrmCadPagar : public DialogoLancamento {
    Q_OBJECT
public:
    TfrmCadPagar(CadPagarLogica& logica, QWidget* pai = nullptr);
    QComboBox* cbFornecedor() const { return m_fornecedor; }
    QLineEdit* campo(const QString& coluna) const;
    QSpinBox* spnParcelas() const { return m_parcelas; }

private:
    void escrever() override;
    bool gravarLogica() override;
    bool sairLogica() override;
    QString campoRecusado() const override;
    CadPagarLogica& m_logica;
    QLineEdit* m_emissao = nullptr;
    QLineEdit* m_doc = nullptr;
    QComboBox* m_fornecedor = nullptr;
    QLineEdit* m_vencimento = nullptr;
    QLineEdit* m_historico = nullptr;
    QLineEdit* m_valor = nullptr;
    QSpinBox* m_parcelas = nullptr;
};

class TfrmBaixaPagar : public DialogoLancamento {
    Q_OBJECT
public:
    TfrmBaixaPagar(BaixaPagarLogica& logica, QWidget* pai = nullptr);
    QLineEdit* campo(const QString& coluna) const;
    QComboBox* cbPlano() const { return m_plano; }

private:
    void escrever() override;
    bool gravarLogica() override;
    bool sairLogica() override;
    QString campoRecusado() const override;
    void mostrar();
    BaixaPagarLogica& m_logica;
    QComboBox* m_plano = nullptr;
    QComboBox* m_conta = nullptr;
    QDateEdit* m_data = nullptr;
};

class TfrmBaixaPagarLote : public DialogoLancamento {
    Q_OBJECT
public:
    TfrmBaixaPagarLote(BaixaPagarLoteLogica& logica, QWidget* pai = nullptr);
    QLineEdit* campo(const QString& coluna) const;
    QComboBox* cbPlano() const { return m_plano; }

private:
    void escrever() override;
    bool gravarLogica() override;
    bool sairLogica() override { return true; } // Esc drops the batch without a question
    QString campoRecusado() const override { return {}; }
    void mostrar();
    BaixaPagarLoteLogica& m_logica;
    QComboBox* m_plano = nullptr;
    QComboBox* m_forma = nullptr;
    QComboBox* m_conta = nullptr;
    QDateEdit* m_data = nullptr;
};

class TfrmConsPagar : public QWidget {
    Q_OBJECT
public:
    TfrmConsPagar(TDados& dados, Dialogos& dialogos, QWidget* pai = nullptr);
    ~TfrmConsPagar() override;
    ConsPagarLogica& logica() { return m_logica; }
    QTableView* grade() const { return m_grade; }
    QLineEdit* pesquisa() const { return m_pesquisa; }
    QComboBox* cbFornecedor() const { return m_fornecedor; }
    QTabBar* abasSituacao() const { return m_situacao; }
    QPushButton* botao(int tecla) const; // Qt::Key_F2 ... Qt::Key_F9; the batch button under Qt::Key_F10
    QTableWidget* gradePagamentos() const { return m_pagamentos; }
    QTabWidget* paginas() const { return m_paginas; }
    void atualizar();
    // The modal forms run through this (tests replace it).
    std::function<void(QDialog&)> executarModal;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void executar(const std::function<void()>& acao);
    void larguras();
    void mostrarPagamentos();
    int pagamentoSelecionado() const;
    TDados& m_dados;
    Dialogos& m_dialogos;
    ConsPagarLogica m_logica;
    ModeloPagar* m_modelo = nullptr;
    QComboBox* m_fornecedor = nullptr;
    QLabel* m_localizar = nullptr;
    QLineEdit* m_pesquisa = nullptr;
    QCheckBox* m_periodo = nullptr;
    QDateEdit* m_inicio = nullptr;
    QDateEdit* m_fim = nullptr;
    QTabBar* m_situacao = nullptr;
    QTabWidget* m_paginas = nullptr;
    QTableView* m_grade = nullptr;
    QCheckBox* m_cabecalho = nullptr;
    QLabel* m_detalhe = nullptr;
    QTableWidget* m_pagamentos = nullptr;
    QLabel* m_totalSaldo = nullptr;
    QLabel* m_totalPago = nullptr;
    QHash<int, QPushButton*> m_botoes;
    bool m_sincronizando = false;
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
