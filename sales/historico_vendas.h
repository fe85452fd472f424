#pragma once
// The sales history of the shared parameter screen (TFrmParametros, kinds "1" by customer, "2"
// by salesperson, "4" overall): counter sales in no situation 'C' or 'A' and NF-e authorised,
// moving stock and not issued from a counter sale, of the company in use, with their items and
// payments. An NF-e row carries its key CODIGO beside its number, and its items, cash-book rows
// and receivables are found by that key. "All" rows add no condition: sales without a customer
// or salesperson are listed.
#include "base/currency.h"
#include "sales/relatorios_comum.h"

#include <QDate>
#include <QList>
#include <QString>

namespace quorel {

class Dialogos;
class TDados;

namespace vendas {

struct LinhaHistoricoVenda {
    QString tipo; // "PDV" or "NFE"
    QDate emissao;
    int numero = 0; // the sale's key or the NF-e's number
    int codigo = 0; // the sale's or the NF-e's key
    QString cliente, vendedor;
    Currency subtotal, desconto, acrescimo, total;
    // "PDV:<key>" / "NFE:<key>": what the detail rows of one document share.
    QString chave() const { return tipo + QLatin1Char(':') + QString::number(codigo); }
};

struct ItemHistorico {
    int produto = 0;
    QString descricao;
    Quantidade qtd;
    Currency preco, total;
};

struct PagamentoHistorico {
    QString descricao;
    Currency valor;
};

class HistoricoVendasLogica {
public:
    HistoricoVendasLogica(TDados& dados, QString vtipo);

    // Caption and panels of the kind.
    QString titulo() const;
    bool mostraCliente() const { return m_tipo == QLatin1String("1") || m_tipo == QLatin1String("4"); }
    bool mostraVendedor() const { return m_tipo == QLatin1String("2") || m_tipo == QLatin1String("4"); }

    // Reopens the look-ups and puts them on "all", the dates on the first of the month and today
    // (every activation of the screen).
    void ativar();
    QList<OpcaoLista> clientes, vendedores;
    int cliente = 0, vendedor = 0;
    bool informarPeriodo = false;
    QDate inicio, fim;
    enum class Ordem { Data = 0, Valor = 1 };
    Ordem ordem = Ordem::Data;
    bool detalhado = false;

    QList<LinhaHistoricoVenda> linhas() const;
    QList<ItemHistorico> itens(const LinhaHistoricoVenda& l) const;
    QList<PagamentoHistorico> pagamentos(const LinhaHistoricoVenda& l) const;

    QString parametro() const;
    // F4: "RelHist_Vendas" (summary) or "RelHist_Vendas_D" (with items and payments); an empty
    // result gives the template without rows.
    estoque::PedidoRelatorio relatorio() const;

private:
    TDados& m_dados;
    QString m_tipo;
};

} // namespace vendas
} // namespace quorel
