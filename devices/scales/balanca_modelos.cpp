// The scale models: one row per model says which request it sends, how a reading runs, how a
// reply is read and which parser turns it into a weight. Parsers follow each protocol's frame.
#include "devices/scales/balanca.h"

#include <QElapsedTimer>
#include <QTime>

#include <algorithm>
#include <array>

namespace quorel {

namespace {

using namespace balanca;

// These are byte arrays rather than chars because Pos, PosUltimo and PosApos take the text to
// search for as a QByteArray.
const QByteArray STX("\x02"), ETX("\x03"), CR("\r"), LF("\n"), SOH("\x01"), TAB("\t");

// What SolicitarPeso sends. EnqSemLimpar sends ENQ but keeps pending input; with Nada nothing is
// sent, so LePeso only waits and reads.
enum class Pedido {
    Enq,
    EnqSemLimpar,
    P,
    W,
    Nada,
    Marte,
    TruTest,
    Eot
};
// How LePeso runs a reading. Unica asks, waits 200 ms and reads once. The two Laco forms hand over
// to AguardarRespostaPeso, which reads again while the outcome is -1. UranoPOP waits 600 ms
// instead, and Libratek sends no request and reads until a positive weight or the deadline.
enum class Leitura {
    Unica,
    LacoComPedido,
    LacoSemPedido,
    UranoPOP,
    Libratek
};
// How one LeSerial call collects its bytes. Pacote and Libratek take one reply, the two Linhas
// forms take several CR-ended lines that must agree, and TruTest takes only what is already
// waiting.
enum class Recepcao {
    Pacote,
    QuatroLinhas,
    CincoLinhas,
    Libratek,
    TruTest
};
using Interpretador = double (*)(TVORaBALClass& d, const QByteArray& r);

// The rows of kModelos are initialised by position, so a field added or moved here must be added
// or moved in each row as well.
struct DefinicaoModelo {
    TVORaBALModelo modelo;
    const char* nome;
    Pedido pedido;
    Leitura leitura;
    Recepcao recepcao;
    Interpretador interpretar; // nullptr: the generic fixed-position field
    bool logComVirgula;
};

// Positions count from 1 and anything outside the reply gives '\0', so parsers can test a status
// byte of a short reply without checking its length first.
char car(const QByteArray& s, qsizetype pos) { return pos >= 1 && pos <= s.size() ? s[pos - 1] : '\0'; }

// Normalised field through the gram rule; the fallback when it is no number.
double gramas(TVORaBALClass& d, const QByteArray& campo, int divisor, double seFalhar)
{
    double v = 0;
    // With divisor 1000, "1,250" is normalised and read as 1.25, and "01250", which has no
    // separator, is counted in grams and also gives 1.25.
    if (RegraGramas(Normalizar(campo, d.SeparadorDecimal()), d.SeparadorDecimal(), divisor, v)) return v;
    return seFalhar;
}

double decimal(TVORaBALClass& d, const QByteArray& campo, double seFalhar)
{
    // Unlike gramas there is no divisor: "1,250" gives 1.25 but "01250" gives 1250. Pick between
    // the two by whether the protocol sends its separator.
    double v = 0;
    if (LerDecimal(Normalizar(campo, d.SeparadorDecimal()), d.SeparadorDecimal(), v)) return v;
    return seFalhar;
}

// Status letters with another fallback than 0.
double letraOu(const QByteArray& campo, double outro)
{
    // Aparar also drops control bytes, so a letter that follows an STX still counts. Callers pass
    // -9 as the fallback when an unreadable field must count as a failed read rather than as no
    // weight.
    const QByteArray t = Aparar(campo);
    if (t.startsWith('I')) return -1;
    if (t.startsWith('N')) return -2;
    if (t.startsWith('S')) return -10;
    return outro;
}

// The Urano replies know no overload letter.
double letraSemSobrecarga(const QByteArray& campo)
{
    // S has to be tested first, because letraOu would turn it into -10.
    return Aparar(campo).startsWith('S') ? 0 : letraOu(campo, 0);
}

// Takes the field after STX, up to ETX, else up to CR, else to the end of the reply. STX "01250"
// ETX gives inicio 2 and fim 7, so five characters are cut and the result is 1.25.
double filizola(TVORaBALClass& d, const QByteArray& r)
{
    if (r.isEmpty()) return 0;
    const qsizetype stx = Pos(STX, r);
    const qsizetype inicio = stx > 0 ? stx + 1 : 1;
    // The search starts after the STX, so the ETX of an earlier, cut-off frame cannot close this
    // one.
    qsizetype fim = PosApos(ETX, r, inicio - 1);
    if (fim == 0) fim = PosApos(CR, r, inicio - 1);
    if (fim == 0) fim = r.size() + 1;
    const QByteArray campo = Normalizar(Aparar(Copiar(r, inicio, fim - inicio)), d.SeparadorDecimal());
    if (campo.isEmpty()) return 0;
    double v = 0;
    // A field of 11 characters or more is not read whole: its first six are taken as grams, so
    // "00125000999" becomes "001250" and 1.25.
    if (campo.size() < 11) {
        if (RegraGramas(campo, d.SeparadorDecimal(), 1000, v)) return v;
    } else if (LerDecimal(campo.left(6), d.SeparadorDecimal(), v)) {
        return v / 1000;
    }
    return LetraDeEstado(campo);
}

// Shared by rinnert and muller: seven characters after the first "+", or the whole reply when
// there is none. A number shorter than seven characters brings the closing ETX along, which is cut
// here because it would stop the number from being read.
QByteArray campoDoMais(const QByteArray& r)
{
    QByteArray campo = r.contains('+') ? Copiar(r, Pos("+", r) + 1, 7) : r;
    if (campo.endsWith('\x03')) campo.chop(1);
    return campo;
}

double rinnert(TVORaBALClass& d, const QByteArray& r)
{
    if (r.isEmpty()) return 0;
    const QByteArray campo = campoDoMais(r);
    // The number is taken as it stands, without the gram rule. The status letter matters only when
    // the field is no number.
    return decimal(d, campo, LetraDeEstado(campo));
}

double muller(TVORaBALClass& d, const QByteArray& r)
{
    if (r.isEmpty()) return 0;
    QByteArray campo = campoDoMais(r);
    // Without a closing ETX only the digits of the field are kept, so separators, units and status
    // letters drop out before the number is read.
    if (!r.endsWith('\x03')) {
        QByteArray digitos;
        for (char c : campo)
            if (c >= '0' && c <= '9') digitos.append(c);
        campo = digitos;
    }
    return decimal(d, campo, LetraDeEstado(campo));
}

// An empty reply or field is a failed read (-9) here, not 0. The field lies in the first ten
// bytes, without a leading STX and cut at ETX, and counts hundredths when it has no separator:
// "01250" gives 12.5.
double digitron(TVORaBALClass& d, const QByteArray& r)
{
    if (r.isEmpty()) return -9;
    QByteArray campo = Copiar(r, 1, 10);
    if (campo.startsWith('\x02')) campo.remove(0, 1);
    if (const qsizetype e = campo.indexOf('\x03'); e >= 0) campo.truncate(e);
    if (campo.isEmpty()) return -9;
    return gramas(d, campo, 100, letraOu(campo, -9));
}

double digitronUL(TVORaBALClass& d, const QByteArray& r)
{
    if (r.isEmpty()) return -9;
    QByteArray campo = Copiar(r, 1, 8);
    // Each prefix is tried once, in this order, so several can be removed in a row: "DE001250"
    // loses both letters and gives 12.5. Changing the order changes which combinations are
    // stripped.
    for (char c : {'D', 'E', 'F', '@'})
        if (campo.startsWith(c)) campo.remove(0, 1);
    if (campo.isEmpty()) return -9;
    return gramas(d, campo, 100, letraOu(campo, -9));
}

// The digits arrive last first. Characters 2 to 8 are cut, trimmed and reversed, so "=052.100"
// becomes "001.250" and 1.25. A status letter is looked up in the reversed text too.
double afts(TVORaBALClass& d, const QByteArray& r)
{
    if (r.isEmpty()) return 0;
    QByteArray campo = Aparar(Copiar(Copiar(r, 1, 10), 2, 7));
    std::reverse(campo.begin(), campo.end());
    return decimal(d, campo, LetraDeEstado(campo));
}

// The weight is in characters 4 to 10. This parser knows no status letters: whatever is no number
// gives 0.
double micheletti(TVORaBALClass& d, const QByteArray& r)
{
    if (r.isEmpty()) return 0;
    return decimal(d, Aparar(Copiar(Copiar(r, 1, 10), 4, 7)), 0);
}

// Characters 5 to 10 hold the weight, in hundredths when there is no separator, so "001250" gives
// 12.5. The fallback letter is looked up in the whole reply, not in the cut field.
double alfa(TVORaBALClass& d, const QByteArray& r)
{
    if (r.isEmpty()) return 0;
    const QByteArray campo = Copiar(Copiar(r, 1, 10), 5, 6);
    if (campo.isEmpty()) return 0;
    return gramas(d, campo, 100, LetraDeEstado(r));
}

// Works from the last "E", so older frames still in the reply are ignored, and the CR is searched
// after it for the same reason. The count e + 1 to cr - 2 leaves out the character just before the
// CR: "E1.250x" CR gives "1.250".
double capital(TVORaBALClass& d, const QByteArray& r)
{
    if (r.isEmpty()) return 0;
    const qsizetype e = PosUltimo("E", r);
    const qsizetype cr = PosApos(CR, r, e);
    const QByteArray campo = Aparar(cr > 0 ? Copiar(r, e + 1, cr - e - 2) : Copiar(r, e + 1, r.size()));
    return decimal(d, campo, 0);
}

// Reads one line of the five that LeSerial collects: six characters after the first backtick, with
// no scaling, so "`001250" gives 1250.
double toledo2180(TVORaBALClass& d, const QByteArray& r)
{
    if (r.isEmpty()) return 0;
    const qsizetype p = Pos("`", r);
    const QByteArray campo = p > 0 ? Copiar(r, p + 1, 6) : QByteArray("I");
    return decimal(d, campo, 0);
}

double marel(TVORaBALClass& d, const QByteArray& r)
{
    if (r.isEmpty()) return -9;
    // The last STX marks the newest frame; the nine-character field starts 14 positions after it.
    const qsizetype p = PosUltimo(STX, r);
    const QByteArray campo = Normalizar(Aparar(Copiar(r, p + 14, 9)), d.SeparadorDecimal());
    // The field must be cut before this call. LeSerial passes the driver's own stored reply by
    // reference, so storing the last frame here also changes what r holds.
    d.SetUltimaResposta(Copiar(r, p, r.size()));
    double v = 0;
    // With a separator the field is a decimal, without one a whole number that is not divided:
    // "1.250" gives 1.25 and "12" gives 12.
    if (campo.contains(d.SeparadorDecimal())) {
        if (LerDecimal(campo, d.SeparadorDecimal(), v)) return v;
    } else if (qint64 n = 0; LerInteiro(campo, n)) {
        return static_cast<double>(n);
    }
    return letraOu(campo, -9);
}

// A reply without STX is a failed read, while a field that is no number counts as no weight.
// Positions count from the start of the reply; a blank in the fourth place moves the six-digit
// field one to the right.
double toledo9091(TVORaBALClass&, const QByteArray& r)
{
    if (r.isEmpty() || !r.contains('\x02')) return -9;
    const QByteArray campo = car(r, 4) == ' ' ? Copiar(r, 5, 6) : Copiar(r, 4, 6);
    qint64 n = 0;
    return LerInteiro(campo, n) ? static_cast<double>(n) : 0;
}

double urano(TVORaBALClass& d, const QByteArray& r)
{
    qsizetype p = Pos(":", r);
    if (p == 0) p = Pos("N0", r);
    const qsizetype peso = Pos("PESO", r);
    QByteArray texto;
    // A blank two places before "PESO" means unstable, and a minus right after the marker means
    // negative. Both replace the reply by a single letter, which the size test below passes on
    // uncut to the status fallback.
    if (peso > 0 && car(r, peso - 2) == ' ')
        texto = "I";
    else if (car(r, p + 1) == '-')
        texto = "N";
    else
        texto = r;
    // Starts two places after the colon and stops before the unit. In "PESO: 1.250kg" the colon is
    // at 5 and the g at 13, so five characters from 7 are cut: "1.250".
    QByteArray campo = texto.size() > 1 ? Copiar(texto, p + 2, Pos("g", texto) - p - 3) : texto;
    if (campo.isEmpty()) return 0;
    return gramas(d, campo, 1000, letraSemSobrecarga(campo));
}

double lucasTec(TVORaBALClass& d, const QByteArray& r)
{
    if (r.isEmpty()) return 0;
    const qsizetype stx = Pos(STX, r);
    // stx counts from 1 and mid from 0, so this starts right after the STX.
    const QByteArray texto = stx > 0 ? r.mid(stx) : r;
    if (!texto.contains("kg B ")) return 0;
    auto valor = [&](const char* rotulo) -> double {
        // The value is the last word before its label, whatever the label's case. The text is
        // trimmed first, otherwise the blank between number and label would be found instead of
        // the one before the number.
        const qsizetype pos = texto.toLower().indexOf(QByteArray(rotulo).toLower());
        if (pos < 0) return 0;
        const QByteArray antes = Aparar(texto.left(pos));
        const qsizetype branco = antes.lastIndexOf(' ');
        if (branco < 0) return 0;
        return gramas(d, antes.mid(branco), 1000, 0);
    };
    const double l = valor("kg L");
    const double t = valor("kg T");
    const double b = valor("kg B");
    // With L 1.200, T 0.050 and B 1.250 the outcome is 1.2. B is used when L is not positive, and
    // a B below T means negative.
    if (b >= t) return l > 0 ? l : b;
    return -2;
}

// Cuts from the blank up to the "k" of the unit. TAB " 1.250kg" CR has the blank at 2 and the k at
// 8, so " 1.250" is read as 1.25. Long fields follow the same rule as in filizola, and N is the
// only status letter known.
double magna(TVORaBALClass& d, const QByteArray& r)
{
    const QByteArray texto = Copiar(r, PosUltimo(TAB, r), PosUltimo(CR, r) - 1);
    const qsizetype s = Pos(" ", texto);
    qsizetype k = Pos("k", texto);
    if (k == 0) k = texto.size();
    const QByteArray campo = Normalizar(Copiar(texto, s, k - s), d.SeparadorDecimal());
    if (campo.isEmpty()) return 0;
    double v = 0;
    if (campo.size() < 11) {
        if (RegraGramas(campo, d.SeparadorDecimal(), 1000, v)) return v;
    } else if (LerDecimal(campo.left(6), d.SeparadorDecimal(), v)) {
        return v / 1000;
    }
    return Aparar(campo).startsWith('N') ? -2 : 0;
}

double magellan(TVORaBALClass& d, const QByteArray& r)
{
    QByteArray campo;
    if (r.size() >= 21) {
        // Bit 3 of the ninth byte changes the divisor from 1000 to 100, so "001250" gives 12.5
        // instead of 1.25. The divisor is stored on the driver and so also applies to the replies
        // that follow.
        if (static_cast<quint8>(car(r, 9)) & 0x08) d.SetDecimais(100);
        campo = Aparar(Copiar(r, 3, 6));
    } else {
        // A short reply is read between STX and the first ETX, else CR, else the end, and uses
        // whatever divisor the driver holds by then.
        const qsizetype a = Pos(STX, r);
        qsizetype e = Pos(ETX, r);
        if (e == 0) e = Pos(CR, r);
        if (e == 0) e = r.size() + 1;
        campo = Aparar(Copiar(r, a + 1, e - a - 1));
    }
    if (campo.isEmpty()) return 0;
    campo.replace('.', d.SeparadorDecimal());
    double v = 0;
    if (RegraGramas(campo, d.SeparadorDecimal(), d.Decimais(), v)) return v;
    return LetraDeEstado(campo);
}

double uranoPOP(TVORaBALClass& d, const QByteArray& r)
{
    const qsizetype p = Pos("PESO L:", r);
    QByteArray campo;
    if (p == 0) {
        // Without the label, the six characters that end two places before "kg" are taken, which
        // skips the blank in front of the unit: "  1.250 kg" gives " 1.250".
        const qsizetype k = Pos("kg", r);
        if (k > 0) campo = Copiar(r, k - 7, 6);
    } else {
        // The 16-character window keeps the search for "g" close to this label. In "PESO L:
        // 1.250kg" the colon is at 7 and the g at 15, so five characters from 9 are cut.
        const QByteArray t = Copiar(r, p, 16);
        const qsizetype c = Pos(":", t);
        if (t.size() > 1) campo = Copiar(t, c + 2, Pos("g", t) - c - 3);
    }
    if (campo.isEmpty()) return 0;
    return gramas(d, campo, 1000, letraSemSobrecarga(campo));
}

double lider(TVORaBALClass& d, const QByteArray& r)
{
    if (r.isEmpty()) return 0;
    QByteArray texto = r;
    // A frame runs from SOH to "E" or "I" followed by STX. The last "E" frame wins even when an
    // "I" frame follows it; "I" frames count only when there is no "E" one.
    qsizetype a = PosUltimo("E\x02", r);
    if (a == 0) a = PosUltimo("I\x02", r);
    if (a > 0) {
        texto = Copiar(r, 1, a + 1);
        if (const qsizetype soh = texto.lastIndexOf('\x01'); soh >= 0) texto = texto.mid(soh);
    }
    if (texto.startsWith('\x01')) texto.remove(0, 1);
    if (texto.endsWith('\x02')) texto.chop(1);
    // Padding blanks become zeros so that the number can be read: "  1.250E" turns into "001.250E"
    // and gives 1.25.
    texto.replace(' ', '0');
    texto = Normalizar(texto, d.SeparadorDecimal());
    if (texto.isEmpty()) return 0;
    const char estado = texto.back();
    if (estado == 'E' || estado == 'I') texto.chop(1);
    if (estado == 'E') return decimal(d, texto, 0);
    if (estado == 'I') return -1;
    return 0;
}

double toledo2090(TVORaBALClass& d, const QByteArray& r)
{
    if (r.isEmpty()) return -9;
    QByteArray normal = r;
    // CR LF has to be joined before lone CRs are converted, otherwise each pair would count as two
    // breaks and the second line would come out empty.
    normal.replace("\r\n", "\n");
    normal.replace('\r', '\n');
    const QList<QByteArray> linhas = normal.split('\n');
    // The weight is read from the second line. A reply without one raises, which LeSerial turns
    // into -9.
    if (linhas.size() < 2) throw Erro(QStringLiteral("Resposta da balança sem a segunda linha"));
    const QByteArray& linha = linhas[1];
    if (car(linha, 1) != '\x02' && car(linha, 2) != '\x02') return -9;
    if (linha.size() != 16 && linha.size() != 17) return -9;
    QByteArray campo = Normalizar(Copiar(linha, 5, 7), d.SeparadorDecimal());
    if (campo.isEmpty()) return -9;
    double v = 0;
    // The line length sets the scale of a field without separator: "0001250" gives 1.25 in a
    // 16-character line and 12.5 in one of 17.
    if (!RegraGramas(campo, d.SeparadorDecimal(), linha.size() == 16 ? 1000 : 100, v)) return -9;
    const char estado = static_cast<char>(QChar::toLower(static_cast<char16_t>(car(linha, 3))));
    if (estado == 'r') return -v;
    if (estado == 's') return -10;
    return v;
}

double saturno(TVORaBALClass& d, const QByteArray& r)
{
    QByteArray t = Aparar(r);
    if (!t.isEmpty()) {
        // Bytes 0xB0 to 0xB9 are the digits with the high bit set, so 0xB5 becomes "5". They must
        // be converted before the text is cut and read as a number.
        for (char& c : t)
            if (static_cast<quint8>(c) >= 0xB0 && static_cast<quint8>(c) <= 0xB9)
                c = static_cast<char>('0' + (static_cast<quint8>(c) - 0xB0));
        t.replace("[CR]", "");
        t.replace("[LF]", "");
        t.replace('\r', QByteArray());
        t.replace('\n', QByteArray());
    }
    if (Aparar(t).isEmpty()) return 0;
    t = t.toUpper();
    // The number ends at the first E, else at the first O, else after nine characters.
    // Upper-casing first lets small letters end it too.
    qsizetype corte = t.indexOf('E');
    if (corte < 0) corte = t.indexOf('O');
    t = corte >= 0 ? t.left(corte) : t.left(9);
    if (t.isEmpty()) return 0;
    double v = 0;
    if (LerDecimal(t, d.SeparadorDecimal(), v)) return v;
    return LetraDeEstado(t);
}

// Takes the record of tamanho characters after the first line feed, or the whole reply when there
// is none. Any other length gives 0, so a cut-off record is never read. A leading "1" means
// unstable.
double weightech(TVORaBALClass& d, const QByteArray& r, int tamanho, int inicio)
{
    QByteArray t = r.contains('\n') ? r.mid(r.indexOf('\n') + 1, tamanho) : r;
    if (t.size() != tamanho) return 0;
    if (t.startsWith('1')) return -1;
    return decimal(d, Copiar(t, inicio, 7), 0);
}
// The weight is the last seven characters, 19 to 25, of a 25-character record.
double weightech1000(TVORaBALClass& d, const QByteArray& r) { return weightech(d, r, 25, 19); }
double weightech3000(TVORaBALClass& d, const QByteArray& r) { return weightech(d, r, 16, 8); }

double toledo2090N(TVORaBALClass& d, const QByteArray& r)
{
    const qsizetype p = Pos(STX, r);
    qsizetype e = PosApos(ETX, r, p);
    if (e == 0) e = r.size() + 1;
    d.SetUltimaResposta(Copiar(r, p, e - p));
    const QByteArray peso = Aparar(Copiar(r, p + 4, 6));
    const QByteArray tara = Aparar(Copiar(r, p + 10, 6));
    if (peso.isEmpty()) return 0;
    double v = 0;
    double t = 0;
    if (!RegraGramas(Normalizar(peso, d.SeparadorDecimal()), d.SeparadorDecimal(), 1000, v)) return 0;
    // Both fields must be numbers: a tare that cannot be read gives 0 even when the weight could
    // be.
    if (!LerDecimal(tara, d.SeparadorDecimal(), t)) return 0;
    const char estado = static_cast<char>(QChar::toLower(static_cast<char16_t>(car(r, 3))));
    // The status letter means different things with and without a tare. Without one, x is
    // unstable, r negative and s overload; with one, y is unstable, s gives 0 and other letters
    // leave the weight as read.
    if (t <= 0) {
        if (estado == 'x') return -1;
        if (estado == 'r') return -2;
        if (estado == 's') return -10;
        return v;
    }
    if (estado == 'y') return -1;
    if (estado == 's') return 0;
    return v;
}

// Strips the brackets around the value, so "[1.25]" gives 1.25 and "[]" is a failed read. A text
// that starts with U is unstable.
double truTest(TVORaBALClass& d, const QByteArray& r)
{
    QByteArray t = r;
    t.replace('[', QByteArray());
    t.replace(']', QByteArray());
    if (t.isEmpty()) return -9;
    if (t.startsWith('U')) return -1;
    t.replace('.', ',');
    // The comma stays on the driver after this call, so code that later uses SeparadorDecimal sees
    // it too.
    d.SetSeparadorDecimal(',');
    double v = 0;
    return LerDecimal(t, ',', v) ? v : 0;
}

double toledoBCS21(TVORaBALClass& d, const QByteArray& r)
{
    if (r.isEmpty()) return 0;
    // Only the newest frame counts, from the last STX to the CR after it.
    const qsizetype p = PosUltimo(STX, r);
    qsizetype e = PosApos(CR, r, p);
    if (e == 0) e = r.size() + 1;
    const QByteArray campo = Normalizar(Aparar(Copiar(r, p + 1, e - p - 1)), d.SeparadorDecimal());
    const QByteArray inicio = campo.left(2).toUpper();
    // "S+0001.250" gives 1.25 from the eight characters after the sign. If they are no number the
    // read has failed (-9), while an unknown prefix gives 0.
    if (inicio == "S+") {
        double v = 0;
        return LerDecimal(Copiar(campo, 3, 8), d.SeparadorDecimal(), v) ? v : -9;
    }
    if (inicio == "S-") return -2;
    if (inicio == "D+" || inicio == "D-") return -1;
    return 0;
}

double precision(TVORaBALClass& d, const QByteArray& r)
{
    const qsizetype p = Pos(STX, r);
    qsizetype e = PosApos(CR, r, p);
    if (e == 0) e = r.size() + 1;
    const QByteArray quadro = Copiar(r, p, e - p);
    const char primeiro = car(quadro, 1);
    QByteArray valor = Aparar(Copiar(quadro, p + 2, 6));
    if (QByteArray("HILMT").contains(primeiro) && primeiro != '\0') valor.prepend('-');
    if (valor.isEmpty()) return 0;
    double v = 0;
    // The field must read as a number before a status is considered; otherwise the outcome is 0.
    if (!RegraGramas(valor, d.SeparadorDecimal(), 1000, v)) return 0;
    switch (QChar::toUpper(static_cast<char16_t>(primeiro))) {
    case u'G':
    case u'F': return 0;
    case u'A':
    case u'@': return -1;
    case u'H':
    case u'T':
    case u'M':
    case u'L':
    case u'I': return -2;
    default: return v;
    }
}

// The first two characters choose the case, and a reply with any other prefix keeps the initial
// -9. In "ST,GS,+   1.250kg" characters 8 to 15 are "   1.250", which gives 1.25. An unreadable
// weight raises and so also ends as -9.
double libratekWT3000IR(TVORaBALClass& d, const QByteArray& r)
{
    QByteArray campo = Aparar(Copiar(r, 1, 19));
    campo = Aparar(Normalizar(campo, d.SeparadorDecimal()));
    const QByteArray inicio = r.left(2);
    double v = -9;
    if (inicio == "ST") {
        if (!LerDecimal(Copiar(campo, 8, 8), d.SeparadorDecimal(), v))
            throw Erro(QStringLiteral("Peso inválido na resposta da balança"));
    } else if (inicio == "OL") {
        // Position 7 holds the sign, which tells a load below the range from one above it.
        v = car(r, 7) == '-' ? -2 : -10;
    } else if (inicio == "US") {
        v = -1;
    }
    return v;
}

double weightechWT27R(TVORaBALClass& d, const QByteArray& r)
{
    if (r.isEmpty()) return 0;
    const QByteArray t = Aparar(r);
    if (t.startsWith('I')) return -1;
    // The sign is the ninth character, or the last one when the reply is shorter.
    if ((t.size() >= 9 ? t[8] : (t.isEmpty() ? '\0' : t.back())) == '-') return -2;
    const QByteArray campo = Aparar(Copiar(t, 10, 6));
    if (campo.size() != 6) return 0;
    if (campo == "999999") return -10;
    int divisor = 1;
    // Without a separator the field is divided by 1000 unless characters 4 and 5 say "kg":
    // "001250" gives 1.25, or 1250 with "kg".
    if (!campo.contains(d.SeparadorDecimal()) && Aparar(Copiar(t, 4, 2)).toLower() != "kg") divisor = 1000;
    const double v = decimal(d, campo, 0);
    return v / divisor;
}

double lenke(TVORaBALClass& d, const QByteArray& r)
{
    const qsizetype p = Pos(STX, r);
    qsizetype e = PosApos(CR, r, p);
    if (e == 0) e = r.size() + 1;
    const QByteArray quadro = Copiar(r, p, e - p);
    // In a reply that begins with STX these eight characters are the STX, which Aparar drops, and
    // seven of value: "0001250" gives 1.25. The two-letter status follows at 9 and 10.
    QByteArray valor = Aparar(Copiar(quadro, p, 8));
    if (quadro.contains("MN")) valor.prepend('-');
    if (valor.isEmpty()) return 0;
    double v = 0;
    // As in precision, an unreadable value gives 0 before the status is looked at.
    if (!RegraGramas(valor, d.SeparadorDecimal(), 1000, v)) return 0;
    const QByteArray estado = Copiar(quadro, 9, 2).toUpper();
    if (estado == "MP") return -1;
    if (estado == "MN") return -2;
    return v;
}

using enum TVORaBALModelo;
// Urano and Urano UDC share the parser; UDC asks with EOT.
const std::array<DefinicaoModelo, 33> kModelos = {{
    {balFilizola, "Filizola", Pedido::Enq, Leitura::LacoComPedido, Recepcao::Pacote, filizola, false},
    {balToledo2090, "Toledo 2090", Pedido::EnqSemLimpar, Leitura::Unica, Recepcao::Pacote, toledo2090, false},
    {balToledo2180, "Toledo 2180", Pedido::Enq, Leitura::Unica, Recepcao::CincoLinhas, toledo2180, false},
    {balUrano, "Urano", Pedido::Enq, Leitura::LacoComPedido, Recepcao::Pacote, urano, false},
    {balLucasTec, "LucasTec", Pedido::Enq, Leitura::Unica, Recepcao::QuatroLinhas, lucasTec, true},
    {balMagna, "Magna", Pedido::P, Leitura::Unica, Recepcao::Pacote, magna, false},
    {balDigitron, "Digitron", Pedido::Enq, Leitura::Unica, Recepcao::Pacote, digitron, false},
    {balMagellan, "Magellan", Pedido::W, Leitura::Unica, Recepcao::Pacote, magellan, false},
    {balUranoPOP, "Urano", Pedido::Enq, Leitura::UranoPOP, Recepcao::Pacote, uranoPOP, false},
    {balLider, "Lider", Pedido::Enq, Leitura::LacoSemPedido, Recepcao::Pacote, lider, true},
    {balRinnert, "Rinnert", Pedido::Enq, Leitura::LacoComPedido, Recepcao::Pacote, rinnert, false},
    {balMuller, "Muller", Pedido::Enq, Leitura::LacoComPedido, Recepcao::Pacote, muller, false},
    {balSaturno, "Saturno", Pedido::Enq, Leitura::Unica, Recepcao::Pacote, saturno, false},
    {balAFTS, "AFTS", Pedido::Enq, Leitura::Unica, Recepcao::Pacote, afts, false},
    {balLibratek, "Libratek", Pedido::Enq, Leitura::Libratek, Recepcao::Libratek, nullptr, true},
    {balMicheletti, "Micheletti", Pedido::Enq, Leitura::Unica, Recepcao::Pacote, micheletti, false},
    {balAlfa, "Alfa", Pedido::Enq, Leitura::Unica, Recepcao::Pacote, alfa, false},
    {balToledo9091_8530_8540, "Toledo 9091 8530 8540", Pedido::Enq, Leitura::Unica, Recepcao::Pacote, toledo9091, false},
    {balWeightechWT1000, "Weightech WT1000", Pedido::Enq, Leitura::LacoComPedido, Recepcao::Pacote, weightech1000, false},
    {balMarelCG62XL, "Marel", Pedido::Enq, Leitura::LacoComPedido, Recepcao::Pacote, marel, false},
    {balWeightechWT3000_ABS, "Weightech WT3000_ABS", Pedido::Enq, Leitura::LacoComPedido, Recepcao::Pacote, weightech3000, false},
    {balToledo2090N, "Toledo 2090N", Pedido::Enq, Leitura::Unica, Recepcao::Pacote, toledo2090N, false},
    {balToledoBCS21, "Toledo BCS21", Pedido::Enq, Leitura::Unica, Recepcao::Pacote, toledoBCS21, false},
    {balPrecision, "Precision", Pedido::Nada, Leitura::Unica, Recepcao::Pacote, precision, false},
    {balDigitron_UL, "Digitron_UL", Pedido::Enq, Leitura::Unica, Recepcao::Pacote, digitronUL, false},
    {balLibratekWT3000IR, "Libratek WT3000IR", Pedido::Enq, Leitura::Unica, Recepcao::Pacote, libratekWT3000IR, false},
    {balToledoTi420, "Toledo Ti420", Pedido::Enq, Leitura::Unica, Recepcao::CincoLinhas, toledo2180, false},
    {balWeightechWT27R_ETH, "WeightechWT27R_ETH", Pedido::Enq, Leitura::Unica, Recepcao::Pacote, weightechWT27R, false},
    {balCapital, "Capital", Pedido::Enq, Leitura::Unica, Recepcao::Pacote, capital, false},
    {balMarte, "Marte", Pedido::Marte, Leitura::Unica, Recepcao::Pacote, nullptr, false},
    {balLenkeLK2500, "Lenke LK2500", Pedido::Nada, Leitura::Unica, Recepcao::Pacote, lenke, false},
    {balWeighTRUTest, "Weigh TRU-Test", Pedido::TruTest, Leitura::LacoComPedido, Recepcao::TruTest, truTest, true},
    {balUranoUDC, "UranoUDC", Pedido::Eot, Leitura::LacoComPedido, Recepcao::Pacote, urano, false},
}};

QString hora() { return QTime::currentTime().toString(QStringLiteral("hh:mm:ss:zzz")); }

// A model driven by its row.
class TVORaBALProtocolo : public TVORaBALClass {
public:
    TVORaBALProtocolo(TVORaBAL* dono, const DefinicaoModelo& m)
        : TVORaBALClass(dono)
        , m_def(m)
    {
        fpModeloStr = QString::fromUtf8(m.nome);
        // Default start and length of the field that LeSerial cuts for this model; SetPosIni and
        // SetPosFim can still change them.
        if (m.recepcao == Recepcao::Libratek) {
            fPosIni = 7;
            fPosFim = 9;
        }
    }

