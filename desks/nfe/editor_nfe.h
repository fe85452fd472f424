#pragma once
// EditorNFe: the rules and queries of the NF-e editor (TfrmCadNFe) without its window. It keeps
// one NF-e header in memory, numbers it under the series' lock row when it is first stored,
// chooses recipient and carrier, takes items by bar code or by product, runs the tax steps at
// every item save, and saves the NF-e with its apportioning and totals.
//
// Transactions: an item save (header when new or changed, item, taxes, header totals and the
// header CFOP) is one transaction, and so is the save of the NF-e with its apportioning: an
// error leaves the NF-e as it was. Item saves move no stock: the stock of an NF-e moves once, at
// authorisation (movimentarEstoqueAutorizada), in the direction of its movement.
#include "desks/nfe/calculo_nfe.h"
#include "desks/nfe/rateio_nfe.h"
#include "desks/nfe/regras_nfe.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

namespace quorel {
class Dialogos;
class TDados;
} // namespace quorel

namespace quorel::issuing {

// One NFE_DETALHE row as the editor holds it.
struct ItemNFe {
    int codigo = 0; // 0 until stored
    int item = 0;
    int produto = 0;
    QString descricao, descricaoComplementar, codBarra, ncm, unidade, tipo, cfop;
    QString cstIpi, cstPis, cstCofins, codEnqIpi;
    QString evenda = QStringLiteral("N"), es, geraEs;
    int npedido = 0;
    int motDesIcms = 0;
    Quantidade qtd = Currency::fromInt(1);
    Currency preco; // three decimals
    ImpostosItemNFe imp; // total, shares and taxes
    Currency mva, baseDesoneracao, aliqDesoneracao, vicmsDeson;
    Currency vbcStRet, vicmsStRet, vbcStDest, vicmsStDest;
    Currency pesoL, pesoB;

    // QTD x PRECO rounded to 2 decimals, as a change of either sets it.
    void recalcularTotal();
};

// A row of the recipient search.
struct DestinatarioNFe {
    int codigo = 0;
    QString razao, cnpj, uf, email, isento, regime;
};

// A row of the product list (the grid's search).
struct ProdutoListaNFe {
    int codigo = 0;
    QString descricao;
    Quantidade qtd;
    Currency preco;
};

// The next number of a series of the current company, taken under the series' lock row
// (NFE_NUMERACAO), which stays locked until the caller's transaction ends: run it inside the
// transaction that stores the NF-e.
int reservarNumeroNFe(TDados& dados, const QString& serie);

class EditorNFe {
public:
    EditorNFe(TDados& dados, Dialogos& dialogos);
    ~EditorNFe();
    EditorNFe(const EditorNFe&) = delete;
    EditorNFe& operator=(const EditorNFe&) = delete;

    TDados& dados() { return m_dados; }

    // --- opening -----------------------------------------------------------------------------
    // A new NF-e with the defaults of a new document (key, company, status '1', purpose NORMAL,
    // exit, model 55, CFOP 5102, no freight, one volume, not a final consumer, zero totals) and
    // the number it will most likely get; it is stored by its first save, which takes the number
    // under the series' lock. Returns its key.
    int novaNFe();
    // An existing NF-e of the current company; throws Erro when there is none.
    void abrir(int codigo);
    bool aberta() const { return m_codigo > 0; }
    int codigo() const { return m_codigo; }
    // Stored in the database (a new NF-e is stored by its first save).
    bool gravada() const { return m_gravada; }
    bool alterada() const { return m_alterada; }

    // --- header ------------------------------------------------------------------------------
    QVariant campo(const QString& coluna) const { return m_cab.value(coluna); }
    Currency dinheiro(const QString& coluna) const;
    QChar situacao() const;
    QString rotuloSituacao() const { return rotuloSituacaoNFe(situacao()); }
    PermissoesSituacao permissoes() const;
    // "Emissão de NFe", with " - EM CONTINGÊNCIA" when the installation issues in contingency.
    QString legenda() const;
    // Sets a header column (money as Currency). Freight, insurance, other costs, discount,
    // expenses and IPI set the live total.
    void definir(const QString& coluna, const QVariant& valor);
    void definir(const QString& coluna, Currency valor);
    // The number typed over the one the NF-e was given: checked against the stored ones when
    // the header is stored.
    void definirNumero(int numero);
    // Stores the header (one transaction); false when it was refused with "Já existe nota com
    // esta numeração!" (the header stays as it was, unsaved).
    bool gravarCabecalho();

    // Header discount typed as a percentage or as an amount; either recomputes TOTAL.
    void aoSairDescontoPercentual();
    void aoSairDescontoValor();
    void aoSairFrete();

