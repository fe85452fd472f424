#include "app/data/contexto.h"
#include "app/data/dados.h"
#include "app/data/segredos_guardados.h"
#include "app/forms/dialogos.h"
#include "app/shell/estilo.h"
#include "base/home.h"
#include "base/senhas.h"
#include "db/criarbanco.h"
#include "db/dataset.h"
#include "testsupport/testdatabase.h"

#include <QDir>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <iostream>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorel;

namespace {
struct PastaInstalacao {
    QTemporaryDir dir;
    PastaInstalacao() { Home::definir(dir.path()); }
    ~PastaInstalacao() { Home::definir(QDir::tempPath()); }
};
} // namespace

TEST(Inicio, SemBancoIniMostraAMensagemEEncerra)
{
    PastaInstalacao home;
    DialogosRoteiro d;
    TDados dados(d);
    EXPECT_FALSE(dados.DataModuleCreate());
    EXPECT_TRUE(dados.vFechaPrograma);
    ASSERT_EQ(d.mensagens().size(), 1);
    EXPECT_EQ(d.mensagens().first(), QStringLiteral("Arquivo de configuração do banco de dados não localizado.\r\nArquivo: ") + QDir::toNativeSeparators(home.dir.filePath(QStringLiteral("Banco.ini"))));
}

TEST(Inicio, CaminhoErradoNaoCriaBancoEMostraAMensagemDeConexao)
{
    PastaInstalacao home;
    ConfigBanco c;
    c.servidor.clear();
    c.caminho = home.dir.filePath(QStringLiteral("Dados/DIGITADO_ERRADO.FDB"));
    c.usuario = QStringLiteral("SYSDBA");
    teste::escreverBancoIni(home.dir.path(), c);
    DialogosRoteiro d;
    TDados dados(d);
    int esperas = 0;
    dados.dormir = [&](int) { ++esperas; };
    EXPECT_FALSE(dados.DataModuleCreate());
    EXPECT_EQ(esperas, 0) << "the embedded engine needs no server";
    ASSERT_EQ(d.mensagens().size(), 1);
    ASSERT_EQ(d.detalhes.size(), 1);
    // The file (never "a pasta"), where it was looked for, and the engine's reason, on the screen.
    EXPECT_EQ(d.mensagens().first(),
              QStringLiteral("Não foi possível conectar na base de dados!\r\nVerifique o arquivo ") + c.caminho
                  + QStringLiteral(" neste computador.\r\nMotivo: ") + d.detalhes.first().simplified().left(400)
                  + (d.detalhes.first().simplified().size() > 400 ? QStringLiteral("...") : QString())
                  + QStringLiteral("\r\n Se não encontrar esse arquivo restaure um backup \r\n ou contate o suporte do sistema !"));
    EXPECT_FALSE(QFile::exists(c.caminho));
    // The engine's own words: under the message as its detail, and in the log.
    EXPECT_TRUE(d.detalhes.first().contains(c.caminho)) << d.detalhes.first().toStdString();
    QFile log(home.dir.filePath(QStringLiteral("Log/%1.00.conexao.log").arg(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName())));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << log.fileName().toStdString();
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(d.detalhes.first().section(u'\n', 0, 0)));
}

// "File missing", "database in use by another program" and "server down" share the message but
// not the cause the detail gives.
TEST(Inicio, CausaDaFalhaDeConexaoDistingueOsCasos)
{
    if (teste::BancoTeste::noServidor())
        GTEST_SKIP() << "the embedded engine's cases";
    PastaInstalacao home;
    const auto falha = [&](const ConfigBanco& c) {
        teste::escreverBancoIni(home.dir.path(), c);
        DialogosRoteiro d;
        TDados dados(d);
        dados.dormir = [](int) {};
        dados.servidorRodando = [] { return true; };
        EXPECT_FALSE(dados.DataModuleCreate());
        EXPECT_EQ(d.detalhes.size(), 1);
        return d.detalhes.value(0);
    };
    teste::BancoTeste banco;
    ConfigBanco c = banco.config();
    banco.conexao().fechar();

    ConfigBanco ausente = c;
    ausente.caminho = home.dir.filePath(QStringLiteral("NAO_EXISTE.FDB"));
    const QString semArquivo = falha(ausente);

    // Another program holds the database (the embedded engine lets one process in).
    QProcess outro;
    outro.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-user"), c.usuario, QStringLiteral("-password"), c.senha, c.caminho});
    ASSERT_TRUE(outro.waitForStarted());
    outro.write("SELECT 'PRONTO' FROM RDB$DATABASE;\n");
    QByteArray lido;
    while (!lido.contains("PRONTO") && outro.waitForReadyRead(10000))
        lido += outro.readAll();
    ASSERT_TRUE(lido.contains("PRONTO")) << lido.toStdString();
    const QString emUso = falha(c);
    outro.closeWriteChannel();
    outro.waitForFinished(10000);

    ConfigBanco servidor = c;
    servidor.servidor = QStringLiteral("127.0.0.1/1"); // nobody listens on port 1
    const QString foraDoAr = falha(servidor);

    for (const QString& causa : {semArquivo, emUso, foraDoAr})
        EXPECT_FALSE(causa.isEmpty());
    EXPECT_NE(semArquivo, emUso);
    EXPECT_NE(emUso, foraDoAr);
    EXPECT_NE(semArquivo, foraDoAr);
    std::cout << "sem arquivo: " << semArquivo.toStdString() << "\nem uso: " << emUso.toStdString()
              << "\nfora do ar: " << foraDoAr.toStdString() << std::endl;
}

