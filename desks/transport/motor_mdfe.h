#pragma once
// Where the MDF-e desk's operations find their engine. Every operation that talks to the tax
// authority or prints first loads the company's whole MDF-e configuration, so a settings change
// takes effect at the next operation. The browser works with the data module's engine
// (MotorDmMDFe); the closing window owns an engine of its own (MotorMDFeProprio), configured by
// the same routine without the separation of files by CNPJ and without a printer.
#include "fiscal/transport/mdfe/componente_mdfe.h"

#include <functional>

namespace quorel {
class TDados;
}

namespace quorel::mdfe {

class TDmMDFe;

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

// The data module's engine and printer.
class MotorDmMDFe : public MotorMDFe {
public:
    explicit MotorDmMDFe(TDmMDFe& dm)
        : m_dm(dm)
    {
    }
    TVORaMDFe& componente() override;
    void configurar() override;

private:
    TDmMDFe& m_dm;
};

// An engine of its own.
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
