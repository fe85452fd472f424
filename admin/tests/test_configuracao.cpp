// The settings screen's logic on a real database: the three rows together, the credentials'
// cipher, the defaults per document kind, the library and bookkeeping rules, the certificate
// read from the shared test certificates, and the status service against the tax-authority
// simulator.
#include "testsupport/juizes.h"
#include "admin/configuracao.h"
#include "admin/tests/apoio_configuracao.h"
#include "admin/tests/mariadb_teste.h"
#include "base/home.h"
#include "base/segredo.h"
#include "db/dataset.h"
#include "issuing/componentes_nfe.h"
#include "fiscal/nfe/webservices/falhas_nfe.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace quorel;
using namespace quorel::admin;
using namespace quorel::teste;

namespace {

const Campo& campo(const char* coluna)
{
    const Campo* c = campoDe(ConfigLogica::paginas(), QString::fromLatin1(coluna));
    if (!c)
        throw std::runtime_error(std::string("campo ausente: ") + coluna);
    return *c;
}

struct Config : ComEmpresa {
    ConfigLogica logica {dados, dialogos};
    Config() { logica.abrir(); }
    void definir(const char* coluna, const QVariant& v) { logica.definirCampo(campo(coluna), v); }
    QVariant parametro(const char* coluna)
    {
        return lido(QStringLiteral("SELECT %1 FROM VENDAS_PARAMETROS WHERE EMPRESA = 1").arg(QLatin1String(coluna)));
    }
    QVariant instalacao(const char* coluna)
    {
        return lido(QStringLiteral("SELECT FIRST 1 %1 FROM CONFIG").arg(QLatin1String(coluna)));
    }
};

} // namespace

TEST(ConfigLogica, EmpresaSemParametrosRecebeALinhaComOsPadroes)
{
    Config t;
    // Opening inserts the row; nothing is written until F10.
    EXPECT_FALSE(t.parametro("EMPRESA").isValid());
    EXPECT_EQ(t.logica.parametros().estado(), Dataset::Estado::Inserindo);
    ASSERT_TRUE(t.logica.gravar());
    EXPECT_EQ(t.parametro("AMBIENTE").toInt(), 1);
    // The libraries this system uses, and NFC-e at the counter: nothing for an expert to pick.
    EXPECT_EQ(t.parametro("TIPO_EMISSAO").toInt(), 1);
    EXPECT_EQ(t.parametro("CRYPTLIB").toString(), QStringLiteral("1"));
    EXPECT_EQ(t.parametro("HTTPLIB").toString(), QStringLiteral("3"));
    EXPECT_EQ(t.parametro("XMLSIGN").toString(), QStringLiteral("4"));
    EXPECT_EQ(t.parametro("TIPO_APLICATIVO").toString().trimmed(), QStringLiteral("N"));
    EXPECT_EQ(t.parametro("SSL_TIPO").toInt(), 5);
    EXPECT_EQ(t.parametro("UF").toString(), QStringLiteral("SP"));
    const QString pasta = t.parametro("PATHPDF_NFE").toString();
    EXPECT_EQ(pasta, Home::caminho(QStringLiteral("Fiscal/DFe/NFe/PDF")));
    EXPECT_TRUE(QFileInfo(pasta).isDir());
    // The installation and bookkeeping rows were saved with it.
    EXPECT_EQ(t.lido(QStringLiteral("SELECT COUNT(*) FROM CONFIG")).toInt(), 1);
    EXPECT_EQ(t.lido(QStringLiteral("SELECT FK_EMPRESA FROM SPED_CONFIG")).toInt(), 1);
}

