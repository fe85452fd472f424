// The CT-e component's service table, schema names, QR text and contingency key, and its document
// list: new documents, signing (judged by xmlsec1), validation (judged by xmllint as well), the
// business rules, file names, loading and mailing.
#include "comum.h"

#include "fiscal/core/fiscalutil.h"
#include "fiscal/core/tests/ini_referencia.h"
#include "fiscal/transport/cte/componente_cte.h"
#include "fiscal/transport/cte/configuracao_cte.h"
#include "fiscal/transport/cte/dacte.h"
#include "fiscal/transport/cte/excecao.h"
#include "testsupport/juizes.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace quorel;
using namespace quorel::cte;
using namespace Qt::StringLiterals;

namespace {

const QString kCNPJCert = u"06157250000116"_s;

using cte_teste::mensagemDe;

QString certificado(const QString& nome)
{
    return cte_teste::compartilhado() + u"/fixtures/certs/"_s + nome;
}

// A component with a certificate of the shared fixtures, the shared schemas and a temporary
// folder for its files.
struct Componente {
    explicit Componente(TModeloCTe modelo = TModeloCTe::moCTe,
                        const QString& pfx = u"cert_cnpj_06157250000116_senha_minhasenha.pfx"_s,
                        const QByteArray& senha = "minhasenha")
    {
        TConfiguracoesCTe& c = cte.Configuracoes();
        c.Geral().SetModeloDF(modelo);
        c.Geral().SetVersaoDF(TVersaoCTe::ve400);
        c.Geral().setSSLLib(libOpenSSL);
        c.Geral().Salvar = false;
        c.WebServices().setUF(u"RS"_s);
        c.WebServices().Ambiente = TpcnTipoAmbiente::taHomologacao;
        c.Arquivos().setPathSchemas(cte_teste::compartilhado() + u"/fixtures/schemas/cte"_s);
        c.Arquivos().setPathSalvar(pasta.path());
        c.Arquivos().PathCTe = pasta.path();
        c.Certificados().setArquivoPFX(certificado(pfx));
        c.Certificados().setSenha(senha);
    }
    // A complete document of the model, issued by the certificate's holder.
    Conhecimento& documento(int modelo, int numero = 4)
    {
        Conhecimento& d = cte.Conhecimentos().Add();
        cte_teste::preencher(d.CTe(), modelo, 4);
        d.CTe().Emit.CNPJ = kCNPJCert;
        d.CTe().ide.nCT = numero;
        d.CTe().ide.tpAmb = TpcnTipoAmbiente::taHomologacao;
        d.CTe().ide.cCT = 40718293; // not a run of digits: a code the authority accepts
        d.CTe().Emit.enderEmit.cMun = 4314902; // the issuer in RS, the configured state
        return d;
    }
    QTemporaryDir pasta;
    TVORaCTe cte;
};

QString rodar(const QString& programa, const QStringList& args, int* codigo)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(programa, args);
    p.waitForFinished(60000);
    *codigo = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAll());
}

// xmlsec1's verdict on the signature of infCte with the key of the certificate the document
// carries; empty when valid.
QString xmlsecVerifica(const QString& xml)
{
    QTemporaryDir dir;
    const QString arq = dir.filePath(u"doc.xml"_s);
    QFile f(arq);
    if (!f.open(QIODevice::WriteOnly)) return u"não gravou"_s;
    f.write(xml.toUtf8());
    f.close();
    int codigo = -1;
    const QString saida = rodar(u"xmlsec1"_s, {u"--verify"_s, u"--insecure"_s, u"--id-attr:Id"_s, u"infCte"_s, arq},
                                &codigo);
    return codigo == 0 ? QString() : saida;
}

bool juizesPresentes()
{
    return !QStandardPaths::findExecutable(u"xmlsec1"_s).isEmpty()
        && !QStandardPaths::findExecutable(u"xmllint"_s).isEmpty();
}

} // namespace

// ---- Settings ----------------------------------------------------------------------------------

TEST(CTeConfiguracoes, IniNaSecaoCTeEAssign)
{
    TVORaCTe a;
    EXPECT_EQ(a.Configuracoes().SessaoIni, u"CTe");
    EXPECT_EQ(a.Configuracoes().WebServices().ResourceName, u"VORaCTeServicos");
    EXPECT_EQ(a.Configuracoes().Geral().ModeloDFCodigo(), 57);
    EXPECT_EQ(a.GetNomeModeloDFe(), u"CTe");

    a.Configuracoes().Geral().SetModeloDF(TModeloCTe::moGTVe);
    a.Configuracoes().Geral().SetVersaoDF(TVersaoCTe::ve400);
    a.Configuracoes().Arquivos().PathEvento = u"/dados/eventos"_s;
    a.Configuracoes().Arquivos().SalvarApenasCTeProcessados = true;
    EXPECT_EQ(a.Configuracoes().Geral().ModeloDFCodigo(), 64);
    EXPECT_EQ(a.GetNomeModeloDFe(), u"GTVe");

    TMemIniFile ini;
    a.Configuracoes().GravarIni(ini);
    EXPECT_EQ(ini.ReadInteger(u"CTe"_s, u"ModeloDF"_s, -1), 2);
    EXPECT_EQ(ini.ReadInteger(u"CTe"_s, u"VersaoDF"_s, -1), 2);

    TVORaCTe b;
    b.Configuracoes().LerIni(ini);
    EXPECT_EQ(b.Configuracoes().Geral().ModeloDF(), TModeloCTe::moGTVe);
    EXPECT_EQ(b.Configuracoes().Geral().ModeloDFCodigo(), 64);
    EXPECT_EQ(b.Configuracoes().Geral().VersaoDF(), TVersaoCTe::ve400);
    EXPECT_EQ(b.Configuracoes().Arquivos().PathEvento, u"/dados/eventos");
    EXPECT_TRUE(b.Configuracoes().Arquivos().SalvarApenasCTeProcessados);

    // An ordinal outside the table (a hand-edited file) keeps the value.
    ini.WriteInteger(u"CTe"_s, u"ModeloDF"_s, 9);
    b.Configuracoes().LerIni(ini);
    EXPECT_EQ(b.Configuracoes().Geral().ModeloDF(), TModeloCTe::moGTVe);

    TVORaCTe c;
    c.Configuracoes().Assign(a.Configuracoes());
    EXPECT_EQ(c.Configuracoes().Geral().ModeloDFCodigo(), 64);
    EXPECT_EQ(c.Configuracoes().Arquivos().PathEvento, u"/dados/eventos");
}

TEST(CTeComponente, StatusSoAvisaQuandoMuda)
{
    TVORaCTe c;
    int avisos = 0;
    c.OnStatusChange = [&](RAVOrIVi&) { ++avisos; };
    c.SetStatus(TStatusVORaCTe::stCTeIdle);
    EXPECT_EQ(avisos, 0);
    c.SetStatus(TStatusVORaCTe::stCTeConsulta);
    c.SetStatus(TStatusVORaCTe::stCTeConsulta);
    EXPECT_EQ(avisos, 1);
    EXPECT_TRUE(TVORaCTe::cStatConfirmado(150));
    EXPECT_FALSE(TVORaCTe::cStatConfirmado(110));
    EXPECT_TRUE(TVORaCTe::cStatProcessado(302));
    EXPECT_TRUE(TVORaCTe::cStatCancelado(155));
    EXPECT_FALSE(TVORaCTe::cStatCancelado(135));
}

