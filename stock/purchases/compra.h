#pragma once
// The purchase entry (TfrmCadCompra without its window): one supplier invoice, its header, its
// item lines with costs, taxes and suggested sale prices, and its totals; finishing it (stock,
// prices, payables) is finalizar().
//
// Two kinds of purchase: typed (LEUXML 'N'), where this class works out lines and totals, and
// read from the supplier's NF-e XML (LEUXML 'S', written by the XML import), whose lines and
// totals are shown as written and never recomputed.
//
// Writing: the header lives in memory until it is posted (before the first line, with every line,
// on Enter in the bar-code box, on leaving the screen once it exists, at finishing). A line is
// posted as one transaction with its variant rows and the purchase's totals; it takes its line
// number under a lock of the purchase's row, so two terminals adding lines never share one.
#include "base/currency.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace quorel {

class Dialogos;
class TDMEstoque;
class TDados;

namespace compras {

class CPParcelaLogica;

enum class ModoCompra {
    Novo, // purchase list, F2
    Reabrir, // purchase list, F3 (the list has put it back to 'A')
    Visualizar, // purchase list, F8: read only
    DepoisDoXml, // the supplier XML import, on the purchase it wrote
};

struct CabecalhoCompra {
    int id = 0;
    int empresa = 0;
    QDate entrada, emissao;
    int fornecedor = 0; // 0: none chosen
    QString nome; // the supplier's name as chosen
    QString uf, cnpj; // the chosen supplier's state and CNPJ (as registered)
    QString nota, modelo, serie, chave;
    // SUBTOTAL, FRETE, SEGURO, DESPESAS, DESCONTO, BASE_ICM, TOTAL_ICM, BASE_ST, TOTAL_ST,
    // BASE_IPI, TOTAL_IPI, BASE_PIS, TOTAL_PIS, BASE_COF, TOTAL_COF, TOTAL, BASE_FCP.
    QMap<QString, Currency> totais;
    bool fcpNulo = true; // BASE_FCP stays NULL until someone types it
    QString geraCp = QStringLiteral("S"), geraEs = QStringLiteral("S"), ajustaPv = QStringLiteral("N"),
            ajustaPc = QStringLiteral("S"), ehFiscal = QStringLiteral("N"), leuXml = QStringLiteral("N"),
            leuDuplicata, status = QStringLiteral("A");
    Currency total(const char* coluna) const { return totais.value(QLatin1String(coluna)); }
};

// A purchase line. Numeric columns by name (QTD, VL_UNITARIO, VL_ITEM, PR_*, BASE_*, ALIQ_*,
// VL_*, VFCP, FRETE1, DESPESA, SEGURO, DESCONTO, QTD_DEVOLVIDA).
struct LinhaCompra {
    int id = 0; // 0: not written yet
    int item = 0;
    int produto = 0;
    QString descricao, cfop, cst, csosn, cstPis, cstCof, cstIpi, geraCp, geraEs, situacao, ehFiscal;
    QHash<QString, Currency> n;
    Currency v(const char* coluna) const { return n.value(QLatin1String(coluna)); }
    void d(const char* coluna, Currency valor) { n.insert(QLatin1String(coluna), valor); }
};

// The numeric columns of a line and the places each is kept with.
const QList<std::pair<QString, int>>& colunasNumericasLinha();

// Grid columns of the lines, in order (index from 0): "Cód.", the product, CFOP, "CST",
// "Qtd.Compra", "Preço", "Total", "Pr.Anterior", "Margem", "Pr.Sugerido", "Pr.Vd.Ant", "Pr.Venda",
// "Base ICMS", "Aliq.ICMS%", "VL.ICMS" (hidden), "Base ST.", "VL.ST", "IPI%" (hidden), "FCP",
// "CSOSN", "Item".
struct ColunaItens {
    QString campo;
    QString titulo;
    int decimais; // -1 text, 0 whole number, else places shown
    bool visivel;
};
const QList<ColunaItens>& colunasItens();
enum ColunaItem {
    ColCodigo = 0,
    ColProduto = 1,
    ColCfop = 2,
    ColCst = 3,
    ColQtd = 4,
    ColPreco = 5,
    ColTotal = 6,
    ColItem = 20,
};

struct Fornecedor {
    int codigo = 0;
    QString razao, uf, cnpj;
};

struct ProdutoLista {
    int codigo = 0;
    QString descricao;
    Quantidade qtd;
    Currency custo;
};

class CadCompraLogica {
public:
    // The stock engine defaults to the one start-up created (or one of its own over `dados`).
    CadCompraLogica(TDados& dados, Dialogos& dialogos, TDMEstoque* estoque = nullptr);
    ~CadCompraLogica();
    CadCompraLogica(const CadCompraLogica&) = delete;
    CadCompraLogica& operator=(const CadCompraLogica&) = delete;