// Credentials are stored under this installation's key (never in clear, never in the old
// fixed-key form), read back in clear, and not enciphered again by a save that did not change
// them. A copy of the database opened by another installation reads none of them, and saving
// the settings there does not blank them; the NFC-e set-up says which key to copy.
TEST(ConfigLogica, CredenciaisGravadasCifradasLidasEmClaroSemCifrarDuasVezes)
{
    struct Caso {
        const char* coluna;
        const char* valor;
        bool instalacao;
    };
    const Caso casos[] = {
        {"SENHACERTIFICADO", "minhasenha", false},
        {"TOKEN", "A1B2C3D4E5F60718293A4B5C6D7E8F901234", false},
        {"PROXY_SENHA", "proxy#2024", false},
        {"CODIGO_ATIVACAO", "12345678", false},
        {"EMAILSENHA", "smtp-senha", false},
        {"USUARIO_APP", "loja", true},
        {"SENHA_APP", "segredo", true},
        {"DATABASE_APP", "pedidos", true},
    };
    Config t;
    for (const Caso& c : casos)
        t.definir(c.coluna, QString::fromUtf8(c.valor));
    ASSERT_TRUE(t.logica.gravar());
    QHash<QString, QString> primeiros;
    for (const Caso& c : casos) {
        const QString gravado = (c.instalacao ? t.instalacao(c.coluna) : t.parametro(c.coluna)).toString();
        EXPECT_TRUE(segredo::cifradoComChave(gravado)) << c.coluna << ": " << gravado.toStdString();
        EXPECT_FALSE(gravado.contains(QString::fromUtf8(c.valor))) << c.coluna;
        EXPECT_EQ(segredo::decifrar(gravado), QString::fromUtf8(c.valor)) << c.coluna;
        primeiros.insert(QString::fromLatin1(c.coluna), gravado);
    }
    // Opened again and saved twice without a change: each stays as it was stored.
    for (int vez = 0; vez < 2; ++vez) {
        t.logica.abrir();
        for (const Caso& c : casos)
            EXPECT_EQ(t.logica.valorCampo(campo(c.coluna)).toString(), QString::fromUtf8(c.valor)) << c.coluna;
        ASSERT_TRUE(t.logica.gravar());
    }
    for (const Caso& c : casos) {
        const QVariant gravado = c.instalacao ? t.instalacao(c.coluna) : t.parametro(c.coluna);
        EXPECT_EQ(gravado.toString(), primeiros.value(QString::fromLatin1(c.coluna))) << c.coluna;
    }
    // The mail account and the web application's connection in use follow the saved values.
    EXPECT_EQ(t.dados.FEmail.Senha, QStringLiteral("smtp-senha"));
    EXPECT_EQ(t.dados.SenhaAPP, QStringLiteral("segredo"));
    // The masked fields are the credentials.
    for (const char* c : {"SENHACERTIFICADO", "TOKEN", "PROXY_SENHA", "CODIGO_ATIVACAO", "EMAILSENHA", "SENHA_APP"})
        EXPECT_EQ(campo(c).tipo, admin::TipoCampo::Senha) << c;

    // The same database opened by another installation (a copied backup, a terminal without the
    // key file): nothing reads, a save of other settings keeps what it could not read, and the
    // fiscal set-up names the key to copy.
    QTemporaryDir outra;
    Home::definir(outra.path());
    t.logica.abrir();
    for (const Caso& c : casos)
        EXPECT_EQ(t.logica.valorCampo(campo(c.coluna)).toString(), QString()) << c.coluna;
    ASSERT_TRUE(t.logica.gravar());
    for (const Caso& c : casos) {
        const QVariant gravado = c.instalacao ? t.instalacao(c.coluna) : t.parametro(c.coluna);
        EXPECT_EQ(gravado.toString(), primeiros.value(QString::fromLatin1(c.coluna))) << c.coluna;
    }
    try {
        segredo::decifrar(primeiros.value(QStringLiteral("SENHACERTIFICADO")));
        ADD_FAILURE() << "another installation read the certificate's password";
    } catch (const ErroChaveInstalacao& e) {
        EXPECT_TRUE(e.mensagem().contains(QStringLiteral("Quorel.chave"))) << e.mensagem().toStdString();
    }
    Home::definir(t.home.path());
}

TEST(ConfigLogica, CredencialRecusadaNaoMudaNada)
{
    Config t;
    t.definir("CODIGO_ATIVACAO", QStringLiteral("87654321"));
    // Fewer than eight characters after trimming; too long.
    EXPECT_THROW(t.definir("CODIGO_ATIVACAO", QStringLiteral("  1234567  ")), Erro);
    try {
        t.definir("CODIGO_ATIVACAO", QStringLiteral("1234"));
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Tamanho do código de ativação não pode ter menos de oito caracteres!"));
    }
    EXPECT_THROW(t.definir("CODIGO_ATIVACAO", QString(33, u'9')), Erro);
    EXPECT_THROW(t.definir("EMAILSENHA", QString(50, u'x')), Erro);
    EXPECT_EQ(t.logica.valorCampo(campo("CODIGO_ATIVACAO")).toString(), QStringLiteral("87654321"));
    EXPECT_EQ(t.logica.tamanhoMaximo(campo("TOKEN")), 64);
    EXPECT_EQ(t.logica.tamanhoMaximo(campo("EMAILSENHA")), 49);
    EXPECT_EQ(t.logica.tamanhoMaximo(campo("PATHPDF")), 255);
}

