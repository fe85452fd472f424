#pragma once
// The import of a supplier's NF-e into a purchase ("Importar XML", TFrmXml), without a window.
//
// A document is staged into XML_MASTER / XML_DETAIL / XML_DUPLICATA for the company and user that
// read it, in one transaction: a file that is not an NF-e, or any failure on the way, leaves
// nothing half-staged. Its items are linked to products of the register; a link is remembered in
// XMLPRODUTO per supplier and supplier item code, so the supplier's next document links itself.
// "Finalizar Importação" writes the links, the purchase (COMPRA, a reused open purchase of the
// same number rewritten), its items and one open payable per instalment in one transaction; the
// staged document is cleared only after that transaction committed, so a failure keeps it for
// another try. Keys come from the tables' generators.
//
// The quantity and price rules are the functions of ItemEntrada: each runs when its field is
// set, as an operator typing in the grid would see them cascade.
#include "base/currency.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace quorel {
class Dataset;
class Dialogos;
class TDados;
class TNFe;
} // namespace quorel

namespace quorel::issuing {

// The company settings the import reads (EMPRESA), read again at every opening.
struct EmpresaEntrada {
    QString uf;
    Currency lucroPadrao; // LUCRO_PADRAO, percent
    bool ratearFrete = false; // RATEAR_FRETE = 'S'
    bool autoCadastro = false; // AUTO_CADASTRO_PRODUTO = 'S'
};

// One staged item (an XML_DETAIL row). Quantities and prices keep the columns' four decimals
// (PR_VENDA two), rounded half to even as they are stored.
struct ItemEntrada {
    int codigo = 0;
    QString idProdutoFor, referencia, descricaoFornecedor, descricaoLocal, codbarra, ncm, cest, cfop, cfopE;
    int idProdutoLoc = 0; // 0: not linked
    int fkGrupo = 0;
    Currency quantE, embalagem, quantS = Currency::fromInt(1), qtdTotal;
    QString undE, undS;
    Currency precoE, vlItem, precoS, precoCDesconto;
    Currency frete, seguro, despesas, desconto;
    QString cstE, cstIcms, csosn;
    Currency baseIcms, aliqIcms, vlIcms, redBc, baseSt, aliqSt, vlSt;
    QString cstIpi, cstPis, cstCofins;
    Currency baseIpi, aliqIpi, vlIpi, basePis, aliqPis, vlPis, baseCofins, aliqCofins, vlCofins, vfcp;
    QString checar = QStringLiteral("S");
    Currency precoCusto, prAnterior, prMargem, prSugestao, prVendaAnterior, prVenda;

