#pragma once
// What the NF-e component and its notes ask of the DANFE printer linked to them. The print
// layouts (fiscal/nfe/impressao) implement it; the component only keeps the link, which both
// sides hold and clear together.
//
// The print calls of the NF-e side (TNotasFiscais::Imprimir..., NotaFiscal::Imprimir...,
// TVORaNFe::ImprimirEvento...) hand the work to the linked printer. TVORaNFe::SetDANFE and
// RAVOrIViDANFeReport::SetVORaNFe each set both sides, and the side that goes away first clears
// the other's pointer.
#include "fiscal/core/tables/tabelas.h"
#include "fiscal/nfe/webservices/falhas_nfe.h"

class QIODevice;

namespace quorel {

class RAVOrIVi;
class TNFe;

class TDANFeLigado {
public:
    virtual ~TDANFeLigado() = default;

    virtual TpcnTipoImpressao TipoDANFE() const = 0;
    // Full name(s) of the PDF files the last PDF operation wrote.
    virtual QString ArquivoPDF() const = 0;
    // The component the printer is linked to (nullptr for none). Setting it links both sides;
    // a component that is not an NF-e component is refused.
    virtual RAVOrIVi* VORaNFe() const = 0;
    virtual void SetVORaNFe(RAVOrIVi* AValue) = 0;

    // Without a note (nullptr) every note loaded in the linked component is printed.
    virtual void ImprimirDANFE(const TNFe* ANFe = nullptr) = 0;
    virtual void ImprimirDANFECancelado(const TNFe* ANFe = nullptr) = 0;
    virtual void ImprimirDANFEResumido(const TNFe* ANFe = nullptr) = 0;
    virtual void ImprimirDANFEPDF(const TNFe* ANFe = nullptr) = 0;
    virtual void ImprimirDANFEPDF(QIODevice* AStream, const TNFe* ANFe = nullptr) = 0;
    virtual void ImprimirDANFEResumidoPDF(const TNFe* ANFe = nullptr) = 0;
    virtual void ImprimirDANFEResumidoPDF(QIODevice* AStream, const TNFe* ANFe = nullptr) = 0;
    virtual void ImprimirEVENTO(const TNFe* ANFe = nullptr) = 0;
    virtual void ImprimirEVENTOPDF(const TNFe* ANFe = nullptr) = 0;
    virtual void ImprimirEVENTOPDF(QIODevice* AStream, const TNFe* ANFe = nullptr) = 0;
    virtual void ImprimirINUTILIZACAO(const TNFe* ANFe = nullptr) = 0;
    virtual void ImprimirINUTILIZACAOPDF(const TNFe* ANFe = nullptr) = 0;
    virtual void ImprimirINUTILIZACAOPDF(QIODevice* AStream, const TNFe* ANFe = nullptr) = 0;
};

} // namespace quorel
