#pragma once
// TVORaMDFeDAMDFeClass: the base of every DAMDFE printer. It keeps the link with the MDF-e
// component (both sides hold it: setting either side sets the other, and the side that goes away
// first clears the other's pointer) and declares the print operations each layout overrides; the
// base versions raise the operation's name, so a layout that lacks one says which.
//
// Without a manifest (nullptr) the print operations print every manifest of the linked
// component's list; the event operations print the linked component's event batch.
#include "fiscal/impressao/relatorio_dfe.h"
#include "fiscal/core/tables/tabelas.h"

namespace quorel {
class RAVOrIVi;
}

namespace quorel::mdfe {

class TVORaMDFe;
class TMDFe;

// What the DAMDFE adds to the manifest's data: the list of documents (deRelacaoDFe); the total
// value (deValorTotal) is offered for configuration, no layout prints it.
enum class TDadosExtrasMDFe : unsigned {
    deValorTotal = 1,
    deRelacaoDFe = 2
};
constexpr unsigned DadosExtrasTodos = unsigned(TDadosExtrasMDFe::deValorTotal) | unsigned(TDadosExtrasMDFe::deRelacaoDFe);

class TVORaMDFeDAMDFeClass : public RAVOrIViReport {
public:
    TVORaMDFeDAMDFeClass() = default;
    ~TVORaMDFeDAMDFeClass() override;

    // The linked component (nullptr for none). Setting the same value does nothing; a component
    // that is not an MDF-e component raises "DAMDFe deve ser do tipo TVORaMDFe" (link unchanged).
    TVORaMDFe* VORaMDFe() const { return m_mdfe; }
    void SetVORaMDFe(RAVOrIVi* Value);

    // The DAMDFE options, at their values at creation. Kept for configuration and read by no
    // layout: ImprimeHoraSaida, ImprimeHoraSaida_Hora, TipoDAMDFe and TamanhoPapel (the A4
    // portrait is printed whatever its value).
    bool ImprimeHoraSaida = false;
    QString ImprimeHoraSaida_Hora;
    TpcnTipoImpressao TipoDAMDFe = TpcnTipoImpressao::tiSemGeracao;
    TpcnTamanhoPapel TamanhoPapel = TpcnTamanhoPapel::tpA4;
    // Replaces the protocol line of a normally issued manifest when set.
    QString Protocolo;
    // Forces the "MDF-e CANCELADO" notice.
    bool Cancelada = false;
    // Prints "MDF-e ENCERRADO" on an authorised manifest.
    bool Encerrado = false;
    // A set of TDadosExtrasMDFe.
    unsigned ImprimeDadosExtras = DadosExtrasTodos;
    bool ImprimeDado(TDadosExtrasMDFe d) const { return (ImprimeDadosExtras & unsigned(d)) != 0; }
    // The unloading municipality's line above each group of documents.
    bool ExibirMunicipioDescarregamento = false;

    virtual void ImprimirDAMDFe(const TMDFe* AMDFe = nullptr);
    virtual void ImprimirDAMDFePDF(const TMDFe* AMDFe = nullptr);
    virtual void ImprimirEVENTO(const TMDFe* AMDFe = nullptr);
    virtual void ImprimirEVENTOPDF(const TMDFe* AMDFe = nullptr);

    // The PDF sub-folder of the manifest being written (each its own issuer's and date's folder);
    // with none being written, of the first loaded manifest; unchanged without a linked component
    // or a manifest. The date is the emission's with the component's EmissaoPathMDFe, else today.
    QString GetSeparadorPathPDF(const QString& aInitialPath) override;

protected:
    // The manifest whose PDF is being written, for the sub-folder; nullptr between writes.
    const TMDFe* FMDFeEmGravacao = nullptr;

    // The component calls this when it goes away or links another printer.
    friend class TVORaMDFe;
    void Desligar() { m_mdfe = nullptr; }

private:
    TVORaMDFe* m_mdfe = nullptr;
};

} // namespace quorel::mdfe
