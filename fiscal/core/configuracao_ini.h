#pragma once
// TMemIniFile: an INI file held in memory (sections in brackets, key=value lines, ';' comments),
// read and written by the fiscal settings and used as the service table. Section and key names
// compare without case and keep their first spelling; the order of sections and keys is kept,
// so a file written back lists them as they were read or added.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace quorel {

class TMemIniFile {
public:
    TMemIniFile() = default;
    explicit TMemIniFile(QString nomeArquivo)
        : FFileName(std::move(nomeArquivo))
    {
    }

    const QString& FileName() const { return FFileName; }

    // Replaces the whole content with these lines.
    void SetStrings(const QStringList& linhas);
    QStringList GetStrings() const;
    void Clear() { FSecoes.clear(); }

    // Text of a file in UTF-8 (what UpdateFile writes); a missing file leaves the content empty.
    void LoadFromFile(const QString& caminho);
    // Writes the content to FileName (or caminho). Throws quorel::Erro when it cannot.
    void UpdateFile(const QString& caminho = {}) const;

    bool SectionExists(const QString& secao) const;
    bool ValueExists(const QString& secao, const QString& chave) const;
    QStringList Sections() const;
    QStringList ReadSection(const QString& secao) const; // key names

    QString ReadString(const QString& secao, const QString& chave, const QString& padrao) const;
    void WriteString(const QString& secao, const QString& chave, const QString& valor);
    // A value that is not an integer gives the default.
    qint64 ReadInteger(const QString& secao, const QString& chave, qint64 padrao) const;
    void WriteInteger(const QString& secao, const QString& chave, qint64 valor);
    // "0" is false, any other integer true; other text gives the default. Written as "1" or "0".
    bool ReadBool(const QString& secao, const QString& chave, bool padrao) const;
    void WriteBool(const QString& secao, const QString& chave, bool valor);
    void DeleteKey(const QString& secao, const QString& chave);
    void EraseSection(const QString& secao);

private:
    struct Secao {
        QString nome;
        QList<QPair<QString, QString>> valores;
    };
    const Secao* achar(const QString& secao) const;
    Secao& obter(const QString& secao);

    QString FFileName;
    QList<Secao> FSecoes;
};

} // namespace quorel