TEST(ConfigLogica, FalhaAoGravarDesfazTudoEMantemOQueFoiDigitado)
{
    Config t;
    ASSERT_TRUE(t.logica.gravar());
    t.logica.abrir();
    t.definir("EMAILSENHA", QStringLiteral("nova"));
    t.definir("EMAILHOST", QStringLiteral("smtp.loja.com.br"));
    t.definir("TITULO_SISTEMA", QStringLiteral("LOJA"));
    // The third row cannot be written (a status letter that does not fit its column).
    t.logica.sped().definir(QStringLiteral("IND_PERFIL"), QStringLiteral("ABC"));
    EXPECT_FALSE(t.logica.gravar());
    EXPECT_TRUE(t.dialogos.mensagens().contains(QStringLiteral("Não foi possível gravar as configurações.")));
    EXPECT_TRUE(t.parametro("EMAILHOST").isNull());
    EXPECT_TRUE(t.instalacao("TITULO_SISTEMA").isNull());
    // Still in edit with what was typed; mended and saved, each value is written once.
    EXPECT_TRUE(t.logica.parametros().editando());
    EXPECT_EQ(t.logica.valorCampo(campo("EMAILHOST")).toString(), QStringLiteral("smtp.loja.com.br"));
    t.definir("IND_PERFIL", QStringLiteral("A"));
    ASSERT_TRUE(t.logica.gravar());
    EXPECT_EQ(t.parametro("EMAILHOST").toString(), QStringLiteral("smtp.loja.com.br"));
    EXPECT_EQ(segredo::decifrar(t.parametro("EMAILSENHA").toString()), QStringLiteral("nova"));
    EXPECT_EQ(t.instalacao("TITULO_SISTEMA").toString(), QStringLiteral("LOJA"));
    EXPECT_EQ(t.lido(QStringLiteral("SELECT IND_PERFIL FROM SPED_CONFIG")).toString().trimmed(), QStringLiteral("A"));
}

TEST(ConfigLogica, SairPerguntaEAbandonaAsEdicoes)
{
    Config t;
    ASSERT_TRUE(t.logica.gravar());
    t.logica.abrir();
    t.definir("EMAILHOST", QStringLiteral("abandonado"));
    t.dialogos.confirmacoes = {false};
    EXPECT_FALSE(t.logica.sair());
    EXPECT_EQ(t.dialogos.registros.last().texto, QStringLiteral("Tem Certeza de que deseja sair da tela?"));
    t.dialogos.confirmacoes = {true};
    EXPECT_TRUE(t.logica.sair());
    // The shared rows are not left in edit with what was abandoned.
    EXPECT_FALSE(t.logica.parametros().editando());
    EXPECT_FALSE(t.logica.instalacao().editando());
    EXPECT_FALSE(t.logica.sped().editando());
    EXPECT_TRUE(t.logica.parametros().nulo(QStringLiteral("EMAILHOST")));
    EXPECT_TRUE(t.parametro("EMAILHOST").isNull());
}

