#pragma once
// The CT-e form of the fiscal settings tree (INI section "CTe", service table "VORaCTeServicos"):
// the document model (CT-e 57, CT-e OS 67 or GTV-e 64) and the layout version, and the folders
// of documents, events and number voidings.
#include "fiscal/core/configuracao.h"
#include "fiscal/core/configuracao_campos.h"
#include "fiscal/transport/cte/conversao.h"

namespace quorel::cte {

class TGeralConfCTe : public GrupoDaFamilia<TGeralConfCTe, TGeralConf> {
public:
    using GrupoDaFamilia::GrupoDaFamilia;
    // The family's settings (configuracao_campos.h).
    static std::span<const CampoConf<TGeralConfCTe>> CamposProprios();

    TModeloCTe ModeloDF() const { return FModeloDF; }
    // Also sets ModeloDFCodigo.
    void SetModeloDF(TModeloCTe valor);
    int ModeloDFCodigo() const { return FModeloDFCodigo; }
    TVersaoCTe VersaoDF() const { return FVersaoDF; }
    void SetVersaoDF(TVersaoCTe valor) { FVersaoDF = valor; }

private:
    TModeloCTe FModeloDF = TModeloCTe::moCTe;
    int FModeloDFCodigo = 57;
    TVersaoCTe FVersaoDF = TVersaoCTe::ve300;
};

class TArquivosConfCTe : public GrupoDaFamilia<TArquivosConfCTe, TArquivosConf> {
public:
    using GrupoDaFamilia::GrupoDaFamilia;
    // The family's settings (configuracao_campos.h).
    static std::span<const CampoConf<TArquivosConfCTe>> CamposProprios();

    // Folder of a document's files; Modelo 0 takes the component's model (57 "CTe", 64 "GTVe",
    // 67 "CTeOS", any other no literal).
    QString GetPathCTe(const QDateTime& Data = {}, const QString& CNPJ = {}, const QString& IE = {}, int Modelo = 0);
    // Voidings are filed by today's date whatever Data says.
    QString GetPathInu(const QDateTime& Data = {}, const QString& CNPJ = {}, const QString& IE = {});
    QString GetPathEvento(TpcnTpEvento tipoEvento, const QString& CNPJ = {}, const QString& IE = {},
                          const QDateTime& Data = {});

    bool EmissaoPathCTe = false;
    bool SalvarApenasCTeProcessados = false;
    bool NormatizarMunicipios = false;
    QString PathCTe;
    QString PathInu;
    QString PathEvento;
    QString PathArquivoMunicipios;
};

class TConfiguracoesCTe : public TConfiguracoes {
public:
    explicit TConfiguracoesCTe(RAVOrIVi* AOwner = nullptr);

    TGeralConfCTe& Geral() const { return static_cast<TGeralConfCTe&>(TConfiguracoes::Geral()); }
    TArquivosConfCTe& Arquivos() const { return static_cast<TArquivosConfCTe&>(TConfiguracoes::Arquivos()); }

protected:
    std::unique_ptr<TGeralConf> CreateGeralConf() override;
    std::unique_ptr<TArquivosConf> CreateArquivosConf() override;
};

} // namespace quorel::cte
