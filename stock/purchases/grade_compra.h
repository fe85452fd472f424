#pragma once
// The variant grid of a purchase line (TFrmGradeCo without its window): a product with variants
// bought on one line has its quantity split over them in COMPRA_GRADE, one row per variant with
// its quantity and price. Finishing the purchase enters those quantities and prices.
#include "base/currency.h"

#include <QList>
#include <QString>

namespace quorel {

class Dialogos;
class TDados;

namespace compras {

// The variant rows of a line, made again at every post of the line: the line's earlier rows
// dropped and one row of quantity 0 and price 0 per variant of the product (PRODUTO_GRADE, in
// key order). Nothing happens for a product without variants (GRADE not 'S'): false. Runs in the
// caller's transaction.
bool GeraGrade(TDados& dados, int produto, int compra, int linha);

struct LinhaGradeCompra {
    int codigo = 0; // COMPRA_GRADE.CODIGO
    int grade = 0; // FK_GRADE
    QString descricao;
    Quantidade qtd;
    Currency preco;
};

class GradeCompraLogica {
public:
    // AbreGrade: the rows of the line `linha` (COMPRA_ITENS.ID) and its quantity.
    GradeCompraLogica(TDados& dados, Dialogos& dialogos, int linha);

    const QList<LinhaGradeCompra>& linhas() const { return m_linhas; }
    // "Quantidade Item": the line's quantity as text; "Quantidade Grade": the rows' sum.
    QString quantidadeItem() const { return m_qtdItem; }
    Quantidade quantidadeGrade() const;
    // A row's quantity or price as typed ("4", "12,90"). Throws Erro for a negative or
    // unreadable value ("Quantidade Inválida!", "Valor Inválido!"); the row keeps its value.
    void definirQuantidade(int linha, const QString& texto);
    void definirPreco(int linha, const QString& texto);
    // Esc: a sum above 0 that is not the line's quantity keeps the dialog open
    // (" Quantidade do Item diferente da quantidade da Grade!"); otherwise the rows are written
    // together and the dialog closes (true).
    bool fechar();

private:
    TDados& m_dados;
    Dialogos& m_dialogos;
    int m_linha;
    QString m_qtdItem;
    QList<LinhaGradeCompra> m_linhas;
};

} // namespace compras
} // namespace quorel
