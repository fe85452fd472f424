#include "finance/banks/registro.h"

#include "base/errors.h"
#include "finance/banks/banco.h"
#include "finance/banks/util.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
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
    preparar();
}

LayoutRegistro::LayoutRegistro(const char* nome, const LayoutPadrao& padrao, std::initializer_list<Campo> desvios)
    : m_nome(QString::fromUtf8(nome))
    , m_largura(padrao.largura)
    , m_campos(desvios)
{
    const auto sobrepoe = [](const Campo& a, const Campo& b) {
        return a.inicio < b.inicio + b.tamanho && b.inicio < a.inicio + a.tamanho;
    };
    for (const Campo& c : padrao.campos)
        if (std::none_of(desvios.begin(), desvios.end(), [&](const Campo& d) { return sobrepoe(c, d); }))
            m_campos.push_back(c);
    std::stable_sort(m_campos.begin(), m_campos.end(), [](const Campo& a, const Campo& b) { return a.inicio < b.inicio; });
    preparar();
}

void LayoutRegistro::preparar()
{
    const int largura = m_largura;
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
    m_posicoes.reserve(m_campos.size());
    for (const Campo& c : m_campos) {
        if (c.inicio > 0xFFFF || c.tamanho > 0xFFFF)
            throw Erro(QStringLiteral("Layout \"%1\": registro largo demais.").arg(m_nome));
        m_posicoes.push_back({static_cast<std::uint16_t>(c.inicio - 1), static_cast<std::uint16_t>(c.tamanho), c.formato});
    }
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

LayoutRegistro::Alvo LayoutRegistro::alvo(const char* nome) const
{
    const int i = procurar(nome, 0);
    if (i < 0)
        campoInexistente(m_nome, nome);
    return {static_cast<std::uint16_t>(i)};
}

AlvosSegmentoP::AlvosSegmentoP(const LayoutRegistro& layout)
    : l(layout)
    , sequencia(l.alvo("Sequencia"))
    , nossoNumero(l.alvo("NossoNumero"))
    , numeroDocumento(l.alvo("NumeroDocumento"))
    , vencimento(l.alvo("Vencimento"))
    , valor(l.alvo("Valor"))
    , especie(l.alvo("Especie"))
    , aceite(l.alvo("Aceite"))
    , dataDocumento(l.alvo("DataDocumento"))
    , dataMora(l.alvo("DataMora"))
    , valorMora(l.alvo("ValorMora"))
    , dataDesconto(l.alvo("DataDesconto"))
    , valorDesconto(l.alvo("ValorDesconto"))
    , valorIOF(l.alvo("ValorIOF"))
    , valorAbatimento(l.alvo("ValorAbatimento"))
    , seuNumero(l.alvo("SeuNumero"))
{
}

AlvosSegmentoQ::AlvosSegmentoQ(const LayoutRegistro& layout)
    : l(layout)
    , sequencia(l.alvo("Sequencia"))
    , tipoSacado(l.alvo("TipoSacado"))
    , cnpjcpf(l.alvo("CNPJCPFSacado"))
    , nome(l.alvo("NomeSacado"))
    , endereco(l.alvo("Endereco"))
    , bairro(l.alvo("Bairro"))
    , cep(l.alvo("CEP"))
    , cidade(l.alvo("Cidade"))
    , uf(l.alvo("UF"))
    , cnpjcpfAvalista(l.alvo("CNPJCPFAvalista"))
    , nomeAvalista(l.alvo("NomeAvalista"))
{
}

LayoutRegistro::Lugar LayoutRegistro::lugar(const char* nome) const
{
    const Campo& c = campo(nome);
    return {c.inicio - 1, c.tamanho};
}

Registro::Registro(const LayoutRegistro& layout)
    : m_layout(layout)
    , m_bytes(layout.modeloBytes().cbegin(), layout.modeloBytes().cend())
{
    if (!layout.modeloAscii())
        alargar();
}

void Registro::alargar()
{
    // Written so far: ASCII alone, or a model whose literal bytes a text reads as Latin-1.
    m_largo = m_emLargo ? m_largo
                        : (m_layout.modeloAscii() ? QString::fromLatin1(m_bytes.data(), static_cast<qsizetype>(m_bytes.size()))
                                                  : m_layout.modelo());
    m_emLargo = true;
    m_lento = true;
}

std::size_t Registro::localizarAdiante(std::size_t k, const char* nome)
{
    constexpr int kPassosAdiante = 12;
    const std::size_t n = m_layout.quantidade();
    std::size_t j = k;
    for (int passo = 0; passo < kPassosAdiante && j < n; ++passo) {
        j = m_layout.ajustavel(j + 1);
        if (j < n && m_layout.nomeDe(j) == nome) {
            m_cursor = j + 1;
            return j;
        }
    }
    return localizarPeloNome(k, nome);
}

std::size_t Registro::localizarPeloNome(std::size_t k, const char* nome)
{
    // The same name at another address (another unit's copy of the literal), or another field.
    if (k < m_layout.quantidade()) {
        const char* n = m_layout.nomeDe(k);
        if (n[0] == nome[0] && std::strcmp(n, nome) == 0) {
            m_cursor = k + 1;
            return k;
        }
    }
    const int i = m_layout.indice(nome, m_cursor);
    if (i < 0)
        campoInexistente(m_layout.nome(), nome);
    m_cursor = static_cast<std::size_t>(i) + 1;
    return static_cast<std::size_t>(i);
}

void Registro::recusar(std::size_t i, QString valor)
{
    for (Recusa& r : m_recusas)
        if (r.campo == i) {
            r.valor = std::move(valor);
            return;
        }
    m_recusas.push_back({i, std::move(valor)});
    m_lento = true;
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

// The value placed in its field of a line of bytes (or text) and the rest of the field padded
// as its format pads it: what the model holds there, so a field written twice is written whole.
template <typename Out, typename Char>
bool colocar(Out* linha, const LayoutRegistro::Posicao& c, const Char* src, qsizetype n)
{
    Out* p = linha + c.inicio;
    const qsizetype resto = c.tamanho - n;
    const auto copiar = [src, n](Out* q) {
        if constexpr (std::is_same_v<Out, char>) {
            return bytesDoRegistro::copiarBytes(q, src, n);
        } else {
            for (qsizetype k = 0; k < n; ++k)
                q[k] = static_cast<Out>(src[k]);
            return true;
        }
    };
    const auto encher = [](Out* q, qsizetype k, char ch) {
        if constexpr (std::is_same_v<Out, char>) {
            encherBytes(q, k, ch);
        } else {
            for (qsizetype j = 0; j < k; ++j)
                q[j] = static_cast<Out>(ch);
        }
    };
    switch (c.formato) {
    case Formato::N:
        encher(p, resto, '0');
        return copiar(p + resto);
    case Formato::R:
        encher(p, resto, ' ');
        return copiar(p + resto);
    default:
        encher(p + n, resto, ' ');
        return copiar(p);
    }
}

} // namespace

template <typename Char>
void Registro::escreverNaLinha(const LayoutRegistro::Posicao& c, const Char* src, qsizetype n)
{
    if (!m_emLargo) [[likely]] {
        if (colocar(m_bytes.data(), c, src, n)) {
            if (m_maiusculas)
                maiusculasNaLinha(c.inicio, c.tamanho);
            return;
        }
        // What the bytes took of the value is written over by the text below.
        alargar();
    }
    colocar(reinterpret_cast<char16_t*>(m_largo.data()), c, src, n);
}

template <typename Char>
void Registro::escreverRecusando(std::size_t i, const Char* src, qsizetype n)
{
    const LayoutRegistro::Posicao& c = m_layout.posicao(i);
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
    } else {
        std::erase_if(m_recusas, [i](const Recusa& r) { return r.campo == i; });
        m_lento = m_emLargo || !m_recusas.empty();
    }
    escreverNaLinha(c, src, n);
}

