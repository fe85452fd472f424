// The NF-e web services with answers this test gives itself (through the component's transmit
// hook): what the tax-authority simulator never answers (a late authorisation, a lote with one
// note refused, a receipt time an hour off, Bahia's old names), the limits checked before
// anything is sent, and the typed failures.
#include "apoio_ws.h"

#include "fiscal/nfe/messages/inutilizacao.h"
#include "fiscal/nfe/webservices/ws_comum.h"

#include <QBuffer>
#include <QFile>

#include <gtest/gtest.h>

using namespace quorel;
using namespace quorel::teste;
using namespace Qt::StringLiterals;

namespace {

// The CNPJ of the fixture certificate loaded in SetUp; the notes below are issued under it so that
// issuer and signer agree.
const QString kCNPJFixture = u"06157250000116"_s;

// Sets up a component whose transmissions end in a hook instead of the network. A test queues its
// answers, calls the component, then inspects what was sent and what changed in the notes. Gtest
// builds a fresh fixture for each test, so neither queue nor records carry over.
class WebServicesNFe : public ::testing::Test {
protected:
    void SetUp() override
    {
        c.certificado(caminhoFixture(u"certs/cert_cnpj_06157250000116_senha_minhasenha.pfx"_s), "minhasenha");
        c.servidor(u"https://sefaz.teste"_s);
        // The request is recorded before its answer is worked out, and answers are taken from the
        // front of the queue, one per transmission. With the queue empty the hook still reports
        // HTTP 200 but gives an empty body, so an unplanned extra call shows up in the size of
        // enviados.
        nfe().OnTransmit = [this](const QString& dados, const QString& url, const QString& acao, const QString&,
                                  QString& resposta, int& http, int&) {
            enviados << dados;
            urls << url;
            acoes << acao;
            http = 200;
            resposta = respostas.isEmpty() ? QString() : respostas.takeFirst()(dados);
        };
    }
    TVORaNFe& nfe() { return *c.nfe; }
    // Adds the note to the component and returns the one held there, so a test can watch its
    // status and XML change after sending.
    NotaFiscal& nota(int numero, int codigo)
    {
        NotaFiscal& n = nfe().NotasFiscais().Add();
        n.NFe() = nfceHomologacao(kCNPJFixture, numero, codigo);
        return n;
    }