// ---- Service table -----------------------------------------------------------------------------

TEST(CTeServicos, SecoesUsarEFormaDeEmissao)
{
    TVORaCTe c;
    TConfiguracoesCTe& conf = c.Configuracoes();
    conf.Arquivos().setPathSchemas(cte_teste::compartilhado() + u"/fixtures/schemas/cte"_s);
    conf.Arquivos().setIniServicos(u"/nao/existe/VORaCTeServicos.ini"_s);
    conf.WebServices().Ambiente = TpcnTipoAmbiente::taProducao;
    conf.Geral().SetVersaoDF(TVersaoCTe::ve300);

    // A CT-e OS of BA: CTeOS_BA_P -> CTe_BA_P -> CTe_SVRS_P.
    conf.Geral().SetModeloDF(TModeloCTe::moCTeOS);
    conf.WebServices().setUF(u"BA"_s);
    double versao = 0;
    QString url;
    c.LerServicoDeParams(TLayOutCTe::LayCTeRecepcaoOS, versao, url);
    EXPECT_EQ(url, u"https://cte.svrs.rs.gov.br/ws/cterecepcaoos/cterecepcaoos.asmx");
    EXPECT_DOUBLE_EQ(versao, 3.0);

    // Layout 4.00 answers with its own services.
    conf.Geral().SetModeloDF(TModeloCTe::moCTe);
    conf.Geral().SetVersaoDF(TVersaoCTe::ve400);
    c.LerServicoDeParams(TLayOutCTe::LayCTeRecepcaoSinc, versao, url);
    EXPECT_EQ(url, u"https://cte.svrs.rs.gov.br/ws/CTeRecepcaoSincV4/CTeRecepcaoSincV4.asmx");

    // EPEC goes to the contingency authoriser of the state.
    conf.Geral().FormaEmissao = TpcnTipoEmissao::teDPEC;
    conf.WebServices().setUF(u"SP"_s);
    EXPECT_EQ(c.GetUFFormaEmissao(), u"SVC-RS");
    c.LerServicoDeParams(TLayOutCTe::LayCTeStatusServico, versao, url);
    EXPECT_EQ(url, u"https://cte.svrs.rs.gov.br/ws/CTeStatusServicoV4/CTeStatusServicoV4.asmx");
    conf.WebServices().setUF(u"MG"_s);
    EXPECT_EQ(c.GetUFFormaEmissao(), u"SVC-SP");
    EXPECT_EQ(TVORaCTe::LugarFormaEmissao(TpcnTipoEmissao::teDPEC, 30, {}), QString());
    EXPECT_EQ(TVORaCTe::LugarFormaEmissao(TpcnTipoEmissao::teSVCAN, 35, u"SP"_s), u"SVC-AN");
    EXPECT_EQ(TVORaCTe::LugarFormaEmissao(TpcnTipoEmissao::teNormal, 35, u"SP"_s), u"SP");

    // A state whose addresses are not at hand names the section instead of sending elsewhere.
    conf.Geral().FormaEmissao = TpcnTipoEmissao::teNormal;
    EXPECT_EQ(mensagemDe([&] { c.LerServicoDeParams(TLayOutCTe::LayCTeStatusServico, versao, url); }),
              u"URL para o serviço \"CTeStatusServico\" não encontrada na sessão \"CTe_MG_P\" no arquivo "
              "\"VORaCTeServicos\""_s);

    // The version a service has in the configured state, written with a point.
    conf.WebServices().setUF(u"RS"_s);
    conf.Geral().SetVersaoDF(TVersaoCTe::ve300);
    EXPECT_EQ(c.LerVersaoDeParams(TLayOutCTe::LayCTeConsulta), u"3.00");

    EXPECT_EQ(c.GetURLConsulta(43, TpcnTipoAmbiente::taProducao), u"https://dfe-portal.svrs.rs.gov.br/cte");
    // A code that is no state reaches no section.
    EXPECT_EQ(mensagemDe([&] { c.GetURLConsulta(30, TpcnTipoAmbiente::taProducao); }), u"UF não pode ser vazia");
}

TEST(CTeServicos, ArquivoAoLadoSubstituiEChamaCircularEhRecusada)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(u"VORaCTeServicos.ini"_s);
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[CTe_RS_H]\nUsar=CTe_SVRS_H\n\n[CTe_SVRS_H]\nUsar=CTe_RS_H\n\n"
            "[CTe_SP_H]\nCTeStatusServico_3.00=https://local/status\n");
    f.close();

    TVORaCTe c;
    c.Configuracoes().Arquivos().setPathSchemas(cte_teste::compartilhado() + u"/fixtures/schemas/cte"_s);
    c.Configuracoes().Arquivos().setIniServicos(ini);
    c.Configuracoes().Geral().SetVersaoDF(TVersaoCTe::ve300);
    c.Configuracoes().WebServices().setUF(u"SP"_s);
    double versao = 0;
    QString url;
    c.LerServicoDeParams(TLayOutCTe::LayCTeStatusServico, versao, url);
    EXPECT_EQ(url, u"https://local/status");

    c.Configuracoes().WebServices().setUF(u"RS"_s);
    const QString m = mensagemDe([&] { c.LerServicoDeParams(TLayOutCTe::LayCTeStatusServico, versao, url); });
    EXPECT_TRUE(m.startsWith(u"Redirecionamento circular detectado"_s)) << m.toStdString();
}

// ---- Schemas -----------------------------------------------------------------------------------

TEST(CTeSchemas, NomesETipos)
{
    TVORaCTe c;
    c.Configuracoes().Arquivos().setPathSchemas(cte_teste::compartilhado() + u"/fixtures/schemas/cte"_s);
    EXPECT_EQ(c.NomeServicoToNomeSchema(u"CTeRecepcaoOS"_s), u"CTeOS");
    EXPECT_EQ(c.NomeServicoToNomeSchema(u"RecepcaoEventoAN"_s), u"EventoCTe");
    EXPECT_EQ(c.NomeServicoToNomeSchema(u"Outro"_s), QString());
    EXPECT_TRUE(c.GerarNomeArqSchema(TLayOutCTe::LayCTeRecepcaoGTVe, 4).endsWith(u"/GTVe_v4.00.xsd"_s));
    EXPECT_TRUE(c.GerarNomeArqSchema(TLayOutCTe::LayCTeRecepcao, 4).endsWith(u"/cte_v4.00.xsd"_s));

    const QString rodo = u"<infModal versaoModal=\"4.00\"><rodo><RNTRC>1</RNTRC></rodo></infModal>"_s;
    EXPECT_EQ(TVORaCTe::IdentificaSchemaModal(rodo), TSchemaCTe::schcteModalRodoviario);
    EXPECT_EQ(TVORaCTe::IdentificaSchemaModal(u"<infModal><aquav/></infModal>"_s), TSchemaCTe::schErro);
    EXPECT_TRUE(c.GerarNomeArqSchemaModal(rodo, 4).endsWith(u"/cteModalRodoviario_v4.00.xsd"_s));
    EXPECT_EQ(c.GerarNomeArqSchemaModal(rodo, 0), QString());

    c.Configuracoes().Geral().SetModeloDF(TModeloCTe::moCTeOS);
    EXPECT_EQ(c.IdentificaSchema(u"<CTeOS><infCte Id=\"x\"/></CTeOS>"_s), TSchemaCTe::schCTeOS);
    EXPECT_EQ(c.IdentificaSchema(u"<inutCTe><infInut/></inutCTe>"_s), TSchemaCTe::schInutCTe);
    EXPECT_EQ(c.IdentificaSchema(u"<evento><infEvento><tpEvento> 110111 </tpEvento></infEvento></evento>"_s),
              TSchemaCTe::schEventoCTe);
    EXPECT_EQ(c.IdentificaSchema(u"<evento><infEvento><tpEvento>999999</tpEvento></infEvento></evento>"_s),
              TSchemaCTe::schErro);
    EXPECT_EQ(c.IdentificaSchema(u"<outro/>"_s), TSchemaCTe::schErro);
}

