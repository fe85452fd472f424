/*
 * Turns the enum values of the registers into the code texts of the file. Apart from the ICMS
 * codes, which are partly computed, a value's position in its enum is the index into a table, so
 * the order of each table must match that of its enum: inserting or moving an enumerator without
 * its table entry shifts the codes silently. converter serves the functions that return a QString
 * and applies a fallback chosen per table; codigoOuVazio serves those that return a plain pointer.
 */
#include "bookkeeping/spedpiscofins_codigos.h"

namespace quorel::spedpiscofins {

namespace {

// What a converter gives for a value outside its table.
enum class Fora {
    // The only choice that uses the tipo argument of converter, so pass the enum's name with it.
    Excecao,
    Posicao,
    // Padded to two digits: position 9 gives "09".
    Posicao2,
    Vazio
};

template <typename E, std::size_t N>
QString converter(E valor, const char* const (&codigos)[N], Fora fora, const char* tipo = nullptr)
{
    // The unsigned cast turns a negative value into a huge one, so the single comparison with N
    // covers both ends of the table.
    const auto i = static_cast<std::size_t>(valor);
    if (i < N) return QString::fromLatin1(codigos[i]);
    switch (fora) {
    case Fora::Excecao:
        throw Erro(QStringLiteral("Valor informado inválido para ser convertido em %1").arg(QString::fromLatin1(tipo)));
    case Fora::Posicao:
        return QString::number(i);
    case Fora::Posicao2:
        return QString::number(i).rightJustified(2, u'0');
    case Fora::Vazio:
        break;
    }
    return {};
}

// The code of a table without a position-based fallback: "" outside it.
template <typename E, std::size_t N>
const char* codigoOuVazio(E valor, const char* const (&codigos)[N])
{
    // The result points to a string literal, so it needs no freeing and stays valid for the whole
    // run.
    const auto i = static_cast<std::size_t>(valor);
    return i < N ? codigos[i] : "";
}

// Shared by PIS and COFINS, so both enums must keep this order. Position and code differ: position
// 0 is "01" and position 9 is "49". The last entry is the blank.
const char* const kCstPis[] = {"01", "02", "03", "04", "05", "06", "07", "08", "09", "49", "50", "51",
                               "52", "53", "54", "55", "56", "60", "61", "62", "63", "64", "65", "66",
                               "67", "70", "71", "72", "73", "74", "75", "98", "99", ""};
const char* const kOrigemProcesso[] = {"1", "3", "9", ""};

} // namespace

QString VORaOrigemProcessoStr(TVORaOrigemProcesso v) { return converter(v, kOrigemProcesso, Fora::Vazio); }

QString CodVerToStr(TVORaCodVer v)
{
    // Positions 1 and 2 both give "002", so a code cannot be traced back to a single enumerator.
    static const char* const c[] = {"001", "002", "002", "003", "004", "005", "006"};
    return converter(v, c, Fora::Excecao, "TVORaCodVer");
}

QString CodSitToStr(TVORaCodSit v)
{
    static const char* const c[] = {"00", "01", "02", "03", "04", "05", "06", "07", "08"};
    return converter(v, c, Fora::Posicao2);
}

QString CodSitFToStr(TVORaCodSitF v)
{
    // Position 1 is "02", so falling back to the position would yield a wrong code; hence the
    // exception.
    static const char* const c[] = {"00", "02", "99"};
    return converter(v, c, Fora::Excecao, "TVORaCodSitF");
}

QString NatBcCredToStr(TVORaNatBcCred v)
{
    // The blank at position 0 makes each later position equal its code, so the numeric fallback
    // continues the series: 19 gives "19".
    static const char* const c[] = {"", "01", "02", "03", "04", "05", "06", "07", "08", "09",
                                    "10", "11", "12", "13", "14", "15", "16", "17", "18"};
    return converter(v, c, Fora::Posicao2);
}

QString IndTpOperacaoReceitaToStr(TVORaIndTpOperacaoReceita v)
{
    static const char* const c[] = {"0", "1", "2"};
    return converter(v, c, Fora::Posicao);
}

QString OrigemProcessoToStr(TVORaOrigemProcesso v) { return converter(v, kOrigemProcesso, Fora::Vazio); }

QString IndAJToStr(TVORaIndAJ v)
{
    static const char* const c[] = {"0", "1"};
    return converter(v, c, Fora::Posicao);
}

QString CodContToStr(TVORaCodCont v)
{
    static const char* const c[] = {"01", "02", "03", "04", "31", "32", "51", "52", "53", "54", "70", "71", "72", "99"};
    return converter(v, c, Fora::Excecao, "TVORaCodCont");
}

QString IndTipCoopToStr(TVORaIndTipCoop v)
{
    static const char* const c[] = {"01", "02", "03", "04", "05", "06", "99"};
    return converter(v, c, Fora::Excecao, "TVORaIndTipCoop");
}

QString TabCodAjBaseCalcToStr(TVORaTabCodAjBaseCalcContrib v)
{
    static const char* const c[] = {"01", "02", "21", "41", "42"};
    return converter(v, c, Fora::Excecao, "TVORaTabCodAjBaseCalcContrib");
}

QString IndicadorApropAjusteToStr(TVORaIndicadorApropAjuste v)
{
    static const char* const c[] = {"01", "02", "03"};
    return converter(v, c, Fora::Excecao, "TVORaIndicadorApropAjuste");
}

QString IndOrigCredToStr(TVORaIndOrigCred v)
{
    // The blank is a regular entry at position 2; the fallback to the position starts at 3.
    static const char* const c[] = {"0", "1", ""};
    return converter(v, c, Fora::Posicao);
}

QString IdentBemImobToStr(TVORaIdentBemImob v)
{
    static const char* const c[] = {"01", "03", "04", "05", "06", "99"};
    return converter(v, c, Fora::Vazio);
}

QString IndUtilBemImobToStr(TVORaIndUtilBemImob v)
{
    static const char* const c[] = {"1", "2", "3", "9"};
    return converter(v, c, Fora::Vazio);
}

QString IndNrParcToStr(TVORaIndNrParc v)
{
    static const char* const c[] = {"1", "2", "3", "4", "5", "9"};
    return converter(v, c, Fora::Vazio);
}

QString CstPisToStr(TVORaCstPis v) { return converter(v, kCstPis, Fora::Vazio); }
QString CstCofinsToStr(TVORaCstCofins v) { return converter(v, kCstPis, Fora::Vazio); }
const char* CstPisCod(TVORaCstPis v) { return codigoOuVazio(v, kCstPis); }
const char* CstCofinsCod(TVORaCstCofins v) { return codigoOuVazio(v, kCstPis); }

QString CstPisCofinsToStr(TVORaCstPisCofins v)
{
    static const char* const c[] = {"01", "06", "07", "08", "09", "49", "99", ""};
    return converter(v, c, Fora::Vazio);
}

// The result points either into buf or to a literal, so the caller must keep buf alive while using
// it. buf is filled only for values 1 to 99.
const char* CstIcmsCod(TVORaCstIcms v, char (&buf)[4])
{
    // Nine origins of eleven situations each, then the ten Simples Nacional codes.
    static const char* const situacoes[] = {"00", "10", "20", "30", "40", "41", "50", "51", "60", "70", "90"};
    static const char* const simples[] = {"101", "102", "103", "201", "202", "203", "300", "400", "500", "900"};
    const int i = static_cast<int>(v);
    if (i >= 1 && i <= 99) {
        // The remainder picks the situation and the quotient the origin. For 25, 24 % 11 = 2 gives
        // "20" and 24 / 11 = 2 gives '2', so the code is "220"; 1 gives "000" and 99 gives "890".
        const char* s = situacoes[(i - 1) % 11];
        buf[0] = static_cast<char>('0' + (i - 1) / 11);
        buf[1] = s[0];
        buf[2] = s[1];
        buf[3] = '\0';
        return buf;
    }
    // 100 gives "101" and 109 gives "900"; 0 and anything else outside both ranges ends as "".
    if (i >= 100 && i < 110) return simples[i - 100];
    return "";
}

QString CstIcmsToStr(TVORaCstIcms v)
{
    char buf[4];
    const char* c = CstIcmsCod(v, buf);
    // fromLatin1 copies the characters, so the local buffer may go out of scope.
    return *c ? QString::fromLatin1(c) : QString();
}

namespace {
const char* const kCstIpi[] = {"00", "01", "02", "03", "04", "05", "49", "50", "51", "52", "53", "54", "55", "99", ""};
} // namespace

QString CstIpiToStr(TVORaCstIpi v) { return converter(v, kCstIpi, Fora::Vazio); }
const char* CstIpiCod(TVORaCstIpi v) { return codigoOuVazio(v, kCstIpi); }

QString IndTipoOperToStr(TVORaIndTipoOper v)
{
    static const char* const c[] = {"0", "1"};
    return converter(v, c, Fora::Posicao);
}

QString IndFrtToStr(TVORaIndFrt v)
{
    // Position 5 is "9", not "5", and position 6 is the blank.
    static const char* const c[] = {"0", "1", "2", "3", "4", "9", ""};
    return converter(v, c, Fora::Posicao);
}

} // namespace quorel::spedpiscofins
