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
    enum class Tipo {
        Lista,
        Opcoes,
        Periodo,
        Data,
        Texto
    };
    Tipo tipo = Tipo::Lista;
    QString rotulo;
    // Lista: the rows (code 0 first) and the chosen code handed back.
    std::function<QList<OpcaoLista>()> lista;
    std::function<void(int codigo)> escolher;
    // Choosing here chooses the same code in these fields (look-ups of one register by
    // different columns).
    QList<int> copiarPara;
    // Refilled from `lista` whenever another look-up changes (a list that depends on it).
    bool dependente = false;
    // Opcoes: the items and the chosen position.
    QStringList itens;
    std::function<void(int indice)> escolherIndice;
    // A list whose text may be typed: the text is handed back instead of the position.
    std::function<void(const QString& texto)> escolherTexto;
    // Texto: the starting text and the typed text handed back. Data: one date (the starting date
    // in `inicio`), handed back as it is typed and again on F4.
    QString texto;
    std::function<void(const QString&)> definirTexto;
    std::function<void(const QDate&)> definirData;
    // Periodo: with the check box "Informar Periodo" (else always used), the starting dates and
    // the checked state and dates handed back.
    bool comCaixa = true;
    QDate inicio, fim;
    QString rotuloFim = QStringLiteral("Até");
    std::function<void(bool marcado, const QDate& inicio, const QDate& fim)> periodo;
    // Leaving the start date puts the end date on the last day of its month.
    bool fimDoMes = false;
};

struct DescricaoTelaParametros {
    QString titulo;
    QList<CampoParametro> campos;
    // F4: the report, or nothing (the logic has said why).
    std::function<std::optional<estoque::PedidoRelatorio>()> imprimir;
    // Each time the window becomes active again (back from the preview, say): the logic reloads
    // its look-ups, which the window refills and puts on "all", and the period goes back to the
    // first of the month and today; its check box and the fixed lists keep their values.
    std::function<void()> reativar;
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
    QLineEdit* campoTexto(int campo) const;
    QLineEdit* dataInicio() const { return m_inicio; }
    QLineEdit* dataFim() const { return m_fim; }
    QCheckBox* caixaPeriodo() const { return m_caixa; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool event(QEvent* e) override;

private:
    void preencher(int campo);
    void mudouLista(int campo);
    Dialogos& m_dialogos;
    DescricaoTelaParametros m_d;
    QList<QWidget*> m_widgets;
    QList<QList<OpcaoLista>> m_listas;
    bool m_ativada = false;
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
DescricaoTelaParametros telaVendasProdutos(TDados& dados, int visao, QObject* dono);
DescricaoTelaParametros telaOrcamentos(TDados& dados, QObject* dono);
DescricaoTelaParametros telaRanking(TDados& dados, Dialogos& dialogos, int tag, QObject* dono);
DescricaoTelaParametros telaDiario(TDados& dados, QObject* dono);
DescricaoTelaParametros telaVendasFpg(TDados& dados, QObject* dono);
DescricaoTelaParametros telaCartao(TDados& dados, QObject* dono);
DescricaoTelaParametros telaPlanoConta(TDados& dados, QObject* dono);
DescricaoTelaParametros telaPrecoAlterado(TDados& dados, QObject* dono);
DescricaoTelaParametros telaResumoFinanceiro(TDados& dados, QObject* dono);
DescricaoTelaParametros telaBalanco(TDados& dados, QObject* dono);
// F4 opens the chosen session's closing summary to be looked at (`abrir`: the window, by
// default the cash summary dialog shown modally).
DescricaoTelaParametros telaResumoCaixa(TDados& dados, Dialogos& dialogos, QObject* dono,
                                        std::function<void(int lote, int usuario)> abrir = {});

// Registers the report screens under their menu items.
void registrarTelasRelatorios();

} // namespace vendas
} // namespace quorel
