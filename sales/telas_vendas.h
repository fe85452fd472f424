#pragma once
// The windows of recorded sales, thin widgets over their logic classes: the sales list
// ("Pedido de Vendas", MNVendas), the returns list and the return editor ("Devolução de Venda",
// MNDevoluodeMercadoria). Keys: function keys as their buttons say, Enter to the next field, Esc
// closes a panel or the editor.
#include "sales/devolucao.h"
#include "sales/pedidos_venda.h"

#include <QDialog>
#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;
class QTableWidget;

namespace quorel {

class Dialogos;
class TDados;

namespace vendas {

class TfrmPedidoVenda : public QWidget {
    Q_OBJECT
public:
    TfrmPedidoVenda(TDados& dados, Dialogos& dialogos, QWidget* pai = nullptr);
    ~TfrmPedidoVenda() override;
    PedidosVendaLogica& logica() { return m_logica; }
    QTableWidget* grade() const { return m_grade; }
    QLineEdit* pesquisa() const { return m_pesquisa; }

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void localizar();
    void mostrar();
    void mostrarItens();

    TDados& m_dados;
    Dialogos& m_dialogos;
    PedidosVendaLogica m_logica;
    QTabBar *m_situacao = nullptr, *m_tipo = nullptr;
    QTableWidget *m_grade = nullptr, *m_itens = nullptr;
    QLineEdit* m_pesquisa = nullptr;
    QLabel *m_legenda = nullptr, *m_total = nullptr;
    QDateEdit *m_inicio = nullptr, *m_fim = nullptr;
    QPushButton *m_cancelar = nullptr, *m_atualizar = nullptr, *m_imprimir = nullptr;
    QWidget* m_painel = nullptr;
    QCheckBox* m_entrega = nullptr;
    bool m_mostrado = false;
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

class TfrmDevolucao : public QWidget {
    Q_OBJECT
public:
    TfrmDevolucao(TDados& dados, Dialogos& dialogos, QWidget* pai = nullptr);
    ~TfrmDevolucao() override;
    DevolucoesLogica& logica() { return m_logica; }
    QTableWidget* grade() const { return m_grade; }
    // The editor as the list opens it (tests and pictures drive it instead of the modal loop).
    std::function<void(TfrmCadDevolucao&)> aoAbrirEditor;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void localizar();
    void mostrar();
    void abrirEditor(DevolucaoLogica::Modo modo);

    TDados& m_dados;
    Dialogos& m_dialogos;
    DevolucoesLogica m_logica;
    QTabBar* m_abas = nullptr;
    QTableWidget* m_grade = nullptr;
    QLineEdit* m_pesquisa = nullptr;
    QLabel *m_legenda = nullptr, *m_total = nullptr;
    QDateEdit *m_inicio = nullptr, *m_fim = nullptr;
    QPushButton *m_novo = nullptr, *m_alterar = nullptr;
    QWidget* m_painel = nullptr;
    bool m_mostrado = false;
};

} // namespace vendas
} // namespace quorel