    // --- recipient, CFOP, carrier -------------------------------------------------------------
    // Customers and suppliers of the company whose name starts with the text (contains it when
    // the company searches by part) or whose document starts with it; by name. Text is bound.
    QList<DestinatarioNFe> pesquisarDestinatarios(const QString& texto);
    // The recipient chosen: code and name, the CFOP rules and, for a CPF, final consumer.
    void escolherDestinatario(int codigo);
    const DestinatarioNFe& destinatario() const { return m_destinatario; }
    // A CFOP typed in the code box; with items it asks "Deseja alterar o CFOP dos Itens?" and on
    // Yes gives the items the new code. Throws "CFOP não encontrado!" for a code not active.
    void definirCfop(int cfop, bool perguntarItens = true);
    QList<QPair<int, QString>> cfopsAtivos();
    QString descricaoCfop(int cfop);
    // The carrier chosen: its plate, plate state and RNTC go to the header.
    void escolherTransportador(int codigo);
    QList<QPair<int, QString>> transportadores();

    // --- items -------------------------------------------------------------------------------
    const QList<ItemNFe>& itens() const { return m_itens; }
    void recarregarItens();
    // A new item with the new-row defaults (not stored). Refuses with "CFOP não encontrado!"
    // or "Cliente não encontrado!" when the header lacks an active CFOP or a recipient.
    ItemNFe novoItem();
    // Fills the item from its product (price, codes and rates by the recipient's state, GTIN or
    // "SEM GTIN", relief); an inactive product or one of another company leaves it as it was.
    void BuscaProduto(ItemNFe& item);
    // Saves the item with its taxes, the header totals and the header CFOP in one transaction;
    // returns the item as stored (its key and number set).
    ItemNFe salvarItem(ItemNFe item);
    // "quantity*bar code": a new item of the product with that bar code, saved. Failures are
    // thrown as "Erro:" followed by their own message, and nothing is stored.
    ItemNFe inserirPorCodigoBarras(const QString& texto);
    // Asks "Deseja Excluir Produto?"; deletes the item and recomputes the totals on Yes. Refused
    // without a message when the NF-e is not open.
    bool excluirItem(int codigo);
    // The company's active products: by code when the text is all digits, else by a description
    // containing it (bound); by description.
    QList<ProdutoListaNFe> pesquisarProdutos(const QString& texto);
    // The company searches by part of a name: recipients by any part, and the item grid's product
    // column letter by letter.
    bool pesquisaPorParte() const;

    // --- saving and closing -------------------------------------------------------------------
    // F2: refuses, with its message, a NF-e without name, without items, paid in cash with
    // instalments, or of a purpose other than NORMAL without a referenced key; otherwise saves
    // the header, apportions, recomputes every item and the totals in one transaction.
    bool gravarNFe();
    // Closing: "Tem Certeza de que deseja sair da tela?"; a new NF-e never stored leaves nothing.
    bool sair();

    // References (page "Referência").
    QStringList referencias();
    void adicionarReferencia(const QString& chave);

    // --- for the document assembly and the transmission --------------------------------------
    // The Simples Nacional credit base: the total of the items of CSOSN 101, 201 or 900.
    double CalculaCredito();
    // The product's origin read afresh.
    TpcnOrigemMercadoria origemProduto(int produto);
    // Marks every item as authorised and moves the stock of an authorised NF-e once, in the direction of its movement: the fiscal
    // stock when the company keeps one, the real stock of its items marked for it (never for an
    // NF-e made from a sale, which moved it already).
    void movimentarEstoqueAutorizada();

    // The facts the tax steps need (recipient, company, header), read for this NF-e.
    ContextoImpostoNFe contextoImpostos();

private:
    void lerEmpresa();
    // Runs fn as one transaction; each try starts from the header as it was.
    void emTransacao(const std::function<void()>& fn, bool preparadas = false);
    void carregarCabecalho(int codigo);
    void gravarCabecalhoNaTransacao();
    int reservarNumero();
    int numeroProvavel();
    void lerDestinatario();
    void recalcularTotais(); // the sums of the stored items, the TOTAL, the header CFOP
    ValoresRateio valoresCabecalho() const;
    void totalAoVivo();
    void gravarItemNaTransacao(ItemNFe& item);
    ProdutoFiscalNFe lerProdutoFiscal(int produto);
    AliquotaIcmsFn aliquotas();

    TDados& m_dados;
    Dialogos& m_dialogos;
    QHash<QString, QVariant> m_cab;
    QList<ItemNFe> m_itens;
    DestinatarioNFe m_destinatario;
    int m_codigo = 0;
    bool m_gravada = false;
    bool m_alterada = false;
    bool m_numeroDigitado = false;
    struct EmpresaDados;
    std::unique_ptr<EmpresaDados> m_emp;
    QHash<QString, Currency> m_aliquotas;
};

} // namespace quorel::issuing
