/*
 * Supplies what the shared batch settlement needs to work on receivables: a table of names,
 * switches, messages and functions, plus the data of the batch receipt. BaixaReceberLoteLogica
 * passes the table to its base class, which holds the settlement itself. The receipt reuses the
 * customer and company sets of the single settlement.
 */
#include "finance/receivables/baixa_lote.h"

#include "app/data/dados.h"
#include "report/ui/adaptador.h"

#include <QSqlQuery>

namespace quorel::financeiro {

namespace {

// A batch receipt keeps its discount rate as a fraction (10 % is 0.10), as the batch rows have
// always been read; the single settlement keeps the percentage.
QString fracaoDescontoReceber(Currency percentual) { return Currency::fromRaw(percentual.raw() / 100).toString(4); }

// "RelReciboBobinaLote.fr3": the batch row, the customer and the company.
relatorio::Dados dadosReciboLote(TDados& dados, int lote, int cliente)
{
    relatorio::Dados d;
    // The company in the condition keeps another company's batch out of the print; the left join
    // keeps the row when the batch has no payment method.
    QSqlQuery r = dados.Conexao.executar(
        QStringLiteral("SELECT L.*, FP.DESCRICAO FORMA_PAGAMENTO FROM CRRECEBIMENTO_LOTE L "
                       "LEFT JOIN FORMA_PAGAMENTO FP ON FP.CODIGO = L.FK_FPG WHERE L.CODIGO = ? AND L.FK_EMPRESA = ?"),
        {lote, dados.idEmpresa});
    d.adicionar(relatorio::conjuntoDeConsulta(QStringLiteral("frxDBRecibo"), r));
    d.adicionar(conjuntoCliente(dados, cliente));
    d.adicionar(conjuntoEmpresa(dados));
    return d;
}

} // namespace

const LadoLote& ladoLoteReceber()
{
    // Built on the first call and shared from then on. The values are matched by position, so a
    // field added to or moved in LadoLote must be added or moved here too, above all among the
    // neighbouring booleans, where a swap still compiles.
    static const LadoLote lado {
        descricaoReceber(),
        planosCredito,
        QStringLiteral("TOTAL_RECEBIDO"),
        QStringLiteral("FKCLIENTE"),
        QStringLiteral("FKLOTE"),
        true,
        true,
        false,
        false,
        true,
        true,
        false,
        Quitacao::TresCasas,
        true,
        fracaoDescontoReceber,
        &TDados::limpaFlagCR,
        {
            {ChecagemLote::Plano, "Preencha Plano de Contas"},
            {ChecagemLote::Conta, "Preencha Contas"},
            {ChecagemLote::Forma, "Preencha Forma de Pagamento"},
            {ChecagemLote::Excede, "Valor Recebido não pode ser maior que Valor à Receber!"},
            {ChecagemLote::MenorQueJuros, "Valor Recebido não pode ser menor que o Juros!"},
            {ChecagemLote::Vazio, "Informe o valor Pago!"},
        },
        QStringLiteral("\r"),
        QStringLiteral("RelReciboBobinaLote.fr3"),
        dadosReciboLote,
        variaveisRecibo,
    };
    return lado;
}

} // namespace quorel::financeiro
