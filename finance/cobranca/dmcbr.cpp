/*
 * Registers the collection module and hands out its shared instance, and draws the ids of new
 * remittances and returns from Numerador, turning a result of zero or less into an exception so
 * that no caller stores it.
 */
#include "finance/cobranca/dmcbr.h"

#include "app/data/dados.h"
#include "base/errors.h"

namespace quorel::financeiro {

TdtmCBR::TdtmCBR(TDados& dados)
    : ConfiguracaoCobranca(dados)
    , m_dados(dados)
{
}

TdtmCBR& TdtmCBR::global(TDados& dados) { return moduloDe<TdtmCBR>(dados, QStringLiteral("TdtmCBR")); }

void TdtmCBR::registrar()
{
    // The name must stay equal to the one global() asks for.
    Contexto::registrar(QStringLiteral("TdtmCBR"),
                        [](Contexto& c) -> std::unique_ptr<Modulo> { return std::make_unique<TdtmCBR>(c.Dados()); });
}

qint64 TdtmCBR::GetNewIDRemessa()
{
    const int n = m_dados.Numerador(QStringLiteral("CBR_REMESSA"), QStringLiteral("ID_CBR_REMESSA"));
    if (n <= 0)
        throw Erro(QStringLiteral("Erro na geração do identificador das Remessas!"));
    return n;
}

qint64 TdtmCBR::GetNewIDRetorno()
{
    const int n = m_dados.Numerador(QStringLiteral("CBR_RETORNO"), QStringLiteral("ID_CBR_RETORNO"));
    if (n <= 0)
        throw Erro(QStringLiteral("Erro na geração do identificador dos Retornos!"));
    return n;
}

} // namespace quorel::financeiro
