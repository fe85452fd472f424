#include "admin/conexao_app.h"

#include "base/errors.h"

#include <QAtomicInt>
#include <QSqlDatabase>
#include <QSqlError>

namespace quorel::admin {

void conectarApp(const ParametrosConexaoApp& p, int segundos)
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QMYSQL")))
        throw Erro(QStringLiteral("O acesso a bancos MySQL não está instalado neste computador "
                                  "(driver QMYSQL do Qt)."));
    static QAtomicInt sequencia;
    const QString nome = QStringLiteral("quorel-app-%1").arg(sequencia.fetchAndAddRelaxed(1));
    QString erro;
    bool aberta = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), nome);
        QString host = p.servidor.trimmed();
        // "host:port"; a name with more than one colon is taken whole (an IPv6 address).
        if (host.count(u':') == 1) {
            bool ok = false;
            const int porta = host.section(u':', 1).toInt(&ok);
            if (ok && porta > 0)
                db.setPort(porta);
            host = host.section(u':', 0, 0);
        }
        db.setHostName(host);
        db.setDatabaseName(p.database);
        db.setUserName(p.usuario);
        db.setPassword(p.senha);
        const QString t = QString::number(qMax(1, segundos));
        db.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1;MYSQL_OPT_READ_TIMEOUT=%1").arg(t));
        aberta = db.open();
        if (!aberta) {
            const QSqlError e = db.lastError();
            erro = e.databaseText().isEmpty() ? e.text() : e.databaseText();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(nome);
    if (!aberta)
        throw Erro(erro.trimmed().isEmpty() ? QStringLiteral("Não foi possível conectar ao banco do aplicativo.")
                                            : erro.trimmed());
}

} // namespace quorel::admin
