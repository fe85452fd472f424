#include "admin/atualizador.h"
#include "admin/tests/servidor_ftp.h"
#include "app/shell/principal.h"
#include "app/tests/ambiente.h"
#include "base/libcurl.h"
#include "base/segredo.h"
#include "db/bancoini.h"
#include "testsupport/espera.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QMutex>
#include <QProcess>
#include <QThread>
#include <QLabel>
#include <QSettings>
#include <QStatusBar>
#include <gtest/gtest.h>

using namespace quorel;

namespace {
using Entradas = teste::EntradasPacote;
using teste::ServidorFtp;
using teste::zipEmMemoria;

QByteArray lerArquivoPacote(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ausente>");
}

void gravar(const QString& caminho, const QByteArray& bytes, const QDateTime& data = {})
{
    teste::gravarArquivoDatado(caminho, bytes, data);
}

// The signed manifest that names a package's version (above any build's).
const std::pair<QByteArray, QByteArray> kManifesto {"Quorel.versao", "Versao=99.1.0.0\n"};
const Entradas kPacoteBom = {kManifesto, {"Quorel.exe", "novo-quorel"}, {"PDV.exe", "novo-pdv"}, {"Relatorio/vendas.fr3", "layout-novo"}, {"Relatorio/novo.fr3", "layout-extra"}};

struct Instalacao : teste::DadosConectados {
    QTemporaryDir pasta;
    ServidorFtp ftp;
    ConfigPacote config;
    const QString terminal = QStringLiteral("CAIXA01");
    const QDateTime ontem = QDateTime::currentDateTime().addDays(-1);

    Instalacao()
    {
        conectar();
        dados.Conexao.executar(QStringLiteral("INSERT INTO VENDAS_TERMINAIS (NOME) VALUES (?)"), {terminal});
        config.endereco = ftp.endereco();
        config.usuario = ServidorFtp::usuario();
        config.senha = ServidorFtp::senha();
        // The loopback host speaks plain FTP, which the owner has to allow explicitly.
        config.ftpSemCriptografia = true;
        gravar(pasta.filePath(QStringLiteral("Quorel.exe")), "velho-quorel");
        gravar(pasta.filePath(QStringLiteral("PDV.exe")), "velho-pdv");
        gravar(pasta.filePath(QStringLiteral("PDV.exe(a)")), "muito-velho-pdv");
        gravar(pasta.filePath(QStringLiteral("Relatorio/vendas.fr3")), "layout-velho");
        // The shop's data beside the program: never a package's to replace.
        gravar(pasta.filePath(QStringLiteral("Dados/DADOS.FDB")), "banco-da-loja");
        gravar(pasta.filePath(QStringLiteral("Fiscal/NFe/autorizada.xml")), "<nfeProc/>");
        gravar(pasta.filePath(QStringLiteral("backup/copia.fbk")), "copia-da-loja");
    }
    // The program's own installation (the home folder) as the start-up run finds it: Banco.ini
    // naming the database and the package, this computer's terminal row, an old executable, and
    // a good package on the host.
    void instalacaoDoPrograma(const QString& computador)
    {
        teste::escreverBancoIni(home.path(), banco.config());
        {
            QSettings s(home.filePath(QStringLiteral("Banco.ini")), QSettings::IniFormat);
            s.setValue(QStringLiteral("Atualizacao/Pacote"), config.endereco);
            s.setValue(QStringLiteral("Atualizacao/PacoteUsuario"), config.usuario);
            s.setValue(QStringLiteral("Atualizacao/PacoteSenha"), TDados::Crypt(QStringLiteral("C"), config.senha));
            s.setValue(QStringLiteral("Atualizacao/PacoteFtpSemCriptografia"), QStringLiteral("S"));
        }
        dados.Conexao.executar(QStringLiteral("UPDATE OR INSERT INTO VENDAS_TERMINAIS (NOME) VALUES (?) MATCHING (NOME)"),
                               {computador});
        gravar(home.filePath(QStringLiteral("Quorel.exe")), "velho-quorel");
        ftp.publicar(zipEmMemoria(kPacoteBom, pasta.path()), ontem);
    }
    QString dtVersao()
    {
        return dados.Conexao.valor(QStringLiteral("SELECT DT_VERSAO FROM VENDAS_TERMINAIS WHERE NOME = ?"), {terminal})
            .toString();
    }
    TModelUpdate::Resultado rodar(QString* mensagem = nullptr, QStringList* eventos = nullptr, qint64* recebidos = nullptr,
                                  qint64 tamanhoMaximo = TModelUpdate::kTamanhoMaximoPacote)
    {
        TModelUpdate m(dados.Conexao, config, pasta.path(), terminal);
        m.chavesPublicas = {ftp.chave.publica()};
        m.versaoAtual = QStringLiteral("2.3.0.0");
        m.tamanhoMaximo = tamanhoMaximo;
        if (recebidos) {
            *recebidos = -1;
            m.progresso = [recebidos](qint64 r, qint64) { *recebidos = std::max(*recebidos, r); };
        }
        m.FEvento = [eventos](const QString& t) {
            if (eventos)
                *eventos << t;
        };
        const auto r = m.AtualizaSistema();
        if (mensagem)
            *mensagem = m.mensagem();
        return r;
    }
    // Every file of the installation folder with its bytes.
    QMap<QString, QByteArray> arquivos()
    {
        QMap<QString, QByteArray> r;
        QDirIterator it(pasta.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString c = it.next();
            r.insert(QDir(pasta.path()).relativeFilePath(c), lerArquivoPacote(c));
        }
        return r;
    }
    QString log()
    {
        QString tudo;
        QDirIterator it(home.filePath(QStringLiteral("Log")), {QStringLiteral("*update*")}, QDir::Files);
        while (it.hasNext())
            tudo += QString::fromUtf8(lerArquivoPacote(it.next()));
        return tudo;
    }
};

} // namespace

