/*
 * Keeps a receipt and its SAT component linked, clearing the component's pointer only while it
 * still names this receipt.
 */
#include "fiscal/sat/sat_extrato.h"

#include "fiscal/sat/sat.h"

namespace quorel::sat {

TExtratoSAT::~TExtratoSAT()
{
    if (FVORaSAT && FVORaSAT->FExtrato == this) FVORaSAT->FExtrato = nullptr;
}

void TExtratoSAT::setVORaSAT(TVORaSAT* valor)
{
    if (valor == FVORaSAT) return;
    TVORaSAT* antigo = FVORaSAT;
    FVORaSAT = nullptr;
    if (antigo && antigo->FExtrato == this) antigo->FExtrato = nullptr;
    // FVORaSAT stays null here; making the new link is left to the component.
    if (valor) valor->setExtrato(this);
}

} // namespace quorel::sat
