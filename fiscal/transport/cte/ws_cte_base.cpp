// The base of the CT-e web services, the sending and receipt services and the container.
#include "fiscal/transport/cte/webservices_cte.h"

#include "fiscal/core/tables/estados.h"
#include "fiscal/core/fiscalutil.h"
#include "fiscal/core/webservices/recibo_dfe.h"
#include "fiscal/core/webservices/ws_texto.h"
#include "fiscal/transport/cte/componente_cte.h"
#include "fiscal/transport/cte/excecao.h"

#include <QRegularExpression>

namespace quorel::cte {

using namespace ws_detalhe;

// The receipt answer of the CT-e ("retConsReciCTe", protocols "protCTe" with "chCTe").
class TRetConsReciCTe : public TRetConsReciDFe {
public:
    TRetConsReciCTe()
        : TRetConsReciDFe(QStringLiteral("CTe"))
    {
    }
};

// ---- TCTeWebService ----------------------------------------------------------------------------

namespace {

// The third value is the size limit behind VerificarTamanho. The header name is only the starting
// value: TCTeRecepcao::DefinirURL sets FPHeaderElement again for each kind of sending and leaves
// it blank for the kinds sent without a header.
const TFamiliaDFe kFamiliaCTe {u"cteCabecMsg", u"cteDadosMsg", kTamanhoMaximoDadosCTe, true};

} // namespace

// The owner and its configuration are held by reference, so both must outlive the service, and a
// setting changed between two exchanges is seen by the next one.
TCTeWebService::TCTeWebService(TVORaCTe& AOwner)
    : TDFeServicoFamilia(AOwner, AOwner.AbandonoDFe(), kFamiliaCTe)
    , FPOwnerCTe(AOwner)
    , FPConfiguracoesCTe(AOwner.Configuracoes())
{
}

void TCTeWebService::Clear()
{
    TDFeServicoFamilia::Clear();
    // The derived services call this Clear first and set their own status afterwards; in the other
    // order they would be left reporting idle.
    FPStatus = TStatusVORaCTe::stCTeIdle;
}

void TCTeWebService::MostrarStatus(bool emCurso)
{
    FPOwnerCTe.SetStatus(emCurso ? FPStatus : TStatusVORaCTe::stCTeIdle);
}

void TCTeWebService::LerServicoDaTabela(double& versao)
{
    // FPLayout alone picks the service here. The send and receipt services go through LerServico
    // instead, because their model and state come from the first document.
    FPOwnerCTe.LerServicoDeParams(FPLayout, versao, FPURL);
}

QString TCTeWebService::VersaoDaTabela()
{
    return FPOwnerCTe.LerVersaoDeParams(FPLayout);
}

void TCTeWebService::LancarErroDaFamilia(const QString& texto)
{
    throw EVORaCTeException(texto);
}

// A null E also ends in the general exception, since dynamic_cast of a null pointer yields null.
// LancarErroDaFamilia does not return, so the last line is reached only for errors of another
// type.
void TCTeWebService::LancarErro(const QString& texto, const std::exception* E)
{
    // Only the component's own errors keep its type; any other failure is the general one.
    if (dynamic_cast<const EVORaCTeException*>(E)) LancarErroDaFamilia(texto);
    throw VIROrEZoZevuverev(texto);
}

// In the two SVC contingency forms the virtual authority stands in for the state and cUF plays no
// part. Otherwise the numeric code becomes the abbreviation, as 35 becomes SP.
QString TCTeWebService::LugarDoEstado(int cUF) const
{
    switch (FPConfiguracoesCTe.Geral().FormaEmissao) {
    case TpcnTipoEmissao::teSVCRS: return QStringLiteral("SVC-RS");
    case TpcnTipoEmissao::teSVCSP: return QStringLiteral("SVC-SP");
    default: return CUFtoUF(cUF);
    }
}

void TCTeWebService::LerServico(TModeloCTe modelo, int cUF, TpcnTipoAmbiente ambiente, TLayOutCTe layout,
                                double versao)
{
    // Version and address are emptied before the lookup, so a lookup that finds nothing or raises
    // cannot leave the previous service's address in use.
    FPVersaoServico.clear();
    FPURL.clear();
    double v = versao;
    // The qualified name selects the base's overload that takes model prefix and place, not the
    // one by layout used in LerServicoDaTabela. v goes in as the wanted version and is read back
    // afterwards, because the table may settle on another.
    FPOwnerCTe.RAVOrIVi::LerServicoDeParams(ModeloCTeToPrefixo(modelo), LugarDoEstado(cUF), ambiente,
                                            LayOutToServico(layout), v, FPURL);
    // This text becomes the versao of the enviCTe and receipt messages and of the processed XML,
    // so the address step has to run before the message is built.
    FPVersaoServico = VersaoTexto(v);
}

// ---- What the send and the receipt share -------------------------------------------------------

TCTeServicoLote::TCTeServicoLote(TVORaCTe& AOwner, TConhecimentos& AConhecimentos)
    : TCTeWebService(AOwner)
    , FConhecimentos(AConhecimentos)
{
}

void TCTeServicoLote::InicializarServico()
{
    // The configured version is only the fallback: the first document's versao wins when it maps
    // to a known one. It is settled before the base initialisation so that LerServicoDoLote looks
    // up the service with this batch's version.
    FVersaoDF = FPConfiguracoesCTe.Geral().VersaoDF();
    if (FConhecimentos.Count() > 0) {
        bool ok = false;
        const TVersaoCTe v = DblToVersaoCTe(ok, FConhecimentos.Items(0).CTe().infCTe.versao);
        if (ok) FVersaoDF = v;
    }
    TCTeWebService::InicializarServico();
}

// cUF is an output. With no document loaded, both model and state come from the configuration.
// Otherwise the document's state is taken as it is, so a component configured for 35 with a first
// document of 41 addresses the service of 41, while an unknown model number keeps the configured
// model.
TModeloCTe TCTeServicoLote::ModeloDoLote(int& cUF)
{
    TModeloCTe modelo = FPConfiguracoesCTe.Geral().ModeloDF();
    cUF = FPConfiguracoesCTe.WebServices().UFCodigo();
    if (FConhecimentos.Count() == 0) return modelo;
    const TCTe& c = FConhecimentos.Items(0).CTe();
    bool ok = false;
    const TModeloCTe m = StrToModeloCTe(ok, QString::number(c.ide.modelo));
    if (ok) modelo = m;
    cUF = c.ide.cUF;
    // Raised while the address is still being looked up, so a test document is not sent to
    // production, or the reverse, because of a mismatched setting.
    if (c.ide.tpAmb != FPConfiguracoesCTe.WebServices().Ambiente)
        throw EVORaCTeException(QStringLiteral("Ambiente do XML (tpAmb) é diferente do configurado no Componente "
                                               "(Configuracoes.WebServices.Ambiente)"));
    return modelo;
}

void TCTeServicoLote::LerServicoDoLote(TLayOutCTe layout)
{
    int cUF = 0;
    // This stays a statement of its own because it fills cUF. Inside the argument list below, the
    // order of evaluation would not guarantee that cUF is set before it is read.
    const TModeloCTe modelo = ModeloDoLote(cUF);
    FPLayout = layout;
    LerServico(modelo, cUF, FPConfiguracoesCTe.WebServices().Ambiente, layout, VersaoCTeToDbl(FVersaoDF));
}

void TCTeServicoLote::AnexarProtocolo(Conhecimento& doc, const TProcCTe& prot, const QString& xmlProt, bool sincrono,
                                      TpcnTipoAmbiente tpAmbResposta, const QString& verAplicResposta)
{
    // The digest check comes before any field is written, so if it raises, the document keeps its
    // former protocol data.
    ConferirDigest(prot.digVal, doc.CTe().signature.DigestValue, doc.NumID(), false);
    TProcCTe& p = doc.CTe().procCTe;
    p.cStat = prot.cStat;
    // In a synchronous answer the environment and application version are taken from the answer
    // itself; in a batch each protocol brings its own.
    p.tpAmb = sincrono ? tpAmbResposta : prot.tpAmb;
    p.verAplic = sincrono ? verAplicResposta : prot.verAplic;
    p.chCTe = prot.chCTe;
    p.dhRecbto = prot.dhRecbto;
    p.nProt = prot.nProt;
    p.digVal = prot.digVal;
    p.xMotivo = prot.xMotivo;
    p.Id = prot.Id;

    const int c = prot.cStat;
    // In a batch, only these four results produce a processed XML. A protocol with 204, for
    // example, leaves its status and reason on the document and stops here. Synchronous callers
    // have already checked the status with cStatProcessado, so they skip the test.
    if (!sincrono && c != 100 && c != 110 && c != 150 && c != 301) return;
    TProcCTe proc;
    AjustarOpcoes(proc.Gerador.Opcoes);
    // The signed document is nested inside the processed one, and an XML declaration is valid only
    // at the very start of a text.
    proc.XML_CTe = semDeclaracao(doc.XMLAssinado());
    proc.XML_prot = xmlProt;
    proc.Versao = FPVersaoServico;
    proc.GerarXML();
    // An empty result keeps the XML the document already had.
    if (!proc.Gerador.ArquivoFormatoXML.isEmpty()) doc.SetXMLOriginal(proc.Gerador.ArquivoFormatoXML);

    const TArquivosConfCTe& arq = FPConfiguracoesCTe.Arquivos();
    // The save settings affect only the disk; by now the document in memory already carries the
    // protocol and the processed XML.
    if (!arq.Salvar || (arq.SalvarApenasCTeProcessados && !doc.Processado())) return;
    GravarDocumento(doc);
}

// ---- TCTeRecepcao ------------------------------------------------------------------------------

TCTeRecepcao::TCTeRecepcao(TVORaCTe& AOwner, TConhecimentos& AConhecimentos)
    : TCTeServicoLote(AOwner, AConhecimentos)
{
    // Clear reads the configured environment and state, so the owner's configuration must already
    // be usable when TWebServices is built.
    Clear();
}

TCTeRecepcao::~TCTeRecepcao() = default;

// The lote and Sincrono survive a Clear; callers set them afterwards. Both answer objects are
// replaced by empty ones, not released, so CTeRetorno and CTeRetornoSincrono can be dereferenced
// before any exchange.
void TCTeRecepcao::Clear()
{
    TCTeWebService::Clear();
    FPStatus = TStatusVORaCTe::stCTeRecepcao;
    FPLayout = TLayOutCTe::LayCTeRecepcao;
    FPArqEnv = QStringLiteral("env-lot");
    FPArqResp = QStringLiteral("rec");
    LimparResposta(FPConfiguracoesCTe.WebServices().Ambiente, FPConfiguracoesCTe.WebServices().UFCodigo());
    FRecibo.clear();
    MsgUnZip.clear();
    FCTeRetorno = std::make_unique<TretEnvCTe>();
    FCTeRetornoSincrono = std::make_unique<TRetConsSitCTe>();
}

// The configured model wins over Sincrono: with moGTVe the result is GTVe whether the flag is set
// or not. Each step of the exchange asks again, so neither setting may change while one is
// running, or address, message and answer would belong to different kinds.
TCTeRecepcao::Tipo TCTeRecepcao::TipoEnvio() const
{
    switch (FPConfiguracoesCTe.Geral().ModeloDF()) {
    case TModeloCTe::moCTeOS: return Tipo::OS;
    case TModeloCTe::moGTVe: return Tipo::GTVe;
    default: return Sincrono ? Tipo::Sincrono : Tipo::Lote;
    }
}

namespace {

// What differs between the kinds of sending. DefinirURL, DefinirServicoEAction and DefinirDadosMsg
// each take their part from the same row, which keeps address, action and content in step.
struct DadosTipo {
    TLayOutCTe layout;
    bool cabecalho;
    const char16_t* servico;
    const char16_t* acao;
    const char16_t* elemento;
    const char16_t* excedido; // the refusal of a second document
};

const DadosTipo& dadosDo(TCTeRecepcao::Tipo t)
{
    // Rows follow the order of the enum Tipo, whose value is the index: OS is 2 and gets the third
    // row. A new kind needs its row at the same position. The batch row has no refusal text
    // because it accepts several documents, and that text is read only for the other kinds.
    static const DadosTipo tabela[] = {
        {TLayOutCTe::LayCTeRecepcao, true, u"CteRecepcao", u"/cteRecepcaoLote", u"CTe", nullptr},
        {TLayOutCTe::LayCTeRecepcaoSinc, false, u"CteRecepcaoSinc", u"/cteRecepcaoSinc", u"CTe",
         u"ERRO: Conjunto de CT-e transmitidos (máximo de 1 CT-e) excedido. Quantidade atual: "},
        {TLayOutCTe::LayCTeRecepcaoOS, true, u"CteRecepcaoOS", u"/cteOSRecepcao", u"CTeOS",
         u"ERRO: Conjunto de CT-e OS transmitidos (máximo de 1 CT-e OS) excedido. Quantidade atual: "},
        {TLayOutCTe::LayCTeRecepcaoGTVe, false, u"CTeRecepcaoGTVe", u"/CTeRecepcaoGTVe", u"GTVe",
         u"ERRO: Conjunto de GTV-e transmitidos (máximo de 1 GTV-e) excedido. Quantidade atual: "},
    };
    return tabela[static_cast<int>(t)];
}

// The document element of a signed text, without the XML declaration.
QString elementoDe(const QString& xml, const QString& nome)
{
    // The opening tag is searched without its end because attributes may follow the name.
    const QString abre = u'<' + nome;
    const QString fecha = QStringLiteral("</") + nome + u'>';
    qsizetype i = 0;
    while ((i = xml.indexOf(abre, i)) >= 0) {
        const qsizetype q = i + abre.size();
        // The next character must end the name. Searching for CTe in a text with CTeOS finds the
        // prefix, sees an O after it and goes on from there.
        if (q < xml.size() && (xml[q] == u' ' || xml[q] == u'>')) break;
        i = q;
    }
    if (i < 0) return {};
    const qsizetype f = xml.indexOf(fecha, i);
    if (f < 0) return {};
    // The length runs to the end of the closing tag: with the element at 40, its closing tag at
    // 900 and 6 characters in that tag, 866 characters are taken.
    return xml.mid(i, f + fecha.size() - i);
}

} // namespace

void TCTeRecepcao::DefinirURL()
{
    const DadosTipo& d = dadosDo(TipoEnvio());
    FPHeaderElement = d.cabecalho ? QStringLiteral("cteCabecMsg") : QString();
    LerServicoDoLote(d.layout);
}

void TCTeRecepcao::DefinirServicoEAction()
{
    const DadosTipo& d = dadosDo(TipoEnvio());
    DefinirNomes(QString::fromUtf16(d.servico), QString::fromUtf16(d.acao));
}

void TCTeRecepcao::DefinirDadosMsg()
{
    const Tipo tipo = TipoEnvio();
    const DadosTipo& d = dadosDo(tipo);
    const QString nome = QString::fromUtf16(d.elemento);
    if (tipo == Tipo::Lote) {
        QString docs;
        for (int i = 0; i < FConhecimentos.Count(); ++i)
            docs += elementoDe(FConhecimentos.Items(i).XMLAssinado(), nome);
        FPDadosMsg = QStringLiteral("<enviCTe xmlns=\"") + kNamespaceCTe + QStringLiteral("\" versao=\"") + FPVersaoServico
            + QStringLiteral("\"><idLote>") + Lote() + QStringLiteral("</idLote>") + docs
            + QStringLiteral("</enviCTe>");
    } else {
        // The count is appended to the refusal, so three loaded documents give a text ending in
        // "Quantidade atual: 3".
        if (FConhecimentos.Count() > 1)
            GerarException(QString::fromUtf16(d.excedido) + QString::number(FConhecimentos.Count()));
        FPDadosMsg = FConhecimentos.Count() > 0 ? elementoDe(FConhecimentos.Items(0).XMLAssinado(), nome) : QString();
        if (tipo != Tipo::OS) {
            // The declaration says UTF-8, so those are the bytes compressed.
            MsgUnZip = FPDadosMsg;
            // Base64 is plain ASCII, so reading it as Latin-1 loses nothing. A CT-e OS skips this
            // branch and travels as readable XML.
            FPDadosMsg = QString::fromLatin1(comprimirGzip(FPDadosMsg.toUtf8()).toBase64());
        }
    }
    // Checked last so that the limit applies to the text really sent, which for the gzip kinds is
    // the compressed one.
    VerificarTamanho();
    // A receipt left from an earlier sending would otherwise give its number to this exchange's
    // files.
    FRecibo.clear();
}

bool TCTeRecepcao::TratarResposta()
{
    ExtrairRetWS({u"cteRecepcaoLoteResult", u"cteRecepcaoOSResult", u"cteOSRecepcaoResult", u"cteRecepcaoOSCTResult",
                  u"cteRecepcaoSincResult", u"CTeRecepcaoGTVeResult"});
    const Tipo tipo = TipoEnvio();
    if (tipo == Tipo::Lote) {
        FCTeRetorno = std::make_unique<TretEnvCTe>();
        FCTeRetorno->Leitor.Arquivo = CorpoParaLeitura();
        if (!FCTeRetorno->LerXml()) RespostaNaoLida(QStringLiteral("retEnviCte"));
        FRecibo = LerRespostaLote(*FCTeRetorno);
        FPMsg = xMotivo;
        // 103 means the batch was received, not authorised; the verdict on each document comes
        // later through the receipt. Any other status makes Envia raise.
        return cStat == 103;
    }

    QString corpo = CorpoParaLeitura();
    const auto renomear = [&corpo](const QString& de) {
        // TRetConsSitCTe reads all the synchronous answers, so their root is renamed to the one it
        // expects: an opening or closing retCTe tag becomes retConsSitCTe with its attributes
        // kept. The lookahead requires a blank or the tag's end after the name, so retCTe does not
        // match inside retCTeOS.
        const QRegularExpression re(QStringLiteral("(</?)") + de + QStringLiteral("(?=[\\s>])"),
                                    QRegularExpression::CaseInsensitiveOption);
        if (!re.match(corpo).hasMatch()) return false;
        corpo.replace(re, QStringLiteral("\\1retConsSitCTe"));
        return true;
    };
    switch (tipo) {
    case Tipo::Sincrono: renomear(QStringLiteral("retCTe")); break;
    case Tipo::OS:
        // The chain stops at the first name found, so at most one root name is replaced.
        renomear(QStringLiteral("retCTeOS")) || renomear(QStringLiteral("retEnviOS"))
            || renomear(QStringLiteral("retConsReciCTe"));
        break;
    case Tipo::GTVe: renomear(QStringLiteral("retGTVe")); break;
    case Tipo::Lote: break;
    }
    FCTeRetornoSincrono = std::make_unique<TRetConsSitCTe>();
    FCTeRetornoSincrono->Leitor.Arquivo = corpo;
    if (!FCTeRetornoSincrono->LerXml()) RespostaNaoLida(QStringLiteral("retCTe"));
    const TRetConsSitCTe& r = *FCTeRetornoSincrono;
    versao = r.versao;
    TpAmb = r.tpAmb;
    verAplic = r.verAplic;
    cUF = r.cUF;
    // The protocol's verdict on the document outranks the status of the answer around it: 104
    // outside with 100 in the protocol gives 100. With no protocol status, the answer's own
    // remains and explains the refusal.
    cStat = r.protCTe.cStat > 0 ? r.protCTe.cStat : r.cStat;
    xMotivo = r.protCTe.xMotivo.isEmpty() ? r.xMotivo : r.protCTe.xMotivo;
    FPMsg = xMotivo;
    dhRecbto = r.protCTe.dhRecbto;
    // Success depends on the protocol's status alone; an answer without a protocol is therefore a
    // failure even if its outer status looks good.
    const bool processado = TVORaCTe::cStatProcessado(r.protCTe.cStat);
    if (!processado) return false;
    Protocolo = r.protCTe.nProt;
    const QString chave = somenteDigitos(r.protCTe.chCTe);
    for (int i = 0; i < FConhecimentos.Count(); ++i) {
        Conhecimento& doc = FConhecimentos.Items(i);
        if (doc.NumID() != chave) continue;
        AnexarProtocolo(doc, r.protCTe, r.XMLprotCTe, true, r.tpAmb, r.verAplic);
        break;
    }
    return true;
}

QString TCTeRecepcao::GerarMsgLog()
{
    const Tipo tipo = TipoEnvio();
    if (tipo == Tipo::Lote) return MsgLogEnvioLote(*FCTeRetorno);
    const TRetConsSitCTe& r = *FCTeRetornoSincrono;
    const bool sinc = tipo == Tipo::Sincrono;
    // The synchronous CT-e logs the protocol's status and reason; CT-e OS and GTV-e log those of
    // the answer around it.
    return MsgLogEnvioSincrono(r.versao, r.tpAmb, r.verAplic, sinc ? r.protCTe.cStat : r.cStat,
                               sinc ? r.protCTe.xMotivo : r.xMotivo, r.cUF, r.protCTe.dhRecbto, QStringLiteral("chCTe"),
                               r.protCTe.chCTe);
}

QString TCTeRecepcao::GerarPrefixoArquivo()
{
    const Tipo tipo = TipoEnvio();
    return PrefixoDoEnvio(tipo == Tipo::Lote || (tipo == Tipo::GTVe && !Sincrono), Lote(), Recibo());
}

// ---- TCTeRetRecepcao ---------------------------------------------------------------------------

TCTeRetRecepcao::TCTeRetRecepcao(TVORaCTe& AOwner, TConhecimentos& AConhecimentos)
    : TCTeServicoLote(AOwner, AConhecimentos)
{
    Clear();
}

// The header only declares TRetConsReciCTe, and unique_ptr needs the complete type to delete it,
// so the destructor is defined here.
TCTeRetRecepcao::~TCTeRetRecepcao() = default;

void TCTeRetRecepcao::Clear()
{
    TCTeWebService::Clear();
    FPStatus = TStatusVORaCTe::stCTeRetRecepcao;
    FPLayout = TLayOutCTe::LayCTeRetRecepcao;
    FPArqEnv = QStringLiteral("ped-rec");
    FPArqResp = QStringLiteral("pro-rec");
    LimparResposta(FPConfiguracoesCTe.WebServices().Ambiente);
    ChaveCTe.clear();
    // A previous answer's protocols are undone on the documents they reached.
    if (FCTeRetorno) {
        // Envia clears this service before sending, so documents sent again start without the old
        // protocol. During construction there is no answer yet and the block is skipped.
        for (qsizetype i = 0; i < FCTeRetorno->ProtDFe.Count(); ++i) {
            const QString chave = somenteDigitos(FCTeRetorno->ProtDFe[i].chDFe);
            for (int j = 0; j < FConhecimentos.Count(); ++j) {
                Conhecimento& doc = FConhecimentos.Items(j);
                if (doc.NumID() != chave) continue;
                TProcCTe& p = doc.CTe().procCTe;
                p.verAplic.clear();
                p.chCTe.clear();
                p.dhRecbto = QDateTime();
                p.nProt.clear();
                p.digVal.clear();
                p.cStat = 0;
                p.xMotivo.clear();
            }
        }
    }
    // Replaced only after the loop above, which needs the old answer to know which documents to
    // reset.
    FCTeRetorno = std::make_unique<TRetConsReciCTe>();
}

bool TCTeRetRecepcao::Executar()
{
    // TratarRespostaFinal runs only for 104; any other final status gives false without touching
    // the documents. The test must come first because that method overwrites cStat with the first
    // protocol's status.
    return ConsultarRecibo(Consultas, [this] { return cStat == 104 && TratarRespostaFinal(); });
}

void TCTeRetRecepcao::DefinirURL()
{
    LerServicoDoLote(TLayOutCTe::LayCTeRetRecepcao);
}

void TCTeRetRecepcao::DefinirServicoEAction()
{
    DefinirNomes(QStringLiteral("CteRetRecepcao"), QStringLiteral("/cteRetRecepcao"));
}

void TCTeRetRecepcao::DefinirDadosMsg()
{
    TConsReciDFe pedido(FPVersaoServico, QStringLiteral("xmlns=\"") + kNamespaceCTe + u'"', QStringLiteral("CTe"));
    pedido.tpAmb = FPConfiguracoesCTe.WebServices().Ambiente;
    pedido.nRec = Recibo();
    AjustarOpcoes(pedido.Gerador.Opcoes);
    pedido.GerarXML();
    FPDadosMsg = pedido.Gerador.ArquivoFormatoXML;
}

bool TCTeRetRecepcao::TratarResposta()
{
    ExtrairRetWS({u"cteRetRecepcaoResult"});
    FCTeRetorno = std::make_unique<TRetConsReciCTe>();
    FCTeRetorno->Leitor.Arquivo = CorpoParaLeitura();
    if (!FCTeRetorno->LerXML()) RespostaNaoLida(QStringLiteral("retConsReciCTe"));
    LerRespostaRecibo(*FCTeRetorno);
    FPMsg = xMotivo;
    // True here means the batch is still in process and polling goes on, unlike TCTeRecepcao,
    // where it means success. The outcome is judged in Executar.
    return cStat == 105;
}

bool TCTeRetRecepcao::TratarRespostaFinal()
{
    const TRetConsReciCTe& r = *FCTeRetorno;
    if (r.ProtDFe.Count() > 0) {
        FPMsg = r.ProtDFe[0].xMotivo;
        xMotivo = FPMsg;
    }
    for (qsizetype i = 0; i < r.ProtDFe.Count(); ++i) {
        const TProtDFeCollectionItem& item = r.ProtDFe[i];
        const QString chave = somenteDigitos(item.chDFe);
        for (int j = 0; j < FConhecimentos.Count(); ++j) {
            Conhecimento& doc = FConhecimentos.Items(j);
            if (doc.NumID() != chave) continue;
            // The generic receipt item is copied into the CT-e's own protocol type so that batch
            // and synchronous answers share AnexarProtocolo. With false for sincrono, its last two
            // arguments are not used.
            TProcCTe prot;
            prot.Id = item.Id;
            prot.tpAmb = item.tpAmb;
            prot.verAplic = item.verAplic;
            prot.chCTe = item.chDFe;
            prot.dhRecbto = item.dhRecbto;
            prot.nProt = item.nProt;
            prot.digVal = item.digVal;
            prot.cStat = item.cStat;
            prot.xMotivo = item.xMotivo;
            AnexarProtocolo(doc, prot, item.XMLprotDFe, false, item.tpAmb, item.verAplic);
            break;
        }
    }
    bool algum = false;
    QString naoConfirmados;
    // All loaded documents are examined, including those the answer did not mention. With two of
    // three confirmed the result is true and FPMsg still lists the third, as
    // number->status-reason, for example "12->204-" and its message.
    for (int j = 0; j < FConhecimentos.Count(); ++j) {
        Conhecimento& doc = FConhecimentos.Items(j);
        if (doc.Confirmado()) {
            algum = true;
            continue;
        }
        naoConfirmados += QString::number(doc.CTe().ide.nCT) + QStringLiteral("->") + QString::number(doc.cStat())
            + u'-' + doc.Msg() + QStringLiteral("\r\n");
    }
    if (!naoConfirmados.isEmpty()) FPMsg = QStringLiteral("Conhecimento(s) não confirmados:\r\n") + naoConfirmados;
    if (r.ProtDFe.Count() > 0) {
        ChaveCTe = r.ProtDFe[0].chDFe;
        Protocolo = r.ProtDFe[0].nProt;
        // The batch's 104 gives way to the first document's status, so when nothing was confirmed
        // Envia raises with the reason of a document and not with "processed".
        cStat = r.ProtDFe[0].cStat;
    }
    return algum;
}

QString TCTeRetRecepcao::GerarMsgLog()
{
    return MsgLogRecibo(*FCTeRetorno, CUFtoUF(FCTeRetorno->cUF));
}

QString TCTeRetRecepcao::GerarPrefixoArquivo()
{
    return Recibo();
}

// ---- TWebServices ------------------------------------------------------------------------------

TWebServices::TWebServices(TVORaCTe& AOwner)
    : VORaCTe(AOwner)
    , Enviar(AOwner, AOwner.Conhecimentos())
    , Retorno(AOwner, AOwner.Conhecimentos())
    , Consulta(AOwner, AOwner.Conhecimentos())
    , Inutilizacao(AOwner)
    , EnvEvento(AOwner, AOwner.EventoCTe())
{
}

TWebServices::~TWebServices() = default;

void TWebServices::Recusar(int cStat, const QString& Msg)
{
    // The log handler hears of it but cannot make it a success.
    bool tratado = false;
    VORaCTe.FazerLog(QStringLiteral("ERRO: ") + Msg, tratado);
    // ExcecaoDoRetorno picks the exception by cStat and hands it over as a pointer; rethrowing it
    // this way keeps its concrete type for the caller's catch.
    std::rethrow_exception(ExcecaoDoRetorno(cStat, Msg));
}

bool TWebServices::Envia(const QString& ALote, bool ASincrono)
{
    // Both services are cleared before anything is set: clearing Retorno also removes the
    // protocols its last answer left on the documents.
    Enviar.Clear();
    Retorno.Clear();
    Enviar.setLote(ALote);
    Enviar.Sincrono = ASincrono;
    if (!Enviar.Executar()) Recusar(Enviar.cStat, Enviar.Msg());
    const TCTeRecepcao::Tipo tipo = Enviar.TipoEnvio();
    // A synchronous answer already carries the protocols; a GTV-e answer carries no receipt.
    if (tipo == TCTeRecepcao::Tipo::OS || tipo == TCTeRecepcao::Tipo::GTVe) return true;
    // TratarResposta stores no receipt for a synchronous CT-e, so that sending ends here; only a
    // batch goes on to polling.
    if (ASincrono && (Enviar.Recibo().isEmpty() || Enviar.cStat != 103)) return true;
    Retorno.setRecibo(Enviar.Recibo());
    // False means that no document was confirmed or that the batch reached no final answer. A
    // partly confirmed batch returns true, with the remaining documents listed in Retorno.Msg().
    if (!Retorno.Executar()) Recusar(Retorno.cStat, Retorno.Msg());
    return true;
}

bool TWebServices::Envia(qint64 ALote, bool ASincrono)
{
    return Envia(QString::number(ALote), ASincrono);
}

// The service is still chosen by TipoEnvio, so the configured model must be moCTeOS for the CT-e
// OS service to be called. No receipt is polled, because the answer already carries the protocol.
bool TWebServices::EnviaOS(const QString& ALote)
{
    Enviar.Clear();
    Retorno.Clear();
    Enviar.setLote(ALote);
    if (!Enviar.Executar()) Recusar(Enviar.cStat, Enviar.Msg());
    return true;
}

bool TWebServices::EnviaOS(qint64 ALote)
{
    return EnviaOS(QString::number(ALote));
}

} // namespace quorel::cte
