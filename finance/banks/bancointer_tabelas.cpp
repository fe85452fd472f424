// Banco Inter's occurrence, remittance and rejection tables, which BS2 shares.
#include "finance/banks/bancointer_tabelas.h"
#include "finance/banks/bancoitau.h"

namespace quorel::bancos::tabelas_inter {

namespace {

// The tables' rows are data, in tabelas/inter.tsv, made into these arrays at build time.
#include "finance/banks/tabelas/inter.inc"

} // namespace

std::span<const CodigoRemessa> codigosRetorno() { return kRetornoPorTipo; }
std::span<const CodigoRemessa> codigosRemessa() { return CodigosRemessaLidosItau(false); }

QString codigoDoTipo(std::span<const CodigoRemessa> lista, TVORaTipoOcorrencia t)
{
    for (const CodigoRemessa& c : lista)
        if (c.tipo == t)
            return QStringLiteral("%1").arg(c.codigo, 2, 10, QLatin1Char('0'));
    return {};
}

QString descricao(const QString& codigo)
{
    if (codigo.isEmpty())
        return QStringLiteral("Ocorrência não identificada");
    static const std::pair<const char*, const char*> kTextos[] = {
        {"02", "02-Entrada Confirmada"}, {"03", "03-Entrada Rejeitada"}, {"06", "06-Liquidação Normal"}, {"07", "07-Baixa Simples"}};
    for (const auto& [c, texto] : kTextos)
        if (codigo == QLatin1StringView(c))
            return QString::fromUtf8(texto);
    return {};
}

QString motivo(TVORaTipoOcorrencia t, int codigo)
{
    // Carnê entries are refused with the reasons of any refused entry.
    const TVORaTipoOcorrencia grupo = t == toRetornoEntradaRejeitadaCarne ? toRetornoRegistroRecusado : t;
    return motivoRejeicao({std::span<const MotivoBanco>(kMotivos)}, grupo, codigo);
}

} // namespace quorel::bancos::tabelas_inter
