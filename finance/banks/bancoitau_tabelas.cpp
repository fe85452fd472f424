// Itaú occurrence, instruction, reason and settlement tables: data only, read through the shared
// lookups. Texts are the bank's, letter for letter (en dashes and slips included).
#include "finance/banks/bancoitau.h"
#include "finance/banks/tabelas.h"

namespace quorel::bancos {

namespace {

struct CodigoTexto {
    const char* codigo;
    const char* texto;
};

// The tables' rows are data, in tabelas/itau.tsv, made into these arrays at build time.
#include "finance/banks/tabelas/itau.inc"

const TabelaOcorrencias kOcorrencias {kItauRetorno240, kItauRetorno400, kItauRetornoComum};

} // namespace

TVORaBancoClass::OcorrenciasDoBanco TVORaBancoItau::TabelaDeOcorrencias() { return {&kOcorrencias}; }

QString TVORaBancoItau::CodMotivoRejeicaoToDescricao(TVORaTipoOcorrencia t, int codigo)
{
    return motivoRejeicao({kItauMotivos}, t, codigo);
}

std::span<const CodigoRemessa> CodigosRemessaLidosItau(bool comOutrosDadosEHibrido)
{
    const std::span<const CodigoRemessa> lista(kItauRemessaLida);
    return comOutrosDadosEHibrido ? lista : lista.first(lista.size() - 2);
}

TVORaBancoClass::CodigosDeRemessa TVORaBancoItau::InstrucoesDaRemessa() { return {kItauRemessaLida, {}}; }

QString TVORaBancoItau::TipoOcorrenciaToCodRemessa(TVORaTipoOcorrencia t)
{
    return codigoRemessa(Boleto().LayoutRemessa == c240 ? std::span<const CodigoRemessa>(kItauRemessa240)
                                                        : std::span<const CodigoRemessa>(kItauRemessa400),
                         t);
}

QString TVORaBancoItau::CodigoLiquidacao_Descricao(const QString& codigo)
{
    const QString c = codigo.trimmed();
    for (const CodigoTexto& l : kItauLiquidacao)
        if (c.compare(QLatin1StringView(l.codigo), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(l.texto);
    return {};
}

} // namespace quorel::bancos
