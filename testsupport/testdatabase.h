#pragma once
// A fresh database for each test: the schema is built once from db/migrations into a template
// file (shared by parallel test processes under a lock) and copied for every test.
//
// With QUOREL_TEST_FB_SERVER set (host name) the database lives on that Firebird server, in the
// folder QUOREL_TEST_FB_DIR (writable by the server's user), with QUOREL_TEST_FB_USER and
// QUOREL_TEST_FB_PASSWORD; otherwise the embedded engine opens it in a temporary folder.
#include "db/conexao.h"

#include <QTemporaryDir>
#include <memory>

namespace quorel::teste {

class BancoTeste {
public:
    BancoTeste();
    ~BancoTeste();
    const ConfigBanco& config() const { return m_config; }
    // The fixture's own connection, attached on first use: most tests reach the database only
    // through the data module's connection (app/tests/ambiente.h), and an attach they never use
    // cost each of them a tenth of its work.
    Conexao& conexao();
    // A second, independent connection to the same database (another "terminal").
    std::unique_ptr<Conexao> outraConexao() const;
    QString pasta() const { return m_dir.path(); }
    static bool noServidor();

private:
    QTemporaryDir m_dir;
    ConfigBanco m_config;
    std::unique_ptr<Conexao> m_conexao;
};

// Path of the template database with every migration applied (built on first use).
QString bancoModelo();
// Writes a Banco.ini for `config` into `pasta`.
void escreverBancoIni(const QString& pasta, const ConfigBanco& config);

} // namespace quorel::teste
