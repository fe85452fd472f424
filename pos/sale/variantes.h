#pragma once
// What three product flags add to item entry: the size/colour variant of a product sold by
// variant (its list, the "Grade de Produto" pick dialog's logic), and the component rows a sold
// kit leaves in VENDAS_COMPOSICAO. The serial number and the checks that use these are the item
// logic's (itens.h); the windows are in variantes_widget.h.
//
// The variant list previews each variant's price (the product's for a variant without one); Esc
// keeps the product's price and no variant. Migration 0300 makes the kit rows unique per item and
// component and deletes them with their item.
#include "base/currency.h"

#include <QList>
#include <QString>
#include <functional>

namespace quorel {

class TDados;

namespace pos {

// One size/colour of a product: its own stock and its own price (0 or less: the product's).
struct Variante {
    int codigo = 0;
    QString descricao;
    Quantidade qtd;
    Currency preco;
};

// "Grade de Produto": the variants of one product by description, the cursor on the first row
// when the list opens. Every move of the cursor (the first positioning included) is reported,
// so the sale screen previews that variant's price; Enter or a double click answers the row
// under the cursor, Esc answers 0 (no variant).
class GradeLogica {
public:
    explicit GradeLogica(TDados& dados);

    int idGrade = 0;
    std::function<void(const Variante&)> aoMover;

    void abrir(int produto);
    const QList<Variante>& variantes() const { return m_variantes; }
    int atual() const { return m_atual; }
    const Variante* varianteAtual() const;
    void mover(int passo);
    void setAtual(int linha);
    // Enter or a double click: the row under the cursor is the answer (0 with an empty list).
    void confirmar();

private:
    void moveu();
    TDados& m_dados;
    QList<Variante> m_variantes;
    int m_atual = -1;
};

// One component of a kit: `quantidade` units of `produto` in one unit of the kit.
struct Componente {
    int produto = 0;
    Quantidade quantidade;
};
// The components of a kit (PRODUTO_COMPOSICAO of `kit`), in the order they are stored.
QList<Componente> componentesDoKit(TDados& dados, int kit);

// The VENDAS_COMPOSICAO rows of one sold item (its VENDAS_DETALHE.CODIGO): one per component of
// the item's product when that product is a kit, QTD = the item's quantity times the
// component's QUANTIDADE. A component the item already has a row for is left as it is, so a
// later save of the item or a table transfer never writes a second set. Runs in the caller's
// transaction. Returns how many rows were written.
int InsereComposicao(TDados& dados, int itemCodigo);

} // namespace pos
} // namespace quorel
