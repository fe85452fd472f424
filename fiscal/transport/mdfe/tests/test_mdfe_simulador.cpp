// The loopback stand-in of the MDF-e services, driven over the component's own HTTP transport with
// messages of this engine: a batch authorised on its receipt, the not-closed query before and
// after the closing event, the consult of a closed manifest with its event, rejections of a bad
// signature and of a message the schema refuses, and injected faults.
#include "comum.h"

#include "fiscal/core/xml/textoxml.h"
#include "fiscal/transport/mdfe/componente_mdfe.h"
#include "fiscal/transport/mdfe/leitura.h"
#include "fiscal/transport/mdfe/mensagens.h"
#include "fiscal/transport/mdfe/webservices_mdfe.h"
#include "fiscal/core/webservices/ws_texto.h"
#include "fiscal/transport/mdfe/excecao.h"
#include "testsupport/descompactar.h"
#include "testsupport/espera.h"
#include "testsupport/juizes.h"
#include "testsupport/simulador_mdfe.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <thread>

using namespace quorel;
using namespace quorel::mdfe;
using namespace Qt::StringLiterals;

namespace {

// Wraps a raw message for the exchanges that skip the component's service classes. The XML
// declaration is stripped first because one may stand only at the very start of a document, and
// here the message ends up inside the Body.
QString envelope(const QString& mensagem)
{
    return u"<soap12:Envelope xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"><soap12:Body>"
           u"<mdfeDadosMsg xmlns=\"http://www.portalfiscal.inf.br/mdfe/wsdl/MDFe\">"_s
        + textoxml::semDeclaracao(mensagem) + u"</mdfeDadosMsg></soap12:Body></soap12:Envelope>"_s;
}

struct Ambiente {
    Ambiente()
    {
        TConfiguracoesMDFe& c = mdfe.Configuracoes();
        c.Geral().setSSLLib(libOpenSSL);
        // Off by default; the tests that look for stored files turn it on at the point from which
        // files should count.
        c.Geral().Salvar = false;
        // State and environment together select the section of the service table: PR with
        // homologation is the MDFe_PR_H that usarSimulador writes.
        c.WebServices().setUF(u"PR"_s);
        c.WebServices().Ambiente = TpcnTipoAmbiente::taHomologacao;
        c.Arquivos().setPathSchemas(mdfe_teste::compartilhado() + u"/fixtures/schemas/mdfe"_s);
        c.Arquivos().setPathSalvar(pasta.path());
        c.Arquivos().PathMDFe = pasta.path();
        // The certificate's holder is the CNPJ that the tests put as issuer of the manifests and
        // as author of the events.
        c.Certificados().setArquivoPFX(mdfe_teste::compartilhado()
                                       + u"/fixtures/certs/cert_cnpj_06157250000116_senha_minhasenha.pfx"_s);
        c.Certificados().setSenha("minhasenha");
    }
    QString trocar(const QString& mensagem)
    {
        return mdfe.SSL().Enviar(envelope(mensagem), sim.url(), u"acao"_s);
    }
    // Builds the not-closed query with the component's own writer but sends it by the raw path, so
    // a test can ask what is open without touching the result kept in ConsMDFeNaoEnc.
    QString naoEncerrados()
    {
        TConsMDFeNaoEnc c;
        c.tpAmb = TpcnTipoAmbiente::taHomologacao;
        c.CNPJCPF = u"06157250000116"_s;
        c.Versao = u"3.00"_s;
        // The service text of this query, CONSULTAR NÃO ENCERRADOS, carries an accent that the
        // schema expects, so the writer must not strip it.
        c.Gerador.Opcoes.RetirarAcentos = false;
        c.GerarXML();
        return trocar(c.Gerador.ArquivoFormatoXML);
    }
    // Builds one event and returns it signed, ready for trocar. The fields of a cancellation
    // (xJust) and of a closing (dtEnc, cUF, cMun) are both filled whatever the type, so one helper
    // serves the two.
    QString evento(TpcnTpEvento tipo, const QString& chave, const QString& nProt)
    {
        TEventoMDFe lote;
        lote.Versao = u"3.00"_s;
        // Whitespace between elements is part of what an XML signature digests, so the text is
        // generated without indentation before it is signed.
        lote.Gerador.Opcoes.IdentarXML = false;
        TInfEvento& e = lote.Evento.New().InfEvento;
        e.chMDFe = chave;
        e.tpAmb = TpcnTipoAmbiente::taHomologacao;
        e.CNPJCPF = u"06157250000116"_s;
        e.dhEvento = QDateTime::currentDateTime();
        e.tpEvento = tipo;
        e.nSeqEvento = 1;
        e.detEvento.nProt = nProt;
        e.detEvento.xJust = u"Viagem cancelada pelo contratante"_s;
        e.detEvento.dtEnc = QDateTime::currentDateTime();
        e.detEvento.cUF = 41;
        e.detEvento.cMun = 4106902;
        lote.GerarXML();
        // Signing comes last: the digest covers infEvento, and a later change to its content makes
        // the signature fail, as the 297 case shows.
        return mdfe.SSL().Assinar(lote.Gerador.ArquivoFormatoXML, u"eventoMDFe"_s, u"infEvento"_s);
    }
    QTemporaryDir pasta;
    TVORaMDFe mdfe;
    teste::SimuladorMDFe sim {mdfe_teste::compartilhado() + u"/fixtures/schemas/mdfe"_s};
};

// Parses an answer with the reader type the caller names. It returns a value, so it uses EXPECT
// rather than ASSERT: a failed parse marks the test as failed, shows the first 300 characters and
// still hands back the reader, whose fields the caller then compares.
template <typename Leitor>
Leitor ler(const QString& resposta)
{
    Leitor r;
    r.Leitor.Arquivo = resposta;
    EXPECT_TRUE(r.LerXml()) << resposta.left(300).toStdString();
    return r;
}

// A well-formed 44-digit key that belongs to no loaded manifest: the manifest number inside it is
// 999, while the manifests built here are numbered 3 and 4.
QString kChaveOutra()
{
    return u"41261206157250000116580010000009991407182931"_s;
}

// Both outside tools must be on the path, since one without the other leaves either signatures or
// schemas unjudged. The message size test does not ask, as it exchanges nothing.
bool juizesPresentes()
{
    return !QStandardPaths::findExecutable(u"xmlsec1"_s).isEmpty()
        && !QStandardPaths::findExecutable(u"xmllint"_s).isEmpty();
}

} // namespace