// A good package from the FTP host, newer than a new terminal's (empty) date: the files are swapped
// in, the old executables kept as "(a)" (the leftover one replaced), DT_VERSAO stamped in ISO form;
// the next run finds the host's file older than the stamp and installs nothing.
TEST(Atualizador, PacoteBomInstaladoUmaVez)
{
    Instalacao t;
    ASSERT_GT(t.ftp.porta, 0);
    t.ftp.publicar(zipEmMemoria(kPacoteBom, t.pasta.path()), t.ontem);
    QString msg;
    QStringList eventos;
    ASSERT_EQ(t.rodar(&msg, &eventos), TModelUpdate::Resultado::Instalada) << msg.toStdString();

    const auto depois = t.arquivos();
    EXPECT_EQ(depois.value(QStringLiteral("Quorel.exe")), "novo-quorel");
    EXPECT_EQ(depois.value(QStringLiteral("Quorel.exe(a)")), "velho-quorel");
    EXPECT_EQ(depois.value(QStringLiteral("PDV.exe")), "novo-pdv");
    EXPECT_EQ(depois.value(QStringLiteral("PDV.exe(a)")), "velho-pdv");
    EXPECT_EQ(depois.value(QStringLiteral("Relatorio/vendas.fr3")), "layout-novo");
    EXPECT_EQ(depois.value(QStringLiteral("Relatorio/novo.fr3")), "layout-extra");
    EXPECT_EQ(depois.size(), 9) << "nothing of the download, the manifest or the staging stays behind: "
                                << QStringList(depois.keys()).join(u',').toStdString();

    const QDateTime carimbo = QDateTime::fromString(t.dtVersao(), Qt::ISODate);
    ASSERT_TRUE(carimbo.isValid()) << t.dtVersao().toStdString();
    EXPECT_LE(qAbs(carimbo.secsTo(QDateTime::currentDateTime())), 120);
    EXPECT_TRUE(eventos.contains(QStringLiteral("Realizando download da versão mais recente.")));
    EXPECT_TRUE(t.log().contains(QStringLiteral("Versão Atualizada")));

    QString segunda;
    EXPECT_EQ(t.rodar(&segunda), TModelUpdate::Resultado::JaAtualizada);
    EXPECT_EQ(segunda, QStringLiteral("Versão já está atualizada!"));
    EXPECT_EQ(t.arquivos(), depois);
}

