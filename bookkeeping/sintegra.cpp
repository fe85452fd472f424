/*
 * Builds the fixed-width lines of a Sintegra file, gathers them as the file's bytes and checks
 * finished lines. Constant tables give each record's fields in order; a generator pairs one table
 * with its list of values, and preencherSintegra walks the two together, so the order of the
 * values is part of the contract. Common fields are written straight into a buffer on the stack,
 * the others go through campoSintegra, and both routes must give the same characters.
 * ArquivoSintegra keeps the bytes, the line ends and the lines with non-ASCII text in step.
 * conferirLinhasSintegra reads lines back against the same tables, so a changed layout alters
 * writing and checking together. Record 90 has no table and is put together by hand.
 */
#include "bookkeeping/sintegra.h"

#include "base/textcodec.h"

#include <QVariant>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <initializer_list>
#include <iterator>
#include <span>

namespace quorel {

// A named room, not an anonymous one: the library compiles in unity batches.
namespace sintegra_layout {

// How a field's value becomes its characters.
enum class Preenche {
    Literal, // the record type
    Zeros, // left-padded with "0"; longer: refused
    LimpoZeros, // punctuation removed, then Zeros
    Texto, // right-padded with spaces, cut to the width
    LimpoTexto, // punctuation removed, then Texto
    IE, // punctuation removed, surrounding spaces trimmed, then Texto
    Aparado, // trimmed, then Texto
    Cortado, // punctuation removed, left-padded with "0", its first characters kept (fax, month)
    Ultimos, // its last characters, then Zeros (document numbers)
    Item, // an integer, then Zeros; not an integer: refused
    Valor, // hundredths, digits only; negative or longer: refused
    Quantidade, // thousandths, likewise
    Data, // yyyymmdd
    Caractere, // exactly one character
    // Spaces over the whole width; takes no value from the caller's list.
    Brancos,
};

// One field of a layout. The name serves the messages only and is UTF-8, because it holds accents;
// the width counts characters, not bytes; the literal is set only for P::Literal and must be
// exactly as long as the width, since it is written without padding.
struct Campo {
    const char* nome;
    int largura;
    Preenche p;
    const char* literal = nullptr;
};

using P = Preenche;

// The layouts, in written order. Each adds up to 126.
constexpr Campo kReg10[] = {{"Tipo", 2, P::Literal, "10"}, {"CNPJ", 14, P::LimpoZeros}, {"Inscrição Estadual", 14, P::IE}, {"Razão Social", 35, P::Texto}, {"Município", 30, P::Texto}, {"UF", 2, P::Texto}, {"Fax", 10, P::Cortado}, {"Data Inicial", 8, P::Data}, {"Data Final", 8, P::Data}, {"Código do Convênio", 1, P::Texto}, {"Natureza das Operações", 1, P::Texto}, {"Finalidade", 1, P::Texto}};
constexpr Campo kReg11[] = {{"Tipo", 2, P::Literal, "11"}, {"Logradouro", 34, P::Texto}, {"Número", 5, P::LimpoZeros}, {"Complemento", 22, P::Texto}, {"Bairro", 15, P::Texto}, {"CEP", 8, P::LimpoZeros}, {"Contato", 28, P::Texto}, {"Telefone", 12, P::LimpoZeros}};
// A Valor field holds its width less two integer digits: the rate, 4 wide, takes 18 as "1800" and
// stops at 99.99, because 100 would need the five digits "10000" and is refused.
constexpr Campo kReg50[] = {{"Tipo", 2, P::Literal, "50"}, {"CNPJ", 14, P::LimpoZeros}, {"Inscrição Estadual", 14, P::LimpoTexto}, {"Data", 8, P::Data}, {"UF", 2, P::Texto}, {"Modelo", 2, P::Zeros}, {"Série", 3, P::Texto}, {"Número", 6, P::Ultimos}, {"CFOP", 4, P::LimpoTexto}, {"Emitente", 1, P::Texto}, {"Valor Total", 13, P::Valor}, {"Base de Cálculo do ICMS", 13, P::Valor}, {"Valor do ICMS", 13, P::Valor}, {"Isenta ou Não Tributada", 13, P::Valor}, {"Outras", 13, P::Valor}, {"Alíquota", 4, P::Valor}, {"Situação", 1, P::Texto}};
// The series is trimmed here, while records 50 and 54 keep its leading spaces.
constexpr Campo kReg53[] = {{"Tipo", 2, P::Literal, "53"}, {"CNPJ", 14, P::LimpoZeros}, {"Inscrição Estadual", 14, P::LimpoTexto}, {"Data", 8, P::Data}, {"UF", 2, P::Texto}, {"Modelo", 2, P::Zeros}, {"Série", 3, P::Aparado}, {"Número", 6, P::Ultimos}, {"CFOP", 4, P::LimpoTexto}, {"Emitente", 1, P::Texto}, {"Base de Cálculo do ICMS ST", 13, P::Valor}, {"ICMS Retido", 13, P::Valor}, {"Despesas Acessórias", 13, P::Valor}, {"Situação", 1, P::Texto}, {"Código da Antecipação", 1, P::Texto}, {"Brancos", 29, P::Brancos}};
// The amounts are 12 wide here against 13 in record 50, and the quantity has 11 positions with
// three decimals, so it ends at 99999999.999.
constexpr Campo kReg54[] = {{"Tipo", 2, P::Literal, "54"}, {"CNPJ", 14, P::LimpoZeros}, {"Modelo", 2, P::Zeros}, {"Série", 3, P::Texto}, {"Número", 6, P::Ultimos}, {"CFOP", 4, P::LimpoTexto}, {"CST", 3, P::Texto}, {"Número do Item", 3, P::Item}, {"Código do Produto", 14, P::Texto}, {"Quantidade", 11, P::Quantidade}, {"Valor do Produto", 12, P::Valor}, {"Desconto", 12, P::Valor}, {"Base de Cálculo do ICMS", 12, P::Valor}, {"Base de Cálculo do ICMS ST", 12, P::Valor}, {"Valor do IPI", 12, P::Valor}, {"Alíquota", 4, P::Valor}};
constexpr Campo kReg61[] = {{"Tipo", 2, P::Literal, "61"}, {"Brancos", 28, P::Brancos}, {"Data", 8, P::Data}, {"Modelo", 2, P::Zeros}, {"Série", 3, P::Texto}, {"Subsérie", 2, P::Texto}, {"Número Inicial", 6, P::Ultimos}, {"Número Final", 6, P::Ultimos}, {"Valor Total", 13, P::Valor}, {"Base de Cálculo do ICMS", 13, P::Valor}, {"Valor do ICMS", 12, P::Valor}, {"Isenta ou Não Tributada", 13, P::Valor}, {"Outras", 13, P::Valor}, {"Alíquota", 4, P::Valor}, {"Branco", 1, P::Brancos}};
// The type takes three characters, so the month starts at the fourth position: "03/2024" loses its
// slash and becomes "032024".
constexpr Campo kReg61R[] = {{"Tipo", 3, P::Literal, "61R"}, {"Mês e Ano", 6, P::Cortado}, {"Código do Produto", 14, P::Texto}, {"Quantidade", 13, P::Quantidade}, {"Valor Bruto", 16, P::Valor}, {"Base de Cálculo do ICMS", 16, P::Valor}, {"Alíquota", 4, P::Valor}, {"Brancos", 54, P::Brancos}};
// The holder's CNPJ is Zeros, not LimpoZeros: it must arrive without punctuation, since
// "12.345.678/0001-95" has 18 characters and is refused for 14 positions. An empty one gives
// fourteen zeros.
constexpr Campo kReg74[] = {{"Tipo", 2, P::Literal, "74"}, {"Data do Inventário", 8, P::Data}, {"Código do Produto", 14, P::Texto}, {"Quantidade", 13, P::Quantidade}, {"Valor", 13, P::Valor}, {"Código de Posse", 1, P::Caractere}, {"CNPJ do Possuidor", 14, P::Zeros}, {"Inscrição Estadual do Possuidor", 14, P::Texto}, {"UF do Possuidor", 2, P::Texto}, {"Brancos", 45, P::Brancos}};
// The IPI rate and the base reduction have five positions, so 100 fits as "10000"; the ICMS rate
// has four and ends at 99.99.
constexpr Campo kReg75[] = {{"Tipo", 2, P::Literal, "75"}, {"Data Inicial", 8, P::Data}, {"Data Final", 8, P::Data}, {"Código do Produto", 14, P::Texto}, {"NCM", 8, P::Texto}, {"Descrição", 53, P::Aparado}, {"Unidade", 6, P::Texto}, {"Alíquota do IPI", 5, P::Valor}, {"Alíquota do ICMS", 4, P::Valor}, {"Redução da Base", 5, P::Valor}, {"Base de Cálculo do ICMS ST", 13, P::Valor}};

// constexpr so that the assertion below can add the widths while compiling.
constexpr int somaLarguras(std::span<const Campo> c)
{
    int s = 0;
    for (const Campo& x : c)
        s += x.largura;
    return s;
}
// Widening a field without narrowing another stops the build. Only the sum is checked: two fields
// swapped, or a width moved from one to the other, still compile and shift the positions in the
// line.
static_assert(somaLarguras(kReg10) == 126 && somaLarguras(kReg11) == 126 && somaLarguras(kReg50) == 126 && somaLarguras(kReg53) == 126
              && somaLarguras(kReg54) == 126 && somaLarguras(kReg61) == 126 && somaLarguras(kReg61R) == 126
              && somaLarguras(kReg74) == 126 && somaLarguras(kReg75) == 126);

// Ties the characters a line starts with to its fields, for conferirLinhasSintegra. Record 90 is
// absent because that function tests it apart, before the search.
struct Layout {
    const char* tipo;
    std::span<const Campo> campos;
};
// Longer types first, so "61R" is told from "61".
constexpr Layout kLayouts[] = {{"61R", kReg61R}, {"10", kReg10}, {"11", kReg11}, {"50", kReg50}, {"53", kReg53}, {"54", kReg54}, {"61", kReg61}, {"74", kReg74}, {"75", kReg75}};

// The common exit for a value that a field cannot take: the message names record, field and
// reason. Being noreturn, it lets callers go straight on after the test, knowing the value passed.
[[noreturn]] void recusarSintegra(const char* registro, const Campo& c, const QString& motivo)
{
    throw ErroSintegra(QStringLiteral("Sintegra, registro %1, campo \"%2\": %3")
                           .arg(QString::fromLatin1(registro), QString::fromUtf8(c.nome), motivo));
}

// Removes the same seven characters that pontuacaoSintegra recognises. The two lists must stay
// equal, or the in-place route and campoSintegra would write different fields.
QString semPontuacaoSintegra(const QString& v)
{
    QString r;
    r.reserve(v.size());
    for (const QChar ch : v)
        if (ch != u' ' && ch != u'(' && ch != u')' && ch != u',' && ch != u'-' && ch != u'.' && ch != u'/')
            r.append(ch);
    return r;
}

// Gives exactly n characters. A longer text is cut without a refusal, unlike the numeric fields,
// where a lost digit would change the meaning.
QString textoSintegra(const QString& v, int n)
{
    return v.size() >= n ? v.left(n) : v + QString(n - v.size(), u' ');
}

// Checks the length only, not that the characters are digits; conferirLinhasSintegra is where a
// letter in such a field shows. An empty text becomes all zeros.
QString zerosSintegra(const char* registro, const Campo& c, const QString& v)
{
    if (v.size() > c.largura)
        recusarSintegra(registro, c, QStringLiteral("\"%1\" não cabe em %2 posições.").arg(v).arg(c.largura));
    return QString(c.largura - v.size(), u'0') + v;
}

// Hundredths (casas 2) or thousandths (casas 3) of the value, digits only.
QString numeroSintegra(const char* registro, const Campo& c, double v, int casas)
{
    // Infinity and NaN print as letters, which must not reach a field of digits.
    if (!std::isfinite(v))
        recusarSintegra(registro, c, QStringLiteral("valor inválido."));
    // The sign is judged after rounding: with two decimals -0.001 prints "0.00", whose three zeros
    // and point are the whole text, so it passes as zero, while -0.01 prints "0.01" and is
    // refused.
    QString t = QString::number(std::fabs(v), 'f', casas);
    const bool zero = t.count(u'0') + 1 == t.size();
    if (v < 0 && !zero)
        recusarSintegra(registro, c, QStringLiteral("valor negativo (%1) não pode ser informado.").arg(QString::number(v, 'f', casas)));
    t.remove(u'.');
    // Leaves the significant digits, and at least one, before the width is tested: 0.05 goes
    // "0.05", "005", "5" and is padded back to "0005" in a field of four.
    while (t.size() > 1 && t.startsWith(u'0'))
        t.remove(0, 1);
    if (t.size() > c.largura)
        recusarSintegra(registro, c, QStringLiteral("o valor %1 não cabe em %2 posições.").arg(QString::number(v, 'f', casas)).arg(c.largura));
    return QString(c.largura - t.size(), u'0') + t;
}

// Text must be written dd/MM/yyyy and is refused here when it is not a date. A value that already
// is a date is returned untested, even when null, so the caller has to check validity.
QDate dataSintegra(const char* registro, const Campo& c, const QVariant& v)
{
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    const QString t = v.toString().trimmed();
    QDate d = QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid())
        recusarSintegra(registro, c, QStringLiteral("\"%1\" não é uma data válida.").arg(t));
    return d;
}

// A character outside the 16-bit plane (an emoji in a name) is two units of the text but one
// byte of the file: counted as two it would shorten its line. Each pair, or a unit left alone,
// becomes one "?", the byte the code page writes for it anyway.
bool temSubstituto(QStringView t)
{
    for (const QChar ch : t)
        if (ch.isSurrogate())
            return true;
    return false;
}
// Writes one "?" for a high and low pair taken together and one for a lone half. The result holds
// no surrogate, which is what ends the recursion in the two callers after one step.
QString semSubstitutos(QStringView t)
{
    QString r;
    r.reserve(t.size());
    for (qsizetype k = 0; k < t.size(); ++k) {
        if (!t[k].isSurrogate()) {
            r.append(t[k]);
            continue;
        }
        if (t[k].isHighSurrogate() && k + 1 < t.size() && t[k + 1].isLowSurrogate())
            ++k;
        r.append(u'?');
    }
    return r;
}

// The generic route: turns a boxed value into exactly the field's width of characters, or throws.
// It builds the fields that acrescentarCampo does not and gives the message for each value refused
// there, so a change to a rule here must be made there too.
QString campoSintegra(const char* registro, const Campo& c, const QVariant& v)
{
    if (v.typeId() == QMetaType::QString && temSubstituto(v.toString()))
        return campoSintegra(registro, c, QVariant(semSubstitutos(v.toString())));
    switch (c.p) {
    case P::Literal:
        return QString::fromLatin1(c.literal);
    case P::Zeros:
        return zerosSintegra(registro, c, v.toString());
    case P::LimpoZeros:
        return zerosSintegra(registro, c, semPontuacaoSintegra(v.toString()));
    case P::Texto:
        return textoSintegra(v.toString(), c.largura);
    case P::LimpoTexto:
        return textoSintegra(semPontuacaoSintegra(v.toString()), c.largura);
    case P::IE:
        // The spaces are gone with the punctuation already; trimmed() still takes off tabs and
        // other white space at the ends.
        return textoSintegra(semPontuacaoSintegra(v.toString()).trimmed(), c.largura);
    case P::Aparado:
        return textoSintegra(v.toString().trimmed(), c.largura);
    case P::Cortado: {
        const QString t = semPontuacaoSintegra(v.toString());
        // Longer values lose their end without a refusal: a fax "(11) 94321-0000" is cleaned to
        // "11943210000" and keeps "1194321000". Shorter ones are padded on the left, so an empty
        // fax is ten zeros.
        return t.size() >= c.largura ? t.left(c.largura) : QString(c.largura - t.size(), u'0') + t;
    }
    case P::Ultimos:
        // right() never returns more than the width, so zerosSintegra only pads here: "1234567" in
        // six positions gives "234567", and "42" gives "000042".
        return zerosSintegra(registro, c, v.toString().right(c.largura));
    case P::Item: {
        bool ok = false;
        // Going through an integer normalises the text: " 7" and "07" both become "007" in three
        // positions.
        const int n = v.toString().trimmed().toInt(&ok);
        if (!ok)
            recusarSintegra(registro, c, QStringLiteral("\"%1\" não é um número inteiro.").arg(v.toString()));
        if (n < 0)
            recusarSintegra(registro, c, QStringLiteral("valor negativo (%1) não pode ser informado.").arg(n));
        return zerosSintegra(registro, c, QString::number(n));
    }
    case P::Valor:
        return numeroSintegra(registro, c, v.toDouble(), 2);
    case P::Quantidade:
        return numeroSintegra(registro, c, v.toDouble(), 3);
    case P::Data: {
        const QDate d = dataSintegra(registro, c, v);
        // Catches the null QDate that dataSintegra hands back as it came; bad text was refused
        // there.
        if (!d.isValid())
            recusarSintegra(registro, c, QStringLiteral("data não informada."));
        return d.toString(QStringLiteral("yyyyMMdd"));
    }
    case P::Caractere: {
        const QString t = v.toString();
        if (t.size() != 1)
            recusarSintegra(registro, c, QStringLiteral("\"%1\" deve ter um caractere.").arg(t));
        return t;
    }
    case P::Brancos:
        return QString(c.largura, u' ');
    }
    return {};
}

// |v| x 10^casas rounded half up: the digits the fixed notation of QString::number gives once
// its point and leading zeros are gone. The product is exact in the 64-bit mantissa of a long
// double (53 bits of the double and at most 10 of 1000), so the rounding is that of the exact
// value, as the fixed notation's is. False out of its range (not finite, too large).
bool escaladoSintegra(double v, int casas, quint64& r)
{
    // Where long double is no wider than double, as with MSVC, the exactness promised above would
    // be lost, so the build stops instead.
    static_assert(std::numeric_limits<long double>::digits >= 64);
    const long double a = std::fabs(static_cast<long double>(v));
    // Written as a negated comparison so that NaN, which compares false, is turned away too. Below
    // 1e15 the scaled value stays under about 1e18, well inside 64 bits.
    if (!(a < 1e15L) || (casas != 2 && casas != 3))
        return false;
    r = static_cast<quint64>(std::floor(a * (casas == 2 ? 100.0L : 1000.0L) + 0.5L));
    return true;
}

// The characters of one line on the stack: every field is written at its exact width (a longer
// value is refused before it is written), so 126 is all a line ever takes.
struct LinhaSintegra {
    // Left uninitialised: only the first n units mean anything.
    char16_t c[kLarguraSintegra * 2];
    qsizetype n = 0;

