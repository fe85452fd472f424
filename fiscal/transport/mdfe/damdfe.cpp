/*
 * Keeps the two-way link between a DAMDFE printer and its MDF-e component, and works out the PDF
 * folder from a manifest and the component's file settings. The base print operations just throw.
 */
#include "fiscal/transport/mdfe/damdfe.h"

#include "fiscal/transport/mdfe/componente_mdfe.h"
#include "fiscal/transport/mdfe/excecao.h"
#include "fiscal/transport/mdfe/manifestos.h"

namespace quorel::mdfe {

TVORaMDFeDAMDFeClass::~TVORaMDFeDAMDFeClass()
{
    // The component may have moved on to another printer, so its pointer is cleared only if it
    // still names this one.
    if (m_mdfe && m_mdfe->DAMDFE() == this)
        m_mdfe->SetDAMDFE(nullptr);
}

void TVORaMDFeDAMDFeClass::SetVORaMDFe(RAVOrIVi* Value)
{
    if (Value == m_mdfe)
        return;
    TVORaMDFe* novo = nullptr;
    if (Value) {
        novo = dynamic_cast<TVORaMDFe*>(Value);
        if (!novo)
            throw EVORaMDFeException(QStringLiteral("DAMDFe deve ser do tipo TVORaMDFe"));
    }
    // The type check above has already thrown for a wrong component. The member changes before
    // either component is told, so a call back into this method with the same value stops at its
    // first test.
    TVORaMDFe* antigo = m_mdfe;
    m_mdfe = novo;
    if (antigo && antigo->DAMDFE() == this)
        antigo->SetDAMDFE(nullptr);
    if (novo)
        novo->SetDAMDFE(this);
}

QString TVORaMDFeDAMDFeClass::GetSeparadorPathPDF(const QString& aInitialPath)
{
    if (!m_mdfe)
        return aInitialPath;
    // The manifest being written wins over the first loaded one, so in a batch each PDF follows
    // its own issuer and date.
    const TMDFe* m = FMDFeEmGravacao;
    if (!m && m_mdfe->Manifestos().Count() > 0)
        m = &m_mdfe->Manifestos()[0].MDFe();
    if (!m)
        return aInitialPath;
    TArquivosConfMDFe& arq = m_mdfe->Configuracoes().Arquivos();
    const QDateTime data = arq.EmissaoPathMDFe ? m->Ide.dhEmi : QDateTime::currentDateTime();
    QString r = arq.GetPath(aInitialPath, QStringLiteral("MDFe"), m->Emit.CNPJCPF, m->Emit.IE, data);
    // Adds the separator only when missing, so the result never gains a second slash.
    if (!r.endsWith(QLatin1Char('/')))
        r += QLatin1Char('/');
    return r;
}

// The base raises the operation's name: a layout that does not override one is told which.
void TVORaMDFeDAMDFeClass::ImprimirDAMDFe(const TMDFe*)
{
    throw EVORaMDFeException(QStringLiteral("ImprimirDAMDFe"));
}

void TVORaMDFeDAMDFeClass::ImprimirDAMDFePDF(const TMDFe*)
{
    throw EVORaMDFeException(QStringLiteral("ImprimirDAMDFePDF"));
}

void TVORaMDFeDAMDFeClass::ImprimirEVENTO(const TMDFe*)
{
    throw EVORaMDFeException(QStringLiteral("ImprimirEVENTO"));
}

void TVORaMDFeDAMDFeClass::ImprimirEVENTOPDF(const TMDFe*)
{
    throw EVORaMDFeException(QStringLiteral("ImprimirEVENTOPDF"));
}

} // namespace quorel::mdfe
