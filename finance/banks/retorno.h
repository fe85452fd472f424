#pragma once
// The lines of a return file as the readers see them: views of the file's own bytes (one code-page
// character a byte, so positions are the layout's), never a text for each line. A reader takes its
// fields as views of a line, reads numbers, dates and amounts straight from the bytes (util.h), and
// makes a QString only for what the title keeps as text.
//
// A view compares, trims and converts exactly as the decoded text would: each byte stands for the
// character the code page gives it (a byte the page has no character for is "?"), so a reader
// written for texts reads the same values from the bytes.
#include <QByteArray>
#include <QChar>
#include <QLatin1StringView>
#include <QString>
#include <QStringList>
#include <QStringBuilder>
#include <QStringView>

#include <array>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace quorel::bancos {

// The character of each byte of the return's code page.
extern const std::array<char16_t, 256> kCaractereDoByte;
// The bytes whose character QChar::isSpace counts as blank.
extern const std::array<bool, 256> kBrancoDoByte;

class LinhaRetorno {
public:
    constexpr LinhaRetorno() noexcept = default;
    constexpr LinhaRetorno(const char* dados, qsizetype n) noexcept
        : m_p(dados)
        , m_n(n)
    {
    }

    const char* data() const { return m_p; }
    qsizetype size() const { return m_n; }
    qsizetype length() const { return m_n; }
    bool isEmpty() const { return m_n == 0; }
    unsigned char byte(qsizetype i) const { return static_cast<unsigned char>(m_p[i]); }
    QChar at(qsizetype i) const { return QChar(kCaractereDoByte[byte(i)]); }
    QChar operator[](qsizetype i) const { return at(i); }
    QChar front() const { return at(0); }
    QChar back() const { return at(m_n - 1); }

    // As QString's: out of range gives an empty view, a count past the end stops at the end.
    // Inline: a reader takes some twenty fields of every title through it.
    LinhaRetorno mid(qsizetype inicio, qsizetype n = -1) const
    {
        // QString::mid's rules, so a reader's positions past the end give what they gave on texts.
        if (inicio > m_n)
            return {m_p + m_n, 0};
        if (inicio < 0) {
            if (n < 0 || n + inicio >= m_n)
                return *this;
            if (n + inicio <= 0)
                return {m_p, 0};
            n += inicio;
            inicio = 0;
        } else if (static_cast<std::size_t>(n) > static_cast<std::size_t>(m_n - inicio)) {
            n = m_n - inicio;
        }
        return {m_p + inicio, n};
    }
    LinhaRetorno left(qsizetype n) const { return (n < 0 || n >= m_n) ? *this : LinhaRetorno(m_p, n); }
    LinhaRetorno right(qsizetype n) const { return (n < 0 || n >= m_n) ? *this : LinhaRetorno(m_p + m_n - n, n); }
    // Without the characters QChar::isSpace counts as blank at either end. A field that neither
    // starts nor ends blank (most that hold anything) is seen here, with no call.
    LinhaRetorno trimmed() const
    {
        if (m_n > 0 && !kBrancoDoByte[byte(0)] && !kBrancoDoByte[byte(m_n - 1)])
            return *this;
        return aparada();
    }
    // Whether every character is blank (or there is none): trimmed().isEmpty() without the call,
    // for the short fields (a reason's two places) a reader asks of every title.
    bool emBranco() const
    {
        for (qsizetype i = 0; i < m_n; ++i)
            if (!kBrancoDoByte[byte(i)])
                return false;
        return true;
    }
    bool startsWith(QChar c) const { return m_n > 0 && at(0) == c; }
    bool startsWith(QStringView s) const { return m_n >= s.size() && mid(0, s.size()) == s; }
    bool startsWith(QLatin1StringView s) const { return m_n >= s.size() && mid(0, s.size()) == s; }
    bool endsWith(QChar c) const { return m_n > 0 && at(m_n - 1) == c; }
    bool contains(QChar c) const;

    // The decoded characters into out (size() units).
    void decodificar(char16_t* out) const;
    QString toString() const;
    // A reader that hands a line or a field to code written for texts gets the decoded text.
    operator QString() const { return toString(); }
    int toInt(bool* ok = nullptr, int base = 10) const { return toString().toInt(ok, base); }
    qint64 toLongLong(bool* ok = nullptr, int base = 10) const { return toString().toLongLong(ok, base); }

