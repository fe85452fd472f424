/*
 * Describes the payables' side of the batch settlement as one constant table, which
 * BaixaPagarLoteLogica hands to its base class, together with the function that formats the
 * discount rate.
 */
#include "finance/payables/baixa_pagar_lote.h"

#include "app/data/dados.h"
#include "base/dinheiro.h"

namespace quorel::financeiro {

namespace {

// Batch payments keep the discount rate as a fraction to the cent (10 % is 0.10), as they are read.
QString fracaoDescontoPagar(Currency percentual)
{
    // Digits beyond the second decimal of the fraction are lost: 12.34 % gives 0.1234 and is kept
    // as 0.12.
    return arred2(dividir(percentual, qint64(100), Arredondamento::MeioParaCima)).toString(2);
}

} // namespace

const LadoLote& ladoLotePagar()
{
    // The values are matched to LadoLote's members by position, so a new one must go exactly where
    // its member is declared; two swapped flags would still compile.
    static const LadoLote lado {
        descricaoPagar(),
        planosDebito,
        QStringLiteral("TOTAL_PAGO"),
        QStringLiteral("FKFORNECEDOR"),
        QStringLiteral("FK_LOTE"),
        false,
        false,
        true,
        true,
        false,
        false,
        true,
        Quitacao::DuasCasas,
        false,
        fracaoDescontoPagar,
        &TDados::limpaFlagCP,
        {
            {ChecagemLote::Plano, "Preencha Plano de Contas"},
            {ChecagemLote::Conta, "Preencha Contas"},
            {ChecagemLote::Forma, "Preencha Forma de Pagamento"},
            {ChecagemLote::Excede, "Valor Pago não pode ser maior que Valor à Pagar!"},
            {ChecagemLote::MenorQueJuros, "Valor Pago não pode ser menor que o Juros!"},
            {ChecagemLote::Vazio, "Informe o Valor Pago!"},
            {ChecagemLote::DescontoJuros, "Desconto ou juros inválido!"},
        },
        QStringLiteral("\r\n"),
        {},
    };
    return lado;
}

} // namespace quorel::financeiro
