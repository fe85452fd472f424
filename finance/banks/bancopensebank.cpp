/*
 * Inherits Banco do Brasil's handling; printing the account as a number drops its leading zeros,
 * so 0001 and 00012345 give "0001/12345".
 */
#include "finance/banks/bancopensebank.h"

#include "finance/banks/util.h"

namespace quorel::bancos {

TVORaBancoPenseBank::TVORaBancoPenseBank(TVORaBanco* AOwner)
    : TVORaBancoBrasil(AOwner)
{
    Nome = QStringLiteral("Pense Bank");
}

QString TVORaBancoPenseBank::MontarCampoCodigoCedente(const TVORaTitulo&)
{
    const TVORaCedente& c = Cedente();
    return c.Agencia() + u'/' + QString::number(paraInteiro(c.Conta()));
}

QUOREL_CLASSE_DE_BANCO(TVORaBancoPenseBank)

} // namespace quorel::bancos
