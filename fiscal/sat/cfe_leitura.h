#pragma once
// TCFeR: reads a CF-e text (the signed CF-e a SAT device returns, or a stored one) into the model
// with the tag reader; it checks no schema. A signed text (one holding nserieSAT) replaces the
// whole model; the application's sale data is read over what the model holds.
#include "fiscal/core/xml/leitor.h"
#include "fiscal/sat/cfe.h"

namespace quorel::cfe {

class TCFeR {
public:
    explicit TCFeR(TCFe& AOwner)
        : CFe(&AOwner)
    {
    }

    TLeitor Leitor; // Arquivo: the text to read
    TCFe* CFe;

    // Always true; a non-integer item number or a date or time with non-digits throws
    // quorel::Erro, leaving the model with what was read before it.
    bool LerXml();

private:
    void LerItens(QChar aspas);
};

} // namespace quorel::cfe
