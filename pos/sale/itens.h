#pragma once
// Item entry of the sale screen: the product field (code, bar code, reference, "quantity*code",
// scale label, description), the product lookups, the weight from the scale, the proposed price
// and the entry fields, the checks before an item is written, the item with its stock move and
// the sale's totals in one transaction, wholesale re-pricing, the item price change, the item
// deletion and removal by bar code, and the sale discount. The widget maps `entrada` to the
// fields of the page in front; tests drive this class on a real database.
//
// The item is written after the sale row is locked, so two terminals adding to one sale number
// their lines one after the other. A scan is one prepared transaction (db/preparadas.h): the
// lookup; the lock, an UPDATE ... RETURNING that adds the item to the sale's totals and reads them
// back, so the lines are not summed again (the percentages are written again only when a discount,
// a surcharge or a re-pricing changes them); the next item number from the descending index
// IX_VENDAS_DETALHE_VENDA; the line, its key from the generator inside the insert; the stock move.
// CalculaTotalVenda still recounts every line for deletions, price changes and discounts.
// bench/bench_itens.cpp measures a scan against floors on the same database.
//
// Where negative stock is blocked, the balance is read again after the move, when the move holds
// the product's row: two terminals selling the last unit sell it once ("Estoque insuficiente!"). A
// kit is checked against its components' stock before the write and again under their rows after
// the move. Wholesale prices apply from the product's quantity summed over the sale's lines. A
// quantity typed before "*" or read from a scale label is never overwritten by the scale.
//
// A product sold by variant (GRADE) or serial number (SERIAL) leaves its dialog (dialogoGrade,
// dialogoSerial: the window's or a test's script) to after the scan's transaction, and the item it
// leads to is written in a transaction of its own. A variant or serial applies only to the product
// it was chosen for.
#include "base/currency.h"
#include "pos/sale/precos.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <functional>

namespace quorel {

class Dialogos;
class TDados;
class TDMEstoque;

namespace pos {

class BalancaPDV;
class GradeLogica;
struct Componente;
class PDVLogica;

// The entry fields of the page in front (PDV, restaurant or delivery).
struct Entrada {
    QString produto;
    QString quantidade = QStringLiteral("1");
    QString preco = QStringLiteral("0,00");
    QString total = QStringLiteral("0,00");
    QString observacao; // restaurant and delivery pages
    bool precoSomenteLeitura = false;
};

// What the screen does after Enter in the product field.
enum class AposEnter {
    Nada, // the focus stays on the product field
    Quantidade, // to the quantity field (PDV page, not quick checkout)
    Observacao, // to the observation field (restaurant and delivery pages)
    Inserido, // the item was written (quick checkout)
    Concluir, // empty field: conclude the sale (F7)
};

class ItensLogica {
public:
    ItensLogica(TDados& dados, Dialogos& dialogos, TDMEstoque& estoque, PDVLogica& pdv);

    // The scale (null: the screen reads none). Not owned.
    BalancaPDV* balanca = nullptr;
    // Runs after each change of the sale's items or totals (the screen reloads its grid).
    std::function<void()> aoMudarItens;
    // Runs when the entry fields change while a dialog is open (the variant list previews the
    // price of the variant under its cursor).
    std::function<void()> aoMudarEntrada;
    // Today, replaceable by tests of promotions.
    std::function<QDate()> hoje;
    // The size/colour dialog ("Grade de Produto"), shown modally over the list it is given
    // (already open on the product; its moves preview the price in the entry fields). Unset:
    // no variant is chosen.
    std::function<void(GradeLogica&)> dialogoGrade;
    // The serial dialog ("Serial"): the text typed, however it was closed. Unset: empty.
    std::function<QString()> dialogoSerial;
    // Runs after an item row of the open sale was saved again (its price changed); the
    // restaurant prints the item's ticket there.
    std::function<void(int item)> aposGravarItem;
    int fkGrade = 0; // the chosen size/colour row (FGrade; -1 while its dialog is open)
    int idSerial = 0; // the chosen serial number's key (vSerie)

