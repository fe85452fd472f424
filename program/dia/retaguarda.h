#pragma once
// The back office of the simulated shop's month: one process a day beside the counter terminals,
// working through the logic classes the screens drive. A day's work is drawn from (seed, day):
//
//   purchases typed (with instalments), imported from a supplier's NF-e XML one by one and in
//   batch, and returned in part; NF-e issued by hand to the shop's firms (at sight or in
//   instalments; now and then refused by the authority, issued in contingency and sent later,
//   cancelled, or corrected by a letter); sale returns of the counter's sales (cash back,
//   instalments reversed, or goods exchanged); service orders opened with parts and labour,
//   finished and cancelled; stock adjustments (real and fiscal) and, on some days, the stock
//   rebuilt from the documents; receivables settled one by one and in batch; bank slips printed
//   for the slip sales, their remittance written, the bank's return (made by the bank stand-in
//   from that remittance) read and settled days later; payables paid; money moved from the general
//   cash to the bank.
//
// Each operation is written to the back office's ledger (razao.h) before the program is asked and
// again with its answer: the documents' numbers and keys, the amounts, the quantities. A process
// killed mid-operation is started again: the operation left without an answer is settled from
// what the program now shows (the document found by the mark typed into it, or not found), and
// the day goes on with the next one.
//
// At the month's end (fecharMes) the month's SPED Fiscal, EFD-Contribuições and Sintegra files are
// written through the screens' logic, their paths written to the ledger.
#include <QDate>
#include <QString>

namespace quorel {
class TDados;
}

namespace quorel::dia {

class Razao;

struct OpcoesRetaguarda {
    int dia = 1;
    quint64 semente = 1;
    QString pastaSaida; // the shop's output folder (remittances, returns, supplier XML, tax files)
    QString urlSimulador, caSimulador;
    QString controleSimulador; // the simulator's control address, for the documents it must refuse
    int timeoutMs = 4000;
    // Operations of the day left out, by their ledger names ("recalculo-estoque", ...): those
    // whose fault is known and still open, kept out of a run that must pass meanwhile.
    QStringList sem;
};

// The day's work. Returns 0, or non-zero after writing why to stderr.
int rodarRetaguarda(TDados& t, Razao& razao, const OpcoesRetaguarda& o);

// The month's tax files for the month of `mes` (any day of it). Returns 0 when the three were written.
int fecharMes(TDados& t, Razao& razao, const OpcoesRetaguarda& o, const QDate& mes);

} // namespace quorel::dia
