#pragma once
// TVORaMDFeDAMDFeRL: the DAMDFE printer over the report layer. It prints the A4 portrait DAMDFE
// of the given manifest or of every manifest loaded in the linked MDF-e component (one job, one
// preview), and writes the PDF of each, named by its key + "-mdfe.pdf" in the PDF folder (a set
// NomeDocumento replaces that name), ArquivoPDF holding the last one written.
#include "fiscal/transport/mdfe/damdfe.h"
#include "report/operacoes.h"

#include <QList>

namespace quorel::mdfe {

class TVORaMDFeDAMDFeRL : public TVORaMDFeDAMDFeClass {
public:
    TVORaMDFeDAMDFeRL() = default;

    // Kept for configuration; the print dialog follows MostraSetup.
    bool PrintDialog = true;

    void ImprimirDAMDFe(const TMDFe* AMDFe = nullptr) override;
    void ImprimirDAMDFePDF(const TMDFe* AMDFe = nullptr) override;

    // The pages of one manifest's DAMDFE.
    relatorio::Documento GerarDAMDFe(const TMDFe& AMDFe) const;

private:
    QList<const TMDFe*> paraImprimir(const TMDFe* AMDFe) const;
};

} // namespace quorel::mdfe
