/*
 * Parses INI text in one pass into a list of entries in file order, plus a hash from folded
 * section and key to a position in that list. Lookups by name go through the hash in achar(),
 * while the listings of sections and keys walk the list. Both are filled together in deBytes().
 */
#include "base/iniliteral.h"

#include "base/textcodec.h"

#include <QFile>
#include <QSet>
#include <QStringDecoder>

namespace quorel {

namespace {
QString decodificarTexto(QByteArray bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    // Stateless makes a sequence cut off at the end of the bytes count as an error, so such text
    // falls to deAnsi() too.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString texto = utf8(bytes);
    if (!utf8.hasError())
        return texto;
    return deAnsi(bytes);
}
} // namespace

IniLiteral IniLiteral::lerArquivo(const QString& caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return deBytes(f.readAll());
}

IniLiteral IniLiteral::deBytes(const QByteArray& bytes)
{
    IniLiteral ini;
    const QString texto = decodificarTexto(bytes);
    QString secao;
    bool temSecao = false;
    for (QStringView linha : QStringView(texto).split(u'\n')) {
        linha = linha.trimmed(); // also drops the '\r' of CR LF files
        if (linha.isEmpty() || linha.front() == u';' || linha.front() == u'#')
            continue;
        if (linha.front() == u'[') {
            const qsizetype fecha = linha.indexOf(u']');
            // A header with no ']' is dropped and the previous section stays in force.
            if (fecha > 0) {
                secao = linha.mid(1, fecha - 1).trimmed().toString();
                temSecao = true;
            }
            continue;
        }
        const qsizetype igual = linha.indexOf(u'=');
        // Drops lines with an empty key ("=x") and keys above the first header.
        if (igual <= 0 || !temSecao)
            continue;
        const QString chave = linha.left(igual).trimmed().toString();
        if (chave.isEmpty() || ini.achar(secao, chave))
            continue;
        // The size before the append is the new entry's position, so this line must come before
        // the next.
        ini.m_indice.insert(indice(secao, chave), ini.m_entradas.size());
        ini.m_entradas.append({secao, chave, linha.mid(igual + 1).trimmed().toString()});
    }
    return ini;
}

QString IniLiteral::indice(const QString& secao, const QString& chave)
{
    // The null character keeps the pairs apart: without it "ab" + "c" and "a" + "bc" would share
    // one entry.
    return secao.toCaseFolded() + QChar(0) + chave.toCaseFolded();
}

const IniLiteral::Entrada* IniLiteral::achar(const QString& secao, const QString& chave) const
{
    const auto it = m_indice.constFind(indice(secao, chave));
    return it == m_indice.constEnd() ? nullptr : &m_entradas[*it];
}

bool IniLiteral::contem(const QString& secao, const QString& chave) const
{
    return achar(secao, chave) != nullptr;
}

QString IniLiteral::valor(const QString& secao, const QString& chave, const QString& padrao) const
{
    const Entrada* e = achar(secao, chave);
    return e ? e->valor : padrao;
}

// Sections come from the entries, so one without keys is not listed; "[Dados]" and later "[DADOS]"
// give just "Dados".
QStringList IniLiteral::secoes() const
{
    QStringList r;
    QSet<QString> vistas;
    for (const Entrada& e : m_entradas) {
        if (!vistas.contains(e.secao.toCaseFolded())) {
            vistas.insert(e.secao.toCaseFolded());
            r.append(e.secao);
        }
    }
    return r;
}

QStringList IniLiteral::chaves(const QString& secao) const
{
    QStringList r;
    for (const Entrada& e : m_entradas) {
        if (e.secao.compare(secao, Qt::CaseInsensitive) == 0)
            r.append(e.chave);
    }
    return r;
}

} // namespace quorel
