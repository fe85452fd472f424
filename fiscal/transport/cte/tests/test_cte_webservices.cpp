// The CT-e web services and the component's batch operations, against the loopback CT-e stand-in
// (testsupport/simulador_cte.h), which validates every request against the official schemas (or
// the golden shape of the 3.00 messages) and verifies its signature with xmlsec1.
#include "comum.h"

#include "fiscal/core/webservices/falhas_dfe.h"
#include "fiscal/transport/cte/componente_cte.h"
#include "fiscal/transport/cte/excecao.h"
#include "fiscal/transport/cte/webservices_cte.h"
#include "testsupport/simulador_cte.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <thread>

using namespace quorel;
using namespace quorel::cte;
using namespace Qt::StringLiterals;
using quorel::teste::SimuladorCTe;

namespace {

// The CNPJ of the certificate that Ambiente loads, also visible in that file's name. The component
// refuses a document whose issuer differs from its certificate, so documento() puts this value
// into each issuer.
const QString kCNPJCert = u"06157250000116"_s;

QString esquemas()
{
    return cte_teste::compartilhado() + u"/fixtures/schemas/cte"_s;
}

// findExecutable gives an empty string for a program that is not in the PATH, so both names must
// resolve. Most tests ask this first through EXIGIR_JUIZES.
bool juizesPresentes()
{
    return !QStandardPaths::findExecutable(u"xmlsec1"_s).isEmpty()
        && !QStandardPaths::findExecutable(u"xmllint"_s).isEmpty();
}

// One test authority for the whole program (making one costs the openssl tool several runs).
teste::PkiTeste& pki()
{
    static teste::PkiTeste p;
    return p;
}

// xmllint's verdict on a file against a CT-e schema; empty when valid.
QString xmllint(const QString& arquivo, const QString& esquema)
{
    // xmllint writes its complaints to stderr. Merging the channels puts them into the returned
    // text, so a failed comparison with the empty string prints the schema errors. The --nonet
    // option keeps the schemas from being fetched over the network.
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(u"xmllint"_s, {u"--noout"_s, u"--nonet"_s, u"--schema"_s, esquemas() + u'/' + esquema, arquivo});
    p.waitForFinished(60000);
    return p.exitCode() == 0 ? QString() : QString::fromUtf8(p.readAll());
}

// Verifies the signature in a file; an empty result means xmlsec1 accepted it. idElemento names
// the signed element (infCte, infEvento or infInut): without --id-attr xmlsec1 does not know that
// Id is an identifier and cannot resolve the signature's reference. With --insecure the
// certificate chain is not judged, only the signature itself.
QString xmlsec(const QString& arquivo, const QString& idElemento)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(u"xmlsec1"_s, {u"--verify"_s, u"--insecure"_s, u"--id-attr:Id"_s, idElemento, arquivo});
    p.waitForFinished(60000);
    return p.exitCode() == 0 ? QString() : QString::fromUtf8(p.readAll());
}

// A CT-e component in a folder of its own, pointed at the stand-in, homologation in RS.
struct Ambiente {
    explicit Ambiente(TModeloCTe modelo = TModeloCTe::moCTe, TVersaoCTe versao = TVersaoCTe::ve400)
        : sim(pki(), esquemas())
    {
        TConfiguracoesCTe& c = cte.Configuracoes();
        c.Geral().SetModeloDF(modelo);
        c.Geral().SetVersaoDF(versao);
        c.Geral().setSSLLib(libOpenSSL);
        c.Geral().Salvar = true;
        c.WebServices().setUF(u"RS"_s);
        c.WebServices().Ambiente = TpcnTipoAmbiente::taHomologacao;
        c.WebServices().setTimeOut(20000);
        c.WebServices().AguardarConsultaRet = 0;
        c.WebServices().Salvar = true;
        c.Arquivos().setPathSchemas(esquemas());
        c.Arquivos().setPathSalvar(pasta.filePath(u"Trocas"_s));
        c.Arquivos().Salvar = true;
        c.Arquivos().PathCTe = pasta.filePath(u"CTe"_s);
        c.Arquivos().PathEvento = pasta.filePath(u"Evento"_s);
        c.Arquivos().PathInu = pasta.filePath(u"Inu"_s);
        c.Certificados().setArquivoPFX(cte_teste::compartilhado()
                                       + u"/fixtures/certs/cert_cnpj_06157250000116_senha_minhasenha.pfx"_s);
        c.Certificados().setSenha("minhasenha");
        cte.SSL().ArquivoCertificadosCA = pki().caPem();
        // The program's own service table with every host replaced by the stand-in.
        TWebServicesConf& ws = c.WebServices();
        ws.Params.clear();
        ws.LerParams();
        // Matches from the equals sign to the first slash after the host. The key on the left and
        // the path on the right survive, so each service still answers at its own path. The
        // replacement puts the equals sign and the slash back.
        static const QRegularExpression host(u"=https://[^/\\s]+/"_s);
        for (QString& linha : ws.Params)
            linha.replace(host, u"="_s + sim.base() + u'/');
        cte.LerParamsIni(false);
    }

    // Adds a filled document and returns a reference to the item inside the component's list. The
    // reference dies with Conhecimentos().Clear() or with a consult by key, so tests copy the key
    // and the protocol before either of them.
    Conhecimento& documento(int numero, int modelo = 57, double versao = 4)
    {
        Conhecimento& d = cte.Conhecimentos().Add();
        cte_teste::preencher(d.CTe(), modelo, versao);
        d.CTe().Emit.CNPJ = kCNPJCert;
        d.CTe().ide.nCT = numero;
        // Must equal the environment configured in the constructor; a document with the other
        // value is refused before it is sent, as the case "ambiente diferente" shows.
        d.CTe().ide.tpAmb = TpcnTipoAmbiente::taHomologacao;
        d.CTe().ide.cCT = 40718293;
        // State 43 is RS, the configured UF, and the issuer's municipality 4314902 starts with the
        // same 43. The access key starts with this code too.
        d.CTe().ide.cUF = 43;
        d.CTe().Emit.enderEmit.cMun = 4314902;
        return d;
    }

    // Lists the files under a subfolder of the temporary folder at any depth. The iterator
    // promises no order, hence the sort. A folder that was never created gives an empty list, so
    // "nothing was saved" can be tested directly.
    QStringList arquivos(const QString& sub, const QString& filtro = u"*"_s) const
    {
        QStringList r;
        QDirIterator it(pasta.filePath(sub), {filtro}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            r << it.next();
        r.sort();
        return r;
    }

    QTemporaryDir pasta;
    SimuladorCTe sim;
    TVORaCTe cte;
};

// A macro and not a function, because GTEST_SKIP returns from the function it stands in. Inside a
// helper it would leave only the helper, and the test body would go on without its tools.
#define EXIGIR_JUIZES() \
    if (!juizesPresentes()) GTEST_SKIP() << "xmlsec1 e xmllint são os juízes destes testes"

} // namespace

