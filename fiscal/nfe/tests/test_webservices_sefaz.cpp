// The NF-e component against an outside judge: the tax-authority simulator of the shared tools,
// over HTTPS with a client certificate it issued. Status, authorisation (synchronous, and
// asynchronous with receipt polling), the rejections the counter meets, every kind of service
// failure the contingency decision depends on, the protocol consult, number voiding, events,
// the registry, and manifestation followed by distribution. What the component writes is also
// held against the official schemas (xmllint) and its signatures against xmlsec1.
#include "testsupport/espera.h"
#include "testsupport/juizes.h"
#include "apoio_ws.h"

#include "fiscal/nfe/webservices/execucao_nfe.h"
#include "fiscal/nfe/webservices/ws_comum.h"
#include "testsupport/simulador_sefaz.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

using namespace quorel;
using namespace quorel::teste;
using namespace Qt::StringLiterals;

namespace {

const QString kEmitente = u"11222333000181"_s;
const QString kDestinatario = u"11222333000262"_s; // a branch: the issuer's certificate may act for it

// GoogleTest builds a new fixture object for each test, so sim and c start out null. A test has to
// call iniciar before it touches nfe(), the note helpers or the simulator.
class SefazNFe : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SetUp runs ahead of the test body, so an absent simulator is reported here and not as a
        // failed start inside iniciar.
        if (!SimuladorSefaz::disponivel()) QUOREL_JUIZ_AUSENTE() << "simulador da SEFAZ indisponível";
    }
    // Starts the simulator and a component of that model pointed at it.
    void iniciar(TpcnModeloDF modelo, QStringList extras = {})
    {
        // extras is taken by value and extended, so a test's own switches, such as --polls 10,
        // come first and these follow. The taxpayer entry is what ConsultaDeCadastro later reads
        // back as name and state registration.
        extras << u"--csc"_s << kEmitente + u":1:"_s + kCSCTeste << u"--taxpayer"_s
               << kEmitente + u":110042490114:SP:MERCEARIA SAO JOAO LTDA"_s;
        // The simulator has to be up before the component is configured: the client certificate,
        // its password, the CA file and the URL all come from it.
        sim = std::make_unique<SimuladorSefaz>(kEmitente, extras);
        QString erro;
        ASSERT_TRUE(sim->iniciar(&erro)) << erro;
        c = std::make_unique<ComponenteWS>(modelo);
        c->certificado(sim->pfx(), SimuladorSefaz::senha().toUtf8(), sim->ca());
        c->servidor(sim->url());
    }
    TVORaNFe& nfe() { return *c->nfe; }
    // The note lives in the component's list and the reference is only borrowed: a later Clear()
    // ends it. A test that needs the key, the XML or the protocol afterwards copies them out
    // first. The model is not switched here, so this helper goes with moNFCe and nfe55 with moNFe.
    NotaFiscal& nfce(int numero, int codigo)
    {
        NotaFiscal& n = nfe().NotasFiscais().Add();
        n.NFe() = nfceHomologacao(kEmitente, numero, codigo);
        return n;
    }
    // The default recipient is also the CNPJ that ManifestacaoEDistribuicao queries with, so a
    // note made here turns up in that distribution.
    NotaFiscal& nfe55(int numero, int codigo, const QString& destinatario = kDestinatario)
    {
        NotaFiscal& n = nfe().NotasFiscais().Add();
        n.NFe() = nfeHomologacao(kEmitente, destinatario, numero, codigo);
        return n;
    }
    // The exception of an operation, by type.
    template <typename E>
    std::optional<E> falhaDe(const std::function<void()>& operacao)
    {
        // The expected type is tried before std::exception; in the other order an E derived from
        // it would be swallowed as a wrong type. A different exception, or none, records a
        // non-fatal failure and gives nullopt, so callers assert has_value() before reading the
        // result.
        try {
            operacao();
        } catch (const E& e) {
            return e;
        } catch (const std::exception& e) {
            ADD_FAILURE() << "outra exceção: " << ws_detalhe::mensagemDe(e);
            return std::nullopt;
        }
        // Reached only when operacao returned normally, which for these callers means the service
        // accepted something it had to refuse.
        ADD_FAILURE() << "nenhuma exceção";
        return std::nullopt;
    }
    // xmlsec1's verdict on the signature of the element with that Id attribute; empty when valid.
    QString juizAssinatura(const QString& arquivo, const QString& elemento)
    {
        // Where the judges are not mandatory, a machine without xmlsec1 also gets an empty result,
        // so empty means either valid or not checked. Where they are mandatory, the absence is
        // itself the error text.
        if (QStandardPaths::findExecutable(u"xmlsec1"_s).isEmpty())
            return juizes::obrigatorios() ? u"xmlsec1 ausente: o comando de testes o instala"_s : QString();
        QProcess p;
        // The signature points at the signed element by its Id value. Without a DTD, xmlsec1 does
        // not know that Id is an identifier, so the option names the element that carries it. The
        // chain is checked against the simulator's own CA.
        p.start(u"xmlsec1"_s, {u"--verify"_s, u"--id-attr:Id"_s, elemento, u"--trusted-pem"_s, sim->ca(), arquivo});
        // False covers both a process that ran past 60 s and one that could not be started.
        if (!p.waitForFinished(60000)) return u"xmlsec1 não terminou"_s;
        return p.exitCode() == 0 ? QString() : QString::fromUtf8(p.readAllStandardError());
    }

    // Members are destroyed in reverse order of declaration, so the component goes first, while
    // the simulator it points to is still there.
    std::unique_ptr<SimuladorSefaz> sim;
    std::unique_ptr<ComponenteWS> c;
};

