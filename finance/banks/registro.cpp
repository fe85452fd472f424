#include "finance/banks/registro.h"

#include "base/errors.h"

#include <algorithm>
#include <cstring>

namespace quorel::bancos {

namespace {

QString posicoes(const Campo& c)
{
    return QStringLiteral("%1-%2")
        .arg(c.inicio, 3, 10, QLatin1Char('0'))
        .arg(c.inicio + c.tamanho - 1, 3, 10, QLatin1Char('0'));
}

} // namespace

LayoutRegistro::LayoutRegistro(const char* nome, int largura, std::initializer_list<Campo> campos)
    : m_nome(QString::fromUtf8(nome)), m_largura(largura), m_campos(campos)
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
}

int LayoutRegistro::indice(const char* nome, std::size_t inicio) const
{
    const std::size_t n = m_campos.size();
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t i = (inicio + k) % n;
        const Campo& c = m_campos[i];
        if (c.formato != Formato::Literal && c.formato != Formato::Brancos && c.formato != Formato::Zeros
            && (c.nome == nome || std::strcmp(c.nome, nome) == 0))
            return static_cast<int>(i);
    }
    return -1;
}

const Campo& LayoutRegistro::campo(const char* nome) const
{
    const int i = indice(nome);
    if (i < 0)
        throw Erro(QStringLiteral("Layout \"%1\": campo \"%2\" inexistente.").arg(m_nome, QString::fromUtf8(nome)));
    return m_campos[static_cast<std::size_t>(i)];
}

QStringView LayoutRegistro::ler(QStringView linha, const char* nome) const
{
    const Campo& c = campo(nome);
    if (linha.size() < c.inicio)
        return {};
    return linha.mid(c.inicio - 1, c.tamanho);
}

Registro::Registro(const LayoutRegistro& layout) : m_layout(layout), m_valores(layout.campos().size()) {}

Registro& Registro::set(const char* nome, const QString& valor)
{
    const int i = m_layout.indice(nome, m_cursor);
    if (i < 0)
        throw Erro(QStringLiteral("Layout \"%1\": campo \"%2\" inexistente.")
                       .arg(m_layout.nome(), QString::fromUtf8(nome)));
    m_valores[static_cast<std::size_t>(i)] = valor;
    m_cursor = static_cast<std::size_t>(i) + 1;
    return *this;
}

QString Registro::montar() const
{
    // One allocation: the line is sized once and every field is written in place.
    QString linha(m_layout.largura(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(linha.data());
    const auto& campos = m_layout.campos();
    for (std::size_t i = 0; i < campos.size(); ++i) {
        const Campo& c = campos[i];
        char16_t* p = out + (c.inicio - 1);
        switch (c.formato) {
        case Formato::Literal:
            for (int k = 0; k < c.tamanho; ++k)
                p[k] = static_cast<unsigned char>(c.nome[k]);
            continue;
        case Formato::Brancos:
            std::fill(p, p + c.tamanho, u' ');
            continue;
        case Formato::Zeros:
            std::fill(p, p + c.tamanho, u'0');
            continue;
        default:
            break;
        }
        const QString& v = m_valores[i];
        qsizetype n = v.size();
        if (c.formato == Formato::T) {
            n = std::min<qsizetype>(n, c.tamanho);
        } else if (n > c.tamanho) {
            throw Erro(QStringLiteral("Registro \"%1\", campo \"%2\" (posições %3): o valor \"%4\" tem %5 "
                                      "caracteres e o campo só comporta %6.")
                           .arg(m_layout.nome(), QString::fromUtf8(c.nome), posicoes(c), v)
                           .arg(v.size())
                           .arg(c.tamanho));
        }
        const char16_t* src = reinterpret_cast<const char16_t*>(v.constData());
        const qsizetype falta = c.tamanho - n;
        switch (c.formato) {
        case Formato::N:
            std::fill(p, p + falta, u'0');
            std::copy(src, src + n, p + falta);
            break;
        case Formato::R:
            std::fill(p, p + falta, u' ');
            std::copy(src, src + n, p + falta);
            break;
        default:
            std::copy(src, src + n, p);
            std::fill(p + n, p + c.tamanho, u' ');
            break;
        }
    }
    return linha;
}

} // namespace quorel::bancos
