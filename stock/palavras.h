#pragma once
// The product list's search for a word anywhere in the description, through the words the
// database keeps for every product (PRODUTO_PALAVRA, every suffix of every word, kept by a
// trigger on PRODUTO): the candidates come from a range of that index instead of a read of every
// description. The statement keeps the LIKE over the description, which decides: the index only
// narrows the rows it is tried on, so the list is the one the scan gives.
#include <QString>
#include <QStringList>
#include <optional>

namespace quorel {
class Conexao;
}

namespace quorel::estoque {

// The typed words (split at spaces), each cut to the length the index keeps.
QStringList palavrasIndexadas(const QString& texto);

// The most index entries a word may have and still guide the search. Counting further costs the
// common word more than it saves the middling one: a count of 1,000 entries reads their data
// pages, and they push out of the engine's page cache the product pages the in-order read of the
// descriptions then needs again (measured on 100,000 products: a common word's list went from
// 29 to 52 ms of CPU with a count to 1,000 before it, against 2 ms for the count alone).
constexpr int kLimitePalavraGuia = 64;

// The typed word the fewest of the company's products hold (its entries in the index counted up
// to kLimitePalavraGuia), the one the search starts from. None when the text has no word, or when
// even that word has more entries than the bound: reading that many candidates costs more than
// reading the descriptions in their order until 200 match, which a common word soon gives.
std::optional<QString> palavraGuia(Conexao& conexao, int empresa, const QString& texto);

// The join that limits "PRODUTO PRO" to the products holding :PALAVRA (of :EMPRESA).
QString juncaoPalavras();

// For a text every word of which is common: the one suffix all the index entries of a typed word
// hold, when some word reaches a single suffix (the first and the last entry it reaches, read at
// the two ends of its range, are equal). Its entries are indexed in description order, so the
// list reads them in order and stops at its 200th row instead of reading every description.
// The longest such word is taken (the likeliest to be the rarest); none when no word reaches
// just one suffix (a single letter in a varied register reaches hundreds).
std::optional<QString> sufixoUnico(Conexao& conexao, int empresa, const QString& texto);

// The join that reads the entries of the suffix :PALAVRA (of :EMPRESA) in description order,
// each product at most once, and the order of the list that goes with it (the code settles
// equal descriptions, as the list's other orders do).
QString juncaoSufixoOrdenado();
QString ordemSufixo();

} // namespace quorel::estoque
