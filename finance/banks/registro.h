#pragma once
// Fixed-width records (CNAB 240 and 400) described as tables of fields. One builder writes
// every record of every bank from its table, and the same tables read return lines, so a
// layout is data: position, size, format and the field's name.
//
// A record is always exactly its width: the table must cover every position once (checked
// when the table is built), and a value longer than its field is refused with a message
// naming the field, never cut or let through; only free text (format T: names, addresses,
// messages) is cut to size, as the layouts say. A writer fills fields by name (Registro::set), or
// through the fields it found once in the table (LayoutRegistro::alvo), and montar() gives the
// record; the return readers read the same tables by name, and the tests build their return files
// from them.
#include "base/currency.h"
#include "finance/banks/retorno.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

namespace quorel::bancos {

enum class Formato : unsigned char {
    Literal, // the literal text of the table, character for character
    N, // numeric: right-aligned, "0" on the left
    A, // text: left-aligned, blanks on the right
    T, // free text (names, addresses, messages): like A, but the layout cuts it to size
    R, // text: right-aligned, blanks on the left
    Brancos, // the whole field blank
    Zeros, // the whole field "0"
};

struct Campo {
    int inicio; // first position, 1-based
    int tamanho; // number of positions
    Formato formato;
    const char* nome; // the name a writer sets and a reader asks for; a literal's text
};

// A record most banks write alike (the CNAB 240 segments, headers and trailers and the common
// CNAB 400 records, padrao.h): a bank's record that follows it lists only where it departs.
struct LayoutPadrao {
    int largura;
    std::span<const Campo> campos;
};

class LayoutRegistro {
public:
    LayoutRegistro(const char* nome, int largura, std::initializer_list<Campo> campos);
    // The standard record with a bank's departures: each field of `desvios` takes the places of the
    // standard fields it overlaps, and the rest of the standard stays as it is. The result is checked
    // as any table is (no gap, no overlap), so a departure that leaves part of a standard field
    // uncovered is refused when the layout is built.
    LayoutRegistro(const char* nome, const LayoutPadrao& padrao, std::initializer_list<Campo> desvios);

    const QString& nome() const { return m_nome; }
    int largura() const { return m_largura; }
    const std::vector<Campo>& campos() const { return m_campos; }
    // Index of a named field (not a literal), -1 when absent.
    int indice(const char* nome, std::size_t inicio = 0) const;
    const Campo& campo(const char* nome) const;
    // The field's characters in a line (fewer when the line is short).
    QStringView ler(QStringView linha, const char* nome) const;
    LinhaRetorno ler(LinhaRetorno linha, const char* nome) const;
    // A named field resolved once to its place: a reader that takes the same fields from every
    // line of a return finds each name before the loop, not on every line. Raises for an unknown name.
    struct Lugar {
        qsizetype inicio; // 0-based
        qsizetype tamanho;
        // The field's characters in a line (fewer, or none, when the line is short), as ler() gives them.
        QStringView em(QStringView linha) const
        {
            return linha.size() <= inicio ? QStringView() : linha.mid(inicio, tamanho);
        }
        LinhaRetorno em(LinhaRetorno linha) const
        {
            return linha.size() <= inicio ? LinhaRetorno() : linha.mid(inicio, tamanho);
        }
    };
    Lugar lugar(const char* nome) const;
    QString lerTrim(QStringView linha, const char* nome) const { return ler(linha, nome).trimmed().toString(); }
    QString lerTrim(LinhaRetorno linha, const char* nome) const { return ler(linha, nome).trimmed().toString(); }
    // The record before any field is set: literals in place, "0" in numeric and zero fields,
    // blanks elsewhere (what an unset field writes).
    const QString& modelo() const { return m_modelo; }
    // The same model as the file's bytes, and whether it is ASCII (a record is written as bytes
    // while it is; a literal outside ASCII keeps the record as text, as the file's code page wants).
    const QByteArray& modeloBytes() const { return m_modeloBytes; }
    bool modeloAscii() const { return m_modeloAscii; }
    // The first field at or after index k that a writer sets (not a literal, blank or zero
    // field); the number of fields when none is left.
    std::size_t ajustavel(std::size_t k) const { return m_ajustavel[k]; }
    // Each field's place resolved once, when the table is built: 0-based start, size and format
    // in a few bytes, so a writer's field goes into the line's bytes with no look at the table.
    struct Posicao {
        std::uint16_t inicio;
        std::uint16_t tamanho;
        Formato formato;
    };
    const Posicao& posicao(std::size_t i) const { return m_posicoes[i]; }
    std::size_t quantidade() const { return m_posicoes.size(); }
    // The field's name as the table holds it (a literal of the code, compared by address first).
    const char* nomeDe(std::size_t i) const { return m_campos[i].nome; }
    // A field a writer sets, resolved once per layout to its place in the table: a writer that
    // sets the same fields on every title finds their names once (before its first title) and
    // writes each field through it, with no look at the names. Only for this layout's records.
    struct Alvo {
        std::uint16_t indice;
    };
    // Raises for an unknown name, or one of a literal, blank or zero field (no writer sets those).
    Alvo alvo(const char* nome) const;

private:
    void preparar();
    int procurar(const char* nome, std::size_t inicio) const;

