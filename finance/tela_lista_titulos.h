/*
 * Puts a list's logic on screen without keeping titles of its own: the grid's model, the totals
 * and the buttons' visibility are read from the logic, and clicks and keys call it and are
 * followed by a redraw. A list derives from the window, whose constructor builds the widgets; it
 * then makes its buttons with barraDeBotoes and calls ligarComuns, which wires everything and
 * opens the list last. That order is needed because atualizar uses the F2, F3 and F4 buttons
 * without checking that they exist. The logic's `atual` holds the current row, and m_sincronizando
 * keeps a redraw from coming back as a user's action.
 */
#pragma once
// The window the receivables and payables lists share: the filter box (person, search line,
// period), the status tabs, the grid of titles read in blocks with its flag column and header
// box, the totals, the page of one title's payments, and the keyboard (F12 to the person,
// Enter to the next field, Up and Down from the search line, Delete and Space on the grid).
// Each list adds its own buttons and says which of them show; the logic is a ListaTitulos.
#include "app/forms/dialogos.h"
#include "app/shell/supervisor.h"
#include "base/dinheiro.h"
#include "base/errors.h"
#include "finance/campos_tela.h"
#include "finance/formas_pagamento.h"
#include "finance/tela_baixa_titulo.h"
#include "finance/valores.h"
#include "report/ui/visualizacao.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <initializer_list>
#include <utility>

namespace quorel::financeiro {

// The grid of a list: the logic's rows, fetched as the grid scrolls.
template <class Logica>
class ModeloTitulos : public QAbstractTableModel {
public:
    ModeloTitulos(Logica& logica, int colunas, QObject* pai)
        : QAbstractTableModel(pai)
        , m_logica(logica)
        , m_colunas(colunas)
    {
    }
    // A valid parent would mean children of a cell, and the table is flat, so it has none. The
    // count comes from the logic on each call; the model caches no rows.
    int rowCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : int(m_logica.linhas()); }
    int columnCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : m_colunas; }
    bool canFetchMore(const QModelIndex& p) const override { return !p.isValid() && m_logica.temMais(); }
    // The logic decides how many rows a block has, so the count before and after tells what
    // arrived: from 50 rows to 100, rows 50 to 99 are announced. When nothing arrived there is no
    // insertion, since a range ending before its start is not valid in Qt.
    void fetchMore(const QModelIndex& p) override
    {
        if (p.isValid() || !m_logica.temMais())
            return;
        const int antes = int(m_logica.linhas());
        m_logica.buscarMais();
        const int depois = int(m_logica.linhas());
        if (depois > antes) {
            beginInsertRows({}, antes, depois - 1);
            endInsertRows();
        }
    }
    QVariant headerData(int s, Qt::Orientation o, int papel) const override
    {
        if (o != Qt::Horizontal)
            return {};
        if (papel == Qt::DisplayRole)
            return m_logica.titulos().value(s);
        // Bold marks the column being searched. The other columns return nothing here and keep the
        // header's own font.
        if (papel == Qt::FontRole && s == m_logica.filtro.idx)
            return fonteTitulo;
        return {};
    }
    QVariant data(const QModelIndex& i, int papel) const override
    {
        // The logic may hold fewer rows than an index the view still has, so the row is checked
        // before the logic is asked for it.
        if (!i.isValid() || i.row() >= m_logica.linhas())
            return {};
        const auto& l = m_logica.linha(i.row());
        const int c = i.column();
        switch (papel) {
        case Qt::DisplayRole:
            // The column numbers are a contract with the rest of the window: header clicks test 2,
            // 6 and 11 for dates, and larguras sizes columns by the same numbers. Column 0 has no
            // text, only its check mark.
            switch (c) {
            case 1: return QString::number(l.codigo);
            case 2: return dataBR(l.data);
            case 3: return l.historico;
            case 4: return l.doc;
            case 5: return l.razao;
            case 6: return dataBR(l.vencimento);
            case 7: return formatoBR(l.valor);
            case 8: return formatoBR(l.desconto);
            case 9: return formatoBR(l.juros);
            case 10: return formatoBR(l.baixado);
            case 11: return dataBR(l.dataBaixa);
            case 12: return formatoBR(l.restante);
            default: return {};
            }
        case Qt::ToolTipRole:
            // A long description or name cut by its column reads whole on the pointer.
            if (c == 3)
                return l.historico;
            if (c == 5)
                return l.razao;
            return {};
        // Returning a value only for column 0 is what makes the view draw a box there and in no
        // other column.
        case Qt::CheckStateRole:
            if (c == 0)
                return l.flag == QLatin1String("S") ? Qt::Checked : Qt::Unchecked;
            return {};
        case Qt::TextAlignmentRole:
            // The code and the money columns go to the right; column 11, a date between two
            // amounts, stays to the left.
            if (c == 1 || (c >= 7 && c <= 10) || c == 12)
                return int(Qt::AlignRight | Qt::AlignVCenter);
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        case Qt::BackgroundRole:
            // Row 0 is the first on screen, so even indexes are the odd lines that get the shade.
            return i.row() % 2 == 0 ? QVariant(tela::kImpar) : QVariant(QColor(Qt::white));
        case Qt::ForegroundRole:
            // This test comes before the due date, so a title in situation "T" stays green even
            // when its due date has passed.
            if (l.situacao == QLatin1String("T"))
                return tela::kVerde;
            // An invalid QDate compares as earlier than today, so without isValid a title with no
            // due date would show red. The comparison is strict: a title due today is not red yet.
            if (l.vencimento.isValid() && l.vencimento < QDate::currentDate())
                return QColor(Qt::red);
            return {};
        default:
            return {};
        }
    }
    QFont fonteTitulo; // the header's font, bold: the search column's title
    // Nothing changes between the two calls because the rows live in the logic and have already
    // changed; the reset only makes the view read them again. It also clears the grid's current
    // cell, which atualizar then puts back.
    void recarregar()
    {
        beginResetModel();
        endResetModel();
    }
    // Repaints the whole row r, not just its check mark, without the reset that would lose the
    // current cell.
    void linhaMudou(int r) { emit dataChanged(index(r, 0), index(r, columnCount() - 1)); }

