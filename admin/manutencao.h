#pragma once
// The maintenance of the menu "Sistema" and "Ajuda": the database backup (TfrmBackup's logic),
// the SQL script runner (TfrmScript's logic) and "Atualiza Tabelas e Campos". Screens are thin
// widgets over these (manutencao_widget.h).
#include "db/bancoini.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

namespace quorel {

class Conexao;
class TDados;
struct ConfigAtualizacao;

class BackupLogica {
public:
    // The proposal: <home>/backup/<dd MM hh mm ss>.fbk (no year, as shops know it); the folder
    // is created when missing.
    static QString destinoPadrao(const QDateTime& agora = QDateTime::currentDateTime());
    // The destination for a folder chosen by the operator, stamped with `agora`.
    static QString destinoNaPasta(const QString& pasta, const QDateTime& agora = QDateTime::currentDateTime());

    // Runs the backup through the engine's service. Every line of the service goes to
    // `mensagem`; on success the last line is "Backup concluído com sucesso!", on failure
    // "Erro a gerar backup" and the engine's message. Returns whether the file was made.
    static bool executar(const ConfigBanco& banco, const QString& destino,
                         const std::function<void(const QString&)>& mensagem);
    static QString sucesso() { return QStringLiteral("Backup concluído com sucesso!"); }
};

class ScriptLogica {
public:
    // Runs the statements of `script` (";" ends one; "SET TERM" changes the terminator) in one
    // transaction of their own. A failing statement rolls the whole script back and throws Erro
    // naming it (its number and text) with the database's message. An empty script does nothing.
    // Returns the number of statements run.
    static int executar(Conexao& conexao, const QString& script);
    static QString sucesso() { return QStringLiteral("SQL executado com sucesso!"); }
    // Said when the operator closed the backup without a successful backup.
    static QString semBackup()
    {
        return QStringLiteral("O script não foi executado: é preciso um backup concluído com sucesso antes.");
    }
};

// "Atualiza Tabelas e Campos": applies our pending migrations, runs the update-service step
// (when one is configured) and the start-up upkeep, and returns what they did, line by line.
// The first line is "Comandos executados com sucesso!" only when something was changed.
QString atualizarTabelasECampos(TDados& dados, const ConfigAtualizacao& servico, const QString& origemMigracoes = {});

} // namespace quorel
