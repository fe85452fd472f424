// The singletons of the shared routines: daily text log, MAX+1 helper, GUIDs; and the dataset
// refresh.
#include "app/data/rotinas.h"

#include "base/errors.h"
#include "base/home.h"
#include "base/textcodec.h"
#include "db/conexao.h"
#include "db/dataset.h"

#include <QDir>
#include <QFile>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QUuid>

namespace quorel::rotinas {

// The instance is built on the first call, which C++ makes safe across threads. All callers share
// it, so its one mutex orders the writes of the whole program.
TLog& TLog::instancia()
{
    static TLog log;
    return log;
}

QString TLog::arquivo(const QDateTime& quando)
{
    // The quoted underscores are copied as they stand: 5 March 2026 gives "05 _ 03 _
    // 2026_LOG.Txt".
    return Home::caminho(QStringLiteral("Log/")) + quando.date().toString(QStringLiteral("dd '_' MM '_' yyyy"))
        + QStringLiteral("_LOG.Txt");
}

void TLog::Logar(const QString& mensagem)
{
    // The clock is read once, so the file's date and the line's time agree even when the call runs
    // across midnight.
    const QDateTime agora = QDateTime::currentDateTime();
    const QString pasta = Home::caminho(QStringLiteral("Log"));
    // Held from here to the return. The file object is declared after the lock and so closes
    // before the lock is released; the next thread appends after a finished line.
    QMutexLocker trava(&m_mutex);
    if (!QDir().mkpath(pasta))
        throw Erro(QStringLiteral("Não foi possível criar a pasta de log %1").arg(pasta));
    QFile f(arquivo(agora));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        throw Erro(QStringLiteral("Não foi possível gravar o log %1: %2").arg(f.fileName(), f.errorString()));
    // A text file of the single-byte code page, lines ended as the counter's Windows tools expect.
    const QByteArray linha = paraAnsi(QStringLiteral("#>_ ") + agora.time().toString(QStringLiteral("hh:mm:ss"))
                                      + u'|' + mensagem + QStringLiteral("\r\n"));
    if (f.write(linha) != linha.size())
        throw Erro(QStringLiteral("Não foi possível gravar o log %1: %2").arg(f.fileName(), f.errorString()));
}

TDB& TDB::instancia()
{
    static TDB db;
    return db;
}

int TDB::GetMaximo(Conexao& conexao, const QString& tabela, const QString& campo, const QString& condicao,
                   const QVariantList& parametros)
{
    if (tabela.trimmed().isEmpty() || campo.trimmed().isEmpty())
        throw Erro(QStringLiteral("Erro com a função Máximo, paramentros informados."));
    // Table and field names become SQL text: only plain identifiers are accepted.
    static const QRegularExpression ident(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*$"));
    // The trimmed names are both checked and used. The condition gets no such check and goes into
    // the SQL as it is.
    if (!ident.match(tabela.trimmed()).hasMatch() || !ident.match(campo.trimmed()).hasMatch())
        throw Erro(QStringLiteral("Erro com a função Máximo, paramentros informados."));
    QString sql = QStringLiteral("SELECT MAX(%1) from %2 ").arg(campo.trimmed(), tabela.trimmed());
    if (!condicao.trimmed().isEmpty())
        sql += QStringLiteral(" WHERE %1 ").arg(condicao);
    try {
        const QVariant v = conexao.valor(sql, parametros);
        // MAX over no rows is NULL, so an empty table, or a condition that matches nothing, starts
        // at 1; a highest value of 41 gives 42.
        if (!v.isValid() || v.isNull())
            return 1;
        return v.toInt() + 1;
    } catch (const ErroBanco& e) {
        throw Erro(QStringLiteral("Erro com a função Máximo, erro na execução :") + QStringLiteral("\r\n") + e.mensagem());
    }
}

TUtil& TUtil::instancia()
{
    static TUtil u;
    return u;
}

QString TUtil::GetGUID()
{
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

void AtualizarTabela(Dataset& ds, const QString& campoChave, const QVariant& valor)
{
    // The key must be read before the dataset closes, since closing loses the current row. With no
    // current row it stays null and no search follows the reopening.
    QVariant chave = valor;
    if (chave.isNull() && ds.ativo() && !ds.vazio() && !ds.eof())
        chave = ds.valor(campoChave);
    ds.fechar();
    ds.abrir();
    if (!chave.isNull())
        ds.localizar(campoChave, chave);
}

} // namespace quorel::rotinas