    QString m_nome;
    QString m_modelo;
    QByteArray m_modeloBytes;
    bool m_modeloAscii = true;
    int m_largura;
    std::vector<Campo> m_campos;
    std::vector<Posicao> m_posicoes;
    std::vector<bool> m_unico; // the field's name appears once in the table
    std::vector<std::uint16_t> m_ajustavel; // see ajustavel(), one past the last field included
    // The names writers and readers ask for are literals of their code, each at its own address:
    // the index found for an address is kept (address and index in one word, so threads need no
    // lock), and a remittance's hundreds of thousands of lookups compare one text each instead of
    // scanning the table. A hit is still checked against the name, as an address may be reused.
    mutable std::array<std::atomic<quint64>, 256> m_enderecos {};
};

class Registro {
public:
    explicit Registro(const LayoutRegistro& layout);

    // Unknown names are a programming error and raise at once. Each value is written into the
    // line as it is set (a remittance sets some thirty fields on each of thousands of records:
    // keeping them as texts until the end cost more than the rest of the record); setting a
    // field again writes over it.
    Registro& set(const char* nome, QStringView valor);
    Registro& set(const char* nome, const QString& valor) { return set(nome, QStringView(valor)); }
    Registro& set(const char* nome, qint64 valor);
    Registro& set(const char* nome, int valor) { return set(nome, static_cast<qint64>(valor)); }
    // Latin-1 text, as the writers' literals are.
    Registro& set(const char* nome, const char* valor);
    // The digits of a text alone (a CNPJ or CPF as typed, a postcode), as set(nome, soDigitos(valor))
    // writes them, with no text made for them on the way.
    Registro& setSoDigitos(const char* nome, QStringView valor);

    // The same through a field resolved once (LayoutRegistro::alvo of this record's layout): the
    // value goes into the line's bytes here, with no call and no look at the table, and a value
    // that does not fit is refused as set(nome, ...) refuses it.
    [[gnu::always_inline]] Registro& set(LayoutRegistro::Alvo a, QStringView valor)
    {
        escreverRapido(a.indice, valor.utf16(), valor.size());
        return *this;
    }
    [[gnu::always_inline]] Registro& set(LayoutRegistro::Alvo a, const QString& valor) { return set(a, QStringView(valor)); }
    [[gnu::always_inline]] Registro& set(LayoutRegistro::Alvo a, const char* valor)
    {
        escreverRapido(a.indice, valor, static_cast<qsizetype>(std::char_traits<char>::length(valor)));
        return *this;
    }
    Registro& set(LayoutRegistro::Alvo a, qint64 valor)
    {
        char digitos[kAlgarismos];
        const qsizetype n = algarismos(digitos, valor);
        escreverAlgarismos(a.indice, digitos + kAlgarismos - n, n);
        return *this;
    }
    Registro& set(LayoutRegistro::Alvo a, int valor) { return set(a, static_cast<qint64>(valor)); }
    Registro& setSoDigitos(LayoutRegistro::Alvo a, QStringView valor);
    // The digits of data8Curto / data6Curto (ddmmyyyy, ddmmyy; a null date as the layouts write
    // it) and of centavosCurto (the cents of an amount, halves to even, without a sign), written
    // as those texts would be, with no text made for them: a title writes several of each.
    Registro& setData8(LayoutRegistro::Alvo a, const QDate& d);
    Registro& setData6(LayoutRegistro::Alvo a, const QDate& d);
    Registro& setCentavos(LayoutRegistro::Alvo a, Currency valor);

