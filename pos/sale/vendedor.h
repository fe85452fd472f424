#pragma once
// The salesperson pick dialog of the sale screen ("Lista de Vendedores"): a search by the start of
// the name over every salesperson, the cursor kept on the preset one while it matches, and on any
// close the row under the cursor is the answer. The window (pos/restaurant/cadastros_pdv_widget.h)
// is a search box over a one-column list.
#include <QList>
#include <QString>

namespace quorel {

class TDados;

namespace pos {

class ConsVendedorLogica {
public:
    explicit ConsVendedorLogica(TDados& dados);

    // Preset by the sale screen, read back after the dialog closed.
    int idVendedor = 0;
    QString vNome;

    struct Vendedor {
        int codigo = 0;
        QString nome;
    };
    // Every change of the search text (and the show): the names starting with it, the cursor on
    // the preset salesperson when listed, else on the first row.
    void pesquisar(const QString& texto);
    const QList<Vendedor>& vendedores() const { return m_vendedores; }
    int atual() const { return m_atual; }
    void mover(int passo);
    void setAtual(int linha);
    // Enter, a double click, Esc: the current row becomes the answer (code 0 and no name when
    // the list is empty).
    void fechar();

private:
    TDados& m_dados;
    QList<Vendedor> m_vendedores;
    int m_atual = -1;
};

} // namespace pos
} // namespace quorel
