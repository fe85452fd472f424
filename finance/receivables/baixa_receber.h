#pragma once
// Receivable settlement ("Baixar - Contas à Receber", TfrmBaixaReceber): one receipt against one
// receivable, with interest for the days overdue and a discount, its cash-book rows and the
// receivable recomputed, all in one transaction; then the offer of the printed receipt.
#include "base/currency.h"
#include "finance/formas_pagamento.h"
#include "finance/receivables/liquidacao.h"
#include "report/dados.h"

#include <QDate>
#include <QString>
#include <functional>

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

// The receivable as the box "Dados da Conta" shows it.
struct ContaReceber {
    int codigo = 0, cliente = 0, empresa = 0;
    QString razao, doc, situacao;
    QDate emissao, vencimento;
    Currency valor, juros, desconto, recebido, restante;
};

class BaixaReceberLogica {
public:
    BaixaReceberLogica(TDados& dados, Dialogos& dialogos, ModoCaixa caixa = {});
    // Where the windows over this logic ask and tell.
    Dialogos& dialogos() const { return m_dialogos; }

    // FormShow on the receivable: a new receipt with its defaults, the days overdue and the
    // interest they give. False (with the reason told) when the receivable is gone.
    bool abrir(int receber, const QDate& hoje = QDate::currentDate());
    const ContaReceber& conta() const { return m_conta; }
    int diasAtraso() const { return m_dias; }
    QString legendaAtraso() const; // "10 dias de atraso"

    QList<OpcaoCodigo> planos() const;
    QList<OpcaoCodigo> contas() const;
    QList<OpcaoCodigo> formas() const;

    // The receipt.
    int plano = 0, formaPagamento = 1, contaDestino = 0;
    Currency valorParcela, percJuros, juros, percDesconto, desconto, valorRecebido;
    QDate data;
    QString numeroCheque;
    // "Saldo com Juros:" and "Valor à Receber:".
    Currency saldoComJuros() const;
    Currency tSaldo() const;

    // Field exits with the value typed: a value equal to the one held changes nothing. The
    // interest's percentage and the discount typed as a percentage are taken on "Saldo:"; a
    // discount typed as an amount gives its percentage of "Saldo com Juros:".
    void sairJuros(Currency valor);
    void sairPercJuros(Currency valor);
    void sairDesconto(Currency valor);
    void sairPercDesconto(Currency valor);
    // "Valor Recebido:" opens with the whole "Valor à Receber:" and follows it through the
    // interest and discount exits until the user types an amount of his own here.
    void sairRecebido(Currency valor);

    // "F5 | Gravar": the checks in order (the field of a refused one in campoFoco), then the
    // receipt, its cash-book rows and the receivable in one transaction; then the offer of the
    // receipt print. True when saved. A failure writes nothing and says "Erro ao Baixar parcela!"
    // with its cause.
    bool gravar();
    QString campoFoco;
    int recebimento() const { return m_recebimento; }
    // Esc: "Tem Certeza de que deseja sair do contas a receber?".
    bool sair();

    // "RelReciboBobina.fr3" over the saved receipt, the company and the customer, with the
    // variables "CAIXA" and "USUARIO". The screen sets how it is shown (preview by default).
    relatorio::Dados dadosRecibo() const;
    relatorio::Variaveis variaveisRecibo() const;
    std::function<void(const QString& modelo, const relatorio::Dados&, const relatorio::Variaveis&)> mostrarRelatorio;

private:
    TDados& m_dados;
    Dialogos& m_dialogos;
    ModoCaixa m_caixa;
    ContaReceber m_conta;
    int m_dias = 0;
    int m_recebimento = 0;
    ValorProposto m_proposto;
    void acompanharRecebido();
};

// The receipt print of a stored receipt (also the list's "Recibo").
relatorio::Dados dadosReciboReceber(TDados& dados, int recebimento);
// "CAIXA" = "CAIXA GERAL", "USUARIO" = the current user's login.
relatorio::Variaveis variaveisRecibo(TDados& dados);
// The customer data set "frxDBClientes" of a receipt print.
relatorio::ConjuntoDados conjuntoCliente(TDados& dados, int cliente);
relatorio::ConjuntoDados conjuntoEmpresa(TDados& dados);

} // namespace quorel::financeiro
