/*
 * Declares two Qt views that pass keyboard input to a logic object and show its state through a
 * private mostrar(). The tab widget owns its SelfServiceLogica, while the weighing dialog works on
 * a PesoSelfServiceLogica that it is handed by reference. The tab keeps a pointer to the weighing
 * dialog, and its accessors expose the grid, the search field, the print panel and that dialog.
 */
#pragma once
// "Comanda Self-Service" (a tab of the main window) and "Captura do Peso": thin widgets over
// SelfServiceLogica and PesoSelfServiceLogica, driven from the keyboard.
#include "pos/restaurant/selfservice.h"

#include <QDialog>
#include <QWidget>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;
class QTableWidget;
class QTimer;

namespace quorel::pos {

class TFViewRestaurantePedidoSelfServicePeso : public QDialog {
    Q_OBJECT
public:
    TFViewRestaurantePedidoSelfServicePeso(PesoSelfServiceLogica& logica, QWidget* parent = nullptr);
    QLabel* status() const { return m_status; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void mostrar();
    // Held by reference, so the logic given to the constructor must outlive the dialog.
    PesoSelfServiceLogica& m_logica;
    QLabel *m_status, *m_dica, *m_preco, *m_peso, *m_total;
    QFrame* m_totais;
    QPushButton *m_sair, *m_salvar;
};

class TFViewRestaurantePedidoSelfService : public QWidget {
    Q_OBJECT
public:
    TFViewRestaurantePedidoSelfService(TDados& dados, Dialogos& dialogos, QWidget* parent = nullptr);
    ~TFViewRestaurantePedidoSelfService() override;
    // The reference points into this widget and ends with it.
    SelfServiceLogica& logica() { return m_logica; }
    QTableWidget* grade() const { return m_grade; }
    QLineEdit* edtLoc() const { return m_loc; }
    QFrame* painelImpressao() const { return m_painel; }
    // The weighing window open now (null when none): what a test drives.
    TFViewRestaurantePedidoSelfServicePeso* janelaPeso() const { return m_janelaPeso; }

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    // Sees events of the objects it is installed on before they handle them; returning true keeps
    // an event from its target.
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void lerFiltro();
    void pesquisar();
    void mostrar();
    void tamanho();
    void posicionarPainel();
    TDados& m_dados;
    Dialogos& m_dialogos;
    SelfServiceLogica m_logica;
    bool m_mostrado = false;
    QLineEdit *m_inicio, *m_fim, *m_loc;
    QTabBar* m_abas;
    QTableWidget* m_grade;
    QLabel* m_total;
    QPushButton *m_novo, *m_alterar, *m_cancelar, *m_atualizar, *m_imprimir, *m_filtrar;
    QFrame* m_painel;
    QTimer* m_espera;
    TFViewRestaurantePedidoSelfServicePeso* m_janelaPeso = nullptr;
};

} // namespace quorel::pos