    // Must run before each write, since it is what keeps the writes within the buffer; it throws
    // with the line unchanged.
    void cabe(qsizetype k) const
    {
        if (n + k > qsizetype(std::size(c)))
            throw ErroSintegra(QStringLiteral("Sintegra: linha mais longa que %1 posições.").arg(kLarguraSintegra));
    }
    LinhaSintegra& operator+=(QStringView t)
    {
        cabe(t.size());
        std::copy(t.utf16(), t.utf16() + t.size(), c + n);
        n += t.size();
        return *this;
    }
    LinhaSintegra& operator+=(QLatin1StringView t)
    {
        cabe(t.size());
        for (const char ch : t)
            c[n++] = static_cast<unsigned char>(ch);
        return *this;
    }
    LinhaSintegra& operator+=(QChar ch)
    {
        cabe(1);
        c[n++] = ch.unicode();
        return *this;
    }
    QString texto() const { return QString(reinterpret_cast<const QChar*>(c), n); }
};

// Appends n copies of c, zeros as well as spaces. Zero or a negative n adds nothing, so callers
// may pass width minus length even for a text that was longer and got cut.
void acrescentarBrancos(LinhaSintegra& linha, qsizetype n, char16_t c)
{
    if (n > 0) {
        linha.cabe(n);
        std::fill_n(linha.c + linha.n, n, c);
        linha.n += n;
    }
}

// The per-character twin of semPontuacaoSintegra, which builds a new string; the in-place route
// uses this one to avoid it.
bool pontuacaoSintegra(QChar ch)
{
    return ch == u' ' || ch == u'(' || ch == u')' || ch == u',' || ch == u'-' || ch == u'.' || ch == u'/';
}

// One field's value as the formatter was handed it, without boxing: a view of the caller's text
// (alive for the whole call), a number or a date. The rare paths (refusals, dates given as text)
// box it as before.
struct ValorCampo {
    enum class Tipo {
        Nenhum,
        Texto,
        Numero,
        Data
    } tipo = Tipo::Nenhum;
    QStringView texto;
    double numero = 0;
    QDate data;

