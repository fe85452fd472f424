/*
 * Resolves which DANFE settings record belongs to a printer and hands it to the hook when one is
 * set.
 */
#include "issuing/componentes_nfe.h"

namespace quorel::issuing {

AjustesDANFe& ComponentesNFe::ajustes(QualDANFe qual)
{
    switch (qual) {
    case QualDANFe::NFCeBobina: return VORaNFeDANFeESCPOS1;
    case QualDANFe::NFCeA4: return VORaNFeDANFCeFortesA41;
    case QualDANFe::DANFeA4:
    case QualDANFe::Nenhum: break;
    }
    // Nenhum lands here too; danfe() and avisarDANFe() test for it first.
    return VORaNFeDANFeRL1;
}

AjustesDANFe* ComponentesNFe::danfe()
{
    return DANFE == QualDANFe::Nenhum ? nullptr : &ajustes(DANFE);
}

void ComponentesNFe::avisarDANFe(QualDANFe qual)
{
    if (DANFeAjustado && qual != QualDANFe::Nenhum)
        DANFeAjustado(qual, ajustes(qual));
}

} // namespace quorel::issuing
