// Item entry rules without a database: product field grammar, scale labels, proposed prices.
#include "pos/sale/precos.h"

namespace quorel::pos {

namespace {

// Accepts ASCII digits only, so digits of other scripts are refused along with signs, blanks and
// separators. An empty text gives false, which lets callers convert the text without a separate
// emptiness test.
bool soDigitos(QStringView s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// Digits d_inicio..d_fim of a label (1-based, inclusive) as a number; nullopt when not digits.
std::optional<qint64> digitos(const QString& etiqueta, int inicio, int fim)
{
    // Positions count from 1 while mid counts from 0, hence the minus one. mid cuts at the end of
    // the text: on a ten-digit label, positions 8 to 12 give just the last three digits, and a
    // label that ends before `inicio` gives an empty part and so nullopt.
    const QStringView parte = QStringView(etiqueta).mid(inicio - 1, fim - inicio + 1);
    if (!soDigitos(parte))
        return std::nullopt;
    return parte.toLongLong();
}

} // namespace

bool TextoProduto::pesquisaNumerica() const
{
    return soDigitos(pesquisa);
}

// Only the first "*" splits the text. "3*789" gives quantidade "3" and pesquisa "789"; "*789" sets
// both flags and leaves quantidade empty; "3*4*5" gives pesquisa "4*5", which pesquisaNumerica
// then refuses.
TextoProduto analisarTexto(const QString& texto)
{
    TextoProduto t;
    t.texto = texto;
    const qsizetype pos = texto.indexOf(u'*');
    t.temAsterisco = pos >= 0;
    t.comecaComAsterisco = pos == 0;
    t.pesquisa = pos >= 0 ? texto.mid(pos + 1).trimmed() : texto.trimmed();
    if (pos >= 1)
        t.quantidade = texto.left(pos);
    return t;
}

std::optional<Currency> lerNumero(const QString& texto)
{
    return Currency::parse(texto.trimmed());
}

Quantidade lerQuantidade(const QString& texto, Quantidade padrao)
{
    // Only an empty field means the default: typed text that is no quantity ("1O", "l0", "1e300",
    // "nan", more digits than money holds) is no quantity at all, refused by the item's check.
    if (texto.trimmed().isEmpty())
        return padrao;
    const auto v = lerNumero(texto);
    return v ? SimpleRoundTo(*v, DecimaisQuantidade) : Currency();
}

// A typed zero and an unreadable text come back alike; a caller that must tell them apart uses
// lerNumero.
Currency lerPreco(const QString& texto)
{
    const auto v = lerNumero(texto);
    return v ? SimpleRoundTo(*v, DecimaisMoeda) : Currency();
}

// An empty result means the value passes, and the ceiling itself still does.
QString acimaDoTetoPDV(Currency valor, const QString& oQue)
{
    if (valor <= kTetoDinheiroPDV)
        return {};
    return oQue + QStringLiteral(" acima do limite de R$ ") + kTetoDinheiroPDV.toStringBR(2) + u'.';
}

QString textoCurto(Currency v)
{
    QString s = v.toString(4);
    // Zeros are stripped only behind a decimal point, so the zeros of a whole number survive:
    // "7.5000" becomes "7.5", and "10.0000" becomes "10." and then "10".
    if (s.contains(u'.')) {
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u'.'))
            s.chop(1);
    }
    s.replace(u'.', u',');
    return s;
}

QString formatar(Currency v, int decimais)
{
    return v.toString(decimais).replace(u'.', u',');
}

// Only the first character of the prefix is compared, and against the untrimmed text, so a leading
// blank rules a label out. The length is counted in characters; whether they are digits is for
// pesquisaNumerica to say.
bool ehEtiquetaBalanca(const TextoProduto& t, const QString& prefixo)
{
    if (prefixo.isEmpty() || t.texto.isEmpty() || t.texto.at(0) != prefixo.at(0))
        return false;
    return t.pesquisa.size() >= 13 && !t.temAsterisco;
}

// For the label 2012345006789, model 1 reads "0123" and gives 123, model 2 reads "012345" and
// gives 12345, and models 3 and 4 read "01234" and give 1234. A part that is not all digits gives
// 0, the same answer as an unknown model.
int codigoDaEtiqueta(const QString& etiqueta, int modelo)
{
    std::optional<qint64> c;
    switch (modelo) {
    case 1:
        c = digitos(etiqueta, 2, 5);
        break;
    case 2:
        c = digitos(etiqueta, 2, 7);
        break;
    case 3:
    case 4:
        c = digitos(etiqueta, 2, 6);
        break;
    default:
        break;
    }
    return c ? static_cast<int>(*c) : 0;
}