// Packages that must never be installed: the folder and DT_VERSAO stay exactly as they were, and
// the refusal is said in Portuguese.
TEST(Atualizador, PacotesRecusadosNaoMudamNada)
{
    struct Caso {
        const char* nome;
        QByteArray pacote;
        std::optional<QByteArray> resumo;
        bool comResumo;
        const char* mensagem;
        std::optional<QByteArray> assinatura = std::nullopt; // none given: signed by the publisher's key
        bool comAssinatura = true;
    };
    Instalacao t;
    ASSERT_GT(t.ftp.porta, 0);
    const QByteArray bom = zipEmMemoria(kPacoteBom, t.pasta.path());
    QByteArray corrompido = bom;
    corrompido[corrompido.size() / 2] = char(corrompido[corrompido.size() / 2] ^ 0x55);
    const QString foraAbsoluto = t.home.filePath(QStringLiteral("absoluto.txt"));
    // Whoever holds the host: their own program and Banco.ini, with a digest that matches.
    const QByteArray invasor = zipEmMemoria({kManifesto, {"Quorel.exe", "programa-do-invasor"}, {"Banco.ini", "[BD]\nIP=servidor-do-invasor\n"}},
                                            t.pasta.path());
    const QByteArray resumoInvasor = QCryptographicHash::hash(invasor, QCryptographicHash::Sha256).toHex();
    const teste::ChaveAssinaturaTeste outraChave;
    const Caso casos[] = {
        {"sem assinatura", invasor, resumoInvasor, true, "não tem assinatura publicada", std::nullopt, false},
        {"assinado por outra chave", invasor, resumoInvasor, true, "não confere com a chave", outraChave.assinar(invasor)},
        {"assinatura de outro pacote", invasor, resumoInvasor, true, "não confere com a chave", t.ftp.chave.assinar(bom)},
        {"assinatura ilegível", bom, std::nullopt, true, "ilegível", QByteArray("nada aqui\n")},
        {"assinatura em Base64 de outra chave", bom, std::nullopt, true, "não confere com a chave",
         outraChave.assinar(bom).toBase64() + '\n'},
        // Signed by the release key and all: the installation's own files are still not a package's.
        {"traz Banco.ini", invasor, resumoInvasor, true, "Banco.ini, que pertence a esta instalação"},
        {"traz a chave", zipEmMemoria({kManifesto, {"Quorel.chave", "x"}}, t.pasta.path()), std::nullopt, true,
         "pertence a esta instalação"},
        // Signed, newer, and carrying the shop's data beside the program: the whole package is refused.
        {"traz o banco", zipEmMemoria({kManifesto, {"Quorel.exe", "q"}, {"Dados/DADOS.FDB", "vazio"}}, t.pasta.path()),
         std::nullopt, true, "Dados/DADOS.FDB, que não é do programa"},
        {"traz XML autorizado", zipEmMemoria({kManifesto, {"Fiscal/NFe/autorizada.xml", "<x/>"}}, t.pasta.path()),
         std::nullopt, true, "Fiscal/NFe/autorizada.xml, que não é do programa"},
        {"traz cópia de segurança", zipEmMemoria({kManifesto, {"backup/copia.fbk", "x"}}, t.pasta.path()), std::nullopt,
         true, "backup/copia.fbk, que não é do programa"},
        {"traz texto da loja", zipEmMemoria({kManifesto, {"caixa.txt", "x"}}, t.pasta.path()), std::nullopt, true,
         "caixa.txt, que não é do programa"},
        // Well signed and freshly dated, but not newer than the program (2.3.0.0): no going back.
        {"versão antiga", zipEmMemoria({{"Quorel.versao", "Versao=2.2.9.9\n"}, {"Quorel.exe", "q"}}, t.pasta.path()),
         std::nullopt, true, "versão 2.2.9.9, e este programa já está na versão 2.3.0.0"},
        {"mesma versão", zipEmMemoria({{"Quorel.versao", "Versao=2.3\n"}, {"Quorel.exe", "q"}}, t.pasta.path()),
         std::nullopt, true, "versão 2.3, e este programa já está na versão 2.3.0.0"},
        {"sem versão", zipEmMemoria({{"Quorel.exe", "q"}}, t.pasta.path()), std::nullopt, true,
         "não informa sua versão (arquivo Quorel.versao)"},
        {"versão ilegível", zipEmMemoria({{"Quorel.versao", "Versao=nova\n"}, {"Quorel.exe", "q"}}, t.pasta.path()),
         std::nullopt, true, "não informa sua versão"},
        {"sem resumo", bom, std::nullopt, false, "resumo SHA-256"},
        {"resumo de outro arquivo", bom, QByteArray(64, 'a') + "  update.zip\n", true, "não confere"},
        {"resumo ilegível", bom, QByteArray("nada aqui\n"), true, "resumo SHA-256"},
        // The digest and signature of the good package, the bytes damaged on the way.
        {"corrompido", corrompido, QCryptographicHash::hash(bom, QCryptographicHash::Sha256).toHex(), true, "não confere",
         t.ftp.chave.assinar(bom)},
        {"não é ZIP", QByteArray("isto não é um pacote"), std::nullopt, true, "Arquivo compactado inválido"},
        {"sai da pasta", zipEmMemoria({kManifesto, {"Quorel.exe", "x"}, {"../fora.txt", "x"}}, t.pasta.path()), std::nullopt,
         true, "caminho inválido"},
        {"caminho absoluto", zipEmMemoria({kManifesto, {foraAbsoluto.toUtf8(), "x"}}, t.pasta.path()), std::nullopt, true,
         "caminho inválido"},
        {"vazio", zipEmMemoria({}, t.pasta.path()), std::nullopt, true, ""},
        {"só o manifesto", zipEmMemoria({kManifesto}, t.pasta.path()), std::nullopt, true, "vazio"},
    };
    const auto antes = t.arquivos();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        t.ftp.publicar(c.pacote, t.ontem, c.resumo, c.comResumo, c.assinatura, c.comAssinatura);
        QString msg;
        EXPECT_EQ(t.rodar(&msg), TModelUpdate::Resultado::Falhou);
        if (*c.mensagem) {
            EXPECT_TRUE(msg.contains(QString::fromUtf8(c.mensagem))) << msg.toStdString();
        }
        EXPECT_FALSE(msg.isEmpty());
        EXPECT_EQ(t.arquivos(), antes);
        EXPECT_TRUE(t.dtVersao().isEmpty());
        EXPECT_FALSE(QFileInfo::exists(t.pasta.path() + QStringLiteral("/../fora.txt")));
        EXPECT_FALSE(QFileInfo::exists(foraAbsoluto));
    }
}

