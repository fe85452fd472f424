#pragma once
// Brazilian states (UF) and their two-digit IBGE codes, as fiscal documents carry them.
#include <QString>
#include <QStringView>

#include <array>

namespace quorel {

inline constexpr int QuantidadeUF = 27;

// The 27 abbreviations and, at the same index, their codes, in the order the tables keep them.
extern const std::array<QStringView, QuantidadeUF> DFeUF;
extern const std::array<int, QuantidadeUF> DFeUFCodigo;

// Access-key view of the table: the national codes 90 and 91 stand for "DF", and "EX" (abroad)
// is a valid abbreviation without a code.
int UFparaCodigo(const QString& UF); // 0 for an unknown abbreviation or "EX"; case counts
QString CodigoParaUF(int codigo); // empty for an unknown code; 90 and 91 give "DF"
bool ValidarCodigoUF(int Codigo); // the 27 codes, 90 and 91
bool ValidarUF(const QString& UF); // the 27 abbreviations and "EX"

// Code-table view: only the 27 pairs.
int UFtoCUF(const QString& UF); // -1 when the abbreviation is not in the table; case counts
QString CUFtoUF(int CUF); // empty when the code is not in the table

} // namespace quorel
