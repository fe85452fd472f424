#pragma once
// The product list (TfrmProdutos without its window): the current company's products, at most
// 200 at a time, searched on the sorted column with every keystroke, filtered by status; the
// product editor for new and current products (editing with a supervisor's authorisation unless
// the user is one), deletion with a supervisor's authorisation, and the stock report of every
// product the search matches. A second page lists the company's serial numbers.
//
// The typed text is always bound: a number column takes a number ("10,5"), and anything else
// there (a lone ",", letters) lists nothing. A product that another table names (a sale, a
// purchase, a stock correction, a component of another product, ...) is not deleted.
#include "app/shell/permissoes.h"
#include "stock/comum.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

class QWidget;

namespace quorel {

class Dataset;
class Dialogos;
class TDados;

namespace estoque {

// Where a product may be named outside its own rows: table, column and what the user is told.
struct ReferenciaProduto {
    QString tabela, coluna, descricao;
};
const QList<ReferenciaProduto>& referenciasProduto();
// The descriptions of the places that name the product (empty: it may be deleted).
QStringList usosDoProduto(TDados& dados, int produto);

class ProdutosLogica {
public:
    struct Coluna {
        QString titulo;
        QString campo; // of the result
        QString expressao; // searched and ordered by
        enum class Busca {
            Numero,
            Valor,
            Texto,
            TextoInicio,
            Nenhuma
        } busca;
        double largura; // fraction of the grid width
    };
    static const QList<Coluna>& colunas();
    // "Ativos", "Inativos", "Todos".
    static const QStringList& situacoes();

    ProdutosLogica(TDados& dados, Dialogos& dialogos);
    ~ProdutosLogica();

    // Creation: the menu item "MNProdutos" and the user's rights.
    void carregarDireitos();
    bool podeNovo() const { return m_direitos.incluir; }
    bool podeAlterar() const { return m_direitos.editar; }
    // Show: sorted by code, ascending; the fiscal stock column when the company keeps it; the
    // first search.
    void aoMostrar();
    bool mostraEstoqueFiscal() const { return m_estoqueFiscal; }

    // --- search ---------------------------------------------------------------------------------
    Dataset& produtos();
    Dataset& seriais();
    // 0 products, 1 serial numbers: the triggers search the page shown.
    void setPagina(int pagina);
    int pagina() const { return m_pagina; }
    void setTexto(const QString& texto);
    // The text kept without searching (the window searches the serial page itself).
    void guardarTexto(const QString& texto);
    const QString& texto() const { return m_texto; }
    void setSituacao(int situacao);
    int situacao() const { return m_situacao; }
    void cliqueTitulo(int coluna);
    int idx() const { return m_idx; }
    const QString& vOrdem() const { return m_ordem; }
    QStringList titulos() const;
    QString legendaPesquisa() const;
    bool aceitaCaractere(QChar c) const;
    // Runs the search of the page shown.
    void localiza();
    void localizaProdutos();
    // The serial page's statement, from the values of one moment (built off the main thread by
    // the window) and opened on the main thread.
    struct PesquisaSerial {
        QString texto;
        int idx = 0;
        QString ordem;
        bool porParte = false;
        int empresa = 0;
    };
    PesquisaSerial momentoSerial() const;
    struct ConsultaSerial {
        QString sql;
        QVariant pesquisa;
        int empresa = 0;
    };
    static ConsultaSerial montarSerial(const PesquisaSerial& p);
    void abrirSerial(const ConsultaSerial& c);
    const QString& ultimoSql() const { return m_ultimoSql; }
    // F5: searches again and goes back to the product that was current.
    void atualizar();
    int produtoAtual() const;
    bool localizarProduto(int codigo);

    // --- actions ---------------------------------------------------------------------------------
    // F3: true when the editor may open on the current product (a supervisor's authorisation
    // first for a user who is not one).
    bool podeEditarAtual();
    // Del: "Deseja excluir produto?", a supervisor's authorisation (always), then the product
    // with its variants, components and serials; "Produto não pode ser excluído!" and the reason
    // when another table names it or the database refuses.
    bool excluir();
    // How the supervisor's window is shown (tests answer it).
    std::function<void()> mostrarSupervisor;

    // F4: every product the search matches, without the limit of 200.
    bool imprimir();
    PedidoRelatorio pedidoRelatorio();
    QString parametroRelatorio() const;
    MostrarRelatorio mostrarRelatorio;

    std::function<void()> aoAbrir;

private:
    // The filter and order of the search; with `juncao`, a search by any part of the description
    // also gets the join to the products holding its rarest word (the print reads every row and
    // passes none).
    QString clausulas(QHash<QString, QVariant>& parametros, QString* juncao = nullptr) const;
    bool autorizar(bool sempre);

    TDados& m_dados;
    Dialogos& m_dialogos;
    std::unique_ptr<Dataset> m_produtos, m_seriais;
    Direitos m_direitos;
    bool m_carregando = true;
    bool m_estoqueFiscal = false;
    int m_pagina = 0;
    int m_idx = 0;
    QString m_ordem = QStringLiteral(" ASC");
    QString m_texto;
    int m_situacao = 0;
    QString m_ultimoSql;
};

} // namespace estoque
} // namespace quorel