// A database missing on the shop's server: the screen names the server asked, the file and the
// engine's reason (the log has them too).
TEST(Inicio, BancoAusenteNoServidorNomeiaServidorArquivoEMotivo)
{
    if (!teste::BancoTeste::noServidor())
        GTEST_SKIP() << "needs the Firebird server";
    PastaInstalacao home;
    teste::BancoTeste banco;
    ConfigBanco c = banco.config();
    banco.conexao().fechar();
    c.caminho = QFileInfo(c.caminho).absolutePath() + QStringLiteral("/NAOEXISTE.FDB");
    teste::escreverBancoIni(home.dir.path(), c);
    DialogosRoteiro d;
    TDados dados(d);
    dados.dormir = [](int) {};
    dados.servidorRodando = [] { return true; };
    EXPECT_FALSE(dados.DataModuleCreate());
    ASSERT_EQ(d.mensagens().size(), 1);
    const QString msg = d.mensagens().first();
    EXPECT_TRUE(msg.startsWith(QStringLiteral("Não foi possível conectar na base de dados!\r\nVerifique o arquivo %1 no "
                                              "servidor %2.\r\nMotivo: ")
                                   .arg(c.caminho, c.servidor)))
        << msg.toStdString();
    ASSERT_EQ(d.detalhes.size(), 1);
    EXPECT_TRUE(msg.contains(d.detalhes.first().simplified().left(60))) << msg.toStdString();
    EXPECT_FALSE(msg.contains(QStringLiteral("pasta")));
}

TEST(Inicio, EsperaOServidorLocalAteDozeVezes)
{
    PastaInstalacao home;
    ConfigBanco c;
    c.servidor = QStringLiteral("127.0.0.1");
    c.caminho = home.dir.filePath(QStringLiteral("nao-existe.fdb"));
    teste::escreverBancoIni(home.dir.path(), c);
    DialogosRoteiro d;
    TDados dados(d);
    int verificacoes = 0, esperas = 0;
    dados.servidorRodando = [&] { return ++verificacoes >= 3; }; // the server comes up on the third look
    dados.dormir = [&](int ms) { EXPECT_EQ(ms, 10000); ++esperas; };
    dados.DataModuleCreate();
    EXPECT_EQ(verificacoes, 3);
    EXPECT_EQ(esperas, 2);

    DialogosRoteiro d2;
    TDados nunca(d2);
    verificacoes = esperas = 0;
    nunca.servidorRodando = [&] { ++verificacoes; return false; };
    nunca.dormir = [&](int) { ++esperas; };
    nunca.DataModuleCreate();
    EXPECT_EQ(verificacoes, 12);
    EXPECT_EQ(esperas, 12);
}

