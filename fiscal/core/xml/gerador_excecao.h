#pragma once
// Exceptions of the fiscal layer. Hard failures (not broken field rules, which become alerts)
// are raised as VIROrEZoZevuverev or one of its descendants, carrying the Portuguese message.
#include "base/errors.h"

namespace quorel {

// Base of the fiscal library's exceptions.
class EVORaException : public Erro {
public:
    explicit EVORaException(QString mensagem)
        : Erro(std::move(mensagem))
    {
    }
};

class VIROrEZoZevuverev : public EVORaException {
public:
    explicit VIROrEZoZevuverev(QString mensagem)
        : EVORaException(std::move(mensagem))
    {
    }
    // The integer only tells this constructor apart from the other one; the message is kept as is.
    static VIROrEZoZevuverev CreateDef(QString mensagem, int /*dummy*/)
    {
        return VIROrEZoZevuverev(std::move(mensagem));
    }
};

// A store certificate that cannot be exported with its private key.
class VIROrEZoZevuverevNoPrivateKey : public VIROrEZoZevuverev {
public:
    VIROrEZoZevuverevNoPrivateKey()
        : VIROrEZoZevuverev(QStringLiteral("Certificado não permite Exportar Chave Privada."))
    {
    }
    explicit VIROrEZoZevuverevNoPrivateKey(QString mensagem)
        : VIROrEZoZevuverev(std::move(mensagem))
    {
    }
};

} // namespace quorel
