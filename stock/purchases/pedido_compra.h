#pragma once
// Purchase orders: what the shop means to buy from a supplier. No stock, no payable; printed,
// saved as PDF and e-mailed from the list.
//   TControllerPedidoCompra    the rules of an order header and its state changes
//   PedidoCompraFichaLogica    the record form "Pedido de Compras" (TFPedidoCompraFicha)
//   ListaPedidoCompraLogica    the list "Pedido de Compra" (TFPedidoCompra)
//
// Order numbers and line keys come from generators; line numbers are MAX(ITEM)+1 within the
// order, taken under the lock of the order's row. Every state change is guarded in the
// database: only an open order is closed, only a closed one reopened, and a cancelled one is
// never closed, reopened or cancelled again, whatever another terminal did meanwhile.
#include "app/forms/lista_base.h"
#include "base/currency.h"
#include "stock/comum.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>
#include <functional>
#include <optional>

namespace quorel {
class Dialogos;
class EmailLogica;
class TDados;
} // namespace quorel

namespace quorel::compras {

struct PedidoCompra {
    int codigo = 0;
    bool gravado = false; // the row exists
    int empresa = 0, fornecedor = 0, usuarioAbertura = 0;
    QString nome;
    QDate data, previsao;
    QString situacao = QStringLiteral("A");
    Currency subtotal, frete, desconto, total;
    QDate dataFechamento, dataCancelamento;
    QTime horaFechamento, horaCancelamento;
    int usuarioFechamento = 0, usuarioCancelamento = 0;
    QString vendedorNome, vendedorFone, vendedorEmail, condicoes, observacoes;
};

// Every method returns true when done; the state changes raise Erro when the order is not in
// the state they start from.
class TControllerPedidoCompra {
public:
    static bool New(TDados& dados, PedidoCompra& p);
    static bool LoadDefaults(TDados& dados, PedidoCompra& p);
    static bool DataIsValid(const PedidoCompra& p);
    static bool Post(TDados& dados, PedidoCompra& p);
    static bool Cancel(TDados& dados, PedidoCompra& p); // the header as stored (or new again)
    static bool CalculaTotais(TDados& dados, PedidoCompra& p);
    static bool FechaPedido(TDados& dados, PedidoCompra& p);
    static bool CancelaPedido(TDados& dados, PedidoCompra& p);
    static bool ReabrePedido(TDados& dados, PedidoCompra& p);
    // The company's order `codigo`; Erro when missing.
    static PedidoCompra Ler(TDados& dados, int codigo);
};

struct LinhaPedido {
    int codigo = 0; // 0: not written yet
    int item = 0;
    int produto = 0;
    QString descricao, unidade;
    Quantidade quantidade = Currency::fromInt(1);
    Currency preco, total;
};

struct ProdutoPedido {
    int codigo = 0;
    QString descricao, unidadeCompra;
    Quantidade qtd;
    Currency custo;
};

struct FornecedorPedido {
    int codigo = 0;
    QString razao, uf, cnpj;
};

enum class ModoPedido {
    Novo,
    Editar,
    Visualizar
};

class PedidoCompraFichaLogica {
public:
    PedidoCompraFichaLogica(TDados& dados, Dialogos& dialogos);
    void abrir(ModoPedido modo, int codigo = 0);
    ModoPedido modo() const { return m_modo; }
    const PedidoCompra& pedido() const { return m_p; }
    // Header, lines and totals: not in View.
    bool editavel() const { return m_modo != ModoPedido::Visualizar; }
    // "F3 - Finalizar": only an open order.
    bool podeFinalizar() const { return m_p.situacao == QLatin1String("A"); }

    // --- supplier ----------------------------------------------------------------------------
    // True when the list should drop down (the text is not the name the order opened with).
    bool pesquisarFornecedor(const QString& texto);
    const QList<FornecedorPedido>& fornecedores() const { return m_fornecedores; }
    void escolherFornecedor(int linha);
    QString uf() const { return m_uf; }
    QString cnpj() const { return m_cnpj; }

    // --- header ------------------------------------------------------------------------------
    bool definirData(const QString& texto);
    bool definirPrevisao(const QString& texto);
    void definirVendedor(const QString& nome, const QString& fone, const QString& email);
    void definirCondicoes(const QString& texto) { m_p.condicoes = texto.left(150); }
    void definirObservacoes(const QString& texto) { m_p.observacoes = texto.left(250); }
    // "Frete Inválido!", "Desconto Inválido!": false, value unchanged.
    bool definirFrete(const QString& texto);
    bool definirDesconto(const QString& texto);