// The signature is fetched before the package: an unsigned one is never downloaded, however large.
// A signed package past the bound stops arriving at the bound. Nothing is installed either way.
TEST(Atualizador, PacoteLimitadoEAssinaturaAntes)
{
    Instalacao t;
    ASSERT_GT(t.ftp.porta, 0);
    QByteArray grande(4 * 1024 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < grande.size(); ++i)
        grande[i] = char((i * 2654435761u) >> 13);
    const auto antes = t.arquivos();
    const qint64 limite = 512 * 1024;

    t.ftp.publicar(grande, t.ontem, std::nullopt, true, std::nullopt, false);
    QString msg;
    qint64 recebidos = 0;
    QStringList eventos;
    EXPECT_EQ(t.rodar(&msg, &eventos, &recebidos), TModelUpdate::Resultado::Falhou);
    EXPECT_TRUE(msg.contains(QStringLiteral("não tem assinatura publicada: nada foi baixado"))) << msg.toStdString();
    EXPECT_EQ(recebidos, -1) << "no byte of the package was asked for";

    t.ftp.publicar(grande, t.ontem);
    EXPECT_EQ(t.rodar(&msg, nullptr, &recebidos, limite), TModelUpdate::Resultado::Falhou);
    EXPECT_TRUE(msg.contains(QStringLiteral("O pacote de atualização update.zip passa de 0,5 MB: o download foi "
                                            "interrompido e nada foi instalado.")))
        << msg.toStdString();
    EXPECT_LE(recebidos, limite);
    EXPECT_EQ(t.arquivos(), antes);
    EXPECT_TRUE(t.dtVersao().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(t.pasta.filePath(QStringLiteral(".atualizacao"))));

    // The transfer alone refuses it too, and leaves no partial file.
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("update.zip"));
    TransferenciaPacote transferencia(t.config);
    try {
        transferencia.baixar(t.ftp.endereco(), arquivo, {}, limite);
        ADD_FAILURE() << "a file past the bound was accepted";
    } catch (const Erro& e) {
        EXPECT_TRUE(e.mensagem().contains(QStringLiteral("passa de"))) << e.mensagem().toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(arquivo));
}

// The installed programs can still be started: a replaced executable passes its execute bits to
// the new file, a new program gets those the package records, and other files get none.
TEST(Atualizador, ProgramasContinuamExecutaveis)
{
    Instalacao t;
    ASSERT_GT(t.ftp.porta, 0);
    const QString vivo = t.pasta.filePath(QStringLiteral("Quorel.exe"));
    const QFile::Permissions execucao = QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(vivo, QFile::permissions(vivo) | execucao));
    t.ftp.publicar(zipEmMemoria({kManifesto, {"Quorel.exe", "novo-quorel"}, {"bin/ferramenta", "#!/bin/sh\n"}, {"share/leia.txt", "x"}},
                                t.pasta.path(), {{"bin/ferramenta", 0755}, {"share/leia.txt", 0644}}),
                   t.ontem);
    QString msg;
    ASSERT_EQ(t.rodar(&msg), TModelUpdate::Resultado::Instalada) << msg.toStdString();
    EXPECT_EQ(lerArquivoPacote(vivo), "novo-quorel");
    EXPECT_EQ(QFile::permissions(vivo) & execucao, execucao);
    EXPECT_EQ(QFile::permissions(t.pasta.filePath(QStringLiteral("bin/ferramenta"))) & execucao, execucao);
    EXPECT_FALSE(QFile::permissions(t.pasta.filePath(QStringLiteral("share/leia.txt"))) & execucao);
    EXPECT_FALSE(QFile::permissions(t.pasta.filePath(QStringLiteral("PDV.exe"))) & execucao) << "untouched";
}