    ComponenteWS c;
    // Each entry receives the request it answers, which lets a reply repeat the key and digest of
    // a note signed only at that moment.
    QList<std::function<QString(const QString&)>> respostas;
    // Filled together by the hook, so one index means the same transmission in all three.
    QStringList enviados, urls, acoes;
};

// Reply to a synchronous batch. The defaults describe a processed batch whose result lies in the
// protocols passed in; with no protocols and another status it becomes a refusal of the batch
// itself.
QString sincrona(const QString& protocolos, int cStat = 104, const QString& motivo = u"Lote processado"_s)
{
    return respostaSoap(u"<retEnviNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>2</tpAmb>"
                        "<verAplic>SP_NFE_PL009_V4</verAplic><cStat>"_s
                        + QString::number(cStat) + u"</cStat><xMotivo>"_s + motivo
                        + u"</xMotivo><cUF>35</cUF><dhRecbto>2026-07-15T10:31:00-03:00</dhRecbto>"_s + protocolos
                        + u"</retEnviNFe>"_s);
}

TEST_F(WebServicesNFe, LimitesDoLoteEDosEventosAntesDeQualquerEnvio)
{
    // EXPECT_THROW checks only the type, so the inner try compares the message and throws again
    // for the outer macro to see.
    EXPECT_THROW(
        {
            try {
                nfe().Enviar(1, false, true);
            } catch (const VIROrEZoZevuverev& e) {
                EXPECT_EQ(e.mensagem(), u"ERRO: Nenhuma NF-e adicionada ao Lote"_s);
                throw;
            }
        },
        VIROrEZoZevuverev);
    // One more than the fifty allowed. Number and code both advance with i, so the notes are
    // distinct: 100 with 20000000 up to 150 with 20000050.
    for (int i = 0; i < 51; ++i)
        nota(100 + i, 20000000 + i);
    try {
        nfe().Enviar(1, false, true);
        ADD_FAILURE() << "51 notas enviadas";
    } catch (const VIROrEZoZevuverev& e) {
        EXPECT_EQ(e.mensagem(),
                  u"ERRO: Conjunto de NF-e transmitidas (máximo de 50 NF-e) excedido. Quantidade atual: 51"_s);
    }

    // Twenty-one events with nothing but their type filled in are enough, because the count is
    // checked before the content.
    for (int i = 0; i < 21; ++i)
        nfe().EventoNFe().Evento.New().InfEvento.tpEvento = TpcnTpEvento::teCCe;
    try {
        nfe().EnviarEvento(1);
        ADD_FAILURE() << "21 eventos enviados";
    } catch (const VIROrEZoZevuverev& e) {
        EXPECT_EQ(e.mensagem(), u"ERRO: Conjunto de Eventos transmitidos (máximo de 20) excedido. Quantidade atual: 21"_s);
    }
    // The lower bound: an emptied batch is refused as well. The check after it covers all four
    // attempts, none of which reached the hook.
    nfe().EventoNFe().Evento.Clear();
    EXPECT_THROW(nfe().EnviarEvento(1), VIROrEZoZevuverev);
    EXPECT_TRUE(enviados.isEmpty());
}

TEST_F(WebServicesNFe, AutorizacaoForaDePrazoEhAutorizacao)
{
    NotaFiscal& n = nota(321, 58203917);
    // Key and digest are taken from the request itself. A protocol with any other digest would be
    // refused, as a later test shows, and the late status 150 would not be reached.
    respostas << [](const QString& dados) {
        const auto notas = notasDoLote(dados);
        return sincrona(protocolo(notas[0].first, notas[0].second, 150,
                                  u"Autorizado o uso da NF-e, autorização fora de prazo"_s));
    };
    // The arguments are the batch number, whether to print and whether to send synchronously. The
    // printing test below passes true, false for the last two.
    ASSERT_TRUE(nfe().Enviar(u"1"_s, false, true));
    ASSERT_EQ(enviados.size(), 1) << "síncrono: sem consulta de recibo";
    EXPECT_TRUE(n.Confirmada());
    EXPECT_EQ(n.cStat(), 150);
    EXPECT_EQ(nfe().WebServices().Enviar.Protocolo, u"135260000000001"_s);
    // Authorisation replaces the note's XML: the signed note and its protocol are now joined under
    // nfeProc, and that is the text validated here and compared with the saved file.
    EXPECT_TRUE(n.XMLOriginal().contains(u"<nfeProc versao=\"4.00\""_s)) << n.XMLOriginal().left(200);
    EXPECT_TRUE(n.XMLOriginal().contains(u"<cStat>150</cStat>"_s));
    // juizEsquema returns the validation errors as text, so an empty string is the passing result.
    EXPECT_EQ(juizEsquema(n.XMLOriginal(), u"procNFe_v4.00.xsd"_s), QString());

    // Request and reply filed under the lote; the note under its key.
    const QStringList docs = c.arquivos(u"Docs"_s);
    EXPECT_TRUE(docs.contains(u"1-env-lot.xml"_s)) << docs.join(u' ');
    EXPECT_TRUE(docs.contains(u"1-env-lot-soap.xml"_s));
    EXPECT_TRUE(docs.contains(u"1-pro-lot.xml"_s));
    const QString arquivo = c.achar(u"NFe"_s, n.NumID() + u"-nfe.xml"_s);
    ASSERT_FALSE(arquivo.isEmpty()) << c.arquivos(u"NFe"_s).join(u' ');
    EXPECT_EQ(ComponenteWS::ler(arquivo), n.XMLOriginal());
    EXPECT_EQ(juizEsquema(ComponenteWS::ler(c.achar(u"Docs"_s, u"1-env-lot.xml"_s)), u"enviNFe_v4.00.xsd"_s), QString());
}

TEST_F(WebServicesNFe, LoteAssincronoComUmaNotaRecusadaListaAsNaoConfirmadas)
{
    // The component works with NFC-e unless told otherwise here, so the model is switched before
    // NF-e notes are added.
    c.nfe->Configuracoes().Geral().setModeloDF(TpcnModeloDF::moNFe);
    NotaFiscal& a = nfe().NotasFiscais().Add();
    a.NFe() = nfeHomologacao(kCNPJFixture, u"11222333000181"_s, 500, 31415926);
    NotaFiscal& b = nfe().NotasFiscais().Add();
    b.NFe() = nfeHomologacao(kCNPJFixture, u"11222333000181"_s, 501, 27182818);

    // Shared by the two answers: the first fills it from the batch, the second needs it because a
    // receipt query carries only the receipt number. The answers must therefore be queued in this
    // order.
    QList<QPair<QString, QString>> notas;
    respostas << [&](const QString& dados) {
        notas = notasDoLote(dados);
        EXPECT_TRUE(dados.contains(u"<indSinc>0</indSinc>"_s));
        return respostaSoap(u"<retEnviNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>2</tpAmb>"
                            "<verAplic>SP</verAplic><cStat>103</cStat><xMotivo>Lote recebido com sucesso</xMotivo><cUF>35</cUF>"
                            "<infRec><nRec>351000000000077</nRec><tMed>1</tMed></infRec></retEnviNFe>"_s);
    };
    // Batch status 104 with mixed results: note 500 authorised with 100, note 501 refused with
    // 204. The protocol number inside the refusal's text must not make that note count as
    // authorised.
    respostas << [&](const QString& dados) {
        EXPECT_TRUE(dados.contains(u"<nRec>351000000000077</nRec>"_s)) << dados;
        return respostaSoap(u"<retConsReciNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>2</tpAmb>"
                            "<verAplic>SP</verAplic><nRec>351000000000077</nRec><cStat>104</cStat><xMotivo>Lote processado"
                            "</xMotivo><cUF>35</cUF>"_s
                            + protocolo(notas[0].first, notas[0].second, 100, u"Autorizado o uso da NF-e"_s)
                            + protocolo(notas[1].first, notas[1].second, 204,
                                        u"Rejeição: Duplicidade de NF-e [nProt:135260000000009]"_s, {})
                            + u"</retConsReciNFe>"_s);
    };
    // Only the confirmed note goes to the printer.
    QStringList impressas;
    nfe().ImprimirNotaConfirmada = [&](NotaFiscal& nota) { impressas << nota.NumID(); };
    // True although one of the two notes was refused; the caller learns about the refused one from
    // Msg and from the note's own status.
    ASSERT_TRUE(nfe().Enviar(u"7"_s, true, false));
    EXPECT_EQ(impressas, QStringList {a.NumID()});
    const TNFeRetRecepcao& r = nfe().WebServices().Retorno;
    // The first poll already answers 104, so no second query is made.
    EXPECT_EQ(r.Consultas, 1);
    // After a processed batch the status is that of the confirmed note, not the 104 of the batch,
    // and ChaveNFe is that note's key.
    EXPECT_EQ(r.cStat, 100);
    EXPECT_EQ(r.ChaveNFe, a.NumID());
    // One line for each unconfirmed note, as number->status-reason, closed by CR LF. Note 501 with
    // status 204 gives "501->204-Rejeição...".
    EXPECT_EQ(r.Msg(), u"Nota(s) não confirmadas:\r\n501->204-Rejeição: Duplicidade de NF-e [nProt:135260000000009]\r\n"_s);
    EXPECT_TRUE(a.Confirmada());
    EXPECT_TRUE(a.XMLOriginal().contains(u"<nfeProc"_s));
    EXPECT_EQ(b.cStat(), 204);
    EXPECT_FALSE(b.XMLOriginal().contains(u"<nfeProc"_s));
    const QStringList docs = c.arquivos(u"Docs"_s);
    // The submission and its receipt are filed under the batch number, 7; the poll and its answer
    // under the receipt number.
    for (const QString& nome : {u"7-env-lot.xml"_s, u"7-rec.xml"_s, u"351000000000077-ped-rec.xml"_s,
                                u"351000000000077-pro-rec.xml"_s})
        EXPECT_TRUE(docs.contains(nome)) << nome << " em " << docs.join(u' ');
    EXPECT_EQ(juizEsquema(ComponenteWS::ler(c.achar(u"Docs"_s, u"351000000000077-ped-rec.xml"_s)),
                          u"consReciNFe_v4.00.xsd"_s),
              QString());
}

TEST_F(WebServicesNFe, MensagemAcimaDe512000CaracteresNaoSai)
{
    nota(322, 58203918);
    // Status 225 marks a message that did go out: it surfaces as ERejeicaoNFe, while a message
    // stopped by the size check raises the other exception. That is how the two outcomes are told
    // apart below.
    const auto rejeitar = [](const QString&) { return sincrona({}, 225, u"Rejeição: Falha no Schema XML do lote de NFe"_s); };
    respostas << rejeitar;
    EXPECT_THROW(nfe().Enviar(u"1"_s, false, true), ERejeicaoNFe);
    // Measured with the one-character batch number "1". The lambda below puts size minus base
    // spaces before another "1", so the message grows by exactly that many characters. With a base
    // of 6000, asking for 512000 adds 506000 spaces.
    const qsizetype base = nfe().WebServices().Enviar.DadosMsg().size();
    ASSERT_GT(base, 1000);

    // The lote's text goes into the message as given (the files take it trimmed): it sets the
    // size to the character.
    const auto lote = [&](qsizetype tamanho) -> QString { return QString(tamanho - base, u' ') + u'1'; };
    // Exactly 512000 characters is still sent, so it needs an answer in the queue. None is queued
    // for 512001, which must not get that far.
    respostas << rejeitar;
    EXPECT_THROW(nfe().Enviar(lote(512000), false, true), ERejeicaoNFe);
    EXPECT_EQ(nfe().WebServices().Enviar.DadosMsg().size(), 512000);
    EXPECT_EQ(enviados.size(), 2);
    // Handlers are tried in order, so a refusal from the authority is caught by the first and
    // reported as a failure; only the local exception reaches the text comparison.
    try {
        nfe().Enviar(lote(512001), false, true);
        ADD_FAILURE() << "mensagem grande enviada";
    } catch (const ERejeicaoNFe&) {
        ADD_FAILURE() << "recusa local tomada por rejeição";
    } catch (const VIROrEZoZevuverev& e) {
        // The size is shown in whole kilobytes: 512001 / 1024 is a little over 500 and prints as
        // 500, so the message names the limit itself even though the text exceeds it.
        EXPECT_EQ(e.mensagem(), u"Tamanho do XML de Dados superior a 500 Kbytes. Tamanho atual: 500 Kbytes"_s);
    }
    EXPECT_EQ(enviados.size(), 2);
}

TEST_F(WebServicesNFe, DigestDoProtocoloQueNaoConfereNaoMudaANota)
{
    NotaFiscal& n = nota(323, 58203919);
    // The key is the right one and the status says authorised; only the digest differs from the
    // note's. The failure can therefore come from nothing but the digest comparison.
    respostas << [](const QString& dados) {
        return sincrona(protocolo(notasDoLote(dados)[0].first, u"AAAAAAAAAAAAAAAAAAAAAAAAAAA="_s, 100, u"Autorizado"_s));
    };
    try {
        nfe().Enviar(u"1"_s, false, true);
        ADD_FAILURE() << "digest diferente aceito";
    } catch (const ERejeicaoNFe&) {
        ADD_FAILURE() << "digest tomado por rejeição da SEFAZ";
    } catch (const VIROrEZoZevuverev& e) {
        EXPECT_TRUE(e.mensagem().contains(u"DigestValue do documento "_s + n.NumID() + u" não confere."_s)) << e.mensagem();
    }
    // The comparison comes before any change to the note: status is still 0 and the protocol has
    // not been joined to the XML.
    EXPECT_EQ(n.cStat(), 0);
    EXPECT_FALSE(n.XMLOriginal().contains(u"<nfeProc"_s));
}

// The clock time is written as it stands and labelled -03:00 without conversion, whatever zone the
// machine is in. State and reason are fixed too, so tests for other states get cUF 12 in the
// reply.
QString respostaStatus(const QDateTime& dhRecbto, int tMed)
{
    return respostaSoap(u"<retConsStatServ versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>2</tpAmb>"
                        "<verAplic>SVRS202401</verAplic><cStat>107</cStat><xMotivo>Serviço em Operação</xMotivo><cUF>12</cUF>"
                        "<dhRecbto>"_s
                        + dhRecbto.toString(u"yyyy-MM-ddTHH:mm:ss"_s) + u"-03:00</dhRecbto><tMed>"_s + QString::number(tMed)
                        + u"</tMed></retConsStatServ>"_s);
}

TEST_F(WebServicesNFe, StatusDaSefazVirtualComHoraAdiantadaEEsperaPeloTempoMedio)
{
    // Acre is served by the virtual authority of Rio Grande do Sul.
    c.nfe->Configuracoes().WebServices().setUF(u"AC"_s);
    c.nfe->Configuracoes().WebServices().AjustaAguardaConsultaRet = true;
    c.servidor(u"https://nfe-homologacao.svrs.rs.gov.br"_s);
    const QDateTime agora = QDateTime::currentDateTime();
    // 51 minutes and 30 seconds is 3090 seconds ahead, past the fifty-minute tolerance, so one
    // hour is taken off and the result lies 510 seconds behind the clock. The spare 30 seconds
    // keep the whole-minute count at 51 while the test itself takes time to run.
    const QDateTime adiantada = agora.addSecs(51 * 60 + 30);
    respostas << [&](const QString&) { return respostaStatus(adiantada, 3); };
    ASSERT_TRUE(nfe().StatusServico());
    // A reference into the component, so after the second call further down the same name shows
    // the new reply.
    const TNFeStatusServico& s = nfe().WebServices().StatusServico;
    EXPECT_EQ(s.cStat, 107);
    EXPECT_EQ(relogio(s.dhRecbto), relogio(adiantada.addSecs(-3600)));
    // The service gives its mean time in seconds and the wait is kept in milliseconds: tMed 3
    // becomes 3000. It is the AjustaAguardaConsultaRet option set above that allows the reply to
    // change this setting.
    EXPECT_EQ(c.nfe->Configuracoes().WebServices().AguardarConsultaRet, 3000u);
    EXPECT_EQ(s.Msg(), u"Serviço em Operação\r\n"_s);
    EXPECT_TRUE(urls.last().contains(u"svrs.rs.gov.br"_s));
    // Layout 4.00: no SOAP header.
    EXPECT_FALSE(enviados.last().contains(u"nfeCabecMsg"_s));
    EXPECT_EQ(juizEsquema(ComponenteWS::ler(c.achar(u"Docs"_s, u"*-ped-sta.xml"_s)), u"consStatServ_v4.00.xsd"_s), QString());

    // Fifty minutes (and some seconds) is within the tolerance.
    const QDateTime quase = agora.addSecs(50 * 60 + 30);
    respostas << [&](const QString&) { return respostaStatus(quase, 1); };
    ASSERT_TRUE(nfe().StatusServico());
    EXPECT_EQ(relogio(s.dhRecbto), relogio(quase));
}

TEST_F(WebServicesNFe, StatusParadoNaoEhExcecaoMasOChamadorSabeOQueE)
{
    respostas << [](const QString&) {
        return respostaSoap(u"<retConsStatServ versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>2</tpAmb>"
                            "<verAplic>SP</verAplic><cStat>109</cStat><xMotivo>Serviço Paralisado sem Previsão</xMotivo>"
                            "<cUF>35</cUF></retConsStatServ>"_s);
    };
    // A paused service is a readable reply, so the call returns false instead of throwing. The
    // caller finds the reason in cStat, which FalhaDoRetorno turns into a typed failure, and the
    // component is back to idle.
    EXPECT_FALSE(nfe().StatusServico());
    EXPECT_EQ(nfe().WebServices().StatusServico.cStat, 109);
    EXPECT_EQ(FalhaDoRetorno(109), TTipoFalhaNFe::ServicoParalisado);
    EXPECT_EQ(nfe().Status(), TStatusVORaNFe::stIdle);
}

// One row of the naming table: a layout version and state going in; the service namespace, the
// SOAP action and the presence of the nfeCabecMsg header expected out.
struct CasoNomes {
    const char* versao;
    const char* uf;
    const char16_t* servico;
    const char16_t* acao;
    bool cabecalho;
};

TEST_F(WebServicesNFe, NomesSoapPorVersaoEAsExcecoesDaBahia)
{
    // At 3.10 Bahia uses the service name without the final 2 and an action that adds the
    // operation, while São Paulo's action equals its service name. Both send the header, which
    // 4.00 drops.
    const CasoNomes casos[] = {
        {"3.10", "BA", u"http://www.portalfiscal.inf.br/nfe/wsdl/NfeStatusServico",
         u"http://www.portalfiscal.inf.br/nfe/wsdl/NfeStatusServico/NfeStatusServicoNF", true},
        {"3.10", "SP", u"http://www.portalfiscal.inf.br/nfe/wsdl/NfeStatusServico2",
         u"http://www.portalfiscal.inf.br/nfe/wsdl/NfeStatusServico2", true},
        // 4.00: the table's own names, unchanged.
        {"4.00", "SP", u"http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4",
         u"http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4/nfeStatusServicoNF", false},
    };
    TConfiguracoesNFe& conf = c.nfe->Configuracoes();
    conf.Geral().setModeloDF(TpcnModeloDF::moNFe);
    for (const CasoNomes& caso : casos) {
        SCOPED_TRACE(caso.uf);
        const bool v310 = QLatin1StringView(caso.versao) == u"3.10";
        conf.Geral().VersaoDF = v310 ? TpcnVersaoDF::ve310 : TpcnVersaoDF::ve400;
        conf.WebServices().setUF(QString::fromLatin1(caso.uf));
        // The 3.10 addresses are supplied as lines of an ini file, a section for each state
        // followed by key=address, and LerParamsIni then loads them. The 4.00 row goes back to the
        // fixture's server.
        if (v310) {
            conf.WebServices().Params = {u"[NFe_BA_H]"_s, u"NfeStatusServico_3.10=https://ba.teste/ws/status"_s,
                                         u"[NFe_SP_H]"_s, u"NfeStatusServico_3.10=https://sp.teste/ws/status"_s};
            nfe().LerParamsIni(false);
        } else {
            c.servidor(u"https://sefaz.teste"_s);
        }
        respostas << [](const QString&) { return respostaStatus(QDateTime::currentDateTime(), 1); };
        ASSERT_TRUE(nfe().StatusServico());
        const TNFeStatusServico& s = nfe().WebServices().StatusServico;
        EXPECT_EQ(s.Servico(), QString::fromUtf16(caso.servico));
        EXPECT_EQ(acoes.last(), QString::fromUtf16(caso.acao));
        EXPECT_EQ(enviados.last().contains(u"<nfeCabecMsg"_s), caso.cabecalho);
        if (caso.cabecalho) {
            EXPECT_TRUE(enviados.last().contains(u"<versaoDados>3.10</versaoDados>"_s)) << enviados.last();
            // The header names the configured state by its numeric code, so it changes along with
            // setUF from one row to the next.
            EXPECT_TRUE(enviados.last().contains(u"<cUF>"_s + QString::number(conf.WebServices().UFCodigo()) + u"</cUF>"_s));
        }
    }
}

// An MF-e integrator that answers the status call.
class IntegradorFalso : public TDFeIntegrador {
public:
    void Clear() override { m_parametros.clear(); }
    void setNomeComponente(const QString& nome) override { componente = nome; }
    void SetNomeMetodo(const QString& nome, bool homologacao) override
    {
        metodo = nome;
        teste = homologacao;
    }
    QStringList& Parametros() override { return m_parametros; }
    // The authority's answer is the seventh field between bars, as Base64 of the UTF-8 envelope;
    // the six before it are fillers. The component has to split, decode and then read it like any
    // other reply.
    QString Enviar(bool) override
    {
        ++envios;
        return u"1|2|3|4|5|6|"_s + QString::fromLatin1(respostaStatus(QDateTime::currentDateTime(), 1).toUtf8().toBase64());
    }
    const QStringList& Respostas() const override { return m_respostas; }

