// The consult of one manifest by its key.
#include "fiscal/core/tables/chave.h"
#include "fiscal/core/tables/estados.h"
#include "fiscal/core/webservices/ws_texto.h"
#include "fiscal/transport/mdfe/componente_mdfe.h"
#include "fiscal/transport/mdfe/conversao.h"
#include "fiscal/transport/mdfe/excecao.h"
#include "fiscal/transport/mdfe/webservices_mdfe.h"

#include <QDir>

namespace quorel::mdfe {

using namespace ws_detalhe;

// Keeps a reference to the loaded manifests, which must outlive the service: the reply may update
// one of them in place.
TMDFeConsulta::TMDFeConsulta(TVORaMDFe& AOwner, TManifestos& AManifestos)
    : TMDFeWebService(AOwner)
    , FManifestos(AManifestos)
{
    Clear();
}

// FMDFeChave and ExtrairEventos are not reset, so a key set before Clear is still the one
// consulted.
void TMDFeConsulta::Clear()
{
    TMDFeWebService::Clear();
    FPStatus = TStatusVORaMDFe::stMDFeConsulta;
    FPLayout = TLayOutMDFe::LayMDFeConsulta;
    FPArqEnv = QStringLiteral("ped-sit");
    FPArqResp = QStringLiteral("sit");
    LimparResposta(FPConfiguracoesMDFe.WebServices().Ambiente, FPConfiguracoesMDFe.WebServices().UFCodigo());
    RetMDFeDFe.clear();
    FprotMDFe = TProcMDFe();
    FprocEventoMDFe.Clear();
}

void TMDFeConsulta::setMDFeChave(const QString& valor)
{
    if (valor == FMDFeChave) return;
    // The member is assigned only after ChaveValida returns; when it throws, the previous key
    // stays.
    FMDFeChave = ChaveValida(valor);
}

void TMDFeConsulta::DefinirURL()
{
    // The state comes from the key and the environment from the first loaded manifest, or from the
    // settings when none is loaded. DefinirDadosMsg uses this TpAmb and the version set below, so
    // this step must precede it.
    cUF = ExtrairUFChaveAcesso(FMDFeChave);
    TpAmb = FManifestos.Count() > 0 ? FManifestos[0].MDFe().Ide.tpAmb : FPConfiguracoesMDFe.WebServices().Ambiente;
    double versaoServico = VersaoMDFeToDbl(FPConfiguracoesMDFe.Geral().VersaoDF);
    FPURL.clear();
    // The qualified lookup takes the state explicitly, so a manifest of another state than the
    // configured one is asked for at its own service.
    FPOwnerMDFe.RAVOrIVi::LerServicoDeParams(FPOwnerMDFe.GetNomeModeloDFe(), CUFtoUF(cUF), TpAmb,
                                             LayOutToServico(FPLayout), versaoServico, FPURL);
    FPVersaoServico = VersaoTexto(versaoServico);
}

void TMDFeConsulta::DefinirServicoEAction()
{
    DefinirNomes(QStringLiteral("MDFeConsulta"), QStringLiteral("/mdfeConsultaMDF"));
}

void TMDFeConsulta::DefinirDadosMsg()
{
    TConsSitMDFe pedido;
    pedido.tpAmb = TpAmb;
    pedido.chMDFe = FMDFeChave;
    pedido.Versao = FPVersaoServico;
    AjustarOpcoes(pedido.Gerador.Opcoes);
    pedido.GerarXML();
    FPDadosMsg = pedido.Gerador.ArquivoFormatoXML;
    // Comes last because it checks the message just stored in FPDadosMsg.
    VerificarTamanho();
}

QString TMDFeConsulta::GerarUFSoap()
{
    // Same key as in DefinirURL, so header and address name the same state.
    return UFSoapDaChave(FMDFeChave);
}

bool TMDFeConsulta::TratarResposta()
{
    ExtrairRetWS({u"mdfeConsultaMDFResult"});
    // The reply's text is kept beside the parsed object, since the processed events are later cut
    // from it unchanged.
    const QString corpo = CorpoParaLeitura();
    TRetConsSitMDFe r;
    r.Leitor.Arquivo = corpo;
    if (!r.LerXml()) RespostaNaoLida(QStringLiteral("retConsSitMDFe"));
    // Fills cStat and XMotivo, which the lines below depend on.
    LerRespostaConsulta(r);
    FPMsg = XMotivo;

    // Starts from an empty protocol, so nothing of an earlier consult remains.
    FprotMDFe = TProcMDFe();
    TProcMDFe& p = FprotMDFe;
    p.PathMDFe = r.protMDFe.PathMDFe;
    p.PathRetConsReciMDFe = r.protMDFe.PathRetConsReciMDFe;
    p.PathRetConsSitMDFe = r.protMDFe.PathRetConsSitMDFe;
    p.tpAmb = r.protMDFe.tpAmb;
    p.verAplic = r.protMDFe.verAplic;
    p.chMDFe = r.protMDFe.chMDFe;
    p.dhRecbto = r.protMDFe.dhRecbto;
    p.nProt = r.protMDFe.nProt;
    p.digVal = r.protMDFe.digVal;
    p.cStat = r.protMDFe.cStat;
    p.xMotivo = r.protMDFe.xMotivo;

    // A cancellation or a closing speaks for the manifest's state: the last of them wins.
    bool doEvento = false;
    FprocEventoMDFe.Clear();
    for (qsizetype i = 0; i < r.procEventoMDFe.Count(); ++i) {
        FprocEventoMDFe.New() = r.procEventoMDFe[i];
        const TRetEventoMDFe& ev = r.procEventoMDFe[i].RetEventoMDFe;
        for (qsizetype j = 0; j < ev.retEvento.Count(); ++j) {
            const TRetInfEvento& item = ev.retEvento[j].RetInfEvento;
            // All events are kept in the collection, but only these two types replace the
            // protocol; a driver added after a closing leaves the closing's number in place.
            if (item.tpEvento != TpcnTpEvento::teCancelamento && item.tpEvento != TpcnTpEvento::teEncerramento) continue;
            doEvento = true;
            Protocolo = item.nProt;
            DhRecbto = item.dhRegEvento;
            FPMsg = item.xMotivo;
        }
    }
    // Without a cancellation or closing the authorisation speaks for the manifest, provided the
    // reply brought a protocol number.
    if (!doEvento && !p.nProt.isEmpty()) {
        Protocolo = p.nProt;
        DhRecbto = p.dhRecbto;
        FPMsg = p.xMotivo;
    }

    // Any other code returns false before a loaded manifest or a file is touched, though the
    // protocol and events read above remain available.
    if (!TVORaMDFe::cStatProcessado(cStat) && !TVORaMDFe::cStatCancelado(cStat) && cStat != 132) return false;
    const bool temEventos = corpo.contains(QLatin1StringView("<procEventoMDFe"));
    // With manifests loaded, only the one with the consulted key is updated; if none has it,
    // nothing is stored and the result is still true. Events are saved directly only when no
    // manifest is loaded.
    if (FManifestos.Count() > 0) {
        for (int i = 0; i < FManifestos.Count(); ++i) {
            Manifesto& doc = FManifestos[i];
            if (doc.NumID() != FMDFeChave) continue;
            AtualizarManifesto(doc, r);
            break;
        }
    } else if (ExtrairEventos && FPConfiguracoesMDFe.Arquivos().Salvar && temEventos) {
        SalvarEventos(corpo);
    }
    return true;
}

void TMDFeConsulta::AtualizarManifesto(Manifesto& doc, const TRetConsSitMDFe& r)
{
    const TProcMDFe& prot = FprotMDFe;
    // After a cancellation, or when the reply has no protocol XML, only cStat changes and the
    // stored authorised XML is left as it is.
    const bool reescrever = !r.XMLprotMDFe.isEmpty() && !TVORaMDFe::cStatCancelado(cStat);
    // The protocol's digest is compared with the one in the manifest's signature before any field
    // of the manifest is written.
    ConferirDigest(prot.digVal, doc.MDFe().signature.DigestValue, doc.NumID(), true);
    TProcMDFe& p = doc.MDFe().procMDFe;
    p.cStat = cStat;
    if (!reescrever) return;
    p.tpAmb = TpAmb;
    p.verAplic = verAplic;
    p.chMDFe = r.chMDFe.isEmpty() ? prot.chMDFe : r.chMDFe;
    p.dhRecbto = DhRecbto;
    p.nProt = Protocolo;
    p.digVal = prot.digVal;
    p.xMotivo = XMotivo;

    TProcMDFe proc;
    // The declaration goes first so that startsWith can see the root. A manifest already wrapped
    // in mdfeProc is reduced to its inner MDFe; otherwise the new wrapper would enclose the old
    // one.
    proc.XML_MDFe = semDeclaracao(doc.XMLOriginal());
    if (proc.XML_MDFe.startsWith(u"<mdfeProc"))
        proc.XML_MDFe = elementoCompleto(proc.XML_MDFe, QStringLiteral("MDFe"));
    proc.XML_Prot = r.XMLprotMDFe;
    proc.Versao = FPVersaoServico;
    proc.GerarXML();
    // When the writer produces nothing, the manifest keeps its present XML.
    if (!proc.Gerador.ArquivoFormatoXML.isEmpty()) doc.SetXMLOriginal(proc.Gerador.ArquivoFormatoXML);

    RetMDFeDFe.clear();
    const QString corpo = CorpoParaLeitura();
    const qsizetype ini = corpo.indexOf(QLatin1StringView("<procEventoMDFe"));
    if (ini >= 0) {
        // The slice runs from the first event to the reply's closing tag: a start at 500 and an
        // end at 900 take 400 characters. Without that tag, -1 takes the rest of the text.
        const qsizetype fim = corpo.indexOf(QLatin1StringView("</retConsSitMDFe"), ini);
        const QString eventos = corpo.mid(ini, fim < 0 ? -1 : fim - ini);
        // Reads XMLOriginal after it was replaced, so the new protocol is included. The extracted
        // text begins inside the opening mdfeProc tag, and section drops everything up to its
        // first closing bracket.
        RetMDFeDFe = QStringLiteral("<MDFeDFe><procMDFe versao=\"") + versao + QStringLiteral("\">")
            + textoEntre(doc.XMLOriginal(), QStringLiteral("<mdfeProc"), QStringLiteral("</mdfeProc>")).section(u'>', 1)
            + QStringLiteral("</procMDFe><procEventoMDFe versao=\"") + versao + QStringLiteral("\">") + eventos
            + QStringLiteral("</procEventoMDFe></MDFeDFe>");
    }

    TArquivosConfMDFe& arq = FPConfiguracoesMDFe.Arquivos();
    // Processado is asked only after cStat was updated above, so it judges the manifest by this
    // reply.
    if (!arq.Salvar || (arq.SalvarApenasMDFeProcessados && !doc.Processado())) return;
    const TMDFe& m = doc.MDFe();
    // The folder's date is the issue date or today's, as the setting says.
    const QString pasta = arq.GetPathMDFe(arq.EmissaoPathMDFe ? m.Ide.dhEmi : QDateTime::currentDateTime(),
                                          m.Emit.CNPJCPF, m.Emit.IE);
    if (!RetMDFeDFe.isEmpty()) FPOwnerMDFe.Gravar(FMDFeChave + QStringLiteral("-MDFeDFe.xml"), RetMDFeDFe, pasta);
    if (ExtrairEventos && ini >= 0) SalvarEventos(corpo);
    GravarDocumento(doc);
}

void TMDFeConsulta::SalvarEventos(const QString& resposta)
{
    const QString nome = QStringLiteral("procEventoMDFe");
    const QString fecha = QStringLiteral("</procEventoMDFe>");
    qsizetype de = resposta.indexOf(QLatin1StringView("<procEventoMDFe"));
    // Marks where the event section ends; an element found beyond it is not saved.
    const qsizetype fimSecao = resposta.indexOf(QLatin1StringView("</retConsSitMDFe"), de < 0 ? 0 : de);
    while (de >= 0) {
        // Each whole element of the section, in order; what lies between them is ignored.
        const QString elemento = elementoCompleto(resposta, nome, de);
        if (elemento.isEmpty()) break;
        const qsizetype inicio = resposta.indexOf(elemento, de);
        if (fimSecao >= 0 && inicio >= fimSecao) break;
        // Moving past the whole element makes each round advance, so the loop ends and no element
        // is stored twice.
        de = inicio + elemento.size();
        // Keeps what lies between the opening and closing tags. For an element of 500 characters
        // whose opening tag ends at index 39, it takes 443 from index 40: 500 - 39 - 1 - 17 for
        // the closing tag.
        const QString conteudo = elemento.mid(elemento.indexOf(u'>') + 1, elemento.size() - elemento.indexOf(u'>') - 1 - fecha.size());
        // The opening tag is rebuilt with version and namespace, because an element cut from the
        // reply may have inherited its namespace and must now stand alone.
        const QString texto = QStringLiteral("<procEventoMDFe versao=\"") + versao + QStringLiteral("\" xmlns=\"")
            + kNamespaceMDFe + QStringLiteral("\">") + conteudo + fecha;
        ArquivosEventos << GravarProcEventoMDFe(FPOwnerMDFe, texto);
    }
}

QString TMDFeConsulta::GerarMsgLog()
{
    // The digest logged is the protocol's, empty when the reply brought none.
    return MsgLogConsulta(FMDFeChave, FprotMDFe.digVal);
}

} // namespace quorel::mdfe