// Walks one manifest through its whole life by the raw path, asking for the open list at each
// stage: 112 before the receipt is polled, 111 once authorised, 112 again after the closing.
TEST(MDFeSimulador, AutorizaEncerraEConsultaOsNaoEncerrados)
{
    if (!juizesPresentes()) QUOREL_JUIZ_AUSENTE() << "xmlsec1 ou xmllint ausente";
    Ambiente a;
    Manifesto& m = a.mdfe.Manifestos().Add();
    mdfe_teste::preencher(m.MDFe(), TModalMDFe::moRodoviario, 3);
    // The issuer and cMDF both go into the access key, so they are set before XMLAssinado fixes
    // key and signature.
    m.MDFe().Emit.CNPJCPF = u"06157250000116"_s;
    m.MDFe().Ide.cMDF = 40718293;
    const QString lote = MontarEnviMDFe(u"3.00"_s, 7, {m.XMLAssinado()});
    EXPECT_EQ(mdfe_teste::validar(lote, u"enviMDFe_v3.00.xsd"_s), QString());

    const auto recebido = ler<TretEnvMDFe>(a.trocar(lote));
    // 103 says that the batch was received, not that the manifest was authorised. The receipt it
    // brings is needed for the next step, hence ASSERT here and on nRec.
    ASSERT_EQ(recebido.cStat, 103) << recebido.xMotivo.toStdString();
    ASSERT_FALSE(recebido.infRec.nRec.isEmpty());

    // Not authorised before its receipt is polled.
    EXPECT_EQ(ler<TRetConsMDFeNaoEnc>(a.naoEncerrados()).cStat, 112);
    const QString processado = a.trocar(u"<consReciMDFe xmlns=\"http://www.portalfiscal.inf.br/mdfe\" versao=\"3.00\">"
                                        u"<tpAmb>2</tpAmb><nRec>"_s
                                        + recebido.infRec.nRec + u"</nRec></consReciMDFe>"_s);
    // Two statuses travel in this answer: 104 for the batch as processed, and inside protMDFe the
    // manifest's own, 100. Only the inner one is an authorisation.
    EXPECT_TRUE(processado.contains(u"<cStat>104</cStat>"_s));
    TProcMDFe prot;
    TLeitor leitor;
    leitor.Arquivo = processado;
    // rExtrai positions the reader on the protocol group, which LerProtocolo then reads, so it has
    // to succeed before that call.
    ASSERT_FALSE(leitor.rExtrai(1, u"protMDFe"_s).isEmpty());
    LerProtocolo(leitor, prot);
    EXPECT_EQ(prot.cStat, 100);
    EXPECT_EQ(prot.chMDFe, m.NumID());

    const auto abertos = ler<TRetConsMDFeNaoEnc>(a.naoEncerrados());
    EXPECT_EQ(abertos.cStat, 111);
    // ASSERT rather than EXPECT, because the next lines index the first entry.
    ASSERT_EQ(abertos.InfMDFe.Count(), 1);
    EXPECT_EQ(abertos.InfMDFe[0].chMDFe, m.NumID());
    EXPECT_EQ(abertos.InfMDFe[0].nProt, prot.nProt);

    // The closing: registered, the manifest leaves the open list, the consult says 132 with it.
    const auto enc = ler<TRetEventoMDFe>(a.trocar(a.evento(TpcnTpEvento::teEncerramento, m.NumID(), prot.nProt)));
    EXPECT_EQ(enc.cStat, 135);
    EXPECT_EQ(ler<TRetConsMDFeNaoEnc>(a.naoEncerrados()).cStat, 112);
    TConsSitMDFe cons;
    cons.tpAmb = TpcnTipoAmbiente::taHomologacao;
    cons.chMDFe = m.NumID();
    cons.Versao = u"3.00"_s;
    cons.GerarXML();
    const auto sit = ler<TRetConsSitMDFe>(a.trocar(cons.Gerador.ArquivoFormatoXML));
    EXPECT_EQ(sit.cStat, 132);
    // The closing does not replace the authorisation in the consult: protMDFe still holds the
    // original protocol, and the closing comes apart in procEventoMDFe.
    EXPECT_EQ(sit.protMDFe.nProt, prot.nProt);
    ASSERT_EQ(sit.procEventoMDFe.Count(), 1);
    EXPECT_EQ(sit.procEventoMDFe[0].RetEventoMDFe.InfEvento.tpEvento, TpcnTpEvento::teEncerramento);

    // A closed manifest is neither closed nor cancelled again.
    EXPECT_EQ(ler<TRetEventoMDFe>(a.trocar(a.evento(TpcnTpEvento::teCancelamento, m.NumID(), prot.nProt))).cStat, 580);
    // The 580 just above did not enter this list, so an empty list does not mean that no request
    // was rejected.
    EXPECT_TRUE(a.sim.Recusas().isEmpty()) << a.sim.Recusas().join(u'|').toStdString();
}

TEST(MDFeSimulador, RecusasEFalhasInjetadas)
{
    if (!juizesPresentes()) QUOREL_JUIZ_AUSENTE() << "xmlsec1 ou xmllint ausente";
    Ambiente a;
    const QString chave = u"41261206157250000116580010000001231407182938"_s;
    // A signed event changed after signing: 297.
    QString adulterado = a.evento(TpcnTpEvento::teCancelamento, chave, u"941260000012345"_s);
    // Both texts have 16 characters, so the justification stays as long as before and the
    // signature is what no longer matches.
    adulterado.replace(u"Viagem cancelada"_s, u"Viagem desfeita!"_s);
    // The key is unknown too, yet the answer is 297 and not 217: the signature is judged before
    // the key is looked up.
    EXPECT_EQ(ler<TRetEventoMDFe>(a.trocar(adulterado)).cStat, 297);
    // A message the schema refuses: 215; an unknown key: 217.
    EXPECT_EQ(ler<TRetConsSitMDFe>(a.trocar(u"<consSitMDFe xmlns=\"http://www.portalfiscal.inf.br/mdfe\" "
                                            u"versao=\"3.00\"><tpAmb>2</tpAmb><xServ>CONSULTAR</xServ><chMDFe>123"
                                            u"</chMDFe></consSitMDFe>"_s))
                  .cStat,
              215);
    EXPECT_EQ(ler<TRetEventoMDFe>(a.trocar(a.evento(TpcnTpEvento::teCancelamento, chave, u"941260000012345"_s))).cStat,
              217);
    // Three messages were rejected but two are listed, so this is not a count of rejections.
    EXPECT_EQ(a.sim.Recusas().size(), 2);

    a.sim.Injetar(teste::SimuladorMDFe::Falha::ConsumoIndevido);
    // The bare element would not satisfy the schema, but the injected fault answers before the
    // content is judged: 656, not 215.
    EXPECT_TRUE(a.trocar(u"<consMDFeNaoEnc/>"_s).contains(u"<cStat>656</cStat>"_s));
    a.sim.Injetar(teste::SimuladorMDFe::Falha::SemResposta);
    // On the raw path a missing answer surfaces as some std::exception; the typed failure with its
    // contingency flag belongs to the component's operations.
    EXPECT_THROW(a.naoEncerrados(), std::exception);
    // Served again once the fault has passed.
    EXPECT_EQ(ler<TRetConsMDFeNaoEnc>(a.naoEncerrados()).cStat, 112);
}