TEST_F(SefazNFe, StatusAutorizacaoSincronaEConsultaDoProtocolo)
{
    iniciar(TpcnModeloDF::moNFCe);
    ASSERT_TRUE(nfe().StatusServico()) << nfe().WebServices().StatusServico.Msg();
    EXPECT_EQ(nfe().WebServices().StatusServico.cStat, 107);
    EXPECT_EQ(nfe().WebServices().StatusServico.xMotivo, u"Serviço em Operação"_s);
    EXPECT_EQ(c->arquivos(u"Docs"_s).filter(u"-ped-sta.xml"_s).size(), 1);
    // The anchored pattern wants exactly fourteen digits straight before -sta.xml, so the request
    // file counted above, which ends in -ped-sta.xml, cannot be taken for the answer.
    EXPECT_EQ(c->arquivos(u"Docs"_s).filter(QRegularExpression(u"^\\d{14}-sta.xml$"_s)).size(), 1);

    NotaFiscal& n = nfce(321, 58203917);
    // Signed here so that the text can be kept as it stands before any protocol exists. It is
    // loaded again further down to play the note whose answer was lost.
    n.Assinar();
    const QString assinada = n.XMLAssinado();
    // The first argument is the lote number and names the files checked below (1-env-lot.xml,
    // 1-pro-lot.xml). The last one asks for the synchronous answer: the send itself ends with 100,
    // where false ends with 103 and a receipt.
    ASSERT_TRUE(nfe().Enviar(u"1"_s, false, true));
    EXPECT_EQ(nfe().WebServices().Enviar.cStat, 100);
    EXPECT_TRUE(n.Confirmada());
    EXPECT_EQ(n.NFe().procNFe.nProt.size(), 15);
    EXPECT_EQ(nfe().WebServices().Enviar.Protocolo, n.NFe().procNFe.nProt);
    // The protocol repeats the digest of the content that was authorised. Equality with the note's
    // own signature shows that the protocol belongs to this very XML.
    EXPECT_EQ(n.NFe().procNFe.digVal, n.NFe().signature.DigestValue);
    EXPECT_EQ(juizEsquema(n.XMLOriginal(), u"procNFe_v4.00.xsd"_s), QString());
    // Key and protocol are copied as strings because the Clear() below ends the life of n.
    const QString chave = n.NumID();
    const QString protocolo = n.NFe().procNFe.nProt;
    EXPECT_FALSE(c->achar(u"NFe"_s, chave + u"-nfe.xml"_s).isEmpty());
    EXPECT_EQ(juizEsquema(ComponenteWS::ler(c->achar(u"Docs"_s, u"1-env-lot.xml"_s)), u"enviNFe_v4.00.xsd"_s), QString());
    EXPECT_FALSE(c->achar(u"Docs"_s, u"1-pro-lot.xml"_s).isEmpty());

    // A send whose answer never came: the signed note is loaded again and its consult brings the
    // protocol in. Clearing the list frees the note sent above.
    nfe().NotasFiscais().Clear();
    nfe().NotasFiscais().LoadFromString(assinada);
    NotaFiscal& recuperada = nfe().NotasFiscais().Items(0);
    // A precondition for what follows: if the loaded note already carried an answer, the consult
    // would prove nothing about recovering one.
    ASSERT_EQ(recuperada.cStat(), 0);
    ASSERT_TRUE(nfe().Consultar());
    // A reference to the component's service object, not a snapshot: the checks on it after the
    // later consults read the newest answer.
    const TNFeConsulta& consulta = nfe().WebServices().Consulta;
    EXPECT_EQ(consulta.cStat, 100);
    EXPECT_EQ(consulta.Protocolo, protocolo);
    EXPECT_TRUE(recuperada.Confirmada());
    EXPECT_TRUE(recuperada.XMLOriginal().contains(u"<nfeProc"_s));
    EXPECT_EQ(juizEsquema(ComponenteWS::ler(c->achar(u"Docs"_s, chave + u"-ped-sit.xml"_s)), u"consSitNFe_v4.00.xsd"_s),
              QString());
    EXPECT_FALSE(c->achar(u"Docs"_s, chave + u"-sit.xml"_s).isEmpty());

    // By key alone: the loaded notes go; an unknown key is an answer, not an exception.
    ASSERT_TRUE(nfe().Consultar(chave));
    EXPECT_EQ(nfe().NotasFiscais().Count(), 0);
    EXPECT_EQ(consulta.cStat, 100);
    TNFe outra = nfceHomologacao(kEmitente, 999, 12398745);
    // GerarXml is called for its effect on outra, whose infNFe.ID is read next. The ID is the
    // prefix NFe followed by the 44-digit key, so mid(3) leaves the key alone.
    TNFeW w(outra);
    w.GerarXml();
    ASSERT_TRUE(nfe().Consultar(outra.infNFe.ID.mid(3)));
    // The note was built but not sent, so the authority does not know its key. Consultar still
    // returns true, and only cStat tells this apart from an authorised note.
    EXPECT_EQ(consulta.cStat, 217);
}

TEST_F(SefazNFe, LoteAssincronoDe50NotasComConsultaDoRecibo)
{
    iniciar(TpcnModeloDF::moNFe);
    // Number and code both move with i, from 1000 and 41000000 up to 1049 and 41000343, so the
    // fifty keys differ and no note is refused as a duplicate of another.
    for (int i = 0; i < 50; ++i)
        nfe55(1000 + i, 41000000 + i * 7);
    QList<TStatusVORaNFe> estados;
    // The callback reads the status at the moment of the notice, so the list keeps each transition
    // in order and not just the final state.
    nfe().OnStatusChange = [&](RAVOrIVi&) { estados << nfe().Status(); };

    // 103, then 105 (one poll), then 104.
    ASSERT_TRUE(nfe().Enviar(u"2"_s, false, false));
    const TNFeRecepcao& envio = nfe().WebServices().Enviar;
    const TNFeRetRecepcao& retorno = nfe().WebServices().Retorno;
    EXPECT_EQ(envio.cStat, 103);
    EXPECT_EQ(envio.Recibo().size(), 15);
    // Two polls: the first finds the lote still in processing (105), the second finds it processed
    // (104).
    EXPECT_EQ(retorno.Consultas, 2);
    // 104 is the lote's own code. Once the notes are read, the service shows their outcome
    // instead, hence 100 and the authorisation text.
    EXPECT_EQ(retorno.cStat, 100);
    EXPECT_EQ(retorno.Msg(), u"Autorizado o uso da NF-e"_s);
    for (int i = 0; i < 50; ++i)
        EXPECT_TRUE(nfe().NotasFiscais().Items(i).Confirmada()) << i;
    EXPECT_EQ(c->arquivos(u"NFe"_s).size(), 50);
    // Sending and polling are two separate phases, each closed by a return to idle. The two polls
    // share one stNFeRetRecepcao, so the status changes per phase and not per request.
    EXPECT_EQ(estados, (QList<TStatusVORaNFe> {TStatusVORaNFe::stNFeRecepcao, TStatusVORaNFe::stIdle, TStatusVORaNFe::stNFeRetRecepcao, TStatusVORaNFe::stIdle}));
    const QString recibo = envio.Recibo();
    const QStringList docs = c->arquivos(u"Docs"_s);
    // The files of the send carry the lote number, 2, while those of the polling carry the receipt
    // number.
    for (const QString& nome : QStringList {u"2-env-lot.xml"_s, u"2-rec.xml"_s, recibo + u"-ped-rec.xml"_s, recibo + u"-pro-rec.xml"_s})
        EXPECT_TRUE(docs.contains(nome)) << nome;
}