// ---- QR text and contingency key ----------------------------------------------------------------

TEST(CTeQRCode, TextoDaChaveEAssinaturaEmEPEC)
{
    Componente k;
    const QString chave = u"43261206157250000116570010000000041123456780"_s;
    EXPECT_EQ(k.cte.GetURLQRCode(43, TpcnTipoAmbiente::taProducao, TpcnTipoEmissao::teNormal, u"CTe"_s + chave, 4),
              u"https://dfe-portal.svrs.rs.gov.br/cte/qrCode?chCTe="_s + chave + u"&tpAmb=1"_s);

    const QString epec = k.cte.GetURLQRCode(43, TpcnTipoAmbiente::taHomologacao, TpcnTipoEmissao::teDPEC, chave, 4);
    const QString inicio = u"https://dfe-portal.svrs.rs.gov.br/cte/qrCode?chCTe="_s + chave + u"&tpAmb=2&sign="_s;
    ASSERT_TRUE(epec.startsWith(inicio)) << epec.toStdString();
    // The signature of the key's digits, checked against the certificate's public key.
    const QByteArray assinatura = QByteArray::fromBase64(epec.mid(inicio.size()).toLatin1());
    EXPECT_EQ(assinatura.size(), 256);
    EXPECT_TRUE(k.cte.SSL().ValidarHash(chave.toLatin1(), dgstSHA1, assinatura, true));
}

TEST(CTeContingencia, ChaveCalculadaAMao)
{
    // Taker abroad, FS-DA, 1234.50 of service, no ICMS, issued on the 7th:
    // "99" "5" fourteen zeros "00000000123450" "2" "2" "07"; weights 4329876543... give a sum of
    // 206, 206 mod 11 = 8, digit 11 - 8 = 3.
    TCTe m;
    m.ide.modelo = 57;
    m.ide.tpEmis = TpcnTipoEmissao::teFSDA;
    m.ide.toma03.Toma = TpcteTomador::tmDestinatario;
    m.dest.CNPJCPF = u"12345678000195"_s;
    m.dest.enderDest.UF = u"EX"_s;
    m.dest.enderDest.cMun = 9999999;
    m.vPrest.vTPrest = Currency::fromDouble(1234.5);
    m.ide.dhEmi = QDateTime(QDate(2026, 12, 7), QTime(9, 0));
    EXPECT_EQ(TVORaCTe::GerarChaveContingencia(m), u"995000000000000000000000012345022073");

    // The CT-e OS taker of RS, EPEC, 2500.99 with ICMS, on the 12th: sum 446, 446 mod 11 = 6,
    // digit 5.
    TCTe os;
    os.ide.modelo = 67;
    os.ide.tpEmis = TpcnTipoEmissao::teDPEC;
    os.toma.CNPJCPF = u"81.639.791/0001-04"_s;
    os.toma.enderToma.cMun = 4314902;
    os.toma.enderToma.UF = u"RS"_s;
    os.vPrest.vTPrest = Currency::fromDouble(2500.99);
    os.imp.ICMS.ICMS00.vICMS = Currency::fromDouble(300.12);
    os.ide.dhEmi = QDateTime(QDate(2026, 12, 12), QTime(9, 0));
    EXPECT_EQ(TVORaCTe::GerarChaveContingencia(os), u"432816397910001040000000025009912125");

    EXPECT_EQ(DigitoChaveContingencia(u"123"_s), u"0");
    EXPECT_EQ(DigitoChaveContingencia(u"9950000000000000000000000123450220A"_s), u"0");
}

TEST(CTeContingencia, TomadorOutrosSemGrupoEhRecusado)
{
    TCTe m;
    m.ide.modelo = 57;
    m.ide.toma03.Toma = TpcteTomador::tmOutros;
    EXPECT_EQ(mensagemDe([&] { TVORaCTe::GerarChaveContingencia(m); }),
              u"Tomador \"Outros\" sem o grupo toma4: informe o tomador do serviço para gerar a chave de contingência");
    // With its group the key is made from it.
    m.ide.toma4.CNPJCPF = u"81639791000104"_s;
    m.ide.toma4.enderToma.cMun = 4314902;
    m.ide.dhEmi = QDateTime(QDate(2026, 1, 2), QTime(9, 0));
    EXPECT_TRUE(TVORaCTe::GerarChaveContingencia(m).startsWith(u"43081639791000104"_s));
}

// ---- Documents ---------------------------------------------------------------------------------

TEST(CTeConhecimentos, DocumentoNovoTomaAsConfiguracoes)
{
    TVORaCTe c;
    c.Configuracoes().Geral().SetModeloDF(TModeloCTe::moCTeOS);
    c.Configuracoes().Geral().SetVersaoDF(TVersaoCTe::ve300);
    c.Configuracoes().WebServices().Ambiente = TpcnTipoAmbiente::taHomologacao;
    TVORaCTeDACTEClass d;
    d.TipoDACTE = TpcnTipoImpressao::tiPaisagem;
    c.SetDACTE(&d);
    const TCTe& m = c.Conhecimentos().Add().CTe();
    EXPECT_EQ(m.ide.modelo, 67);
    EXPECT_DOUBLE_EQ(m.infCTe.versao, 3.0);
    EXPECT_EQ(m.ide.tpAmb, TpcnTipoAmbiente::taHomologacao);
    EXPECT_EQ(m.ide.verProc, u"VORaCTe");
    EXPECT_EQ(m.ide.tpImp, TpcnTipoImpressao::tiPaisagem);
    // Without a printer the print calls say so.
    c.SetDACTE(nullptr);
    EXPECT_EQ(mensagemDe([&] { c.Conhecimentos()[0].Imprimir(); }), u"Componente DACTE não associado.");
    EXPECT_EQ(mensagemDe([&] { c.Conhecimentos().ImprimirPDF(); }), u"Componente DACTE não associado.");
}

