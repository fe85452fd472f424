#pragma once
// The receivable screens over their logic: the settlement dialog (TfrmBaixaReceber), the batch
// settlement dialog (TfrmBaixaReceberLote) and the receivables list (TfrmConsReceber), a tab of
// the main window or, from the sale screen, a modal window in cash-register mode.
#include "finance/dialogo_lancamento.h"
#include "finance/receivables/baixa_lote.h"
#include "finance/receivables/baixa_receber.h"
#include "finance/receivables/cons_receber.h"

#include <QDialog>
#include <QHash>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;
class QTabWidget;
class QTableView;
class QTableWidget;

namespace quorel::financeiro {

class ModeloReceber;

class TfrmBaixaReceber : public DialogoLancamento {
    Q_OBJECT
public:
    TfrmBaixaReceber(BaixaReceberLogica& logica, QWidget* pai = nullptr);
    QLineEdit* campo(const QString& coluna) const;
    QComboBox* cbPlano() const { return m_plano; }
    QLabel* lblAtraso() const { return m_atraso; }

private:
    void escrever() override;
    bool gravarLogica() override;
    bool sairLogica() override;
    QString campoRecusado() const override;
    void mostrar();
    BaixaReceberLogica& m_logica;
    QComboBox* m_plano = nullptr;
    QComboBox* m_forma = nullptr;
    QComboBox* m_conta = nullptr;
    QLabel* m_atraso = nullptr;
    QDateEdit* m_data = nullptr;
    QLineEdit* m_cheque = nullptr;
};

class TfrmBaixaReceberLote : public DialogoLancamento {
    Q_OBJECT
public:
    TfrmBaixaReceberLote(BaixaReceberLoteLogica& logica, QWidget* pai = nullptr);
    QLineEdit* campo(const QString& coluna) const;
    QComboBox* cbPlano() const { return m_plano; }

private:
    void escrever() override;
    bool gravarLogica() override;
    bool sairLogica() override { return true; }
    QString campoRecusado() const override { return {}; }
    void mostrar();
    BaixaReceberLoteLogica& m_logica;
    QComboBox* m_plano = nullptr;
    QComboBox* m_forma = nullptr;
    QComboBox* m_conta = nullptr;
    QDateEdit* m_data = nullptr;
};

class TfrmConsReceber : public QWidget {
    Q_OBJECT
public:
    TfrmConsReceber(TDados& dados, Dialogos& dialogos, ModoCaixa caixa = {}, QWidget* pai = nullptr);
    ~TfrmConsReceber() override;
    ConsReceberLogica& logica() { return m_logica; }
    QTableView* grade() const { return m_grade; }
    QLineEdit* pesquisa() const { return m_pesquisa; }
    QComboBox* cbCliente() const { return m_cliente; }
    QTabBar* abasSituacao() const { return m_situacao; }
    QPushButton* botao(int tecla) const; // Qt::Key_F2 ... Qt::Key_F11
    QCheckBox* caixaCabecalho() const { return m_cabecalho; }
    QTableWidget* gradeRecebimentos() const { return m_recebimentos; }
    QTabWidget* paginas() const { return m_paginas; }
    void atualizar();
    // The modal forms run through these (tests replace them).
    std::function<void(QDialog&)> executarModal;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void executar(const std::function<void()>& acao);
    void larguras();
    void mostrarRecebimentos();
    int recebimentoSelecionado() const;
    TDados& m_dados;
    Dialogos& m_dialogos;
    ConsReceberLogica m_logica;
    ModeloReceber* m_modelo = nullptr;
    QComboBox* m_cliente = nullptr;
    QLabel* m_localizar = nullptr;
    QLineEdit* m_pesquisa = nullptr;
    QCheckBox* m_periodo = nullptr;
    QDateEdit* m_inicio = nullptr;
    QDateEdit* m_fim = nullptr;
    QTabBar* m_situacao = nullptr;
    QTabBar* m_tipo = nullptr;
    QTabWidget* m_paginas = nullptr;
    QTableView* m_grade = nullptr;
    QCheckBox* m_cabecalho = nullptr;
    QLabel* m_detalhe = nullptr;
    QTableWidget* m_recebimentos = nullptr;
    QLabel* m_totalSaldo = nullptr;
    QLabel* m_totalRecebido = nullptr;
    QWidget* m_painelCarne = nullptr;
    QHash<int, QPushButton*> m_botoes;
    bool m_sincronizando = false;
};

// Registers "MnCR": the list as a tab of the main window.
void registrarTelasReceber();

} // namespace quorel::financeiro
