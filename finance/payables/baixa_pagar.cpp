/*
 * Supplies the constants, messages and checks with which BaixaPagarLogica sets up the general
 * settlement for payables.
 */
#include "finance/payables/baixa_pagar.h"

namespace quorel::financeiro {

const LadoBaixa& ladoBaixaPagar()
{
    // Built on the first call and kept until the program ends, so the reference handed to the base
    // class stays valid. Each check pairs its message with the name of the field concerned.
    static const LadoBaixa lado {
        descricaoPagar(),
        planosDebito,
        false,
        false,
        false,
        false,
        {
            {ChecagemBaixa::Plano, "Digite o TIPO DE CONTA!", "FKPLANO"},
            {ChecagemBaixa::Data, "Digite DATA DE  PAGAMENTO!", "DATA"},
            {ChecagemBaixa::Excede, "VALOR PAGO não pode ser maior que valor da conta!", "VALOR_RECEBIDO"},
            {ChecagemBaixa::Conta, "Configure a conta caixa no cadastro de empresa!", "FKCONTA"},
            {ChecagemBaixa::Vazio, "Digite o valor Pago!", "VALOR_RECEBIDO"},
            {ChecagemBaixa::DescontoJuros, "Desconto ou juros inválido!", "DESCONTO"},
        },
        QStringLiteral("\r\n"),
        QStringLiteral("Tem Certeza de que deseja sair da baixa de contas a pagar?"),
        {},
    };
    return lado;
}

} // namespace quorel::financeiro