TEST(ConfigLogica, RestauraPadroesReescreveSoOTipoDeDocumento)
{
    struct Caso {
        ConfigLogica::Documento doc;
        const char* pasta; // a folder column of the kind
        const char* relativa;
        const char* outro; // a column of the kind with a default
        QVariant padrao;
        const char* alheia; // a folder of another kind, left alone
    };
    const Caso casos[] = {
        {ConfigLogica::Documento::NFe, "PATHCAN_NFE", "Fiscal/DFe/NFe/Cancelamento", "SERIE_NFE", 1, "PATHCAN"},
        {ConfigLogica::Documento::NFCe, "PATHCAN", "Fiscal/DFe/NFCe/Cancelamento", nullptr, {}, "PATHCAN_NFE"},
        {ConfigLogica::Documento::CTe, "PATH_PDF_CTE", "Fiscal/DFe/CTe/PDF", "TIPO_DACTE", QStringLiteral("1"), "MDFE_PATH_PDF"},
        {ConfigLogica::Documento::MDFe, "MDFE_PATH_PDF", "Fiscal/DFe/MDFe/PDF", "MDFE_SERIE", 1, "PATH_PDF_CTE"},
    };
    for (const Caso& c : casos) {
        Config t;
        t.definir(c.pasta, QStringLiteral("/tmp/errada"));
        t.definir(c.alheia, QStringLiteral("/tmp/alheia"));
        if (c.outro)
            t.logica.parametros().definir(QString::fromLatin1(c.outro), 7);
        const QString esperado = Home::caminho(QString::fromLatin1(c.relativa));
        QDir(esperado).removeRecursively();
        t.logica.restauraPadroes(c.doc);
        EXPECT_EQ(t.logica.valorCampo(campo(c.pasta)).toString(), esperado) << c.pasta;
        EXPECT_TRUE(QFileInfo(esperado).isDir()) << c.pasta;
        EXPECT_EQ(t.logica.valorCampo(campo(c.alheia)).toString(), QStringLiteral("/tmp/alheia")) << c.pasta;
        if (c.outro) {
            EXPECT_EQ(t.logica.parametros().valor(QString::fromLatin1(c.outro)).toString(), c.padrao.toString()) << c.outro;
        }
    }
}

// An older row holding the other platform's library ordinals, or no kind of terminal document,
// shows what this system uses: each library list offers one library, shown chosen, and the kind
// reads NFC-e, as the menu takes it.
TEST(ConfigLogica, ListasMostramSoOQueFuncionaAquiJaEscolhido)
{
    Config t;
    ASSERT_TRUE(t.logica.gravar());
    t.banco.conexao().executar(
        QStringLiteral("UPDATE VENDAS_PARAMETROS SET TIPO_EMISSAO = 4, CRYPTLIB = '3', HTTPLIB = '2', XMLSIGN = '2', TIPO_APLICATIVO = NULL"));
    ConfigLogica l(t.dados, t.dialogos);
    l.abrir();
    const struct {
        const char* coluna;
        const char* texto;
    } casos[] = {{"TIPO_EMISSAO", "OpenSSL"}, {"CRYPTLIB", "OpenSSL"}, {"HTTPLIB", "libcurl (OpenSSL)"}, {"XMLSIGN", "libxml2/xmlsec"}, {"TIPO_APLICATIVO", "NFC-e"}};
    for (const auto& c : casos) {
        const Campo& f = campo(c.coluna);
        if (QLatin1String(c.coluna) != QLatin1String("TIPO_APLICATIVO")) {
            EXPECT_EQ(f.opcoes.size(), 1u) << c.coluna;
        }
        EXPECT_EQ(textoDaOpcao(f.opcoes, l.valorCampo(f)), QString::fromUtf8(c.texto)) << c.coluna;
    }
}

TEST(ConfigLogica, BibliotecaSSLEscolheAsOutrasENuncaApagaOCertificado)
{
    struct Caso {
        const char* lib;
        const char* cripto;
        const char* http;
        const char* xml;
        bool apagaSerie;
    };
    const Caso casos[] = {
        // Every choice uses the file here: the path and the serial number read from it stay.
        {"1", "1", "3", "4", false},
        {"4", "3", "2", "4", false},
        {"2", "2", "1", "3", false},
        {"0", "0", "0", "0", false},
    };
    for (const Caso& c : casos) {
        Config t;
        t.definir("CAMINHO_CERTIFICADO", QStringLiteral("/certificados/loja.pfx"));
        t.logica.parametros().definir(QStringLiteral("NUMEROSERIECERTFICADO"), QStringLiteral("1082E117"));
        t.definir("TIPO_EMISSAO", QString::fromLatin1(c.lib));
        EXPECT_EQ(t.logica.parametros().texto(QStringLiteral("CRYPTLIB")), QLatin1String(c.cripto)) << c.lib;
        EXPECT_EQ(t.logica.parametros().texto(QStringLiteral("HTTPLIB")), QLatin1String(c.http)) << c.lib;
        EXPECT_EQ(t.logica.parametros().texto(QStringLiteral("XMLSIGN")), QLatin1String(c.xml)) << c.lib;
        t.logica.saiuCampo(campo("TIPO_EMISSAO"));
        EXPECT_EQ(t.logica.parametros().texto(QStringLiteral("CAMINHO_CERTIFICADO")), QStringLiteral("/certificados/loja.pfx"));
        EXPECT_EQ(t.logica.parametros().nulo(QStringLiteral("NUMEROSERIECERTFICADO")), c.apagaSerie) << c.lib;
    }
    // A custom choice changes none of the three.
    Config t;
    t.definir("XMLSIGN", QStringLiteral("1"));
    t.definir("TIPO_EMISSAO", QStringLiteral("5"));
    EXPECT_EQ(t.logica.parametros().texto(QStringLiteral("XMLSIGN")), QStringLiteral("1"));
    // The store of the original platform does not exist here.
    try {
        t.logica.selecionarCertificado();
        ADD_FAILURE() << "a loja de certificados respondeu";
    } catch (const Erro& e) {
        EXPECT_TRUE(e.mensagem().contains(QStringLiteral("não suportado"))) << e.mensagem().toStdString();
    }
}

