#pragma once
// The batch settlement of titles, receivable or payable: one payment of one customer or to one
// supplier spread over the titles selected in the list (FLAG 'S') of the current company, by due
// date then number. The batch row, its payments, the titles, the cash-book rows and the cleared
// flags are one transaction. What differs between the two sides (tables and columns, the
// rounding of the field exits, the checks and their words, what the payments carry) is in the
// side's LadoLote; the receivables' and the payables' batch classes only name theirs.
#include "base/currency.h"
#include "finance/baixa_titulo.h"
#include "finance/formas_pagamento.h"
#include "finance/receivables/liquidacao.h"
#include "report/dados.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <vector>

namespace quorel {
class Dialogos;
class TDados;
} // namespace quorel

namespace quorel::financeiro {

// A selected title with the interest its days overdue give (none where the side charges none).
struct SelecionadaLote {
    int codigo = 0;
    QString doc;
    QDate data, vencimento;
    Currency restante;
    int diasAtraso = 0;
    Currency percJuros, juros, saldoComJuros;
};

// One check of "F5 | Gravar", in the side's order, with its words.
struct ChecagemLote {
    enum Regra {
        Plano,
        Conta,
        Forma,
        Excede, // more paid than the total due
        MenorQueJuros, // less paid than the interest
        Vazio, // nothing paid
        DescontoJuros, // a negative interest or discount percentage, or a discount above 100 %
    };
    Regra regra;
    const char* mensagem;
};

// One side of the batch settlement.
struct LadoLote {
    const DescricaoTitulos& tabelas;
    QList<OpcaoCodigo> (*planos)(TDados&);
    QString colunaTotal; // the batch row's total paid: TOTAL_RECEBIDO, TOTAL_PAGO
    QString pessoaBaixa; // the payment's customer or supplier: FKCLIENTE, FKFORNECEDOR
    QString loteBaixa; // the payment's batch: FKLOTE, FK_LOTE
    // The company's daily interest runs on the days overdue beyond its grace, read-only then.
    bool jurosPorAtraso;
    // A field left with the value it holds changes nothing; otherwise its pair is computed again.
    bool saidaIgualMantem;
    // A percentage from an amount goes straight to two decimals (0 on a "Saldo:" of 0); else it
    // is taken to four decimals first, and a "Saldo:" of 0 leaves it as it was.
    bool percentualDireto;
    // The discount from its percentage is cut (not rounded) to the cent, again on leaving what
    // is paid.
    bool descontoCortado;
    // The payments carry the method's card fee (a fee row) and the cash session.
    bool taxaESessao;
    // The cash rows bear the batch's date (else the day it is written).
    bool caixaNaDataDoLote;
    // The batch key is taken again when the batch is written (the one shown is only a preview).
    bool chaveAoGravar;
    // How a title's status follows its remainder, and whether the selected titles the money did
    // not reach are recomputed when they have earlier payments.
    Quitacao quitacao;
    bool recalcularNaoAlcancadas;
    // The discount rate a payment keeps, as a fraction (10 % is 0.10), in the side's decimals.
    QString (*fracaoDesconto)(Currency percentual);
    void (TDados::*limparFlags)(int pessoa);
    std::vector<ChecagemLote> checagens;
    QString fimLinhaErro; // between "Erro ao Baixar parcela!" and the cause
    // The receipt print offered after a save; empty: a plain message of success.
    QString modeloRecibo;
    relatorio::Dados (*dadosRecibo)(TDados&, int lote, int pessoa) = nullptr;
    relatorio::Variaveis (*variaveisRecibo)(TDados&) = nullptr;
};

class BaixaLoteLogica {
public:
    BaixaLoteLogica(TDados& dados, Dialogos& dialogos, const LadoLote& lado, ModoCaixa caixa = {});
    // Where the windows over this logic ask and tell.
    Dialogos& dialogos() const { return m_dialogos; }

    // The list's preparation for a customer or supplier: the selected titles with their interest
    // and the batch row's opening values. Fewer than two selected: "Não é possivel fazer baixa
    // em lote para apenas um registro!\r\nFaça a baixa individual!" and false.
    bool preparar(int pessoa, const QDate& hoje = QDate::currentDate());
    const QList<SelecionadaLote>& selecionadas() const { return m_selecionadas; }
    int pessoa() const { return m_pessoa; }
    QString nomePessoa() const { return m_nome; }

    QList<OpcaoCodigo> planos() const;
    QList<OpcaoCodigo> contas() const;
    QList<OpcaoCodigo> formas() const; // neither store credit nor "no payment"

    // The batch row.
    int codigo = 0;
    QDate data;
    int plano = 0, conta = 0, formaPagamento = 0;
    Currency saldo, jurosPerc, jurosValor, totalComJuros, descontoPerc, descontoValor, totalFinal, totalPago;
    // The interest is the company's daily rate when it has one: its fields are read-only then.
    bool jurosSomenteLeitura() const { return m_jurosDia > Currency(); }

    // Field exits with the value typed: interest and discount are taken on "Saldo:", rounded as
    // the side says.
    void sairJurosPerc(Currency valor);
    void sairJurosValor(Currency valor);
    void sairDescontoPerc(Currency valor);
    void sairDescontoValor(Currency valor);
    void sairTotalPago(Currency valor);

    // "F5 | Gravar": the side's checks in order, then everything in one transaction; then the
    // receipt's offer or the word of success. True when saved. A failure writes nothing and says
    // "Erro ao Baixar parcela!" with its cause.
    bool gravar();
    // The payments the last save wrote, in the order written.
    const QList<int>& baixas() const { return m_baixas; }

    // The side's batch receipt over the batch row, the company and the customer.
    relatorio::Dados dadosRecibo() const;
    MostrarRelatorio mostrarRelatorio;

private:
    void totais();
    Currency percentualDoSaldo(Currency parte, Currency atual) const;
    Currency descontoDoPercentual() const;
    TDados& m_dados;
    Dialogos& m_dialogos;
    const LadoLote& m_lado;
    ModoCaixa m_caixa;
    int m_pessoa = 0;
    QString m_nome;
    Currency m_jurosDia;
    QList<SelecionadaLote> m_selecionadas;
    QList<int> m_baixas;
};

} // namespace quorel::financeiro