// ---- Synchronous send ----------------------------------------------------------------------------

TEST(CTeWebServices, EnvioSincronoAutorizaGravaOProcessadoEOJuizAceita)
{
    EXIGIR_JUIZES();
    Ambiente a;
    Conhecimento& d = a.documento(11);
    // Accented text: the payload must be compressed from the UTF-8 bytes the XML declares.
    a.cte.Configuracoes().Geral().RetirarAcentos = false;
    d.CTe().ide.natOp = u"Prestação de serviço de transporte à São João"_s;
    // The arguments are the lot number, whether to print, and whether to send synchronously.
    // Enviar also signs, which is why the test never calls Assinar itself.
    ASSERT_TRUE(a.cte.Enviar(1, false, true));

    EXPECT_TRUE(a.sim.errosDeValidacao().isEmpty()) << a.sim.errosDeValidacao().join(u'\n').toStdString();
    ASSERT_EQ(a.sim.contar(u"CteRecepcaoSinc"_s), 1);
    EXPECT_EQ(a.sim.contar(u"CteRetRecepcao"_s), 0); // answered at once: no receipt query
    const SimuladorCTe::Troca t = a.sim.trocas().at(0);
    EXPECT_TRUE(t.dados.contains(u"Prestação de serviço de transporte à São João"_s));
    // The text has no namespace prefix in it, so it would find an opening or closing Header tag
    // under any prefix.
    EXPECT_FALSE(t.envelope.contains(u"Header>"_s)); // no SOAP header for the synchronous CT-e
    EXPECT_TRUE(t.soapAction.endsWith(u"/wsdl/CteRecepcaoSinc/cteRecepcaoSinc"_s)) << t.soapAction.toStdString();
    EXPECT_TRUE(t.envelope.contains(u"<cteDadosMsg xmlns=\"http://www.portalfiscal.inf.br/cte/wsdl/CteRecepcaoSinc\">"_s));

    const TCTeRecepcao& env = a.cte.WebServices().Enviar;
    // The message as it was before compression starts right at the CTe element, with no XML
    // declaration in front.
    EXPECT_TRUE(env.MsgUnZip.startsWith(u"<CTe xmlns="_s));
    EXPECT_EQ(env.cStat, 100);
    EXPECT_TRUE(d.Confirmado());
    EXPECT_EQ(d.CTe().procCTe.nProt, a.sim.autorizados().value(d.NumID()));
    // Needed beside the comparison above: value() gives an empty string for an unknown key, so two
    // missing protocols would compare equal.
    EXPECT_FALSE(d.CTe().procCTe.nProt.isEmpty());
    EXPECT_TRUE(d.XMLOriginal().contains(u"<cteProc"_s));

    // The processed document on disk: valid under its schema, the signature still good.
    const QStringList gravados = a.arquivos(u"CTe"_s, u"*-cte.xml"_s);
    ASSERT_EQ(gravados.size(), 1);
    // Both helpers return an empty string on success, and comparing with QString() makes the
    // tool's own output appear in the failure message.
    EXPECT_EQ(xmllint(gravados[0], u"procCTe_v4.00.xsd"_s), QString());
    EXPECT_EQ(xmlsec(gravados[0], u"infCte"_s), QString());
    // The exchange files: request and answer, as the envelopes.
    EXPECT_FALSE(a.arquivos(u"Trocas"_s, u"*-env-lot.xml"_s).isEmpty());
    EXPECT_FALSE(a.arquivos(u"Trocas"_s, u"*-pro-lot-soap.xml"_s).isEmpty());
}

TEST(CTeWebServices, RejeicaoNuncaViraSucessoMesmoComOLogMarcandoTratado)
{
    EXIGIR_JUIZES();
    Ambiente a;
    Conhecimento& d = a.documento(12);
    QStringList log;
    // The handler marks each message as handled. The test holds the rule that this silences only
    // the log: the rejection must still reach the caller as an exception.
    a.cte.OnGerarLog = [&log](const QString& m, bool& tratado) {
        log << m;
        tratado = true;
    };
    a.sim.rejeitar(u"CteRecepcaoSinc"_s, 204, u"Rejeição: Duplicidade de CT-e"_s);
    try {
        a.cte.Enviar(1, false, true);
        // FAIL returns from the test at once. Reaching it means Enviar came back without throwing,
        // whatever value it returned.
        FAIL() << "a rejeição foi aceita como envio";
    } catch (const ERejeicaoDFe& r) {
        EXPECT_EQ(r.cStat(), 204);
        EXPECT_EQ(r.xMotivo(), u"Rejeição: Duplicidade de CT-e"_s);
    }
    EXPECT_FALSE(d.Confirmado());
    // The log gets the text with an "ERRO: " prefix, while the exception carries the authority's
    // reason without it.
    EXPECT_TRUE(log.join(u'\n').contains(u"ERRO: Rejeição: Duplicidade de CT-e"_s));
    EXPECT_TRUE(a.sim.autorizados().isEmpty());
}