TEST(ConfigLogica, RegimeTributarioDoSpedPreencheOsIndicadores)
{
    Config t;
    t.definir("COD_REGIME_TRIBUTARIO", QStringLiteral("R"));
    const auto sped = [&t](const char* c) { return t.logica.sped().texto(QString::fromLatin1(c)).trimmed(); };
    EXPECT_EQ(sped("COD_INC_TRIB"), QStringLiteral("1"));
    EXPECT_EQ(sped("IND_APRO_CRED"), QStringLiteral("1"));
    EXPECT_EQ(sped("COD_TIPO_CONT"), QStringLiteral("1"));
    EXPECT_EQ(sped("IND_REG_CUM"), QStringLiteral("9"));
    t.definir("COD_REGIME_TRIBUTARIO", QStringLiteral("P"));
    EXPECT_EQ(sped("COD_INC_TRIB"), QStringLiteral("2"));
    EXPECT_EQ(sped("IND_APRO_CRED"), QString());
    EXPECT_EQ(sped("COD_TIPO_CONT"), QStringLiteral("1"));
    EXPECT_EQ(sped("IND_REG_CUM"), QStringLiteral("2"));
    ASSERT_TRUE(t.logica.gravar());
    EXPECT_EQ(t.lido(QStringLiteral("SELECT COD_INC_TRIB FROM SPED_CONFIG WHERE FK_EMPRESA = 1")).toString().trimmed(),
              QStringLiteral("2"));
}

TEST(ConfigLogica, PastasEArquivosPelosSeletores)
{
    Config t;
    // The folder chooser starts at the field's folder; a cancelled choice changes nothing.
    t.dialogos.respostas = {QStringLiteral("/srv/fiscal/pdf"), std::nullopt};
    EXPECT_TRUE(t.logica.acaoCampo(campo("PATHPDF")));
    EXPECT_EQ(t.logica.valorCampo(campo("PATHPDF")).toString(), QStringLiteral("/srv/fiscal/pdf"));
    EXPECT_FALSE(t.logica.acaoCampo(campo("PATHPDF")));
    EXPECT_EQ(t.logica.valorCampo(campo("PATHPDF")).toString(), QStringLiteral("/srv/fiscal/pdf"));
    EXPECT_EQ(t.dialogos.registros.last().tipo, QStringLiteral("pasta"));

    // Without the password the certificate chooser asks for it first, and still opens.
    QString focado;
    t.logica.focar = [&focado](const QString& c) { focado = c; };
    const QString pfx = fixture(QStringLiteral("certs/cert_cnpj_06157250000116_senha_minhasenha.pfx"));
    t.dialogos.registros.clear();
    t.dialogos.respostas = {pfx};
    EXPECT_TRUE(t.logica.acaoCampo(campo("CAMINHO_CERTIFICADO")));
    ASSERT_EQ(t.dialogos.registros.size(), 2);
    EXPECT_EQ(t.dialogos.registros[0].texto, QStringLiteral("Informa senha do certificado!"));
    EXPECT_EQ(t.dialogos.registros[1].texto, QStringLiteral("Selecione o Certificado"));
    EXPECT_EQ(focado, QStringLiteral("SENHACERTIFICADO"));
    QFile f(pfx);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(t.logica.parametros().valor(QStringLiteral("CERTFICADO_DADOS_PFX")).toByteArray(), f.readAll());
    EXPECT_EQ(t.logica.parametros().texto(QStringLiteral("CAMINHO_CERTIFICADO")), pfx);

    t.dialogos.respostas = {QStringLiteral("/srv/logo.bmp")};
    EXPECT_TRUE(t.logica.acaoCampo(campo("LOGOMARCA")));
    EXPECT_EQ(t.dialogos.registros.last().texto, QStringLiteral("Selecione o Logo"));
    EXPECT_EQ(t.logica.parametros().texto(QStringLiteral("LOGOMARCA")), QStringLiteral("/srv/logo.bmp"));
}

