// Event sending: each event of the lote signed and checked against its schemas, the answer of
// each event, and the distribution XML (procEventoNFe) of every registered one.
#include "fiscal/nfe/webservices/webservices_nfe.h"
#include "fiscal/nfe/webservices/ws_comum.h"

#include "fiscal/core/tables/chave.h"
#include "fiscal/core/tables/estados.h"
#include "fiscal/nfe/componente_nfe.h"
#include "fiscal/nfe/document/nfew_comum.h"

namespace quorel {

using namespace ws_detalhe;

namespace {

using enum TpcnTpEvento;

// The n-th (0-based) whole element of that name.
QString elementoN(const QString& texto, const QString& nome, qsizetype n)
{
    // Each turn finds one whole element and moves the start past its end. For n = 1 the first
    // match only advances the start and the second is returned. An empty result means there are
    // not that many; since a found element is not empty, the loop always moves forward.
    qsizetype de = 0;
    for (qsizetype i = 0;; ++i) {
        const QString e = elementoCompleto(texto, nome, de);
        if (e.isEmpty()) return {};
        const qsizetype p = texto.indexOf(e, de);
        if (i == n) return e;
        de = p + e.size();
    }
}

// Copies the detail fields that the event type carries; gives the schema of its detail.
TSchemaNFe copiarDetalhe(const TInfEvento& de, TInfEvento& para, TSchemaNFe atual)
{
    // The common fields are copied by DefinirDadosMsg; this handles what differs by type. Values
    // that the caller filled but the type does not carry stay behind and do not reach the XML.
    const TDetEvento& o = de.detEvento;
    TDetEvento& d = para.detEvento;
    // Author fields shared by several types; the cases that do not call this leave them at their
    // defaults in the copy.
    const auto autor = [&] {
        d.cOrgaoAutor = o.cOrgaoAutor;
        d.tpAutor = o.tpAutor;
        d.verAplic = o.verAplic;
    };
    switch (de.tpEvento) {
    case teCCe:
        d.xCorrecao = o.xCorrecao;
        d.setxCondUso(o.xCondUso());
        return TSchemaNFe::schEnvCCe;
    case teCancelamento:
        d.nProt = o.nProt;
        d.xJust = o.xJust;
        return TSchemaNFe::schcancNFe;
    case teManifDestConfirmacao: return TSchemaNFe::schManifDestConfirmacao;
    case teManifDestCiencia: return TSchemaNFe::schManifDestCiencia;
    case teManifDestDesconhecimento: return TSchemaNFe::schManifDestDesconhecimento;
    case teManifDestOperNaoRealizada:
        d.xJust = o.xJust;
        return TSchemaNFe::schManifDestOperNaoRealizada;
    case teEPECNFe:
        autor();
        d.dhEmi = o.dhEmi;
        d.tpNF = o.tpNF;
        d.IE = o.IE;
        d.dest = o.dest;
        d.vNF = o.vNF;
        d.vICMS = o.vICMS;
        d.vST = o.vST;
        return TSchemaNFe::schEnvEPEC;
    case tePedProrrog1:
    case tePedProrrog2:
        d.nProt = o.nProt;
        d.itemPedido = o.itemPedido;
        return de.tpEvento == tePedProrrog1 ? TSchemaNFe::schPedProrrog1 : TSchemaNFe::schPedProrrog2;
    case teCanPedProrrog1:
    case teCanPedProrrog2:
        d.idPedidoCancelado = o.idPedidoCancelado;
        d.nProt = o.nProt;
        return de.tpEvento == teCanPedProrrog1 ? TSchemaNFe::schCanPedProrrog1 : TSchemaNFe::schCanPedProrrog2;
    case teCancSubst:
        autor();
        d.nProt = o.nProt;
        d.xJust = o.xJust;
        d.chNFeRef = o.chNFeRef;
        return TSchemaNFe::schCancSubst;
    case teComprEntregaNFe:
        autor();
        d.dhEntrega = o.dhEntrega;
        d.nDoc = o.nDoc;
        d.xNome = o.xNome;
        d.latGPS = o.latGPS;
        d.longGPS = o.longGPS;
        d.hashComprovante = o.hashComprovante;
        d.dhHashComprovante = o.dhHashComprovante;
        return TSchemaNFe::schCompEntrega;
    case teCancComprEntregaNFe:
        autor();
        d.nProtEvento = o.nProtEvento;
        return TSchemaNFe::schCancCompEntrega;
    case teAtorInteressadoNFe:
        autor();
        d.autXML = o.autXML;
        d.tpAutorizacao = o.tpAutorizacao;
        d.setxCondUso(o.xCondUso());
        return TSchemaNFe::schAtorInteressadoNFe;
    // An unmapped type keeps the schema found so far. If no event of the lote maps to one, the
    // result remains schErro and DefinirDadosMsg refuses to send, so a new event type needs its
    // own case here.
    default: return atual;
    }
}

// Tells whether an event was registered, which decides if TratarResposta builds its distribution
// XML or clears it.
bool registrado(int cStat)
{
    return cStat == 135 || cStat == 136 || cStat == 155;
}

} // namespace

TNFeEnvEvento::TNFeEnvEvento(TVORaNFe& AOwner, TEventoNFe& AEvento)
    : TNFeWebService(AOwner)
    , FEvento(AEvento)
{
    // FEvento is the caller's object and must outlive the service, as ids and results are written
    // back into it.
    Clear();
}

void TNFeEnvEvento::Clear()
{
    TNFeWebService::Clear();
    FPStatus = TStatusVORaNFe::stNFeEvento;
    FPLayout = TLayOut::LayNFeEvento;
    FPArqEnv = QStringLiteral("ped-eve");
    FPArqResp = QStringLiteral("eve");
    cStat = 0;
    xMotivo.clear();
    CNPJ.clear();
    TpAmb = FPConfiguracoesNFe.WebServices().Ambiente;
    FEventoRetorno = std::make_unique<TRetEventoNFe>();
}

QString TNFeEnvEvento::GerarPathEvento(const QString& ACNPJ, const QString& AIE)
{
    // The first event's type picks the folder; an empty lote falls back to teNaoMapeado instead of
    // reading an item that does not exist.
    const TpcnTpEvento tipo = FEvento.Evento.isEmpty() ? teNaoMapeado : FEvento.Evento[0].InfEvento.tpEvento;
    QString pasta = FPConfiguracoesNFe.Arquivos().GetPathEvento(tipo, ACNPJ, AIE);
    // TratarResposta joins folder and name directly, so the slash must be there. An empty folder
    // stays empty, otherwise the file would land in the root directory.
    if (!pasta.isEmpty() && !pasta.endsWith(u'/')) pasta += u'/';
    return pasta;
}

void TNFeEnvEvento::DefinirURL()
{
    // Checked before the first item is read below, since the whole destination is derived from it.
    if (FEvento.Evento.isEmpty()) throw EVORaNFeException(QStringLiteral("ERRO: Nenhum Evento adicionado ao Lote"));
    // Set again on each call because the branches below may change it; a service reused after a
    // national event would otherwise keep that layout.
    FPLayout = TLayOut::LayNFeEvento;
    // The first event speaks for the whole lote: its key gives the model and state, and its
    // environment goes into all the events. Events for different destinations therefore do not
    // belong in one lote.
    const TInfEvento& primeiro = FEvento.Evento[0].InfEvento;
    CNPJ = primeiro.CNPJ;
    TpAmb = primeiro.tpAmb;
    IE = primeiro.detEvento.IE;
    const TpcnModeloDF modelo = ModeloDFe(primeiro.chNFe);

    QString uf = SecaoUF(CUFtoUF(ExtrairUFChaveAcesso(primeiro.chNFe)));
    const TpcnTpEvento t = primeiro.tpEvento;
    // This case must be tested first. An EPEC that does not meet all three conditions is not in
    // the list of state events either, so it falls into the second branch and goes to "AN".
    if (t == teEPECNFe && FPConfiguracoesNFe.WebServices().UFCodigo() == 35
        && FPConfiguracoesNFe.Geral().ModeloDF() == TpcnModeloDF::moNFCe) {
        FPLayout = TLayOut::LayNFCeEPEC;
    } else if (t != teCCe && t != teCancelamento && t != tePedProrrog1 && t != tePedProrrog2 && t != teCanPedProrrog1
               && t != teCanPedProrrog2 && t != teCancSubst) {
        // Manifestations and the other national events go to the national environment.
        FPLayout = TLayOut::LayNFeEventoAN;
        uf = QStringLiteral("AN");
    }
    LerServico(modelo, uf, TpAmb, FPLayout, FPConfiguracoesNFe.Geral().VersaoDF);
}

void TNFeEnvEvento::DefinirServicoEAction()
{
    DefinirNomesSoap(FPConfiguracoesNFe.Geral().VersaoDF, QStringLiteral("NFeRecepcaoEvento4"),
                     QStringLiteral("/nfeRecepcaoEvento"), QStringLiteral("RecepcaoEvento"));
}

void TNFeEnvEvento::DefinirDadosIntegrador()
{
    TNFeWebService::DefinirDadosIntegrador();
    TDFeIntegrador* i = FPOwnerNFe.Integrador();
    if (!i) return;
    TNotasFiscais& notas = FPOwnerNFe.NotasFiscais();
    // Just for a cancellation, the first loaded note supplies the parameters about the cancelled
    // document.
    if (!FEvento.Evento.isEmpty() && FEvento.Evento[0].InfEvento.tpEvento == teCancelamento && notas.Count() > 0) {
        NotaFiscal& n = notas.Items(0);
        i->DefinirParametro(QStringLiteral("versaoDados"), VersaoTexto(n.NFe().infNFe.Versao()));
        i->DefinirParametro(QStringLiteral("NumeroNFCe"), n.NumID());
        i->DefinirParametro(QStringLiteral("DataHoraNFCeGerado"), n.NFe().Ide.dEmi.toString(QStringLiteral("yyyyMMddHHmmss")));
        i->DefinirParametro(QStringLiteral("ValorNFCe"), n.NFe().Total.ICMSTot.vNF.toString(2));
    }
    i->SetNomeMetodo(QStringLiteral("RecepcaoEvento"),
                     FPConfiguracoesNFe.WebServices().Ambiente == TpcnTipoAmbiente::taHomologacao);
}

void TNFeEnvEvento::DefinirDadosMsg()
{
    // Works on a separate lote, so the caller's events stay as they are until everything has
    // passed validation. The path is: copy, generate, cut into events, sign each, reassemble, then
    // validate the whole and each detail.
    TEventoNFe lote;
    lote.idLote = idLote;
    TSchemaNFe esquema = TSchemaNFe::schErro;
    for (const TInfEventoCollectionItem& item : FEvento.Evento) {
        const TInfEvento& de = item.InfEvento;
        TInfEvento& para = lote.Evento.New().InfEvento;
        // Taken from the member that DefinirURL set, not from the event, so message and address
        // agree on the environment.
        para.tpAmb = TpAmb;
        para.CNPJ = de.CNPJ;
        para.setcOrgao(de.cOrgao());
        para.chNFe = de.chNFe;
        para.dhEvento = de.dhEvento;
        para.tpEvento = de.tpEvento;
        para.nSeqEvento = de.nSeqEvento;
        para.versaoEvento = de.versaoEvento;
        // Passing the current value along makes the last mapped event decide. One detail schema
        // serves the whole lote, so its events should share a type.
        esquema = copiarDetalhe(de, para, esquema);
    }
    lote.Versao = FPVersaoServico;
    AjustarOpcoes(lote.Gerador.Opcoes);
    // That event's fixed declaration must keep its accents.
    if (esquema == TSchemaNFe::schAtorInteressadoNFe) lote.Gerador.Opcoes.RetirarAcentos = false;
    lote.GerarXML();
    const QString saida = lote.Gerador.ArquivoFormatoXML;

    static const QString inicioEvento = QStringLiteral("<evento ");
    static const QString fimEvento = QStringLiteral("</evento>");
    const qsizetype p = saida.indexOf(inicioEvento);
    // The generated text is split into what precedes the first event, the events themselves and
    // the closing tag. The closing tag is left out here and added again after signing.
    const QString cabecalho = p < 0 ? saida : saida.left(p);
    const qsizetype fimLote = saida.lastIndexOf(QLatin1StringView("</envEvento>"));
    QString eventos = p < 0 ? QString() : saida.mid(p, (fimLote < 0 ? saida.size() : fimLote) - p);

    QString assinados;
    while (!eventos.isEmpty() && eventos.contains(fimEvento)) {
        const qsizetype f = eventos.indexOf(fimEvento) + fimEvento.size();
        // Events are signed one at a time because each signature covers its own infEvento. The
        // signed text arrives in FPDadosMsg, so it has to be collected before the next turn
        // overwrites it.
        AssinarXML(eventos.left(f), QStringLiteral("evento"), QStringLiteral("infEvento"),
                   QStringLiteral("Falha ao assinar o Envio de Evento "));
        assinados += FPDadosMsg;
        eventos = eventos.mid(f);
    }
    // An XML declaration may only stand at the very start of a document. If signing put one there,
    // the header of the lote goes right behind it and not in front.
    const qsizetype decl = assinados.indexOf(QLatin1StringView("?>"));
    if (decl >= 0)
        FPDadosMsg = assinados.left(decl + 2) + cabecalho + assinados.mid(decl + 2) + QStringLiteral("</envEvento>");
    else
        FPDadosMsg = cabecalho + assinados + QStringLiteral("</envEvento>");

    // The whole request, then each event's detail, against their schemas: nothing is sent when
    // one fails.
    FPMsg.clear();
    const double versao = FPVersaoServico.toDouble();
    QString erro;
    const bool valido = FPOwnerNFe.SSL().Validar(FPDadosMsg, FPOwnerNFe.GerarNomeArqSchema(FPLayout, versao), erro);
    // The request is validated in its signed form, as it would be sent. schErro stops it as well,
    // even when the schema check passed, because there would be no schema for the details.
    if (!valido || esquema == TSchemaNFe::schErro) {
        if (esquema == TSchemaNFe::schErro && erro.isEmpty()) erro = QStringLiteral("Schema do Evento não foi definido");
        FPMsg = erro;
        throw EVORaNFeException(QStringLiteral("Falha na validação da Mensagem do Evento: ") + FPMsg);
    }
    const QString arquivoDetalhe = FPOwnerNFe.GerarNomeArqSchemaEvento(esquema, versao);
    for (qsizetype i = 0; i < lote.Evento.Count(); ++i) {
        const QString det = elementoN(saida, QStringLiteral("detEvento"), i);
        const qsizetype abre = det.indexOf(u'>');
        // For <detEvento versao="1.00">AB</detEvento> abre is 24 and the size is 39; taking off 25
        // for the opening and 12 for the closing leaves the two characters "AB".
        const QString conteudo = det.mid(abre + 1, det.size() - abre - 1 - QStringLiteral("</detEvento>").size());
        // The detail is validated as a document of its own, so it needs the namespace that it
        // inherits from its parents inside the request.
        const QString detalhe = QStringLiteral("<detEvento versao=\"") + FPVersaoServico + QStringLiteral("\" xmlns=\"")
            + nfew_detalhe::kNamespaceNFe + QStringLiteral("\">") + conteudo + QStringLiteral("</detEvento>");
        erro.clear();
        if (!FPOwnerNFe.SSL().Validar(detalhe, arquivoDetalhe, erro)) {
            FPMsg = erro;
            throw EVORaNFeException(QStringLiteral("Falha na validação dos dados do Evento: ") + FPMsg);
        }
    }
    // The ids that came with generation are handed back only after validation passed;
    // TratarResposta names the files by them.
    for (qsizetype i = 0; i < lote.Evento.Count(); ++i)
        FEvento.Evento[i].InfEvento.id = lote.Evento[i].InfEvento.id;
}

bool TNFeEnvEvento::TratarResposta()
{
    FEvento.idLote = idLote;
    ExtrairRetWS({u"nfeRecepcaoEventoResult", u"nfeRecepcaoEventoNFResult", u"nfeResultMsg"});
    const QString corpo = CorpoParaLeitura();
    TRetEventoNFe& r = *FEventoRetorno;
    r.Leitor.Arquivo = corpo;
    if (!r.LerXml()) RespostaNaoLida(QStringLiteral("retEnvEvento"));
    cStat = r.cStat;
    xMotivo = r.xMotivo;
    FPMsg = xMotivo;
    TpAmb = r.tpAmb;
    // With another status for the lote as a whole there are no results to hand out, and the
    // caller's events keep the RetInfEvento they had.
    if (cStat != 128) return false;

    const QString versao = FPOwnerNFe.LerVersaoDeParams(TLayOut::LayNFeEvento);
    const bool salvar = FPConfiguracoesNFe.Arquivos().Salvar;
    // Each result goes to one event: the one of its key, type and sequence (several events of
    // one key in a lote, such as correction letters, would otherwise all take the first result).
    QList<bool> usado(r.retEvento.Count(), false);
    // Take two correction letters of one key, sequences 1 and 2, answered in reverse. For the
    // first event, k = 0 matches by key alone and is only remembered, then k = 1 matches fully and
    // is returned. The remembered index serves when no full match exists. Results already marked
    // in usado are skipped, so the caller must mark one before asking again.
    const auto resultadoDe = [&](const TInfEvento& e) -> qsizetype {
        qsizetype porChave = -1;
        for (qsizetype k = 0; k < r.retEvento.Count(); ++k) {
            const TRetInfEvento& res = r.retEvento[k].RetInfEvento;
            if (usado[k] || res.chNFe != e.chNFe) continue;
            if (res.tpEvento == e.tpEvento && res.nSeqEvento == e.nSeqEvento) return k;
            if (porChave < 0) porChave = k;
        }
        return porChave;
    };
    for (qsizetype i = 0; i < FEvento.Evento.Count(); ++i) {
        TInfEventoCollectionItem& item = FEvento.Evento[i];
        const qsizetype j = resultadoDe(item.InfEvento);
        // An event without a result is passed over and its RetInfEvento stays untouched.
        if (j < 0) continue;
        usado[j] = true;
        TRetInfEvento& res = r.retEvento[j].RetInfEvento;
        item.RetInfEvento.tpAmb = res.tpAmb;
        item.RetInfEvento.nProt = res.nProt;
        item.RetInfEvento.dhRegEvento = res.dhRegEvento;
        item.RetInfEvento.cStat = res.cStat;
        item.RetInfEvento.xMotivo = res.xMotivo;
        if (!registrado(res.cStat)) {
            // Cleared on both sides, so that a refused event does not keep a distribution document
            // from an earlier sending.
            item.RetInfEvento.XML.clear();
            res.XML.clear();
            continue;
        }
        // Joins the request's event with its answer. The index i counts in the request and j in
        // the reply, and they differ when the authority answers in another order. The signed parts
        // are copied as text because rewriting them would invalidate the signature.
        QString xml = QStringLiteral("<procEventoNFe versao=\"") + versao + QStringLiteral("\" xmlns=\"")
            + nfew_detalhe::kNamespaceNFe + QStringLiteral("\"><evento versao=\"") + versao + QStringLiteral("\">")
            + elementoN(FPDadosMsg, QStringLiteral("infEvento"), i)
            + QStringLiteral("<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">")
            + elementoN(FPDadosMsg, QStringLiteral("SignedInfo"), i)
            + elementoN(FPDadosMsg, QStringLiteral("SignatureValue"), i)
            + elementoN(FPDadosMsg, QStringLiteral("KeyInfo"), i) + QStringLiteral("</Signature></evento>")
            + QStringLiteral("<retEvento versao=\"") + versao + QStringLiteral("\">")
            + elementoN(corpo, QStringLiteral("infEvento"), j) + QStringLiteral("</retEvento></procEventoNFe>");
        if (salvar) {
            const QString nome = somenteDigitos(item.InfEvento.id) + QStringLiteral("-procEventoNFe.xml");
            const QString pasta = GerarPathEvento(item.InfEvento.CNPJ, item.InfEvento.detEvento.IE);
            FPOwnerNFe.Gravar(nome, xml, pasta);
            // The file name is recorded only when the file is saved; otherwise the XML below is
            // the sole output.
            res.NomeArquivo = pasta + nome;
            item.RetInfEvento.NomeArquivo = res.NomeArquivo;
        }
        // The reply's texts are kept as the authority escaped them: decoding them again would
        // break a reason or correction holding "&amp;".
        if (!XmlEhUTF8(xml)) xml = CUTF8DeclaracaoXML() + xml;
        res.XML = xml.toUtf8();
        item.RetInfEvento.XML = res.XML;
    }
    // True means the lote was processed, not that its events were accepted: the caller has to look
    // at the cStat of each one.
    return true;
}

QString TNFeEnvEvento::GerarMsgLog()
{
    const TRetEventoNFe& r = *FEventoRetorno;
    QString texto = formatar(QStringLiteral("Versão Layout: %s \r\nAmbiente: %s \r\nVersão Aplicativo: %s \r\n"
                                            "Status Código: %s \r\nStatus Descrição: %s \r\n"),
                             {r.versao, TpAmbToStr(r.tpAmb), r.verAplic, QString::number(r.cStat), r.xMotivo});
    // A refused lote may bring no results, hence the test. The log shows the date of the first
    // result only.
    if (!r.retEvento.isEmpty())
        texto += QStringLiteral("Recebimento: ") + dataHoraLog(r.retEvento[0].RetInfEvento.dhRegEvento) + QStringLiteral(" \r\n");
    return texto;
}

QString TNFeEnvEvento::GerarPrefixoArquivo()
{
    return QString::number(idLote);
}

} // namespace quorel