template void Registro::escreverRecusando<char16_t>(std::size_t, const char16_t*, qsizetype);
template void Registro::escreverRecusando<char>(std::size_t, const char*, qsizetype);
template void Registro::escreverNaLinha<char16_t>(const LayoutRegistro::Posicao&, const char16_t*, qsizetype);
template void Registro::escreverNaLinha<char>(const LayoutRegistro::Posicao&, const char*, qsizetype);

Registro& Registro::set(const char* nome, QStringView valor)
{
    escreverRapido(localizar(nome), valor.utf16(), valor.size());
    return *this;
}

Registro& Registro::set(const char* nome, const char* valor)
{
    escreverRapido(localizar(nome), valor, static_cast<qsizetype>(std::strlen(valor)));
    return *this;
}

Registro& Registro::setSoDigitos(const char* nome, QStringView valor)
{
    char digitos[64];
    qsizetype n = 0;
    for (const QChar c : valor)
        if (c >= u'0' && c <= u'9') {
            // More digits than any field takes: written (and refused) as the whole text would be.
            if (n == static_cast<qsizetype>(sizeof digitos))
                return set(nome, soDigitos(valor));
            digitos[n++] = static_cast<char>(c.unicode());
        }
    escreverRapido(localizar(nome), digitos, n);
    return *this;
}