namespace {

// Points the component's service table at the stand-in.
void usarSimulador(Ambiente& a)
{
    // Written inside the fixture's temporary folder, so it goes away with it.
    const QString ini = a.pasta.filePath(u"VORaMDFeServicos.ini"_s);
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write((u"[MDFe_PR_H]\nRecepcaoEvento_3.00="_s + a.sim.url() + u"\nMDFeConsNaoEnc_3.00="_s + a.sim.url()
             + u"\nMDFeRecepcao_3.00="_s + a.sim.url() + u"\nMDFeRecepcaoSinc_3.00="_s + a.sim.url()
             + u"\nMDFeRetRecepcao_3.00="_s + a.sim.url() + u"\nMDFeConsultaProtocolo_3.00="_s + a.sim.url()
             + u"\nURL-QRCode=https://dfe-portal.svrs.rs.gov.br/mdfe/qrCode\n"_s)
                .toUtf8());
    // Closed before its path is handed over, so that buffered text is on disk when the component
    // reads the table.
    f.close();
    a.mdfe.Configuracoes().Arquivos().setIniServicos(ini);
}

// Authorises one manifest of the certificate's holder in the stand-in; its key.
QString autorizar(Ambiente& a)
{
    // The exchange goes by the raw path, so the component's own service objects and status stay
    // untouched, but the manifest remains in its list and later events can find it by key.
    Manifesto& m = a.mdfe.Manifestos().Add();
    mdfe_teste::preencher(m.MDFe(), TModalMDFe::moRodoviario, 3);
    m.MDFe().Emit.CNPJCPF = u"06157250000116"_s;
    m.MDFe().Ide.cMDF = 40718293;
    const auto recebido = ler<TretEnvMDFe>(a.trocar(MontarEnviMDFe(u"3.00"_s, 1, {m.XMLAssinado()})));
    TLeitor leitor;
    leitor.Arquivo = a.trocar(u"<consReciMDFe xmlns=\"http://www.portalfiscal.inf.br/mdfe\" versao=\"3.00\">"
                              u"<tpAmb>2</tpAmb><nRec>"_s
                              + recebido.infRec.nRec + u"</nRec></consReciMDFe>"_s);
    // The protocol is stored in the loaded manifest, from where the event test takes nProt.
    // Without a protMDFe it stays empty and the key is returned all the same; the callers' later
    // expectations reveal it.
    if (!leitor.rExtrai(1, u"protMDFe"_s).isEmpty()) LerProtocolo(leitor, m.MDFe().procMDFe);
    return m.NumID();
}

} // namespace

TEST(MDFeConsultaNaoEncerrados, ListaOsAbertosDoEmitente)
{
    if (!juizesPresentes()) QUOREL_JUIZ_AUSENTE() << "xmlsec1 ou xmllint ausente";
    Ambiente a;
    usarSimulador(a);
    std::vector<TStatusVORaMDFe> estados;
    // Records the status at each change, so the test can compare the whole sequence and not just
    // the final state.
    a.mdfe.OnStatusChange = [&](RAVOrIVi&) { estados.push_back(a.mdfe.Status()); };

    // None yet: 112 is an answer, with an empty list.
    ASSERT_TRUE(a.mdfe.ConsultarMDFeNaoEnc(u"06.157.250/0001-16"_s));
    EXPECT_EQ(a.mdfe.ConsMDFeNaoEnc().cStat, 112);
    EXPECT_EQ(a.mdfe.ConsMDFeNaoEnc().InfMDFe.Count(), 0);
    // An operation makes exactly two changes, into its own status and back to idle.
    EXPECT_EQ(estados, (std::vector {TStatusVORaMDFe::stMDFeConsulta, TStatusVORaMDFe::stMDFeIdle}));

    const QString chave = autorizar(a);
    // The same holder as in the first call, now as bare digits; the punctuated form was accepted
    // as well.
    ASSERT_TRUE(a.mdfe.ConsultarMDFeNaoEnc(u"06157250000116"_s));
    const TMDFeConsultaMDFeNaoEnc& s = a.mdfe.ConsMDFeNaoEnc();
    EXPECT_EQ(s.cStat, 111);
    EXPECT_EQ(s.Msg, s.xMotivo);
    ASSERT_EQ(s.InfMDFe.Count(), 1);
    EXPECT_EQ(s.InfMDFe[0].chMDFe, chave);
    EXPECT_EQ(s.URL(), a.sim.url());
    EXPECT_EQ(s.SoapAction(), u"http://www.portalfiscal.inf.br/mdfe/wsdl/MDFeConsNaoEnc/mdfeConsNaoEnc");
    // The request kept its accent and passed the schema.
    EXPECT_TRUE(s.DadosMsg().contains(u"CONSULTAR NÃO ENCERRADOS"_s));
    EXPECT_TRUE(a.sim.Recusas().isEmpty()) << a.sim.Recusas().join(u'|').toStdString();
}

// Each kind of failure must reach the caller as an exception of the right type. The ADD_FAILURE
// after each call is reached only if nothing was raised.
TEST(MDFeConsultaNaoEncerrados, FalhasTipadasENuncaSucesso)
{
    if (!juizesPresentes()) QUOREL_JUIZ_AUSENTE() << "xmlsec1 ou xmllint ausente";
    Ambiente a;
    usarSimulador(a);
    // A log handler that marks every error handled does not turn a refusal into an answer.
    a.mdfe.OnGerarLog = [](const QString&, bool& tratado) { tratado = true; };

    a.sim.Injetar(teste::SimuladorMDFe::Falha::ConsumoIndevido);
    try {
        a.mdfe.ConsultarMDFeNaoEnc(u"06157250000116"_s);
        ADD_FAILURE() << "656 tomado como resposta";
    } catch (const EFalhaServicoDFe& f) {
        EXPECT_EQ(f.Tipo(), TTipoFalhaDFe::ConsumoIndevido);
        EXPECT_EQ(f.cStat(), 656);
    }

    // A CPF that does not check: refused here with the writer's message, nothing sent.
    const int antes = a.sim.Requisicoes();
    // Handlers are tried in order, so the service failure is listed before Erro: a bad CPF
    // reported as a communication failure fails the test instead of passing through the general
    // handler.
    try {
        a.mdfe.ConsultarMDFeNaoEnc(u"123"_s);
        ADD_FAILURE() << "CPF inválido enviado";
    } catch (const EFalhaServicoDFe&) {
        ADD_FAILURE() << "CPF inválido tratado como falha de comunicação";
    } catch (const Erro& e) {
        EXPECT_TRUE(e.mensagem().contains(u"CPF"_s)) << e.mensagem().toStdString();
    }
    // The count of requests proves that the refusal came before the transport and not from an
    // answer.
    EXPECT_EQ(a.sim.Requisicoes(), antes);

    // With no answer at all the failure allows contingency, and its text opens with the name of
    // the service that was called.
    a.sim.Injetar(teste::SimuladorMDFe::Falha::SemResposta);
    try {
        a.mdfe.ConsultarMDFeNaoEnc(u"06157250000116"_s);
        ADD_FAILURE() << "sem resposta tomado como resposta";
    } catch (const EFalhaServicoDFe& f) {
        EXPECT_TRUE(f.PermiteContingencia());
        EXPECT_TRUE(f.mensagem().startsWith(u"WebService Consulta MDF-e nao Encerradas:\r\n- Inativo ou Inoperante tente novamente."_s))
            << f.mensagem().toStdString();
    }

    a.sim.Injetar(teste::SimuladorMDFe::Falha::RespostaComDoctype);
    try {
        a.mdfe.ConsultarMDFeNaoEnc(u"06157250000116"_s);
        ADD_FAILURE() << "DOCTYPE tomado como resposta";
    } catch (const EFalhaServicoDFe& f) {
        EXPECT_EQ(f.Tipo(), TTipoFalhaDFe::RespostaInvalida);
    }
    // After the failures the result holds no entries and the component is idle, so a caller that
    // swallows the exception does not find an old list.
    EXPECT_EQ(a.mdfe.ConsMDFeNaoEnc().InfMDFe.Count(), 0);
    EXPECT_EQ(a.mdfe.Status(), TStatusVORaMDFe::stMDFeIdle);
}

