#pragma once
// The sales history of the shared parameter screen (TFrmParametros, kinds "1" by customer, "2"
// by salesperson, "4" overall): counter sales in no situation 'C' or 'A' and NF-e authorised,
// moving stock and not issued from a counter sale, of the company in use, with their items and
// payments. An NF-e row carries its key CODIGO beside its number, and its items, cash-book rows
// and receivables are found by that key. "All" rows add no condition: sales without a customer
// or salesperson are listed.
//
// Kind "3" is the purchase history: finalised purchases (STATUS 'F') of the company in use, by
// supplier or all of them, over the span of their emission dates unless a period is given; the
// detail carries each purchase's items.
#include "base/currency.h"
#include "report/dados.h"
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
    bool compras() const { return m_tipo == QLatin1String("3"); }
    // "DATA", "VALOR" for sales; "EMISSÃO", "ENTRADA", "VALOR" for purchases.
    QStringList ordens() const;

    // Reopens the look-ups and puts them on "all", the dates on the first of the month and today
    // (every activation of the screen).
    void ativar();
    QList<OpcaoLista> clientes, vendedores, fornecedores;
    int cliente = 0, vendedor = 0, fornecedor = 0;
    bool informarPeriodo = false;
    QDate inicio, fim;
    enum class Ordem {
        Data = 0,
        Valor = 1
    };
    Ordem ordem = Ordem::Data;
    enum class OrdemCompra {
        Emissao = 0,
        Entrada = 1,
        Valor = 2
    };
    OrdemCompra ordemCompra = OrdemCompra::Emissao;
    // The order list's position, read by kind.
    void definirOrdem(int indice);
    bool detalhado = false;

    QList<LinhaHistoricoVenda> linhas() const;
    QList<ItemHistorico> itens(const LinhaHistoricoVenda& l) const;
    QList<PagamentoHistorico> pagamentos(const LinhaHistoricoVenda& l) const;

    // The purchases: the span used while the period is unchecked (first and last emission date
    // of the finalised purchases; invalid dates when there is none), the rows (summary: suppliers
    // flagged FORN only) and the items of the detail.
    std::pair<QDate, QDate> periodoCompras() const;
    relatorio::ConjuntoDados linhasCompras(bool detalhe) const;
    relatorio::ConjuntoDados itensCompras(const relatorio::ConjuntoDados& compras) const;

    QString parametro() const;
    // F4: "RelHist_Vendas" (summary) or "RelHist_Vendas_D" (with items and payments), for
    // purchases "RelHist_Compras" or "RelHist_ComprasD" (with items); an empty result gives the
    // template without rows.
    estoque::PedidoRelatorio relatorio() const;

private:
    TDados& m_dados;
    QString m_tipo;
};

} // namespace vendas
} // namespace quorel
