#pragma once
// What the sale screen's window adds for the restaurant and the order tickets: the table grid
// (a panel per table, free or occupied; click chooses, double click or Enter on a free table
// opens it, the arrows move), the order panel's state and bar, Ctrl+N, Ctrl+B, Ctrl+M, Ctrl+E
// and Ctrl+S, and the item ticket printed when an item's price changes in the restaurant. A thin
// layer over RestauranteLogica and ComandasLogica.
#include "pos/sale/pdv.h"

#include <QObject>
#include <memory>

class QListWidget;

namespace quorel {

class Dialogos;
class TDados;
class TDMEstoque;

namespace pos {

class ComandasLogica;
class RestauranteLogica;
class TFrmPDV;

class RestauranteTela : public QObject {
public:
    RestauranteTela(TFrmPDV& tela, TDados& dados, Dialogos& dialogos);
    ~RestauranteTela() override;

    RestauranteLogica& logica() { return *m_logica; }
    ComandasLogica& comandas() { return *m_comandas; }
    QListWidget* grade() const { return m_grade; }
    // The tables and the current table's state on the window (after every refresh).
    void mostrar();
    // The table and ticket commands of the keys and of the order panel's bar.
    void acao(Acao a);

protected:
    bool eventFilter(QObject* obj, QEvent* e) override;

private:
    void clique(int linha, bool focar);
    void abrir(int linha);
    void transferir();
    int itemAtual() const;
    void focarProduto();
    void protegido(const std::function<void()>& fn);

    TFrmPDV& m_tela;
    TDados& m_dados;
    Dialogos& m_dialogos;
    std::unique_ptr<RestauranteLogica> m_logica;
    std::unique_ptr<ComandasLogica> m_comandas;
    QListWidget* m_grade = nullptr;
    bool m_mostrando = false;
};

} // namespace pos
} // namespace quorel
