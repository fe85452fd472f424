#pragma once
// TFDashbordGeral: the dashboard frame on the main window's centre for users with
// USUARIOS.DASHBOARD 'S', a thin window over DashboardLogica: the four cards, the period bar, the
// payment-method bar chart and the ten best-selling products, each panel with its reload button.
// It loads on entering, on a change of period and from the buttons; no thread, no timer.
#include "sales/dashboard.h"

#include <QHash>
#include <QWidget>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace quorel {

class Dialogos;
class TDados;

namespace vendas {

// The bar chart of sales by payment method: one bar per row, its label under it, no title and
// no axes (painted here: the chart module is not part of the build's Qt).
class GraficoBarras : public QWidget {
    Q_OBJECT
public:
    explicit GraficoBarras(QWidget* pai = nullptr);
    void definir(const QList<BarraForma>& barras);
    const QList<BarraForma>& barras() const { return m_barras; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QList<BarraForma> m_barras;
};

class TFDashbordGeral : public QWidget {
    Q_OBJECT
public:
    TFDashbordGeral(TDados& dados, Dialogos& dialogos, QWidget* pai = nullptr);

    DashboardLogica& logica() { return m_logica; }
    // FrameEnter: back on "Hoje", everything loaded for `hoje`.
    void entrar(const QDate& hoje = QDate::currentDate());
    void SetPeriodo(TPeriodo p);
    QComboBox* cbPeriodo() const { return m_periodo; }
    QLabel* rotulo(const QString& nome) const;
    QToolButton* btnReloadChartBar() const { return m_recarregaGrafico; }
    QToolButton* SpeedButton2() const { return m_recarregaTop; }
    // Bars drawn: label and height.
    QList<std::pair<QString, double>> barras() const;

protected:
    // Entering the frame (shown again when the last tab closes) loads it for today.
    void showEvent(QShowEvent* e) override;

private:
    void mostrarCartoes();
    void mostrarTop();
    void mostrarGrafico();
    void carregarComCuidado(const std::function<void()>& passo);

    DashboardLogica m_logica;
    Dialogos& m_dialogos;
    QDate m_hoje;
    QComboBox* m_periodo = nullptr;
    QLineEdit* m_editPeriodo = nullptr;
    QLineEdit* m_editComparacao = nullptr;
    QToolButton* m_recarregaGrafico = nullptr;
    QToolButton* m_recarregaTop = nullptr;
    GraficoBarras* m_chart = nullptr;
    QHash<QString, QLabel*> m_rotulos;
};

} // namespace vendas
} // namespace quorel
