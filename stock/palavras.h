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

// The most index entries a word may have and still guide the search. The two ways cost apart:
// through the index the list reads every product holding the word and sorts them (6 to 10 page
// fetches each); reading the descriptions in order it stops at the 200th match, after about
// 200 / share-of-products-holding-it rows (about 3 fetches each). With 50,000 products in a
// company they meet near 2,000 products; counting a common word's entries up to the bound costs
// about 2 fetches each, so the bound sits below that meeting point. A word held by a few hundred
// products, read in order, walks most of the company before its 200th match.
constexpr int kLimitePalavraGuia = 1000;

// The typed word the fewest of the company's products hold (its entries in the index counted, a
// few first, then up to kLimitePalavraGuia when every word holds more), the one the search
// starts from. None when the text has no word, or when even that word has more entries than the
// bound: reading that many candidates costs more than reading the descriptions in their order
// until 200 match, which a common word soon gives.
std::optional<QString> palavraGuia(Conexao& conexao, int empresa, const QString& texto);

// The join that limits "PRODUTO PRO" to the products holding :PALAVRA (of :EMPRESA).
QString juncaoPalavras();

} // namespace quorel::estoque
