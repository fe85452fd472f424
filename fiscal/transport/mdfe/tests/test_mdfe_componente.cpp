// The MDF-e component: settings in the INI section "MDFe", the service table, schema kinds, the QR
// text, the DAMDFE link; and its manifest list: new manifests, signing (judged by xmlsec1),
// validation (judged by xmllint as well), the business rules, file names and loading.
#include "comum.h"

#include "fiscal/core/tests/ini_referencia.h"
#include "fiscal/core/xml/textoxml.h"
#include "fiscal/transport/mdfe/componente_mdfe.h"
#include "fiscal/transport/mdfe/configuracao_mdfe.h"
#include "fiscal/transport/mdfe/damdfe.h"
#include "fiscal/transport/mdfe/escrita.h"
#include "fiscal/transport/mdfe/excecao.h"
#include "testsupport/juizes.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace quorel;
using namespace quorel::mdfe;
using namespace Qt::StringLiterals;

namespace {

// Tax number of the holder of the test certificate. manifesto() sets it as the issuer, because
// Assinar raises Erro when the issuer's number is not the certificate's.
const QString kCNPJCert = u"06157250000116"_s;

// Runs f and gives back the text of the Erro it raises, so one comparison checks both that the
// call failed and with which words. An exception of another type is not caught here and fails the
// test by escaping.
QString mensagemDe(const std::function<void()>& f)
{
    try {
        f();
    } catch (const Erro& e) {
        return e.mensagem();
    }
    // A visible text rather than an empty one: a call that raised nothing can then not be confused
    // with an Erro whose message is empty.
    return u"(nada levantado)"_s;
}

// True only when both programs are found on the PATH. The signing test asks xmlsec1 and xmllint
// for their verdict in turn, so one of them alone is not enough.
bool juizesPresentes()
{
    return !QStandardPaths::findExecutable(u"xmlsec1"_s).isEmpty()
        && !QStandardPaths::findExecutable(u"xmllint"_s).isEmpty();
}

// A component of PR in homologation with a certificate of the shared fixtures, the shared schemas
// and a temporary folder for its files.
struct Componente {
    // Sets up all that signing, schema validation and saving need, so a test only fills a manifest
    // and calls the operation it is about. The password must match the certificate file chosen
    // just before it.
    Componente()
    {
        TConfiguracoesMDFe& c = mdfe.Configuracoes();
        c.Geral().VersaoDF = TVersaoMDFe::ve300;
        c.Geral().setSSLLib(libOpenSSL);
        c.Geral().Salvar = false;
        c.WebServices().setUF(u"PR"_s);
        c.WebServices().Ambiente = TpcnTipoAmbiente::taHomologacao;
        c.Arquivos().setPathSchemas(mdfe_teste::compartilhado() + u"/fixtures/schemas/mdfe"_s);
        // Both the general folder and the manifest folder point at the temporary one, so what
        // GravarXML writes stays below it, and the folder's removal cleans up.
        c.Arquivos().setPathSalvar(pasta.path());
        c.Arquivos().PathMDFe = pasta.path();
        c.Certificados().setArquivoPFX(mdfe_teste::compartilhado()
                                       + u"/fixtures/certs/cert_cnpj_06157250000116_senha_minhasenha.pfx"_s);
        c.Certificados().setSenha("minhasenha");
    }
    // A complete road manifest issued by the certificate's holder.
    Manifesto& manifesto(TModalMDFe modal = TModalMDFe::moRodoviario)
    {
        // The item belongs to the component's list; the caller gets a reference to it. Calling
        // manifesto() again adds a further item and does not replace the first.
        Manifesto& m = mdfe.Manifestos().Add();
        mdfe_teste::preencher(m.MDFe(), modal, 3);
        m.MDFe().Emit.CNPJCPF = kCNPJCert;
        m.MDFe().Ide.cMDF = 40718293; // not a run of digits: a code the authority accepts
        // The air and rail fields are set whatever the modal is, so the signing test can ask for
        // each of the four. The index vag[0] relies on preencher having put at least one wagon in
        // the list.
        m.MDFe().aereo.dVoo = QDate(2026, 12, 12);
        m.MDFe().ferrov.dhTrem = QDateTime(QDate(2026, 12, 12), QTime(8, 0));
        m.MDFe().ferrov.vag[0].pesoBC = 12.5;
        m.MDFe().ferrov.vag[0].pesoR = 12.5;
        return m;
    }
    // Declared before mdfe, so it is destroyed after it: the folder exists for as long as the
    // component can write to it.
    QTemporaryDir pasta;
    TVORaMDFe mdfe;
};

} // namespace

// ---- Settings and component --------------------------------------------------------------------

