/*
 * Applies the update service's SQL scripts to the local database over two connections: the remote
 * one is only read, for versions and commands, while scripts, progress and version stamp are
 * written to the shop's own in TDados. ExecutaAtualizacao picks the versions between the stored
 * one and the program's and hands each command to executar, which commits it in batches together
 * with its progress. A version is stamped only after all its commands succeeded, and its progress
 * row goes after that. m_idVersao must hold the current version's ID before executar or
 * AtualizaVersao runs, since both decide by it.
 */
#include "admin/atualizacao.h"

#include "app/data/dados.h"
#include "base/logwriter.h"
#include "base/senhas.h"
#include "db/migracoes.h"

#include <QFileInfo>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <algorithm>

namespace quorel {

namespace {
const QString kLinha = QString(72, u'-');

void info(const QString& t)
{
    LogWriter::padrao().info(TFDaoUpdate::tag(), t);
}

void erro(const QString& t)
{
    LogWriter::padrao().error(TFDaoUpdate::tag(), t);
}

// Prefers the database's own message; when it sent none, Qt's combined text still gives a failure
// on the driver's side some words.
QString textoErro(const QSqlError& e)
{
    return e.databaseText().isEmpty() ? e.text() : e.databaseText();
}

// One row of the service's versoes table: id leads to the version's commands
// (comando_sql.ID_VERSAO), versao is the dotted text that compararVersoes reads.
struct Versao {
    qint64 id = 0;
    QString versao;
};
} // namespace

int compararVersoes(const QString& a, const QString& b)
{
    const QStringList pa = a.trimmed().split(u'.');
    const QStringList pb = b.trimmed().split(u'.');
    const qsizetype n = std::max(pa.size(), pb.size());
    for (qsizetype i = 0; i < n; ++i) {
        const qint64 x = i < pa.size() ? pa[i].toLongLong() : 0;
        const qint64 y = i < pb.size() ? pb[i].toLongLong() : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

ConfigAtualizacao ConfigAtualizacao::ler(const QString& bancoIni)
{
    ConfigAtualizacao c;
    QSettings ini(bancoIni, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Atualizacao"));
    c.driver = ini.value(QStringLiteral("Driver"), c.driver).toString();
    c.servidor = ini.value(QStringLiteral("Servidor")).toString();
    c.porta = ini.value(QStringLiteral("Porta"), c.porta).toInt();
    c.banco = ini.value(QStringLiteral("Banco")).toString();
    c.usuario = ini.value(QStringLiteral("Usuario")).toString();
    const QString senha = ini.value(QStringLiteral("Senha")).toString();
    try {
        // Typed in clear, in the old cipher or under the key (the start enciphers the first two).
        c.senha = segredo::decifrarDigitado(senha, QFileInfo(bancoIni).absolutePath());
    } catch (const std::exception& e) {
        LogWriter::padrao().error(QStringLiteral("update"), QString::fromUtf8(e.what()));
        // The settings are returned even so: configurado() looks at the server alone, so the
        // connection is then tried without a password.
        c.senha.clear();
    }
    return c;
}

// The whole update runs inside the constructor. Because the errors are caught here, construction
// completes, and the destructor can still drop the named connection that abrirRemoto registers
// before it tries to open it.
TFDaoUpdate::TFDaoUpdate(TDados& dados, const ConfigAtualizacao& config)
    : m_dados(dados)
{
    if (!config.configurado()) {
        info(QStringLiteral("Serviço de atualização não configurado: nenhuma versão consultada."));
        return;
    }
    try {
        abrirRemoto(config);
        ExecutaAtualizacao(TDados::GetBuildInfo());
    } catch (const std::exception& e) {
        erro(QString::fromUtf8(e.what()));
    }
}

void TFDaoUpdate::abrirRemoto(const ConfigAtualizacao& config)
{
    // Qt replaces a connection whose name is registered twice, so each object takes a fresh name.
    // A name that is not empty also tells the destructor that this object owns the connection.
    m_nomeConexao = QStringLiteral("atualizacao-") + QUuid::createUuid().toString(QUuid::Id128);
    m_remoto = QSqlDatabase::addDatabase(config.driver, m_nomeConexao);
    m_remoto.setHostName(config.servidor);
    m_remoto.setPort(config.porta);
    m_remoto.setDatabaseName(config.banco);
    m_remoto.setUserName(config.usuario);
    m_remoto.setPassword(config.senha);
    // Both limits are in seconds. The caller waits for the migration, so a silent server must not
    // hold it without bound.
    m_remoto.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=10;MYSQL_OPT_READ_TIMEOUT=30"));
    if (!m_remoto.open())
        throw Erro(textoErro(m_remoto.lastError()));
}

// Unlike the start-up path, errors pass to the caller here. The version is read back from the
// database because a failed command ends ExecutaAtualizacao without an exception: only the
// returned value shows how far the run got.
QString TFDaoUpdate::atualizarManualmente(TDados& dados, const ConfigAtualizacao& config, const QString& versao)
{
    if (!config.configurado())
        throw Erro(QStringLiteral("Serviço de atualização não configurado (seção [Atualizacao] do Banco.ini)."));
    TFDaoUpdate u(dados, QSqlDatabase());
    u.abrirRemoto(config);
    u.ExecutaAtualizacao(versao);
    return u.versaoBanco();
}

// m_nomeConexao stays empty here, so the destructor leaves the handed-in connection open and
// registered.
TFDaoUpdate::TFDaoUpdate(TDados& dados, QSqlDatabase remoto)
    : m_dados(dados)
    , m_remoto(std::move(remoto))
{
}

TFDaoUpdate::~TFDaoUpdate()
{
    if (!m_nomeConexao.isEmpty()) {
        m_remoto.close();
        // The member must let go of the connection first: Qt warns when removeDatabase is called
        // while a QSqlDatabase still refers to it.
        m_remoto = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_nomeConexao);
    }
}

QString TFDaoUpdate::versaoBanco()
{
    try {
        const QVariant v = m_dados.Conexao.valor(QStringLiteral("Select versao from versao where ID=1"));
        if (v.isValid() && !v.toString().trimmed().isEmpty())
            return v.toString().trimmed();
    } catch (...) {
    }
    return QStringLiteral("3.0.0.0");
}

void TFDaoUpdate::ExecutaAtualizacao(const QString& VersaoExe)
{
    const QString d = versaoBanco();
    QSqlQuery q(m_remoto);
    if (!q.exec(QStringLiteral("SELECT ID, VERSAO FROM versoes")))
        throw Erro(textoErro(q.lastError()));
    QList<Versao> pendentes;
    while (q.next()) {
        const Versao v {q.value(0).toLongLong(), q.value(1).toString().trimmed()};
        if (compararVersoes(v.versao, d) > 0 && compararVersoes(v.versao, VersaoExe) <= 0)
            pendentes.append(v);
    }
    std::stable_sort(pendentes.begin(), pendentes.end(),
                     [](const Versao& a, const Versao& b) { return compararVersoes(a.versao, b.versao) < 0; });
    if (pendentes.isEmpty())
        return;
    info(QStringLiteral("Qtde de versões localizadas no servidor - %1").arg(pendentes.size()));
    info(QStringLiteral("Versão do Exe - ") + VersaoExe);
    info(QStringLiteral("Versão do Banco de Dados - ") + d);

    for (const Versao& v : std::as_const(pendentes)) {
        m_idVersao = v.id;
        info(QStringLiteral("Consultando comando sql - %1").arg(v.id));
        QSqlQuery c(m_remoto);
        c.prepare(QStringLiteral("SELECT ID, COMANDO FROM comando_sql WHERE ID_VERSAO = ? ORDER BY ID"));
        c.addBindValue(v.id);
        if (!c.exec())
            throw Erro(textoErro(c.lastError()));
        QList<std::pair<qint64, QString>> comandos;
        while (c.next())
            comandos.append({c.value(0).toLongLong(), c.value(1).toString()});
        info(QStringLiteral("Qtde de comando localizados  - %1").arg(comandos.size()));

        // A version cut short by a failure resumes after its last good statement: what ran
        // before (an ALTER that would now fail as "already exists") is not run again.
        const Progresso feito = progresso(v.id);
        bool tudoCerto = true;
        for (const auto& [id, texto] : std::as_const(comandos)) {
            int inicio = 0;
            // The commands come ordered by ID, which this test relies on. With progress at command
            // 7, step 2, commands below 7 are skipped, 7 goes on at statement 3 and 8 starts at 0.
            // Without progress idComando is -1, and everything runs from the start.
            if (feito.idComando > id)
                continue;
            if (feito.idComando == id)
                inicio = feito.passo + 1;
            if (!executar(texto, id, inicio)) {
                tudoCerto = false;
                break;
            }
        }
        if (!tudoCerto) {
            // Stamping a version whose commands failed would skip them for ever.
            erro(QStringLiteral("Versão %1 não aplicada: será retomada do comando que falhou na próxima inicialização.")
                     .arg(v.versao));
            // The later versions are left alone too, since their scripts may build on this one.
            return;
        }
        // Stamp first, then clear: if the program ends between the two, the stamped version is no
        // longer pending. In the other order its commands would all run again.
        AtualizaVersao(v.versao);
        limparProgresso(v.id);
        info(QStringLiteral("Atualizado para versão - ") + v.versao);
    }
}

// No row, or a row that cannot be read, gives -1 and -1: nothing counts as done and the version
// starts at its first command.
TFDaoUpdate::Progresso TFDaoUpdate::progresso(qint64 idVersao)
{
    Progresso p;
    try {
        QSqlQuery q = m_dados.Conexao.executar(
            QStringLiteral("SELECT ID_COMANDO, PASSO FROM QUOREL_ATUALIZACAO_PASSOS WHERE ID_VERSAO = ?"), {idVersao});
        if (q.next()) {
            p.idComando = q.value(0).toLongLong();
            p.passo = q.value(1).toInt();
        }
    } catch (const ErroBanco& e) {
        erro(QStringLiteral("ERRO: ") + e.mensagem());
    }
    return p;
}

void TFDaoUpdate::limparProgresso(qint64 idVersao)
{
    try {
        m_dados.Conexao.executar(QStringLiteral("DELETE FROM QUOREL_ATUALIZACAO_PASSOS WHERE ID_VERSAO = ?"), {idVersao});
    } catch (const ErroBanco& e) {
        erro(QStringLiteral("ERRO: ") + e.mensagem());
    }
}

// The -1 leaves the version's progress row untouched, which matters when AtualizaVersao sends its
// stamp through here.
bool TFDaoUpdate::ExecutaComando(const QString& Comando)
{
    return executar(Comando, -1, 0);
}

bool TFDaoUpdate::executar(const QString& Comando, qint64 idComando, int inicio)
{
    const QStringList comandos = Migrador::dividirComandos(Comando);
    // A recorded step 2 in a script of three statements gives inicio 3, equal to the size. An
    // empty script has inicio 0 and takes the normal path, where the loop does nothing and the
    // outcome is OK.
    if (inicio >= comandos.size() && inicio > 0)
        return true; // finished on an earlier start; only its bookkeeping was left
    info(QStringLiteral("Executando comando sql - ") + Comando);
    QString retorno;
    bool ok = true;
    try {
        // As our own migrations: Firebird cannot use a column or table in the transaction that
        // created it, so each run of consecutive DDL commits before the DML that follows, and
        // each batch records its last statement with it, so a retry resumes after it.
        int proximo = inicio;
        // CREATE, ALTER, INSERT, UPDATE, CREATE makes the batches 0-1, 2-3 and 4. If the UPDATE
        // fails, its INSERT is not committed either, the recorded step stays 1, and the retry
        // begins at statement 2.
        while (proximo < comandos.size()) {
            const bool ddl = Migrador::ehDdl(comandos.at(proximo));
            int fim = proximo;
            while (fim + 1 < comandos.size() && Migrador::ehDdl(comandos.at(fim + 1)) == ddl)
                ++fim;
            Transacao t(m_dados.Conexao);
            for (int i = proximo; i <= fim; ++i)
                m_dados.Conexao.executar(comandos.at(i));
            // MATCHING (ID_VERSAO) keeps one row per version, overwritten by each batch. It shares
            // the batch's transaction, so the work and its record are committed together.
            if (idComando >= 0)
                m_dados.Conexao.executar(QStringLiteral("UPDATE OR INSERT INTO QUOREL_ATUALIZACAO_PASSOS "
                                                        "(ID_VERSAO, ID_COMANDO, PASSO) VALUES (?, ?, ?) "
                                                        "MATCHING (ID_VERSAO)"),
                                         {m_idVersao, idComando, fim});
            t.commit();
            proximo = fim + 1;
        }
        retorno = QStringLiteral("OK");
        info(kLinha);
        info(QStringLiteral("--------------------COMANDO EXECUTADO COM SUCESSO!----------------------"));
        info(kLinha);
    } catch (const std::exception& e) {
        ok = false;
        const QString msg = dynamic_cast<const ErroBanco*>(&e) ? static_cast<const ErroBanco&>(e).mensagem()
                                                               : QString::fromUtf8(e.what());
        info(kLinha);
        info(QStringLiteral("--------------------ERRO AO EXECUTAR COMANDO!---------------------------"));
        info(kLinha);
        info(Comando);
        retorno = QStringLiteral("ERRO: ") + msg;
        erro(retorno);
    }
    // This runs after the batches' transactions have ended, so a failed script gets its row as
    // well. Failing to write the row does not change the result. With an ID of 2 or less,
    // including the 0 of a call made before any run, no row is written.
    if (m_idVersao > 2) {
        try {
            info(QStringLiteral("Executando comando sql - ") + Comando);
            m_dados.Conexao.executar(QStringLiteral("INSERT INTO VERSAO_LOG (COMANDO, RETORNO) VALUES (?, ?)"),
                                     {Comando, retorno});
        } catch (const ErroBanco& e) {
            erro(QStringLiteral("ERRO: ") + e.mensagem());
        }
    }
    return ok;
}

void TFDaoUpdate::AtualizaVersao(const QString& Versao)
{
    // IDs 0 and 1 leave the stored version as it is; 0 is also the value before a run has chosen a
    // version.
    if (m_idVersao <= 1)
        return;
    // The stamp goes through the same path as any command; the row is created when missing.
    const QString literal = QString(Versao).replace(u'\'', QLatin1String("''"));
    // executar takes plain text without bound values, so the version is written into the
    // statement, with its quotes doubled. ID 1 is the row versaoBanco reads.
    ExecutaComando(QStringLiteral("UPDATE OR INSERT INTO VERSAO (ID, VERSAO) VALUES (1, '%1') MATCHING (ID)").arg(literal));
}

} // namespace quorel