    QString componente, metodo;
    bool teste = false;
    int envios = 0;

private:
    QStringList m_parametros, m_respostas;
};

TEST_F(WebServicesNFe, SoANFCeVaiPeloIntegrador)
{
    // Without the hook the call has to leave by a real route, which is what this test tells apart:
    // the integrator for NFC-e, the network for NF-e.
    nfe().OnTransmit = nullptr;
    // The component receives only a pointer to this local object, so it has to exist for every
    // call made below.
    IntegradorFalso integrador;
    nfe().setIntegrador(&integrador);

    ASSERT_TRUE(nfe().StatusServico());
    EXPECT_EQ(integrador.envios, 1);
    EXPECT_EQ(integrador.componente, u"NFCE"_s);
    EXPECT_EQ(integrador.metodo, u"NfeStatusServico2Soap12"_s);
    EXPECT_TRUE(integrador.teste);

    // An NF-e goes straight to the authority (here nobody listens) and the integrator stays linked.
    c.nfe->Configuracoes().Geral().setModeloDF(TpcnModeloDF::moNFe);
    c.servidor(u"https://127.0.0.1:9"_s);
    // Keeps the wait short for a server that is not there.
    c.nfe->Configuracoes().WebServices().setTimeOut(3000);
    try {
        nfe().StatusServico();
        ADD_FAILURE() << "sem servidor e sem falha";
    } catch (const EFalhaServicoNFe& f) {
        EXPECT_EQ(f.Tipo(), TTipoFalhaNFe::Comunicacao) << f.mensagem();
        // A failure to reach the authority is one that lets the issuer go on in contingency,
        // unlike the certificate failure tested further down.
        EXPECT_TRUE(f.PermiteContingencia());
        EXPECT_TRUE(f.mensagem().startsWith(u"WebService Consulta Status serviço:\r\n- Inativo ou Inoperante"_s))
            << f.mensagem();
    }
    EXPECT_EQ(integrador.envios, 1);
    EXPECT_EQ(nfe().Integrador(), &integrador);
}

TEST_F(WebServicesNFe, NomesDeSchemaEIdentificacaoDoDocumento)
{
    const QString pasta = caminhoFixture(u"schemas/nfe/"_s);
    // The numeric version is written into the file name with two decimals, so 1.0 becomes v1.00
    // and 4.0 becomes v4.00.
    EXPECT_EQ(nfe().GerarNomeArqSchema(TLayOut::LayNFeEvento, 1.0), pasta + u"envEvento_v1.00.xsd"_s);
    EXPECT_EQ(nfe().GerarNomeArqSchema(TLayOut::LayNfeInutilizacao, 4.0), pasta + u"inutNFe_v4.00.xsd"_s);
    EXPECT_EQ(nfe().GerarNomeArqSchemaEvento(TSchemaNFe::schcancNFe, 1.0), pasta + u"e110111_v1.00.xsd"_s);
    // The contingency event's schema is the model's own.
    EXPECT_EQ(nfe().GerarNomeArqSchemaEvento(TSchemaNFe::schEnvEPEC, 1.0), pasta + u"e110140NFCe_v1.00.xsd"_s);
    // Version 0 stands for no known version and gives an empty name rather than a path to a file
    // that cannot exist.
    EXPECT_TRUE(nfe().GerarNomeArqSchemaEvento(TSchemaNFe::schcancNFe, 0).isEmpty());
    // The service table lists events at 4.00; their schema says 1.00.
    EXPECT_EQ(nfe().LerVersaoDeParams(TLayOut::LayNFeEvento), u"1.00"_s);

    struct Caso {
        const char16_t* xml;
        TSchemaNFe esquema;
    };
    // The fragments are left unclosed, so the kind must be found by searching the text, not by
    // parsing it. Blanks around the event code are ignored, as in " 110111 ", and a root that
    // matches nothing falls back to the note's schema.
    const Caso casos[] = {
        {u"<NFe><infNFe Id=\"NFe1\">", TSchemaNFe::schNfe},
        {u"<inutNFe><infInut Id=\"ID1\">", TSchemaNFe::schInutNFe},
        {u"<evento><infEvento><tpEvento> 110111 </tpEvento>", TSchemaNFe::schEnvEventoCancNFe},
        {u"<evento><infEvento><tpEvento>210240</tpEvento>", TSchemaNFe::schEnvConfRecebto},
        {u"<evento><infEvento><tpEvento>110140</tpEvento>", TSchemaNFe::schEnvEPEC},
        {u"<evento><infEvento><tpEvento>110110</tpEvento>", TSchemaNFe::schEnvCCe},
        {u"<qualquer/>", TSchemaNFe::schNfe},
    };
    for (const Caso& caso : casos)
        EXPECT_EQ(TVORaNFe::IdentificaSchema(QString::fromUtf16(caso.xml)), caso.esquema);

    // The answer depends on version, model and state code together. For state 13 at 3.10 the model
    // alone flips it: false for NFC-e, true for NF-e. At 4.00 the same NFC-e is true, and at 3.00
    // even state 35 is false.
    EXPECT_TRUE(TVORaNFe::EhAutorizacao(TpcnVersaoDF::ve400, TpcnModeloDF::moNFCe, 13));
    EXPECT_FALSE(TVORaNFe::EhAutorizacao(TpcnVersaoDF::ve310, TpcnModeloDF::moNFCe, 13));
    EXPECT_TRUE(TVORaNFe::EhAutorizacao(TpcnVersaoDF::ve310, TpcnModeloDF::moNFe, 13));
    EXPECT_FALSE(TVORaNFe::EhAutorizacao(TpcnVersaoDF::ve300, TpcnModeloDF::moNFe, 35));
}

TEST(FalhasNFe, CadaRetornoTemSeuTipo)
{
    // The expected type matters only for service failures; rows marked as rejections leave it at
    // its default and it is not compared.
    struct Caso {
        int cStat;
        bool rejeicao;
        TTipoFalhaNFe tipo;
    };
    const Caso casos[] = {{225, true, {}},
                          {539, true, {}},
                          {105, false, TTipoFalhaNFe::LoteEmProcessamento},
                          {108, false, TTipoFalhaNFe::ServicoParalisado},
                          {109, false, TTipoFalhaNFe::ServicoParalisado},
                          {656, false, TTipoFalhaNFe::ConsumoIndevido}};
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.cStat);
        // ExcecaoDoRetorno returns the exception without throwing it, so it is thrown here for the
        // handlers to sort by type. An exception of any other type would leave the loop and fail
        // the test.
        try {
            std::rethrow_exception(ExcecaoDoRetorno(caso.cStat, u"Motivo"_s));
        } catch (const ERejeicaoNFe& r) {
            EXPECT_TRUE(caso.rejeicao);
            EXPECT_EQ(r.cStat(), caso.cStat);
            EXPECT_EQ(r.mensagem(), u"Retorno:"_s + QString::number(caso.cStat) + u" - Motivo"_s);
        } catch (const EFalhaServicoNFe& f) {
            EXPECT_FALSE(caso.rejeicao);
            EXPECT_EQ(f.Tipo(), caso.tipo);
            EXPECT_EQ(f.cStat(), caso.cStat);
            EXPECT_TRUE(f.PermiteContingencia());
        }
    }
    // Contingency is for when the authority cannot be used. A certificate problem or an abandoned
    // call says nothing about that, so neither opens the way to it.
    EXPECT_FALSE(EFalhaServicoNFe(TTipoFalhaNFe::Certificado, u"x"_s).PermiteContingencia());
    EXPECT_FALSE(EFalhaServicoNFe(TTipoFalhaNFe::Abandonado, u"x"_s).PermiteContingencia());
    // After a timeout the request may already have arrived, so the caller should query before
    // sending the note again. A communication failure carries no such doubt.
    EXPECT_TRUE(EFalhaServicoNFe(TTipoFalhaNFe::TempoEsgotado, u"x"_s).PodeTerSidoRecebido());
    EXPECT_FALSE(EFalhaServicoNFe(TTipoFalhaNFe::Comunicacao, u"x"_s).PodeTerSidoRecebido());
}

