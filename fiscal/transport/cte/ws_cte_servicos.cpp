// The CT-e consult, number-voiding and event services.
#include "fiscal/transport/cte/webservices_cte.h"

#include "fiscal/core/tables/chave.h"
#include "fiscal/core/tables/estados.h"
#include "fiscal/core/fiscalutil.h"
#include "fiscal/core/webservices/ws_texto.h"
#include "fiscal/transport/cte/componente_cte.h"
#include "fiscal/transport/cte/excecao.h"

#include <QDir>

namespace quorel::cte {

using namespace ws_detalhe;

namespace {

bool codigoCancelamento(int c)
{
    return TVORaCTe::cStatCancelado(c);
}

// The model comes from the access key itself, so a request about a document of a model other than
// the configured one still looks up that model's service. The fallback padrao applies when the
// key's model digits do not convert.
TModeloCTe modeloDaChave(const QString& chave, TModeloCTe padrao)
{
    bool ok = false;
    const TModeloCTe m = StrToModeloCTe(ok, ExtrairModeloChaveAcesso(chave));
    return ok ? m : padrao;
}

QString declaracaoUTF8()
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
}

} // namespace

// ---- TCTeConsulta ------------------------------------------------------------------------------

TCTeConsulta::TCTeConsulta(TVORaCTe& AOwner, TConhecimentos& AConhecimentos)
    : TCTeWebService(AOwner)
    , FConhecimentos(AConhecimentos)
{
    Clear();
}

// The constructor runs this as well, which is why TratarResposta and GerarMsgLog can dereference
// the three result pointers without a null test. Each call replaces those objects, so a reference
// kept from an earlier consult dangles afterwards. The key in FCTeChave is not reset here.
void TCTeConsulta::Clear()
{
    TCTeWebService::Clear();
    FPStatus = TStatusVORaCTe::stCTeConsulta;
    FPLayout = TLayOutCTe::LayCTeConsulta;
    FPArqEnv = QStringLiteral("ped-sit");
    FPArqResp = QStringLiteral("sit");
    LimparResposta(FPConfiguracoesCTe.WebServices().Ambiente, FPConfiguracoesCTe.WebServices().UFCodigo());
    RetCTeDFe.clear();
    FprotCTe = std::make_unique<TProcCTe>();
    FretCancCTe = std::make_unique<TRetCancCTe>();
    FprocEventoCTe = std::make_unique<TListaDona<TRetEventoCTeCollectionItem>>();
}

// The field holds what ChaveValida returns, not the raw argument. Setting text identical to the
// stored key returns early and skips the check.
void TCTeConsulta::setCTeChave(const QString& valor)
{
    if (valor == FCTeChave) return;
    FCTeChave = ChaveValida(valor);
}

// The key decides the model and the state, so it has to be set before this step. The environment
// is that of the first loaded document, whichever key is consulted, and the configured one serves
// when no document is loaded.
void TCTeConsulta::DefinirURL()
{
    FPVersaoServico.clear();
    FPURL.clear();
    const TModeloCTe modelo = modeloDaChave(FCTeChave, FPConfiguracoesCTe.Geral().ModeloDF());
    cUF = ExtrairUFChaveAcesso(FCTeChave);
    TpAmb = FConhecimentos.Count() > 0 ? FConhecimentos.Items(0).CTe().ide.tpAmb
                                       : FPConfiguracoesCTe.WebServices().Ambiente;
    LerServico(modelo, cUF, TpAmb, FPLayout, VersaoCTeToDbl(FPConfiguracoesCTe.Geral().VersaoDF()));
}

void TCTeConsulta::DefinirServicoEAction()
{
    DefinirNomes(QStringLiteral("CteConsulta"), QStringLiteral("/cteConsultaCT"));
}

// Depends on DefinirURL having run: TpAmb is chosen there, and the service version is cleared
// there before the lookup.
void TCTeConsulta::DefinirDadosMsg()
{
    TConsSitCTe pedido;
    pedido.tpAmb = TpAmb;
    pedido.chCTe = FCTeChave;
    pedido.Versao = FPVersaoServico;
    AjustarOpcoes(pedido.Gerador.Opcoes);
    pedido.GerarXML();
    FPDadosMsg = pedido.Gerador.ArquivoFormatoXML;
    VerificarTamanho();
}

QString TCTeConsulta::GerarUFSoap()
{
    return UFSoapDaChave(FCTeChave);
}