// A swap that fails halfway puts back every file it had already replaced.
TEST(Atualizador, TrocaInterrompidaDevolveOsArquivos)
{
    Instalacao t;
    ASSERT_GT(t.ftp.porta, 0);
    // "share" is a file in the installation, so "share/c.txt" cannot be placed; "lib/a.so" comes first.
    gravar(t.pasta.filePath(QStringLiteral("lib/a.so")), "a-velho");
    gravar(t.pasta.filePath(QStringLiteral("share")), "b-arquivo");
    const auto antes = t.arquivos();
    // The leftover "PDV.exe(a)" gives way to the current PDV.exe and must come back too.
    t.ftp.publicar(zipEmMemoria({kManifesto, {"lib/a.so", "a-novo"}, {"PDV.exe", "p-novo"}, {"Quorel.exe", "q-novo"}, {"share/c.txt", "c"}},
                                t.pasta.path()),
                   t.ontem);
    QString msg;
    EXPECT_EQ(t.rodar(&msg), TModelUpdate::Resultado::Falhou);
    EXPECT_TRUE(msg.contains(QStringLiteral("Não foi possível substituir"))) << msg.toStdString();
    EXPECT_EQ(t.arquivos(), antes);
    EXPECT_TRUE(t.dtVersao().isEmpty());
}

// Dates: the host's file is installed only when it is later than DT_VERSAO; a file dated exactly
// as the stamp is not. Older stamps written in the regional form are still understood.
TEST(Atualizador, DecisaoPorData)
{
    Instalacao t;
    ASSERT_GT(t.ftp.porta, 0);
    const QDateTime data = QDateTime::fromString(QStringLiteral("2026-11-20T10:15:30"), Qt::ISODate);
    t.ftp.publicar(zipEmMemoria(kPacoteBom, t.pasta.path()), data);
    const auto antes = t.arquivos();
    for (const QString& carimbo : {QStringLiteral("2026-11-20T10:15:30"), QStringLiteral("20/11/2026 10:15:30"),
                                   QStringLiteral("2026-12-01T08:00:00")}) {
        SCOPED_TRACE(carimbo.toStdString());
        t.dados.Conexao.executar(QStringLiteral("UPDATE VENDAS_TERMINAIS SET DT_VERSAO = ?"), {carimbo});
        QString msg;
        EXPECT_EQ(t.rodar(&msg), TModelUpdate::Resultado::JaAtualizada);
        EXPECT_EQ(msg, QStringLiteral("Versão já está atualizada!"));
        EXPECT_EQ(t.arquivos(), antes);
    }
    t.dados.Conexao.executar(QStringLiteral("UPDATE VENDAS_TERMINAIS SET DT_VERSAO = '20/11/2026 10:15:29'"));
    EXPECT_EQ(t.rodar(), TModelUpdate::Resultado::Instalada);

    const QDateTime agora = QDateTime::fromString(QStringLiteral("2026-12-13T12:00:00"), Qt::ISODate);
    for (const QString& vazio : {QString(), QStringLiteral("   "), QStringLiteral("ontem")})
        EXPECT_EQ(TModelUpdate::lerDataVersao(vazio, agora), agora.addDays(-1000));
}

