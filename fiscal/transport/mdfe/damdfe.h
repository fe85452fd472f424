#pragma once
// TVORaMDFeDAMDFeClass: the base of every DAMDFE printer. It keeps the link with the MDF-e
// component (both sides hold it: setting either side sets the other, and the side that goes away
// first clears the other's pointer) and declares the print operations each layout overrides; the
// base versions raise the operation's name, so a layout that lacks one says which.
//
// Without a manifest (nullptr) the print operations print every manifest of the linked
// component's list; the event operations print the linked component's event batch.
#include "fiscal/impressao/relatorio_dfe.h"
#include "fiscal/core/tabelas.h"

namespace quorel {
class RAVOrIVi;
}

namespace quorel::mdfe {

class TVORaMDFe;
class TMDFe;

class TVORaMDFeDAMDFeClass : public RAVOrIViReport {
public:
    TVORaMDFeDAMDFeClass() = default;
    ~TVORaMDFeDAMDFeClass() override;

    // The linked component (nullptr for none). Setting the same value does nothing; a component
    // that is not an MDF-e component raises "DAMDFe deve ser do tipo TVORaMDFe" (link unchanged).
    TVORaMDFe* VORaMDFe() const { return m_mdfe; }
    void SetVORaMDFe(RAVOrIVi* Value);

    virtual void ImprimirDAMDFe(const TMDFe* AMDFe = nullptr);
    virtual void ImprimirDAMDFePDF(const TMDFe* AMDFe = nullptr);
    virtual void ImprimirEVENTO(const TMDFe* AMDFe = nullptr);
    virtual void ImprimirEVENTOPDF(const TMDFe* AMDFe = nullptr);

protected:
    // The component calls this when it goes away or links another printer.
    friend class TVORaMDFe;
    void Desligar() { m_mdfe = nullptr; }

private:
    TVORaMDFe* m_mdfe = nullptr;
};

} // namespace quorel::mdfe
