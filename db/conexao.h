#pragma once
// One connection to the Firebird database and the transaction object every write goes through.
//
// Firebird through QIBASE: with no explicit transaction each statement runs in a transaction of
// its own, committed at once, so reads always see what other terminals committed. A user
// operation that writes several rows opens a Transacao: nested Transacao objects join the
// outermost one (QIBASE cannot nest), and only the outermost commits. Leaving a scope without
// commit() rolls the whole operation back.
#include "db/bancoini.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <functional>

namespace quorel {

class ErroBanco : public std::exception {
public:
    ErroBanco(QString mensagem, QSqlError erro = {});
    const QString& mensagem() const noexcept { return m_mensagem; }
    const QSqlError& erroSql() const noexcept { return m_erro; }
    const char* what() const noexcept override { return m_utf8.constData(); }
    // Two transactions changed the same row: the operation may be run again.
    bool conflito() const;

private:
    QString m_mensagem;
    QSqlError m_erro;
    QByteArray m_utf8;
};

class Conexao {
public:
    Conexao();
    ~Conexao();
    Conexao(const Conexao&) = delete;
    Conexao& operator=(const Conexao&) = delete;

    // Opens an existing database. Never creates one. Throws ErroBanco.
    void abrir(const ConfigBanco& config);
    void fechar();
    bool aberta() const;
    const ConfigBanco& config() const { return m_config; }
    QSqlDatabase& db() { return m_db; }

    // A prepared query on this connection.
    QSqlQuery query() const;
    // Runs one statement with positional parameters; throws ErroBanco on failure.
    QSqlQuery executar(const QString& sql, const QVariantList& parametros = {});
    // First column of the first row, or an invalid QVariant when there is no row.
    QVariant valor(const QString& sql, const QVariantList& parametros = {});

    // Transaction depth: 0 = none (autocommit).
    int profundidade() const { return m_profundidade; }

    // Runs fn in one transaction, retrying it (up to `tentativas` times) when Firebird reports
    // an update conflict or deadlock with another terminal.
    void emTransacao(const std::function<void()>& fn, int tentativas = 5);

private:
    friend class Transacao;
    void iniciarTransacao();
    void encerrarTransacao(bool confirmar);

    QSqlDatabase m_db;
    QString m_nome;
    ConfigBanco m_config;
    int m_profundidade = 0;
    bool m_condenada = false;
};

class Transacao {
public:
    explicit Transacao(Conexao& conexao);
    ~Transacao();
    Transacao(const Transacao&) = delete;
    Transacao& operator=(const Transacao&) = delete;
    // The outermost commit writes everything; an inner commit only marks its part as done.
    void commit();
    void rollback();
    bool externa() const { return m_externa; }

private:
    Conexao& m_conexao;
    bool m_externa;
    bool m_encerrada = false;
};

} // namespace quorel