private:
    Logica& m_logica;
    int m_colunas;
};

// What tells one list's window from the other's.
struct TextosListaTitulos {
    // The object name, the status tabs and the search line's length are the list's (LadoLista).
    QString titulo; // the window's
    QString pessoa, nomePessoa; // "Selecione Cliente:" and its drop-down's object name
    QString paginaLista; // the list page's tab
    QString totalSaldo, totalBaixado; // the footer's captions
    QString nomeBaixas; // the payments grid's object name
    QString pessoaDetalhe, baixadoDetalhe; // "Cliente" and "Valor Recebido" on the payments page
    // Column widths: the two columns that share what is left (the first takes numerador /
    // denominador of it), the column sized to a sample of its own, and the least left for them.
    int livre1 = 3, livre2 = 5, numerador = 1, denominador = 3;
    // Column 4 gets its width in larguras only through this field; pointing it elsewhere would
    // leave column 4 with width zero. It must also differ from livre1 and livre2, whose widths are
    // assigned later.
    int colunaAmostra = 4;
    QString amostra;
    int livreMinimo = 200;
};

// The two sides' windows: "TfrmConsReceber" and "TfrmConsPagar".
const TextosListaTitulos& textosListaReceber();
const TextosListaTitulos& textosListaPagar();

// A class template cannot carry Q_OBJECT, so the signals are connected to lambdas and the window
// declares none of its own. The derived list supplies atualizarBotoes and botoesDaLinha, both
// called during a redraw, so they must cope with a list that is still opening.
template <class Logica>
class TelaListaTitulos : public QWidget {
public:
    Logica& logica() { return m_logica; }
    QTableView* grade() const { return m_grade; }
    QLineEdit* pesquisa() const { return m_pesquisa; }
    QTabBar* abasSituacao() const { return m_situacao; }
    QPushButton* botao(int tecla) const { return m_botoes.value(tecla); }
    QCheckBox* caixaCabecalho() const { return m_cabecalho; }
    QTabWidget* paginas() const { return m_paginas; }
    QComboBox* comboPessoa() const { return m_pessoa; } // the customer or supplier
    QTableWidget* gradeBaixas() const { return m_baixas; } // the payments page's grid
    // The footer's two totals as the screen shows them.
    QLabel* rotuloTotalSaldo() const { return m_totalSaldo; }
    QLabel* rotuloTotalBaixado() const { return m_totalBaixado; }
    // The modal forms run through this (tests replace it).
    std::function<void(QDialog&)> executarModal = [](QDialog& d) { d.exec(); };

