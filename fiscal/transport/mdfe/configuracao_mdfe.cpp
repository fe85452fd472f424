/*
 * Ties the MDF-e settings to the shared settings tree. Two static tables pair INI keys with
 * members, and each CamposProprios returns a span over its table, which stays valid for the whole
 * run. TConfiguracoesMDFe supplies its own group types through the two Create overrides.
 */
#include "fiscal/transport/mdfe/configuracao_mdfe.h"

#include "fiscal/core/componente.h"

namespace quorel::mdfe {

namespace {
// The bound names the last enumerator, so a version added after ve300 needs the bound moved, or
// its ordinal counts as outside.
const CampoConf<TGeralConfMDFe> kCamposGeralMDFe[] = {
    // An ordinal outside the enumeration (a hand-edited INI) keeps the current value.
    membroAte<&TGeralConfMDFe::VersaoDF, TVersaoMDFe::ve300>(SecaoCampo::Documento, "VersaoDF"),
};
} // namespace

std::span<const CampoConf<TGeralConfMDFe>> TGeralConfMDFe::CamposProprios()
{
    return kCamposGeralMDFe;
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

std::span<const CampoConf<TArquivosConfMDFe>> TArquivosConfMDFe::CamposProprios()
{
    return kCamposArquivosMDFe;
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
    // The groups are created here because virtual calls made while the base is being constructed
    // do not reach this class's CreateGeralConf and CreateArquivosConf.
    CriarGrupos();
    SessaoIni = QStringLiteral("MDFe");
    WebServices().ResourceName = QStringLiteral("VORaMDFeServicos");
}

// Geral() downcasts with an unchecked static_cast, so the object made here must stay a
// TGeralConfMDFe or derive from it.
std::unique_ptr<TGeralConf> TConfiguracoesMDFe::CreateGeralConf()
{
    return std::make_unique<TGeralConfMDFe>(*this);
}

std::unique_ptr<TArquivosConf> TConfiguracoesMDFe::CreateArquivosConf()
{
    return std::make_unique<TArquivosConfMDFe>(*this);
}

} // namespace quorel::mdfe
