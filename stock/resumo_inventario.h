#pragma once
// The fiscal stock summaries the inventory book reads instead of every document line
// (RESUMO_INVENTARIO by month, RESUMO_INVENTARIO_ANO by year, company, product and, for an NF-e
// row, its lines' CFOP): the database's triggers on purchases, NFC-e, NF-e and stock adjustments
// add a signed change row for every write and never update a row another terminal may be writing.
// An NF-e row counts while its CFOP moves goods (CFOP.MOV_ES 'S', as the table stands when the
// book is made), as its lines do.
// A book of a date reads the whole years before it from the yearly summary, the whole months of
// its year before its month from the monthly one (late in the year: the year's row less the months
// after) and the days of its own month from the lines.
#include "db/resumo.h"

#include <QDate>
#include <QString>

namespace quorel {

class Conexao;

namespace estoque {

// The fiscal balance by product (columns PRODUTO, SALDO) of the documents dated before :DATA,
// of the company :EMPRESA (adjustments of every company), as the inventory book counts it: the
// fiscal stock sources (app/data/fontes_estoque.h), what moved the fiscal stock as the engine
// moves it (finished fiscal purchases by their quantity however they were entered, authorised
// NFC-e out, the items an NF-e's authorisation moved in or out by its direction when their CFOP
// moves goods, fiscal adjustments; never what the batch XML import brought in). :ANO and :MES
// are the first days of the date's year and month (`parametrosInventario`). `forma` says how the
// months of the date's year before its month are read; both give the same balances.
enum class FormaAnoInventario {
    PelosMeses, // the monthly rows from the year's start to the date's month
    PeloAnoMenosMeses, // the year's row less the monthly rows from the date's month to the year's end
};
QString sqlSaldosInventario(FormaAnoInventario forma = FormaAnoInventario::PelosMeses);
// The same documents' lines themselves (columns CODIGO, QTD, signed), dated from :MES to before
// :DATA: the days the summaries leave to the lines.
QString sqlMovimentosInventario();
struct ParametrosInventario {
    QDate data, mes, ano;
    FormaAnoInventario forma = FormaAnoInventario::PelosMeses; // the one reading fewer summary rows
};
ParametrosInventario parametrosInventario(const QDate& data);

// Folds the pending changes of both summaries (see `dobrarResumos`), when a table has at least
// `minimo` pending; returns the number of change rows folded.
int dobrarResumoInventario(Conexao& conexao, int minimo = kMinimoParaDobrarResumo);

} // namespace estoque
} // namespace quorel