TEST(MDFeConfiguracoes, IniNaSecaoMDFeEAssign)
{
    // The untouched component first shows its defaults. Its settings are then changed and carried
    // to a second component, once through the INI and once by Assign.
    TVORaMDFe a;
    EXPECT_EQ(a.Configuracoes().SessaoIni, u"MDFe");
    EXPECT_EQ(a.Configuracoes().WebServices().ResourceName, u"VORaMDFeServicos");
    EXPECT_EQ(a.Configuracoes().Geral().VersaoDF, TVersaoMDFe::ve300);
    EXPECT_EQ(a.GetNomeModeloDFe(), u"MDFe");
    EXPECT_EQ(a.GetNameSpaceURI(), u"http://www.portalfiscal.inf.br/mdfe");

    TArquivosConfMDFe& arq = a.Configuracoes().Arquivos();
    // Differs from the default ve300 on purpose. If the value were lost on the way, the second
    // component would still show ve300 and the check would fail.
    a.Configuracoes().Geral().VersaoDF = TVersaoMDFe::ve100;
    arq.EmissaoPathMDFe = arq.SalvarApenasMDFeProcessados = arq.NormatizarMunicipios = true;
    arq.PathMDFe = u"/dados/mdfe"_s;
    arq.PathEvento = u"/dados/eventos"_s;
    arq.PathArquivoMunicipios = u"/dados/municipios.txt"_s;

    TMemIniFile ini;
    a.Configuracoes().GravarIni(ini);
    // The version is stored as its ordinal, so ve100 is written as 0. The default of -1 would
    // appear if the key were missing.
    EXPECT_EQ(ini.ReadInteger(u"MDFe"_s, u"VersaoDF"_s, -1), 0);
    EXPECT_TRUE(ini.ReadBool(u"MDFe"_s, u"SalvarApenasMDFeProcessados"_s, false));
    EXPECT_EQ(ini.ReadString(u"MDFe"_s, u"PathArquivoMunicipios"_s, {}), u"/dados/municipios.txt");

    // The same checks run for both ways of carrying the settings. The value printed on failure is
    // 1 for the INI pass and 0 for the Assign pass.
    for (const bool porIni : {true, false}) {
        TVORaMDFe b;
        if (porIni)
            b.Configuracoes().LerIni(ini);
        else
            b.Configuracoes().Assign(a.Configuracoes());
        // NormatizarMunicipios and the other two flags are checked together, so a failure here
        // tells that one was lost but not which.
        const TArquivosConfMDFe& lido = b.Configuracoes().Arquivos();
        EXPECT_EQ(b.Configuracoes().Geral().VersaoDF, TVersaoMDFe::ve100) << porIni;
        EXPECT_TRUE(lido.EmissaoPathMDFe && lido.SalvarApenasMDFeProcessados && lido.NormatizarMunicipios) << porIni;
        EXPECT_EQ(lido.PathMDFe, u"/dados/mdfe") << porIni;
        EXPECT_EQ(lido.PathEvento, u"/dados/eventos") << porIni;
        EXPECT_EQ(lido.PathArquivoMunicipios, u"/dados/municipios.txt") << porIni;
    }

    // An ordinal outside the table (a hand-edited file) keeps the value.
    ini.WriteInteger(u"MDFe"_s, u"VersaoDF"_s, 7);
    // c starts at ve300. With the 7 refused it must still be ve300; a fall back to the first
    // ordinal would show ve100 instead.
    TVORaMDFe c;
    c.Configuracoes().LerIni(ini);
    EXPECT_EQ(c.Configuracoes().Geral().VersaoDF, TVersaoMDFe::ve300);
}

// Three small rules of the component: the status handler, the groups of status codes, and the
// contingency key.
TEST(MDFeComponente, StatusCodigosEChaveDeContingencia)
{
    TVORaMDFe c;
    int avisos = 0;
    // The handler runs for a real change only. Setting Idle on a new component gives no call, the
    // first Consulta gives one and the repeated Consulta none, so three calls to SetStatus leave
    // avisos at 1.
    c.OnStatusChange = [&](RAVOrIVi&) { ++avisos; };
    c.SetStatus(TStatusVORaMDFe::stMDFeIdle);
    c.SetStatus(TStatusVORaMDFe::stMDFeConsulta);
    c.SetStatus(TStatusVORaMDFe::stMDFeConsulta);
    EXPECT_EQ(avisos, 1);
    // The code tests are static and look at the number alone, so no component state can change
    // their answer. Each group is probed with a code inside it, and the first two also with one
    // outside.
    EXPECT_TRUE(TVORaMDFe::cStatConfirmado(150));
    EXPECT_FALSE(TVORaMDFe::cStatConfirmado(110));
    EXPECT_TRUE(TVORaMDFe::cStatProcessado(302));
    EXPECT_FALSE(TVORaMDFe::cStatProcessado(132));
    EXPECT_TRUE(TVORaMDFe::cStatCancelado(155));
    TMDFe m;
    mdfe_teste::preencher(m);
    // The manifest is filled, so the empty result does not come from missing data: this document
    // has no contingency key.
    EXPECT_TRUE(TVORaMDFe::GerarChaveContingencia(m).isEmpty());
}

// Sets state, environment, emission form and version, then lets LerServicoDeParams find the
// address. The result must be the SVRS host for every state tried; only the environment picks
// between the production and the homologation host.
TEST(MDFeServicos, TodosOsEstadosUsamSVRS)
{
    TVORaMDFe c;
    TConfiguracoesMDFe& conf = c.Configuracoes();
    conf.Arquivos().setPathSchemas(mdfe_teste::compartilhado() + u"/fixtures/schemas/mdfe"_s);
    // A path that does not exist, so the addresses have to come from the table the component
    // brings with it and not from a file on this machine.
    conf.Arquivos().setIniServicos(u"/nao/existe/VORaMDFeServicos.ini"_s);
    // One query and its answer. versao is used twice: as the version configured and, turned into a
    // number, as the version the call must return.
    struct Caso {
        const char* uf;
        TpcnTipoAmbiente amb;
        TpcnTipoEmissao forma;
        TLayOutMDFe layout;
        TVersaoMDFe versao;
        const char16_t* url;
    };
    // Five different states and five different services, spread over both environments and both
    // versions, so that a table wrong in one column shows up.
    const Caso casos[] = {
        {"AM", TpcnTipoAmbiente::taProducao, TpcnTipoEmissao::teNormal, TLayOutMDFe::LayMDFeRecepcao, TVersaoMDFe::ve300,
         u"https://mdfe.svrs.rs.gov.br/ws/MDFeRecepcao/MDFeRecepcao.asmx"},
        // The emission form does not move the manifest to another authoriser.
        {"SP", TpcnTipoAmbiente::taProducao, TpcnTipoEmissao::teContingencia, TLayOutMDFe::LayMDFeEvento,
         TVersaoMDFe::ve300, u"https://mdfe.svrs.rs.gov.br/ws/MDFeRecepcaoEvento/MDFeRecepcaoEvento.asmx"},
        {"RS", TpcnTipoAmbiente::taHomologacao, TpcnTipoEmissao::teNormal, TLayOutMDFe::LayMDFeConsNaoEnc,
         TVersaoMDFe::ve100, u"https://mdfe-homologacao.svrs.rs.gov.br/ws/MDFeConsNaoEnc/MDFeConsNaoEnc.asmx"},
        {"TO", TpcnTipoAmbiente::taHomologacao, TpcnTipoEmissao::teNormal, TLayOutMDFe::LayMDFeRecepcaoSinc,
         TVersaoMDFe::ve300, u"https://mdfe-homologacao.svrs.rs.gov.br/ws/MDFeRecepcaoSinc/MDFeRecepcaoSinc.asmx"},
        {"PR", TpcnTipoAmbiente::taProducao, TpcnTipoEmissao::teNormal, TLayOutMDFe::LayMDFeConsulta, TVersaoMDFe::ve300,
         u"https://mdfe.svrs.rs.gov.br/ws/MDFeConsulta/MDFeConsulta.asmx"},
    };
    for (const Caso& k : casos) {
        conf.WebServices().setUF(QString::fromLatin1(k.uf));
        conf.WebServices().Ambiente = k.amb;
        conf.Geral().FormaEmissao = k.forma;
        conf.Geral().VersaoDF = k.versao;
        // The call fills these two. They start at values that no case expects, so a call that left
        // them alone would fail the checks.
        double versao = 0;
        QString url;
        c.LerServicoDeParams(k.layout, versao, url);
        EXPECT_EQ(url, QString::fromUtf16(k.url)) << k.uf;
        EXPECT_DOUBLE_EQ(versao, VersaoMDFeToDbl(k.versao)) << k.uf;
    }
    // The synchronous send exists for 3.00 only.
    conf.WebServices().setUF(u"PR"_s);
    // The TO case above resolved this same service at 3.00. Now only the version is against it,
    // and an Erro with any wording passes.
    conf.Geral().VersaoDF = TVersaoMDFe::ve100;
    double versao = 0;
    QString url;
    EXPECT_NE(mensagemDe([&] { c.LerServicoDeParams(TLayOutMDFe::LayMDFeRecepcaoSinc, versao, url); }),
              u"(nada levantado)");
    // The public consultation page is asked for by state code, 41 for PR, and not through the
    // service table used above.
    EXPECT_EQ(c.GetURLConsulta(41, TpcnTipoAmbiente::taProducao), u"https://dfe-portal.svrs.rs.gov.br/mdfe/Consulta");
}

