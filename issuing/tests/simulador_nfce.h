#pragma once
// The NF-e component pointed at the tax-authority simulator of the shared tools: the program's
// own service table with every HTTPS host replaced by the simulator's, its authority trusted,
// the time-out given, no wait before or between the polls of a receipt. Tests call it from the NF-e module's `aoConfigurar`, after each set-up.
#include "issuing/componentes_nfe.h"
#include "fiscal/nfe/componente_nfe.h"

#include <QRegularExpression>

namespace quorel::teste {

inline void apontarParaSimulador(issuing::ComponentesNFe& c, const QString& url, const QString& ca, int timeoutMs)
{
    TVORaNFe& nfe = c.VORaNFe;
    TWebServicesConf& ws = nfe.Configuracoes().WebServices();
    ws.Params.clear();
    ws.LerParams();
    static const QRegularExpression host(QStringLiteral("=https://[^/\\s]+/"));
    for (QString& linha : ws.Params)
        linha.replace(host, QStringLiteral("=") + url + u'/');
    nfe.LerParamsIni(false);
    ws.setTimeOut(timeoutMs);
    // The simulator has a receipt's answer ready after one poll: the seconds a shop waits before
    // and between polls (the company's settings) would only make every asynchronous send in the
    // tests that much longer. The polling itself still runs (one answer "in processing", then
    // the result).
    ws.AguardarConsultaRet = 0;
    ws.setIntervaloTentativas(0);
    nfe.SSL().ArquivoCertificadosCA = ca;
}

} // namespace quorel::teste
