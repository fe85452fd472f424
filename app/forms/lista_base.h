#pragma once
// The base of every list screen: one query rebuilt from a base SQL text on every search, the
// search column chosen by a click on its title (">>" before it, "F6 | Localizar <<title>>"
// above the search box, a second click toggles ascending/descending), and the register form
// opened for new, edit and delete (F2, F3, F4), F5 refreshing. ListaLogica holds the rules and
// runs without a window; TfrmDefaultConsulta is the widget over it, made to live in a tab.
//
// Typed text never becomes SQL: the search condition binds it as :PESQUISA, the filter clauses
// go where the base text has "/*where*/" and the order where it has "/*ordem*/" (after the
// filter when it has no such marker), and the order names only a column of the list's own
// column table.
#include "app/forms/cadastro_base.h"
#include "app/shell/permissoes.h"
#include "db/dataset.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>

class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace quorel {

class Dialogos;
class TDados;

enum class TipoColuna {
    Texto, // LIKE text + "%" ("%" before too when the company searches by any part)
    Inteiro, // equal to the digits typed
    Valor, // at least the number typed (a comma for the decimals)
    Data, // no text search: the period filters it
    TextoInicio, // LIKE text + "%" whatever the company's setting (names searched by their start)
    Igual, // equal to the text typed (a kind letter, say)
};

struct ColunaLista {
    QString titulo; // the grid title
    QString campo; // the field of the result shown in the column
    QString expressao; // the SQL expression searched and ordered by (empty: the field)
    TipoColuna tipo = TipoColuna::Texto;
    int largura = 100;
    FormatoCampo formato = FormatoCampo::Nenhum; // how a document number is shown
    QString ordem; // the ORDER BY list when the column is chosen (empty: the expression)
};

class ListaLogica {
public:
    ListaLogica(TDados& dados, Dialogos& dialogos);
    virtual ~ListaLogica();
    ListaLogica(const ListaLogica&) = delete;
    ListaLogica& operator=(const ListaLogica&) = delete;

    // --- what a derived list sets ---------------------------------------------------------
    // The base SQL with "/*where*/" (and optionally "/*ordem*/"). `temWhere`: the base text
    // already has a WHERE before the marker, so the conditions follow with AND.
    void setSqlPadrao(const QString& sql, bool temWhere = false);
    // The columns, which are also the only ones searched and ordered by.
    void setColunas(QList<ColunaLista> colunas);
    // The key field of the list, handed to the register form.
    void setChave(const QString& campo) { m_chave = campo; }
    const QString& FTabelaCpChave() const { return m_chave; }
    // Only the current company's rows: `expressao` = :EMPRESA.
    void setCampoEmpresa(const QString& expressao) { m_campoEmpresa = expressao; }
    // A period filter on a date expression, from the first day of the month to today.
    void setPeriodo(const QString& expressao);
    void setDatas(const QDate& inicio, const QDate& fim);
    QDate dataInicio() const { return m_inicio; }
    QDate dataFim() const { return m_fim; }
    // Conditions of the derived list, one per line, with their parameters bound by name.
    ParametrosSelecao FParamSelecao;
    void setParametro(const QString& nome, const QVariant& valor) { m_parametros.insert(nome, valor); }
    // Opens the register for an operation and hands back its answer (the widget runs the
    // modal form; tests drive a register's logic directly).
    using AbridorCadastro = std::function<RetornoCadastro(OperacaoCadastro, const QVariant& chave)>;
    void setFormCadastro(AbridorCadastro abridor) { m_abridor = std::move(abridor); }
    // Records the screen as the one of the menu item in TDados.aMenu and reads the user's rights
    // for its buttons.
    void carregarDireitos(const QString& nomeTela);
    // Every button allowed, for lists that open no register or carry no rights.
    void liberarTudo() { m_direitos = {true, true, true, true}; }

    // --- search ------------------------------------------------------------------------------
    const QList<ColunaLista>& colunas() const { return m_colunas; }
    int idx() const { return m_idx; }
    const QString& vOrdem() const { return m_ordem; }
    // A title click: the same column toggles " ASC"/" DESC", another starts " ASC"; the text is
    // cleared (unless the list keeps it) and the list searched again.
    void cliqueTitulo(int coluna);
    void setManterTextoAoOrdenar(bool manter) { m_manterTexto = manter; }
    // The same choice of column and direction, and a new search text, without running the list
    // (for lists that run their searches later).
    void definirOrdem(int coluna);
    void definirTexto(const QString& texto) { m_texto = texto; }
    // The titles, the chosen one with ">>" in front.
    QStringList titulos() const;
    // "F6 | Localizar <<" + title + ">>".
    QString legendaPesquisa() const;
    // While a number column is chosen only digits (and the comma for values) are typed.
    bool aceitaCaractere(QChar c) const;
    // A new search text: the list runs again.
    void setTexto(const QString& texto);
    const QString& texto() const { return m_texto; }
    bool pesquisaPorParte() const { return m_porParte; }

    // Rebuilds and opens the list. Throws Erro "Ocorreu o erro abaixo ao executar o processo
    // escolhido." + the cause.
    virtual void AbrirConsulta();
    // The text of the last query run and its bound values (for tests and the log).
    const QString& ultimoSql() const { return m_ultimoSql; }
    Dataset& qryDefault() { return *m_ds; }

