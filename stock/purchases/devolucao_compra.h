#pragma once
// Purchase returns: goods of one finished purchase sent back to the supplier.
//   DevolucaoCompraLogica   the entry form (TfrmCadDevolucaoCompra without its window)
//   GradeDevolucaoLogica    how a returned line splits over its variants (TFrmGradeDevCO)
//   ListaDevolucaoLogica    the list of returns (TfrmDevolucaoCompra)
//
// Invariants, kept by every change of an item in one transaction with it:
//   - COMPRA_ITENS.QTD_DEVOLVIDA of a purchase line is the sum of the returned quantities of
//     every return line that points to it (open returns reserve their quantities at once);
//   - a return line never returns more than its purchase line still has once every other
//     return is counted (checked under the lock of the purchase line, so two terminals returning
//     the same line cannot both take its rest);
//   - DEVOLUCA_COMPRA_M.TOTAL is the sum of the return's line totals.
// A return lists each purchase line once; a line deleted takes its variant split with it; a
// split belongs to its return (another return's split of the same line is never touched).
// Finishing is one transaction: state, stock out, variants out, empty lines and split rows
// deleted; a composed product leaves the stock with its components, never booking them in.
#include "app/forms/lista_base.h"
#include "base/currency.h"
#include "stock/comum.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

namespace quorel {
class Dialogos;
class TDados;
} // namespace quorel

namespace quorel::compras {

enum class ModoDevolucao {
    Novo,
    Editar,
    Visualizar
};

struct CabecalhoDevolucao {
    int codigo = 0; // 0: not written yet
    QDate data;
    int fornecedor = 0;
    QString razao;
    int compra = 0; // NUMERO_COMPRA
    int empresa = 0;
    QString situacao = QStringLiteral("A");
    QString observacao;
    Currency total;
};

struct ItemDevolucao {
    int codigo = 0;
    int produto = 0;
    QString descricao;
    Quantidade comprada, devolvida;
    Currency preco, total;
    int itemCompra = 0; // COMPRA_ITENS.ID
    bool grade = false; // the product comes in variants
};

class GradeDevolucaoLogica;

class DevolucaoCompraLogica {
public:
    DevolucaoCompraLogica(TDados& dados, Dialogos& dialogos);
    ~DevolucaoCompraLogica();

    // New: a header in memory (today, 'A'), written by the first import. Edit and View: the
    // company's return `codigo` (Erro when missing).
    void abrir(ModoDevolucao modo, int codigo = 0);
    ModoDevolucao modo() const { return m_modo; }
    const CabecalhoDevolucao& cabecalho() const { return m_cab; }
    const QList<ItemDevolucao>& itens() const { return m_itens; }
    // Buttons and the grid: not in View, and only while the return is open.
    bool editavel() const;

    // "Importar Compra" with the number typed. False after a message.
    bool importar(const QString& numeroCompra);
    // "Data" (dd/mm/aaaa) and "Observação"; written with the header.
    bool definirData(const QString& texto);
    void definirObservacao(const QString& texto);

    // "Qtd.Devolvida" typed on item i: the checks, then the item, its purchase line and the
    // header's total in one transaction; a product with variants then opens its split. False
    // after a message (the stored values unchanged).
    bool definirQuantidade(qsizetype i, const QString& texto);
    // Ctrl+Delete on item i: the item and its split of this return; the purchase line and the
    // total recomputed. True when deleted.
    bool excluirItem(qsizetype i);

    bool gravar(); // F2
    bool finalizar(); // F3
    bool sair(); // F12: "Tem Certeza de que deseja sair da tela?"

    // Shows the variant split of a line (the window, or a test's answers).
    std::function<void(GradeDevolucaoLogica&)> abrirGrade;

private:
    void carregar(int codigo);
    void escreverCabecalho();
    void recalcular(int itemCompra);
    TDados& m_dados;
    Dialogos& m_dialogos;
    ModoDevolucao m_modo = ModoDevolucao::Novo;
    CabecalhoDevolucao m_cab;
    QList<ItemDevolucao> m_itens;
};

struct LinhaGradeDevolucao {
    int codigo = 0;
    QString descricao;
    Quantidade devolvida;
};

// "Devolução de Compra | Grade de Produto": one returned line over its variants.
class GradeDevolucaoLogica {
public:
    GradeDevolucaoLogica(TDados& dados, Dialogos& dialogos);
    // GeraGrade: this return's split of the purchase line made again from the purchase's
    // variants (QTD the item's quantity, nothing typed yet); runs in the caller's transaction.
    void GeraGrade(int itemCompra, int devolucao, Quantidade quantidade);
    // AbreGrade: the rows to type into.
    void AbreGrade(int itemCompra, int devolucao, Quantidade quantidade);
    const QList<LinhaGradeDevolucao>& linhas() const { return m_linhas; }
    Quantidade quantidadeItem() const { return m_qtd; }
    Quantidade somaDevolvida() const;
    // A value typed on row i, written at once. False after a message.
    bool definirQuantidade(qsizetype i, const QString& texto);
    // Esc: a sum above 0 that differs from the item's quantity keeps the window open with
    // " Quantidade do Item diferente da quantidade da Grade!".
    bool fechar();

private:
    TDados& m_dados;
    Dialogos& m_dialogos;
    int m_itemCompra = 0, m_devolucao = 0;
    Quantidade m_qtd;
    QList<LinhaGradeDevolucao> m_linhas;
};

// The list "Devolução de Compra": period, tabs "Todas", "Aberta", "Fechada", search columns
// "Código", "NºCompra", "Data", "Forncedor", "Total".
class ListaDevolucaoLogica : public ListaLogica {
public:
    ListaDevolucaoLogica(TDados& dados, Dialogos& dialogos);
    void abrir(const QDate& hoje = QDate::currentDate());
    void setAba(int aba); // 0 Todas, 1 Aberta, 2 Fechada
    int aba() const { return m_aba; }
    bool filtrarPeriodo(const QString& inicio, const QString& fim);
    Currency totalDevolucoes() const;
    QString situacaoAtual() const;
    int codigoAtual() const;

    bool novoDevolucao(); // F2
    bool alterarDevolucao(); // F3: refused for a finished return
    bool visualizarDevolucao(); // F4
    bool imprimir(); // F7: finished returns only
    estoque::PedidoRelatorio relatorio() const;

    std::function<void(DevolucaoCompraLogica&)> abrirForm; // the entry form, modal
    estoque::MostrarRelatorio mostrarRelatorio;

private:
    bool abrirEm(ModoDevolucao modo, int codigo);
    int m_aba = 0;
};

} // namespace quorel::compras
