#include "db/criarbanco.h"

#include "base/errors.h"
#include "db/conexao.h"
#include "db/status_firebird.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <ibase.h>

#include <fcntl.h>
#include <unistd.h>

namespace quorel {

namespace {
// The parameter block of a create or an attach: the account, and whether every page written is
// waited for on the disk (forced writes).
QByteArray parametros(const ConfigBanco& config, bool escritaForcada, bool criar)
{
    QByteArray dpb;
    dpb.append(char(isc_dpb_version1));
    const auto texto = [&dpb](char item, const QByteArray& valor) {
        dpb.append(item);
        dpb.append(char(valor.size()));
        dpb.append(valor);
    };
    const auto inteiro = [&dpb](char item, quint32 valor) {
        dpb.append(item);
        dpb.append(char(4));
        for (int i = 0; i < 4; ++i)
            dpb.append(char((valor >> (8 * i)) & 0xFF));
    };
    texto(char(isc_dpb_user_name), config.usuario.toUtf8());
    texto(char(isc_dpb_password), config.senha.toUtf8());
    if (criar) {
        inteiro(char(isc_dpb_page_size), 16384);
        inteiro(char(isc_dpb_sql_dialect), SQL_DIALECT_V6);
        texto(char(isc_dpb_set_db_charset), QByteArrayLiteral("UTF8"));
    }
    inteiro(char(isc_dpb_force_write), escritaForcada ? 1 : 0);
    return dpb;
}

QByteArray alvo(const ConfigBanco& config)
{
    return (config.embarcado() ? config.caminho : config.servidor + u':' + config.caminho).toUtf8();
}

// A file built under a temporary name is created with forced writes off: the schema's hundreds
// of steps each commit, and waiting for the disk at every one of them takes from seconds to tens
// of seconds on a busy disk. They are turned on (ligarEscritaForcada) once the schema is whole,
// before the file takes its name. A server's database keeps them from the start: a creation
// killed there is finished by the next start, which would leave them off.
void criarVazio(const ConfigBanco& config, bool escritaForcada)
{
    const QByteArray caminho = alvo(config);
    const QByteArray dpb = parametros(config, escritaForcada, true);
    ISC_STATUS_ARRAY status {};
    isc_db_handle db = 0;
    if (isc_create_database(status, 0, caminho.constData(), &db, short(dpb.size()), dpb.constData(), 0)) {
        throw Erro(QStringLiteral("Não foi possível criar o banco de dados %1: %2")
                       .arg(config.descricao(), mensagemStatus(status)));
    }
    isc_detach_database(status, &db);
}

// Every page written from now on is waited for on the disk, as a shop's data needs. The engine
// writes out what it still held when the switch is made.
void ligarEscritaForcada(const ConfigBanco& config)
{
    const QByteArray caminho = alvo(config);
    const QByteArray dpb = parametros(config, true, false);
    ISC_STATUS_ARRAY status {};
    isc_db_handle db = 0;
    if (isc_attach_database(status, 0, caminho.constData(), &db, short(dpb.size()), dpb.constData())) {
        throw Erro(QStringLiteral("Não foi possível criar o banco de dados %1: %2")
                       .arg(config.descricao(), mensagemStatus(status)));
    }
    isc_detach_database(status, &db);
}

// The file's pages on the disk before it takes the database's name.
bool gravarNoDisco(const QString& caminho)
{
    const int fd = ::open(QFile::encodeName(caminho).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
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
            criarVazio(config, true);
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
        QFile::remove(temporario.caminho); // what a killed creation left
        try {
            criarVazio(temporario, false);
            aplicarMigracoes(temporario, migracoes);
            ligarEscritaForcada(temporario);
            if (!gravarNoDisco(temporario.caminho))
                throw Erro(QStringLiteral("Não foi possível gravar o banco de dados em %1.").arg(config.caminho));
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
