/*
 * Keeps a printer and its CT-e component pointing at each other, and gives the print operations
 * base versions that throw. Setting the link on the printer passes it on to the component, and
 * destroying the printer clears the component's pointer if it still names this printer.
 */
#include "fiscal/transport/cte/dacte.h"

#include "fiscal/transport/cte/componente_cte.h"
#include "fiscal/transport/cte/excecao.h"

namespace quorel::cte {

TVORaCTeDACTEClass::~TVORaCTeDACTEClass()
{
    if (m_cte && m_cte->DACTE() == this)
        m_cte->SetDACTE(nullptr);
}

// The cast is tested before m_cte changes, so a wrong component throws while the old link still
// stands.
void TVORaCTeDACTEClass::SetVORaCTE(RAVOrIVi* Value)
{
    if (Value == m_cte)
        return;
    TVORaCTe* novo = nullptr;
    if (Value) {
        novo = dynamic_cast<TVORaCTe*>(Value);
        if (!novo)
            throw EVORaCTeException(QStringLiteral("DACTE deve ser do tipo TVORaCTE"));
    }
    // m_cte changes before the components are told, so a nested call finds the new value. The old
    // component is cleared just when it still names this printer, which leaves a different printer
    // linked to it alone.
    TVORaCTe* antigo = m_cte;
    m_cte = novo;
    if (antigo && antigo->DACTE() == this)
        antigo->SetDACTE(nullptr);
    if (novo)
        novo->SetDACTE(this);
}

// The base raises the operation's name: a layout that does not override one is told which.
void TVORaCTeDACTEClass::ImprimirDACTe(const TCTe*)
{
    throw EVORaCTeException(QStringLiteral("ImprimirDACTE"));
}

void TVORaCTeDACTEClass::ImprimirDACTePDF(const TCTe*)
{
    throw EVORaCTeException(QStringLiteral("ImprimirDACTEPDF"));
}

void TVORaCTeDACTEClass::ImprimirDACTePDF(QIODevice&, const TCTe*)
{
    throw EVORaCTeException(QStringLiteral("ImprimirDACTEPDF"));
}

void TVORaCTeDACTEClass::ImprimirEVENTO(const TCTe*)
{
    throw EVORaCTeException(QStringLiteral("ImprimirEVENTO"));
}

void TVORaCTeDACTEClass::ImprimirEVENTOPDF(const TCTe*)
{
    throw EVORaCTeException(QStringLiteral("ImprimirEVENTOPDF"));
}

void TVORaCTeDACTEClass::ImprimirINUTILIZACAO(const TCTe*)
{
    throw EVORaCTeException(QStringLiteral("ImprimirINUTILIZACAO"));
}

void TVORaCTeDACTEClass::ImprimirINUTILIZACAOPDF(const TCTe*)
{
    throw EVORaCTeException(QStringLiteral("ImprimirINUTILIZACAOPDF"));
}

} // namespace quorel::cte
