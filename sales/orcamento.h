#pragma once
// The quote editor (TfrmCadOrcamento without its window): the header of one quote kept in memory
// and written when it is posted, its lines written to the database one change at a time, the
// counter's price rule (BuscaPreco), the line checks, the totals, the discount in percent or in
// money and its apportionment over the lines, the customer suggestions, save and finish.
//
// Quote and line keys come from the tables' generators (TDados::Numerador), so two terminals
// saving quotes together never take the same number. Each user action is one transaction: a line
// written together with the header totals it changes.
#include "base/currency.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace quorel {

class Dialogos;
class TDados;

namespace vendas {

// Unit price of a quote line: the variant's price when a variant is given (0 when it does not
// exist); otherwise the counter's rule for `quantidade` units on `hoje` (promotion window, then
// wholesale). No rounding beyond the two decimals of the column.
Currency BuscaPreco(TDados& dados, int produto, int grade, Quantidade quantidade, const QDate& hoje = QDate::currentDate());

// The header discount split over the line totals, in their order: each share is
// desconto × total / subtotal rounded half away from zero to cents; the rest of the rounding goes
// to the first of the largest lines. A subtotal of 0 (or no discount) gives 0 on every line.
QList<Currency> ratearDesconto(Currency desconto, const QList<Currency>& totais);

// The line checks, in order; empty when the line may take these values.
QString erroLinha(Quantidade qtd, Currency preco);

// The barcode box: "10*789..." -> quantity 10 and the code; "789..." -> quantity 1.
struct TextoCodigoBarras {
    QString codigo;
    Quantidade quantidade;
};
TextoCodigoBarras lerCodigoBarras(const QString& texto);

struct CabecalhoOrcamento {
    int codigo = 0;
    QDate data;
    int empresa = 0, vendedor = 0, cliente = 0;
    QString nomeCliente, cnpj, endereco, numero, bairro, cep, cidade, uf, telefone, celular;
    QString formaPagamento, obs;
    int validade = 0;
    QString situacao = QStringLiteral("A");
    Currency subtotal, percentual, desconto, total;
};

struct LinhaOrcamento {
    int codigo = 0, item = 0, produto = 0, grade = 0;
    QString descricao, unidade, descricaoGrade, local;
    Quantidade qtd;
    Currency preco, total, desconto;
};

// One customer suggestion (PESSOA with CLI 'S').
struct SugestaoCliente {
    int codigo = 0;
    QString razao, cnpj;
};

class OrcamentoEditorLogica {
public:
    enum class Modo {
        Edicao,
        Visualizacao
    };

    OrcamentoEditorLogica(TDados& dados, Dialogos& dialogos);

    // A new quote of the current company: its number from the generator, status 'A', today, the
    // company's default salesperson. Nothing is written until the first post.
    void novo();
    // The quote `codigo` of the current company; false when it no longer exists. `reabrir`: the
    // header goes to 'A', written with the next post.
    bool abrir(int codigo, bool reabrir);
    void setModo(Modo m) { m_modo = m; }
    Modo modo() const { return m_modo; }
    bool editavel() const { return m_modo == Modo::Edicao; }

    CabecalhoOrcamento& cabecalho() { return m_cab; }
    const CabecalhoOrcamento& cabecalho() const { return m_cab; }
    bool gravado() const { return m_gravado; }
    // The header written (insert or update) with TOTAL = SUBTOTAL - DESCONTO.
    void postarCabecalho();

    QList<LinhaOrcamento> linhas() const;
    // A grid line for `produto` (and variant), priced for its quantity at that moment; the header
    // is posted first. Returns the new line's key, 0 when refused (message shown).
    int adicionarLinha(int produto, int grade = 0, Quantidade qtd = Currency::fromInt(1));
    // A changed quantity or price: checked, the total recomputed, the price kept when only the
    // quantity changes. False (message shown, nothing written) when a check refuses it.
    bool alterarLinha(int linha, std::optional<Quantidade> qtd, std::optional<Currency> preco);
    // Another product or variant on a line: its description and a new price for the line's
    // quantity (a variant's price only when it is above 0).
    bool trocarProduto(int linha, int produto, int grade);
    // "Deseja Excluir Produto?": the line deleted and the totals recomputed.
    bool excluirLinha(int linha);
    // The barcode box (InsereItem). An empty box returns false and adds nothing.
    bool InsereItem(const QString& texto);

    // SUBTOTAL from the lines, then the header posted.
    void CalculaTotais();
    // Leaving "DESCONTO %": the money discount from the percentage.
    void definirPercentual(Currency percentual);
    // Leaving "R$": the percentage from the money discount (unchanged when the subtotal is 0).
    void definirDesconto(Currency desconto);
    // The lines' shares of the header discount written in one transaction.
    void RatearDesconto();

    // People with CLI 'S' whose name starts with the text (contains it when the company
    // searches by part) or whose document starts with its first 14 characters.
    QList<SugestaoCliente> clientes(const QString& texto) const;
    // The customer's register copied into the header.
    void GetCliente(int pessoa);
    // Leaving the customer field: the first suggestion copied when the text is not empty and
    // differs from the name the quote had when opened; nothing else when nothing matches.
    void LocalizaCliente(const QString& texto);
    QString vpessoa; // the customer name the quote had when it was opened

    // F2: "Informe o Vendedor!", "Informe o Cliente!"; then post, apportion and
    // "Orçamento Salvo com Sucesso!".
    bool btnSalvarClick();
    // F3: "Informe os Itens do Orçamento!", the same checks, the confirmation, then status 'F'
    // and the apportionment in one transaction. True when the editor closes.
    bool btnFinalizarClick();
    // Esc: "Deseja Sair da Tela?".
    bool btnSairClick();

    // The product a grid line's search text names: all digits, the code; otherwise the first
    // product by description starting with the text (containing it when the company searches by
    // part). 0 when none.
    int produtoPorTexto(const QString& texto) const;
    // The variant of `produto` whose description starts with the text; 0 when none.
    int gradePorTexto(int produto, const QString& texto) const;

    // The salespeople of every company ordered by name (the editor's look-up).
    QList<std::pair<int, QString>> vendedores() const;

private:
    bool podeEditar() const;
    // "Informe o Vendedor!" / "Informe o Cliente!": false when the header lacks one.
    bool conferirCabecalho();
    void garantirCabecalho();
    Currency somaLinhas() const;
    void gravarCabecalhoSemTransacao();
    void gravarRateio();

    TDados& m_dados;
    Dialogos& m_dialogos;
    CabecalhoOrcamento m_cab;
    bool m_gravado = false;
    Modo m_modo = Modo::Edicao;
};

} // namespace vendas
} // namespace quorel