TEST_F(WebServicesNFe, ChaveDaConsultaGuardaSoOsDigitos)
{
    TNFeConsulta& consulta = nfe().WebServices().Consulta;
    // The last digit checks the other 43. Weighted 2 to 9 from the right, they add up to 486,
    // which leaves 2 when divided by 11, and 11 - 2 = 9. The same key ending in 0 is therefore
    // refused below.
    consulta.setNFeChave(u"3524 0611 2223 3300 0181 6500 1000 0000 0111 2345 6789"_s);
    EXPECT_EQ(consulta.NFeChave(), u"35240611222333000181650010000000011123456789"_s);
    try {
        consulta.setNFeChave(u"35240611222333000181650010000000011123456780"_s);
        ADD_FAILURE();
    } catch (const EVORaNFeException& e) {
        EXPECT_EQ(e.mensagem(), u"Chave \"35240611222333000181650010000000011123456780\" inválida."_s);
    }
    // The refused key was not stored: the previous one is still in place.
    EXPECT_EQ(consulta.NFeChave(), u"35240611222333000181650010000000011123456789"_s);

    // A protocol digest in another case is the same digest.
    NotaFiscal& n = nota(324, 58203920);
    // Signing comes first because it produces the digest, and the reply below has to repeat both
    // that and the key.
    n.Assinar();
    const QString chave = n.NumID();
    const QString digest = n.NFe().signature.DigestValue;
    respostas << [&](const QString&) {
        return respostaSoap(u"<retConsSitNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>2</tpAmb>"
                            "<verAplic>SP</verAplic><cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo><cUF>35</cUF>"
                            "<dhRecbto>2026-07-15T10:31:00-03:00</dhRecbto><chNFe>"_s
                            + chave + u"</chNFe>"_s + protocolo(chave, digest.toLower(), 100, u"Autorizado o uso da NF-e"_s)
                            + u"</retConsSitNFe>"_s);
    };
    ASSERT_TRUE(nfe().Consultar());
    EXPECT_EQ(nfe().WebServices().Consulta.cStat, 100);
    EXPECT_EQ(nfe().WebServices().Consulta.Protocolo, u"135260000000001"_s);
    EXPECT_TRUE(n.Confirmada());
    EXPECT_TRUE(n.XMLOriginal().contains(u"<nfeProc"_s));
    // The request is filed under the loaded note's key, not the one set by hand at the top:
    // calling Consultar without arguments queries the notes in the component.
    EXPECT_TRUE(c.arquivos(u"Docs"_s).contains(chave + u"-ped-sit.xml"_s));
}