// Settles the protocol, date and message by precedence: a cancellation group first, then
// cancellation events, which overwrite it, and the authorization protocol when neither was found.
// Those fields are filled even for a refused consult; loaded documents and event files are touched
// after the status test further down.
bool TCTeConsulta::TratarResposta()
{
    ExtrairRetWS({u"cteConsultaCTResult"});
    const QString corpo = CorpoParaLeitura();
    TRetConsSitCTe r;
    r.Leitor.Arquivo = corpo;
    if (!r.LerXml()) RespostaNaoLida(QStringLiteral("retConsSitCTe"));
    LerRespostaConsulta(r);
    FPMsg = XMotivo;

    bool cancelado = false;
    // A status above zero is the sign that the answer carried a cancellation group. The protocol
    // and date come from that group, while the message is the general reason of the whole answer.
    if (r.retCancCTe.cStat > 0) {
        *FretCancCTe = r.retCancCTe;
        cancelado = true;
        Protocolo = r.retCancCTe.nProt;
        DhRecbto = r.retCancCTe.dhRecbto;
        FPMsg = r.xMotivo;
    }
    *FprotCTe = TProcCTe();
    TProcCTe& p = *FprotCTe;
    p.PathCTe = r.protCTe.PathCTe;
    p.PathRetConsReciCTe = r.protCTe.PathRetConsReciCTe;
    p.PathRetConsSitCTe = r.protCTe.PathRetConsSitCTe;
    p.tpAmb = r.protCTe.tpAmb;
    p.verAplic = r.protCTe.verAplic;
    p.chCTe = r.protCTe.chCTe;
    p.dhRecbto = r.protCTe.dhRecbto;
    p.nProt = r.protCTe.nProt;
    p.digVal = r.protCTe.digVal;
    p.cStat = r.protCTe.cStat;
    p.xMotivo = r.protCTe.xMotivo;
    p.Id = r.protCTe.Id;
    if (r.procEventoCTe.Count() > 0) {
        FprocEventoCTe->Clear();
        for (qsizetype i = 0; i < r.procEventoCTe.Count(); ++i) {
            // The answer's order is kept, because SalvarEventos later attaches the text of the
            // n-th event to the n-th entry of this list.
            FprocEventoCTe->New() = r.procEventoCTe[i];
            const TRetEventoCTe& ev = r.procEventoCTe[i].RetEventoCTe;
            for (qsizetype j = 0; j < ev.retEvento.Count(); ++j) {
                const TRetInfEvento& item = ev.retEvento[j].RetInfEvento;
                // Other event types stay in the list but do not affect the protocol. With two
                // cancellation events in the answer, the later one overwrites the earlier, so its
                // protocol, date and message remain.
                if (item.tpEvento != TpcnTpEvento::teCancelamento) continue;
                cancelado = true;
                Protocolo = item.nProt;
                DhRecbto = item.dhRegEvento;
                FPMsg = item.xMotivo;
            }
        }
    }
    // An answer to a cancelled document can still bring its authorization protocol; without the
    // flag that number would replace the cancellation's.
    if (!cancelado && !p.nProt.isEmpty()) {
        Protocolo = p.nProt;
        DhRecbto = p.dhRecbto;
        FPMsg = p.xMotivo;
    }

    // Any other status ends here with false, so a refused consult leaves the loaded documents and
    // their XML as they were.
    if (!TVORaCTe::cStatProcessado(cStat) && !TVORaCTe::cStatCancelado(cStat)) return false;
    const bool temEventos = corpo.contains(QLatin1StringView("<procEventoCTe"));
    if (FConhecimentos.Count() > 0) {
        for (int i = 0; i < FConhecimentos.Count(); ++i) {
            Conhecimento& doc = FConhecimentos.Items(i);
            // The first document with the consulted key is updated and the loop ends. If no loaded
            // document has that key, nothing is updated or saved, yet the consult still returns
            // true.
            if (doc.NumID() != FCTeChave) continue;
            AtualizarDocumento(doc, r, cancelado);
            // The Salvar setting is not asked here because SalvarEventos tests it before writing.
            // The call is useful even without saving, since it also fills the XML of the events in
            // FprocEventoCTe.
            if (ExtrairEventos && temEventos) SalvarEventos(corpo);
            break;
        }
    } else if (ExtrairEventos && FPConfiguracoesCTe.Arquivos().Salvar && temEventos) {
        SalvarEventos(corpo);
    }
    return true;
}

