// The fiscal set-up from the database: new settings rows and the folder tree, the NF-e
// component, the DANFE printers and the receipt printer as the company's parameters and the
// terminal row say.
#include "apoio_fiscal.h"
#include "app/data/configuracao_padrao.h"
#include "base/home.h"
#include "issuing/configuracao_fiscal.h"

#include <QFileInfo>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

using namespace quorel;
using namespace quorel::issuing;
using namespace quorel::teste;

namespace {

// Runs the set-up against the fixture's database and then inspects the components it filled. The
// tests change rows first and configure afterwards, since a changed row has no effect on a
// component until the next set-up.
class ConfiguracaoFiscal : public AmbienteFiscal {
protected:
    // Returned by reference, so a test can also alter the component's settings directly, as the
    // one on repeated set-ups does.
    TConfiguracoesNFe& conf() { return componentes.VORaNFe.Configuracoes(); }
    // Sets up only the NF-e component for a document model: "65" for NFC-e, "55" for NF-e.
    // Printers are left to the controllers' Configura or to ConfiguraImpressao.
    void configurarDFe(const char* modelo) { issuing::TModelFiscalDFe::ConfiguraDFe(dados, componentes, QString::fromLatin1(modelo)); }
    // The bytes sent to the simulated receipt printer. A file that cannot be opened reads as
    // empty, so a test on its content then fails with an empty dump.
    QByteArray impresso()
    {
        QFile f(arquivoImpressora());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// --- defaults and folders -----------------------------------------------------------------

TEST_F(ConfiguracaoFiscal, NovaLinhaDeParametrosRecebeOsPadroesEAsPastasSaoCriadas)
{
    // With no row left, the query opens empty and the record built by inserir holds nothing but
    // defaults. The checks down to gravar read that unsaved record.
    sql("DELETE FROM VENDAS_PARAMETROS");
    Dataset& c = dados.qry(QStringLiteral("qryConfig"));
    c.setParametro(QStringLiteral("ID"), 1);
    c.abrir();
    c.inserir();

    // The NF-e tree goes into the suffixed columns, the NFC-e tree into the plain ones.
    const QString raiz = Home::pasta();
    // Each value is a path relative to the program's home and is joined to it without a slash, so
    // the home path must already end in one. The column has to hold the full path.
    const struct {
        const char* coluna;
        const char* valor;
    } pastas[] = {
        {"PATHSCHEMAS_NFE", "Fiscal/DFe/Schemas/NFe"},
        {"PATHSALVARNFE", "Fiscal/DFe/NFe/XML"},
        {"PATHENVIADA_NFE", "Fiscal/DFe/NFe/Enviadas"},
        {"PATHPDF_NFE", "Fiscal/DFe/NFe/PDF"},
        {"PATHDPEC_NFE", "Fiscal/DFe/NFe/DPEC"},
        {"PATHSCHEMAS", "Fiscal/DFe/Schemas/NFCe"},
        {"PATHSALVAR", "Fiscal/DFe/NFCe/XML"},
        {"PATHNFE", "Fiscal/DFe/NFCe/Enviadas"},
        {"PATHPDF", "Fiscal/DFe/NFCe/PDF"},
        {"MDFE_PATH_MDFE", "Fiscal/DFe/MDFe/Enviadas"},
        {"PATH_SCHEMA_CTE", "Fiscal/DFe/Schemas/CTe"},
        {"PATH_INU_CTE", "Fiscal/DFe/CTe/Inutilizacao"},
    };
    for (const auto& p : pastas) {
        EXPECT_EQ(c.texto(QString::fromLatin1(p.coluna)), raiz + QString::fromLatin1(p.valor)) << p.coluna;
        // The folders must already exist at this point, before the record is saved: starting the
        // new row is what creates them.
        EXPECT_TRUE(QFileInfo(raiz + QString::fromLatin1(p.valor)).isDir()) << p.valor;
    }
    const struct {
        const char* coluna;
        const char* valor;
    } valores[] = {
        // The libraries used here (OpenSSL, libcurl over OpenSSL, libxml2/xmlsec), NFC-e at the counter.
        {"EMPRESA", "1"},
        {"UF", "SP"},
        {"AMBIENTE", "1"},
        {"TIPO_EMISSAO", "1"},
        {"CRYPTLIB", "1"},
        {"HTTPLIB", "3"},
        {"XMLSIGN", "4"},
        {"SSL_TIPO", "5"},
        {"TIPO_APLICATIVO", "N"},
        {"VERSAONFE", "3"},
        {"VERSAOQRCODE", "2"},
        {"SERIE_NFE", "1"},
        {"EMISSAOPATHNFE", "N"},
        {"AGUARDAR", "5"},
        {"INTERVALO", "10"},
        {"TENTATIVAS", "5"},
        {"ATUALIZARXML", "S"},
        {"RETIRARACENTOS", "S"},
        {"VISUALIZAERROSCHEMA", "N"},
        {"PESQUISA", "DESCRIÇÃO"},
        {"CLIENTE_PADRAO", "1"},
        {"TIPO_DACTE", "1"},
        {"MDFE_SERIE", "1"},
        {"SEPARARPORCNPJ", "S"},
    };
    // Numbers are compared as text too. The values are read as UTF-8 because of DESCRIÇÃO; the
    // column names are plain ASCII, so Latin-1 is enough for them.
    for (const auto& v : valores)
        EXPECT_EQ(c.texto(QString::fromLatin1(v.coluna)), QString::fromUtf8(v.valor)) << v.coluna;
    // Saving is a separate step. The query by EMPRESA = 1 then shows that the defaults also tied
    // the row to the company.
    c.gravar();
    EXPECT_EQ(valor("SELECT PATHSALVARNFE FROM VENDAS_PARAMETROS WHERE EMPRESA = 1").toString(),
              raiz + QStringLiteral("Fiscal/DFe/NFe/XML"));
}

TEST_F(ConfiguracaoFiscal, PastasSaoCriadasUmNivelPorVez)
{
    // Without the roots, a kind's tree is not made (one level at a time, failures ignored).
    QDir(Home::caminho(QStringLiteral("Fiscal"))).removeRecursively();
    // Called for the CT-e alone, with Fiscal and Fiscal/DFe gone: the parent of its folder is
    // missing, so nothing is created and no error comes out.
    TControllerFiscalDFeCTe::CriarPastas();
    EXPECT_FALSE(QFileInfo::exists(Home::caminho(QStringLiteral("Fiscal/DFe/CTe"))));

    // The general call makes the roots before the trees of the document kinds, so here the folders
    // of all the lists below must exist.
    TControllerFiscalDFe::CriarPastas();
    for (const QString& p : issuing::TModelFiscalDFe::PastasRaiz() + TModelFiscalDFeNFe::Pastas() + TModelFiscalDFeNFCe::Pastas()
             + TModelFiscalDFeMDFe::Pastas() + TModelFiscalDFeCTe::Pastas())
        EXPECT_TRUE(QFileInfo(Home::caminho(p)).isDir()) << p.toStdString();
}

// --- NF-e component -------------------------------------------------------------------------

TEST_F(ConfiguracaoFiscal, SemParametrosDaEmpresaRecusaSemMexerNoComponente)
{
    // Puts the component in a known state, so that a change made by the failed set-up below would
    // be noticed.
    configurarDFe("65");
    // Company 2 has no row in VENDAS_PARAMETROS.
    dados.idEmpresa = 2;
    try {
        configurarDFe("55");
        ADD_FAILURE() << "configurou sem parâmetros";
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Configure os parâmetros para emissão do NFe/NFCe!"));
    }
    // Still model 65 after the refused 55: the missing row is found before anything is written to
    // the component.
    EXPECT_EQ(conf().Geral().ModeloDF(), TpcnModeloDF::moNFCe);
}

TEST_F(ConfiguracaoFiscal, NFCeRecebeOsParametrosDaEmpresa)
{
    // The switches are set to values whose effect can be seen below, and the proxy password is
    // stored enciphered. SSL_TIPO 6 has to come out as TLS 1.3.
    sql("UPDATE VENDAS_PARAMETROS SET PROXY_HOST = 'proxy.loja', PROXY_PORTA = '3128', PROXY_USUARIO = 'caixa', "
        "PROXY_SENHA = ?, LITERAL = 'S', VISUALIZAR = 'S', SALVARSOAP = 'S', AJUSTARAUTO = 'N', SSL_TIPO = 6",
        {TDados::Crypt(QStringLiteral("C"), QStringLiteral("segredo do proxy"))});
    configurarDFe("65");
    const TGeralConfNFe& g = conf().Geral();
    EXPECT_EQ(g.ModeloDF(), TpcnModeloDF::moNFCe);
    EXPECT_EQ(g.ModeloDFCodigo(), 65);
    EXPECT_EQ(g.VersaoDF, TpcnVersaoDF::ve400);
    EXPECT_EQ(g.VersaoQRCode, TpcnVersaoQrCode::veqr200);
    EXPECT_EQ(g.IdCSC(), QStringLiteral("000001"));
    EXPECT_EQ(g.CSC(), kCSC) << "the CSC is deciphered";
    EXPECT_FALSE(g.CamposFatObrigatorios);
    EXPECT_TRUE(g.ExibirErroSchema);
    // The row holds 4 in TIPO_EMISSAO, as the query further down shows, yet the component starts
    // in normal emission.
    EXPECT_EQ(g.FormaEmissao, TpcnTipoEmissao::teNormal);

    // Stored choices WinCrypt / WinHTTP / libxml2 run on OpenSSL, libcurl and libxml2 with xmlsec;
    // the row keeps its ordinals.
    TDFeSSL& ssl = componentes.VORaNFe.SSL();
    EXPECT_EQ(ssl.SSLCryptLib(), cryOpenSSL);
    EXPECT_EQ(ssl.SSLHttpLib(), httpOpenSSL);
    EXPECT_EQ(ssl.SSLXmlSignLib(), xsLibXml2);
    EXPECT_EQ(g.SSLLib(), libOpenSSL);
    EXPECT_EQ(ssl.SSLType, LT_TLSv1_3);
    EXPECT_TRUE(ssl.ArquivoCertificadosCA.isEmpty()) << "no file named: the system's store";
    // The spaces around the path are deliberate: they have to be trimmed. The set-up is run again
    // on the same component, and the reference to its SSL settings stays good.
    sql("UPDATE VENDAS_PARAMETROS SET ARQUIVO_CA = ' /etc/quorel/icp-brasil.pem '");
    configurarDFe("65");
    EXPECT_EQ(ssl.ArquivoCertificadosCA, QStringLiteral("/etc/quorel/icp-brasil.pem"));
    // The four columns joined by slashes: 4 for the emission, 3 for cryptography, 2 for HTTP and 4
    // for the signature. After two set-ups the row is unchanged, so the replacement of the
    // libraries happens only in the component.
    EXPECT_EQ(valor("SELECT TIPO_EMISSAO || '/' || CRYPTLIB || '/' || HTTPLIB || '/' || XMLSIGN FROM VENDAS_PARAMETROS")
                  .toString(),
              QStringLiteral("4/3/2/4"));

    // The certificate from the stored PKCS #12 bytes and the deciphered password: it loads.
    EXPECT_FALSE(ssl.DadosPFX().isEmpty());
    EXPECT_EQ(ssl.Senha(), kSenhaCertificado.toUtf8());
    // Loading is asked for explicitly: this is what shows that the bytes and the password belong
    // together. The CNPJ is then read from the loaded certificate.
    ssl.CarregarCertificado();
    EXPECT_EQ(ssl.CertCNPJ(), kCNPJEmitente);

    const TWebServicesConf& ws = conf().WebServices();
    EXPECT_EQ(ws.UF(), QStringLiteral("SP"));
    EXPECT_EQ(ws.Ambiente, TpcnTipoAmbiente::taHomologacao);
    EXPECT_TRUE(ws.Visualizar);
    EXPECT_TRUE(ws.Salvar);
    EXPECT_FALSE(ws.AjustaAguardaConsultaRet);
    // The waits are in milliseconds in the component. How the stored numbers are converted is
    // covered by the test on times further down.
    EXPECT_EQ(ws.AguardarConsultaRet, 5000u);
    EXPECT_EQ(ws.Tentativas(), 5);
    EXPECT_EQ(ws.IntervaloTentativas(), 10000u);
    EXPECT_EQ(ws.ProxyHost(), QStringLiteral("proxy.loja"));
    EXPECT_EQ(ws.ProxyPort(), QStringLiteral("3128"));
    EXPECT_EQ(ws.ProxyUser(), QStringLiteral("caixa"));
    EXPECT_EQ(ws.ProxyPass(), QStringLiteral("segredo do proxy"));
    // No integrator for São Paulo; the test on Ceará covers the state that uses one.
    EXPECT_EQ(componentes.VORaNFe.Integrador(), nullptr);

    const TArquivosConfNFe& a = conf().Arquivos();
    // A different switch from the Salvar of the web services, which is on above: keeping the SOAP
    // messages does not turn on the saving of files here.
    EXPECT_FALSE(a.Salvar);
    EXPECT_TRUE(a.SepararPorMes());
    EXPECT_TRUE(a.AdicionarLiteral);
    EXPECT_TRUE(a.EmissaoPathNFe);
    EXPECT_TRUE(a.SalvarEvento);
    EXPECT_TRUE(a.SepararPorCNPJ);
    EXPECT_FALSE(a.SepararPorModelo);
    // Model 65 reads the plain folder columns, its own tree.
    EXPECT_EQ(a.PathSchemas(), fixture(QStringLiteral("schemas/nfe")) + u'/');
    // The schema and XML folders come back with a slash at the end, while the three folders below
    // are returned just as they were stored. Code that joins file names to them has to allow for
    // both.
    EXPECT_EQ(a.PathSalvar(), saida.caminho(QStringLiteral("xml")) + u'/');
    EXPECT_EQ(a.PathNFe, saida.caminho(QStringLiteral("enviadas")));
    EXPECT_EQ(a.PathInu, saida.caminho(QStringLiteral("inutilizacao")));
    EXPECT_EQ(a.PathEvento, saida.caminho(QStringLiteral("evento")));
}

TEST_F(ConfiguracaoFiscal, NFeLeAsPastasComSufixoEOutroModeloMantemAsAnteriores)
{
    // Model 55 reads the columns with the NFE suffix. The stored folder has no final slash;
    // PathSalvar adds one and PathNFe does not.
    configurarDFe("55");
    EXPECT_EQ(conf().Geral().ModeloDF(), TpcnModeloDF::moNFe);
    EXPECT_EQ(conf().Arquivos().PathNFe, QStringLiteral("/nfe/enviadas"));
    EXPECT_EQ(conf().Arquivos().PathSalvar(), QStringLiteral("/nfe/xml/"));

    // Run before the unknown model so that the folders in the component are those of model 65,
    // which can be told apart from /nfe/enviadas.
    configurarDFe("65");
    // An unknown model counts as NF-e for the model itself but reads neither set of folder
    // columns, so the earlier folders stay. The rest of the row is still applied, as the CSC
    // shows.
    configurarDFe("99");
    EXPECT_EQ(conf().Geral().ModeloDF(), TpcnModeloDF::moNFe);
    EXPECT_EQ(conf().Arquivos().PathNFe, saida.caminho(QStringLiteral("enviadas"))) << "folders of the last 65 kept";
    EXPECT_EQ(conf().Geral().CSC(), kCSC);
}

TEST_F(ConfiguracaoFiscal, TemposEmSegundosAteNovecentosENoventaENoveDepoisEmMilissegundos)
{
    // Stored values below 1000 are seconds and are multiplied by 1000; from 1000 on they are taken
    // as milliseconds. So 999 becomes 999000 while 1000 stays 1000, a much shorter wait. Both
    // sides of the limit are in the table.
    const struct {
        int armazenado;
        unsigned ms;
    } casos[] = {{5, 5000}, {999, 999000}, {1000, 1000}, {1500, 1500}};
    for (const auto& c : casos) {
        sql("UPDATE VENDAS_PARAMETROS SET AGUARDAR = ?, INTERVALO = ?", {c.armazenado, c.armazenado});
        configurarDFe("65");
        EXPECT_EQ(conf().WebServices().AguardarConsultaRet, c.ms) << c.armazenado;
        EXPECT_EQ(conf().WebServices().IntervaloTentativas(), c.ms) << c.armazenado;
    }
    // Empty columns keep the component's values.
    sql("UPDATE VENDAS_PARAMETROS SET AGUARDAR = NULL, INTERVALO = NULL, TENTATIVAS = NULL");
    // The 1500 expected here is also what the last case of the loop left in both waits. Changing
    // or adding a last case changes what an empty column finds in the component.
    configurarDFe("65");
    EXPECT_EQ(conf().WebServices().AguardarConsultaRet, 1500u);
    EXPECT_EQ(conf().WebServices().IntervaloTentativas(), 1500u);
    EXPECT_EQ(conf().WebServices().Tentativas(), 5);
}

TEST_F(ConfiguracaoFiscal, AmbienteDeProducaoSoComZero)
{
    // Only a stored 0 selects production. An empty column and an unknown value such as 7 fall back
    // to homologation, so a damaged setting does not issue documents with fiscal effect.
    const struct {
        const char* armazenado;
        TpcnTipoAmbiente ambiente;
    } casos[] = {{"0", TpcnTipoAmbiente::taProducao},
                 {"1", TpcnTipoAmbiente::taHomologacao},
                 {nullptr, TpcnTipoAmbiente::taHomologacao},
                 {"7", TpcnTipoAmbiente::taHomologacao}};
    for (const auto& c : casos) {
        // A default QVariant writes NULL, which is the case of the null pointer in the table.
        sql("UPDATE VENDAS_PARAMETROS SET AMBIENTE = ?",
            {c.armazenado ? QVariant(QString::fromLatin1(c.armazenado)) : QVariant()});
        configurarDFe("65");
        EXPECT_EQ(conf().WebServices().Ambiente, c.ambiente) << (c.armazenado ? c.armazenado : "NULL");
    }
}

TEST_F(ConfiguracaoFiscal, CearaPassaPeloIntegradorSoComASiglaExata)
{
    // With CE the component has to point to the integrator of the same set of components, with a
    // time limit of 30.
    sql("UPDATE VENDAS_PARAMETROS SET UF = 'CE'");
    configurarDFe("65");
    EXPECT_EQ(componentes.VORaNFe.Integrador(), &componentes.VORaIntegrador1);
    EXPECT_EQ(componentes.VORaIntegrador1.Timeout(), 30);

    // The comparison is case-sensitive. As the component still has the integrator from the step
    // above, this also shows that a later set-up removes it.
    sql("UPDATE VENDAS_PARAMETROS SET UF = 'ce'");
    configurarDFe("65");
    EXPECT_EQ(componentes.VORaNFe.Integrador(), nullptr);
}

TEST_F(ConfiguracaoFiscal, CertificadoDoArquivoQuandoOBlobNaoTemSenha)
{
    // The blob stays in the row but loses its password, while the path and the serial number are
    // both filled in. That leaves three possible sources, and the file has to be the one chosen.
    sql("UPDATE VENDAS_PARAMETROS SET SENHACERTIFICADO = NULL, CAMINHO_CERTIFICADO = ?, NUMEROSERIECERTFICADO = 'ab 12'",
        {arquivoCertificado()});
    configurarDFe("65");
    TDFeSSL& ssl = componentes.VORaNFe.SSL();
    EXPECT_TRUE(ssl.DadosPFX().isEmpty()) << "a blob without password is ignored";
    EXPECT_EQ(ssl.ArquivoPFX(), arquivoCertificado()) << "the file wins over the store's serial number";

    sql("UPDATE VENDAS_PARAMETROS SET CAMINHO_CERTIFICADO = NULL");
    // A new set of components, because the first one already holds the file's path. With neither
    // password nor path, the serial number is what remains: "ab 12" is stored and "AB12" must
    // arrive, without the space and in capitals.
    ComponentesNFe outros;
    issuing::TModelFiscalDFe::ConfiguraDFe(dados, outros, QStringLiteral("65"));
    EXPECT_EQ(outros.VORaNFe.SSL().NumeroSerie(), QStringLiteral("AB12"));
}

TEST_F(ConfiguracaoFiscal, CredencialGravadaSemCifraERecusadaComMensagem)
{
    // A good set-up first, leaving SP in the component.
    configurarDFe("65");
    // Typed in clear by an older copy: not hexadecimal, so it cannot be the enciphered text.
    sql("UPDATE VENDAS_PARAMETROS SET SENHACERTIFICADO = 'minhasenha', UF = 'RJ'");
    try {
        // The state was changed to RJ in the same update as the bad password. If the password were
        // read only after the other settings had been applied, the component would already show
        // RJ.
        configurarDFe("65");
        ADD_FAILURE() << "senha em claro aceita";
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("A senha do certificado gravada nos parâmetros fiscais não pôde ser lida. "
                                               "Informe-a novamente na configuração da empresa."));
    }
    EXPECT_EQ(conf().WebServices().UF(), QStringLiteral("SP")) << "nothing changed";
}

// --- printers -------------------------------------------------------------------------------

TEST_F(ConfiguracaoFiscal, NFCeNaBobinaConfiguraAImpressoraDoTerminal)
{
    // Collects the DANFE printers in the order in which the set-up reports having adjusted them.
    QList<QualDANFe> avisados;
    componentes.DANFeAjustado = [&](QualDANFe q, const AjustesDANFe&) { avisados << q; };
    // The whole NFC-e set-up: unlike configurarDFe, it also chooses the DANFE and opens the
    // terminal's receipt printer.
    TControllerFiscalDFeNFCe::Configura(dados, componentes);

    EXPECT_EQ(componentes.DANFE, QualDANFe::NFCeBobina);
    TVORaPosPrinter& pos = componentes.VORaPosPrinter1;
    EXPECT_TRUE(pos.Ativo());
    EXPECT_EQ(pos.Modelo(), TVORaPosPrinterModelo::ppEscPosEpson);
    // The port is the simulated one, whose output impresso() reads back at the end of this test.
    EXPECT_EQ(pos.Porta(), portaImpressora());
    EXPECT_EQ(pos.Device().Baud(), 9600);
    EXPECT_EQ(pos.PaginaDeCodigo, TVORaPosPaginaCodigo::pc850);
    EXPECT_EQ(pos.LinhasEntreCupons, 3);
    EXPECT_EQ(pos.ColunasFonteNormal, 48);
    EXPECT_TRUE(pos.ConfigLogo.IgnorarLogo);
    const AjustesDANFe& a = componentes.VORaNFeDANFeESCPOS1;
    EXPECT_EQ(a.PathPDF, saida.caminho(QStringLiteral("pdf")));
    EXPECT_EQ(a.LarguraBobina, 576);
    EXPECT_DOUBLE_EQ(a.MargemDireita, 0.5);
    EXPECT_DOUBLE_EQ(a.MargemSuperior, 0.8);
    EXPECT_TRUE(a.ViaConsumidor);
    EXPECT_TRUE(a.ImprimeQRCodeLateral);
    EXPECT_EQ(a.Sistema, QStringLiteral("Quorel - Gestão Comercial | (11)4000-1234"));
    EXPECT_EQ(a.Site, QStringLiteral("www.quorel.com.br"));
    // The company's texts go to the A4 printer as well as to the roll.
    EXPECT_EQ(componentes.VORaNFeDANFeRL1.Sistema, a.Sistema);
    // Setting up NFC-e on the roll also adjusts the A4 DANFE, and the roll comes first.
    EXPECT_EQ(avisados, (QList<QualDANFe> {QualDANFe::NFCeBobina, QualDANFe::DANFeA4}));

    // The logo the printer keeps in memory is printed by the set-up, just before the receipt.
    pos.Desativar();
    // A second printer of the same model that is never opened. It only supplies the bytes of the
    // logo command, so the test does not have to spell them out; its logo settings are the
    // defaults.
    TVORaPosPrinter referencia;
    referencia.setModelo(TVORaPosPrinterModelo::ppEscPosEpson);
    EXPECT_TRUE(impresso().contains(referencia.CommandSet().ComandoLogo())) << impresso().toHex().toStdString();
}

TEST_F(ConfiguracaoFiscal, ColunasELogoVaziosUsamOsPadroes)
{
    // Two kinds of fallback at once: empty columns take defaults, and a brand written as "Epson"
    // is not recognised and gives the plain text printer instead of an error.
    sql("UPDATE VENDAS_TERMINAIS SET COLUNAS = NULL, L1 = NULL, L2 = NULL, L3 = NULL, L4 = NULL, MODELO = 'Epson', "
        "PAGINA_CODIGO = 'pcUTF8'");
    TControllerFiscalDFeNFCe::Configura(dados, componentes);
    TVORaPosPrinter& pos = componentes.VORaPosPrinter1;
    EXPECT_EQ(pos.Modelo(), TVORaPosPrinterModelo::ppTexto) << "brands are compared exactly";
    EXPECT_EQ(pos.PaginaDeCodigo, TVORaPosPaginaCodigo::pcUTF8);
    EXPECT_EQ(pos.ColunasFonteNormal, 42);
    // The four empty L columns give 32 and 32 for the key codes and 1 and 1 for the factors.
    EXPECT_EQ(pos.ConfigLogo.KeyCode1, 32);
    EXPECT_EQ(pos.ConfigLogo.KeyCode2, 32);
    EXPECT_EQ(pos.ConfigLogo.FatorX, 1);
    EXPECT_EQ(pos.ConfigLogo.FatorY, 1);
}

TEST_F(ConfiguracaoFiscal, SoTipoUmEscolheOA4)
{
    // Only the text "1" selects A4. Every other case in the table, NULL included, goes to the
    // roll.
    const struct {
        const char* tipo;
        QualDANFe danfe;
    } casos[] = {{"1", QualDANFe::NFCeA4}, {"2", QualDANFe::NFCeBobina}, {"0", QualDANFe::NFCeBobina}, {nullptr, QualDANFe::NFCeBobina}};
    for (const auto& c : casos) {
        sql("UPDATE VENDAS_TERMINAIS SET TIPOIMPRESSORA = ?", {c.tipo ? QVariant(QString::fromLatin1(c.tipo)) : QVariant()});
        issuing::TModelFiscalDFe::ConfiguraImpressao(dados, componentes, QStringLiteral("65"));
        EXPECT_EQ(componentes.DANFE, c.danfe) << (c.tipo ? c.tipo : "NULL");
        // The roll set-up opens the printer, so it is closed after each case. The check further
        // down that A4 leaves the printer inactive depends on this.
        componentes.VORaPosPrinter1.Desativar();
    }
    sql("UPDATE VENDAS_TERMINAIS SET TIPOIMPRESSORA = '1'");
    issuing::TModelFiscalDFe::ConfiguraImpressao(dados, componentes, QStringLiteral("65"));
    // Each model's PDFs in its own folder: the NFC-e's (A4 or roll) in PATHPDF, the NF-e's in PATHPDF_NFE.
    EXPECT_EQ(componentes.VORaNFeDANFCeFortesA41.PathPDF, saida.caminho(QStringLiteral("pdf")));
    EXPECT_FALSE(componentes.VORaPosPrinter1.Ativo()) << "A4 leaves the receipt printer alone";
    sql("UPDATE VENDAS_TERMINAIS SET TIPOIMPRESSORA = '2'");
    issuing::TModelFiscalDFe::ConfiguraImpressao(dados, componentes, QStringLiteral("65"));
    EXPECT_EQ(componentes.VORaNFeDANFeESCPOS1.PathPDF, saida.caminho(QStringLiteral("pdf")));
    componentes.VORaPosPrinter1.Desativar();

    // The terminal is still set to the roll, yet the NF-e comes out in A4: the terminal's printer
    // type matters only to the NFC-e.
    TControllerFiscalDFeNFe::Configura(dados, componentes);
    EXPECT_EQ(componentes.DANFE, QualDANFe::DANFeA4);
    EXPECT_EQ(componentes.VORaNFeDANFeRL1.PathPDF, QStringLiteral("/nfe/pdf"));
}

TEST_F(ConfiguracaoFiscal, LogomarcaSoMudaQuandoOArquivoExiste)
{
    const QString logo = saida.caminho(QStringLiteral("logo.bmp"));
    QFile f(logo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Two bytes are enough, because the set-up only asks whether the file exists and does not read
    // the picture.
    f.write("BM");
    f.close();
    sql("UPDATE VENDAS_PARAMETROS SET LOGOMARCA = ?", {logo});
    TControllerFiscalDFeNFe::Configura(dados, componentes);
    EXPECT_EQ(componentes.VORaNFeDANFeRL1.Logo, logo);

    // A path to a missing file keeps the logo already set instead of clearing it.
    sql("UPDATE VENDAS_PARAMETROS SET LOGOMARCA = ?", {saida.caminho(QStringLiteral("nao-existe.bmp"))});
    TControllerFiscalDFeNFe::Configura(dados, componentes);
    EXPECT_EQ(componentes.VORaNFeDANFeRL1.Logo, logo);
}

TEST_F(ConfiguracaoFiscal, NFCeSemTerminalCadastradoDizQual)
{
    // The terminal's row is found by this name, and no row has it. The message must quote the name
    // so that the user knows which terminal to register.
    dados.nometerminal = QStringLiteral("OUTRO-PC");
    try {
        TControllerFiscalDFeNFCe::Configura(dados, componentes);
        ADD_FAILURE() << "configurou sem terminal";
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Terminal \"OUTRO-PC\" não cadastrado. Cadastre-o nas configurações do terminal."));
    }
}

// --- the rows held between set-ups ------------------------------------------------------------

TEST_F(ConfiguracaoFiscal, CadaMudancaDeOutroTerminalValeNoAjusteSeguinte)
{
    // The first set-up reads the rows; the ones that follow may use what was held, and this test
    // sets the limits of that.
    TControllerFiscalDFeNFCe::Configura(dados, componentes);
    ASSERT_EQ(conf().WebServices().UF(), QStringLiteral("SP"));
    // Nothing changed in the database: what an action changed in the component is set again.
    conf().WebServices().setUF(QStringLiteral("RJ"));
    // Changed only in the component, not in the database. The next set-up must write the settings
    // again even though its rows are the same, or a temporary change would last into the next
    // document.
    componentes.VORaPosPrinter1.ColunasFonteNormal = 10;
    componentes.VORaNFeDANFeESCPOS1.Site.clear();
    TControllerFiscalDFeNFCe::Configura(dados, componentes);
    EXPECT_EQ(conf().WebServices().UF(), QStringLiteral("SP"));
    EXPECT_EQ(componentes.VORaPosPrinter1.ColunasFonteNormal, 48);
    EXPECT_EQ(componentes.VORaNFeDANFeESCPOS1.Site, QStringLiteral("www.quorel.com.br"));

    // Each of the rows the set-up reads, changed by another connection (the back office, another
    // terminal): the next set-up of this one takes the change.
    const std::unique_ptr<Conexao> outra = banco.outraConexao();
    const QString novoCSC = QStringLiteral("FFEEDDCCBBAA99887766554433221100FFEE");
    // One change made from the other connection: the SQL, its values, and a check that looks at
    // the component after the next set-up.
    struct Caso {
        const char* mudanca;
        QVariantList valores;
        std::function<bool()> visto;
    };
    // The changes add up, since no row is put back between cases. The deletion has to stay last:
    // without the terminal's row, Configura throws in any case placed after it. The checks capture
    // by reference, so they read the component as it is when they are called.
    const QList<Caso> casos {
        {"UPDATE VENDAS_PARAMETROS SET UF = 'MG'", {}, [&] { return conf().WebServices().UF() == QLatin1String("MG"); }},
        {"UPDATE VENDAS_PARAMETROS SET TOKEN = ?", {TDados::Crypt(QStringLiteral("C"), novoCSC)}, [&] { return conf().Geral().CSC() == novoCSC; }},
        {"UPDATE VENDAS_TERMINAIS SET COLUNAS = 42", {}, [&] { return componentes.VORaPosPrinter1.ColunasFonteNormal == 42; }},
        {"UPDATE CONFIG SET SITE = 'loja.exemplo'", {}, [&] { return componentes.VORaNFeDANFeESCPOS1.Site == QLatin1String("loja.exemplo"); }},
        {"DELETE FROM VENDAS_TERMINAIS", {}, [&] {
             // This check runs the set-up itself, because here the exception is the expected
             // result. Its text must start with "Terminal", which tells it apart from the error
             // about missing parameters.
             try {
                 TControllerFiscalDFeNFCe::Configura(dados, componentes);
             } catch (const Erro& e) {
                 return e.mensagem().startsWith(QLatin1String("Terminal"));
             }
             return false;
         }},
    };
    for (const Caso& caso : casos) {
        outra->executar(QString::fromUtf8(caso.mudanca), caso.valores);
        // Only the updates are followed by a set-up here. After the deletion it would throw
        // outside any try and end the test before the check.
        if (QString::fromUtf8(caso.mudanca).startsWith(QLatin1String("UPDATE")))
            TControllerFiscalDFeNFCe::Configura(dados, componentes);
        EXPECT_TRUE(caso.visto()) << caso.mudanca;
    }

    // Another company: its own row (none here).
    dados.idEmpresa = 2;
    // The row held for company 1 must not serve company 2. ConfiguraDFe is called directly because
    // the terminal's row is already gone and Configura could fail for that reason instead.
    EXPECT_THROW(issuing::TModelFiscalDFe::ConfiguraDFe(dados, componentes, QStringLiteral("65")), Erro);
}

TEST_F(ConfiguracaoFiscal, CertificadoNovoEUsadoNoAjusteSeguinte)
{
    // The password in the row is not changed anywhere in this test, so this second certificate has
    // to open with the same one as the first.
    const QString outroCertificado = fixture(QStringLiteral("certs/cert_cpf_90483926086_minhasenha.pfx"));
    QFile novo(outroCertificado);
    ASSERT_TRUE(novo.open(QIODevice::ReadOnly));
    const QByteArray bytesNovo = novo.readAll();
    TDFeSSL& ssl = componentes.VORaNFe.SSL();

    // In the parameters' blob.
    configurarDFe("65");
    // The serial number tells which certificate is loaded. It is kept to compare with the results
    // after each change, and an empty one would make those comparisons meaningless.
    const QString primeiro = ssl.CertNumeroSerie();
    ASSERT_FALSE(primeiro.isEmpty());
    // With nothing changed, a repeated set-up must keep the same certificate.
    configurarDFe("65");
    EXPECT_EQ(ssl.CertNumeroSerie(), primeiro);
    // Written through another connection, so this program's own connection has no part in the
    // change and the set-up has to notice it in the row.
    banco.outraConexao()->executar(QStringLiteral("UPDATE VENDAS_PARAMETROS SET CERTFICADO_DADOS_PFX = ?"), {bytesNovo});
    configurarDFe("65");
    const QString segundo = ssl.CertNumeroSerie();
    EXPECT_NE(segundo, primeiro) << "the new certificate of the row signs";

    // In a file, renewed under the same name.
    const QString arquivo = saida.caminho(QStringLiteral("certificado.pfx"));
    // A copy is used because the file is overwritten below and the fixture must stay as it is.
    ASSERT_TRUE(QFile::copy(arquivoCertificado(), arquivo));
    // The blob is emptied so that the file becomes the source of the certificate.
    sql("UPDATE VENDAS_PARAMETROS SET CERTFICADO_DADOS_PFX = NULL, CAMINHO_CERTIFICADO = ?", {arquivo});
    // New components, which have not loaded any certificate yet; the first ones already hold the
    // second certificate from the blob.
    ComponentesNFe outros;
    TDFeSSL& ssl2 = outros.VORaNFe.SSL();
    issuing::TModelFiscalDFe::ConfiguraDFe(dados, outros, QStringLiteral("65"));
    EXPECT_EQ(ssl2.CertNumeroSerie(), primeiro);
    // Repeated with neither the row nor the file changed, so that the certificate is already in
    // use when the file is replaced.
    issuing::TModelFiscalDFe::ConfiguraDFe(dados, outros, QStringLiteral("65"));
    EXPECT_EQ(ssl2.CertNumeroSerie(), primeiro);
    {
        // The inner block closes the file at its end, so the new bytes are on disk before the next
        // set-up looks at it.
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytesNovo);
    }
    // The file's time may not move within the clock's step: its size differs anyway.
    ASSERT_NE(QFileInfo(arquivoCertificado()).size(), bytesNovo.size());
    // The row still names the same path, so the database gives no sign of the renewal; the set-up
    // has to look at the file itself.
    issuing::TModelFiscalDFe::ConfiguraDFe(dados, outros, QStringLiteral("65"));
    EXPECT_EQ(ssl2.CertNumeroSerie(), segundo) << "the renewed file signs";
}

} // namespace