TEST_F(SefazNFe, RejeicoesChegamComCodigoEMotivo)
{
    iniciar(TpcnModeloDF::moNFe);
    // A signer independent of the component, holding the same certificate. The hooks below use it
    // to hand back XML that is already signed, so a case decides whether its tampering comes
    // before or after the signature.
    TDFeSSL assinador;
    assinador.setSSLCryptLib(cryOpenSSL);
    assinador.setSSLXmlSignLib(xsLibXml2);
    assinador.setArquivoPFX(sim->pfx());
    assinador.setSenha(SimuladorSefaz::senha().toUtf8());

    struct Caso {
        const char* nome;
        int cStat;
        std::function<void()> preparar;
        // Only the schema case overrides this default; its LOTE-A is not a number, which is what
        // that case is about.
        QString lote = u"1"_s;
    };
    // The hooks capture this variable by reference and read it during the send. The loop raises it
    // before each case, so the cases use 701, 702 and 703.
    int numero = 700;
    const Caso casos[] = {
        {"lote fora do schema", 225, [] {}, u"LOTE-A"_s},
        {"assinatura que não confere", 297,
         [&] {
        // Signed first and altered afterwards: one added letter in natOp leaves the XML well
        // formed, but its digest no longer matches, hence 297. Altering before signing would yield
        // a valid signature over the new text.
        nfe().setOnAntesDeAssinar([&](QString& xml, const QString& doc, const QString& inf, const QString&,
                                      const QString&, const QString&) {
            xml = assinador.Assinar(xml, doc, inf);
            xml.replace(u"<natOp>Venda de mercadoria</natOp>"_s, u"<natOp>Venda de mercadorias</natOp>"_s);
        });
         }},
        {"chave que não é a dos campos", 502,
         [&] {
        // The reverse order: the number is changed and then signed, so the signature holds. With
        // numero at 703 the field says 704 while the key still carries 703, and only the
        // comparison of key and fields can fail.
        nfe().setOnAntesDeAssinar([&](QString& xml, const QString& doc, const QString& inf, const QString&,
                                      const QString&, const QString&) {
            xml.replace(u"<nNF>"_s + QString::number(numero) + u"</nNF>"_s,
                        u"<nNF>"_s + QString::number(numero + 1) + u"</nNF>"_s);
            xml = assinador.Assinar(xml, doc, inf);
        });
         }},
               };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        nfe().NotasFiscais().Clear();
        ++numero;
        NotaFiscal& n = nfe55(numero, 52000000 + numero);
        // Runs after the note is added and before the send, since signing, and with it the hook,
        // happens on the way out.
        caso.preparar();
        const auto r = falhaDe<ERejeicaoNFe>([&] { nfe().Enviar(caso.lote, false, true); });
        // Removed as soon as the send is over; left in place, the last hook would also handle the
        // sends of the 800 series below.
        nfe().setOnAntesDeAssinar(nullptr);
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->cStat(), caso.cStat);
        EXPECT_TRUE(r->xMotivo().startsWith(u"Rejeição: "_s)) << r->xMotivo();
        // The message is composed as Retorno:code - reason, for instance Retorno:297 - Rejeição:
        // and so on. The reason already holds the word Rejeição, so it is not added a second time.
        EXPECT_EQ(r->mensagem(), u"Retorno:"_s + QString::number(caso.cStat) + u" - "_s + r->xMotivo());
        EXPECT_EQ(nfe().WebServices().Enviar.cStat, caso.cStat);
        EXPECT_FALSE(n.Confirmada());
        EXPECT_FALSE(n.XMLOriginal().contains(u"<nfeProc"_s));
    }

    // The same note twice is a duplicate (204); the same number with another code, 539. A
    // consult of the first key then shows it authorised.
    nfe().NotasFiscais().Clear();
    NotaFiscal& primeira = nfe55(800, 61234567);
    ASSERT_TRUE(nfe().Enviar(u"3"_s, false, true));
    // Taken before the list is cleared; it is needed twice below, in the 539 text and in the final
    // consult.
    const QString chave = primeira.NumID();
    nfe().NotasFiscais().Clear();
    nfe55(800, 61234567);
    auto r = falhaDe<ERejeicaoNFe>([&] { nfe().Enviar(u"4"_s, false, true); });
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->cStat(), 204);
    EXPECT_TRUE(r->mensagem().startsWith(u"Retorno:204 - Rejeição: Duplicidade de NF-e"_s)) << r->mensagem();
    nfe().NotasFiscais().Clear();
    // Only the code differs, 61234568 against 61234567. That is enough to change the key, so the
    // authority sees another note claiming number 800 and not a repetition.
    nfe55(800, 61234568);
    r = falhaDe<ERejeicaoNFe>([&] { nfe().Enviar(u"5"_s, false, true); });
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->cStat(), 539);
    // The reason text names the key that already holds the number, which is the first note's key
    // and not that of the note just refused.
    EXPECT_TRUE(r->mensagem().contains(chave)) << r->mensagem();
    ASSERT_TRUE(nfe().Consultar(chave));
    EXPECT_EQ(nfe().WebServices().Consulta.cStat, 100);
}

