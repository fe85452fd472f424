#include "finance/banks/registro.h"

#include "base/errors.h"
#include "finance/banks/banco.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace quorel::bancos {

namespace {

QString posicoes(const Campo& c)
{
    return QStringLiteral("%1-%2")
        .arg(c.inicio, 3, 10, QLatin1Char('0'))
        .arg(c.inicio + c.tamanho - 1, 3, 10, QLatin1Char('0'));
}

// Unknown names are a programming error.
[[noreturn]] void campoInexistente(const QString& layout, const char* nome)
{
    throw Erro(QStringLiteral("Layout \"%1\": campo \"%2\" inexistente.").arg(layout, QString::fromUtf8(nome)));
}

} // namespace

LayoutRegistro::LayoutRegistro(const char* nome, int largura, std::initializer_list<Campo> campos)
    : m_nome(QString::fromUtf8(nome))
    , m_largura(largura)
    , m_campos(campos)
{
    // A table that leaves a gap or overlaps would write lines of the wrong width: refuse it
    // when the layout is built, so a faulty table never reaches a file.
    int proxima = 1;
    for (const Campo& c : m_campos) {
        if (c.inicio != proxima || c.tamanho <= 0)
            throw Erro(QStringLiteral("Layout \"%1\": o campo \"%2\" começa na posição %3, esperada %4.")
                           .arg(m_nome, QString::fromUtf8(c.nome))
                           .arg(c.inicio)
                           .arg(proxima));
        if (c.formato == Formato::Literal && static_cast<int>(std::strlen(c.nome)) != c.tamanho)
            throw Erro(QStringLiteral("Layout \"%1\": o literal \"%2\" não tem %3 posições.")
                           .arg(m_nome, QString::fromUtf8(c.nome))
                           .arg(c.tamanho));
        proxima += c.tamanho;
    }
    if (proxima != largura + 1)
        throw Erro(QStringLiteral("Layout \"%1\": os campos cobrem %2 posições, o registro tem %3.")
                       .arg(m_nome)
                       .arg(proxima - 1)
                       .arg(largura));
    m_unico.assign(m_campos.size(), true);
    for (std::size_t i = 0; i < m_campos.size(); ++i)
        for (std::size_t j = i + 1; j < m_campos.size(); ++j)
            if (std::strcmp(m_campos[i].nome, m_campos[j].nome) == 0)
                m_unico[i] = m_unico[j] = false;
    if (m_campos.size() >= 0xFFFF)
        throw Erro(QStringLiteral("Layout \"%1\": campos demais.").arg(m_nome));
    m_ajustavel.assign(m_campos.size() + 1, static_cast<std::uint16_t>(m_campos.size()));
    for (std::size_t k = m_campos.size(); k-- > 0;) {
        const Formato f = m_campos[k].formato;
        m_ajustavel[k] = (f == Formato::Literal || f == Formato::Brancos || f == Formato::Zeros) ? m_ajustavel[k + 1]
                                                                                                 : static_cast<std::uint16_t>(k);
    }
    m_modeloBytes = QByteArray(largura, ' ');
    for (const Campo& c : m_campos) {
        char* p = m_modeloBytes.data() + (c.inicio - 1);
        if (c.formato == Formato::Literal) {
            for (int k = 0; k < c.tamanho; ++k) {
                p[k] = c.nome[k];
                if (static_cast<unsigned char>(c.nome[k]) >= 0x80)
                    m_modeloAscii = false;
            }
        } else if (c.formato == Formato::N || c.formato == Formato::Zeros) {
            std::fill(p, p + c.tamanho, '0');
        }
    }
    m_modelo = QString(largura, u' ');
    char16_t* out = reinterpret_cast<char16_t*>(m_modelo.data());
    for (const Campo& c : m_campos) {
        char16_t* p = out + (c.inicio - 1);
        if (c.formato == Formato::Literal)
            for (int k = 0; k < c.tamanho; ++k)
                p[k] = static_cast<unsigned char>(c.nome[k]);
        else if (c.formato == Formato::N || c.formato == Formato::Zeros)
            std::fill(p, p + c.tamanho, u'0');
    }
}