    // --- lines -------------------------------------------------------------------------------
    QList<ProdutoPedido> produtos() const;
    const QList<LinhaPedido>& linhas() const { return m_linhas; }
    const LinhaPedido* edicao() const { return m_edicao ? &*m_edicao : nullptr; }
    qsizetype linhaEditada() const { return m_edicao ? m_indice : -1; }
    bool novaLinha();
    bool editarLinha(qsizetype i);
    // The product by its code: name, purchase unit and cost. False when there is no such
    // product of the company.
    bool definirProduto(int codigo);
    bool definirQuantidade(const QString& texto);
    bool definirPreco(const QString& texto);
    void definirDescricao(const QString& texto);
    // The checks, then the header (first time), the line and the totals in one transaction.
    bool gravarLinha();
    void cancelarLinha() { m_edicao.reset(); }
    // "Deseja Excluir Produto?"; Yes deletes it and sets the totals again.
    bool excluirLinha(qsizetype i);

    // --- the registers beside the form ------------------------------------------------------
    // "F3 | Produtos" and "F4 | Pessoas" are shown to users who may open those registers; they
    // work only while the order can be changed.
    bool mostraProdutos() const;
    bool mostraPessoas() const;
    // A double click on line `i`: its product, when the user may change product data; otherwise
    // "Usuário não tem permissão para alterar os dados cadastrais do produto!" and 0. A line
    // without a product gives 0.
    int produtoParaAlterar(qsizetype i);
    // After the people register closes: the supplier list again, unfiltered.
    void recarregarFornecedores() { pesquisarFornecedor(QString()); }
    TDados& dados() const { return m_dados; }

    // --- buttons -----------------------------------------------------------------------------
    bool gravar(); // "F2  | Gravar": Post; the form closes
    void sair(); // "Esc | Sair": Cancel
    bool finalizar(); // "F3 - Finalizar": FechaPedido

private:
    void carregarLinhas();
    TDados& m_dados;
    Dialogos& m_dialogos;
    ModoPedido m_modo = ModoPedido::Novo;
    PedidoCompra m_p;
    QString m_nomeInicial, m_uf, m_cnpj;
    bool m_porParte = false;
    QList<FornecedorPedido> m_fornecedores;
    QList<LinhaPedido> m_linhas;
    std::optional<LinhaPedido> m_edicao;
    qsizetype m_indice = -1;
};

// The list: period (on the expected delivery date while "Dt.Entrega" is the sort column, on
// the order date otherwise), tabs "Todos", "Aberto", "Fechado", "Cencelado".
class ListaPedidoCompraLogica : public ListaLogica {
public:
    ListaPedidoCompraLogica(TDados& dados, Dialogos& dialogos);
    void abrir(const QDate& hoje = QDate::currentDate());
    void ordenar(int coluna);
    void setAba(int aba);
    int aba() const { return m_aba; }
    bool filtrarPeriodo(const QString& inicio, const QString& fim);
    Currency totalPedidos() const;
    int codigoAtual() const;

    bool novoPedido(); // F2
    bool alterarPedido(); // F3: a closed order is reopened first (question, supervisor)
    bool cancelarPedido(); // F4
    bool imprimir(); // F6
    bool visualizarPedido(); // F7
    bool enviarEmail(); // F8: the PDF made, the e-mail dialog, the PDF deleted
    bool gerarPdf(); // F9: "PedCompra_Nr-<n>.pdf" in Temp; the path in ultimoPdf
    QString ultimoPdf;
    QString arquivoPdf(int codigo) const;
    estoque::PedidoRelatorio relatorio() const;

    std::function<void(PedidoCompraFichaLogica&)> abrirFicha;
    std::function<bool()> supervisor;
    estoque::MostrarRelatorio mostrarRelatorio;
    std::function<void(const std::function<void(EmailLogica&)>& preparar)> abrirEmail;

private:
    bool abrirEm(ModoPedido modo, int codigo);
    bool autorizado();
    QString carimbo(const PedidoCompra& p, bool cancelamento) const;
    bool escreverPdf(const QString& arquivo);
    int m_aba = 0;
};

} // namespace quorel::compras