// Each case must surface as EFalhaServicoNFe and not as ERejeicaoNFe: the authority did not judge
// the note, so the counter may go on in contingency. Even 108 and 109, which arrive as ordinary
// answer codes, belong on this side.
TEST_F(SefazNFe, FalhasDoServicoNaoSaoRejeicoes)
{
    iniciar(TpcnModeloDF::moNFCe);
    struct Caso {
        const char* falha;
        TTipoFalhaNFe tipo;
        // Zero stands for no code from the authority; the checks expect the exception to report
        // the same zero.
        int cStat = 0;
        // Zero means the case says nothing about HTTP, and the status is then not compared.
        int http = 0;
    };
    // http500 and soapfault both arrive with status 500, so the status alone cannot tell them
    // apart and the body has to decide the type. Most faults are tied to NFeAutorizacao4, which
    // limits them to the send.
    const Caso casos[] = {
        {"reset,once", TTipoFalhaNFe::Comunicacao},
        {"refuse,once", TTipoFalhaNFe::Comunicacao},
        {"timeout,once,seconds=20,service=NFeAutorizacao4", TTipoFalhaNFe::TempoEsgotado},
        {"http500,once,service=NFeAutorizacao4", TTipoFalhaNFe::ErroHttp, 0, 500},
        {"soapfault,once,service=NFeAutorizacao4", TTipoFalhaNFe::SoapFault, 0, 500},
        {"nonxml,once,service=NFeAutorizacao4", TTipoFalhaNFe::RespostaInvalida},
        {"cstat,once,code=108,service=NFeAutorizacao4", TTipoFalhaNFe::ServicoParalisado, 108},
        {"cstat,once,code=109,service=NFeAutorizacao4", TTipoFalhaNFe::ServicoParalisado, 109},
    };
    int numero = 400;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.falha);
        // Only the held answer needs a wait shorter than its delay; the other faults are answered
        // at once, and a busy machine must not turn them into time-outs.
        c->nfe->Configuracoes().WebServices().setTimeOut(caso.tipo == TTipoFalhaNFe::TempoEsgotado ? 2000 : 60000);
        // Armed before the note is built and sent, and lifted after the checks, so one case's
        // fault does not reach the next.
        ASSERT_TRUE(sim->falha(QString::fromLatin1(caso.falha)));
        nfe().NotasFiscais().Clear();
        // A fresh number per case, 401 to 408: if the authority had recorded a note despite the
        // fault, the next send could not come back as its duplicate.
        ++numero;
        NotaFiscal& n = nfce(numero, 70000000 + numero);
        const auto f = falhaDe<EFalhaServicoNFe>([&] { nfe().Enviar(u"1"_s, false, true); });
        ASSERT_TRUE(f.has_value());
        EXPECT_EQ(f->Tipo(), caso.tipo) << f->mensagem();
        EXPECT_EQ(f->cStat(), caso.cStat);
        if (caso.http) {
            EXPECT_EQ(f->CodigoHttp(), caso.http);
        }
        EXPECT_TRUE(f->PermiteContingencia());
        EXPECT_FALSE(n.Confirmada());
        // The exception must not leave the component marked as busy.
        EXPECT_EQ(nfe().Status(), TStatusVORaNFe::stIdle);
        ASSERT_TRUE(sim->limparFalhas());
        // A refusal lifted reopens the port: the next send waits for it to listen again.
        if (caso.tipo == TTipoFalhaNFe::Comunicacao) {
            ASSERT_TRUE(sim->esperarAtendendo());
        }
    }

    // Excessive use: the second lote in the minute is refused with 656.
    ASSERT_TRUE(sim->falha(u"ratelimit,limit=1,service=NFeAutorizacao4"_s));
    nfe().NotasFiscais().Clear();
    ++numero;
    nfce(numero, 70000000 + numero);
    // The one send that the limit allows. It also shows the component still authorising after the
    // eight faults above.
    ASSERT_TRUE(nfe().Enviar(u"1"_s, false, true));
    nfe().NotasFiscais().Clear();
    ++numero;
    nfce(numero, 70000000 + numero);
    const auto f = falhaDe<EFalhaServicoNFe>([&] { nfe().Enviar(u"1"_s, false, true); });
    ASSERT_TRUE(f.has_value());
    // Although its text says Rejeição, 656 is raised as a service failure: it speaks of how often
    // the service was called and not of the note.
    EXPECT_EQ(f->Tipo(), TTipoFalhaNFe::ConsumoIndevido);
    EXPECT_EQ(f->cStat(), 656);
    EXPECT_EQ(f->mensagem(), u"Retorno:656 - Rejeição: Consumo Indevido"_s);
}

TEST_F(SefazNFe, ConsultaDoReciboTemLimite)
{
    // Ten polls in processing is more than the component is allowed to make, so the limit ends the
    // wait and not an answer.
    iniciar(TpcnModeloDF::moNFe, {u"--polls"_s, u"10"_s});
    c->nfe->Configuracoes().WebServices().setTentativas(2);
    c->nfe->Configuracoes().WebServices().setIntervaloTentativas(500); // at least one second
    nfe55(900, 33445566);
    QElapsedTimer relogio;
    relogio.start();
    const auto f = falhaDe<EFalhaServicoNFe>([&] { nfe().Enviar(u"6"_s, false, false); });
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(f->Tipo(), TTipoFalhaNFe::LoteEmProcessamento);
    // The authority took the lote and gave a receipt, so the note may still be authorised later.
    // Callers must not treat this failure as a note that did not arrive.
    EXPECT_TRUE(f->PodeTerSidoRecebido());
    // Two attempts set above are retries: the first poll plus two make three.
    EXPECT_EQ(nfe().WebServices().Retorno.Consultas, 3);
    // Three polls have two waits between them. At the one-second minimum that is 2000 ms; if the
    // configured 500 ms were used as given, the waits would add up to only 1000 ms.
    EXPECT_GE(relogio.elapsed(), 2000);
    EXPECT_EQ(nfe().Status(), TStatusVORaNFe::stIdle);
}

