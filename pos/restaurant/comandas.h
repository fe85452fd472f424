#pragma once
// The tickets of restaurant and delivery orders, in the receipt tag language, printed through
// the print service: the item ticket (one item, for the cook), the order ticket (all items, or
// split between the bar printer, for drinks (PRODUTO.TIPO_ALIMENTO 'B'), and the kitchen printer
// when the terminal names two ports), and the delivery ticket (customer, address and priced
// items). Every ticket reads the sale's rows again; nothing is kept about what was printed.
//
// Traces "Restaurante.txt" and "delivery.txt"; an order is split only when CAMINHO_BAR and
// CAMINHO_COZINHA differ, and a blank port is the terminal's own printer. In the restaurant an item
// whose price changed prints its ticket (ItensLogica::aposGravarItem). Reference texts:
// pos/tests/golden/comanda_*.txt, the file ports read back with the virtual printer.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

namespace quorel {

class Dialogos;
class TDados;

namespace pos {

class TDMImpressao;
enum class Modo;

class ComandasLogica {
public:
    ComandasLogica(TDados& dados, Dialogos& dialogos, TDMImpressao& impressao);

    // The clock printed on the tickets (tests fix it).
    std::function<QDateTime()> agora;

    // Which items an order ticket carries.
    enum class Destino {
        Todos,
        Bar,
        Cozinha
    };

    // The texts (tag language, one entry per line). An order ticket without an item that
    // belongs on it is empty.
    QStringList linhasItem(int venda, int item) const;
    QStringList linhasPedido(int venda, Destino destino) const;
    QStringList linhasDelivery(int venda) const;

    // The item ticket on the terminal's own printer (trace "Restaurante.txt"). A printer that is
    // not active: "Erro ao imprimir!" is shown and the caller goes on.
    void ImprimeItem(int venda, int item);
    // The order: ImprimeRestaurantePadrao, ImprimeRestauranteBar, ImprimeRestauranteCozinha.
    // A printer that is not active raises "Erro ao imprimir!" and stops the tickets after it.
    void ImprimeRestaurante(int venda);
    // Both ports the same (both empty included): one ticket with every item, on the kitchen
    // port when it is set, else on the terminal's own printer.
    void ImprimeRestaurantePadrao(int venda);
    // The ports differ: the bar items on the bar port, the kitchen items on the kitchen port
    // (each on the terminal's own printer when its port is blank); nothing when none belongs.
    void ImprimeRestauranteBar(int venda);
    void ImprimeRestauranteCozinha(int venda);
    // The delivery ticket on the terminal's own printer (trace "delivery.txt"); a printer that
    // is not active: "Erro ao imprimir!" is shown.
    void ImprimeDelivery(int venda);

    // Ctrl+E, "Imprimir Item": with items in the sale, asks "Deseja Imprimir Item" and prints
    // the item's ticket. True when printed.
    bool btnImprimeItemClick(int venda, int item);
    // Ctrl+S, "Imprimir Pedido": with items in the sale, asks "Deseja Imprimir Pedido?" and
    // prints the restaurant order or the delivery ticket by the mode (nothing in the PDV mode).
    bool btnImprimirPedidosClick(int venda, Modo modo);

private:
    struct Portas {
        QString bar, cozinha;
        int colunas = 42;
    };
    Portas portas() const;
    void imprimirPedido(int venda, Destino destino, const QString& porta);
    QDateTime momento() const;

    TDados& m_dados;
    Dialogos& m_dialogos;
    TDMImpressao& m_impressao;
};

} // namespace pos
} // namespace quorel
