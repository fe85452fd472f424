// The NF-e component's side of the DANFE printer link, and the printouts it hands to the printer.
#include "fiscal/nfe/componente_nfe.h"

namespace quorel {

void TVORaNFe::SetDANFE(TDANFeLigado* Value)
{
    if (Value == FDANFE)
        return;
    TDANFeLigado* antigo = FDANFE;
    FDANFE = Value;
    if (antigo && antigo->VORaNFe() == this)
        antigo->SetVORaNFe(nullptr);
    if (Value)
        Value->SetVORaNFe(this);
}

namespace {
TDANFeLigado& danfeLigado(TDANFeLigado* d)
{
    if (!d)
        throw EVORaNFeException(QStringLiteral("Componente DANFE não associado."));
    return *d;
}
} // namespace

void TVORaNFe::ImprimirEvento()
{
    danfeLigado(FDANFE).ImprimirEVENTO();
}

void TVORaNFe::ImprimirEventoPDF()
{
    danfeLigado(FDANFE).ImprimirEVENTOPDF();
}

void TVORaNFe::ImprimirInutilizacao()
{
    danfeLigado(FDANFE).ImprimirINUTILIZACAO();
}

void TVORaNFe::ImprimirInutilizacaoPDF()
{
    danfeLigado(FDANFE).ImprimirINUTILIZACAOPDF();
}

} // namespace quorel