TEST(CTeConhecimentos, AssinadosDosTresModelosPassamNosJuizes)
{
    if (!juizesPresentes()) QUOREL_JUIZ_AUSENTE() << "xmllint ou xmlsec1 ausente";
    for (const auto& [modelo, conf] : {std::pair {57, TModeloCTe::moCTe}, std::pair {67, TModeloCTe::moCTeOS},
                                       std::pair {64, TModeloCTe::moGTVe}}) {
        SCOPED_TRACE(modelo);
        Componente k(conf);
        Conhecimento& d = k.documento(modelo);
        d.Assinar();
        const QString xml = d.XMLAssinado();
        EXPECT_TRUE(xml.startsWith(u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>"_s));
        EXPECT_TRUE(xml.contains(u"<infCTeSupl><qrCodCTe><![CDATA[https://dfe-portal.svrs.rs.gov.br/cte/qrCode?chCTe="_s
                                 + d.NumID() + u"&tpAmb=2]]></qrCodCTe></infCTeSupl><Signature"_s));
        EXPECT_EQ(d.CTe().signature.URI, u"#CTe"_s + d.NumID());
        EXPECT_EQ(xmlsecVerifica(xml), QString());
        EXPECT_EQ(cte_teste::validarDocumento(xml, modelo), QString());
        EXPECT_NO_THROW(d.Validar()) << d.ErroValidacaoCompleto().toStdString();
        EXPECT_TRUE(d.VerificarAssinatura()) << d.ErroValidacao().toStdString();
    }
}

TEST(CTeConhecimentos, CTeOSNumComponenteDeCTeEhAssinadoSobreOSeuElemento)
{
    if (!juizesPresentes()) QUOREL_JUIZ_AUSENTE() << "xmllint ou xmlsec1 ausente";
    Componente k(TModeloCTe::moCTe);
    Conhecimento& d = k.documento(67);
    d.Assinar();
    EXPECT_TRUE(d.XMLAssinado().contains(u"</Signature></CTeOS>"_s));
    EXPECT_EQ(xmlsecVerifica(d.XMLAssinado()), QString());
    EXPECT_NO_THROW(d.Validar()) << d.ErroValidacaoCompleto().toStdString();
    QString erros;
    EXPECT_TRUE(k.cte.Conhecimentos().VerificarAssinatura(erros)) << erros.toStdString();
}

TEST(CTeConhecimentos, LeiauteIdentadoMantemAAssinatura)
{
    if (!juizesPresentes()) QUOREL_JUIZ_AUSENTE() << "xmllint ou xmlsec1 ausente";
    Componente k;
    k.cte.Configuracoes().Geral().IdentarXML = true;
    Conhecimento& d = k.documento(57);
    const QString gerado = d.GerarXML();
    ASSERT_TRUE(gerado.contains(u"\n"_s));
    d.Assinar();
    // The body is kept as the signer signed it, indentation included, with the QR group after it.
    EXPECT_TRUE(d.XMLAssinado().contains(u">         <cUF>43</cUF>"_s));
    EXPECT_TRUE(d.XMLAssinado().contains(u"</infCte><infCTeSupl>"_s));
    EXPECT_EQ(xmlsecVerifica(d.XMLAssinado()), QString());
    EXPECT_TRUE(d.VerificarAssinatura()) << d.ErroValidacao().toStdString();
}

TEST(CTeConhecimentos, CertificadoVencidoOuDeOutroCNPJNaoAssina)
{
    {
        // A document of another issuer than the certificate's holder.
        Componente k;
        Conhecimento& d = k.documento(57);
        d.CTe().Emit.CNPJ = u"78408960000182"_s;
        EXPECT_EQ(mensagemDe([&] { d.Assinar(); }),
                  u"O CNPJ do Documento é diferente do CNPJ do Certificado Digital"_s);
        EXPECT_TRUE(d.XMLOriginal().isEmpty()); // nothing generated, nothing signed
    }
    {
        Componente k(TModeloCTe::moCTe, u"expired_certificate.pfx"_s, "associacao");
        Conhecimento& d = k.documento(57);
        EXPECT_EQ(mensagemDe([&] { d.Assinar(); }), u"Data de Validade do Certificado já expirou: 02/10/2010"_s);
        EXPECT_FALSE(d.XMLOriginal().contains(u"<Signature"_s));
    }
}

TEST(CTeConhecimentos, ValidacaoDoModalAntesDoDocumento)
{
    if (!juizesPresentes()) QUOREL_JUIZ_AUSENTE() << "xmllint ou xmlsec1 ausente";
    Componente k;
    k.cte.Configuracoes().Geral().ExibirErroSchema = false;
    Conhecimento& d = k.documento(57, 77);
    d.CTe().infCTeNorm.rodo.RNTRC = u"X"_s; // not eight digits: the road schema refuses it
    d.Assinar();
    const QString m = mensagemDe([&] { d.Validar(); });
    EXPECT_TRUE(m.startsWith(u"Falha na validação do Modal do Conhecimento: 77\r\n"_s)) << m.toStdString();
    EXPECT_TRUE(d.ErroValidacaoCompleto().startsWith(m));
    EXPECT_GT(d.ErroValidacaoCompleto().size(), m.size());

    // A text without the document element is named.
    Conhecimento& vazio = k.cte.Conhecimentos().Add();
    vazio.SetXMLOriginal(u"<outro/>"_s);
    k.cte.Configuracoes().Geral().ExibirErroSchema = true;
    EXPECT_TRUE(mensagemDe([&] { vazio.Validar(); }).endsWith(u"CTe não encontrada no XML"_s));
}

TEST(CTeConhecimentos, RegrasDeNegocioNaOrdem)
{
    Componente k;
    Conhecimento& d = k.documento(57);
    d.GerarXML();
    EXPECT_TRUE(d.ValidarRegrasdeNegocios()) << d.ErroRegrasdeNegocios().toStdString();

    // A wrong check digit alone does not break rule 502.
    TCTe& m = d.CTe();
    m.infCTe.Id.chop(1);
    m.infCTe.Id += m.infCTe.Id.endsWith(u'0') ? u'1' : u'0';
    EXPECT_TRUE(d.ValidarRegrasdeNegocios());

    m.ide.serie = 889;
    EXPECT_FALSE(d.ValidarRegrasdeNegocios()); // the key no longer matches the series
    d.GerarXML();
    EXPECT_TRUE(d.ValidarRegrasdeNegocios());

    m.ide.serie = 890;
    m.ide.cCT = m.ide.nCT;
    m.ide.tpAmb = TpcnTipoAmbiente::taProducao;
    m.Emit.enderEmit.cMun = 3550308;
    EXPECT_FALSE(d.ValidarRegrasdeNegocios());
    EXPECT_EQ(d.ErroRegrasdeNegocios(),
              u"Erro(s) nas Regras de negócios do Conhecimento: 4\r\n"
              "502-Rejeição: Erro na Chave de Acesso - Campo Id não corresponde à concatenação dos campos correspondentes\r\n"
              "897-Rejeição: Código numérico em formato inválido \r\n"
              "252-Rejeição: Ambiente informado diverge do Ambiente de recebimento (Tipo do ambiente do CT-e difere do "
              "ambiente do Web Service)\r\n"
              "503-Rejeição: Série utilizada fora da faixa permitida no Web Service (0-889)\r\n"
              "226-Rejeição: Código da UF do Emitente diverge da UF autorizadora\r\n"_s);
    QString erros;
    EXPECT_FALSE(k.cte.Conhecimentos().ValidarRegrasdeNegocios(erros));
    EXPECT_EQ(erros, d.ErroRegrasdeNegocios() + u"\r\n"_s);
}

TEST(CTeConhecimentos, GravarELerDeVolta)
{
    Componente k;
    Conhecimento& d = k.documento(57);
    // Without name nor folder: the default folder and the key + "-cte.xml".
    ASSERT_TRUE(d.GravarXML());
    EXPECT_EQ(d.NomeArq, k.pasta.path() + u"/"_s + d.NumID() + u"-cte.xml"_s);
    // With the model's sub-folder on, the configured model's literal.
    k.cte.Configuracoes().Arquivos().SepararPorModelo = true;
    EXPECT_EQ(d.CalcularPathArquivo(), k.pasta.path() + u"/CTe/"_s);
    k.cte.Configuracoes().Arquivos().SepararPorModelo = false;
    k.cte.Configuracoes().Arquivos().OrdenacaoPath.clear();
    EXPECT_TRUE(QFile::exists(d.NomeArq));
    // A name with a folder ignores the folder given.
    const QString outro = k.pasta.filePath(u"aqui/um.xml"_s);
    ASSERT_TRUE(d.GravarXML(outro, u"/nao/usada"_s));
    EXPECT_EQ(d.NomeArq, outro);

    // Two documents in one file; NomeArq only on the documents added by that load.
    Conhecimento& e = k.documento(57, 5);
    e.GerarXML();
    const QString dois = k.pasta.filePath(u"dois.xml"_s);
    QFile f(dois);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write((d.XMLOriginal() + u"\n"_s + e.XMLOriginal().mid(e.XMLOriginal().indexOf(u"?>"_s) + 2)).toUtf8());
    f.close();
    TConhecimentos& lista = k.cte.Conhecimentos();
    ASSERT_TRUE(lista.LoadFromFile(dois));
    ASSERT_EQ(lista.Count(), 4);
    EXPECT_EQ(lista[2].CTe().ide.nCT, 4);
    EXPECT_EQ(lista[3].CTe().ide.nCT, 5);
    EXPECT_EQ(lista[2].NomeArq, dois);
    EXPECT_EQ(lista[1].NomeArq, QString());

    // A processed document keeps its protocol in its piece; two GTV-e cut right after each.
    const QString proc = u"<cteProc versao=\"4.00\">"_s + d.XMLOriginal().mid(d.XMLOriginal().indexOf(u"?>"_s) + 2)
        + u"<protCTe versao=\"4.00\"><infProt><cStat>100</cStat><xMotivo>Autorizado</xMotivo></infProt></protCTe></cteProc>"_s;
    lista.Clear();
    ASSERT_TRUE(lista.LoadFromString(proc + e.XMLOriginal()));
    ASSERT_EQ(lista.Count(), 2);
    EXPECT_TRUE(lista[0].XMLOriginal().endsWith(u"</cteProc>"_s));
    EXPECT_EQ(lista[0].cStat(), 100);
    EXPECT_TRUE(lista[0].Confirmado());

    Componente g(TModeloCTe::moGTVe);
    Conhecimento& g1 = g.documento(64, 1);
    Conhecimento& g2 = g.documento(64, 2);
    const QString texto = g1.GerarXML() + g2.GerarXML().mid(g2.XMLOriginal().indexOf(u"?>"_s) + 2);
    TVORaCTe outro2;
    ASSERT_TRUE(outro2.Conhecimentos().LoadFromString(texto));
    ASSERT_EQ(outro2.Conhecimentos().Count(), 2);
    EXPECT_TRUE(outro2.Conhecimentos()[0].XMLOriginal().endsWith(u"</GTVe>"_s));
    EXPECT_EQ(outro2.Conhecimentos()[1].CTe().ide.nCT, 2);

    // Nothing of a document: nothing added.
    TVORaCTe vazio;
    EXPECT_FALSE(vazio.Conhecimentos().LoadFromString(u"<semDocumento/>"_s));
    EXPECT_EQ(vazio.Conhecimentos().Count(), 0);
}

TEST(CTeConhecimentos, DOCTYPERecusadoNaLeitura)
{
    Componente k;
    Conhecimento& d = k.documento(57);
    QString xml = d.GerarXML();
    xml.insert(xml.indexOf(u"?>"_s) + 2, u"<!DOCTYPE CTe [<!ENTITY x \"y\">]>"_s);
    TVORaCTe outro;
    EXPECT_NE(mensagemDe([&] { outro.Conhecimentos().LoadFromString(xml); }), u"(nada levantado)"_s);
}

namespace {

// A mail component that keeps what it was given.
class MailTeste : public TDFeMail {
public:
    void Clear() override
    {
        para.clear();
        anexos.clear();
        arquivos.clear();
    }
    void AddAddress(const QString& e) override { para << e; }
    void AddCC(const QString&) override { }
    void AddBCC(const QString&) override { }
    void AddReplyTo(const QString&) override { }
    void setSubject(const QString& a) override { assunto = a; }
    void setBody(const QString&, const QString&) override { }
    void ClearAttachments() override
    {
        anexos.clear();
        arquivos.clear();
    }
    void AddAttachment(const QByteArray& c, const QString& n) override { anexos.insert(n, c); }
    void AddAttachmentFile(const QString& a) override { arquivos << a; }
    void Send() override
    {
        if (recusar) throw Erro(u"servidor recusou"_s);
        ++enviados;
    }
    bool recusar = false;
    QStringList para, arquivos;
    QString assunto;
    QMap<QString, QByteArray> anexos;
    int enviados = 0;
};

} // namespace

TEST(CTeConhecimentos, EmailLevaOXMLComNomeDaChave)
{
    Componente k;
    Conhecimento& d = k.documento(57);
    EXPECT_EQ(mensagemDe([&] { d.EnviarEmail(u"a@b.com"_s, u"CT-e"_s); }), u"Componente VORaMail não associado");
    MailTeste mail;
    k.cte.setMAIL(&mail);
    QList<TStatusVORaCTe> status;
    k.cte.OnStatusChange = [&](RAVOrIVi&) { status << k.cte.Status(); };
    d.EnviarEmail(u"a@b.com"_s, u"CT-e"_s);
    EXPECT_EQ(mail.enviados, 1);
    EXPECT_EQ(mail.para, QStringList {u"a@b.com"_s});
    ASSERT_TRUE(mail.anexos.contains(d.NumID() + u"-cte.xml"_s));
    EXPECT_EQ(QString::fromUtf8(mail.anexos.value(d.NumID() + u"-cte.xml"_s)), d.XMLOriginal());
    EXPECT_EQ(status, (QList<TStatusVORaCTe> {TStatusVORaCTe::stCTeEmail, TStatusVORaCTe::stCTeIdle}));
    // A mail that fails still leaves the component idle.
    status.clear();
    mail.recusar = true;
    EXPECT_EQ(mensagemDe([&] { d.EnviarEmail(u"a@b.com"_s, u"CT-e"_s); }), u"servidor recusou");
    EXPECT_EQ(status, (QList<TStatusVORaCTe> {TStatusVORaCTe::stCTeEmail, TStatusVORaCTe::stCTeIdle}));
    EXPECT_EQ(k.cte.Status(), TStatusVORaCTe::stCTeIdle);
    k.cte.setMAIL(nullptr);
}

namespace {

// A printer that writes a small file where a DACTE PDF goes and remembers what it was handed.
class DacteTeste : public TVORaCTeDACTEClass {
public:
    void ImprimirDACTe(const TCTe* ACTe) override { impressos << ACTe; }
    void ImprimirDACTePDF(const TCTe* ACTe) override
    {
        impressos << ACTe;
        QDir().mkpath(PathPDF());
        QFile f(PathPDF() + ACTe->infCTe.Id.mid(3) + u"-cte.pdf"_s);
        if (f.open(QIODevice::WriteOnly)) f.write("%PDF-1.4");
    }
    QList<const TCTe*> impressos;
};

} // namespace

TEST(CTeConhecimentos, ImpressaoEPDFNoEmailPeloDACTELigado)
{
    Componente k;
    Conhecimento& d = k.documento(57);
    d.GerarXML();
    DacteTeste dacte;
    dacte.setPathPDF(k.pasta.filePath(u"pdf"_s));
    k.cte.SetDACTE(&dacte);
    d.Imprimir();
    k.cte.Conhecimentos().Imprimir();
    EXPECT_EQ(dacte.impressos, (QList<const TCTe*> {&d.CTe(), nullptr}));

    MailTeste mail;
    k.cte.setMAIL(&mail);
    const QStringList extra {k.pasta.filePath(u"extra.txt"_s)};
    d.EnviarEmail(u"a@b.com"_s, u"CT-e"_s, nullptr, true, nullptr, &extra);
    const QString pdf = k.pasta.filePath(u"pdf/"_s) + d.NumID() + u"-cte.pdf"_s;
    EXPECT_EQ(mail.arquivos, (QStringList {extra[0], pdf}));
    EXPECT_TRUE(QFile::exists(pdf));
    // Without the PDF asked for, the printer is not called.
    dacte.impressos.clear();
    d.EnviarEmail(u"a@b.com"_s, u"CT-e"_s, nullptr, false);
    EXPECT_TRUE(dacte.impressos.isEmpty());
    EXPECT_EQ(mail.arquivos, QStringList());
    k.cte.setMAIL(nullptr);
    k.cte.SetDACTE(nullptr);
}

// ---- Audit: the cases the lists of faults and bad input name --------------------------------------

TEST(CTeQRCode, AssinaturaSoEmEPECEFSDAELugarDaSVCSPEmHomologacao)
{
    Componente k;
    const QString chave = u"43261206157250000116570010000000041123456780"_s;
    const QString svrs = u"https://dfe-portal.svrs.rs.gov.br/cte/qrCode?chCTe="_s + chave + u"&tpAmb=1"_s;
    const std::pair<TpcnTipoEmissao, bool> formas[] = {
        {TpcnTipoEmissao::teNormal, false},
        {TpcnTipoEmissao::teContingencia, false},
        {TpcnTipoEmissao::teSVCRS, false},
        {TpcnTipoEmissao::teSVCSP, false},
        {TpcnTipoEmissao::teDPEC, true},
        {TpcnTipoEmissao::teFSDA, true},
    };
    for (const auto& [forma, assina] : formas) {
        SCOPED_TRACE(TpEmisToStr(forma).toStdString());
        const QString url = k.cte.GetURLQRCode(43, TpcnTipoAmbiente::taProducao, forma, chave, 4);
        if (!assina) {
            EXPECT_EQ(url, svrs);
            continue;
        }
        ASSERT_TRUE(url.startsWith(svrs + u"&sign="_s)) << url.toStdString();
        const QByteArray assinatura = QByteArray::fromBase64(url.mid(svrs.size() + 6).toLatin1());
        EXPECT_TRUE(k.cte.SSL().ValidarHash(chave.toLatin1(), dgstSHA1, assinatura, true));
    }
    // PR, MS and MT in homologation under SVC-SP take the contingency authoriser's address; a state
    // served by SP takes SP's; PR in production names its section, whose address is not at hand.
    k.cte.Configuracoes().Geral().FormaEmissao = TpcnTipoEmissao::teSVCSP;
    for (const int uf : {41, 50, 51})
        EXPECT_EQ(k.cte.GetURLQRCode(uf, TpcnTipoAmbiente::taHomologacao, TpcnTipoEmissao::teSVCSP, chave, 4),
                  u"https://homologacao.nfe.fazenda.sp.gov.br/CTeConsulta/qrCode?chCTe="_s + chave + u"&tpAmb=2"_s)
            << uf;
    EXPECT_EQ(k.cte.GetURLQRCode(26, TpcnTipoAmbiente::taProducao, TpcnTipoEmissao::teNormal, chave, 4),
              u"https://nfe.fazenda.sp.gov.br/CTeConsulta/qrCode?chCTe="_s + chave + u"&tpAmb=1"_s);
    EXPECT_EQ(mensagemDe([&] {
                  k.cte.GetURLQRCode(41, TpcnTipoAmbiente::taProducao, TpcnTipoEmissao::teSVCSP, chave, 4);
              }),
              u"URL para o serviço \"URL-QRCode\" não encontrada na sessão \"CTe_PR_P\" no arquivo \"VORaCTeServicos\""_s);
}

TEST(CTeConfiguracoes, ChavesDosArquivosNaSecaoCTe)
{
    TVORaCTe a;
    TArquivosConfCTe& arq = a.Configuracoes().Arquivos();
    arq.SalvarApenasCTeProcessados = true;
    arq.EmissaoPathCTe = true;
    arq.NormatizarMunicipios = true;
    arq.PathCTe = u"/dados/cte"_s;
    arq.PathInu = u"/dados/inu"_s;
    arq.PathEvento = u"/dados/evento"_s;
    arq.PathArquivoMunicipios = u"/dados/municipios.txt"_s;
    TMemIniFile ini;
    a.Configuracoes().GravarIni(ini);
    // The keys by name, as another program reading the same file finds them.
    const std::pair<const char*, QString> chaves[] = {
        {"SalvarApenasCTeProcessados", u"1"_s},
        {"EmissaoPathCTe", u"1"_s},
        {"NormatizarMunicipios", u"1"_s},
        {"PathCTe", u"/dados/cte"_s},
        {"PathInu", u"/dados/inu"_s},
        {"PathEvento", u"/dados/evento"_s},
        {"PathArquivoMunicipios", u"/dados/municipios.txt"_s},
    };
    for (const auto& [chave, valor] : chaves)
        EXPECT_EQ(ini.ReadString(u"CTe"_s, QString::fromLatin1(chave), u"(ausente)"_s), valor) << chave;

    TVORaCTe b;
    b.Configuracoes().LerIni(ini);
    const TArquivosConfCTe& lido = b.Configuracoes().Arquivos();
    EXPECT_TRUE(lido.SalvarApenasCTeProcessados && lido.EmissaoPathCTe && lido.NormatizarMunicipios);
    EXPECT_EQ(lido.PathCTe, arq.PathCTe);
    EXPECT_EQ(lido.PathInu, arq.PathInu);
    EXPECT_EQ(lido.PathEvento, arq.PathEvento);
    EXPECT_EQ(lido.PathArquivoMunicipios, arq.PathArquivoMunicipios);
    // Keys absent keep what the settings held.
    TMemIniFile vazio;
    b.Configuracoes().LerIni(vazio);
    EXPECT_EQ(b.Configuracoes().Arquivos().PathCTe, arq.PathCTe);
    EXPECT_EQ(b.Configuracoes().Geral().VersaoDF(), TVersaoCTe::ve300);
}

TEST(CTeConfiguracoes, PastasDeDocumentosInutilizacoesEEventos)
{
    Componente k(TModeloCTe::moCTeOS);
    TArquivosConfCTe& a = k.cte.Configuracoes().Arquivos();
    const QString raiz = k.pasta.path();
    a.PathCTe = raiz + u"/docs"_s;
    a.PathInu = raiz + u"/inu"_s;
    a.PathEvento = raiz + u"/ev"_s;
    a.SepararPorModelo = true;
    a.AdicionarLiteral = true;
    a.setSepararPorMes(true);
    a.OrdenacaoPath.clear();
    const QDateTime emissao(QDate(2025, 3, 9), QTime(10, 0));
    const QString hoje = QDate::currentDate().toString(u"yyyyMM"_s);
    // Model 0 is the component's.
    const std::pair<int, QString> modelos[] = {{0, u"CTeOS"_s}, {57, u"CTe"_s}, {64, u"GTVe"_s}, {67, u"CTeOS"_s}};
    for (const auto& [modelo, literal] : modelos)
        EXPECT_EQ(a.GetPathCTe(emissao, kCNPJCert, {}, modelo), raiz + u"/docs/"_s + literal + u"/202503/"_s + literal)
            << modelo;
    // A code no model has gives no literal; the model's folder stays the component's.
    EXPECT_EQ(a.GetPathCTe(emissao, kCNPJCert, {}, 99), raiz + u"/docs/CTeOS/202503"_s);
    // Voidings are filed by today's date whatever the date given.
    EXPECT_EQ(a.GetPathInu(emissao), raiz + u"/inu/CTeOS/"_s + hoje + u"/Inu"_s);
    // Events: the event type's description as one more folder, created on the way.
    const QString ev = a.GetPathEvento(TpcnTpEvento::teCancelamento, kCNPJCert, {}, emissao);
    EXPECT_EQ(ev, raiz + u"/ev/CTeOS/202503/Evento/"_s + TpEventoToDescStr(TpcnTpEvento::teCancelamento));
    EXPECT_TRUE(QDir(ev).exists());
}

TEST(CTeConhecimentos, AssinaturaAlteradaEhRecusadaNaVerificacao)
{
    if (!juizesPresentes()) QUOREL_JUIZ_AUSENTE() << "xmllint ou xmlsec1 ausente";
    Componente k;
    QString erros;
    EXPECT_FALSE(k.cte.Conhecimentos().VerificarAssinatura(erros));
    EXPECT_EQ(erros, u"Nenhum CTe carregado");

    Conhecimento& d = k.documento(57, 9);
    d.Assinar();
    QString alterado = d.XMLAssinado();
    alterado.replace(u"<nCT>9</nCT>"_s, u"<nCT>8</nCT>"_s);
    ASSERT_NE(alterado, d.XMLAssinado());
    EXPECT_NE(xmlsecVerifica(alterado), QString()); // the outside judge refuses it too
    d.setXMLAssinado(alterado);
    EXPECT_FALSE(d.VerificarAssinatura());
    EXPECT_TRUE(d.ErroValidacao().startsWith(u"Falha na validação da assinatura do Conhecimento: 9\r\n"_s))
        << d.ErroValidacao().toStdString();
    EXPECT_FALSE(k.cte.Conhecimentos().VerificarAssinatura(erros));
    EXPECT_EQ(erros, d.ErroValidacao() + u"\r\n"_s);
}

TEST(CTeConhecimentos, CertificadosDasFixturas)
{
    if (!juizesPresentes()) QUOREL_JUIZ_AUSENTE() << "xmllint ou xmlsec1 ausente";
    {
        // A certificate of a person (CPF) is not compared with the issuer's CNPJ: it signs, and the
        // judges accept the signature with its key.
        Componente k(TModeloCTe::moCTe, u"cert_cpf_90483926086_minhasenha.pfx"_s, "minhasenha");
        Conhecimento& d = k.documento(57);
        d.Assinar();
        EXPECT_EQ(xmlsecVerifica(d.XMLAssinado()), QString());
        EXPECT_EQ(cte_teste::validarDocumento(d.XMLAssinado(), 57), QString());
    }
    struct Caso {
        QString emitente;
        QString falha; // empty: signs
    };
    const Caso casos[] = {
        {u"06157250000205"_s, {}}, // another branch of the certificate holder
        {u"78408960000182"_s, u"O CNPJ do Documento é diferente do CNPJ do Certificado Digital"_s},
        {u"06157250000117"_s, u"Erro CNPJ Documento: "_s},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.emitente.toStdString());
        Componente k;
        Conhecimento& d = k.documento(57);
        d.CTe().Emit.CNPJ = c.emitente;
        const QString m = mensagemDe([&] { d.Assinar(); });
        if (c.falha.isEmpty()) {
            EXPECT_EQ(m, u"(nada levantado)"_s);
            continue;
        }
        EXPECT_TRUE(m.startsWith(c.falha)) << m.toStdString();
        EXPECT_TRUE(d.XMLOriginal().isEmpty()); // nothing generated, nothing signed
        // A handler run before signing takes the check over: the same document signs.
        k.cte.SSL().AntesDeAssinar = [](QString&, const QString&, const QString&, const QString&, const QString&,
                                        const QString&) {};
        EXPECT_EQ(mensagemDe([&] { d.Assinar(); }), u"(nada levantado)"_s);
    }
    {
        // The expired certificate, with a document of its own holder: refused for its date alone.
        Componente k(TModeloCTe::moCTe, u"expired_certificate.pfx"_s, "associacao");
        Conhecimento& d = k.documento(57);
        d.CTe().Emit.CNPJ = u"99999090910270"_s;
        EXPECT_EQ(mensagemDe([&] { d.Assinar(); }), u"Data de Validade do Certificado já expirou: 02/10/2010"_s);
        EXPECT_TRUE(d.XMLOriginal().isEmpty());
        // With the date check off it signs (the send would be refused by the authority).
        k.cte.Configuracoes().Certificados().VerificarValidade = false;
        EXPECT_EQ(mensagemDe([&] { d.Assinar(); }), u"(nada levantado)"_s);
        EXPECT_EQ(xmlsecVerifica(d.XMLAssinado()), QString());
    }
}

TEST(CTeConhecimentos, EstadoQueNaoExisteNaoAssinaNada)
{
    Componente k;
    Conhecimento& d = k.documento(57);
    d.CTe().ide.cUF = 30;
    EXPECT_EQ(mensagemDe([&] { d.Assinar(); }), u"UF não pode ser vazia");
    EXPECT_FALSE(d.XMLOriginal().contains(u"<Signature"_s));
    EXPECT_TRUE(d.CTe().signature.SignatureValue.isEmpty());
    EXPECT_TRUE(d.CTe().infCTeSupl.qrCodCTe.isEmpty());
}

TEST(CTeConhecimentos, QualGrupoModalEhValidadoAntes)
{
    if (!juizesPresentes()) QUOREL_JUIZ_AUSENTE() << "xmllint ou xmlsec1 ausente";
    // A document whose modal group breaks its own schema: it is named only where the modal is
    // validated on its own (the document's schema takes the group as it comes).
    struct Caso {
        int modelo;
        std::function<void(TCTe&)> ajuste; // applied to the model after signing
        bool validaModal;
    };
    const Caso casos[] = {
        {57, [](TCTe&) {}, true},
        {57, [](TCTe& m) { m.ide.tpCTe = TpcteTipoCTe::tcSubstituto; }, true},
        {57, [](TCTe& m) { m.ide.tpCTe = TpcteTipoCTe::tcComplemento; }, false},
        {57, [](TCTe& m) { m.ide.tpCTe = TpcteTipoCTe::tcAnulacao; }, false},
        {67, [](TCTe&) {}, true},
        {67, [](TCTe& m) { m.ide.tpServ = TpcteTipoServico::tsTranspValores; }, false},
        {67, [](TCTe& m) { m.ide.modal = TpcteModal::mdAereo; }, false},
    };
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(++n);
        Componente k(c.modelo == 67 ? TModeloCTe::moCTeOS : TModeloCTe::moCTe);
        k.cte.Configuracoes().Geral().ExibirErroSchema = false;
        Conhecimento& d = k.documento(c.modelo, 30 + n);
        if (c.modelo == 67)
            d.CTe().infCTeNorm.rodoOS.TAF = u"X"_s;
        else
            d.CTe().infCTeNorm.rodo.RNTRC = u"X"_s;
        d.Assinar();
        c.ajuste(d.CTe());
        const QString m = mensagemDe([&] { d.Validar(); });
        if (c.validaModal)
            EXPECT_TRUE(m.startsWith(u"Falha na validação do Modal do Conhecimento: "_s + QString::number(30 + n)))
                << m.toStdString();
        else
            EXPECT_EQ(m, u"(nada levantado)"_s);
    }
}

