// The base of the NF-e web services and the status service.
#include "fiscal/nfe/webservices/webservices_nfe.h"
#include "fiscal/nfe/webservices/ws_comum.h"

#include "fiscal/core/tables/chave.h"
#include "fiscal/core/tables/estados.h"
#include "fiscal/core/fiscalutil.h"
#include "fiscal/nfe/componente_nfe.h"

#include <QHash>
#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>
#include <cstdlib>

namespace quorel {

using namespace ws_detalhe;

// ---- TNFeWebService ----------------------------------------------------------------------------

namespace {

// The header and body elements stay the cycle's ("nfeCabecMsg", "nfeDadosMsg"); no size limit;
// the readers take the reply as it came.
const TFamiliaDFe kFamiliaNFe {nullptr, nullptr, 0, false};

} // namespace

TNFeWebService::TNFeWebService(TVORaNFe& AOwner)
    : TDFeServicoFamilia(AOwner, AOwner.AbandonoDFe(), kFamiliaNFe)
    , FPOwnerNFe(AOwner)
    , FPConfiguracoesNFe(AOwner.Configuracoes())
{
}

// Leaves the status idle; each service calls this first in its own Clear and then sets its own
// status, layout and file suffixes.
void TNFeWebService::Clear()
{
    TDFeServicoFamilia::Clear();
    FPStatus = TStatusVORaNFe::stIdle;
}

void TNFeWebService::MostrarStatus(bool emCurso)
{
    FPOwnerNFe.SetStatus(emCurso ? FPStatus : TStatusVORaNFe::stIdle);
}

QString TNFeWebService::VersaoDaTabela()
{
    return FPOwnerNFe.LerVersaoDeParams(FPLayout);
}

void TNFeWebService::LancarErroDaFamilia(const QString& texto)
{
    throw EVORaNFeException(texto);
}

// Prefers the model written in the access key, so a key of model 65 gives NFC-e even when the
// component is configured for NF-e. An empty key or an unrecognised model falls back to the
// configuration.
TpcnModeloDF TNFeWebService::ModeloDFe(const QString& AChave) const
{
    const QString chave = AChave.trimmed();
    if (!chave.isEmpty()) {
        bool ok = false;
        const TpcnModeloDF m = StrToModeloDF(ok, ExtrairModeloChaveAcesso(chave));
        if (ok) return m;
    }
    return FPConfiguracoesNFe.Geral().ModeloDF();
}

// Saves the SSL type and the header element so that FinalizarServico can restore them. The two
// must stay paired: a second start without the restore would save an already emptied header as the
// original, and older layouts would then lose it.
void TNFeWebService::InicializarServico()
{
    TDFeServicoFamilia::InicializarServico();
    FOldSSLType = FPOwnerNFe.SSL().SSLType;
    FOldHeaderElement = FPHeaderElement;
    // Layout 4.00 carries no SOAP header.
    if (FPConfiguracoesNFe.Geral().VersaoDF > TpcnVersaoDF::ve310) FPHeaderElement.clear();
}

void TNFeWebService::FinalizarServico()
{
    FPOwnerNFe.SSL().SSLType = FOldSSLType;
    FPHeaderElement = FOldHeaderElement;
    TDFeServicoFamilia::FinalizarServico();
}

// Looks up address, version, service and action for FPLayout. All four are emptied first so that
// values of the previous call cannot stand in for entries the lookup does not fill. The names may
// still be completed or replaced in DefinirNomesSoap.
void TNFeWebService::DefinirURL()
{
    FPVersaoServico.clear();
    FPURL.clear();
    FPServico.clear();
    FPSoapAction.clear();
    double versao = 0;
    FPOwnerNFe.LerServicoDeParams(FPLayout, versao, FPURL, FPServico, FPSoapAction);
    FPVersaoServico = VersaoTexto(versao);
}

void TNFeWebService::DefinirDadosIntegrador()
{
    TDFeWebService::DefinirDadosIntegrador();
    if (TDFeIntegrador* i = FPOwnerNFe.Integrador())
        i->setNomeComponente(ModeloDFToPrefixo(FPConfiguracoesNFe.Geral().ModeloDF()).toUpper());
}

// Passes layout version, method name and environment flag to the integrator; without one it does
// nothing. The version is the configured one, unlike the lote send, which takes it from the first
// note.
void TNFeWebService::DefinirMetodoIntegrador(const QString& Metodo)
{
    TDFeIntegrador* i = FPOwnerNFe.Integrador();
    if (!i) return;
    i->DefinirParametro(QStringLiteral("versaoDados"), VersaoDFToStr(FPConfiguracoesNFe.Geral().VersaoDF));
    i->SetNomeMetodo(Metodo, FPConfiguracoesNFe.WebServices().Ambiente == TpcnTipoAmbiente::taHomologacao);
}

// In the two SVC contingency modes the service table is read from the contingency section instead
// of the state's: with teSVCAN any state gives "SVC-AN". Every other form of emission keeps the
// state.
QString TNFeWebService::SecaoUF(const QString& uf) const
{
    switch (FPConfiguracoesNFe.Geral().FormaEmissao) {
    case TpcnTipoEmissao::teSVCAN: return QStringLiteral("SVC-AN");
    case TpcnTipoEmissao::teSVCRS: return QStringLiteral("SVC-RS");
    default: return uf;
    }
}

// Variant of DefinirURL for callers that choose model, state and version themselves, as the lote
// services do.
void TNFeWebService::LerServico(TpcnModeloDF modelo, const QString& uf, TpcnTipoAmbiente ambiente, TLayOut layout,
                                TpcnVersaoDF versao)
{
    FPURL.clear();
    // v goes in as the requested version and may be changed by the lookup, so FPVersaoServico is
    // built from its value after the call.
    double v = VersaoDFToDbl(versao);
    FPOwnerNFe.RAVOrIVi::LerServicoDeParams(ModeloDFToPrefixo(modelo), uf, ambiente, LayOutToServico(layout), v, FPURL,
                                            FPServico, FPSoapAction);
    FPVersaoServico = VersaoTexto(v);
}

// All four conditions must hold: state code 29, model NF-e, layout 3.10 and normal emission. In
// contingency the state's special names do not apply, since SecaoUF then points to another
// authority.
bool TNFeWebService::EhBahia(TpcnModeloDF AModelo) const
{
    const TGeralConfNFe& g = FPConfiguracoesNFe.Geral();
    return FPConfiguracoesNFe.WebServices().UFCodigo() == 29 && AModelo == TpcnModeloDF::moNFe
        && g.VersaoDF == TpcnVersaoDF::ve310 && g.FormaEmissao == TpcnTipoEmissao::teNormal;
}

// Sets the SOAP service and action by three rules. From 4.00 on, names found in the table are kept
// and only empty ones are filled. Bahia's case uses its own service and action. Other older
// layouts overwrite whatever the table gave, and the action equals the service name.
void TNFeWebService::DefinirNomesSoap(TpcnVersaoDF AVersao, const QString& Servico4, const QString& Acao4,
                                      const QString& Anterior, bool Bahia, const QString& ServicoBA,
                                      const QString& AcaoBA, bool BahiaSoSemServicoDaTabela)
{
    const QString wsd = GetUrlWsd();
    if (AVersao >= TpcnVersaoDF::ve400) {
        // The service has to be settled before the action, which is built from it: an empty pair
        // for the status query becomes the WSDL base plus "NFeStatusServico4", and then that plus
        // "/nfeStatusServicoNF".
        if (FPServico.isEmpty()) FPServico = wsd + Servico4;
        if (FPSoapAction.isEmpty()) FPSoapAction = FPServico + Acao4;
        return;
    }
    if (Bahia && !ServicoBA.isEmpty()) {
        // With BahiaSoSemServicoDaTabela a service name from the table is kept, but the action
        // below is still rebuilt from it.
        if (!(BahiaSoSemServicoDaTabela && !FPServico.isEmpty())) FPServico = wsd + ServicoBA;
        FPSoapAction = FPServico + AcaoBA;
        return;
    }
    FPServico = wsd + Anterior;
    FPSoapAction = FPServico;
}

void TNFeWebService::EnviarDados()
{
    TDFeIntegrador* integrador = FPOwnerNFe.Integrador();
    // NF-e calls never go through the integrator: only NFC-e ones do.
    const bool desligar = integrador && FPConfiguracoesNFe.Geral().ModeloDF() == TpcnModeloDF::moNFe;
    // Puts the integrator back when the send ends, also by exception. It is set up before the
    // integrator is removed, and a null pointer means that nothing was removed.
    struct Religar {
        TVORaNFe& c;
        TDFeIntegrador* i;
        ~Religar()
        {
            if (i) c.setIntegrador(i);
        }
    } religar {FPOwnerNFe, desligar ? integrador : nullptr};
    if (desligar) FPOwnerNFe.setIntegrador(nullptr);
    TDFeServicoFamilia::EnviarDados();
}

// RelancarFalhaTipada gets the first chance, with the component's log as its output. Only when it
// returns false does the general error handling of the base take over.
void TNFeWebService::GerarException(const QString& Msg, const std::exception* E)
{
    if (!RelancarFalhaTipada(Msg, E, [this](const QString& t, bool& tratado) { FPOwnerNFe.FazerLog(t, tratado); }))
        TDFeWebService::GerarException(Msg, E);
}

// ---- Status ------------------------------------------------------------------------------------

TNFeStatusServico::TNFeStatusServico(TVORaNFe& AOwner)
    : TNFeWebService(AOwner)
{
    Clear();
}

void TNFeStatusServico::Clear()
{
    TNFeWebService::Clear();
    FPStatus = TStatusVORaNFe::stNFeStatusServico;
    FPLayout = TLayOut::LayNfeStatusServico;
    FPArqEnv = QStringLiteral("ped-sta");
    FPArqResp = QStringLiteral("sta");
    versao.clear();
    tpAmb = FPConfiguracoesNFe.WebServices().Ambiente;
    verAplic.clear();
    cStat = 0;
    xMotivo.clear();
    cUF = 0;
    dhRecbto = QDateTime();
    TMed = 0;
    dhRetorno = QDateTime();
    xObs.clear();
}

void TNFeStatusServico::DefinirServicoEAction()
{
    DefinirNomesSoap(FPConfiguracoesNFe.Geral().VersaoDF, QStringLiteral("NFeStatusServico4"),
                     QStringLiteral("/nfeStatusServicoNF"), QStringLiteral("NfeStatusServico2"),
                     EhBahia(FPConfiguracoesNFe.Geral().ModeloDF()), QStringLiteral("NfeStatusServico"),
                     QStringLiteral("/NfeStatusServicoNF"));
}

void TNFeStatusServico::DefinirDadosMsg()
{
    TConsStatServ pedido(FPVersaoServico, NameSpaceNFe(), QString(), true);
    pedido.tpAmb = FPConfiguracoesNFe.WebServices().Ambiente;
    pedido.cUF = FPConfiguracoesNFe.WebServices().UFCodigo();
    AjustarOpcoes(pedido.Gerador.Opcoes);
    pedido.GerarXML();
    FPDadosMsg = pedido.Gerador.ArquivoFormatoXML;
}

void TNFeStatusServico::DefinirDadosIntegrador()
{
    TNFeWebService::DefinirDadosIntegrador();
    DefinirMetodoIntegrador(QStringLiteral("NfeStatusServico2Soap12"));
}

bool TNFeStatusServico::TratarResposta()
{
    ExtrairRetWS({u"nfeStatusServicoNF2Result", u"NfeStatusServicoNFResult", u"nfeResultMsg"});
    // The reader lives only during this call, so everything the log or the caller needs later is
    // copied into the fields below.
    TRetConsStatServ r {QString()};
    r.Leitor.Arquivo = CorpoParaLeitura();
    if (!r.LerXml()) RespostaNaoLida(QStringLiteral("retConsStatServ"));
    versao = r.versao;
    tpAmb = r.tpAmb;
    verAplic = r.verAplic;
    cStat = r.cStat;
    xMotivo = r.xMotivo;
    cUF = r.cUF;
    TMed = r.tMed;
    dhRetorno = r.dhRetorno;
    xObs = r.xObs;

    // The virtual authority has answered with a receipt time an hour ahead outside summer time.
    dhRecbto = r.dhRecbto;
    if (FPURL.contains(HostSVRS, Qt::CaseInsensitive) && r.dhRecbto.isValid()) {
        const QDateTime agora = QDateTime::currentDateTime();
        // Both times are relabelled as UTC with their clock readings unchanged, so secsTo compares
        // what the two clocks show and ignores their time zones.
        const QDateTime local(agora.date(), agora.time(), Qt::UTC);
        const QDateTime recebido(r.dhRecbto.date(), r.dhRecbto.time(), Qt::UTC);
        // Whole minutes are counted. A receipt at 15:00 against a local 14:01 gives 59 and is
        // moved back to 14:00; a difference of 50 minutes and 59 seconds gives 50 and is left
        // alone.
        const qint64 minutos = std::abs(local.secsTo(recebido)) / 60;
        if (minutos > 50 && !IsHorarioDeVerao(CodigoParaUF(cUF), r.dhRecbto)) dhRecbto = r.dhRecbto.addSecs(-3600);
    }

    FPMsg = xMotivo + QStringLiteral("\r\n") + xObs;
    // Turns the average time reported by the authority into the wait that
    // TNFeRetRecepcao::Executar makes before its first poll: 2 seconds become 2000 milliseconds,
    // and a negative value becomes 0.
    if (FPConfiguracoesNFe.WebServices().AjustaAguardaConsultaRet)
        FPConfiguracoesNFe.WebServices().AguardarConsultaRet = static_cast<unsigned>(std::max(0, TMed) * 1000);
    // Only 107 counts as success; with another status the fields and the message are filled all
    // the same.
    return cStat == 107;
}

QString TNFeStatusServico::GerarMsgLog()
{
    return formatar(QStringLiteral("Versão Layout: %s \r\nAmbiente: %s\r\nVersão Aplicativo: %s \r\nStatus Código: %s\r\n"
                                   "Status Descrição: %s\r\nUF: %s\r\nRecebimento: %s\r\nTempo Médio: %s\r\n"
                                   "Retorno: %s\r\nObservação: %s\r\n"),
                    {versao, TpAmbToStr(tpAmb), verAplic, QString::number(cStat), xMotivo, CodigoParaUF(cUF),
                     dataHoraLog(dhRecbto), QString::number(TMed), dataHoraLog(dhRetorno), xObs});
}

// Gives the same text for every failure; the exception's own detail is not included.
QString TNFeStatusServico::GerarMsgErro(const std::exception&)
{
    return QStringLiteral("WebService Consulta Status serviço:\r\n- Inativo ou Inoperante tente novamente.");
}

} // namespace quorel