// Every fault of the exchange is a typed failure with no decision about the document.
TEST(CTeWebServices, FalhasDaTrocaSaoTipadas)
{
    EXIGIR_JUIZES();
    struct Caso {
        SimuladorCTe::Falha falha;
        TTipoFalhaDFe tipo;
        bool podeTerSidoRecebido;
    };
    // The last column separates two situations. A time-out, a cut connection or an unreadable
    // answer leaves it open whether the service took the document, so the flag is true. An HTTP
    // error, a SOAP fault or the 656 refusal is a definite answer that it did not, so the flag is
    // false.
    const Caso casos[] = {
        {SimuladorCTe::Falha::Atraso, TTipoFalhaDFe::TempoEsgotado, true},
        // Closed after reading the request: the service may have processed it.
        {SimuladorCTe::Falha::SemResposta, TTipoFalhaDFe::ConexaoInterrompida, true},
        {SimuladorCTe::Falha::ErroHttp, TTipoFalhaDFe::ErroHttp, false},
        {SimuladorCTe::Falha::SoapFault, TTipoFalhaDFe::SoapFault, false},
        {SimuladorCTe::Falha::ConsumoIndevido, TTipoFalhaDFe::ConsumoIndevido, false},
        {SimuladorCTe::Falha::NaoXml, TTipoFalhaDFe::RespostaInvalida, true},
        {SimuladorCTe::Falha::Doctype, TTipoFalhaDFe::RespostaInvalida, true},
        {SimuladorCTe::Falha::OutroServico, TTipoFalhaDFe::RespostaInvalida, true},
    };
    // One component and one document serve all the cases on purpose: whatever a failed exchange
    // left behind would spoil the next turn or the successful send after the loop.
    Ambiente a;
    a.documento(13);
    for (const Caso& c : casos) {
        SCOPED_TRACE(static_cast<int>(c.falha));
        // Only the held answer needs a wait shorter than its delay; every other fault is answered
        // at once, and a busy machine must not turn it into a time-out.
        a.cte.Configuracoes().WebServices().setTimeOut(c.falha == SimuladorCTe::Falha::Atraso ? 1500 : 60000);
        // The answer is held for 4000 ms. In the Atraso case the component waits only 1500 ms, so
        // it gives up first; in the others the 60000 ms limit is far away.
        a.sim.injetar(c.falha, u"CteRecepcaoSinc"_s, 1, 4000);
        try {
            // The document is still unconfirmed after each failure, so the same item can be sent
            // again on the next turn without being reloaded.
            a.cte.Enviar(1, false, true);
            ADD_FAILURE() << "a falha não foi levantada";
        } catch (const EFalhaServicoDFe& f) {
            EXPECT_EQ(f.Tipo(), c.tipo) << f.mensagem().toStdString();
            EXPECT_EQ(f.PodeTerSidoRecebido(), c.podeTerSidoRecebido);
            EXPECT_TRUE(f.PermiteContingencia());
            if (c.tipo == TTipoFalhaDFe::ConsumoIndevido) {
                EXPECT_EQ(f.cStat(), 656);
            }
        }
        EXPECT_FALSE(a.cte.Conhecimentos().Items(0).Confirmado());
        // The status must return to idle on the exception path too, not just after a completed
        // send.
        EXPECT_EQ(a.cte.Status(), TStatusVORaCTe::stCTeIdle);
    }
    // After all that the same document still goes through.
    ASSERT_TRUE(a.cte.Enviar(1, false, true));
    EXPECT_TRUE(a.cte.Conhecimentos().Items(0).Confirmado());
}

TEST(CTeWebServices, AbandonarDeOutraLinhaEncerraATroca)
{
    EXIGIR_JUIZES();
    Ambiente a;
    a.documento(14);
    // The 15000 ms hold is shorter than the component's 20000 ms time-out. If Abandonar had no
    // effect, the answer would arrive and the send would not end in the expected failure, so a
    // time-out cannot be mistaken for an abandoned exchange.
    a.sim.injetar(SimuladorCTe::Falha::Atraso, u"CteRecepcaoSinc"_s, 1, 15000);
    // The thread uses the component by reference while the main thread is blocked in Enviar, so it
    // has to be joined before the component goes out of scope.
    std::thread abandono([&a] {
        // Waits for the request to reach the stand-in, then gives up on it.
        while (a.sim.servidor().requisicoes().isEmpty())
            std::this_thread::yield();
        a.cte.Abandonar();
    });
    try {
        a.cte.Enviar(1, false, true);
        // ADD_FAILURE and not FAIL: FAIL would return here with the thread still joinable, and
        // destroying a joinable std::thread terminates the program.
        ADD_FAILURE() << "a troca não foi abandonada";
    } catch (const EFalhaServicoDFe& f) {
        EXPECT_EQ(f.Tipo(), TTipoFalhaDFe::Abandonado);
        // Unlike the faults in FalhasDaTrocaSaoTipadas, giving up by choice is no ground for
        // switching to contingency.
        EXPECT_FALSE(f.PermiteContingencia());
    }
    abandono.join();
    EXPECT_FALSE(a.cte.Abandonado()); // the next operation starts clean
}

// ---- Bad input: the messages, and nothing sent ------------------------------------------------------

