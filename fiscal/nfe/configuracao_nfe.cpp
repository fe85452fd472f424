/*
 * Supplies the NF-e side of the settings tree: normalising setters, the tables of configurable
 * fields, the folder rules and the creation of the NF-e groups. The constructor makes the base
 * class build its groups through the two Create overrides, and the typed Geral and Arquivos
 * accessors depend on those types. Each CamposProprios returns a static table that ties a key to a
 * member or to a getter and setter pair. The folder methods join the configured paths with model,
 * CNPJ, IE and date through the shared path helpers.
 */
#include "fiscal/nfe/configuracao_nfe.h"

#include "fiscal/core/componente.h"

#include <QDir>

namespace quorel {

// ---- General ---------------------------------------------------------------------------------

void TGeralConfNFe::setModeloDF(TpcnModeloDF valor)
{
    // The numeric code is cached beside the model, so FModeloDF must change only through this
    // setter or the two drift apart.
    FModeloDF = valor;
    FModeloDFCodigo = ModeloDFToStr(valor).toInt();
}

void TGeralConfNFe::setIdCSC(const QString& valor)
{
    // Assigning the stored value again changes nothing, so an identifier that was never set stays
    // empty when given an empty text.
    if (valor == FIdCSC) return;
    bool ok = false;
    const int n = valor.trimmed().toInt(&ok);
    // Six is a minimum width: " 12 " becomes "000012", "abc" becomes "000000", and a seven-digit
    // number keeps all its digits.
    FIdCSC = QStringLiteral("%1").arg(ok ? n : 0, 6, 10, QLatin1Char('0'));
}

void TGeralConfNFe::setCSC(const QString& valor)
{
    if (valor == FCSC) return;
    FCSC = valor.trimmed();
}

namespace {
// Entries with a setter go through it, so reading ModeloDF also updates its code. The key need not
// equal the member's name, as "TagNT2018005" shows; changing a key cuts the link to values already
// stored under it.
const CampoConf<TGeralConfNFe> kCamposGeralNFe[] = {
    acessor<&TGeralConfNFe::IdCSC, &TGeralConfNFe::setIdCSC>(SecaoCampo::Documento, "IdCSC"),
    acessor<&TGeralConfNFe::CSC, &TGeralConfNFe::setCSC>(SecaoCampo::Documento, "CSC"),
    acessor<&TGeralConfNFe::ModeloDF, &TGeralConfNFe::setModeloDF>(SecaoCampo::Documento, "ModeloDF"),
    membro<&TGeralConfNFe::VersaoDF>(SecaoCampo::Documento, "VersaoDF"),
    membro<&TGeralConfNFe::AtualizarXMLCancelado>(SecaoCampo::Documento, "AtualizarXMLCancelado"),
    membro<&TGeralConfNFe::VersaoQRCode>(SecaoCampo::Documento, "VersaoQRCode"),
    membro<&TGeralConfNFe::CamposFatObrigatorios>(SecaoCampo::Documento, "CamposFatObrigatorios"),
    membro<&TGeralConfNFe::ForcarGerarTagRejeicao938>(SecaoCampo::Documento, "TagNT2018005"),
    membro<&TGeralConfNFe::ForcarGerarTagRejeicao906>(SecaoCampo::Documento, "ForcarGerarTagRejeicao906"),
};
} // namespace

std::span<const CampoConf<TGeralConfNFe>> TGeralConfNFe::CamposProprios()
{
    return kCamposGeralNFe;
}

// ---- Files -----------------------------------------------------------------------------------

namespace {
const CampoConf<TArquivosConfNFe> kCamposArquivosNFe[] = {
    membro<&TArquivosConfNFe::SalvarEvento>(SecaoCampo::Documento, "SalvarEvento"),
    membro<&TArquivosConfNFe::SalvarApenasNFeProcessadas>(SecaoCampo::Documento, "SalvarApenasNFeProcessadas"),
    membro<&TArquivosConfNFe::EmissaoPathNFe>(SecaoCampo::Documento, "EmissaoPathNFe"),
    membro<&TArquivosConfNFe::NormatizarMunicipios>(SecaoCampo::Documento, "NormatizarMunicipios"),
    membro<&TArquivosConfNFe::PathNFe>(SecaoCampo::Documento, "PathNFe"),
    membro<&TArquivosConfNFe::PathInu>(SecaoCampo::Documento, "PathInu"),
    membro<&TArquivosConfNFe::PathEvento>(SecaoCampo::Documento, "PathEvento"),
    membro<&TArquivosConfNFe::PathArquivoMunicipios>(SecaoCampo::Documento, "PathArquivoMunicipios"),
};
} // namespace

std::span<const CampoConf<TArquivosConfNFe>> TArquivosConfNFe::CamposProprios()
{
    return kCamposArquivosNFe;
}

QString TArquivosConfNFe::GetPathNFe(const QDateTime& Data, const QString& CNPJ, const QString& IE, int Modelo)
{
    QString modelo;
    switch (Modelo) {
    case 0:
        // Model 0 asks the owning component for its model name, and settings without an owner fall
        // back to "NFe". A code other than 0, 55 or 65 leaves the name empty.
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

TConfiguracoesNFe::TConfiguracoesNFe(RAVOrIVi* AOwner)
    : TConfiguracoes(AOwner, Adiar {})
{
    // Done here and not in the base constructor, where virtual calls would not yet reach the
    // overrides below. It must also precede the use of WebServices().
    CriarGrupos();
    SessaoIni = QStringLiteral("NFe");
    WebServices().ResourceName = QStringLiteral("VORaNFeServicos");
}

std::unique_ptr<TGeralConf> TConfiguracoesNFe::CreateGeralConf()
{
    // Must stay a TGeralConfNFe, because Geral() downcasts without a check.
    return std::make_unique<TGeralConfNFe>(*this);
}

std::unique_ptr<TArquivosConf> TConfiguracoesNFe::CreateArquivosConf()
{
    return std::make_unique<TArquivosConfNFe>(*this);
}

} // namespace quorel