    // The line; raises quorel::Erro naming the first field (in the table's order) whose value
    // does not fit.
    QString montar() const;
    // The same line, seen in place (valid until the record is changed): a writer that appends it
    // to a file's bytes needs no text of its own. Raises as montar() does.
    QStringView linha() const;
    // Raises as montar() does, writing nothing: a writer checks every record of a title before
    // any goes into the file.
    void conferir() const
    {
        if (!m_recusas.empty())
            recusarPrimeira();
    }
    // The line into a file's bytes with its CR LF, as acrescentarRegistro (banco.h) would put it.
    // Raises as montar() does.
    void acrescentar(QByteArray& arquivo, bool semAcentos) const;
    // A title's records as one item's text, a record a line (what GerarRegistroTransacao240 gives),
    // and into a file's bytes, each with its CR LF, every one checked before any goes in (as the
    // lines were when the item was made as a text). Raise as montar() does.
    static QString juntar(std::span<const Registro* const> registros, QStringView quebra = u"\n");
    static void acrescentar(std::span<const Registro* const> registros, QByteArray& arquivo, bool semAcentos);
    // Every ASCII letter of the line in capitals, other characters as they are: the layouts that
    // write their records in capitals, without a text of the line to change.
    Registro& maiusculas();
    // Back to the layout's model in the same memory, as a fresh Registro of the layout would be:
    // a writer making thousands of records of one layout copies the model, not a new line each.
    Registro& reiniciar();
    // The fields that stay the same through a file (the payee's bank, agency and account, constant
    // codes) are written once a file, not once a title: reiniciarNoArquivo(arquivo) goes back to the
    // line fixar(arquivo) kept for the same file, true when it did (those fields are then written
    // already), and to the layout's model otherwise, false: the writer then sets them and calls
    // fixar(arquivo). A record with a value refused, or turned into text, is not kept (its fields
    // are set again for every title, and refused as before). Arquivo 0 is no file: never kept.
    bool reiniciarNoArquivo(quint64 arquivo);
    Registro& fixar(quint64 arquivo);
    // Every ASCII letter written from now on in capitals, and the model's too (maiusculas() then
    // has nothing left to do): the layouts that write their records in capitals change only what
    // each field writes, not the whole line again once it is made. Kept until the record is gone.
    Registro& sempreMaiusculas();

private:
    // Writers set the fields mostly in the table's order, each name a literal of their code: the
    // next field that takes a value is tried first, by the literal's address (the table's order is
    // the layout's places resolved once); any other name is looked up in the table.
    std::size_t localizar(const char* nome)
    {
        const std::size_t k = m_layout.ajustavel(m_cursor);
        if (k < m_layout.quantidade() && m_layout.nomeDe(k) == nome) [[likely]] {
            m_cursor = k + 1;
            return k;
        }
        return localizarAdiante(k, nome);
    }
    // A writer that skips fields (left as the model or the file's line has them) names one a few
    // places further on: those are tried by address before the table is searched.
    std::size_t localizarAdiante(std::size_t k, const char* nome);
    std::size_t localizarPeloNome(std::size_t k, const char* nome);
    // The common case in one pass, in the writer's own code (a record's fields are dozens a title,
    // each a few bytes: a call for each cost as much as the field): a value that fits, a line still
    // of bytes, no refusal pending; anything else the long way. The digits of a number or a date
    // need no look for characters outside ASCII nor capitals.
    template <typename Char>
    [[gnu::always_inline]] void escreverRapido(std::size_t i, const Char* valor, qsizetype n);
    // The field's place in m_escritos (none past the 64th field: those are always written).
    static std::uint64_t bitDe(std::size_t i) { return i < 64 ? std::uint64_t(1) << i : 0; }
    void escreverAlgarismos(std::size_t i, const char* valor, qsizetype n);
    static constexpr qsizetype kAlgarismos = 24;
    // The decimal digits of v (a '-' first when below zero) at the end of d; their count.
    static qsizetype algarismos(char (&d)[kAlgarismos], qint64 v)
    {
        char* fim = d + kAlgarismos;
        char* p = fim;
        quint64 u = v < 0 ? 0 - static_cast<quint64>(v) : static_cast<quint64>(v);
        do {
            *--p = static_cast<char>('0' + u % 10);
            u /= 10;
        } while (u != 0);
        if (v < 0)
            *--p = '-';
        return fim - p;
    }
    template <typename Char>
    void escreverRecusando(std::size_t i, const Char* valor, qsizetype n);
    template <typename Char>
    void escreverNaLinha(const LayoutRegistro::Posicao& c, const Char* valor, qsizetype n);
    void alargar();
    void maiusculasNaLinha(std::size_t inicio, std::size_t n);
    void recusar(std::size_t i, QString valor);
    [[noreturn]] void recusarPrimeira() const;

