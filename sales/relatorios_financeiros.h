#pragma once
// The financial report screens' selections: the payables and receivables listings (one logic,
// told apart by a description of their table and captions) and the cash-book movement with its
// opening and closing balances. "All" look-ups add no condition: every company, every person.
// A receivable's overdue interest JUROS_ATRASO is the company's JUROS_DIA × the days overdue ×
// the row's own open balance / 100.
//
// The financial summary per account at a date (TfrmParFinanceiro) and the balance of a period
// (TfrmParBalanco) read every company for the "all" row, whatever its code.
#include "base/currency.h"
#include "sales/relatorios_comum.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace quorel {

class TDados;

namespace vendas {

// What tells the payables listing from the receivables one.
struct DescricaoTitulos {
    QString tabela, alias, colunaPessoa, colunaPago, colunaBaixa, filtroPessoa, todosPessoa, modelo, conjunto;
    QString textoAberto, textoPagas, textoBaixa; // "À Pagar"/"À Receber", "Pagas"/"Recebidas", "Pagamento"/"Recebimento"
    bool juros = false; // the receivables' overdue columns
};
const DescricaoTitulos& titulosPagar();
const DescricaoTitulos& titulosReceber();

struct LinhaTitulo {
    int codigo = 0;
    QString doc, razao;
    QDate data, vencimento;
    Currency valor, juros, desconto, pago, restante;
    QString situacao;
    int diasAtraso = 0;
    Currency jurosAtraso;
};

// JUROS_DIA × days × balance / 100, to cents.
Currency jurosAtraso(Currency jurosDia, int dias, Currency saldo);

class TitulosRelatorioLogica {
public:
    TitulosRelatorioLogica(TDados& dados, const DescricaoTitulos& descricao);

    enum class TipoPeriodo {
        Todos = 0,
        Emissao,
        Vencimento,
        Baixa
    };
    enum class Situacao {
        Todos = 0,
        Abertas,
        Pagas,
        Atrasadas
    };
    QStringList tiposPeriodo() const;
    QStringList situacoes() const;

    void carregarListas();
    QList<OpcaoLista> pessoas, empresas;
    int pessoa = 0, empresa = 0;
    TipoPeriodo tipoPeriodo = TipoPeriodo::Todos;
    Situacao situacao = Situacao::Todos;
    QDate inicio, fim;
    QDate hoje = QDate::currentDate();

    QList<LinhaTitulo> linhas() const;
    QString parametro() const;
    estoque::PedidoRelatorio relatorio() const;

private:
    TDados& m_dados;
    const DescricaoTitulos& m_d;
};

struct LinhaCaixa {
    int codigo = 0;
    QDate emissao;
    QString doc, historico, plano, conta, conta2, tipoMovimento;
    Currency entrada, saida;
};

class CaixaRelatorioLogica {
public:
    explicit CaixaRelatorioLogica(TDados& dados);
    void carregarListas();
    QList<OpcaoLista> contas, planos, empresas;
    int conta = 0, plano = 0, empresa = 0;
    bool informarPeriodo = false;
    QDate inicio, fim;

    QList<LinhaCaixa> movimento() const;
    Currency saldoAnterior() const;
    // The opening balance plus entries minus exits; 0 for a period without movement.
    Currency saldoFinal(const QList<LinhaCaixa>& mov, Currency anterior) const;
    QString parametro() const;
    estoque::PedidoRelatorio relatorio() const;

private:
    QString condicoes(QVariantList& p) const;
    TDados& m_dados;
};

struct LinhaResumoFinanceiro {
    QString conta;
    Currency entrada, saida;
    std::optional<Currency> saldo; // none when one of the two sums found no row
};

class ResumoFinanceiroLogica {
public:
    explicit ResumoFinanceiroLogica(TDados& dados);
    void carregarListas();
    QList<OpcaoLista> empresas;
    int empresa = 0;
    QDate data = QDate::currentDate();
    // The cash, bank and safe accounts with cash-book rows up to the date, then the open
    // receivables and payables due by then.
    QList<LinhaResumoFinanceiro> linhas() const;
    QString parametro() const;
    estoque::PedidoRelatorio relatorio() const;

private:
    TDados& m_dados;
};

struct LinhaBalanco {
    QString conta;
    QDate data;
    QString nome;
    Currency entrada, saida;
};

class BalancoLogica {
public:
    explicit BalancoLogica(TDados& dados);
    void carregarListas();
    QList<OpcaoLista> empresas;
    int empresa = 0;
    QDate inicio, fim; // the current month
    QDate hoje = QDate::currentDate();
    // "CAIXA E BANCOS": each account's balance at the end date (above zero as an entry, else as
    // an exit with its sign); "CONTAS À RECEBER" / "CONTAS À PAGAR": the open titles due in the
    // period. Ordered by group and date.
    QList<LinhaBalanco> linhas() const;
    QString parametro() const;
    estoque::PedidoRelatorio relatorio() const;

private:
    TDados& m_dados;
};

} // namespace vendas
} // namespace quorel