    TDados& dados() { return m_dados; }
    Dialogos& dialogos() { return m_dialogos; }

    // Opens the screen's purchase: a new one (its key from the generator, the defaults, nothing
    // written yet) or the purchase `id`; View runs AtualizaST first. Throws Erro when the
    // purchase does not exist or belongs to another company. `vpessoa` is the supplier name the
    // purchase was opened with.
    void abrir(ModoCompra modo, int id = 0, const QString& vpessoa = {});
    ModoCompra modo() const { return m_modo; }
    const CabecalhoCompra& compra() const { return m_compra; }
    bool gravada() const { return m_gravada; }
    bool deXml() const { return m_compra.leuXml == QLatin1String("S"); }
    bool aberta() const { return m_compra.status == QLatin1String("A"); }
    // What the mode allows: finishing and the product and person buttons (not in View), the
    // header panel and, for typed purchases only, the lines and the totals. A purchase that is
    // not open ('A': finished or cancelled, by this screen or another terminal) is only shown.
    bool podeFinalizar() const { return m_modo != ModoCompra::Visualizar && aberta(); }
    bool cabecalhoEditavel() const { return m_modo != ModoCompra::Visualizar && aberta(); }
    bool itensEditaveis() const { return cabecalhoEditavel() && !deXml(); }
    bool totaisEditaveis() const { return itensEditaveis(); }
    // "F4 | Produtos" and "F5 | Pessoas" are shown to users who may open those registers.
    bool mostraProdutos() const;
    bool mostraPessoas() const;
    bool pesquisaPorParte() const { return m_porParte; }
    // "ALTERANDO", "FECHADA", "CANCELADA", "NOVO".
    QString situacao() const;

    // --- supplier ----------------------------------------------------------------------------
    // Each change of the supplier box: the list by name (and by CNPJ digits) when the text is
    // not the name the purchase was opened with. True when the list should show.
    bool pesquisarFornecedor(const QString& texto);
    const QList<Fornecedor>& fornecedores() const { return m_fornecedores; }
    // Leaving the box (or Enter or a double click on the list): the list's row becomes the supplier.
    void escolherFornecedor(int linha);
    // After a new person was registered: the list again with everything.
    void recarregarFornecedores();

    // --- header ------------------------------------------------------------------------------
    // The access key of a typed purchase. False (with the message, the key unchanged) when it is
    // refused. A key of 44 digits also sets MODELO, SERIE, NR_NOTA and EHFISCAL 'S'.
    bool definirChave(const QString& chave);
    // "Nota", "Modelo" and "Série" are read-only once a 44-digit key was accepted.
    bool documentoTravado() const { return m_documentoTravado; }
    void definirNota(const QString& texto);
    void definirModelo(const QString& texto);
    void definirSerie(const QString& texto);
    void definirEmissao(const QDate& data);
    void definirEntrada(const QDate& data);
    void definirAjustaPV(bool marcado);
    void definirGeraCP(bool marcado);
    // A value of the "Totais" box (typed purchases): the total follows when freight, insurance,
    // other expenses, discount, IPI, ST or FCP change.
    void definirTotalCabecalho(const QString& coluna, Currency valor);

