/*
 * Lays out, prints or saves as PDF the portrait DAMDFE of one manifest or, when the two print
 * calls get none, of every manifest in the linked component, each marked as the one being written
 * while its PDF is named and saved.
 */
#include "fiscal/transport/impressao/damdfe_rl.h"

#include "fiscal/impressao/textos.h"
#include "fiscal/transport/impressao/damdfe_retrato.h"
#include "fiscal/transport/mdfe/componente_mdfe.h"

namespace quorel::mdfe {

QList<const TMDFe*> TVORaMDFeDAMDFeRL::paraImprimir(const TMDFe* AMDFe) const
{
    if (AMDFe)
        return {AMDFe};
    QList<const TMDFe*> r;
    // Without a linked component the list stays empty, so nothing is printed or written.
    if (TVORaMDFe* comp = VORaMDFe())
        for (int i = 0; i < comp->Manifestos().Count(); ++i)
            r << &comp->Manifestos()[i].MDFe();
    return r;
}

relatorio::Documento TVORaMDFeDAMDFeRL::GerarDAMDFe(const TMDFe& AMDFe) const
{
    return TfrlDAMDFeRLRetrato(*this, AMDFe).Gerar();
}

void TVORaMDFeDAMDFeRL::ImprimirDAMDFe(const TMDFe* AMDFe)
{
    // The portrait A4 is the one layout, whatever TamanhoPapel says.
    TfrlDAMDFeRL::Imprimir(*this, paraImprimir(AMDFe), &TfrlDAMDFeRLRetrato::Criar);
}

void TVORaMDFeDAMDFeRL::ImprimirDAMDFePDF(const TMDFe* AMDFe)
{
    // Cleared first, so a run over no manifests does not leave an earlier file's name here.
    setArquivoPDF(QString());
    for (const TMDFe* m : paraImprimir(AMDFe)) {
        // The manifest's own sub-folder while its name is formed and its file written.
        FMDFeEmGravacao = m;
        try {
            const QString arquivo = NomeArquivoPDF(impressao::SoDigitos(m->infMDFe.Id) + QStringLiteral("-mdfe.pdf"));
            setArquivoPDF(TfrlDAMDFeRL::SalvarPDF(*this, *m, arquivo, &TfrlDAMDFeRLRetrato::Criar));
        } catch (...) {
            // Reset on failure too, or the pointer would outlast the save it belongs to.
            FMDFeEmGravacao = nullptr;
            throw;
        }
        FMDFeEmGravacao = nullptr;
    }
}

} // namespace quorel::mdfe