    void SolicitarPeso() override
    {
        switch (m_def.pedido) {
        case Pedido::Enq: EnviarSolicitacao(QByteArray(1, '\x05')); break;
        case Pedido::EnqSemLimpar: EnviarSolicitacao(QByteArray(1, '\x05'), false); break;
        case Pedido::P: EnviarSolicitacao("P"); break;
        case Pedido::W: EnviarSolicitacao("W"); break;
        case Pedido::Nada: break;
        case Pedido::Marte:
            EnviarSolicitacao(QByteArray(1, '\x05'));
            // Discards whatever has come in after the ENQ, so that the coming read does not start
            // with it. The second command goes straight to the port because EnviarSolicitacao
            // would log it as another request.
            fpDevice->Limpar();
            fpDevice->EnviaString("D05");
            break;
        case Pedido::TruTest: EnviarSolicitacao("{RW}", true, false); break;
        case Pedido::Eot: EnviarSolicitacao(QByteArray(1, '\x04')); break;
        }
    }

    double LePeso(int T) override
    {
        switch (m_def.leitura) {
        case Leitura::LacoComPedido: return AguardarRespostaPeso(T, true);
        case Leitura::LacoSemPedido: return AguardarRespostaPeso(T, false);
        case Leitura::UranoPOP:
            SolicitarPeso();
            Esperar(600);
            LeSerial(T);
            return fpUltimoPesoLido;
        case Leitura::Libratek: {
            // The loop runs while the stored weight is not positive, so a weight left from the
            // previous reading would end it before anything was read.
            fpUltimoPesoLido = 0;
            fpUltimaResposta.clear();
            QElapsedTimer relogio;
            relogio.start();
            // Every outcome up to 0 is tried again, status codes and failed reads included, and
            // each read gets only the time left: with T 3000 and 800 ms gone, 2200. At the
            // deadline the last outcome is returned.
            while (fpUltimoPesoLido <= 0 && relogio.elapsed() < T)
                LeSerial(static_cast<int>(T - relogio.elapsed()));
            return fpUltimoPesoLido;
        }
        case Leitura::Unica: break;
        }
        // T limits only the read, so the call can take the 200 ms wait on top of it.
        SolicitarPeso();
        Esperar(200);
        LeSerial(T);
        return fpUltimoPesoLido;
    }

