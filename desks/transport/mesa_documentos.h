#pragma once
// The desk every transport document's browser is built on (the road CT-e's, the CT-e OS's, the
// MDF-e's): a bar of function-key buttons, the "F12 Filtro" period with the search box under its
// legend, the status tabs where the desk has them, the list of documents, and the keys that work
// the same on every desk (F12 to the period, Enter through the period to the search, the arrows
// from the search through the list, Enter or a double click on a row for F3, a title click
// ordering by its column). Each desk keeps its captions, columns, panels and actions; MesaDe binds
// the base to the desk's list logic, which names its operations alike.
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <initializer_list>
#include <utility>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;
class QTableView;
class QVBoxLayout;

namespace quorel {
class Dataset;
class Dialogos;
class TDados;
struct Direitos;
namespace pessoas {
class ModeloDataset;
}
} // namespace quorel

namespace quorel::transporte {

// A key's button on a desk's bar, its caption as shown (one line, or the key above the name).
struct BotaoMesa {
    int tecla;
    QString legenda;
};

// A button given back when the action that disabled it ends, however it ends.
class BotaoOcupado {
public:
    explicit BotaoOcupado(QPushButton* botao);
    ~BotaoOcupado();
    BotaoOcupado(const BotaoOcupado&) = delete;
    BotaoOcupado& operator=(const BotaoOcupado&) = delete;

private:
    QPushButton* m_botao;
};

// A list of documents: rows selected whole, one at a time, nothing typed into it.
QTableView* gradeDeDocumentos(pessoas::ModeloDataset* modelo, QWidget* pai);

// Label and box pairs three to a line from 'linha' on, each box's keys through 'filtro'.
void camposEmLinhas(QGridLayout* grade, const QList<QPair<QString, QWidget*>>& campos, int linha, QObject* filtro);
// A panel's "Enviar" and "Fechar", at the end of its line 'linha'.
std::pair<QPushButton*, QPushButton*> botoesDoPainel(QGridLayout* grade, int linha);

class MesaDocumentos : public QWidget {
public:
    QPushButton* botao(int tecla) const { return m_botoes.value(tecla); }
    // What the desk's key (or its button) does.
    virtual void acao(int tecla) = 0;

protected:
    MesaDocumentos(TDados& dados, Dialogos& dialogos, QWidget* pai);

    // The parts in the order the desk lays them out, each added below the last.
    QVBoxLayout* raiz() const { return m_raiz; }
    void montarBotoes(const QList<BotaoMesa>& botoes, int altura);
    void montarFiltro();
    void montarAbas(const QStringList& abas);
    void montarGrade(pessoas::ModeloDataset* modelo);
    // The key of the current row under the list: a read-only box after 'rotulo'.
    QLineEdit* montarChave(const QString& rotulo);
    // F2 shown to who may include, the keys 'deEdicao' to who may edit.
    void mostrarPorDireitos(const Direitos& d, std::initializer_list<int> deEdicao);

    // The list read again under its titles (the sorted column's marked ">>" where 'marcar'), the
    // search's legend with it; gives the row the cursor was on, for selecionar().
    qsizetype relerLista(bool marcar);
    // That row (within the list) selected and the cursor on it; false on an empty list.
    bool selecionar(qsizetype linha);
    void filtrarPeriodo();

    // The desk's list logic, bound by MesaDe.
    virtual Dataset& listaDaMesa() = 0;
    virtual QStringList titulosDaLista() const = 0;
    virtual int colunaOrdenada() const = 0;
    virtual QString legendaDaPesquisa() const = 0;
    virtual QDate inicioDoPeriodo() const = 0;
    virtual QDate fimDoPeriodo() const = 0;
    virtual void definirPeriodo(const QString& inicio, const QString& fim) = 0;
    virtual void definirTexto(const QString& texto) = 0;
    virtual void definirAba(int) { }
    virtual void ordenarPor(int coluna) = 0;
    virtual void listarAoMostrar() = 0;
    // The desk shown again from its list.
    virtual void atualizar() = 0;

    // Where a desk does more: before the first listing (column widths), after a tab or a title
    // was chosen, after the cursor moved to another row.
    virtual void antesDaPrimeiraLista() { }
    virtual void aposAba() { }
    virtual void aposTitulo(int) { }
    virtual void aposLinha() { }

    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

    TDados& m_dados;
    Dialogos& m_dialogos;
    // The first showing warns of a terminal missing from the registry.
    bool m_avisaTerminal = false;
    // A click on the date's or the key's title goes to the period instead of the search.
    bool m_tituloDeDataVaiAoPeriodo = false;
    QHash<int, QPushButton*> m_botoes;
    QLineEdit* m_inicio = nullptr;
    QLineEdit* m_fim = nullptr;
    QPushButton* m_filtrar = nullptr;
    QLineEdit* m_pesquisa = nullptr;
    QLabel* m_rotuloPesquisa = nullptr;
    QTabBar* m_abas = nullptr;
    pessoas::ModeloDataset* m_modelo = nullptr;
    QTableView* m_grade = nullptr;

private:
    QVBoxLayout* m_raiz;
    bool m_mostrada = false;
};

// The base bound to a list logic built from the data and the dialogs.
template <class Logica>
class MesaDe : public MesaDocumentos {
public:
    Logica& logica() { return m_logica; }

protected:
    MesaDe(TDados& dados, Dialogos& dialogos, QWidget* pai)
        : MesaDocumentos(dados, dialogos, pai)
        , m_logica(dados, dialogos)
    {
    }

    Dataset& listaDaMesa() override { return m_logica.lista(); }
    QStringList titulosDaLista() const override { return m_logica.titulos(); }
    int colunaOrdenada() const override { return m_logica.coluna(); }
    QString legendaDaPesquisa() const override { return m_logica.legendaPesquisa(); }
    QDate inicioDoPeriodo() const override { return m_logica.inicio(); }
    QDate fimDoPeriodo() const override { return m_logica.fim(); }
    void definirPeriodo(const QString& inicio, const QString& fim) override { m_logica.setPeriodo(inicio, fim); }
    void definirTexto(const QString& texto) override { m_logica.setTexto(texto); }
    void definirAba(int aba) override
    {
        if constexpr (requires { m_logica.setAba(aba); })
            m_logica.setAba(aba);
    }
    void ordenarPor(int coluna) override { m_logica.cliqueTitulo(coluna); }
    void listarAoMostrar() override { m_logica.aoMostrar(); }

    Logica m_logica;
};

} // namespace quorel::transporte