// Abandoning from another thread while the authority has not answered ends the exchange as an
// abandonment (no contingency, the request may have arrived), never as a broken connection.
TEST(MDFeConsultaNaoEncerrados, AbandonarDeOutraLinhaEncerraATroca)
{
    if (!juizesPresentes()) QUOREL_JUIZ_AUSENTE() << "xmlsec1 ou xmllint ausente";
    Ambiente a;
    usarSimulador(a);
    // Read before the thread starts, so the thread waits for a count above it and cannot mistake
    // an earlier request for this one.
    const int antes = a.sim.Requisicoes();
    // The delay is long so that the abandonment, and not the answer, ends the exchange.
    a.sim.Injetar(teste::SimuladorMDFe::Falha::Atraso, 60000);
    std::thread abandono([&a, antes] {
        // Waits for the request to reach the stand-in, then gives up on it.
        if (teste::esperarAte([&] { return a.sim.Requisicoes() > antes; })) a.mdfe.Abandonar();
    });
    try {
        a.mdfe.ConsultarMDFeNaoEnc(u"06157250000116"_s);
        ADD_FAILURE() << "a troca não foi abandonada";
    } catch (const EFalhaServicoDFe& f) {
        EXPECT_EQ(f.Tipo(), TTipoFalhaDFe::Abandonado) << f.mensagem().toStdString();
        EXPECT_FALSE(f.PermiteContingencia());
        EXPECT_TRUE(f.PodeTerSidoRecebido());
    }
    // Joined before the flag is checked, so Abandonar has returned and the other thread no longer
    // uses the fixture.
    abandono.join();
    // The request to abandon lasts for one operation: it is cleared when that one ends, otherwise
    // the next query would be dropped as well.
    EXPECT_FALSE(a.mdfe.Abandonado());
    EXPECT_EQ(a.mdfe.Status(), TStatusVORaMDFe::stMDFeIdle);
    // The next operation starts clean.
    ASSERT_TRUE(a.mdfe.ConsultarMDFeNaoEnc(u"06157250000116"_s));
    EXPECT_EQ(a.mdfe.ConsMDFeNaoEnc().cStat, 112);

    // Through the program's own transport: the operator gives up while its handler waits.
    a.mdfe.OnTransmit = [&a](const QString&, const QString&, const QString&, const QString&, QString&, int&, int&) {
        a.mdfe.Abandonar();
        throw Erro(u"transporte interrompido"_s);
    };
    try {
        a.mdfe.ConsultarMDFeNaoEnc(u"06157250000116"_s);
        ADD_FAILURE() << "a troca não foi abandonada";
    } catch (const EFalhaServicoDFe& f) {
        // The handler both abandons and throws an error of its own; the abandonment wins, and the
        // caller does not see the interrupted transport as the cause.
        EXPECT_EQ(f.Tipo(), TTipoFalhaDFe::Abandonado) << f.mensagem().toStdString();
    }
    EXPECT_FALSE(a.mdfe.Abandonado());
}

