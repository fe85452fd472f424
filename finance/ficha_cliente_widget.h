/*
 * Both widgets keep the data in a logic object and hold only its display. The tab owns its logic
 * by value, while the dialog works on an entry owned by its caller. The tab creates the dialog
 * through a replaceable function and reads the outcome from the entry.
 */
#pragma once
// "Ficha de Clientes": the tab over FichaClienteLogica and the entry dialogs "Cadastro de Ficha
// de Clientes" (debit) and "Receber Ficha de Clientes" (receipt) over LancamentoFichaLogica.
#include "finance/dialogo_lancamento.h"
#include "finance/ficha_cliente.h"

#include <QDialog>
#include <QWidget>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace quorel::financeiro {

// The overrides below let the base dialog copy the fields, save and leave without knowing which
// logic is behind it.
class TfrmLancamentoFicha : public DialogoLancamento {
    Q_OBJECT
public:
    TfrmLancamentoFicha(LancamentoFichaLogica& logica, QWidget* pai = nullptr);
    QComboBox* cbCliente() const { return m_cliente; }
    QLineEdit* edtValor() const { return m_valor; }
    QLineEdit* edtHistorico() const { return m_historico; }
    // This and the next two return null in a debit dialog, where those combos are not created.
    QComboBox* cbPlano() const { return m_plano; }
    QComboBox* cbConta() const { return m_conta; }
    QComboBox* cbForma() const { return m_forma; }

private:
    void escrever() override;
    bool gravarLogica() override;
    bool sairLogica() override;
    QString campoRecusado() const override;
    // Held by reference, so the entry must outlive the dialog.
    LancamentoFichaLogica& m_logica;
    QComboBox* m_cliente = nullptr;
    QComboBox* m_plano = nullptr;
    QComboBox* m_conta = nullptr;
    QComboBox* m_forma = nullptr;
    QDateEdit* m_emissao = nullptr;
    QLineEdit* m_historico = nullptr;
    QLineEdit* m_valor = nullptr;
    QLineEdit* m_cheque = nullptr;
};

class TfrmFichaCliente : public QWidget {
    Q_OBJECT
public:
    TfrmFichaCliente(TDados& dados, Dialogos& dialogos, QWidget* pai = nullptr);
    // Changes made directly through this reference are not shown until atualizar runs.
    FichaClienteLogica& logica() { return m_logica; }
    QTableWidget* grade() const { return m_grade; }
    QLineEdit* pesquisa() const { return m_pesquisa; }
    QLabel* saldo() const { return m_saldo; }
    void atualizar();
    // The entry dialog runs modally through this (tests replace it).
    std::function<void(LancamentoFichaLogica&)> executarLancamento;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void executar(const std::function<void()>& acao);
    TDados& m_dados;
    Dialogos& m_dialogos;
    FichaClienteLogica m_logica;
    // The widgets are owned by their Qt parents; these pointers are not to be deleted.
    QGroupBox* m_filtro = nullptr;
    QLineEdit* m_pesquisa = nullptr;
    QDateEdit* m_inicio = nullptr;
    QDateEdit* m_fim = nullptr;
    QTableWidget* m_grade = nullptr;
    QLabel* m_entrada = nullptr;
    QLabel* m_saida = nullptr;
    QLabel* m_anterior = nullptr;
    QLabel* m_saldo = nullptr;
    QLabel* m_localizar = nullptr;
    QPushButton* m_novo = nullptr;
    QPushButton* m_alterar = nullptr;
    QPushButton* m_receber = nullptr;
    QPushButton* m_excluir = nullptr;
    // True while atualizar refills the grid, so that its selection signals don't change the
    // logic's current row.
    bool m_sincronizando = false;
};

} // namespace quorel::financeiro