TEST(Inicio, BancoIniSemSecaoUsaLocalhostECaminhoPadrao)
{
    PastaInstalacao home;
    QFile f(home.dir.filePath(QStringLiteral("Banco.ini")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[OUTRA]\nX=1\n");
    f.close();
    const ConfigBanco c = BancoIni::ler(f.fileName());
    EXPECT_EQ(c.servidor, QStringLiteral("localhost"));
    EXPECT_EQ(c.caminho, BancoIni::caminhoBancoPadrao());
    EXPECT_EQ(c.usuario, QStringLiteral("sysdba"));

    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("[BD]\nIP=\nPath=/x/DADOS.FDB\n");
    f.close();
    const ConfigBanco e = BancoIni::ler(f.fileName());
    EXPECT_TRUE(e.embarcado());
    EXPECT_EQ(e.caminho, QStringLiteral("/x/DADOS.FDB"));
}

// Every login password in clear or in the old cipher becomes a salted hash at start, once: the
// second start writes nothing, and each still opens with the same password.
TEST(Inicio, SenhasViramResumoUmaVezSo)
{
    teste::BancoTeste b;
    Conexao& c = b.conexao();
    c.executar(QStringLiteral("INSERT INTO USUARIOS (CODIGO, LOGIN, SENHA, ECAIXA) VALUES (1, 'ANA', 'abc', NULL)"));
    c.executar(QStringLiteral("INSERT INTO USUARIOS (CODIGO, LOGIN, SENHA, ECAIXA) VALUES (2, 'BIA', 'xyz', 'N')"));
    const QString cifrada = TDados::Crypt(QStringLiteral("C"), QStringLiteral("123"));
    c.executar(QStringLiteral("INSERT INTO USUARIOS (CODIGO, LOGIN, SENHA, ECAIXA) VALUES (3, 'CAU', ?, 'C')"), {cifrada});
    // Unreadable in the old form: left as it is.
    c.executar(QStringLiteral("INSERT INTO USUARIOS (CODIGO, LOGIN, SENHA, ECAIXA) VALUES (4, 'DUDA', '80ZZ', 'C')"));

    auto senha = [&](int codigo) {
        return c.valor(QStringLiteral("SELECT SENHA FROM USUARIOS WHERE CODIGO = ?"), {codigo}).toString();
    };
    DialogosRoteiro d;
    QStringList depoisDaPrimeira;
    for (int vez = 0; vez < 2; ++vez) {
        TDados dados(d);
        dados.conectar(b.config());
        if (vez == 0)
            depoisDaPrimeira = {senha(1), senha(2), senha(3)};
    }
    EXPECT_EQ((QStringList {senha(1), senha(2), senha(3)}), depoisDaPrimeira) << "the second start rewrites nothing";
    const std::pair<int, const char*> esperadas[] = {{1, "abc"}, {2, "xyz"}, {3, "123"}};
    for (const auto& [codigo, texto] : esperadas) {
        EXPECT_TRUE(senha(codigo).startsWith(senhaUsuario::kPrefixo)) << senha(codigo).toStdString();
        EXPECT_TRUE(senhaUsuario::confere(QString::fromLatin1(texto), senha(codigo))) << codigo;
        EXPECT_FALSE(senhaUsuario::confere(QStringLiteral("outra"), senha(codigo))) << codigo;
    }
    EXPECT_NE(senha(1), senha(2));
    EXPECT_EQ(senha(4), QStringLiteral("80ZZ"));
    EXPECT_EQ(c.valor(QStringLiteral("SELECT COUNT(*) FROM USUARIOS WHERE ECAIXA = 'C'")).toInt(), 4);
}

// With the installation's key present, every secret stored in the old cipher is enciphered again
// under it at start, all at once; the values read the same, a second start changes nothing, and
// without the key nothing is touched.
TEST(Inicio, SegredosAntigosCifradosComAChaveUmaVezSo)
{
    PastaInstalacao home;
    teste::BancoTeste b;
    Conexao& c = b.conexao();
    const auto antiga = [](const char* t) { return TDados::Crypt(QStringLiteral("C"), QString::fromUtf8(t)); };
    c.executar(QStringLiteral("UPDATE OR INSERT INTO VENDAS_PARAMETROS (EMPRESA, SENHACERTIFICADO, TOKEN, EMAILSENHA) "
                              "VALUES (1, ?, ?, ?) MATCHING (EMPRESA)"),
               {antiga("senha-do-pfx"), antiga("CSC-123456"), antiga("smtp")});
    c.executar(QStringLiteral("UPDATE CONFIG SET SENHA_APP = ?, USUARIO_APP = ?"), {antiga("app"), antiga("loja")});
    const bool temConfig = c.valor(QStringLiteral("SELECT COUNT(*) FROM CONFIG")).toInt() > 0;
    const auto lidos = [&] {
        QStringList r;
        QSqlQuery q = c.executar(QStringLiteral("SELECT SENHACERTIFICADO, TOKEN, EMAILSENHA FROM VENDAS_PARAMETROS WHERE EMPRESA = 1"));
        EXPECT_TRUE(q.next());
        for (int i = 0; i < 3; ++i)
            r << q.value(i).toString();
        if (temConfig) {
            QSqlQuery k = c.executar(QStringLiteral("SELECT SENHA_APP, USUARIO_APP FROM CONFIG"));
            while (k.next())
                r << k.value(0).toString() << k.value(1).toString();
        }
        return r;
    };
    const QStringList antes = lidos();
    DialogosRoteiro d;
    {
        // No key yet: nothing is touched, and no key is made here.
        TDados dados(d);
        dados.conectar(b.config());
        EXPECT_EQ(cifrarSegredosAntigos(dados), 0);
    }
    EXPECT_EQ(lidos(), antes);
    EXPECT_FALSE(ChaveInstalacao::existe(home.dir.path()));

    ChaveInstalacao::daPasta(home.dir.path());
    {
        TDados dados(d);
        dados.conectar(b.config());
    }
    const QStringList depois = lidos();
    ASSERT_EQ(depois.size(), antes.size());
    for (qsizetype i = 0; i < depois.size(); ++i) {
        EXPECT_TRUE(segredo::cifradoComChave(depois[i])) << depois[i].toStdString();
        EXPECT_EQ(segredo::decifrar(depois[i], home.dir.path()), segredo::decifrar(antes[i], home.dir.path()));
    }
    {
        TDados dados(d);
        dados.conectar(b.config());
        EXPECT_EQ(cifrarSegredosAntigos(dados), 0);
    }
    EXPECT_EQ(lidos(), depois);
}

// Start-up on a database in use: the company and the parameters arrive as they are stored, and
// the web-application link is blanked only when it is half configured and not blank already. A
// row start-up has no reason to change (no half link, no secret in the old cipher) keeps its
// record version: nothing was written to it.
TEST(Inicio, LeAEmpresaEOsParametrosEGravaSoOLinkIncompleto)
{
    struct Caso {
        const char* nome;
        QVariantList link; // SERVIDOR_APP, USUARIO_APP, SENHA_APP, DATABASE_APP as stored
        bool limpa;
    };
    const QVariant nulo;
    const Caso casos[] = {
        {"em branco (nulo)", {nulo, nulo, nulo, nulo}, false},
        {"so o servidor", {QStringLiteral("app.exemplo.com.br"), nulo, nulo, nulo}, true},
        // Blank already, as far as a text goes: the row is left as it is.
        {"textos vazios", {QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), QStringLiteral("")}, false},
        {"completo", {QStringLiteral("app.exemplo.com.br"), QStringLiteral("80AB"), QStringLiteral("80CD"), QStringLiteral("80EF")}, false},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        PastaInstalacao home;
        teste::BancoTeste b;
        Conexao& c = b.conexao();
        c.executar(QStringLiteral("UPDATE OR INSERT INTO CIDADE (CODIGO, CODUF, DESCRICAO, UF) VALUES (1505502, 15, 'PARAGOMINAS', 'PA') "
                                  "MATCHING (CODIGO)"));
        c.executar(QStringLiteral("INSERT INTO EMPRESA (CODIGO, FANTASIA, UF, ID_CIDADE, JUROS_DIA) VALUES (1, 'LOJA PA', 'PA', 1505502, 0.33)"));
        c.executar(QStringLiteral("UPDATE CONFIG SET SERVIDOR_APP = ?, USUARIO_APP = ?, SENHA_APP = ?, DATABASE_APP = ?"), caso.link);
        const QString versao = QStringLiteral("SELECT RDB$RECORD_VERSION FROM CONFIG");
        const QVariant antes = c.valor(versao);
        teste::escreverBancoIni(home.dir.path(), b.config());

        DialogosRoteiro d;
        TDados dados(d);
        ASSERT_TRUE(dados.DataModuleCreate());
        EXPECT_TRUE(d.mensagens().isEmpty());

        Dataset& e = dados.qry(QStringLiteral("qryEmpresa"));
        ASSERT_TRUE(e.ativo());
        ASSERT_FALSE(e.vazio());
        EXPECT_EQ(e.texto(QStringLiteral("FANTASIA")), QStringLiteral("LOJA PA"));
        EXPECT_EQ(e.texto(QStringLiteral("VIRTUAL_UF")), QStringLiteral("PA"));
        EXPECT_EQ(e.valor(QStringLiteral("VIRTUAL_ID_UF")).toInt(), 15);
        EXPECT_DOUBLE_EQ(e.valor(QStringLiteral("JUROS_DIA")).toDouble(), 0.33);

        QSqlQuery linha = c.executar(QStringLiteral("SELECT SERVIDOR_APP, USUARIO_APP, SENHA_APP, DATABASE_APP FROM CONFIG"));
        ASSERT_TRUE(linha.next());
        Dataset& p = dados.qry(QStringLiteral("qryParametro"));
        ASSERT_TRUE(p.ativo());
        const char* const campos[] = {"SERVIDOR_APP", "USUARIO_APP", "SENHA_APP", "DATABASE_APP"};
        // A complete link keeps its values; the secrets among them (all but the server) stored in
        // the old cipher are enciphered again under the installation's key, reading the same.
        bool reescrito = false;
        for (int i = 0; i < 4; ++i) {
            const QVariant guardado = linha.value(i);
            const QString antigo = caso.link.at(i).toString();
            if (caso.limpa) {
                EXPECT_TRUE(guardado.isNull()) << campos[i];
            } else if (i > 0 && !antigo.isEmpty()) {
                reescrito = true;
                EXPECT_TRUE(segredo::cifradoComChave(guardado.toString())) << campos[i];
                EXPECT_EQ(segredo::decifrar(guardado.toString(), home.dir.path()), segredo::decifrar(antigo, home.dir.path()))
                    << campos[i];
            } else {
                EXPECT_EQ(guardado.toString(), antigo) << campos[i];
            }
            // What start-up left in the parameters is what the database holds after it.
            EXPECT_EQ(p.nulo(QString::fromLatin1(campos[i])), guardado.isNull()) << campos[i];
            EXPECT_EQ(p.texto(QString::fromLatin1(campos[i])), guardado.toString()) << campos[i];
        }
        EXPECT_EQ(c.valor(versao) != antes, caso.limpa || reescrito);
    }
}

TEST(Inicio, ServicosDaInicializacao)
{
    EXPECT_EQ(TDados::GetBuildInfo(QStringLiteral("/bin/sh")), QStringLiteral("1.0.0"));
    EXPECT_TRUE(TDados::GetBuildInfo().contains(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+$"))));
    const QString nome = TDados::Getcomputer();
    EXPECT_FALSE(nome.isEmpty());
    EXPECT_LE(nome.size(), 15);
    EXPECT_EQ(nome, nome.toUpper());
    EXPECT_EQ(ConfiguraEstilo(QStringLiteral("Iceberg Classico")), QStringLiteral("Iceberg Classico"));
    EXPECT_EQ(ConfiguraEstilo(QString()), QStringLiteral("Windows"));
    EXPECT_EQ(ConfiguraEstilo(QStringLiteral("Windows")), QStringLiteral("Windows"));
    DialogosRoteiro d;
    EXPECT_EQ(ConfiguraEstilo(QStringLiteral("Iceberg Classico"), &d), QStringLiteral("Iceberg Classico"));
    EXPECT_EQ(ConfiguraEstilo(QStringLiteral("Luna"), &d), QStringLiteral("Iceberg Classico")); // not carried
    EXPECT_EQ(d.mensagens().size(), 1);
}

TEST(Inicio, CriaAsPastasDeTrabalho)
{
    PastaInstalacao home;
    DialogosRoteiro d;
    TDados dados(d);
    dados.CriaPastas();
    for (const char* p : {"Temp", "Fiscal/Sped", "Fiscal/DFe/Schemas"})
        EXPECT_TRUE(QDir(home.dir.filePath(QString::fromLatin1(p))).exists()) << p;
}

// The real program, offscreen, on a fresh database: it must reach the end of start-up.
TEST(Inicio, ProgramaRealIniciaNumBancoNovo)
{
    QTemporaryDir home;
    ConfigBanco c;
    c.servidor.clear();
    c.caminho = home.filePath(QStringLiteral("Dados/DADOS.FDB"));
    c.usuario = QStringLiteral("SYSDBA");
    c.senha = QStringLiteral("masterkey");
    teste::escreverBancoIni(home.path(), c);
    QDir().mkpath(home.filePath(QStringLiteral("Dados")));

    QProcess criar;
    criar.start(QStringLiteral(QUOREL_BIN), {QStringLiteral("--home"), home.path(), QStringLiteral("--criar-banco")});
    ASSERT_TRUE(criar.waitForFinished(-1)); // a hang is ended by the test runner's time limit
    const QString criacao = QString::fromUtf8(criar.readAll());
    ASSERT_EQ(criar.exitCode(), 0) << criacao.toStdString();
    ASSERT_TRUE(QFile::exists(c.caminho));
    // Said before the wait, and said done after it.
    EXPECT_TRUE(criacao.startsWith(QStringLiteral("Criando o banco de dados ") + c.caminho + QStringLiteral(" e a sua estrutura; aguarde...")))
        << criacao.toStdString();
    EXPECT_TRUE(criacao.contains(QStringLiteral("Banco de dados criado."))) << criacao.toStdString();

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(QUOREL_BIN), {QStringLiteral("--home"), home.path(), QStringLiteral("--sair-apos-iniciar")});
    ASSERT_TRUE(p.waitForFinished(-1)); // a hang is ended by the test runner's time limit
    const QString saida = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_EQ(p.exitCode(), 0) << saida.toStdString() << p.readAllStandardError().toStdString();
    EXPECT_TRUE(saida.contains(QStringLiteral("inicialização concluída"))) << saida.toStdString();
    EXPECT_TRUE(QDir(home.filePath(QStringLiteral("Fiscal/Sped"))).exists());

    // The schema was built: a second start finds everything recorded and changes nothing.
    Conexao con;
    con.abrir(c);
    EXPECT_GT(con.valor(QStringLiteral("SELECT COUNT(*) FROM QUOREL_MIGRACOES")).toInt(), 0);
    // Built without waiting for the disk at each step, handed over waiting for it at each commit.
    EXPECT_EQ(con.valor(QStringLiteral("SELECT MON$FORCED_WRITES FROM MON$DATABASE")).toInt(), 1);
}

// A start that stops once connected draws no text, so fontconfig must not be made to read its
// configuration just for the application's end to free it. A configuration file fontconfig cannot
// parse tells whether it was read (fontconfig complains on the error output); the same start
// carried on to the main window, which does draw, shows the complaint appears when it is read.
TEST(Inicio, ProgramaQueSaiAposConectarNaoLeAConfiguracaoDeFontes)
{
    teste::BancoTeste banco; // every migration applied
    banco.conexao().fechar(); // the embedded engine admits one process at a time
    QTemporaryDir home;
    teste::escreverBancoIni(home.path(), banco.config());
    QFile conf(home.filePath(QStringLiteral("fontes.conf")));
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
    conf.write("<fontconfig><dir>"); // never closed
    conf.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("FONTCONFIG_FILE"), conf.fileName());

    struct Caso {
        const char* opcao;
        bool leFontes;
    };
    for (const Caso& caso : {Caso {"--sair-apos-conectar", false}, Caso {"--sair-apos-iniciar", true}}) {
        SCOPED_TRACE(caso.opcao);
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(QUOREL_BIN), {QStringLiteral("--home"), home.path(), QString::fromLatin1(caso.opcao)});
        ASSERT_TRUE(p.waitForFinished(-1)); // a hang is ended by the test runner's time limit
        const QString erros = QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(p.exitCode(), 0) << erros.toStdString();
        EXPECT_EQ(erros.contains(QLatin1String("Fontconfig")), caso.leFontes) << erros.toStdString();
    }
}

