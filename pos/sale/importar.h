#pragma once
// Bringing an existing document into the sale screen (F5 "Importar"): a pre-sale order saved on a
// pre-sale station becomes the operator's open sale; a closed quote or a closed service order is
// copied line by line into the open sale. The lists show the documents of a period; each import
// is one transaction, and refusals change nothing. The windows (importar_widget.h) only show the
// lists and wire the keys.
//
// The lists hold only what may come in: the current company's saved pre-sales ("G"), and its closed
// ("F") quotes and service orders. An import first updates the document's own row as its lock
// (ORCAMENTO.SITUACAO "F" to "I", the pre-sale "G" to "X", a no-op update of OS_MASTER), so two
// cash registers racing find it taken. Quote lines leave stock through TDMEstoque, service-order
// lines ("OS" "S") do not; the totals through ItensLogica::CalculaTotalVenda. An imported pre-sale
// also takes the screen's mode (TELA).
#include "base/currency.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

namespace quorel {

class Dialogos;
class TDados;
class TDMEstoque;

namespace pos {

class ItensLogica;
class PDVLogica;

// The pages of the import form, in the order of the menu's buttons.
enum class PaginaImportar {
    Pedido = 0,
    Orcamento = 1,
    OS = 2
};

struct DocumentoImportar {
    int codigo = 0;
    QDate data;
    Currency total;
};

class ImportarLogica {
public:
    ImportarLogica(TDados& dados, Dialogos& dialogos, TDMEstoque& estoque, PDVLogica& pdv);
    ~ImportarLogica();

    // Runs after each line copied into the sale (tests inject faults here).
    std::function<void(int item)> aposLinha;

    // The page chosen by the menu; a change searches again.
    PaginaImportar pagina() const { return m_pagina; }
    void setPagina(PaginaImportar pagina);
    // The period, preset to today.
    QDate inicio, fim;
    // F9: the page's list for the period. A period ending before it starts says so.
    void pesquisar();
    const QList<DocumentoImportar>& documentos() const { return m_documentos; }
    int atual = -1; // the row chosen in the list

    // Captions of the page, its note and its import button.
    static QString legenda(PaginaImportar p);
    static QString nota(PaginaImportar p);
    static QString botao(PaginaImportar p);

    // The page's import of the chosen row; nothing when the list is empty. True when the import
    // was done (the form closes); refusals are messages or raised as Erro, nothing changed.
    bool importar();
    bool importarPedido(int codigo);
    bool importarOrcamento(int codigo);
    bool importarOS(int codigo);

private:
    QVariant parametro(const QString& campo);
    bool bloqueiaEstoque();
    int venda() const;
    void travarVenda(int venda);
    int linhas(int venda);
    void apagarItens(int venda);
    void inserirLinha(int venda, int produto, Quantidade qtd, Currency preco, int grade, bool daOS);
    void recalcular(int venda, Currency desconto);

    TDados& m_dados;
    Dialogos& m_dialogos;
    TDMEstoque& m_estoque;
    PDVLogica& m_pdv;
    std::unique_ptr<ItensLogica> m_itens;
    PaginaImportar m_pagina = PaginaImportar::Pedido;
    QList<DocumentoImportar> m_documentos;
};

} // namespace pos
} // namespace quorel
