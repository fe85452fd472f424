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
#include <QFileInfo>

namespace quorel {

QString BackupLogica::destinoNaPasta(const QString& pasta, const QDateTime& agora)
{
    return QDir::cleanPath(pasta + u'/' + agora.toString(QStringLiteral("dd MM hh mm ss")) + QStringLiteral(".fbk"));
}

QString BackupLogica::destinoPadrao(const QDateTime& agora)
{
    const QString pasta = Home::caminho(QStringLiteral("backup"));
    QDir().mkpath(pasta);
    return destinoNaPasta(pasta, agora);
}

bool BackupLogica::executar(const ConfigBanco& banco, const QString& destino,
                            const std::function<void(const QString&)>& mensagem)
{
    const auto dizer = [&mensagem](const QString& t) {
        if (mensagem)
            mensagem(t);
    };
    try {
        if (destino.trimmed().isEmpty())
            throw Erro(QStringLiteral("Escolha a pasta de destino do backup."));
        // On the embedded engine the file is ours to place: a missing folder is made. A server
        // writes on its own disk, where only it can say.
        if (banco.embarcado())
            QDir().mkpath(QFileInfo(destino).absolutePath());
        backupBanco(banco, destino, dizer);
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
    Transacao t(conexao);
    for (qsizetype i = 0; i < comandos.size(); ++i) {
        try {
            conexao.executar(comandos[i]);
        } catch (const std::exception& e) {
            // Leaving the scope rolls every earlier statement back.
            throw Erro(QStringLiteral("Erro no comando %1 do script; nada foi gravado.\n%2\n%3")
                           .arg(i + 1)
                           .arg(comandos[i].trimmed(), QString::fromUtf8(e.what())));
        }
    }
    t.commit();
    return int(comandos.size());
}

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

    if (!servico.configurado()) {
        linhas << QStringLiteral("Serviço de atualização não configurado (Banco.ini, seção [Atualizacao]): nenhum comando "
                                 "consultado.");
    } else {
        try {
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
    TfrmExecute upkeep(dados);

    if (falhou)
        linhas.prepend(QStringLiteral("Atualização de tabelas e campos com falhas:"));
    else if (mudou)
        linhas.prepend(QStringLiteral("Comandos executados com sucesso!"));
    else
        linhas.prepend(QStringLiteral("Nenhum comando a executar: o banco de dados já está atualizado."));
    return linhas.join(u'\n');
}

} // namespace quorel
