#pragma once
// The settlement of one title, receivable or payable: one payment with interest and discount,
// its cash-book rows and the title recomputed, all in one transaction; then the receipt's print
// or the plain word of success. What differs between the two sides (tables, rules of the field
// exits, the checks and their words, what the payment carries) is in the side's LadoBaixa; the
// receivables' and the payables' settlement classes only name theirs.
#include "base/currency.h"
#include "finance/formas_pagamento.h"
#include "finance/receivables/liquidacao.h"
#include "report/dados.h"

#include <QDate>
#include <QString>
#include <functional>
#include <vector>

namespace quorel {
class Dialogos;
class TDados;
} // namespace quorel

namespace quorel::financeiro {

// The list opened from the sale screen: receipts belong to the open cash session.
struct ModoCaixa {
    bool ativo = false;
    int lote = 0; // the session's batch (ID_SUBCAIXA)
};

// The title as the box "Dados da Conta" shows it.
struct ContaTitulo {
    int codigo = 0, pessoa = 0, empresa = 0; // pessoa: the customer or the supplier
    QString razao, doc, situacao;
    QDate emissao, vencimento;
    Currency valor, juros, desconto, pago, restante;
};

// One check of "F5 | Gravar", in the side's order, with its words and the field it sends to.
struct ChecagemBaixa {
    enum Regra {
        Plano, // no chart-of-accounts entry
        Conta, // the company names no cash account
        Data, // no payment date
        Excede, // more paid than is due
        Vazio, // something due and nothing paid
        DescontoJuros, // a negative interest or discount, or a discount above the debt
    };
    Regra regra;
    const char* mensagem;
    const char* campo;
};

// One side of the settlement.
struct LadoBaixa {
    const DescricaoTitulos& tabelas;
    // The entries offered (income for receivables, expenses for payables).
    QList<OpcaoCodigo> (*planos)(TDados&);
    // Days overdue beyond the company's grace give interest at its rate when the title opens.
    bool jurosPorAtraso;
    // A field left with the value it holds changes nothing; otherwise its pair is computed again.
    bool saidaIgualMantem;
    // A discount typed as an amount gives its percentage of "Saldo com Juros:" (else of "Saldo:").
    bool descontoSobreComJuros;
    // The user chooses the payment method (its card fee gives a fee row) and a cheque number, and
    // the payment belongs to the user and to the cash session; otherwise it is booked as cash.
    bool formaEscolhida;
    std::vector<ChecagemBaixa> checagens;
    QString fimLinhaErro; // between "Erro ao Baixar parcela!" and the cause
    QString perguntaSair;
    // The receipt print offered after a save; empty: a plain message of success.
    QString modeloRecibo;
    relatorio::Dados (*dadosRecibo)(TDados&, int baixa) = nullptr;
    relatorio::Variaveis (*variaveisRecibo)(TDados&) = nullptr;
};

// A field exit's new value, rounded to the cent, into `campo`; false (nothing changed) when the
// side keeps a value equal to the one held as it was.
bool mudouValor(Currency& campo, Currency valor, bool igualMantem);

// After a settlement is written: with no receipt print, the word of success; else the question
// whether to print it and, on yes, the receipt shown (a failure to read it is told).
using MostrarRelatorio = std::function<void(const QString& modelo, const relatorio::Dados&, const relatorio::Variaveis&)>;
void concluirBaixa(Dialogos& dialogos, const QString& modelo, const std::function<relatorio::Dados()>& dados,
                   const std::function<relatorio::Variaveis()>& variaveis, const MostrarRelatorio& mostrar);

// The title of the current company, or false when it is gone.
bool lerTitulo(TDados& dados, const DescricaoTitulos& d, int codigo, ContaTitulo& conta);

class BaixaTituloLogica {
public:
    BaixaTituloLogica(TDados& dados, Dialogos& dialogos, const LadoBaixa& lado, ModoCaixa caixa = {});
    // Where the windows over this logic ask and tell.
    Dialogos& dialogos() const { return m_dialogos; }
    const LadoBaixa& lado() const { return m_lado; }

    // On show: a new payment with its defaults (the company's general cash account, today, the
    // title's remainder as "Saldo:", the interest of the days overdue where the side charges
    // it). False (with the reason told) when the title is gone.
    bool abrir(int titulo, const QDate& hoje = QDate::currentDate());
    const ContaTitulo& conta() const { return m_conta; }
    int diasAtraso() const { return m_dias; }
    QString legendaAtraso() const; // "10 dias de atraso"

    QList<OpcaoCodigo> planos() const;
    QList<OpcaoCodigo> contas() const;
    QList<OpcaoCodigo> formas() const;

    // The payment.
    int plano = 0, formaPagamento = 1, contaDestino = 0;
    Currency valorParcela, percJuros, juros, percDesconto, desconto, valorPago;
    QDate data;
    QString numeroCheque;
    // "Saldo com Juros:" and what is due ("Valor à Receber:" / "Valor à Pagar:").
    Currency saldoComJuros() const;
    Currency tSaldo() const;

    // Field exits with the value typed; percentages are taken on "Saldo:" and a discount amount
    // gives its percentage as the side says; with a base of 0 the percentage is 0.
    void sairJuros(Currency valor);
    void sairPercJuros(Currency valor);
    void sairDesconto(Currency valor);
    void sairPercDesconto(Currency valor);
    // What is paid opens with the whole amount due and follows it through the interest and
    // discount exits until the user types an amount of his own here.
    void sairPago(Currency valor);

    // "F5 | Gravar": the side's checks in order (the field of a refused one in campoFoco), then
    // the payment, its cash-book rows and the title in one transaction; then the receipt's offer
    // or the word of success. True when saved. A failure writes nothing and says "Erro ao Baixar
    // parcela!" with its cause.
    bool gravar();
    QString campoFoco;
    int baixa() const { return m_baixa; } // the payment written
    // Esc: the side's question.
    bool sair();

    // The receipt print over the saved payment (receivables), with the variables "CAIXA" and
    // "USUARIO". The screen sets how it is shown (preview by default).
    relatorio::Dados dadosRecibo() const;
    relatorio::Variaveis variaveisRecibo() const;
    MostrarRelatorio mostrarRelatorio;

private:
    TDados& m_dados;
    Dialogos& m_dialogos;
    const LadoBaixa& m_lado;
    ModoCaixa m_caixa;
    ContaTitulo m_conta;
    int m_dias = 0;
    int m_baixa = 0;
    ValorProposto m_proposto;
    void acompanharPago();
};

} // namespace quorel::financeiro
