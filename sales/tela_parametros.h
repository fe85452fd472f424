#pragma once
// The report parameter screens as one window driven by a description of its fields: look-ups
// with their "all" row, fixed lists, a period (with or without its check box) typed as
// dd/MM/yyyy, and the report the logic puts together on F4. Esc closes. A date that is not a
// date is refused with a message before anything runs; a logic that finds nothing says so itself.
#include "sales/relatorios_comum.h"

#include <QDialog>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace quorel {

class Dialogos;
class TDados;

namespace vendas {

struct CampoParametro {
    enum class Tipo { Lista, Opcoes, Periodo };
    Tipo tipo = Tipo::Lista;
    QString rotulo;
    // Lista: the rows (code 0 first) and the chosen code handed back.
    std::function<QList<OpcaoLista>()> lista;
    std::function<void(int codigo)> escolher;
    // Opcoes: the items and the chosen position.
    QStringList itens;
    std::function<void(int indice)> escolherIndice;
    // Periodo: with the check box "Informar Periodo" (else always used), the starting dates and
    // the checked state and dates handed back.
    bool comCaixa = true;
    QDate inicio, fim;
    QString rotuloFim = QStringLiteral("Até");
    std::function<void(bool marcado, const QDate& inicio, const QDate& fim)> periodo;
};

struct DescricaoTelaParametros {
    QString titulo;
    QList<CampoParametro> campos;
    // F4: the report, or nothing (the logic has said why).
    std::function<std::optional<estoque::PedidoRelatorio>()> imprimir;
};

class TelaParametros : public QDialog {
    Q_OBJECT
public:
    TelaParametros(Dialogos& dialogos, DescricaoTelaParametros descricao, QWidget* pai = nullptr);

    // Hands the typed values to the logic; false (and the message) for a date that is no date.
    bool aplicar();
    // F4: aplicar, then the report shown (tests keep it instead).
    void imprimir();
    std::function<void(const estoque::PedidoRelatorio&)> mostrar;

    QComboBox* combo(int campo) const;
    QLineEdit* dataInicio() const { return m_inicio; }
    QLineEdit* dataFim() const { return m_fim; }
    QCheckBox* caixaPeriodo() const { return m_caixa; }

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    Dialogos& m_dialogos;
    DescricaoTelaParametros m_d;
    QList<QWidget*> m_widgets;
    QList<QList<OpcaoLista>> m_listas;
    QCheckBox* m_caixa = nullptr;
    QLineEdit* m_inicio = nullptr;
    QLineEdit* m_fim = nullptr;
};

// The descriptions of the family, each over its logic (kept alive by the window).
DescricaoTelaParametros telaComissao(TDados& dados, Dialogos& dialogos, QObject* dono);
DescricaoTelaParametros telaCurvaAbc(TDados& dados, Dialogos& dialogos, QObject* dono);
DescricaoTelaParametros telaHistoricoVendas(TDados& dados, const QString& vtipo, QObject* dono);
DescricaoTelaParametros telaTitulos(TDados& dados, bool receber, QObject* dono);
DescricaoTelaParametros telaCaixa(TDados& dados, QObject* dono);

// Registers the report screens under their menu items.
void registrarTelasRelatorios();

} // namespace vendas
} // namespace quorel