    ValorCampo() = default;
    // The constructors are implicit so that a generator can list strings, numbers and dates side
    // by side. This one keeps only a view, so the string must outlive the object.
    ValorCampo(const QString& t)
        : tipo(Tipo::Texto)
        , texto(t)
    {
    }
    ValorCampo(double n)
        : tipo(Tipo::Numero)
        , numero(n)
    {
    }
    ValorCampo(const QDate& d)
        : tipo(Tipo::Data)
        , data(d)
    {
    }

    // Boxes the value for campoSintegra, copying the text. Nenhum gives an invalid QVariant.
    QVariant variante() const
    {
        switch (tipo) {
        case Tipo::Texto:
            return texto.toString();
        case Tipo::Numero:
            return numero;
        case Tipo::Data:
            return data;
        case Tipo::Nenhum:
            break;
        }
        return {};
    }
};

// Writes r with zeros on the left. When the digits do not fit, coube is false and the line is
// untouched, so the caller can still pass the value to the route that refuses it with a message.
void acrescentarDigitos(LinhaSintegra& linha, quint64 r, int largura, bool& coube)
{
    // The largest 64-bit number has 20 digits.
    char digitos[24];
    const auto fim = std::to_chars(digitos, digitos + sizeof digitos, r).ptr;
    const auto n = static_cast<int>(fim - digitos);
    coube = n <= largura;
    if (!coube)
        return;
    acrescentarBrancos(linha, largura - n, u'0');
    linha += QLatin1StringView(digitos, n);
}

// Appends one field to the line. The common fields are built in place (a month has a hundred
// thousand item lines), straight from the caller's text; each gives what campoSintegra gives,
// which builds the rest and every refusal.
void acrescentarCampo(LinhaSintegra& linha, const char* registro, const Campo& c, const ValorCampo& v)
{
    using T = ValorCampo::Tipo;
    // In the switch below, return means that the field is written, and break means that nothing
    // was written and campoSintegra takes over. A case must therefore decide before its first
    // append, or the field would enter the line twice.
    const bool texto = v.tipo == T::Texto;
    if (texto && temSubstituto(v.texto)) {
        const QString limpo = semSubstitutos(v.texto);
        // limpo lives until the inner call returns, which is as long as the view of it is needed.
        acrescentarCampo(linha, registro, c, ValorCampo(limpo));
        return;
    }
    switch (c.p) {
    case P::Literal:
        linha += QLatin1StringView(c.literal);
        return;
    case P::Brancos:
        acrescentarBrancos(linha, c.largura, u' ');
        return;
    case P::Texto:
        if (!texto)
            break;
        linha += v.texto.left(c.largura);
        // For a text longer than the field this count is negative and adds nothing; the cut above
        // has already filled the width.
        acrescentarBrancos(linha, c.largura - v.texto.size(), u' ');
        return;
    case P::Zeros:
    case P::Ultimos: {
        if (!texto)
            break;
        const QStringView t = c.p == P::Ultimos ? v.texto.right(c.largura) : v.texto;
        // Can only hold for Zeros, since right() has already shortened the other.
        if (t.size() > c.largura)
            break;
        acrescentarBrancos(linha, c.largura - t.size(), u'0');
        linha += t;
        return;
    }
    case P::LimpoZeros: {
        if (!texto)
            break;
        // Counted before anything is written, because a value that is too long has to leave the
        // line untouched for the refusal. "12.345.678/0001-95" counts 14 of its 18 characters and
        // fits exactly.
        qsizetype n = 0;
        for (const QChar ch : v.texto)
            n += pontuacaoSintegra(ch) ? 0 : 1;
        if (n > c.largura)
            break;
        acrescentarBrancos(linha, c.largura - n, u'0');
        for (const QChar ch : v.texto)
            if (!pontuacaoSintegra(ch))
                linha += ch;
        return;
    }
    case P::LimpoTexto: {
        if (!texto)
            break;
        // No counting beforehand here: this kind cuts instead of refusing, so it writes as it goes
        // and stops at the width. "5.102" fills a CFOP of four as "5102".
        qsizetype n = 0;
        for (const QChar ch : v.texto) {
            // Leaves the character loop only; the padding below, then zero, and the return still
            // follow.
            if (n == c.largura)
                break;
            if (!pontuacaoSintegra(ch)) {
                linha += ch;
                ++n;
            }
        }
        acrescentarBrancos(linha, c.largura - n, u' ');
        return;
    }
    case P::Item: {
        if (!texto)
            break;
        bool ok = false;
        const int n = v.texto.trimmed().toInt(&ok);
        if (!ok || n < 0)
            break;
        bool coube = false;
        acrescentarDigitos(linha, static_cast<quint64>(n), c.largura, coube);
        if (coube)
            return;
        break;
    }
    case P::Valor:
    case P::Quantidade: {
        if (v.tipo != T::Numero)
            break;
        const int casas = c.p == P::Valor ? 2 : 3;
        const double d = v.numero;
        quint64 r = 0;
        // A negative amount passes only when it rounds to nothing: -0.004 scales to 0 and prints
        // as zeros, -0.01 scales to 1 and goes on to be refused. For 12.34 in thirteen positions r
        // is 1234 and the field "0000000001234".
        if (!escaladoSintegra(d, casas, r) || (d < 0 && r != 0))
            break;
        bool coube = false;
        acrescentarDigitos(linha, r, c.largura, coube);
        if (coube)
            return;
        break;
    }
    case P::Data: {
        // A date given as text, as in records 50 and 53, becomes a null date here and so takes the
        // generic route, which parses it.
        const QDate d = v.tipo == T::Data ? v.data : QDate();
        // The digits below are taken one by one and hold only for a year of one to four digits.
        if (!d.isValid() || d.year() < 1 || d.year() > 9999)
            break;
        char t[8];
        const int ano = d.year(), mes = d.month(), dia = d.day();
        // 7 March 2024 gives 2, 0, 2, 4, 0, 3, 0, 7, hence "20240307".
        const int partes[] = {ano / 1000, ano / 100 % 10, ano / 10 % 10, ano % 10, mes / 10, mes % 10, dia / 10, dia % 10};
        for (int i = 0; i < 8; ++i)
            t[i] = static_cast<char>('0' + partes[i]);
        linha += QLatin1StringView(t, 8);
        return;
    }
    default:
        break;
    }
    // Reached by the kinds without a case above (IE, Aparado, Cortado, Caractere) and by each
    // break.
    linha += campoSintegra(registro, c, v.variante());
}

// A line break or another control character typed into a name would split the record's line:
// each becomes a space, so every field keeps its width.
void semControles(char16_t* c, qsizetype n)
{
    for (qsizetype k = 0; k < n; ++k)
        if (c[k] < 0x20 || (c[k] >= 0x7F && c[k] <= 0x9F) || c[k] == 0x2028 || c[k] == 0x2029)
            c[k] = u' ';
}
QString semControles(QString s)
{
    // data() detaches the text first, so a string shared with the caller is not changed.
    semControles(reinterpret_cast<char16_t*>(s.data()), s.size());
    return s;
}

// The line of a record from its values, one per field that is not literal or blank, in order.
void preencherSintegra(LinhaSintegra& linha, const char* registro, std::span<const Campo> campos,
                       std::initializer_list<ValorCampo> valores)
{
    const qsizetype inicio = linha.n;
    // The list must hold exactly one value for each field that is neither Literal nor Brancos, in
    // the table's order: v moves on only for those fields. A field added to a layout needs its
    // value added in the generator as well.
    auto v = valores.begin();
    static const ValorCampo nenhum;
    for (const Campo& c : campos) {
        if (c.p == P::Literal || c.p == P::Brancos)
            acrescentarCampo(linha, registro, c, nenhum);
        else
            acrescentarCampo(linha, registro, c, *v++);
    }
    // Runs over this record's characters only, after the fields are built. It replaces one for
    // one, so no position moves.
    semControles(linha.c + inicio, linha.n - inicio);
}

QString montarSintegra(const char* registro, std::span<const Campo> campos, std::initializer_list<ValorCampo> valores)
{
    LinhaSintegra linha;
    preencherSintegra(linha, registro, campos, valores);
    return linha.texto();
}

// Record 54's line, for the text and for the file's bytes alike.
void preencherReg54(LinhaSintegra& linha, const QString& CNPJ, const QString& Modelo, const QString& Serie, const QString& Numero,
                    const QString& CFOP, const QString& CST, const QString& CSOSN, const QString& NumeroItem, const QString& CodProduto,
                    double Quantidade, double ValorProduto, double Desconto, double BaseICMS, double BaseST, double ValorIPI,
                    double Aliquota)
{
    // Items above 990 are the layout's totals lines (freight, insurance...): they carry no product.
    const QString& cst = CSOSN.size() == 3 ? CSOSN : CST;
    // "991" leaves the product blank while the number itself is still written; "990" keeps its
    // product. A number that is not an integer also keeps it, and is refused later as an Item
    // field.
    bool ok = false;
    const int item = QStringView(NumeroItem).trimmed().toInt(&ok);
    // A named empty string, so that both sides of the choice below are existing objects and the
    // reference binds without copying the product code.
    static const QString semProduto;
    const QString& produto = ok && item > 990 ? semProduto : CodProduto;
    preencherSintegra(linha, "54", kReg54, {CNPJ, Modelo, Serie, Numero, CFOP, cst, NumeroItem, produto, Quantidade, ValorProduto, Desconto, BaseICMS, BaseST, ValorIPI, Aliquota});
}

// Record 54 through the generic route alone (every field boxed and built by campoSintegra): the
// yardstick the randomized test holds the in-place route to.
QString GerarReg54CampoACampo(const QString& CNPJ, const QString& Modelo, const QString& Serie, const QString& Numero, const QString& CFOP,
                              const QString& CST, const QString& CSOSN, const QString& NumeroItem, const QString& CodProduto,
                              double Quantidade, double ValorProduto, double Desconto, double BaseICMS, double BaseST, double ValorIPI,
                              double Aliquota)
{
    // The choice of CST or CSOSN and the rule for items above 990 are repeated from
    // preencherReg54; the comparison holds only while the two agree.
    const QString cst = CSOSN.size() == 3 ? CSOSN : CST;
    bool ok = false;
    const int item = NumeroItem.trimmed().toInt(&ok);
    const QString produto = ok && item > 990 ? QString() : CodProduto;
    const QVariant valores[] = {CNPJ, Modelo, Serie, Numero, CFOP, cst, NumeroItem, produto, Quantidade, ValorProduto, Desconto,
                                BaseICMS, BaseST, ValorIPI, Aliquota};
    QString linha;
    const QVariant* v = valores;
    // Testing for Literal is enough here, because record 54 has no Brancos field.
    for (const Campo& c : kReg54)
        linha += campoSintegra("54", c, c.p == P::Literal ? QVariant() : *v++);
    return semControles(linha);
}

} // namespace sintegra_layout

