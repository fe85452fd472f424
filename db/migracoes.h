#pragma once
// Ordered schema migrations (db/migrations/NNNN_name.sql, carried inside the program).
//
// Firebird cannot use a table or column in the transaction that created it, so a migration runs
// as steps: each DDL statement commits on its own, and each run of consecutive DML statements
// commits as one. Every step records its last statement in QUOREL_MIGRACOES_PASSOS in the same
// transaction, so a migration that fails or is killed halfway resumes after its last good step
// on the next start; only a migration that ran to the end is recorded in QUOREL_MIGRACOES.
// Terminals that start together wait for the one that migrates (a row lock, see Trava).
//
// A run killed while the engine commits a new table can leave index pages under that table's
// internal number, and the engine then refuses to index any table given that number again. So every
// run with work to do, once it holds the lock, uses the next number up with a throw-away table
// (created and dropped), and the steps that follow get clean numbers. scripts/teste-morte.sh kills
// the creation, the first start and a private server at random moments to check all this.
#include "base/errors.h"
#include "db/conexao.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace quorel {

class Conexao;

class ErroMigracao : public Erro {
public:
    using Erro::Erro;
};

struct Migracao {
    int numero = 0;
    QString nome;
    QString sql; // the script; empty in the program's list until the migration is applied
    QString caminho; // where the script is read from
};

class Migrador {
public:
    // Default source: the migrations built into the program.
    static QString origemPadrao();
    explicit Migrador(Conexao& conexao, QString origem = origemPadrao());

    // Every migration of a source, with its script.
    static QList<Migracao> carregar(const QString& origem);
    // The numbers and names only: an ordinary start, with nothing to apply, never reads (and
    // decompresses and converts) the megabyte of scripts carried inside the program.
    static QList<Migracao> listar(const QString& origem);
    // Splits a script into statements: ';' ends a statement outside quotes and comments;
    // "SET TERM x ;" changes the terminator for blocks of procedural SQL.
    static QStringList dividirComandos(const QString& script);
    static bool ehDdl(const QString& comando);

    // Applies every migration not yet recorded, in order. Throws ErroMigracao with a Portuguese
    // message when one fails or when the database is newer than this program.
    void aplicar(const std::function<void(const Migracao&)>& aoIniciar = {});
    // The lock table terminals take turns on; database creation makes it before anyone starts.
    static void criarTrava(Conexao& conexao);
    int versaoBanco();
    int versaoPrograma() const;
    QList<int> aplicadas();

private:
    class Trava {
    public:
        explicit Trava(Conexao& principal);
        ~Trava();

    private:
        Conexao m_conexao;
        std::optional<Transacao> m_transacao;
    };
    void criarControle();
    void aplicarUma(const Migracao& m);
    void verificarVersao(int versao) const;
    bool pendentes(const QList<int>& feitas) const;

    Conexao& m_conexao;
    QList<Migracao> m_migracoes;
};

} // namespace quorel
