#pragma once
// Ordered schema migrations (db/migrations/NNNN_name.sql, carried inside the program).
//
// Firebird cannot use a table or column in the transaction that created it, so a migration runs
// as batches: each run of consecutive DDL statements commits on its own, then the DML that uses
// it. Every batch records its last statement in QUOREL_MIGRACOES_PASSOS in the same transaction,
// so a migration that fails halfway resumes after its last good batch on the next start; only a
// migration that ran to the end is recorded in QUOREL_MIGRACOES.
#include "base/errors.h"

#include <QList>
#include <QString>
#include <functional>

namespace quorel {

class Conexao;

class ErroMigracao : public Erro {
public:
    using Erro::Erro;
};

struct Migracao {
    int numero = 0;
    QString nome;
    QString sql;
};

class Migrador {
public:
    // Default source: the migrations built into the program.
    static QString origemPadrao();
    explicit Migrador(Conexao& conexao, QString origem = origemPadrao());

    static QList<Migracao> carregar(const QString& origem);
    // Splits a script into statements: ';' ends a statement outside quotes and comments;
    // "SET TERM x ;" changes the terminator for blocks of procedural SQL.
    static QStringList dividirComandos(const QString& script);
    static bool ehDdl(const QString& comando);

    // Applies every migration not yet recorded, in order. Throws ErroMigracao with a Portuguese
    // message when one fails or when the database is newer than this program.
    void aplicar(const std::function<void(const Migracao&)>& aoIniciar = {});
    int versaoBanco();
    int versaoPrograma() const;
    QList<int> aplicadas();

private:
    void criarControle();
    void aplicarUma(const Migracao& m);

    Conexao& m_conexao;
    QList<Migracao> m_migracoes;
};

} // namespace quorel
