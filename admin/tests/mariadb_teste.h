#pragma once
// A private MariaDB server for a test, from Debian's mariadb-server-core: a data folder of its
// own, loopback TCP on a free port and a socket in the same folder, one database and one user
// with a password. Stopped (by its own process) with the object. Skipped where the packages
// (mariadb-server-core, mariadb-client-core) are not installed.
#include "testsupport/espera.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>

#include <unistd.h>

namespace quorel::teste {

class MariaDBTeste {
public:
    static QString servidor() { return QStringLiteral("/usr/sbin/mariadbd"); }
    static QString instalador() { return QStringLiteral("/usr/bin/mariadb-install-db"); }
    // mariadb-install-db also needs my_print_defaults (mariadb-client-core).
    static bool disponivel()
    {
        return QFileInfo(servidor()).isExecutable() && QFileInfo(instalador()).isExecutable()
            && QFileInfo(QStringLiteral("/usr/bin/my_print_defaults")).isExecutable();
    }

    ~MariaDBTeste()
    {
        if (m_processo.state() != QProcess::NotRunning) {
            m_processo.terminate();
            if (!m_processo.waitForFinished(20000))
                m_processo.kill();
            m_processo.waitForFinished(5000);
        }
    }

    int porta() const { return m_porta; }

    // Creates the data folder, starts the server and creates `database` with `usuario` allowed
    // from the loopback address. False with the reason in *erro.
    bool iniciar(const QString& database, const QString& usuario, const QString& senha, QString* erro)
    {
        const QString dados = m_pasta.filePath(QStringLiteral("dados"));
        const QString soquete = m_pasta.filePath(QStringLiteral("mariadb.sock"));
        // Temporary tables in a folder of this server's own: the shared /tmp saw another
        // process's clean-up remove them while the data folder was being built.
        const QString temporarios = m_pasta.filePath(QStringLiteral("tmp"));
        QDir().mkpath(temporarios);
        QStringList comum {QStringLiteral("--no-defaults"), QStringLiteral("--tmpdir=") + temporarios};
        if (::geteuid() == 0)
            comum << QStringLiteral("--user=root");
        QProcess instalar;
        instalar.start(instalador(), QStringList(comum) << QStringLiteral("--datadir=") + dados << QStringLiteral("--auth-root-authentication-method=normal") << QStringLiteral("--skip-test-db"));
        if (!instalar.waitForFinished(120000) || instalar.exitCode() != 0) {
            *erro = QStringLiteral("mariadb-install-db: ") + QString::fromLocal8Bit(instalar.readAllStandardError());
            return false;
        }
        QTcpServer livre;
        livre.listen(QHostAddress::LocalHost, 0);
        m_porta = livre.serverPort();
        livre.close();
        m_processo.setProcessChannelMode(QProcess::MergedChannels);
        m_processo.start(servidor(), QStringList(comum) << QStringLiteral("--datadir=") + dados << QStringLiteral("--socket=") + soquete << QStringLiteral("--port=%1").arg(m_porta) << QStringLiteral("--bind-address=127.0.0.1") << QStringLiteral("--skip-name-resolve") << QStringLiteral("--pid-file=") + m_pasta.filePath(QStringLiteral("pid")));
        if (!m_processo.waitForStarted(10000)) {
            *erro = QStringLiteral("mariadbd não iniciou");
            return false;
        }
        // The administrator through the socket, until the server answers.
        const QString nome = QStringLiteral("mariadb-teste-admin");
        bool pronto = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), nome);
            db.setUserName(QStringLiteral("root"));
            db.setConnectOptions(QStringLiteral("UNIX_SOCKET=") + soquete);
            // The server answers on its socket once it is up; a server that stopped ends the wait.
            esperarAte([&] {
                pronto = db.open();
                return pronto || m_processo.state() != QProcess::Running;
            });
            if (pronto) {
                QSqlQuery q(db);
                for (const QString& s : {QStringLiteral("CREATE DATABASE %1").arg(database),
                                         QStringLiteral("CREATE USER '%1'@'127.0.0.1' IDENTIFIED BY '%2'").arg(usuario, senha),
                                         QStringLiteral("GRANT ALL ON %1.* TO '%2'@'127.0.0.1'").arg(database, usuario)})
                    if (!q.exec(s)) {
                        *erro = q.lastError().text();
                        pronto = false;
                        break;
                    }
            } else {
                *erro = QStringLiteral("mariadbd não respondeu: ") + db.lastError().text()
                    + QString::fromLocal8Bit(m_processo.readAll());
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(nome);
        return pronto;
    }

private:
    QTemporaryDir m_pasta;
    QProcess m_processo;
    int m_porta = 0;
};

} // namespace quorel::teste