// A start that builds the schema (a database created empty, as on a server) says so at each
// step and once more when it is whole; a start on an up-to-date schema says nothing.
TEST(Inicio, EstruturaMontadaNaInicializacaoEhAvisadaPassoAPasso)
{
    if (teste::BancoTeste::noServidor())
        GTEST_SKIP() << "the embedded engine's case: the server suite builds its databases the same way";
    QTemporaryDir home;
    ConfigBanco c;
    c.caminho = home.filePath(QStringLiteral("DADOS.FDB"));
    c.usuario = QStringLiteral("SYSDBA");
    c.senha = QStringLiteral("masterkey");
    criarBanco(c, QString());
    // Built here without waiting for the disk at each step, as the test databases are.
    ASSERT_EQ(QProcess::execute(QStringLiteral("gfix"), {QStringLiteral("-write"), QStringLiteral("async"), QStringLiteral("-user"), c.usuario, QStringLiteral("-password"), c.senha, c.caminho}),
              0);
    DialogosRoteiro d;
    QStringList avisos;
    for (int vez = 0; vez < 2; ++vez) {
        TDados dados(d);
        dados.avisoEsquema = [&avisos](const QString& t) { avisos << t; };
        dados.conectar(c);
        if (vez == 0) {
            ASSERT_GE(avisos.size(), 3);
            EXPECT_EQ(avisos.first(), QStringLiteral("Aguarde...\r\nPreparando a estrutura do banco de dados (versão 1)."));
            EXPECT_TRUE(avisos.last().isEmpty());
            avisos.clear();
        }
    }
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join(u'|').toStdString();
}