// Works in stages: the digest is compared, the status is copied, and then, if the answer justifies
// it, the protocol fields and the processed XML are rebuilt and saved. The unnamed flag has no
// effect here.
void TCTeConsulta::AtualizarDocumento(Conhecimento& doc, const TRetConsSitCTe& r, bool)
{
    const TProcCTe& prot = *FprotCTe;
    // The rebuild needs a protocol element in the answer whose status is not a cancellation, or
    // else the combination of state code 51 with status 101. Failing both, the document gets the
    // new status and keeps its XML.
    const bool reescrever = (!r.XMLprotCTe.isEmpty() && !codigoCancelamento(prot.cStat)) || (r.cUF == 51 && r.cStat == 101);
    ConferirDigest(prot.digVal, doc.CTe().signature.DigestValue, doc.NumID(), true);
    TProcCTe& p = doc.CTe().procCTe;
    p.cStat = prot.cStat;
    if (!reescrever) return;
    p.Id = prot.Id;
    p.tpAmb = prot.tpAmb;
    p.verAplic = prot.verAplic;
    p.chCTe = r.chCTe.isEmpty() ? prot.chCTe : r.chCTe;
    // The date and protocol come from the service's own members, not from prot, so they follow the
    // precedence settled in TratarResposta. After a cancellation event they are the event's,
    // although the status above is still that of the authorization protocol.
    p.dhRecbto = DhRecbto;
    p.nProt = Protocolo;
    p.digVal = prot.digVal;
    p.xMotivo = prot.xMotivo;

    TProcCTe proc;
    AjustarOpcoes(proc.Gerador.Opcoes);
    // An XML declaration may stand only at the very start of a document, so it is stripped before
    // the text is embedded in the wrapper.
    proc.XML_CTe = semDeclaracao(doc.XMLOriginal());
    proc.XML_prot = r.XMLprotCTe;
    proc.Versao = FPVersaoServico;
    proc.GerarXML();
    // If the generator yields nothing, the document keeps the XML it had.
    if (!proc.Gerador.ArquivoFormatoXML.isEmpty()) doc.SetXMLOriginal(proc.Gerador.ArquivoFormatoXML);

    RetCTeDFe.clear();
    const QString corpo = CorpoParaLeitura();
    const qsizetype ini = corpo.indexOf(QLatin1StringView("<procEventoCTe"));
    if (ini >= 0) {
        const qsizetype fim = corpo.indexOf(QLatin1StringView("</retConsSitCTe"), ini);
        // The events run from the first event element to the closing tag of the answer. If that
        // tag is missing, the length of -1 makes mid take everything to the end.
        const QString eventos = corpo.mid(ini, fim < 0 ? -1 : fim - ini);
        // This reads XMLOriginal after the new processed XML was stored above, so the two steps
        // cannot be swapped. The text found after the cteProc name still begins with that tag's
        // attributes; section from field 1 drops everything up to the first closing bracket and
        // keeps the rest, later brackets included.
        RetCTeDFe = QStringLiteral("<CTeDFe><procCTe versao=\"") + versao + QStringLiteral("\">")
            + textoEntre(doc.XMLOriginal(), QStringLiteral("<cteProc"), QStringLiteral("</cteProc>")).section(u'>', 1)
            + QStringLiteral("</procCTe><procEventoCTe versao=\"") + versao + QStringLiteral("\">") + eventos
            + QStringLiteral("</procEventoCTe></CTeDFe>");
    }

    TArquivosConfCTe& arq = FPConfiguracoesCTe.Arquivos();
    // Everything before this point changes memory; what follows writes files. With
    // SalvarApenasCTeProcessados on, a document that does not count as processed is not written.
    if (!arq.Salvar || (arq.SalvarApenasCTeProcessados && !doc.Processado())) return;
    const TCTe& c = doc.CTe();
    // EmissaoPathCTe files the document under its issue date; otherwise the folder follows the day
    // of the consult.
    const QString pasta = arq.GetPathCTe(arq.EmissaoPathCTe ? c.ide.dhEmi : QDateTime::currentDateTime(), c.Emit.CNPJ,
                                         c.Emit.IE);
    if (!RetCTeDFe.isEmpty()) FPOwnerCTe.Gravar(FCTeChave + QStringLiteral("-CTeDFe.xml"), RetCTeDFe, pasta);
    GravarDocumento(doc);
}