// The host's address and account come from Banco.ini only; without an address the run does
// nothing, says so once in the "update" log, and reaches no host.
TEST(Atualizador, ConfiguracaoDoBancoIni)
{
    Instalacao t;
    const QString ini = t.home.filePath(QStringLiteral("Banco.ini"));
    {
        QSettings s(ini, QSettings::IniFormat);
        s.setValue(QStringLiteral("Atualizacao/Pacote"), QStringLiteral("ftp://exemplo.invalid/update.zip"));
        s.setValue(QStringLiteral("Atualizacao/PacoteUsuario"), QStringLiteral("loja"));
        s.setValue(QStringLiteral("Atualizacao/PacoteSenha"), TDados::Crypt(QStringLiteral("C"), QStringLiteral("s3nha|ftp")));
    }
    const ConfigPacote lido = ConfigPacote::ler(ini);
    EXPECT_EQ(lido.endereco, QStringLiteral("ftp://exemplo.invalid/update.zip"));
    EXPECT_EQ(lido.usuario, QStringLiteral("loja"));
    EXPECT_EQ(lido.senha, QStringLiteral("s3nha|ftp"));
    EXPECT_FALSE(lido.ftpSemCriptografia) << "plain FTP only when the owner says so";
    EXPECT_EQ(lerArquivoPacote(ini).indexOf("s3nha"), -1) << "the password is stored enciphered";
    // The same password under this installation's key, and the owner's explicit consent to FTP.
    {
        QSettings s(ini, QSettings::IniFormat);
        s.setValue(QStringLiteral("Atualizacao/PacoteSenha"), segredo::cifrar(QStringLiteral("s3nha|ftp"), t.home.path()));
        s.setValue(QStringLiteral("Atualizacao/PacoteFtpSemCriptografia"), QStringLiteral("S"));
    }
    const ConfigPacote novo = ConfigPacote::ler(ini);
    EXPECT_EQ(novo.senha, QStringLiteral("s3nha|ftp"));
    EXPECT_TRUE(novo.ftpSemCriptografia);
    // Typed in clear by the owner: read as typed, and enciphered under the key at the next start.
    {
        QSettings s(ini, QSettings::IniFormat);
        s.setValue(QStringLiteral("Atualizacao/PacoteSenha"), QStringLiteral("digitada em claro"));
    }
    EXPECT_EQ(ConfigPacote::ler(ini).senha, QStringLiteral("digitada em claro"));
    ASSERT_TRUE(BancoIni::protegerSenha(ini));
    EXPECT_EQ(lerArquivoPacote(ini).indexOf("digitada em claro"), -1);
    EXPECT_EQ(ConfigPacote::ler(ini).senha, QStringLiteral("digitada em claro"));

    // A fresh installation's Banco.ini names no host.
    const QString semEndereco = t.home.filePath(QStringLiteral("Novo.ini"));
    gravar(semEndereco, "[BD]\nIP=\nPath=/dados/quorel.fdb\n");
    t.config = ConfigPacote::ler(semEndereco);
    EXPECT_FALSE(t.config.configurado());
    QString msg;
    EXPECT_EQ(t.rodar(&msg), TModelUpdate::Resultado::NaoConfigurado);
    EXPECT_TRUE(msg.contains(QStringLiteral("Nenhum endereço de atualização configurado"))) << msg.toStdString();
    EXPECT_EQ(t.log().count(QStringLiteral("Nenhum endereço de atualização configurado")), 1);
    EXPECT_TRUE(t.dtVersao().isEmpty());
}

// An address of another scheme is refused before any transfer.
TEST(Atualizador, EnderecoDeOutroEsquemaRecusado)
{
    Instalacao t;
    t.config.endereco = QStringLiteral("file:///etc/passwd");
    QString msg;
    EXPECT_EQ(t.rodar(&msg), TModelUpdate::Resultado::Falhou);
    EXPECT_TRUE(msg.contains(QStringLiteral("Endereço de atualização inválido"))) << msg.toStdString();
}

// Without libcurl the run fails before any transfer and says why.
TEST(Atualizador, SemLibcurlDizPorQue)
{
    Instalacao t;
    t.ftp.publicar(zipEmMemoria(kPacoteBom, t.pasta.path()), QDateTime::currentDateTime());
    const auto antes = t.arquivos();
    BibliotecaDoProcesso::Substituta semCurl(libcurl::biblioteca(), "libquorel-nao-existe.so.1");
    QString msg;
    EXPECT_EQ(t.rodar(&msg), TModelUpdate::Resultado::Falhou);
    EXPECT_TRUE(msg.contains(QStringLiteral("Não foi possível iniciar a transferência. A biblioteca "
                                            "libquorel-nao-existe.so.1 não pôde ser carregada: ")))
        << msg.toStdString();
    EXPECT_EQ(t.arquivos(), antes);
}

// The start-up run: settings from the installation's Banco.ini, a connection of its own on the
// worker thread, texts handed to the caller; this computer's row is stamped.
TEST(Atualizador, SegundoPlanoNumaThreadComConexaoPropria)
{
    Instalacao t;
    ASSERT_GT(t.ftp.porta, 0);
    t.instalacaoDoPrograma(TDados::Getcomputer());

    QStringList textos;
    QMutex trava;
    QThread* worker = QThread::create([&] {
        atualizarEmSegundoPlano(
            [&](const QString& texto) {
            QMutexLocker l(&trava);
            textos << texto;
            },
            {t.ftp.chave.publica()});
    });
    worker->start();
    ASSERT_TRUE(teste::esperarAte([worker] { return worker->isFinished(); }));
    delete worker;

    EXPECT_EQ(lerArquivoPacote(t.home.filePath(QStringLiteral("Quorel.exe"))), "novo-quorel");
    EXPECT_EQ(lerArquivoPacote(t.home.filePath(QStringLiteral("Quorel.exe(a)"))), "velho-quorel");
    const QString carimbo = t.dados.Conexao.valor(QStringLiteral("SELECT DT_VERSAO FROM VENDAS_TERMINAIS WHERE NOME = ?"),
                                                  {TDados::Getcomputer()})
                                .toString();
    EXPECT_TRUE(QDateTime::fromString(carimbo, Qt::ISODate).isValid()) << carimbo.toStdString();
    EXPECT_TRUE(textos.contains(QStringLiteral("Conectando-se ao servidor de atualizações")));
    EXPECT_TRUE(t.dtVersao().isEmpty()) << "another terminal's row is left alone";
}