// First the refusals made locally, with the request count unchanged, then a closing that is
// registered, then the same closing refused by the authority.
TEST(MDFeEnvioDeEvento, EncerramentoRegistradoERecusasAntesDeEnviar)
{
    if (!juizesPresentes()) QUOREL_JUIZ_AUSENTE() << "xmlsec1 ou xmllint ausente";
    Ambiente a;
    usarSimulador(a);
    a.mdfe.Configuracoes().Geral().setSSLLib(libOpenSSL);
    // Refusals are raised whatever the log handler marks.
    a.mdfe.OnGerarLog = [](const QString&, bool& tratado) { tratado = true; };
    const QString chave = autorizar(a);
    TEventoMDFe& lote = a.mdfe.EventoMDFe();
    // Returns the text of the error raised, or a fixed text when nothing is raised, so a missing
    // refusal fails the comparison instead of passing unnoticed.
    const auto mensagem = [&] {
        try {
            a.mdfe.EnviarEvento(1);
        } catch (const Erro& e) {
            return e.mensagem();
        }
        return u"(nada levantado)"_s;
    };
    EXPECT_EQ(mensagem(), u"ERRO: Nenhum Evento adicionado ao Lote");
    // Adds an event to the component's own batch and returns it, so the caller can complete it.
    // CNPJCPF is left unset on purpose of the later check: the component has to take it from the
    // manifest's issuer.
    const auto novo = [&](TpcnTpEvento tipo, const QString& ch) -> TInfEvento& {
        TInfEvento& e = lote.Evento.New().InfEvento;
        e.chMDFe = ch;
        e.tpAmb = TpcnTipoAmbiente::taHomologacao;
        e.dhEvento = QDateTime::currentDateTime();
        e.tpEvento = tipo;
        e.nSeqEvento = 1;
        e.detEvento.nProt = a.mdfe.Manifestos()[0].MDFe().procMDFe.nProt;
        e.detEvento.dtEnc = QDateTime::currentDateTime();
        e.detEvento.cUF = 41;
        e.detEvento.cMun = 4106902;
        return e;
    };
    // Taken after autorizar, which already used two requests, one for the batch and one for the
    // receipt.
    const int antes = a.sim.Requisicoes();
    novo(TpcnTpEvento::teEncerramento, chave);
    novo(TpcnTpEvento::teEncerramento, chave);
    EXPECT_EQ(mensagem(), u"ERRO: Conjunto de Eventos transmitidos (máximo de 1) excedido. Quantidade atual: 2");
    // A refused batch keeps its events, so it is emptied before each new case; otherwise the limit
    // of one would hide the refusal being tested.
    lote.Evento.Clear();
    novo(TpcnTpEvento::teEncerramento, kChaveOutra());
    EXPECT_EQ(mensagem(), u"Não existe MDFe com a chave ["_s + kChaveOutra() + u"] carregado"_s);
    // A cancellation with a short justification: the writer's message, nothing sent.
    lote.Evento.Clear();
    // The text has 13 characters, below the 15 that the layout asks of a justification.
    novo(TpcnTpEvento::teCancelamento, chave).detEvento.xJust = u"Erro no frete"_s;
    EXPECT_TRUE(mensagem().contains(u"xJust"_s));
    EXPECT_EQ(a.sim.Requisicoes(), antes);

    // The closing: the author is the manifest's issuer, the stand-in registers it.
    lote.Evento.Clear();
    novo(TpcnTpEvento::teEncerramento, chave);
    ASSERT_TRUE(a.mdfe.EnviarEvento(5));
    EXPECT_EQ(lote.Evento[0].InfEvento.CNPJCPF, u"06157250000116");
    EXPECT_EQ(lote.Evento[0].RetInfEvento.cStat, 135);
    EXPECT_FALSE(lote.Evento[0].RetInfEvento.nProt.isEmpty());
    // EnviarEvento signs by itself: the events were added unsigned, and the signature is read back
    // into them.
    EXPECT_FALSE(lote.Evento[0].signature.SignatureValue.isEmpty());
    EXPECT_TRUE(a.sim.Recusas().isEmpty()) << a.sim.Recusas().join(u'|').toStdString();
    ASSERT_TRUE(a.mdfe.ConsultarMDFeNaoEnc(u"06157250000116"_s));
    EXPECT_EQ(a.mdfe.ConsMDFeNaoEnc().cStat, 112);

    // Closed already: the authority's refusal, never a success.
    try {
        // The batch was not cleared, so the same closing goes out again. The rejection arrives as
        // ERejeicaoDFe carrying the authority's status.
        a.mdfe.EnviarEvento(6);
        ADD_FAILURE() << "recusa tomada como registro";
    } catch (const ERejeicaoDFe& r) {
        EXPECT_EQ(r.cStat(), 580);
    }
    EXPECT_EQ(a.mdfe.Status(), TStatusVORaMDFe::stMDFeIdle);
}

namespace {
// One manifest of the certificate's holder loaded in the component, signed.
Manifesto& carregar(Ambiente& a, int cMDF = 40718293, int nMDF = 3)
{
    // The list owns the manifest; callers receive a reference that lasts until the list is
    // cleared.
    Manifesto& m = a.mdfe.Manifestos().Add();
    mdfe_teste::preencher(m.MDFe(), TModalMDFe::moRodoviario, nMDF);
    m.MDFe().Emit.CNPJCPF = u"06157250000116"_s;
    m.MDFe().Ide.cMDF = cMDF;
    // Called for its effect, the result being discarded: the signed text is now kept by the
    // manifest. Fields changed afterwards do not reach it until it is emptied and produced again.
    m.XMLAssinado();
    return m;
}
} // namespace

TEST(MDFeEnvio, LoteAutorizadoNoReciboComOProcessadoValido)
{
    if (!juizesPresentes()) QUOREL_JUIZ_AUSENTE() << "xmlsec1 ou xmllint ausente";
    Ambiente a;
    usarSimulador(a);
    Manifesto& m = carregar(a);
    std::vector<TStatusVORaMDFe> estados;
    a.mdfe.OnStatusChange = [&](RAVOrIVi&) { estados.push_back(a.mdfe.Status()); };

    TWebServices& ws = a.mdfe.WebServices();
    // Envia runs both steps, the batch and then the polling of its receipt. The explicit qint64
    // chooses the overload that takes a number; another takes the batch number as text.
    ASSERT_TRUE(ws.Envia(qint64 {17}));
    EXPECT_EQ(mdfe_teste::validar(ws.Enviar.DadosMsg(), u"enviMDFe_v3.00.xsd"_s), QString());
    EXPECT_TRUE(ws.Enviar.DadosMsg().contains(u"<idLote>17</idLote>"_s));
    EXPECT_EQ(ws.Enviar.cStat, 103);
    EXPECT_FALSE(ws.Enviar.Recibo().isEmpty());
    EXPECT_EQ(ws.Enviar.SoapAction(), u"http://www.portalfiscal.inf.br/mdfe/wsdl/MDFeRecepcao/mdfeRecepcaoLote");
    EXPECT_EQ(ws.Retorno.SoapAction(), u"http://www.portalfiscal.inf.br/mdfe/wsdl/MDFeRetRecepcao/mdfeRetRecepcao");
    EXPECT_EQ(mdfe_teste::validar(ws.Retorno.DadosMsg(), u"consReciMDFe_v3.00.xsd"_s), QString());
    EXPECT_EQ(ws.Retorno.Consultas, 1);
    EXPECT_EQ(ws.Retorno.ChaveMDFe, m.NumID());

    // The authorisation reached the manifest, and its processed XML passes the published schema.
    EXPECT_EQ(m.cStat(), 100);
    EXPECT_TRUE(m.Confirmado());
    EXPECT_EQ(m.MDFe().procMDFe.nProt, ws.Retorno.Protocolo);
    ASSERT_TRUE(m.XMLOriginal().contains(u"<mdfeProc"_s));
    EXPECT_EQ(mdfe_teste::validar(m.XMLOriginal(), u"procMDFe_v3.00.xsd"_s), QString());
    // Four changes because two services ran, and the component goes back to idle between them.
    EXPECT_EQ(estados, (std::vector {TStatusVORaMDFe::stMDFeRecepcao, TStatusVORaMDFe::stMDFeIdle, TStatusVORaMDFe::stMDFeRetRecepcao, TStatusVORaMDFe::stMDFeIdle}));
    EXPECT_TRUE(a.sim.Recusas().isEmpty()) << a.sim.Recusas().join(u'|').toStdString();
}

