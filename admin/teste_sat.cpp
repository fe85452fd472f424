#include "admin/teste_sat.h"

#include "app/data/dados.h"
#include "base/errors.h"
#include "issuing/sat/dmsat.h"

namespace quorel::admin {

namespace {

TesteSAT& testeRegistrado()
{
    static TesteSAT t;
    return t;
}

} // namespace

void definirTesteSAT(TesteSAT teste)
{
    testeRegistrado() = std::move(teste);
}

ResultadoTesteSAT testarSAT(TDados& dados)
{
    return testeRegistrado() ? testeRegistrado()(dados) : testarSATDoTerminal(dados);
}

ResultadoTesteSAT testarSATDoTerminal(TDados& dados)
{
    // The SAT data module's own set-up from the saved rows (set-up errors are raised as they
    // are), then its component started; the answer is whether it reports itself started.
    issuing::TDMSat& modulo = issuing::TDMSat::global(dados);
    modulo.ConfiguraSAT();
    ResultadoTesteSAT r;
    try {
        modulo.Inicializar();
        r.inicializado = modulo.VORaSAT1.Inicializado();
    } catch (const Erro& erro) {
        r.motivo = erro.mensagem();
    } catch (const std::exception& erro) {
        r.motivo = QString::fromUtf8(erro.what());
    }
    return r;
}

} // namespace quorel::admin
