// The two services that do not deal with the component's own notes: the taxpayer registry
// consult and the national distribution of the documents addressed to a company.
#include "fiscal/nfe/webservices/webservices_nfe.h"
#include "fiscal/nfe/webservices/ws_comum.h"

#include "fiscal/core/tables/estados.h"
#include "fiscal/core/fiscalutil.h"
#include "fiscal/nfe/componente_nfe.h"

namespace quorel {

using namespace ws_detalhe;

// ---- Registry consult --------------------------------------------------------------------------

TNFeConsultaCadastro::TNFeConsultaCadastro(TVORaNFe& AOwner)
    : TNFeWebService(AOwner)
{
    // Clear() sets the service's names and creates FRetConsCad, so the pointer that TratarResposta
    // dereferences exists from construction on. Called from a constructor, it runs this class's
    // version even if a derived class overrides it.
    Clear();
}

// The base reset runs first so that the values set here are the ones left standing. This body
// leaves UF and the three identifiers alone, so a query filled in before a reset is not lost by
// it.
void TNFeConsultaCadastro::Clear()
{
    TNFeWebService::Clear();
    FPStatus = TStatusVORaNFe::stNFeCadastro;
    FPLayout = TLayOut::LayNfeCadastro;
    FPArqEnv = QStringLiteral("ped-cad");
    FPArqResp = QStringLiteral("cad");
    verAplic.clear();
    cStat = 0;
    xMotivo.clear();
    versao.clear();
    DhCons = QDateTime();
    cUF = FPConfiguracoesNFe.WebServices().UFCodigo();
    // A new object replaces the old one, so no field of an earlier answer can show through.
    // References taken from the former object dangle after this line.
    FRetConsCad = std::make_unique<TRetConsCad>();
}

// The three identifiers exclude each other: a filled value empties the other two, an empty value
// changes just its own field. So setCNPJ("1"), setIE("") and setCPF("") in a row still leave the
// CNPJ in place, and a caller may copy three fields of which one is filled in whichever order.
void TNFeConsultaCadastro::setIE(const QString& valor)
{
    FIE = valor;
    if (!valor.isEmpty()) {
        FCNPJ.clear();
        FCPF.clear();
    }
}

void TNFeConsultaCadastro::setCNPJ(const QString& valor)
{
    FCNPJ = valor;
    if (!valor.isEmpty()) {
        FIE.clear();
        FCPF.clear();
    }
}

void TNFeConsultaCadastro::setCPF(const QString& valor)
{
    FCPF = valor;
    if (!valor.isEmpty()) {
        FIE.clear();
        FCNPJ.clear();
    }
}

// Decides on the special envelope for MT under layout 4.00, which has two halves: the body element
// swapped in InicializarServico and the inner wrapper added in DefinirDadosMsg. The letters are
// compared in upper case, so "mt" counts too.
bool TNFeConsultaCadastro::mtComLayout4() const
{
    return FPConfiguracoesNFe.Geral().VersaoDF == TpcnVersaoDF::ve400 && UF.toUpper() == u"MT";
}

void TNFeConsultaCadastro::InicializarServico()
{
    TNFeWebService::InicializarServico();
    // Saved after the base step, so it holds whatever that step left there, and before the swap,
    // because FinalizarServico puts this value back.
    FOldBodyElement = FPBodyElement;
    if (mtComLayout4()) FPBodyElement = QStringLiteral("consultaCadastro");
}

void TNFeConsultaCadastro::FinalizarServico()
{
    // The base step still sees the element the request used. Restoring it afterwards keeps the MT
    // name from leaking into a later consult of another state.
    TNFeWebService::FinalizarServico();
    FPBodyElement = FOldBodyElement;
}

void TNFeConsultaCadastro::DefinirURL()
{
    // The default is written to the member instead of a local because DefinirDadosMsg and
    // GerarUFSoap read UF as well: address, message and cUF must name the same state. A UF that is
    // already filled wins over the configured one.
    if (UF.isEmpty()) UF = FPConfiguracoesNFe.WebServices().UF();
    LerServico(FPConfiguracoesNFe.Geral().ModeloDF(), UF.toUpper(), FPConfiguracoesNFe.WebServices().Ambiente,
               TLayOut::LayNfeCadastro, FPConfiguracoesNFe.Geral().VersaoDF);
}

void TNFeConsultaCadastro::DefinirServicoEAction()
{
    DefinirNomesSoap(FPConfiguracoesNFe.Geral().VersaoDF, QStringLiteral("CadConsultaCadastro4"),
                     QStringLiteral("/consultaCadastro"), QStringLiteral("CadConsultaCadastro2"));
}

void TNFeConsultaCadastro::DefinirDadosIntegrador()
{
    TNFeWebService::DefinirDadosIntegrador();
    DefinirMetodoIntegrador(QStringLiteral("CadConsultaCadastro2Soap12"));
}

void TNFeConsultaCadastro::DefinirDadosMsg()
{
    TConsCad pedido;
    pedido.UF = UF;
    // The identifiers are copied without choosing between them, since the setters leave at most
    // one filled.
    pedido.IE = FIE;
    pedido.CNPJ = FCNPJ;
    pedido.CPF = FCPF;
    // The version is fixed here and not taken from FPVersaoServico as in the other requests, so it
    // stays "2.00" even when VersaoDF is ve400.
    pedido.Versao = QStringLiteral("2.00");
    // The options go in before GerarXML, which writes the text using them.
    AjustarOpcoes(pedido.Gerador.Opcoes);
    pedido.GerarXML();
    FPDadosMsg = pedido.Gerador.ArquivoFormatoXML;
    if (mtComLayout4()) FPDadosMsg = QStringLiteral("<nfeDadosMsg>") + FPDadosMsg + QStringLiteral("</nfeDadosMsg>");
}

QString TNFeConsultaCadastro::GerarUFSoap()
{
    return QStringLiteral("<cUF>") + QString::number(UFtoCUF(UF.toUpper())) + QStringLiteral("</cUF>");
}

// Unwraps the SOAP reply, whose result element may have one of three names, parses it into
// FRetConsCad and copies the main fields to the members that GerarMsgLog prints. The copy happens
// before the status is judged, so a refused consult still shows its code and reason.
bool TNFeConsultaCadastro::TratarResposta()
{
    ExtrairRetWS({u"consultaCadastro2Result", u"nfeResultMsg", u"consultaCadastro4Result"});
    TRetConsCad& r = *FRetConsCad;
    r.Leitor.Arquivo = CorpoParaLeitura();
    if (!r.LerXML()) RespostaNaoLida(QStringLiteral("retConsCad"));
    versao = r.versao;
    verAplic = r.verAplic;
    cStat = r.cStat;
    xMotivo = r.xMotivo;
    FPMsg = xMotivo;
    DhCons = r.dhCons;
    cUF = r.cUF;
    return cStat == 111 || cStat == 112;
}

QString TNFeConsultaCadastro::GerarMsgLog()
{
    return formatar(QStringLiteral("Versão Layout: %s \r\nVersão Aplicativo: %s \r\nStatus Código: %s \r\n"
                                   "Status Descrição: %s \r\nUF: %s \r\nConsulta: %s \r\n"),
                    {versao, verAplic, QString::number(cStat), xMotivo, CodigoParaUF(cUF), dataHoraLog(DhCons)});
}

// ---- Distribution ------------------------------------------------------------------------------

TDistribuicaoDFe::TDistribuicaoDFe(TVORaNFe& AOwner)
    : TNFeWebService(AOwner)
{
    Clear();
}

// The query fields and FultNSUPedido are not reset here. After a reset the answer is empty, and
// ProximoUltNSU() still gives back the number last asked for.
void TDistribuicaoDFe::Clear()
{
    TNFeWebService::Clear();
    FPStatus = TStatusVORaNFe::stDistDFeInt;
    FPLayout = TLayOut::LayDistDFeInt;
    FPArqEnv = QStringLiteral("con-dist-dfe");
    FPArqResp = QStringLiteral("dist-dfe");
    FPBodyElement = QStringLiteral("nfeDistDFeInteresse");
    // The national service takes no SOAP header, whatever the layout version.
    FPHeaderElement.clear();
    FretDistDFeInt = std::make_unique<TRetDistDFeInt>(QStringLiteral("NFe"));
    FlistaArqs.clear();
}

void TDistribuicaoDFe::DefinirURL()
{
    // The address is looked up under "AN" whatever cUFAutor says; that state goes into the message
    // only.
    LerServico(ModeloDFe(chNFe), QStringLiteral("AN"), FPConfiguracoesNFe.WebServices().Ambiente, TLayOut::LayDistDFeInt,
               FPConfiguracoesNFe.Geral().VersaoDF);
}

void TDistribuicaoDFe::DefinirServicoEAction()
{
    // The action is built from FPServico, so the two assignments cannot be swapped.
    FPServico = GetUrlWsd() + QStringLiteral("NFeDistribuicaoDFe");
    FPSoapAction = FPServico + QStringLiteral("/nfeDistDFeInteresse");
}

void TDistribuicaoDFe::DefinirDadosMsg()
{
    TDistDFeInt pedido(FPVersaoServico, NameSpaceNFe(), QStringLiteral("nfeDadosMsg"), QStringLiteral("consChNFe"),
                       QStringLiteral("chNFe"), true);
    pedido.tpAmb = FPConfiguracoesNFe.WebServices().Ambiente;
    pedido.cUFAutor = cUFAutor;
    pedido.CNPJCPF = CNPJCPF;
    pedido.ultNSU = ultNSU.trimmed();
    pedido.NSU = NSU.trimmed();
    pedido.Chave = chNFe.trimmed();
    AjustarOpcoes(pedido.Gerador.Opcoes);
    pedido.GerarXML();
    FPDadosMsg = pedido.Gerador.ArquivoFormatoXML;
    // Only a query by last NSU moves the last NSU; one by NSU or key leaves it.
    FultNSUPedido = ultNSU.trimmed();
    // Fixed at request time, so that changing the query fields afterwards does not alter how the
    // answer is read. With ultNSU "100" and the other two blank this is true; with NSU "57" filled
    // as well it is false.
    FultNSUPorUltimo = NSU.trimmed().isEmpty() && chNFe.trimmed().isEmpty();
}

// Gives the number to start the next query from, and it does not go backwards. Asked with 100 and
// answered with 150, it returns 150 padded to fifteen digits; answered with 90, or with another
// status, it stays at 100.
QString TDistribuicaoDFe::ProximoUltNSU() const
{
    bool ok = false;
    // An empty request leaves ok false and text without a usable number sets it false, so both end
    // as -1, meaning no number known. Zero is a valid number and stays distinct from that.
    qint64 ultimo = FultNSUPedido.isEmpty() ? -1 : somenteDigitos(FultNSUPedido).toLongLong(&ok);
    if (!ok) ultimo = -1;
    const TRetDistDFeInt& r = *FretDistDFeInt;
    if (FultNSUPorUltimo && (r.cStat == 137 || r.cStat == 138)) {
        const qint64 servico = somenteDigitos(r.ultNSU).toLongLong(&ok);
        if (ok && servico > ultimo) ultimo = servico;
    }
    return ultimo < 0 ? QString() : IntToStrZero(ultimo, 15);
}

QString TDistribuicaoDFe::GerarPathDistribuicao(const TdocZipCollectionItem& AItem)
{
    TArquivosConfNFe& arq = FPConfiguracoesNFe.Arquivos();
    QDateTime data;
    // With EmissaoPathNFe on, the folder follows the document's own date: the first valid one
    // among the summary, the event summary and the full event. Otherwise it follows the current
    // date.
    if (arq.EmissaoPathNFe) {
        data = AItem.resDFe.dhEmi;
        if (!data.isValid()) data = AItem.resEvento.dhEvento;
        if (!data.isValid()) data = AItem.procEvento.dhEvento;
    } else {
        data = QDateTime::currentDateTime();
    }
    switch (AItem.schema) {
    case TSchemaDFe::schresEvento:
        return arq.GetPathDownloadEvento(AItem.resEvento.tpEvento, AItem.resDFe.xNome, AItem.resEvento.CNPJCPF,
                                         AItem.resDFe.IE, data);
    case TSchemaDFe::schprocEventoNFe:
        return arq.GetPathDownloadEvento(AItem.procEvento.tpEvento, AItem.resDFe.xNome, AItem.procEvento.CNPJ,
                                         AItem.resDFe.IE, data);
    case TSchemaDFe::schresNFe:
    case TSchemaDFe::schprocNFe:
        return arq.GetPathDownload(AItem.resDFe.xNome, AItem.resDFe.CNPJCPF, AItem.resDFe.IE, data);
    default: return {};
    }
}

// Names each unpacked document, notes the name in FlistaArqs and in the item, and saves it if the
// settings ask for it. TratarResposta calls it after a complete reading and also after one that
// threw, so it must cope with a partly filled list.
void TDistribuicaoDFe::ArquivarDocumentos()
{
    TArquivosConfNFe& arq = FPConfiguracoesNFe.Arquivos();
    for (TdocZipCollectionItem& doc : FretDistDFeInt->docZip) {
        // NomeArq is a member, so without this an item of an unhandled schema would inherit the
        // name of the one before and overwrite its file.
        NomeArq.clear();
        if (doc.XML.isEmpty()) continue;
        bool evento = false;
        switch (doc.schema) {
        case TSchemaDFe::schresNFe: NomeArq = doc.resDFe.chDFe + QStringLiteral("-resNFe.xml"); break;
        case TSchemaDFe::schresEvento:
            // Type, key and two-digit sequence are joined: 6 + 44 + 2 gives 52 digits for a normal
            // key. The full event below takes its digits from the Id, and the suffix keeps the two
            // kinds of file apart.
            NomeArq = somenteDigitos(QString(TpEventoToStr(doc.resEvento.tpEvento) + doc.resEvento.chDFe
                                             + IntToStrZero(doc.resEvento.nSeqEvento, 2)))
                + QStringLiteral("-resEventoNFe.xml");
            evento = true;
            break;
        case TSchemaDFe::schprocNFe: NomeArq = doc.resDFe.chDFe + QStringLiteral("-nfe.xml"); break;
        case TSchemaDFe::schprocEventoNFe:
            NomeArq = somenteDigitos(doc.procEvento.Id) + QStringLiteral("-procEventoNFe.xml");
            evento = true;
            break;
        default: break;
        }
        if (NomeArq.isEmpty()) continue;
        FlistaArqs.append(NomeArq);
        doc.NomeArq = NomeArq;
        // Salvar governs both kinds of document; events need SalvarEvento too. The name was
        // already listed above, so FlistaArqs may hold names of files that were not written.
        if (arq.Salvar && (!evento || arq.SalvarEvento))
            FPOwnerNFe.Gravar(NomeArq, doc.XML, GerarPathDistribuicao(doc));
    }
}

bool TDistribuicaoDFe::TratarResposta()
{
    ExtrairRetWS({u"nfeDistDFeInteresseResult", u"nfeResultMsg"});
    TRetDistDFeInt& r = *FretDistDFeInt;
    r.Leitor.Arquivo = CorpoParaLeitura();
    bool lida = false;
    try {
        lida = r.LerXml();
    } catch (...) {
        // A document that cannot be unpacked stops the reading: the ones before it are filed.
        ArquivarDocumentos();
        throw;
    }
    if (!lida) RespostaNaoLida(QStringLiteral("retDistDFeInt"));
    ArquivarDocumentos();
    FPMsg = r.xMotivo;
    // These are the same two codes that ProximoUltNSU() accepts before it moves the number on; the
    // two tests belong together.
    return r.cStat == 137 || r.cStat == 138;
}

QString TDistribuicaoDFe::GerarMsgLog()
{
    const TRetDistDFeInt& r = *FretDistDFeInt;
    return formatar(QStringLiteral("Versão Layout: %s \r\nAmbiente: %s \r\nVersão Aplicativo: %s \r\nStatus Código: %s \r\n"
                                   "Status Descrição: %s \r\nResposta: %s \r\nÚltimo NSU: %s \r\nMáximo NSU: %s \r\n"),
                    {r.versao, TpAmbToStr(r.tpAmb), r.verAplic, QString::number(r.cStat), r.xMotivo,
                     dataHoraLog(r.dhResp), r.ultNSU, r.maxNSU});
}

QString TDistribuicaoDFe::GerarMsgErro(const std::exception&)
{
    return QStringLiteral("WebService Distribuição de DFe:\r\n- Inativo ou Inoperante tente novamente.");
}

} // namespace quorel
