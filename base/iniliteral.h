#pragma once
// INI files read the way the shop's own tools write them: plain text, one "key=value" per line
// under "[section]" headers. A value is the text after the first '=' of its line, trimmed, and
// nothing else: backslashes, commas, semicolons, quotes and a leading '@' are kept as written
// (a Windows path such as C:\Quorel\Dados\DADOS.FDB must arrive whole). Section and key names
// compare without case; when a key appears twice in a section the first one counts; lines that
// start with ';' or '#' are comments; lines without '=' outside a header are ignored.
//
// The bytes are UTF-8 when they decode as such (a BOM is dropped), else Windows-1252, the code
// page those files are saved in on the shop's Windows machines.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace quorel {

class IniLiteral {
public:
    IniLiteral() = default;
    // A missing or unreadable file reads as an empty one; the caller checks existence first
    // when the message differs.
    static IniLiteral lerArquivo(const QString& caminho);
    static IniLiteral deBytes(const QByteArray& bytes);

    bool contem(const QString& secao, const QString& chave) const;
    QString valor(const QString& secao, const QString& chave, const QString& padrao = {}) const;
    QStringList secoes() const;
    QStringList chaves(const QString& secao) const;

private:
    struct Entrada {
        QString secao;
        QString chave;
        QString valor;
    };
    static QString indice(const QString& secao, const QString& chave);
    const Entrada* achar(const QString& secao, const QString& chave) const;
    QList<Entrada> m_entradas;
    QHash<QString, qsizetype> m_indice;
};

} // namespace quorel
