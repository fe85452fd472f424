#pragma once
// The number of a new NFC-e master row within the terminal's series, and the transaction that
// takes it. Every writer of a new NFCE_MASTER row that will be sent (the sale's copy, the batch
// coupon) numbers here, so two terminals never take one number: the series' lock row
// NFCE_NUMERACAO (company, series) is created or updated by every number taken and stays locked
// until the writer commits; the unique index UNQ_NFCE_MASTER_NUMERO refuses a number used twice.
#include "db/conexao.h"

#include <QString>
#include <QVariant>
#include <functional>

namespace quorel {
class TDados;
} // namespace quorel

namespace quorel::issuing {

// The terminal's numbering settings (VENDAS_TERMINAIS of this computer).
struct SerieTerminal {
    QString serie;
    QVariant numeracaoInicial;
    bool usarNumeroInicial = false;
};

// This computer's terminal row; throws Erro "Terminal não cadastrado!" without one.
SerieTerminal lerSerieTerminal(TDados& dados);

// The next number of the series for the company, inside the caller's transaction: the
// highest number of the series + 1, or the terminal's initial number for the first one (and
// once, when the terminal asks to start from it, unless the series already used it). Throws Erro
// for a series that is not a number from 0 to 999.
int reservarNumeroNFCe(TDados& dados, int empresa, const SerieTerminal& terminal);

// Runs fn in one transaction; an update conflict or a duplicate key met with another terminal
// runs it again on fresh data, after a short random pause, for up to 30 seconds. Inside a
// transaction of the caller it runs once and the conflict reaches the caller.
void emTransacaoEntreTerminais(Conexao& c, const std::function<void()>& fn, ModoTransacao modo = ModoTransacao::Driver);

} // namespace quorel::issuing
