#include "fiscal/transport/mdfe/webservices_mdfe.h"

#include "fiscal/core/estados.h"
#include "fiscal/core/validadorutil.h"
#include "fiscal/core/ws_texto.h"
#include "fiscal/core/xml_seguro.h"
#include "fiscal/transport/mdfe/componente_mdfe.h"
#include "fiscal/transport/mdfe/excecao.h"

namespace quorel::mdfe {

// ---- Base ----------------------------------------------------------------------------------------

TMDFeWebService::TMDFeWebService(TVORaMDFe& AOwner)
    : TDFeWebService(&AOwner)
    , FPOwnerMDFe(AOwner)
    , FPConfiguracoesMDFe(AOwner.Configuracoes())
{
    FPHeaderElement = QStringLiteral("mdfeCabecMsg");
    FPBodyElement = QStringLiteral("mdfeDadosMsg");
}

void TMDFeWebService::Clear()
{
    TDFeWebService::Clear();
    FPStatus = TStatusVORaMDFe::stMDFeIdle;
    FPOwnerMDFe.SSL().UseCertificateHTTP = true;
}

void TMDFeWebService::InicializarServico()
{
    TDFeWebService::InicializarServico();
    FPOwnerMDFe.SetStatus(FPStatus);
}

void TMDFeWebService::FinalizarServico()
{
    FPOwnerMDFe.SetStatus(TStatusVORaMDFe::stMDFeIdle);
}

void TMDFeWebService::DefinirURL()
{
    FPVersaoServico.clear();
    FPURL.clear();
    double versao = 0;
    FPOwnerMDFe.LerServicoDeParams(FPLayout, versao, FPURL);
    FPVersaoServico = QString::number(versao, 'f', 2);
}

QString TMDFeWebService::GerarVersaoDadosSoap()
{
    if (FPVersaoServico.isEmpty()) FPVersaoServico = FPOwnerMDFe.LerVersaoDeParams(FPLayout);
    return QStringLiteral("<versaoDados>") + FPVersaoServico + QStringLiteral("</versaoDados>");
}

QString TMDFeWebService::GerarUFSoap()
{
    return QStringLiteral("<cUF>") + QString::number(FPConfiguracoesMDFe.WebServices().UFCodigo())
        + QStringLiteral("</cUF>");
}

void TMDFeWebService::DefinirNomes(const QString& nome, const QString& acao)
{
    FPServico = GetUrlWsd() + nome;
    FPSoapAction = FPServico + acao;
}

void TMDFeWebService::EnviarDados()
{
    const bool pelaRede = !FPOwnerMDFe.OnTransmit && !FPOwnerMDFe.Integrador();
    EnviarComFalhasTipadas(FPOwnerMDFe.SSL(), pelaRede, [] { return false; }, [this] { TDFeWebService::EnviarDados(); });
}

void TMDFeWebService::GerarException(const QString& Msg, const std::exception* E)
{
    // The log handler is told, but cannot mark a failure handled: a refused or undecided exchange
    // must never look like a success to the caller.
    const auto log = [this](const QString& t, bool& tratado) { FPOwnerMDFe.FazerLog(t, tratado); };
    RelancarFalhaTipada(Msg, E, log, false);
    QString texto = Msg;
    if (E) {
        const auto* erro = dynamic_cast<const Erro*>(E);
        const QString causa = erro ? erro->mensagem() : QString::fromLocal8Bit(E->what());
        texto = Msg.isEmpty() ? causa : Msg + QStringLiteral("\r\n") + causa;
    }
    bool tratado = false;
    log(QStringLiteral("ERRO: ") + texto, tratado);
    throw EVORaMDFeException(texto);
}

void TMDFeWebService::ExtrairRetWS(std::initializer_list<const char16_t*> elementos)
{
    FPRetWS = ExtrairRetornoWS(FPRetornoWS, elementos).trimmed();
    // What the readers take must be the service's XML: no DOCTYPE, well-formed.
    QString erro;
    if (!LerXmlExterno(CorpoParaLeitura().toUtf8(), &erro))
        throw EFalhaServicoDFe(TTipoFalhaDFe::RespostaInvalida,
                               QStringLiteral("Resposta da SEFAZ não é um XML aceitável") + erro
                                   + QStringLiteral(":\r\n") + FPRetWS.left(2000));
}

// ---- Manifests not yet closed --------------------------------------------------------------------

TMDFeConsultaMDFeNaoEnc::TMDFeConsultaMDFeNaoEnc(TVORaMDFe& AOwner) : TMDFeWebService(AOwner)
{
    Clear();
}

void TMDFeConsultaMDFeNaoEnc::Clear()
{
    TMDFeWebService::Clear();
    FPStatus = TStatusVORaMDFe::stMDFeConsulta;
    FPLayout = TLayOutMDFe::LayMDFeConsNaoEnc;
    FPArqEnv = QStringLiteral("ped-cons");
    FPArqResp = QStringLiteral("cons");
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
    pedido.tpAmb = FPConfiguracoesMDFe.WebServices().Ambiente;
    pedido.CNPJCPF = fiscal::detail::apenasDigitos(CNPJCPF);
    pedido.Versao = FPVersaoServico;
    AjustarOpcoes(pedido.Gerador.Opcoes);
    // "CONSULTAR NÃO ENCERRADOS" keeps its accent whatever the settings say.
    pedido.Gerador.Opcoes.RetirarAcentos = false;
    // A CNPJ or CPF that does not check goes nowhere: the authority would only refuse it.
    if (!pedido.GerarXML()) throw EVORaMDFeException(pedido.Gerador.ListaDeAlertas.join(QStringLiteral("\r\n")));
    FPDadosMsg = pedido.Gerador.ArquivoFormatoXML;
}

bool TMDFeConsultaMDFeNaoEnc::TratarResposta()
{
    ExtrairRetWS({u"mdfeConsNaoEncResult"});
    RetConsMDFeNaoEnc = std::make_unique<TRetConsMDFeNaoEnc>();
    RetConsMDFeNaoEnc->Leitor.Arquivo = CorpoParaLeitura();
    if (!RetConsMDFeNaoEnc->LerXml()) RespostaNaoLidaDFe(FPRetWS, QStringLiteral("retConsMDFeNaoEnc"));
    const TRetConsMDFeNaoEnc& r = *RetConsMDFeNaoEnc;
    versao = r.versao;
    tpAmb = r.tpAmb;
    verAplic = r.verAplic;
    cStat = r.cStat;
    xMotivo = r.xMotivo;
    cUF = r.cUF;
    Msg = xMotivo;
    for (qsizetype i = 0; i < r.InfMDFe.Count(); ++i) {
        TRetInfMDFeCollectionItem& item = InfMDFe.New();
        item.chMDFe = r.InfMDFe[i].chMDFe;
        item.nProt = r.InfMDFe[i].nProt;
    }
    return cStat == 111 || cStat == 112;
}

QString TMDFeConsultaMDFeNaoEnc::GerarMsgLog()
{
    return QStringLiteral("Versão Layout: %1 \r\nAmbiente: %2 \r\nVersão Aplicativo: %3 \r\nStatus Código: %4 \r\n"
                          "Status Descrição: %5 \r\nUF: %6 \r\n")
        .arg(versao, TpAmbToStr(tpAmb), verAplic, QString::number(cStat), xMotivo, CodigoParaUF(cUF));
}

QString TMDFeConsultaMDFeNaoEnc::GerarMsgErro(const std::exception&)
{
    return QStringLiteral("WebService Consulta MDF-e nao Encerradas:\r\n- Inativo ou Inoperante tente novamente.");
}

} // namespace quorel::mdfe