// The same run as the main window starts it after showing: on a pool thread, its texts reaching
// the status panel through the window's own thread, then the version date read there.
TEST(Atualizador, JanelaPrincipalMostraOsTextosNaSuaThread)
{
    Instalacao t;
    ASSERT_GT(t.ftp.porta, 0);
    t.instalacaoDoPrograma(t.dados.nometerminal.isEmpty() ? TDados::Getcomputer() : t.dados.nometerminal);

    PrincipalLogica::Servicos servicos;
    QThread* trabalhador = nullptr;
    const QByteArray chave = t.ftp.chave.publica();
    servicos.atualizaSistema = [&trabalhador, chave](const std::function<void(const QString&)>& evento) {
        trabalhador = QThread::currentThread();
        atualizarEmSegundoPlano(evento, {chave});
    };
    TfrmPrincipal janela(t.dados, t.dialogos, servicos);
    QStringList textos;
    bool foraDaJanela = false;
    QMutex trava;
    // Direct: the thread that emits is the one seen here.
    QObject::connect(
        &janela, &TfrmPrincipal::painelAtualizacao, &janela,
        [&](const QString& texto) {
        QMutexLocker l(&trava);
        textos << texto;
        foraDaJanela = foraDaJanela || QThread::currentThread() != janela.thread();
        },
        Qt::DirectConnection);
    janela.Timer3Timer();
    janela.tmrWhatsServer()->stop();
    ASSERT_TRUE(teste::esperarAte([&] {
        QMutexLocker l(&trava);
        return !textos.isEmpty() && textos.last().startsWith(QStringLiteral("Data da versão: "));
    }))
        << textos.join(u'|').toStdString();

    EXPECT_NE(trabalhador, nullptr);
    EXPECT_NE(trabalhador, janela.thread());
    EXPECT_FALSE(foraDaJanela);
    EXPECT_EQ(textos.first(), QStringLiteral("Buscando Atualizações"));
    EXPECT_TRUE(textos.contains(QStringLiteral("Conectando-se ao servidor de atualizações")));
    EXPECT_EQ(lerArquivoPacote(t.home.filePath(QStringLiteral("Quorel.exe"))), "novo-quorel");
    const QString carimbo = textos.last().mid(QStringLiteral("Data da versão: ").size());
    EXPECT_TRUE(QDateTime::fromString(carimbo, Qt::ISODate).isValid()) << carimbo.toStdString();
    EXPECT_EQ(janela.StatusBar1()->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly).last()->text(), textos.last());
}

// Plain ftp:// sends the password and the package in clear: without the owner's explicit consent
// nothing is transferred and the message says how to go on; with it, every run warns (on the
// screen and in the log) and the package is still only installed when its signature checks.
TEST(Atualizador, FtpSemCriptografiaSoComConsentimentoEAviso)
{
    Instalacao t;
    ASSERT_GT(t.ftp.porta, 0);
    t.ftp.publicar(zipEmMemoria(kPacoteBom, t.pasta.path()), t.ontem);
    const auto antes = t.arquivos();
    t.config.ftpSemCriptografia = false;
    QString msg;
    QStringList eventos;
    EXPECT_EQ(t.rodar(&msg, &eventos), TModelUpdate::Resultado::Falhou);
    EXPECT_TRUE(msg.contains(QStringLiteral("ftp:// sem criptografia"))) << msg.toStdString();
    EXPECT_TRUE(msg.contains(QStringLiteral("PacoteFtpSemCriptografia=S"))) << msg.toStdString();
    EXPECT_FALSE(msg.contains(ServidorFtp::senha())) << "the password is never shown";
    EXPECT_EQ(t.arquivos(), antes);
    EXPECT_TRUE(t.dtVersao().isEmpty());

    t.config.ftpSemCriptografia = true;
    eventos.clear();
    ASSERT_EQ(t.rodar(&msg, &eventos), TModelUpdate::Resultado::Instalada) << msg.toStdString();
    ASSERT_FALSE(eventos.isEmpty());
    EXPECT_TRUE(eventos.first().contains(QStringLiteral("senha do servidor de atualizações passa em claro")))
        << eventos.first().toStdString();
    EXPECT_TRUE(t.log().contains(QStringLiteral("passa em claro")));
}