using namespace sintegra_layout;

QString GeraReg10(const QString& CNPJ, const QString& IE, const QString& RazaoSocial, const QString& UF, const QString& Cidade,
                  const QString& Fax, const QString& CodConvenio, const QString& CodNatureza, const QString& CodFinalidade,
                  const QDate& DataInicial, const QDate& DataFinal)
{
    // The layout wants the city before the state and the dates before the three codes, so the list
    // does not follow the parameters' order.
    return montarSintegra("10", kReg10, {CNPJ, IE, RazaoSocial, Cidade, UF, Fax, DataInicial, DataFinal, CodConvenio, CodNatureza, CodFinalidade});
}

QString GeraReg11(const QString& Logradouro, const QString& Numero, const QString& Complemento, const QString& Bairro,
                  const QString& CEP, const QString& Contato, const QString& Telefone)
{
    return montarSintegra("11", kReg11, {Logradouro, Numero, Complemento, Bairro, CEP, Contato, Telefone});
}

QString GerarReg50(const QString& CNPJ, const QString& IE, const QString& Data, const QString& UF, const QString& Modelo,
                   const QString& Serie, const QString& Numero, const QString& CFOP, const QString& Emitente, double ValorTotal,
                   double BaseICMS, double ValorICMS, double Isenta, double Outras, double Aliquota, const QString& Situacao)
{
    // Data stays text: it must be dd/MM/yyyy and is parsed when its field is written.
    return montarSintegra("50", kReg50, {CNPJ, IE, Data, UF, Modelo, Serie, Numero, CFOP, Emitente, ValorTotal, BaseICMS, ValorICMS, Isenta, Outras, Aliquota, Situacao});
}

