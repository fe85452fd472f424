#pragma once
// The four fiscal report screens, one logic driven by the report's kind:
// - "Parâmetros - Estoque Fiscal" (TfrmParEstoqueFI): the fiscal stock balance per product from
//   fiscal purchases, stock adjustments, NFC-e and NF-e, summary (filtered by the balance's sign)
//   or detailed per document; RelEstoqueFiscalR / RelEstoqueFiscalD.
// - "Parâmetros - Inventário CSOSN/CST" (TfrmParCSOSNCST): entries and exits per document kind,
//   CST and CSOSN in a period, of the company in use; RelCsosn_Cst.
// - "Parâmentros CFOP" (TfrmParCSOSN_CFOP): sales totals per CFOP, CSOSN and CST; RelCFOP_CST_CSOSN.
// - "Parâmentros Produto Monofásico" (TfrmParProdutoMono): sales of products taxed single-phase,
//   summary or detailed; RelProdutoMonoR / RelProdutoMonoD.
// Every selection is the company's (the stock adjustments have no company and are all read);
// dates and product are bound. The report gets the company as frxDBEmpresa and its rows under
// the name its layout reads; the period line is the variable PARAMETRO.
#include "report/dados.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace quorel {

class TDados;

enum class RelatorioFiscal {
    EstoqueFiscal,
    InventarioCsosnCst,
    VendasCfop,
    ProdutoMonofasico
};

class RelatorioFiscalLogica {
public:
    RelatorioFiscalLogica(TDados& dados, RelatorioFiscal tipo, const QDate& hoje = QDate::currentDate());

    RelatorioFiscal tipo() const { return m_tipo; }
    QString legenda() const;
    QString classe() const { return classeDe(m_tipo); }
    static QString classeDe(RelatorioFiscal tipo); // the screen's class name

    // What the screen offers.
    bool temProduto() const { return m_tipo == RelatorioFiscal::EstoqueFiscal || m_tipo == RelatorioFiscal::ProdutoMonofasico; }
    bool temPeriodo() const { return m_tipo != RelatorioFiscal::EstoqueFiscal; }
    bool temInformarPeriodo() const { return m_tipo == RelatorioFiscal::VendasCfop || m_tipo == RelatorioFiscal::ProdutoMonofasico; }
    QStringList tipos() const; // "Tipo": empty when the screen has none
    QStringList opcoes() const; // "Opção": empty when the screen has none

    // The product look-ups: code, reference, description; the first row (code 0) is "all".
    struct Produto {
        int codigo = 0;
        QString referencia, descricao;
    };
    QList<Produto> produtos() const;

    int produto = 0; // 0: all
    int tipoRelatorio = 0; // 0 "Resumido", 1 "Detalhado"
    int opcao = 0; // "Todos", "Negativo", "Zerado", "Positivo"
    bool informarPeriodo = false;
    QDate inicio, fim;
    // Leaving the start date on the screens with "Informar Periodo": the end goes to the last
    // day of the start's month.
    void sairInicio();

    struct Pedido {
        QString modelo;
        relatorio::Dados dados;
        QString parametro; // empty: the report has none
        relatorio::Variaveis variaveis() const;
    };
    Pedido preparar() const;

private:
    TDados& m_dados;
    RelatorioFiscal m_tipo;
};

} // namespace quorel