TEST(CTeWebServices, EntradasRecusadasAntesDeEnviar)
{
    // Each case is a setup, an action and the exact text the action must fail with. Setup and
    // action are kept apart so that only the action runs under mensagemDe; an exception during the
    // setup would fail the test instead of being compared.
    struct Caso {
        const char* nome;
        std::function<void(Ambiente&)> preparar;
        std::function<void(Ambiente&)> agir;
        QString mensagem;
    };
    const Caso casos[] = {
        {"nenhum documento", [](Ambiente&) {}, [](Ambiente& a) { a.cte.Enviar(1, false, false); },
         u"ERRO: Nenhum CT-e adicionado ao Lote"_s},
        {"51 no lote",
         [](Ambiente& a) {
        // One document above the limit of 50 for a lot. The synchronous limit is 1, so the next
        // case needs just two documents.
        for (int i = 0; i < 51; ++i)
            a.documento(100 + i);
         },
         [](Ambiente& a) { a.cte.Enviar(1, false, false); },
         u"ERRO: Conjunto de CT-e transmitidos (máximo de 50 CT-e) excedido. Quantidade atual: 51"_s},
        {"2 síncronos",
         [](Ambiente& a) {
        a.documento(1);
        a.documento(2);
         },
         [](Ambiente& a) { a.cte.Enviar(1, false, true); },
         u"ERRO: Conjunto de CT-e transmitidos (máximo de 1 CT-e) excedido. Quantidade atual: 2"_s},
               {"ambiente diferente", [](Ambiente& a) { a.documento(3).CTe().ide.tpAmb = TpcnTipoAmbiente::taProducao; }, [](Ambiente& a) {
              // Signs first and then calls the service layer directly, without Enviar. The
              // expected text therefore has no "ERRO: " prefix.
              a.cte.Conhecimentos().Assinar();
              // The key "4326" has 4 characters where a full key has 44. "curta demais" has 12
              // characters, below the minimum of 15, while three blanks count as no justification
              // and get the other message. The CNPJ is reported without its punctuation; it fails
              // on its check digits, since 111111110001 calls for 9 as the first of them and has
              // 1.
              a.cte.WebServices().Envia(1, true); }, u"Ambiente do XML (tpAmb) é diferente do configurado no Componente (Configuracoes.WebServices.Ambiente)"_s}, {"chave curta", [](Ambiente&) {}, [](Ambiente& a) { a.cte.Consultar(u"4326"_s); }, u"Chave \"4326\" inválida."_s}, {"consulta sem nada", [](Ambiente&) {}, [](Ambiente& a) { a.cte.Consultar(); }, u"ERRO: Nenhum CT-e ou Chave Informada!"_s}, {"justificativa curta", [](Ambiente&) {}, [](Ambiente& a) { a.cte.Inutilizar(kCNPJCert, u"curta demais"_s, 26, 1, 10, 12); }, u"A Justificativa para Inutilização de numeração do Conhecimento Eletronico deve ter no minimo 15 caracteres"_s}, {"justificativa vazia", [](Ambiente&) {}, [](Ambiente& a) { a.cte.Inutilizar(kCNPJCert, u"   "_s, 26, 1, 10, 12); }, u"Informar uma Justificativa para Inutilização de numeração do Conhecimento Eletronico"_s}, {"CNPJ inválido", [](Ambiente&) {}, [](Ambiente& a) { a.cte.Inutilizar(u"11.111.111/0001-11"_s, u"Numeração pulada por falha"_s, 26, 1, 10, 12); }, u"CNPJ: 11111111000111, inválido."_s}, {"cancelamento sem documento", [](Ambiente&) {}, [](Ambiente& a) { a.cte.Cancelamento(u"Justificativa bastante"_s); }, u"ERRO: Nenhum CT-e Informado!"_s}, {"evento sem evento", [](Ambiente&) {}, [](Ambiente& a) { a.cte.EnviarEvento(1); }, u"ERRO: Nenhum Evento adicionado ao Lote"_s}, {"21 eventos", [](Ambiente& a) {
              // One event above the limit of 20. The events stay empty because the count is
              // refused before their content matters.
              for (int i = 0; i < 21; ++i) a.cte.EventoCTe().Evento.New(); }, [](Ambiente& a) { a.cte.EnviarEvento(1); }, u"ERRO: Conjunto de Eventos transmitidos (máximo de 20) excedido. Quantidade atual: 21"_s}, {"evento de chave não carregada", [](Ambiente& a) {
              a.documento(4);
              TInfEvento& e = a.cte.EventoCTe().Evento.New().InfEvento;
              // Characters 26 to 34 of the key are the document number, here 000000005, while the
              // loaded document has number 4. The key is well formed but belongs to no loaded
              // document.
              e.chCTe = u"43261206157250000116570010000000051407182930"_s;
              e.tpEvento = TpcnTpEvento::teCancelamento; }, [](Ambiente& a) { a.cte.EnviarEvento(1); }, u"Não existe CTe com a chave [43261206157250000116570010000000051407182930] carregado"_s}, {"DACTE ausente", [](Ambiente&) {}, [](Ambiente& a) { a.cte.ImprimirEvento(); }, u"Componente DACTE não associado."_s}, {"certificado de outro CNPJ", [](Ambiente& a) { a.documento(5).CTe().Emit.CNPJ = u"78408960000182"_s; }, [](Ambiente& a) { a.cte.Enviar(1, false, true); }, u"O CNPJ do Documento é diferente do CNPJ do Certificado Digital"_s}, {"certificado vencido", [](Ambiente& a) {
              a.cte.Configuracoes().Certificados().setArquivoPFX(cte_teste::compartilhado()
                                                                 + u"/fixtures/certs/expired_certificate.pfx"_s);
              a.cte.Configuracoes().Certificados().setSenha("associacao");
              // The issuer changes together with the certificate, so that the refusal is about the
              // expiry date and not about the two CNPJs being different.
              a.documento(6).CTe().Emit.CNPJ = u"99999090910270"_s; }, [](Ambiente& a) { a.cte.Enviar(1, false, true); }, u"Data de Validade do Certificado já expirou: 02/10/2010"_s}, {"texto sem infCte", [](Ambiente&) {}, [](Ambiente& a) {
              // There is no infCte and so no Id for a signature to refer to; the text loads
              // without complaint and the failure comes at Enviar.
              a.cte.Conhecimentos().LoadFromString(u"<CTe xmlns=\"http://www.portalfiscal.inf.br/cte\"></CTe>"_s);
              a.cte.Enviar(1, false, true); }, u"Não encontrei o atributo: Id"_s},
               };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A new environment for each case, since the setups leave documents, events and
        // certificates behind that would change the next message.
        Ambiente a;
        c.preparar(a);
        const QString msg = cte_teste::mensagemDe([&] { c.agir(a); });
        EXPECT_EQ(msg, c.mensagem);
        EXPECT_TRUE(a.sim.trocas().isEmpty());
        // Refused before signing: nothing got a signature.
        const bool antesDeAssinar = c.mensagem.startsWith(u"ERRO: Conjunto"_s) || c.mensagem.contains(u"Certificado"_s);
        // The flag sits in the loop condition, so the check runs only for the lot limits and the
        // two certificate cases. Others, such as "ambiente diferente", sign on purpose before they
        // are refused.
        for (int i = 0; i < a.cte.Conhecimentos().Count() && antesDeAssinar; ++i)
            EXPECT_FALSE(a.cte.Conhecimentos().Items(i).XMLOriginal().contains(u"<Signature"_s));
    }
}

TEST(CTeWebServices, MensagemAcimaDe512000CaracteresNaoSaiExatamenteOLimiteSai)
{
    EXIGIR_JUIZES();
    Ambiente a(TModeloCTe::moCTeOS);
    a.cte.Configuracoes().Geral().SetModeloDF(TModeloCTe::moCTeOS);
    Conhecimento& d = a.documento(15, 67);
    d.CTe().ide.modelo = 67;
    d.Assinar();
    // The limit applies to the CTeOS element alone, so the XML declaration in front of it is cut
    // off before measuring.
    const QString elemento = d.XMLAssinado().mid(d.XMLAssinado().indexOf(u"<CTeOS"_s));
    // Padding inside the signed text would break the signature: the stand-in's judgement of the
    // request is not what this test looks at, only whether the message left.
    const qsizetype falta = kTamanhoMaximoDadosCTe - elemento.size();
    ASSERT_GT(falta, 0);
    // The comment marks take 4 + 3 = 7 characters, so 7 + (falta - 7) = falta and the message
    // lands exactly on the limit.
    const QString folga = u"<!--"_s + QString(falta - 7, u'x') + u"-->"_s;
    d.setXMLAssinado(d.XMLAssinado().replace(u"</CTeOS>"_s, folga + u"</CTeOS>"_s));
    // Any other failure is accepted here, because the padding may upset the signature. Only the
    // size refusal would mean that the message did not leave.
    EXPECT_FALSE(cte_teste::mensagemDe([&] { a.cte.WebServices().EnviaOS(1); }).startsWith(u"Tamanho"_s));
    EXPECT_EQ(a.sim.contar(u"CteRecepcaoOS"_s), 1);
    EXPECT_EQ(a.cte.WebServices().Enviar.DadosMsg().size(), kTamanhoMaximoDadosCTe);

    // One blank more puts the message a single character over the limit. The text still says 500
    // Kbytes, as one character does not show in whole units of 1024.
    d.setXMLAssinado(d.XMLAssinado().replace(folga, folga + u' '));
    EXPECT_EQ(cte_teste::mensagemDe([&] { a.cte.WebServices().EnviaOS(1); }),
              u"Tamanho do XML de Dados superior a 500 Kbytes. Tamanho atual: 500 Kbytes"_s);
    // The count is still 1 from the first call: the oversized message was refused before anything
    // was sent.
    EXPECT_EQ(a.sim.contar(u"CteRecepcaoOS"_s), 1);
}

// ---- Consult -------------------------------------------------------------------------------------

