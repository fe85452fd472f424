#pragma once
// What the MDF-e desk tests share, over the road CT-e desk's company (the fixture certificate, a
// tractor with a trailer, a carrier, a consignee in Curitiba): the MDF-e parameters (series 1,
// test environment, the shared schemas, folders of a temporary directory), a driver of the
// carrier, and the judges of a built manifest (xmllint against the manifest's and the road
// modal's schemas, xmlsec1 on infMDFe).
#include "ambiente_cte.h"
#include "fiscal/transport/issuing/dmmdfe.h"

namespace quorel::teste {

// Complaints of xmllint for the manifest and its road modal group (empty when valid); of
// xmlsec1 for the signature of infMDFe.
QString validarMDFe(const QString& xml);
QString verificarAssinaturaMDFe(const QString& xml);

class AmbienteMDFe : public AmbienteCTe {
public:
    void SetUp() override;
};

} // namespace quorel::teste
