#pragma once
// The frame the sales desk's lists of documents share (seed and salt orders, recorded sales,
// returns): the filter bar ("F12 Filtro") over a read-only grid and the total under it; the search
// typed in capitals and run as it is typed, a title click choosing the order, Up and Down from the
// search moving in the grid, Enter through the period (the end date searches), F12 to the period,
// Esc closing the print panel, and the function keys clicking the button whose caption they start.
// ListaVendasDe<Logica> wires it to a list logic (a ListaPesquisa with `inicio`, `fim`,
// `setTexto`, `localiza`, `cliqueTitulo`, `aceitaCaractere` and `mostrarRelatorio`); each window
// keeps its tabs, buttons, columns and what opening and searching mean, as data and a few hooks.
#include "sales/lista_pesquisa.h"
#include "stock/comum.h"

#include <QList>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <tuple>
#include <type_traits>
#include <utility>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;
class QTableWidget;
class QVBoxLayout;

namespace quorel {

class Dialogos;
class EmailLogica;
class TDados;

namespace vendas {

class ListaVendas : public QWidget {
public:
    ~ListaVendas() override;
    QTableWidget* grade() const { return m_grade; }
    QLineEdit* pesquisa() const { return m_pesquisa; }

protected:
    ListaVendas(TDados& dados, Dialogos& dialogos, QWidget* pai);

    // The window's layout with the filter bar on top, its period from the logic's; `espaco`, the
    // gap before the search's caption.
    QVBoxLayout* montarFiltro(const QDate& inicio, const QDate& fim, int espaco = 16);
    // The grid under what is placed, `esticar` its share of the height.
    void montarGrade(QVBoxLayout* raiz, int colunas, int esticar);
    // The search, the tabs, the filter button, the titles and the rows wired to the hooks;
    // `focoAposFiltrar`: the filter button hands the focus back to the search.
    void ligar(std::initializer_list<QTabBar*> abas, bool focoAposFiltrar);
    // A button that runs `f` disabled while it runs, then shows the list again.
    void acao(QPushButton* b, std::function<void()> f);
    // A button of the print panel: disabled while `f` runs; `fechar`, the panel closes after it.
    void acaoDoPainel(QPushButton* b, bool fechar, std::function<void()> f);

    // Opening (the first showing): the rights and the first search.
    virtual void abrir() = 0;
    // The filter as on the screen, then the search (pesquisar()).
    virtual void localizar() = 0;
    virtual void mostrar() = 0;
    virtual void cliqueTitulo(int coluna) = 0;
    virtual bool aceitaCaractere(QChar c) const = 0;
    // The current row chosen in the grid (a click, or Up and Down from the search).
    virtual void linhaEscolhida(int linha) = 0;

    // The grid from the list: the chosen title in bold, the legend, a row per line (coloured by
    // its status letter when `situacoes` has them), back on row `atual`, and the listed total.
    void preencher(const QStringList& titulos, int coluna, const QString& legenda, const QList<QStringList>& linhas,
                   const QStringList& situacoes, int& atual, const Currency& total);
    // Runs `f`; an exception is shown as an error message.
    void executar(const std::function<void()>& f);
    QString textoPesquisa() const;
    // The period's dates as on the screen and the index of the tab chosen in `abas`.
    std::tuple<QDate, QDate, int> filtroNaTela(const QTabBar* abas) const;
    // The share of the screen's width the columns are laid out over.
    int larguraUtil() const;
    // The logic's print preview and e-mail dialog, over this window.
    void mostrarRelatorioAqui(const estoque::PedidoRelatorio& r);
    void abrirEmailAqui(const std::function<void(EmailLogica&)>& preparar);

    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

    TDados& m_dados;
    Dialogos& m_dialogos;
    QTableWidget* m_grade = nullptr;
    QLineEdit* m_pesquisa = nullptr;
    QLabel *m_legenda = nullptr, *m_total = nullptr;
    QDateEdit *m_inicio = nullptr, *m_fim = nullptr;
    QPushButton* m_filtrar = nullptr;
    // The print panel, where the window has one (Esc closes it).
    QWidget* m_painel = nullptr;

