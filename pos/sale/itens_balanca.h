#pragma once
// What item entry needs of the counter's scale: configure it from the terminal's settings and
// ask for one weight. The sale screen fills it with the scale component; tests with a fake.
#include "devices/scales/balanca.h"

#include <memory>

namespace quorel::pos {

class BalancaPDV {
public:
    virtual ~BalancaPDV() = default;
    // Deactivates, applies the settings and activates; raises the component's error.
    virtual void configurar(const TConfiguracaoBalanca& c) = 0;
    // One reading within the time-out: > 0 kilograms, else the component's outcome code
    // (0 no weight or time-out, -1 unstable, -2 negative, -10 overload).
    virtual double lerPeso(int milissegundos) = 0;
};

// Over the scale component of the device layer.
class BalancaSerialPDV : public BalancaPDV {
public:
    BalancaSerialPDV();
    ~BalancaSerialPDV() override;
    void configurar(const TConfiguracaoBalanca& c) override;
    double lerPeso(int milissegundos) override;

private:
    std::unique_ptr<TVORaBAL> m_bal;
};

} // namespace quorel::pos