    // Reads the company's and the terminal's entry settings (each new sale and show).
    void carregarConfiguracao();
    // Configures the scale from the terminal's settings when the company reads weights.
    void ConfiguraBalanca();

    Entrada entrada;
    // Resets the entry fields after an item or at a new sale.
    void limparEntrada();

    QString ehCaixaRapido() const { return m_caixaRapido; }
    bool pesquisaProduto = true;
    // The search grid over the item grid, its rows and the current one.
    bool buscaVisivel() const { return m_buscaVisivel; }
    const QList<ProdutoPDV>& encontrados() const { return m_encontrados; }
    int atual() const { return m_atual; }
    const ProdutoPDV* produto() const;
    // VIRTUAL_PRECO: the proposed unit price of the current product for the quantity typed.
    Currency virtualPreco() const;
    Currency virtualPreco(const ProdutoPDV& p) const;
    // The "Est.Fiscal" column of the search grid is shown.
    bool exibeEstoqueFiscal() const { return m_exibeEstoqueFiscal; }

    // --- the product field ------------------------------------------------------------------
    void EdtProdutoPChange(const QString& texto);
    // Key press: false when the key must be discarded (a field starting with "*" accepts only
    // Backspace, Tab, Enter, Esc and the digits 1 to 9).
    bool teclaAceitaProduto(QChar c) const;
    AposEnter EdtProdutoPEnter();
    // Up/Down while the search grid is shown.
    void moverBusca(int passo);
    // Double click or Enter on a row of the search grid.
    void escolherDaBusca(int linha);
    // Leaving the quantity field: the item total follows.
    void edtQtdPExit();
    // The largest quantity one item takes (99.999,999): a bar code typed or scanned into the
    // quantity field is far above it and is refused as soon as the field is left.
    static Quantidade quantidadeMaxima();
    // Enter in the quantity field: a quantity above quantidadeMaxima() (or one that is no number)
    // is refused at once and the entry starts again.
    void conferirQuantidade();
    // Leaving the price field: the item is written. True when it was.
    bool edtPrecoPExit();

    // --- lookups (each leaves the found rows in encontrados(), the first one current) --------
    bool PesquisaCodBarra(const QString& pesquisa, const QString& texto);
    bool PesquisaCodBarraGeral(const QString& codigo);
    bool PesquisaCodBarraBalanca(const QString& codigo);
    bool PesquisaDescricao(const QString& texto);
    // The price fill of the entry fields for the current product.
    void BuscaPreco(const QString& texto);
    void PrecoVariavel();
    void ItemDesconhecido();
    // Reads the weight of a product sold by weight into the quantity field.
    void BuscaPeso();
    // The picture of a product (empty when none).
    QByteArray fotoProduto(int codigo) const;

    // --- variants, serial numbers, kits -------------------------------------------------------
    // The variant choice of the current product: the dialog, the chosen variant's price into the
    // entry fields, and the item written at once on the restaurant and delivery pages, and on the
    // PDV page in quick checkout. True when the item was written.
    bool ChamaGrade();
    // The chosen variant's price (when above 0) into the price field, and the item total.
    void AtualziaPrecoGrade(Quantidade quantidade);
    // The serial choice of the current product: the dialog, then the serial must be registered
    // for the product; the item is written at once in quick checkout. True when it was written.
    bool ChamaSerial();
    // The key of the product's serial with exactly that number; raises "Serial não foi
    // encontrado!" when there is none.
    int BaixaSerial(int produto, const QString& serie);
    // A kit sold in `quantidade` units: while the company blocks negative stock, each component
    // must have quantidade x its QUANTIDADE in real stock ("Estoque Insuficinete dos Itens deste
    // KIT !"). Nothing is checked while the payment screen is open.
    bool validaComposicao(const ProdutoPDV& p, Quantidade quantidade);