TEST_F(SefazNFe, EnvioForaDaJanelaPodeSerAbandonado)
{
    // A thousand polls in processing against a hundred attempts keeps the send waiting long enough
    // for the abandon to be what ends it.
    iniciar(TpcnModeloDF::moNFe, {u"--polls"_s, u"1000"_s});
    c->nfe->Configuracoes().WebServices().setTentativas(100);
    nfe55(950, 55443322);

    QList<Qt::HANDLE> threadsDoAviso;
    // Records which thread each notice runs on. The operation runs away from this thread, yet its
    // notices must arrive here, where a window could be touched.
    nfe().OnStatusChange = [&](RAVOrIVi&) { threadsDoAviso << QThread::currentThreadId(); };
    TExecucaoNFe exec(nfe());
    QEventLoop laco;
    int batidas = 0;
    QTimer batida;
    QObject::connect(&batida, &QTimer::timeout, [&] { ++batidas; });
    batida.start(20);
    QElapsedTimer desdeAbandono;
    QObject::connect(&exec, &TExecucaoNFe::StatusMudou, [&](int status) {
        // QElapsedTimer is invalid until started, so once the abandon has happened a later notice
        // arms no second one.
        if (status == static_cast<int>(TStatusVORaNFe::stNFeRetRecepcao) && !desdeAbandono.isValid())
            QTimer::singleShot(1500, &exec, [&] {
                // Started before the call, so the time measured includes Abandonar itself.
                desdeAbandono.start();
                exec.Abandonar();
            });
    });
    QObject::connect(&exec, &TExecucaoNFe::Terminou, &laco, &QEventLoop::quit);
    // A watchdog: if Terminou does not come, the loop still ends after 120 s and the EmAndamento
    // check below reports the operation as unfinished.
    QTimer::singleShot(120000, &laco, &QEventLoop::quit);
    // Iniciar returns while the send is still going on. The loop is entered only afterwards, and
    // the status notices and timers are served there.
    ASSERT_TRUE(exec.Iniciar([](TVORaNFe& comp) { comp.Enviar(u"8"_s, false, false); }));
    EXPECT_FALSE(exec.Iniciar([](TVORaNFe&) {})) << "uma operação de cada vez";
    laco.exec();

    ASSERT_FALSE(exec.EmAndamento());
    ASSERT_TRUE(desdeAbandono.isValid());
    EXPECT_LT(desdeAbandono.elapsed(), 1500) << "o abandono espera a próxima consulta";
    // The abandon comes 1500 ms after polling begins. At 20 ms a beat that is about 75, so the
    // floor of 40 leaves room for a slow machine but not for a blocked loop.
    EXPECT_GT(batidas, 40) << "a janela ficou parada";
    try {
        // The failure happened inside the operation and is kept there; this call throws it again
        // in the caller's thread, where it can be caught.
        exec.VerificarErro();
        ADD_FAILURE() << "terminou sem erro";
    } catch (const EFalhaServicoNFe& f) {
        EXPECT_EQ(f.Tipo(), TTipoFalhaNFe::Abandonado);
        EXPECT_EQ(f.mensagem(), MensagemAbandono());
        // Unlike the faults in FalhasDoServicoNaoSaoRejeicoes, giving up says nothing about the
        // service, so it does not open the way to contingency.
        EXPECT_FALSE(f.PermiteContingencia());
    }
    EXPECT_EQ(nfe().Status(), TStatusVORaNFe::stIdle);
    ASSERT_FALSE(threadsDoAviso.isEmpty());
    for (Qt::HANDLE t : threadsDoAviso)
        EXPECT_EQ(t, QThread::currentThreadId());

    // Abandoning an exchange that hangs: the wait ends at once; the component works afterwards.
    ASSERT_TRUE(sim->falha(u"timeout,once,seconds=60,service=NFeAutorizacao4"_s));
    nfe().NotasFiscais().Clear();
    nfe55(951, 55443323);
    // Marks the end of the log so far; the wait below then reads only entries added by the new
    // send.
    const int antes = int(sim->log().size());
    ASSERT_TRUE(exec.Iniciar([](TVORaNFe& comp) { comp.Enviar(u"9"_s, false, true); }));
    // Abandoned once the authority holds the send unanswered.
    ASSERT_TRUE(esperarAte([&] {
        for (const auto& e : sim->log(antes))
            if (e.toObject().value(u"fault"_s).toString() == u"timeout"_s)
                return true;
        return false;
    }));
    QElapsedTimer espera;
    espera.start();
    exec.Abandonar();
    ASSERT_TRUE(exec.Esperar(60000));
    // The bound sits well under the 60 s hang, so a pass cannot come from the simulator letting go
    // by itself.
    EXPECT_LT(espera.elapsed(), 30000) << "ended by the abandon, not by the 60 s hang";
    EXPECT_THROW(exec.VerificarErro(), EFalhaServicoNFe);
    // Note 951 is still in the list and goes out again under another lote number. The fault was
    // set for one use, so this time the authority answers.
    ASSERT_TRUE(exec.Iniciar([](TVORaNFe& comp) { comp.Enviar(u"10"_s, false, true); }));
    ASSERT_TRUE(exec.Esperar(60000));
    EXPECT_NO_THROW(exec.VerificarErro());
    EXPECT_TRUE(nfe().NotasFiscais().Items(0).Confirmada());
}

TEST_F(SefazNFe, InutilizacaoDeFaixa)
{
    iniciar(TpcnModeloDF::moNFCe);
    // Puts the CNPJ in the path of the filed record, which the check on NomeArquivo looks for.
    c->nfe->Configuracoes().Arquivos().SepararPorCNPJ = true;
    const int ano = QDate::currentDate().year();
    const QString just = u"Numeracao pulada por falha do sistema"_s;

    // The arguments after the year are the series, 1, and the first and last number of the range.
    ASSERT_TRUE(nfe().Inutilizar(kEmitente, just, ano, 1, 200, 210));
    const TNFeInutilizacao& s = nfe().WebServices().Inutilizacao;
    EXPECT_EQ(s.cStat, 102);
    EXPECT_EQ(s.Protocolo.size(), 15);
    const QString digitos = ws_detalhe::somenteDigitos(s.ID);
    // After the letters ID come state 35, two digits of the year, the 14-digit CNPJ, model 65,
    // series 001 and both ends of the range in nine digits: 2 + 2 + 14 + 2 + 3 + 9 + 9 = 41.
    ASSERT_EQ(digitos.size(), 41);
    EXPECT_EQ(s.ID, u"ID35"_s + QString::number(ano).right(2) + kEmitente + u"65001000000200000000210"_s);
    EXPECT_TRUE(s.NomeArquivo.endsWith(u"/"_s + digitos + u"-procInutNFe.xml"_s)) << s.NomeArquivo;
    EXPECT_TRUE(s.NomeArquivo.contains(kEmitente)) << "separado por CNPJ: " << s.NomeArquivo;
    ASSERT_TRUE(QFile::exists(s.NomeArquivo));
    EXPECT_EQ(juizEsquema(ComponenteWS::ler(s.NomeArquivo), u"procInutNFe_v4.00.xsd"_s), QString());
    EXPECT_EQ(juizAssinatura(s.NomeArquivo, u"infInut"_s), QString());
    EXPECT_EQ(juizEsquema(ComponenteWS::ler(c->achar(u"Docs"_s, digitos + u"-ped-inu.xml"_s)), u"inutNFe_v4.00.xsd"_s),
              QString());
    EXPECT_FALSE(c->achar(u"Docs"_s, digitos + u"-inu.xml"_s).isEmpty());

    // Read back, the record gives the range and the answer.
    TinutNFe lido;
    // Reads the request and its answer from the one filed document, so the range and the protocol
    // can be recovered without the service.
    ASSERT_TRUE(lido.LerXML(s.NomeArquivo));
    EXPECT_EQ(lido.ID, s.ID);
    EXPECT_EQ(lido.nNFIni, 200);
    EXPECT_EQ(lido.RetInutNFe.cStat, 102);
    EXPECT_EQ(lido.RetInutNFe.nProt, s.Protocolo);

    // The same range again: 563, no voiding by this request (its record is filed all the same).
    QFile::remove(s.NomeArquivo);
    auto r = falhaDe<ERejeicaoNFe>([&] { nfe().Inutilizar(kEmitente, just, ano, 1, 200, 210); });
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->cStat(), 563);
    EXPECT_TRUE(QFile::exists(s.NomeArquivo));

    // Part of the range already voided: 256 is a failure and files nothing.
    const int arquivos = c->arquivos(u"Inu"_s).size();
    // 205 to 220 overlaps the voided 200 to 210 without equalling it, which is why the answer is
    // 256 and not the 563 of an identical range.
    r = falhaDe<ERejeicaoNFe>([&] { nfe().Inutilizar(kEmitente, just, ano, 1, 205, 220); });
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->cStat(), 256);
    EXPECT_EQ(c->arquivos(u"Inu"_s).size(), arquivos);

    // A number already used by an authorised NFC-e: 241.
    nfce(300, 81726354);
    ASSERT_TRUE(nfe().Enviar(u"1"_s, false, true));
    // The range surrounds number 300, authorised just above; one used number is enough to refuse
    // the whole range.
    r = falhaDe<ERejeicaoNFe>([&] { nfe().Inutilizar(kEmitente, just, ano, 1, 299, 301); });
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->cStat(), 241);
}