TEST(CTeConhecimentos, FalhaDoDocumentoNomeiaONumeroEAsMensagens)
{
    if (!juizesPresentes()) QUOREL_JUIZ_AUSENTE() << "xmllint ou xmlsec1 ausente";
    Componente k(TModeloCTe::moGTVe);
    Conhecimento& d = k.documento(64, 12);
    d.CTe().Emit.xNome.clear(); // the schema asks for two characters at least
    d.Assinar();
    k.cte.Configuracoes().Geral().ExibirErroSchema = false;
    const QString curta = mensagemDe([&] { d.Validar(); });
    EXPECT_EQ(curta, u"Falha na validação dos dados do Conhecimento: 12\r\n"_s + d.Alertas());
    EXPECT_EQ(d.ErroValidacao(), curta);
    k.cte.Configuracoes().Geral().ExibirErroSchema = true;
    const QString completa = mensagemDe([&] { d.Validar(); });
    EXPECT_TRUE(completa.startsWith(curta + u"\r\n"_s));
    EXPECT_TRUE(completa.contains(u"xNome"_s)) << completa.toStdString();
    EXPECT_EQ(d.ErroValidacaoCompleto(), completa);
    // A failing validation leaves the document as signed.
    EXPECT_TRUE(d.XMLOriginal().contains(u"<Signature"_s));
}