// The normal QR text carries the key and the environment only. In contingency the signature of the
// key is added, which is why this test needs the certificate that Componente loads.
TEST(MDFeServicos, QRCodeAssinadoSoEmContingencia)
{
    Componente k;
    // The 44 digits are state 41, year and month 2612, issuer 06157250000116, model 58, series
    // 001, number 000000123, emission form 1, code 40718293 and check digit 8.
    const QString chave = u"41261206157250000116580010000001231407182938"_s;
    // The key is passed here with the prefix "MDFe", as in the Id, and below without it. Both
    // forms must put the bare digits in the address.
    const QString normal = k.mdfe.GetURLQRCode(41, TpcnTipoAmbiente::taHomologacao, TpcnTipoEmissao::teNormal, u"MDFe"_s + chave, 3);
    EXPECT_EQ(normal, u"https://dfe-portal.svrs.rs.gov.br/mdfe/qrCode?chMDFe="_s + chave + u"&tpAmb=2"_s);
    // Changes the environment as well as the form, so tpAmb goes from 2 to 1 while the sign
    // parameter appears.
    const QString cont = k.mdfe.GetURLQRCode(41, TpcnTipoAmbiente::taProducao, TpcnTipoEmissao::teContingencia, chave, 3);
    ASSERT_TRUE(cont.contains(u"&tpAmb=1&sign="_s)) << cont.toStdString();
    // The signature of the key's digits, SHA-1 with the certificate's key, in Base64 (RSA 2048: 344).
    const QString sign = cont.mid(cont.indexOf(u"&sign="_s) + 6);
    // The 6 above is the length of "&sign=". What follows it must be nothing but Base64, and it
    // decodes to 256 bytes, the size of an RSA 2048 signature.
    EXPECT_EQ(QByteArray::fromBase64(sign.toLatin1()).size(), 256);
    // Verified against the bare key, which proves that neither the address nor the "MDFe" prefix
    // goes into the signed bytes.
    EXPECT_TRUE(k.mdfe.SSL().ValidarHash(chave.toLatin1(), dgstSHA1, QByteArray::fromBase64(sign.toLatin1()), true));
}

// The kind of schema is read from the text itself: from the event code, or from the element inside
// infModal. The file names are then derived from the kind and the version.
TEST(MDFeSchemas, TiposDeDocumentoModalEEvento)
{
    // Builds the smallest event that holds a code. The blanks around the code are deliberate: they
    // must not keep it from being recognised.
    const auto evento = [](const char* codigo) -> QString {
        return u"<eventoMDFe><infEvento Id=\"x\"><tpEvento> "_s + QString::fromLatin1(codigo)
            + u" </tpEvento></infEvento></eventoMDFe>"_s;
    };
    EXPECT_EQ(TVORaMDFe::IdentificaSchema(u"<MDFe><infMDFe versao=\"3.00\"/></MDFe>"_s), TSchemaMDFe::schMDFe);
    EXPECT_EQ(TVORaMDFe::IdentificaSchema(evento("110111")), TSchemaMDFe::schevCancMDFe);
    EXPECT_EQ(TVORaMDFe::IdentificaSchema(evento("110112")), TSchemaMDFe::schevEncMDFe);
    EXPECT_EQ(TVORaMDFe::IdentificaSchema(evento("110114")), TSchemaMDFe::schevIncCondutorMDFe);
    EXPECT_EQ(TVORaMDFe::IdentificaSchema(evento("110116")), TSchemaMDFe::schevIncCondutorMDFe);
    // An unknown root also gives schMDFe, so that result is no proof that the text is a manifest.
    // The modal and event readings below answer schErro instead.
    EXPECT_EQ(TVORaMDFe::IdentificaSchema(u"<qualquer/>"_s), TSchemaMDFe::schMDFe);

    // The blank before the aquav element must not matter, and the element inside it must not be
    // taken for the modal.
    EXPECT_EQ(TVORaMDFe::IdentificaSchemaModal(u"<infModal versaoModal=\"3.00\"> <aquav><irin/></aquav></infModal>"_s),
              TSchemaMDFe::schmdfeModalAquaviario);
    EXPECT_EQ(TVORaMDFe::IdentificaSchemaModal(u"<infModal><rodo><x/></rodo></infModal>"_s),
              TSchemaMDFe::schmdfeModalRodoviario);
    EXPECT_EQ(TVORaMDFe::IdentificaSchemaModal(u"<infModal><duto/></infModal>"_s), TSchemaMDFe::schErro);
    // This event has a code but no detail group, and the answer is schErro, although
    // IdentificaSchema recognised the same text by its code.
    EXPECT_EQ(TVORaMDFe::IdentificaSchemaEvento(evento("110112")), TSchemaMDFe::schErro);

    Componente k;
    // The number 3 becomes v3.00 in the file name. The event schema below is looked for on disk
    // too, so its name must match a file of the shared folder.
    EXPECT_TRUE(k.mdfe.GerarNomeArqSchema(TLayOutMDFe::LayMDFeRecepcao, 3).endsWith(u"/mdfe_v3.00.xsd"));
    EXPECT_TRUE(QFile::exists(k.mdfe.GerarNomeArqSchemaEvento(TSchemaMDFe::schevEncMDFe, 3)));
    EXPECT_TRUE(k.mdfe.GerarNomeArqSchemaModal(u"<infModal><ferrov><x/></ferrov></infModal>"_s, 3)
                    .endsWith(u"/mdfeModalFerroviario_v3.00.xsd"));
}