    // Field rules. "Qde na Emb": QTD_TOTAL = QUANT_S x EMBALAGEM, which sets the unit cost.
    void definirQuantS(Currency v, const EmpresaEntrada& e);
    // Above zero: PRECO_S = VL_ITEM / QTD_TOTAL. Zero or less leaves the cost as it was.
    void definirQtdTotal(Currency v, const EmpresaEntrada& e);
    // Cost per sale unit: suggested price = cost plus margin (plus the apportioned extra cost
    // when the company apportions), and the sale price takes it.
    void definirPrecoS(Currency v, const EmpresaEntrada& e);
    // Margin: suggested price from the cost alone (never the apportioned extra cost).
    void definirMargem(Currency v);
    // An item gets linked to a product of cost `custo`, margin `margem` and price `venda`.
    void vincular(int produto, Currency custo, Currency margem, Currency venda, const EmpresaEntrada& e);
};

// The staged document (an XML_MASTER row) with the supplier's name, CNPJ and state.
struct CabecalhoEntrada {
    int codigo = 0;
    int fornecedor = 0;
    QString nomeFornecedor, cnpjFornecedor, ufFornecedor;
    int crtEmissor = 3;
    QDate dataEntrada, dataEmissao;
    QString notaFiscal, modelo, serie, chave, cfop, xml;
    Currency subTotal, frete, seguro, outrasDespesas, desconto, total, baseIcms, totalIcms, baseSt, totalSt, totalIpi,
        totalPis, totalCofins, basePis, baseCofins, baseIpi, baseFcp;
};

struct DuplicataEntrada {
    QDate vencimento;
    QString documento;
    Currency valor;
};

// The dialog "Pesquisa de Produtos" as logic: the list by the search column, and "Vincular",
// which keeps one product linked to at most one item code of a supplier.
class PesquisaProdutoEntrada {
public:
    PesquisaProdutoEntrada(TDados& dados, Dialogos& dialogos, int fornecedor, QString produtoFornecedor);
    struct Linha {
        int codigo = 0;
        QString codbarra, descricao;
        int grupo = 0;
        Currency prVenda;
    };
    int idx = 2; // 0 code, 1 bar code, 2 description
    // The search text (capitals, up to 35 characters); blank lists everything.
    void localiza(const QString& texto);
    const QList<Linha>& linhas() const { return m_linhas; }
    // "Vincular" on a row: true when the dialog closes with that product chosen. A product
    // another code of the supplier uses asks "Produto já está vinculado! Deseja Fazer Novo
    // Vínculo?"; No keeps the dialog open (false), Yes removes the other link.
    bool vincular(int linha);
    const Linha* escolhido() const { return m_escolhido >= 0 ? &m_linhas[m_escolhido] : nullptr; }

private:
    TDados& m_dados;
    Dialogos& m_dialogos;
    int m_fornecedor;
    QString m_produtoFornecedor;
    QList<Linha> m_linhas;
    int m_escolhido = -1;
};

// The recipient of a supplier's NF-e when it is someone other than this company: its name and its
// punctuated CPF or CNPJ, as a refusal or a question names them. Nothing when the document is
// addressed to the company, or when the company has no CNPJ to compare with.
std::optional<QString> destinatarioAlheio(TDados& dados, const TNFe& nfe);

// The issuer's signature of an NF-e brought from outside (a supplier's file, a batch). A text
// changed after it was signed (the addressee, a price) no longer matches its signature and is
// refused; a text with no signature at all cannot be told from an altered one, and comes in only
// when the owner says so. A file published pretty-printed after signing is checked without the
// blanks between its tags, which the signature never covered.
enum class AssinaturaNFe {
    Confere,
    Ausente,
    NaoConfere
};
AssinaturaNFe conferirAssinaturaNFe(const QString& xml, QString* detalhe = nullptr);
// The refusal and the question the imports show for each case.
QString mensagemAssinaturaNaoConfere(const QString& detalhe);
QString perguntaSemAssinatura();

// What an import moved in the stock of the products it touched: each product's balance before
// and after (QTD_ATUAL), read in the same transaction that wrote the purchase.
struct MovimentoEstoque {
    int produto = 0;
    QString descricao;
    Currency antes, depois;
};
// Balances of the products, by code; missing products read 0.
QList<MovimentoEstoque> saldosDosProdutos(TDados& dados, const QList<int>& produtos);
// The lines the screen shows: one per product whose balance changed ("CODE - NAME: +12,000 (0,000 →
// 12,000)"), or one line saying no stock was moved.
QStringList resumoEstoque(const QList<MovimentoEstoque>& movimentos);

class EntradaNFe {
public:
    EntradaNFe(TDados& dados, Dialogos& dialogos);

    // Opening: the settings and the document staged earlier by this company and user.
    void abrir();
    const EmpresaEntrada& empresa() const { return m_empresa; }
    bool temDocumento() const { return m_cab.codigo > 0; }
    const CabecalhoEntrada& cabecalho() const { return m_cab; }
    const QList<ItemEntrada>& itens() const { return m_itens; }
    const QList<DuplicataEntrada>& duplicatas() const { return m_dups; }

    // "Importar via XML": unless the caller already has the text (jaLeuXml), asks "Deseja
    // Importar Novo XML?" and the file; then stages it. False when nothing was staged (the
    // message was shown).
    bool importar(bool jaLeuXml = false, const QString& xml = {});
    // Stages a document from its text, replacing what was staged. Throws Erro with the message
    // for text that is not an NF-e; nothing is written then. A document addressed to someone
    // other than this company asks first, naming the addressee; false (nothing staged) on No.
    bool importarXml(const QString& xml);

