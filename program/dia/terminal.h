#pragma once
// One terminal's day of the simulated shop, through the logic classes a cashier drives: the
// opening dialog, item entry by code and by bar code (quantities, weighed items, kits and
// variants, removals), F6 cancellations, the payment screen (discounts; cash with change, cards,
// receivable instalments, bank slips and mixed payments), F10 and F4, supplies and withdrawals,
// and F2's closing with the cash the drawer holds.
//
// Every choice of sale k of a day is drawn from (seed, day, terminal, k). The terminal keeps its
// own ledger (razao.h): each item it rang up with the price and total the screen showed, each
// payment with its methods, change and total, the NFC-e the program said it issued, and the
// drawer: the float, supplies, withdrawals and the cash each closed sale left, net of change. The
// drawer counted at closing is the ledger's, never the program's summary.
//
// A terminal killed and started again reads its ledger first: the sale it was on, found closed,
// cancelled or still open on the screen, is written down as the program now shows it ("retomado");
// a supply or closing whose answer was lost likewise; then it goes on with the next sale of the day.
#include "base/currency.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace quorel {
class TDados;
class DialogosRoteiro;
} // namespace quorel

namespace quorel::dia {

class Razao;

struct OpcoesTerminal {
    int numero = 1;
    int dia = 1;
    int vendas = 25; // sales of this terminal on this day
    quint64 semente = 1;
    QString urlSimulador, caSimulador;
    int timeoutMs = 4000;
    QString arquivoTempos; // one line per F4 ("ms"), appended
    // Behaviours left out (see scripts/mes-de-loja.sh, QUOREL_MES_SEM): "repagamento-diferente"
    // makes a sale taken up again after a kill be paid as it was first (its payment drawn from the
    // sale alone), instead of with choices drawn anew.
    QStringList sem;
    // Killed right after the day's first closing is saved, before its ledger line is written:
    // the start that follows must find the closing done.
    bool morrerAposFechar = false;
};

// Runs the day to its end (the session closed). Returns 0, or a non-zero code after writing why
// to stderr; an exception of the database (a lost link) leaves it to the caller.
int rodarTerminal(TDados& t, DialogosRoteiro& d, Razao& razao, const OpcoesTerminal& o);

// The drawer of a terminal's day by its ledger: the float, supplies and withdrawals done, and the
// cash of every closed sale net of change.
Currency gavetaDoDia(const QList<QJsonObject>& linhas, int dia);

} // namespace quorel::dia