namespace {
// A printer that notes its calls and prints nothing. It tells a call for one manifest, which
// passes a pointer, from a call for the whole list, which passes null.
struct Impressora : TVORaMDFeDAMDFeClass {
    QStringList chamadas;
    void ImprimirDAMDFe(const TMDFe* m) override { chamadas << (m ? u"um"_s : u"todos"_s); }
};
// Shares the base class with the MDF-e component but is not one, which is just what SetVORaMDFe
// must refuse.
struct OutroComponente : RAVOrIVi { };
} // namespace

// Component and printer point at each other. The test links from either side, replaces one printer
// by another, and destroys each of the two first in turn; no side may keep a pointer to something
// gone.
TEST(MDFeDAMDFE, LigacaoNosDoisSentidosEOperacoesDaBase)
{
    TVORaMDFe c;
    {
        // Linking from the printer's side is enough: the component sees the printer without a call
        // to SetDAMDFE.
        TVORaMDFeDAMDFeClass base;
        base.SetVORaMDFe(&c);
        EXPECT_EQ(c.DAMDFE(), &base);
        // The base class prints nothing. Each operation raises an Erro whose text is the
        // operation's own name, so a printer class that does not override one is found at its
        // first use.
        EXPECT_EQ(mensagemDe([&] { base.ImprimirDAMDFe(); }), u"ImprimirDAMDFe");
        EXPECT_EQ(mensagemDe([&] { base.ImprimirDAMDFePDF(); }), u"ImprimirDAMDFePDF");
        EXPECT_EQ(mensagemDe([&] { base.ImprimirEVENTO(); }), u"ImprimirEVENTO");
        EXPECT_EQ(mensagemDe([&] { base.ImprimirEVENTOPDF(); }), u"ImprimirEVENTOPDF");

        OutroComponente outro;
        EXPECT_EQ(mensagemDe([&] { base.SetVORaMDFe(&outro); }), u"DAMDFe deve ser do tipo TVORaMDFe");
        // The refused component must not disturb the link that was there before.
        EXPECT_EQ(base.VORaMDFe(), &c);

        // Linking another printer on the component unlinks the first.
        Impressora nova;
        // Here the link is made from the component's side, and the new printer's own pointer must
        // follow.
        c.SetDAMDFE(&nova);
        EXPECT_EQ(nova.VORaMDFe(), &c);
        EXPECT_EQ(base.VORaMDFe(), nullptr);
        c.Manifestos().Add();
        c.Manifestos().Items(0).Imprimir();
        c.Manifestos().Imprimir();
        EXPECT_EQ(nova.chamadas, QStringList({u"um"_s, u"todos"_s}));
    }
    // The printer went away: the component's link is cleared.
    EXPECT_EQ(c.DAMDFE(), nullptr);
    // The manifest added in the block above is still in the list, so the call gets as far as
    // looking for a printer and fails there.
    EXPECT_EQ(mensagemDe([&] { c.Manifestos().Items(0).Imprimir(); }), u"Componente DAMDFE não associado.");
    EXPECT_EQ(mensagemDe([&] { c.Manifestos().ImprimirPDF(); }), u"Componente DAMDFE não associado.");
    // The same missing printer does not matter for this mail call: it stops at the missing mail
    // component.
    EXPECT_EQ(mensagemDe([&] { c.Manifestos().Items(0).EnviarEmail(u"a@b.c"_s, u"x"_s); }),
              u"Componente VORaMail não associado");

    // The opposite order: the printer outlives its component and must end with a null link, not
    // with the address of the destroyed component.
    auto* solta = new TVORaMDFeDAMDFeClass;
    {
        TVORaMDFe curto;
        curto.SetDAMDFE(solta);
        EXPECT_EQ(solta->VORaMDFe(), &curto);
    }
    EXPECT_EQ(solta->VORaMDFe(), nullptr);
    // Deleted only after its component is gone, so the printer's destructor has no component left
    // to unlink from.
    delete solta;
}

namespace {
// Notes the calls for events, keeping a single event apart from a batch by the null pointer, as
// Impressora does for manifests.
struct ImpressoraDeEventos : TVORaMDFeDAMDFeClass {
    QStringList chamadas;
    void ImprimirEVENTO(const TMDFe* m) override { chamadas << (m ? u"evento um"_s : u"evento lote"_s); }
    void ImprimirEVENTOPDF(const TMDFe* m) override
    {
        chamadas << (m ? u"pdf um"_s : u"pdf lote"_s);
        // Reports a PDF path as a working printer would, although no file is created.
        setArquivoPDF(u"/tmp/evento.pdf"_s);
    }
};
} // namespace

