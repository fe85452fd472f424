#include "fiscal/transport/mdfe/configuracao_mdfe.h"

#include "fiscal/core/componente.h"

namespace quorel::mdfe {

void TGeralConfMDFe::Assign(const TGeralConf& DeGeralConf)
{
    TGeralConf::Assign(DeGeralConf);
    if (const auto* de = dynamic_cast<const TGeralConfMDFe*>(&DeGeralConf))
        VersaoDF = de->VersaoDF;
}

void TGeralConfMDFe::GravarIni(TMemIniFile& AIni) const
{
    TGeralConf::GravarIni(AIni);
    AIni.WriteInteger(fpConfiguracoes.SessaoIni, QStringLiteral("VersaoDF"), static_cast<int>(VersaoDF));
}

void TGeralConfMDFe::LerIni(const TMemIniFile& AIni)
{
    TGeralConf::LerIni(AIni);
    const int lido = AIni.ReadInteger(fpConfiguracoes.SessaoIni, QStringLiteral("VersaoDF"), static_cast<int>(VersaoDF));
    // An ordinal outside the enumeration (a hand-edited INI) keeps the current value.
    if (lido >= 0 && lido <= static_cast<int>(TVersaoMDFe::ve300))
        VersaoDF = static_cast<TVersaoMDFe>(lido);
}

void TArquivosConfMDFe::Assign(const TArquivosConf& DeArquivosConf)
{
    TArquivosConf::Assign(DeArquivosConf);
    const auto* de = dynamic_cast<const TArquivosConfMDFe*>(&DeArquivosConf);
    if (!de) return;
    EmissaoPathMDFe = de->EmissaoPathMDFe;
    SalvarApenasMDFeProcessados = de->SalvarApenasMDFeProcessados;
    NormatizarMunicipios = de->NormatizarMunicipios;
    PathMDFe = de->PathMDFe;
    PathEvento = de->PathEvento;
    PathArquivoMunicipios = de->PathArquivoMunicipios;
}

void TArquivosConfMDFe::GravarIni(TMemIniFile& AIni) const
{
    TArquivosConf::GravarIni(AIni);
    const QString& s = fpConfiguracoes.SessaoIni;
    AIni.WriteBool(s, QStringLiteral("SalvarApenasMDFeProcessados"), SalvarApenasMDFeProcessados);
    AIni.WriteBool(s, QStringLiteral("EmissaoPathMDFe"), EmissaoPathMDFe);
    AIni.WriteBool(s, QStringLiteral("NormatizarMunicipios"), NormatizarMunicipios);
    AIni.WriteString(s, QStringLiteral("PathMDFe"), PathMDFe);
    AIni.WriteString(s, QStringLiteral("PathEvento"), PathEvento);
    AIni.WriteString(s, QStringLiteral("PathArquivoMunicipios"), PathArquivoMunicipios);
}

void TArquivosConfMDFe::LerIni(const TMemIniFile& AIni)
{
    TArquivosConf::LerIni(AIni);
    const QString& s = fpConfiguracoes.SessaoIni;
    SalvarApenasMDFeProcessados = AIni.ReadBool(s, QStringLiteral("SalvarApenasMDFeProcessados"), SalvarApenasMDFeProcessados);
    EmissaoPathMDFe = AIni.ReadBool(s, QStringLiteral("EmissaoPathMDFe"), EmissaoPathMDFe);
    NormatizarMunicipios = AIni.ReadBool(s, QStringLiteral("NormatizarMunicipios"), NormatizarMunicipios);
    PathMDFe = AIni.ReadString(s, QStringLiteral("PathMDFe"), PathMDFe);
    PathEvento = AIni.ReadString(s, QStringLiteral("PathEvento"), PathEvento);
    PathArquivoMunicipios = AIni.ReadString(s, QStringLiteral("PathArquivoMunicipios"), PathArquivoMunicipios);
}

QString TArquivosConfMDFe::GetPathMDFe(const QDateTime& Data, const QString& CNPJ, const QString& IE)
{
    return GetPath(PathMDFe, QStringLiteral("MDFe"), CNPJ, IE, Data, QStringLiteral("MDFe"));
}

QString TArquivosConfMDFe::GetPathEvento(TpcnTpEvento tipoEvento, const QString& CNPJ, const QString& IE,
                                         const QDateTime& Data)
{
    return PastaEvento(PathEvento, tipoEvento, CNPJ, IE, Data);
}

TConfiguracoesMDFe::TConfiguracoesMDFe(RAVOrIVi* AOwner) : TConfiguracoes(AOwner, Adiar{})
{
    CriarGrupos();
    SessaoIni = QStringLiteral("MDFe");
    WebServices().ResourceName = QStringLiteral("VORaMDFeServicos");
}

std::unique_ptr<TGeralConf> TConfiguracoesMDFe::CreateGeralConf()
{
    return std::make_unique<TGeralConfMDFe>(*this);
}

std::unique_ptr<TArquivosConf> TConfiguracoesMDFe::CreateArquivosConf()
{
    return std::make_unique<TArquivosConfMDFe>(*this);
}

} // namespace quorel::mdfe
