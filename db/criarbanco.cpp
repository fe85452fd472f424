#include "db/criarbanco.h"

#include "base/errors.h"
#include "db/conexao.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <ibase.h>

namespace quorel {

namespace {
QString mensagemStatus(const ISC_STATUS* status)
{
    QString texto;
    char buffer[512];
    const ISC_STATUS* p = status;
    while (fb_interpret(buffer, sizeof buffer, &p) > 0) {
        if (!texto.isEmpty())
            texto += u' ';
        texto += QString::fromUtf8(buffer);
    }
    return texto;
}

QString aspas(QString s)
{
    return s.replace(u'\'', QLatin1String("''"));
}
} // namespace

namespace {
void criarVazio(const ConfigBanco& config)
{
    const QString alvo = config.embarcado() ? config.caminho : config.servidor + u':' + config.caminho;
    const QByteArray sql = QStringLiteral("CREATE DATABASE '%1' USER '%2' PASSWORD '%3' PAGE_SIZE 16384 "
                                          "DEFAULT CHARACTER SET UTF8")
                               .arg(aspas(alvo), aspas(config.usuario), aspas(config.senha))
                               .toUtf8();
    ISC_STATUS_ARRAY status {};
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    if (isc_dsql_execute_immediate(status, &db, &tr, 0, sql.constData(), SQL_DIALECT_V6, nullptr)) {
        throw Erro(QStringLiteral("Não foi possível criar o banco de dados %1: %2")
                       .arg(config.descricao(), mensagemStatus(status)));
    }
    isc_detach_database(status, &db);
}

void aplicarMigracoes(const ConfigBanco& config, const QString& migracoes)
{
    Conexao c;
    c.abrir(config);
    // Terminals that later start together on this database take turns on this table: made
    // here, by the one creator, it is never raced for.
    Migrador::criarTrava(c);
    if (!migracoes.isEmpty())
        Migrador(c, migracoes).aplicar();
}
} // namespace

void criarBanco(const ConfigBanco& config, const QString& migracoes)
{
    if (config.caminho.trimmed().isEmpty())
        throw Erro(QStringLiteral("Informe o caminho do banco de dados a criar."));
    if (config.embarcado() && QFileInfo::exists(config.caminho))
        throw Erro(QStringLiteral("O banco de dados %1 já existe.").arg(config.caminho));

    try {
        if (!config.embarcado()) {
            criarVazio(config);
            aplicarMigracoes(config, migracoes);
            return;
        }
        // One creator at a time for this path; a lock left by a killed creator is stale (its
        // process is gone) and is taken over.
        QLockFile trava(config.caminho + QStringLiteral(".criando.lock"));
        if (!trava.tryLock(60000))
            throw Erro(QStringLiteral("Outro processo está criando o banco de dados %1.").arg(config.caminho));
        if (QFileInfo::exists(config.caminho))
            throw Erro(QStringLiteral("O banco de dados %1 já existe.").arg(config.caminho));
        ConfigBanco temporario = config;
        temporario.caminho = config.caminho + QStringLiteral(".criando");
        QFile::remove(temporario.caminho);  // what a killed creation left
        try {
            criarVazio(temporario);
            aplicarMigracoes(temporario, migracoes);
        } catch (...) {
            QFile::remove(temporario.caminho);
            throw;
        }
        if (!QFile::rename(temporario.caminho, config.caminho)) {
            QFile::remove(temporario.caminho);
            throw Erro(QStringLiteral("Não foi possível gravar o banco de dados em %1.").arg(config.caminho));
        }
    } catch (const ErroBanco& e) {
        throw Erro(QStringLiteral("Não foi possível criar o banco de dados %1: %2").arg(config.descricao(), e.mensagem()));
    }
}

} // namespace quorel
