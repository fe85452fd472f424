#pragma once
// Where the MDF-e desk's operations find their engine. Every operation that talks to the tax
// authority or prints first loads the company's whole MDF-e configuration (configurarMDFe), so a
// settings change takes effect at the next operation. The browser works with the data module's
// engine; the closing window owns an engine of its own, configured by the same routine without
// the separation of files by CNPJ and without a printer.
#include "fiscal/transport/mdfe/componente_mdfe.h"

#include <QString>
#include <functional>

namespace quorel {
class TDados;
}

namespace quorel::mdfe {

// The text of the wait window for an engine status; empty for the statuses that show none.
QString textoStatusMDFe(TStatusVORaMDFe s);

// Loads the company's fiscal parameters into the component (and its linked DAMDFE, if any). The
// certificate password is stored enciphered and deciphered here; one that does not decipher is
// refused with a message saying where to type it again, before anything is changed.
void configurarMDFe(TDados& dados, TVORaMDFe& mdfe, bool separarPorCNPJ);

class MotorMDFe {
public:
    virtual ~MotorMDFe() = default;
    virtual TVORaMDFe& componente() = 0;
    // The configuration from the database, before each operation.
    virtual void configurar() = 0;
    // One exchange with the authority (engine work only, no database). The windows run it with
    // the wait window; by default it runs here and now.
    virtual void executar(const std::function<void()>& troca) { troca(); }
};

// An engine of its own, configured by configurarMDFe.
class MotorMDFeProprio : public MotorMDFe {
public:
    MotorMDFeProprio(TDados& dados, bool separarPorCNPJ);
    TVORaMDFe& componente() override { return m_mdfe; }
    void configurar() override;
    // Run at the end of every set-up: where a test points the engine at its stand-in.
    std::function<void(TVORaMDFe&)> aposConfigurar;

private:
    TDados& m_dados;
    bool m_separarPorCNPJ;
    TVORaMDFe m_mdfe;
};

} // namespace quorel::mdfe