TEST(CTeConhecimentos, TextoIlegivelNaoDeixaDocumentoNaLista)
{
    Componente k;
    Conhecimento& d = k.documento(57);
    const QString bom = d.GerarXML();
    TVORaCTe outro;
    TConhecimentos& lista = outro.Conhecimentos();
    // A text without infCte: the reader's message, nothing added.
    EXPECT_EQ(mensagemDe([&] {
                  lista.LoadFromString(u"<CTe xmlns=\"http://www.portalfiscal.inf.br/cte\"><outro/></CTe>"_s);
              }),
              u"Não encontrei o atributo: Id");
    EXPECT_EQ(lista.Count(), 0);

    // A DOCTYPE in the second document of a text: the safe parser's refusal, and the first
    // document of that text does not stay either.
    QString segundo = bom.mid(bom.indexOf(u"?>"_s) + 2);
    segundo.prepend(u"<!DOCTYPE CTe [<!ENTITY x \"y\">]>"_s);
    EXPECT_EQ(mensagemDe([&] { lista.LoadFromString(bom + segundo); }),
              u"Documento XML recusado: --> DOCTYPE não é aceito em documentos fiscais"_s);
    EXPECT_EQ(lista.Count(), 0);
    // The documents loaded before stay.
    ASSERT_TRUE(lista.LoadFromString(bom));
    EXPECT_THROW(lista.LoadFromString(bom + segundo), Erro);
    EXPECT_EQ(lista.Count(), 1);
}

