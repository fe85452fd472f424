#pragma once
// Pense Bank: Banco do Brasil's layout under its own name (the CNAB 240 header says "PENSE BANK",
// the messages name it) with the payee code printed as agency and account only. Its kind is
// called "API", but the files and slips are Banco do Brasil's: no bank web service is called.
#include "finance/banks/bancobrasil.h"

namespace quorel::bancos {

class TVORaBancoPenseBank : public TVORaBancoBrasil {
public:
    explicit TVORaBancoPenseBank(TVORaBanco* AOwner);

    QString MontarCampoCodigoCedente(const TVORaTitulo& t) override;
};

} // namespace quorel::bancos
