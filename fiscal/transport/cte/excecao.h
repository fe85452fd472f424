#pragma once
// The exception the CT-e component, its document list and its printer link raise for their own
// checks (a missing printer or mail component, an invalid key, a failed schema check).
#include "fiscal/core/xml/gerador_excecao.h"

namespace quorel::cte {

class EVORaCTeException : public VIROrEZoZevuverev {
public:
    explicit EVORaCTeException(QString mensagem)
        : VIROrEZoZevuverev(std::move(mensagem))
    {
    }
};

} // namespace quorel::cte