TEST(CTeConhecimentos, NomeDoArquivoSegueAChaveESalvarAoAssinar)
{
    if (!juizesPresentes()) QUOREL_JUIZ_AUSENTE() << "xmllint ou xmlsec1 ausente";
    Componente k;
    Conhecimento& d = k.documento(57, 21);
    ASSERT_TRUE(d.GravarXML());
    const QString primeiro = d.NomeArq;
    // Another number gives another key: the name follows it in the same folder.
    d.CTe().ide.nCT = 22;
    d.GerarXML();
    EXPECT_EQ(d.NomeArq, k.pasta.path() + u"/"_s + d.NumID() + u"-cte.xml"_s);
    EXPECT_NE(d.NomeArq, primeiro);

    // Saving on: the signed text goes to the document's file; only processed ones: nothing.
    TArquivosConfCTe& a = k.cte.Configuracoes().Arquivos();
    a.Salvar = true;
    a.SalvarApenasCTeProcessados = true;
    QFile::remove(d.NomeArq);
    d.Assinar();
    EXPECT_FALSE(QFile::exists(d.NomeArq));
    a.SalvarApenasCTeProcessados = false;
    d.Assinar();
    EXPECT_EQ(QString::fromUtf8(cte_teste::lerArquivo(d.NomeArq).toUtf8()), d.XMLAssinado());

    // Through a stream, and back.
    QBuffer b;
    b.open(QIODevice::ReadWrite);
    b.write("resto de outro texto");
    ASSERT_TRUE(d.GravarStream(b));
    EXPECT_EQ(QString::fromUtf8(b.data()), d.XMLOriginal());
    TVORaCTe outro;
    ASSERT_TRUE(outro.Conhecimentos().LoadFromStream(b));
    ASSERT_EQ(outro.Conhecimentos().Count(), 1);
    EXPECT_EQ(outro.Conhecimentos()[0].NumID(), d.NumID());
    EXPECT_EQ(outro.Conhecimentos()[0].XMLAssinado(), d.XMLAssinado());
}

