#include "fiscal/transport/cte/componente_cte.h"

#include "fiscal/transport/cte/cte.h"
#include "fiscal/transport/cte/dacte.h"

namespace quorel::cte {

TVORaCTe::TVORaCTe() : RAVOrIVi(Adiar{})
{
    Inicializar();
}

TVORaCTe::~TVORaCTe()
{
    SetDACTE(nullptr);
}

std::unique_ptr<TConfiguracoes> TVORaCTe::CreateConfiguracoes()
{
    return std::make_unique<TConfiguracoesCTe>(this);
}

void TVORaCTe::SetStatus(TStatusVORaCTe stNewStatus)
{
    if (stNewStatus == FStatus)
        return;
    FStatus = stNewStatus;
    if (OnStatusChange)
        OnStatusChange(*this);
}

QString TVORaCTe::GetNomeModeloDFe()
{
    return ModeloCTeToPrefixo(Configuracoes().Geral().ModeloDF());
}

QString TVORaCTe::GetNameSpaceURI()
{
    return kNamespaceCTe;
}

void TVORaCTe::SetDACTE(TVORaCTeDACTEClass* Value)
{
    if (Value == FDACTE)
        return;
    TVORaCTeDACTEClass* antigo = FDACTE;
    FDACTE = Value;
    if (antigo && antigo->VORaCTE() == this)
        antigo->Desligar();
    if (Value)
        Value->SetVORaCTE(this);
}

} // namespace quorel::cte
