// Number-range voiding: the signed request, the answer and the voiding record ProcInutNFe.
#include "fiscal/nfe/webservices/webservices_nfe.h"
#include "fiscal/nfe/webservices/ws_comum.h"

#include "fiscal/core/tables/estados.h"
#include "fiscal/core/fiscalutil.h"
#include "fiscal/nfe/componente_nfe.h"
#include "fiscal/nfe/document/nfew_comum.h"

namespace quorel {

using namespace ws_detalhe;

TNFeInutilizacao::TNFeInutilizacao(TVORaNFe& AOwner)
    : TNFeWebService(AOwner)
{
    Clear();
}

// Puts the answer fields back to empty and sets the status, layout and file labels of this
// service. The base Clear runs first so that the values assigned here are the ones that remain.
// The CNPJ, year, model, series, number range and justification are not reset in this body;
// Inutiliza overwrites them before each run.
void TNFeInutilizacao::Clear()
{
    TNFeWebService::Clear();
    FPStatus = TStatusVORaNFe::stNFeInutilizacao;
    FPLayout = TLayOut::LayNfeInutilizacao;
    FPArqEnv = QStringLiteral("ped-inu");
    FPArqResp = QStringLiteral("inu");
    verAplic.clear();
    cStat = 0;
    xMotivo.clear();
    versao.clear();
    dhRecbto = QDateTime();
    Protocolo.clear();
    XML_ProcInutNFe.clear();
    // Until an answer arrives, environment and state are the configured ones; TratarResposta then
    // replaces both with what the authority returned.
    TpAmb = FPConfiguracoesNFe.WebServices().Ambiente;
    cUF = FPConfiguracoesNFe.WebServices().UFCodigo();
}

void TNFeInutilizacao::setJustificativa(const QString& valor)
{
    // Length is measured after trimming, so padding cannot reach the minimum: ten letters between
    // six spaces still count as 10, below 15.
    const QString texto = valor.trimmed();
    if (texto.isEmpty())
        GerarException(QStringLiteral("Informar uma Justificativa para Inutilização de numeração da Nota Fiscal Eletronica"));
    else if (texto.size() < 15)
        GerarException(QStringLiteral("A Justificativa para Inutilização de numeração da Nota Fiscal Eletronica deve ter "
                                      "no minimo 15 caracteres"));
    FJustificativa = texto;
}

// Looks the integer Modelo up through its decimal text, so 55 is searched as "55". An unknown
// number throws instead of falling back to some default model, and both DefinirURL and
// DefinirServicoEAction depend on that.
TpcnModeloDF TNFeInutilizacao::modeloDaFaixa() const
{
    bool ok = false;
    const TpcnModeloDF m = StrToModeloDF(ok, QString::number(Modelo));
    if (!ok) throw EVORaNFeException(QStringLiteral("Modelo Inválido: ") + QString::number(Modelo));
    return m;
}

void TNFeInutilizacao::DefinirURL()
{
    const TpcnModeloDF modelo = modeloDaFaixa();
    // Always the issuer's own state: voiding has no contingency authority.
    LerServico(modelo, FPConfiguracoesNFe.WebServices().UF(), FPConfiguracoesNFe.WebServices().Ambiente,
               TLayOut::LayNfeInutilizacao, FPConfiguracoesNFe.Geral().VersaoDF);
}

void TNFeInutilizacao::DefinirServicoEAction()
{
    DefinirNomesSoap(FPConfiguracoesNFe.Geral().VersaoDF, QStringLiteral("NFeInutilizacao4"),
                     QStringLiteral("/nfeInutilizacaoNF"), QStringLiteral("NfeInutilizacao2"), EhBahia(modeloDaFaixa()),
                     QStringLiteral("NfeInutilizacao"), QStringLiteral("/NfeInutilizacao"), true);
}

void TNFeInutilizacao::DefinirDadosIntegrador()
{
    TNFeWebService::DefinirDadosIntegrador();
    DefinirMetodoIntegrador(QStringLiteral("NfeInutilizacao2Soap12"));
}

void TNFeInutilizacao::DefinirDadosMsg()
{
    // The request is built in a local object from the fields Inutiliza filled. FPVersaoServico
    // must already be set, since it becomes the version of the request and later that of the
    // ProcInutNFe record.
    TinutNFe pedido;
    AjustarOpcoes(pedido.Gerador.Opcoes);
    pedido.tpAmb = FPConfiguracoesNFe.WebServices().Ambiente;
    pedido.cUF = FPConfiguracoesNFe.WebServices().UFCodigo();
    pedido.ano = Ano;
    pedido.CNPJ = CNPJ;
    pedido.Modelo = Modelo;
    pedido.Serie = Serie;
    pedido.nNFIni = NumeroInicial;
    pedido.nNFFin = NumeroFinal;
    pedido.xJust = Justificativa();
    pedido.Versao = FPVersaoServico;
    // Broken rules do not stop the request: the authority's answer decides.
    pedido.GerarXML();
    // inutNFe is the root element and infInut the one inside it that the signature refers to.
    // Signing has to follow GerarXML, because a later change to the signed content would
    // invalidate the digest.
    AssinarXML(pedido.Gerador.ArquivoFormatoXML, QStringLiteral("inutNFe"), QStringLiteral("infInut"),
               QStringLiteral("Falha ao assinar Inutilização Nota Fiscal Eletrônica "));
    // pedido ends with this method, so its ID is kept here; GerarPrefixoArquivo builds the file
    // name from it.
    ID = pedido.ID;
}

QString TNFeInutilizacao::GerarPrefixoArquivo()
{
    return somenteDigitos(ID).trimmed();
}

QString TNFeInutilizacao::GerarPathPorCNPJ()
{
    TArquivosConfNFe& arq = FPConfiguracoesNFe.Arquivos();
    QString pasta = arq.SepararPorCNPJ ? arq.GetPathInu(CNPJ) : arq.GetPathInu();
    // An empty folder stays empty, which leaves a relative file name; adding the slash anyway
    // would point to the root directory.
    if (!pasta.isEmpty() && !pasta.endsWith(u'/')) pasta += u'/';
    return pasta;
}

bool TNFeInutilizacao::TratarResposta()
{
    // The result element has a different name depending on the service version, so all three are
    // offered.
    ExtrairRetWS({u"nfeInutilizacaoNF2Result", u"nfeInutilizacaoNFResult", u"nfeResultMsg"});
    const QString corpo = CorpoParaLeitura();
    TRetInutNFe r;
    r.Leitor.Arquivo = corpo;
    // Handled before any field is copied, so the values below are taken from a parsed retInutNFe.
    if (!r.LerXml()) RespostaNaoLida(QStringLiteral("retInutNFe"));
    versao = r.versao;
    TpAmb = r.tpAmb;
    verAplic = r.verAplic;
    cStat = r.cStat;
    xMotivo = r.xMotivo;
    FPMsg = xMotivo;
    cUF = r.cUF;
    dhRecbto = r.dhRecbto;
    Protocolo = r.nProt;

    // 563: the same range was voided before; its record is filed again, but this request did
    // not void anything.
    if (cStat == 102 || cStat == 563) {
        // The record is the request as sent followed by the answer. Both lose their own XML
        // declaration because a document may have just one, at its very start.
        XML_ProcInutNFe = CUTF8DeclaracaoXML() + QStringLiteral("<ProcInutNFe versao=\"") + FPVersaoServico
            + QStringLiteral("\" xmlns=\"") + nfew_detalhe::kNamespaceNFe + QStringLiteral("\">")
            + semDeclaracao(FPDadosMsg) + semDeclaracao(corpo) + QStringLiteral("</ProcInutNFe>");
        // The name and the record text are set even when saving is switched off; Salvar only
        // decides whether the file is written.
        NomeArquivo = GerarPathPorCNPJ() + GerarPrefixoArquivo() + QStringLiteral("-procInutNFe.xml");
        if (FPConfiguracoesNFe.Arquivos().Salvar) FPOwnerNFe.Gravar(NomeArquivo, XML_ProcInutNFe);
    }
    // With 563 the result is false although XML_ProcInutNFe is filled, so a filled record alone
    // does not mean that this request did the voiding.
    return cStat == 102;
}

QString TNFeInutilizacao::GerarMsgLog()
{
    // The seven placeholders are filled by position, so a change to the text needs the same change
    // in the order of the list.
    return formatar(QStringLiteral("Versão Layout: %s \r\nAmbiente: %s \r\nVersão Aplicativo: %s \r\nStatus Código: %s \r\n"
                                   "Status Descrição: %s \r\nUF: %s \r\nRecebimento: %s \r\n"),
                    {versao, TpAmbToStr(TpAmb), verAplic, QString::number(cStat), xMotivo, CodigoParaUF(cUF),
                     dataHoraLog(dhRecbto)});
}

void TWebServices::Inutiliza(const QString& ACNPJ, const QString& AJustificativa, int Ano, int Modelo, int Serie,
                             int NumeroInicial, int NumeroFinal)
{
    // Must stay a named variable: it then lives until the method returns or throws, while an
    // unnamed temporary would be destroyed on this same line.
    const TVORaNFe::Operacao operacao(VORaNFe);
    // Punctuation is dropped before the check, so 12.345.678/0001-95 is validated and sent as
    // 12345678000195.
    const QString cnpj = somenteDigitos(ACNPJ);
    if (!auxiliar::ValidarCNPJouCPF(cnpj))
        throw EVORaNFeException(QStringLiteral("CNPJ: ") + cnpj + QStringLiteral(", inválido."));
    Inutilizacao.CNPJ = cnpj;
    Inutilizacao.Modelo = Modelo;
    Inutilizacao.Serie = Serie;
    Inutilizacao.Ano = Ano;
    Inutilizacao.NumeroInicial = NumeroInicial;
    Inutilizacao.NumeroFinal = NumeroFinal;
    Inutilizacao.setJustificativa(AJustificativa);
    if (!Inutilizacao.Executar()) VORaNFe.GerarExcecaoRetorno(Inutilizacao.cStat, Inutilizacao.Msg());
}

} // namespace quorel