namespace {
// The family's own keys in iniCompleto and iniIrregular.
const QStringList kGeralCTe {"ModeloDF=1", "VersaoDF=2"};
const QStringList kArquivosCTe {"SalvarApenasCTeProcessados=1", "EmissaoPathCTe=1", "NormatizarMunicipios=1", "PathCTe=/dados/cte", "PathInu=/dados/inu", "PathEvento=/dados/eventos", "PathArquivoMunicipios=/dados/municipios.txt"};
const QStringList kIrregularCTe {"ModeloDF=5", "VersaoDF=1", "emissaopathcte=1"};
} // namespace

// Every key of the CT-e tree read from a file and written back as it was, its own keys where it
// writes them; a copy of the tree (Assign) writes the same, but for the settings that stay with
// their own tree.
TEST(CTeConfiguracoes, IdaEVoltaDeTodasAsChavesECopia)
{
    QTemporaryDir dir;
    TConfiguracoes::DefinirArquivoChaveLocal(dir.filePath(QStringLiteral("chave.bin")));
    const auto [lida, copia] = teste::idaEVoltaECopia([] { return std::make_unique<TConfiguracoesCTe>(); }, kGeralCTe, kArquivosCTe);
    EXPECT_EQ(lida, QStringList());
    EXPECT_EQ(copia, (QStringList {"DFe/VerificarValidade", "CTe/IdentarXML", "CTe/SepararPorAno"}));
}

// What the tree writes, from its defaults, from every key, as a copy and from a file edited by
// hand, is what it wrote while each setting had hand-written lines of its own (fiscal/core/tests/
// ini_referencia.h).
TEST(CTeConfiguracoes, EscreveComoOsArquivosDeReferencia)
{
    EXPECT_EQ(teste::diferencasDaReferencia(
                  QStringLiteral("cte"), [] { return std::make_unique<TConfiguracoesCTe>(); }, kGeralCTe, kArquivosCTe, kIrregularCTe),
              QStringList());
}
