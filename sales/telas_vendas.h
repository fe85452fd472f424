#pragma once
// The windows of recorded sales, thin widgets over their logic classes: the sales list
// ("Pedido de Vendas", MNVendas), the returns list and the return editor ("Devolução de Venda",
// MNDevoluodeMercadoria); the two lists on the frame in lista_vendas.h. Keys: function keys as
// their buttons say, Enter to the next field, Esc closes a panel or the editor.
#include "sales/devolucao.h"
#include "sales/lista_vendas.h"
#include "sales/pedidos_venda.h"

#include <QDialog>

class QCheckBox;
class QComboBox;

namespace quorel::vendas {

class TfrmPedidoVenda : public ListaVendasDe<PedidosVendaLogica> {
    Q_OBJECT
public:
    TfrmPedidoVenda(TDados& dados, Dialogos& dialogos, QWidget* pai = nullptr);
    ~TfrmPedidoVenda() override;

protected:
    void abrir() override;
    void localizar() override;
    void mostrar() override;
    void linhaEscolhida(int linha) override;

private:
    void mostrarItens();

    QTabBar *m_situacao = nullptr, *m_tipo = nullptr;
    QTableWidget* m_itens = nullptr;
    QPushButton *m_cancelar = nullptr, *m_atualizar = nullptr, *m_imprimir = nullptr;
    QCheckBox* m_entrega = nullptr;
};

class TfrmCadDevolucao : public QDialog {
    Q_OBJECT
public:
    TfrmCadDevolucao(TDados& dados, Dialogos& dialogos, QWidget* pai = nullptr);
    ~TfrmCadDevolucao() override;
    DevolucaoLogica& logica() { return m_logica; }
    // Fills the fields from the logic (after abrir()).
    void carregar();
    QLineEdit* campoVenda() const { return m_venda; }
    QTableWidget* grade() const { return m_grade; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void lerCabecalho();
    void mostrarLinhas();
    void celulaAlterada(int linha, int coluna);

    TDados& m_dados;
    Dialogos& m_dialogos;
    DevolucaoLogica m_logica;
    bool m_carregando = false;
    QLineEdit *m_venda = nullptr, *m_cliente = nullptr, *m_vendedor = nullptr, *m_obs = nullptr;
    QDateEdit* m_data = nullptr;
    QComboBox* m_tipo = nullptr;
    QLabel *m_situacao = nullptr, *m_total = nullptr;
    QTableWidget* m_grade = nullptr;
    QPushButton *m_importar = nullptr, *m_gravar = nullptr, *m_finalizar = nullptr, *m_sair = nullptr;
};

class TfrmDevolucao : public ListaVendasDe<DevolucoesLogica> {
    Q_OBJECT
public:
    TfrmDevolucao(TDados& dados, Dialogos& dialogos, QWidget* pai = nullptr);
    ~TfrmDevolucao() override;
    // The editor as the list opens it (tests and pictures drive it instead of the modal loop).
    std::function<void(TfrmCadDevolucao&)> aoAbrirEditor;

protected:
    void abrir() override;
    void localizar() override;
    void mostrar() override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void abrirEditor(DevolucaoLogica::Modo modo);

    QTabBar* m_abas = nullptr;
    QPushButton *m_novo = nullptr, *m_alterar = nullptr;
};

} // namespace quorel::vendas
