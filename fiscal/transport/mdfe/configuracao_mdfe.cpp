#include "fiscal/transport/mdfe/configuracao_mdfe.h"

#include "fiscal/core/componente.h"
#include "fiscal/core/configuracao_campos.h"

namespace quorel::mdfe {

namespace {
const CampoConf<TGeralConfMDFe> kCamposGeralMDFe[] = {
    // An ordinal outside the enumeration (a hand-edited INI) keeps the current value.
    membroAte<&TGeralConfMDFe::VersaoDF, TVersaoMDFe::ve300>(SecaoCampo::Documento, "VersaoDF"),
};
} // namespace

void TGeralConfMDFe::Assign(const TGeralConf& DeGeralConf)
{
    TGeralConf::Assign(DeGeralConf);
    if (const auto* de = dynamic_cast<const TGeralConfMDFe*>(&DeGeralConf))
        copiarCampos<TGeralConfMDFe>(kCamposGeralMDFe, *this, *de);
}

void TGeralConfMDFe::GravarIni(TMemIniFile& AIni) const
{
    TGeralConf::GravarIni(AIni);
    gravarCampos<TGeralConfMDFe>(kCamposGeralMDFe, *this, AIni, fpConfiguracoes);
}

void TGeralConfMDFe::LerIni(const TMemIniFile& AIni)
{
    TGeralConf::LerIni(AIni);
    lerCampos<TGeralConfMDFe>(kCamposGeralMDFe, *this, AIni, fpConfiguracoes);
}

namespace {
const CampoConf<TArquivosConfMDFe> kCamposArquivosMDFe[] = {
    membro<&TArquivosConfMDFe::SalvarApenasMDFeProcessados>(SecaoCampo::Documento, "SalvarApenasMDFeProcessados"),
    membro<&TArquivosConfMDFe::EmissaoPathMDFe>(SecaoCampo::Documento, "EmissaoPathMDFe"),
    membro<&TArquivosConfMDFe::NormatizarMunicipios>(SecaoCampo::Documento, "NormatizarMunicipios"),
    membro<&TArquivosConfMDFe::PathMDFe>(SecaoCampo::Documento, "PathMDFe"),
    membro<&TArquivosConfMDFe::PathEvento>(SecaoCampo::Documento, "PathEvento"),
    membro<&TArquivosConfMDFe::PathArquivoMunicipios>(SecaoCampo::Documento, "PathArquivoMunicipios"),
};
} // namespace

void TArquivosConfMDFe::Assign(const TArquivosConf& DeArquivosConf)
{
    TArquivosConf::Assign(DeArquivosConf);
    if (const auto* de = dynamic_cast<const TArquivosConfMDFe*>(&DeArquivosConf))
        copiarCampos<TArquivosConfMDFe>(kCamposArquivosMDFe, *this, *de);
}

void TArquivosConfMDFe::GravarIni(TMemIniFile& AIni) const
{
    TArquivosConf::GravarIni(AIni);
    gravarCampos<TArquivosConfMDFe>(kCamposArquivosMDFe, *this, AIni, fpConfiguracoes);
}

void TArquivosConfMDFe::LerIni(const TMemIniFile& AIni)
{
    TArquivosConf::LerIni(AIni);
    lerCampos<TArquivosConfMDFe>(kCamposArquivosMDFe, *this, AIni, fpConfiguracoes);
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

TConfiguracoesMDFe::TConfiguracoesMDFe(RAVOrIVi* AOwner)
    : TConfiguracoes(AOwner, Adiar {})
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
