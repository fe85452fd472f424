#pragma once
// "Testar SAT" of the terminal settings: the SAT component configured from this computer's saved
// terminal row (VENDAS_TERMINAIS), the company and its fiscal parameters, then started; the
// answer is whether it started.
// The test is the SAT data module's (TDMSat: ConfiguraSAT, then its component started);
// definirTesteSAT puts another in its place (the screen's tests).
#include <QString>
#include <functional>

namespace quorel {
class TDados;
} // namespace quorel

namespace quorel::admin {

struct ResultadoTesteSAT {
    bool inicializado = false;
    QString motivo; // why it did not start (the component's or the library's message)
};

// Errors of the set-up itself (no fiscal parameters, an unreadable activation code) are thrown
// as Erro; a library that cannot be loaded or started is a result that did not start.
using TesteSAT = std::function<ResultadoTesteSAT(TDados&)>;
void definirTesteSAT(TesteSAT teste);
ResultadoTesteSAT testarSAT(TDados& dados);

// The default test, through the SAT data module.
ResultadoTesteSAT testarSATDoTerminal(TDados& dados);

} // namespace quorel::admin
