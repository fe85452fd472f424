#pragma once
// The settlement core shared by receivables and payables: a title recomputed from its payments,
// the spread of one batch payment over several titles, and the cash-book rows of one payment.
// Each side describes its own tables in a DescricaoTitulos; nothing here names them.
// Everything runs inside the caller's transaction (one user action = one transaction).
#include "base/currency.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

namespace quorel {
class TDados;
}

namespace quorel::financeiro {

// The tables and columns of one side (receivables or payables).
struct DescricaoTitulos {
    QString titulos; // CRECEBER
    QString pessoa; // FKCLIENTE: the customer or supplier of a title
    QString pago; // VRECEBIDO: the sum of the payments
    QString dataBaixa; // DATA_RECEBIMENTO: the date of the last payment
    QString baixas; // CRRECEBIMENTO: one row per payment
    QString baixaTitulo; // FKRECEBER: the title a payment settles
    QString baixaEmpresa; // FKKEMPRESA
    QString caixaBaixa; // CAIXA.FKRECEBER: the payment a cash-book row belongs to
    QString prefixoDoc; // "REC.": DOC = prefix + title + "/" + payment
    QString movimento; // "RE": TIPO_MOVIMENTO of the payment's row
    bool entrada = true; // money comes in (ENTRADA) or goes out (SAIDA)
};

const DescricaoTitulos& descricaoReceber();
// The payables' tables (CPAGAR, CPPAGAMENTO, CAIXA.FKPAGAR, "PAG.", "PA", money out).
const DescricaoTitulos& descricaoPagar();

// 'A' open, 'P' partly settled, 'T' settled.
enum class Quitacao {
    DuasCasas, // a remainder rounded to two decimals of 0.01 or less settles the title
    TresCasas, // the same, cut to three decimals (batch settlement)
};

// Two decimals with halves away from zero, and three decimals cut toward zero.
Currency arred2(Currency v);
Currency trunc3(Currency v);
// base x perc / 100, kept to four decimals.
Currency percentual(Currency base, Currency perc);

// The amount a settlement screen proposes as paid: the whole amount due, followed through the
// interest and discount exits, until the user types an amount of his own, which then stays.
class ValorProposto {
public:
    void reiniciar() { m_digitado = false; }
    void acompanhar(Currency& valor, Currency devido) const
    {
        if (!m_digitado)
            valor = devido;
    }
    void digitar(Currency& valor, Currency digitado)
    {
        digitado = arred2(digitado);
        if (digitado == valor)
            return;
        valor = digitado;
        m_digitado = true;
    }

private:
    bool m_digitado = false;
};

// The status a remainder gives.
QString situacaoPorRestante(Currency restante, Quitacao modo);

struct TotaisTitulo {
    Currency valor, juros, desconto, pago, restante;
    QString situacao;
};

// A title recomputed from the sums of all its payments: JUROS, DESCONTO, the paid sum,
// VL_RESTANTE = VALOR - (paid - JUROS + DESCONTO) and the status by `modo`. `dataBaixa` (when
// valid) becomes the payment date; invalid, the date of the title's first payment. The title
// must be of the current company. Returns what was written.
TotaisTitulo recalcularTitulo(TDados& dados, const DescricaoTitulos& d, int titulo, const QDate& dataBaixa,
                              Quitacao modo = Quitacao::DuasCasas);
// After a payment was taken away: the sums again, the payment date cleared (kept as it was with
// `manterData`), 'A' when nothing is paid any more, else 'P' while something remains (a title
// still covered stays as it was).
TotaisTitulo recalcularEstorno(TDados& dados, const DescricaoTitulos& d, int titulo, bool manterData = false);
// The reversal of one payment `baixa` of a title, in the caller's transaction: the title locked,
// the payment's cash-book rows deleted with it, the title recomputed as above. Raises Erro when
// the payment is gone (reversed on another terminal). `caixaEstornado`, when given, receives what
// the deleted rows held in each account.
struct CaixaEstornado {
    QString conta; // CONTAS.DESCRICAO of the rows' account (empty for rows without one)
    Currency liquido; // entries less exits
};
TotaisTitulo estornarBaixa(TDados& dados, const DescricaoTitulos& d, int titulo, int baixa, bool manterData = false,
                           QList<CaixaEstornado>* caixaEstornado = nullptr);
// What a reversal took from the cash book, one sentence per account, for its success message:
// "Estornada do caixa, conta CAIXA GERAL, a saída de R$ 80,00."; empty when nothing.
QString textoEstornoBaixa(const QList<CaixaEstornado>& caixa);

// The title locked for this transaction (another terminal settling it at the same moment waits
// or fails with an update conflict, which emTransacao retries): its remainder and status.
// Raises Erro when it is gone or belongs to another company.
TotaisTitulo travarTitulo(TDados& dados, const DescricaoTitulos& d, int titulo);

// --- batch spread -------------------------------------------------------------------------------

struct TituloLote {
    int codigo = 0;
    Currency restante; // VL_RESTANTE
};

struct ParteLote {
    int codigo = 0;
    Currency parte; // VALOR_PARCELA: the principal this payment clears
    Currency juros, percJuros;
    Currency desconto, percDesconto;
    Currency valor; // VALOR_RECEBIDO = parte + juros - desconto
};

// One payment `pago` (with the interest `juros` inside it and the discount percentage
// `percDesconto` over the principal) spread over the titles in the order given (the caller sorts
// them by due date, then number). Each title is paid whole while the money lasts; the title
// where it runs out gets what is left. A part never exceeds its title's remainder, the interest
// goes in proportion to the money each title takes, and the payments never add up to more than
// `pago`: when `pago` is the whole amount due they add up to it exactly. Titles the money does
// not reach get no part.
QList<ParteLote> distribuirLote(const QList<TituloLote>& titulos, Currency pago, Currency juros, Currency percDesconto);

// --- cash book ------------------------------------------------------------------------------------

// One payment as the cash book sees it.
struct BaixaCaixa {
    int titulo = 0, baixa = 0;
    QDate data;
    Currency valor; // amount paid
    Currency taxa; // the payment method's fee percentage (card fee)
    int conta = 0, plano = 0, formaPagamento = 0;
    QString nome; // the customer's or supplier's name
    int empresaTitulo = 0; // the title's company
    int empresa = 0; // the current company (the fee row's)
    int usuario = 0;
    int planoTaxa = 0; // EMPRESA.ID_PLANO_TAXA_CARTAO
    QVariant subcaixa; // ID_SUBCAIXA of a cash session, or null
    bool lote = false; // a batch payment's rows (fee row "TX CARTÃO-" + name, "TC")
};

struct LinhaCaixa {
    QString doc, historico, movimento;
    Currency entrada, saida;
    int plano = 0;
    bool taxa = false;
};

// The rows of one payment: the money row, and a fee row when the fee is above 0. Histories are
// cut to the 50 characters of the column.
QList<LinhaCaixa> linhasCaixa(const DescricaoTitulos& d, const BaixaCaixa& b);
// Deletes the payment's earlier rows and writes its rows; returns their keys.
QList<int> gravarCaixa(TDados& dados, const DescricaoTitulos& d, const BaixaCaixa& b);

} // namespace quorel::financeiro