    struct Recusa {
        std::size_t campo;
        QString valor;
    };

    const LayoutRegistro& m_layout;
    // The line is kept as the file's bytes while every character written is ASCII (what nearly
    // every record holds): it goes into the file as it is, with no text to narrow. The first
    // character outside ASCII moves it to a text (m_largo), which the file's code page then takes
    // as any text record. A field written again pads the rest of its places itself; one not written
    // since the record was made again from the model (or the file's line, m_escritos) holds its
    // padding there already, and takes only the value's bytes.
    std::vector<char> m_bytes;
    QString m_largo;
    bool m_emLargo = false;
    bool m_lento = false; // m_emLargo, or a refusal pending: a field is written the long way
    mutable QString m_texto; // linha()'s text of the bytes
    std::size_t m_cursor = 0;
    // The fields written since the line was the layout's model (reiniciar) or the file's line
    // (reiniciarNoArquivo, which starts from the fields fixar kept). Any other field still holds
    // the model's blanks or zeros, which is what an empty value (or zero, in a numeric field)
    // writes: such a value is not written again. Most of a title's amounts and dates are none.
    std::uint64_t m_escritos = 0;
    std::uint64_t m_escritosNoArquivo = 0;
    std::vector<Recusa> m_recusas; // values that do not fit, reported by montar()
    bool m_maiusculas = false; // sempreMaiusculas()
    // The model reiniciar() copies: the layout's, or its capitals (sempreMaiusculas()).
    std::vector<char> m_modelo;
    // The file's line (fixar) and the file it was kept for; 0 when none is kept.
    std::vector<char> m_doArquivo;
    quint64 m_arquivo = 0;
};

// The fields of the CNAB 240 segments P and Q that every bank's layout names alike, resolved once
// per layout. A writer's own handles derive from these and resolve beside them only the fields
// its bank names its own way or adds ('l' is the layout they were resolved in):
//     static const struct : AlvosSegmentoP {
//         Alvo carteira = l.alvo("Carteira");
//     } cp{AlvosSegmentoP(LayoutSegmentoP())};
struct AlvosSegmentoP {
    explicit AlvosSegmentoP(const LayoutRegistro& layout);
    const LayoutRegistro& l;
    LayoutRegistro::Alvo sequencia, nossoNumero, numeroDocumento, vencimento, valor, especie, aceite, dataDocumento,
        dataMora, valorMora, dataDesconto, valorDesconto, valorIOF, valorAbatimento, seuNumero;
};
struct AlvosSegmentoQ {
    explicit AlvosSegmentoQ(const LayoutRegistro& layout);
    const LayoutRegistro& l;
    LayoutRegistro::Alvo sequencia, tipoSacado, cnpjcpf, nome, endereco, bairro, cep, cidade, uf, cnpjcpfAvalista,
        nomeAvalista;
};

namespace bytesDoRegistro {

// The value's characters as bytes at q, four at a time; false (with part of them written) at
// the first one outside ASCII. In the writer's own code: a title writes dozens of short values.
[[gnu::always_inline]] inline bool copiarBytes(char* q, const char16_t* src, qsizetype n)
{
    qsizetype k = 0;
    for (; k + 4 <= n; k += 4) {
        quint64 x;
        std::memcpy(&x, src + k, 8);
        if (x & 0xFF80FF80FF80FF80ULL)
            return false;
        const quint32 quatro = static_cast<quint32>((x & 0xFF) | ((x >> 8) & 0xFF00) | ((x >> 16) & 0xFF0000)
                                                    | ((x >> 24) & 0xFF000000));
        std::memcpy(q + k, &quatro, 4);
    }
    for (; k < n; ++k) {
        if (src[k] >= 0x80)
            return false;
        q[k] = static_cast<char>(src[k]);
    }
    return true;
}

// A writer's literals and codes are a few bytes: copied as they are checked, no library call.
inline bool copiarBytes(char* q, const char* src, qsizetype n)
{
    for (qsizetype k = 0; k < n; ++k) {
        if (static_cast<unsigned char>(src[k]) >= 0x80)
            return false;
        q[k] = src[k];
    }
    return true;
}

// n bytes (n at least the word's size) copied a word at a time, the last word overlapping what went
// before: all within the n bytes.
template <typename Palavra>
inline void copiarEmPalavras(char* q, const char* src, qsizetype n)
{
    constexpr qsizetype k = static_cast<qsizetype>(sizeof(Palavra));
    Palavra x;
    for (qsizetype j = 0; j + k <= n; j += k) {
        std::memcpy(&x, src + j, sizeof x);
        std::memcpy(q + j, &x, sizeof x);
    }
    std::memcpy(&x, src + n - k, sizeof x);
    std::memcpy(q + n - k, &x, sizeof x);
}

// Digits (ASCII already): a date, an amount or a sequence number is a few bytes, written on every
// title, in one or two words.
inline void copiarAlgarismos(char* q, const char* src, qsizetype n)
{
    if (n >= 8)
        copiarEmPalavras<quint64>(q, src, n);
    else if (n >= 4)
        copiarEmPalavras<quint32>(q, src, n);
    else
        for (qsizetype j = 0; j < n; ++j)
            q[j] = src[j];
}

// Bytes of one kind in words that may overlap: a field's padding is a few bytes, often fewer than eight.
inline void preencherBytes(char* q, qsizetype k, char ch)
{
    const quint64 oito = quint64(static_cast<unsigned char>(ch)) * 0x0101010101010101ULL;
    if (k >= 8) {
        for (qsizetype j = 0; j + 8 <= k; j += 8)
            std::memcpy(q + j, &oito, 8);
        std::memcpy(q + k - 8, &oito, 8);
    } else if (k >= 4) {
        const quint32 quatro = static_cast<quint32>(oito);
        std::memcpy(q, &quatro, 4);
        std::memcpy(q + k - 4, &quatro, 4);
    } else {
        for (qsizetype j = 0; j < k; ++j)
            q[j] = ch;
    }
}

// Every ASCII letter of the eight bytes at q in capitals. Every byte of a line of bytes is ASCII,
// so adding to a byte never carries into the next: a byte from 'a' to 'z' gets its high bit in
// the mask, and loses 0x20.
inline void maiusculasOito(char* q)
{
    constexpr quint64 uns = 0x0101010101010101ULL;
    quint64 x;
    std::memcpy(&x, q, 8);
    const quint64 minuscula = (x + (0x80 - 'a') * uns) & ~(x + (0x80 - 'z' - 1) * uns) & (0x80 * uns);
    x -= minuscula >> 2;
    std::memcpy(q, &x, 8);
}

} // namespace bytesDoRegistro

template <typename Char>
[[gnu::always_inline]] inline void Registro::escreverRapido(std::size_t i, const Char* src, qsizetype n)
{
    const std::uint64_t bit = bitDe(i);
    // Not written since the line was the model or the file's line: the field holds its padding.
    const bool intacto = (m_escritos & bit) == 0 && bit != 0;
    if (n == 0 && !m_lento && intacto)
        return;
    m_escritos |= bit;
    const LayoutRegistro::Posicao c = m_layout.posicao(i);
    if (n > c.tamanho || m_lento) [[unlikely]] {
        escreverRecusando(i, src, n);
        return;
    }
    char* p = m_bytes.data() + c.inicio;
    const qsizetype resto = c.tamanho - n;
    const bool aDireita = c.formato == Formato::N || c.formato == Formato::R;
    if (!bytesDoRegistro::copiarBytes(aDireita ? p + resto : p, src, n)) [[unlikely]] {
        // A character outside ASCII: the line becomes text, the field written there whole.
        escreverNaLinha(c, src, n);
        return;
    }
    // The value's bytes alone in a field that still holds its padding (most fields of a title, set
    // once each).
    if (!intacto)
        bytesDoRegistro::preencherBytes(aDireita ? p : p + n, resto, c.formato == Formato::N ? '0' : ' ');
    // The value's bytes alone: the padding is blanks or zeros.
    if (m_maiusculas) [[unlikely]] {
        // Most values are a word at most: that word (moved back from the line's end, whose other
        // bytes are in capitals already) here, a longer value the long way.
        const std::size_t inicio = aDireita ? c.inicio + resto : c.inicio;
        if (n <= 8 && m_bytes.size() >= 8)
            bytesDoRegistro::maiusculasOito(m_bytes.data() + std::min(inicio, m_bytes.size() - 8));
        else
            maiusculasNaLinha(inicio, static_cast<std::size_t>(n));
    }
}

} // namespace quorel::bancos