TEST(InutilizacaoNFe, IdentificadorEPedido)
{
    // An empty alertas means the request is expected to be valid; otherwise each text must appear
    // among the alerts.
    struct Caso {
        int uf;
        const char16_t* documento;
        int inicial, final;
        const char16_t* id;
        QStringList alertas;
        const char16_t* grupo;
    };
    // The identifier is ID, state, two-digit year, document in 14 places, model, series in 3 and
    // both numbers in 9. For state 51 an 11-digit CPF is accepted and padded to 00012345678909;
    // for state 35 it stays unpadded under a CNPJ tag and draws alerts. The last row runs
    // backwards, from 9 to 5.
    const Caso casos[] = {
        {35, u"11222333000181", 5, 9, u"ID35231122233300018165001000000005000000009", {}, u"<CNPJ>11222333000181</CNPJ>"},
        {51, u"12345678909", 5, 9, u"ID51230001234567890965001000000005000000009", {}, u"<CPF>12345678909</CPF>"},
        {35, u"12345678909", 5, 9, u"ID35231234567890965001000000005000000009", {u"ID de inutilização inválido"_s, u"Conteúdo inválido"_s}, u"<CNPJ>12345678909</CNPJ>"},
        {35, u"11222333000181", 9, 5, u"ID35231122233300018165001000000009000000005", {u"O numero final não pode ser menor que o inicial"_s}, u"<CNPJ>11222333000181</CNPJ>"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(QString::fromUtf16(caso.id).toStdString());
        TinutNFe p;
        p.tpAmb = TpcnTipoAmbiente::taHomologacao;
        p.cUF = caso.uf;
        p.ano = 2023;
        p.CNPJ = QString::fromUtf16(caso.documento);
        p.Modelo = 65;
        p.Serie = 1;
        p.nNFIni = caso.inicial;
        p.nNFFin = caso.final;
        p.xJust = u"Numeração pulada\r\npor falha do sistema"_s;
        p.Versao = u"4.00"_s;
        // False as soon as there is one alert, yet the identifier and the XML are still written,
        // so the checks below hold for the invalid rows too.
        EXPECT_EQ(p.GerarXML(), caso.alertas.isEmpty());
        EXPECT_EQ(p.ID, QString::fromUtf16(caso.id));
        const QString alertas = p.Gerador.ListaDeAlertas.join(u'\n');
        for (const QString& a : caso.alertas)
            EXPECT_TRUE(alertas.contains(a)) << alertas;
        const QString& xml = p.Gerador.ArquivoFormatoXML;
        // Only the last two digits of 2023 go into the message, as in the identifier.
        EXPECT_TRUE(xml.contains(u"<ano>23</ano>"_s));
        EXPECT_TRUE(xml.contains(QString::fromUtf16(caso.grupo))) << xml;
        // The text is made fit for the message: accents are removed and the CR LF pair becomes a
        // single semicolon.
        EXPECT_TRUE(xml.contains(u"<xJust>Numeracao pulada;por falha do sistema</xJust>"_s)) << xml;
        EXPECT_EQ(p.ObterNomeArquivo(), ws_detalhe::somenteDigitos(p.ID) + u"-ped-inu.xml"_s);
    }
}

TEST_F(WebServicesNFe, JustificativaDeInutilizacaoComPeloMenos15Caracteres)
{
    TNFeInutilizacao& s = nfe().WebServices().Inutilizacao;
    try {
        // The length is counted after trimming: "Falha no numer" has 14 characters, one too few,
        // although the blanks around it bring the argument to 18. "Falha no numero" further down
        // has exactly 15 and is stored trimmed.
        s.setJustificativa(u"  Falha no numer  "_s);
        ADD_FAILURE();
    } catch (const VIROrEZoZevuverev& e) {
        EXPECT_EQ(e.mensagem(), u"A Justificativa para Inutilização de numeração da Nota Fiscal Eletronica deve ter no "
                                "minimo 15 caracteres"_s);
    }
    EXPECT_THROW(s.setJustificativa(u"   "_s), VIROrEZoZevuverev);
    s.setJustificativa(u" Falha no numero "_s);
    EXPECT_EQ(s.Justificativa(), u"Falha no numero"_s);
    // The check digits are 80 where this number needs 81. The justification is long enough, so the
    // CNPJ is what stops the call, before anything is sent.
    EXPECT_THROW(nfe().Inutilizar(u"11.222.333/0001-80"_s, u"Justificativa bem longa"_s, 2026, 1, 1, 2), EVORaNFeException);
    EXPECT_TRUE(enviados.isEmpty());
}

TEST_F(WebServicesNFe, ConsultaCadastroDoMatoGrossoTemOutroElemento)
{
    c.nfe->Configuracoes().Geral().setModeloDF(TpcnModeloDF::moNFe);
    TNFeConsultaCadastro& s = nfe().WebServices().ConsultaCadastro;
    // Used for both queries, so it says MT even when São Paulo is asked; what differs between the
    // two halves is the request.
    const auto resposta = [](const QString&) {
        return respostaSoap(u"<retConsCad versao=\"2.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infCons><verAplic>X"
                            "</verAplic><cStat>111</cStat><xMotivo>Consulta cadastro com uma ocorrência</xMotivo><UF>MT</UF>"
                            "<CNPJ>11222333000181</CNPJ><dhCons>2026-07-15T10:00:00-04:00</dhCons><cUF>51</cUF><infCad>"
                            "<IE>131234567</IE><CNPJ>11222333000181</CNPJ><UF>MT</UF><cSit>1</cSit><indCredNFe>1</indCredNFe>"
                            "<indCredCTe>4</indCredCTe><xNome>EMPRESA</xNome></infCad></infCons></retConsCad>"_s);
    };
    respostas << resposta;
    s.UF = u"mt"_s;
    // The query goes by one identifier at a time: setting the CNPJ afterwards clears the IE, and
    // the request carries no IE element. In the reverse order this check would not be testing
    // that.
    s.setIE(u"131234567"_s);
    s.setCNPJ(u"11222333000181"_s);
    EXPECT_TRUE(s.IE().isEmpty());
    ASSERT_TRUE(s.Executar()) << s.Msg();
    EXPECT_TRUE(enviados.last().contains(u"<consultaCadastro xmlns="_s)) << enviados.last();
    EXPECT_TRUE(enviados.last().contains(u"<nfeDadosMsg><ConsCad"_s));
    EXPECT_FALSE(enviados.last().contains(u"<IE>"_s));

    // Another state: the usual body element again, no wrapping; an empty state is the configured one.
    respostas << resposta;
    s.UF.clear();
    ASSERT_TRUE(s.Executar());
    EXPECT_EQ(s.UF, u"SP"_s);
    EXPECT_TRUE(enviados.last().contains(u"<nfeDadosMsg xmlns="_s)) << enviados.last();
    EXPECT_FALSE(enviados.last().contains(u"<consultaCadastro"_s));
    EXPECT_EQ(s.RetConsCad().InfCad[0].IE, u"131234567"_s);
}

// Packs a document as the service delivers it: gzip, then Base64, with the NSU and the schema name
// as attributes. The schema name tells the three kinds of document in the reply apart.
QString docZip(const QString& nsu, const QString& esquema, const QString& xml)
{
    return u"<docZip NSU=\""_s + nsu + u"\" schema=\""_s + esquema + u"\">"_s
        + QString::fromLatin1(ws_detalhe::comprimirGzip(xml.toUtf8()).toBase64()) + u"</docZip>"_s;
}

TEST_F(WebServicesNFe, DistribuicaoArquivaCadaDocumentoComSeuNome)
{
    c.nfe->Configuracoes().Geral().setModeloDF(TpcnModeloDF::moNFe);
    // Turned off before the call so that one of the three documents is read and listed without
    // being written to disk.
    c.nfe->Configuracoes().Arquivos().SalvarEvento = false;
    const QString chave = u"35260711222333000181550010000042421123456780"_s;
    const QString resumo = u"<resNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.01\"><chNFe>"_s + chave
        + u"</chNFe><CNPJ>11222333000181</CNPJ><xNome>MERCEARIA</xNome><IE>110042490114</IE>"
          "<dhEmi>2026-07-15T10:30:00-03:00</dhEmi><tpNF>1</tpNF><vNF>10.50</vNF><digVal>abc=</digVal>"
          "<dhRecbto>2026-07-15T10:31:00-03:00</dhRecbto><nProt>135260000000001</nProt><cSitNFe>1</cSitNFe>"
          "</resNFe>"_s;
    const QString evento = u"<resEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.01\"><cOrgao>35</cOrgao>"
                           "<CNPJ>11222333000181</CNPJ><chNFe>"_s
        + chave
        + u"</chNFe><dhEvento>2026-07-15T11:00:00-03:00</dhEvento><tpEvento>110111</tpEvento>"
          "<nSeqEvento>1</nSeqEvento><xEvento>Cancelamento</xEvento><dhRecbto>2026-07-15T11:00:01-03:00"
          "</dhRecbto><nProt>135260000000002</nProt></resEvento>"_s;
    respostas << [&](const QString& dados) {
        // The caller passes "40" and the message carries it padded to the layout's fifteen digits.
        EXPECT_TRUE(dados.contains(u"<distNSU><ultNSU>000000000000040</ultNSU></distNSU>"_s)) << dados;
        return respostaSoap(u"<retDistDFeInt versao=\"1.01\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>2</tpAmb>"
                            "<verAplic>AN</verAplic><cStat>138</cStat><xMotivo>Documento localizado</xMotivo>"
                            "<dhResp>2026-07-15T12:00:00-03:00</dhResp><ultNSU>000000000000043</ultNSU>"
                            "<maxNSU>000000000000050</maxNSU><loteDistDFeInt>"_s
                                + docZip(u"000000000000041"_s, u"resNFe_v1.01.xsd"_s, resumo)
                                + docZip(u"000000000000042"_s, u"procNFe_v4.00.xsd"_s, ComponenteWS::ler(caminhoFixture(u"xml/nfe/42210775277525000178550030000266631762885493-procNFe.xml"_s)))
                                + docZip(u"000000000000043"_s, u"resEvento_v1.01.xsd"_s, evento)
                                + u"</loteDistDFeInt></retDistDFeInt>"_s,
                            u"nfeDistDFeInteresseResult"_s);
    };
    ASSERT_TRUE(nfe().DistribuicaoDFePorUltNSU(35, u"11222333000181"_s, u"40"_s));
    // A reference, so after the second query it shows that query's list and NSU.
    TDistribuicaoDFe& d = nfe().WebServices().DistribuicaoDFe;
    // Each document received is listed by file name, including the event summary that is not
    // saved.
    ASSERT_EQ(d.ListaArqs().size(), 3) << d.ListaArqs().join(u' ');
    EXPECT_EQ(d.ListaArqs()[0], chave + u"-resNFe.xml"_s);
    EXPECT_TRUE(d.ListaArqs()[1].endsWith(u"-nfe.xml"_s));
    // An event's name is its type, the key and the sequence in two digits: 110111, the key, then
    // 01. The type and sequence keep several events of one note from sharing a name.
    EXPECT_EQ(d.ListaArqs()[2], u"110111"_s + chave + u"01-resEventoNFe.xml"_s);
    // The next query starts from the last NSU delivered, 43, and not from the highest available,
    // 50; starting at 50 would skip whatever lies between them.
    EXPECT_EQ(d.ProximoUltNSU(), u"000000000000043"_s);
    EXPECT_EQ(acoes.last(), u"http://www.portalfiscal.inf.br/nfe/wsdl/NFeDistribuicaoDFe/nfeDistDFeInteresse"_s);
    EXPECT_FALSE(enviados.last().contains(u"Header"_s));
    // The summary and the full note are filed; the event summary is not (SalvarEvento off).
    const QStringList baixados = c.arquivos(u"Download"_s);
    EXPECT_EQ(baixados.size(), 2) << baixados.join(u' ');
    EXPECT_TRUE(baixados.contains(chave + u"-resNFe.xml"_s));
    EXPECT_TRUE(c.arquivos(u"Docs"_s).filter(u"-con-dist-dfe.xml"_s).size() == 1);
    // The request travels inside its nfeDadosMsg group.
    const QString pedido = ComponenteWS::ler(c.achar(u"Docs"_s, u"*-con-dist-dfe.xml"_s));
    EXPECT_TRUE(pedido.contains(u"<nfeDadosMsg><distDFeInt"_s)) << pedido;
    EXPECT_EQ(juizEsquema(trecho(pedido, u"<distDFeInt"_s, u"</distDFeInt>"_s), u"distDFeInt_v1.01.xsd"_s), QString());

    // Nothing new: the last NSU the service gives may not move it back.
    respostas << [&](const QString&) {
        return respostaSoap(u"<retDistDFeInt versao=\"1.01\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>2</tpAmb>"
                            "<verAplic>AN</verAplic><cStat>137</cStat><xMotivo>Nenhum documento localizado</xMotivo>"
                            "<dhResp>2026-07-15T12:00:00-03:00</dhResp><ultNSU>000000000000000</ultNSU>"
                            "<maxNSU>000000000000050</maxNSU></retDistDFeInt>"_s,
                            u"nfeDistDFeInteresseResult"_s);
    };
    ASSERT_TRUE(nfe().DistribuicaoDFePorUltNSU(35, u"11222333000181"_s, u"000000000000043"_s));
    // The list describes the latest query alone: the three names from the first one are gone.
    EXPECT_TRUE(d.ListaArqs().isEmpty());
    // The reply gave zero, but the position stays at the 43 that was asked for. Taking the zero
    // would make the next query start over from the beginning.
    EXPECT_EQ(d.ProximoUltNSU(), u"000000000000043"_s);
}

} // namespace