int LayoutRegistro::procurar(const char* nome, std::size_t inicio) const
{
    const std::size_t n = m_campos.size();
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t i = (inicio + k) % n;
        const Campo& c = m_campos[i];
        if (c.formato != Formato::Literal && c.formato != Formato::Brancos && c.formato != Formato::Zeros
            && (c.nome == nome || (c.nome[0] == nome[0] && std::strcmp(c.nome, nome) == 0)))
            return static_cast<int>(i);
    }
    return -1;
}

int LayoutRegistro::indice(const char* nome, std::size_t inicio) const
{
    constexpr int kSondagens = 8;
    const quint64 endereco = reinterpret_cast<quintptr>(nome);
    const bool cabe = endereco < (quint64(1) << 48);
    const std::size_t base = static_cast<std::size_t>((endereco * 0x9E3779B97F4A7C15ULL) >> 56);
    if (cabe) {
        for (int k = 0; k < kSondagens; ++k) {
            const quint64 v = m_enderecos[(base + k) % m_enderecos.size()].load(std::memory_order_relaxed);
            if (v == 0)
                break;
            if ((v >> 16) == endereco) {
                const std::size_t i = v & 0xFFFF;
                // The linker keeps one copy of equal literals: the same address is the same name.
                if (m_campos[i].nome == nome || std::strcmp(m_campos[i].nome, nome) == 0)
                    return static_cast<int>(i);
                break;
            }
        }
    }
    const int i = procurar(nome, inicio);
    // Only a name the table holds once: a repeated one is found from the writer's position.
    if (i >= 0 && cabe && m_unico[static_cast<std::size_t>(i)]) {
        const quint64 v = (endereco << 16) | static_cast<quint64>(i);
        for (int k = 0; k < kSondagens; ++k) {
            std::atomic<quint64>& slot = m_enderecos[(base + k) % m_enderecos.size()];
            quint64 atual = slot.load(std::memory_order_relaxed);
            if (atual == 0 && slot.compare_exchange_strong(atual, v, std::memory_order_relaxed))
                break;
            if ((atual >> 16) == endereco) {
                slot.store(v, std::memory_order_relaxed); // the address now holds another name
                break;
            }
        }
    }
    return i;
}

const Campo& LayoutRegistro::campo(const char* nome) const
{
    const int i = indice(nome);
    if (i < 0)
        campoInexistente(m_nome, nome);
    return m_campos[static_cast<std::size_t>(i)];
}

QStringView LayoutRegistro::ler(QStringView linha, const char* nome) const
{
    // The table's own lookup, without a call through campo(): a return reads some twenty fields
    // of every title.
    const int i = indice(nome);
    if (i < 0)
        campoInexistente(m_nome, nome);
    const Campo& c = m_campos[static_cast<std::size_t>(i)];
    if (linha.size() < c.inicio)
        return {};
    return linha.mid(c.inicio - 1, c.tamanho);
}

LinhaRetorno LayoutRegistro::ler(LinhaRetorno linha, const char* nome) const
{
    const Campo& c = campo(nome);
    if (linha.size() < c.inicio)
        return {};
    return linha.mid(c.inicio - 1, c.tamanho);
}

LayoutRegistro::Lugar LayoutRegistro::lugar(const char* nome) const
{
    const Campo& c = campo(nome);
    return {c.inicio - 1, c.tamanho};
}

Registro::Registro(const LayoutRegistro& layout)
    : m_layout(layout)
    , m_bytes(layout.modeloBytes())
    , m_escritos((layout.campos().size() + 63) / 64, 0)
{
    m_bytes.detach();
    if (!layout.modeloAscii())
        alargar();
}

void Registro::alargar()
{
    // Written so far: ASCII alone, or a model whose literal bytes a text reads as Latin-1.
    m_largo = m_emLargo ? m_largo : (m_layout.modeloAscii() ? QString::fromLatin1(m_bytes) : m_layout.modelo());
    m_emLargo = true;
}