    friend bool operator==(LinhaRetorno a, LinhaRetorno b);
    // Inline: readers compare a code or a segment's letter with a short text several times a title.
    friend bool operator==(LinhaRetorno a, QStringView b)
    {
        if (a.m_n != b.size())
            return false;
        const char16_t* u = b.utf16();
        for (qsizetype i = 0; i < a.m_n; ++i)
            if (kCaractereDoByte[a.byte(i)] != u[i])
                return false;
        return true;
    }
    friend bool operator==(LinhaRetorno a, QLatin1StringView b);
    friend bool operator==(LinhaRetorno a, const QString& b) { return a == QStringView(b); }
    friend bool operator==(LinhaRetorno a, QChar b) { return a.m_n == 1 && a.at(0) == b; }

private:
    LinhaRetorno aparada() const;

    const char* m_p = nullptr;
    qsizetype m_n = 0;
};

// A field (a wallet, a code) read as a QStringView: a short one decoded on the stack, so a reader
// hands it to code that takes a view with no text on the heap.
class CampoCurto {
public:
    explicit CampoCurto(LinhaRetorno campo)
    {
        if (campo.size() <= kMaximo) {
            campo.decodificar(m_c);
            // Empty as toString() gives it: no text at all.
            m_v = campo.isEmpty() ? QStringView() : QStringView(m_c, campo.size());
        } else {
            m_longo = campo.toString();
            m_v = m_longo;
        }
    }
    CampoCurto(const CampoCurto&) = delete;
    CampoCurto& operator=(const CampoCurto&) = delete;
    operator QStringView() const { return m_v; }

private:
    static constexpr qsizetype kMaximo = 16;
    char16_t m_c[kMaximo];
    QString m_longo;
    QStringView m_v;
};

// The texts a reader keeps from its fields (our number, document number, settlement code), made in
// shared blocks: thousands of titles' short texts cost a few allocations, not one each. Each text
// is a QString like any other, ended by a null as any is: it holds its block (a few kilobytes)
// while it lives, and is copied on its first change while another text still shares the block.
// A blank field is read as blanks kept for the whole run (no block, no count to keep).
class TextosRetorno {
public:
    TextosRetorno() = default;
    TextosRetorno(const TextosRetorno&) = delete;
    TextosRetorno& operator=(const TextosRetorno&) = delete;
    ~TextosRetorno() { largarReservas(); }
    // The field's decoded text, as toString() gives it (empty: a null text). A reader keeps several
    // of every title: a field of a few places laid in the current block, or a blank one, is made
    // here with no call but the decoding's; the others (a new block, a long field) by textoFora.
    QString texto(LinhaRetorno campo)
    {
        const qsizetype n = campo.size();
        if (n > 0 && n <= kMaisBrancos && kCaractereDoByte[' '] == u' ' && soBrancos(campo))
            return QString(QString::DataPointer(nullptr, const_cast<char16_t*>(kBrancos.data() + kMaisBrancos - n), n));
        if (n == 0 || n > kBloco / 8 || m_bloco.isNull() || m_usados + n + 1 > m_bloco.size())
            return textoFora(campo);
        QString::DataPointer& bloco = m_bloco.data_ptr();
        char16_t* p = bloco.data() + m_usados;
        campo.decodificar(p);
        p[n] = u'\0';
        m_usados += n + 1;
        --m_reservas;
        return QString(QString::DataPointer(bloco.d_ptr(), p, n));
    }
    // A field of digits alone with zeros ahead of it up to largura, as a number of that width is
    // kept (any other field: its text as texto gives it).
    QString textoComZeros(LinhaRetorno campo, qsizetype largura);
    // A number's field as a title keeps it once its non-digits are dropped: digits with blanks
    // around them give the digits alone, so the title takes the text as it is and makes no other;
    // any other field gives its text whole.
    QString algarismos(LinhaRetorno campo);
    // The digits of a text alone (its other characters dropped), with zeros ahead of them up to
    // largura when fewer, as soDigitos and padEsquerda would make them.
    QString algarismosComZeros(QStringView texto, qsizetype largura);
    // Digits alone (algarismos) with zeros ahead of them up to largura when fewer.
    QString zerosAFrente(QStringView algarismos, qsizetype largura);

private:
    // Blanks ended by a null, read from its end: a blank text of n characters is the last n of them.
    static constexpr qsizetype kMaisBrancos = 64;
    static constexpr std::array<char16_t, kMaisBrancos + 1> kBrancos = [] {
        std::array<char16_t, kMaisBrancos + 1> b {};
        for (qsizetype i = 0; i < kMaisBrancos; ++i)
            b[static_cast<std::size_t>(i)] = u' ';
        return b;
    }();
    // Whether the field is the blank byte alone, a word at a time.
    static bool soBrancos(LinhaRetorno campo)
    {
        const char* p = campo.data();
        const qsizetype n = campo.size();
        constexpr quint64 brancos = 0x2020202020202020ULL;
        if (n < 8) {
            for (qsizetype i = 0; i < n; ++i)
                if (p[i] != ' ')
                    return false;
            return true;
        }
        // Whole words, the last one ending with the field (over some places already seen): no byte
        // at a time for a name or number of 25 or 30 places.
        quint64 x;
        for (qsizetype i = 0; i + 8 < n; i += 8) {
            std::memcpy(&x, p + i, 8);
            if (x != brancos)
                return false;
        }
        std::memcpy(&x, p + n - 8, 8);
        return x == brancos;
    }
    // texto's other cases: an empty field, a long one, or the block full.
    QString textoFora(LinhaRetorno campo);
    // A block's count is raised once, when it is made, by as many texts as it can hold: each text
    // then takes one of those with no atomic operation of its own; the ones left are given back
    // when the block is left.
    void largarReservas();
    void novoBloco();