    // --- rows --------------------------------------------------------------------------------
    qsizetype linhas() const { return m_valores.size(); }
    QVariant valor(qsizetype linha, int coluna) const;
    QVariant chave(qsizetype linha) const;
    qsizetype linhaAtual() const { return m_atual; }
    void setLinhaAtual(qsizetype linha);
    // Up and Down from the search box.
    void mover(int passo) { setLinhaAtual(m_atual + passo); }
    bool localizar(const QVariant& chave);

    // --- buttons -----------------------------------------------------------------------------
    const Direitos& direitos() const { return m_direitos; }
    bool podeNovo() const { return m_direitos.incluir && m_abridor != nullptr; }
    bool podeAlterar() const { return m_direitos.editar && m_abridor != nullptr && m_atual >= 0; }
    bool podeExcluir() const { return m_direitos.excluir && m_abridor != nullptr && m_atual >= 0; }
    // F2, F3, F4: true when the list changed. Refused quietly without the right.
    bool novo();
    bool alterar();
    bool excluir();
    // F5: runs the list again; a failure leaves the list as it was.
    void atualizar();
    // Esc on the list: "Deseja Sair da Tela?".
    bool sair();

    TDados& dados() { return m_dados; }
    Dialogos& dialogos() { return m_dialogos; }

    // Called after every run, so a widget redraws.
    std::function<void()> aoAbrir;

protected:
    TDados& m_dados;
    Dialogos& m_dialogos;

private:
    void lerPesquisaPorParte();
    RetornoCadastro abrirCadastro(OperacaoCadastro operacao, const QVariant& chave);
    void carregarLinhas();

    std::unique_ptr<Dataset> m_ds;
    QString m_sqlPadrao;
    bool m_temWhere = false;
    QList<ColunaLista> m_colunas;
    QString m_chave, m_campoEmpresa, m_campoPeriodo;
    QDate m_inicio, m_fim;
    QHash<QString, QVariant> m_parametros;
    AbridorCadastro m_abridor;
    Direitos m_direitos;
    int m_idx = 0;
    QString m_ordem = QStringLiteral(" ASC");
    QString m_texto;
    bool m_porParte = false;
    bool m_manterTexto = false;
    QString m_ultimoSql;
    QList<QVariantList> m_valores;
    QVariantList m_chaves;
    qsizetype m_atual = -1;
};

// --- window --------------------------------------------------------------------------------------

// A key typed in a list's search line: Up and Down move the list's row (then `mudou` redraws),
// Enter gives the grid the focus, a character the search column refuses (a letter in a number
// column) is dropped. True when the key was taken.
bool teclaNaPesquisa(const QKeyEvent* k, ListaLogica& lista, QWidget* grade, const std::function<void()>& mudou);

// The rows of a list, striped, with the values shown the Brazilian way.
class ModeloLista : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ModeloLista(ListaLogica& logica, QObject* pai = nullptr);
    int rowCount(const QModelIndex& pai = {}) const override;
    int columnCount(const QModelIndex& pai = {}) const override;
    QVariant data(const QModelIndex& i, int papel) const override;
    QVariant headerData(int secao, Qt::Orientation o, int papel) const override;
    void recarregar();

private:
    ListaLogica& m_logica;
};

// The list widget: grid, search box, buttons "F2 | Novo", "F3 | Alterar", "F4 | Cancelar",
// "F5 | Atualizar". It owns its ListaLogica; a derived screen sets the logic up and calls
// iniciar().
class TfrmDefaultConsulta : public QWidget {
    Q_OBJECT
public:
    TfrmDefaultConsulta(std::unique_ptr<ListaLogica> logica, const QString& legenda, QWidget* pai = nullptr);
    ~TfrmDefaultConsulta() override;

    // Runs the first search (FAbrirQuery) and shows the buttons the user may use.
    void iniciar(bool abrirQuery = true);

    ListaLogica& logica() { return *m_logica; }
    QTableView* DBGrid() const { return m_grid; }
    QLineEdit* edtTextoPesquisa() const { return m_pesquisa; }
    QGroupBox* BoxPesquisa() const { return m_box; }
    QPushButton* btnNovo() const { return m_novo; }
    QPushButton* btnAlterar() const { return m_alterar; }
    QPushButton* btnDeletar() const { return m_deletar; }
    QPushButton* btnAtualizar() const { return m_atualizar; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void executarAcao(const std::function<bool()>& acao);
    void atualizarTela();
    void atualizarBotoes();
    void mostrarErro(const std::exception& e);
    void fecharTela();

    std::unique_ptr<ListaLogica> m_logica;
    ModeloLista* m_modelo = nullptr;
    QTableView* m_grid = nullptr;
    QGroupBox* m_box = nullptr;
    QLineEdit* m_pesquisa = nullptr;
    QPushButton* m_novo = nullptr;
    QPushButton* m_alterar = nullptr;
    QPushButton* m_deletar = nullptr;
    QPushButton* m_atualizar = nullptr;
    bool m_sincronizando = false;
};

} // namespace quorel
