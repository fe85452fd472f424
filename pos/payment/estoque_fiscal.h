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
//
// The balance a sale may declare is the product's fiscal balance less what the company's
// documents on their way to the authority declare of it (stored "O" by a closing or the
// contingency, recorded "G"): their stock leaves only when they are authorised, so until then
// it is theirs. Two terminals selling the last fiscal unit at once are kept apart by the copy
// (nfce_copia.h), which checks again under the lock of the product rows
// (TravaEConfereNaCopia): of two copies, the second to lock sees the first one's document.
//
// The pending documents are found by their status (IX_NFCE_MASTER_SITUACAO), the company compared
// as FKEMPRESA + 0: compared plainly, the optimiser walks the company's whole history. Whether
// similar products were linked (PagamentoLogica::vMudouEstoque) belongs to the sale: it is reset
// when the payment screen opens.
#include "base/currency.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

namespace quorel {
class Dialogos;
class TDados;
} // namespace quorel

namespace quorel::pos {

class EstoqueFiscalLogica {
public:
    struct Item {
        int codigo = 0; // VENDAS_DETALHE.CODIGO
        int item = 0;
        int produto = 0;
        QString descricao;
        Quantidade qtd, qtdFiscal;
        Currency preco, total;
    };

    EstoqueFiscalLogica(TDados& dados, Dialogos& dialogos);

    // VerificaEstoqueFiscal: some item's product has less fiscal balance free than the sale sells
    // of it (its items summed; items already linked to a similar product still count).
    static bool VerificaEstoqueFiscal(TDados& dados, int venda);

    // What the company's documents not yet authorised ("O", "G") declare of each product,
    // leaving out the sale's own document (its copy is written again).
    static QHash<int, Quantidade> Reservado(TDados& dados, int venda);

    // Inside the copy's transaction, before it commits: locks the row of every product the
    // document declares (by code, so terminals never wait on each other in a circle; services
    // hold no stock and are left alone) and checks that its free fiscal balance covers what the
    // document declares of it. Throws Erro "Existem produtos sem estoque fiscal!" otherwise;
    // a row changed by another terminal since the transaction began throws an update conflict,
    // and the copy runs again.
    static void TravaEConfereNaCopia(TDados& dados, int venda, const QMap<int, Quantidade>& declarado);
    static const QString& mensagemSemEstoqueFiscal();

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
    QHash<int, Quantidade> m_reservado;
    QList<Item> m_itens;
    bool m_mudou = false;
};

} // namespace quorel::pos