TEST(ConfigLogica, LerDadosDoCertificadoDosCertificadosDeTeste)
{
    ASSERT_TRUE(QFileInfo::exists(fixture(QStringLiteral("certs"))))
        << "certificados de teste ausentes: " << fixture(QStringLiteral("certs")).toStdString();
    struct Caso {
        const char* arquivo;
        const char* senha;
        QStringList linhas;
    };
    const Caso casos[] = {
        {"cert_cnpj_06157250000116_senha_minhasenha.pfx", "minhasenha", {QStringLiteral("Razão Social: 06.157.250/0001-16"), QStringLiteral("CNPJ: 06157250000116"), QStringLiteral("Tipo: A1")}},
        {"cert_cpf_90483926086_minhasenha.pfx", "minhasenha", {QStringLiteral("Razão Social: 904.839.260-86"), QStringLiteral("CNPJ: 90483926086"), QStringLiteral("Tipo: A1")}},
        {"expired_certificate.pfx", "associacao", {QStringLiteral("Número de Série: 313838"), QStringLiteral("Razão Social: NFe - Associacao NF-e"), QStringLiteral("CNPJ: 99999090910270"), QStringLiteral("Tipo: A1")}},
    };
    for (const Caso& c : casos) {
        Config t;
        t.definir("SENHACERTIFICADO", QString::fromLatin1(c.senha));
        t.dialogos.respostas = {fixture(QStringLiteral("certs/") + QString::fromLatin1(c.arquivo))};
        ASSERT_TRUE(t.logica.escolherCertificado());
        const QStringList linhas = t.logica.lerDadosCertificado();
        ASSERT_EQ(linhas.size(), 5) << c.arquivo;
        for (const QString& l : c.linhas)
            EXPECT_TRUE(linhas.contains(l)) << c.arquivo << ": " << l.toStdString() << " em " << linhas.join(u'|').toStdString();
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^Data de Vencimento: \\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d$"))
                        .match(linhas[3])
                        .hasMatch())
            << linhas[3].toStdString();
        // Reading saved the row first: the password enciphered, the file's bytes kept.
        EXPECT_EQ(segredo::decifrar(t.parametro("SENHACERTIFICADO").toString()), QString::fromLatin1(c.senha));
        EXPECT_FALSE(t.parametro("CERTFICADO_DADOS_PFX").toByteArray().isEmpty());
        EXPECT_TRUE(t.logica.parametros().editando());
        // "Número de Série" shows the serial number of the certificate read, stored with the row.
        const QString serie = linhas[0].mid(QStringLiteral("Número de Série: ").size());
        EXPECT_FALSE(serie.isEmpty()) << c.arquivo;
        EXPECT_EQ(t.logica.valorCampo(campo("NUMEROSERIECERTFICADO")).toString(), serie) << c.arquivo;
        EXPECT_EQ(t.parametro("NUMEROSERIECERTFICADO").toString(), serie) << c.arquivo;
    }
    // A wrong password is said as such.
    Config t;
    t.definir("SENHACERTIFICADO", QStringLiteral("errada"));
    t.dialogos.respostas = {fixture(QStringLiteral("certs/cert_cpf_90483926086_minhasenha.pfx"))};
    ASSERT_TRUE(t.logica.escolherCertificado());
    try {
        t.logica.lerDadosCertificado();
        ADD_FAILURE() << "senha errada aceita";
    } catch (const Erro& e) {
        EXPECT_TRUE(e.mensagem().contains(QStringLiteral("senha está errada"))) << e.mensagem().toStdString();
    }
}

