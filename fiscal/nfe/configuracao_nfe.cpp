#include "fiscal/nfe/configuracao_nfe.h"

#include "fiscal/core/componente.h"

#include <QDir>

namespace quorel {

// ---- General ---------------------------------------------------------------------------------

void TGeralConfNFe::setModeloDF(TpcnModeloDF valor)
{
    FModeloDF = valor;
    FModeloDFCodigo = ModeloDFToStr(valor).toInt();
}

void TGeralConfNFe::setIdCSC(const QString& valor)
{
    if (valor == FIdCSC) return;
    bool ok = false;
    const int n = valor.trimmed().toInt(&ok);
    FIdCSC = QStringLiteral("%1").arg(ok ? n : 0, 6, 10, QLatin1Char('0'));
}

void TGeralConfNFe::setCSC(const QString& valor)
{
    if (valor == FCSC) return;
    FCSC = valor.trimmed();
}

void TGeralConfNFe::Assign(const TGeralConf& DeGeralConf)
{
    TGeralConf::Assign(DeGeralConf);
    const auto* de = dynamic_cast<const TGeralConfNFe*>(&DeGeralConf);
    if (!de) return;
    setModeloDF(de->ModeloDF());
    VersaoDF = de->VersaoDF;
    AtualizarXMLCancelado = de->AtualizarXMLCancelado;
    setIdCSC(de->IdCSC());
    setCSC(de->CSC());
    VersaoQRCode = de->VersaoQRCode;
    CamposFatObrigatorios = de->CamposFatObrigatorios;
    ForcarGerarTagRejeicao938 = de->ForcarGerarTagRejeicao938;
    ForcarGerarTagRejeicao906 = de->ForcarGerarTagRejeicao906;
}

void TGeralConfNFe::GravarIni(TMemIniFile& AIni) const
{
    TGeralConf::GravarIni(AIni);
    const QString& s = fpConfiguracoes.SessaoIni;
    AIni.WriteString(s, QStringLiteral("IdCSC"), FIdCSC);
    AIni.WriteString(s, QStringLiteral("CSC"), FCSC);
    AIni.WriteInteger(s, QStringLiteral("ModeloDF"), static_cast<int>(FModeloDF));
    AIni.WriteInteger(s, QStringLiteral("VersaoDF"), static_cast<int>(VersaoDF));
    AIni.WriteBool(s, QStringLiteral("AtualizarXMLCancelado"), AtualizarXMLCancelado);
    AIni.WriteInteger(s, QStringLiteral("VersaoQRCode"), static_cast<int>(VersaoQRCode));
    AIni.WriteBool(s, QStringLiteral("CamposFatObrigatorios"), CamposFatObrigatorios);
    AIni.WriteInteger(s, QStringLiteral("TagNT2018005"), static_cast<int>(ForcarGerarTagRejeicao938));
    AIni.WriteInteger(s, QStringLiteral("ForcarGerarTagRejeicao906"), static_cast<int>(ForcarGerarTagRejeicao906));
}

void TGeralConfNFe::LerIni(const TMemIniFile& AIni)
{
    TGeralConf::LerIni(AIni);
    const QString& s = fpConfiguracoes.SessaoIni;
    setIdCSC(AIni.ReadString(s, QStringLiteral("IdCSC"), FIdCSC));
    setCSC(AIni.ReadString(s, QStringLiteral("CSC"), FCSC));
    setModeloDF(static_cast<TpcnModeloDF>(AIni.ReadInteger(s, QStringLiteral("ModeloDF"), static_cast<int>(FModeloDF))));
    VersaoDF = static_cast<TpcnVersaoDF>(AIni.ReadInteger(s, QStringLiteral("VersaoDF"), static_cast<int>(VersaoDF)));
    AtualizarXMLCancelado = AIni.ReadBool(s, QStringLiteral("AtualizarXMLCancelado"), AtualizarXMLCancelado);
    VersaoQRCode = static_cast<TpcnVersaoQrCode>(AIni.ReadInteger(s, QStringLiteral("VersaoQRCode"), static_cast<int>(VersaoQRCode)));
    CamposFatObrigatorios = AIni.ReadBool(s, QStringLiteral("CamposFatObrigatorios"), CamposFatObrigatorios);
    ForcarGerarTagRejeicao938 = static_cast<TForcarGeracaoTag>(
        AIni.ReadInteger(s, QStringLiteral("TagNT2018005"), static_cast<int>(ForcarGerarTagRejeicao938)));
    ForcarGerarTagRejeicao906 = static_cast<TForcarGeracaoTag>(
        AIni.ReadInteger(s, QStringLiteral("ForcarGerarTagRejeicao906"), static_cast<int>(ForcarGerarTagRejeicao906)));
}

// ---- Files -----------------------------------------------------------------------------------

void TArquivosConfNFe::Assign(const TArquivosConf& DeArquivosConf)
{
    TArquivosConf::Assign(DeArquivosConf);
    const auto* de = dynamic_cast<const TArquivosConfNFe*>(&DeArquivosConf);
    if (!de) return;
    EmissaoPathNFe = de->EmissaoPathNFe;
    SalvarEvento = de->SalvarEvento;
    SalvarApenasNFeProcessadas = de->SalvarApenasNFeProcessadas;
    NormatizarMunicipios = de->NormatizarMunicipios;
    PathNFe = de->PathNFe;
    PathInu = de->PathInu;
    PathEvento = de->PathEvento;
    PathArquivoMunicipios = de->PathArquivoMunicipios;
}

void TArquivosConfNFe::GravarIni(TMemIniFile& AIni) const
{
    TArquivosConf::GravarIni(AIni);
    const QString& s = fpConfiguracoes.SessaoIni;
    AIni.WriteBool(s, QStringLiteral("SalvarEvento"), SalvarEvento);
    AIni.WriteBool(s, QStringLiteral("SalvarApenasNFeProcessadas"), SalvarApenasNFeProcessadas);
    AIni.WriteBool(s, QStringLiteral("EmissaoPathNFe"), EmissaoPathNFe);
    AIni.WriteBool(s, QStringLiteral("NormatizarMunicipios"), NormatizarMunicipios);
    AIni.WriteString(s, QStringLiteral("PathNFe"), PathNFe);
    AIni.WriteString(s, QStringLiteral("PathInu"), PathInu);
    AIni.WriteString(s, QStringLiteral("PathEvento"), PathEvento);
    AIni.WriteString(s, QStringLiteral("PathArquivoMunicipios"), PathArquivoMunicipios);
}

void TArquivosConfNFe::LerIni(const TMemIniFile& AIni)
{
    TArquivosConf::LerIni(AIni);
    const QString& s = fpConfiguracoes.SessaoIni;
    SalvarEvento = AIni.ReadBool(s, QStringLiteral("SalvarEvento"), SalvarEvento);
    SalvarApenasNFeProcessadas = AIni.ReadBool(s, QStringLiteral("SalvarApenasNFeProcessadas"), SalvarApenasNFeProcessadas);
    EmissaoPathNFe = AIni.ReadBool(s, QStringLiteral("EmissaoPathNFe"), EmissaoPathNFe);
    NormatizarMunicipios = AIni.ReadBool(s, QStringLiteral("NormatizarMunicipios"), NormatizarMunicipios);
    PathNFe = AIni.ReadString(s, QStringLiteral("PathNFe"), PathNFe);
    PathInu = AIni.ReadString(s, QStringLiteral("PathInu"), PathInu);
    PathEvento = AIni.ReadString(s, QStringLiteral("PathEvento"), PathEvento);
    PathArquivoMunicipios = AIni.ReadString(s, QStringLiteral("PathArquivoMunicipios"), PathArquivoMunicipios);
}

QString TArquivosConfNFe::GetPathNFe(const QDateTime& Data, const QString& CNPJ, const QString& IE, int Modelo)
{
    QString modelo;
    switch (Modelo) {
    case 0:
        modelo = fpConfiguracoes.Owner() ? fpConfiguracoes.Owner()->GetNomeModeloDFe() : QStringLiteral("NFe");
        break;
    case 55: modelo = QStringLiteral("NFe"); break;
    case 65: modelo = QStringLiteral("NFCe"); break;
    default: break;
    }
    return GetPath(PathNFe, modelo, CNPJ, IE, Data, modelo);
}

QString TArquivosConfNFe::GetPathInu(const QString& CNPJ, const QString& IE)
{
    return GetPath(PathInu, QStringLiteral("Inu"), CNPJ, IE);
}

QString TArquivosConfNFe::GetPathEvento(TpcnTpEvento tipoEvento, const QString& CNPJ, const QString& IE,
                                        const QDateTime& Data)
{
    return PastaEvento(PathEvento, tipoEvento, CNPJ, IE, Data);
}

// ---- The tree --------------------------------------------------------------------------------

TConfiguracoesNFe::TConfiguracoesNFe(RAVOrIVi* AOwner) : TConfiguracoes(AOwner, Adiar{})
{
    CriarGrupos();
    SessaoIni = QStringLiteral("NFe");
    WebServices().ResourceName = QStringLiteral("VORaNFeServicos");
}

std::unique_ptr<TGeralConf> TConfiguracoesNFe::CreateGeralConf()
{
    return std::make_unique<TGeralConfNFe>(*this);
}

std::unique_ptr<TArquivosConf> TConfiguracoesNFe::CreateArquivosConf()
{
    return std::make_unique<TArquivosConfNFe>(*this);
}

} // namespace quorel