TEST_F(SefazNFe, CartaDeCorrecaoECancelamento)
{
    iniciar(TpcnModeloDF::moNFe);
    NotaFiscal& n = nfe55(600, 19283746);
    ASSERT_TRUE(nfe().Enviar(u"1"_s, false, true));
    const QString chave = n.NumID();
    const QString autorizada = n.XMLOriginal();
    const QString protocoloAutorizacao = n.NFe().procNFe.nProt;

    // Adds one letter to the list of the correction service and sends nothing. The sequence goes
    // into the text too, so each letter of a lote differs.
    const auto carta = [&](int seq) {
        TInfEvento& e = nfe().CartaCorrecao().CCe().Evento.New().InfEvento;
        e.chNFe = chave;
        e.CNPJ = kEmitente;
        e.dhEvento = agoraSP(-5);
        e.nSeqEvento = seq;
        e.detEvento.xCorrecao = u"Correcao do endereco de entrega numero %1"_s.arg(seq);
    };
    carta(1);
    ASSERT_TRUE(nfe().EnviarCartaCorrecao(1));
    // The letters are filled in through CartaCorrecao(), but the answers are read from
    // EventoNFe(), the list the send leaves behind.
    const TInfEventoCollectionItem& primeira = nfe().EventoNFe().Evento[0];
    EXPECT_EQ(primeira.RetInfEvento.cStat, 135) << primeira.RetInfEvento.xMotivo;
    EXPECT_EQ(primeira.RetInfEvento.nProt.size(), 15);
    // An event's file name is its type (110110 for a correction letter), the 44-digit key and the
    // sequence in two digits.
    const QString nome = u"110110"_s + chave + u"01-procEventoNFe.xml"_s;
    EXPECT_TRUE(primeira.RetInfEvento.NomeArquivo.endsWith(nome)) << primeira.RetInfEvento.NomeArquivo;
    ASSERT_TRUE(QFile::exists(primeira.RetInfEvento.NomeArquivo));
    EXPECT_EQ(QString::fromUtf8(primeira.RetInfEvento.XML), ComponenteWS::ler(primeira.RetInfEvento.NomeArquivo));
    EXPECT_EQ(juizEsquema(ComponenteWS::ler(primeira.RetInfEvento.NomeArquivo), u"procCCeNFe_v1.00.xsd"_s), QString());
    EXPECT_EQ(juizAssinatura(primeira.RetInfEvento.NomeArquivo, u"infEvento"_s), QString());
    EXPECT_EQ(juizEsquema(ComponenteWS::ler(c->achar(u"Docs"_s, u"1-ped-eve.xml"_s)), u"envCCe_v1.00.xsd"_s), QString());
    EXPECT_FALSE(c->achar(u"Docs"_s, u"1-eve.xml"_s).isEmpty());

    // Twenty letters in one lote: sequences 2 to 20 are new, 1 is a duplicate (573), each
    // answer reaching its own event.
    nfe().CartaCorrecao().CCe().Evento.Clear();
    for (int seq = 1; seq <= 20; ++seq)
        carta(seq);
    ASSERT_TRUE(nfe().EnviarCartaCorrecao(2));
    ASSERT_EQ(nfe().EventoNFe().Evento.Count(), 20);
    for (int i = 0; i < 20; ++i) {
        const TInfEventoCollectionItem& e = nfe().EventoNFe().Evento[i];
        SCOPED_TRACE(e.InfEvento.nSeqEvento);
        // The expected answer is chosen by the event's own sequence and not by its position. The
        // send as a whole returned true even with one event refused, so a caller has to look at
        // each event's cStat.
        if (e.InfEvento.nSeqEvento == 1) {
            EXPECT_EQ(e.RetInfEvento.cStat, 573) << e.RetInfEvento.xMotivo;
            EXPECT_TRUE(e.RetInfEvento.XML.isEmpty());
        } else {
            EXPECT_EQ(e.RetInfEvento.cStat, 135) << e.RetInfEvento.xMotivo;
            EXPECT_TRUE(e.RetInfEvento.NomeArquivo.endsWith(
                u"110110"_s + chave + QString::number(e.InfEvento.nSeqEvento).rightJustified(2, u'0')
                + u"-procEventoNFe.xml"_s));
        }
    }

    // Cancellation of the loaded note: consult for its protocol, then the event.
    ASSERT_TRUE(nfe().Cancelamento(u"Cancelamento por erro de digitacao"_s, 3));
    const TInfEventoCollectionItem& cancel = nfe().EventoNFe().Evento[0];
    EXPECT_EQ(cancel.RetInfEvento.cStat, 135);
    EXPECT_EQ(cancel.InfEvento.detEvento.nProt, n.NFe().procNFe.nProt);
    EXPECT_EQ(juizEsquema(ComponenteWS::ler(cancel.RetInfEvento.NomeArquivo), u"procEventoCancNFe_v1.00.xsd"_s), QString());
    // Copied out because the next call sends a new event, while the consults below still need this
    // protocol to compare with.
    const QString protocoloCancelamento = cancel.RetInfEvento.nProt;

    // A second cancellation is a duplicate event: no success.
    const auto r = falhaDe<ERejeicaoNFe>([&] { nfe().Cancelamento(u"Cancelamento por erro de digitacao"_s, 4); });
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->cStat(), 573);

    // The consult now says cancelled, with the cancellation's protocol; its events filed one by one.
    nfe().NotasFiscais().Clear();
    // The sends above already filed these events. With the folder gone, the files counted below
    // can only come from the consult.
    ASSERT_TRUE(QDir(c->pasta(u"Evento"_s)).removeRecursively());
    ASSERT_TRUE(nfe().Consultar(chave, true));
    const TNFeConsulta& consulta = nfe().WebServices().Consulta;
    EXPECT_EQ(consulta.cStat, 101);
    EXPECT_EQ(consulta.Protocolo, protocoloCancelamento);
    // Twenty letters, the first one and sequences 2 to 20, plus the cancellation.
    EXPECT_EQ(nfe().WebServices().Consulta.procEventoNFe().Count(), 21);
    EXPECT_EQ(c->arquivos(u"Evento"_s).size(), 21) << c->arquivos(u"Evento"_s).join(u' ');
    const QString arquivoCancel = c->achar(u"Evento"_s, u"110111"_s + chave + u"01-procEventoNFe.xml"_s);
    ASSERT_FALSE(arquivoCancel.isEmpty());

    // The authorised note loaded again and consulted: it keeps its authorisation protocol, or,
    // with AtualizarXMLCancelado, takes the cancellation's and is written again from its model.
    for (const bool atualizar : {false, true}) {
        SCOPED_TRACE(atualizar);
        c->nfe->Configuracoes().Geral().AtualizarXMLCancelado = atualizar;
        nfe().NotasFiscais().Clear();
        // Both passes start from the same stored text, so the second does not inherit what the
        // first consult did to the note.
        nfe().NotasFiscais().LoadFromString(autorizada);
        NotaFiscal& carregada = nfe().NotasFiscais().Items(0);
        ASSERT_TRUE(nfe().Consultar());
        EXPECT_EQ(consulta.cStat, 101);
        EXPECT_EQ(consulta.Protocolo, protocoloCancelamento);
        if (atualizar) {
            // The setting decides whose answer the loaded note shows: 101 with the cancellation's
            // protocol here, 100 with the authorisation's in the other branch. The service object
            // reports 101 either way.
            EXPECT_EQ(carregada.cStat(), 101);
            EXPECT_EQ(carregada.NFe().procNFe.nProt, protocoloCancelamento);
        } else {
            EXPECT_EQ(carregada.cStat(), 100);
            EXPECT_EQ(carregada.NFe().procNFe.nProt, protocoloAutorizacao);
            EXPECT_TRUE(carregada.XMLOriginal().contains(u"<nProt>"_s + protocoloAutorizacao + u"</nProt>"_s));
        }
    }
}

