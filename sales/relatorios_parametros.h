#pragma once
// The smaller report parameter screens, each a filter set, a query with bound values, a template
// and its variables: the quote history (TfrmParOrcamento), the product ranking (TfrmParProduto,
// four tags), the daily cash-session movements (TfrmParDiario), sales by payment method
// (TfrmParFPG), card credits (TfrmParFinanceiroCartao), the chart-of-accounts report
// (TfrmParPlanoConta), changed prices (TfrmPrecoAlterado) and the cash-session picker
// (TfrmParResumoCaixa) that opens the closing summary to be looked at. An "all" row adds no
// condition ("all companies" is every company); screens without a company look-up read the login
// company's rows.
#include "base/currency.h"
#include "report/dados.h"
#include "sales/relatorios_comum.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace quorel {

class Dialogos;
class TDados;

namespace vendas {

// A period with its check box: the pickers' dates when ticked, the screen's own wide range
// otherwise.
struct PeriodoRelatorio {
    bool informar = false;
    QDate inicio, fim;
    QDate padraoInicio, padraoFim;
    PeriodoRelatorio(QDate padraoI, QDate padraoF);
    QDate de() const { return informar ? inicio : padraoInicio; }
    QDate ate() const { return informar ? fim : padraoFim; }
};

class OrcamentosRelatorioLogica {
public:
    explicit OrcamentosRelatorioLogica(TDados& dados);
    void carregarListas();
    QList<OpcaoLista> vendedores, clientes, empresas;
    int vendedor = 0, cliente = 0, empresa = 0;
    PeriodoRelatorio periodo {QDate(100, 1, 1), QDate(9999, 12, 31)};
    relatorio::ConjuntoDados linhas() const;
    QString parametro() const;
    estoque::PedidoRelatorio relatorio() const;

private:
    TDados& m_dados;
};

class RankingProdutosLogica {
public:
    // tag 1 most sold, 2 least sold, 3 most profitable, 4 least profitable.
    RankingProdutosLogica(TDados& dados, int tag);
    int tag() const { return m_tag; }
    QString titulo() const; // the menu item's caption
    bool porVendas() const { return m_tag <= 2; }
    QString quantidade = QStringLiteral("1"); // how many products, as typed
    enum class Ordem {
        Quantidade = 0,
        Valor = 1
    };
    Ordem ordem = Ordem::Quantidade;
    PeriodoRelatorio periodo {{}, {}}; // unchecked: no date condition at all
    // Letters or a count below 1: nothing (the message is the caller's).
    std::optional<int> limite() const;
    relatorio::ConjuntoDados linhas(int n) const;
    // F4: "Informe a quantidade de produtos!" for a count that is not a number.
    std::optional<estoque::PedidoRelatorio> relatorio(Dialogos& dialogos) const;

private:
    TDados& m_dados;
    int m_tag;
};

class DiarioRelatorioLogica {
public:
    explicit DiarioRelatorioLogica(TDados& dados);
    void carregarListas();
    QList<OpcaoLista> contas, usuarios;
    int conta = 0, usuario = 0;
    QDate data = QDate::currentDate();
    relatorio::ConjuntoDados linhas() const;
    estoque::PedidoRelatorio relatorio() const;

private:
    TDados& m_dados;
};

// What the payment-method, card and chart-of-accounts screens share: the company look-up, the
// period (01/01/1900 to 01/12/9999 unchecked) and "Empresa:<look-up> | Periodo de :<d> até <d>"
// over the dates used.
class RelatorioEmpresaPeriodo {
public:
    explicit RelatorioEmpresaPeriodo(TDados& dados);
    void carregarListas();
    QList<OpcaoLista> empresas;
    int empresa = 0;
    PeriodoRelatorio periodo {QDate(1900, 1, 1), QDate(9999, 12, 1)};
    QString parametro() const;

protected:
    // Condicoes with the dates used, then the company on `coluna` when one is chosen.
    Condicoes condicoes(const QString& colunaEmpresa) const;
    TDados& m_dados;
};

class VendasFpgRelatorioLogica : public RelatorioEmpresaPeriodo {
public:
    using RelatorioEmpresaPeriodo::RelatorioEmpresaPeriodo;
    bool detalhado = false;
    relatorio::ConjuntoDados resumo() const;
    relatorio::ConjuntoDados detalhe() const;
    // The pickers' dates, also while the period is unchecked.
    QString parametro() const;
    estoque::PedidoRelatorio relatorio() const;

private:
    Condicoes filtro() const;
};

class CartaoRelatorioLogica : public RelatorioEmpresaPeriodo {
public:
    using RelatorioEmpresaPeriodo::RelatorioEmpresaPeriodo;
    enum class Local {
        Caixa = 0,
        Receber = 1
    };
    Local local = Local::Caixa;
    relatorio::ConjuntoDados linhas() const;
    estoque::PedidoRelatorio relatorio() const;
};

class PlanoContaRelatorioLogica : public RelatorioEmpresaPeriodo {
public:
    using RelatorioEmpresaPeriodo::RelatorioEmpresaPeriodo;
    void carregarListas();
    QList<OpcaoLista> planos;
    int plano = 0;
    bool detalhado = false;
    relatorio::ConjuntoDados resumo() const;
    relatorio::ConjuntoDados detalhe() const;
    estoque::PedidoRelatorio relatorio() const;

private:
    Condicoes filtro() const;
};

class PrecoAlteradoRelatorioLogica {
public:
    explicit PrecoAlteradoRelatorioLogica(TDados& dados);
    PeriodoRelatorio periodo {QDate(1900, 1, 1), QDate(9999, 12, 31)};
    relatorio::ConjuntoDados linhas() const;
    QString parametro() const;
    estoque::PedidoRelatorio relatorio() const;

private:
    TDados& m_dados;
};

// One cash session of a user on a day.
struct SessaoCaixa {
    int lote = 0;
    QString conta, periodo; // "hh:mm - hh:mm"
};

class ResumoCaixaParametrosLogica {
public:
    explicit ResumoCaixaParametrosLogica(TDados& dados);
    QList<OpcaoLista> usuarios; // every user, "<Todos os usuários>" first (no user)
    QDate data = QDate::currentDate();
    int usuario = 0;
    // Reread when the user changes (not when the date alone does): the user's sessions that day.
    void recarregarSessoes();
    QList<SessaoCaixa> sessoes;
    QList<OpcaoLista> listaSessoes() const; // keyed by LOTE, the period as text
    int lote = 0;
    // F4: "Selecione o usuário!" / "Selecione o Caixa!", or the session to show.
    bool conferir(Dialogos& dialogos) const;

private:
    TDados& m_dados;
};

} // namespace vendas
} // namespace quorel
