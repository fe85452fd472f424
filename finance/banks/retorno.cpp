#include "finance/banks/retorno.h"

#include "base/textcodec.h"

#include <QStringList>

#include <array>
#include <cstring>

namespace quorel::bancos {

namespace {

// The code page's own decoding of every byte, so a view reads what the decoded text would.
std::array<char16_t, 256> caracteresDosBytes()
{
    char bytes[256];
    for (int i = 0; i < 256; ++i)
        bytes[i] = static_cast<char>(i);
    std::array<char16_t, 256> r{};
    deAnsi(bytes, 256, r.data());
    return r;
}

} // namespace

// Filled before any reader runs (a reader runs from main, never from a static initializer).
const std::array<char16_t, 256> kCaractereDoByte = caracteresDosBytes();

namespace {

bool brancoNoRetorno(unsigned char b) { return QChar::isSpace(kCaractereDoByte[b]); }

} // namespace

LinhaRetorno LinhaRetorno::mid(qsizetype inicio, qsizetype n) const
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

LinhaRetorno LinhaRetorno::trimmed() const
{
    qsizetype a = 0, b = m_n;
    while (a < b && brancoNoRetorno(byte(a)))
        ++a;
    while (b > a && brancoNoRetorno(byte(b - 1)))
        --b;
    return {m_p + a, b - a};
}

bool LinhaRetorno::contains(QChar c) const
{
    for (qsizetype i = 0; i < m_n; ++i)
        if (at(i) == c)
            return true;
    return false;
}

void LinhaRetorno::decodificar(char16_t* out) const
{
    for (qsizetype i = 0; i < m_n; ++i)
        out[i] = kCaractereDoByte[byte(i)];
}

QString LinhaRetorno::toString() const
{
    if (m_n == 0)
        return {};
    QString r(m_n, Qt::Uninitialized);
    decodificar(reinterpret_cast<char16_t*>(r.data()));
    return r;
}

bool operator==(LinhaRetorno a, LinhaRetorno b)
{
    if (a.m_n != b.m_n)
        return false;
    // Two bytes the page has no character for both read "?": equal as texts, not as bytes.
    for (qsizetype i = 0; i < a.m_n; ++i)
        if (a.m_p[i] != b.m_p[i] && kCaractereDoByte[a.byte(i)] != kCaractereDoByte[b.byte(i)])
            return false;
    return true;
}

bool operator==(LinhaRetorno a, QStringView b)
{
    if (a.m_n != b.size())
        return false;
    const char16_t* u = b.utf16();
    for (qsizetype i = 0; i < a.m_n; ++i)
        if (kCaractereDoByte[a.byte(i)] != u[i])
            return false;
    return true;
}

bool operator==(LinhaRetorno a, QLatin1StringView b)
{
    if (a.m_n != b.size())
        return false;
    const char* l = b.data();
    for (qsizetype i = 0; i < a.m_n; ++i)
        if (kCaractereDoByte[a.byte(i)] != static_cast<unsigned char>(l[i]))
            return false;
    return true;
}

LinhasRetorno::LinhasRetorno(QByteArray arquivo, const std::vector<Trecho>& trechos, qsizetype largura)
    : m_arquivo(std::move(arquivo))
{
    qsizetype falta = 0;
    for (const Trecho& t : trechos)
        if (t.tamanho < largura)
            falta += largura;
    // Reserved whole first: the views must not move as lines are added.
    m_completadas.reserve(falta);
    m_linhas.reserve(trechos.size());
    const char* dados = m_arquivo.constData();
    for (const Trecho& t : trechos) {
        if (t.tamanho >= largura) {
            m_linhas.emplace_back(dados + t.inicio, t.tamanho);
            continue;
        }
        const qsizetype k = m_completadas.size();
        m_completadas.append(dados + t.inicio, t.tamanho);
        m_completadas.append(largura - t.tamanho, ' ');
        m_linhas.emplace_back(m_completadas.constData() + k, largura);
    }
}

LinhasRetorno::LinhasRetorno(const QStringList& textos)
{
    std::vector<qsizetype> tamanhos;
    for (const QString& t : textos) {
        const QByteArray b = paraAnsi(t);
        m_arquivo.append(b);
        tamanhos.push_back(b.size());
    }
    const char* dados = m_arquivo.constData();
    qsizetype k = 0;
    for (const qsizetype n : tamanhos) {
        m_linhas.emplace_back(dados + k, n);
        k += n;
    }
}

} // namespace quorel::bancos