QString GerarReg53(const QString& CNPJ, const QString& IE, const QString& Data, const QString& UF, const QString& Modelo,
                   const QString& Serie, const QString& Numero, const QString& CFOP, const QString& Emitente, double BaseST,
                   double ICMSRetido, double Despesas, const QString& Situacao, const QString& CodAntecipacao)
{
    return montarSintegra("53", kReg53, {CNPJ, IE, Data, UF, Modelo, Serie, Numero, CFOP, Emitente, BaseST, ICMSRetido, Despesas, Situacao, CodAntecipacao});
}

QString GerarReg54(const QString& CNPJ, const QString& Modelo, const QString& Serie, const QString& Numero, const QString& CFOP,
                   const QString& CST, const QString& CSOSN, const QString& NumeroItem, const QString& CodProduto, double Quantidade,
                   double ValorProduto, double Desconto, double BaseICMS, double BaseST, double ValorIPI, double Aliquota)
{
    LinhaSintegra linha;
    preencherReg54(linha, CNPJ, Modelo, Serie, Numero, CFOP, CST, CSOSN, NumeroItem, CodProduto, Quantidade, ValorProduto, Desconto,
                   BaseICMS, BaseST, ValorIPI, Aliquota);
    return linha.texto();
}

QString GerarReg61(const QDate& Data, const QString& Modelo, const QString& Serie, const QString& SubSerie,
                   const QString& NumeroInicial, const QString& NumeroFinal, double ValorTotal, double BaseICMS, double ValorICMS,
                   double Isenta, double Outras, double Aliquota)
{
    return montarSintegra("61", kReg61, {Data, Modelo, Serie, SubSerie, NumeroInicial, NumeroFinal, ValorTotal, BaseICMS, ValorICMS, Isenta, Outras, Aliquota});
}

