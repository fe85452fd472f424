#pragma once
// The fiscal stock check of a sale ("Lista de Produtos com Estoque Fiscal Insuficiente",
// TfrmEstoque_FI_Insuficiente): before its NFC-e is built, a company that keeps fiscal stock
// apart (EMPRESA.EXIBE_ESTOQUE_FISCAL "S") lists the sale's items whose product's fiscal balance
// is below the quantity sold; "F5  Corrigir Produtos" links each of them to a similar product
// with fiscal stock, which the NFC-e then declares in the item's place (one unit at the item's
// value, see nfce_copia.h).
//
// Each item gets the first product, by code, whose fiscal balance is above 1 and still covers
// one more unit after what this sale already declares of it (its own items and the items linked
// to it before), never the item's own product: so the declared units never exceed the balance.
// The whole correction is one transaction: all items are linked, or none.
#include "base/currency.h"

#include <QList>
#include <QString>

namespace quorel {
class Dialogos;
class TDados;
} // namespace quorel

namespace quorel::pos {

class EstoqueFiscalLogica {
public:
    struct Item {
        int codigo = 0;   // VENDAS_DETALHE.CODIGO
        int item = 0;
        int produto = 0;
        QString descricao;
        Quantidade qtd, qtdFiscal;
        Currency preco, total;
    };

    EstoqueFiscalLogica(TDados& dados, Dialogos& dialogos);

    // VerificaEstoqueFiscal: some item of the sale sells more than its product's fiscal balance
    // (items already linked to a similar product still count).
    static bool VerificaEstoqueFiscal(TDados& dados, int venda);

    // The form's item list for the sale (qryItem), by item number.
    const QList<Item>& abrir(int venda);
    const QList<Item>& itens() const { return m_itens; }

    // F5 "Corrigir Produtos": links every listed item; "Produtos alterados com sucesso!" and true
    // (the form closes). On failure the message is shown, nothing is linked and the form stays.
    bool btnCorrigirClick();
    // The similar product one item would get now; throws "Não existem produtos com Estoque
    // Fiscal!" when none covers it.
    int ProdutoSimilar(int itemVenda);

    // True after a successful correction, false after a failed one; untouched otherwise.
    bool vMudouEstoque = false;
    bool mudou() const { return m_mudou; }

private:
    TDados& m_dados;
    Dialogos& m_dialogos;
    int m_venda = 0;
    QList<Item> m_itens;
    bool m_mudou = false;
};

} // namespace quorel::pos