namespace {

// The rest of Registro::localizar, out of line so that the common case (the literal of the
// table's next field) runs without a frame: the same name at another address, or another field.
[[gnu::noinline]] std::size_t localizarPeloNome(const LayoutRegistro& layout, std::size_t& cursor, std::size_t k,
                                                const char* nome)
{
    const std::vector<Campo>& campos = layout.campos();
    if (k < campos.size() && campos[k].nome[0] == nome[0] && std::strcmp(campos[k].nome, nome) == 0) {
        cursor = k + 1;
        return k;
    }
    const int i = layout.indice(nome, cursor);
    if (i < 0)
        campoInexistente(layout.nome(), nome);
    cursor = static_cast<std::size_t>(i) + 1;
    return static_cast<std::size_t>(i);
}

} // namespace

std::size_t Registro::localizar(const char* nome)
{
    // Writers set the fields mostly in the table's order: the next field that takes a value is
    // tried first (the name the table searched from the cursor would find there too).
    const std::vector<Campo>& campos = m_layout.campos();
    const std::size_t k = m_layout.ajustavel(m_cursor);
    if (k < campos.size() && campos[k].nome == nome) {
        m_cursor = k + 1;
        return k;
    }
    return localizarPeloNome(m_layout, m_cursor, k, nome);
}

void Registro::recusar(std::size_t i, QString valor)
{
    for (Recusa& r : m_recusas)
        if (r.campo == i) {
            r.valor = std::move(valor);
            return;
        }
    m_recusas.push_back({i, std::move(valor)});
}

template <typename Char>
void Registro::escrever(std::size_t i, const Char* src, qsizetype n)
{
    const Campo& c = m_layout.campos()[i];
    if (n > c.tamanho) {
        if (c.formato != Formato::T) {
            // Written as the unset field would be, and refused when the line is asked for.
            if constexpr (std::is_same_v<Char, char>)
                recusar(i, QString::fromLatin1(src, n));
            else
                recusar(i, QString(reinterpret_cast<const QChar*>(src), n));
            n = 0;
        } else {
            n = c.tamanho;
        }
    } else if (!m_recusas.empty()) {
        std::erase_if(m_recusas, [i](const Recusa& r) { return r.campo == i; });
    }
    quint64& palavra = m_escritos[i / 64];
    const quint64 bit = quint64(1) << (i % 64);
    // An untouched field holds what its filling would write.
    const bool limpo = !(palavra & bit);
    palavra |= bit;
    if (!m_emLargo) {
        if (escreverBytes(m_bytes.data(), c, src, n, limpo))
            return;
        // What the bytes took of the value is written over by the text below.
        alargar();
    }
    escreverEm(reinterpret_cast<char16_t*>(m_largo.data()), c, src, n, limpo);
}

namespace {

// Fields are a few bytes wide: eight at a time, no library call for each.
inline void encherBytes(char* q, qsizetype k, char ch)
{
    const quint64 oito = quint64(static_cast<unsigned char>(ch)) * 0x0101010101010101ULL;
    qsizetype j = 0;
    for (; j + 8 <= k; j += 8)
        std::memcpy(q + j, &oito, 8);
    for (; j < k; ++j)
        q[j] = ch;
}

// The value's characters as bytes at q, four at a time; false (with part of them written) at
// the first one outside ASCII.
inline bool copiarBytes(char* q, const char16_t* src, qsizetype n)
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

inline bool copiarBytes(char* q, const char* src, qsizetype n)
{
    for (qsizetype k = 0; k < n; ++k)
        if (static_cast<unsigned char>(src[k]) >= 0x80)
            return false;
    std::memcpy(q, src, static_cast<std::size_t>(n));
    return true;
}

} // namespace

template <typename Char>
bool Registro::escreverBytes(char* linha, const Campo& c, const Char* src, qsizetype n, bool limpo)
{
    char* p = linha + (c.inicio - 1);
    const qsizetype falta = limpo ? 0 : c.tamanho - n;
    const qsizetype recuo = c.tamanho - n;
    switch (c.formato) {
    case Formato::N:
        if (!copiarBytes(p + recuo, src, n))
            return false;
        encherBytes(p, falta, '0');
        return true;
    case Formato::R:
        if (!copiarBytes(p + recuo, src, n))
            return false;
        encherBytes(p, falta, ' ');
        return true;
    default:
        if (!copiarBytes(p, src, n))
            return false;
        encherBytes(p + n, falta, ' ');
        return true;
    }
}

