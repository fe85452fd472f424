#pragma once
// Banco Inter's tables, read by Inter and BS2.
#include "finance/banks/tabelas.h"

namespace quorel::bancos::tabelas_inter {

// Return kinds to the bank's codes (81 kinds; 07 is both partial settlement and simple write-off).
std::span<const CodigoRemessa> codigosRetorno();
std::span<const CodigoRemessa> codigosRemessa();
// The code of a kind in a list; empty for a kind the bank does not report.
QString codigoDoTipo(std::span<const CodigoRemessa> lista, TVORaTipoOcorrencia t);
// The text of a code: 02, 03, 06 and 07 are worded, other codes have none; no code at all is
// "Ocorrência não identificada", never passed off as an entry confirmed.
QString descricao(const QString& codigo);
QString motivo(TVORaTipoOcorrencia t, int codigo);

} // namespace quorel::bancos::tabelas_inter