TEST(ConfigLogica, MensagensDoStatusDoServico)
{
    struct Caso {
        int cStat;
        const char* texto;
        Dialogos::Tipo tipo;
    };
    const Caso casos[] = {
        {107, "Código:107\nMensagem: Serviço em Operação\nTempo médio: 2 segundo(s)", Dialogos::Tipo::Informacao},
        {108, "Código:108\nMotivo: Serviço em Operação\nvolta logo", Dialogos::Tipo::Erro},
        {109, "Código:109\nMotivo: Serviço em Operação\nvolta logo", Dialogos::Tipo::Erro},
        {0, "Webservice indisponível e retorno em branco, tente novamente!", Dialogos::Tipo::Informacao},
        {-1, "Webservice indisponível e retorno em branco, tente novamente!", Dialogos::Tipo::Informacao},
        {999, "Webservice indisponível:\nCódigo:999\nMotivo: Serviço em Operação\nvolta logo", Dialogos::Tipo::Informacao},
    };
    for (const Caso& c : casos) {
        const MensagemStatus m = mensagemStatus(c.cStat, QStringLiteral("Serviço em Operação"),
                                                c.cStat == 107 ? QString() : QStringLiteral("volta logo"), 2);
        EXPECT_EQ(m.texto, QString::fromUtf8(c.texto)) << c.cStat;
        EXPECT_EQ(m.tipo, c.tipo) << c.cStat;
    }
    // Trimmed: no observation leaves no blank line at the end.
    EXPECT_EQ(mensagemStatus(108, QStringLiteral("Parado"), QString(), 0).texto, QStringLiteral("Código:108\nMotivo: Parado"));
}

namespace {

// The status service of the settings in the database, answered by the simulator.
struct StatusSimulado : Config {
    SimuladorSefaz sim {QStringLiteral("11222333000181")};
    bool pronto = false;

    StatusSimulado()
    {
        if (!SimuladorSefaz::disponivel())
            return;
        QString erro;
        if (!sim.iniciar(&erro)) {
            ADD_FAILURE() << erro.toStdString();
            return;
        }
        // Typed on the screen as a shop would: state, password, the certificate file.
        definir("UF", QStringLiteral("SP"));
        definir("SENHACERTIFICADO", SimuladorSefaz::senha());
        // The official schemas (the set-up script copies them into the installation).
        definir("PATHSCHEMAS", fixture(QStringLiteral("schemas/nfe")));
        definir("PATHSCHEMAS_NFE", fixture(QStringLiteral("schemas/nfe")));
        dialogos.respostas = {sim.pfx()};
        logica.escolherCertificado();
        if (!logica.gravar())
            return;
        logica.abrir();
        logica.aposConfigurarNFe = [this](issuing::ComponentesNFe& c) { apontarParaSimulador(c, sim); };
        pronto = true;
    }
    QString ultimaMensagem() const { return dialogos.mensagens().value(dialogos.mensagens().size() - 1); }
};

} // namespace

TEST(ConfigLogica, VerificarStatusContraOSimuladorDaSefaz)
{
    if (!SimuladorSefaz::disponivel())
        QUOREL_JUIZ_AUSENTE() << "simulador da SEFAZ indisponível";
    StatusSimulado t;
    ASSERT_TRUE(t.pronto);

    t.logica.verificarStatus();
    EXPECT_TRUE(t.ultimaMensagem().startsWith(QStringLiteral("Código:107\nMensagem: Serviço em Operação\nTempo médio: ")))
        << t.ultimaMensagem().toStdString();
    EXPECT_EQ(t.logica.componentes().VORaNFe.Configuracoes().Geral().ModeloDF(), TpcnModeloDF::moNFe);
    // The NFC-e page's button asks the NFC-e service.
    t.logica.verificarStatus(true);
    EXPECT_EQ(t.logica.componentes().VORaNFe.Configuracoes().Geral().ModeloDF(), TpcnModeloDF::moNFCe);
    EXPECT_TRUE(t.ultimaMensagem().startsWith(QStringLiteral("Código:107\n"))) << t.ultimaMensagem().toStdString();

    struct Caso {
        int codigo;
        const char* texto;
    };
    const Caso paralisado[] = {
        {108, "Código:108\nMotivo: Serviço Paralisado Momentaneamente (curto prazo)"},
        {109, "Código:109\nMotivo: Serviço Paralisado sem Previsão"},
        {999, "Webservice indisponível:\nCódigo:999\nMotivo: "},
    };
    for (const Caso& c : paralisado) {
        ASSERT_TRUE(t.sim.falha(QStringLiteral("cstat,once,code=%1,service=NFeStatusServico4").arg(c.codigo)));
        t.logica.verificarStatus();
        EXPECT_TRUE(t.ultimaMensagem().startsWith(QString::fromUtf8(c.texto))) << t.ultimaMensagem().toStdString();
    }

    // An outage: the service's own failure, nothing shown as an answer.
    const qsizetype antes = t.dialogos.mensagens().size();
    ASSERT_TRUE(t.sim.falha(QStringLiteral("refuse,seconds=30")));
    try {
        t.logica.verificarStatus();
        ADD_FAILURE() << "a queda não foi relatada";
    } catch (const EFalhaServicoNFe& f) {
        EXPECT_EQ(f.Tipo(), TTipoFalhaNFe::Comunicacao);
        EXPECT_FALSE(f.mensagem().isEmpty());
    }
    EXPECT_EQ(t.dialogos.mensagens().size(), antes);
    t.sim.limparFalhas();
}

