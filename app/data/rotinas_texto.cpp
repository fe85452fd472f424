// Text fixes, edit masks, document formatters and tax-situation letters.
#include "app/data/rotinas.h"

#include "base/errors.h"
#include "base/home.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLocale>

namespace quorel::rotinas {

namespace {

// Lays the characters of `texto` into the '*' positions of `mascara`, copying the other mask
// characters; the text is first right-padded with spaces to the number of '*'.
QString porMascara(const QString& mascara, const QString& texto)
{
    // The number of '*' fixes the length of the input exactly, so the loop below cannot read past
    // its end: shorter text leaves spaces and longer text is cut. With "**.***.**", "1234567"
    // becomes "12.345.67".
    const qsizetype vagas = mascara.count(u'*');
    const QString t = texto.leftJustified(vagas, u' ', true);
    QString r;
    r.reserve(mascara.size());
    qsizetype i = 0;
    for (QChar m : mascara) {
        if (m == u'*')
            r += t.at(i++);
        else
            r += m;
    }
    return r;
}

// Removes at most `vezes` occurrences, from the left, and stops early when none remains; further
// ones stay in the text.
QString removerPrimeiros(QString t, QChar c, int vezes)
{
    for (int i = 0; i < vezes; ++i) {
        const qsizetype p = t.indexOf(c);
        if (p < 0)
            break;
        t.remove(p, 1);
    }
    return t;
}

} // namespace

QString inserir(const QString& texto, const QString& trecho, int posicao)
{
    // Turns the 1-based position into an index and clamps it: zero or a negative position inserts
    // at the start, one past the end appends. Position 5 in "1234567" is index 4, so a hyphen
    // gives "1234-567".
    const qsizetype p = qBound(qsizetype(0), qsizetype(posicao) - 1, texto.size());
    QString r = texto;
    r.insert(p, trecho);
    return r;
}

QString CorrigeCodificacao(const QString& texto, bool semAcento)
{
    QString t = texto;
    // Done before trimming, while the spaces around the slash still identify the pattern: "A / B"
    // becomes "A-B", but "A/B" keeps its slash.
    t.replace(QStringLiteral(" / "), QStringLiteral("-"), Qt::CaseInsensitive);
    t = t.trimmed().toUpper();
    // The remains of a two-byte UTF-8 letter read one byte at a time start with 'Ã' (0xC3);
    // a plain 'A' before '-' is a real name ("COCA-COLA") and stays.
    static const QList<std::pair<QString, QString>> trocas = {
        {QStringLiteral("Ã\u00AD"), QStringLiteral("í")},
        {QStringLiteral("Ã©"), QStringLiteral("é")},
        {QStringLiteral("Ã?"), QStringLiteral("é")},
        {QStringLiteral("Ã³"), QStringLiteral("ó")},
        {QStringLiteral("Ã\""), QStringLiteral("ó")},
    };
    for (const auto& [de, para] : trocas)
        t.replace(de, para, Qt::CaseInsensitive);
    // The replacements above are lower-case letters, so the text has to be raised again.
    t = t.toUpper();
    // Accents go only after the repair: removing them first would turn 'Ã' into 'A' and the
    // damaged pairs would no longer be found. NoAccent can itself give lower case ('ª' becomes
    // "a"), hence the last upper-casing.
    if (semAcento)
        t = NoAccent(t).toUpper();
    return t;
}

QString NoAccent(const QString& texto)
{
    static const QHash<QChar, QString> especiais = {
        {QChar(0x00DF), QStringLiteral("ss")},
        {QChar(0x00C6), QStringLiteral("AE")},
        {QChar(0x00E6), QStringLiteral("ae")},
        {QChar(0x00D8), QStringLiteral("O")},
        {QChar(0x00F8), QStringLiteral("o")},
        {QChar(0x0152), QStringLiteral("OE")},
        {QChar(0x0153), QStringLiteral("oe")},
        {QChar(0x00D0), QStringLiteral("D")},
        {QChar(0x00F0), QStringLiteral("d")},
        {QChar(0x00AA), QStringLiteral("a")},
        {QChar(0x00BA), QStringLiteral("o")},
        {QChar(0x00A0), QStringLiteral(" ")},
    };
    // Compatibility decomposition splits an accented letter into its base letter and combining
    // marks: 'ç' becomes 'c' plus a cedilla. The loop keeps the first and drops the second.
    // Letters such as 'ß' or 'Ø' do not decompose and are looked up in the table. The result may
    // be longer than the input, as 'ß' gives "ss", so fixed-width fields must be cut after this
    // call.
    const QString decomposto = texto.normalized(QString::NormalizationForm_KD);
    QString r;
    r.reserve(decomposto.size());
    for (QChar c : decomposto) {
        if (c.unicode() < 0x80)
            r += c;
        else if (c.category() == QChar::Mark_NonSpacing || c.category() == QChar::Mark_SpacingCombining
                 || c.category() == QChar::Mark_Enclosing)
            continue;
        else if (const auto it = especiais.constFind(c); it != especiais.constEnd())
            r += *it;
        else if (c.isLowSurrogate())
            continue; // the high surrogate already gave its '?'
        else
            r += u'?';
    }
    return r;
}

void CriaPasta(const QString& relativo)
{
    const QString alvo = Home::caminho(relativo);
    if (!QFileInfo::exists(alvo))
        QDir().mkdir(alvo);
}

// A text wider than the line gives a negative offset: 50 characters in 40 columns give -5.
int ColPrintCenter(const QString& texto, int largura)
{
    // Integer division truncates toward zero.
    return static_cast<int>((largura - texto.size()) / 2);
}

QString SomenteNumero(const QString& texto)
{
    QString r;
    r.reserve(texto.size());
    // The explicit range leaves out digits of other scripts, which QChar::isDigit would accept.
    for (QChar c : texto)
        if (c >= u'0' && c <= u'9')
            r += c;
    return r;
}

QString ZeroEsquerda(const QString& texto, int largura)
{
    return texto.rightJustified(largura, u'0', false);
}

QString FormatFloatV(Currency valor)
{
    static const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    // Rounding to two places comes first, so the division below drops only zeros. 1234.565 becomes
    // 1234.57, then 123457 cents, then 1234 and 57, shown as "1.234,57".
    const Currency v = SimpleRoundTo(valor, 2);
    const qint64 centavos = v.raw() / 100;
    const qint64 inteiro = (centavos < 0 ? -centavos : centavos) / 100;
    const qint64 fracao = (centavos < 0 ? -centavos : centavos) % 100;
    QString r = br.toString(inteiro) + br.decimalPoint() + QStringLiteral("%1").arg(fracao, 2, 10, QChar(u'0'));
    // The sign is added by hand because the whole part of -0.50 is 0 and carries none. A value
    // that rounds to zero cents, such as -0.004, shows no minus.
    if (centavos < 0)
        r.prepend(u'-');
    return r;
}

QString FormatFloatV(double valor)
{
    return FormatFloatV(Currency::fromDouble(valor));
}

// --- edit masks ------------------------------------------------------------------------------

QString FormatMaskText(const QString& mascara, const QString& texto)
{
    // Split "mask;save;blank". The blank character counts only when a save field precedes it.
    QString corpo = mascara;
    QChar branco = u'_';
    bool salvaLiterais = true;
    {
        const qsizetype n = mascara.size();
        // Recognises a blank character at the very end, as in "00;0;*": '*' is taken and the mask
        // goes on as "00;0". A mask ending in ";0;" fails this test, loses its last ';' in the
        // next branch and keeps '_'.
        if (n >= 4 && mascara.at(n - 2) == u';' && (mascara.at(n - 3) == u';' || mascara.at(n - 4) == u';')) {
            branco = mascara.at(n - 1);
            corpo.chop(2);
        } else if (n >= 1 && mascara.endsWith(u';')) {
            corpo.chop(1);
        }
        // What remains may still end in the save field. '0' means the input holds no literals;
        // without the field the input is taken to hold them.
        if (corpo.size() >= 2 && corpo.at(corpo.size() - 2) == u';') {
            salvaLiterais = corpo.at(corpo.size() - 1) != u'0';
            corpo.chop(2);
        }
    }
    static const QString posicoes = QStringLiteral("09#AaCcLl");
    QString r;
    qsizetype i = 0;
    for (qsizetype k = 0; k < corpo.size(); ++k) {
        const QChar m = corpo.at(k);
        if (m == u'\\' && k + 1 < corpo.size()) {
            r += corpo.at(++k);
            // When the input carries its own literals, one input character is passed over for each
            // mask literal to keep both in step. Without this, "12/34" under "00/00" would come
            // out as "12//3".
            if (salvaLiterais && i < texto.size())
                ++i;
        } else if (posicoes.contains(m)) {
            // The input character is not checked against the kind of position: '0' takes a letter
            // as readily as a digit. Input left over when the mask ends is dropped.
            r += i < texto.size() ? texto.at(i++) : branco;
        } else if (m == u'>' || m == u'<' || m == u'!') {
            continue;
        } else {
            r += m;
            if (salvaLiterais && i < texto.size())
                ++i;
        }
    }
    return r;
}

namespace {
// What the typing formatters strip before applying their mask: each character, at most n times.
struct Remocao {
    char16_t caractere;
    // Upper limit of removals; occurrences beyond it stay and take up mask positions.
    int vezes;
};

// Strips the separators a formatted text already has, so formatting twice gives the same result:
// "123.___.___-__" is reduced to "123________" and laid out again as it was. The masks passed here
// need save field '0', because the literals have just been removed.
QString formatarDigitado(const QString& texto, std::initializer_list<Remocao> remover, const QString& mascara)
{
    QString t = texto;
    for (const Remocao& r : remover)
        t = removerPrimeiros(t, r.caractere, r.vezes);
    return FormatMaskText(mascara, t);
}
} // namespace

// "12345678901" gives "123.456.789-01" and "123" gives "123.___.___-__".
QString FormataCPF(const QString& texto)
{
    return formatarDigitado(texto, {{u'.', 2}, {u'-', 1}, {u'/', 1}},
                            QStringLiteral("000\\.000\\.000\\-00;0;"));
}

QString FormataCnpj(const QString& texto)
{
    return formatarDigitado(texto, {{u'.', 2}, {u'-', 1}, {u'/', 1}},
                            QStringLiteral("00\\.000\\.000\\/0000\\-00;0;"));
}

// Ten positions, area code included. Spaces are not stripped, so one after the parenthesis would
// take a digit's place.
QString FormataTelefone(const QString& texto)
{
    return formatarDigitado(texto, {{u'-', 2}, {u'(', 1}, {u')', 1}},
                            QStringLiteral("\\(00\\)0000\\-0000;0;"));
}

// As FormataTelefone, with five digits before the hyphen: "11912345678" gives "(11)91234-5678".
QString FormataCelular(const QString& texto)
{
    return formatarDigitado(texto, {{u'-', 2}, {u'(', 1}, {u')', 1}},
                            QStringLiteral("\\(00\\)00000\\-0000;0;"));
}

// --- tax-situation letters ---------------------------------------------------------------------

QChar CstToTributacao(const QString& cst)
{
    // The first of the three characters is the origin of the goods and does not affect the letter:
    // "060" and "160" both give 'F'. The code must come with it, since a bare "60" leaves "0" here
    // and falls through to 'T'.
    const QString c = cst.mid(1, 2);
    if (c == QLatin1String("30") || c == QLatin1String("40"))
        return u'I';
    if (c == QLatin1String("41"))
        return u'N';
    if (c == QLatin1String("60"))
        return u'F';
    return u'T';
}

QChar CsosnToTributacao(const QString& csosn)
{
    // Unlike the CST, the code is compared whole, with no origin digit before it. Any other text,
    // even an empty one, gives 'T'.
    if (csosn == QLatin1String("300"))
        return u'I';
    if (csosn == QLatin1String("400"))
        return u'N';
    if (csosn == QLatin1String("500"))
        return u'F';
    return u'T';
}

// --- formatters as typed -----------------------------------------------------------------------

QString FormatarCNAE(const QString& texto)
{
    // The inner call runs first, so position 7 counts the hyphen: "4711302" becomes "4711-302",
    // then "4711-3/02".
    return inserir(inserir(SomenteNumero(texto), QStringLiteral("-"), 5), QStringLiteral("/"), 7);
}

QString PreencherDir(const QString& texto, QChar caractere, int largura)
{
    // The result has exactly `largura` characters, cut or padded on the right: "AB" with '.' and 5
    // gives "AB...".
    return texto.left(largura).leftJustified(largura, caractere, true);
}

QString RemoveChar(const QString& texto, QChar caractere)
{
    if (caractere.isNull())
        return SomenteNumero(texto);
    QString r = texto;
    r.remove(caractere);
    return r;
}

QString FormatarCEST(const QString& texto)
{
    return porMascara(QStringLiteral("**.***.**"), SomenteNumero(texto));
}

QString FormatarCNPJ(const QString& texto)
{
    QString t = SomenteNumero(texto);
    const qsizetype n = t.size();
    // Each separator appears with the first digit after it: "12" stays as it is and "123" becomes
    // "12.3". The later positions count the separators already inserted, so the order of these
    // steps matters; fourteen digits end as "12.345.678/0001-99".
    if (n >= 3)
        t = inserir(t, QStringLiteral("."), 3);
    if (n >= 6)
        t = inserir(t, QStringLiteral("."), 7);
    if (n >= 9)
        t = inserir(t, QStringLiteral("/"), 11);
    if (n >= 12)
        t = inserir(t, QStringLiteral("-"), 16);
    return t;
}

QString FormatarCEP(const QString& texto)
{
    QString t = SomenteNumero(texto);
    // The hyphen comes with the sixth digit: "01310100" gives "01310-100". More than eight digits
    // are returned without one.
    if (t.size() >= 6 && t.size() <= 8)
        t = inserir(t, QStringLiteral("-"), 6);
    return t;
}

QString FormatarCPF(const QString& texto)
{
    QString t = SomenteNumero(texto);
    const qsizetype n = t.size();
    // Here a separator follows as soon as its group is full, unlike FormatarCNPJ, which waits for
    // the next digit: "123" already gives "123.".
    if (n >= 3)
        t = inserir(t, QStringLiteral("."), 4);
    if (n >= 6)
        t = inserir(t, QStringLiteral("."), 8);
    if (n >= 9)
        t = inserir(t, QStringLiteral("-"), 12);
    return t;
}

QString FormatarCNPJCPF(const QString& texto)
{
    const QString t = SomenteNumero(texto);
    switch (t.size()) {
    case 11:
        return porMascara(QStringLiteral("***.***.***-**"), t);
    case 14:
        return porMascara(QStringLiteral("**.***.***/****-**"), t);
    case 15:
        return porMascara(QStringLiteral("***.***.***/****-**"), t);
    default:
        // Any other length gets no separators but still fills fourteen positions: shorter numbers
        // are padded with spaces, longer ones cut.
        return porMascara(QStringLiteral("**************"), t);
    }
}

QString FormatarInscEstadual(const QString& inscricao, const QString& uf)
{
    static const QHash<QString, QString> mascaras = {
        {QStringLiteral("AC"), QStringLiteral("**.***.***/***-**")},
        {QStringLiteral("AL"), QStringLiteral("*********")},
        {QStringLiteral("AP"), QStringLiteral("*********")},
        {QStringLiteral("AM"), QStringLiteral("**.***.***-*")},
        {QStringLiteral("BA"), QStringLiteral("******-**")},
        {QStringLiteral("CE"), QStringLiteral("********-*")},
        {QStringLiteral("DF"), QStringLiteral("***********-**")},
        {QStringLiteral("ES"), QStringLiteral("*********")},
        {QStringLiteral("GO"), QStringLiteral("**.***.***-*")},
        {QStringLiteral("MA"), QStringLiteral("*********")},
        {QStringLiteral("MT"), QStringLiteral("**********-*")},
        {QStringLiteral("MS"), QStringLiteral("*********")},
        {QStringLiteral("MG"), QStringLiteral("***.***.***/****")},
        {QStringLiteral("PA"), QStringLiteral("**-******-*")},
        {QStringLiteral("PB"), QStringLiteral("********-*")},
        {QStringLiteral("PR"), QStringLiteral("********-**")},
        {QStringLiteral("PE"), QStringLiteral("**.*.***.*******-*")},
        {QStringLiteral("PI"), QStringLiteral("*********")},
        {QStringLiteral("RJ"), QStringLiteral("**.***.**-*")},
        {QStringLiteral("RN"), QStringLiteral("**.***.***-*")},
        {QStringLiteral("RS"), QStringLiteral("***/*******")},
        {QStringLiteral("RO"), QStringLiteral("***.*****-*")},
        {QStringLiteral("RR"), QStringLiteral("********-*")},
        {QStringLiteral("SC"), QStringLiteral("***.***.***")},
        {QStringLiteral("SP"), QStringLiteral("***.***.***.***")},
        {QStringLiteral("SE"), QStringLiteral("*********-*")},
        {QStringLiteral("TO"), QStringLiteral("***********")},
    };
    const QString mascara = mascaras.value(uf.trimmed().toUpper()) + QStringLiteral("****");
    // Each '*' takes the next character; once the registration runs out a '*' adds nothing,
    // while the separators are still copied.
    QString r;
    qsizetype i = 0;
    for (QChar m : mascara) {
        if (m == u'*') {
            if (i < inscricao.size())
                r += inscricao.at(i);
            ++i;
        } else {
            r += m;
        }
    }
    return r.trimmed();
}

QString FormatarNCM(const QString& texto)
{
    const QString t = SomenteNumero(texto);
    const QString mascara = t.size() == 7 ? QStringLiteral("**.**.**.*") : QStringLiteral("**.**.**.*.*");
    return porMascara(mascara, t.leftJustified(8, u' '));
}

QString FormatarFone(const QString& texto)
{
    QString t = SomenteNumero(texto);
    switch (t.size()) {
    case 7:
        return inserir(t, QStringLiteral("-"), 4);
    case 8:
        return inserir(t, QStringLiteral("-"), 5);
    case 10:
        // Positions count the characters already added: "1112345678" becomes "(1112345678",
        // "(11)12345678" and then "(11)1234-5678".
        t = inserir(t, QStringLiteral("("), 1);
        t = inserir(t, QStringLiteral(")"), 4);
        return inserir(t, QStringLiteral("-"), 9);
    case 11:
        t = inserir(t, QStringLiteral("("), 1);
        t = inserir(t, QStringLiteral(")"), 4);
        return inserir(t, QStringLiteral("-"), 10);
    default:
        // Other lengths get the hyphen after the fifth digit, so nine digits give "91234-5678";
        // with fewer than five it goes at the end.
        return inserir(t, QStringLiteral("-"), 6);
    }
}

QString FormatarTCCC(const QString& texto)
{
    // The text is used as it comes, so callers must pass bare digits: a formatted CPF has 14
    // characters and would be split like a CNPJ.
    QString t = texto;
    const qsizetype n = t.size();
    const int largura = n <= 8 ? 8 : n <= 11 ? 11
        : n <= 14                            ? 14
                                             : 15;
    t = t.leftJustified(largura, u' ');
    // The layout follows the length without outer spaces. Nine digits, for instance, are padded to
    // eleven and match no case, so they return with two trailing spaces and no separators; more
    // than fifteen characters return unchanged.
    switch (t.trimmed().size()) {
    case 8:
        t = inserir(t, QStringLiteral("-"), 6);
        break;
    case 11:
        t = inserir(t, QStringLiteral("."), 4);
        t = inserir(t, QStringLiteral("."), 8);
        t = inserir(t, QStringLiteral("-"), 12);
        break;
    case 14:
        t = inserir(t, QStringLiteral("."), 3);
        t = inserir(t, QStringLiteral("."), 7);
        t = inserir(t, QStringLiteral("/"), 11);
        t = inserir(t, QStringLiteral("-"), 16);
        break;
    case 15:
        t = inserir(t, QStringLiteral("."), 4);
        t = inserir(t, QStringLiteral("."), 8);
        t = inserir(t, QStringLiteral("/"), 12);
        t = inserir(t, QStringLiteral("-"), 17);
        break;
    default:
        break;
    }
    return t;
}

QString DataHoraToSQL(const QDateTime& dataHora)
{
    // Month first, with a 24-hour clock: 10 December 2026 at 15:04:05 gives '12/10/2026 15:04:05'.
    // The quotes are part of the result, so the caller adds none.
    return u'\'' + dataHora.toString(QStringLiteral("MM/dd/yyyy hh:mm:ss")) + u'\'';
}

QString DataToSQL(const QDate& data)
{
    // The platform's zero date is 30/12/1899.
    if (!data.isValid() || data == QDate(1899, 12, 30))
        throw Erro(QStringLiteral("Erro, data não informada"));
    // Month first here too: 5 March 2026 gives '03/05/2026'. With day and month swapped, days up
    // to 12 would still read as valid but different dates.
    return u'\'' + data.toString(QStringLiteral("MM/dd/yyyy")) + u'\'';
}

} // namespace quorel::rotinas
