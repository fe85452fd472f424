#pragma once
// The counter sale screen (TFrmPDV) and the cash opening dialog (TfrmAbreCaixa): thin windows over
// PDVLogica and AbreCaixaLogica. They show the logic's state and wire the keys; every message and
// question goes through Dialogos.
#include "pos/sale/pdv.h"

#include <QDialog>
#include <QHash>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QTableWidget;
class QTimer;

namespace quorel {

class TDados;
class TDMEstoque;

namespace pos {

class EntradaItensTela;
class PedidosTela;
class RestauranteTela;

class TFrmPDV : public QDialog {
    Q_OBJECT
public:
    // `estoque` may be null: the stock engine start-up created is used, else one of the screen's own.
    TFrmPDV(TDados& dados, Dialogos& dialogos, TDMEstoque* estoque = nullptr, QWidget* parent = nullptr);
    ~TFrmPDV() override;

    PDVLogica& logica() { return *m_logica; }
    // Runs a modal dialog of the screen (the opening dialog, the opening picture). Tests replace it
    // to drive the dialog; by default it is exec().
    std::function<int(QDialog&)> executarModal;

    // By component name (buttons, labels, panels, fields, grids).
    QWidget* componente(const QString& nome) const { return m_componentes.value(nome); }
    QLineEdit* campoProduto() const;
    QTimer* timerCaixaFechado() const { return m_timer; }
    // Item entry on this window (product field, search grid, item dialogs).
    EntradaItensTela& entradaItens() { return *m_entradaItens; }
    // The item actions (delete, price change, removal, product search) item entry takes over;
    // answers whether it handled the action.
    std::function<bool(Acao)> acaoItens;
    // The delivery page, customers, salesperson and import on this window.
    PedidosTela& pedidos() { return *m_pedidos; }
    // The restaurant tables and the order tickets on this window.
    RestauranteTela& restaurante() { return *m_restaurante; }
    // Runs at the end of every atualizar().
    std::function<void()> aoAtualizar;

    // Re-reads the logic's state into the widgets.
    void atualizar();
    void AbreCaixa();
    // "Tem certeza de que deseja sair?"; closes on Sim.
    void sair();

protected:
    bool eventFilter(QObject* obj, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void reject() override;

private:
    void montar();
    QPushButton* botaoMenu(const QString& nome, const QString& texto, const QString& dica);
    QPushButton* painelAcao(const QString& nome, const QString& texto, const QString& corHover);
    QLabel* rotuloAtalho(const QString& nome, const QString& texto);
    void registrar(QWidget* w, const QString& nome);
    // Runs fn and shows any error it raises.
    void protegido(const std::function<void()>& fn);
    bool tratarTecla(QKeyEvent* e);
    void focarProduto(bool selecionar);
    void ChamaAbertura();
    void aplicarColunas();
    void caixaClick();
    void executar(Acao a);

    TDados& m_dados;
    Dialogos& m_dialogos;
    std::unique_ptr<TDMEstoque> m_estoqueProprio;
    std::unique_ptr<PDVLogica> m_logica;
    QHash<QString, QWidget*> m_componentes;
    QTabWidget* m_paginas = nullptr;
    QComboBox* m_modo = nullptr;
    QLabel* m_legenda = nullptr;
    QLabel* m_avisoFiscal = nullptr;
    QLabel* m_total = nullptr;
    QLabel* m_operador = nullptr;
    QLabel* m_loja = nullptr;
    QTableWidget* m_itens = nullptr;
    QTableWidget* m_busca = nullptr;
    QWidget* m_cabecalho = nullptr;
    QList<QLabel*> m_rotulosColunas;
    QStatusBar* m_status = nullptr;
    QTimer* m_timer = nullptr;
    bool m_mostrado = false;
    bool m_trocandoModo = false;
    std::unique_ptr<EntradaItensTela> m_entradaItens;
    std::unique_ptr<PedidosTela> m_pedidos;
    std::unique_ptr<RestauranteTela> m_restaurante;
};

class TfrmAbreCaixa : public QDialog {
    Q_OBJECT
public:
    TfrmAbreCaixa(TDados& dados, Dialogos& dialogos, PDVLogica* pdv, QWidget* parent = nullptr);
    QComboBox* cbCaixa() const { return m_caixa; }
    QLineEdit* edtValor() const { return m_valor; }
    QPushButton* btnAbrir() const { return m_abrir; }
    QPushButton* btnCancelar() const { return m_cancelar; }
    void btnAbrirClick();
    void btnCancelarClick();

protected:
    bool eventFilter(QObject* obj, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void reject() override;

private:
    void carregar();
    AbreCaixaLogica m_logica;
    QComboBox* m_caixa;
    QLabel* m_semCaixa = nullptr; // shown when there is no drawer to open
    QLineEdit* m_valor;
    QPushButton* m_abrir;
    QPushButton* m_cancelar;
};

} // namespace pos
} // namespace quorel
