#pragma once
// What the sale screen's window adds for orders: the delivery page (phone field with the
// caller's matches, customer and address, the order's notes, the item notes, the product search
// grid of the page), the quick customer registration, the "Clientes" button, the salesperson
// dialog (F3), the order import (F5) and "Receber Parcela". A thin layer over DeliveryLogica and
// the hooks of PDVLogica.
#include "pos/restaurant/delivery.h"

#include <QObject>
#include <memory>

class QLineEdit;
class QPlainTextEdit;
class QTableWidget;

namespace quorel {

class Dialogos;
class TDados;
class TDMEstoque;

namespace pos {

class TFrmPDV;

class PedidosTela : public QObject {
public:
    PedidosTela(TFrmPDV& tela, TDados& dados, Dialogos& dialogos, TDMEstoque& estoque);
    ~PedidosTela() override;

    DeliveryLogica& delivery() { return m_delivery; }
    // Shows the sale's customer, address and notes (after every refresh of the screen).
    void mostrar();
    // "Clientes".
    void btnClientesClick();
    // Leaving the phone field.
    void edtFoneExit();

protected:
    bool eventFilter(QObject* obj, QEvent* e) override;

private:
    QLineEdit* fone() const;
    QPlainTextEdit* memo() const;
    void gravarMemo();
    void mostrarClientes();
    void mostrarBusca();
    void protegido(const std::function<void()>& fn);

    TFrmPDV& m_tela;
    TDados& m_dados;
    Dialogos& m_dialogos;
    TDMEstoque& m_estoque;
    DeliveryLogica m_delivery;
    QTableWidget* m_clientes = nullptr; // DBGridClie
    QTableWidget* m_busca = nullptr; // DBGridBuscaD
    int m_vendaMostrada = -1;
    bool m_memoAlterado = false;
    bool m_saindo = false;
};

} // namespace pos
} // namespace quorel