// Cuts the events out of the raw answer instead of generating them again, so their signed content
// keeps its exact text. It relies on TratarResposta having filled FprocEventoCTe and versao first.
void TCTeConsulta::SalvarEventos(const QString& resposta)
{
    TArquivosConfCTe& arq = FPConfiguracoesCTe.Arquivos();
    const QString abre = QStringLiteral("<procEventoCTe");
    const QString fecha = QStringLiteral("</procEventoCTe>");
    qsizetype de = 0;
    int n = 0;
    while (true) {
        // Each event of the answer: a procEventoCTe around the event's own procEventoCTe (or,
        // from an authority that does not nest them, the event and its answer directly).
        const qsizetype externo = resposta.indexOf(abre, de);
        if (externo < 0) break;
        const qsizetype fimExterno = resposta.indexOf(fecha, externo);
        if (fimExterno < 0) break;
        const qsizetype interno = resposta.indexOf(abre, externo + abre.size());
        qsizetype inicio = resposta.indexOf(u'>', externo) + 1;
        qsizetype fim = fimExterno;
        de = fimExterno + fecha.size();
        // In the nested form the first closing tag belongs to the inner element. With openings at
        // 0 and 40 and closings at 200 and 216, the content ends at 200 and the search resumes at
        // 232, after the 16 characters of the outer closing tag. In the flat form the next opening
        // lies beyond fimExterno, so this branch is skipped.
        if (interno > 0 && interno < fimExterno) {
            inicio = resposta.indexOf(u'>', interno) + 1;
            const qsizetype fimDeFora = resposta.indexOf(fecha, fimExterno + fecha.size());
            de = fimDeFora < 0 ? de : fimDeFora + fecha.size();
        }
        const QString conteudo = resposta.mid(inicio, fim - inicio);
        const QString texto = QStringLiteral("<procEventoCTe versao=\"") + versao + QStringLiteral("\" xmlns=\"")
            + kNamespaceCTe + QStringLiteral("\">") + conteudo + QStringLiteral("</procEventoCTe>");
        // The text scan and the parsed list are counted separately, so the index is checked before
        // the XML is attached.
        if (n < FprocEventoCTe->Count()) (*FprocEventoCTe)[n].RetEventoCTe.XML = texto;
        ++n;
        const qsizetype id = texto.indexOf(QLatin1StringView("Id="));
        // The offset of 6 passes over the three characters of the match, the opening quote and two
        // more characters; the next 52 form the file name. An event without an Id is named by the
        // current time instead.
        const QString nome = id >= 0 ? texto.mid(id + 6, 52)
                                     : QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
        bool ok = false;
        const TpcnTpEvento tipo = StrToTpEventoCTe(ok, textoEntre(texto, QStringLiteral("<tpEvento>"), QStringLiteral("</tpEvento>")));
        const QString cnpj = textoEntre(texto, QStringLiteral("<CNPJ>"), QStringLiteral("</CNPJ>"));
        const QString pasta = arq.GetPathEvento(tipo, cnpj);
        if (arq.Salvar) {
            FPOwnerCTe.Gravar(nome + QStringLiteral("-procEventoCTe.xml"), texto, pasta);
            ArquivosEventos << QDir(pasta).filePath(nome + QStringLiteral("-procEventoCTe.xml"));
        }
    }
}

QString TCTeConsulta::GerarMsgLog()
{
    return MsgLogConsulta(FCTeChave, FprotCTe->digVal);
}

QString TCTeConsulta::GerarPrefixoArquivo()
{
    return FCTeChave.trimmed();
}

// ---- TCTeInutilizacao --------------------------------------------------------------------------

TCTeInutilizacao::TCTeInutilizacao(TVORaCTe& AOwner)
    : TCTeWebService(AOwner)
{
    Clear();
}

// Resets the answer and the service settings. The request fields, such as the year, series, number
// range and justification, are not touched here, so they carry over to the next request unless
// they are set again.
void TCTeInutilizacao::Clear()
{
    TCTeWebService::Clear();
    FPStatus = TStatusVORaCTe::stCTeInutilizacao;
    FPLayout = TLayOutCTe::LayCTeInutilizacao;
    FPArqEnv = QStringLiteral("ped-inu");
    FPArqResp = QStringLiteral("inu");
    versao.clear();
    verAplic.clear();
    cStat = 0;
    xMotivo.clear();
    dhRecbto = QDateTime();
    Protocolo.clear();
    XML_procInutCTe.clear();
    NomeArquivo.clear();
    TpAmb = FPConfiguracoesCTe.WebServices().Ambiente;
    cUF = FPConfiguracoesCTe.WebServices().UFCodigo();
}

void TCTeInutilizacao::setJustificativa(const QString& valor)
{
    // Blanks at the ends do not count towards the minimum: 20 typed characters of which six are
    // trailing blanks leave 14, which is below 15. Blanks between words do count.
    const QString t = valor.trimmed();
    if (t.isEmpty())
        GerarException(QStringLiteral("Informar uma Justificativa para Inutilização de numeração do Conhecimento Eletronico"));
    if (t.size() < 15)
        GerarException(QStringLiteral("A Justificativa para Inutilização de numeração do Conhecimento Eletronico deve ter "
                                      "no minimo 15 caracteres"));
    FJustificativa = t;
}

// No access key exists for a number range, so the model comes from the Modelo field and the state
// from the configuration. A model that converts but is not one of the three listed numbers is
// refused too.
void TCTeInutilizacao::DefinirURL()
{
    FPVersaoServico.clear();
    FPURL.clear();
    bool ok = false;
    const TModeloCTe modelo = StrToModeloCTe(ok, QString::number(Modelo));
    if (!ok || (Modelo != 57 && Modelo != 67 && Modelo != 64))
        throw EVORaCTeException(QStringLiteral("Modelo Inválido: ") + QString::number(Modelo));
    TpAmb = FPConfiguracoesCTe.WebServices().Ambiente;
    FPVersaoServico.clear();
    double v = VersaoCTeToDbl(FPConfiguracoesCTe.Geral().VersaoDF());
    // The qualified name calls the RAVOrIVi member directly, even if TVORaCTe declares or
    // overrides one of the same name. The version text is taken from v after the lookup, and the
    // request and the saved XML both use it.
    FPOwnerCTe.RAVOrIVi::LerServicoDeParams(ModeloCTeToPrefixo(modelo), FPConfiguracoesCTe.WebServices().UF(), TpAmb,
                                            LayOutToServico(FPLayout), v, FPURL);
    FPVersaoServico = VersaoTexto(v);
}

