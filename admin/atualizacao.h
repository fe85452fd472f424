#pragma once
// TFDaoUpdate: brings the local database up to the running program's version with the SQL
// commands the update service lists per version. It runs after every connect and never stops
// start-up: every failure goes to the "update" log.
//
// Where the service lives is configuration, never code: Banco.ini, section [Atualizacao], keys
// Servidor, Porta (3306), Banco, Usuario, Senha (enciphered with TDados::Crypt) and optionally
// Driver (QMYSQL). Without a Servidor the step writes one log line and does nothing.
//
// Sound behaviour over the service's raw listing: versions are compared by their numbers
// (3.0.1.10 comes after 3.0.1.9), run in that order, a version with a failed command is not
// stamped and the run stops there, and each command's outcome is appended to VERSAO_LOG.
// Scripts run like our own migrations: consecutive DDL commits before the DML after it, and
// every batch records its place in QUOREL_ATUALIZACAO_PASSOS, so a version that failed resumes
// after its last good statement on the next start instead of running (and failing) it again.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace quorel {

class TDados;

struct ConfigAtualizacao {
    QString driver = QStringLiteral("QMYSQL");
    QString servidor;
    int porta = 3306;
    QString banco;
    QString usuario;
    QString senha;
    bool configurado() const { return !servidor.trimmed().isEmpty(); }
    // Reads the [Atualizacao] section of the given Banco.ini.
    static ConfigAtualizacao ler(const QString& bancoIni);
};

// Compares two versions "a.b.c.d" number by number (missing parts count as 0).
int compararVersoes(const QString& a, const QString& b);

class TFDaoUpdate {
public:
    // DataModuleCreate: connects to the update service and runs the migration for the
    // executable's version; every error is logged.
    TFDaoUpdate(TDados& dados, const ConfigAtualizacao& config);
    // For tests and tools: the update service's database is already open.
    TFDaoUpdate(TDados& dados, QSqlDatabase remoto);
    ~TFDaoUpdate();

    void ExecutaAtualizacao(const QString& VersaoExe);
    // Runs one script; returns true when it succeeded.
    bool ExecutaComando(const QString& Comando);
    void AtualizaVersao(const QString& Versao);

    // The developer's update by hand: connects to the configured service, runs the migration for
    // `versao` and returns the database's version afterwards. Throws Erro when no service is
    // configured or it cannot be reached.
    static QString atualizarManualmente(TDados& dados, const ConfigAtualizacao& config, const QString& versao);

    // Tag of the log lines.
    static QString tag() { return QStringLiteral("update"); }

private:
    void abrirRemoto(const ConfigAtualizacao& config);
    // Where a version that did not finish stopped: every command with a lower ID is done, and
    // statements 0..passo of command idComando.
    struct Progresso {
        qint64 idComando = -1;
        int passo = -1;
    };
    QString versaoBanco();
    Progresso progresso(qint64 idVersao);
    void limparProgresso(qint64 idVersao);
    // Runs the statements of one script from `inicio`; idComando < 0 records no progress.
    bool executar(const QString& Comando, qint64 idComando, int inicio);

    TDados& m_dados;
    QSqlDatabase m_remoto;
    QString m_nomeConexao;
    qint64 m_idVersao = 0;
};

} // namespace quorel