// Positions 8 to 12 hold the value in every model, but only model 3 reads it as money; model 4
// shares that model's code positions and still takes this value as a weight or count. With
// 2012345006789 and a price of 10.00, the value 678 is a total of 6.78 and a quantity of 0.678 in
// model 3. In the others it is 0.678 kg for 6.78, or 678 pieces when the unit is UN or PC.
LeituraEtiqueta decodificarEtiqueta(const QString& etiqueta, int modelo, const QString& unidade, Currency preco)
{
    LeituraEtiqueta r;
    const std::optional<qint64> valor = digitos(etiqueta, 8, 12);
    if (modelo == 3) {
        // The label carries the item's total in cents; the quantity follows from the price.
        r.total = dividir(Currency::fromInt(valor.value_or(0)), 100, Arredondamento::ABNT, DecimaisMoeda);
        // Without a positive price there is nothing to divide by, so the quantity is 1 and the
        // label's total stands.
        r.quantidade = preco > Currency() ? dividir(r.total, preco, Arredondamento::MeioParaCima, DecimaisQuantidade)
                                          : Currency::fromInt(1);
        r.textoQuantidade = textoCurto(r.quantidade);
        r.textoTotal = textoCurto(r.total);
        return r;
    }
    // An unreadable value counts as 1 here, which is one piece or 0.001 kg, whereas model 3 takes
    // it as a total of 0.
    const Currency v = Currency::fromInt(valor.value_or(1));
    const QString und = unidade.trimmed().toUpper();
    if (und == QLatin1String("UN") || und == QLatin1String("PC"))
        r.quantidade = Truncar(v, DecimaisQuantidade);
    else // grams to kilograms
        r.quantidade = Truncar(dividir(v, 1000, Arredondamento::Truncar, 4), DecimaisQuantidade);
    r.total = multiplicar(r.quantidade, preco, Arredondamento::ABNT, DecimaisMoeda);
    r.textoQuantidade = formatar(r.quantidade, 3);
    r.textoTotal = formatar(r.total, 2);
    return r;
}

bool emPromocao(const ProdutoPDV& p, const QDate& hoje)
{
    if (!p.fimPromocao.isValid())
        return false;
    const bool comecou = !p.inicioPromocao.isValid() || p.inicioPromocao <= hoje;
    return comecou && hoje <= p.fimPromocao;
}

// The promotion is tested first, so during one the normal wholesale price is never proposed.
// Wholesale starts at the exact quantity: with qtdAtacado 10, ten units already qualify. A
// qtdAtacado of 0 turns it off, and a wholesale price of 0 falls back to the retail price of the
// same case.
Currency precoProposto(const ProdutoPDV& p, Quantidade quantidade, const QDate& hoje)
{
    const bool atacado = p.qtdAtacado > Currency() && quantidade >= p.qtdAtacado;
    if (emPromocao(p, hoje))
        return atacado && p.precoPromoAtacado > Currency() ? p.precoPromoAtacado : p.precoPromoVarejo;
    return atacado && p.precoAtacado > Currency() ? p.precoAtacado : p.prVenda;
}

bool descontoExcede(Currency preco, Currency base, Currency descontoMaximo)
{
    if (descontoMaximo <= Currency() || base <= Currency())
        return false;
    // 100 - preco / base * 100 > maximo  <=>  (100 - maximo) * base > 100 * preco, in raw units.
    const __int128 cem = static_cast<__int128>(100) * Currency::Escala;
    // Multiplying out avoids a division and its rounding, and 128 bits hold the products of raw
    // values. With base 50.00 and a maximum of 10, a price of 45.00 makes both sides equal and is
    // allowed, while 44.99 makes the right side smaller and exceeds the limit.
    const __int128 esquerda = (cem - descontoMaximo.raw()) * static_cast<__int128>(base.raw());
    const __int128 direita = cem * static_cast<__int128>(preco.raw());
    return esquerda > direita;
}

// The limit differs from precoProposto: at exactly qtdAtacado units this gives prVenda, where
// precoProposto already proposes a wholesale price.
Currency basePrecoAlterado(const ProdutoPDV& p, Quantidade qtdItem)
{
    if (p.qtdAtacado <= Currency() || qtdItem <= p.qtdAtacado)
        return p.prVenda;
    return p.precoAtacado;
}

QString mensagemDescontoMaximo(Currency descontoMaximo)
{
    return QStringLiteral("Desconto máximo para este produto é de") + textoCurto(descontoMaximo) + QStringLiteral("%");
}

} // namespace quorel::pos
