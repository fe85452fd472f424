#pragma once
// The product record's rules that need neither database nor window: the internal EAN-13, the
// ICMS tax-situation check, the price fields worked out from one another, and the code tables
// the product screens offer (item types, tax situations, origins, the ICMS tables A and B).
//
// The ICMS tax-situation check accepts the origins 0 to 8.
#include "base/currency.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace quorel::estoque {

// "777" + the code with leading zeros to 9 digits + the EAN-13 check digit ("7770000000012" for
// code 1); empty for a code that does not fit (negative or above 999,999,999).
QString eanInterno(qint64 codigo);
// The check digit of 12 digits: odd positions (from the left, from 1) once, even ones three
// times; (10 - total mod 10) mod 10. -1 when the text is not 12 digits.
int digitoEan13(const QString& dozeDigitos);

// The ICMS CST of a product: exactly three digits, the origin 0 to 8 and the situation one of
// 00, 10, 20, 30, 40, 41, 50, 51, 60, 70, 90. Empty when valid, else "CST ICMS inválido".
QString erroCstIcms(const QString& cst);
// Situations charged by tax substitution (10, 30, 60, 70): the product needs a CEST.
bool cstExigeCest(const QString& cst);

// Price fields (two places, halves away from zero). The margin is a floating-point column and is
// computed in floating point on purpose.
// PR_CUSTO2 = PR_CUSTO + PR_CUSTO x PERC_CUSTO / 100.
Currency custoComDespesas(Currency custo, Currency percentual);
// PR_VENDA = PR_CUSTO2 + PR_CUSTO2 x MARGEM / 100.
Currency precoPelaMargem(Currency custo2, double margem);
// PERC_CUSTO = PR_CUSTO2 x 100 / PR_CUSTO - 100, never below 0 (custo > 0).
Currency percentualCustos(Currency custo, Currency custo2);
// MARGEM = PR_VENDA x 100 / PR_CUSTO2 - 100, not rounded, never below 0 (custo2 > 0).
double margemPeloPreco(Currency venda, Currency custo2);

// PRODUTO.TIPO, in the order the screen offers them.
const QStringList& tiposProduto();
// SITUACAO_TRIBUTARIA letters and captions: 'T' "Tributado", 'F' "Substituição Tributaria",
// 'I' "Isento", 'N' "Não Tributado".
struct Situacao {
    QString letra;
    QString legenda;
};
const QList<Situacao>& situacoesTributarias();
// ORIGEM 0 to 7 as the screen shows them.
const QStringList& origens();
// The published ICMS tables: A (origins) and B (two-digit situations), one line each.
const QStringList& tabelaIcmsA();
const QStringList& tabelaIcmsB();

} // namespace quorel::estoque
