#pragma once
// The products-sold reports: what the counter sold, product by product, in three screens: the
// general one (TfrmHistoricoVendaProduto: summary per product, one row per sale item, or the
// contribution margin per product), by customer (TfrmHistoricoVendaProduto_Cliente) and by
// salesperson (TfrmHistoricoVendaProduto_VDD). Sales of the login company in any situation but
// 'C' count. An "all" row adds no condition: sales without a customer or salesperson and products
// without a group are counted, and so is every product code; excluding a group keeps the products
// that have none. Only the margin subtracts what was given back (the return lines of each sale
// line).
#include "base/currency.h"
#include "report/dados.h"
#include "sales/relatorios_comum.h"

#include <QDate>
#include <QList>
#include <QString>

namespace quorel {

class TDados;

namespace vendas {

class VendasProdutosLogica {
public:
    enum class Visao {
        Geral,
        Cliente,
        Vendedor
    };
    enum class Tipo {
        Resumido = 0,
        Detalhado = 1,
        Margem = 2
    };

    VendasProdutosLogica(TDados& dados, Visao visao);

    QString titulo() const;
    Visao visao() const { return m_visao; }
    // The report kinds offered: three on the general screen, two ("Resumido", "Detalhado") on the
    // others, whose typed text other than exactly "Resumido" gives the detail.
    QStringList tipos() const;
    void definirTipo(const QString& texto);

    // The look-ups, each with its "all" row (code 0); the reference and code look-ups hold the
    // product codes too, so choosing in one chooses the same product in the others.
    void carregarListas();
    QList<OpcaoLista> produtos, referencias, codigos, grupos, clientes, vendedores;
    int produto = 0, grupo = 0, excetoGrupo = 0, cliente = 0, vendedor = 0;
    Tipo tipo = Tipo::Resumido;
    bool informarPeriodo = false;
    QDate inicio, fim; // first of the month and today

    // The chosen kind's rows, as the template reads them.
    relatorio::ConjuntoDados resumo() const;
    relatorio::ConjuntoDados detalhe() const;
    relatorio::ConjuntoDados margem() const;

    QString parametro() const;
    // F4: the kind's rows, template and PARAMETRO; an empty selection gives the template without
    // rows.
    estoque::PedidoRelatorio relatorio() const;

private:
    QString filtro(QVariantList& p) const;
    TDados& m_dados;
    Visao m_visao;
};

} // namespace vendas
} // namespace quorel
