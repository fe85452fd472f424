// Lote authorisation (synchronous, or asynchronous with receipt polling) and the merge of each
// protocol into its note.
#include "fiscal/nfe/webservices/webservices_nfe.h"
#include "fiscal/nfe/webservices/ws_comum.h"

#include "fiscal/core/tables/estados.h"
#include "fiscal/nfe/componente_nfe.h"
#include "fiscal/nfe/document/procnfe.h"

#include <QFileInfo>

namespace quorel {

using namespace ws_detalhe;

namespace ws_detalhe {

// Finds a note of the lote by access key, reducing the key to its digits first, so a prefixed or
// punctuated key still matches NumID(). The first match wins. The result is nullptr for a key
// without digits and for a key that is not in the list, and callers must test for both. The
// pointer goes into the list itself, so it should not be kept across changes to that list.
NotaFiscal* notaPorChave(TNotasFiscais& notas, const QString& chave)
{
    const QString digitos = somenteDigitos(chave);
    if (digitos.isEmpty()) return nullptr;
    for (int i = 0; i < notas.Count(); ++i)
        if (notas.Items(i).NumID() == digitos) return &notas.Items(i);
    return nullptr;
}

// Throws when the digest returned by the authority differs from the one in the note's signature.
// Nothing is checked when validation is off or the answer brings no digest. The two modes differ
// on a note without a digest of its own: with ignorarCaixa it passes, while the exact comparison
// treats empty against "abc=" as a difference and throws.
void conferirDigest(const TVORaNFe& comp, NotaFiscal& nota, const QString& digVal, bool ignorarCaixa)
{
    if (!comp.Configuracoes().Geral().ValidarDigest || digVal.isEmpty()) return;
    const QString& proprio = nota.NFe().signature.DigestValue;
    const bool difere = ignorarCaixa ? (!proprio.isEmpty() && digVal.compare(proprio, Qt::CaseInsensitive) != 0)
                                     : digVal != proprio;
    if (difere)
        throw EVORaNFeException(QStringLiteral("DigestValue do documento ") + nota.NumID()
                                + QStringLiteral(" não confere."));
}

// Joins the signed note and its protocol into one processed document and makes that the note's
// XMLOriginal. The declaration is stripped because the note becomes an inner element, where an XML
// declaration is not allowed. If the generator produces nothing, the note keeps the XML it had.
void gerarNFeProc(NotaFiscal& nota, const QString& xmlNFe, const QString& xmlProt, const QString& versao,
                  const TGeradorOpcoes& opcoes)
{
    TProcNFe proc;
    proc.Gerador.Opcoes = opcoes;
    proc.XML_NFe = semDeclaracao(xmlNFe);
    proc.XML_prot = xmlProt;
    proc.Versao = versao;
    proc.GerarXML();
    if (!proc.Gerador.ArquivoFormatoXML.isEmpty()) nota.setXMLOriginal(proc.Gerador.ArquivoFormatoXML);
}

// Saves the note under up to two names: over the file it came from, if that still exists, and
// under the calculated name when that differs. Run it after gerarNFeProc, since it writes
// XMLOriginal and that is where the protocol has been merged.
void salvarNota(TVORaNFe& comp, NotaFiscal& nota)
{
    const TArquivosConfNFe& arq = comp.Configuracoes().Arquivos();
    if (!arq.Salvar) return;
    if (arq.SalvarApenasNFeProcessadas && !nota.Processada()) return;
    QString gravado;
    if (!nota.NomeArq.isEmpty() && QFileInfo::exists(nota.NomeArq)) {
        comp.Gravar(nota.NomeArq, nota.XMLOriginal());
        gravado = nota.NomeArq;
    }
    // With no existing file gravado is still empty, so a calculated name differs from it and the
    // note is written. When both names are equal the file was already written above and is not
    // written twice.
    if (nota.CalcularNomeArquivoCompleto({}, {}) != gravado) nota.GravarXML();
}

} // namespace ws_detalhe

// ---- What the two lote services share ----------------------------------------------------------

void TNFeWebService::DefinirURLDoLote(TNotasFiscais& notas, TpcnVersaoDF versaoDF, TLayOut autorizacao,
                                      TLayOut recepcao)
{
    // The configured model and state only serve an empty lote. Otherwise the first note decides
    // for the whole lote, so its notes are expected to share model, state and environment.
    TpcnModeloDF modelo = FPConfiguracoesNFe.Geral().ModeloDF();
    int cuf = FPConfiguracoesNFe.WebServices().UFCodigo();
    const TpcnTipoAmbiente ambiente = FPConfiguracoesNFe.WebServices().Ambiente;
    if (notas.Count() > 0) {
        const TNFe& nfe = notas.Items(0).NFe();
        bool ok = false;
        const TpcnModeloDF m = StrToModeloDF(ok, QString::number(nfe.Ide.modelo));
        if (ok) modelo = m;
        cuf = nfe.Ide.cUF;
        // Stops before any address is looked up, so a test note is not sent to the production
        // service or the reverse.
        if (nfe.Ide.tpAmb != ambiente)
            throw EVORaNFeException(QStringLiteral("Ambiente do XML (tpAmb) é diferente do configurado no Componente "
                                                   "(Configuracoes.WebServices.Ambiente)"));
    }
    FPVersaoServico.clear();
    // The layout chosen here also steers later steps: DefinirServicoEAction picks the older
    // service name from it and DefinirDadosMsg decides on indSinc. Both need this to have run
    // first.
    FPLayout = TVORaNFe::EhAutorizacao(versaoDF, modelo, cuf) ? autorizacao : recepcao;
    LerServico(modelo, SecaoUF(CUFtoUF(cuf)), ambiente, FPLayout, versaoDF);
}

namespace {
// Takes the layout version from the first note, so that a lote is sent in the version its notes
// were written in, even if the component is configured for another one. The configured version is
// used only when there are no notes.
TpcnVersaoDF versaoDoLote(TNotasFiscais& notas, TpcnVersaoDF configurada)
{
    if (notas.Count() == 0) return configurada;
    bool ok = false;
    return DblToVersaoDF(ok, notas.Items(0).NFe().infNFe.Versao());
}
} // namespace

// ---- TNFeRecepcao ------------------------------------------------------------------------------

TNFeRecepcao::TNFeRecepcao(TVORaNFe& AOwner, TNotasFiscais& ANotasFiscais)
    : TNFeWebService(AOwner)
    , FNotasFiscais(ANotasFiscais)
{
    Clear();
}

void TNFeRecepcao::Clear()
{
    // The base resets FPStatus to idle, so it has to run before the values of this service are
    // set.
    TNFeWebService::Clear();
    FPStatus = TStatusVORaNFe::stNFeRecepcao;
    FPLayout = TLayOut::LayNfeAutorizacao;
    FPArqEnv = QStringLiteral("env-lot");
    FPArqResp = QStringLiteral("rec");
    LimparResposta(FPConfiguracoesNFe.WebServices().Ambiente, FPConfiguracoesNFe.WebServices().UFCodigo());
    FRecibo.clear();
    // New reader objects replace the old ones, so references taken to an earlier answer are no
    // longer valid after Clear.
    FNFeRetornoSincrono = std::make_unique<TRetConsSitNFe>();
    FNFeRetorno = std::make_unique<TretEnvNFe>();
}

bool TNFeRecepcao::leituraSincrona() const
{
    return Sincrono && !(FPConfiguracoesNFe.Geral().ModeloDF() == TpcnModeloDF::moNFe && FVersaoDF < TpcnVersaoDF::ve310);
}

void TNFeRecepcao::InicializarServico()
{
    FVersaoDF = versaoDoLote(FNotasFiscais, FPConfiguracoesNFe.Geral().VersaoDF);
    // The base call saves the header in FOldHeaderElement and may clear it according to the
    // configured version, so the header can only be decided after it. With 4.00 configured and
    // notes in 3.10, the base empties the header and the saved one is put back.
    TNFeWebService::InicializarServico();
    // The header follows the notes' layout, not the configured one.
    FPHeaderElement = FVersaoDF < TpcnVersaoDF::ve400 ? FOldHeaderElement : QString();
}

void TNFeRecepcao::DefinirURL()
{
    DefinirURLDoLote(FNotasFiscais, FVersaoDF, TLayOut::LayNfeAutorizacao, TLayOut::LayNfeRecepcao);
}

void TNFeRecepcao::DefinirServicoEAction()
{
    DefinirNomesSoap(FVersaoDF, QStringLiteral("NFeAutorizacao4"), QStringLiteral("/nfeAutorizacaoLote"),
                     FPLayout == TLayOut::LayNfeRecepcao ? QStringLiteral("NfeRecepcao2") : QStringLiteral("NfeAutorizacao"));
    // The suffix is appended to a finished action, so DefinirNomesSoap must come first. In 4.00
    // the default "/nfeAutorizacaoLote" ends as "/nfeAutorizacaoLoteZIP"; in older layouts
    // "NfeAutorizacao" becomes "NfeAutorizacaoLoteZip".
    if (Zipado) {
        FPSoapAction += FVersaoDF >= TpcnVersaoDF::ve400 ? QStringLiteral("ZIP") : QStringLiteral("LoteZip");
        FPBodyElement = QStringLiteral("nfeDadosMsgZip");
    } else {
        FPBodyElement = QStringLiteral("nfeDadosMsg");
    }
}

// Describes the call to the integrator, when there is one. Number, issue time and total come from
// the first note alone; an empty lote sends just the method name and the environment flag.
void TNFeRecepcao::DefinirDadosIntegrador()
{
    TNFeWebService::DefinirDadosIntegrador();
    TDFeIntegrador* i = FPOwnerNFe.Integrador();
    if (!i) return;
    if (FNotasFiscais.Count() > 0) {
        NotaFiscal& n = FNotasFiscais.Items(0);
        i->DefinirParametro(QStringLiteral("versaoDados"), VersaoTexto(n.NFe().infNFe.Versao()));
        i->DefinirParametro(QStringLiteral("NumeroNFCe"), n.NumID());
        i->DefinirParametro(QStringLiteral("DataHoraNFCeGerado"), n.NFe().Ide.dEmi.toString(QStringLiteral("yyyyMMddHHmmss")));
        i->DefinirParametro(QStringLiteral("ValorNFCe"), n.NFe().Total.ICMSTot.vNF.toString(2));
    }
    i->SetNomeMetodo(QStringLiteral("NfeAutorizacaoLote12"),
                     FPConfiguracoesNFe.WebServices().Ambiente == TpcnTipoAmbiente::taHomologacao);
}

void TNFeRecepcao::DefinirDadosMsg()
{
    // indSinc stays empty, and the element is left out, only for the older reception layout with a
    // configured model other than NFC-e and a version below 3.10.
    QString indSinc;
    if (FPLayout == TLayOut::LayNfeAutorizacao || FPConfiguracoesNFe.Geral().ModeloDF() == TpcnModeloDF::moNFCe
        || FVersaoDF >= TpcnVersaoDF::ve310)
        indSinc = QStringLiteral("<indSinc>") + (Sincrono ? u'1' : u'0') + QStringLiteral("</indSinc>");

    QString notas;
    // Cuts the NFe element out of each signed XML as text, dropping the declaration and whatever
    // surrounds it. The content is copied unparsed because rewriting it could invalidate the
    // signature. For "<NFe>x</NFe>" inicio is 0 and fim is 6, so mid(4, 2) takes ">x" and the two
    // tags are put back around it.
    for (int i = 0; i < FNotasFiscais.Count(); ++i) {
        const QString xml = FNotasFiscais.Items(i).GetXMLAssinado();
        const qsizetype inicio = xml.indexOf(QLatin1StringView("<NFe"));
        const qsizetype fim = inicio < 0 ? -1 : xml.indexOf(QLatin1StringView("</NFe>"), inicio);
        if (fim < 0)
            throw EVORaNFeException(QStringLiteral("NF-e não encontrada no XML da nota %1 do lote").arg(i + 1));
        notas += QStringLiteral("<NFe") + QStringView(xml).mid(inicio + 4, fim - inicio - 4) + QStringLiteral("</NFe>");
    }
    FPDadosMsg = QStringLiteral("<enviNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"") + FPVersaoServico
        + QStringLiteral("\"><idLote>") + FLote + QStringLiteral("</idLote>") + indSinc + notas
        + QStringLiteral("</enviNFe>");
    // Compression needs the complete message, and Base64 makes the bytes fit for an XML text. The
    // size test below comes afterwards, so a zipped lote is measured by its encoded length and not
    // by the size of the notes.
    if (Zipado)
        FPDadosMsg = QString::fromLatin1(comprimirGzip(QString(CUTF8DeclaracaoXML() + FPDadosMsg).toUtf8()).toBase64());
    // The limit is 500 KB counted in characters, as the authority counts the message.
    if (FPDadosMsg.size() > 512000)
        GerarException(QStringLiteral("Tamanho do XML de Dados superior a 500 Kbytes. Tamanho atual: %1 Kbytes")
                           .arg(FPDadosMsg.size() / 1024));
    // Drops the receipt of an earlier send, so that Recibo() is empty until this lote's answer has
    // been read.
    FRecibo.clear();
}

// Reads the answer in one of two ways. The asynchronous one yields a receipt and succeeds with
// 103, leaving the notes untouched for TNFeRetRecepcao. The synchronous one succeeds only when the
// protocol itself is a processed one, and merges it into its note at once. An answer the reader
// cannot take ends in RespostaNaoLida in both.
bool TNFeRecepcao::TratarResposta()
{
    ExtrairRetWS({u"nfeAutorizacaoLoteResult", u"nfeAutorizacaoResult", u"nfeAutorizacaoLoteZipResult",
                  u"nfeResultMsg", u"nfeResultMsgZip", u"nfeRecepcaoLote2Result"});
    const QString corpo = CorpoParaLeitura();
    if (!leituraSincrona()) {
        TretEnvNFe& r = *FNFeRetorno;
        r.Leitor.Arquivo = corpo;
        if (!r.LerXml()) RespostaNaoLida(QStringLiteral("retEnviNFe"));
        FRecibo = LerRespostaLote(r);
        FPMsg = xMotivo;
        return cStat == 103;
    }

    // The synchronous answer holds the protocol as a situation answer does.
    QString texto = corpo;
    // Renames the root element so that the situation reader accepts the answer. Matching ignores
    // case, so the new name also evens out differences in how the root was spelled.
    if (texto.contains(QLatin1StringView("retEnviNFe"), Qt::CaseInsensitive))
        texto.replace(QStringLiteral("retEnviNFe"), QStringLiteral("retConsSitNFe"), Qt::CaseInsensitive);
    else if (texto.contains(QLatin1StringView("retConsReciNFe"), Qt::CaseInsensitive))
        texto.replace(QStringLiteral("retConsReciNFe"), QStringLiteral("retConsSitNFe"), Qt::CaseInsensitive);
    TRetConsSitNFe& r = *FNFeRetornoSincrono;
    r.Leitor.Arquivo = texto;
    if (!r.LerXml()) RespostaNaoLida(QStringLiteral("retEnviNFe"));
    versao = r.versao;
    TpAmb = r.tpAmb;
    verAplic = r.verAplic;
    cUF = r.cUF;
    dhRecbto = r.dhRecbto;
    FRecibo = r.nRec;
    // The protocol's result takes precedence over the lote's: a lote with 104 and a protocol with
    // 100 leaves cStat at 100. Without a protocol the lote's own status remains, which is how
    // Envia can see a 103 here.
    cStat = r.protNFe.cStat > 0 ? r.protNFe.cStat : r.cStat;
    xMotivo = !r.protNFe.xMotivo.isEmpty() ? r.protNFe.xMotivo : r.xMotivo;
    FPMsg = xMotivo;

    // This tests the lote status in r.cStat, because the cStat field may already hold the
    // protocol's.
    if (r.cStat != 104 || !TVORaNFe::CstatProcessado(r.protNFe.cStat)) return false;
    Protocolo = r.protNFe.nProt;
    NotaFiscal* nota = notaPorChave(FNotasFiscais, r.protNFe.chNFe);
    // The authority did process the document, so the send counts as successful even when no note
    // in the list has that key; there is just nothing to merge.
    if (!nota) return true;
    // Comes before the note is touched: on a mismatch the exception leaves the note's procNFe and
    // file as they were.
    conferirDigest(FPOwnerNFe, *nota, r.protNFe.digVal, false);
    TProcNFe& p = nota->NFe().procNFe;
    p.cStat = r.protNFe.cStat;
    p.chNFe = r.protNFe.chNFe;
    p.dhRecbto = r.protNFe.dhRecbto;
    p.nProt = r.protNFe.nProt;
    p.digVal = r.protNFe.digVal;
    p.xMotivo = r.protNFe.xMotivo;
    p.cMsg = r.protNFe.cMsg;
    p.xMsg = r.protNFe.xMsg;
    p.tpAmb = r.tpAmb;
    p.verAplic = r.verAplic;
    TGeradorOpcoes opcoes;
    AjustarOpcoes(opcoes);
    gerarNFeProc(*nota, nota->XMLAssinado(), r.XMLprotNFe, FPVersaoServico, opcoes);
    salvarNota(FPOwnerNFe, *nota);
    return true;
}

// Reports from the reader that TratarResposta filled, so the choice between the two has to follow
// the same test. The synchronous log shows the protocol's status and reason, not those of the
// lote.
QString TNFeRecepcao::GerarMsgLog()
{
    if (leituraSincrona()) {
        const TRetConsSitNFe& r = *FNFeRetornoSincrono;
        return formatar(QStringLiteral("Versão Layout: %s \r\nAmbiente: %s \r\nVersão Aplicativo: %s \r\n"
                                       "Status Código: %s \r\nStatus Descrição: %s \r\nUF: %s \r\ndhRecbto: %s \r\n"
                                       "chNFe: %s \r\n"),
                        {r.versao, TpAmbToStr(r.tpAmb), r.verAplic, QString::number(r.protNFe.cStat), r.protNFe.xMotivo,
                         CodigoParaUF(r.cUF), dataHoraLog(r.dhRecbto), r.chNFe});
    }
    const TretEnvNFe& r = *FNFeRetorno;
    return formatar(QStringLiteral("Versão Layout: %s \r\nAmbiente: %s \r\nVersão Aplicativo: %s \r\nStatus Código: %s \r\n"
                                   "Status Descrição: %s \r\nUF: %s \r\nRecibo: %s \r\nRecebimento: %s \r\n"
                                   "Tempo Médio: %s \r\n"),
                    {r.versao, TpAmbToStr(r.tpAmb), r.verAplic, QString::number(r.cStat), r.xMotivo, CodigoParaUF(r.cUF),
                     r.infRec.nRec, dataHoraLog(r.infRec.dhRecbto), QString::number(r.infRec.tMed)});
}

// Also sets the suffix of the response file, so it is more than a getter. In synchronous reading
// an answer with a receipt is filed as "pro-rec" under the receipt number, and one without as
// "pro-lot" under the lote number.
QString TNFeRecepcao::GerarPrefixoArquivo()
{
    if (!leituraSincrona()) return Lote();
    if (!Recibo().isEmpty()) {
        FPArqResp = QStringLiteral("pro-rec");
        return Recibo();
    }
    FPArqResp = QStringLiteral("pro-lot");
    return Lote();
}

// ---- TNFeRetRecepcao ---------------------------------------------------------------------------

TNFeRetRecepcao::TNFeRetRecepcao(TVORaNFe& AOwner, TNotasFiscais& ANotasFiscais)
    : TNFeWebService(AOwner)
    , FNotasFiscais(ANotasFiscais)
{
    Clear();
}

void TNFeRetRecepcao::Clear()
{
    TNFeWebService::Clear();
    FPStatus = TStatusVORaNFe::stNFeRetRecepcao;
    FPLayout = TLayOut::LayNfeRetAutorizacao;
    FPArqEnv = QStringLiteral("ped-rec");
    FPArqResp = QStringLiteral("pro-rec");
    verAplic.clear();
    cStat = 0;
    xMotivo.clear();
    versao.clear();
    xMsg.clear();
    cMsg = 0;
    TpAmb = FPConfiguracoesNFe.WebServices().Ambiente;
    cUF = FPConfiguracoesNFe.WebServices().UFCodigo();
    // A new lote: the notes that the previous answer covered lose that answer's protocol.
    if (FNFeRetorno) {
        for (const TProtDFeCollectionItem& prot : FNFeRetorno->ProtDFe) {
            NotaFiscal* nota = notaPorChave(FNotasFiscais, prot.chDFe);
            if (!nota) continue;
            TProcNFe& p = nota->NFe().procNFe;
            p.verAplic.clear();
            p.chNFe.clear();
            p.dhRecbto = QDateTime();
            p.nProt.clear();
            p.digVal.clear();
            p.cStat = 0;
            p.xMotivo.clear();
            p.cMsg = 0;
            p.xMsg.clear();
        }
    }
    FNFeRetorno = std::make_unique<TRetConsReciDFe>(QStringLiteral("NFe"));
}

void TNFeRetRecepcao::InicializarServico()
{
    FVersaoDF = versaoDoLote(FNotasFiscais, FPConfiguracoesNFe.Geral().VersaoDF);
    TNFeWebService::InicializarServico();
    FPHeaderElement = FVersaoDF < TpcnVersaoDF::ve400 ? FOldHeaderElement : QString();
}

void TNFeRetRecepcao::DefinirURL()
{
    DefinirURLDoLote(FNotasFiscais, FVersaoDF, TLayOut::LayNfeRetAutorizacao, TLayOut::LayNfeRetRecepcao);
}

void TNFeRetRecepcao::DefinirServicoEAction()
{
    DefinirNomesSoap(FVersaoDF, QStringLiteral("NFeRetAutorizacao4"), QStringLiteral("/nfeRetAutorizacaoLote"),
                     FPLayout == TLayOut::LayNfeRetRecepcao ? QStringLiteral("NfeRetRecepcao2")
                                                            : QStringLiteral("NfeRetAutorizacao"));
    FPBodyElement = QStringLiteral("nfeDadosMsg");
}

void TNFeRetRecepcao::DefinirDadosIntegrador()
{
    TNFeWebService::DefinirDadosIntegrador();
    DefinirMetodoIntegrador(QStringLiteral("NfeRetAutorizacaoLote12"));
}

// Builds the query for the receipt, which must have been given through setRecibo beforehand.
// FPVersaoServico comes from the service lookup in DefinirURL, so that has to run first too.
void TNFeRetRecepcao::DefinirDadosMsg()
{
    TConsReciDFe pedido(FPVersaoServico, NameSpaceNFe(), QStringLiteral("NFe"));
    pedido.tpAmb = TpAmb;
    pedido.nRec = Recibo();
    AjustarOpcoes(pedido.Gerador.Opcoes);
    pedido.GerarXML();
    FPDadosMsg = pedido.Gerador.ArquivoFormatoXML;
}

// The result here means "ask again", not success: true is returned only for 105, a lote still
// being processed. Executar uses it as its loop condition and judges the outcome by cStat.
bool TNFeRetRecepcao::TratarResposta()
{
    ExtrairRetWS({u"nfeRetAutorizacaoResult", u"nfeRetAutorizacaoLoteResult", u"nfeResultMsg", u"nfeRetRecepcao2Result"});
    TRetConsReciDFe& r = *FNFeRetorno;
    r.Leitor.Arquivo = CorpoParaLeitura();
    if (!r.LerXML()) RespostaNaoLida(QStringLiteral("retConsReciNFe"));
    LerRespostaRecibo(r);
    FPMsg = xMotivo;
    return cStat == 105;
}

void TNFeRetRecepcao::FinalizarServico()
{
    // The status stays "polling" between polls: Executar reports the end.
    FPOwnerNFe.SSL().SSLType = FOldSSLType;
    FPHeaderElement = FOldHeaderElement;
}

// Waits, polls until the lote is no longer in processing or the attempts run out, and then hands a
// finished lote to TratarRespostaFinal. The calls go to TDFeWebService::Executar by name, since an
// unqualified one would come back into this method.
bool TNFeRetRecepcao::Executar()
{
    const TVORaNFe::Operacao operacao(FPOwnerNFe);
    FPOwnerNFe.VerificarAbandono();
    FPOwnerNFe.SetStatus(TStatusVORaNFe::stNFeRetRecepcao);
    // The destructor returns the status to idle on every way out, including exceptions from a poll
    // or from the digest check. FinalizarServico deliberately leaves this to it.
    struct Ocioso {
        TVORaNFe& c;
        ~Ocioso() { c.SetStatus(TStatusVORaNFe::stIdle); }
    } ocioso {FPOwnerNFe};

    const TWebServicesConf& ws = FPConfiguracoesNFe.WebServices();
    FPOwnerNFe.Aguardar(ws.AguardarConsultaRet);
    // Keeps at least 1000 between polls: a configured 200 becomes 1000, while 3000 stays.
    const unsigned intervalo = std::max(1000u, ws.IntervaloTentativas());
    Consultas = 0;
    bool processando = TDFeWebService::Executar();
    ++Consultas;
    // The first query is not counted as an attempt, so with Tentativas at 5 there are at most 6
    // queries. When they run out with the lote still in processing, cStat is 105 and the result is
    // false.
    for (int feitas = 0; processando && ws.Tentativas() > feitas; ++feitas) {
        FPOwnerNFe.Aguardar(intervalo);
        processando = TDFeWebService::Executar();
        ++Consultas;
    }
    return cStat == 104 ? TratarRespostaFinal() : false;
}

// Gives each protocol to its note and then sums up the lote. It expects cStat to be 104 on entry
// and replaces it with the first protocol's status, so the test in Executar cannot be moved after
// this call.
bool TNFeRetRecepcao::TratarRespostaFinal()
{
    TLista<TProtDFeCollectionItem>& prots = FNFeRetorno->ProtDFe;
    if (!prots.isEmpty()) {
        xMotivo = prots[0].xMotivo;
        FPMsg = xMotivo;
    }
    TGeradorOpcoes opcoes;
    AjustarOpcoes(opcoes);
    for (const TProtDFeCollectionItem& prot : prots) {
        NotaFiscal* nota = notaPorChave(FNotasFiscais, prot.chDFe);
        if (!nota) continue;
        // A mismatch throws in the middle of the loop: notes handled earlier are already updated
        // and possibly saved, later ones are not reached.
        conferirDigest(FPOwnerNFe, *nota, prot.digVal, false);
        TProcNFe& p = nota->NFe().procNFe;
        p.tpAmb = prot.tpAmb;
        p.verAplic = prot.verAplic;
        p.chNFe = prot.chDFe;
        p.dhRecbto = prot.dhRecbto;
        p.nProt = prot.nProt;
        p.digVal = prot.digVal;
        p.cStat = prot.cStat;
        p.xMotivo = prot.xMotivo;
        p.cMsg = prot.cMsg;
        p.xMsg = prot.xMsg;
        // A rejected note gets the status and reason above, but no processed document is generated
        // or saved for it.
        if (TVORaNFe::CstatProcessado(prot.cStat)) {
            gerarNFeProc(*nota, nota->XMLAssinado(), prot.XMLprotDFe, FPVersaoServico, opcoes);
            salvarNota(FPOwnerNFe, *nota);
        }
    }

    bool algumaConfirmada = false;
    QString naoConfirmadas;
    // Goes through the whole list and not just the protocols, so a note the answer left out is
    // also reported if it is not confirmed. One confirmed note is enough for a true result; the
    // others appear in FPMsg as number, status and reason, such as "12->204-" followed by the
    // message.
    for (int i = 0; i < FNotasFiscais.Count(); ++i) {
        NotaFiscal& n = FNotasFiscais.Items(i);
        if (n.Confirmada()) {
            algumaConfirmada = true;
            continue;
        }
        naoConfirmadas += QString::number(n.NFe().Ide.nNF) + QStringLiteral("->") + QString::number(n.cStat())
            + u'-' + n.Msg() + QStringLiteral("\r\n");
    }
    if (!naoConfirmadas.isEmpty()) FPMsg = QStringLiteral("Nota(s) não confirmadas:\r\n") + naoConfirmadas;
    if (!prots.isEmpty()) {
        ChaveNFe = prots[0].chDFe;
        Protocolo = prots[0].nProt;
        cStat = prots[0].cStat;
    }
    return algumaConfirmada;
}

QString TNFeRetRecepcao::GerarMsgLog()
{
    return MsgLogRecibo(*FNFeRetorno, CodigoParaUF(FNFeRetorno->cUF));
}

QString TNFeRetRecepcao::GerarPrefixoArquivo()
{
    return Recibo();
}

// ---- TWebServices ------------------------------------------------------------------------------

TWebServices::TWebServices(TVORaNFe& AOwner)
    : VORaNFe(AOwner)
    , StatusServico(AOwner)
    , Enviar(AOwner, AOwner.NotasFiscais())
    , Retorno(AOwner, AOwner.NotasFiscais())
    , Consulta(AOwner, AOwner.NotasFiscais())
    , Inutilizacao(AOwner)
    , ConsultaCadastro(AOwner)
    , EnvEvento(AOwner, AOwner.EventoNFe())
    , DistribuicaoDFe(AOwner)
{
}

TWebServices::~TWebServices() = default;

bool TWebServices::Envia(qint64 ALote, bool ASincrono, bool AZipado)
{
    return Envia(QString::number(ALote), ASincrono, AZipado);
}

// Sends the lote and, where needed, polls its receipt. Failures go to GerarExcecaoRetorno with the
// status and message of the step that failed, so the return value carries no detail of its own.
bool TWebServices::Envia(const QString& ALote, bool ASincrono, bool AZipado)
{
    const TVORaNFe::Operacao operacao(VORaNFe);
    Enviar.Clear();
    // Clears the protocols that the previous poll left in the notes. It must happen before the
    // send, because a synchronous answer writes its own protocol into the same fields.
    Retorno.Clear();
    Enviar.setLote(ALote);
    Enviar.Sincrono = ASincrono;
    Enviar.Zipado = AZipado;

    const bool enviado = Enviar.Executar();
    // A synchronous lote that the authority took for processing (103 with a receipt) is polled
    // like an asynchronous one: reporting it as refused would have the note issued twice.
    const bool paraConsultar = Enviar.cStat == 103 && !Enviar.Recibo().isEmpty();
    if (!enviado && !(ASincrono && paraConsultar)) VORaNFe.GerarExcecaoRetorno(Enviar.cStat, Enviar.Msg());

    // A synchronous lote answered with its protocol skips this. One read as asynchronous, such as
    // an NF-e below 3.10, arrives here with 103 and a receipt and is polled.
    if (!ASincrono || paraConsultar) {
        Retorno.setRecibo(Enviar.Recibo());
        if (!Retorno.Executar()) VORaNFe.GerarExcecaoRetorno(Retorno.cStat, Retorno.Msg());
    }
    return true;
}

} // namespace quorel