QString GerarReg61R(const QString& MesAno, const QString& CodProduto, double Quantidade, double ValorBruto, double BaseICMS,
                    double Aliquota)
{
    return montarSintegra("61R", kReg61R, {MesAno, CodProduto, Quantidade, ValorBruto, BaseICMS, Aliquota});
}

QString GerarReg74(const QDate& DataInventario, int CodProduto, double Quantidade, double Valor, const QString& CodPosse,
                   const QString& CNPJProprietario, const QString& IEProprietario, const QString& UFProprietario)
{
    // The temporary string from QString::number lives until the end of this full expression, so
    // the view of it stays valid throughout the call.
    return montarSintegra("74", kReg74, {DataInventario, QString::number(CodProduto), Quantidade, Valor, CodPosse, CNPJProprietario, IEProprietario, UFProprietario});
}

QString GerarReg75(const QDate& DataInicial, const QDate& DataFinal, const QString& CodProduto, const QString& NCM,
                   const QString& Descricao, const QString& Unidade, double AliquotaIPI, double AliquotaICMS, double Reducao,
                   double BaseST)
{
    return montarSintegra("75", kReg75, {DataInicial, DataFinal, CodProduto, NCM, Descricao, Unidade, AliquotaIPI, AliquotaICMS, Reducao, BaseST});
}

