#pragma once
// Item entry rules that need no database: the grammar of the product field ("3*789...",
// scale labels), the decoding of scale labels, the proposed unit price (promotion, wholesale),
// the discount limits and the reading of the entry fields. The sale screen's item logic
// (itens.h) applies them to the rows it reads.
#include "base/currency.h"

#include <QDate>
#include <QString>
#include <optional>

namespace quorel::pos {

// One product as the sale screen's search reads it.
struct ProdutoPDV {
    int codigo = 0;
    QString descricao, codbarra, referencia, unidade, prefixoBalanca, localizacao;
    Currency prVenda, precoAtacado, precoPromoVarejo, precoPromoAtacado, eMedio;
    Quantidade qtdAtacado, qtdAtual, qtdFiscal;
    Currency desconto; // maximum discount in percent; 0 = no limit
    QDate inicioPromocao, fimPromocao; // null = not set
    bool pesado = false, precoVariavel = false, servico = false, grade = false, serial = false;
    bool composicao = false; // a kit: selling it moves its components' stock
};

// What the product field holds.
struct TextoProduto {
    QString texto; // the field's text as typed
    QString pesquisa; // after the first "*", trimmed; the whole trimmed text without "*"
    // The text before the first "*" when the "*" stands at the second position or later (a
    // quantity typed before the code); empty otherwise.
    QString quantidade;
    bool temAsterisco = false;
    bool comecaComAsterisco = false;
    bool pesquisaNumerica() const; // not empty and every character a digit
};
TextoProduto analisarTexto(const QString& texto);

// Numbers typed in the entry fields (comma or point as decimal separator). nullopt when the text
// is no number.
std::optional<Currency> lerNumero(const QString& texto);
// A quantity keeps three decimals (half away from zero); an empty text is `padrao`, a text that
// is no quantity gives zero (which every item check refuses), never the default.
Quantidade lerQuantidade(const QString& texto, Quantidade padrao = Currency::fromInt(1));
// A price keeps two decimals; unreadable: 0.
Currency lerPreco(const QString& texto);
// The most a price, a payment, a discount or a surcharge typed at the counter may be:
// R$ 9.999.999,99, far above any shop's sale and well inside NUMERIC(18,2) and every sum and
// product the sale makes of it.
inline constexpr Currency kTetoDinheiroPDV = Currency::fromRaw(99'999'999'900LL);
// "<o que> acima do limite de R$ 9.999.999,99." for a value over the ceiling; empty otherwise.
QString acimaDoTetoPDV(Currency valor, const QString& oQue);
// The shortest decimal form with a comma: 0.5 -> "0,5", 7.5 -> "7,5", 10 -> "10".
QString textoCurto(Currency v);
// "0.000"/"0.00" style, comma as separator, no grouping.
QString formatar(Currency v, int decimais);

// A numeric entry goes to the scale-label lookup when the field starts with the company's label
// prefix, the digits are 13 or more and no "*" was typed.
bool ehEtiquetaBalanca(const TextoProduto& t, const QString& prefixo);
// The product code a label carries under the label model (1 to 4; any other gives 0).
int codigoDaEtiqueta(const QString& etiqueta, int modelo);

struct LeituraEtiqueta {
    Quantidade quantidade;
    Currency total;
    QString textoQuantidade; // what the quantity field shows
    QString textoTotal; // what the item total shows
};
// The weight, count or total a label carries, priced at `preco` (the proposed unit price).
LeituraEtiqueta decodificarEtiqueta(const QString& etiqueta, int modelo, const QString& unidade, Currency preco);

// A product is on promotion from INICIO_PROMOCAO to FIM_PROMOCAO, both included; a missing
// start date counts as the earliest day, a missing end date as no promotion.
bool emPromocao(const ProdutoPDV& p, const QDate& hoje);
// The unit price proposed for `quantidade` units.
Currency precoProposto(const ProdutoPDV& p, Quantidade quantidade, const QDate& hoje);
// True when `preco` lies more than `descontoMaximo` percent below `base` (no limit when the
// maximum is 0 or the base is not positive). Exact decimal comparison.
bool descontoExcede(Currency preco, Currency base, Currency descontoMaximo);
// The base of a price change of an item already in the sale: the wholesale price only when the
// item's quantity is strictly above the wholesale quantity.
Currency basePrecoAlterado(const ProdutoPDV& p, Quantidade qtdItem);
// "Desconto máximo para este produto é de10%"
QString mensagemDescontoMaximo(Currency descontoMaximo);

} // namespace quorel::pos