    // The screen drawn again from the logic.
    void atualizar()
    {
        // From here to the reset of the flag, the tab and row changes made by the code are ignored
        // by their handlers; otherwise setting the tab would filter again in the middle of the
        // redraw.
        m_sincronizando = true;
        m_modelo->recarregar();
        m_localizar->setText(m_logica.legendaPesquisa());
        // After the reset the grid has no current cell and its column is -1, so the logic's row
        // comes back in column 1. Column 0 is avoided because it is hidden while the flags are
        // off. A negative `atual` means no current title.
        if (m_logica.atual >= 0)
            m_grade->setCurrentIndex(m_modelo->index(int(m_logica.atual), std::max(1, m_grade->currentIndex().column())));
        m_totalSaldo->setText(formatoBR(m_logica.totalSaldo()));
        m_totalBaixado->setText(formatoBR(m_logica.totalBaixado()));
        if (m_situacao->currentIndex() != m_logica.filtro.situacao)
            m_situacao->setCurrentIndex(m_logica.filtro.situacao);
        m_botoes.value(Qt::Key_F2)->setVisible(m_logica.podeNovo());
        m_botoes.value(Qt::Key_F3)->setVisible(m_logica.podeAlterar());
        m_botoes.value(Qt::Key_F4)->setVisible(m_logica.podeImprimir());
        // Runs after the three lines above, so the list's own rules have the last word on its
        // buttons.
        atualizarBotoes();
        m_grade->setColumnHidden(0, !m_logica.mostraFlags());
        m_cabecalho->setVisible(m_logica.mostraFlags());
        // Comes after column 0 is shown or hidden, since hidden columns are left out of the fixed
        // width.
        larguras();
        m_sincronizando = false;
        // The row change above was ignored by its handler, so the payments page and the buttons of
        // the title are brought up to date here.
        mostrarBaixas();
    }

protected:
    // The logic is built in the initializer list from `dados`, `dialogos` and whatever else the
    // list passes on, because the body already asks it for the object name, the status tabs and
    // the column titles. No signal of the shared widgets is connected yet; abrirLista does that.
    template <class... Args>
    TelaListaTitulos(TDados& dados, Dialogos& dialogos, TextosListaTitulos textos, QWidget* pai, Args&&... args)
        : QWidget(pai)
        , m_dados(dados)
        , m_dialogos(dialogos)
        , m_logica(dados, dialogos, std::forward<Args>(args)...)
        , m_textos(std::move(textos))
    {
        setObjectName(m_logica.lado().formulario);
        setWindowTitle(m_textos.titulo);
        m_layout = new QVBoxLayout(this);
        m_layout->setContentsMargins(4, 4, 4, 4);

        auto* filtro = new QGroupBox(QStringLiteral("F12 | Filtro"), this);
        auto* gf = new QGridLayout(filtro);
        gf->setContentsMargins(6, 4, 6, 4);
        gf->addWidget(new QLabel(m_textos.pessoa, filtro), 0, 0);
        m_pessoa = new QComboBox(filtro);
        m_pessoa->setObjectName(m_textos.nomePessoa);
        m_pessoa->setMinimumWidth(320);
        gf->addWidget(m_pessoa, 1, 0);
        m_localizar = new QLabel(filtro);
        gf->addWidget(m_localizar, 0, 1);
        m_pesquisa = new QLineEdit(filtro);
        m_pesquisa->setObjectName(QStringLiteral("edtPesquisa"));
        m_pesquisa->setPlaceholderText(QStringLiteral("Digite aqui sua pesquisa"));
        // A length of zero or less leaves Qt's own limit on the field.
        if (m_logica.lado().tamanhoPesquisa > 0)
            m_pesquisa->setMaxLength(m_logica.lado().tamanhoPesquisa);
        // The filter sees the keys before the line edit does, which lets Up and Down move the
        // grid's row while the focus stays in the search.
        m_pesquisa->installEventFilter(this);
        gf->addWidget(m_pesquisa, 1, 1);
        m_periodo = new QCheckBox(QStringLiteral("Informar Período"), filtro);
        m_periodo->setChecked(m_logica.filtro.informarPeriodo);
        // Enter moves with focusNextChild, so a control that takes no focus is skipped and Enter
        // goes from field to field.
        m_periodo->setFocusPolicy(Qt::NoFocus);
        gf->addWidget(m_periodo, 0, 2, 1, 3);
        for (QDateEdit** d : {&m_inicio, &m_fim}) {
            *d = new QDateEdit(filtro);
            (*d)->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
            (*d)->setCalendarPopup(true);
        }
        m_inicio->setObjectName(QStringLiteral("edtInicio"));
        m_fim->setObjectName(QStringLiteral("edtFim"));
        gf->addWidget(m_inicio, 1, 2);
        gf->addWidget(m_fim, 1, 3);
        m_filtrarPeriodo = new QPushButton(QStringLiteral("Filtrar Período"), filtro);
        m_filtrarPeriodo->setFocusPolicy(Qt::NoFocus);
        gf->addWidget(m_filtrarPeriodo, 1, 4);
        gf->setColumnStretch(1, 1);
        m_layout->addWidget(filtro);

        m_abas = new QHBoxLayout;
        m_situacao = new QTabBar(this);
        m_situacao->setObjectName(QStringLiteral("abaSituacao"));
        // Adding the first tab already emits currentChanged; the signal is connected only in
        // abrirLista, so no filter runs here.
        for (const QString& t : m_logica.lado().situacoes)
            m_situacao->addTab(t);
        m_situacao->setFocusPolicy(Qt::NoFocus);
        m_abas->addWidget(m_situacao);
        m_abas->addStretch();
        m_layout->addLayout(m_abas);

        m_paginas = new QTabWidget(this);
        m_paginas->setFocusPolicy(Qt::NoFocus);
        auto* pLista = new QWidget(m_paginas);
        auto* ll = new QVBoxLayout(pLista);
        ll->setContentsMargins(0, 0, 0, 0);
        m_grade = new QTableView(pLista);
        m_grade->setObjectName(QStringLiteral("DBGrid1"));
        // The column count is fixed here from the logic's titles, so the number of titles must not
        // change while the window lives.
        m_modelo = new ModeloTitulos<Logica>(m_logica, int(m_logica.titulos().size()), this);
        m_grade->setModel(m_modelo);
        m_grade->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_grade->setSelectionMode(QAbstractItemView::SingleSelection);
        m_grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_grade->verticalHeader()->hide();
        m_grade->verticalHeader()->setDefaultSectionSize(20);
        QFont fonteGrade = m_grade->font();
        // One point smaller than the default, but not below 7: 9 becomes 8, and 7.5 becomes 7. A
        // font sized in pixels reports -1 and also ends at 7.
        fonteGrade.setPointSizeF(std::max(7.0, fonteGrade.pointSizeF() - 1));
        m_grade->setFont(fonteGrade);
        m_grade->horizontalHeader()->setFont(fonteGrade);
        m_modelo->fonteTitulo = fonteGrade;
        m_modelo->fonteTitulo.setBold(true);
        m_grade->horizontalHeader()->setSectionsClickable(true);
        // Highlighting would mark the header over the selected cells and compete with the bold
        // title that shows the search column.
        m_grade->horizontalHeader()->setHighlightSections(false);
        m_grade->setStyleSheet(QStringLiteral("QTableView::item:selected { background: #C0C0C0; color: black; font-weight: bold; }"));
        m_grade->installEventFilter(this);
        // The viewport needs its own filter: it can change width without the window being resized,
        // as when the vertical scroll bar appears.
        m_grade->viewport()->installEventFilter(this);
        // A child of the header and in no layout, so it stays where larguras puts it over column
        // 0.
        m_cabecalho = new QCheckBox(m_grade->horizontalHeader());
        m_cabecalho->setObjectName(QStringLiteral("chkTodos"));
        m_cabecalho->setFocusPolicy(Qt::NoFocus);
        ll->addWidget(m_grade, 1);
        auto* rodape = new QHBoxLayout;
        m_dica = new QLabel(QStringLiteral("     Clique na tecla [DELETE] para excluir Conta"), pLista);
        m_dica->setObjectName(QStringLiteral("lblDica"));
        rodape->addWidget(m_dica);
        rodape->addStretch();
        rodape->addWidget(new QLabel(m_textos.totalSaldo, pLista));
        m_totalSaldo = tela::rotuloValor(pLista);
        rodape->addWidget(m_totalSaldo);
        rodape->addSpacing(16);
        rodape->addWidget(new QLabel(m_textos.totalBaixado, pLista));
        m_totalBaixado = tela::rotuloValor(pLista);
        rodape->addWidget(m_totalBaixado);
        ll->addLayout(rodape);
        m_paginas->addTab(pLista, m_textos.paginaLista);

        auto* pBaixas = new QWidget(m_paginas);
        auto* lb = new QVBoxLayout(pBaixas);
        m_detalhe = new QLabel(pBaixas);
        m_detalhe->setObjectName(QStringLiteral("lblDetalhe"));
        m_detalhe->setTextFormat(Qt::RichText);
        lb->addWidget(m_detalhe);
        // The six columns match the six values mostrarBaixas writes in each row; a new column has
        // to be added in both places.
        m_baixas = new QTableWidget(0, 6, pBaixas);
        m_baixas->setObjectName(m_textos.nomeBaixas);
        m_baixas->setHorizontalHeaderLabels({QStringLiteral("Data do Pagamento"), QStringLiteral("Valor Parcela"), QStringLiteral("Juros"),
                                             QStringLiteral("Desconto"), QStringLiteral("Valor Recebido"), QStringLiteral("Cheque")});
        m_baixas->verticalHeader()->hide();
        m_baixas->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_baixas->setSelectionMode(QAbstractItemView::SingleSelection);
        m_baixas->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_baixas->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        m_baixas->installEventFilter(this);
        lb->addWidget(m_baixas, 1);
        m_botoesBaixas = new QHBoxLayout;
        m_botoesBaixas->addStretch();
        lb->addLayout(m_botoesBaixas);
        m_paginas->addTab(pBaixas, QStringLiteral("Desdobramentos de Parcelas"));
        m_layout->addWidget(m_paginas, 1);
    }