    // --- lines -------------------------------------------------------------------------------
    const QList<LinhaCompra>& linhas() const { return m_linhas; }
    // The line shown at `i`: the one being edited in place of its stored copy.
    const LinhaCompra& linha(qsizetype i) const;
    qsizetype quantidadeLinhas() const;
    // The line being edited (-1: none) and whether it is new.
    qsizetype linhaEditada() const { return m_edicao ? m_indiceEdicao : -1; }
    bool linhaNova() const { return m_edicao && m_edicao->id == 0; }
    // A new line after the last (the header is posted first): its defaults. False when the
    // purchase may not take lines or the header could not be posted.
    bool novaLinha();
    // Puts line i in edit (a typed purchase's). False when it cannot be edited.
    bool editarLinha(qsizetype i);
    // A cell typed into the line being edited (columns of colunasItens()). Throws Erro with the
    // refusal ("Quantidade Inválida!" ...); the line keeps its former value.
    void definirCelula(int coluna, const QString& texto);
    // The product of the line being edited by its code (column 0 or the product list).
    void definirProduto(int codigo);
    // The company's products for the product column's list.
    QList<ProdutoLista> produtos() const;
    // Type-ahead on the product column (PESQUISA_POR_PARTE 'S'): a letter typed, Backspace, or
    // the letters cleared. The first product whose code is the letters (all digits) or whose
    // description holds them becomes the line's.
    void letraBusca(QChar c);
    void apagarLetraBusca();
    void limparBusca() { m_letras.clear(); }
    const QString& letrasBusca() const { return m_letras; }
    // Posts the line being edited: its checks, its key and number, its taxes, the variant rows of
    // a product with variants and the totals, in one transaction. False (message shown) when a
    // check refused it; throws Erro on a database failure (the line stays in edit).
    bool gravarLinha();
    void cancelarLinha();
    // Delete: "Deseja Excluir Produto?"; Yes deletes the line, its variant rows and sets the
    // totals again. Typed purchases only.
    bool excluirLinha(qsizetype i);
    // After a post of a line with variants: the variant dialog on the line (its key). The window
    // (or a test) fills it; without it the rows stay with quantity 0.
    std::function<void(int linha)> abrirGrade;

    // --- bar-code box ------------------------------------------------------------------------
    // Enter in the box: the header is posted; "3*789..." or "789..." adds a line. False when no
    // line was added (a message says why).
    bool inserirItem(const QString& texto);

    // --- totals, finishing, leaving ----------------------------------------------------------
    // CalculaTotais (typed purchases): the sums of the lines into the header, and the total.
    void calculaTotais();
    // Posts the header (inserted the first time). False when it may not be posted yet (no
    // supplier: "Informe o fornecedor!").
    bool gravarCabecalho();

    // F3: the checks, the confirmation, then everything in one transaction: the ST of the
    // stored XML, the prices, the payables, status 'F', stock and variants. True when finished
    // (the window closes). The instalment dialog is shown through abrirParcelas.
    bool finalizar();
    std::function<bool(CPParcelaLogica&)> abrirParcelas;
    // Called when finalizar() has posted the line being typed: the window shows the new totals
    // before the confirmation asks about them.
    std::function<void()> mostrarDados;

    // Esc: "Deseja Sair da Tela?"; Yes: a line in edit is dropped and a purchase already written
    // keeps its header. True: close.
    bool sair();

private:
    struct Produto;
    std::optional<Produto> lerProduto(int codigo) const;
    void aplicarProduto(LinhaCompra& l, const Produto& p);
    void recalcularLinha(LinhaCompra& l);
    void carregarLinhas();
    void carregarCabecalho(int id);
    // INSERT the first time, UPDATE afterwards (inside the caller's transaction).
    void escreverCabecalho(bool inserir);
    void travarCompra();
    void escreverTotais();
    QString cfopDoFornecedor() const;
    void totalCompra();
    TDMEstoque& motor();
    LinhaCompra novaLinhaPadrao() const;

    TDados& m_dados;
    Dialogos& m_dialogos;
    TDMEstoque* m_estoque;
    std::unique_ptr<TDMEstoque> m_proprio;
    ModoCompra m_modo = ModoCompra::Novo;
    CabecalhoCompra m_compra;
    QString m_vpessoa;
    bool m_gravada = false;
    bool m_porParte = false;
    bool m_documentoTravado = false;
    QString m_ufEmpresa;
    Currency m_lucroPadrao;
    QList<Fornecedor> m_fornecedores;
    QList<LinhaCompra> m_linhas;
    std::optional<LinhaCompra> m_edicao;
    qsizetype m_indiceEdicao = -1;
    QString m_letras;

    friend class FinalizacaoCompra;
};

} // namespace compras
} // namespace quorel
