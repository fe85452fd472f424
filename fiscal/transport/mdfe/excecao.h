#pragma once
// The exception the MDF-e component, its manifest list, its printer link and its batch operations
// raise for their own checks (a missing printer or mail component, an invalid key, a failed schema
// check, a batch over the authority's limit).
#include "fiscal/core/xml/gerador_excecao.h"

namespace quorel::mdfe {

class EVORaMDFeException : public VIROrEZoZevuverev {
public:
    explicit EVORaMDFeException(QString mensagem)
        : VIROrEZoZevuverev(std::move(mensagem))
    {
    }
};

} // namespace quorel::mdfe