TEST(MDFeEnvio, SincronoComprimidoDosBytesUTF8)
{
    if (!juizesPresentes()) QUOREL_JUIZ_AUSENTE() << "xmlsec1 ou xmllint ausente";
    Ambiente a;
    usarSimulador(a);
    // An accented text, kept, proves which bytes were compressed.
    a.mdfe.Configuracoes().Geral().RetirarAcentos = false;
    Manifesto& m = carregar(a);
    m.MDFe().infAdic.infCpl = u"Carga frágil, manuseio com atenção"_s;
    // carregar has already signed the manifest without this text. Emptying the kept XML makes the
    // next call generate and sign it again, accents included.
    m.setXMLAssinado({});
    m.XMLAssinado();

    TWebServices& ws = a.mdfe.WebServices();
    ASSERT_TRUE(ws.Envia(u"5"_s, true));
    const TMDFeRecepcao& e = ws.Enviar;
    // In the synchronous form the message is the manifest itself, with no enviMDFe around it.
    EXPECT_TRUE(e.MsgUnZip.startsWith(u"<MDFe"_s));
    EXPECT_TRUE(e.MsgUnZip.contains(u"atenção"_s));
    // Undoes the steps in reverse, base64 and then gzip, and reads the bytes as UTF-8. Had Latin-1
    // bytes been compressed, the ã of atenção would be a lone byte that is not valid UTF-8 and the
    // texts would differ.
    EXPECT_EQ(QString::fromUtf8(teste::gunzip(QByteArray::fromBase64(e.DadosMsg().toLatin1()))), e.MsgUnZip);
    EXPECT_EQ(e.SoapAction(), u"http://www.portalfiscal.inf.br/mdfe/wsdl/MDFeRecepcaoSinc/mdfeRecepcao");
    // The stand-in's answer holds to the published schema; the protocol is attached at once.
    EXPECT_EQ(mdfe_teste::validar(e.RetWS(), u"retMDFe_v3.00.xsd"_s), QString());
    EXPECT_EQ(e.cStat, 100);
    EXPECT_EQ(m.cStat(), 100);
    EXPECT_EQ(m.MDFe().procMDFe.nProt, e.Protocolo);
    EXPECT_EQ(mdfe_teste::validar(m.XMLOriginal(), u"procMDFe_v3.00.xsd"_s), QString());
    // A single request in total: the answer brings the protocol, so no receipt is polled.
    EXPECT_EQ(a.sim.Requisicoes(), 1);
    EXPECT_TRUE(a.sim.Recusas().isEmpty()) << a.sim.Recusas().join(u'|').toStdString();
}

TEST(MDFeEnvio, RecusasAntesDeEnviarEUmLoteNuncaTomadoPorAutorizacao)
{
    if (!juizesPresentes()) QUOREL_JUIZ_AUSENTE() << "xmlsec1 ou xmllint ausente";
    Ambiente a;
    usarSimulador(a);
    a.mdfe.OnGerarLog = [](const QString&, bool& tratado) { tratado = true; };
    Manifesto& m = carregar(a);

    // A synchronous answer with the batch status 104: its protocol is no authorisation.
    a.sim.Injetar(teste::SimuladorMDFe::Falha::SincronoComoLote);
    try {
        a.mdfe.WebServices().Envia(qint64 {1}, true);
        ADD_FAILURE() << "um lote 104 foi tomado por autorização";
    } catch (const ERejeicaoDFe& r) {
        EXPECT_EQ(r.cStat(), 104);
        EXPECT_EQ(r.xMotivo(), u"Lote processado");
    }
    // The refused answer carried a protocol, but nothing of it reached the manifest: status 0 and
    // no nProt.
    EXPECT_EQ(m.cStat(), 0);
    EXPECT_TRUE(m.MDFe().procMDFe.nProt.isEmpty());

    // Two manifests at once: refused before anything is sent.
    carregar(a, 40718294, 4);
    // Counted after the exchange above, so it covers the two local refusals that follow, too many
    // manifests and the wrong environment.
    const int antes = a.sim.Requisicoes();
    try {
        a.mdfe.WebServices().Envia(qint64 {2}, true);
        ADD_FAILURE() << "dois manifestos enviados de uma vez";
    } catch (const EVORaMDFeException& e) {
        EXPECT_TRUE(e.mensagem().startsWith(
            u"ERRO: Conjunto de MDF-e transmitidos (máximo de 1 MDF-e) excedido. Quantidade atual: 2"_s))
            << e.mensagem().toStdString();
    }
    // A manifest of another environment is not sent either.
    a.mdfe.Manifestos().Clear();
    Manifesto& p = carregar(a);
    // The component is configured for homologation, so a manifest marked for production has to
    // stop the sending.
    p.MDFe().Ide.tpAmb = TpcnTipoAmbiente::taProducao;
    EXPECT_THROW(a.mdfe.WebServices().Envia(qint64 {3}), EVORaMDFeException);
    EXPECT_EQ(a.sim.Requisicoes(), antes);
}

TEST(MDFeEnvio, ReciboConsultadoDeNovoEnquantoEmProcessamento)
{
    if (!juizesPresentes()) QUOREL_JUIZ_AUSENTE() << "xmlsec1 ou xmllint ausente";
    Ambiente a;
    usarSimulador(a);
    Manifesto& m = carregar(a);
    TWebServices& ws = a.mdfe.WebServices();
    // The two steps of Envia are run by hand so that a fault can be placed between them. In each,
    // Clear comes before the input is set and Executar last.
    ws.Enviar.Clear();
    ws.Enviar.setLote(u"9"_s);
    ASSERT_TRUE(ws.Enviar.Executar());
    // Injected once the batch is in, so it falls on the first consult of the receipt.
    a.sim.Injetar(teste::SimuladorMDFe::Falha::EmProcessamento);
    ws.Retorno.Clear();
    ws.Retorno.setRecibo(ws.Enviar.Recibo());
    ASSERT_TRUE(ws.Retorno.Executar());
    // The first consult finds the batch still in process, the second brings the result; the
    // repetition happens inside one Executar.
    EXPECT_EQ(ws.Retorno.Consultas, 2);
    EXPECT_EQ(m.cStat(), 100);
}

TEST(MDFeEnvio, LimiteDeTamanhoDaMensagem)
{
    // A size equal to the limit passes, and an empty text means no excess.
    EXPECT_EQ(ws_detalhe::excessoDeDados(kTamanhoMaximoDadosMDFe, kTamanhoMaximoDadosMDFe), QString());
    // One byte over is refused although both figures read 1024, because the size is shown in whole
    // Kbytes, rounded down. Three times 1024 * 1024 bytes reads 3072.
    EXPECT_EQ(ws_detalhe::excessoDeDados(kTamanhoMaximoDadosMDFe + 1, kTamanhoMaximoDadosMDFe),
              u"Tamanho do XML de Dados superior a 1024 Kbytes. Tamanho atual: 1024 Kbytes"_s);
    EXPECT_EQ(ws_detalhe::excessoDeDados(3 * 1024 * 1024, kTamanhoMaximoDadosMDFe),
              u"Tamanho do XML de Dados superior a 1024 Kbytes. Tamanho atual: 3072 Kbytes"_s);
}