// Printing, PDF, mail and stream output of an event batch, first without a printer and then with
// one that records the calls.
TEST(MDFeDAMDFE, SaidaDoLoteDeEventos)
{
    TVORaMDFe c;
    // New adds the event to the component's own batch and e refers to it, so the fields set below
    // are the ones the later calls write.
    TInfEvento& e = c.EventoMDFe().Evento.New().InfEvento;
    e.chMDFe = u"41261206157250000116580010000001231407182938"_s;
    e.tpAmb = TpcnTipoAmbiente::taHomologacao;
    e.CNPJCPF = u"06157250000116"_s;
    e.dhEvento = QDateTime::currentDateTime();
    e.tpEvento = TpcnTpEvento::teCancelamento;
    e.nSeqEvento = 1;
    e.detEvento.nProt = u"941260000012345"_s;
    e.detEvento.xJust = u"Viagem cancelada por solicitação do contratante"_s;
    // All three need the printer and look for it first: even the mail call names the missing
    // DAMDFE and not the missing mail component.
    for (const auto& op : std::vector<std::function<void()>> {[&] { c.ImprimirEvento(); }, [&] { c.ImprimirEventoPDF(); },
                                                              [&] { c.EnviarEmailEvento(u"a@b.c"_s, u"x"_s); }})
        EXPECT_EQ(mensagemDe(op), u"Componente DAMDFE não associado.");
    c.EventoMDFe().Gerador.ArquivoFormatoXML.clear();
    // Accents are kept so that the word with ç and ã can be looked for below, which proves that
    // the bytes are UTF-8.
    c.EventoMDFe().Gerador.Opcoes.RetirarAcentos = false;
    // The stream is emptied first and gets the batch's text as UTF-8 bytes, written when empty.
    QByteArray dados = "conteúdo anterior, mais longo do que nada";
    // Handed over unopened, so GravarStream has to open the device itself before it can write.
    QBuffer buffer(&dados);
    ASSERT_TRUE(c.GravarStream(buffer));
    const QString texto = QString::fromUtf8(dados);
    EXPECT_TRUE(texto.startsWith(u"<"_s)) << texto.left(80).toStdString();
    // The old content must be gone entirely; writing over it without emptying could leave its tail
    // behind the new text.
    EXPECT_FALSE(texto.contains(u"anterior"_s));
    EXPECT_TRUE(texto.contains(u"solicitação"_s)) << texto.toStdString();
    // The text made for the stream also stays in Gerador, where later calls can find it.
    EXPECT_EQ(texto, c.EventoMDFe().Gerador.ArquivoFormatoXML);

    ImpressoraDeEventos impressora;
    c.SetDAMDFE(&impressora);
    c.ImprimirEvento();
    c.ImprimirEventoPDF();
    EXPECT_EQ(impressora.chamadas, QStringList({u"evento lote"_s, u"pdf lote"_s}));
    // The PDF is made before the mail is tried; without a mail component the mail's own failure.
    EXPECT_EQ(mensagemDe([&] { c.EnviarEmailEvento(u"a@b.c"_s, u"x"_s); }), u"Componente VORaMail não associado");
    EXPECT_EQ(impressora.chamadas.last(), u"pdf lote");
    // One call from ImprimirEvento, one from ImprimirEventoPDF and one made by the failed mail:
    // the third shows that the PDF came before the mail error.
    EXPECT_EQ(impressora.chamadas.size(), 3);
    // c was declared first and outlives impressora, so the link is taken off while both still
    // exist.
    c.SetDAMDFE(nullptr);
}

// ---- The manifest list -------------------------------------------------------------------------

TEST(MDFeManifestos, NovoManifestoRecebeSoOsValoresDaConfiguracao)
{
    Componente k;
    // Form and version are changed before Add, because a new manifest takes them from the settings
    // at that moment.
    k.mdfe.Configuracoes().Geral().FormaEmissao = TpcnTipoEmissao::teContingencia;
    k.mdfe.Configuracoes().Geral().VersaoDF = TVersaoMDFe::ve100;
    const TMDFe& m = k.mdfe.Manifestos().Add().MDFe();
    EXPECT_EQ(m.Ide.modelo, u"58");
    // Follows from ve100, set above; a manifest with a fixed version would show 3.0.
    EXPECT_DOUBLE_EQ(m.infMDFe.versao, 1.0);
    EXPECT_EQ(m.Ide.verProc, u"VORaMDFe");
    EXPECT_EQ(m.Ide.tpAmb, TpcnTipoAmbiente::taHomologacao);
    EXPECT_EQ(m.Ide.tpEmis, TpcnTipoEmissao::teContingencia);
    // The settings name PR, yet the state code stays 0: it is not filled from them, so the caller
    // has to set it.
    EXPECT_EQ(m.Ide.cUF, 0);
    // The list holds one item, so index 1 is just past the end and raises instead of giving a
    // reference to nothing.
    EXPECT_THROW(k.mdfe.Manifestos().Items(1), std::out_of_range);
}

// For each modal: generate, sign, let the outside programs and the component's own checks judge
// the result, then alter the signed text and expect the signature checks to refuse it.
TEST(MDFeManifestos, AssinaturaGuardaOCorpoAssinadoEPassaNosJuizes)
{
    if (!juizesPresentes()) QUOREL_JUIZ_AUSENTE() << "xmlsec1 ou xmllint ausente";
    for (const TModalMDFe modal : {TModalMDFe::moRodoviario, TModalMDFe::moAereo, TModalMDFe::moAquaviario,
                                   TModalMDFe::moFerroviario}) {
        // A new component for each modal, so the list holds only the manifests of this pass when
        // it is checked as a whole.
        Componente k;
        Manifesto& m = k.manifesto(modal);
        const QString gerado = textoxml::semDeclaracao(m.GerarXML());
        // The body as generated, without its closing tag. It is taken before signing so that the
        // signed text can be searched for exactly the same characters.
        const QString corpo = textoxml::trecho(gerado, u"<infMDFe"_s, u"</infMDFe>"_s);
        const QString assinado = m.XMLAssinado();
        // Signing adds the QR group and the signature after the signed body, never rewrites it.
        EXPECT_TRUE(assinado.contains(corpo + u"</infMDFe><infMDFeSupl><qrCodMDFe><![CDATA["_s))
            << assinado.left(400).toStdString();
        EXPECT_TRUE(m.MDFe().infMDFeSupl.qrCodMDFe.startsWith(u"https://dfe-portal.svrs.rs.gov.br/mdfe/qrCode?chMDFe="));
        // The helpers return the judge's complaint, so an empty string means accepted and a
        // failure prints the reason.
        EXPECT_EQ(mdfe_teste::xmlsecVerifica(assinado, u"infMDFe"_s), QString());
        EXPECT_EQ(mdfe_teste::validar(assinado, u"mdfe_v3.00.xsd"_s), QString());
        // The component's own validation has to agree with xmllint on the same manifest.
        EXPECT_NO_THROW(m.Validar());
        EXPECT_TRUE(m.VerificarAssinatura()) << m.ErroValidacao().toStdString();
        QString erros;
        EXPECT_TRUE(k.mdfe.Manifestos().VerificarAssinatura(erros)) << erros.toStdString();

        // A byte changed under the signature is caught by both checks.
        Manifesto& adulterado = k.mdfe.Manifestos().Add();
        // Works on a copy, since replace changes the string in place. The number goes from 123 to
        // 124 while the digest and the signature stay those of 123.
        adulterado.LerXML(QString(assinado).replace(u"<nMDF>123</nMDF>"_s, u"<nMDF>124</nMDF>"_s));
        EXPECT_FALSE(adulterado.VerificarAssinatura());
        // The message names 124, the number read from the altered text.
        EXPECT_TRUE(adulterado.ErroValidacao().startsWith(u"Falha na validação da assinatura do Manifesto: 124"));
        // The list now holds a good manifest and an altered one, and a single bad signature is
        // enough to fail all of it.
        EXPECT_FALSE(k.mdfe.Manifestos().VerificarAssinatura(erros));
        // XMLAssinado must hand back the loaded text with its old signature. Signing it anew would
        // make xmlsec1 accept the altered number.
        EXPECT_NE(mdfe_teste::xmlsecVerifica(adulterado.XMLAssinado(), u"infMDFe"_s), QString());
    }
    TVORaMDFe vazio;
    QString erros;
    // An empty list fails with a message of its own and does not pass merely because nothing was
    // found wrong.
    EXPECT_FALSE(vazio.Manifestos().VerificarAssinatura(erros));
    EXPECT_EQ(erros, u"Nenhum MDFe carregado");
}

