#pragma once
// The web application's database (MySQL/MariaDB, reached through Qt's QMYSQL driver): what the
// settings screen's "Testar Conexao" opens and closes.
#include <QSqlDatabase>
#include <QString>

namespace quorel::admin {

struct ParametrosConexaoApp {
    QString servidor; // host, or host:port
    QString usuario;
    QString senha;
    QString database;
};

// Opens and closes a connection with these parameters, on a connection of its own (any thread
// may call it; each call uses a connection name of its own). Throws Erro with the driver's
// message when it cannot connect; gives up after `segundos` without an answer.
void conectarApp(const ParametrosConexaoApp& p, int segundos = 10);

// Opens the connection `nome` (added, or reused when it exists: closed and opened again) with
// these parameters. Throws Erro with the driver's message when it cannot connect.
QSqlDatabase abrirConexaoApp(const ParametrosConexaoApp& p, const QString& nome, int segundos = 10);

} // namespace quorel::admin