TEST_F(SefazNFe, CancelamentoPeloLoteDeEventosCompletaOQueFalta)
{
    iniciar(TpcnModeloDF::moNFe);
    NotaFiscal& n = nfe55(620, 73829104);
    n.Assinar();
    const QString assinada = n.XMLAssinado();
    ASSERT_TRUE(nfe().Enviar(u"1"_s, false, true));
    const QString chave = n.NumID();
    const QString protocolo = n.NFe().procNFe.nProt;

    // The note as signed, without its protocol: the event takes key and author from it, and its
    // protocol from a consult.
    nfe().NotasFiscais().Clear();
    nfe().NotasFiscais().LoadFromString(assinada);
    // Key, author, sequence and protocol are left unset on purpose. The reference stays in use
    // after the send, because EnviarEvento completes this very event.
    TInfEvento& e = nfe().EventoNFe().Evento.New().InfEvento;
    e.tpEvento = TpcnTpEvento::teCancelamento;
    e.dhEvento = agoraSP(-5);
    e.detEvento.xJust = u"Cancelamento pedido pelo cliente na loja"_s;
    ASSERT_TRUE(nfe().EnviarEvento(7));
    EXPECT_EQ(e.chNFe, chave);
    EXPECT_EQ(e.nSeqEvento, 1);
    EXPECT_EQ(e.tpAmb, TpcnTipoAmbiente::taHomologacao);
    EXPECT_EQ(ws_detalhe::somenteDigitos(e.CNPJ), kEmitente);
    EXPECT_EQ(e.detEvento.nProt, protocolo);
    // The consult's request file is the evidence that the protocol was fetched from the authority,
    // since the loaded text did not hold it.
    EXPECT_FALSE(c->achar(u"Docs"_s, chave + u"-ped-sit.xml"_s).isEmpty()) << "sem consulta do protocolo";
    EXPECT_EQ(nfe().EventoNFe().Evento[0].RetInfEvento.cStat, 135);
    EXPECT_TRUE(c->arquivos(u"Docs"_s).contains(u"7-ped-eve.xml"_s));

    // A key that is not loaded is refused before anything is sent.
    nfe().EventoNFe().Evento.Clear();
    TInfEvento& outro = nfe().EventoNFe().Evento.New().InfEvento;
    outro.tpEvento = TpcnTpEvento::teCCe;
    // A well-formed 44-digit key of the same issuer, but for number 4242, while the note loaded is
    // number 620.
    outro.chNFe = u"35260711222333000181550010000042421123456780"_s;
    try {
        nfe().EnviarEvento(8);
        ADD_FAILURE() << "evento de nota não carregada";
    } catch (const EVORaNFeException& ex) {
        EXPECT_EQ(ex.mensagem(), u"Não existe NFe com a chave [35260711222333000181550010000042421123456780] carregada"_s);
    }
    // The request file is absent, so the refusal came before lote 8 was written or sent.
    EXPECT_FALSE(c->arquivos(u"Docs"_s).contains(u"8-ped-eve.xml"_s));
}

