#pragma once
// The ABC curve of products (TfrmParCurvaABC, "Parâmentros Produtos"): the products sold in a
// period (sales in no situation 'A' or 'C'), highest revenue first, each with the cumulative
// share of the revenue up to and including it (two decimals, ABNT) and its class: up to 80 'A',
// up to 95 'B', above 'C'. The rows go to the work table CURVA_ABC under a run key of their own
// from a generator, all of them in one transaction, so two terminals never see each other's
// rows; the report reads back only its run. "All companies" is every company.
#include "base/currency.h"
#include "sales/relatorios_comum.h"

#include <QChar>
#include <QList>
#include <QString>

namespace quorel {

class Dialogos;
class TDados;

namespace vendas {

struct ProdutoCurva {
    int produto = 0;
    QString descricao;
    Quantidade qtd;
    Currency total;
    Currency percentual;
    QChar curva;
};

// Fills percentual and curva of products ordered by revenue, highest first. A grand total of
// zero leaves every share at 0 and every product 'A'.
void classificarCurvaAbc(QList<ProdutoCurva>& produtos);

class CurvaAbcLogica {
public:
    explicit CurvaAbcLogica(TDados& dados);

    void carregarListas();
    QList<OpcaoLista> empresas; // "<todas as empresas>" first
    int empresa = 0;
    bool informarPeriodo = false;
    QString inicio, fim; // typed "dd/MM/yyyy"; first of the month and today

    // Reads the sales, classifies them and writes this run's rows in one transaction. A date that
    // is not a date: the message and nothing read or written (false).
    bool gerar(Dialogos& dialogos);
    int execucao() const { return m_execucao; }
    // This run's rows as stored, by class then revenue (highest first).
    QList<ProdutoCurva> linhas() const;

    // "PERÍODO DE <início> ATÉ <fim>" with the period, else "TODOS".
    QString parametro() const;

    // F4: gerar, then the report "RelCurvaABC", or "Não existe nenhum registro para ser
    // visualizado!" when nothing was sold.
    std::optional<estoque::PedidoRelatorio> relatorio(Dialogos& dialogos);

private:
    TDados& m_dados;
    int m_execucao = 0;
};

} // namespace vendas
} // namespace quorel