Registro& Registro::setSoDigitos(LayoutRegistro::Alvo a, QStringView valor)
{
    char digitos[64];
    qsizetype n = 0;
    for (const QChar c : valor)
        if (c >= u'0' && c <= u'9') {
            if (n == static_cast<qsizetype>(sizeof digitos))
                return set(a, soDigitos(valor));
            digitos[n++] = static_cast<char>(c.unicode());
        }
    escreverAlgarismos(a.indice, digitos, n);
    return *this;
}

void Registro::escreverAlgarismos(std::size_t i, const char* src, qsizetype n)
{
    const LayoutRegistro::Posicao c = m_layout.posicao(i);
    // Zero in a numeric field writes its zeros, as nothing does.
    const std::uint64_t bit = bitDe(i);
    const bool intacto = (m_escritos & bit) == 0 && bit != 0;
    if ((n == 0 || (n == 1 && src[0] == '0' && c.formato == Formato::N)) && !m_lento && intacto)
        return;
    m_escritos |= bit;
    if (n > c.tamanho || m_lento) [[unlikely]] {
        escreverRecusando(i, src, n);
        return;
    }
    char* p = m_bytes.data() + c.inicio;
    const qsizetype resto = c.tamanho - n;
    const bool aDireita = c.formato == Formato::N || c.formato == Formato::R;
    char* q = aDireita ? p + resto : p;
    bytesDoRegistro::copiarAlgarismos(q, src, n);
    if (!intacto)
        bytesDoRegistro::preencherBytes(aDireita ? p : p + n, resto, c.formato == Formato::N ? '0' : ' ');
}

namespace {

// A file writes the same few dates (the issue date, a month or two of due dates) on thousands of
// records: the digits of the last days written are kept, one place for each day of a sixty-four
// day window, as data8Curto makes them.
const char* data8EmBytes(const QDate& d)
{
    struct Guardada {
        qint64 dia = std::numeric_limits<qint64>::min();
        char digitos[8];
    };
    thread_local std::array<Guardada, 64> guardadas;
    // A null date is written as the zero date (whose day number no slot starts with).
    const QDate x = d.isValid() ? d : QDate(1899, 12, 30);
    const qint64 juliano = x.toJulianDay();
    Guardada& g = guardadas[static_cast<std::size_t>(juliano) & 63];
    if (g.dia != juliano) {
        const TextoCurto t = data8Curto(x);
        const QStringView v(t);
        for (int k = 0; k < 8; ++k)
            g.digitos[k] = static_cast<char>(v[k].unicode());
        g.dia = juliano;
    }
    return g.digitos;
}

} // namespace

Registro& Registro::setData8(LayoutRegistro::Alvo a, const QDate& d)
{
    escreverAlgarismos(a.indice, data8EmBytes(d), 8);
    return *this;
}