// The refusal has to come before anything is signed, so the signature fields must still be empty
// after the exception.
TEST(MDFeManifestos, OutroCNPJQueODoCertificadoNaoEAssinado)
{
    Componente k;
    Manifesto& m = k.manifesto();
    m.MDFe().Emit.CNPJCPF = u"76676436000167"_s;
    EXPECT_THROW(m.Assinar(), Erro);
    EXPECT_TRUE(m.MDFe().signature.SignatureValue.isEmpty());
}

// Validar checks the modal group first and the document after it. ExibirErroSchema decides whether
// the exception carries the short message or the complete one; both are kept on the manifest.
TEST(MDFeManifestos, ValidacaoDoModalSempreAntes)
{
    Componente k;
    Manifesto& m = k.manifesto();
    k.mdfe.Configuracoes().Geral().ExibirErroSchema = false;
    // A modal the schema refuses: the message names the modal, short form without the validator's.
    m.MDFe().rodo.veicTracao.placa = u"12"_s;
    // Builds the text again so that it carries the two-character plate that the modal schema
    // refuses.
    m.GerarXML();
    const QString curto = mensagemDe([&] { m.Validar(); });
    EXPECT_TRUE(curto.startsWith(u"Falha na validação do Modal do Manifesto: 123\r\n"_s)) << curto.toStdString();
    // With the setting off, the exception carries exactly the short message; the complete one can
    // still be read from the manifest.
    EXPECT_EQ(curto, m.ErroValidacao());
    EXPECT_TRUE(m.ErroValidacaoCompleto().startsWith(m.ErroValidacao() + u"\r\n"_s));
    // The 2 is the line break after the short message, so this demands that the validator's own
    // text really follows it.
    EXPECT_GT(m.ErroValidacaoCompleto().size(), m.ErroValidacao().size() + 2);

    // A modal group that is not recognised fails the modal validation too.
    Manifesto& sem = k.manifesto();
    // Takes the text of the first manifest and renames its rodo group to duto, a name that
    // IdentificaSchemaModal answers with schErro.
    sem.LerXML(QString(k.mdfe.Manifestos().Items(0).XMLOriginal()).replace(u"<rodo>"_s, u"<duto>"_s).replace(u"</rodo>"_s, u"</duto>"_s));
    const QString semModal = mensagemDe([&] { sem.Validar(); });
    EXPECT_TRUE(semModal.startsWith(u"Falha na validação do Modal do Manifesto: "_s)) << semModal.toStdString();

    // A good modal and a bad document: the document's message, complete by default.
    k.mdfe.Configuracoes().Geral().ExibirErroSchema = true;
    Manifesto& doc = k.manifesto();
    // No state is called XX. The modal is left good, so validation gets past it and fails on the
    // document.
    doc.MDFe().Ide.UFIni = u"XX"_s;
    doc.GerarXML();
    const QString completo = mensagemDe([&] { doc.Validar(); });
    EXPECT_TRUE(completo.startsWith(u"Falha na validação dos dados do Manifesto: 123"_s)) << completo.toStdString();
    EXPECT_EQ(completo, doc.ErroValidacaoCompleto());
    // The complete message has to name the field, which the short one does not promise.
    EXPECT_TRUE(completo.contains(u"UFIni"_s));
}

