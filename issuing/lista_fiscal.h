#pragma once
// The frame the NF-e and NFC-e lists are built on: the period ("Período de ... até", the dates,
// "Filtrar Período") beside the search box under its legend, the status tabs, the documents'
// list and its lines, the key of the current document with the list's total, and a bar of
// action buttons; the keys seen before the controls: Ctrl+E WhatsApp, Ctrl+Tab and Ctrl+PgDn
// (Ctrl+Shift+Tab, Ctrl+PgUp) walking the tabs, each action's key, the period's key to the
// start date, Enter from the start date to the end date and on to "Filtrar Período", Up and
// Down in the search box through the list, Esc back from what the screen opened or else, after
// asking, closing the screen. ListaFiscalDe binds it to a list logic; each screen keeps its
// columns, pages, panels and what Enter on the list does.
#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <initializer_list>

class QDateEdit;
class QGroupBox;
class QHBoxLayout;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;
class QTableWidget;

namespace quorel {
class Dialogos;
class TDados;
} // namespace quorel

namespace quorel::issuing {

class TdmNFe;

class ListaFiscal : public QWidget {
public:
    QTableWidget* grade() const { return m_grade; }
    QTableWidget* gradeItens() const { return m_itens; }
    QLineEdit* edtLoc() const { return m_loc; }
    QDateEdit* dataInicio() const { return m_inicio; }
    QDateEdit* dataFim() const { return m_fim; }
    QTabBar* abasSituacao() const { return m_situacoes; }
    QLabel* rotuloTotal() const { return m_total; }

protected:
    ListaFiscal(TDados& dados, Dialogos& dialogos, QWidget* parent);

    // The period and the search in a box titled by the key that reaches the period.
    QGroupBox* montarFiltro(const QString& titulo, int tamanhoPesquisa);
    void montarAbas(const QStringList& abas);
    // The current document's key after 'rotulo', the list's total on the right.
    QHBoxLayout* montarChave(const QString& rotulo);
    // One button an action (its caption given), at least 'largura' wide; a click runs it.
    QHBoxLayout* montarBotoes(const QList<QPair<int, QString>>& acoes, int largura);
    QPushButton* botaoDe(int acao) const;
    // The filter, the search typed (in capitals, the cursor kept) and a row chosen, connected.
    void ligar();
    // Each button shown where 'visivel' says.
    void mostrarBotoes(const std::function<bool(int acao)>& visivel);
    // Each control's keys seen by the screen first.
    void escutarTeclas();
    QDate inicio() const;
    QDate fim() const;
    // The list's titles (the search column marked) and the search's legend.
    void mostrarTitulos();
    // The rows (the columns in 'aDireita' aligned right), the current one chosen, the total and
    // the key.
    void mostrarLinhas(const QList<QStringList>& linhas, std::initializer_list<int> aDireita);
    // The tab 'passo' away, round.
    void outraAba(int passo);

    bool event(QEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

    // What the list logic answers (ListaFiscalDe).
    virtual void filtrarPeriodo() = 0;
    virtual void pesquisar(const QString& texto) = 0;
    virtual void definirLinha(int linha) = 0;
    virtual qsizetype linhaDaLogica() const = 0;
    virtual QStringList titulosDaLogica() const = 0;
    virtual int colunaDaPesquisa() const = 0;
    virtual QString legendaDaLogica() const = 0;
    virtual QString textoTotal() const = 0;
    virtual QString textoChave() const = 0;
    virtual int teclaDe(int acao) const = 0;
    virtual int acaoWhats() const = 0;
    // What each screen does itself.
    virtual void executar(int acao) = 0;
    virtual void mostrarItens() = 0;
    virtual void enterNaLista() = 0;
    // Esc: back from a page or panel the screen opened; false when none is open.
    virtual bool voltar() = 0;
    // A key of the screen's own after the common ones ('ctrl': with Control).
    virtual bool outraTecla(int, bool) { return false; }

    TDados& m_dados;
    Dialogos& m_dialogos;
    // The key that takes the focus to the period's start.
    int m_teclaPeriodo = Qt::Key_F12;
    QDateEdit* m_inicio = nullptr;
    QDateEdit* m_fim = nullptr;
    QPushButton* m_filtrar = nullptr;
    QLabel* m_legenda = nullptr;
    QLineEdit* m_loc = nullptr;
    QLineEdit* m_chave = nullptr;
    QLabel* m_total = nullptr;
    QTabBar* m_situacoes = nullptr;
    QTableWidget* m_grade = nullptr;
    QTableWidget* m_itens = nullptr;
    QList<QPair<int, QPushButton*>> m_botoes;

private:
    bool tecla(QKeyEvent* k);
};

// The frame over a list logic built from the data, the dialogs and the NF-e module, whose
// actions are its enum Acao.
template <class Logica>
class ListaFiscalDe : public ListaFiscal {
public:
    using Acao = typename Logica::Acao;
    Logica& logica() { return m_logica; }
    QPushButton* botao(Acao a) const { return botaoDe(int(a)); }

protected:
    ListaFiscalDe(TDados& dados, Dialogos& dialogos, TdmNFe& nfe, QWidget* parent)
        : ListaFiscal(dados, dialogos, parent)
        , m_logica(dados, dialogos, nfe)
    {
    }
    ~ListaFiscalDe() override
    {
        m_logica.agendar = nullptr;
        m_logica.aoMudar = nullptr;
    }
    // The list's own buttons, their captions the logic's.
    QHBoxLayout* montarAcoes(const QList<Acao>& acoes, int largura)
    {
        QList<QPair<int, QString>> r;
        for (const Acao a : acoes)
            r.append({int(a), Logica::legendaBotao(a)});
        return montarBotoes(r, largura);
    }
    void mostrarBotoes()
    {
        ListaFiscal::mostrarBotoes([this](int a) { return m_logica.visivel(Acao(a)); });
    }

    void filtrarPeriodo() override { m_logica.filtrarPeriodo(inicio(), fim()); }
    void pesquisar(const QString& texto) override { m_logica.setPesquisa(texto); }
    void definirLinha(int linha) override { m_logica.setAtual(linha); }
    qsizetype linhaDaLogica() const override { return m_logica.linhaAtual(); }
    QStringList titulosDaLogica() const override { return m_logica.titulos(); }
    int colunaDaPesquisa() const override { return m_logica.idx(); }
    QString legendaDaLogica() const override { return m_logica.legendaLocalizar(); }
    QString textoTotal() const override { return m_logica.textoTotal(); }
    QString textoChave() const override { return m_logica.textoChave(); }
    int teclaDe(int acao) const override { return Logica::teclaDe(Acao(acao)); }
    int acaoWhats() const override { return int(Acao::Whats); }

    Logica m_logica;
};

} // namespace quorel::issuing