Registro& Registro::setData6(LayoutRegistro::Alvo a, const QDate& d)
{
    // ddmmyy: the day and month and the last two digits of the year.
    const char* oito = data8EmBytes(d);
    const char seis[6] = {oito[0], oito[1], oito[2], oito[3], oito[6], oito[7]};
    escreverAlgarismos(a.indice, seis, 6);
    return *this;
}

Registro& Registro::setCentavos(LayoutRegistro::Alvo a, Currency valor)
{
    // No amount (most of a title's) in a field still holding its zeros: nothing to write.
    const std::uint64_t bit = bitDe(a.indice);
    if (valor.raw() == 0 && !m_lento && (m_escritos & bit) == 0 && bit != 0
        && m_layout.posicao(a.indice).formato == Formato::N)
        return *this;
    constexpr qint64 kPorCentavo = Currency::Escala / 100;
    // Amounts are mostly whole cents already: nothing to round.
    const qint64 centavos = (valor.raw() % kPorCentavo == 0 ? valor : RoundHalfEven(valor, 2)).raw() / kPorCentavo;
    char digitos[kAlgarismos];
    // Without the sign, as centavosCurto writes it.
    const qsizetype n = algarismos(digitos, centavos < 0 ? -centavos : centavos);
    escreverAlgarismos(a.indice, digitos + kAlgarismos - n, n);
    return *this;
}

Registro& Registro::set(const char* nome, qint64 valor)
{
    // The digits straight into the line, with no text in between.
    char digitos[kAlgarismos];
    const qsizetype n = algarismos(digitos, valor);
    escreverRapido(localizar(nome), digitos + kAlgarismos - n, n);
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
    return m_emLargo ? m_largo : QString::fromLatin1(m_bytes.data(), static_cast<qsizetype>(m_bytes.size()));
}

QStringView Registro::linha() const
{
    conferir();
    if (m_emLargo)
        return m_largo;
    m_texto = QString::fromLatin1(m_bytes.data(), static_cast<qsizetype>(m_bytes.size()));
    return m_texto;
}

void Registro::acrescentar(QByteArray& arquivo, bool semAcentos) const
{
    conferir();
    if (m_emLargo) {
        acrescentarRegistro(arquivo, m_largo, semAcentos);
        return;
    }
    const qsizetype n = static_cast<qsizetype>(m_bytes.size());
    const qsizetype inicio = arquivo.size();
    arquivo.resize(inicio + n + 2);
    char* out = arquivo.data() + inicio;
    std::memcpy(out, m_bytes.data(), static_cast<std::size_t>(n));
    out[n] = '\r';
    out[n + 1] = '\n';
}

QString Registro::juntar(std::span<const Registro* const> registros, QStringView quebra)
{
    QString saida = registros[0]->montar();
    for (std::size_t i = 1; i < registros.size(); ++i)
        saida += quebra + registros[i]->montar();
    return saida;
}

void Registro::acrescentar(std::span<const Registro* const> registros, QByteArray& arquivo, bool semAcentos)
{
    qsizetype bytes = 0;
    bool largo = false;
    for (const Registro* r : registros) {
        r->conferir();
        largo = largo || r->m_emLargo;
        bytes += static_cast<qsizetype>(r->m_bytes.size()) + 2;
    }
    if (largo) {
        for (const Registro* r : registros)
            r->acrescentar(arquivo, semAcentos);
        return;
    }
    // Lines of bytes alone (nearly every title): the file grown once for all of them.
    const qsizetype inicio = arquivo.size();
    arquivo.resize(inicio + bytes);
    char* out = arquivo.data() + inicio;
    for (const Registro* r : registros) {
        const std::size_t n = r->m_bytes.size();
        std::memcpy(out, r->m_bytes.data(), n);
        out[n] = '\r';
        out[n + 1] = '\n';
        out += n + 2;
    }
}

