#pragma once
// The restaurant page of the sale screen: every table of the house (MESAS), the current one and
// whether it is occupied (the order panel takes items only then), choosing a table (its order
// is shown), opening a free table from the grid or by its number, the refresh, the transfer of
// a table's order onto another table ("Transferir Mesa / Comanda"), and the tables register
// ("Mesas") that generates tables. The order of an occupied table is an open sale ('X') that
// carries the table in FK_MESA. The windows are in restaurante_widget.h; tests drive these
// classes on a real database.
//
// Every table (MESAS, not by company) is read again at each show and refresh; the current table's
// number is PDVLogica::mesaAtual. A free table has no order: showing a table shows the operator's
// open order of it, or none. An order is started when a free table is opened (double click, Enter
// on the grid, Ctrl+N), which takes only a free table (SITUACAO "L" to "O" in the same transaction,
// so of two terminals opening one table one is told "Mesa já está ocupada!"), or by the first item
// typed on an occupied table that has no order of this operator. The transfer is one transaction:
// both tables, every open order of the origin cancelled with its items moved into the destination's
// order (numbered after its own, keeping their FK_MESA), both totals recomputed; no stock moves.
#include "people/comum.h"

#include <QList>
#include <QString>
#include <functional>

namespace quorel {

class Dataset;
class Dialogos;
class TDados;

namespace pos {

class ItensLogica;
class PDVLogica;

struct Mesa {
    int codigo = 0;
    QString descricao;
    QString situacao; // 'L' free, 'O' occupied
    bool ocupada() const { return situacao == QLatin1String("O"); }
};
// The table as lists name it: "MESA " + its number with at least three digits ("MESA 013").
QString nomeMesa(int codigo);
// The number as the table grid shows it ("013").
QString numeroMesa(int codigo);

class RestauranteLogica {
public:
    // Becomes the sale screen's step that reads the tables at every show sequence.
    RestauranteLogica(TDados& dados, Dialogos& dialogos, PDVLogica& pdv);
    ~RestauranteLogica();

    const QList<Mesa>& mesas() const { return m_mesas; }
    // Index of the current table in mesas() (-1: none). The sale screen keeps its number
    // (PDVLogica::mesaAtual): the current table stays current across reads of the list.
    int atual() const { return m_atual; }
    const Mesa* mesaAtual() const;
    // The table-open state: the current table is occupied (the order panel takes items).
    bool mesaAberta() const { return m_aberta; }

    // Reads the tables again by number; the current table stays current while it exists, else
    // the first one is.
    void Retaurante_abre_mesa();
    // The table-open state from the current table's row.
    void Restaurante_Status_Mesa();
    // Ctrl+M, "Atualizar Mesas": only on the restaurant page.
    void btnAtualizaMesaClick();
    // A click on a table: it becomes current, the operator's order on it is shown (none when
    // there is none) and the state follows. True when the table is open (focus to the product).
    bool ImgOcupadoClick(int indice);
    // A double click on a free table: it is marked occupied and its order reopened or started,
    // in one transaction. True when the table is open afterwards.
    bool imgLivreDblClick(int indice);
    // Ctrl+N, "Abrir Mesa": asks the number ("Mesa", "Número:") and opens that table.
    bool btnAbrirMesaClick();
    // The number typed (not a whole number: 0). Raises "Mesa não existe!" or "Mesa já está
    // ocupada!" and changes nothing then.
    bool abrirMesaNumero(const QString& texto);

private:
    void posicionar(int codigo);
    bool abrirAtual();

    TDados& m_dados;
    Dialogos& m_dialogos;
    PDVLogica& m_pdv;
    QList<Mesa> m_mesas;
    int m_atual = -1;
    bool m_aberta = false;
};

// "Transferir Mesa / Comanda": the open orders of the origin table become one with the
// destination table's order (the operator's, started when there is none); the origin table is
// freed and the destination occupied. One transaction: a failure leaves both tables and their
// orders as they were.
class TransfComandaLogica {
public:
    TransfComandaLogica(TDados& dados, Dialogos& dialogos, PDVLogica& pdv, ItensLogica& itens);

    // The two edits take digits only (and the control keys).
    static bool teclaAceita(QChar c);
    // F5: the checks, in order, each raising its message ("Informe a Mesa/Comanda de Origem!",
    // "Informe a Mesa/Comanda de Destino!", "Origem é igual ao Desinto!", "Mesa de Origem não
    // Cadastrada!", "Mesa de Destino não Cadastrada!"), then the transfer and the message
    // "Transferência de MESA/COMANDA realizada com sucesso!". Afterwards the destination is the
    // sale screen's current table and its order is shown.
    void Transferir(const QString& origem, const QString& destino);

    // Runs inside the transfer's transaction after each origin order was moved (tests inject
    // faults here).
    std::function<void(int venda)> aposMoverPedido;

private:
    TDados& m_dados;
    Dialogos& m_dialogos;
    PDVLogica& m_pdv;
    ItensLogica& m_itens;
};

// "Mesas": the tables register. A list by number (searched by number) and a detail page that
// only shows the row; F2 generates new tables.
class MesasLogica {
public:
    MesasLogica(TDados& dados, Dialogos& dialogos);

    Dataset& mesas();
    const pessoas::PesquisaLista& pesquisa() const { return m_pesquisa; }
    // F2 and F3 follow the user's rights on "MnMesas".
    bool podeGerar() const { return m_gerar; }
    bool podeAlterar() const { return m_alterar; }
    void carregarDireitos();

    // On show: by number, ascending.
    void aoMostrar();
    void setTexto(const QString& texto);
    void cliqueTitulo(int coluna);
    QString legendaPesquisa() const { return m_pesquisa.legenda(QStringLiteral("F6 | Localizar ")); }
    bool aceitaCaractere(QChar c) const { return m_pesquisa.aceitaCaractere(c); }
    void localiza();

    // F2, "Gerar": asks "Tem Certeza de que Deseja Gerar Mesas?", then the quantity, and
    // generates them. Returns the numbers created.
    QList<int> bbNovoClick();
    // `quantidade` new free tables after the highest number, "MESA <n>", in one transaction.
    QList<int> Gerar(int quantidade);
    static constexpr int MaximoPorVez = 999;

    bool editando() const;
    // F3 or a double click: the row on the detail page (false without one).
    bool alterar();
    // F5: saved as it is, back to the list.
    void gravar();
    void cancelar();

    std::function<void()> aoAbrir;

private:
    TDados& m_dados;
    Dialogos& m_dialogos;
    pessoas::PesquisaLista m_pesquisa;
    bool m_gerar = true, m_alterar = true;
};

} // namespace pos
} // namespace quorel