void TCTeInutilizacao::DefinirServicoEAction()
{
    DefinirNomes(QStringLiteral("CteInutilizacao"), QStringLiteral("/cteInutilizacaoCT"));
}

void TCTeInutilizacao::DefinirDadosMsg()
{
    TinutCTe pedido;
    pedido.tpAmb = FPConfiguracoesCTe.WebServices().Ambiente;
    pedido.cUF = FPConfiguracoesCTe.WebServices().UFCodigo();
    pedido.ano = Ano;
    pedido.CNPJ = CNPJ;
    pedido.modelo = Modelo;
    pedido.serie = Serie;
    pedido.nCTIni = NumeroInicial;
    pedido.nCTFin = NumeroFinal;
    pedido.xJust = FJustificativa;
    pedido.Versao = FPVersaoServico;
    AjustarOpcoes(pedido.Gerador.Opcoes);
    pedido.GerarXML();
    AssinarXML(pedido.Gerador.ArquivoFormatoXML, QStringLiteral("inutCTe"), QStringLiteral("infInut"),
               QStringLiteral("Falha ao assinar Inutilização de numeração."));
    // GerarPrefixoArquivo names files by the digits of this ID, so before this step the prefix
    // still reflects the previous value.
    ID = pedido.ID;
    VerificarTamanho();
}

bool TCTeInutilizacao::TratarResposta()
{
    ExtrairRetWS({u"cteInutilizacaoCTResult"});
    const QString corpo = CorpoParaLeitura();
    TRetInutCTe r;
    r.Leitor.Arquivo = corpo;
    if (!r.LerXml()) RespostaNaoLida(QStringLiteral("retInutCTe"));
    versao = r.versao;
    TpAmb = r.tpAmb;
    verAplic = r.verAplic;
    cStat = r.cStat;
    xMotivo = r.xMotivo;
    cUF = r.cUF;
    dhRecbto = r.dhRecbto;
    Protocolo = r.nProt;
    FPMsg = xMotivo;
    // Both codes produce the combined XML and, if saving is on, its file, but the method returns
    // true for 102 alone. Code 682 therefore leaves a usable XML_procInutCTe behind a false
    // result.
    if (cStat == 102 || cStat == 682) {
        // The signed request and the answer are joined as text. Generating the request again could
        // change the characters the signature covers.
        XML_procInutCTe = declaracaoUTF8() + QStringLiteral("<ProcInutCTe versao=\"") + FPVersaoServico
            + QStringLiteral("\" xmlns=\"") + kNamespaceCTe + QStringLiteral("\">")
            + semDeclaracao(FPDadosMsg) + elementoCompleto(corpo, QStringLiteral("retInutCTe"))
            + QStringLiteral("</ProcInutCTe>");
        TArquivosConfCTe& arq = FPConfiguracoesCTe.Arquivos();
        const QString pasta = arq.SepararPorCNPJ ? arq.GetPathInu(QDateTime::currentDateTime(), CNPJ)
                                                 : arq.GetPathInu(QDateTime::currentDateTime());
        const QString nome = GerarPrefixoArquivo() + QStringLiteral("-procInutCTe.xml");
        // The path is recorded even when Salvar is off, so a filled NomeArquivo does not prove
        // that the file exists.
        NomeArquivo = QDir(pasta).filePath(nome);
        if (arq.Salvar) FPOwnerCTe.Gravar(nome, XML_procInutCTe, pasta);
    }
    return cStat == 102;
}

QString TCTeInutilizacao::GerarMsgLog()
{
    return formatar(QStringLiteral("Versão Layout: %s \r\nAmbiente: %s \r\nVersão Aplicativo: %s \r\nStatus Código: %s "
                                   "\r\nStatus Descrição: %s \r\nUF: %s \r\nRecebimento: %s \r\n"),
                    {versao, TpAmbToStr(TpAmb), verAplic, QString::number(cStat), xMotivo, CUFtoUF(cUF),
                     dataHoraLog(dhRecbto)});
}

QString TCTeInutilizacao::GerarPrefixoArquivo()
{
    return somenteDigitos(ID).trimmed();
}

// ---- TCTeEnvEvento -----------------------------------------------------------------------------

TCTeEnvEvento::TCTeEnvEvento(TVORaCTe& AOwner, TEventoCTe& AEvento)
    : TCTeWebService(AOwner)
    , FEvento(AEvento)
{
    Clear();
}

