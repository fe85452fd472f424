#pragma once
// ImportarNFeLogica: "F6 | Importar" of the NF-e editor without its window (TfrmImportarNFe). The
// open NF-e is filled from a finished sale, quote, purchase return or sale return: the source's
// items go through the editor's own item rules (product lookup, taxes, totals), a few header
// columns follow the source, sales have their receivables linked to the NF-e and quotes are marked
// imported ("I").
//
// One import is one transaction: the deletion of the NF-e's items when asked, the header, every
// item, the receivables' link and the quotes' status. An error leaves the NF-e and the sources as
// they were (the editor reads the NF-e again).
#include "base/currency.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace quorel {
class Dialogos;
class TDados;
} // namespace quorel

namespace quorel::issuing {

class EditorNFe;

enum class OrigemImportacao {
    Pedido,
    Orcamento,
    DevolucaoCompra,
    DevolucaoVenda
};

// One row of a source list.
struct DocumentoImportacao {
    int codigo = 0;
    QDate data;
    QString nome;
    Currency total;
    bool selecionado = false; // sales and quotes only
};

class ImportarNFeLogica {
public:
    ImportarNFeLogica(TDados& dados, Dialogos& dialogos, EditorNFe& editor);

    // Whether the dialog may open for the editor's NF-e: the message that refuses it
    // ("Informe Natureza de Operação", "Informe o Cliente/Fornecedor"), nothing when it may.
    static std::optional<QString> recusa(TDados& dados, EditorNFe& editor);

    void setOrigem(OrigemImportacao origem);
    OrigemImportacao origem() const { return m_origem; }
    // Sales and quotes are imported by their selection; returns the current row.
    static bool porSelecao(OrigemImportacao o) { return o == OrigemImportacao::Pedido || o == OrigemImportacao::Orcamento; }

    // "F9 | Pesquisar": the finished documents of the company in the period whose name starts
    // with the text (contains it when the company searches by part), newest first; the current
    // row moves to the number typed.
    void Filtra(const QDate& de, const QDate& ate, const QString& nome, int numero = 0);
    const QList<DocumentoImportacao>& documentos() const { return m_docs; }
    int atual() const { return m_atual; }
    void setAtual(int linha);
    void alternarSelecao(int linha); // a double click
    void selecionarTodos(bool marcar); // the check box

    // "F10 | Importar". True after "Importação realizada com sucesso!".
    bool importar();

private:
    void copiarItens(const QString& sql, int documento);
    void apagarItensSePedir(const QString& pergunta);

    TDados& m_dados;
    Dialogos& m_dialogos;
    EditorNFe& m_editor;
    OrigemImportacao m_origem = OrigemImportacao::Pedido;
    QList<DocumentoImportacao> m_docs;
    int m_atual = -1;
};

} // namespace quorel::issuing
