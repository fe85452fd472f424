#pragma once
// Tables of C6 Bank, Pefisa and Fibra.
#include "finance/banks/tabelas.h"

namespace quorel::bancos::tabelas_c6 {

const TabelaOcorrencias& ocorrenciasC6();
const TabelaOcorrencias& ocorrenciasPefisa();
std::span<const CodigoRemessa> remessaC6();
std::span<const CodigoRemessa> remessaPefisa();
std::span<const CodigoRemessa> remessaFibra();
// The text of a four-digit reason: under its kind first, then among the reasons of any kind.
QString motivo(TVORaTipoOcorrencia t, int codigo);

} // namespace quorel::bancos::tabelas_c6