TCTeEnvEvento::~TCTeEnvEvento() = default;

void TCTeEnvEvento::Clear()
{
    TCTeWebService::Clear();
    FPStatus = TStatusVORaCTe::stCTeEvento;
    FPLayout = TLayOutCTe::LayCTeEvento;
    FPArqEnv = QStringLiteral("ped-eve");
    FPArqResp = QStringLiteral("eve");
    cStat = 0;
    xMotivo.clear();
    CNPJ.clear();
    TpAmb = FPConfiguracoesCTe.WebServices().Ambiente;
    FEventoRetorno = std::make_unique<TRetEventoCTe>();
}

// Returns a reference into the batch given to the constructor, so the Id and the answer written
// through it are visible to that batch's owner. An empty batch fails the range test for every
// index and throws.
TInfEventoCollectionItem& TCTeEnvEvento::EventoAtual()
{
    if (IndiceEvento < 0 || IndiceEvento >= FEvento.Evento.Count())
        throw EVORaCTeException(QStringLiteral("ERRO: Nenhum Evento adicionado ao Lote"));
    return FEvento.Evento[IndiceEvento];
}

namespace {

// A type missing from this list is sent through the LayCTeEventoAN layout. That is the case of
// teEPEC, which has a row in kGrupos but no case here; a new event type needs a decision in both
// places.
bool servicoDoEstado(TpcnTpEvento t)
{
    switch (t) {
    case TpcnTpEvento::teCCe:
    case TpcnTpEvento::teCancelamento:
    case TpcnTpEvento::teMultiModal:
    case TpcnTpEvento::tePrestDesacordo:
    case TpcnTpEvento::teGTV:
    case TpcnTpEvento::teComprEntrega:
    case TpcnTpEvento::teCancComprEntrega: return true;
    default: return false;
    }
}

// The event group element and schema of each type.
struct GrupoEvento {
    TpcnTpEvento tipo;
    const char16_t* grupo;
    TSchemaCTe schema;
};
constexpr GrupoEvento kGrupos[] = {
    {TpcnTpEvento::teCCe, u"evCCeCTe", TSchemaCTe::schevCCeCTe},
    {TpcnTpEvento::teCancelamento, u"evCancCTe", TSchemaCTe::schevCancCTe},
    {TpcnTpEvento::teEPEC, u"evEPECCTe", TSchemaCTe::schevEPECCTe},
    {TpcnTpEvento::teMultiModal, u"evRegMultimodal", TSchemaCTe::schevRegMultimodal},
    {TpcnTpEvento::tePrestDesacordo, u"evPrestDesacordo", TSchemaCTe::schevPrestDesacordo},
    {TpcnTpEvento::teGTV, u"evGTV", TSchemaCTe::schevGTV},
    {TpcnTpEvento::teComprEntrega, u"evCECTe", TSchemaCTe::schevCECTe},
    {TpcnTpEvento::teCancComprEntrega, u"evCancCECTe", TSchemaCTe::schevCancCECTe},
};

// A null result is not an error: DefinirDadosMsg then skips the check of the detail, and the
// message schema alone decides.
const GrupoEvento* grupoDo(TpcnTpEvento t)
{
    for (const GrupoEvento& g : kGrupos)
        if (g.tipo == t) return &g;
    return nullptr;
}

} // namespace

void TCTeEnvEvento::DefinirURL()
{
    FPVersaoServico.clear();
    FPURL.clear();
    const TInfEvento& e = EventoAtual().InfEvento;
    CNPJ = e.CNPJ;
    IE = e.detEvento.IE;
    TpAmb = e.tpAmb;
    // The layout is chosen per event and overrides the default from Clear. DefinirDadosMsg also
    // uses it to pick the message schema, so this step must run first.
    FPLayout = servicoDoEstado(e.tpEvento) ? TLayOutCTe::LayCTeEvento : TLayOutCTe::LayCTeEventoAN;
    const TModeloCTe modelo = modeloDaChave(e.chCTe, FPConfiguracoesCTe.Geral().ModeloDF());
    LerServico(modelo, ExtrairUFChaveAcesso(e.chCTe), TpAmb, FPLayout,
               VersaoCTeToDbl(FPConfiguracoesCTe.Geral().VersaoDF()));
}

void TCTeEnvEvento::DefinirServicoEAction()
{
    DefinirNomes(QStringLiteral("CteRecepcaoEvento"), QStringLiteral("/cteRecepcaoEvento"));
}