    static constexpr qsizetype kBloco = 4096;
    QString m_bloco;
    qsizetype m_usados = 0;
    int m_reservas = 0;
};

// The lines of one return file, each padded with blanks to the layout's width. The lines that
// arrive whole are seen in the file's bytes; only those that lost their trailing blanks are copied,
// padded, into a second buffer.
class LinhasRetorno {
public:
    LinhasRetorno() = default;
    // The lines of a file's bytes, as given by their starts and lengths (without the line breaks),
    // each at least largura long once padded.
    struct Trecho {
        qsizetype inicio, tamanho;
    };
    LinhasRetorno(QByteArray arquivo, const std::vector<Trecho>& trechos, qsizetype largura);
    // Texts as lines, in the code page, as they are (a reader's test, a file built in memory).
    LinhasRetorno(const QStringList& textos);
    LinhasRetorno(std::initializer_list<QString> textos)
        : LinhasRetorno(QStringList(textos))
    {
    }
    LinhasRetorno(const LinhasRetorno&) = delete;
    LinhasRetorno& operator=(const LinhasRetorno&) = delete;
    LinhasRetorno(LinhasRetorno&&) = default;
    LinhasRetorno& operator=(LinhasRetorno&&) = default;

    qsizetype size() const { return static_cast<qsizetype>(m_linhas.size()); }
    qsizetype count() const { return size(); }
    bool isEmpty() const { return m_linhas.empty(); }
    LinhaRetorno at(qsizetype i) const
    {
        m_ultima = i;
        return m_linhas[static_cast<std::size_t>(i)];
    }
    LinhaRetorno operator[](qsizetype i) const { return at(i); }
    LinhaRetorno first() const { return m_linhas.front(); }
    LinhaRetorno last() const { return m_linhas.back(); }
    // An empty line past the end, as QStringList::value gives an empty text.
    LinhaRetorno value(qsizetype i) const { return i >= 0 && i < size() ? at(i) : LinhaRetorno(); }
    std::vector<LinhaRetorno>::const_iterator begin() const { return m_linhas.begin(); }
    std::vector<LinhaRetorno>::const_iterator end() const { return m_linhas.end(); }
    // The index of the line a reader took last (-1 before any): a title made next comes from it,
    // which lets whatever checks the titles name the file's line each one was read from.
    qsizetype ultimaLida() const { return m_ultima; }

private:
    mutable qsizetype m_ultima = -1;
    QByteArray m_arquivo;
    QByteArray m_completadas;
    std::vector<LinhaRetorno> m_linhas;
};

} // namespace quorel::bancos

// A view joins texts as its decoded characters ("dd" + "/" + "mm").
template <>
struct QConcatenable<quorel::bancos::LinhaRetorno> {
    using type = quorel::bancos::LinhaRetorno;
    using ConvertTo = QString;
    enum {
        ExactSize = true
    };
    static qsizetype size(const type& a) { return a.size(); }
    static void appendTo(const type& a, QChar*& out)
    {
        a.decodificar(reinterpret_cast<char16_t*>(out));
        out += a.size();
    }
};
