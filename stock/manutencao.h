#pragma once
// The back office's stock tools, without their windows:
//
// - HistoricoLogica (TfrmHistoricoProduto): every movement the documents imply for one product
//   or all, from the same sources the balance rebuild sums, printed by "RelHistoricoProduto".
// - InventarioLogica (TFrmInventario): the inventory book of a date in INVENTARIO, one row per
//   product, generated in one transaction from the fiscal documents' summaries
//   (`resumo_inventario.h`), printed by "RelInventario".
// - FabricarLogica (TfrmFabricar): a production consumes the inputs of the product's
//   composition and puts the made quantity in stock; its deletion takes back exactly the rows
//   tagged with it. Save and delete are one transaction each.
// - AjustaPrecoLogica (TFrmAjustaPreco): the price grid of the active products, exact decimals.
#include "app/shell/permissoes.h"
#include "base/currency.h"
#include "stock/comum.h"
#include "stock/saldos.h"

#include <QDate>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace quorel {

class Dataset;
class Dialogos;
class TDMEstoque;
class TDados;

namespace estoque {

// --- product history -------------------------------------------------------------------------------

class HistoricoLogica {
public:
    HistoricoLogica(TDados& dados, Dialogos& dialogos);
    ~HistoricoLogica();
    // Opening: the period from the first of the month to today, all products.
    void aoMostrar(const QDate& hoje = QDate::currentDate());
    void setProduto(int codigo) { m_produto = codigo; }
    int produto() const { return m_produto; }
    void setPeriodo(bool usar, const QDate& inicio, const QDate& fim);
    // Leaving the start date: the end date becomes the last day of its month.
    void aoSairInicio();
    bool usaPeriodo() const { return m_usaPeriodo; }
    QDate inicio() const { return m_inicio; }
    QDate fim() const { return m_fim; }
    // The rows (TIPO, CODIGO, DESCRICAO, DATA, NUMERO, QTDRENTRADA, QTDRSAIDA) ordered by
    // product, date and kind. A period whose end is before its start is refused.
    Dataset& consultar();
    // F4: the rows in "RelHistoricoProduto.fr3"; false (with the message) when nothing was found.
    bool imprimir();
    PedidoRelatorio pedidoRelatorio();
    MostrarRelatorio mostrarRelatorio;

private:
    TDados& m_dados;
    Dialogos& m_dialogos;
    std::unique_ptr<Dataset> m_rows;
    int m_produto = 0;
    bool m_usaPeriodo = false;
    QDate m_inicio, m_fim;
};

// --- inventory ---------------------------------------------------------------------------------------

class InventarioLogica {
public:
    InventarioLogica(TDados& dados, Dialogos& dialogos);
    ~InventarioLogica();
    // On show: the reference date is the last day of the current year; the grid is read.
    void aoMostrar(const QDate& hoje = QDate::currentDate());
    void setData(const QDate& d) { m_data = d; }
    QDate data() const { return m_data; }
    void setEstoqueAtual(bool v) { m_atual = v; }
    bool estoqueAtual() const { return m_atual; }
    void setLivro(const QString& livro) { m_livro = livro; }
    // 1 (Simples Nacional) classifies by CSOSN, any other regime by the ICMS CST.
    bool simples() const;
    // F3: after the confirmation, the book is made again in one transaction. False when the
    // operator said No or the date is not valid (nothing is touched then).
    bool gerar();
    Progresso progresso;
    // The grid: filtered by a description prefix.
    Dataset& grade();
    void localizar(const QString& descricao);
    // An edited quantity of the current row: TOTAL = QTD x PR_CUSTO, written at once.
    void setQuantidade(const QString& texto);
    bool imprimir();
    PedidoRelatorio pedidoRelatorio();
    MostrarRelatorio mostrarRelatorio;

private:
    TDados& m_dados;
    Dialogos& m_dialogos;
    std::unique_ptr<Dataset> m_grade;
    std::unique_ptr<Dataset> m_totais;
    std::unique_ptr<Dataset> m_impressao;
    QDate m_data;
    bool m_atual = false;
    QString m_livro;
    QString m_busca;
};

// --- manufacturing --------------------------------------------------------------------------------

class FabricarLogica {
public:
    FabricarLogica(TDados& dados, Dialogos& dialogos, TDMEstoque* estoque = nullptr);
    ~FabricarLogica();
    void carregarDireitos();
    bool podeEditar() const { return m_direitos.editar; }
    void aoMostrar(const QDate& hoje = QDate::currentDate());
    void setPeriodo(const QDate& inicio, const QDate& fim);
    // The productions of the period (and search), newest last.
    Dataset& lista();
    void localiza();
    void setTexto(const QString& texto);
    void cliqueTitulo(int coluna);
    int idx() const { return m_idx; }
    bool aceitaCaractere(QChar c) const;

    // Type-ahead in the product column: digits pick the code, letters the first description
    // (prefix, or any part when the company searches so). 0 when nothing matches.
    int procurarProduto(const QString& digitado);
    QString descricaoProduto(int codigo);

    struct Producao {
        int produto = 0;
        QString quantidade; // as typed ("2,5")
        int numeroNfe = 0;
    };
    // Saves a new production: the checks in their order (the message shown, false), then the
    // row, its ACERTA_ESTOQUE rows and every stock move in one transaction. Returns its key in
    // `codigo`.
    bool gravar(const Producao& p, int* codigo = nullptr);
    // Deletes a production after its confirmation: the moves its rows made are taken back and
    // the rows deleted, together.
    bool excluir(int codigo);
    bool imprimir();
    PedidoRelatorio pedidoRelatorio();
    MostrarRelatorio mostrarRelatorio;

private:
    TDMEstoque& motor();
    TDados& m_dados;
    Dialogos& m_dialogos;
    TDMEstoque* m_estoque;
    std::unique_ptr<TDMEstoque> m_proprio;
    std::unique_ptr<Dataset> m_lista;
    Direitos m_direitos;
    QDate m_inicio, m_fim;
    QString m_texto;
    int m_idx = 0;
    QString m_ordem = QStringLiteral(" ASC");
};

// --- price adjustment ----------------------------------------------------------------------------

class AjustaPrecoLogica {
public:
    AjustaPrecoLogica(TDados& dados, Dialogos& dialogos);
    ~AjustaPrecoLogica();
    void carregarDireitos();
    bool podeEditar() const { return m_direitos.editar; }
    // Search by the sort column: 0 code (digits only), 1 reference, 2 bar code, 3 description.
    void setTexto(const QString& texto);
    void setColuna(int coluna);
    int coluna() const { return m_coluna; }
    bool aceitaCaractere(QChar c) const;
    void localiza();
    Dataset& lista();

    // A row being edited: the purchase price, cost percentage and margin give the cost and the
    // sale price; typing the sale price changes only it.
    struct Linha {
        int codigo = 0;
        Currency prCusto, percCusto, prCusto2, margem, prVenda;
        Currency prVendaOriginal;
    };
    static void aplicarRegra(Linha& l);
    // Begins editing the current row of the list.
    Linha editar() const;
    // Posts a row: cost above the sale price is refused (message, false, nothing written);
    // DATA_PRECO is stamped when the sale price changed.
    bool gravar(const Linha& l);

private:
    TDados& m_dados;
    Dialogos& m_dialogos;
    std::unique_ptr<Dataset> m_lista;
    Direitos m_direitos;
    QString m_texto;
    int m_coluna = 0;
};

} // namespace estoque
} // namespace quorel