TEST(CTeWebServices, ConsultaPorChaveDescartaOsCarregadosETrazOProtocolo)
{
    EXIGIR_JUIZES();
    Ambiente a;
    Conhecimento& d = a.documento(16);
    ASSERT_TRUE(a.cte.Enviar(1, false, true));
    // Copied now, because consulting by key empties the list and takes the document behind d with
    // it.
    const QString chave = d.NumID();
    const QString nProt = a.sim.autorizados().value(chave);

    Conhecimento& outro = a.documento(17);
    outro.GerarXML();
    const QString desconhecida = outro.NumID();
    EXPECT_TRUE(a.cte.Consultar(chave));
    EXPECT_EQ(a.cte.Conhecimentos().Count(), 0);
    const TCTeConsulta& c = a.cte.WebServices().Consulta;
    EXPECT_EQ(c.cStat, 100);
    EXPECT_EQ(c.Protocolo, nProt);
    EXPECT_EQ(c.Msg(), u"Autorizado o uso do CT-e"_s);
    EXPECT_TRUE(a.sim.errosDeValidacao().isEmpty()) << a.sim.errosDeValidacao().join(u'\n').toStdString();
    // The consult goes to the key's state in the SOAP header.
    EXPECT_TRUE(a.sim.trocas().last().envelope.contains(u"<cUF>43</cUF>"_s));

    // An unknown key: the answer is read, nothing raised, the outcome in the service.
    EXPECT_TRUE(a.cte.Consultar(desconhecida));
    EXPECT_EQ(a.cte.WebServices().Consulta.cStat, 217);
}

TEST(CTeWebServices, ConsultaDoCarregadoAtualizaOProtocoloEReescreveOProcessado)
{
    EXIGIR_JUIZES();
    Ambiente a;
    Conhecimento& d = a.documento(18);
    ASSERT_TRUE(a.cte.Enviar(1, false, true));
    const QString nProt = d.CTe().procCTe.nProt;
    // The document reloaded as it was sent, signed and without its protocol.
    const QString assinado = a.sim.trocas().at(0).dados;
    a.cte.Conhecimentos().Clear();
    ASSERT_TRUE(a.cte.Conhecimentos().LoadFromString(assinado));
    // A new reference is needed: Clear destroyed the item that d referred to.
    Conhecimento& r = a.cte.Conhecimentos().Items(0);
    EXPECT_TRUE(r.CTe().procCTe.nProt.isEmpty());
    // Without a key the consult goes through the loaded documents and keeps them, unlike the
    // consult by key, which discards them.
    EXPECT_TRUE(a.cte.Consultar());
    EXPECT_EQ(r.CTe().procCTe.nProt, nProt);
    EXPECT_EQ(r.CTe().procCTe.cStat, 100);
    EXPECT_TRUE(r.XMLOriginal().contains(u"<cteProc"_s));
}

// ---- Events and cancellation ------------------------------------------------------------------------

