#include "testsupport/testdatabase.h"

#include "db/criarbanco.h"
#include "db/migracoes.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QResource>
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

// Names the template by the migrations built into this program. Every test process asks for it,
// so it hashes each script's bytes as the resource stores them (compressed or not, as built):
// reading them as text first meant decompressing and converting 1.3 MB twice per test, a tenth
// of a typical database test's instructions. The same scripts always give the same bytes, and a
// changed script changes them.
QByteArray assinaturaMigracoes()
{
    QCryptographicHash h(QCryptographicHash::Sha1);
    for (const Migracao& m : Migrador::listar(Migrador::origemPadrao())) {
        const QResource r(m.caminho);
        if (!r.isValid())
            throw Erro(QStringLiteral("Migração fora dos recursos do programa: %1").arg(m.caminho));
        h.addData(m.nome.toUtf8());
        const char compressao = static_cast<char>(r.compressionAlgorithm());
        h.addData(QByteArrayView(&compressao, 1));
        h.addData(QByteArrayView(reinterpret_cast<const char*>(r.data()), r.size()));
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
}

Conexao& BancoTeste::conexao()
{
    if (!m_conexao) {
        auto c = std::make_unique<Conexao>();
        c->abrir(m_config);
        m_conexao = std::move(c);
    }
    return *m_conexao;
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
