#pragma once
// The data a report reads: named datasets (the names the screens register, matched without
// regard to case) holding their rows, and the variables a screen answers by name.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

namespace quorel::relatorio {

class ConjuntoDados {
public:
    ConjuntoDados() = default;
    ConjuntoDados(QString nome, QStringList campos)
        : m_nome(std::move(nome))
        , m_campos(std::move(campos))
    {
    }

    const QString& nome() const { return m_nome; }
    const QStringList& campos() const { return m_campos; }
    int indice(const QString& campo) const; // -1 when absent; case-insensitive
    qsizetype registros() const { return m_linhas.size(); }
    const QVariantList& linha(qsizetype i) const { return m_linhas[i]; }
    QVariant valor(qsizetype linha, const QString& campo) const;

    // A row with one value per field, in field order; missing values are null.
    void adicionar(QVariantList valores);

private:
    QString m_nome;
    QStringList m_campos;
    QList<QVariantList> m_linhas;
};

class Dados {
public:
    void adicionar(ConjuntoDados conjunto);
    const ConjuntoDados* conjunto(const QString& nome) const;
    QStringList nomes() const;

private:
    QHash<QString, ConjuntoDados> m_conjuntos; // key: upper-case name
    QStringList m_ordem;
};

// Answers a variable by name, or nothing when the screen does not know it.
using Variaveis = std::function<std::optional<QString>(const QString& nome)>;

} // namespace quorel::relatorio