    // --- grid edits: the field rules, then the row saved with its link (one transaction) ------
    void definirQuantS(int linha, Currency v);
    void definirPrecoS(int linha, Currency v);
    void definirMargem(int linha, Currency v);
    void definirPrVenda(int linha, Currency v);
    void definirUnidadeVenda(int linha, const QString& und);
    void definirCfop(int linha, const QString& cfop);
    void definirDescricao(int linha, const QString& descricao);
    void definirCfopEntrada(const QString& cfop);
    void definirDataEntrada(const QDate& d);
    // The item's product group (the link keeps it; "Cadastrar" needs it).
    void definirGrupo(int linha, int grupo);
    // The lists the window offers: the active entry CFOPs by code (code, description) and the
    // product groups of the company by description (code, description).
    QList<std::pair<QString, QString>> cfopsEntrada() const;
    QList<std::pair<int, QString>> grupos() const;
    // Double click: the linked product to open in the register, when the user may edit products
    // (else "Usuário não tem permissão..."); 0 when there is nothing to open.
    int produtoParaAlterar(int linha);

    // "Pesquisar": links through the product search, which the window shows (hook).
    bool pesquisar(int linha);
    std::function<bool(PesquisaProdutoEntrada&, const QString& texto)> pesquisaProduto;
    // Links an item to a product directly (what the search answers).
    void vincularItem(int linha, int produto, int grupo, Currency prVenda);
    bool desvincular(int linha);
    bool desvincularTodos();

    // "Cadastrar": bar-code match or the product register (hook: fills nothing, answers the new
    // product's code and sale price; 0 = not saved).
    struct NovoProduto {
        int codigo = 0;
        Currency prVenda;
    };
    std::function<NovoProduto(const ItemEntrada&, const CabecalhoEntrada&)> cadastroProduto;
    bool cadastrar(int linha);
    // Fills a product of the register just created with its defaults (the hook's form) from an
    // item: costs, the item's price and the margin between them, description, codes, units and
    // units per package, supplier, group, the company's tax data for the item's situation, and
    // the substitution CFOP "5405" / CSOSN "500" for a supplier CFOP 5401 or 5405.
    void preencherProdutoNovo(Dataset& produto, const ItemEntrada& item) const;
    // "Cad.Todos": finds or creates a product for every unlinked item (one transaction).
    bool cadastrarTodos();
    // Finds a product by bar code or description, else creates it; returns its code.
    int CadastroProduto(const ItemEntrada& item);
    // Apportions the document's extra costs over the items (RATEAR_FRETE = 'S').
    void RatearCusto();

    // "Finalizar Importação": the refusals, then the purchase in one transaction, entered on the
    // staged entry date ("Data Entrada", today unless changed), then the staged document cleared
    // and the purchase screen opened (hook; unset: "Em construção"). When that screen closes, the
    // import says what moved in the stock of the document's products (estoqueMovido). Returns
    // the purchase ID (0: refused or failed, the staging kept).
    int finalizar();
    const QList<MovimentoEstoque>& estoqueMovido() const { return m_movido; }
    std::function<void(int idCompra, const QString& nome)> abrirCompra;

    // Clears the staged document (one transaction).
    void LimpaXML();

private:
    void carregar(int master);
    void gravarItem(int linha);
    void gravarItemSql(const ItemEntrada& it, bool novo = false);
    void CadastraXMLProduto(const ItemEntrada& it);
    int inserirCompra();
    TDados& m_dados;
    Dialogos& m_dialogos;
    EmpresaEntrada m_empresa;
    CabecalhoEntrada m_cab;
    QList<ItemEntrada> m_itens;
    QList<DuplicataEntrada> m_dups;
    QList<MovimentoEstoque> m_movido;
};

// The ICMS situation of a staged item: what the operator sees (CST_E) and what the purchase
// carries (CST_ICMS), from the issuer's regime and the item's CST/CSOSN and ICMS value.
struct SituacaoIcms {
    QString cstE, cstIcms, csosn;
};
SituacaoIcms situacaoIcmsEntrada(bool simples, const QString& origem, const QString& cst, const QString& csosn,
                                 Currency vIcms);
// The entry CFOP of a supplier's state against the company's: "1102" same state, else "2102".
QString cfopEntrada(const QString& ufFornecedor, const QString& ufEmpresa);

} // namespace quorel::issuing
