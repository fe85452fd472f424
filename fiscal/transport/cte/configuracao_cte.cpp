/*
 * Connects the CT-e settings to the shared settings tree. Two tables describe the values that
 * belong to this family, and CamposProprios hands them to the common group code. The path
 * functions combine a configured folder with the model, the issuer and the date, asking the owning
 * component for its model when none is given. The tree's constructor creates the groups first and
 * then sets the names that identify this family.
 */
#include "fiscal/transport/cte/configuracao_cte.h"

#include "fiscal/core/componente.h"

namespace quorel::cte {

// ---- General ---------------------------------------------------------------------------------

void TGeralConfCTe::SetModeloDF(TModeloCTe valor)
{
    // The enumeration and its numeric code must always agree, so both change here and nowhere
    // else.
    FModeloDF = valor;
    FModeloDFCodigo = ModeloCTeToStr(valor).toInt();
}

namespace {
// Going through SetModeloDF keeps the numeric code in step when a model is loaded. The last
// template argument is the highest accepted value, so a value appended to either enumeration has
// to be raised here too.
const CampoConf<TGeralConfCTe> kCamposGeralCTe[] = {
    // An ordinal outside the enumeration (a hand-edited INI) keeps the current value.
    acessorAte<&TGeralConfCTe::ModeloDF, &TGeralConfCTe::SetModeloDF, TModeloCTe::moGTVe>(SecaoCampo::Documento, "ModeloDF"),
    acessorAte<&TGeralConfCTe::VersaoDF, &TGeralConfCTe::SetVersaoDF, TVersaoCTe::ve400>(SecaoCampo::Documento, "VersaoDF"),
};
} // namespace

std::span<const CampoConf<TGeralConfCTe>> TGeralConfCTe::CamposProprios()
{
    return kCamposGeralCTe;
}

// ---- Files -----------------------------------------------------------------------------------

namespace {
// These values are bound straight to the public members, with no setter in between.
const CampoConf<TArquivosConfCTe> kCamposArquivosCTe[] = {
    membro<&TArquivosConfCTe::SalvarApenasCTeProcessados>(SecaoCampo::Documento, "SalvarApenasCTeProcessados"),
    membro<&TArquivosConfCTe::EmissaoPathCTe>(SecaoCampo::Documento, "EmissaoPathCTe"),
    membro<&TArquivosConfCTe::NormatizarMunicipios>(SecaoCampo::Documento, "NormatizarMunicipios"),
    membro<&TArquivosConfCTe::PathCTe>(SecaoCampo::Documento, "PathCTe"),
    membro<&TArquivosConfCTe::PathInu>(SecaoCampo::Documento, "PathInu"),
    membro<&TArquivosConfCTe::PathEvento>(SecaoCampo::Documento, "PathEvento"),
    membro<&TArquivosConfCTe::PathArquivoMunicipios>(SecaoCampo::Documento, "PathArquivoMunicipios"),
};
} // namespace

std::span<const CampoConf<TArquivosConfCTe>> TArquivosConfCTe::CamposProprios()
{
    return kCamposArquivosCTe;
}

QString TArquivosConfCTe::GetPathCTe(const QDateTime& Data, const QString& CNPJ, const QString& IE, int Modelo)
{
    QString modelo;
    switch (Modelo) {
    case 0:
        // Without an owning component the literal falls back to "CTe".
        modelo = fpConfiguracoes.Owner() ? fpConfiguracoes.Owner()->GetNomeModeloDFe() : QStringLiteral("CTe");
        break;
    case 57: modelo = QStringLiteral("CTe"); break;
    case 64: modelo = QStringLiteral("GTVe"); break;
    case 67: modelo = QStringLiteral("CTeOS"); break;
    default: break;
    }
    return GetPath(PathCTe, modelo, CNPJ, IE, Data, modelo);
}

QString TArquivosConfCTe::GetPathInu(const QDateTime&, const QString& CNPJ, const QString& IE)
{
    return GetPath(PathInu, QStringLiteral("Inu"), CNPJ, IE);
}

QString TArquivosConfCTe::GetPathEvento(TpcnTpEvento tipoEvento, const QString& CNPJ, const QString& IE,
                                        const QDateTime& Data)
{
    return PastaEvento(PathEvento, tipoEvento, CNPJ, IE, Data);
}

// ---- The tree --------------------------------------------------------------------------------

TConfiguracoesCTe::TConfiguracoesCTe(RAVOrIVi* AOwner)
    : TConfiguracoes(AOwner, Adiar {})
{
    // The base constructor is told to defer this step, because a virtual call made there would not
    // reach the Create functions below. The casts in Geral() and Arquivos() depend on the types
    // those functions build, and WebServices() is used only after this call.
    CriarGrupos();
    SessaoIni = QStringLiteral("CTe");
    WebServices().ResourceName = QStringLiteral("VORaCTeServicos");
}

std::unique_ptr<TGeralConf> TConfiguracoesCTe::CreateGeralConf()
{
    return std::make_unique<TGeralConfCTe>(*this);
}

std::unique_ptr<TArquivosConf> TConfiguracoesCTe::CreateArquivosConf()
{
    return std::make_unique<TArquivosConfCTe>(*this);
}

} // namespace quorel::cte
