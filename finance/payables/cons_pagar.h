#pragma once
// The payables list ("Contas Pagar", TfrmConsPagar): the payables' side of the one list of titles
// and its register (new and edit).
#include "finance/cons_titulos.h"

#include <functional>

namespace quorel::financeiro {

class CadPagarLogica;

class ConsPagarLogica : public ConsTitulosLogica {
public:
    ConsPagarLogica(TDados& dados, Dialogos& dialogos);
    ~ConsPagarLogica();

    bool novo(); // F2
    bool alterar(); // F3
    std::function<void(CadPagarLogica&)> abrirCadastro;
};

} // namespace quorel::financeiro
