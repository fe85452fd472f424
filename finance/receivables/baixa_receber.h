#pragma once
// Receivable settlement ("Baixar - Contas à Receber", TfrmBaixaReceber): the receivables' side of
// the one settlement of titles, and the printed receipt of a stored receipt.
#include "finance/baixa_titulo.h"
#include "report/dados.h"

namespace quorel {
class Dialogos;
class TDados;
} // namespace quorel

namespace quorel::financeiro {

// The receivables' side of the settlement: CRECEBER and CRRECEBIMENTO, income entries, the
// interest of the days overdue, the method and cheque of the receipt, its cash session, and
// the offer of "RelReciboBobina.fr3" after a save.
const LadoBaixa& ladoBaixaReceber();

// "Baixar - Contas à Receber": one receipt against one receivable.
class BaixaReceberLogica : public BaixaTituloLogica {
public:
    BaixaReceberLogica(TDados& dados, Dialogos& dialogos, ModoCaixa caixa = {})
        : BaixaTituloLogica(dados, dialogos, ladoBaixaReceber(), caixa)
    {
    }
};

// The receipt print of a stored receipt (also the list's "Recibo").
relatorio::Dados dadosReciboReceber(TDados& dados, int recebimento);
// "CAIXA" = "CAIXA GERAL", "USUARIO" = the current user's login.
relatorio::Variaveis variaveisRecibo(TDados& dados);
// The customer data set "frxDBClientes" of a receipt print.
relatorio::ConjuntoDados conjuntoCliente(TDados& dados, int cliente);
relatorio::ConjuntoDados conjuntoEmpresa(TDados& dados);

} // namespace quorel::financeiro
