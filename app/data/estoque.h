#pragma once
// TDMEstoque: the one place where product stock balances change. Every screen that moves goods
// calls it instead of writing the balance columns itself.
//
// Balances: real stock PRODUTO.QTD_ATUAL ('R'), fiscal stock PRODUTO.QTD_FISCAL ('F'), a stock
// per size/colour variant PRODUTO_GRADE.QTD, and composed products (kits) move their components.
// Movements: 'E' in (add), 'S' out (subtract).
//
// Transactions: every operation runs inside the caller's transaction when there is one (a sale
// item, its stock move and the sale's totals commit together) and in a transaction of its own
// otherwise; a document operation moves all its lines or none. An update conflict with another
// terminal is retried (with backoff, for up to PrazoConflitoMs) when the operation owns the
// transaction, and reaches the caller's Conexao::emTransacao otherwise.
//
// Concurrency: a balance is never read, changed in C++ and written back: every move is one
// "SET QTD_ATUAL = QTD_ATUAL + ?" statement, so two terminals moving the same product lose
// nothing. Quantities travel as exact decimals (three places), never as binary floating point.
#include "app/data/contexto.h"
#include "base/currency.h"

#include <QString>
#include <QVariantList>
#include <functional>

namespace quorel {

class TDados;

class TDMEstoque : public Modulo {
public:
    explicit TDMEstoque(TDados& dados);
    ~TDMEstoque() override;

    // The module as start-up created it (null before start-up or in tests without a context).
    static TDMEstoque* DMEstoque();
    // Registers the module with the application context under "TDMEstoque".
    static void registrar();

    // Moves the product's real ('R') or fiscal ('F') balance by quantidade - anterior in the
    // direction of the movement ('E'/'S'). Raises "Saldo do estoque não pode ser negativo !" when
    // that difference is negative. A product key with no row changes nothing and raises nothing;
    // a service product (SERVICO 'S') keeps its balances; other letters change nothing.
    void AtualizaEstoque(int produto, QChar movimento, QChar tipo, Quantidade anterior, Quantidade quantidade);
    // PRODUTO_GRADE.QTD of the variant +/- quantity; a positive price also becomes the
    // variant's price. A variant key of 0 or without a row touches nothing.
    void AtualizaGrade(int produto, int grade, Currency preco, QChar movimento, Quantidade quantidade);
    // For a composed product: AtualizaEstoque of every component with both quantities times the
    // component's QUANTIDADE (one level only).
    void AtualizaComposicao(int produto, QChar movimento, QChar tipo, Quantidade anterior, Quantidade quantidade);

    // Purchases: lines with QTD > 0 enter (Add) or leave (Remove) the real stock; a fiscal purchase
    // ('S', and COMPRA.EHFISCAL 'S') also moves the fiscal stock when the company keeps one
    // (EMPRESA.EXIBE_ESTOQUE_FISCAL). Lines the batch XML import brought in (BLOQUEADO) never
    // entered, so they never leave either.
    void AddEstoqueCompra(int compra, const QString& fiscal);
    void RemoveEstoqueCompra(int compra, const QString& fiscal);
    void AddEstoqueGRadeCompra(int compra);
    void RemoveEstoqueGRadeCompra(int compra);
    void ApagaCompra_GRade(int compra);

    // Purchase returns: the returned product leaves the real stock, its components enter it.
    void EstoqueDevCompra(int devolucao);
    void EstoqueGRadeDevCompra(int devolucao);
    void ApagaDevolucao_GRade(int devolucao);

    // Service orders.
    void EstoqueGradeOS(int os, QChar movimento);
    void CancelaOS(int os);

    // Fiscal documents, tabela "NFCE" or "NFE". Fiscal stock only when fiscal is "S"; real stock
    // only for documents not made from a sale (venda < 1) and only lines with GERA_ES 'S'. The
    // lines a document's move takes are the stock sources' (fontes_estoque.h), which the balance
    // rebuild and the books read too: a line the batch XML import brought in moves nothing.
    void AtualizaEstoqueFiscal(const QString& tabela, int documento, const QString& fiscal, QChar movimento);
    void AtualizaEstoqueReal(const QString& tabela, int documento, int venda, QChar movimento);

    // One ACERTA_ESTOQUE row of the manufacturing log; moves no balance itself. Returns its key.
    int InsereProdutoFabricado(int produto, QChar movimento, int fabrica, const QString& transacao,
                               Quantidade qtdFiscal, Quantidade qtdReal);

    // How long a move of its own keeps retrying after update conflicts with other terminals.
    static constexpr int PrazoConflitoMs = 30000;

private:
    // Runs fn in the caller's transaction, or in one of its own retried on update conflicts.
    void transacao(const std::function<void()>& fn);
    void atualizaEstoque(int produto, QChar movimento, QChar tipo, Quantidade anterior, Quantidade quantidade);
    void atualizaGrade(int grade, Currency preco, QChar movimento, Quantidade quantidade);
    void atualizaComposicao(int produto, QChar movimento, QChar tipo, Quantidade anterior, Quantidade quantidade);
    void estoqueCompra(int compra, const QString& fiscal, QChar movimento);
    void gradeCompra(int compra, QChar movimento, bool comPreco);
    bool empresaTemEstoqueFiscal();
    // Runs one balance UPDATE of `produto`'s row and makes sure it reached the row.
    void moverSaldo(const QString& sql, const QVariantList& valores, int produto);

    TDados& m_dados;
};

} // namespace quorel
