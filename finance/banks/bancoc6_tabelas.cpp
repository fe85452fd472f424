// The occurrence, remittance and rejection tables of C6 Bank, Pefisa and Fibra.
#include "finance/banks/bancoc6_tabelas.h"

namespace quorel::bancos::tabelas_c6 {

namespace {

#include "finance/banks/tabelas/c6.inc"

} // namespace

const TabelaOcorrencias& ocorrenciasC6()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const TabelaOcorrencias t {{}, {}, kOcorrenciasC6};
    return t;
}

const TabelaOcorrencias& ocorrenciasPefisa()
{
    static const TabelaOcorrencias t {{}, {}, kOcorrenciasPefisa};
    return t;
}

// The span points into the constant table without copying it.
std::span<const CodigoRemessa> remessaC6() { return kRemessaC6; }
std::span<const CodigoRemessa> remessaPefisa() { return kRemessaPefisa; }
std::span<const CodigoRemessa> remessaFibra() { return kRemessaFibra; }

QString motivo(TVORaTipoOcorrencia t, int codigo)
{
    // A linear scan where the first matching row wins, so a duplicate placed later is never
    // reached.
    for (const MotivoBanco& m : kMotivosPorTipo)
        if (m.tipo == t && m.codigo == codigo)
            return QString::fromUtf8(m.texto);
    for (const TextoMotivo& m : kMotivosGerais)
        if (m.codigo == codigo)
            return QString::fromUtf8(m.texto);
    // A code in neither table still yields text, zero-padded to four digits: 7 gives "0007 -
    // Outros Motivos".
    return QStringLiteral("%1").arg(codigo, 4, 10, QLatin1Char('0')) + QStringLiteral(" - Outros Motivos");
}

} // namespace quorel::bancos::tabelas_c6