    // What differs between the lists, set by each window.
    // The share of the width of each column, from the left, rounded to the pixel or cut to it.
    QList<double> m_partes;
    bool m_partesArredondadas = true;
    // The columns aligned to the right.
    QList<int> m_direita;
    // The columns widened to their content, on opening only or at every showing of the list.
    QList<int> m_inteiras;
    bool m_inteirasSempre = true;
    // Function key and the start of the caption of the button it clicks.
    QList<std::pair<int, QString>> m_teclas;
    // The function keys from F2 up to this one (and F12) are the window's wherever the focus is.
    int m_ultimaTecla = Qt::Key_F12;
    // Enter in the search moves on as in the period.
    bool m_enterNaPesquisa = false;
    // The column whose title click hands the focus to the period instead of the search (a list
    // searched by its date), if any.
    int m_tituloDoPeriodo = -1;

private:
    bool m_mostrado = false;
};

template <class Logica>
class ListaVendasDe : public ListaVendas {
public:
    Logica& logica() { return m_logica; }

protected:
    template <class... A>
    ListaVendasDe(TDados& dados, Dialogos& dialogos, QWidget* pai, A&&... argumentos)
        : ListaVendas(dados, dialogos, pai)
        , m_logica(std::forward<A>(argumentos)...)
    {
        m_logica.mostrarRelatorio = [this](const estoque::PedidoRelatorio& r) { mostrarRelatorioAqui(r); };
        if constexpr (requires { m_logica.abrirEmail; })
            m_logica.abrirEmail = [this](const std::function<void(EmailLogica&)>& preparar) { abrirEmailAqui(preparar); };
    }

    void cliqueTitulo(int coluna) override { m_logica.cliqueTitulo(coluna); }
    // A logic without a rule for the chosen column takes every character.
    bool aceitaCaractere(QChar c) const override
    {
        if constexpr (requires { m_logica.aceitaCaractere(c); })
            return m_logica.aceitaCaractere(c);
        else
            return true;
    }
    void linhaEscolhida(int linha) override { m_logica.atual = linha; }

    // The search typed, run, and the list shown.
    void pesquisar()
    {
        m_logica.setTexto(textoPesquisa());
        executar([this] { m_logica.localiza(); });
        mostrar();
    }
    // The period as on the screen and the status tab `abas`, then the search (lists whose logic
    // takes the dates as they are).
    void pesquisarNoPeriodo(const QTabBar* abas)
    {
        const auto [inicio, fim, aba] = filtroNaTela(abas);
        m_logica.inicio = inicio;
        m_logica.fim = fim;
        m_logica.aba = static_cast<decltype(m_logica.aba)>(aba);
        pesquisar();
    }
    // The user's rights on the window, then the list by its first column.
    void carregarDireitos()
    {
        executar([this] {
            m_logica.carregarDireitos();
            m_logica.cliqueTitulo(0);
        });
    }
    // The listed lines in the grid: `celulas` gives a line's texts, `situacao` (if any) its
    // status letter, which colours the row.
    template <class Celulas, class Situacao = std::nullptr_t>
    void preencherCom(Celulas celulas, Situacao situacao = nullptr)
    {
        QList<QStringList> linhas;
        QStringList situacoes;
        for (const auto& l : m_logica.linhas()) {
            linhas << celulas(l);
            if constexpr (!std::is_same_v<Situacao, std::nullptr_t>)
                situacoes << situacao(l);
        }
        preencher(m_logica.titulos(), m_logica.coluna(), m_logica.legenda(), linhas, situacoes, m_logica.atual, m_logica.totalListado());
    }

    Logica m_logica;
};

} // namespace vendas
} // namespace quorel