void TCTeEnvEvento::DefinirDadosMsg()
{
    // One event per message: the batch's event of this run, copied with the service's version.
    TEventoCTe lote;
    lote.idLote = idLote;
    lote.Versao = FPVersaoServico;
    lote.VersaoDF = FPConfiguracoesCTe.Geral().VersaoDF();
    TInfEventoCollectionItem& origem = EventoAtual();
    TInfEventoCollectionItem& copia = lote.Evento.New();
    copia.InfEvento = origem.InfEvento;
    copia.InfEvento.tpAmb = TpAmb;
    copia.InfEvento.setcOrgao(origem.InfEvento.cOrgao());
    lote.GerarXML();
    // An empty text means that generation failed; the generator's alerts become the message of the
    // exception.
    if (lote.Gerador.ArquivoFormatoXML.isEmpty())
        throw EVORaCTeException(QStringLiteral("Falha na validação dos dados do Evento: ")
                                + lote.Gerador.ListaDeAlertas.join(QStringLiteral("\r\n")));
    AssinarXML(lote.Gerador.ArquivoFormatoXML, QStringLiteral("eventoCTe"), QStringLiteral("infEvento"),
               QStringLiteral("Falha ao assinar o Envio de Evento "));

    // The message against the event schema and the detail against its type's.
    QString erro;
    const double versao = FPVersaoServico.toDouble();
    const QString esquema = FPOwnerCTe.GerarNomeArqSchema(FPLayout, versao);
    bool valido = FPOwnerCTe.SSL().Validar(FPDadosMsg, esquema, erro);
    // The detail is checked only after the whole message has passed, so erro describes the first
    // check that failed.
    if (valido) {
        if (const GrupoEvento* g = grupoDo(copia.InfEvento.tpEvento)) {
            const QString nome = QString::fromUtf16(g->grupo);
            const QString det = textoEntre(FPDadosMsg, QStringLiteral("<detEvento"), QStringLiteral("</detEvento>"));
            const QString interno = textoEntre(det, u'<' + nome + u'>', QStringLiteral("</") + nome + u'>').trimmed();
            // Cut out of the message, the group loses the namespace it inherited from its parents,
            // so it is declared again on the new root. For teCCe the root is evCCeCTe, checked
            // against schevCCeCTe.
            const QString grupo = declaracaoUTF8() + u'<' + nome + QStringLiteral(" xmlns=\"") + kNamespaceCTe
                + QStringLiteral("\">") + interno + QStringLiteral("</") + nome + u'>';
            valido = FPOwnerCTe.SSL().Validar(grupo, FPOwnerCTe.GerarNomeArqSchemaEvento(g->schema, versao), erro);
        }
    }
    if (!valido) throw EVORaCTeException(QStringLiteral("Falha na validação dos dados do Evento: ") + erro);
    FIdGerado = lote.Evento[0].InfEvento.Id;
    // The Id was generated in the copy. TratarResposta names the saved file from the original
    // event, so without this line that name would lack the new Id.
    origem.InfEvento.Id = FIdGerado;
    VerificarTamanho();
}

