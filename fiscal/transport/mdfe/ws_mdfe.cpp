/*
 * Turns two MDF-e requests into messages and reads the answers back: the query for manifests still
 * open and the sending of a signed event. A common base gives both the component, its settings,
 * the service lookup and the status display. In each service, Clear picks the layout and file
 * names, the address step settles the version, DefinirDadosMsg builds FPDadosMsg from that
 * version, and TratarResposta copies the reply into public fields and returns whether it counts as
 * success. For events the address step also fixes the environment, and the signed message stays in
 * FPDadosMsg because the processed event is assembled from it after the reply.
 */
#include "fiscal/transport/mdfe/webservices_mdfe.h"

#include "fiscal/core/tables/estados.h"
#include "fiscal/core/xml/textoxml.h"
#include "fiscal/core/xml/validadorutil.h"
#include "fiscal/core/webservices/ws_texto.h"
#include "fiscal/transport/mdfe/componente_mdfe.h"
#include "fiscal/transport/mdfe/excecao.h"

#include <QDateTime>
#include <QDir>

namespace quorel::mdfe {

// ---- Base ----------------------------------------------------------------------------------------

namespace {

const TFamiliaDFe kFamiliaMDFe {u"mdfeCabecMsg", u"mdfeDadosMsg", kTamanhoMaximoDadosMDFe, true};

} // namespace

// FPOwnerMDFe and FPConfiguracoesMDFe are references, so the component must outlive the service,
// and a setting changed later is seen by the next call without building the service again.
TMDFeWebService::TMDFeWebService(TVORaMDFe& AOwner)
    : TDFeServicoFamilia(AOwner, AOwner.AbandonoDFe(), kFamiliaMDFe)
    , FPOwnerMDFe(AOwner)
    , FPConfiguracoesMDFe(AOwner.Configuracoes())
{
}

void TMDFeWebService::Clear()
{
    // The derived services call this first and set their own FPStatus afterwards; called last, it
    // would put stMDFeIdle back over it.
    TDFeServicoFamilia::Clear();
    FPStatus = TStatusVORaMDFe::stMDFeIdle;
}

void TMDFeWebService::MostrarStatus(bool emCurso)
{
    // FPStatus itself is left alone when the call ends, so the same service can show it again on
    // its next run.
    FPOwnerMDFe.SetStatus(emCurso ? FPStatus : TStatusVORaMDFe::stMDFeIdle);
}

void TMDFeWebService::LerServicoDaTabela(double& versao)
{
    // FPLayout, chosen in the derived Clear, selects the service; the address is received in FPURL
    // and the version goes back through the reference parameter.
    FPOwnerMDFe.LerServicoDeParams(FPLayout, versao, FPURL);
}

QString TMDFeWebService::VersaoDaTabela()
{
    return FPOwnerMDFe.LerVersaoDeParams(FPLayout);
}

QString TMDFeWebService::GerarUFSoap()
{
    // The default is the state in the settings, for instance 35 inside cUF. Services tied to a
    // manifest key override this with the key's own state.
    return QStringLiteral("<cUF>") + QString::number(FPConfiguracoesMDFe.WebServices().UFCodigo())
        + QStringLiteral("</cUF>");
}

void TMDFeWebService::LancarErroDaFamilia(const QString& texto)
{
    // Gives the shared base's error text the component's own exception type. It has to throw: the
    // declaration promises that it never returns.
    throw EVORaMDFeException(texto);
}

// ---- Manifests not yet closed --------------------------------------------------------------------

TMDFeConsultaMDFeNaoEnc::TMDFeConsultaMDFeNaoEnc(TVORaMDFe& AOwner)
    : TMDFeWebService(AOwner)
{
    // A virtual call made in a constructor reaches this class's own Clear, so the layout, file
    // names and result object are ready before the first call.
    Clear();
}

// CNPJCPF is not reset, so the same taxpayer can be queried again after a Clear.
void TMDFeConsultaMDFeNaoEnc::Clear()
{
    TMDFeWebService::Clear();
    FPStatus = TStatusVORaMDFe::stMDFeConsulta;
    FPLayout = TLayOutMDFe::LayMDFeConsNaoEnc;
    FPArqEnv = QStringLiteral("ped-cons");
    FPArqResp = QStringLiteral("cons");
    // Environment and state start from the settings and are replaced by the reply's values in
    // TratarResposta.
    tpAmb = FPConfiguracoesMDFe.WebServices().Ambiente;
    cUF = FPConfiguracoesMDFe.WebServices().UFCodigo();
    versao.clear();
    verAplic.clear();
    cStat = 0;
    xMotivo.clear();
    Msg.clear();
    InfMDFe = TRetInfMDFeCollection();
    RetConsMDFeNaoEnc = std::make_unique<TRetConsMDFeNaoEnc>();
}

void TMDFeConsultaMDFeNaoEnc::DefinirServicoEAction()
{
    DefinirNomes(QStringLiteral("MDFeConsNaoEnc"), QStringLiteral("/mdfeConsNaoEnc"));
}

void TMDFeConsultaMDFeNaoEnc::DefinirDadosMsg()
{
    TConsMDFeNaoEnc pedido;
    // Read from the settings again and not from tpAmb, because tpAmb holds the environment of the
    // last reply once a query has been answered.
    pedido.tpAmb = FPConfiguracoesMDFe.WebServices().Ambiente;
    pedido.CNPJCPF = fiscal::detail::apenasDigitos(CNPJCPF);
    pedido.Versao = FPVersaoServico;
    AjustarOpcoes(pedido.Gerador.Opcoes);
    // A CNPJ or CPF that does not check goes nowhere: the authority would only refuse it.
    if (!pedido.GerarXML()) throw EVORaMDFeException(pedido.Gerador.ListaDeAlertas.join(QStringLiteral("\r\n")));
    FPDadosMsg = pedido.Gerador.ArquivoFormatoXML;
}

bool TMDFeConsultaMDFeNaoEnc::TratarResposta()
{
    ExtrairRetWS({u"mdfeConsNaoEncResult"});
    // A new object for each reply, so no field of an earlier answer can survive in one that omits
    // it.
    RetConsMDFeNaoEnc = std::make_unique<TRetConsMDFeNaoEnc>();
    RetConsMDFeNaoEnc->Leitor.Arquivo = CorpoParaLeitura();
    if (!RetConsMDFeNaoEnc->LerXml()) RespostaNaoLida(QStringLiteral("retConsMDFeNaoEnc"));
    const TRetConsMDFeNaoEnc& r = *RetConsMDFeNaoEnc;
    versao = r.versao;
    tpAmb = r.tpAmb;
    verAplic = r.verAplic;
    cStat = r.cStat;
    xMotivo = r.xMotivo;
    cUF = r.cUF;
    Msg = xMotivo;
    // New appends, and the list is emptied in Clear, not here; a repeated query starts from an
    // empty InfMDFe only after Clear.
    for (qsizetype i = 0; i < r.InfMDFe.Count(); ++i) {
        TRetInfMDFeCollectionItem& item = InfMDFe.New();
        item.chMDFe = r.InfMDFe[i].chMDFe;
        item.nProt = r.InfMDFe[i].nProt;
    }
    // Both codes are valid answers: 111 when open manifests were found, 112 when there are none.
    // True can therefore come with an empty InfMDFe, and callers should look at the list or cStat
    // to tell the two apart.
    return cStat == 111 || cStat == 112;
}

QString TMDFeConsultaMDFeNaoEnc::GerarMsgLog()
{
    // The values go in through a single arg call, which replaces all the markers in one pass; a
    // percent sign and digit inside xMotivo are thus not taken for another marker.
    return QStringLiteral("Versão Layout: %1 \r\nAmbiente: %2 \r\nVersão Aplicativo: %3 \r\nStatus Código: %4 \r\n"
                          "Status Descrição: %5 \r\nUF: %6 \r\n")
        .arg(versao, TpAmbToStr(tpAmb), verAplic, QString::number(cStat), xMotivo, CodigoParaUF(cUF));
}

QString TMDFeConsultaMDFeNaoEnc::GerarMsgErro(const std::exception&)
{
    return QStringLiteral("WebService Consulta MDF-e nao Encerradas:\r\n- Inativo ou Inoperante tente novamente.");
}

// ---- Events --------------------------------------------------------------------------------------

TMDFeEnvEvento::TMDFeEnvEvento(TVORaMDFe& AOwner, TEventoMDFe& AEvento)
    : TMDFeWebService(AOwner)
    , Evento(AEvento)
{
    // Evento is the caller's object held by reference: it must outlive the service, and the
    // signature, registration and file name are written into it.
    Clear();
}

void TMDFeEnvEvento::Clear()
{
    TMDFeWebService::Clear();
    FPStatus = TStatusVORaMDFe::stMDFeEvento;
    FPLayout = TLayOutMDFe::LayMDFeEvento;
    FPArqEnv = QStringLiteral("ped-eve");
    FPArqResp = QStringLiteral("eve");
    // The batch number, TpAmb and CNPJ are kept; the last two are taken from the first event each
    // time DefinirURL runs.
    cStat = 0;
    xMotivo.clear();
    EventoRetorno = std::make_unique<TRetEventoMDFe>();
}

int TMDFeEnvEvento::ufDaChave() const
{
    // The key's first two digits are its state code: a key starting with 35 gives 35. Without
    // events, or when those characters are not a number, the result is 0.
    return Evento.Evento.Count() > 0 ? Evento.Evento[0].InfEvento.chMDFe.left(2).toInt() : 0;
}

void TMDFeEnvEvento::DefinirURL()
{
    // The state of the first event's key, its environment; there is no national event service.
    if (Evento.Evento.Count() > 0) {
        TpAmb = Evento.Evento[0].InfEvento.tpAmb;
        CNPJ = Evento.Evento[0].InfEvento.CNPJCPF;
    }
    FPVersaoServico.clear();
    FPURL.clear();
    double versao = VersaoMDFeToDbl(FPConfiguracoesMDFe.Geral().VersaoDF);
    // The qualified call picks the lookup that takes state and environment as arguments, so an
    // event follows its manifest's key even when the settings name another state.
    FPOwnerMDFe.RAVOrIVi::LerServicoDeParams(QStringLiteral("MDFe"), CUFtoUF(ufDaChave()), TpAmb,
                                             LayOutToServico(FPLayout), versao, FPURL);
    // DefinirDadosMsg reads this text for the message version and the schema choice, so the
    // address step has to come first.
    FPVersaoServico = VersaoTexto(versao);
}

void TMDFeEnvEvento::DefinirServicoEAction()
{
    DefinirNomes(QStringLiteral("MDFeRecepcaoEvento"), QStringLiteral("/mdfeRecepcaoEvento"));
}

QString TMDFeEnvEvento::GerarUFSoap()
{
    // Uses the same key as DefinirURL, which keeps the state in the header equal to the state
    // whose address is called.
    return QStringLiteral("<cUF>") + QString::number(ufDaChave()) + QStringLiteral("</cUF>");
}

namespace {

// The detail schema of each event type.
TSchemaMDFe schemaDoEvento(TpcnTpEvento t)
{
    // Keep these cases in step with grupoDoEvento: DefinirDadosMsg uses both results together, the
    // group to cut out the detail and the schema to check it.
    switch (t) {
    case TpcnTpEvento::teCancelamento: return TSchemaMDFe::schevCancMDFe;
    case TpcnTpEvento::teEncerramento: return TSchemaMDFe::schevEncMDFe;
    case TpcnTpEvento::teInclusaoCondutor: return TSchemaMDFe::schevIncCondutorMDFe;
    case TpcnTpEvento::teInclusaoDFe: return TSchemaMDFe::schevInclusaoDFeMDFe;
    case TpcnTpEvento::tePagamentoOperacao: return TSchemaMDFe::schevPagtoOperMDFe;
    case TpcnTpEvento::teConfirmaServMDFe: return TSchemaMDFe::schevConfirmaServMDFe;
    case TpcnTpEvento::teAlteracaoPagtoServMDFe: return TSchemaMDFe::schevAlteracaoPagtoServMDFe;
    default: return TSchemaMDFe::schErro;
    }
}

// The name of the element that holds the event's detail. It is searched for as text in the signed
// XML, so it must match the written name exactly, capitals included.
const char* grupoDoEvento(TpcnTpEvento t)
{
    switch (t) {
    case TpcnTpEvento::teCancelamento: return "evCancMDFe";
    case TpcnTpEvento::teEncerramento: return "evEncMDFe";
    case TpcnTpEvento::teInclusaoCondutor: return "evIncCondutorMDFe";
    case TpcnTpEvento::teInclusaoDFe: return "evIncDFeMDFe";
    case TpcnTpEvento::tePagamentoOperacao: return "evPagtoOperMDFe";
    case TpcnTpEvento::teConfirmaServMDFe: return "evConfirmaServMDFe";
    case TpcnTpEvento::teAlteracaoPagtoServMDFe: return "evAlteracaoPagtoServMDFe";
    default: return "";
    }
}

} // namespace

void TMDFeEnvEvento::DefinirDadosMsg()
{
    // The batch's events copied with the message's environment; no body code is copied.
    TEventoMDFe envio;
    envio.Versao = FPVersaoServico;
    envio.idLote = idLote;
    AjustarOpcoes(envio.Gerador.Opcoes);
    for (qsizetype i = 0; i < Evento.Evento.Count(); ++i) {
        const TInfEvento& de = Evento.Evento[i].InfEvento;
        TInfEvento& e = envio.Evento.New().InfEvento;
        // Replaces each event's own environment with the one DefinirURL took from the first event,
        // since the whole message goes to one address.
        e.tpAmb = TpAmb;
        e.CNPJCPF = de.CNPJCPF;
        e.chMDFe = de.chMDFe;
        e.dhEvento = de.dhEvento;
        e.tpEvento = de.tpEvento;
        e.nSeqEvento = de.nSeqEvento;
        e.versaoEvento = de.versaoEvento;
        e.detEvento = de.detEvento;
    }
    // An event the writer finds fault with (a key that is not 44 digits, a short justification,
    // an author that does not check) goes nowhere.
    if (!envio.GerarXML()) throw EVORaMDFeException(envio.Gerador.ListaDeAlertas.join(QStringLiteral("\r\n")));
    TDFeSSL& ssl = FPOwnerMDFe.SSL();
    QString assinado;
    try {
        // The signature covers infEvento, so from here on the text is only cut or wrapped;
        // changing the signed content would invalidate it.
        assinado = ssl.Assinar(envio.Gerador.ArquivoFormatoXML, QStringLiteral("eventoMDFe"), QStringLiteral("infEvento"));
    } catch (const Erro& e) {
        throw EVORaMDFeException(QStringLiteral("Falha ao assinar o Envio de Evento ") + e.mensagem());
    }
    // The first event alone decides which detail schema is used, so the batch needs at least one
    // event, and events of mixed types would not each be checked against their own.
    const TpcnTpEvento tipo = envio.Evento[0].InfEvento.tpEvento;
    const double versao = FPVersaoServico.toDouble();
    QString erro;
    const QString grupo = QString::fromLatin1(grupoDoEvento(tipo));
    // The detail is checked as a document of its own. Inside the event it inherits the namespace
    // from an outer element, so once cut out it needs the declaration on its own opening tag:
    // evCancMDFe is rebuilt with the xmlns attribute around the same content.
    const QString detalhe = u'<' + grupo + QStringLiteral(" xmlns=\"") + kNamespaceMDFe + QStringLiteral("\">")
        + textoxml::entre(assinado, u'<' + grupo + u'>', QStringLiteral("</") + grupo + u'>') + QStringLiteral("</")
        + grupo + u'>';
    // The whole event is checked first and the detail only if that passes, so erro describes the
    // check that failed.
    if (!ssl.Validar(assinado, FPOwnerMDFe.GerarNomeArqSchema(FPLayout, versao), erro)
        || !ssl.Validar(detalhe, FPOwnerMDFe.GerarNomeArqSchemaEvento(schemaDoEvento(tipo), versao), erro))
        throw EVORaMDFeException(QStringLiteral("Falha na validação dos dados do Evento: ") + erro);
    // An XML declaration may stand only at the start of a document, and this text is placed inside
    // a larger one.
    FPDadosMsg = textoxml::semDeclaracao(assinado);
    // Keeps the signature with the batch's event, for the processed event and its printout.
    TRetEventoMDFe lido;
    lido.Leitor.Arquivo = assinado;
    // A failed read here does not stop the sending; the event just keeps the signature it had.
    if (lido.LerXml()) Evento.Evento[0].signature.Assign(lido.signature);
}

QString GravarProcEventoMDFe(TVORaMDFe& AOwner, const QString& AProcEvento)
{
    // The search text is six characters long, hence the offset of 6. The 52 digits after it are 6
    // of event type, 44 of key and 2 of sequence. Without an Id the current date and time name the
    // file.
    const qsizetype id = AProcEvento.indexOf(QLatin1StringView("Id=\"ID"));
    // The Id's digits: the event type, the key and the sequence.
    const QString arquivo = (id >= 0 ? AProcEvento.mid(id + 6, 52)
                                     : QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")))
        + QStringLiteral("-procEventoMDFe.xml");
    bool ok = false;
    const TpcnTpEvento tipo = StrToTpEventoMDFe(ok, ws_detalhe::textoEntre(AProcEvento, QStringLiteral("<tpEvento>"), QStringLiteral("</tpEvento>")));
    QString autor = ws_detalhe::textoEntre(AProcEvento, QStringLiteral("<CNPJ>"), QStringLiteral("</CNPJ>"));
    // The CPF is looked for only when no CNPJ text was found; the author then helps choose the
    // folder.
    if (autor.isEmpty()) autor = ws_detalhe::textoEntre(AProcEvento, QStringLiteral("<CPF>"), QStringLiteral("</CPF>"));
    const QString pasta = AOwner.Configuracoes().Arquivos().GetPathEvento(tipo, autor);
    AOwner.Gravar(arquivo, AProcEvento, pasta);
    // Joins the same folder and name given to Gravar, without looking at the disk.
    return QDir(pasta).filePath(arquivo);
}

bool TMDFeEnvEvento::TratarResposta()
{
    ExtrairRetWS({u"mdfeRecepcaoEventoResult"});
    EventoRetorno = std::make_unique<TRetEventoMDFe>();
    EventoRetorno->Leitor.Arquivo = CorpoParaLeitura();
    // A reply that parses but has no retEvento entry is treated like an unreadable one, as there
    // would be no result to give to the event.
    if (!EventoRetorno->LerXml() || EventoRetorno->retEvento.Count() == 0)
        RespostaNaoLida(QStringLiteral("retEventoMDFe"));
    cStat = EventoRetorno->cStat;
    xMotivo = EventoRetorno->xMotivo;
    FPMsg = xMotivo;
    // Each sent event takes the first returned entry of its type. An entry whose type was not
    // recognised fits any event, so its code and reason still reach the caller. The key is not
    // compared. This runs before the success test, so a refused event also gets its cStat and
    // xMotivo.
    for (qsizetype i = 0; i < Evento.Evento.Count(); ++i) {
        for (qsizetype k = 0; k < EventoRetorno->retEvento.Count(); ++k) {
            const TRetInfEvento& r = EventoRetorno->retEvento[k].RetInfEvento;
            if (r.tpEvento != Evento.Evento[i].InfEvento.tpEvento && r.tpEvento != TpcnTpEvento::teNaoMapeado) continue;
            TRetInfEvento& dest = Evento.Evento[i].RetInfEvento;
            dest.tpAmb = r.tpAmb;
            dest.nProt = r.nProt;
            dest.dhRegEvento = r.dhRegEvento;
            dest.cStat = r.cStat;
            dest.xMotivo = r.xMotivo;
            break;
        }
    }
    // 134 (registered without a link) is not taken as registered.
    if (cStat != 135 && cStat != 136) return false;
    // The processed event: the event as signed and sent, with the authority's registration.
    const QString versao = FPVersaoServico.isEmpty() ? QStringLiteral("3.00") : FPVersaoServico;
    // The signed event is copied as text from FPDadosMsg, because writing it anew could alter what
    // the signature covers. The second infEvento is the authority's, taken from the reply and put
    // in a new retEventoMDFe.
    const QString proc = QStringLiteral("<procEventoMDFe versao=\"") + versao + QStringLiteral("\" xmlns=\"") + kNamespaceMDFe
        + QStringLiteral("\">") + ws_detalhe::elementoCompleto(FPDadosMsg, QStringLiteral("eventoMDFe"))
        + QStringLiteral("<retEventoMDFe versao=\"") + versao + QStringLiteral("\">")
        + ws_detalhe::elementoCompleto(CorpoParaLeitura(), QStringLiteral("infEvento")) + QStringLiteral("</retEventoMDFe></procEventoMDFe>");
    TRetInfEvento& ri = Evento.Evento[0].RetInfEvento;
    ri.XML = proc;
    // The XML stays in memory for any registered event; the file and NomeArquivo depend on the
    // setting.
    if (FPConfiguracoesMDFe.Arquivos().Salvar) ri.NomeArquivo = GravarProcEventoMDFe(FPOwnerMDFe, proc);
    return true;
}

QString TMDFeEnvEvento::GerarMsgErro(const std::exception&)
{
    // The exception's own text is not included: each failure of this service gives this same
    // message.
    return QStringLiteral("WebService Evento:\r\n- Inativo ou Inoperante tente novamente.");
}

} // namespace quorel::mdfe