// The signing script and the program agree: a package signed by scripts/assinar-pacote.sh with a
// key made here (--gerar-chave, outside the repository) installs under that key's public half;
// the script refuses a key kept inside the repository.
TEST(Atualizador, PacoteAssinadoPeloScriptInstala)
{
    Instalacao t;
    ASSERT_GT(t.ftp.porta, 0);
    QTemporaryDir chaves;
    const QString privada = chaves.filePath(QStringLiteral("liberacao.pem"));
    QProcess gerar;
    gerar.start(QStringLiteral("bash"), {caminhoFonte(u"/scripts/assinar-pacote.sh"), QStringLiteral("--gerar-chave"), privada});
    ASSERT_TRUE(gerar.waitForFinished(60000));
    const QString saida = QString::fromUtf8(gerar.readAllStandardOutput());
    ASSERT_EQ(gerar.exitCode(), 0) << saida.toStdString() << gerar.readAllStandardError().constData();
    const qsizetype dois = saida.lastIndexOf(QStringLiteral("): "));
    ASSERT_GT(dois, 0) << saida.toStdString();
    const QByteArray publica = QByteArray::fromBase64(saida.mid(dois + 3).trimmed().toLatin1());
    ASSERT_EQ(publica.size(), 32) << saida.toStdString();
    EXPECT_EQ(QFile::permissions(privada) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

    const QString pacote = chaves.filePath(QStringLiteral("update.zip"));
    gravar(pacote, zipEmMemoria(kPacoteBom, t.pasta.path()));
    QProcess assinar;
    assinar.start(QStringLiteral("bash"), {caminhoFonte(u"/scripts/assinar-pacote.sh"), privada, pacote});
    ASSERT_TRUE(assinar.waitForFinished(60000));
    ASSERT_EQ(assinar.exitCode(), 0) << assinar.readAllStandardError().constData();
    t.ftp.publicar(lerArquivoPacote(pacote), t.ontem, lerArquivoPacote(pacote + QStringLiteral(".sha256")), true,
                   lerArquivoPacote(pacote + QStringLiteral(".sig")));

    TModelUpdate m(t.dados.Conexao, t.config, t.pasta.path(), t.terminal);
    m.chavesPublicas = {publica};
    ASSERT_EQ(m.AtualizaSistema(), TModelUpdate::Resultado::Instalada) << m.mensagem().toStdString();
    EXPECT_EQ(lerArquivoPacote(t.pasta.filePath(QStringLiteral("Quorel.exe"))), "novo-quorel");

    // The program's own release key does not accept the test's package.
    t.dados.Conexao.executar(QStringLiteral("UPDATE VENDAS_TERMINAIS SET DT_VERSAO = NULL"));
    TModelUpdate liberacao(t.dados.Conexao, t.config, t.pasta.path(), t.terminal);
    EXPECT_EQ(liberacao.AtualizaSistema(), TModelUpdate::Resultado::Falhou);
    EXPECT_TRUE(liberacao.mensagem().contains(QStringLiteral("não confere com a chave"))) << liberacao.mensagem().toStdString();

    // A package that does not name its version is not signed at all.
    const QString semVersao = chaves.filePath(QStringLiteral("sem-versao.zip"));
    gravar(semVersao, zipEmMemoria({{"Quorel.exe", "q"}}, t.pasta.path()));
    QProcess recusar;
    recusar.start(QStringLiteral("bash"), {caminhoFonte(u"/scripts/assinar-pacote.sh"), privada, semVersao});
    ASSERT_TRUE(recusar.waitForFinished(60000));
    EXPECT_NE(recusar.exitCode(), 0);
    EXPECT_TRUE(QString::fromUtf8(recusar.readAllStandardError()).contains(QStringLiteral("manifesto Quorel.versao")));
    EXPECT_FALSE(QFileInfo::exists(semVersao + QStringLiteral(".sig")));

    QProcess dentro;
    dentro.start(QStringLiteral("bash"), {caminhoFonte(u"/scripts/assinar-pacote.sh"), QStringLiteral("--gerar-chave"), caminhoFonte(u"/chave-de-teste.pem")});
    ASSERT_TRUE(dentro.waitForFinished(60000));
    EXPECT_NE(dentro.exitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(caminhoFonte(u"/chave-de-teste.pem")));
}
