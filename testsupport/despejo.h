#pragma once
// Despejo: a model written out as one "path=value" line per member, so that two readings of the
// same document can be compared member by member, lists and nested groups included. A group is
// dumped by a despejar(Despejo&, const Group&) overload found by argument-dependent lookup (each
// test declares those of its model); lists are anything with Count() and operator[]; enums are
// written as their numbers, dates with their kind of time zone, so that nothing a reader sets is hidden.
#include "base/currency.h"
#include "base/errors.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>

#include <type_traits>

namespace quorel::teste {

class Despejo {
public:
    template <typename T>
    void operator()(const char* nome, const T& v)
    {
        const qsizetype antes = m_caminho.size();
        if (!m_caminho.isEmpty()) m_caminho += u'.';
        m_caminho += QLatin1StringView(nome);
        valor(v);
        m_caminho.truncate(antes);
    }

    QString texto() const { return m_linhas.join(u'\n') + u'\n'; }

private:
    template <typename T>
    void valor(const T& v)
    {
        if constexpr (requires { despejar(*this, v); }) {
            despejar(*this, v);
        } else if constexpr (requires { v.Count(); v[0]; }) {
            linha(QString::number(v.Count()));
            const qsizetype antes = m_caminho.size();
            for (qsizetype i = 0; i < v.Count(); ++i) {
                m_caminho += u'[' + QString::number(i) + u']';
                valor(v[i]);
                m_caminho.truncate(antes);
            }
        } else if constexpr (std::is_enum_v<T>) {
            linha(QString::number(static_cast<qint64>(v)));
        } else if constexpr (std::is_same_v<T, bool>) {
            linha(v ? QStringLiteral("verdadeiro") : QStringLiteral("falso"));
        } else if constexpr (std::is_integral_v<T>) {
            linha(QString::number(v));
        } else if constexpr (std::is_floating_point_v<T>) {
            linha(QString::number(v, 'g', 17));
        } else if constexpr (std::is_same_v<T, Currency>) {
            linha(QString::number(v.raw()) + QStringLiteral(" (1/10000)"));
        } else if constexpr (std::is_same_v<T, QString>) {
            QString t = v;
            t.replace(u'\\', QStringLiteral("\\\\")).replace(u'\n', QStringLiteral("\\n")).replace(u'\r', QStringLiteral("\\r"));
            linha(u'"' + t + u'"');
        } else if constexpr (std::is_same_v<T, QDateTime>) {
            linha(v.isNull() ? QStringLiteral("nulo")
                             : v.toString(Qt::ISODateWithMs) + QStringLiteral(" fuso=") + QString::number(int(v.timeSpec()))
                          + QStringLiteral(" offset=") + QString::number(v.offsetFromUtc()));
        } else if constexpr (std::is_same_v<T, QDate>) {
            linha(v.isNull() ? QStringLiteral("nulo") : v.toString(Qt::ISODate));
        } else if constexpr (std::is_same_v<T, QTime>) {
            linha(v.isNull() ? QStringLiteral("nulo") : v.toString(Qt::ISODateWithMs));
        } else {
            static_assert(sizeof(T) == 0, "membro sem forma de despejo");
        }
    }

    void linha(const QString& valor) { m_linhas << m_caminho + u'=' + valor; }

    QString m_caminho;
    QStringList m_linhas;
};

// What a document reader gives, one text after the other into the same model: each reading's
// failure message (empty when none), then the whole model under the name raiz.
template <typename Leitura, typename Modelo>
QString despejoDaLeitura(const QStringList& textos, const char* raiz)
{
    Modelo m;
    Despejo d;
    for (const QString& xml : textos) {
        Leitura r(m);
        r.Leitor.Arquivo = xml;
        QString erro;
        try {
            r.LerXml();
        } catch (const Erro& e) {
            erro = e.mensagem();
        }
        d("erro", erro);
        d(raiz, m);
    }
    return d.texto();
}

} // namespace quorel::teste