TEST_F(SefazNFe, ManifestacaoEDistribuicao)
{
    iniciar(TpcnModeloDF::moNFe);
    c->nfe->Configuracoes().Arquivos().SalvarEvento = true;
    NotaFiscal& n = nfe55(610, 91827364);
    ASSERT_TRUE(nfe().Enviar(u"1"_s, false, true));
    const QString chave = n.NumID();
    // From here on no note is loaded. The recipient's event below names a key that is not in the
    // list and still has to go through.
    nfe().NotasFiscais().Clear();

    // The recipient first gets the summary.
    ASSERT_TRUE(nfe().DistribuicaoDFePorUltNSU(35, kDestinatario, u"0"_s));
    // The same object serves the later queries, so d shows the newest answer each time; values
    // needed across queries are copied out of it.
    TDistribuicaoDFe& d = nfe().WebServices().DistribuicaoDFe;
    EXPECT_EQ(d.retDistDFeInt().cStat, 138);
    ASSERT_EQ(d.retDistDFeInt().docZip.Count(), 1);
    EXPECT_EQ(d.retDistDFeInt().docZip[0].schema, TSchemaDFe::schresNFe);
    EXPECT_EQ(d.retDistDFeInt().docZip[0].NSU.size(), 15);
    EXPECT_EQ(d.ListaArqs(), QStringList {chave + u"-resNFe.xml"_s});
    // The value to hand to the next query. Callers keep it between queries so as not to receive
    // the same documents again.
    const QString ultimo = d.ProximoUltNSU();
    EXPECT_EQ(ultimo, d.retDistDFeInt().ultNSU);
    EXPECT_EQ(ultimo.size(), 15);
    // The saved request has more around it than the schema describes, so only the distDFeInt
    // element is cut out and judged.
    EXPECT_EQ(juizEsquema(trecho(ComponenteWS::ler(c->achar(u"Docs"_s, u"*-con-dist-dfe.xml"_s)), u"<distDFeInt"_s,
                                 u"</distDFeInt>"_s),
                          u"distDFeInt_v1.01.xsd"_s),
              QString());

    // Manifestation (awareness of the operation) by the recipient, through the national service.
    TInfEvento& e = nfe().EventoNFe().Evento.New().InfEvento;
    e.chNFe = chave;
    e.CNPJ = kDestinatario;
    // 91 names the national environment as the receiving body instead of a state; the layout
    // checked after the send follows from it.
    e.setcOrgao(91);
    e.dhEvento = agoraSP(-5);
    e.tpEvento = TpcnTpEvento::teManifDestCiencia;
    ASSERT_TRUE(nfe().EnviarEvento(1));
    EXPECT_EQ(nfe().WebServices().EnvEvento.Layout(), TLayOut::LayNFeEventoAN);
    EXPECT_EQ(nfe().EventoNFe().Evento[0].RetInfEvento.cStat, 135);
    EXPECT_EQ(juizEsquema(ComponenteWS::ler(nfe().EventoNFe().Evento[0].RetInfEvento.NomeArquivo),
                          u"procConfRecebtoNFe_v1.00.xsd"_s),
              QString());

    // Then the full document, from where the last query stopped.
    ASSERT_TRUE(nfe().DistribuicaoDFePorUltNSU(35, kDestinatario, ultimo));
    ASSERT_EQ(d.retDistDFeInt().docZip.Count(), 1);
    EXPECT_EQ(d.retDistDFeInt().docZip[0].schema, TSchemaDFe::schprocNFe);
    EXPECT_EQ(d.ListaArqs(), QStringList {chave + u"-nfe.xml"_s});
    const QString completo = c->achar(u"Download"_s, chave + u"-nfe.xml"_s);
    ASSERT_FALSE(completo.isEmpty());
    EXPECT_EQ(juizEsquema(ComponenteWS::ler(completo), u"procNFe_v4.00.xsd"_s), QString());
    const QString seguinte = d.ProximoUltNSU();
    // A comparison of strings, which agrees with the numeric order because NSUs are padded to
    // fifteen digits.
    EXPECT_GT(seguinte, ultimo);

    // Nothing new: 137, and the last NSU stays.
    ASSERT_TRUE(nfe().DistribuicaoDFePorUltNSU(35, kDestinatario, seguinte));
    EXPECT_EQ(d.retDistDFeInt().cStat, 137);
    EXPECT_TRUE(d.ListaArqs().isEmpty());
    EXPECT_EQ(d.ProximoUltNSU(), seguinte);

    // An NSU beyond the service's: refused, and the last NSU does not move back.
    const QString alem = u"000000000009999"_s;
    const auto r = falhaDe<ERejeicaoNFe>([&] { nfe().DistribuicaoDFePorUltNSU(35, kDestinatario, alem); });
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->cStat(), 589);
    EXPECT_TRUE(r->mensagem().startsWith(u"Retorno:589 - Rejeição: "_s)) << r->mensagem();
    // The position stays at the value that was asked for, even though the service refused it.
    EXPECT_EQ(d.ProximoUltNSU(), alem);

    // By key, and the issuer's side: the manifestation reaches the issuer as a full event.
    ASSERT_TRUE(nfe().DistribuicaoDFePorChaveNFe(35, kDestinatario, chave));
    EXPECT_EQ(d.retDistDFeInt().cStat, 138);
    // The issuer's queue is read from the start, under its own CNPJ, separately from the
    // recipient's positions used above.
    ASSERT_TRUE(nfe().DistribuicaoDFePorUltNSU(35, kEmitente, u"0"_s));
    // 210210 is the awareness event that the recipient sent; the name follows the same type, key
    // and sequence pattern as the other event files.
    const QString eventoEmitente = u"210210"_s + chave + u"01-procEventoNFe.xml"_s;
    EXPECT_TRUE(d.ListaArqs().contains(eventoEmitente)) << d.ListaArqs().join(u' ');
    EXPECT_FALSE(c->achar(u"Download"_s, eventoEmitente).isEmpty());
}

TEST_F(SefazNFe, ConsultaDeCadastro)
{
    iniciar(TpcnModeloDF::moNFe);
    // This service is filled in and run directly, through its own fields and Executar.
    TNFeConsultaCadastro& s = nfe().WebServices().ConsultaCadastro;
    s.UF = u"SP"_s;
    s.setCNPJ(kEmitente);
    ASSERT_TRUE(s.Executar()) << s.Msg();
    EXPECT_EQ(s.cStat, 111);
    // The name and registration are those that iniciar registered with --taxpayer, so the answer
    // is tied to the CNPJ asked for.
    EXPECT_EQ(s.RetConsCad().InfCad[0].xNome, u"MERCEARIA SAO JOAO LTDA"_s);
    EXPECT_EQ(s.RetConsCad().InfCad[0].IE, u"110042490114"_s);
    EXPECT_EQ(juizEsquema(ComponenteWS::ler(c->achar(u"Docs"_s, u"*-ped-cad.xml"_s)), u"consCad_v2.00.xsd"_s), QString());

    s.setCNPJ(u"11444777000161"_s);
    // Here a refusal is a false return with the reason in Msg(), not an exception as in Enviar.
    // The object is used again with only the CNPJ changed, so cStat and Msg() must both come from
    // the new answer.
    EXPECT_FALSE(s.Executar());
    EXPECT_EQ(s.cStat, 259);
    EXPECT_EQ(s.Msg(), u"Rejeição: CNPJ da consulta não cadastrado como contribuinte na UF"_s);
}

} // namespace
