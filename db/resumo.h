#pragma once
// Summary tables kept by insert-only triggers (a signed change row for every write to the
// documents they sum, never an update of a shared row, so terminals never meet on one row): the
// readers add the rows up; folding replaces the pending change rows (GERACAO NULL) of a period
// by one row per group under a new generation, so the tables stay small. The sums are the same
// before and after a fold.
#include <QStringList>

#include <span>

namespace quorel {

class Conexao;

// One summary table: the period column folding goes by, the rest of the group's key, the summed
// columns and what keeps a folded group (a group whose lines all left is dropped).
struct TabelaResumo {
    const char* tabela;
    const char* periodo;
    const char* chaves;
    QStringList somas;
    const char* manter;
};

// Folds what is pending in each table, each in one transaction of its own, when the table has at
// least `minimo` change rows pending (folding rewrites every group of a pending period, so a
// reader does not pay it for a few documents: reading a few thousand change rows costs less).
// `geracoes` is the sequence the new generations come from. Another terminal folding the same
// rows at the same time makes this one give up (its changes stay pending, still counted); the
// readers call it before reading and carry on either way. Inside a caller's transaction it does
// nothing. Returns the number of change rows folded.
inline constexpr int kMinimoParaDobrarResumo = 20000;
int dobrarResumos(Conexao& conexao, std::span<const TabelaResumo> tabelas, const char* geracoes, int minimo);

} // namespace quorel