    // After the list's own widgets and buttons: the shared signals, the person drop-down filled
    // and the list opened.
    void abrirLista(const QList<OpcaoCodigo>& pessoas)
    {
        // Set before abrir, so that a filter run during the opening can already redraw the window.
        m_logica.aoFiltrar = [this] { atualizar(); };
        connect(m_situacao, &QTabBar::currentChanged, this, [this](int i) {
            if (!m_sincronizando)
                executar([this, i] { m_logica.setSituacao(i); });
        });
        connect(m_pesquisa, &QLineEdit::textEdited, this, [this](const QString& t) {
            // setText does not emit textEdited, so this does not call itself. It does send the
            // cursor to the end, hence the position saved and restored: typing "b" in the middle
            // of "AC" leaves the cursor after the "B".
            if (t != t.toUpper()) {
                const int c = m_pesquisa->cursorPosition();
                m_pesquisa->setText(t.toUpper());
                m_pesquisa->setCursorPosition(c);
            }
            executar([this] { m_logica.setTexto(m_pesquisa->text()); });
        });
        connect(m_grade->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) {
            // Column 0 is the flag column, whose header holds the box for all titles, so it cannot
            // become the search column.
            if (c == 0)
                return;
            m_pesquisa->clear();
            executar([this, c] { m_logica.cliqueTitulo(c); });
            // These are the date columns, searched by period rather than by text, so the focus
            // goes to the start date.
            if (c == 2 || c == 6 || c == 11)
                m_inicio->setFocus();
            else
                m_pesquisa->setFocus();
        });
        connect(m_grade, &QTableView::clicked, this, [this](const QModelIndex& i) {
            if (!m_logica.mostraFlags())
                return;
            // While the flags show, a click anywhere in the row toggles its flag, not only one on
            // the box. The row is repainted only when the logic says the flag changed.
            executar([this, i] {
                if (m_logica.alternarFlag(i.row()))
                    m_modelo->linhaMudou(i.row());
            });
        });
        connect(m_grade, &QTableView::doubleClicked, this, [this] {
            if (m_logica.filtro.idx != 0)
                m_botoes.value(Qt::Key_F3)->click();
        });
        connect(m_grade->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& i) {
            if (m_sincronizando)
                return;
            // The logic must have the new row before mostrarBaixas, which reads the title from it.
            // With no current row the index is invalid and `atual` becomes -1.
            m_logica.atual = i.row();
            mostrarBaixas();
        });
        connect(m_cabecalho, &QCheckBox::clicked, this, [this](bool marcado) { executar([this, marcado] { m_logica.marcarTodos(marcado); }); });

        m_pessoa->blockSignals(true);
        for (const OpcaoCodigo& o : pessoas)
            m_pessoa->addItem(o.texto, o.codigo);
        m_pessoa->setCurrentIndex(0);
        m_pessoa->blockSignals(false);
        executar([this] { m_logica.abrir(); });
        // The dates are read after abrir, so the fields show the period the logic has once it is
        // open.
        m_inicio->setDate(m_logica.filtro.inicio);
        m_fim->setDate(m_logica.filtro.fim);
        m_pesquisa->setFocus();
    }

    // What both lists do alike, after their own widgets and buttons: the supervisor's password,
    // the side's register, settlement and batch forms, F2 new, F3 edit, F4 the list report
    // `modelo`, F5 refresh, "Filtrar Período", the person drop-down; then the list opened.
    template <class FormCadastro>
    void ligarComuns(const TelaBaixa& telaBaixa, const TelaLote& telaLote, const QString& modelo)
    {
        // The callbacks are set before abrirLista, at the end, so the logic has them all when it
        // opens.
        m_logica.supervisor = [this] { return AutorizaSupervisor(m_dados, m_dialogos, this); };
        m_logica.mostrarRelatorio = [this](const QString& m, const relatorio::Dados& d, const relatorio::Variaveis& v) {
            relatorio::visualizarRelatorio(this, m, d, v);
        };
        ligarFormularios<FormCadastro>(telaBaixa, telaLote);
        ligar(Qt::Key_F2, [this] { m_logica.novo(); });
        ligar(Qt::Key_F3, [this] { m_logica.alterar(); });
        ligar(Qt::Key_F4, [this, modelo] {
            // Filters again first, so the report is made from the rows as they are now and not
            // from those last shown.
            m_logica.filtrar();
            relatorio::visualizarRelatorio(this, modelo, m_logica.dadosRelatorio(), m_logica.variaveisRelatorio());
        });
        ligar(Qt::Key_F5, [this] { m_logica.filtrar(); });
        connect(m_filtrarPeriodo, &QPushButton::clicked, this,
                [this] { executar([this] { m_logica.filtrarPeriodo(m_inicio->date(), m_fim->date(), m_periodo->isChecked()); }); });
        // `activated` comes only from a choice by the user, so filling the drop-down in code does
        // not filter the list.
        connect(m_pessoa, &QComboBox::activated, this, [this] { executar([this] { m_logica.escolherPessoa(tela::codigoEscolhido(m_pessoa)); }); });
        abrirLista(m_logica.pessoas());
    }

    // The action bar: F2 new, F3 edit, F4 print and F5 refresh, then a button per key of the
    // list's own, in the order given.
    QHBoxLayout* barraDeBotoes(std::initializer_list<std::pair<int, const char*>> teclas)
    {
        // The layout returned has no parent yet; the list adds it to its own. Each button gets its
        // action later through ligar, which looks it up by key, so a key may appear only once in
        // the bar.
        auto* b = new QHBoxLayout;
        b->setSpacing(3);
        static const std::pair<int, const char*> comuns[] = {
            {Qt::Key_F2, "F2 | Novo"}, {Qt::Key_F3, "F3 | Alterar"}, {Qt::Key_F4, "F4 | Imprimir"}, {Qt::Key_F5, "F5 | Atualizar"}};
        for (const auto& [tecla, texto] : comuns)
            m_botoes.insert(tecla, tela::botaoAcao(this, b, QString::fromUtf8(texto)));
        for (const auto& [tecla, texto] : teclas)
            m_botoes.insert(tecla, tela::botaoAcao(this, b, QString::fromUtf8(texto)));
        return b;
    }

    // The side's register, settlement and batch settlement forms, run modal through executarModal.
    template <class FormCadastro>
    void ligarFormularios(const TelaBaixa& telaBaixa, const TelaLote& telaLote)
    {
        // The generic parameter lets the same lambda serve either side, whatever type its register
        // logic has; FormCadastro must be constructible from it.
        m_logica.abrirCadastro = [this](auto& c) {
            FormCadastro f(c, this);
            executarModal(f);
        };
        // `telaBaixa` is held by reference, as `telaLote` is below, so both descriptions must
        // outlive the window. The form lives on the stack and is gone when the modal run returns.
        // executarModal is read at each opening, so one replaced after the wiring is still used.
        m_logica.abrirBaixa = [this, &telaBaixa](BaixaTituloLogica& b) {
            TfrmBaixaTitulo f(b, telaBaixa, this);
            executarModal(f);
        };
        m_logica.abrirLote = [this, &telaLote](BaixaLoteLogica& l) {
            TfrmBaixaLote f(l, telaLote, this);
            executarModal(f);
        };
    }

    // A button of the key `tecla` running `acao` while it shows and is enabled.
    void ligar(int tecla, std::function<void()> acao)
    {
        QPushButton* b = m_botoes.value(tecla);
        connect(b, &QPushButton::clicked, this, [this, b, acao] {
            // click ignores a disabled button but not a hidden one, and a double click on the grid
            // calls it directly, so visibility is checked here.
            if (!b->isVisible() || !b->isEnabled())
                return;
            // The action may open a modal form that runs its own event loop; a disabled button
            // keeps it from starting a second time meanwhile.
            b->setEnabled(false);
            executar(acao);
            // Enabled again before the redraw and not after it, so that atualizarBotoes can still
            // disable the button for the new state.
            b->setEnabled(true);
            atualizar();
        });
    }

    // An Erro or ErroBanco becomes an error message and the call returns normally, so the caller's
    // remaining steps still run, such as the redraw in ligar. Exceptions of other types pass
    // through.
    void executar(const std::function<void()>& acao)
    {
        try {
            acao();
        } catch (const Erro& e) {
            m_dialogos.mensagem(e.mensagem(), Dialogos::Tipo::Erro);
        } catch (const ErroBanco& e) {
            m_dialogos.mensagem(e.mensagem(), Dialogos::Tipo::Erro);
        }
    }

    // The payment chosen on the payments page (0 when none).
    int baixaSelecionada() const
    {
        const int r = m_baixas->currentRow();
        if (r < 0 || !m_baixas->item(r, 0))
            return 0;
        // The payment's code is kept in the UserRole of column 0 alone, where mostrarBaixas puts
        // it.
        return m_baixas->item(r, 0)->data(Qt::UserRole).toInt();
    }

    // Which of the list's own buttons show and which are enabled (F2 to F4 follow the rights).
    virtual void atualizarBotoes() = 0;
    // The buttons that follow the current title.
    virtual void botoesDaLinha() = 0;

    // The current title and its payments on the second page.
    void mostrarBaixas()
    {
        // Called before the check for a title, so the buttons are also updated when there is none;
        // botoesDaLinha must accept that case.
        botoesDaLinha();
        const auto* c = m_logica.corrente();
        if (!c) {
            m_detalhe->clear();
            m_baixas->setRowCount(0);
            return;
        }
        // The label shows rich text, so the text fields are escaped; a "<" in a description would
        // otherwise be read as markup. Markers 11 and 12 are the side's captions, which is why
        // they stand before the values they introduce.
        m_detalhe->setText(QStringLiteral("<table cellspacing=4><tr><td>Emissão: <b>%1</b></td><td>Documento: <b>%2</b></td>"
                                          "<td>Histórico: <b>%3</b></td><td>%11: <b>%4</b></td></tr><tr><td>Vencimento: <b>%5</b></td>"
                                          "<td>Valor: <b>%6</b></td><td>Desconto: <b>%7</b> &nbsp; Juros: <b>%8</b></td>"
                                          "<td>%12: <b>%9</b> &nbsp; Saldo: <b>%10</b></td></tr></table>")
                               .arg(dataBR(c->data), c->doc.toHtmlEscaped(), c->historico.toHtmlEscaped(), c->razao.toHtmlEscaped(),
                                    dataBR(c->vencimento), formatoBR(c->valor), formatoBR(c->desconto), formatoBR(c->juros),
                                    formatoBR(c->baixado))
                               .arg(formatoBR(c->restante), m_textos.pessoaDetalhe, m_textos.baixadoDetalhe));
        const auto bs = m_logica.baixas();
        m_baixas->setRowCount(int(bs.size()));
        for (int i = 0; i < bs.size(); ++i) {
            const auto& b = bs[i];
            const QStringList v {dataBR(b.data), formatoBR(b.parcela), formatoBR(b.juros), formatoBR(b.desconto), formatoBR(b.valor), b.cheque};
            for (int k = 0; k < v.size(); ++k) {
                auto* it = new QTableWidgetItem(v[k]);
                if (k >= 1 && k <= 4)
                    it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                it->setBackground(i % 2 == 0 ? tela::kImpar : QColor(Qt::white));
                if (k == 0)
                    it->setData(Qt::UserRole, b.codigo);
                m_baixas->setItem(i, k, it);
            }
        }
        // The last row becomes the current one, so baixaSelecionada has an answer as soon as a
        // title with payments is shown.
        if (!bs.isEmpty())
            m_baixas->setCurrentCell(int(bs.size()) - 1, 0);
    }

    void larguras()
    {
        // Dates, numbers and money take what their text needs; two text columns share the rest.
        QFont negrito = m_grade->horizontalHeader()->font();
        // Widths are measured with the bold header font for every title, so a column does not cut
        // its title when it becomes the search column.
        negrito.setBold(true);
        const QFontMetrics fm(m_grade->font()), fh(negrito);
        const QStringList titulos = m_logica.titulos();
        // The wider of the title and the sample, plus 12 pixels of margin: a title of 50 and a
        // sample of 64 give 76.
        const auto justa = [&](int c, const QString& amostra) {
            return std::max(fh.horizontalAdvance(titulos.value(c)), fm.horizontalAdvance(amostra)) + 12;
        };
        // The fixed indexes below go up to 12, so the logic must give at least 13 titles.
        QList<int> w(int(titulos.size()), 0);
        w[0] = 24;
        w[1] = justa(1, QStringLiteral("0000000"));
        for (int c : {2, 6, 11})
            w[c] = justa(c, QStringLiteral("00/00/0000"));
        for (int c : {7, 8, 9, 10, 12})
            w[c] = justa(c, QStringLiteral("00.000,00"));
        w[m_textos.colunaAmostra] = justa(m_textos.colunaAmostra, m_textos.amostra);
        int fixas = 0;
        // Hidden columns take no room, so with the flags off the 24 pixels of column 0 go to the
        // two free columns.
        for (int c = 0; c < w.size(); ++c)
            if (c != m_textos.livre1 && c != m_textos.livre2 && !m_grade->isColumnHidden(c))
                fixas += w[c];
        // With a viewport of 1000 and 700 fixed, 298 are left: the receivables split them 149 and
        // 149, the payables 99 and 199. With a viewport of 800 only 98 would be left, so the
        // minimum of 160 or 200 applies and the grid scrolls sideways.
        const int livre = std::max(m_textos.livreMinimo, m_grade->viewport()->width() - fixas - 2);
        w[m_textos.livre1] = livre * m_textos.numerador / m_textos.denominador;
        // Taken by subtraction, so the pixel lost in the integer division goes to the second
        // column and the two add up to `livre`.
        w[m_textos.livre2] = livre - w[m_textos.livre1];
        for (int c = 0; c < w.size(); ++c)
            m_grade->setColumnWidth(c, w[c]);
        const QRect r(m_grade->horizontalHeader()->sectionViewportPosition(0), 0, m_grade->columnWidth(0),
                      m_grade->horizontalHeader()->height());
        // Puts the box over column 0: at its width of 24 the box starts 4 pixels in.
        m_cabecalho->setGeometry(r.x() + (r.width() - 16) / 2, (r.height() - 16) / 2, 18, 18);
    }

    void resizeEvent(QResizeEvent* e) override
    {
        QWidget::resizeEvent(e);
        larguras();
    }

    // Before the window is shown the viewport may not have its final width, so the columns are
    // measured again here.
    void showEvent(QShowEvent* e) override
    {
        QWidget::showEvent(e);
        larguras();
        m_pesquisa->setFocus();
    }

    // The key `tecla` clicks its button when it shows and is enabled.
    void clicar(int tecla)
    {
        // A key with no button gives null, so asking for a key the list does not have does
        // nothing.
        if (QPushButton* b = m_botoes.value(tecla); b && b->isVisible() && b->isEnabled())
            b->click();
    }

    // Receives the keys the focused child left unhandled; the search line's arrows and the grid's
    // Delete and Space are taken earlier, in eventFilter.
    void keyPressEvent(QKeyEvent* e) override
    {
        switch (e->key()) {
        case Qt::Key_F12:
            m_pessoa->setFocus();
            m_pessoa->showPopup();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            focusNextChild();
            return;
        default:
            QWidget::keyPressEvent(e);
        }
    }

    bool eventFilter(QObject* o, QEvent* e) override
    {
        // Only reacts to the resize and does not consume it; the event goes on to the viewport.
        if (o == m_grade->viewport() && e->type() == QEvent::Resize)
            larguras();
        if (e->type() != QEvent::KeyPress)
            return QWidget::eventFilter(o, e);
        auto* k = static_cast<QKeyEvent*>(e);
        if (o == m_pesquisa) {
            if (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down) {
                m_logica.mover(k->key() == Qt::Key_Up ? -1 : 1);
                // The logic has already moved, so the row handler is kept quiet while the grid
                // follows it, and mostrarBaixas is called by hand afterwards.
                m_sincronizando = true;
                if (m_logica.linhas() > m_modelo->rowCount())
                    m_modelo->recarregar();
                m_grade->setCurrentIndex(m_modelo->index(int(m_logica.atual), 1));
                m_sincronizando = false;
                mostrarBaixas();
                return true;
            }
            const QString t = k->text();
            // Only printable characters are put to the logic. Backspace carries one character that
            // is not printable and the arrows carry none, so editing keys pass.
            if (t.size() == 1 && t[0].isPrint() && !m_logica.aceitaCaractere(t[0]))
                return true;
        }
        if (o == m_grade) {
            if (k->key() == Qt::Key_Delete) {
                executar([this] { m_logica.excluir(); });
                return true;
            }
            // With the flags hidden, Space goes on to the grid's own handling.
            if (k->key() == Qt::Key_Space && m_logica.mostraFlags()) {
                const int r = m_grade->currentIndex().row();
                executar([this, r] {
                    if (m_logica.alternarFlag(r))
                        m_modelo->linhaMudou(r);
                });
                return true;
            }
        }
        if (o == m_baixas && k->key() == Qt::Key_Delete && (k->modifiers() & Qt::ControlModifier))
            return true; // Ctrl+Delete on the payments does nothing
        return QWidget::eventFilter(o, e);
    }

    TDados& m_dados;
    Dialogos& m_dialogos;
    // Held by value and declared after the two references it is built from; the model keeps a
    // reference to it.
    Logica m_logica;
    TextosListaTitulos m_textos;
    QVBoxLayout* m_layout = nullptr;
    QHBoxLayout* m_abas = nullptr; // the status tabs' row
    QHBoxLayout* m_botoesBaixas = nullptr; // the payments page's buttons
    ModeloTitulos<Logica>* m_modelo = nullptr;
    QComboBox* m_pessoa = nullptr;
    QLabel* m_localizar = nullptr;
    QLineEdit* m_pesquisa = nullptr;
    QCheckBox* m_periodo = nullptr;
    QDateEdit* m_inicio = nullptr;
    QDateEdit* m_fim = nullptr;
    QPushButton* m_filtrarPeriodo = nullptr;
    QTabBar* m_situacao = nullptr;
    QTabWidget* m_paginas = nullptr;
    QTableView* m_grade = nullptr;
    QCheckBox* m_cabecalho = nullptr;
    QLabel* m_dica = nullptr;
    QLabel* m_detalhe = nullptr;
    QTableWidget* m_baixas = nullptr;
    QLabel* m_totalSaldo = nullptr;
    QLabel* m_totalBaixado = nullptr;
    // Indexed by Qt::Key, and null for a key without a button.
    QHash<int, QPushButton*> m_botoes;
    // True while the code, not the user, changes the status tab or the current row; the handlers
    // of both do nothing meanwhile.
    bool m_sincronizando = false;
};

} // namespace quorel::financeiro
