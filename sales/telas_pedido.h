#pragma once
// The windows of seed and salt orders, thin widgets over their logic classes: the order list
// (TfrmPedido, a tab of the main window, its kind from TDados::tela; on the lists' frame in
// lista_vendas.h), the order editor (TfrmCadPedido) and the commission instalments dialog
// (TfrmFichaPedido). Keys: the function keys their buttons name, Enter to the next field (the next
// column in a grid), Esc leaves.
#include "sales/ficha_pedido.h"
#include "sales/lista_vendas.h"
#include "sales/pedido.h"

#include <QDialog>
#include <QHash>

class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class QTabWidget;

namespace quorel::vendas {

// "Ficha de Cliente | Parcelas".
class TfrmFichaPedido : public QDialog {
    Q_OBJECT
public:
    TfrmFichaPedido(TDados& dados, Dialogos& dialogos, Currency total, int pedido, int pessoa, const QString& documento,
                    QWidget* pai = nullptr);
    ~TfrmFichaPedido() override;
    FichaPedidoLogica& logica() { return m_logica; }
    QLineEdit* campoParcelas() const { return m_parcelas; }
    QLineEdit* campoIntervalo() const { return m_intervalo; }
    QTableWidget* grade() const { return m_grade; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void mostrar();
    void celulaAlterada(int linha, int coluna);

    Dialogos& m_dialogos;
    FichaPedidoLogica m_logica;
    bool m_carregando = false;
    QLineEdit *m_total = nullptr, *m_parcelas = nullptr, *m_intervalo = nullptr;
    QTableWidget* m_grade = nullptr;
    QLabel* m_soma = nullptr;
    QPushButton *m_gerar = nullptr, *m_excluir = nullptr, *m_cancelar = nullptr, *m_concluir = nullptr;
};

class TfrmCadPedido : public QDialog {
    Q_OBJECT
public:
    TfrmCadPedido(TDados& dados, Dialogos& dialogos, QWidget* pai = nullptr);
    ~TfrmCadPedido() override;
    PedidoEditorLogica& logica() { return m_logica; }
    // Fills the window from the logic (after novo() or abrir()) and enables it by its mode.
    void carregar();
    QWidget* campo(const QString& coluna) const { return m_campos.value(coluna); }
    QComboBox* campoFornecedor() const { return m_fornecedor; }
    QTableWidget* grade() const { return m_grade; }
    QTabWidget* paginas() const { return m_paginas; }
    // The commission dialog as the editor opens it (tests drive it instead of the modal loop).
    std::function<bool(TfrmFichaPedido&)> aoAbrirFicha;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void reject() override;

private:
    void lerCabecalho();
    void mostrarItens();
    void mostrarTotais();
    void celulaAlterada(int linha, int coluna);
    void novoItem();

    TDados& m_dados;
    Dialogos& m_dialogos;
    PedidoEditorLogica m_logica;
    QList<ColunaItemPedido> m_colunas;
    QList<int> m_itens; // the items' keys, by grid row
    bool m_carregando = false, m_fechando = false;
    QHash<QString, QWidget*> m_campos;
    QLineEdit *m_numero = nullptr, *m_empresa = nullptr;
    QDateEdit* m_data = nullptr;
    QComboBox* m_fornecedor = nullptr;
    QLabel *m_situacao = nullptr, *m_total = nullptr, *m_subtotal = nullptr, *m_frete = nullptr, *m_comissao = nullptr;
    QCheckBox* m_geraFinanceiro = nullptr;
    QTabWidget *m_paginas = nullptr, *m_paginasItens = nullptr;
    QTableWidget* m_grade = nullptr;
    QWidget* m_cabecalho = nullptr;
    QPushButton *m_finalizar = nullptr, *m_sair = nullptr;
};

// "Pedido de Venda - Sementes": the list of one kind's orders.
class TfrmPedido : public ListaVendasDe<PedidosLogica> {
    Q_OBJECT
public:
    TfrmPedido(TDados& dados, Dialogos& dialogos, QWidget* pai = nullptr);
    ~TfrmPedido() override;
    // The editor as the list opens it (tests drive it instead of the modal loop).
    std::function<void(TfrmCadPedido&)> aoAbrirEditor;

protected:
    void abrir() override;
    void localizar() override;
    void mostrar() override;

private:
    void abrirEditor(PedidosLogica::ModoEditor modo, int codigo);

    QTabBar* m_abas = nullptr;
    QPushButton *m_novo = nullptr, *m_alterar = nullptr, *m_cancelar = nullptr;
};

} // namespace quorel::vendas
