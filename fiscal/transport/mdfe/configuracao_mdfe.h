#pragma once
// The MDF-e form of the fiscal settings tree (INI section "MDFe", service table
// "VORaMDFeServicos"): the layout version, and the folders of manifests and events.
#include "fiscal/core/configuracao.h"
#include "fiscal/core/configuracao_campos.h"
#include "fiscal/transport/mdfe/conversao.h"

namespace quorel::mdfe {

class TGeralConfMDFe : public GrupoDaFamilia<TGeralConfMDFe, TGeralConf> {
public:
    using GrupoDaFamilia::GrupoDaFamilia;
    // The family's settings (configuracao_campos.h).
    static std::span<const CampoConf<TGeralConfMDFe>> CamposProprios();

    TVersaoMDFe VersaoDF = TVersaoMDFe::ve300;
};

class TArquivosConfMDFe : public GrupoDaFamilia<TArquivosConfMDFe, TArquivosConf> {
public:
    using GrupoDaFamilia::GrupoDaFamilia;
    // The family's settings (configuracao_campos.h).
    static std::span<const CampoConf<TArquivosConfMDFe>> CamposProprios();

    QString GetPathMDFe(const QDateTime& Data = {}, const QString& CNPJ = {}, const QString& IE = {});
    QString GetPathEvento(TpcnTpEvento tipoEvento, const QString& CNPJ = {}, const QString& IE = {},
                          const QDateTime& Data = {});

    bool EmissaoPathMDFe = false;
    bool SalvarApenasMDFeProcessados = false;
    bool NormatizarMunicipios = false;
    QString PathMDFe;
    QString PathEvento;
    QString PathArquivoMunicipios;
};

class TConfiguracoesMDFe : public TConfiguracoes {
public:
    explicit TConfiguracoesMDFe(RAVOrIVi* AOwner = nullptr);

    TGeralConfMDFe& Geral() const { return static_cast<TGeralConfMDFe&>(TConfiguracoes::Geral()); }
    TArquivosConfMDFe& Arquivos() const { return static_cast<TArquivosConfMDFe&>(TConfiguracoes::Arquivos()); }

protected:
    std::unique_ptr<TGeralConf> CreateGeralConf() override;
    std::unique_ptr<TArquivosConf> CreateArquivosConf() override;
};

} // namespace quorel::mdfe
