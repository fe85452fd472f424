/*
 * Parses INI lines into an ordered list of sections, each with an ordered list of key and value
 * pairs, and serves reads, writes and deletions by linear search over it. Integers and booleans
 * pass through ReadString and WriteString, so what is held is text throughout. Changes stay in
 * memory until UpdateFile is called, and loading replaces whatever was held before.
 */
#include "fiscal/core/configuracao_ini.h"

#include "base/errors.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

namespace quorel {

namespace {
bool mesmoNome(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}
} // namespace

const TMemIniFile::Secao* TMemIniFile::achar(const QString& secao) const
{
    for (const Secao& s : FSecoes)
        if (mesmoNome(s.nome, secao)) return &s;
    return nullptr;
}

// Appends the section when it is not found, so the reading methods use achar instead. The
// reference points into FSecoes and holds only until that list next changes.
TMemIniFile::Secao& TMemIniFile::obter(const QString& secao)
{
    for (Secao& s : FSecoes)
        if (mesmoNome(s.nome, secao)) return s;
    FSecoes.append(Secao {secao, {}});
    return FSecoes.last();
}

void TMemIniFile::SetStrings(const QStringList& linhas)
{
    FSecoes.clear();
    // obter may append to FSecoes and move its elements, so this pointer is renewed at each
    // header.
    Secao* atual = nullptr;
    for (const QString& bruta : linhas) {
        const QString linha = bruta.trimmed();
        if (linha.isEmpty() || linha.startsWith(u';')) continue;
        if (linha.startsWith(u'[') && linha.endsWith(u']')) {
            // A header repeating an earlier name continues that section: [DFe] and later [dfe]
            // fill one list.
            atual = &obter(linha.mid(1, linha.size() - 2).trimmed());
            continue;
        }
        const qsizetype igual = linha.indexOf(u'=');
        // Drops a line with no '=' (-1) or nothing before it (0), and pairs ahead of the first
        // header, which have no section to go to.
        if (igual <= 0 || atual == nullptr) continue;
        const QString chave = linha.left(igual).trimmed();
        bool existe = false;
        for (const auto& kv : atual->valores)
            if (mesmoNome(kv.first, chave)) existe = true;
        // When a key appears twice, the first one counts.
        if (!existe) atual->valores.append({chave, linha.mid(igual + 1)});
    }
}

QStringList TMemIniFile::GetStrings() const
{
    QStringList r;
    for (const Secao& s : FSecoes) {
        r << u'[' + s.nome + u']';
        for (const auto& kv : s.valores)
            r << kv.first + u'=' + kv.second;
        // The blank line after the last section also makes the joined text end in a line break;
        // SetStrings skips it.
        r << QString();
    }
    return r;
}

void TMemIniFile::LoadFromFile(const QString& caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) {
        FSecoes.clear();
        return;
    }
    // \r\n is tried first, so a Windows line end counts as one break.
    SetStrings(QString::fromUtf8(f.readAll()).split(QRegularExpression(QStringLiteral("\r\n|\n|\r"))));
}

void TMemIniFile::UpdateFile(const QString& caminho) const
{
    const QString destino = caminho.isEmpty() ? FFileName : caminho;
    // QSaveFile replaces the destination only on commit, so a failed write leaves the earlier file
    // in place. commit also fails after a write error, which is why the result of write is not
    // tested.
    QSaveFile f(destino);
    if (!f.open(QIODevice::WriteOnly)) throw Erro(QStringLiteral("Não foi possível gravar o arquivo: ") + destino);
    f.write(GetStrings().join(QStringLiteral("\r\n")).toUtf8());
    if (!f.commit()) throw Erro(QStringLiteral("Não foi possível gravar o arquivo: ") + destino);
}

bool TMemIniFile::SectionExists(const QString& secao) const
{
    return achar(secao) != nullptr;
}

bool TMemIniFile::ValueExists(const QString& secao, const QString& chave) const
{
    if (const Secao* s = achar(secao))
        for (const auto& kv : s->valores)
            if (mesmoNome(kv.first, chave)) return true;
    return false;
}

QStringList TMemIniFile::Sections() const
{
    QStringList r;
    for (const Secao& s : FSecoes)
        r << s.nome;
    return r;
}

QStringList TMemIniFile::ReadSection(const QString& secao) const
{
    QStringList r;
    if (const Secao* s = achar(secao))
        for (const auto& kv : s->valores)
            r << kv.first;
    return r;
}

QString TMemIniFile::ReadString(const QString& secao, const QString& chave, const QString& padrao) const
{
    if (const Secao* s = achar(secao))
        for (const auto& kv : s->valores)
            if (mesmoNome(kv.first, chave)) return kv.second;
    return padrao;
}

void TMemIniFile::WriteString(const QString& secao, const QString& chave, const QString& valor)
{
    Secao& s = obter(secao);
    for (auto& kv : s.valores)
        if (mesmoNome(kv.first, chave)) {
            kv.second = valor;
            return;
        }
    s.valores.append({chave, valor});
}

qint64 TMemIniFile::ReadInteger(const QString& secao, const QString& chave, qint64 padrao) const
{
    bool ok = false;
    // With an empty default, a missing key fails the conversion just as bad text does, and both
    // end in padrao.
    const qint64 v = ReadString(secao, chave, QString()).trimmed().toLongLong(&ok);
    return ok ? v : padrao;
}

void TMemIniFile::WriteInteger(const QString& secao, const QString& chave, qint64 valor)
{
    WriteString(secao, chave, QString::number(valor));
}

bool TMemIniFile::ReadBool(const QString& secao, const QString& chave, bool padrao) const
{
    bool ok = false;
    const qint64 v = ReadString(secao, chave, QString()).trimmed().toLongLong(&ok);
    return ok ? v != 0 : padrao;
}

void TMemIniFile::WriteBool(const QString& secao, const QString& chave, bool valor)
{
    WriteString(secao, chave, valor ? QStringLiteral("1") : QStringLiteral("0"));
}

void TMemIniFile::DeleteKey(const QString& secao, const QString& chave)
{
    // Walks the list directly because obter would create a section that is absent.
    for (Secao& s : FSecoes)
        if (mesmoNome(s.nome, secao))
            s.valores.removeIf([&](const auto& kv) { return mesmoNome(kv.first, chave); });
}

void TMemIniFile::EraseSection(const QString& secao)
{
    FSecoes.removeIf([&](const Secao& s) { return mesmoNome(s.nome, secao); });
}

} // namespace quorel
