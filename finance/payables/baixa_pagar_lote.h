#pragma once
// Batch payable settlement ("Baixar - Contas à Pagar em Lote", TfrmBaixaPagarLote): one payment to
// one supplier spread over the payables selected in the list (FLAG 'S') of the current company,
// by due date then number. The batch row, its payments (FK_LOTE), the payables, one cash-book
// outflow per payment and the cleared flags are one transaction.
#include "base/currency.h"
#include "finance/formas_pagamento.h"

#include <QDate>
#include <QList>
#include <QString>

namespace quorel {
class Dialogos;
class TDados;
} // namespace quorel

namespace quorel::financeiro {

struct SelecionadaPagar {
    int codigo = 0;
    QString doc;
    QDate data, vencimento;
    Currency restante;
};

class BaixaPagarLoteLogica {
public:
    BaixaPagarLoteLogica(TDados& dados, Dialogos& dialogos);
    // Where the windows over this logic ask and tell.
    Dialogos& dialogos() const { return m_dialogos; }

    // The list's preparation for a supplier: the selected payables and the batch row's opening
    // values. Fewer than two selected: "Não é possivel fazer baixa em lote para apenas um
    // registro!\r\nFaça a baixa individual!" and false.
    bool preparar(int fornecedor, const QDate& hoje = QDate::currentDate());
    const QList<SelecionadaPagar>& selecionadas() const { return m_selecionadas; }
    int fornecedor() const { return m_fornecedor; }
    QString nomeFornecedor() const { return m_nome; }

    QList<OpcaoCodigo> planos() const; // debit entries
    QList<OpcaoCodigo> contas() const;
    QList<OpcaoCodigo> formas() const; // neither store credit nor "no payment"

    // The batch row.
    int codigo = 0; // shown; the key is taken again when it is written
    QDate data;
    int plano = 0, conta = 0, formaPagamento = 0;
    Currency saldo, jurosPerc, jurosValor, totalComJuros, descontoPerc, descontoValor, totalFinal, totalPago;

    // Field exits with the value typed: interest and discount are taken on "Saldo:"; the
    // discount amount from its percentage is cut (not rounded) to the cent, also on leaving
    // "Total Pago". With a "Saldo:" of 0 the percentages are 0.
    void sairJurosPerc(Currency valor);
    void sairJurosValor(Currency valor);
    void sairDescontoPerc(Currency valor);
    void sairDescontoValor(Currency valor);
    void sairTotalPago(Currency valor);

    // "F5 | Gravar": the checks in order, then everything in one transaction. True when saved;
    // a failure writes nothing and says "Erro ao Baixar parcela!" with its cause.
    bool gravar();
    // The payments the last save wrote, in the order written.
    const QList<int>& pagamentos() const { return m_pagamentos; }

private:
    void totais();
    TDados& m_dados;
    Dialogos& m_dialogos;
    int m_fornecedor = 0;
    QString m_nome;
    QList<SelecionadaPagar> m_selecionadas;
    QList<int> m_pagamentos;
};

} // namespace quorel::financeiro
