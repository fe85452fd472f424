#pragma once
// Where stock moves come from: one table of every kind of document line that moves a product's
// real or fiscal balance, and in which states of its document that move stands. The stock engine
// reads the lines a document's move takes from it; the balance rebuild, the zeroing of
// negatives, the product history and the inventory book sum the same table. A kind of document
// that moves stock is added here once, and every one of them follows.
//
// A source names SQL over its document's tables: I is the line, M its document (written so the
// statements built from it can put the fragments side by side). Three conditions say what
// moved:
// - `linhas`: the lines of a document that its move takes (the engine reads exactly these);
// - `vigente`: the states of the document in which that move stands (moved and not moved back);
//   an open purchase, an NF-e not yet authorised or in contingency has moved nothing;
// - `cancelado`: the states in which it was moved and moved back (the history shows both, the
//   balance takes nothing).
// An NF-e line moves fiscal stock only when its CFOP moves goods (CFOP.MOV_ES 'S'), for the
// engine, the rebuild and every reader of the fiscal stock alike (the inventory book, block H,
// Sintegra record 74, the "Estoque Fiscal" report): a remittance for repair moves nothing.
// A kit's components move with the lines of some documents (by the product's composition as it
// stands; a sale keeps its own component rows, a source of their own).
//
// The engine never moves a service (SERVICO other than null or 'N'): `produtoComSaldo` is that
// rule, for the engine's updates and for whoever rebuilds a balance.
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <utility>

namespace quorel::estoque {

enum class Saldo {
    Real,
    Fiscal
};

struct FonteEstoque {
    const char* tipo; // the kind the history prints
    const char* documento; // the engine's name of the document kind ("COMPRA", "NFE", ...)
    Saldo saldo;
    const char* tabelas; // FROM ... JOIN ... (I the line, M the document)
    const char* chave; // the document's key on the line
    const char* linha; // the line's own key (the order the engine walks the lines in)
    const char* produto;
    const char* quantidade;
    const char* data; // the document's date
    const char* numero; // the document's number
    const char* empresa; // the document's company; "NULL" when it counts for every company
    const char* linhas; // the lines the move takes
    const char* vigente; // the document's states in which the move stands
    QChar sentido; // 'E' in, 'S' out
    const char* tipoCancelado = nullptr; // the history's kind for a move made and moved back
    const char* cancelado = nullptr; // the states in which it was moved and moved back
    bool componentes = false; // a kit's components move with the line
    const char* chaveAcesso = nullptr; // the fiscal document's access key, where it has one
};

// Every source, real and fiscal.
const QList<FonteEstoque>& fontesEstoque();
// The sources of one balance.
QList<const FonteEstoque*> fontesDoSaldo(Saldo saldo);
// The source the engine reads a document's lines from: its kind ("COMPRA", "NFE", "NFCE",
// "OS", ...) and balance. Null when no source of that kind moves that balance.
const FonteEstoque* fonteDoDocumento(const QString& documento, Saldo saldo);

// The lines of one document a source's move takes (its key the one parameter), in the lines'
// order: product, quantity as text (exact).
QString sqlLinhasDoDocumento(const FonteEstoque& f);

// The condition that the product (a PRODUTO alias) keeps balances the engine moves.
QString produtoComSaldo(const QString& alias);

// The sources' movements as rows (TIPO, CODIGO product, DATA, NUMERO, QTDRENTRADA, QTDRSAIDA,
// CHAVE the access key or null): each moved line standing, each moved and moved back (in and out alike), and the
// components of kits. `filtroProduto` and `filtroData` go into every branch with {P} and {D}
// standing for the branch's product and date columns, `filtroEmpresa` with {E} for its company
// column (kinds that count for every company pass it).
QString sqlMovimentosEstoque(Saldo saldo, const QString& filtroProduto = {}, const QString& filtroData = {},
                             const QString& filtroEmpresa = {}, bool comCancelados = true);

// The signed quantities (columns CODIGO product, QTD), for sums: what stands, no cancellations,
// each source's lines already summed by product (a product comes in one row per source that
// moved it: the caller sums by product again).
QString sqlSaldosEstoque(Saldo saldo, const QString& filtroData = {}, const QString& filtroEmpresa = {});

// A statement built with `:NOME` marks (the filters above may repeat them in every branch) for a
// reader that binds by position: the marks made `?`, and the values in their order.
std::pair<QString, QVariantList> posicional(const QString& sql, const QHash<QString, QVariant>& valores);

} // namespace quorel::estoque