    // --- writing ----------------------------------------------------------------------------
    // One item of the current product into the open sale, with its stock move and the sale's
    // totals, committed together. False (after a message) when refused; raises the refusals the
    // screen shows and any failure of the write (then nothing of it was written).
    bool InsereItem(const QString& texto, const QString& observacao, Currency preco, Quantidade quantidade);
    bool ValidaItem(Quantidade quantidade, Currency preco);
    // Recomputes SUBTOTAL, TOTAL and the percentages of the sale from its items.
    void CalculaTotalVenda(int venda);
    // A new unit price for the item `item` of the open sale (ITEM number).
    void AtualizaPreco(int item, Currency preco);
    // The item price change: shown and allowed only with DESCONTO_ITEM_PDV 'S'; always asks a
    // supervisor unless the operator is one. True when the price dialog may open.
    bool descontoItemVisivel() const { return m_descontoItem; }
    bool autorizarAlteracaoPreco();
    // After the price dialog: a number above zero that differs from the item's price is applied.
    void aplicarPrecoDigitado(int item, const QString& texto);
    // Del: asks, asks a supervisor when EXCLUI_PDV says so, deletes. True when deleted.
    bool btnDelItemClick(int item);
    // Deletes one item of the open sale: the stock comes back and the totals follow, in one
    // transaction. `zerarDesconto`: a typed sale loses its discount (the Del key does so).
    void ExcluiItem(int item, bool zerarDesconto);
    // The removal dialog: deletes the first item (by ITEM) with this bar code. False after
    // " Produto não encontrado ".
    bool RemoverPorCodigoBarras(const QString& codigo);
    // A new discount value of the sale: TOTAL = SUBTOTAL - discount + surcharge.
    void DescontoVenda(Currency desconto);

private:
    struct Config {
        QString prefixoBalanca;
        int modeloBalanca = 0;
        bool pesquisaPorParte = true, lerPeso = false, caixaRapido = true, bloquearPreco = false;
        bool checaEstoqueFiscal = true, bloquearEstoqueNegativo = true, descontoProdPromo = false;
        bool excluiPdv = false;
    };
    QString sqlBase() const;
    bool pesquisar(const QString& condicao, const QVariantList& parametros, bool porDescricao = false);
    bool paginaPDV() const;
    Quantidade quantidadeProposta() const;
    void recusarEntrada(const QString& mensagem);
    int numeroNFCe(int venda);
    void checarNFCe(int venda, const QString& rotulo);
    // What the scan leaves to the dialogs, after its transaction (a dialog never holds one).
    enum Pendente {
        SemDialogo = 0,
        DialogoGrade = 1,
        DialogoSerial = 2
    };
    AposEnter enterNaTransacao(const QString& texto, const TextoProduto& t, int& pendente);
    bool insereDaPagina();
    // The component balances a kit item left, read under the rows its move locked.
    void checarComponentes(const QList<Componente>& componentes);
    // Re-prices the product's lines at the wholesale price when the sale holds its wholesale
    // quantity; answers how much VALOR_ITEM of the sale changed.
    Currency ChecaATACADO(const ProdutoPDV& p, int venda);
    void gravarTotais(int venda, Currency soma, Currency desconto, Currency acrescimo, bool digitada);
    // A discount or surcharge as a percentage of the subtotal (two decimals, half up).
    static Currency percentual(Currency parte, Currency soma);
    void moverEstoque(int produto, int grade, Quantidade qtd, QChar movimento, bool composto = true);
    void mudou();
    QDate dataHoje() const;
    QSqlQuery executar(const QString& sql, const QVariantList& parametros = {});
    QVariant valor(const QString& sql, const QVariantList& parametros = {});
    int inserirLinha(const QVariantList& valoresSemChave); // the line's item number

    TDados& m_dados;
    Dialogos& m_dialogos;
    TDMEstoque& m_estoque;
    PDVLogica& m_pdv;
    Config m_cfg;
    QString m_caixaRapido = QStringLiteral("S");
    bool m_descontoItem = true;
    bool m_exibeEstoqueFiscal = false;
    bool m_buscaVisivel = false;
    QList<ProdutoPDV> m_encontrados;
    int m_atual = -1;
    bool m_geradorPronto = false;
    // The block of line keys taken from the generator and not yet used (empty when next > last).
    static constexpr int BlocoDeChaves = 16;
    qint64 m_proximaChave = 1;
    qint64 m_ultimaChave = 0;
};

} // namespace pos
} // namespace quorel
