// The MDF-e send and receipt services and their container.
#include "fiscal/core/tables/estados.h"
#include "fiscal/core/webservices/ws_texto.h"
#include "fiscal/transport/mdfe/componente_mdfe.h"
#include "fiscal/transport/mdfe/excecao.h"
#include "fiscal/transport/mdfe/webservices_mdfe.h"

#include <QRegularExpression>

namespace quorel::mdfe {

using namespace ws_detalhe;

// ---- What the send and the receipt share -------------------------------------------------------

TMDFeServicoLote::TMDFeServicoLote(TVORaMDFe& AOwner, TManifestos& AManifestos)
    : TMDFeWebService(AOwner)
    , FManifestos(AManifestos)
{
}

// Resolves the service URL and version for a layout. The first manifest, when there is one,
// supplies the state in place of the configured one, and its environment must equal the configured
// one or the call throws before any address is looked up. Both the send and the receipt classes
// reach this from DefinirURL.
void TMDFeServicoLote::LerServicoDoLote(TLayOutMDFe layout)
{
    FPLayout = layout;
    const TWebServicesConf& ws = FPConfiguracoesMDFe.WebServices();
    int cUF = ws.UFCodigo();
    if (FManifestos.Count() > 0) {
        const TMDFe& m = FManifestos[0].MDFe();
        cUF = m.Ide.cUF;
        if (m.Ide.tpAmb != ws.Ambiente)
            throw EVORaMDFeException(QStringLiteral("Ambiente do XML (tpAmb) é diferente do configurado no Componente "
                                                    "(Configuracoes.WebServices.Ambiente)"));
    }
    double versao = VersaoMDFeToDbl(FPConfiguracoesMDFe.Geral().VersaoDF);
    FPURL.clear();
    FPOwnerMDFe.RAVOrIVi::LerServicoDeParams(FPOwnerMDFe.GetNomeModeloDFe(), CUFtoUF(cUF), ws.Ambiente,
                                             LayOutToServico(layout), versao, FPURL);
    // The receipt request, the batch message and AnexarProtocolo all read FPVersaoServico, so
    // DefinirURL has to run before DefinirDadosMsg.
    FPVersaoServico = VersaoTexto(versao);
}

// Compares digits only, so a key with a text prefix still matches. The first match wins and an
// unknown key gives nullptr. The pointer refers to an element of FManifestos, which keeps
// ownership.
Manifesto* TMDFeServicoLote::ManifestoDaChave(const QString& chave)
{
    const QString digitos = somenteDigitos(chave);
    for (int i = 0; i < FManifestos.Count(); ++i)
        if (FManifestos[i].NumID() == digitos) return &FManifestos[i];
    return nullptr;
}

// Copies a protocol onto its manifest and, where it applies, builds the mdfeProc and saves it. The
// digest comparison comes before the first field is written. Both answer paths end here, with
// sincrono telling them apart.
void TMDFeServicoLote::AnexarProtocolo(Manifesto& doc, const TProcMDFe& prot, const QString& xmlProt, bool sincrono,
                                       TpcnTipoAmbiente tpAmbResposta, const QString& verAplicResposta)
{
    ConferirDigest(prot.digVal, doc.MDFe().signature.DigestValue, doc.NumID(), false);
    TProcMDFe& p = doc.MDFe().procMDFe;
    p.cStat = prot.cStat;
    // A synchronous protocol takes its environment and application version from the enclosing
    // answer; one from a receipt carries its own.
    p.tpAmb = sincrono ? tpAmbResposta : prot.tpAmb;
    p.verAplic = sincrono ? verAplicResposta : prot.verAplic;
    p.chMDFe = prot.chMDFe;
    p.dhRecbto = prot.dhRecbto;
    p.nProt = prot.nProt;
    p.digVal = prot.digVal;
    p.xMotivo = prot.xMotivo;

    // Only an authorisation becomes an mdfeProc from the receipt.
    if (!sincrono && prot.cStat != 100) return;
    TProcMDFe proc;
    AjustarOpcoes(proc.Gerador.Opcoes);
    // An XML declaration may stand only at the start of a document, so it is removed before the
    // manifest is nested inside the wrapper.
    proc.XML_MDFe = semDeclaracao(doc.XMLAssinado());
    proc.XML_Prot = xmlProt;
    proc.Versao = FPVersaoServico;
    proc.GerarXML();
    // If the generator yields no text, the manifest keeps the XML it already had.
    if (!proc.Gerador.ArquivoFormatoXML.isEmpty()) doc.SetXMLOriginal(proc.Gerador.ArquivoFormatoXML);

    const TArquivosConfMDFe& arq = FPConfiguracoesMDFe.Arquivos();
    // Processado is asked only now, after the protocol fields above have been filled in.
    if (!arq.Salvar || (arq.SalvarApenasMDFeProcessados && !doc.Processado())) return;
    GravarDocumento(doc);
}

// ---- TMDFeRecepcao -----------------------------------------------------------------------------

TMDFeRecepcao::TMDFeRecepcao(TVORaMDFe& AOwner, TManifestos& AManifestos)
    : TMDFeServicoLote(AOwner, AManifestos)
{
    Clear();
}

// Besides emptying the texts, this creates both answer objects anew, so GerarMsgLog can
// dereference either one even before a reply has been read. The constructor relies on it for the
// same reason.
void TMDFeRecepcao::Clear()
{
    TMDFeWebService::Clear();
    FPStatus = TStatusVORaMDFe::stMDFeRecepcao;
    FPLayout = TLayOutMDFe::LayMDFeRecepcao;
    FPArqEnv = QStringLiteral("env-lot");
    FPArqResp = QStringLiteral("rec");
    LimparResposta(FPConfiguracoesMDFe.WebServices().Ambiente, FPConfiguracoesMDFe.WebServices().UFCodigo());
    FRecibo.clear();
    MsgUnZip.clear();
    FMDFeRetorno = std::make_unique<TretEnvMDFe>();
    FMDFeRetornoSincrono = std::make_unique<TRetConsSitMDFe>();
}

void TMDFeRecepcao::DefinirURL()
{
    // Sincrono must be set before Executar, because it selects the layout here and also the
    // service names, the message format and the way the reply is read.
    LerServicoDoLote(Sincrono ? TLayOutMDFe::LayMDFeRecepcaoSinc : TLayOutMDFe::LayMDFeRecepcao);
}

void TMDFeRecepcao::DefinirServicoEAction()
{
    if (Sincrono)
        DefinirNomes(QStringLiteral("MDFeRecepcaoSinc"), QStringLiteral("/mdfeRecepcao"));
    else
        DefinirNomes(QStringLiteral("MDFeRecepcao"), QStringLiteral("/mdfeRecepcaoLote"));
}

void TMDFeRecepcao::DefinirDadosMsg()
{
    if (!Sincrono) {
        QStringList docs;
        for (int i = 0; i < FManifestos.Count(); ++i)
            docs << elementoCompleto(FManifestos[i].XMLAssinado(), QStringLiteral("MDFe"));
        // A batch number that is not numeric becomes 0 in toLongLong.
        FPDadosMsg = MontarEnviMDFe(FPVersaoServico, Lote().toLongLong(), docs);
    } else {
        // The synchronous message holds a single manifest, so the count is checked before any XML
        // is taken.
        if (FManifestos.Count() > 1)
            GerarException(QStringLiteral("ERRO: Conjunto de MDF-e transmitidos (máximo de 1 MDF-e) excedido. "
                                          "Quantidade atual: ")
                           + QString::number(FManifestos.Count()));
        MsgUnZip = FManifestos.Count() > 0 ? elementoCompleto(FManifestos[0].XMLAssinado(), QStringLiteral("MDFe"))
                                           : QString();
        // The signed manifest declares UTF-8, so those are the bytes compressed.
        FPDadosMsg = QString::fromLatin1(comprimirGzip(MsgUnZip.toUtf8()).toBase64());
    }
    VerificarTamanho();
    // A receipt from an earlier send must not survive into this one; only the batch branch of
    // TratarResposta fills it again.
    FRecibo.clear();
}

// Batch mode succeeds on status 103 and leaves a receipt for TMDFeRetRecepcao to query.
// Synchronous mode succeeds only when the answer is 100 and its protocol status passes
// cStatProcessado, and then attaches the protocol at once.
bool TMDFeRecepcao::TratarResposta()
{
    ExtrairRetWS({u"mdfeRecepcaoLoteResult", u"mdfeRecepcaoResult"});
    if (!Sincrono) {
        FMDFeRetorno = std::make_unique<TretEnvMDFe>();
        FMDFeRetorno->Leitor.Arquivo = CorpoParaLeitura();
        if (!FMDFeRetorno->LerXml()) RespostaNaoLida(QStringLiteral("retEnviMDFe"));
        FRecibo = LerRespostaLote(*FMDFeRetorno);
        FPMsg = xMotivo;
        return cStat == 103;
    }

    QString corpo = CorpoParaLeitura();
    // Renames the root so that the TRetConsSitMDFe reader accepts it: "<retMDFe versao=" becomes
    // "<retConsSitMDFe versao=". The group keeps "<" or "</", and the lookahead leaves longer
    // names that merely begin with retMDFe untouched.
    const QRegularExpression re(QStringLiteral("(</?)retMDFe(?=[\\s>])"), QRegularExpression::CaseInsensitiveOption);
    corpo.replace(re, QStringLiteral("\\1retConsSitMDFe"));
    FMDFeRetornoSincrono = std::make_unique<TRetConsSitMDFe>();
    FMDFeRetornoSincrono->Leitor.Arquivo = corpo;
    if (!FMDFeRetornoSincrono->LerXml()) RespostaNaoLida(QStringLiteral("retMDFe"));
    const TRetConsSitMDFe& r = *FMDFeRetornoSincrono;
    versao = r.versao;
    TpAmb = r.tpAmb;
    verAplic = r.verAplic;
    cUF = r.cUF;
    // The protocol's status is preferred when it has one, but the check below can put the answer's
    // back. An answer of 104 with a protocol of 100 sets 100 here, then 104 there, and returns
    // false.
    cStat = r.protMDFe.cStat > 0 ? r.protMDFe.cStat : r.cStat;
    xMotivo = r.protMDFe.xMotivo.isEmpty() ? r.xMotivo : r.protMDFe.xMotivo;
    FPMsg = xMotivo;
    dhRecbto = r.protMDFe.dhRecbto;
    // The answer's own status decides: a batch status (104) with a protocol is no authorisation.
    if (r.cStat != 100 || !TVORaMDFe::cStatProcessado(r.protMDFe.cStat)) {
        cStat = r.cStat == 100 ? cStat : r.cStat;
        xMotivo = r.cStat == 100 ? xMotivo : r.xMotivo;
        FPMsg = xMotivo;
        return false;
    }
    Protocolo = r.protMDFe.nProt;
    if (Manifesto* doc = ManifestoDaChave(r.protMDFe.chMDFe))
        AnexarProtocolo(*doc, r.protMDFe, r.XMLprotMDFe, true, r.tpAmb, r.verAplic);
    return true;
}

QString TMDFeRecepcao::GerarMsgLog()
{
    if (!Sincrono) return MsgLogEnvioLote(*FMDFeRetorno);
    const TRetConsSitMDFe& r = *FMDFeRetornoSincrono;
    // The log shows the answer's own status and reason, which can differ from the cStat and
    // xMotivo that TratarResposta settled on.
    return MsgLogEnvioSincrono(r.versao, r.tpAmb, r.verAplic, r.cStat, r.xMotivo, r.cUF, r.protMDFe.dhRecbto,
                               QStringLiteral("chMDFe"), r.protMDFe.chMDFe);
}

QString TMDFeRecepcao::GerarPrefixoArquivo()
{
    return PrefixoDoEnvio(!Sincrono, Lote(), Recibo());
}

// ---- TMDFeRetRecepcao --------------------------------------------------------------------------

TMDFeRetRecepcao::TMDFeRetRecepcao(TVORaMDFe& AOwner, TManifestos& AManifestos)
    : TMDFeServicoLote(AOwner, AManifestos)
{
    Clear();
}

void TMDFeRetRecepcao::Clear()
{
    TMDFeWebService::Clear();
    FPStatus = TStatusVORaMDFe::stMDFeRetRecepcao;
    FPLayout = TLayOutMDFe::LayMDFeRetRecepcao;
    FPArqEnv = QStringLiteral("ped-rec");
    FPArqResp = QStringLiteral("pro-rec");
    LimparResposta(FPConfiguracoesMDFe.WebServices().Ambiente);
    ChaveMDFe.clear();
    // A previous answer's protocols are undone on the manifests they reached.
    if (FMDFeRetorno) {
        for (qsizetype i = 0; i < FMDFeRetorno->ProtDFe.Count(); ++i) {
            if (Manifesto* doc = ManifestoDaChave(FMDFeRetorno->ProtDFe[i].chDFe)) {
                TProcMDFe& p = doc->MDFe().procMDFe;
                p.verAplic.clear();
                p.chMDFe.clear();
                p.dhRecbto = QDateTime();
                p.nProt.clear();
                p.digVal.clear();
                p.cStat = 0;
                p.xMotivo.clear();
            }
        }
    }
    FMDFeRetorno = std::make_unique<TRetConsReciDFe>(QStringLiteral("MDFe"));
}

bool TMDFeRetRecepcao::Executar()
{
    // The final treatment runs only for status 104; with any other status the callback yields
    // false without touching the manifests.
    return ConsultarRecibo(Consultas, [this] { return cStat == 104 && TratarRespostaFinal(); });
}

void TMDFeRetRecepcao::DefinirURL()
{
    LerServicoDoLote(TLayOutMDFe::LayMDFeRetRecepcao);
}

void TMDFeRetRecepcao::DefinirServicoEAction()
{
    DefinirNomes(QStringLiteral("MDFeRetRecepcao"), QStringLiteral("/mdfeRetRecepcao"));
}

void TMDFeRetRecepcao::DefinirDadosMsg()
{
    TConsReciDFe pedido(FPVersaoServico, QStringLiteral("xmlns=\"") + kNamespaceMDFe + u'"', QStringLiteral("MDFe"));
    pedido.tpAmb = FPConfiguracoesMDFe.WebServices().Ambiente;
    pedido.nRec = Recibo();
    AjustarOpcoes(pedido.Gerador.Opcoes);
    pedido.GerarXML();
    FPDadosMsg = pedido.Gerador.ArquivoFormatoXML;
}

// Returns true for status 105 alone, so here true does not mean success: the 104 that Executar's
// callback looks for gives false.
bool TMDFeRetRecepcao::TratarResposta()
{
    ExtrairRetWS({u"mdfeRetRecepcaoResult"});
    FMDFeRetorno = std::make_unique<TRetConsReciDFe>(QStringLiteral("MDFe"));
    FMDFeRetorno->Leitor.Arquivo = CorpoParaLeitura();
    if (!FMDFeRetorno->LerXML()) RespostaNaoLida(QStringLiteral("retConsReciMDFe"));
    LerRespostaRecibo(*FMDFeRetorno);
    FPMsg = xMotivo;
    return cStat == 105;
}

// Spreads the protocols over the manifests and returns true if at least one manifest in the list
// is confirmed, not necessarily all. With three sent and one confirmed, the result is true and
// FPMsg names the other two.
bool TMDFeRetRecepcao::TratarRespostaFinal()
{
    const TRetConsReciDFe& r = *FMDFeRetorno;
    if (r.ProtDFe.Count() > 0) {
        FPMsg = r.ProtDFe[0].xMotivo;
        xMotivo = FPMsg;
    }
    for (qsizetype i = 0; i < r.ProtDFe.Count(); ++i) {
        const TProtDFeCollectionItem& item = r.ProtDFe[i];
        Manifesto* doc = ManifestoDaChave(item.chDFe);
        // A protocol whose key matches no manifest in the list is skipped.
        if (!doc) continue;
        // The item is recast as a TProcMDFe so that the receipt path can share AnexarProtocolo
        // with the synchronous send.
        TProcMDFe prot;
        prot.tpAmb = item.tpAmb;
        prot.verAplic = item.verAplic;
        prot.chMDFe = item.chDFe;
        prot.dhRecbto = item.dhRecbto;
        prot.nProt = item.nProt;
        prot.digVal = item.digVal;
        prot.cStat = item.cStat;
        prot.xMotivo = item.xMotivo;
        AnexarProtocolo(*doc, prot, item.XMLprotDFe, false, item.tpAmb, item.verAplic);
    }
    bool algum = false;
    QString naoConfirmados;
    // This walks the manifests rather than the protocols, so one that received no protocol is also
    // examined.
    for (int j = 0; j < FManifestos.Count(); ++j) {
        Manifesto& doc = FManifestos[j];
        if (doc.Confirmado()) {
            algum = true;
            continue;
        }
        // Manifest 15 with status 204 gives a line starting "15->204-", followed by its message.
        naoConfirmados += QString::number(doc.MDFe().Ide.nMDF) + QStringLiteral("->") + QString::number(doc.cStat())
            + u'-' + doc.Msg() + QStringLiteral("\r\n");
    }
    if (!naoConfirmados.isEmpty()) FPMsg = QStringLiteral("Manifesto(s) não confirmado(s):\r\n") + naoConfirmados;
    if (r.ProtDFe.Count() > 0) {
        ChaveMDFe = r.ProtDFe[0].chDFe;
        Protocolo = r.ProtDFe[0].nProt;
        // The first protocol's status replaces the batch's 104, which Executar's callback has
        // already tested by this point.
        cStat = r.ProtDFe[0].cStat;
    }
    return algum;
}

QString TMDFeRetRecepcao::GerarMsgLog()
{
    return MsgLogRecibo(*FMDFeRetorno, CUFtoUF(FMDFeRetorno->cUF));
}

// ---- TWebServices ------------------------------------------------------------------------------

TWebServices::TWebServices(TVORaMDFe& AOwner)
    : VORaMDFe(AOwner)
    , Enviar(AOwner, AOwner.Manifestos())
    , Retorno(AOwner, AOwner.Manifestos())
    , Consulta(AOwner, AOwner.Manifestos())
{
}

// Sends the batch and, unless synchronous, goes on to query its receipt. A failure in either step
// is passed to Recusar with that service's status, reason and message.
bool TWebServices::Envia(const QString& ALote, bool ASincrono)
{
    Enviar.Clear();
    // Retorno.Clear wipes the protocols its last answer left on the manifests, so it has to
    // precede the send, which may attach new ones.
    Retorno.Clear();
    Enviar.setLote(ALote);
    Enviar.Sincrono = ASincrono;
    if (!Enviar.Executar()) VORaMDFe.Recusar(Enviar.cStat, Enviar.xMotivo, Enviar.Msg());
    if (ASincrono) return true;
    // The receipt number exists only once the batch answer has been read; a synchronous send has
    // returned above because its answer already carries the protocol.
    Retorno.setRecibo(Enviar.Recibo());
    if (!Retorno.Executar()) VORaMDFe.Recusar(Retorno.cStat, Retorno.xMotivo, Retorno.Msg());
    return true;
}

bool TWebServices::Envia(qint64 ALote, bool ASincrono)
{
    return Envia(QString::number(ALote), ASincrono);
}

} // namespace quorel::mdfe