    void LeSerial(int T) override
    {
        switch (m_def.recepcao) {
        case Recepcao::Pacote: {
            // Cleared before reading, so a failed read cannot leave an earlier weight or reply
            // behind.
            fpUltimoPesoLido = 0;
            fpUltimaResposta.clear();
            try {
                fpUltimaResposta = fpDevice->LeString(T);
                // Logged before parsing, so the raw reply reaches the log even when the parser
                // raises.
                registrarRecebido();
                fpUltimoPesoLido = InterpretarRepostaPeso(fpUltimaResposta);
            } catch (const std::exception&) {
                // Catches errors of the port and of the parser alike. After a parser error
                // UltimaResposta still holds the reply; after a port error it is empty.
                fpUltimoPesoLido = -9;
            }
            RegistrarLeitura(m_def.logComVirgula);
            return;
        }
        case Recepcao::QuatroLinhas:
        case Recepcao::CincoLinhas: {
            const int n = m_def.recepcao == Recepcao::QuatroLinhas ? 4 : 5;
            fpUltimoPesoLido = 0;
            fpUltimaResposta.clear();
            std::array<double, 5> r {};
            try {
                for (int i = 0; i < n; ++i) {
                    // T applies to each line, not to the whole group, so a reading can take
                    // several times T.
                    fpUltimaResposta = fpDevice->LeString(T, 0, CR);
                    registrarRecebido();
                    r[static_cast<size_t>(i)] = InterpretarRepostaPeso(fpUltimaResposta);
                }
                const auto k = static_cast<size_t>(n - 1);
                // Only the last three lines must agree. Five lines giving 0, 1250, 1250, 1250,
                // 1250 yield 1250, while 1250, 1250, 1250, 1252, 1252 yield -1. Exact comparison
                // works because equal texts are read as equal numbers.
                fpUltimoPesoLido = (r[k - 2] == r[k - 1] && r[k - 1] == r[k]) ? r[k] : -1;
            } catch (const std::exception& e) {
                fpUltimoPesoLido = -9;
                // The four-line model puts the error text in place of the reply; the five-line
                // models keep the last line received.
                if (n == 4) fpUltimaResposta = QByteArray(e.what());
            }
            RegistrarLeitura(m_def.logComVirgula);
            return;
        }
        case Recepcao::Libratek: {
            fpUltimoPesoLido = 0;
            fpUltimaResposta.clear();
            QByteArray campo;
            try {
                fpUltimaResposta = fpDevice->LeString(T);
                registrarRecebido();
                campo = Normalizar(Aparar(Copiar(fpUltimaResposta, fPosIni, fPosFim)), fpSeparadorDecimal);
                const QByteArray inicio = fpUltimaResposta.left(2);
                // A reply with none of the three prefixes leaves the weight at 0, which makes
                // LePeso read again.
                if (inicio == "ST") {
                    double v = 0;
                    if (!LerDecimal(campo, fpSeparadorDecimal, v)) throw Erro(QStringLiteral("Peso inválido"));
                    fpUltimoPesoLido = v;
                } else if (inicio == "OL") {
                    fpUltimoPesoLido = car(fpUltimaResposta, 7) == '-' ? -2 : -10;
                } else if (inicio == "US") {
                    fpUltimoPesoLido = -1;
                }
            } catch (const std::exception&) {
                fpUltimoPesoLido = -9;
            }
            GravarLog(QStringLiteral("              UltimoPesoLido: ") + QString::number(fpUltimoPesoLido)
                      + QStringLiteral(" , Resposta: ") + QString::fromLatin1(campo));
            return;
        }
        case Recepcao::TruTest: {
            fpUltimoPesoLido = 0;
            fpUltimaResposta.clear();
            try {
                // The mask limits the count to 0 to 255. The read below asks for that many bytes
                // with its own 200 ms limit, so T plays no part in this mode.
                const int n = fpDevice->BytesParaLer() & 0xFF;
                fpUltimaResposta = fpDevice->LeString(200, n, {});
                registrarRecebido();
                fpUltimoPesoLido = InterpretarRepostaPeso(fpUltimaResposta);
            } catch (const std::exception&) {
                fpUltimoPesoLido = -9;
            }
            RegistrarLeitura(true);
            return;
        }
        }
    }