// State code 51 changes just the prefix, from soap12 to soap; both are bound to the same envelope
// namespace. FPServico and FPDadosMsg go in as they stand, so the service name and the message
// must be defined beforehand.
void TCTeEnvEvento::DefinirEnvelopeSoap()
{
    const QString v = FPConfiguracoesCTe.WebServices().UFCodigo() == 51 ? QStringLiteral("soap") : QStringLiteral("soap12");
    QString t = declaracaoUTF8();
    t += u'<' + v + QStringLiteral(":Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                                   "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:")
        + v + QStringLiteral("=\"http://www.w3.org/2003/05/soap-envelope\">");
    t += u'<' + v + QStringLiteral(":Header><cteCabecMsg xmlns=\"") + FPServico + QStringLiteral("\">")
        + GerarCabecalhoSoap() + QStringLiteral("</cteCabecMsg></") + v + QStringLiteral(":Header>");
    t += u'<' + v + QStringLiteral(":Body><cteDadosMsg xmlns=\"") + FPServico + QStringLiteral("\">") + FPDadosMsg
        + QStringLiteral("</cteDadosMsg></") + v + QStringLiteral(":Body></") + v + QStringLiteral(":Envelope>");
    FPEnvelopeSoap = t;
}

bool TCTeEnvEvento::TratarResposta()
{
    ExtrairRetWS({u"cteRecepcaoEventoResult"});
    FEvento.idLote = idLote;
    FEventoRetorno = std::make_unique<TRetEventoCTe>();
    FEventoRetorno->Leitor.Arquivo = CorpoParaLeitura();
    // An answer that parses but holds neither an event result nor a status is treated as unread.
    if (!FEventoRetorno->LerXml() || (FEventoRetorno->retEvento.Count() == 0 && FEventoRetorno->cStat == 0))
        RespostaNaoLida(QStringLiteral("retEventoCTe"));
    const TRetEventoCTe& r = *FEventoRetorno;
    cStat = r.cStat;
    xMotivo = r.xMotivo;
    // With no status at batch level, that of the first event result stands in for it and decides
    // the outcome below.
    if (r.retEvento.Count() > 0 && cStat == 0) {
        cStat = r.retEvento[0].RetInfEvento.cStat;
        xMotivo = r.retEvento[0].RetInfEvento.xMotivo;
    }
    FPMsg = xMotivo;
    TpAmb = r.tpAmb;
    // Codes 134, 135 and 136 count as accepted. For any other the method returns false, with the
    // parsed answer still available in FEventoRetorno but the batch's event not updated.
    if (cStat < 134 || cStat > 136) return false;

    TInfEventoCollectionItem& ev = EventoAtual();
    const QString corpo = CorpoParaLeitura();
    for (qsizetype j = 0; j < r.retEvento.Count(); ++j) {
        // The constness comes only from the reference r; the object behind it was created
        // non-const, so writing through the cast is well defined.
        TRetInfEvento& item = const_cast<TRetInfEvento&>(r.retEvento[j].RetInfEvento);
        if (item.chCTe != ev.InfEvento.chCTe) continue;
        TRetInfEvento& ri = ev.RetInfEvento;
        ri.tpAmb = item.tpAmb;
        ri.nProt = item.nProt;
        ri.dhRegEvento = item.dhRegEvento;
        ri.cStat = item.cStat;
        ri.xMotivo = item.xMotivo;
        ri.chCTe = item.chCTe;
        const QString v = FPOwnerCTe.LerVersaoDeParams(TLayOutCTe::LayCTeEvento);
        const QString infEnvio = elementoCompleto(FPDadosMsg, QStringLiteral("infEvento"));
        // The signature parts are copied as text from the message that was sent and placed in a
        // new Signature element, so the signed values are not recomputed.
        const QString assinatura = elementoCompleto(FPDadosMsg, QStringLiteral("SignedInfo"))
            + elementoCompleto(FPDadosMsg, QStringLiteral("SignatureValue"))
            + elementoCompleto(FPDadosMsg, QStringLiteral("KeyInfo"));
        // The j-th infEvento of the answer.
        qsizetype de = 0;
        QString infResposta;
        // Each pass starts after the element found before. For j = 1 the first pass finds the
        // first infEvento and moves de past it, and the second pass returns the second one.
        for (qsizetype k = 0; k <= j; ++k) {
            infResposta = elementoCompleto(corpo, QStringLiteral("infEvento"), de);
            if (infResposta.isEmpty()) break;
            de = corpo.indexOf(infResposta, de) + infResposta.size();
        }
        const QString proc = QStringLiteral("<procEventoCTe versao=\"") + v + QStringLiteral("\" xmlns=\"") + kNamespaceCTe
            + QStringLiteral("\"><eventoCTe versao=\"") + v + QStringLiteral("\">") + infEnvio
            + QStringLiteral("<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">") + assinatura
            + QStringLiteral("</Signature></eventoCTe><retEventoCTe versao=\"") + v + QStringLiteral("\">")
            + infResposta + QStringLiteral("</retEventoCTe></procEventoCTe>");
        if (FPConfiguracoesCTe.Arquivos().Salvar) {
            const QString pasta = FPConfiguracoesCTe.Arquivos().GetPathEvento(ev.InfEvento.tpEvento, ev.InfEvento.CNPJ,
                                                                              ev.InfEvento.detEvento.IE);
            const QString nome = somenteDigitos(ev.InfEvento.Id) + QStringLiteral("-procEventoCTe.xml");
            FPOwnerCTe.Gravar(nome, proc, pasta);
            item.NomeArquivo = QDir(pasta).filePath(nome);
            ri.NomeArquivo = item.NomeArquivo;
        }
        // The combined XML is kept in both the parsed answer and the batch's event even when no
        // file is written; the file name is set only when saving is on.
        item.XML = proc;
        ri.XML = proc;
        break;
    }
    return true;
}

QString TCTeEnvEvento::GerarMsgLog()
{
    const TRetEventoCTe& r = *FEventoRetorno;
    QString t = formatar(QStringLiteral("Versão Layout: %s \r\nAmbiente: %s \r\nVersão Aplicativo: %s \r\nStatus Código: %s "
                                        "\r\nStatus Descrição: %s \r\n"),
                         {r.versao, TpAmbToStr(r.tpAmb), r.verAplic, QString::number(r.cStat), r.xMotivo});
    // The receipt time belongs to an event result, so an answer refused as a whole is logged
    // without that line.
    if (r.retEvento.Count() > 0)
        t += QStringLiteral("Recebimento: ") + dataHoraLog(r.retEvento[0].RetInfEvento.dhRegEvento) + QStringLiteral(" \r\n");
    return t;
}

QString TCTeEnvEvento::GerarPrefixoArquivo()
{
    return QString::number(idLote);
}

} // namespace quorel::cte
