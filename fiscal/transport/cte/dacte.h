#pragma once
// TVORaCTeDACTEClass: the base of every DACTE printer. It keeps the link with the CT-e component
// (both sides hold it: setting either side sets the other, and the side that goes away first
// clears the other's pointer) and declares the print operations each layout overrides; the base
// versions raise the operation's name, so a layout that lacks one says which.
//
// Without a document (nullptr) the print operations print every document of the linked
// component's list; the event operations print the linked component's event batch.
#include "fiscal/impressao/relatorio_dfe.h"
#include "fiscal/core/tables/tabelas.h"

class QIODevice;

namespace quorel {
class RAVOrIVi;
}

namespace quorel::cte {

class TVORaCTe;
class TCTe;

class TVORaCTeDACTEClass : public RAVOrIViReport {
public:
    TVORaCTeDACTEClass() = default;
    ~TVORaCTeDACTEClass() override;

    // The linked component (nullptr for none). Setting the same value does nothing; a component
    // that is not a CT-e component raises "DACTE deve ser do tipo TVORaCTE" (link unchanged).
    TVORaCTe* VORaCTE() const { return m_cte; }
    void SetVORaCTE(RAVOrIVi* Value);

    // Copied into ide.tpImp of the documents the linked component creates.
    TpcnTipoImpressao TipoDACTE = TpcnTipoImpressao::tiRetrato;

    virtual void ImprimirDACTe(const TCTe* ACTe = nullptr);
    virtual void ImprimirDACTePDF(const TCTe* ACTe = nullptr);
    virtual void ImprimirDACTePDF(QIODevice& AStream, const TCTe* ACTe = nullptr);
    virtual void ImprimirEVENTO(const TCTe* ACTe = nullptr);
    virtual void ImprimirEVENTOPDF(const TCTe* ACTe = nullptr);
    virtual void ImprimirINUTILIZACAO(const TCTe* ACTe = nullptr);
    virtual void ImprimirINUTILIZACAOPDF(const TCTe* ACTe = nullptr);

protected:
    // The component calls this when it goes away or links another printer.
    friend class TVORaCTe;
    void Desligar() { m_cte = nullptr; }

private:
    TVORaCTe* m_cte = nullptr;
};

} // namespace quorel::cte
