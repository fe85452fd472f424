/*
 * Turns raw document numbers into their printed form. Most formatters clean the text, pad it to
 * the document's length and cut it into fixed groups, while registrations and telephones first
 * choose a mask and fill it from the right. Nothing here reports a bad value, so a caller can't
 * tell from the result whether the number was valid.
 */
#include "fiscal/core/tables/formatacao.h"

#include "fiscal/core/xml/validadorutil.h"

namespace quorel::fiscal {

using namespace detail;

namespace {

// Cuts a text into consecutive groups of the given sizes joined by the given
// separators; a short text just yields shorter groups.
QString montar(const QString& s, std::initializer_list<std::pair<qsizetype, const char16_t*>> partes)
{
    QString r;
    qsizetype pos = 0;
    for (const auto& [tamanho, separador] : partes) {
        // Characters past the last group are dropped, and separators are written even when the
        // groups around them are empty.
        r += s.mid(pos, tamanho);
        pos += tamanho;
        if (separador)
            r += QString::fromUtf16(separador);
    }
    return r;
}

bool ehUFConhecida(const QString& uf)
{
    static const QString ufs = QStringLiteral(
        ",AC,AL,AP,AM,BA,CE,DF,ES,GO,MA,MT,MS,MG,PA,PB,PR,PE,PI,RJ,RN,RS,RO,RR,SC,SP,SE,TO,");
    // The commas on both sides make the search match whole entries. The size test is still needed,
    // as a text like "AC,AL" would otherwise be found in the list.
    return uf.size() == 2 && ufs.contains(u',' + uf + u',');
}

} // namespace

QString FormatarCPF(const QString& AValue)
{
    const QString s = ajustarZeros(apenasDigitos(AValue), 11);
    return montar(s, {{3, u"."}, {3, u"."}, {3, u"-"}, {2, nullptr}});
}

QString FormatarCNPJ(const QString& AValue)
{
    const QString s = ajustarZeros(apenasDigitos(AValue), 14);
    return montar(s, {{2, u"."}, {3, u"."}, {3, u"/"}, {4, u"-"}, {2, nullptr}});
}

QString FormatarCAEPF(const QString& AValue)
{
    const QString s = ajustarZeros(apenasDigitos(AValue), 14);
    return montar(s, {{3, u"."}, {3, u"."}, {3, u"/"}, {3, u"-"}, {2, nullptr}});
}

QString FormatarCNPJouCPF(const QString& AValue)
{
    const QString s = apenasDigitos(AValue);
    if (s.isEmpty())
        return QString();
    if (s.size() == 14)
        return FormatarCNPJ(s);
    return FormatarCPF(s);
}

QString FormatarPlaca(const QString& AValue)
{
    const QString s = maiusculasAscii(aparar(AValue));
    // No padding here: a shorter plate keeps its few characters, an empty one gives just "-", and
    // anything after the seventh character is cut.
    return s.left(3) + u'-' + s.mid(3, 4);
}

QString FormatarCheque(const QString& AValue)
{
    const QString s = ajustarZeros(aparar(AValue), 7);
    return s.left(6) + u'-' + s.mid(6, 1);
}

QString FormatarPIS(const QString& AValue)
{
    const QString s = ajustarZeros(aparar(AValue), 11);
    return montar(s, {{2, u"."}, {5, u"."}, {3, u"."}, {1, nullptr}});
}

QString FormatarCEP(const QString& AValue)
{
    QString s = apenasDigitos(AValue);
    // Up to five digits are taken as the code without its suffix, so "1310" becomes "01310" and
    // then "01310-000". Six or seven digits are taken as a full code that lost its leading zeros,
    // so "1310100" becomes "01310-100".
    if (s.size() < 5)
        s = ajustarZeros(s, 5);
    if (s.size() == 5)
        s += QStringLiteral("000");
    else
        s = ajustarZeros(s, 8);
    return s.left(5) + u'-' + s.mid(5, 3);
}

QString FormatarCEP(qint64 AValue)
{
    // A number carries no leading zeros; the padding in the text overload restores them.
    return FormatarCEP(QString::number(AValue));
}

QString FormatarSUFRAMA(const QString& AValue)
{
    return AValue;
}

QString MascaraIE(const QString& AValue, const QString& UF)
{
    const QString uf = maiusculasAscii(UF);
    const qsizetype L = AValue.size();
    auto ehUma = [&uf](std::initializer_list<const char16_t*> lista) {
        for (const char16_t* u : lista)
            if (uf == QString::fromUtf16(u))
                return true;
        return false;
    };

    if (uf == u"AC")
        return QStringLiteral("**.***.***/***-**");
    if (ehUma({u"AL", u"AP", u"ES", u"MA", u"PI"}))
        return QStringLiteral("*********");
    if (ehUma({u"AM", u"GO", u"MS", u"SE"}))
        return QStringLiteral("**.***.***-*");
    if (uf == u"BA")
        return QStringLiteral("*******-**");
    if (ehUma({u"CE", u"PB", u"RR"}))
        return QStringLiteral("********-*");
    if (uf == u"DF")
        return QStringLiteral("***********-**");
    if (uf == u"MT")
        return QStringLiteral("**********-*");
    if (uf == u"MG")
        return QStringLiteral("***.***.***/****");
    if (uf == u"PA")
        return QStringLiteral("**-******-*");
    if (uf == u"PR")
        return QStringLiteral("***.*****-**");
    // The length separates two layouts of the same state, so AValue should come without
    // punctuation, which would count towards L.
    if (uf == u"PE")
        return L > 9 ? QStringLiteral("**.*.***.*******-*") : QStringLiteral("*******-**");
    if (uf == u"RJ")
        return QStringLiteral("**.***.**-*");
    if (uf == u"RN")
        return L > 9 ? QStringLiteral("**.*.***.***-*") : QStringLiteral("**.***.***-*");
    if (uf == u"RS")
        return QStringLiteral("***/*******");
    if (uf == u"RO")
        return L > 13 ? QStringLiteral("*************-*") : QStringLiteral("***.*****-*");
    if (uf == u"SC")
        return QStringLiteral("***.***.***");
    // Only a capital "P" in first place selects the rural producer's mask.
    if (uf == u"SP")
        return (L > 1 && AValue.at(0) == u'P') ? QStringLiteral("*-********.*/***")
                                               : QStringLiteral("***.***.***.***");
    if (uf == u"TO")
        return L == 11 ? QStringLiteral("**.**.******-*") : QStringLiteral("**.***.***-*");
    return QString(L, u'*');
}

QString FormatarIE(const QString& AValue, const QString& UF)
{
    if (maiusculasAscii(aparar(AValue)) == u"ISENTO")
        return AValue;
    const QString limpo = apenasLetrasEDigitos(AValue);
    // The states whose mask depends on the length choose it by the registration
    // itself, so an already punctuated number keeps its own mask; an unknown
    // state keeps the field as wide as the text it was given.
    const QString mascara = ehUFConhecida(maiusculasAscii(UF)) ? MascaraIE(limpo, UF) : MascaraIE(AValue, UF);
    return FormatarMascaraNumerica(limpo, mascara);
}

QString FormatarMascaraNumerica(const QString& ANumValue, const QString& Mascara)
{
    const QString valor = aparar(ANumValue);
    QString r(Mascara.size(), u' ');
    qsizetype iValor = valor.size() - 1;
    // Runs from the right so that missing characters become zeros at the left: "1234" in "***.*-*"
    // gives "012.3-4". A value longer than the mask loses its first characters.
    for (qsizetype i = Mascara.size() - 1; i >= 0; --i) {
        const QChar m = Mascara.at(i);
        if (m == u'*') {
            if (iValor >= 0)
                r[i] = valor.at(iValor--);
            else
                r[i] = u'0';
        } else {
            r[i] = m;
        }
    }
    return r;
}

QString FormatarFone(const QString& AValue, const QString& DDDPadrao)
{
    QString num = apenasDigitos(AValue);
    // Noted before the zeros are removed, because the choice of the 0800 mask below depends on it.
    const bool comecaComZero = num.startsWith(u'0');
    qsizetype z = 0;
    while (z < num.size() && num.at(z) == u'0')
        ++z;
    num = num.mid(z);
    if (num.isEmpty() || num == u"0")
        return QString();

    // Up to nine digits means there is no area code yet: "912345678" with the default "11" becomes
    // "11912345678" and prints as "(11)91234-5678".
    if (num.size() <= 9 && !DDDPadrao.isEmpty())
        num = DDDPadrao.left(2) + num;

    // Over twelve digits, the first two are taken as the country code and the zeros after them as
    // a trunk prefix: "55011912345678" becomes "5511912345678", printed as "+55(11)91234-5678".
    if (num.size() > 12) {
        QString resto = num.mid(2);
        qsizetype k = 0;
        while (k < resto.size() && resto.at(k) == u'0')
            ++k;
        num = num.left(2) + resto.mid(k);
    }

    QString mascara;
    const qsizetype n = num.size();
    if (n == 9)
        mascara = QStringLiteral("*****-****");
    else if (n == 10)
        mascara = (comecaComZero && num.mid(1, 2) == u"00") ? QStringLiteral("****-***-****")
                                                            : QStringLiteral("(**)****-****");
    else if (n == 11)
        mascara = QStringLiteral("(**)*****-****");
    else if (n == 12)
        mascara = QStringLiteral("+**(**)****-****");
    else if (n > 12)
        mascara = QStringLiteral("+**(**)*****-****");
    else
        mascara = QStringLiteral("****-****");
    return FormatarMascaraNumerica(num, mascara);
}

} // namespace quorel::fiscal
