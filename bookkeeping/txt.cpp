/*
 * Turns values into delimited fields and moves closed lines to and from a single-byte file. A line
 * is its fields joined, each bringing its own leading delimiter, with one more added at the end.
 * Closed lines wait as text in Conteudo or, already encoded, in m_bytes, whose lines are the older
 * ones; when both together reach m_linhasBuffer they are appended to the file. With a buffer of
 * zero they wait for a call to WriteBuffer. Since writing appends, Reset is what starts a file
 * afresh.
 */
#include "bookkeeping/txt.h"

#include "base/textcodec.h"
#include "fiscal/core/tables/municipios.h"
#include "fiscal/core/xml/validador.h"

#include <QFile>

#include <cmath>
#include <cstring>

namespace quorel {

namespace {
// Shared by all builders that have no SeparadorDecimal of their own, so a change reaches every
// masked amount they format afterwards.
QChar g_separador = u',';

// "#0.0000" → 4; "0" → 0.
int casasDaMascara(const QString& m)
{
    // Each character after the first point counts as a place, "#" included: "#0.00##" gives 4.
    const qsizetype p = m.indexOf(u'.');
    return p < 0 ? 0 : static_cast<int>(m.size() - p - 1);
}
} // namespace

QChar SeparadorDecimalProcesso() { return g_separador; }
void SetSeparadorDecimalProcesso(QChar c) { g_separador = c; }

// Lets Add keep a string that needs no trimming instead of copying it. Trimming covers spaces and
// control characters (32 and below), not the no-break space.
bool TVORaTXTClass::precisaAparar(const QString& s)
{
    return !s.isEmpty() && (s.front().unicode() <= 32 || s.back().unicode() <= 32);
}

QString TVORaTXTClass::aparar(const QString& s) const
{
    qsizetype a = 0;
    qsizetype b = s.size();
    while (a < b && s[a].unicode() <= 32)
        ++a;
    while (b > a && s[b - 1].unicode() <= 32)
        --b;
    return s.mid(a, b - a);
}

// Spaces are counted and held back until the next kept character shows what they stood beside. "A
// B" keeps its two spaces; in "A | B" the bar sets proibido, so the gap becomes one space. The
// result is no longer than the input, which is why reserving its size is enough.
QString LimparCampo(QStringView s, QStringView delimitador)
{
    QString r;
    r.reserve(s.size());
    bool proibido = false; // a forbidden character since the last word
    qsizetype espacos = 0; // spaces since the last word
    for (const QChar ch : s) {
        const char16_t c = ch.unicode();
        if (ProibidoNoCampo(c, delimitador)) {
            proibido = true;
            continue;
        }
        if (c == u' ') {
            ++espacos;
            continue;
        }
        // A word: what came between it and the previous one goes in as it was, or as one space
        // where it held a forbidden character (nothing before the first word).
        if (proibido) {
            if (!r.isEmpty()) r.append(u' ');
        } else {
            r.append(QString(espacos, u' '));
        }
        proibido = false;
        espacos = 0;
        r.append(ch);
    }
    // Trailing spaces stay unless a forbidden character stood among them; trimming is left to
    // TrimString.
    if (!proibido) r.append(QString(espacos, u' '));
    return r;
}

QString TVORaTXTClass::LFill(const QString& Value, int Size, bool Nulo, QChar Caracter) const
{
    if (Nulo && Value.isEmpty()) return Delimitador;
    QString v = Value;
    // Must come before the cleaning, which puts a space where the delimiter was: "A|B" gives "AB"
    // with ReplaceDelimitador and "A B" without it.
    if (ReplaceDelimitador && !Delimitador.isEmpty()) v.remove(Delimitador);
    if (!CampoLimpo(v, Delimitador)) v = LimparCampo(v, Delimitador);
    if (TrimString) v = aparar(v);
    // Too long a text keeps its left part and a short one is padded on the left: with Size 3,
    // "12345" gives "123" and "7" gives "007". Size 0 leaves the length alone.
    if (Size > 0 && v.size() > Size)
        v.truncate(Size);
    else if (Size > v.size())
        v.prepend(QString(Size - v.size(), Caracter));
    return Delimitador + v;
}

QString TVORaTXTClass::LFill(qint64 Value, int Size, bool Nulo, QChar Caracter) const
{
    if (Nulo && Value == 0) return Delimitador;
    return LFill(QString::number(Value), Size, false, Caracter);
}

// raw4 is the amount in ten-thousandths: 12350 is 1.2350, which the mask "#0.00" rounds half up to
// 1.24 and writes as "1,24" when the separator is a comma.
QString TVORaTXTClass::mascara(qint64 raw4, const QString& m) const
{
    const int casas = casasDaMascara(m);
    const Currency c = arredondar(Currency::fromRaw(raw4), casas, Arredondamento::MeioParaCima);
    QString t = c.toString(casas);
    if (casas > 0) t.replace(u'.', SeparadorDecimalEfetivo());
    return t;
}

// A mask, given or taken from CurMascara, decides the whole format: Size, Decimal and Caracter are
// then ignored. Without one, or with "#", the digits are written with no separator and padded to
// Size.
QString TVORaTXTClass::LFill(double Value, int Size, int Decimal, bool Nulo, QChar Caracter, const QString& Mascara) const
{
    const QString m = Mascara.isEmpty() ? CurMascara : Mascara;
    if (Nulo && Value == 0) return Delimitador;
    if (!m.isEmpty() && m != u"#") {
        // Four-place fixed point first (ties to even), then the mask's rounding.
        return Delimitador + mascara(std::llrint(Value * 10000.0), m);
    }
    const double r = arredondar(Value, Decimal > 0 ? Decimal : 0, Arredondamento::MeioParaCima);
    QString s = QString::number(r, 'f', Decimal > 0 ? Decimal : 0);
    // Takes out the point, leaving the places implied: 1.5 with two places is "1.50", then "150",
    // and with Size 6 "000150".
    if (Decimal > 0) s.remove(s.size() - Decimal - 1, 1);
    // Going through an integer makes a value that only rounds to zero empty too: 0.001 with two
    // places is "000", then 0.
    if (Nulo) return LFill(s.toLongLong(), Size, true, Caracter);
    return LFill(s, Size, false, Caracter);
}

QString TVORaTXTClass::LFill(const Currency& Value, int Size, int Decimal, bool Nulo, QChar Caracter,
                             const QString& Mascara) const
{
    const QString m = Mascara.isEmpty() ? CurMascara : Mascara;
    if (Nulo && Value.isZero()) return Delimitador;
    if (!m.isEmpty() && m != u"#") return Delimitador + mascara(Value.raw(), m);
    // m is empty or "#" by now, so the double overload takes its branch without a mask.
    return LFill(Value.toDouble(), Size, Decimal, Nulo, Caracter, m);
}

QString TVORaTXTClass::LFill(const QDate& Value, const QString& Mask, bool Nulo) const
{
    // With Nulo false an invalid date is written as 30 December 1899, "30121899" under the default
    // mask.
    if (Nulo && !Value.isValid()) return Delimitador;
    const QDate d = Value.isValid() ? Value : QDate(1899, 12, 30);
    QString r = Mask;
    r.replace(QStringLiteral("dd"), d.toString(QStringLiteral("dd")));
    // In the mask "mm" is the month, but to Qt it means minutes, hence the "MM" asked of toString.
    r.replace(QStringLiteral("mm"), d.toString(QStringLiteral("MM")));
    r.replace(QStringLiteral("yyyy"), d.toString(QStringLiteral("yyyy")));
    return Delimitador + r;
}

QString TVORaTXTClass::RFill(const QString& Value, int Size, QChar Caracter) const
{
    // ReplaceDelimitador is not consulted here: a delimiter inside the text becomes a space.
    QString v = CampoLimpo(Value, Delimitador) ? Value : LimparCampo(Value, Delimitador);
    if (TrimString) v = aparar(v);
    if (Size > 0 && v.size() > Size)
        v.truncate(Size);
    else if (Size > v.size())
        v.append(QString(Size - v.size(), Caracter));
    if (Caracter == u'?') v.replace(u' ', u'?');
    return Delimitador + v;
}

QString TVORaTXTClass::DFill(double Value, int Decimal, bool Nulo) const
{
    if (Nulo && Value == 0) return Delimitador;
    const int casas = Decimal > 0 ? Decimal : 0;
    QString s = QString::number(arredondar(Value, casas, Arredondamento::MeioParaCima), 'f', casas);
    if (s.startsWith(u'-') && s.toDouble() == 0) s.remove(0, 1);
    s.replace(u'.', u',');
    return Delimitador + s;
}

QString TVORaTXTClass::VDFill(const std::optional<double>& Value, int Decimal) const
{
    if (!Value) return Delimitador;
    return DFill(*Value, Decimal, false);
}

QString TVORaTXTClass::VLFill(const std::optional<double>& Value, int Size, int Decimal, QChar Caracter,
                              const QString& Mascara) const
{
    if (!Value) return Delimitador;
    return LFill(*Value, Size, Decimal, false, Caracter, Mascara);
}

namespace {
// Being noreturn, it can end the switch in LerNulavel without a value to return.
[[noreturn]] void semValorNumerico()
{
    throw EVORaTXTClassErro(QStringLiteral("Parâmetro \"Value\" não possui um valor numérico."));
}
} // namespace

bool VariantAusente(const QVariant& Value) { return !Value.isValid() || Value.isNull(); }

namespace {
// T must be exactly the type the variant holds, because constData is read as a T with no
// conversion; the switch below pairs them.
template <typename T>
NumeroNulavel numeroDoTipo(const QVariant& v)
{
    return {true, false, static_cast<double>(*static_cast<const T*>(v.constData()))};
}
} // namespace

NumeroNulavel LerNulavel(const QVariant& Value)
{
    if (!Value.isValid()) return {};
    if (Value.isNull()) return {true, true, 0};
    // Read in place: the conversion of toDouble costs more than the rest of a field. Each type
    // gives the double toDouble gives.
    switch (Value.metaType().id()) {
    case QMetaType::Double: return numeroDoTipo<double>(Value);
    case QMetaType::Int: return numeroDoTipo<int>(Value);
    case QMetaType::UInt: return numeroDoTipo<uint>(Value);
    case QMetaType::LongLong: return numeroDoTipo<qlonglong>(Value);
    case QMetaType::ULongLong: return numeroDoTipo<qulonglong>(Value);
    case QMetaType::Float: return numeroDoTipo<float>(Value);
    case QMetaType::Short: return numeroDoTipo<short>(Value);
    case QMetaType::UShort: return numeroDoTipo<ushort>(Value);
    // Text and booleans end here too, so a variant holding the string "12" raises.
    default: semValorNumerico();
    }
}

double NumeroDoVariant(const QVariant& Value)
{
    const NumeroNulavel n = LerNulavel(Value);
    if (n.nulo) semValorNumerico();
    return n.valor;
}

QString TVORaTXTClass::VDFill(const QVariant& Value, int Decimal) const
{
    // Tested first because NumeroDoVariant raises on null and takes unassigned as 0, which would
    // be written as "0,00".
    if (VariantAusente(Value)) return Delimitador;
    return DFill(NumeroDoVariant(Value), Decimal, false);
}

QString TVORaTXTClass::VLFill(const QVariant& Value, int Size, int Decimal, QChar Caracter, const QString& Mascara) const
{
    if (VariantAusente(Value)) return Delimitador;
    return LFill(NumeroDoVariant(Value), Size, Decimal, false, Caracter, Mascara);
}

int TVORaTXTClass::Add(const QString& AString, bool AddDelimiter)
{
    return Add(QString(AString), AddDelimiter);
}

int TVORaTXTClass::Add(QString&& AString, bool AddDelimiter)
{
    QString linha = TrimString && precisaAparar(AString) ? aparar(AString) : std::move(AString);
    // Tested after trimming, so with TrimString a line of spaces is dropped as well.
    if (linha.isEmpty()) return -1;
    if (AddDelimiter) linha += Delimitador;
    Conteudo.append(std::move(linha));
    // Taken before the batch may be written: WriteBuffer then clears Conteudo, and the index
    // returned no longer names a line in it.
    const int indice = static_cast<int>(Conteudo.size() - 1);
    if (m_linhasBuffer > 0 && Conteudo.size() + m_linhasBytes >= m_linhasBuffer) WriteBuffer();
    return indice;
}

void TVORaTXTClass::AddLinha(QStringView ALinha)
{
    // Kept as text whenever the text is what a caller may read (no batches), whenever bytes
    // would pass a line already waiting as text, and for a line Add would trim.
    if (m_linhasBuffer <= 0 || !Conteudo.isEmpty() || ALinha.isEmpty()
        || (TrimString && (ALinha.front().unicode() <= 32 || ALinha.back().unicode() <= 32))) {
        Add(ALinha.toString());
        return;
    }
    const qsizetype n = ALinha.size();
    const qsizetype d = Delimitador.size();
    const qsizetype inicio = m_bytes.size();
    if (m_bytes.capacity() < inicio + n + d + 2) m_bytes.reserve(std::max<qsizetype>(2 * m_bytes.capacity(), inicio + n + d + 2));
    // Room for the line, the delimiter and CR LF is opened first so the characters can be narrowed
    // in place; inicio marks where to go back to.
    m_bytes.resize(inicio + n + d + 2);
    char* saida = m_bytes.data() + inicio;
    if (estreitarAscii(reinterpret_cast<const char16_t*>(ALinha.data()), n, saida) == n
        && estreitarAscii(reinterpret_cast<const char16_t*>(Delimitador.constData()), d, saida + n) == d) {
        saida += n + d;
    } else {
        // Some character was not ASCII: what was narrowed so far is thrown away and the whole line
        // goes through the code page.
        m_bytes.truncate(inicio);
        const QByteArray convertida = paraAnsi(ALinha.toString() + Delimitador);
        m_bytes.reserve(inicio + convertida.size() + 2);
        m_bytes.append(convertida);
        m_bytes.resize(inicio + convertida.size() + 2);
        saida = m_bytes.data() + inicio + convertida.size();
    }
    saida[0] = '\r';
    saida[1] = '\n';
    if (++m_linhasBytes + Conteudo.size() >= m_linhasBuffer) WriteBuffer();
}

void TVORaTXTClass::DescartaLinhas()
{
    Conteudo.clear();
    m_bytes.clear();
    m_linhasBytes = 0;
}

void TVORaTXTClass::WriteBuffer()
{
    if (NomeArquivo.isEmpty()) throw EVORaTXTClassErro(QStringLiteral("\"NomeArquivo\" não especificado"));
    QFile f(NomeArquivo);
    // Append puts each batch after the one before it, and also after whatever an existing file
    // already held.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        throw Erro(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(NomeArquivo, f.errorString()));
    // The lines narrowed as they came go first (they came before any kept as text). One buffer
    // for the batch: ASCII lines (nearly all of them) are narrowed straight into it; a line with
    // any other character goes through the code page.
    QByteArray bytes;
    if (Conteudo.isEmpty()) {
        bytes = m_bytes;
    } else {
        // One byte for each UTF-16 unit plus CR LF, so paraAnsi must not give more bytes than that
        // for a line.
        qsizetype total = m_bytes.size();
        for (const QString& l : std::as_const(Conteudo))
            total += l.size() + 2;
        bytes = QByteArray(total, Qt::Uninitialized);
        char* saida = bytes.data();
        std::memcpy(saida, m_bytes.constData(), static_cast<size_t>(m_bytes.size()));
        saida += m_bytes.size();
        for (const QString& l : std::as_const(Conteudo)) {
            const qsizetype n = l.size();
            // saida has not moved when the narrowing stops early, so the converted line overwrites
            // the part already written.
            if (estreitarAscii(reinterpret_cast<const char16_t*>(l.constData()), n, saida) == n) {
                saida += n;
            } else {
                const QByteArray convertida = paraAnsi(l);
                std::memcpy(saida, convertida.constData(), static_cast<size_t>(convertida.size()));
                saida += convertida.size();
            }
            *saida++ = '\r';
            *saida++ = '\n';
        }
        bytes.truncate(saida - bytes.constData());
    }
    // Raised before anything is cleared, so the lines remain in memory after a failed write.
    if (f.write(bytes) != bytes.size())
        throw Erro(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(NomeArquivo, f.errorString()));
    // Written: the batch's room is kept for the next one.
    bytes.clear();
    // bytes may have shared this storage and was cleared first; resizing while shared would move
    // m_bytes to a new block.
    m_bytes.resize(0);
    m_linhasBytes = 0;
    f.close();
    // Without batches the lines stay in Conteudo for the caller to read, and a second WriteBuffer
    // appends them again.
    if (m_linhasBuffer > 0) Conteudo.clear();
}

void TVORaTXTClass::LoadFromFile()
{
    if (NomeArquivo.isEmpty()) throw EVORaTXTClassErro(QStringLiteral("\"Nome do Arquivo\" não especificado"));
    QFile f(NomeArquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw Erro(QStringLiteral("Não foi possível abrir o arquivo \"%1\": %2").arg(NomeArquivo, f.errorString()));
    const QByteArray b = f.readAll();
    // A UTF-8 byte-order mark decides the encoding and is dropped; without it the bytes are read
    // in the code page.
    QString t = b.startsWith("\xEF\xBB\xBF") ? QString::fromUtf8(b.mid(3)) : deAnsi(b);
    // Lets files with either CR LF or LF alone split the same way.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Conteudo = t.split(u'\n');
    if (!Conteudo.isEmpty() && Conteudo.back().isEmpty()) Conteudo.removeLast();
}

void TVORaTXTClass::Reset()
{
    DescartaLinhas();
    // WriteBuffer only appends, so an old file left here would stay in front of the new lines.
    if (!NomeArquivo.isEmpty() && QFile::exists(NomeArquivo)) QFile::remove(NomeArquivo);
}

void TVORaTXTClass::Check(bool Condicao, const QString& Msg)
{
    if (!Condicao) AssignError(Msg);
}

void TVORaTXTClass::AssignError(const QString& MsnError)
{
    if (OnError) OnError(MsnError);
}

// ---- Validators ------------------------------------------------------------------------------

bool funChecaUF(const QString& UF)
{
    // The fiscal validators return a message, empty when the value is valid. An empty UF is
    // refused here, while an empty CNPJ or CPF passes below.
    return !UF.isEmpty() && fiscal::ValidarDocumento(fiscal::docUF, UF).isEmpty();
}

bool funChecaCNPJ(const QString& CNPJ)
{
    return CNPJ.isEmpty() || fiscal::ValidarCNPJ(CNPJ).isEmpty();
}

bool funChecaCPF(const QString& CPF)
{
    return CPF.isEmpty() || fiscal::ValidarCPF(CPF).isEmpty();
}

bool funChecaIE(const QString& IE, const QString& UF)
{
    return fiscal::ValidarIE(IE, UF).isEmpty();
}

bool funChecaCEP(const QString& CEP, const QString& UF)
{
    return fiscal::ValidarDocumento(fiscal::docCEP, CEP, UF).isEmpty();
}

bool funChecaMUN(qint64 codigo)
{
    if (codigo == 9999999) return true;
    // Seven digits only; the upper limit also keeps the cast to int below from changing the value.
    if (codigo < 1000000 || codigo > 9999999) return false;
    return BuscarMunicipio(static_cast<int>(codigo)).has_value();
}

bool funChecaCOD_CONS(const QString& COD_MOD, const QString& COD_CONS)
{
    static const QStringList k0628 = {"01", "02", "03", "04", "05", "06", "07", "08"};
    static const QStringList k29 = {"00", "01", "02", "03", "04", "05", "06", "07", "20", "21", "22", "23", "24",
                                    "25", "26", "27", "80", "90", "91", "92", "93", "94", "95", "96", "97", "99"};
    // Each model has its own list, and other models have no valid code. The codes are compared as
    // text, so "1" is not "01".
    if (COD_MOD == u"06" || COD_MOD == u"28") return k0628.contains(COD_CONS, Qt::CaseInsensitive);
    if (COD_MOD == u"29") return k29.contains(COD_CONS, Qt::CaseInsensitive);
    return false;
}

bool funChecaGENERO(const QString& genero)
{
    // isDigit also accepts the digits of other scripts; the limit of 128 keeps only 0 to 9.
    return genero.size() == 2 && genero[0].isDigit() && genero[1].isDigit() && genero[0].unicode() < 128
        && genero[1].unicode() < 128;
}

QString funStrZero(const QString& Text, int Size)
{
    // Unlike LFill it does not cut: with Size 2, "123" stays whole and "7" becomes "07".
    return Text.size() >= Size ? Text : QString(Size - Text.size(), u'0') + Text;
}

} // namespace quorel
