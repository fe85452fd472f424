/*
 * Opens MySQL connections from typed parameters and turns driver failures into Erro. conectarApp
 * is a trial run: it calls abrirConexaoApp under a fresh name, closes the connection, unregisters
 * it and then passes on any error.
 */
#include "admin/conexao_app.h"

#include "base/errors.h"

#include <QAtomicInt>
#include <QSqlDatabase>
#include <QSqlError>

namespace quorel::admin {

QSqlDatabase abrirConexaoApp(const ParametrosConexaoApp& p, const QString& nome, int segundos)
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QMYSQL")))
        throw Erro(QStringLiteral("O acesso a bancos MySQL não está instalado neste computador "
                                  "(driver QMYSQL do Qt)."));
    // The false argument fetches an existing connection without opening it, as its settings are
    // about to change.
    QSqlDatabase db = QSqlDatabase::contains(nome) ? QSqlDatabase::database(nome, false)
                                                   : QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), nome);
    db.close();
    QString host = p.servidor.trimmed();
    // "host:port"; a name with more than one colon is taken whole (an IPv6 address).
    if (host.count(u':') == 1) {
        // "db1:3307" gives host db1 and port 3307.
        bool ok = false;
        const int porta = host.section(u':', 1).toInt(&ok);
        if (ok && porta > 0)
            db.setPort(porta);
        host = host.section(u':', 0, 0);
    } else {
        // -1 selects the driver's default port, clearing one left by an earlier use of this name.
        db.setPort(-1);
    }
    db.setHostName(host);
    db.setDatabaseName(p.database);
    db.setUserName(p.usuario);
    db.setPassword(p.senha);
    const QString t = QString::number(qMax(1, segundos));
    db.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1;MYSQL_OPT_READ_TIMEOUT=%1").arg(t));
    if (!db.open()) {
        const QSqlError e = db.lastError();
        const QString erro = (e.databaseText().isEmpty() ? e.text() : e.databaseText()).trimmed();
        throw Erro(erro.isEmpty() ? QStringLiteral("Não foi possível conectar ao banco do aplicativo.") : erro);
    }
    return db;
}

void conectarApp(const ParametrosConexaoApp& p, int segundos)
{
    // The atomic counter keeps names distinct between threads.
    static QAtomicInt sequencia;
    const QString nome = QStringLiteral("quorel-app-%1").arg(sequencia.fetchAndAddRelaxed(1));
    QString erro;
    try {
        QSqlDatabase db = abrirConexaoApp(p, nome, segundos);
        db.close();
    } catch (const Erro& e) {
        erro = e.mensagem();
    }
    // The QSqlDatabase handle must be gone before its name is removed, so the message is kept and
    // thrown afterwards.
    QSqlDatabase::removeDatabase(nome);
    if (!erro.isEmpty())
        throw Erro(erro);
}

} // namespace quorel::admin