// Gives one line, or two joined by "##" that linhasReg90 separates again. The header takes 30
// characters (type, CNPJ, state registration) and each entry 10 (type and an eight-digit total),
// so all seven entries reach 100.
QString GerarReg90(const QString& CNPJ, const QString& IE, int Total50, int Total51, int Total53, int Total54, int Total61,
                   int Total61R, int Total74, int Total75)
{
    static constexpr Campo kCnpj {"CNPJ", 14, P::LimpoZeros};
    static constexpr Campo kIE {"Inscrição Estadual", 14, P::LimpoTexto};
    static constexpr Campo kTotal {"Total", 8, P::Zeros};
    const QString cabeca = semControles(QStringLiteral("90") + campoSintegra("90", kCnpj, CNPJ) + campoSintegra("90", kIE, IE));
    QString primeira = cabeca;
    const auto entrada = [&](const char* tipo, int total) {
        // A type without records gets no entry.
        if (total > 0)
            primeira += QString::fromLatin1(tipo) + zerosSintegra("90", kTotal, QString::number(total));
    };
    entrada("50", Total50);
    entrada("51", Total51);
    entrada("53", Total53);
    entrada("54", Total54);
    if (Total61 > 0)
        entrada("61", Total61 + Total61R);
    entrada("74", Total74);
    entrada("75", Total75);
    const bool duas = primeira.size() > cabeca.size();
    // Up to nine entries fit before position 125; the agreement's layout allows no more on a line.
    if (primeira.size() > 125)
        recusarSintegra("90", kTotal, QStringLiteral("totais demais para uma linha."));
    const int linhas90 = duas ? 2 : 1;
    // The total counts the 90 lines themselves, so their number must be settled first. With 5
    // records 50 and nothing else there are two 90 lines: 5 + 2 + 2 gives "00000009".
    const int total = Total50 + Total51 + Total53 + Total54 + Total61 + Total61R + Total74 + Total75 + 2 + linhas90;
    QString ultima = cabeca + QStringLiteral("99") + zerosSintegra("90", kTotal, QString::number(total));
    // The header, "99" and the total take 40 characters; 85 spaces bring the line to 125, and the
    // number of 90 lines becomes the last character.
    ultima += QString(125 - ultima.size(), u' ') + QString::number(linhas90);
    if (!duas)
        return ultima;
    primeira += QString(125 - primeira.size(), u' ') + u'2';
    return primeira + QStringLiteral("##") + ultima;
}

// A block holds whole lines. The last one grows in place, doubling from 64 KiB: the allocator
// extends a large block by remapping its pages, so the bytes already written are neither copied
// nor faulted in again (fresh blocks for every file, even of doubling sizes, made the memory
// faults cost more than the formatting of a 100,000-line file).
char* ArquivoSintegra::reservar(qsizetype n)
{
    // The first block holds at least 512 lines of 126 characters plus their CR and LF.
    if (m_blocos.empty())
        m_blocos.emplace_back().reserve(std::max<qsizetype>(qsizetype(1) << 16, n));
    QByteArray& bloco = m_blocos.back();
    const qsizetype inicio = bloco.size();
    if (bloco.capacity() - inicio < n)
        bloco.reserve(std::max(2 * bloco.capacity(), inicio + n));
    // The new bytes are uninitialised, so the caller must fill all n. The pointer returned holds
    // only until the next call, which may move the block.
    bloco.resize(inicio + n);
    m_tamanho += n;
    return bloco.data() + inicio;
}

// Writes the line as ASCII at once and finds out while doing so whether that was possible, which
// spares a separate pass over each line. The text comes without its line break; CR and LF are
// added here.
void ArquivoSintegra::acrescentarLinha(const char16_t* linha, qsizetype n)
{
    char* saida = reservar(n + 2);
    if (estreitarAscii(linha, n, saida) == n) {
        saida += n;
    } else {
        // Rare (a name with an accent): the code page's conversion, and the text kept as it was
        // made, since the code page may not hold every character and the memo shows the text.
        const QString texto(reinterpret_cast<const QChar*>(linha), n);
        const QByteArray convertida = paraAnsi(texto);
        QByteArray& bloco = m_blocos.back();
        // The first reservation is taken back whole, in the block and in the total, because the
        // converted text may have another length and the failed attempt must leave no bytes
        // behind.
        bloco.chop(n + 2);
        m_tamanho -= n + 2;
        saida = reservar(convertida.size() + 2);
        std::copy(convertida.cbegin(), convertida.cend(), saida);
        saida += convertida.size();
        // The index is that of the line being added, so this has to come before its end is pushed.
        // Lines are only added at the end, which keeps the list sorted, as linhas() needs.
        m_outras.emplace_back(static_cast<qsizetype>(m_fins.size()), texto);
    }
    saida[0] = '\r';
    saida[1] = '\n';
    // The end counts the CR and LF and is at the same time the start of the next line.
    m_fins.push_back(m_tamanho);
}

void ArquivoSintegra::acrescentar(QStringView linha)
{
    acrescentarLinha(reinterpret_cast<const char16_t*>(linha.utf16()), linha.size());
}

void ArquivoSintegra::acrescentar(ArquivoSintegra&& outro)
{
    if (&outro == this)
        return;
    // Both bases must be read before anything is added below.
    const qsizetype inicio = m_tamanho;
    const auto primeira = static_cast<qsizetype>(m_fins.size());
    for (QByteArray& b : outro.m_blocos)
        m_blocos.push_back(std::move(b));
    m_tamanho += outro.m_tamanho;
    m_fins.reserve(m_fins.size() + outro.m_fins.size());
    for (const qsizetype fim : outro.m_fins)
        m_fins.push_back(inicio + fim);
    for (auto& [linha, texto] : outro.m_outras)
        m_outras.emplace_back(primeira + linha, std::move(texto));
    outro.limpar();
}

