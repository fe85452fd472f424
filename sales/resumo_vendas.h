#pragma once
// The sale summaries the owner's reports read (RESUMO_VENDA_PRODUTO by month and product,
// RESUMO_VENDA_DIA by day and salesperson, RESUMO_VENDA_FORMA by day and payment method): the
// database's triggers add a signed change row for every write to a sale, its lines or its
// payments, and never update a row another terminal may be writing. Folding replaces the changes
// of a period by one row per group; the sums are the same before and after, so a report reads
// exact figures whether the changes are folded or not.
//
// The product summaries are by year and by month: a period that starts or ends inside a year or
// a month reads those months from the monthly summary and those days from the sale lines
// (`RecortePeriodo`).
#include "db/resumo.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariantList>

namespace quorel {

class Conexao;

namespace vendas {

// A period cut into whole years (read from the yearly summary), the whole months before and after
// them (the monthly summary) and the loose days at its ends (the sale lines). Years and months
// are given by their first days.
struct RecortePeriodo {
    QList<QPair<QDate, QDate>> anos, meses, dias;
};
RecortePeriodo recortarPeriodo(const QDate& inicio, const QDate& fim);

// The sale lines by product over a period, as rows (ID_PRODUTO, Q, T, P, NQ, NT, NP, L: the
// quantity, total and price, how many of each were not null, and the number of lines) for the
// caller to add up by product: whole years and months from the summaries, loose days from the
// lines. `situacao` is the fixed condition on the sale's situation ("= 'F'"); `empresa` 0
// is every company.
struct FonteVendas {
    QString sql;
    QVariantList parametros;
};
FonteVendas vendasPorProduto(const QDate& inicio, const QDate& fim, const QString& situacao, int empresa);

// Folds what is pending in the summaries, each in one transaction of its own, when a table has
// at least `minimo` change rows pending (folding rewrites every group of a pending period, so a
// report does not pay it for a few sales: reading a few thousand change rows costs less). Another
// terminal folding the same rows at the same time makes this one give up (its changes stay
// pending, still counted); the reports call it before reading and carry on either way. Inside a
// caller's transaction it does nothing. Returns the number of change rows folded.
inline constexpr int kMinimoParaDobrar = kMinimoParaDobrarResumo;
int dobrarResumoVendas(Conexao& conexao, int minimo = kMinimoParaDobrar);

} // namespace vendas
} // namespace quorel
