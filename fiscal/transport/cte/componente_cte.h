#pragma once
// TVORaCTe: the CT-e component through which the transport screens issue CT-e (57), CT-e OS (67)
// and GTV-e (64). It owns the CT-e settings, keeps the link with a DACTE printer (dacte.h; both
// sides hold it) and answers the model name, namespace and authorisation states.
//
// Everything runs on the caller's thread; one component serves one caller at a time.
#include "fiscal/core/componente.h"
#include "fiscal/transport/cte/configuracao_cte.h"

namespace quorel::cte {

class TVORaCTeDACTEClass;

class TVORaCTe : public RAVOrIVi {
public:
    TVORaCTe();
    ~TVORaCTe() override;

    TConfiguracoesCTe& Configuracoes() const
    {
        return static_cast<TConfiguracoesCTe&>(RAVOrIVi::Configuracoes());
    }

    TStatusVORaCTe Status() const { return FStatus; }
    // Stores a changed value and then calls OnStatusChange; the same value does nothing.
    void SetStatus(TStatusVORaCTe stNewStatus);

    // "CTe", "CTeOS" or "GTVe" by the configured model.
    QString GetNomeModeloDFe() override;
    QString GetNameSpaceURI() override;

    static bool cStatConfirmado(int AValue) { return AValue == 100 || AValue == 150; }
    static bool cStatProcessado(int AValue)
    {
        return AValue == 100 || AValue == 110 || AValue == 150 || AValue == 301 || AValue == 302;
    }
    static bool cStatCancelado(int AValue) { return AValue == 101 || AValue == 151 || AValue == 155; }

    // The linked DACTE printer (not owned). Linking here links the printer to this component
    // too, and unlinks the printer it replaces; the printer clears the link when it goes away.
    TVORaCTeDACTEClass* DACTE() const { return FDACTE; }
    void SetDACTE(TVORaCTeDACTEClass* Value);

protected:
    std::unique_ptr<TConfiguracoes> CreateConfiguracoes() override;

private:
    TVORaCTeDACTEClass* FDACTE = nullptr;
    TStatusVORaCTe FStatus = TStatusVORaCTe::stCTeIdle;
};

} // namespace quorel::cte