// Each case starts from a good manifest, changes it after its key was built, and compares the
// rejection codes found with those expected, in the same order.
TEST(MDFeManifestos, RegrasDeNegocioNaOrdem)
{
    Componente k;
    Manifesto& m = k.manifesto();
    m.GerarXML();
    // The unchanged manifest has no rejection, so any code found below comes from the change made
    // by its case.
    EXPECT_TRUE(m.ValidarRegrasdeNegocios()) << m.ErroRegrasdeNegocios().toStdString();

    // A case without codes must pass. mudar also gets the settings, because one case changes the
    // configured version and not only the manifest.
    struct Caso {
        const char* nome;
        std::function<void(TMDFe&, TConfiguracoesMDFe&)> mudar;
        QStringList codigos; // in the order reported
    };
    // Rule 458 shows its limits in four cases with own cargo and a kind of transporter given: no
    // vehicle owner fails, the issuer as owner fails, another owner passes, and under version 1.00
    // the rule does not apply.
    const std::vector<Caso> casos = {
        // The key keeps the code it was built with: 227 follows.
        {"codigo numerico", [](TMDFe& d, auto&) { d.Ide.cMDF = 123; }, {u"897"_s, u"227"_s}},
        {"ambiente", [](TMDFe& d, auto&) { d.Ide.tpAmb = TpcnTipoAmbiente::taProducao; }, {u"252"_s}},
        {"uf do emitente", [](TMDFe& d, auto&) { d.Emit.enderEmit.cMun = 4209102; d.Emit.enderEmit.UF = u"SC"_s; }, {u"226"_s, u"247"_s}},
        {"chave de 2011",
         [](TMDFe& d, auto&) {
        // The date alone would leave the old key in place, so the writer is run again and puts the
        // year 2011 into it. A key of 2012 passes in the next test, which places the limit of rule
        // 666.
        d.Ide.dhEmi = QDateTime(QDate(2011, 5, 2), QTime(8, 0));
        TMDFeW(d).GerarXml(); // a key built in 2011
         },
         {u"666"_s}},
        {"458 sem proprietario",
         [](TMDFe& d, auto&) {
        d.Ide.tpEmit = TTpEmitenteMDFe::teTranspCargaPropria;
        d.Ide.tpTransp = TTransportadorMDFe::ttETC;
         },
         {u"458"_s}},
                            {"458 proprietario emitente", [](TMDFe& d, auto&) {
                                 d.Ide.tpEmit = TTpEmitenteMDFe::teTranspCargaPropria;
                                 d.Ide.tpTransp = TTransportadorMDFe::ttTAC;
                                 // An owner equal to the issuer counts as no owner of its own,
                                 // hence the same code as in the case before.
                                 d.rodo.veicTracao.prop.CNPJCPF = d.Emit.CNPJCPF;
                             },
                             {u"458"_s}},
                            {"458 outro proprietario", [](TMDFe& d, auto&) {
                                 d.Ide.tpEmit = TTpEmitenteMDFe::teTranspCargaPropria;
                                 d.Ide.tpTransp = TTransportadorMDFe::ttTAC;
                                 d.rodo.veicTracao.prop.CNPJCPF = u"76676436000167"_s;
                             },
                             {}},
                            {"458 em 1.00", [](TMDFe& d, TConfiguracoesMDFe& c) {
                                 // The manifest is the same as in the first case of 458; only the
                                 // configured version differs, and the rejection goes away.
                                 c.Geral().VersaoDF = TVersaoMDFe::ve100;
                                 d.Ide.tpEmit = TTpEmitenteMDFe::teTranspCargaPropria;
                                 d.Ide.tpTransp = TTransportadorMDFe::ttETC;
                             },
                             {}},
                            };
    for (const Caso& caso : casos) {
        // A fresh component for each case, so that a changed setting or manifest does not reach
        // the next one.
        Componente c;
        Manifesto& d = c.manifesto();
        d.GerarXML(); // the key is that of the fields before the change
        caso.mudar(d.MDFe(), c.mdfe.Configuracoes());
        const bool ok = d.ValidarRegrasdeNegocios();
        const QString erros = d.ErroRegrasdeNegocios();
        EXPECT_EQ(ok, caso.codigos.isEmpty()) << caso.nome << ": " << erros.toStdString();
        QStringList achados;
        // The report has one line per rejection below a heading. Only lines with "-Rejeição"
        // count, and their first three characters are the code.
        for (const QString& linha : erros.split(u"\r\n"_s, Qt::SkipEmptyParts))
            if (linha.contains(u"-Rejeição"_s)) achados << linha.left(3);
        EXPECT_EQ(achados, caso.codigos) << caso.nome << ": " << erros.toStdString();
        if (!caso.codigos.isEmpty()) {
            EXPECT_TRUE(erros.startsWith(u"Erro(s) nas Regras de negócios do Manifesto: 123\r\n"_s)) << caso.nome;
        }
    }
    QString todos;
    // The manifest of k was not touched by the cases, so the check of the whole list must pass as
    // well.
    EXPECT_TRUE(k.mdfe.Manifestos().ValidarRegrasdeNegocios(todos)) << todos.toStdString();
}

TEST(MDFeManifestos, ChaveDeEmitentePorCPFEAnoDaChave)
{
    Componente k;
    Manifesto& m = k.manifesto();
    // Eleven digits, a CPF, where the key has fourteen places for the issuer.
    m.MDFe().Emit.CNPJCPF = u"12345678909"_s;
    m.GerarXML();
    // Positions 11 to 24 of the Id: three zeros and the eleven digits.
    EXPECT_EQ(m.MDFe().infMDFe.Id.mid(10, 14), u"00012345678909");
    // The business rules compare the issuer with the key, so they have to allow for the three
    // zeros put in front.
    EXPECT_TRUE(m.ValidarRegrasdeNegocios()) << m.ErroRegrasdeNegocios().toStdString();
    m.MDFe().Ide.dhEmi = QDateTime(QDate(2012, 1, 3), QTime(8, 0));
    m.GerarXML();
    // "MDFe" takes four characters and the state two, so the year stands at index 6: "12" for
    // 2012.
    EXPECT_EQ(m.MDFe().infMDFe.Id.mid(6, 2), u"12");
    EXPECT_TRUE(m.ValidarRegrasdeNegocios()) << m.ErroRegrasdeNegocios().toStdString();
}

