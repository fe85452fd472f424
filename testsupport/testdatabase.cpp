#include "testsupport/testdatabase.h"

#include "db/criarbanco.h"
#include "db/migracoes.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>
#include <QUuid>
#include <gtest/gtest.h>

namespace quorel::teste {

namespace {
ConfigBanco configEmbarcado(const QString& caminho)
{
    ConfigBanco c;
    c.servidor.clear();
    c.caminho = caminho;
    c.usuario = QStringLiteral("SYSDBA");
    c.senha = QStringLiteral("masterkey");
    return c;
}

QByteArray assinaturaMigracoes()
{
    QCryptographicHash h(QCryptographicHash::Sha1);
    for (const Migracao& m : Migrador::carregar(Migrador::origemPadrao())) {
        h.addData(m.nome.toUtf8());
        h.addData(m.sql.toUtf8());
    }
    return h.result().toHex().left(16);
}
} // namespace

bool BancoTeste::noServidor()
{
    return !qEnvironmentVariableIsEmpty("QUOREL_TEST_FB_SERVER");
}

QString bancoModelo()
{
    static QString caminho;
    if (!caminho.isEmpty())
        return caminho;
    const QString base = QDir::tempPath() + QStringLiteral("/quorel-testes");
    QDir().mkpath(base);
    const QString alvo = base + QStringLiteral("/modelo-") + QString::fromLatin1(assinaturaMigracoes()) + QStringLiteral(".fdb");
    QLockFile trava(alvo + QStringLiteral(".lock"));
    trava.setStaleLockTime(0);
    if (!trava.lock())
        throw Erro(QStringLiteral("Não foi possível travar o modelo de banco de testes."));
    if (!QFile::exists(alvo)) {
        const QString tmp = alvo + QStringLiteral(".tmp-") + QUuid::createUuid().toString(QUuid::Id128);
        const ConfigBanco c = configEmbarcado(tmp);
        criarBanco(c);
        {
            Conexao con;
            con.abrir(c);
            Migrador(con).aplicar();
        }
        // Test databases need no forced writes: every copy inherits this and runs far faster.
        QProcess::execute(QStringLiteral("gfix"), {QStringLiteral("-write"), QStringLiteral("async"), QStringLiteral("-user"), c.usuario, tmp});
        if (!QFile::rename(tmp, alvo))
            throw Erro(QStringLiteral("Não foi possível gravar o modelo de banco de testes."));
    }
    caminho = alvo;
    return caminho;
}

BancoTeste::BancoTeste()
{
    const QString modelo = bancoModelo();
    if (noServidor()) {
        const QString pastaServidor = qEnvironmentVariable("QUOREL_TEST_FB_DIR", QStringLiteral("/var/lib/quorel-testes"));
        const QString arquivo = pastaServidor + QStringLiteral("/t-") + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".fdb");
        if (!QFile::copy(modelo, arquivo))
            throw Erro(QStringLiteral("Não foi possível copiar o banco de testes para %1").arg(arquivo));
        QFile::setPermissions(arquivo, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther);
        m_config.servidor = qEnvironmentVariable("QUOREL_TEST_FB_SERVER");
        m_config.caminho = arquivo;
        m_config.usuario = qEnvironmentVariable("QUOREL_TEST_FB_USER", QStringLiteral("SYSDBA"));
        m_config.senha = qEnvironmentVariable("QUOREL_TEST_FB_PASSWORD", QStringLiteral("masterkey"));
    } else {
        const QString arquivo = m_dir.filePath(QStringLiteral("DADOS.FDB"));
        if (!QFile::copy(modelo, arquivo))
            throw Erro(QStringLiteral("Não foi possível copiar o banco de testes."));
        QFile::setPermissions(arquivo, QFile::ReadOwner | QFile::WriteOwner);
        m_config = configEmbarcado(arquivo);
    }
    m_conexao = std::make_unique<Conexao>();
    m_conexao->abrir(m_config);
}

BancoTeste::~BancoTeste()
{
    m_conexao.reset();
    if (noServidor())
        QFile::remove(m_config.caminho);
}

std::unique_ptr<Conexao> BancoTeste::outraConexao() const
{
    auto c = std::make_unique<Conexao>();
    c->abrir(m_config);
    return c;
}

void escreverBancoIni(const QString& pasta, const ConfigBanco& config)
{
    // Written as plain lines: Banco.ini is read literally, value = text after the first '='.
    QFile f(pasta + QStringLiteral("/Banco.ini"));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Erro(QStringLiteral("Não foi possível gravar %1").arg(f.fileName()));
    f.write(QStringLiteral("[BD]\nIP=%1\nPath=%2\nUsuario=%3\nSenha=%4\n")
                .arg(config.servidor, config.caminho, config.usuario, config.senha)
                .toUtf8());
}

} // namespace quorel::teste