TEST(ConfigLogica, TestarConexaoDoAplicativoSemServidorDizOErro)
{
    Config t;
    t.definir("SERVIDOR_APP", QStringLiteral("127.0.0.1:1"));
    t.definir("USUARIO_APP", QStringLiteral("loja"));
    t.definir("SENHA_APP", QStringLiteral("segredo"));
    t.definir("DATABASE_APP", QStringLiteral("pedidos"));
    t.logica.testarConexaoApp();
    ASSERT_FALSE(t.dialogos.mensagens().isEmpty());
    EXPECT_EQ(t.dialogos.mensagens().last(), QStringLiteral("Erro Conexão APP!"));
    ASSERT_FALSE(t.dialogos.detalhes.isEmpty());
    // The driver's own reason is kept as the detail.
    EXPECT_FALSE(t.dialogos.detalhes.last().trimmed().isEmpty());
}

TEST(ConfigLogica, TestarConexaoDoAplicativoNumServidorMariaDB)
{
    if (!MariaDBTeste::disponivel())
        QUOREL_JUIZ_AUSENTE() << "mariadb-server-core não instalado";
    MariaDBTeste servidor;
    QString erro;
    ASSERT_TRUE(servidor.iniciar(QStringLiteral("pedidos"), QStringLiteral("loja"), QStringLiteral("segredo"), &erro))
        << erro.toStdString();
    Config t;
    t.definir("SERVIDOR_APP", QStringLiteral("127.0.0.1:%1").arg(servidor.porta()));
    t.definir("USUARIO_APP", QStringLiteral("loja"));
    t.definir("SENHA_APP", QStringLiteral("segredo"));
    t.definir("DATABASE_APP", QStringLiteral("pedidos"));
    t.logica.testarConexaoApp();
    EXPECT_EQ(t.dialogos.mensagens().last(), QStringLiteral("Conexão APP ok!"));
    // The fields as typed, not what is stored: a wrong password is the server's refusal.
    t.definir("SENHA_APP", QStringLiteral("errada"));
    t.logica.testarConexaoApp();
    EXPECT_EQ(t.dialogos.mensagens().last(), QStringLiteral("Erro Conexão APP!"));
    EXPECT_TRUE(t.dialogos.detalhes.last().contains(QStringLiteral("Access denied"))) << t.dialogos.detalhes.last().toStdString();
}

TEST(ConfigLogica, DoisTerminaisGravandoCamposDiferentesGuardamOsDois)
{
    Config a;
    ASSERT_TRUE(a.logica.gravar());
    // The second terminal: another data module on the same database.
    DialogosRoteiro dialogosB;
    TDados dadosB {dialogosB};
    dadosB.conectar(a.banco.config());
    dadosB.idEmpresa = 1;
    ConfigLogica b(dadosB, dialogosB);
    a.logica.abrir();
    b.abrir();
    a.definir("EMAILHOST", QStringLiteral("smtp.a.com.br"));
    b.definirCampo(campo("PROXY_HOST"), QStringLiteral("proxy.b.lan"));
    b.definirCampo(campo("SENHACERTIFICADO"), QStringLiteral("da-loja-b"));
    ASSERT_TRUE(a.logica.gravar());
    ASSERT_TRUE(b.gravar());
    EXPECT_EQ(a.parametro("EMAILHOST").toString(), QStringLiteral("smtp.a.com.br"));
    EXPECT_EQ(a.parametro("PROXY_HOST").toString(), QStringLiteral("proxy.b.lan"));
    EXPECT_EQ(segredo::decifrar(a.parametro("SENHACERTIFICADO").toString()), QStringLiteral("da-loja-b"));
}
