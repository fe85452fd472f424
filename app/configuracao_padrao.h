#pragma once
// Defaults of a new company settings row (VENDAS_PARAMETROS), filled when qryConfig creates one:
// the company, then the fiscal-document defaults the settings screen expects to find.
#include "db/dataset.h"

namespace quorel {

class TDados;

class TModelFiscalDFe {
public:
    // The fiscal defaults of a new settings row (in insert or edit): environment, emission type,
    // document model and versions, the state of the company; makes the "Fiscal/DFe" folders.
    static void SetDefaultValues(TDados& dados, Dataset& config);
};

class TModelConfiguracao {
public:
    static void SetDefaultValues(TDados& dados, Dataset& config);
};

class TControllerConfiguracao {
public:
    static void SetDefaultValues(TDados& dados, Dataset& config);
};

} // namespace quorel