TEST(CTeWebServices, CancelamentoRegistraOEventoComProtocoloConsultadoEGravaOProcessado)
{
    EXIGIR_JUIZES();
    Ambiente a;
    Conhecimento& d = a.documento(20);
    ASSERT_TRUE(a.cte.Enviar(1, false, true));
    const QString chave = d.NumID();
    // The loaded document has lost its protocol: the cancellation consults it first.
    d.CTe().procCTe.nProt.clear();
    ASSERT_TRUE(a.cte.Cancelamento(u"Serviço não foi prestado ao tomador"_s, 7));

    EXPECT_TRUE(a.sim.errosDeValidacao().isEmpty()) << a.sim.errosDeValidacao().join(u'\n').toStdString();
    EXPECT_TRUE(a.sim.cancelados().contains(chave));
    // Exactly one consult, the one that recovers the cleared protocol. A document that still had
    // its protocol would not need it.
    EXPECT_EQ(a.sim.contar(u"CteConsulta"_s), 1);
    // The test adds no event itself; Cancelamento builds it from the loaded document and leaves it
    // in the batch, together with the authority's answer.
    const TInfEventoCollectionItem& ev = a.cte.EventoCTe().Evento[0];
    EXPECT_EQ(ev.InfEvento.nSeqEvento, 1); // sequence 0 goes out as 1
    EXPECT_EQ(ev.RetInfEvento.cStat, 135);
    EXPECT_FALSE(ev.RetInfEvento.nProt.isEmpty());
    ASSERT_FALSE(ev.RetInfEvento.NomeArquivo.isEmpty());
    EXPECT_EQ(xmllint(ev.RetInfEvento.NomeArquivo, u"procEventoCTe_v4.00.xsd"_s), QString());
    EXPECT_EQ(xmlsec(ev.RetInfEvento.NomeArquivo, u"infEvento"_s), QString());
    // Events go to the state's service with the key's state in the header; prefix soap12 for RS.
    const SimuladorCTe::Troca t = a.sim.trocas().last();
    EXPECT_EQ(t.servico, u"CteRecepcaoEvento"_s);
    EXPECT_TRUE(t.envelope.startsWith(u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><soap12:Envelope"_s));

    // The consult now reports the cancellation with the event's protocol.
    EXPECT_TRUE(a.cte.Consultar(chave));
    EXPECT_EQ(a.cte.WebServices().Consulta.cStat, 101);
    EXPECT_EQ(a.cte.WebServices().Consulta.Protocolo, ev.RetInfEvento.nProt);
    // With nothing loaded and ExtrairEventos, each event of the answer is stored on its own.
    EXPECT_TRUE(a.cte.Consultar(chave, true));
    const QStringList eventos = a.cte.WebServices().Consulta.ArquivosEventos;
    ASSERT_EQ(eventos.size(), 1);
    // The name is built from the event code and the document's key, so the stored event can be
    // traced to its document without being opened.
    EXPECT_TRUE(QFileInfo(eventos[0]).fileName().startsWith(u"110111"_s + chave + u"00-procEventoCTe.xml"_s)) << eventos[0].toStdString();
    EXPECT_EQ(xmllint(eventos[0], u"procEventoCTe_v4.00.xsd"_s), QString());
    EXPECT_TRUE(a.sim.errosDeValidacao().isEmpty()) << a.sim.errosDeValidacao().join(u'\n').toStdString();
}

TEST(CTeWebServices, LoteDeEventosVaiUmPorMensagemEmOrdem)
{
    EXIGIR_JUIZES();
    Ambiente a;
    QStringList chaves, protocolos;
    for (int n : {21, 22}) {
        Conhecimento& d = a.documento(n);
        ASSERT_TRUE(a.cte.Enviar(1, false, true));
        chaves << d.NumID();
        protocolos << d.CTe().procCTe.nProt;
        // Synchronous sending takes one document at a time. Without this, the second turn would
        // find two in the list and be refused.
        a.cte.Conhecimentos().Clear();
    }
    for (int i = 0; i < 2; ++i) {
        TInfEvento& e = a.cte.EventoCTe().Evento.New().InfEvento;
        // Nothing is loaded at this point, so the component has no document from which to complete
        // the event: key, CNPJ and protocol are all given by hand. A key is checked against the
        // loaded documents only when there are some.
        e.chCTe = chaves[i];
        e.CNPJ = kCNPJCert;
        // A minute in the past, so that the event's time cannot lie ahead of the moment it is
        // judged.
        e.dhEvento = QDateTime::currentDateTime().addSecs(-60);
        e.tpEvento = TpcnTpEvento::teCancelamento;
        e.detEvento.nProt = protocolos[i];
        e.detEvento.xJust = u"Cancelamento por erro de digitação"_s;
    }
    ASSERT_TRUE(a.cte.EnviarEvento(9));
    EXPECT_EQ(a.sim.contar(u"CteRecepcaoEvento"_s), 2);
    // Both sides are ordered lists, so this proves the order of sending as well as the content.
    EXPECT_EQ(a.sim.cancelados(), chaves);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(a.cte.EventoCTe().Evento[i].RetInfEvento.cStat, 135);
        EXPECT_TRUE(QFile::exists(a.cte.EventoCTe().Evento[i].RetInfEvento.NomeArquivo));
    }
    EXPECT_TRUE(a.sim.errosDeValidacao().isEmpty()) << a.sim.errosDeValidacao().join(u'\n').toStdString();
}

TEST(CTeWebServices, EventoRecusadoLevantaMesmoComLogTratadoENadaGrava)
{
    EXIGIR_JUIZES();
    Ambiente a;
    Conhecimento& d = a.documento(23);
    ASSERT_TRUE(a.cte.Enviar(1, false, true));
    a.cte.OnGerarLog = [](const QString&, bool& tratado) { tratado = true; };
    // chCTe and CNPJ are left out on purpose; EnviarEvento has to complete the event from the
    // single loaded document. The reference stays valid after the failure, which lets the test
    // read the key below.
    TInfEvento& e = a.cte.EventoCTe().Evento.New().InfEvento;
    e.dhEvento = QDateTime::currentDateTime().addSecs(-60);
    e.tpEvento = TpcnTpEvento::teCancelamento;
    e.detEvento.nProt = u"143269999999999"_s; // not the document's: the authority refuses
    e.detEvento.xJust = u"Cancelamento por erro de digitação"_s;
    try {
        a.cte.EnviarEvento(1);
        FAIL() << "o evento recusado passou por registrado";
    } catch (const ERejeicaoDFe& r) {
        EXPECT_EQ(r.cStat(), 222);
    }
    EXPECT_EQ(e.chCTe, d.NumID()); // the key came from the loaded document
    // A refused event must leave no processed file, since such a file would pass for proof of
    // registration.
    EXPECT_TRUE(a.arquivos(u"Evento"_s, u"*-procEventoCTe.xml"_s).isEmpty());
    EXPECT_TRUE(a.sim.cancelados().isEmpty());
}

TEST(CTeWebServices, CancelamentoSemMotivoNaRespostaMostraAFalhaDoServico)
{
    EXIGIR_JUIZES();
    Ambiente a;
    a.documento(24);
    ASSERT_TRUE(a.cte.Enviar(1, false, true));
    // Armed after the send and only for the event service, so the document is authorised normally
    // and the cancellation alone fails.
    a.sim.injetar(SimuladorCTe::Falha::ErroHttp, u"CteRecepcaoEvento"_s);
    try {
        a.cte.Cancelamento(u"Serviço não foi prestado ao tomador"_s);
        FAIL() << "a falha sumiu";
    } catch (const EFalhaServicoDFe& f) {
        EXPECT_EQ(f.Tipo(), TTipoFalhaDFe::ErroHttp);
        EXPECT_TRUE(f.mensagem().contains(u"HTTP 500"_s)) << f.mensagem().toStdString();
    }
}

// ---- Batch with receipt (layout 3.00) ------------------------------------------------------------------

TEST(CTeWebServices, LoteComReciboConsultaAteProcessarEAnexaCadaProtocolo)
{
    EXIGIR_JUIZES();
    Ambiente a(TModeloCTe::moCTe, TVersaoCTe::ve300);
    a.cte.Configuracoes().WebServices().setTentativas(5);
    for (int n : {31, 32, 33})
        a.documento(n, 57, 3);
    a.cte.Conhecimentos().Assinar();
    const QString segunda = a.cte.Conhecimentos().Items(1).NumID();
    // Two answers say "still processing" and the third brings the result, hence the 3 queries
    // expected below. This stays within the 5 attempts configured above.
    a.sim.emProcessamento(2);
    // The "protocolo:" prefix with a key refuses a single document inside the lot, while the lot
    // itself is accepted. Envia therefore still returns true, and the refusal shows in the
    // document and in Retorno.Msg().
    a.sim.rejeitar(u"protocolo:"_s + segunda, 204, u"Rejeição: Duplicidade de CT-e"_s);
    ASSERT_TRUE(a.cte.WebServices().Envia(u"77"_s, false));

    EXPECT_TRUE(a.sim.errosDeValidacao().isEmpty()) << a.sim.errosDeValidacao().join(u'\n').toStdString();
    EXPECT_EQ(a.sim.contar(u"CteRecepcao"_s), 1);
    EXPECT_EQ(a.sim.contar(u"CteRetRecepcao"_s), 3);
    EXPECT_EQ(a.cte.WebServices().Retorno.Consultas, 3);
    const QString lote = a.sim.trocas().at(0).dados;
    EXPECT_EQ(lote.count(u"<CTe xmlns"_s), 3);
    EXPECT_TRUE(lote.indexOf(a.cte.Conhecimentos().Items(0).NumID()) < lote.indexOf(segunda));
    TConhecimentos& docs = a.cte.Conhecimentos();
    EXPECT_TRUE(docs.Items(0).Confirmado());
    EXPECT_FALSE(docs.Items(1).Confirmado());
    EXPECT_TRUE(docs.Items(2).Confirmado());
    EXPECT_EQ(docs.Items(0).CTe().procCTe.nProt, a.sim.autorizados().value(docs.Items(0).NumID()));
    EXPECT_TRUE(docs.Items(0).XMLOriginal().contains(u"<cteProc"_s));
    EXPECT_FALSE(docs.Items(1).XMLOriginal().contains(u"<cteProc"_s));
    // One line for each unconfirmed document: its number, the status and the reason, as in
    // 32->204-Rejeição. Confirmed documents are not listed.
    EXPECT_EQ(a.cte.WebServices().Retorno.Msg(),
              u"Conhecimento(s) não confirmados:\r\n32->204-Rejeição: Duplicidade de CT-e\r\n"_s);
}

TEST(CTeWebServices, LoteQueNaoSaiDoProcessamentoEsgotaAsTentativas)
{
    EXIGIR_JUIZES();
    Ambiente a(TModeloCTe::moCTe, TVersaoCTe::ve300);
    a.cte.Configuracoes().WebServices().setTentativas(2);
    a.documento(34, 57, 3);
    a.cte.Conhecimentos().Assinar();
    // Far more "still processing" answers than the component will ask for, so the end comes from
    // its own limit: 2 attempts give 3 queries.
    a.sim.emProcessamento(100);
    try {
        a.cte.WebServices().Envia(u"78"_s, false);
        FAIL() << "lote em processamento passou por autorizado";
    } catch (const EFalhaServicoDFe& f) {
        EXPECT_EQ(f.Tipo(), TTipoFalhaDFe::LoteEmProcessamento);
        // The service has issued a receipt for the lot, so the documents may yet be authorised. A
        // caller must query before sending them again.
        EXPECT_TRUE(f.PodeTerSidoRecebido());
    }
    EXPECT_EQ(a.sim.contar(u"CteRetRecepcao"_s), 3); // Tentativas + 1 queries
    EXPECT_EQ(a.cte.Status(), TStatusVORaCTe::stCTeIdle);
}

// ---- Voiding ---------------------------------------------------------------------------------------

TEST(CTeWebServices, InutilizacaoHomologadaE682GravamOProcessado)
{
    EXIGIR_JUIZES();
    Ambiente a(TModeloCTe::moCTe, TVersaoCTe::ve300);
    ASSERT_TRUE(a.cte.Inutilizar(kCNPJCert, u"Numeração pulada por falha do sistema"_s, 26, 1, 10, 12));
    EXPECT_TRUE(a.sim.errosDeValidacao().isEmpty()) << a.sim.errosDeValidacao().join(u'\n').toStdString();
    const TCTeInutilizacao& inu = a.cte.WebServices().Inutilizacao;
    EXPECT_EQ(inu.cStat, 102);
    ASSERT_TRUE(QFile::exists(inu.NomeArquivo)) << inu.NomeArquivo.toStdString();
    const QString proc = cte_teste::lerArquivo(inu.NomeArquivo);
    EXPECT_TRUE(proc.startsWith(u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><ProcInutCTe versao=\"3.00\""_s));
    EXPECT_TRUE(proc.contains(u"<retInutCTe"_s));
    EXPECT_EQ(xmlsec(inu.NomeArquivo, u"infInut"_s), QString());

    // Removed so that the check at the end can only be met by a file written during the second
    // request.
    QFile::remove(inu.NomeArquivo);
    a.sim.rejeitar(u"CteInutilizacao"_s, 682, u"Rejeição: Já existe pedido de inutilização com a mesma faixa"_s);
    try {
        a.cte.Inutilizar(kCNPJCert, u"Numeração pulada por falha do sistema"_s, 26, 1, 10, 12);
        FAIL() << "682 passou por homologada";
    } catch (const ERejeicaoDFe& r) {
        EXPECT_EQ(r.cStat(), 682);
    }
    // Status 682 raises as a rejection and yet leaves a processed file, unlike a refused event,
    // which leaves none.
    EXPECT_TRUE(QFile::exists(a.cte.WebServices().Inutilizacao.NomeArquivo));
}

TEST(CTeWebServices, GravarStreamEscreveOLoteDeEventosEmUTF8)
{
    Ambiente a;
    TInfEvento& e = a.cte.EventoCTe().Evento.New().InfEvento;
    e.chCTe = u"43261206157250000116570010000000201407182932"_s;
    e.CNPJ = kCNPJCert;
    e.tpEvento = TpcnTpEvento::teCancelamento;
    e.nSeqEvento = 1;
    e.dhEvento = QDateTime::currentDateTime();
    e.detEvento.nProt = u"143260000000001"_s;
    e.detEvento.xJust = u"Justificativa com acentuação"_s;
    // Old content in the buffer proves that GravarStream replaces what is there and does not
    // append to it. The buffer is passed unopened, so opening it is left to the method.
    QByteArray dados = "lixo anterior";
    QBuffer b(&dados);
    EXPECT_TRUE(a.cte.GravarStream(b));
    EXPECT_TRUE(dados.startsWith("<eventoCTe") || dados.startsWith("<?xml")) << dados.left(60).constData();
    EXPECT_TRUE(QString::fromUtf8(dados).contains(u"<chCTe>43261206157250000116570010000000201407182932</chCTe>"_s));
    EXPECT_FALSE(dados.contains("lixo anterior"));
}

// ---- Kinds of sending, lookup and envelope details ---------------------------------------------------

TEST(CTeWebServices, CTeOSVaiPeloSeuServicoComCabecalhoEARespostaRetCTeOSELida)
{
    EXIGIR_JUIZES();
    Ambiente a(TModeloCTe::moCTeOS);
    Conhecimento& d = a.documento(40, 67);
    d.CTe().ide.modelo = 67;
    // Synchronous or not, a CT-e OS goes through its own service, uncompressed, with the header.
    ASSERT_TRUE(a.cte.Enviar(1, false, false));
    EXPECT_TRUE(a.sim.errosDeValidacao().isEmpty()) << a.sim.errosDeValidacao().join(u'\n').toStdString();
    ASSERT_EQ(a.sim.contar(u"CteRecepcaoOS"_s), 1);
    const SimuladorCTe::Troca t = a.sim.trocas().at(0);
    EXPECT_TRUE(t.envelope.contains(u"<cteCabecMsg xmlns=\"http://www.portalfiscal.inf.br/cte/wsdl/CteRecepcaoOS\">"_s));
    // The CTeOS element follows the opening tag directly, which proves that the content travels as
    // plain XML.
    EXPECT_TRUE(t.envelope.contains(u"<cteDadosMsg xmlns=\"http://www.portalfiscal.inf.br/cte/wsdl/CteRecepcaoOS\"><CTeOS"_s));
    EXPECT_TRUE(d.Confirmado());
    EXPECT_EQ(a.cte.WebServices().Enviar.cStat, 100);
}

TEST(CTeWebServices, DigestDoProtocoloEmOutraCaixaNaoConfere)
{
    EXIGIR_JUIZES();
    Ambiente a;
    a.cte.Configuracoes().Geral().ValidarDigest = true;
    Conhecimento& d = a.documento(41);
    d.Assinar();
    // The stand-in answers with the digest it received; the document's own, changed in case only,
    // no longer matches.
    d.CTe().signature.DigestValue = d.CTe().signature.DigestValue.toLower();
    // Calls Envia directly because Enviar signs the documents first, and a new signature would
    // bring back the right digest. Base64 is case-sensitive, so the lowered text is a different
    // value.
    const QString msg = cte_teste::mensagemDe([&] { a.cte.WebServices().Envia(1, true); });
    EXPECT_EQ(msg, u"DigestValue do documento "_s + d.NumID() + u" não confere."_s);
    EXPECT_FALSE(d.XMLOriginal().contains(u"<cteProc"_s));
}

TEST(CTeWebServices, EnderecoPelaFormaDeEmissaoEPeloTipoDeEvento)
{
    // SVC-SP takes the SVC-SP section whatever the document's state.
    Ambiente a;
    // Changed after the constructor has read the service table, so the table and the parameters
    // are read again below, in the same order as there.
    a.cte.Configuracoes().Geral().FormaEmissao = TpcnTipoEmissao::teSVCSP;
    TWebServicesConf& ws = a.cte.Configuracoes().WebServices();
    ws.Params.clear();
    ws.LerParams();
    a.cte.LerParamsIni(false);
    a.documento(42);
    a.sim.injetar(SimuladorCTe::Falha::ErroHttp);
    // The outcome is ignored. The call is made only so that the service works out its address,
    // which is compared below.
    cte_teste::mensagemDe([&] {
        a.cte.Conhecimentos().Assinar();
        a.cte.WebServices().Envia(1, true);
    });
    double v = 4;
    QString svcsp;
    a.cte.RAVOrIVi::LerServicoDeParams(u"CTe"_s, u"SVC-SP"_s, TpcnTipoAmbiente::taHomologacao, u"CTeRecepcaoSinc"_s, v, svcsp);
    EXPECT_EQ(a.cte.WebServices().Enviar.URL(), svcsp);
    // Guards the comparison above, which two empty addresses would also pass.
    EXPECT_FALSE(svcsp.isEmpty());

    // A cancellation to the state's event service, an EPEC to the national one.
    Ambiente b;
    TInfEvento& e = b.cte.EventoCTe().Evento.New().InfEvento;
    e.chCTe = u"43261206157250000116570010000000201407182932"_s;
    e.tpEvento = TpcnTpEvento::teCancelamento;
    b.sim.injetar(SimuladorCTe::Falha::ErroHttp);
    cte_teste::mensagemDe([&] { b.cte.EnviarEvento(1); });
    EXPECT_EQ(b.cte.WebServices().EnvEvento.Layout(), TLayOutCTe::LayCTeEvento);
    // The same event is changed in place and sent again, so the type of event is the only thing
    // that can move the layout from the state's service to the national one.
    e.tpEvento = TpcnTpEvento::teEPEC;
    cte_teste::mensagemDe([&] { b.cte.EnviarEvento(1); });
    EXPECT_EQ(b.cte.WebServices().EnvEvento.Layout(), TLayOutCTe::LayCTeEventoAN);
}

TEST(CTeWebServices, EnvelopeDoEventoUsaSoapEm51ESoap12NosDemais)
{
    EXIGIR_JUIZES();
    // Only the configured UF differs between the two turns. The key starts with 43 in both, so the
    // envelope's prefix follows the configuration and not the document's state.
    for (const auto& [uf, prefixo] : {std::pair {u"MT"_s, u"soap:Envelope"_s}, std::pair {u"RS"_s, u"soap12:Envelope"_s}}) {
        SCOPED_TRACE(uf.toStdString());
        Ambiente a;
        a.cte.Configuracoes().WebServices().setUF(uf);
        TInfEvento& e = a.cte.EventoCTe().Evento.New().InfEvento;
        e.chCTe = u"43261206157250000116570010000000201407182932"_s;
        e.CNPJ = kCNPJCert;
        e.dhEvento = QDateTime::currentDateTime().addSecs(-60);
        e.tpEvento = TpcnTpEvento::teCancelamento;
        e.detEvento.nProt = u"143260000000001"_s;
        e.detEvento.xJust = u"Cancelamento por erro de digitação"_s;
        // The key is unknown to the stand-in: refused, but the envelope is what is looked at.
        EXPECT_FALSE(cte_teste::mensagemDe([&] { a.cte.EnviarEvento(1); }).isEmpty());
        ASSERT_EQ(a.sim.contar(u"CteRecepcaoEvento"_s), 1);
        // The opening bracket and the trailing blank pin the whole tag name, so "soap:Envelope"
        // cannot be satisfied by "soap12:Envelope".
        EXPECT_TRUE(a.sim.trocas().at(0).envelope.contains(u"<"_s + prefixo + u' ')) << a.sim.trocas().at(0).envelope.left(200).toStdString();
        EXPECT_TRUE(a.sim.errosDeValidacao().isEmpty()) << a.sim.errosDeValidacao().join(u'\n').toStdString();
    }
}

// ---- Printing after the send, and the event batch through the printer ---------------------------

namespace {

// A printer that prints nothing and records the pointers it is given. It does not own or copy the
// documents, so a recorded pointer may be followed only while the component still holds that
// document.
class DacteGravador : public TVORaCTeDACTEClass {
public:
    void ImprimirDACTe(const TCTe* ACTe) override { documentos << ACTe; }
    void ImprimirEVENTO(const TCTe* ACTe) override { eventos << ACTe; }
    QList<const TCTe*> documentos, eventos;
};

} // namespace

TEST(CTeWebServices, EnviarImprimeSoOsConfirmadosEQuandoPedido)
{
    EXIGIR_JUIZES();
    Ambiente a;
    DacteGravador dacte;
    a.cte.SetDACTE(&dacte);
    a.documento(50);
    ASSERT_TRUE(a.cte.Enviar(1, false, true));
    EXPECT_TRUE(dacte.documentos.isEmpty()); // Imprimir false: nothing printed

    a.cte.Conhecimentos().Clear();
    Conhecimento& d = a.documento(51);
    ASSERT_TRUE(a.cte.Enviar(2, true, true));
    ASSERT_EQ(dacte.documentos.size(), 1);
    // Compares addresses: the printer gets the component's own document, not a copy.
    EXPECT_EQ(dacte.documentos[0], &d.CTe());

    a.cte.Conhecimentos().Clear();
    a.documento(52);
    a.sim.rejeitar(u"CteRecepcaoSinc"_s, 204, u"Rejeição: Duplicidade de CT-e"_s);
    // Printing is asked for here, but the rejection leaves Enviar before it gets that far.
    EXPECT_THROW(a.cte.Enviar(3, true, true), ERejeicaoDFe);
    EXPECT_EQ(dacte.documentos.size(), 1); // the refused one is not printed

    a.cte.ImprimirEvento();
    ASSERT_EQ(dacte.eventos.size(), 1);
    EXPECT_EQ(dacte.eventos[0], nullptr); // the printer reads the component's event batch
    // The printer was declared after the environment and is destroyed before it. Detaching it
    // keeps the component from holding a pointer to a dead object.
    a.cte.SetDACTE(nullptr);
}
