#pragma once
// TExtratoSAT: what the SAT component needs of the receipt (the printed extract of a CF-e) it is
// linked to. The receipt layouts (receipt printer, report form) implement it. The link goes both
// ways: setting a receipt on the component sets the component on the receipt and the other way
// round, and whichever side goes away first clears the other's pointer.
namespace quorel::cfe {
class TCFe;
class TCFeCanc;
} // namespace quorel::cfe

namespace quorel::sat {

class TVORaSAT;

class TExtratoSAT {
public:
    TExtratoSAT() = default;
    TExtratoSAT(const TExtratoSAT&) = delete;
    TExtratoSAT& operator=(const TExtratoSAT&) = delete;
    virtual ~TExtratoSAT();

    TVORaSAT* VORaSAT() const { return FVORaSAT; }
    void setVORaSAT(TVORaSAT* valor);

    // A null document means the linked component's CFe (or CFeCanc).
    virtual void ImprimirExtrato(cfe::TCFe* ACFe) = 0;
    virtual void ImprimirExtratoResumido(cfe::TCFe* ACFe) = 0;
    virtual void ImprimirExtratoCancelamento(cfe::TCFe* ACFe, cfe::TCFeCanc* ACFeCanc) = 0;

private:
    friend class TVORaSAT;
    TVORaSAT* FVORaSAT = nullptr;
};

} // namespace quorel::sat
