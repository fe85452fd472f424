#pragma once
// Item entry on the sale screen's window: the product, quantity, price and observation fields of
// the page in front, the product search grid, and the item actions (Del, Ctrl+D, F11, F4,
// "Busca Preço") with their dialogs. A thin layer over ItensLogica.
#include "pos/sale/leitor_codigo.h"
#include "pos/sale/pdv.h"

#include <QObject>
#include <memory>

class QKeyEvent;
class QLineEdit;

namespace quorel {

class Dialogos;
class TDados;
class TDMEstoque;

namespace pos {

class BalancaPDV;
class ItensLogica;
class TFrmPDV;

class EntradaItensTela : public QObject {
public:
    EntradaItensTela(TFrmPDV& tela, TDados& dados, Dialogos& dialogos, TDMEstoque& estoque);
    ~EntradaItensTela() override;

    ItensLogica& logica() { return *m_logica; }
    // The scale the entry reads (tests give a fake; by default the serial scale component).
    void usarBalanca(BalancaPDV* balanca);
    // Reads the entry settings again and configures the scale (each show of the screen).
    void preparar();
    // The item actions of the screen; false for any other action.
    bool acao(Acao a);
    void buscaPreco();
    // Shows the entry state in the fields of the page in front.
    void mostrar();

protected:
    bool eventFilter(QObject* obj, QEvent* e) override;

private:
    QLineEdit* campo(const char* pdv, const char* restaurante, const char* delivery) const;
    QLineEdit* campoProduto() const;
    QLineEdit* campoQtd() const;
    QLineEdit* campoPreco() const;
    QLineEdit* campoObs() const;
    void lerCampos();
    void enter();
    void sairPreco();
    void escolherBusca();
    int itemAtual() const;
    void alterarPreco();
    void pesquisaAvancada();
    void removerItem();
    void protegido(const std::function<void()>& fn);
    void focar(QLineEdit* e);
    void mostrarFoto();
    // A key of the quantity or price field seen by the scanner's watch: true when it was a
    // scanner's Enter, whose code then went to the product field.
    bool leituraEmOutroCampo(QLineEdit* campo, const QKeyEvent* k);
    // A code scanned while the quantity or price field had the focus: the item waiting in the
    // fields is written as leaving the price field would, then the code is entered as a scan.
    void leituraForaDoProduto(QLineEdit* campo, const QString& codigo);

    TFrmPDV& m_tela;
    TDados& m_dados;
    Dialogos& m_dialogos;
    std::unique_ptr<BalancaPDV> m_balancaPropria;
    std::unique_ptr<ItensLogica> m_logica;
    bool m_ocupado = false;
    LeitorCodigo m_leitor;
    int m_fotoDe = -1; // the product whose picture is shown
};

} // namespace pos
} // namespace quorel