namespace {

// Every ASCII letter of n bytes in capitals. Sixteen bytes at a time (a record is hundreds of
// them, written for every title): each lane from 'a' to 'z' loses 0x20; then eight at a time: every
// byte here is ASCII, so adding to a byte never carries into the next; a byte from 'a' to 'z' gets
// its high bit in the mask, and loses 0x20.
void maiusculasBytes(char* b, std::size_t n)
{
    using Dezesseis = unsigned char __attribute__((vector_size(16)));
    std::size_t k = 0;
    for (; k + 16 <= n; k += 16) {
        Dezesseis x;
        std::memcpy(&x, b + k, 16);
        const Dezesseis minuscula = reinterpret_cast<Dezesseis>((x >= 'a') & (x <= 'z'));
        x -= minuscula & 0x20;
        std::memcpy(b + k, &x, 16);
    }
    for (; k + 8 <= n; k += 8)
        bytesDoRegistro::maiusculasOito(b + k);
    for (; k < n; ++k)
        if (b[k] >= 'a' && b[k] <= 'z')
            b[k] = static_cast<char>(b[k] - ('a' - 'A'));
}

} // namespace

void Registro::maiusculasNaLinha(std::size_t inicio, std::size_t n)
{
    // The whole line is in capitals already but for this field, and every byte of it is ASCII: a
    // word of eight that reaches past the field changes nothing there, so a field is one or two
    // words (the last overlapping), with no byte left over.
    char* b = m_bytes.data();
    const std::size_t largura = m_bytes.size();
    if (largura < 8) {
        maiusculasBytes(b + inicio, n);
        return;
    }
    const auto oito = [b](std::size_t k) { bytesDoRegistro::maiusculasOito(b + k); };
    if (n <= 8) {
        oito(std::min(inicio, largura - 8));
        return;
    }
    const std::size_t fim = inicio + n;
    std::size_t k = inicio;
    for (; k + 8 <= fim; k += 8)
        oito(k);
    if (k < fim)
        oito(fim - 8);
}

Registro& Registro::maiusculas()
{
    if (m_emLargo) {
        m_largo = maiusculasAscii(std::move(m_largo));
        return *this;
    }
    // Written in capitals as it was set.
    if (!m_maiusculas)
        maiusculasBytes(m_bytes.data(), m_bytes.size());
    return *this;
}

Registro& Registro::sempreMaiusculas()
{
    if (m_maiusculas)
        return *this;
    const QByteArray& modelo = m_layout.modeloBytes();
    m_modelo.assign(modelo.cbegin(), modelo.cend());
    maiusculasBytes(m_modelo.data(), m_modelo.size());
    maiusculas();
    m_maiusculas = true;
    // A file's line kept before may hold small letters.
    m_arquivo = 0;
    return *this;
}

Registro& Registro::reiniciar()
{
    std::memcpy(m_bytes.data(), m_maiusculas ? m_modelo.data() : m_layout.modeloBytes().constData(), m_bytes.size());
    m_emLargo = false;
    if (!m_layout.modeloAscii())
        alargar();
    m_cursor = 0;
    m_escritos = 0;
    if (!m_recusas.empty())
        m_recusas.clear();
    m_lento = m_emLargo;
    return *this;
}

bool Registro::reiniciarNoArquivo(quint64 arquivo)
{
    if (arquivo == 0 || arquivo != m_arquivo) {
        reiniciar();
        return false;
    }
    std::memcpy(m_bytes.data(), m_doArquivo.data(), m_bytes.size());
    m_emLargo = false;
    m_cursor = 0;
    m_escritos = m_escritosNoArquivo;
    if (!m_recusas.empty())
        m_recusas.clear();
    m_lento = false;
    return true;
}

Registro& Registro::fixar(quint64 arquivo)
{
    // Only a line of bytes with nothing refused: a refusal must be raised again for every record.
    if (arquivo == 0 || m_emLargo || !m_recusas.empty()) {
        m_arquivo = 0;
        return *this;
    }
    m_doArquivo = m_bytes;
    m_escritosNoArquivo = m_escritos;
    m_arquivo = arquivo;
    return *this;
}

} // namespace quorel::bancos