template <typename Out, typename Char>
void Registro::escreverEm(Out* linha, const Campo& c, const Char* src, qsizetype n, bool limpo)
{
    Out* p = linha + (c.inicio - 1);
    const qsizetype falta = limpo ? 0 : c.tamanho - n;
    const qsizetype recuo = c.tamanho - n;
    // Fields are a few characters wide: plain loops, not a library call for each copy and fill.
    const auto copiar = [src, n](Out* q) {
        qsizetype k = 0;
        if constexpr (std::is_same_v<Char, Out>) {
            for (; k + 4 <= n; k += 4)
                std::memcpy(q + k, src + k, 4 * sizeof(Out));
        }
        for (; k < n; ++k)
            q[k] = static_cast<Out>(src[k]);
    };
    const auto encher = [](Out* q, qsizetype k, Out ch) {
        for (qsizetype j = 0; j < k; ++j)
            q[j] = ch;
    };
    switch (c.formato) {
    case Formato::N:
        encher(p, falta, Out('0'));
        copiar(p + recuo);
        break;
    case Formato::R:
        encher(p, falta, Out(' '));
        copiar(p + recuo);
        break;
    default:
        copiar(p);
        encher(p + n, falta, Out(' '));
        break;
    }
}

Registro& Registro::set(const char* nome, QStringView valor)
{
    escrever(localizar(nome), valor.utf16(), valor.size());
    return *this;
}

Registro& Registro::set(const char* nome, const char* valor)
{
    escrever(localizar(nome), valor, static_cast<qsizetype>(std::strlen(valor)));
    return *this;
}

Registro& Registro::set(const char* nome, qint64 valor)
{
    // The digits straight into the line, with no text in between.
    char digitos[24];
    char* fim = digitos + sizeof digitos;
    char* p = fim;
    const bool negativo = valor < 0;
    quint64 v = negativo ? 0 - static_cast<quint64>(valor) : static_cast<quint64>(valor);
    do {
        *--p = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    if (negativo)
        *--p = '-';
    escrever(localizar(nome), p, fim - p);
    return *this;
}

void Registro::recusarPrimeira() const
{
    const Recusa& r = *std::min_element(m_recusas.begin(), m_recusas.end(),
                                        [](const Recusa& a, const Recusa& b) { return a.campo < b.campo; });
    const Campo& c = m_layout.campos()[r.campo];
    throw Erro(QStringLiteral("Registro \"%1\", campo \"%2\" (posições %3): o valor \"%4\" tem %5 "
                              "caracteres e o campo só comporta %6.")
                   .arg(m_layout.nome(), QString::fromUtf8(c.nome), posicoes(c), r.valor)
                   .arg(r.valor.size())
                   .arg(c.tamanho));
}

QString Registro::montar() const
{
    conferir();
    return m_emLargo ? m_largo : QString::fromLatin1(m_bytes);
}

QStringView Registro::linha() const
{
    conferir();
    if (m_emLargo)
        return m_largo;
    m_texto = QString::fromLatin1(m_bytes);
    return m_texto;
}

void Registro::acrescentar(QByteArray& arquivo, bool semAcentos) const
{
    conferir();
    if (m_emLargo) {
        acrescentarRegistro(arquivo, m_largo, semAcentos);
        return;
    }
    const qsizetype n = m_bytes.size();
    const qsizetype inicio = arquivo.size();
    arquivo.resize(inicio + n + 2);
    char* out = arquivo.data() + inicio;
    std::memcpy(out, m_bytes.constData(), static_cast<std::size_t>(n));
    out[n] = '\r';
    out[n + 1] = '\n';
}

Registro& Registro::reiniciar()
{
    const QByteArray& modelo = m_layout.modeloBytes();
    // data() copies only when the line is still held elsewhere.
    std::memcpy(m_bytes.data(), modelo.constData(), static_cast<std::size_t>(modelo.size()));
    m_emLargo = false;
    if (!m_layout.modeloAscii())
        alargar();
    m_cursor = 0;
    m_recusas.clear();
    std::fill(m_escritos.begin(), m_escritos.end(), 0);
    return *this;
}

} // namespace quorel::bancos