// Joins the blocks into one array, reserved once at the full size.
QByteArray ArquivoSintegra::bytes() const
{
    QByteArray r;
    r.reserve(m_tamanho);
    for (const QByteArray& b : m_blocos)
        r.append(b);
    return r;
}

void ArquivoSintegra::acrescentarReg90(const QString& texto)
{
    // Split first, so that the "##" does not enter the file and each 90 line gets its own end.
    for (const QString& l : linhasReg90(texto))
        acrescentar(l);
}

void ArquivoSintegra::acrescentarReg54(const QString& CNPJ, const QString& Modelo, const QString& Serie, const QString& Numero,
                                       const QString& CFOP, const QString& CST, const QString& CSOSN, const QString& NumeroItem,
                                       const QString& CodProduto, double Quantidade, double ValorProduto, double Desconto,
                                       double BaseICMS, double BaseST, double ValorIPI, double Aliquota)
{
    // The record goes from the stack buffer to the file's bytes without a QString for the line.
    LinhaSintegra linha;
    preencherReg54(linha, CNPJ, Modelo, Serie, Numero, CFOP, CST, CSOSN, NumeroItem, CodProduto, Quantidade, ValorProduto, Desconto,
                   BaseICMS, BaseST, ValorIPI, Aliquota);
    acrescentarLinha(linha.c, linha.n);
}

// Rebuilds the text of each line without its CR and LF. It walks ends, blocks and non-ASCII lines
// side by side in one pass, which works because all three are in line order.
QStringList ArquivoSintegra::linhas() const
{
    QStringList r;
    r.reserve(static_cast<qsizetype>(m_fins.size()));
    auto outra = m_outras.begin();
    // A line lies within one block: its start in the whole file, then in its block.
    auto bloco = m_blocos.begin();
    qsizetype inicioDoBloco = 0;
    qsizetype inicio = 0;
    for (std::size_t i = 0; i < m_fins.size(); ++i) {
        const qsizetype fim = m_fins[i];
        // A start equal to the block's size is the first byte of the next block. Each line has at
        // least its CR and LF, so a block holding it remains.
        while (inicio - inicioDoBloco >= bloco->size()) {
            inicioDoBloco += bloco->size();
            ++bloco;
        }
        if (outra != m_outras.end() && outra->first == static_cast<qsizetype>(i)) {
            r << outra->second;
            ++outra;
        } else {
            // Only lines that narrowed fully to ASCII come here, so reading them as Latin-1 gives
            // back the same text.
            r << QString::fromLatin1(bloco->constData() + (inicio - inicioDoBloco), fim - inicio - 2);
        }
        inicio = fim;
    }
    return r;
}

void ArquivoSintegra::limpar()
{
    // The four members describe the same lines and must be emptied together.
    m_blocos.clear();
    m_tamanho = 0;
    m_fins.clear();
    m_outras.clear();
}

// Splits at the first "##" only. Without one the text comes back whole, and when it starts with
// one there is no empty first line.
QStringList linhasReg90(const QString& texto)
{
    const qsizetype p = texto.indexOf(QStringLiteral("##"));
    if (p < 0)
        return {texto};
    QStringList r;
    if (p > 0)
        r << texto.left(p);
    r << texto.mid(p + 2);
    return r;
}

// Checks finished lines without throwing: each fault becomes a message with the line counted from
// 1, and an empty result means none was found. Only form is tested, not whether the totals of
// record 90 match the lines.
QStringList conferirLinhasSintegra(const QStringList& linhas)
{
    QStringList falhas;
    // Compares with "0" to "9" directly, since QChar::isDigit would also accept the digits of
    // other scripts. Empty is not a number.
    const auto soDigitos = [](QStringView t) {
        for (const QChar c : t)
            if (c < u'0' || c > u'9')
                return false;
        return !t.isEmpty();
    };
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        const QString& l = linhas.at(i);
        const QString onde = QStringLiteral("Linha %1: ").arg(i + 1);
        // Comes first because the tests below index up to the last character; a line of the wrong
        // width gets this one message.
        if (l.size() != kLarguraSintegra) {
            falhas << onde + QStringLiteral("largura %1 em vez de %2.").arg(l.size()).arg(kLarguraSintegra);
            continue;
        }
        if (l.startsWith(QStringLiteral("90"))) {
            // The last character is the number of 90 lines, which GerarReg90 makes 1 or 2.
            if (!soDigitos(QStringView(l).mid(2, 14)) || (l.at(125) != u'1' && l.at(125) != u'2'))
                falhas << onde + QStringLiteral("registro 90 mal formado.");
            continue;
        }
        const Layout* layout = nullptr;
        for (const Layout& x : kLayouts)
            if (l.startsWith(QString::fromLatin1(x.tipo))) {
                layout = &x;
                // The first match wins, which is why the table's order matters.
                break;
            }
        if (!layout) {
            falhas << onde + QStringLiteral("tipo de registro desconhecido \"%1\".").arg(l.left(2));
            continue;
        }
        int pos = 0;
        for (const Campo& c : layout->campos) {
            // pos counts from 0 and the message from 1. It advances after a bad field too, so one
            // line can report several.
            const QStringView v = QStringView(l).mid(pos, c.largura);
            bool ok = true;
            switch (c.p) {
            case P::Zeros:
            case P::LimpoZeros:
            case P::Cortado:
            case P::Ultimos:
            case P::Item:
            case P::Valor:
            case P::Quantidade:
                ok = soDigitos(v);
                break;
            case P::Data:
                ok = QDate::fromString(v.toString(), QStringLiteral("yyyyMMdd")).isValid();
                break;
            case P::Brancos:
                ok = v.trimmed().isEmpty();
                break;
            // Text fields accept whatever they hold.
            default:
                break;
            }
            if (!ok)
                falhas << onde + QStringLiteral("registro %1, campo \"%2\" (posição %3) inválido: \"%4\".").arg(QString::fromLatin1(layout->tipo), QString::fromUtf8(c.nome)).arg(pos + 1).arg(v.toString());
            pos += c.largura;
        }
    }
    return falhas;
}

} // namespace quorel
