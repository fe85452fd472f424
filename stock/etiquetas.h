#pragma once
// Shelf and price labels (TfrmEtiquetas without its window): products ticked in the product
// list (PRODUTO.ETQ 'S') go to the company's print queue ETIQUETA_IMPRESSAO, one row per label,
// and the queue is printed through the label-printer driver with a layout of ETIQUETAS and
// ETIQUETA_CAMPOS, one to three labels side by side per printed row.
//
// The queue and the selections belong to the current company: clearing them never touches
// another company's rows.
#include "stock/comum.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <memory>

namespace quorel {

class Dataset;
class Dialogos;
class TDados;
class TVORaETQ;

namespace estoque {

class EtiquetasLogica {
public:
    EtiquetasLogica(TDados& dados, Dialogos& dialogos);
    ~EtiquetasLogica();

    // --- product page ----------------------------------------------------------------------
    // Search kinds: 0 code (digits only), 1 reference, 2 bar code, 3 description, 4 group.
    Dataset& produtos();
    void setTextoProduto(const QString& texto);
    void cliqueTituloProduto(int coluna);
    int idxProduto() const { return m_idxProduto; }
    bool aceitaCaractereProduto(QChar c) const;
    void localizaProdutos();
    // A click on a product row: its selection flips.
    void alternar(int produto);
    // The "select all" box: every product of the current list ticked or cleared.
    void marcarTodos(bool marcar);
    // F6: quantity as typed; empty: "Informe a quantidade"; not a number: 1 each; 0: none.
    // One queue row per label, then every selection of the company is cleared. Returns the rows
    // added.
    int adicionar(const QString& quantidade);

    // --- queue page --------------------------------------------------------------------------
    Dataset& fila();
    // Queue search: 0 code (digits only), 1 bar code, 2 description, 3 group.
    void setTextoFila(const QString& texto);
    void cliqueTituloFila(int coluna);
    void localizaFila();
    // F3: after the confirmation, the company's queue is emptied.
    bool limpar();

    // --- printing ------------------------------------------------------------------------------
    struct Layout {
        int codigo = 0;
        QString descricao;
    };
    QList<Layout> layouts();
    // F4: false with "Configure etiqueta!" without layouts, or "Informe o numero de Colunas!"
    // when the first one has not 1 to 3 columns.
    bool abrirEscolha();
    // "Confirmar": the queue as listed, with the layout. False (message shown) when the layout
    // has not 1 to 3 columns; driver errors are shown and stop the printing.
    bool imprimir(int layout);
    // Labels sent by the last printing.
    int impressas() const { return m_impressas; }

    // A queue value as a label prints it: prices as "R$ 1.234,50".
    static QString valorCampo(const QVariant& v, bool preco);

private:
    void desenhar(TVORaETQ& etq, const QList<QVariantList>& campos, const Dataset& linha, int deslocamento,
                  bool primeiraColuna);
    TDados& m_dados;
    Dialogos& m_dialogos;
    std::unique_ptr<Dataset> m_produtos;
    std::unique_ptr<Dataset> m_fila;
    QString m_textoProduto, m_ordemProduto = QStringLiteral(" ASC");
    int m_idxProduto = 3;
    QString m_textoFila;
    int m_idxFila = 0;
    QString m_ordemFila = QStringLiteral(" ASC");
    int m_impressas = 0;
    int m_barraAltura = 0, m_barraLarga = 0, m_barraFina = 0;
};

} // namespace estoque
} // namespace quorel
