#pragma once
// The salesperson commission report (TfrmParComissao, "Parâmetros - Comissão"): the items of
// closed counter sales and of authorised NF-e that move stock, at the salesperson's rate on
// sales (VENDEDORES.CMA, a missing rate counts as 0), as a summary per salesperson or one row per
// item. Both compute base × rate / 100 rounded once to cents (ABNT), so a rate of 2.50 on 100.00
// is 2.50 in the detail as in the summary. "All" rows add no condition: every company, and sales
// without a salesperson (listed with an empty name).
#include "base/currency.h"
#include "sales/relatorios_comum.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

namespace quorel {

class Dialogos;
class TDados;

namespace vendas {

struct LinhaComissaoResumo {
    QVariant codigo; // null for sales without a salesperson
    QString nome;
    Currency comissao;
};

struct LinhaComissaoDetalhe {
    QString tipo; // "VENDA" or "NFE"
    QString nome;
    int numero = 0; // the sale's key or the NF-e's number
    QDate dataEmissao;
    int codigo = 0;
    QString descricao;
    Quantidade qtd;
    Currency preco, total, percComissao, valorComissao;
};

// base × rate / 100, to cents.
Currency valorComissao(Currency base, Currency percentual);

class ComissaoLogica {
public:
    enum class Tipo {
        Resumido = 0,
        Detalhado = 1
    };

    explicit ComissaoLogica(TDados& dados);

    // The look-ups: "<todos os vendedores>" and "<todas as empresas>" first.
    void carregarListas();
    QList<OpcaoLista> vendedores, empresas;

    int vendedor = 0, empresa = 0;
    QDate inicio, fim; // first of the month and today
    Tipo tipo = Tipo::Resumido;

    QList<LinhaComissaoResumo> resumo() const;
    QList<LinhaComissaoDetalhe> detalhe() const;

    // "PERÍODO DE <d> ATÉ <d> | EMPRESA: <look-up> | VENDEDORES:<look-up>".
    QString parametro() const;

    // F4: the chosen kind's rows and template ("RelComissaoResumido" / "RelComissaoDetalhado"),
    // or "Registros não encontrado." and nothing else.
    std::optional<estoque::PedidoRelatorio> relatorio(Dialogos& dialogos) const;

private:
    QString filtro(QVariantList& p, const QString& colunaEmpresa, const QString& colunaVendedor) const;
    QString filtroVendas(QVariantList& p) const;
    QString filtroNfe(QVariantList& p) const;

    TDados& m_dados;
};

} // namespace vendas
} // namespace quorel
