#pragma once
// The purchasing desk's windows: the purchase list "Compras" with its month-close panel, the
// purchase returns (list, entry form, variant split) and the purchase orders (list, record
// form). Thin widgets over lista_compras.h, arquivo_compras.h, devolucao_compra.h and
// pedido_compra.h: they wire the keys, show the values and hand the rest to the logic.
//
// The three lists share QuadroLista: "F12 Filtro" (period, "Filtrar Período", the search box),
// the status tabs, the striped grid, the total line and a bar of buttons each answering its
// function key (a hidden or disabled button's key does nothing).
#include "stock/purchases/arquivo_compras.h"
#include "stock/purchases/devolucao_compra.h"
#include "stock/purchases/lista_compras.h"
#include "stock/purchases/pedido_compra.h"

#include <QDialog>
#include <QHash>
#include <QWidget>

class QGroupBox;
class QLabel;
class QLineEdit;
class QComboBox;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabBar;
class QTableWidget;

namespace quorel::compras {

class QuadroLista : public QWidget {
    Q_OBJECT
public:
    explicit QuadroLista(Dialogos& dialogos, QWidget* pai = nullptr);

    // A button "Fn" over its name; `acao` runs on click or on its key.
    QPushButton* botao(int tecla, const QString& nome, std::function<void()> acao);
    void setAbas(const QStringList& abas);
    void setPeriodo(const QDate& inicio, const QDate& fim);
    // A word after the period on which date it filters (hidden when empty).
    void setDicaPeriodo(const QString& texto);
    QLabel* dicaPeriodo() const { return m_dicaPeriodo; }

    QLineEdit* inicio() const { return m_inicio; }
    QLineEdit* fim() const { return m_fim; }
    QLineEdit* pesquisa() const { return m_pesquisa; }
    QLabel* legenda() const { return m_legenda; }
    QTabBar* abas() const { return m_abas; }
    QTableWidget* grade() const { return m_grade; }
    QLabel* rodape() const { return m_rodape; }
    QPushButton* botaoDaTecla(int tecla) const { return m_botoes.value(tecla); }
    QPushButton* filtrar() const { return m_filtrar; }
    QWidget* barra() const { return m_barra; }

    // Fills the grid: titles (the sorted one bold), rows of texts, the columns aligned right,
    // the current row; widths in per cent of the width.
    void preencher(const QStringList& titulos, const QList<QStringList>& linhas, const QList<int>& direita, int atual,
                   const QList<int>& larguras);
    // What the frame hands to the screen.
    std::function<void()> aoFiltrarPeriodo;
    std::function<void(const QString&)> aoDigitar;
    std::function<bool(QChar)> aceita;
    std::function<void(int)> aoMudarAba;
    std::function<void(int)> aoClicarTitulo;
    std::function<void(int)> aoMudarLinha; // a row chosen in the grid
    std::function<void(int passo)> aoMover; // Up and Down in the search box
    std::function<void()> aoDuploClique;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