namespace {
// Searches subfolders too, so the tests do not depend on how the component arranges its storage
// folder. The order of the result is not defined, so callers check the count before using an
// entry.
QStringList arquivosCom(const QString& pasta, const QString& fim)
{
    QStringList r;
    QDirIterator it(pasta, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        if (f.endsWith(fim)) r << f;
    }
    return r;
}
// A file that cannot be opened gives an empty text, which the callers' checks then reject.
QString lerArquivo(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
} // namespace

TEST(MDFeConsulta, EncerradoDa132ComOProtocoloDoEncerramentoEGuardaOEvento)
{
    if (!juizesPresentes()) QUOREL_JUIZ_AUSENTE() << "xmlsec1 ou xmllint ausente";
    Ambiente a;
    usarSimulador(a);
    Manifesto& m = carregar(a);
    TWebServices& ws = a.mdfe.WebServices();
    ASSERT_TRUE(ws.Envia(qint64 {1}));
    const QString autorizado = m.XMLOriginal();
    // The closing goes by the raw path, so the component knows nothing of it and has to learn of
    // it through the consult.
    const auto enc = ler<TRetEventoMDFe>(a.trocar(a.evento(TpcnTpEvento::teEncerramento, m.NumID(), m.MDFe().procMDFe.nProt)));
    ASSERT_EQ(enc.cStat, 135);
    // Falls back to an empty text when no event came back; the expectation further down then fails
    // instead of an index going out of range.
    const QString protEncerramento = enc.retEvento.Count() > 0 ? enc.retEvento[0].RetInfEvento.nProt : QString();

    // Turned on only after the sending, so the files found below come from the consult alone.
    a.mdfe.Configuracoes().Arquivos().Salvar = true;
    TMDFeConsulta& c = ws.Consulta;
    c.Clear();
    c.setMDFeChave(m.NumID());
    c.ExtrairEventos = true;
    ASSERT_TRUE(c.Executar());
    EXPECT_EQ(mdfe_teste::validar(c.DadosMsg(), u"consSitMDFe_v3.00.xsd"_s), QString());
    EXPECT_EQ(c.SoapAction(), u"http://www.portalfiscal.inf.br/mdfe/wsdl/MDFeConsulta/mdfeConsultaMDF");
    EXPECT_EQ(c.cStat, 132);
    EXPECT_FALSE(protEncerramento.isEmpty());
    // For a closed manifest the consult reports the protocol of the closing, not that of the
    // authorisation.
    EXPECT_EQ(c.Protocolo, protEncerramento);
    EXPECT_EQ(m.cStat(), 132);
    ASSERT_EQ(c.procEventoMDFe().Count(), 1);
    // The rebuilt processed manifest still holds to the schema: no mdfeProc inside another.
    EXPECT_EQ(mdfe_teste::validar(m.XMLOriginal(), u"procMDFe_v3.00.xsd"_s), QString());

    // The processed event stored on its own, whole and valid; the combined file beside it.
    const QStringList eventos = arquivosCom(a.pasta.path(), u"-procEventoMDFe.xml"_s);
    ASSERT_EQ(eventos.size(), 1) << eventos.join(u'|').toStdString();
    EXPECT_EQ(c.ArquivosEventos.size(), 1);
    EXPECT_EQ(mdfe_teste::validar(lerArquivo(eventos[0]), u"procEventoMDFe_v3.00.xsd"_s), QString());
    EXPECT_EQ(arquivosCom(a.pasta.path(), m.NumID() + u"-MDFeDFe.xml"_s).size(), 1);
    EXPECT_NE(autorizado, QString());
    EXPECT_TRUE(a.sim.Recusas().isEmpty()) << a.sim.Recusas().join(u'|').toStdString();
}

TEST(MDFeConsulta, CanceladoNaoReescreveEChaveInvalidaRecusada)
{
    if (!juizesPresentes()) QUOREL_JUIZ_AUSENTE() << "xmlsec1 ou xmllint ausente";
    Ambiente a;
    usarSimulador(a);
    Manifesto& m = carregar(a);
    TWebServices& ws = a.mdfe.WebServices();
    ASSERT_TRUE(ws.Envia(qint64 {1}));
    const QString autorizado = m.XMLOriginal();
    ASSERT_EQ(ler<TRetEventoMDFe>(a.trocar(a.evento(TpcnTpEvento::teCancelamento, m.NumID(), m.MDFe().procMDFe.nProt))).cStat,
              135);
    // Cleared before the key is set: each use of the consult starts from an empty state.
    ws.Consulta.Clear();
    ws.Consulta.setMDFeChave(m.NumID());
    ASSERT_TRUE(ws.Consulta.Executar());
    EXPECT_EQ(ws.Consulta.cStat, 101);
    EXPECT_EQ(m.cStat(), 101);
    // Unlike the closed manifest above, a cancelled one keeps its processed text exactly as
    // authorised, although its status becomes 101.
    EXPECT_EQ(m.XMLOriginal(), autorizado);

    // Replaces the last of the 44 digits, the check digit, with the next one: 2 becomes 3 and 9
    // wraps to 0. The length stays right and the key is wrong by its check digit alone.
    const QString chaveRuim = m.NumID().left(43) + QString::number((m.NumID().right(1).toInt() + 1) % 10);
    try {
        // The setter itself refuses the key, so no consult is run with it.
        ws.Consulta.setMDFeChave(chaveRuim);
        ADD_FAILURE() << "chave inválida aceita";
    } catch (const EVORaMDFeException& e) {
        EXPECT_EQ(e.mensagem(), u"Chave \""_s + chaveRuim + u"\" inválida."_s);
    }
}

TEST(MDFeOperacoes, EnviarUmSoManifestoEConsultarPelaChave)
{
    if (!juizesPresentes()) QUOREL_JUIZ_AUSENTE() << "xmlsec1 ou xmllint ausente";
    Ambiente a;
    usarSimulador(a);
    // Same idea as in the event test, but catching only the component's own exception type, so an
    // error of another kind ends the test.
    const auto mensagem = [&](bool sincrono) {
        try {
            a.mdfe.Enviar(qint64 {1}, false, sincrono);
        } catch (const EVORaMDFeException& e) {
            return e.mensagem();
        }
        return u"(nada levantado)"_s;
    };
    EXPECT_EQ(mensagem(false), u"ERRO: Nenhum MDF-e adicionado ao Lote");
    // Two manifests fail before signing, batch or synchronous.
    Manifesto& m = a.mdfe.Manifestos().Add();
    mdfe_teste::preencher(m.MDFe(), TModalMDFe::moRodoviario, 3);
    m.MDFe().Emit.CNPJCPF = u"06157250000116"_s;
    Manifesto& outro = a.mdfe.Manifestos().Add();
    mdfe_teste::preencher(outro.MDFe(), TModalMDFe::moRodoviario, 4);
    for (const bool sincrono : {false, true})
        EXPECT_EQ(mensagem(sincrono),
                  u"ERRO: Conjunto de MDF-e transmitidos (máximo de 1 MDF-e) excedido. Quantidade atual: 2"_s);
    // An empty digest shows that the limit was applied before signing. This also reads the first
    // manifest through a reference taken before the second was added.
    EXPECT_TRUE(m.MDFe().signature.DigestValue.isEmpty());
    EXPECT_EQ(a.sim.Requisicoes(), 0);

    a.mdfe.Manifestos().Clear();
    Manifesto& unico = a.mdfe.Manifestos().Add();
    mdfe_teste::preencher(unico.MDFe(), TModalMDFe::moRodoviario, 3);
    unico.MDFe().Emit.CNPJCPF = u"06157250000116"_s;
    // The manifest was never signed by the test: Enviar signs, sends and polls the receipt in one
    // call.
    ASSERT_TRUE(a.mdfe.Enviar(qint64 {2}, false));
    EXPECT_EQ(unico.cStat(), 100);
    // Copied now, because consulting by key empties the list of manifests and the reference above
    // must not be used afterwards.
    const QString chave = unico.NumID();
    ASSERT_TRUE(a.mdfe.Consultar(chave));
    EXPECT_EQ(a.mdfe.Manifestos().Count(), 0);
    EXPECT_EQ(a.mdfe.WebServices().Consulta.cStat, 100);
    try {
        a.mdfe.Consultar();
        ADD_FAILURE() << "consulta sem manifesto nem chave";
    } catch (const EVORaMDFeException& e) {
        EXPECT_EQ(e.mensagem(), u"ERRO: Nenhum MDF-e ou Chave Informada!");
    }
}

// Cancelamento is one call that consults the protocol, builds the event, signs it, sends it and
// stores the result; the test checks what each part left behind.
TEST(MDFeOperacoes, CancelamentoConsultaOProtocoloERecusaComOMotivo)
{
    if (!juizesPresentes()) QUOREL_JUIZ_AUSENTE() << "xmlsec1 ou xmllint ausente";
    Ambiente a;
    usarSimulador(a);
    // Every exchange has its deadline: a stand-in that never answers fails the test, never hangs it.
    a.mdfe.Configuracoes().WebServices().setTimeOut(20000);
    try {
        a.mdfe.Cancelamento(u"Viagem cancelada pelo contratante"_s);
        ADD_FAILURE() << "cancelamento sem manifesto";
    } catch (const EVORaMDFeException& e) {
        EXPECT_EQ(e.mensagem(), u"ERRO: Nenhum MDF-e Informado!");
    }
    EXPECT_EQ(a.sim.Requisicoes(), 0);

    Manifesto& m = carregar(a);
    ASSERT_TRUE(a.mdfe.WebServices().Envia(qint64 {1}));
    const QString chave = m.NumID();
    // Kept apart, since the manifest's own copy is erased next and the event must still come out
    // with this number.
    const QString nProt = m.MDFe().procMDFe.nProt;
    ASSERT_FALSE(nProt.isEmpty());
    // The protocol comes from the consult, not from the loaded manifest.
    m.MDFe().procMDFe.nProt.clear();
    a.mdfe.Configuracoes().Arquivos().Salvar = true;
    ASSERT_TRUE(a.mdfe.Cancelamento(u"Viagem cancelada pelo contratante"_s, 9));
    // The test filled none of this: type, key, author, state and protocol come from the operation
    // itself. The 41 is the state code that also opens the key.
    const TInfEvento& e = a.mdfe.EventoMDFe().Evento[0].InfEvento;
    EXPECT_EQ(e.tpEvento, TpcnTpEvento::teCancelamento);
    EXPECT_EQ(e.chMDFe, chave);
    EXPECT_EQ(e.CNPJCPF, u"06157250000116");
    EXPECT_EQ(e.cOrgao(), 41);
    EXPECT_EQ(e.detEvento.nProt, nProt);
    const TRetInfEvento& ret = a.mdfe.EventoMDFe().Evento[0].RetInfEvento;
    EXPECT_EQ(ret.cStat, 135);
    EXPECT_TRUE(a.sim.Recusas().isEmpty()) << a.sim.Recusas().join(u'|').toStdString();
    // The registered event stored processed: the event as signed with the registration, named
    // by the event's Id, whole for the schema and its signature still checking.
    const QStringList gravados = arquivosCom(a.pasta.path(), u"-procEventoMDFe.xml"_s);
    ASSERT_EQ(gravados.size(), 1) << gravados.join(u'|').toStdString();
    EXPECT_EQ(ret.NomeArquivo, gravados[0]);
    // The name is the event type 110111, the key and the sequence in two digits, 1 giving 01. The
    // slash before it shows that the name starts there, without the letters that precede the
    // digits in an Id.
    EXPECT_TRUE(gravados[0].endsWith(u"/110111"_s + chave + u"01-procEventoMDFe.xml"_s)) << gravados[0].toStdString();
    const QString proc = lerArquivo(gravados[0]);
    // The file opens with an XML declaration that the text in memory lacks, so it is stripped
    // before comparing.
    EXPECT_EQ(textoxml::semDeclaracao(proc), ret.XML);
    EXPECT_EQ(mdfe_teste::validar(proc, u"procEventoMDFe_v3.00.xsd"_s), QString());
    // Verified on the stored file, which proves that wrapping the event with its registration left
    // the signed part intact.
    EXPECT_EQ(mdfe_teste::xmlsecVerifica(proc, u"infEvento"_s), QString());
    EXPECT_TRUE(proc.contains(u"<nProt>"_s + ret.nProt + u"</nProt>"_s));
    a.mdfe.WebServices().Consulta.Clear();
    a.mdfe.WebServices().Consulta.setMDFeChave(chave);
    ASSERT_TRUE(a.mdfe.WebServices().Consulta.Executar());
    EXPECT_EQ(a.mdfe.WebServices().Consulta.cStat, 101);

    // Cancelled already: the authority's reason, never a success, and the operation ends idle.
    a.mdfe.OnGerarLog = [](const QString&, bool& tratado) { tratado = true; };
    try {
        a.mdfe.Cancelamento(u"Viagem cancelada pelo contratante"_s);
        ADD_FAILURE() << "recusa tomada como cancelamento";
    } catch (const ERejeicaoDFe& r) {
        // A second cancellation gives 218, whereas cancelling a closed manifest gives 580 in the
        // first test.
        EXPECT_EQ(r.cStat(), 218);
        EXPECT_EQ(r.mensagem(), u"Rejeição: MDF-e já está cancelado na base de dados da SEFAZ");
    }
    EXPECT_EQ(a.mdfe.Status(), TStatusVORaMDFe::stMDFeIdle);
}
