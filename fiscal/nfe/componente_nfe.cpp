/*
 * Builds and tears down the NF-e/NFC-e component and answers the questions its document list asks:
 * writer options, QR code and consult addresses, schema and folders. The answers are read from the
 * settings at each call, so a changed setting takes effect without rebuilding the component. NFC-e
 * addresses pass through one table lookup, with the QR code version first adjusted to the layout
 * version.
 */
#include "fiscal/nfe/componente_nfe.h"

#include "fiscal/core/tables/estados.h"
#include "fiscal/core/fiscalutil.h"
#include "fiscal/nfe/webservices/webservices_nfe.h"

#include <QDateTime>

namespace quorel {

TCartaCorrecao::TCartaCorrecao()
    : FCCe(std::make_unique<TEventoNFe>())
{
}
TCartaCorrecao::~TCartaCorrecao() = default;

TVORaNFe::TVORaNFe()
    : RAVOrIVi(Adiar {})
    , FNotasFiscais(*this)
{
    // Called here because a virtual call made in the base constructor would not reach this class's
    // CreateConfiguracoes.
    Inicializar();
    FCartaCorrecao = std::make_unique<TCartaCorrecao>();
    FEventoNFe = std::make_unique<TEventoNFe>();
    FInutNFe = std::make_unique<TinutNFe>();
    // Created last: the services receive the whole component and refer to the notes and events it
    // holds.
    FWebServices = std::make_unique<TWebServices>(*this);
}

TVORaNFe::~TVORaNFe()
{
    // The printer is not owned and is linked in both directions, so the link is undone while the
    // component is still complete.
    SetDANFE(nullptr);
    // The services refer to the notes and the event lote: they go first.
    FWebServices.reset();
    FNotasFiscais.Clear();
    FCartaCorrecao.reset();
    FEventoNFe.reset();
    FInutNFe.reset();
}

std::unique_ptr<TConfiguracoes> TVORaNFe::CreateConfiguracoes()
{
    return std::make_unique<TConfiguracoesNFe>(this);
}

void TVORaNFe::SetStatus(TStatusVORaNFe stNewStatus)
{
    if (stNewStatus == FStatus)
        return;
    // Stored before the event fires, so a handler reads the new status, and setting the same value
    // again from inside it does not recurse.
    FStatus = stNewStatus;
    if (OnStatusChange)
        OnStatusChange(*this);
}

QString TVORaNFe::GetNomeModeloDFe()
{
    return ModeloDF() == 65 ? QStringLiteral("NFCe") : QStringLiteral("NFe");
}

QString TVORaNFe::GetNameSpaceURI()
{
    return QStringLiteral("http://www.portalfiscal.inf.br/nfe");
}

void TVORaNFe::ConfigurarEscritor(TNFeW& AEscritor) const
{
    const TGeralConfNFe& geral = Configuracoes().Geral();
    AEscritor.Gerador.Opcoes.FormatoAlerta = geral.FormatoAlerta();
    AEscritor.Gerador.Opcoes.RetirarAcentos = geral.RetirarAcentos;
    AEscritor.Gerador.Opcoes.RetirarEspacos = geral.RetirarEspacos;
    AEscritor.Gerador.Opcoes.IdentarXML = geral.IdentarXML;
    AEscritor.Opcoes.NormatizarMunicipios = Configuracoes().Arquivos().NormatizarMunicipios;
    AEscritor.Opcoes.PathArquivoMunicipios = Configuracoes().Arquivos().PathArquivoMunicipios;
    AEscritor.Opcoes.CamposFatObrigatorios = geral.CamposFatObrigatorios;
    AEscritor.Opcoes.ForcarGerarTagRejeicao938 = geral.ForcarGerarTagRejeicao938;
    AEscritor.Opcoes.ForcarGerarTagRejeicao906 = geral.ForcarGerarTagRejeicao906;
    AEscritor.Opcoes.GerarTXTSimultaneamente = false;
    // The time zone goes to the object TimeZoneConf() returns, not into AEscritor, so this call
    // has an effect beyond the writer it fills.
    TimeZoneConf().Assign(Configuracoes().WebServices().TimeZoneConf);
    AEscritor.IdCSRT = Configuracoes().RespTec().IdCSRT;
    AEscritor.CSRT = Configuracoes().RespTec().CSRT;
}

QString TVORaNFe::urlDeParams(int CUF, TpcnTipoAmbiente TipoAmbiente, const QString& chave,
                              TpcnVersaoQrCode AVersaoQR)
{
    // The section is fixed to NFCe whatever model is configured, since QR code and consult
    // addresses belong to the NFC-e.
    return LerURLDeParams(QStringLiteral("NFCe"), CUFtoUF(CUF), TipoAmbiente, chave, VersaoQrCodeToDbl(AVersaoQR));
}

QString TVORaNFe::URLQRCode(int CUF, TpcnTipoAmbiente TipoAmbiente, TpcnVersaoQrCode AVersaoQR)
{
    return urlDeParams(CUF, TipoAmbiente, QStringLiteral("URL-QRCode"), AVersaoQR);
}

QString TVORaNFe::URLConsultaNFCe(int CUF, TpcnTipoAmbiente TipoAmbiente, TpcnVersaoQrCode AVersaoQR)
{
    return urlDeParams(CUF, TipoAmbiente, QStringLiteral("URL-ConsultaNFCe"), AVersaoQR);
}

QString TVORaNFe::GetURLConsultaNFCe(int CUF, TpcnTipoAmbiente TipoAmbiente, double Versao)
{
    bool ok = false;
    const TpcnVersaoDF versaoDF = DblToVersaoDF(ok, Versao);
    return URLConsultaNFCe(CUF, TipoAmbiente, AjustarVersaoQRCode(VersaoQRCode(), versaoDF));
}

QString TVORaNFe::GetURLQRCode(int CUF, TpcnTipoAmbiente TipoAmbiente, const QString& AChaveNFe,
                               const QString& Destinatario, const QDateTime& DataHoraEmissao, Currency ValorTotalNF,
                               Currency ValorTotalICMS, const QString& DigestValue, double Versao)
{
    bool ok = false;
    // One adjusted version both selects the address and shapes the code; using the configured
    // version for either could pair an address with a QR code of another version.
    const TpcnVersaoQrCode versaoQR = AjustarVersaoQRCode(VersaoQRCode(), DblToVersaoDF(ok, Versao));
    return MontarQRCodeNFCe(URLQRCode(CUF, TipoAmbiente, versaoQR), versaoQR, CUF, TipoAmbiente, AChaveNFe,
                            Destinatario, DataHoraEmissao, ValorTotalNF, ValorTotalICMS, DigestValue, TokenCSC());
}

QString TVORaNFe::ArquivoSchemaNFe(double AVersao, int, int)
{
    double versao = AVersao;
    // Model and state are ignored: NF-e and NFC-e share the "nfe" schema of a given version.
    return AchaArquivoSchema(QStringLiteral("nfe"), versao);
}

QString TVORaNFe::PastaNFe(const TNFe& ANFe)
{
    // A note issued on 31 January and saved on 1 February is filed by the January date when
    // EmissaoPathNFe is set, otherwise by the February one.
    const QDateTime data = Configuracoes().Arquivos().EmissaoPathNFe ? ANFe.Ide.dEmi : QDateTime::currentDateTime();
    return Configuracoes().Arquivos().GetPathNFe(data, ANFe.Emit.CNPJCPF, ANFe.Emit.IE, ANFe.Ide.modelo);
}

bool TVORaNFe::SalvarAoAssinar() const
{
    // Saving at signing needs Salvar on and SalvarApenasNFeProcessadas off; with the latter on, a
    // note merely signed leaves no file at this step.
    return Configuracoes().Arquivos().Salvar && !Configuracoes().Arquivos().SalvarApenasNFeProcessadas;
}

} // namespace quorel
