#pragma once
// TdmNFe: the fiscal data module of the NF-e and NFC-e actions (start-up module "TdmNFe"). It
// owns the components every action configures from the database before it runs (the NF-e
// component, its receipt printer and the DANFE settings, ComponentesNFe) and the printouts the
// settings choose between: the NFC-e receipt on the receipt printer, the NFC-e DANFE on A4 and
// the NF-e DANFE on A4. Whatever the set-up chooses is linked to the component, so printing the
// component's documents prints them with the terminal's layout.
#include "base/currency.h"
#include "app/contexto.h"
#include "fiscal/issuing/componentes_nfe.h"

#include <functional>
#include <memory>

namespace quorel {
class TDados;
}

namespace quorel::issuing {

class TdmNFe : public Modulo {
public:
    explicit TdmNFe(TDados& dados);
    ~TdmNFe() override;

    ComponentesNFe& componentes() { return m_componentes; }
    TVORaNFe& VORaNFe() { return m_componentes.VORaNFe; }
    TVORaPosPrinter& VORaPosPrinter1() { return m_componentes.VORaPosPrinter1; }

    // The NF-e component set up for model 65 from the database (TControllerFiscalDFeNFCe::Configura),
    // then `aoConfigurar` (tests point the service addresses at a simulator there).
    void ConfiguraNFCe();
    std::function<void(ComponentesNFe&)> aoConfigurar;

    // Prints a stored document: loads its XML, sets printing up for the kind ("NFe" the A4
    // DANFE, anything else the NFC-e), prints it as cancelled for situation "3" or "C", with the
    // approximate taxes given; for "2" or "T" also writes the PDF when the terminal prints on A4.
    // Failures of loading or printing propagate.
    void ImprimirNFe(const QString& xml, const QString& situacao, const QString& tipo, Currency tribFed, Currency tribEst,
                     Currency tribMun);
    // Prints the documents loaded in the component with the linked layout. Throws Erro when no
    // layout is linked.
    void ImprimirDocumentos();

    // The module start-up created, else one of the process's own over `dados`.
    static TdmNFe& global(TDados& dados);
    static void registrar();

private:
    void aplicar(QualDANFe qual, const AjustesDANFe& a);

    TDados& m_dados;
    ComponentesNFe m_componentes;
    struct Impressoes;
    std::unique_ptr<Impressoes> m_impressoes;
};

} // namespace quorel::issuing
