/*
 * Does the maintenance work with no widget involved, and each job reports its outcome in its own
 * way. The backup catches standard exceptions, sends its text line by line to a callback and
 * returns true or false. The script runner works in one transaction and throws on failure, so its
 * caller must catch. The structure update runs its steps one after another, turns the failures of
 * the first two into lines of text and returns the whole report as one string.
 */
#include "admin/manutencao.h"

#include "admin/assistente.h"
#include "admin/atualizacao.h"
#include "app/data/dados.h"
#include "base/errors.h"
#include "base/home.h"
#include "db/conexao.h"
#include "db/copia_banco.h"
#include "db/migracoes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

namespace quorel {

// The stamp has day, month, hour, minute and second: 5 March at 14:07:09 in "/b/" gives "/b/05 03
// 14 07 09.fbk", cleanPath having merged the double slash. An empty folder would give a path in
// the root, so callers test for it first.
QString BackupLogica::destinoNaPasta(const QString& pasta, const QDateTime& agora)
{
    return QDir::cleanPath(pasta + u'/' + agora.toString(QStringLiteral("dd MM hh mm ss")) + QStringLiteral(".fbk"));
}

namespace {
constexpr QFile::Permissions kSoODono = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser
    | QFile::WriteUser | QFile::ExeUser;

// A backup is the whole database: a folder made for it opens to the program's user only.
void criarPastaPrivada(const QString& pasta)
{
    // A folder that already exists keeps its permissions: the operator may have picked a shared
    // one, and closing it would lock others out.
    if (QFileInfo::exists(pasta))
        return;
    if (QDir().mkpath(pasta))
        QFile::setPermissions(pasta, kSoODono);
}
} // namespace

// Not a plain getter: it creates the folder and sets its permissions, so merely opening the backup
// dialog, which calls it, touches the disk.
QString BackupLogica::destinoPadrao(const QDateTime& agora)
{
    const QString pasta = Home::caminho(QStringLiteral("backup"));
    criarPastaPrivada(pasta);
    // The installation's own backup folder is closed even when an older version made it open.
    if (QFileInfo(pasta).isDir())
        QFile::setPermissions(pasta, kSoODono);
    return destinoNaPasta(pasta, agora);
}

bool BackupLogica::executar(const ConfigBanco& banco, const QString& destino,
                            const std::function<void(const QString&)>& mensagem)
{
    // Lets the caller pass an empty function; calling an empty std::function would throw.
    const auto dizer = [&mensagem](const QString& t) {
        if (mensagem)
            mensagem(t);
    };
    try {
        if (destino.trimmed().isEmpty())
            throw Erro(QStringLiteral("Escolha a pasta de destino do backup."));
        // On the embedded engine the file is ours to place: a missing folder is made, and the file
        // exists for the program's user alone (0600) before the engine writes a byte into it. A
        // server writes on its own disk, where only it can say.
        bool criado = false;
        if (banco.embarcado()) {
            criarPastaPrivada(QFileInfo(destino).absolutePath());
            // O_EXCL makes the call fail when the file is already there, so an existing file is
            // neither truncated here nor marked as ours. A failed open is not an error at this
            // point: the engine still tries, and its message is the one reported.
            const int fd = ::open(QFile::encodeName(destino).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd >= 0) {
                criado = true;
                ::close(fd);
            }
        }
        try {
            backupBanco(banco, destino, dizer);
        } catch (...) {
            // Only the file created above is removed after a failure; one that was there before
            // the run is left in place.
            if (criado)
                QFile::remove(destino);
            throw;
        }
        // Covers the case where the open above created nothing, such as a file that already
        // existed with wider permissions.
        if (banco.embarcado())
            QFile::setPermissions(destino, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
        dizer(sucesso());
        return true;
    } catch (const std::exception& e) {
        dizer(QStringLiteral("Erro a gerar backup\n") + QString::fromUtf8(e.what()));
        return false;
    }
}

int ScriptLogica::executar(Conexao& conexao, const QString& script)
{
    const QStringList comandos = Migrador::dividirComandos(script);
    if (comandos.isEmpty())
        return 0;
    // Opened only once there is something to run. If the third of five statements fails, the
    // message names command 3 and the first two are undone.
    Transacao t(conexao);
    for (qsizetype i = 0; i < comandos.size(); ++i) {
        // The statement and the database's message are filled in by one two-argument arg call, so
        // a "%3" inside the SQL, as in LIKE '%3', is not taken for a placeholder.
        try {
            conexao.executar(comandos[i]);
        } catch (const std::exception& e) {
            // Leaving the scope rolls every earlier statement back.
            throw Erro(QStringLiteral("Erro no comando %1 do script; nada foi gravado.\n%2\n%3")
                           .arg(i + 1)
                           .arg(comandos[i].trimmed(), QString::fromUtf8(e.what())));
        }
    }
    // Outside the try: an error raised by the commit itself goes to the caller as it is, without a
    // statement number.
    t.commit();
    return int(comandos.size());
}

// Each of the first two steps has its own try, so a failed migration does not keep the update
// service from being consulted.
QString atualizarTabelasECampos(TDados& dados, const ConfigAtualizacao& servico, const QString& origemMigracoes)
{
    QStringList linhas;
    bool mudou = false;
    bool falhou = false;

    QStringList aplicadas;
    try {
        Migrador m(dados.Conexao, origemMigracoes.isEmpty() ? Migrador::origemPadrao() : origemMigracoes);
        m.aplicar([&aplicadas](const Migracao& g) { aplicadas << QString::number(g.numero); });
        if (aplicadas.isEmpty()) {
            linhas << QStringLiteral("Estrutura do banco de dados já atualizada (versão %1).").arg(m.versaoBanco());
        } else {
            mudou = true;
            linhas << QStringLiteral("Atualizações de estrutura aplicadas: %1.").arg(aplicadas.join(QStringLiteral(", ")));
        }
    } catch (const std::exception& e) {
        falhou = true;
        linhas << QStringLiteral("Falha ao atualizar a estrutura do banco de dados: ") + QString::fromUtf8(e.what());
    }

    // A missing configuration sets neither flag, so the heading then depends on the migrations
    // alone.
    if (!servico.configurado()) {
        linhas << QStringLiteral("Serviço de atualização não configurado (Banco.ini, seção [Atualizacao]): nenhum comando "
                                 "consultado.");
    } else {
        try {
            // Must be read before the service runs, because the change is found by comparing
            // versions: "41" before and "42" after counts as changed, "42" and "42" does not. An
            // empty value is shown as "(nenhuma)".
            const QVariant antes = dados.Conexao.valor(QStringLiteral("SELECT VERSAO FROM VERSAO WHERE ID = 1"));
            const QString depois = TFDaoUpdate::atualizarManualmente(dados, servico, TDados::GetBuildInfo());
            if (antes.toString().trimmed() != depois) {
                mudou = true;
                linhas << QStringLiteral("Serviço de atualização: banco de dados passou da versão %1 para a %2.")
                              .arg(antes.toString().trimmed().isEmpty() ? QStringLiteral("(nenhuma)") : antes.toString().trimmed(),
                                   depois);
            } else {
                linhas << QStringLiteral("Serviço de atualização: nenhum comando novo aplicado; a versão do banco continua %1 "
                                         "(detalhes no log \"update\").")
                              .arg(depois.isEmpty() ? QStringLiteral("(nenhuma)") : depois);
            }
        } catch (const std::exception& e) {
            falhou = true;
            linhas << QStringLiteral("Serviço de atualização: ") + QString::fromUtf8(e.what());
        }
    }
    // Built for its side effects and not used afterwards. It runs even when a step above failed,
    // and being outside the try blocks, an exception from it goes to the caller.
    TfrmExecute upkeep(dados);

    // Failure outranks change: with migrations applied and the service failing, the heading speaks
    // of failures while the lines below still list what was applied.
    if (falhou)
        linhas.prepend(QStringLiteral("Atualização de tabelas e campos com falhas:"));
    else if (mudou)
        linhas.prepend(QStringLiteral("Comandos executados com sucesso!"));
    else
        linhas.prepend(QStringLiteral("Nenhum comando a executar: o banco de dados já está atualizado."));
    return linhas.join(u'\n');
}

} // namespace quorel
