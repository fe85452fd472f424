#pragma once
// One connection to the Firebird database and the transaction object every write goes through.
//
// Firebird through QIBASE: with no explicit transaction each statement runs in a transaction of
// its own, committed at once, so reads always see what other terminals committed. A user
// operation that writes several rows opens a Transacao: nested Transacao objects join the
// outermost one (QIBASE cannot nest), and only the outermost commits. Leaving a scope without
// commit() rolls the whole operation back.
#include "db/bancoini.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <functional>
#include <memory>

namespace quorel {

class SessaoPreparada;

// How the statements of a transaction reach the database (the outermost transaction decides).
enum class ModoTransacao {
    // Through Qt's driver: every transaction prepares its statements anew.
    Driver,
    // Straight through the client library, on the same attachment: each statement text is
    // prepared once per connection and kept (db/preparadas.h). For hot paths such as the scan
    // at the counter; callers see no difference in the QSqlQuery they get.
    Preparadas,
    // The same, for reads only: a read-only transaction that sees what other terminals have
    // committed. It writes nothing (a write in it fails) and its commit touches no page, so a
    // read before an operation costs no durable commit.
    Leitura,
};

// "O campo X aceita no máximo N caracteres (o texto informado tem M)." : what the operator is told
// when a typed text is longer than its column, whether the dataset saw it first or the engine.
QString mensagemTextoLongo(const QString& campo, int maximo, qsizetype informado);

class ErroBanco : public std::exception {
public:
    ErroBanco(QString mensagem, QSqlError erro = {});
    // The link dropped in the middle of a transaction: nothing of it was committed.
    static ErroBanco transacaoPerdida(QSqlError erro = {});
    // The link dropped while a read outside a transaction fetched its rows: nothing was read, and
    // the read may run again (the next operation reopens the link).
    static ErroBanco leituraPerdida(QSqlError erro = {});
    bool perdida() const noexcept { return m_perdida; }
    const QString& mensagem() const noexcept { return m_mensagem; }
    const QSqlError& erroSql() const noexcept { return m_erro; }
    const char* what() const noexcept override { return m_utf8.constData(); }
    // Two transactions changed the same row: the operation may be run again.
    bool conflito() const;
    // A unique key or index refused the value (another row already holds it).
    bool duplicado() const;
    // The link to the database dropped (server restarted, attachment removed, network error).
    bool linkCaiu() const;

private:
    QString m_mensagem;
    QSqlError m_erro;
    QByteArray m_utf8;
    bool m_perdida = false;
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
    // Runs one statement whose values `vincular` binds (by name, say) on the prepared query.
    QSqlQuery executar(const QString& sql, const std::function<void(QSqlQuery&)>& vincular);

    // When the link drops the next operation opens the connection anew and runs this step
    // (the after-connect work of the data module) before going on. A statement that ran on
    // its own is run again only when the link dropped before its commit was asked; the
    // statements of a transaction are never re-run here: the transaction fails as a whole
    // (the server rolled it back) and emTransacao runs the operation again.
    std::function<void()> aoReconectar;
    // Number of times the connection was opened anew after a drop.
    int reconexoes() const { return m_reconexoes; }
    // First column of the first row, or an invalid QVariant when there is no row.
    QVariant valor(const QString& sql, const QVariantList& parametros = {});
    // The same for a "SELECT ... WITH LOCK": the row is locked when it is fetched, and a lock
    // refused because another terminal changed the row is thrown (ErroBanco::conflito()), never
    // read as "no row".
    QVariant valorTravado(const QString& sql, const QVariantList& parametros = {});
    // After a read's last next(): the driver answers false for a row it failed to fetch as for
    // the end of the rows (a link cut between the execution and the fetch shows only there), so
    // a read that stopped on an error raises it here. A link found gone is reopened by the next
    // operation; inside a transaction the transaction is lost, as in executar().
    void conferirLeitura(const QSqlQuery& q);

    // The same as last committed by anyone, whatever the snapshot of the open transaction: a
    // short read-committed read-only transaction of its own on the same link (the open
    // transaction's statements still run in it). Without the prepared mode, the same as valor().
    QVariant valorConfirmado(const QString& sql, const QVariantList& parametros = {});

    // The character length of each text column (CHAR, VARCHAR) of a table, by upper-case column
    // name; read from the catalogue once per database, table and schema generation.
    QHash<QString, int> tamanhosDeTexto(const QString& tabela);

    // Transaction depth: 0 = none (autocommit).
    int profundidade() const { return m_profundidade; }
    // The open transaction runs its statements prepared once per connection.
    bool transacaoPreparada() const { return m_profundidade > 0 && m_nativa; }
    // Statements prepared so far for transactions of the mode Preparadas, over the life of this
    // object: a statement text run again on the same link is not prepared again.
    int preparosNativos() const;

    // Runs fn in one transaction, retrying it (up to `tentativas` times) when Firebird reports
    // an update conflict or deadlock with another terminal.
    void emTransacao(const std::function<void()>& fn, int tentativas = 5, ModoTransacao modo = ModoTransacao::Driver);

private:
    friend class Transacao;
    void iniciarTransacao(ModoTransacao modo);
    void encerrarTransacao(bool confirmar);
    void confirmarNoBanco();
    void desfazerNoBanco();
    SessaoPreparada* sessao();
    void descartarSessao(bool anexoVivo);
    QSqlQuery executarUmaVez(const QString& sql, const std::function<void(QSqlQuery&)>& vincular);
    // Opens the connection again after a drop and runs aoReconectar; throws when it cannot.
    void reconectar();
    void cortarLinkMorto();
    void garantirLink();
    bool linkVivo();

    QSqlDatabase m_db;
    QString m_nome;
    ConfigBanco m_config;
    int m_profundidade = 0;
    bool m_condenada = false;
    bool m_caiu = false; // the link dropped: reopen before the next operation
    bool m_perdida = false; // the open transaction died with the link
    bool m_reconectando = false;
    int m_reconexoes = 0;
    bool m_nativa = false; // the open transaction is the session's, not the driver's
    std::shared_ptr<SessaoPreparada> m_sessao;
    int m_preparosAnteriores = 0;
};

// Counts the schema changes (DDL) run through any connection of the process: what is known of a
// statement's columns is kept only while the schema stays as it was.
quint64 geracaoDoEsquema();

class Transacao {
public:
    explicit Transacao(Conexao& conexao, ModoTransacao modo = ModoTransacao::Driver);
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
