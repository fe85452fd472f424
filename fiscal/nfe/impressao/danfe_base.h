#pragma once
// RAVOrIViDANFeReport: the base of every NF-e and NFC-e printout. It links to the NF-e component
// (both sides hold the link), declares the print operations each layout overrides (those a
// layout does not support say so: "<operation> não implementado em: <class>") and carries the
// text routines (Manter...) with which the layouts turn fields of the note into printed text.
//
// Receipt layouts build tag text only (the printer of devices/ turns it into its model's bytes);
// A4 layouts draw bands through fiscal/impressao/folha.h into pages of the report layer, so the
// preview, the printer and the PDF get the same pages. Where the layouts leave the letter of the
// published layouts on purpose: bar codes keep their quiet zones inside their frames so readers
// find them, and an empty NomeDocumento clears the name (or every PDF would overwrite one file).
#include "base/currency.h"
#include "fiscal/impressao/relatorio_dfe.h"
#include "fiscal/nfe/danfe.h"
#include "fiscal/nfe/document/nfe.h"

namespace quorel {

class TVORaNFe;

enum class TpcnTributos : std::uint8_t {
    trbNenhum,
    trbNormal,
    trbSeparadamente
};
enum class TinfAdcProd : std::uint8_t {
    infNenhum,
    infDescricao,
    infSeparadamente
};

class RAVOrIViDANFeReport : public RAVOrIViReport, public TDANFeLigado {
public:
    RAVOrIViDANFeReport() = default;
    ~RAVOrIViDANFeReport() override;

    // The class name the "não implementado" messages give.
    virtual QString NomeClasse() const { return QStringLiteral("RAVOrIViDANFeReport"); }

    // --- link to the NF-e component
    RAVOrIVi* VORaNFe() const override;
    TVORaNFe* NFeLigado() const { return m_nfe; }
    // "VORaDANFE.NFE deve ser do tipo TVORaNFe" for another kind of component (link unchanged).
    void SetVORaNFe(RAVOrIVi* AValue) override;

    TpcnTipoImpressao TipoDANFE() const override { return m_tipoDANFE; }
    virtual void SetTipoDANFE(TpcnTipoImpressao AValue) { m_tipoDANFE = AValue; }
    QString ArquivoPDF() const override { return RAVOrIViReport::ArquivoPDF(); }

    bool QuebraLinhaEmDetalhamentos = true;
    bool ImprimeTotalLiquido = false;
    TpcnTributos ImprimeTributos = TpcnTributos::trbNormal;
    bool ExibeICMSDesoneradoComoDesconto = false;
    bool ExibeTotalTributosItem = false;
    TinfAdcProd ExibeInforAdicProduto = TinfAdcProd::infDescricao;
    bool ImprimeCodigoEan = false;
    bool ImprimeInfContr = true;
    bool ImprimeNomeFantasia = false;
    bool ImprimeXPedNItemPed = false;

    // Set by the caller before printing a stored document.
    QString Protocolo;
    bool Cancelada = false;
    Currency vTribFed, vTribEst, vTribMun;
    QString FonteTributos;
    QString ChaveTributos;

    // --- print operations (base: not implemented, except ImprimirDANFECancelado)
    void ImprimirDANFE(const TNFe* ANFe = nullptr) override;
    // Prints with Cancelada on, and turns it off afterwards, also when the print fails.
    void ImprimirDANFECancelado(const TNFe* ANFe = nullptr) override;
    void ImprimirDANFEResumido(const TNFe* ANFe = nullptr) override;
    void ImprimirDANFEPDF(const TNFe* ANFe = nullptr) override;
    void ImprimirDANFEPDF(QIODevice* AStream, const TNFe* ANFe = nullptr) override;
    void ImprimirDANFEResumidoPDF(const TNFe* ANFe = nullptr) override;
    void ImprimirDANFEResumidoPDF(QIODevice* AStream, const TNFe* ANFe = nullptr) override;
    void ImprimirEVENTO(const TNFe* ANFe = nullptr) override;
    void ImprimirEVENTOPDF(const TNFe* ANFe = nullptr) override;
    void ImprimirEVENTOPDF(QIODevice* AStream, const TNFe* ANFe = nullptr) override;
    void ImprimirINUTILIZACAO(const TNFe* ANFe = nullptr) override;
    void ImprimirINUTILIZACAOPDF(const TNFe* ANFe = nullptr) override;
    void ImprimirINUTILIZACAOPDF(QIODevice* AStream, const TNFe* ANFe = nullptr) override;

    // The per-document sub-folder built by the NF-e component's file settings (the emitter,
    // the first note's emission date or today, the model name) when a component with notes is
    // linked.
    QString GetSeparadorPathPDF(const QString& aInitialPath) override;

    // --- text routines (a line break is CR LF)
    virtual QString SeparadorDetalhamentos() const;
    virtual QString ManterCodigo(const QString& scEAN, const QString& scProd) const;
    virtual QString ManterNomeImpresso(const QString& sXNome, const QString& sXFant) const;
    virtual QString ManterUnidades(const QString& sUCom, const QString& sUTrib) const;
    virtual QString ManterQuantidades(double dQCom, double dQTrib);
    virtual QString ManterValoresUnitarios(double dVCom, double dVTrib);
    virtual QString ManterInfAdFisco(const TNFe& ANFe) const;
    virtual QString TrataDocumento(const QString& sCNPJCPF) const;
    virtual QString ManterinfAdProd(const TNFe& aNFE, int inItem);
    virtual QString ManterXPedNItemPed(const TNFe& aNFE, int inItem) const;
    virtual QString ManterInfCompl(const TNFe& ANFe) const;
    virtual QString ManterInfContr(const TNFe& ANFe) const;
    virtual QString ManterObsFisco(const TNFe& ANFe) const;
    virtual QString ManterProcreferenciado(const TNFe& ANFe) const;
    virtual QString ManterVprod(Currency dVProd, Currency dvDesc) const;
    virtual QString ManterCst(TpcnCRT dCRT, TpcnCSOSNIcms dCSOSN, TpcnCSTIcms dCST) const;
    virtual QString ManterdvTotTrib(Currency dvTotTrib) const;
    // The item's description: xProd, its additional text and its order text.
    QString ManterXProd(const TNFe& aNFE, int inItem);

protected:
    [[noreturn]] void NaoImplementado(const QString& operacao) const;
    // The note to print: the one given, or the first loaded in the linked component;
    // "Componente VORaNFe não atribuído" without either.
    const TNFe& NotaOuPrimeira(const TNFe* ANFe, const QString& semNotas) const;
    // The notes to print: the one given, or every note loaded in the linked component.
    QList<const TNFe*> NotasParaImprimir(const TNFe* ANFe) const;

private:
    TVORaNFe* m_nfe = nullptr;
    TpcnTipoImpressao m_tipoDANFE = TpcnTipoImpressao::tiRetrato;
};

} // namespace quorel
