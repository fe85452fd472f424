#pragma once
// Batch receivable settlement ("Baixar - Contas à Receber em Lote", TfrmBaixaReceberLote): one
// payment of one customer spread over the receivables selected in the list (FLAG 'S'), by due
// date then number. The batch row, its receipts (FKLOTE), the receivables, the cash-book rows and
// the cleared flags are one transaction.
#include "base/currency.h"
#include "finance/formas_pagamento.h"
#include "finance/receivables/baixa_receber.h"
#include "report/dados.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>

namespace quorel {
class Dialogos;
class TDados;
} // namespace quorel

namespace quorel::financeiro {

// A selected receivable with the interest its days overdue give.
struct SelecionadaLote {
    int codigo = 0;
    QString doc;
    QDate data, vencimento;
    Currency restante;
    int diasAtraso = 0;
    Currency percJuros, juros, saldoComJuros;
};

class BaixaReceberLoteLogica {
public:
    BaixaReceberLoteLogica(TDados& dados, Dialogos& dialogos, ModoCaixa caixa = {});
    // Where the windows over this logic ask and tell.
    Dialogos& dialogos() const { return m_dialogos; }

    // The list's preparation for a customer: the selected receivables with their interest and
    // the batch row's opening values. Fewer than two selected: "Não é possivel fazer baixa em
    // lote para apenas um registro!\r\nFaça a baixa individual!" and false.
    bool preparar(int cliente, const QDate& hoje = QDate::currentDate());
    const QList<SelecionadaLote>& selecionadas() const { return m_selecionadas; }
    int cliente() const { return m_cliente; }
    QString nomeCliente() const { return m_nome; }

    QList<OpcaoCodigo> planos() const;
    QList<OpcaoCodigo> contas() const;
    QList<OpcaoCodigo> formas() const;

    // The batch row (CRRECEBIMENTO_LOTE).
    int codigo = 0;
    QDate data;
    int plano = 0, conta = 0, formaPagamento = 0;
    Currency saldo, jurosPerc, jurosValor, totalComJuros, descontoPerc, descontoValor, totalFinal, totalRecebido;
    // The interest is the company's daily rate when it has one: its fields are read-only then.
    bool jurosSomenteLeitura() const { return m_jurosDia > Currency(); }

    // Field exits with the value typed: a value equal to the one held changes nothing. The
    // interest and the discount are taken on "Saldo:".
    void sairJurosPerc(Currency valor);
    void sairJurosValor(Currency valor);
    void sairDescontoPerc(Currency valor);
    void sairDescontoValor(Currency valor);

    // "F5 | Gravar": the checks in order, then everything in one transaction; the offer of the
    // receipt print. True when saved. A failure writes nothing and says "Erro ao Baixar
    // parcela!" with its cause.
    bool gravar();
    // The receipts the last save wrote, in the order written.
    const QList<int>& recebimentos() const { return m_recebimentos; }

    // "RelReciboBobinaLote.fr3" over the batch row, the company and the customer.
    relatorio::Dados dadosRecibo() const;
    std::function<void(const QString& modelo, const relatorio::Dados&, const relatorio::Variaveis&)> mostrarRelatorio;

private:
    void totais();
    TDados& m_dados;
    Dialogos& m_dialogos;
    ModoCaixa m_caixa;
    int m_cliente = 0;
    QString m_nome;
    Currency m_jurosDia;
    QList<SelecionadaLote> m_selecionadas;
    QList<int> m_recebimentos;
};

} // namespace quorel::financeiro