// The file name comes from the key, so it exists only after GerarXML. The second half loads from a
// file and from a string, including two manifests in one text.
TEST(MDFeManifestos, ArquivosECarga)
{
    Componente k;
    Manifesto& m = k.manifesto();
    // Without a key there is no name, and the call raises instead of making up a file name.
    EXPECT_EQ(mensagemDe([&] { m.CalcularNomeArquivo(); }), u"ID Inválido. Impossível Salvar XML");
    m.GerarXML();
    // NumID is the Id without its prefix, 44 digits, and the suffix is added to it.
    EXPECT_EQ(m.CalcularNomeArquivo(), m.NumID() + u"-mdfe.xml"_s);
    EXPECT_EQ(m.NumID().size(), 44);
    ASSERT_TRUE(m.GravarXML());
    // The folder may have subfolders below the configured one, so only the start and the end of
    // the path are checked.
    EXPECT_TRUE(m.NomeArq.startsWith(k.pasta.path()));
    EXPECT_TRUE(m.NomeArq.endsWith(u"-mdfe.xml"));
    EXPECT_TRUE(QFile::exists(m.NomeArq));

    // The processed fixture: one manifest whose protocol is read too.
    TVORaMDFe c;
    const QString arq = mdfe_teste::compartilhado()
        + u"/fixtures/xml/mdfe/41190876676436000167580010000500001000437558-mdfe.xml"_s;
    ASSERT_TRUE(c.Manifestos().LoadFromFile(arq));
    ASSERT_EQ(c.Manifestos().Count(), 1);
    EXPECT_EQ(c.Manifestos().Items(0).NomeArq, arq);
    EXPECT_EQ(c.Manifestos().Items(0).NumID(), u"41190876676436000167580010000500001000437558");

    // Two manifests, the first processed: two items, each with its own text.
    const QString fx = u"<mdfeProc versao=\"3.00\" xmlns=\"http://www.portalfiscal.inf.br/mdfe\">"_s
        + textoxml::semDeclaracao(mdfe_teste::fixture())
        + u"<protMDFe versao=\"3.00\"><infProt><tpAmb>2</tpAmb><verAplic>SVRS</verAplic>"
          u"<chMDFe>41190876676436000167580010000500001000437558</chMDFe><dhRecbto>2019-08-20T10:00:00-03:00"
          u"</dhRecbto><nProt>941190000012345</nProt><digVal>abc=</digVal><cStat>100</cStat>"
          u"<xMotivo>Autorizado o uso do MDF-e</xMotivo></infProt></protMDFe></mdfeProc>"_s;
    // The manifest generated above, without declaration or protocol. Its declaration has to go
    // because the text is appended to another one.
    const QString nu = textoxml::semDeclaracao(k.mdfe.Manifestos().Items(0).XMLOriginal());
    TVORaMDFe d;
    // The two documents simply follow each other with no common root, and the load has to find
    // where each one ends.
    ASSERT_TRUE(d.Manifestos().LoadFromString(fx + nu));
    ASSERT_EQ(d.Manifestos().Count(), 2);
    EXPECT_EQ(d.Manifestos().Items(0).MDFe().procMDFe.nProt, u"941190000012345");
    // Confirmed because of the status 100 in the protocol that came with the text.
    EXPECT_TRUE(d.Manifestos().Items(0).Confirmado());
    // The item keeps its text up to the outer closing tag, so the protocol is still there if it is
    // saved again.
    EXPECT_TRUE(d.Manifestos().Items(0).XMLOriginal().contains(u"</mdfeProc>"_s));
    // The protocol of the first manifest must not spill over to the second.
    EXPECT_TRUE(d.Manifestos().Items(1).MDFe().procMDFe.nProt.isEmpty());
    EXPECT_EQ(d.Manifestos().Items(1).NumID(), m.NumID());
    // A missing file is an exception here, not a false result.
    EXPECT_THROW(d.Manifestos().LoadFromFile(u"/nao/existe.xml"_s), EVORaMDFeException);
}

TEST(MDFeManifestos, TextoIlegivelNaoDeixaManifestoPelaMetade)
{
    // A good manifest followed by one that cannot be read (its Id holds no key): the load fails
    // and the list keeps what it held before, so no half-read manifest is signed and sent with
    // the next batch.
    const QString bom = textoxml::semDeclaracao(mdfe_teste::fixture());
    const QString semChave = QString(bom).replace(u"Id=\"MDFe41190876676436000167580010000500001000437558\""_s, u"Id=\"MDFe\""_s);
    // Makes sure the replacement took place. With another Id in the fixture both texts would be
    // equal and the test would prove nothing.
    ASSERT_NE(semChave, bom);
    TVORaMDFe c;
    ASSERT_TRUE(c.Manifestos().LoadFromString(bom));
    EXPECT_EQ(mensagemDe([&] { c.Manifestos().LoadFromString(bom + semChave); }), u"Não encontrei o atributo: Id"_s);
    // One item and not two: the good manifest at the start of the failed text is dropped along
    // with the bad one.
    ASSERT_EQ(c.Manifestos().Count(), 1);
    EXPECT_EQ(c.Manifestos().Items(0).NumID(), u"41190876676436000167580010000500001000437558");
}

namespace {
// The family's own keys in iniCompleto and iniIrregular.
const QStringList kGeralMDFe {"VersaoDF=0"};
// Written as "key=value", the form in which the shared helper compares them with what the tree
// writes.
const QStringList kArquivosMDFe {"SalvarApenasMDFeProcessados=1", "EmissaoPathMDFe=1", "NormatizarMunicipios=1", "PathMDFe=/dados/mdfe", "PathEvento=/dados/eventos", "PathArquivoMunicipios=/dados/municipios.txt"};
const QStringList kIrregularMDFe {"VersaoDF=7", "PathMDFe=/dados/mdfe"};
} // namespace

// Every key of the MDF-e tree read from a file and written back as it was, its own keys where it
// writes them; a copy of the tree (Assign) writes the same, but for the settings that stay with
// their own tree.
TEST(MDFeConfiguracoes, IdaEVoltaDeTodasAsChavesECopia)
{
    QTemporaryDir dir;
    // Set before any tree is created, so the local key file used by the test lies in the temporary
    // folder.
    TConfiguracoes::DefinirArquivoChaveLocal(dir.filePath(QStringLiteral("chave.bin")));
    const auto [lida, copia] = teste::idaEVoltaECopia([] { return std::make_unique<TConfiguracoesMDFe>(); }, kGeralMDFe, kArquivosMDFe);
    // lida lists the keys that came back different after reading and writing; none may.
    EXPECT_EQ(lida, QStringList());
    // Exactly these three may differ in a copy. A setting that Assign forgets would add an entry
    // to the list and fail the test.
    EXPECT_EQ(copia, (QStringList {"DFe/VerificarValidade", "MDFe/IdentarXML", "MDFe/SepararPorAno"}));
}

// What the tree writes, from its defaults, from every key, as a copy and from a file edited by
// hand, is what it wrote while each setting had hand-written lines of its own (fiscal/core/tests/
// ini_referencia.h).
TEST(MDFeConfiguracoes, EscreveComoOsArquivosDeReferencia)
{
    // Returns the differences from the reference files, so a failure prints the lines that
    // changed.
    EXPECT_EQ(teste::diferencasDaReferencia(
                  QStringLiteral("mdfe"), [] { return std::make_unique<TConfiguracoesMDFe>(); }, kGeralMDFe, kArquivosMDFe, kIrregularMDFe),
              QStringList());
}
