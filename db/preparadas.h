#pragma once
// Statements prepared once per connection and run straight through the Firebird client library.
//
// Qt's Firebird driver ties each prepared statement to the transaction that was open when it was
// prepared: run again after that transaction ended, it fails ("invalid transaction handle"). So
// through the driver every transaction prepares its statements anew, and preparing costs far
// more than running them (the engine parses, reads the metadata and plans each time). A
// transaction opened in the mode ModoTransacao::Preparadas is started here instead, on the
// driver's own attachment, and every statement that runs in it comes from a cache of statements
// prepared on that attachment, keyed by the SQL text. Callers still get an ordinary QSqlQuery
// (ResultadoPreparado is its result), with values typed as the driver types them.
//
// Internal to db/: Conexao owns one SessaoPreparada and routes its statements here while such a
// transaction is open.
#include <QHash>
#include <QList>
#include <QSqlError>
#include <QSqlRecord>
#include <QSqlResult>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

#include <ibase.h>

namespace quorel {

// The error of a failed client call, worded as the driver words it: the engine's lines in
// databaseText(), what we were doing in driverText(), the SQL code as the native code.
QSqlError erroFirebird(const ISC_STATUS* status, const QString& contexto, QSqlError::ErrorType tipo);

// One statement prepared on the attachment. Runs in the transaction it is given at each execution.
class Sentenca {
public:
    // Allocates and prepares; throws ErroBanco (a syntax error, an unknown column...).
    Sentenca(isc_db_handle* banco, isc_tr_handle* tr, const QString& sql);
    ~Sentenca();
    Sentenca(const Sentenca&) = delete;
    Sentenca& operator=(const Sentenca&) = delete;

    const QString& sql() const { return m_sql; }
    // Frees the statement on the server; with the attachment gone only forgets it.
    void liberar(bool anexoVivo);

    // Runs the statement in `tr` with positional parameters; throws ErroBanco. A selection
    // leaves a cursor open, read with proxima(); a statement with output values (EXECUTE
    // PROCEDURE, RETURNING) gives its one row at once in linhaUnica().
    void executar(isc_tr_handle* tr, const QVariantList& parametros, QSql::NumericalPrecisionPolicy precisao);
    bool cursor() const { return m_cursorAberto; }
    // The next row of the open cursor; false at the end (the cursor is then closed).
    bool proxima(QVariantList& linha);
    void fecharCursor();
    bool temLinhaUnica() const { return m_linhaUnica; }
    const QVariantList& linhaUnica() const { return m_valores; }
    // Rows inserted, updated or deleted by the last execution (-1 for a selection).
    int linhasAfetadas();
    bool selecao() const;
    const QSqlRecord& registro() const { return m_registro; }

    // Bookkeeping of the cache: a statement whose cursor a live result still reads is busy; the
    // number of uses tells a result whether the statement still serves it.
    bool ocupada = false;
    quint64 uso = 0;

private:
    void descrever();
    void vincular(isc_tr_handle* tr, const QVariantList& parametros);
    void lerLinha(isc_tr_handle* tr, QVariantList& linha);
    QVariant converter(int i, isc_tr_handle* tr) const;

    QString m_sql;
    isc_db_handle* m_banco;
    isc_stmt_handle m_stmt = 0;
    int m_tipo = 0;
    bool m_cursorAberto = false;
    bool m_linhaUnica = false;
    isc_tr_handle* m_trCursor = nullptr;
    QSql::NumericalPrecisionPolicy m_precisao = QSql::LowPrecisionDouble;
    std::vector<char> m_areaEntrada, m_areaSaida, m_valoresEntrada, m_valoresSaida;
    std::vector<short> m_indEntrada, m_indSaida;
    std::vector<short> m_tiposDescritos; // the input types the statement was described with
    std::vector<int> m_tamanhosDescritos;
    QVariantList m_valores;
    QSqlRecord m_registro;
};

// The per-connection state of this mode: the attachment, the open transaction and the cache.
class SessaoPreparada {
public:
    // `banco` is the driver's attachment; a connection opened again makes a new session.
    explicit SessaoPreparada(isc_db_handle banco);
    ~SessaoPreparada();

    // `leitura`: read-only and read-committed (ModoTransacao::Leitura).
    void iniciar(bool leitura = false);
    // Commits; refused (rolled back, ErroBanco thrown) when a read of this transaction failed.
    void confirmar();
    void desfazer();
    bool aberta() const { return m_tr != 0; }
    isc_tr_handle* transacao() { return &m_tr; }
    // The attachment went away (the link dropped): everything of it is only forgotten.
    void abandonar();
    // Frees every statement while the attachment is still open (before closing it).
    void liberarTudo();

    // First column of the first row of `sql` as last committed, read in a short read-only
    // read-committed transaction of its own beside the open one (whose snapshot is not used);
    // an invalid QVariant when there is no row. Throws ErroBanco.
    QVariant valorConfirmado(const QString& sql, const QVariantList& parametros);

    // A statement for `sql` that no live result is reading, prepared on first use.
    std::shared_ptr<Sentenca> obter(const QString& sql);
    int preparadas() const { return m_total; }
    int preparos() const { return m_preparos; }
    // A fetch that failed ends its QSqlQuery's rows like the last row would (QSqlQuery::next()
    // can only say false), so the caller may take a cut list for the whole one. The failure is
    // kept here and the transaction cannot commit: the caller's operation fails (or, for an
    // update conflict, runs again) instead of writing what it decided from half the rows.
    void falhaDeLeitura(const QSqlError& erro);

private:
    void encerrarCursores();

    isc_db_handle m_banco;
    isc_tr_handle m_tr = 0;
    QHash<QString, QList<std::shared_ptr<Sentenca>>> m_cache;
    int m_total = 0;
    int m_preparos = 0;
    QSqlError m_falhaLeitura;
    bool m_leituraFalhou = false;
};

// The result behind a QSqlQuery of a prepared transaction. Forward-only, as every query of the
// program is read.
class ResultadoPreparado : public QSqlResult {
public:
    ResultadoPreparado(const QSqlDriver* driver, std::shared_ptr<SessaoPreparada> sessao);
    ~ResultadoPreparado() override;

protected:
    bool prepare(const QString& sql) override;
    bool exec() override;
    bool reset(const QString& sql) override;
    QVariant data(int i) override;
    bool isNull(int i) override;
    bool fetch(int i) override;
    bool fetchNext() override;
    bool fetchFirst() override;
    bool fetchLast() override;
    int size() override { return -1; }
    int numRowsAffected() override { return m_afetadas; }
    QSqlRecord record() const override;
    void detachFromResultSet() override;

private:
    bool serve() const;
    void soltar();

    std::weak_ptr<SessaoPreparada> m_sessao;
    std::shared_ptr<Sentenca> m_sentenca;
    quint64 m_uso = 0;
    QVariantList m_linha;
    QSqlRecord m_registro;
    bool m_pendente = false; // the one row of a statement with output values, not read yet
    int m_afetadas = -1;
};

} // namespace quorel
