#pragma once
// One terminal's day of the simulated shop, through the logic classes a cashier drives: the
// opening dialog, item entry by code and by bar code (quantities, weighed items, kits and
// variants, removals), F6 cancellations, the payment screen (discounts; cash with change, cards,
// receivable instalments and mixed payments), F10 and F4, supplies and withdrawals, and F2's
// closing. Every choice of sale k is drawn from (seed, terminal, k), so a terminal killed and
// started again picks up where the database says it stands: its session open or not, its open
// sale (finished as the counter does: paid again, F10 and F4), the number of sales it closed or
// cancelled, the supplies and withdrawals already recorded.
#include <QString>

namespace quorel {
class TDados;
class DialogosRoteiro;
}

namespace quorel::dia {

struct OpcoesTerminal {
    int numero = 1;
    int vendas = 25;
    quint64 semente = 1;
    QString urlSimulador, caSimulador;
    int timeoutMs = 4000;
    QString arquivoTempos; // one line per F4 ("ms"), appended
};

// Runs the day to its end (the session closed). Returns 0, or a non-zero code after writing why
// to stderr; an exception of the database (a lost link) leaves it to the caller.
int rodarTerminal(TDados& t, DialogosRoteiro& d, const OpcoesTerminal& o);

} // namespace quorel::dia
