#pragma once
// The NF-e form of the fiscal settings tree: the document model (NF-e 55 or NFC-e 65), the layout
// version, the NFC-e security code (CSC) and its identifier, the QR-code version, the switches the
// NF-e writer reads, and the folders of documents, events and number voidings.
#include "fiscal/core/configuracao.h"
#include "fiscal/core/configuracao_campos.h"
#include "fiscal/nfe/document/tabelas_nfe.h"

namespace quorel {

class TGeralConfNFe : public GrupoDaFamilia<TGeralConfNFe, TGeralConf> {
public:
    using GrupoDaFamilia::GrupoDaFamilia;
    // The family's settings (configuracao_campos.h).
    static std::span<const CampoConf<TGeralConfNFe>> CamposProprios();

    TpcnModeloDF ModeloDF() const { return FModeloDF; }
    void setModeloDF(TpcnModeloDF valor);
    int ModeloDFCodigo() const { return FModeloDFCodigo; }
    TpcnVersaoDF VersaoDF = TpcnVersaoDF::ve400;
    bool AtualizarXMLCancelado = false;
    const QString& IdCSC() const { return FIdCSC; }
    // Read as an integer (not one: 0) and kept as six digits ("1" is "000001").
    void setIdCSC(const QString& valor);
    const QString& CSC() const { return FCSC; }
    void setCSC(const QString& valor);
    TpcnVersaoQrCode VersaoQRCode = TpcnVersaoQrCode::veqr200;
    bool CamposFatObrigatorios = true;
    TForcarGeracaoTag ForcarGerarTagRejeicao938 = TForcarGeracaoTag::fgtNunca;
    TForcarGeracaoTag ForcarGerarTagRejeicao906 = TForcarGeracaoTag::fgtNunca;

private:
    TpcnModeloDF FModeloDF = TpcnModeloDF::moNFe;
    int FModeloDFCodigo = 55;
    QString FIdCSC;
    QString FCSC;
};

class TArquivosConfNFe : public GrupoDaFamilia<TArquivosConfNFe, TArquivosConf> {
public:
    using GrupoDaFamilia::GrupoDaFamilia;
    // The family's settings (configuracao_campos.h).
    static std::span<const CampoConf<TArquivosConfNFe>> CamposProprios();

    // Folder of an NF-e (Modelo 55) or NFC-e (65) file; Modelo 0 takes the component's model.
    QString GetPathNFe(const QDateTime& Data = {}, const QString& CNPJ = {}, const QString& IE = {}, int Modelo = 0);
    QString GetPathInu(const QString& CNPJ = {}, const QString& IE = {});
    QString GetPathEvento(TpcnTpEvento tipoEvento, const QString& CNPJ = {}, const QString& IE = {},
                          const QDateTime& Data = {});

    bool EmissaoPathNFe = false;
    bool SalvarEvento = false;
    bool SalvarApenasNFeProcessadas = false;
    bool NormatizarMunicipios = false;
    QString PathNFe;
    QString PathInu;
    QString PathEvento;
    QString PathArquivoMunicipios;
};

class TConfiguracoesNFe : public TConfiguracoes {
public:
    explicit TConfiguracoesNFe(RAVOrIVi* AOwner = nullptr);

    TGeralConfNFe& Geral() const { return static_cast<TGeralConfNFe&>(TConfiguracoes::Geral()); }
    TArquivosConfNFe& Arquivos() const { return static_cast<TArquivosConfNFe&>(TConfiguracoes::Arquivos()); }

protected:
    std::unique_ptr<TGeralConf> CreateGeralConf() override;
    std::unique_ptr<TArquivosConf> CreateArquivosConf() override;
};

} // namespace quorel
