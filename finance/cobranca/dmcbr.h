#pragma once
// TdtmCBR, the collection data module: the program's one slip component (with the standard slip
// layout linked), set up from the company's CBR_CONFIG row before every use (ConfigurarBoleta),
// its e-mail of slips (EnviarEmal), and the numbers of new remittances and returns. The numbers
// come from the generators GEN_CBR_REMESSA and GEN_CBR_RETORNO, unique in the whole database and
// never repeated between terminals (a MAX()+1 read inside two transactions gave both the same).
#include "app/data/contexto.h"
#include "finance/cobranca.h"

namespace quorel::financeiro {

class TdtmCBR : public Modulo, public ConfiguracaoCobranca {
public:
    explicit TdtmCBR(TDados& dados);
    static TdtmCBR& global(TDados& dados);
    static void registrar();

    // TCbrREMESSA.GetNewID / TCbrRETORNO.GetNewIDCBR_RETORNO; a number that is not positive
    // raises "Erro na geração do identificador das Remessas!" / "... dos Retornos!".
    qint64 GetNewIDRemessa();
    qint64 GetNewIDRetorno();

private:
    TDados& m_dados;
};

} // namespace quorel::financeiro
