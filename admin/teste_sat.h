#pragma once
// "Testar SAT" of the terminal settings: the SAT component configured from this computer's saved
// terminal row (VENDAS_TERMINAIS), the company and its fiscal parameters, then started; the
// answer is whether it started.
//
// The SAT data module does this with its own component when it is built: it registers its test
// with definirTesteSAT and the screen calls that instead. Until then the component is configured
// here from the same rows, the way that module reads them.
#include <QString>
#include <functional>

namespace quorel {
class TDados;
class VIZUzOdezidivor;
namespace sat {
class TVORaSAT;
}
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

// The set-up from the rows: driver by TIPO_SAT_DLL, library, activation code and signature
// (asked by the component's events), the company's identity and tax regime, environment, layout
// version, schema and CF-e folders, and the MF-e integrator's folders. Throws "Módulo DF-e ainda
// não foi configurado, impossível continuar!" when the company has no fiscal parameters.
void configurarSATDoTerminal(TDados& dados, sat::TVORaSAT& sat, VIZUzOdezidivor& integrador);
// The default test: a component of its own, configured, started, stopped.
ResultadoTesteSAT testarSATDoTerminal(TDados& dados);

} // namespace quorel::admin