    double InterpretarRepostaPeso(const QByteArray& r) override
    {
        // Rows without a parser use the fixed-position field of the base class, which gives 0
        // until a position is set. The Libratek reception interprets its reply itself and comes
        // here only when called from outside.
        return m_def.interpretar ? m_def.interpretar(*this, r) : TVORaBALClass::InterpretarRepostaPeso(r);
    }

private:
    void registrarRecebido()
    {
        GravarLog(QStringLiteral(" - ") + hora() + QStringLiteral(" RX <- ") + QString::fromLatin1(fpUltimaResposta));
    }

    // A reference into kModelos, which lives as long as the program; a row built on the fly would
    // leave it dangling.
    const DefinicaoModelo& m_def;
};

} // namespace

double TVORaBALClass::InterpretarRepostaPeso(const QByteArray& aResposta)
{
    // Both positions at 0 mean that no field has been configured. With start 3 and length 5,
    // "XX01250" gives "01250" and 1.25.
    if (aResposta.isEmpty() || (fPosIni == 0 && fPosFim == 0)) return 0;
    const QByteArray campo = Aparar(Copiar(aResposta, fPosIni, fPosFim));
    return gramas(*this, campo, 1000, LetraDeEstado(campo));
}

std::unique_ptr<TVORaBALClass> TVORaBAL::CriarDriver(TVORaBALModelo modelo, TVORaBAL* dono)
{
    // Toledo has its own class and no row, so it must be picked before the table is searched.
    // balNenhum and balGenerica have no row either and end in the base class.
    if (modelo == balToledo) return std::make_unique<TVORaBALToledo>(dono);
    for (const DefinicaoModelo& m : kModelos)
        if (m.modelo == modelo) return std::make_unique<TVORaBALProtocolo>(dono, m);
    return std::make_unique<TVORaBALClass>(dono);
}

} // namespace quorel
