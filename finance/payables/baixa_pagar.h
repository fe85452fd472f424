#pragma once
// Payable settlement ("Baixar - Contas à Pagar", TfrmBaixaPagar): one payment against one
// payable, with interest and discount, its cash-book outflow ("PAG.", "PA") and the payable
// recomputed from all its payments, in one transaction over the settlement core shared with the
// receivables.
#include "base/currency.h"
#include "finance/formas_pagamento.h"
#include "finance/receivables/liquidacao.h"

#include <QDate>
#include <QString>

namespace quorel {
class Dialogos;
class TDados;
} // namespace quorel

namespace quorel::financeiro {

// The payable as the box "Dados da Conta" shows it.
struct ContaPagar {
    int codigo = 0, fornecedor = 0, empresa = 0, compra = 0;
    QString razao, doc, situacao;
    QDate emissao, vencimento;
    Currency valor, juros, desconto, pago, restante;
};

// The payable of the current company, or false when it is gone.
bool lerContaPagar(TDados& dados, int codigo, ContaPagar& conta);

class BaixaPagarLogica {
public:
    BaixaPagarLogica(TDados& dados, Dialogos& dialogos);
    // Where the windows over this logic ask and tell.
    Dialogos& dialogos() const { return m_dialogos; }

    // On show: a new payment with its defaults (the company's general cash account, today, the
    // payable's remainder as "Saldo:"). False (with the reason told) when the payable is gone.
    bool abrir(int pagar, const QDate& hoje = QDate::currentDate());
    const ContaPagar& conta() const { return m_conta; }

    QList<OpcaoCodigo> planos() const; // debit entries
    QList<OpcaoCodigo> contas() const; // accounts that are not register drawers

    // The payment.
    int plano = 0, contaDestino = 0;
    Currency valorParcela, percJuros, juros, percDesconto, desconto, valorPago;
    QDate data;
    // "Saldo com Juros:" and "Valor à Pagar:".
    Currency saldoComJuros() const;
    Currency tSaldo() const;

    // Field exits with the value typed: percentages and amounts are taken on "Saldo:"
    // (VALOR_PARCELA); with a "Saldo:" of 0 the percentage is 0.
    void sairPercJuros(Currency valor);
    void sairJuros(Currency valor);
    void sairPercDesconto(Currency valor);
    void sairDesconto(Currency valor);
    // "Valor Pago:" opens with the whole "Valor à Pagar:" and follows it through the interest
    // and discount exits until the user types an amount of his own here.
    void sairPago(Currency valor);

    // "F5 | Gravar": the checks in order (the refused field in campoFoco), then the payment, its
    // cash-book outflow and the payable in one transaction. True when saved; a failure writes
    // nothing and says "Erro ao Baixar parcela!" with its cause.
    bool gravar();
    QString campoFoco;
    int pagamento() const { return m_pagamento; }
    // Esc: "Tem Certeza de que deseja sair da baixa de contas a pagar?".
    bool sair();

private:
    TDados& m_dados;
    Dialogos& m_dialogos;
    ContaPagar m_conta;
    int m_pagamento = 0;
    ValorProposto m_proposto;
    void acompanharPago();
};

} // namespace quorel::financeiro