    Dialogos& m_dialogos;

private:
    void ajustarLarguras();
    QLineEdit *m_inicio = nullptr, *m_fim = nullptr, *m_pesquisa = nullptr;
    QLabel* m_dicaPeriodo = nullptr;
    QLabel* m_legenda = nullptr;
    QPushButton* m_filtrar = nullptr;
    QTabBar* m_abas = nullptr;
    QTableWidget* m_grade = nullptr;
    QLabel* m_rodape = nullptr;
    QWidget* m_barra = nullptr;
    QHash<int, QPushButton*> m_botoes;
    QHash<int, std::function<void()>> m_acoes;
    QList<int> m_larguras;
    bool m_preenchendo = false;
};

// "Compras": the purchase list, a tab of the main window.
class TfrmCompra : public QuadroLista {
    Q_OBJECT
public:
    TfrmCompra(TDados& dados, Dialogos& dialogos, QWidget* pai = nullptr);
    ComprasLogica& logica() { return m_logica; }
    ArquivoXmlCompra& arquivo() { return m_arquivo; }
    QGroupBox* painelMes() const { return m_painel; }
    QComboBox* emailContador() const { return m_email; }
    QLineEdit* caminhoArquivo() const { return m_caminho; }
    QPushButton* btnGerar() const { return m_gerar; }
    QPushButton* btnEnviar() const { return m_enviar; }
    QProgressBar* progresso() const { return m_progresso; }
    void atualizarTela();

private:
    void abrirPainel();
    ComprasLogica m_logica;
    ArquivoXmlCompra m_arquivo;
    TDados& m_dados;
    QGroupBox* m_painel = nullptr;
    QComboBox* m_email = nullptr;
    QLineEdit* m_caminho = nullptr;
    QPushButton *m_gerar = nullptr, *m_enviar = nullptr;
    QProgressBar* m_progresso = nullptr;
};

// "Devolução de Compra | Grade de Produto".
class TFrmGradeDevCO : public QDialog {
    Q_OBJECT
public:
    TFrmGradeDevCO(GradeDevolucaoLogica& logica, QWidget* pai = nullptr);
    QTableWidget* grade() const { return m_grade; }
    QLineEdit* quantidadeDevolvida() const { return m_soma; }

protected:
    void reject() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void preencher();
    GradeDevolucaoLogica& m_logica;
    QTableWidget* m_grade = nullptr;
    QLineEdit *m_qtd = nullptr, *m_soma = nullptr;
    bool m_preenchendo = false;
};

// "Lançamento de Devolução de Compra": one return, modal.
class TfrmCadDevolucaoCompra : public QDialog {
    Q_OBJECT
public:
    TfrmCadDevolucaoCompra(DevolucaoCompraLogica& logica, Dialogos& dialogos, QWidget* pai = nullptr);
    QLineEdit* compra() const { return m_compra; }
    QLineEdit* data() const { return m_data; }
    QLineEdit* observacao() const { return m_obs; }
    QPushButton* btnImportar() const { return m_importar; }
    QPushButton* btnGravar() const { return m_gravar; }
    QPushButton* btnFinalizar() const { return m_finalizar; }
    QTableWidget* itens() const { return m_itens; }
    void carregar();
    // How the variant split is shown (tests answer it without a modal loop).
    std::function<void(TFrmGradeDevCO&)> mostrarGrade;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void reject() override;

private:
    void lerCabecalho();
    DevolucaoCompraLogica& m_logica;
    Dialogos& m_dialogos;
    QLineEdit *m_compra = nullptr, *m_fornecedor = nullptr, *m_data = nullptr, *m_obs = nullptr;
    QLabel* m_total = nullptr;
    QTableWidget* m_itens = nullptr;
    QPushButton *m_importar = nullptr, *m_gravar = nullptr, *m_finalizar = nullptr, *m_sair = nullptr;
    bool m_preenchendo = false;
};

// "Devolução de Compra": the list of returns, a tab of the main window.
class TfrmDevolucaoCompra : public QuadroLista {
    Q_OBJECT
public:
    TfrmDevolucaoCompra(TDados& dados, Dialogos& dialogos, QWidget* pai = nullptr);
    ListaDevolucaoLogica& logica() { return m_logica; }
    void atualizarTela();
    // How the entry form is shown; by default modally.
    std::function<void(TfrmCadDevolucaoCompra&)> mostrarForm;

private:
    ListaDevolucaoLogica m_logica;
};

// "Pedido de Compras": one order, modal.
class TFPedidoCompraFicha : public QDialog {
    Q_OBJECT
public:
    TFPedidoCompraFicha(PedidoCompraFichaLogica& logica, Dialogos& dialogos, QWidget* pai = nullptr);
    QLineEdit* campo(const QString& nome) const { return m_campos.value(nome); }
    QTableWidget* fornecedores() const { return m_forn; }
    QTableWidget* itens() const { return m_itens; }
    QPushButton* btnGravar() const { return m_gravar; }
    QPushButton* btnFinalizar() const { return m_finalizar; }
    QPushButton* btnProdutos() const { return m_produtos; }
    QPushButton* btnPessoas() const { return m_pessoas; }
    void carregar();
    // How the registers are opened; by default modally: the product register on `produto` (0: a
    // new product), the people register on a new supplier.
    std::function<void(int produto)> abrirProduto;
    std::function<void()> abrirPessoa;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void reject() override;

private:
    void lerCabecalho();
    void escolherFornecedor();
    bool gravarCelula(int linha, int coluna, const QString& texto);
    void novoProduto(); // "F3 | Produtos"
    void novaPessoa(); // "F4 | Pessoas"
    void alterarProduto(int linha); // double click on a line
    PedidoCompraFichaLogica& m_logica;
    Dialogos& m_dialogos;
    QHash<QString, QLineEdit*> m_campos;
    QTableWidget* m_forn = nullptr;
    QTableWidget* m_itens = nullptr;
    QPlainTextEdit* m_obs = nullptr;
    QPushButton *m_gravar = nullptr, *m_finalizar = nullptr, *m_sair = nullptr, *m_produtos = nullptr, *m_pessoas = nullptr;
    bool m_preenchendo = false;
    bool m_cadastroAberto = false; // a register opened from the form is on the screen
};

// "Pedido de Compra": the order list, a tab of the main window.
class TFPedidoCompra : public QuadroLista {
    Q_OBJECT
public:
    TFPedidoCompra(TDados& dados, Dialogos& dialogos, QWidget* pai = nullptr);
    ListaPedidoCompraLogica& logica() { return m_logica; }
    void atualizarTela();
    std::function<void(TFPedidoCompraFicha&)> mostrarFicha;

private:
    ListaPedidoCompraLogica m_logica;
};

// Registers the windows under "MnCompra", "DevoluodeCompra1" and "MnPedidoCompra".
void registrarTelasCompras();

} // namespace quorel::compras
