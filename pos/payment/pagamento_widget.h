#pragma once
// The payment screen's window (TfrmFechaVenda, "Forma de Pagamento"): a thin dialog over
// PagamentoLogica. Page 1 takes the payments, page 2 offers the closing actions.
#include "pos/payment/pagamento.h"

#include <QDialog>
#include <QHash>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QTableWidget;

namespace quorel::pos {

class TfrmFechaVenda : public QDialog {
    Q_OBJECT
public:
    TfrmFechaVenda(TDados& dados, Dialogos& dialogos, QWidget* pai = nullptr);
    ~TfrmFechaVenda() override;

    PagamentoLogica& logica() { return *m_logica; }
    // Opens the sale (the sale screen's set-up and the show). False when it cannot.
    bool abrir(int venda);

    // By component name (panels, fields, grids, buttons).
    QWidget* componente(const QString& nome) const { return m_componentes.value(nome); }
    QTableWidget* grade() const { return m_grade; }
    QLineEdit* edtCliente() const { return m_cliente; }
    QTableWidget* gradeClientes() const { return m_gradeClientes; }
    QLineEdit* edtCpf() const { return m_cpf; }
    void atualizar();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void reject() override;
    void closeEvent(QCloseEvent* e) override;

private:
    void montarPagamento(QWidget* pagina);
    void montarFinaliza(QWidget* pagina);
    void registrar(QWidget* w, const QString& nome);
    bool executar(const std::function<void()>& acao);
    void pesquisarCliente(const QString& texto);
    void sairPainelPessoa();
    void focarValor(int linha);
    void concluirValorEditado(int linha);
    // A row's key letter (the "Tecla" column): that row, paid with what remains.
    void escolherPorLetra(QChar letra);
    void focoInicial();

    std::unique_ptr<PagamentoLogica> m_logica;
    QHash<QString, QWidget*> m_componentes;
    QStackedWidget* m_paginas = nullptr;
    QLineEdit* m_cliente = nullptr;
    QTableWidget* m_gradeClientes = nullptr;
    QList<ClienteEncontrado> m_encontrados;
    QComboBox* m_tabela = nullptr;
    QLabel* m_subtotal = nullptr;
    QLineEdit* m_percentual = nullptr;
    QLineEdit* m_desconto = nullptr;
    QLineEdit* m_percAcrescimo = nullptr;
    QLineEdit* m_acrescimo = nullptr;
    QLabel* m_total = nullptr;
    QTableWidget* m_grade = nullptr;
    QTabWidget* m_abas = nullptr;
    QLabel* m_restante = nullptr;
    QLabel* m_troco = nullptr;
    QLineEdit* m_cpf = nullptr;
    QPlainTextEdit* m_obs = nullptr;
    QPushButton* m_concluir = nullptr;
    QPushButton* m_cancelar = nullptr;
    // Closing page.
    QLabel* m_numeroVenda = nullptr;
    QLabel* m_trocoFinal = nullptr;
    QCheckBox* m_entrega = nullptr;
    QProgressBar* m_progresso = nullptr;
    bool m_sincronizando = false;
    bool m_fechando = false;
};

} // namespace quorel::pos
