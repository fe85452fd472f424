/*
 * Shows three searchable lists, of purchases, purchase returns and purchase orders, and the forms
 * opened from the last two. The lists share one frame that owns the widgets, keys and buttons and
 * reports through std::function hooks; each list binds those hooks to its logic object and redraws
 * from it. Data thus runs from widget to logic and back through a full refill. During a refill
 * m_preenchendo is set, so signals caused by the program are not taken for user input. Hooks must
 * be bound before the logic's abrir() runs, and a form must be loaded before it is shown.
 */
#include "stock/purchases/telas_lista_compras.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "app/forms/email.h"
#include "app/shell/menu.h"
#include "app/shell/supervisor.h"
#include "base/dinheiro.h"
#include "issuing/dmnfe.h"
#include "stock/purchases/telas_compra.h"
#include "stock/telas.h"
#include "stock/telas_comum.h"

#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace quorel::compras {

namespace {

const QColor kImpar(0xE7, 0xEB, 0xF1); // the program's list stripe (15854823)

// An invalid date becomes an empty text. The forms also compare their date fields with this result
// to learn whether the user changed the date, so the format must match the input mask.
QString dataBR(const QDate& d)
{
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QString dinheiroTexto(const QVariant& v)
{
    return dinheiroDe(v).toStringBR(2);
}

// The mask keeps the separators in place, and text() drops the blanks but not the slashes: a field
// with nothing typed reads as "//" and not as an empty string.
QLineEdit* campoData(QWidget* pai)
{
    auto* e = new QLineEdit(pai);
    e->setInputMask(QStringLiteral("99/99/9999;_"));
    e->setFixedWidth(96);
    return e;
}

QLineEdit* somenteLeitura(QWidget* pai)
{
    auto* e = new QLineEdit(pai);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

// Starts with no rows and may start with no columns, as in QuadroLista, where preencher() sets
// them later. The editable grids switch the selection from rows to single cells after calling
// this.
QTableWidget* novaTabela(QWidget* pai, const QStringList& titulos)
{
    auto* t = new QTableWidget(0, int(titulos.size()), pai);
    t->setHorizontalHeaderLabels(titulos);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->verticalHeader()->setVisible(false);
    t->verticalHeader()->setDefaultSectionSize(22);
    t->setStyleSheet(QStringLiteral("QTableWidget::item:selected { background: #C0C0C0; color: black; }"));
    return t;
}

// Builds a cell that belongs to no table until setItem() hands it over. linha is the zero-based
// row and chooses the stripe: rows 0, 2 and 4 are coloured, 1 and 3 stay plain.
QTableWidgetItem* celula(const QString& texto, bool direita = false, bool editavel = false, int linha = 0)
{
    auto* i = new QTableWidgetItem(texto);
    i->setTextAlignment((direita ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    if (!editavel)
        i->setFlags(i->flags() & ~Qt::ItemIsEditable);
    if (linha % 2 == 0)
        i->setBackground(kImpar);
    return i;
}

// A cell of an editable grid written in place: the item a cell editor may still be writing into
// is kept, only its text and flags change.
void porNaCelula(QTableWidget* t, int r, int c, const QString& texto, bool direita, bool editavel)
{
    QTableWidgetItem* i = t->item(r, c);
    // A row just added by setRowCount() has no items. Alignment and stripe are set on creation, so
    // for an existing item direita has no effect.
    if (!i) {
        t->setItem(r, c, celula(texto, direita, editavel, r));
        return;
    }
    // Changing the text or the flags can emit itemChanged, so the callers keep m_preenchendo set
    // while they use this function.
    i->setText(texto);
    i->setFlags(editavel ? (i->flags() | Qt::ItemIsEditable) : (i->flags() & ~Qt::ItemIsEditable));
}

// The number comes from the distance between key codes: Key_F3 - Key_F1 + 1 gives 3, so the
// caption reads "F3" above the name. The key must therefore be a function key.
QString legendaBotao(int tecla, const QString& nome)
{
    return QStringLiteral("F%1\n%2").arg(tecla - Qt::Key_F1 + 1).arg(nome);
}

// Runs the dialog modally and returns nothing. The callers read vAutorizar from the shared TDados
// once it has closed.
void mostrarSupervisor(TDados& dados, Dialogos& dialogos, QWidget* pai)
{
    TFrmSupervisor f(dados, dialogos, pai);
    f.exec();
}

} // namespace

// --- shared list frame -----------------------------------------------------------------------------

QuadroLista::QuadroLista(Dialogos& dialogos, QWidget* pai)
    : QWidget(pai)
    , m_dialogos(dialogos)
{
    // The order of insertion fixes the layout indexes: filter 0, tabs 1, grid 2, footer 3, button
    // bar 4. TfrmCompra relies on them to place its panel.
    auto* v = new QVBoxLayout(this);
    auto* filtro = new QGroupBox(QStringLiteral("F12 Filtro"), this);
    auto* h = new QHBoxLayout(filtro);
    h->addWidget(new QLabel(QStringLiteral("Período de"), filtro));
    m_inicio = campoData(filtro);
    h->addWidget(m_inicio);
    h->addWidget(new QLabel(QStringLiteral("até"), filtro));
    m_fim = campoData(filtro);
    h->addWidget(m_fim);
    m_dicaPeriodo = new QLabel(filtro);
    m_dicaPeriodo->setObjectName(QStringLiteral("lblDataPeriodo"));
    m_dicaPeriodo->hide();
    h->addWidget(m_dicaPeriodo);
    m_filtrar = new QPushButton(QStringLiteral("Filtrar Período"), filtro);
    h->addWidget(m_filtrar);
    h->addSpacing(12);
    m_legenda = new QLabel(QStringLiteral("Localizar"), filtro);
    h->addWidget(m_legenda);
    m_pesquisa = new QLineEdit(filtro);
    m_pesquisa->setPlaceholderText(QStringLiteral("Digite aqui sua pesquisa"));
    m_pesquisa->setToolTip(QStringLiteral("Digite aqui sua pesquisa"));
    m_pesquisa->setMaxLength(44);
    h->addWidget(m_pesquisa, 1);
    v->addWidget(filtro);
    m_abas = new QTabBar(this);
    m_abas->setFocusPolicy(Qt::NoFocus);
    v->addWidget(m_abas);
    m_grade = novaTabela(this, {});
    m_grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->addWidget(m_grade, 1);
    m_rodape = new QLabel(this);
    m_rodape->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont f = m_rodape->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 2);
    m_rodape->setFont(f);
    v->addWidget(m_rodape);
    m_barra = new QWidget(this);
    auto* b = new QHBoxLayout(m_barra);
    b->setContentsMargins(0, 0, 0, 0);
    // This stretch stays the last item of the bar; botao() inserts in front of it, which keeps the
    // buttons packed to the left.
    b->addStretch(1);
    v->addWidget(m_barra);

    // The hooks are empty until a derived screen assigns them, and they are tested at the moment
    // of the event, so the frame also works with some of them missing.
    connect(m_filtrar, &QPushButton::clicked, this, [this] {
        if (aoFiltrarPeriodo)
            estoque::executarAcao(m_dialogos, aoFiltrarPeriodo);
    });
    // textEdited is emitted for the user's typing and not for setText() or clear(). Writing the
    // capitals back therefore does not call this again, and a screen can clear the field without
    // starting a search.
    connect(m_pesquisa, &QLineEdit::textEdited, this, [this](const QString& t) {
        const QString u = t.toUpper();
        if (u != t) {
            // setText() moves the cursor to the end. Restoring the position lets the user type in
            // the middle of a word.
            const int c = m_pesquisa->cursorPosition();
            m_pesquisa->setText(u);
            m_pesquisa->setCursorPosition(c);
        }
        if (aoDigitar)
            estoque::executarAcao(m_dialogos, [this, u] { aoDigitar(u); });
    });
    // A tab bar also emits this when its first tab is added, which setAbas() covers with the flag.
    connect(m_abas, &QTabBar::currentChanged, this, [this](int i) {
        if (!m_preenchendo && aoMudarAba)
            estoque::executarAcao(m_dialogos, [this, i] { aoMudarAba(i); });
    });
    connect(m_grade->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) {
        if (aoClicarTitulo)
            estoque::executarAcao(m_dialogos, [this, c] { aoClicarTitulo(c); });
    });
    // The new row is -1 when the grid loses its current cell, for example when it is emptied, and
    // that is no row to report.
    connect(m_grade, &QTableWidget::currentCellChanged, this, [this](int r) {
        if (!m_preenchendo && r >= 0 && aoMudarLinha)
            estoque::executarAcao(m_dialogos, [this, r] { aoMudarLinha(r); });
    });
    // Not wrapped in executarAcao(), unlike the other hooks: the screens answer with a button
    // click, and botao() already wraps that button's action.
    connect(m_grade, &QTableWidget::cellDoubleClicked, this, [this] {
        if (aoDuploClique)
            aoDuploClique();
    });
    // Keys go to the widget that has the focus, so the filter sits on each one that can hold it.
    // Without it the function keys would not reach the frame from inside the grid or the search
    // field.
    for (QWidget* w : {static_cast<QWidget*>(m_inicio), static_cast<QWidget*>(m_fim), static_cast<QWidget*>(m_pesquisa),
                       static_cast<QWidget*>(m_grade), static_cast<QWidget*>(m_filtrar)})
        w->installEventFilter(this);
}

// Ties a key, a button and an action together. The click handler finds both by key, and
// keyPressEvent() presses the same button, so mouse and keyboard follow one path. The returned
// pointer lets the screen hide the button for users without the right.
QPushButton* QuadroLista::botao(int tecla, const QString& nome, std::function<void()> acao)
{
    auto* b = new QPushButton(legendaBotao(tecla, nome), m_barra);
    b->setMinimumSize(92, 46);
    b->setFocusPolicy(Qt::NoFocus);
    // The stretch is the last item, so count - 1 is the place just before it: the first button
    // goes to index 0, the second to index 1.
    static_cast<QHBoxLayout*>(m_barra->layout())->insertWidget(m_barra->layout()->count() - 1, b);
    m_botoes.insert(tecla, b);
    m_acoes.insert(tecla, acao);
    connect(b, &QPushButton::clicked, this, [this, tecla] {
        QPushButton* proprio = m_botoes.value(tecla);
        // The action may open a modal form that keeps processing events. While it runs the button
        // is off, and since keyPressEvent() checks isEnabled(), the key cannot start the action
        // again either.
        proprio->setEnabled(false);
        estoque::executarAcao(m_dialogos, m_acoes.value(tecla));
        proprio->setEnabled(true);
    });
    return b;
}

// Adding the first tab makes it current and emits currentChanged; the flag keeps that from
// reaching the logic as a choice by the user.
void QuadroLista::setAbas(const QStringList& abas)
{
    m_preenchendo = true;
    for (const QString& a : abas)
        m_abas->addTab(a);
    m_preenchendo = false;
}

void QuadroLista::setDicaPeriodo(const QString& texto)
{
    m_dicaPeriodo->setText(texto);
    m_dicaPeriodo->setVisible(!texto.isEmpty());
}

void QuadroLista::setPeriodo(const QDate& inicio, const QDate& fim)
{
    m_inicio->setText(dataBR(inicio));
    m_fim->setText(dataBR(fim));
}

// Replaces titles and rows completely. direita lists the columns aligned to the right, larguras
// gives each column's share of the width in percent, and atual is the row to select; a value
// outside the rows, such as -1, selects none here.
void QuadroLista::preencher(const QStringList& titulos, const QList<QStringList>& linhas, const QList<int>& direita, int atual,
                            const QList<int>& larguras)
{
    m_preenchendo = true;
    m_larguras = larguras;
    m_grade->setColumnCount(int(titulos.size()));
    for (int c = 0; c < titulos.size(); ++c) {
        auto* h = new QTableWidgetItem(titulos[c]);
        QFont f = h->font();
        // A title that begins with ">>" marks the column being searched. ">>Nota" is drawn bold
        // and turns the caption beside the search field into "Localizar <<Nota>>"; if no title is
        // marked, the caption keeps its last text.
        f.setBold(titulos[c].startsWith(QLatin1String(">>")));
        h->setFont(f);
        m_grade->setHorizontalHeaderItem(c, h);
        if (titulos[c].startsWith(QLatin1String(">>")))
            m_legenda->setText(QStringLiteral("Localizar <<") + titulos[c].mid(2) + QStringLiteral(">>"));
    }
    m_grade->setRowCount(int(linhas.size()));
    // setItem() deletes the item it replaces, which is acceptable here because this grid has no
    // edit triggers and so no editor can be open on it. Values beyond the number of titles are
    // dropped.
    for (int r = 0; r < linhas.size(); ++r)
        for (int c = 0; c < linhas[r].size() && c < titulos.size(); ++c)
            m_grade->setItem(r, c, celula(linhas[r][c], direita.contains(c), false, r));
    // Selecting the row happens while the flag is still set. Otherwise aoMudarLinha would run, and
    // in the purchase list it can fetch more rows and call this method again.
    if (atual >= 0 && atual < linhas.size())
        m_grade->setCurrentCell(atual, 0);
    // Must follow the titles, because their size is the lower limit of each width.
    ajustarLarguras();
    m_preenchendo = false;
}

void QuadroLista::ajustarLarguras()
{
    // In proportion to the width, never narrower than the column's title.
    const int w = m_grade->viewport()->width();
    // A viewport of 1000 pixels and a share of 26 give 260 pixels, unless the title needs more.
    // Columns without a share keep the width they have.
    for (int c = 0; c < m_larguras.size() && c < m_grade->columnCount(); ++c)
        m_grade->setColumnWidth(c, std::max(w * m_larguras[c] / 100, m_grade->horizontalHeader()->sectionSizeHint(c)));
}

// The widths are shares of the viewport and are not kept by the header, so each change of size
// needs them computed again.
void QuadroLista::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    ajustarLarguras();
}

// Receives keys directly and from eventFilter(). F12 goes to the start of the period; any other
// registered key presses its button.
void QuadroLista::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F12) {
        m_inicio->setFocus();
        m_inicio->selectAll();
        return;
    }
    if (QPushButton* b = m_botoes.value(e->key())) {
        // A hidden or disabled button still consumes its key but does nothing, so hiding it for
        // lack of a right also blocks the keyboard.
        if (b->isVisible() && b->isEnabled())
            b->click();
        return;
    }
    QWidget::keyPressEvent(e);
}

bool QuadroLista::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() != QEvent::KeyPress)
        return QWidget::eventFilter(o, e);
    auto* k = static_cast<QKeyEvent*>(e);
    // Function keys with no button on this screen fall through and keep their usual meaning for
    // the widget.
    if ((k->key() >= Qt::Key_F1 && k->key() <= Qt::Key_F12) && (m_botoes.contains(k->key()) || k->key() == Qt::Key_F12)) {
        keyPressEvent(k);
        return true;
    }
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    // Enter walks through the period: start date, end date, then the filter button, which is
    // clicked at once. Typing two dates and pressing Enter twice therefore runs the filter.
    if (o == m_inicio && enter) {
        m_fim->setFocus();
        m_fim->selectAll();
        return true;
    }
    if (o == m_fim && enter) {
        m_filtrar->setFocus();
        m_filtrar->click();
        return true;
    }
    // Outside a dialog a push button does not react to Enter by itself.
    if (o == m_filtrar && enter) {
        m_filtrar->click();
        return true;
    }
    if (o == m_pesquisa) {
        // The arrows move the selected row through the logic while the focus stays in the search
        // field, so the user can go on typing.
        if (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down) {
            if (aoMover)
                estoque::executarAcao(m_dialogos, [this, k] { aoMover(k->key() == Qt::Key_Up ? -1 : 1); });
            return true;
        }
        if (enter) {
            m_grade->setFocus();
            return true;
        }
        // Just single printable characters are offered to aceita. Backspace, arrows and shortcuts
        // give an empty or unprintable text and pass, as does everything when no hook is set.
        const QString t = k->text();
        if (t.size() == 1 && t[0].isPrint() && aceita && !aceita(t[0]))
            return true;
    }
    if (o == m_grade && enter) {
        focusNextChild();
        return true;
    }
    return QWidget::eventFilter(o, e);
}

// --- purchase list -------------------------------------------------------------------------------

TfrmCompra::TfrmCompra(TDados& dados, Dialogos& dialogos, QWidget* pai)
    : QuadroLista(dialogos, pai)
    , m_logica(dados, dialogos)
    , m_arquivo(dados, dialogos)
    , m_dados(dados)
{
    setObjectName(QStringLiteral("TfrmCompra"));
    setWindowTitle(QStringLiteral("Compras"));
    // The index of a tab goes to setAba() unchanged, so the order of these names is part of the
    // agreement with the logic.
    setAbas({QStringLiteral("Todas"), QStringLiteral("Aberta"), QStringLiteral("Fechada"), QStringLiteral("Cancelada")});
    pesquisa()->setMaxLength(44);
    rodape()->setText(QStringLiteral("TOTAL DE COMPRAS |"));

    // The month-close panel "Gerar PDF / XML", shown by F9 above the grid.
    m_painel = new QGroupBox(QStringLiteral("Gerar PDF / XML"), this);
    auto* pv = new QVBoxLayout(m_painel);
    auto* linha1 = new QHBoxLayout;
    m_gerar = new QPushButton(QStringLiteral("Gerar"), m_painel);
    auto* sairPainel = new QPushButton(QStringLiteral("Sair"), m_painel);
    m_progresso = new QProgressBar(m_painel);
    // A range of 0 to 0 would make the bar show its endless busy animation, so an idle bar spans 0
    // to 1.
    m_progresso->setRange(0, 1);
    m_progresso->setValue(0);
    linha1->addWidget(m_gerar);
    linha1->addWidget(sairPainel);
    linha1->addWidget(m_progresso, 1);
    pv->addLayout(linha1);
    auto* envio = new QGroupBox(QStringLiteral("Enviar Email"), m_painel);
    auto* ev = new QHBoxLayout(envio);
    ev->addWidget(new QLabel(QStringLiteral("E-Mail Contador"), envio));
    m_email = new QComboBox(envio);
    m_email->setEditable(true);
    m_email->setMinimumWidth(220);
    ev->addWidget(m_email);
    ev->addWidget(new QLabel(QStringLiteral("Arquivo"), envio));
    m_caminho = new QLineEdit(envio);
    ev->addWidget(m_caminho, 1);
    m_enviar = new QPushButton(QStringLiteral("Enviar E-mail"), envio);
    ev->addWidget(m_enviar);
    pv->addWidget(envio);
    m_painel->hide();
    // Index 2 is the grid's place in the frame's layout, so the panel lands between the tabs and
    // the grid.
    static_cast<QVBoxLayout*>(layout())->insertWidget(2, m_painel);

    m_arquivo.progresso = [this](int pos, int max) {
        // A job that reports a maximum of 0 still gets a range of 0 to 1, for the same reason as
        // above.
        m_progresso->setRange(0, std::max(1, max));
        m_progresso->setValue(pos);
    };
    connect(m_gerar, &QPushButton::clicked, this, [this] {
        m_gerar->setEnabled(false);
        // The path shown is replaced when a file was produced; otherwise the previous text stays.
        if (m_arquivo.gerar(inicio()->text(), fim()->text()))
            m_caminho->setText(m_arquivo.arquivo);
        m_gerar->setEnabled(true);
    });
    connect(sairPainel, &QPushButton::clicked, this, [this] {
        m_painel->hide();
        grade()->setFocus();
    });
    connect(m_enviar, &QPushButton::clicked, this, [this] {
        m_enviar->setEnabled(false);
        // Address and path can both be edited in the panel, so they are read back just before
        // sending.
        m_arquivo.emailContador = m_email->currentText();
        m_arquivo.arquivo = m_caminho->text();
        m_arquivo.enviarEmail();
        m_enviar->setEnabled(true);
    });

    QPushButton* novo = botao(Qt::Key_F2, QStringLiteral("Novo"), [this] { m_logica.novo(); });
    QPushButton* alterar = botao(Qt::Key_F3, QStringLiteral("Alterar"), [this] { m_logica.alterar(); });
    QPushButton* cancelar = botao(Qt::Key_F4, QStringLiteral("Cancelar"), [this] { m_logica.cancelar(); });
    botao(Qt::Key_F5, QStringLiteral("Atualizar"), [this] { m_logica.atualizar(); });
    QPushButton* xml = botao(Qt::Key_F6, QStringLiteral("Ler XML"), [this] { m_logica.lerXml(); });
    botao(Qt::Key_F7, QStringLiteral("Imprimir"), [this] {
        m_logica.imprimir();
        pesquisa()->setFocus();
    });
    botao(Qt::Key_F8, QStringLiteral("Visualizar"), [this] { m_logica.visualizar(); });
    botao(Qt::Key_F9, QStringLiteral("Fechar Mês"), [this] { abrirPainel(); });

    // The logic asks for a redraw through this hook after filtering; it knows nothing of the
    // widgets.
    m_logica.aoFiltrar = [this] { atualizarTela(); };
    m_logica.abrirCompra = [this](ModoCompra modo, int id, const QString& vpessoa) {
        return compras::abrirCompra(m_dados, m_dialogos, this, modo, id, vpessoa);
    };
    // Opens the supervisor's dialog in the middle of an operation of the logic, which waits for
    // the answer. The result is whatever vAutorizar holds once the dialog has closed.
    m_logica.supervisor = [this] {
        mostrarSupervisor(m_dados, m_dialogos, this);
        return m_dados.vAutorizar;
    };
    m_logica.imprimirDanfe = [this](const QString& texto) {
        issuing::TdmNFe::global(m_dados).ImprimirNFe(texto, QStringLiteral("T"), QStringLiteral("NFe"), {}, {}, {});
    };
    m_logica.mostrarRelatorio = [this](const estoque::PedidoRelatorio& p) { estoque::mostrarRelatorio(this, p); };
    // The XML import is a function registered elsewhere and may be empty. It is looked up when the
    // screen is built, so it has to be registered before that; without it importarXml is left as
    // it was.
    if (importacaoXmlCompra())
        m_logica.importarXml = [this] {
            importacaoXmlCompra()(m_dados, m_dialogos, this);
            return true;
        };

    aoFiltrarPeriodo = [this] { m_logica.filtrarPeriodo(inicio()->text(), fim()->text()); };
    aoDigitar = [this](const QString& t) { m_logica.setTexto(t); };
    aceita = [this](QChar c) { return m_logica.aceitaCaractere(c); };
    aoMudarAba = [this](int a) { m_logica.setAba(a); };
    aoClicarTitulo = [this](int c) {
        m_logica.cliqueTitulo(c);
        // Clearing from code does not emit textEdited, so choosing a column does not trigger
        // another search here.
        pesquisa()->clear();
        // The two date columns are filtered by period, so the focus goes to the dates and not to
        // the search text.
        if (c == CcEmissao || c == CcEntrada)
            inicio()->setFocus();
        else
            pesquisa()->setFocus();
    };
    // Loads the list in portions. With 50 rows present, reaching row 49 makes 50 >= 50 true, and
    // if the logic has more they are fetched and the grid redrawn. atual is stored first, so the
    // redraw selects the same row again.
    aoMudarLinha = [this](int r) {
        m_logica.atual = r;
        if (r + 1 >= m_logica.linhas() && m_logica.temMais()) {
            m_logica.buscarMais();
            atualizarTela();
        }
    };
    aoMover = [this](int passo) {
        m_logica.mover(passo);
        atualizarTela();
    };
    // Acts as the F3 button, so a user for whom the button is hidden cannot open the record by
    // double click either.
    aoDuploClique = [this] {
        if (QPushButton* b = botaoDaTecla(Qt::Key_F3); b && b->isVisible())
            b->click();
    };

    // Comes after all the hooks because the logic may already call them while opening. The period
    // and the rights shown below are read from it afterwards.
    estoque::executarAcao(m_dialogos, [this] { m_logica.abrir(); });
    setPeriodo(m_logica.filtro.inicio, m_logica.filtro.fim);
    novo->setVisible(m_logica.podeNovo());
    alterar->setVisible(m_logica.podeAlterar());
    cancelar->setVisible(m_logica.podeCancelar());
    xml->setVisible(m_logica.podeLerXml());
    atualizarTela();
    pesquisa()->setFocus();
}

// Rebuilds the grid from the logic's rows. The cells must follow the order of titulos(), and the
// positions passed on refer to that order: 0 and 6, the id and the total, go to the right. The
// seven shares add up to 99, which leaves a little room in the viewport.
void TfrmCompra::atualizarTela()
{
    QList<QStringList> linhas;
    for (qsizetype i = 0; i < m_logica.linhas(); ++i) {
        const LinhaListaCompra& l = m_logica.linha(i);
        linhas << QStringList {QString::number(l.id), dataBR(l.emissao), dataBR(l.entrada), l.nota, l.razao, l.chave, l.total.toStringBR(2)};
    }
    preencher(m_logica.titulos(), linhas, {0, 6}, int(m_logica.atual), {7, 9, 9, 6, 26, 34, 8});
    rodape()->setText(QStringLiteral("TOTAL DE COMPRAS | ") + m_logica.totalCompras().toStringBR(2));
    // Tells which date the period applies to: issue when the list is set to that column, entry in
    // any other case.
    setDicaPeriodo(m_logica.filtro.idx == CcEmissao ? QStringLiteral("(data de emissão)") : QStringLiteral("(data de entrada)"));
}

// fecharMes() has to run first, since it is given m_arquivo and the widgets are then filled from
// that object. Contacts from an earlier opening are cleared so they do not pile up in the list.
void TfrmCompra::abrirPainel()
{
    m_logica.fecharMes(m_arquivo);
    m_email->clear();
    m_email->addItems(m_arquivo.contadores);
    m_email->setCurrentText(m_arquivo.emailContador);
    m_caminho->setText(m_arquivo.arquivo);
    m_progresso->setValue(0);
    m_painel->show();
    m_gerar->setFocus();
}

// --- variant split of a returned line ------------------------------------------------------------

TFrmGradeDevCO::TFrmGradeDevCO(GradeDevolucaoLogica& logica, QWidget* pai)
    : QDialog(pai)
    , m_logica(logica)
{
    setWindowTitle(QStringLiteral("Devolução de Compra | Grade de Produto"));
    auto* v = new QVBoxLayout(this);
    m_grade = novaTabela(this, {QStringLiteral("Descrição"), QStringLiteral("Qtd.Devolvida")});
    m_grade->setSelectionBehavior(QAbstractItemView::SelectItems);
    // These triggers include a change of the current cell, so stepping onto a quantity opens its
    // editor at once. The description has no editable flag and stays closed.
    m_grade->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_grade->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    v->addWidget(m_grade, 1);
    auto* h = new QHBoxLayout;
    h->addWidget(new QLabel(QStringLiteral("Quantidade Item"), this));
    m_qtd = somenteLeitura(this);
    h->addWidget(m_qtd);
    h->addWidget(new QLabel(QStringLiteral("Quantidade Devolvida"), this));
    m_soma = somenteLeitura(this);
    h->addWidget(m_soma);
    v->addLayout(h);
    v->addWidget(new QLabel(QStringLiteral("Esc | Sair"), this));
    resize(460, 320);
    // The value is applied once the cell editor has closed: the grid is never refilled under it.
    connect(m_grade, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* i) {
        if (m_preenchendo || i->column() != 1)
            return;
        // Row and text are copied now because the item may have changed by the time the queued
        // call runs. Passing this as context drops the call if the dialog is destroyed first.
        const int r = i->row();
        const QString texto = i->text();
        QMetaObject::invokeMethod(
            this,
            [this, r, texto] {
            m_logica.definirQuantidade(r, texto);
            preencher();
            },
            Qt::QueuedConnection);
    });
    m_grade->installEventFilter(this);
    preencher();
    if (m_grade->rowCount() > 0)
        m_grade->setCurrentCell(0, 1);
}

// Redraws rows and both sums from the logic, writing into existing items. The current row is
// remembered beforehand and selected again in the quantity column, still under the flag.
void TFrmGradeDevCO::preencher()
{
    m_preenchendo = true;
    const int atual = m_grade->currentRow();
    m_grade->setRowCount(int(m_logica.linhas().size()));
    for (int r = 0; r < m_logica.linhas().size(); ++r) {
        const LinhaGradeDevolucao& l = m_logica.linhas()[r];
        porNaCelula(m_grade, r, 0, l.descricao, false, false);
        porNaCelula(m_grade, r, 1, l.devolvida.toStringBR(3), true, true);
    }
    if (atual >= 0)
        m_grade->setCurrentCell(atual, 1);
    m_qtd->setText(m_logica.quantidadeItem().toStringBR(3));
    m_soma->setText(m_logica.somaDevolvida().toStringBR(3));
    m_preenchendo = false;
}

// The logic decides whether the split can be left as it is; if fechar() answers false the dialog
// stays open, whichever way the user tried to close it.
void TFrmGradeDevCO::reject()
{
    if (m_logica.fechar())
        QDialog::reject();
}

bool TFrmGradeDevCO::eventFilter(QObject* o, QEvent* e)
{
    if (o == m_grade && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Ctrl+Delete removes an item in the return form, but a variant cannot be removed here, so
        // the key is swallowed.
        if (k->key() == Qt::Key_Delete && (k->modifiers() & Qt::ControlModifier))
            return true;
        // Enter goes down one row in the quantity column and is consumed on the last row too. With
        // an editor open it is left alone, so the editor can commit its text.
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && !editandoCelula(m_grade)) {
            const int r = m_grade->currentRow() + 1;
            if (r < m_grade->rowCount())
                m_grade->setCurrentCell(r, 1);
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

// --- return entry form ---------------------------------------------------------------------------

TfrmCadDevolucaoCompra::TfrmCadDevolucaoCompra(DevolucaoCompraLogica& logica, Dialogos& dialogos, QWidget* pai)
    : QDialog(pai)
    , m_logica(logica)
    , m_dialogos(dialogos)
{
    setWindowTitle(QStringLiteral("Lançamento de Devolução de Compra"));
    auto* v = new QVBoxLayout(this);
    auto* cab = new QGroupBox(this);
    auto* g = new QGridLayout(cab);
    m_compra = new QLineEdit(cab);
    m_compra->setMaxLength(9);
    m_importar = new QPushButton(QStringLiteral("Importar Compra"), cab);
    m_fornecedor = somenteLeitura(cab);
    m_data = campoData(cab);
    m_obs = new QLineEdit(cab);
    m_obs->setMaxLength(100);
    g->addWidget(new QLabel(QStringLiteral("Compra nº"), cab), 0, 0);
    g->addWidget(m_compra, 1, 0);
    g->addWidget(m_importar, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Fornecedor"), cab), 0, 2);
    g->addWidget(m_fornecedor, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Data"), cab), 0, 3);
    g->addWidget(m_data, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Observação"), cab), 2, 0);
    g->addWidget(m_obs, 3, 0, 1, 4);
    g->setColumnStretch(2, 1);
    v->addWidget(cab);
    v->addWidget(new QLabel(QStringLiteral("     Clique nas teclas CTRL + Delete para excluir ITEM"), this));
    m_itens = novaTabela(this, {QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Quantidade"), QStringLiteral("Qtd.Devolvida"), QStringLiteral("Preço"), QStringLiteral("Total")});
    // Cells are selected one by one, because just the returned quantity is typed and Enter moves
    // through that column.
    m_itens->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_itens->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_itens->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    v->addWidget(m_itens, 1);
    m_total = new QLabel(this);
    m_total->setAlignment(Qt::AlignRight);
    QFont f = m_total->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 2);
    m_total->setFont(f);
    v->addWidget(m_total);
    auto* barra = new QHBoxLayout;
    m_gravar = new QPushButton(QStringLiteral("F2 | Gravar"), this);
    m_finalizar = new QPushButton(QStringLiteral("F3 - Finalizar"), this);
    m_sair = new QPushButton(QStringLiteral("F12 | Sair"), this);
    for (QPushButton* b : {m_gravar, m_finalizar, m_sair}) {
        b->setMinimumHeight(36);
        // In a dialog buttons are automatic defaults, and Enter in a field would press one of
        // them. Here Enter has to move to the next field instead, as keyPressEvent() does.
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        barra->addWidget(b);
    }
    m_importar->setAutoDefault(false);
    v->addLayout(barra);
    resize(900, 560);

    connect(m_importar, &QPushButton::clicked, this, [this] {
        m_importar->setEnabled(false);
        // carregar() overwrites the date and the note from the logic, so what was typed there has
        // to be stored before the import.
        lerCabecalho();
        if (m_logica.importar(m_compra->text()))
            carregar();
        m_importar->setEnabled(true);
        // Must follow carregar(), which gives the focus to the purchase number while the return
        // has no code. The cursor ends on the first returned quantity.
        if (m_itens->rowCount() > 0) {
            m_itens->setFocus();
            m_itens->setCurrentCell(0, 3);
        }
    });
    connect(m_gravar, &QPushButton::clicked, this, [this] {
        // There is no matching call to enable it: carregar() sets the button according to
        // editavel(), so it stays off if saving closed the record.
        m_gravar->setEnabled(false);
        lerCabecalho();
        m_logica.gravar();
        carregar();
    });
    connect(m_finalizar, &QPushButton::clicked, this, [this] {
        m_obs->setFocus();
        lerCabecalho();
        m_finalizar->setEnabled(false);
        // Success closes through accept(), which does not pass through reject() and its sair()
        // check. On failure carregar() enables the button again.
        if (m_logica.finalizar()) {
            QDialog::accept();
            return;
        }
        carregar();
    });
    connect(m_sair, &QPushButton::clicked, this, [this] { reject(); });
    connect(m_itens, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* i) {
        if (m_preenchendo || i->column() != 3)
            return;
        // The change is applied after the editor has finished, with copies of row and text,
        // because carregar() rewrites the grid the editor sits on.
        const int r = i->row();
        const QString texto = i->text();
        QMetaObject::invokeMethod(
            this,
            [this, r, texto] {
            m_logica.definirQuantidade(r, texto);
            carregar();
            // Goes on to the next item's quantity and stays on the last one: with 3 rows, row 0
            // leads to 1 and row 2 stays at 2.
            m_itens->setCurrentCell(r + 1 < m_itens->rowCount() ? r + 1 : r, 3);
            },
            Qt::QueuedConnection);
    });
    // The logic calls this when a line has to be split by variant, and gets control back once the
    // dialog is done. The dialog lives on the stack, so mostrarGrade, which replaces exec() when
    // set, must not keep the reference.
    m_logica.abrirGrade = [this](GradeDevolucaoLogica& grade) {
        TFrmGradeDevCO w(grade, this);
        if (mostrarGrade)
            mostrarGrade(w);
        else
            w.exec();
    };
    for (QWidget* w : {static_cast<QWidget*>(m_compra), static_cast<QWidget*>(m_itens), static_cast<QWidget*>(m_data),
                       static_cast<QWidget*>(m_obs)})
        w->installEventFilter(this);
}

// Brings the typed header into the logic and must precede any carregar() that should not lose it.
// A closed return is left alone.
void TfrmCadDevolucaoCompra::lerCabecalho()
{
    if (!m_logica.editavel())
        return;
    // The date is handed over when its text differs from the stored one, so an untouched date is
    // not parsed and set again.
    if (m_data->text() != dataBR(m_logica.cabecalho().data))
        m_logica.definirData(m_data->text());
    m_logica.definirObservacao(m_obs->text());
}

// Redraws the whole form from the logic and sets what can be edited. The constructor does not call
// it, so whoever opens the form must do so before showing it.
void TfrmCadDevolucaoCompra::carregar()
{
    m_preenchendo = true;
    const CabecalhoDevolucao& c = m_logica.cabecalho();
    // Before an import the code is 0, and the number the user is typing is kept.
    if (c.compra > 0)
        m_compra->setText(QString::number(c.compra));
    m_fornecedor->setText(c.razao);
    m_data->setText(dataBR(c.data));
    m_obs->setText(c.observacao);
    const bool ed = m_logica.editavel();
    const int atual = m_itens->currentRow();
    m_itens->setRowCount(int(m_logica.itens().size()));
    for (int r = 0; r < m_logica.itens().size(); ++r) {
        const ItemDevolucao& i = m_logica.itens()[r];
        porNaCelula(m_itens, r, 0, QString::number(i.produto), true, false);
        porNaCelula(m_itens, r, 1, i.descricao, false, false);
        porNaCelula(m_itens, r, 2, i.comprada.toStringBR(3), true, false);
        // The returned quantity is the one column that can be typed, and just while the return is
        // editable.
        porNaCelula(m_itens, r, 3, i.devolvida.toStringBR(3), true, ed);
        porNaCelula(m_itens, r, 4, i.preco.toStringBR(2), true, false);
        porNaCelula(m_itens, r, 5, i.total.toStringBR(2), true, false);
    }
    // Deleting an item may leave fewer rows than before, so the old position is checked before it
    // is restored.
    if (atual >= 0 && atual < m_itens->rowCount())
        m_itens->setCurrentCell(atual, 3);
    m_total->setText(QStringLiteral("TOTAL  | ") + c.total.toStringBR(2));
    for (QWidget* w : {static_cast<QWidget*>(m_compra), static_cast<QWidget*>(m_importar), static_cast<QWidget*>(m_data),
                       static_cast<QWidget*>(m_obs), static_cast<QWidget*>(m_gravar), static_cast<QWidget*>(m_finalizar)})
        w->setEnabled(ed);
    m_itens->setEditTriggers(ed ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
    m_preenchendo = false;
    // A closed return leaves the exit button as the useful place for the focus. A return with no
    // code yet starts at the purchase number.
    if (!ed)
        m_sair->setFocus();
    else if (c.codigo == 0)
        m_compra->setFocus();
}

// The keys go through click(), so they run the same handlers as the mouse, and the enabled test
// keeps a closed return from being saved or finished from the keyboard.
void TfrmCadDevolucaoCompra::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F2:
        if (m_gravar->isEnabled())
            m_gravar->click();
        return;
    case Qt::Key_F3:
        if (m_finalizar->isEnabled())
            m_finalizar->click();
        return;
    case Qt::Key_F12:
        reject();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        focusNextChild();
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}

bool TfrmCadDevolucaoCompra::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() != QEvent::KeyPress)
        return QDialog::eventFilter(o, e);
    auto* k = static_cast<QKeyEvent*>(e);
    // Caught before the focused widget sees them: inside the grid F2 would otherwise open a cell's
    // editor.
    if (k->key() == Qt::Key_F2 || k->key() == Qt::Key_F3 || k->key() == Qt::Key_F12) {
        keyPressEvent(k);
        return true;
    }
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    if (o == m_compra && enter) {
        m_importar->click();
        return true;
    }
    if (o == m_itens) {
        if (k->key() == Qt::Key_Delete && (k->modifiers() & Qt::ControlModifier)) {
            // The grid is redrawn when the logic reports the item as removed; a refusal leaves it
            // as it is.
            if (m_logica.excluirItem(m_itens->currentRow()))
                carregar();
            return true;
        }
        if (enter && !editandoCelula(m_itens)) {
            const int r = m_itens->currentRow() + 1;
            if (r < m_itens->rowCount())
                m_itens->setCurrentCell(r, 3);
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void TfrmCadDevolucaoCompra::reject()
{
    // A return that cannot be edited closes at once, since || skips sair(). For an editable one
    // sair() is asked, and a false answer keeps the form open.
    if (!m_logica.editavel() || m_logica.sair())
        QDialog::reject();
}

// --- return list ---------------------------------------------------------------------------------

TfrmDevolucaoCompra::TfrmDevolucaoCompra(TDados& dados, Dialogos& dialogos, QWidget* pai)
    : QuadroLista(dialogos, pai)
    , m_logica(dados, dialogos)
{
    setObjectName(QStringLiteral("TfrmDevolucaoCompra"));
    setWindowTitle(QStringLiteral("Devolução de Compra"));
    setAbas({QStringLiteral("Todas"), QStringLiteral("Aberta"), QStringLiteral("Fechada")});
    pesquisa()->setMaxLength(35);
    QPushButton* novo = botao(Qt::Key_F2, QStringLiteral("Novo"), [this] { m_logica.novoDevolucao(); });
    QPushButton* alterar = botao(Qt::Key_F3, QStringLiteral("Alterar"), [this] { m_logica.alterarDevolucao(); });
    botao(Qt::Key_F4, QStringLiteral("Visualizar"), [this] { m_logica.visualizarDevolucao(); });
    botao(Qt::Key_F5, QStringLiteral("Atualizar"), [this] { m_logica.AbrirConsulta(); });
    botao(Qt::Key_F7, QStringLiteral("Imprimir"), [this] { m_logica.imprimir(); });
    // Nothing after abrir() redraws the grid on this screen; this hook does, so it has to be in
    // place before the list is opened.
    m_logica.aoAbrir = [this] { atualizarTela(); };
    // Shows the form for a logic object owned by the caller. Loading comes first so the form
    // appears filled, and mostrarForm, when set, takes the place of the modal loop; the form is
    // destroyed on return.
    m_logica.abrirForm = [this](DevolucaoCompraLogica& f) {
        TfrmCadDevolucaoCompra w(f, m_dialogos, this);
        w.carregar();
        if (mostrarForm)
            mostrarForm(w);
        else
            w.exec();
    };
    m_logica.mostrarRelatorio = [this](const estoque::PedidoRelatorio& p) { estoque::mostrarRelatorio(this, p); };
    aoFiltrarPeriodo = [this] { m_logica.filtrarPeriodo(inicio()->text(), fim()->text()); };
    aoDigitar = [this](const QString& t) { m_logica.setTexto(t); };
    aceita = [this](QChar c) { return m_logica.aceitaCaractere(c); };
    aoMudarAba = [this](int a) { m_logica.setAba(a); };
    aoClicarTitulo = [this](int c) {
        m_logica.cliqueTitulo(c);
        pesquisa()->clear();
        pesquisa()->setFocus();
    };
    aoMudarLinha = [this](int r) { m_logica.setLinhaAtual(r); };
    aoMover = [this](int passo) {
        m_logica.mover(passo);
        atualizarTela();
    };
    // Goes through the F3 button, so the hidden button of a user without the right blocks this way
    // in as well.
    aoDuploClique = [this] {
        if (QPushButton* b = botaoDaTecla(Qt::Key_F3); b && b->isVisible())
            b->click();
    };
    estoque::executarAcao(m_dialogos, [this] { m_logica.abrir(); });
    setPeriodo(m_logica.dataInicio(), m_logica.dataFim());
    novo->setVisible(m_logica.direitos().incluir);
    alterar->setVisible(m_logica.direitos().editar);
    pesquisa()->setFocus();
}

// Reads the cells by position as QVariant: column 2 is formatted as a date and 4 as money, the
// rest as plain text. The logic's column order has to match this and the titles.
void TfrmDevolucaoCompra::atualizarTela()
{
    QList<QStringList> linhas;
    for (qsizetype i = 0; i < m_logica.linhas(); ++i)
        linhas << QStringList {m_logica.valor(i, 0).toString(), m_logica.valor(i, 1).toString(), dataBR(m_logica.valor(i, 2).toDate()),
                               m_logica.valor(i, 3).toString(), dinheiroTexto(m_logica.valor(i, 4))};
    preencher(m_logica.titulos(), linhas, {0, 1, 4}, int(m_logica.linhaAtual()), {9, 10, 10, 59, 11});
    rodape()->setText(QStringLiteral("TOTAL DE DEVOLUÇÕES | ") + m_logica.totalDevolucoes().toStringBR(2));
}

// --- order record form ---------------------------------------------------------------------------

TFPedidoCompraFicha::TFPedidoCompraFicha(PedidoCompraFichaLogica& logica, Dialogos& dialogos, QWidget* pai)
    : QDialog(pai)
    , m_logica(logica)
    , m_dialogos(dialogos)
{
    setWindowTitle(QStringLiteral("Pedido de Compras"));
    auto* v = new QVBoxLayout(this);
    auto* cab = new QGroupBox(this);
    auto* g = new QGridLayout(cab);
    // Places a label in row lin and its field in the row below, and registers the field under its
    // name. carregar(), lerCabecalho() and the handlers look fields up by that name, so the
    // strings must agree. A name that starts with DATA, or the expected delivery, gets the date
    // mask.
    const auto campo = [&](const QString& nome, const QString& rotulo, int lin, int col, int span, bool leitura) {
        QLineEdit* e = leitura ? somenteLeitura(cab) : new QLineEdit(cab);
        if (nome.startsWith(QLatin1String("DATA")) || nome == QLatin1String("PREVISAO_ENTREGA"))
            e->setInputMask(QStringLiteral("99/99/9999;_"));
        m_campos.insert(nome, e);
        g->addWidget(new QLabel(rotulo, cab), lin, col, 1, span);
        g->addWidget(e, lin + 1, col, 1, span);
        e->installEventFilter(this);
        return e;
    };
    campo(QStringLiteral("CODIGO"), QStringLiteral("Número"), 0, 0, 1, true);
    campo(QStringLiteral("DATA"), QStringLiteral("Data do Pedido"), 0, 1, 1, false);
    campo(QStringLiteral("PREVISAO_ENTREGA"), QStringLiteral("Previsão Entrega"), 0, 2, 1, false);
    campo(QStringLiteral("NOME"), QStringLiteral("Razão Social ou CNPJ"), 0, 3, 3, false);
    campo(QStringLiteral("UF"), QStringLiteral("UF"), 0, 6, 1, true)->setFixedWidth(44);
    campo(QStringLiteral("CNPJ"), QStringLiteral("CNPJ"), 0, 7, 1, true)->setMinimumWidth(160);
    campo(QStringLiteral("VEDENDOR_NOME"), QStringLiteral("Nome do Vendedor"), 3, 0, 3, false);
    campo(QStringLiteral("VEDENDOR_FONE"), QStringLiteral("Fone"), 3, 3, 1, false);
    campo(QStringLiteral("VEDENDOR_EMAIL"), QStringLiteral("Email"), 3, 4, 4, false);
    // List of matching suppliers, shown while the name is being typed. It takes grid row 2, which
    // the fields leave free: the first line of them uses rows 0 and 1, the second 3 and 4.
    m_forn = novaTabela(cab, {QStringLiteral("Código"), QStringLiteral("Razão Social"), QStringLiteral("UF"), QStringLiteral("CNPJ")});
    m_forn->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_forn->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_forn->setFixedHeight(120);
    m_forn->hide();
    g->addWidget(m_forn, 2, 3, 1, 5);
    g->setColumnStretch(4, 1);
    v->addWidget(cab);
    auto* paginas = new QTabWidget(this);
    auto* pItens = new QWidget(paginas);
    auto* vi = new QVBoxLayout(pItens);
    vi->addWidget(new QLabel(QStringLiteral("     Clique na tecla [CTRL + DELETE] para excluir ITEM"), pItens));
    m_itens = novaTabela(pItens, {QStringLiteral("Cód."), QStringLiteral("Pesquisar por Código ou Descrição"), QStringLiteral("Quantidade"), QStringLiteral("Und. Compra"), QStringLiteral("Preço"), QStringLiteral("Total")});
    m_itens->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_itens->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_itens->installEventFilter(this);
    vi->addWidget(m_itens);
    paginas->addTab(pItens, QStringLiteral("Itens Compra"));
    m_obs = new QPlainTextEdit(paginas);
    paginas->addTab(m_obs, QStringLiteral("Oberservações"));
    v->addWidget(paginas, 1);
    auto* tot = new QGroupBox(this);
    auto* gt = new QGridLayout(tot);
    const auto total = [&](const QString& nome, const QString& rotulo, int col, bool leitura) {
        QLineEdit* e = leitura ? somenteLeitura(tot) : new QLineEdit(tot);
        e->setAlignment(Qt::AlignRight);
        m_campos.insert(nome, e);
        gt->addWidget(new QLabel(rotulo, tot), 0, col);
        gt->addWidget(e, 1, col);
        e->installEventFilter(this);
    };
    total(QStringLiteral("SUBTOTAL"), QStringLiteral("Subtotal"), 0, true);
    total(QStringLiteral("FRETE"), QStringLiteral("Frete"), 1, false);
    total(QStringLiteral("DESCONTO"), QStringLiteral("Desconto"), 2, false);
    total(QStringLiteral("TOTAL"), QStringLiteral("Total"), 3, true);
    auto* cond = new QLineEdit(tot);
    cond->setMaxLength(150);
    m_campos.insert(QStringLiteral("CONDICOES_PAGAMENTO"), cond);
    cond->installEventFilter(this);
    gt->addWidget(new QLabel(QStringLiteral("Condições de Pagamento"), tot), 0, 4);
    gt->addWidget(cond, 1, 4);
    gt->setColumnStretch(4, 1);
    v->addWidget(tot);
    auto* barra = new QHBoxLayout;
    m_gravar = new QPushButton(QStringLiteral("F2  | Gravar"), this);
    m_finalizar = new QPushButton(QStringLiteral("F3 - Finalizar"), this);
    m_sair = new QPushButton(QStringLiteral("Esc | Sair"), this);
    m_produtos = new QPushButton(QStringLiteral("F3 | Produtos"), this);
    m_pessoas = new QPushButton(QStringLiteral("F4 | Pessoas"), this);
    for (QPushButton* b : {m_produtos, m_pessoas, m_gravar, m_finalizar, m_sair}) {
        b->setMinimumHeight(36);
        // Keeps Enter from pressing a button, since the form uses it to go to the next field.
        b->setAutoDefault(false);
        barra->addWidget(b);
    }
    v->addLayout(barra);
    resize(980, 640);

    // The header is stored before saving, because the logic does not see the fields. A successful
    // save closes through accept() and so does not call sair().
    connect(m_gravar, &QPushButton::clicked, this, [this] {
        lerCabecalho();
        if (m_logica.gravar())
            QDialog::accept();
    });
    connect(m_finalizar, &QPushButton::clicked, this, [this] {
        lerCabecalho();
        if (m_logica.finalizar())
            QDialog::accept();
    });
    connect(m_sair, &QPushButton::clicked, this, [this] { reject(); });
    connect(m_produtos, &QPushButton::clicked, this, &TFPedidoCompraFicha::novoProduto);
    connect(m_pessoas, &QPushButton::clicked, this, &TFPedidoCompraFicha::novaPessoa);
    // A double click shows the line's product; the cells are edited by typing.
    m_itens->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    m_itens->setToolTip(QStringLiteral("Dê um duplo clique para alterar os dados do produto"));
    connect(m_itens, &QTableWidget::cellDoubleClicked, this, [this](int r, int) { alterarProduto(r); });
    // Opens the product form: 0 or less means a new product, a positive code an existing one. The
    // editor is shown when alterar() ran through executarAcao() successfully, so a product that
    // could not be loaded opens nothing.
    abrirProduto = [this](int produto) {
        if (produto <= 0) {
            abrirNovoProduto(m_logica.dados(), m_dialogos, this);
            return;
        }
        estoque::TFrmCadProduto editor(m_logica.dados(), m_dialogos, this);
        if (estoque::executarAcao(m_dialogos, [&] { editor.logica().alterar(produto); }))
            editor.exec();
    };
    abrirPessoa = [this] { abrirNovoFornecedor(m_logica.dados(), m_dialogos, this); };
    // Each keystroke turns the name into capitals, searches and refills the supplier list.
    // setText() does not emit textEdited, so the handler does not call itself; the cursor is put
    // back because setText() moves it to the end.
    connect(m_campos.value(QStringLiteral("NOME")), &QLineEdit::textEdited, this, [this](const QString& t) {
        QLineEdit* n = m_campos.value(QStringLiteral("NOME"));
        const int c = n->cursorPosition();
        n->setText(t.toUpper());
        n->setCursorPosition(c);
        const bool mostra = m_logica.pesquisarFornecedor(t);
        m_forn->setRowCount(int(m_logica.fornecedores().size()));
        for (int r = 0; r < m_logica.fornecedores().size(); ++r) {
            const FornecedorPedido& f = m_logica.fornecedores()[r];
            m_forn->setItem(r, 0, celula(QString::number(f.codigo), true, false, r));
            m_forn->setItem(r, 1, celula(f.razao, false, false, r));
            m_forn->setItem(r, 2, celula(f.uf, false, false, r));
            m_forn->setItem(r, 3, celula(f.cnpj, false, false, r));
        }
        // The first match is selected in advance, so Enter or leaving the field takes it without
        // using the arrows.
        if (m_forn->rowCount() > 0)
            m_forn->setCurrentCell(0, 1);
        m_forn->setVisible(mostra && m_forn->rowCount() > 0);
    });
    connect(m_forn, &QTableWidget::cellDoubleClicked, this, [this] { escolherFornecedor(); });
    // The stored freight is written back after each edit, so the field shows the logic's formatted
    // value and the total follows. The discount below works in the same way.
    connect(m_campos.value(QStringLiteral("FRETE")), &QLineEdit::editingFinished, this, [this] {
        if (!m_preenchendo && m_logica.editavel())
            m_logica.definirFrete(m_campos.value(QStringLiteral("FRETE"))->text());
        carregar();
    });
    connect(m_campos.value(QStringLiteral("DESCONTO")), &QLineEdit::editingFinished, this, [this] {
        if (!m_preenchendo && m_logica.editavel())
            m_logica.definirDesconto(m_campos.value(QStringLiteral("DESCONTO"))->text());
        carregar();
    });
    connect(m_itens, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* i) {
        if (m_preenchendo)
            return;
        // Position and text are copied and applied later through the event queue, once the editor
        // has closed, because carregar() rewrites the cells and may add a row.
        const int r = i->row(), c = i->column();
        const QString texto = i->text();
        QMetaObject::invokeMethod(
            this,
            [this, r, c, texto] {
            gravarCelula(r, c, texto);
            carregar();
            // Typing follows the order product, quantity, price: columns 0 and 1 lead to 2, and 2
            // leads to 4, skipping the unit. After the price the cursor goes to column 0 of the
            // next row; std::min keeps it inside the grid.
            const int proxima = c == 0 || c == 1 ? 2 : c == 2 ? 4
                                                              : -1;
            if (proxima > 0)
                m_itens->setCurrentCell(r, proxima);
            else
                m_itens->setCurrentCell(std::min(r + 1, m_itens->rowCount() - 1), 0);
            },
            Qt::QueuedConnection);
    });
}

// Called by the button and by F3, so it checks the button's state itself. m_cadastroAberto blocks
// a second registration form while one is open; carregar() runs after each change of the flag
// because it turns the two buttons off and on.
void TFPedidoCompraFicha::novoProduto()
{
    if (!m_produtos->isVisible() || !m_produtos->isEnabled() || m_cadastroAberto)
        return;
    m_cadastroAberto = true;
    carregar();
    abrirProduto(0);
    m_cadastroAberto = false;
    carregar();
}

// Follows the same steps as novoProduto(), with one more at the end.
void TFPedidoCompraFicha::novaPessoa()
{
    if (!m_pessoas->isVisible() || !m_pessoas->isEnabled() || m_cadastroAberto)
        return;
    m_cadastroAberto = true;
    carregar();
    abrirPessoa();
    m_cadastroAberto = false;
    // The supplier just registered is not yet in the logic's list, so the list is reloaded before
    // the form is redrawn.
    estoque::executarAcao(m_dialogos, [this] { m_logica.recarregarFornecedores(); });
    carregar();
}

void TFPedidoCompraFicha::alterarProduto(int linha)
{
    if (m_cadastroAberto)
        return;
    const int produto = m_logica.produtoParaAlterar(linha);
    // Has to stop here, because abrirProduto() takes 0 as a request for a new product. The blank
    // entry row is a case where there may be no product to open.
    if (produto <= 0)
        return;
    m_cadastroAberto = true;
    carregar();
    abrirProduto(produto);
    m_cadastroAberto = false;
    carregar();
}

// Takes the selected supplier if the list is open. Double click, Enter and leaving the name field
// all lead here; hiding the list ends the choice, so the focus change that follows Enter does not
// choose again.
void TFPedidoCompraFicha::escolherFornecedor()
{
    if (m_forn->isVisible() && m_forn->currentRow() >= 0)
        m_logica.escolherFornecedor(m_forn->currentRow());
    m_forn->hide();
    carregar();
}

// Turns one typed cell into a change of the order's line: it opens the line, sets the value and
// saves it when it has a description. The result is false if the order is closed or the logic
// refused something; the caller redraws from the logic in either case.
bool TFPedidoCompraFicha::gravarCelula(int linha, int coluna, const QString& texto)
{
    if (!m_logica.editavel())
        return false;
    // The caller runs carregar() next, which would replace header fields typed but not yet stored.
    lerCabecalho();
    // The grid has one blank row after the lines. With 2 lines, rows 0 and 1 exist and typing in
    // row 2 starts a new one.
    const bool nova = linha >= m_logica.linhas().size();
    // A line already in edit is carried on, so the values from its earlier cells are kept instead
    // of being started afresh.
    if (m_logica.linhaEditada() != linha) {
        if (!(nova ? m_logica.novaLinha() : m_logica.editarLinha(linha)))
            return false;
    }
    const QString t = texto.trimmed();
    bool ok = true;
    switch (coluna) {
    case 0:
        // toInt() gives 0 for a text that is not a number, and the logic decides what to do with
        // it.
        ok = m_logica.definirProduto(t.toInt());
        break;
    case 1: {
        // The description column takes a code or a name: "15" selects product 15, while "cab" goes
        // to the search by name.
        bool numero = false;
        const int codigo = t.toInt(&numero);
        if (numero) {
            ok = m_logica.definirProduto(codigo);
        } else {
            // The first product whose name holds the letters typed.
            ok = false;
            // The empty text needs its own test because every string contains it, and clearing the
            // cell would pick the first product. The order of produtos() decides between several
            // matches.
            for (const ProdutoPedido& p : m_logica.produtos())
                if (!t.isEmpty() && p.descricao.contains(t, Qt::CaseInsensitive)) {
                    ok = m_logica.definirProduto(p.codigo);
                    break;
                }
            // With no match the text is kept as a free description, which counts as success, so
            // the line is not dropped.
            if (!ok)
                m_logica.definirDescricao(t);
            ok = true;
        }
        break;
    }
    case 2:
        ok = m_logica.definirQuantidade(t);
        break;
    case 4:
        ok = m_logica.definirPreco(t);
        break;
    default:
        break;
    }
    // A refused value removes a line that was just being created; an existing line stays in the
    // logic.
    if (!ok) {
        if (nova)
            m_logica.cancelarLinha();
        return false;
    }
    // A line without a description is not saved yet. It stays in edit, so the quantity or price
    // may be typed before the product.
    if (m_logica.edicao() && !m_logica.edicao()->descricao.trimmed().isEmpty())
        return m_logica.gravarLinha();
    return true;
}

// Stores the header fields that have no handler of their own. The supplier, freight and discount
// are missing here because their handlers store them as they are entered. While carregar() is
// filling the form the call does nothing.
void TFPedidoCompraFicha::lerCabecalho()
{
    if (!m_logica.editavel() || m_preenchendo)
        return;
    const PedidoCompra& p = m_logica.pedido();
    const QString pedido = m_campos.value(QStringLiteral("DATA"))->text();
    // Each date is passed on when its text differs from the stored one, so an untouched date is
    // not set again.
    if (pedido != dataBR(p.data))
        m_logica.definirData(pedido);
    const QString prev = m_campos.value(QStringLiteral("PREVISAO_ENTREGA"))->text();
    if (prev != dataBR(p.previsao))
        m_logica.definirPrevisao(prev);
    m_logica.definirVendedor(m_campos.value(QStringLiteral("VEDENDOR_NOME"))->text(), m_campos.value(QStringLiteral("VEDENDOR_FONE"))->text(),
                             m_campos.value(QStringLiteral("VEDENDOR_EMAIL"))->text());
    m_logica.definirCondicoes(m_campos.value(QStringLiteral("CONDICOES_PAGAMENTO"))->text());
    m_logica.definirObservacoes(m_obs->toPlainText());
}

// Redraws the form from the logic and sets what can be edited. As in the return form, the
// constructor does not call it, so the opener must do so before showing the dialog.
void TFPedidoCompraFicha::carregar()
{
    m_preenchendo = true;
    const PedidoCompra& p = m_logica.pedido();
    m_campos.value(QStringLiteral("CODIGO"))->setText(QString::number(p.codigo));
    m_campos.value(QStringLiteral("DATA"))->setText(dataBR(p.data));
    m_campos.value(QStringLiteral("PREVISAO_ENTREGA"))->setText(dataBR(p.previsao));
    // The name is being typed while its field has the focus, and writing the stored one would
    // erase the search text.
    if (!m_campos.value(QStringLiteral("NOME"))->hasFocus())
        m_campos.value(QStringLiteral("NOME"))->setText(p.nome);
    m_campos.value(QStringLiteral("UF"))->setText(m_logica.uf());
    m_campos.value(QStringLiteral("CNPJ"))->setText(m_logica.cnpj());
    m_campos.value(QStringLiteral("VEDENDOR_NOME"))->setText(p.vendedorNome);
    m_campos.value(QStringLiteral("VEDENDOR_FONE"))->setText(p.vendedorFone);
    m_campos.value(QStringLiteral("VEDENDOR_EMAIL"))->setText(p.vendedorEmail);
    m_campos.value(QStringLiteral("SUBTOTAL"))->setText(p.subtotal.toStringBR(2));
    m_campos.value(QStringLiteral("FRETE"))->setText(p.frete.toStringBR(2));
    m_campos.value(QStringLiteral("DESCONTO"))->setText(p.desconto.toStringBR(2));
    m_campos.value(QStringLiteral("TOTAL"))->setText(p.total.toStringBR(2));
    m_campos.value(QStringLiteral("CONDICOES_PAGAMENTO"))->setText(p.condicoes);
    // setPlainText() resets the cursor and the undo history, so equal text is left alone.
    if (m_obs->toPlainText() != p.observacoes)
        m_obs->setPlainText(p.observacoes);
    const bool ed = m_logica.editavel();
    const auto& ls = m_logica.linhas();
    // An editable order gets one more row for the next item: 2 lines give 3 rows, a closed order
    // shows just its 2.
    m_itens->setRowCount(int(ls.size()) + (ed ? 1 : 0));
    for (int r = 0; r < m_itens->rowCount(); ++r) {
        const LinhaPedido l = r < ls.size() ? ls[r] : LinhaPedido {};
        // The blank row would otherwise show zeros from the default LinhaPedido in its number
        // columns.
        const bool vazia = r >= ls.size();
        porNaCelula(m_itens, r, 0, vazia ? QString() : QString::number(l.produto), true, ed);
        porNaCelula(m_itens, r, 1, l.descricao, false, ed);
        porNaCelula(m_itens, r, 2, vazia ? QString() : l.quantidade.toStringBR(3), true, ed);
        // Unit and total stay closed even in an editable order; both are shown as the logic holds
        // them.
        porNaCelula(m_itens, r, 3, l.unidade, false, false);
        porNaCelula(m_itens, r, 4, vazia ? QString() : l.preco.toStringBR(2), true, ed);
        porNaCelula(m_itens, r, 5, vazia ? QString() : l.total.toStringBR(2), true, false);
    }
    // Read-only instead of disabled, so the text of a closed order can still be selected and
    // copied.
    for (const char* n : {"DATA", "PREVISAO_ENTREGA", "NOME", "VEDENDOR_NOME", "VEDENDOR_FONE", "VEDENDOR_EMAIL", "FRETE", "DESCONTO",
                          "CONDICOES_PAGAMENTO"})
        m_campos.value(QString::fromLatin1(n))->setReadOnly(!ed);
    m_obs->setReadOnly(!ed);
    m_gravar->setEnabled(ed);
    // Has its own condition and does not follow ed, unlike saving.
    m_finalizar->setEnabled(m_logica.podeFinalizar());
    m_produtos->setVisible(m_logica.mostraProdutos());
    m_pessoas->setVisible(m_logica.mostraPessoas());
    m_produtos->setEnabled(ed && !m_cadastroAberto);
    m_pessoas->setEnabled(ed && !m_cadastroAberto);
    m_preenchendo = false;
}

// Enter acts as Tab. Esc is not listed and reaches QDialog, which calls reject().
void TFPedidoCompraFicha::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F2:
        if (m_gravar->isEnabled())
            m_gravar->click();
        return;
    case Qt::Key_F3:
        novoProduto();
        return;
    case Qt::Key_F4: // the key its caption shows
    case Qt::Key_F5:
        novaPessoa();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        focusNextChild();
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}

bool TFPedidoCompraFicha::eventFilter(QObject* o, QEvent* e)
{
    // Leaving the name with the list open takes the selected supplier. The event is passed on so
    // the field can finish its own handling of the lost focus.
    if (e->type() == QEvent::FocusOut && o == m_campos.value(QStringLiteral("NOME")) && m_forn->isVisible()) {
        escolherFornecedor();
        return false;
    }
    if (e->type() != QEvent::KeyPress)
        return QDialog::eventFilter(o, e);
    auto* k = static_cast<QKeyEvent*>(e);
    // Taken before the grid sees them, as F2 is also the key that opens a cell.
    if (k->key() >= Qt::Key_F2 && k->key() <= Qt::Key_F5) {
        keyPressEvent(k);
        return true;
    }
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    if (o == m_campos.value(QStringLiteral("NOME")) && m_forn->isVisible()) {
        // The arrows move through the suppliers while the focus stays in the name, and they stop
        // at both ends of the list.
        if (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down) {
            const int r = m_forn->currentRow() + (k->key() == Qt::Key_Up ? -1 : 1);
            if (r >= 0 && r < m_forn->rowCount())
                m_forn->setCurrentCell(r, 1);
            return true;
        }
        if (enter) {
            escolherFornecedor();
            focusNextChild();
            return true;
        }
    }
    if (o == m_itens) {
        if (k->key() == Qt::Key_Delete && m_logica.editavel() && !editandoCelula(m_itens)) {
            // The blank row lies past the last line and has nothing to delete, so it is excluded
            // before the logic is asked.
            if (m_itens->currentRow() < m_logica.linhas().size() && m_logica.excluirLinha(m_itens->currentRow()))
                carregar();
            return true;
        }
        if (k->key() == Qt::Key_Escape && editandoCelula(m_itens))
            return false;
        // Left to the grid, which needs the remaining keys to move, to start editing and to commit
        // or cancel an editor.
        return false;
    }
    if (enter && qobject_cast<QLineEdit*>(o)) {
        focusNextChild();
        return true;
    }
    return QDialog::eventFilter(o, e);
}

// Tells the logic first and then closes in every case, unlike the return form, where the logic can
// refuse.
void TFPedidoCompraFicha::reject()
{
    m_logica.sair();
    QDialog::reject();
}

// --- order list ----------------------------------------------------------------------------------

TFPedidoCompra::TFPedidoCompra(TDados& dados, Dialogos& dialogos, QWidget* pai)
    : QuadroLista(dialogos, pai)
    , m_logica(dados, dialogos)
{
    setObjectName(QStringLiteral("TFPedidoCompra"));
    setWindowTitle(QStringLiteral("Pedido de Compra"));
    setAbas({QStringLiteral("Todos"), QStringLiteral("Aberto"), QStringLiteral("Fechado"), QStringLiteral("Cencelado")});
    pesquisa()->setMaxLength(35);
    QPushButton* novo = botao(Qt::Key_F2, QStringLiteral("Novo"), [this] { m_logica.novoPedido(); });
    QPushButton* alterar = botao(Qt::Key_F3, QStringLiteral("Alterar"), [this] {
        m_logica.alterarPedido();
        fim()->setFocus();
    });
    QPushButton* cancelar = botao(Qt::Key_F4, QStringLiteral("Cancelar"), [this] { m_logica.cancelarPedido(); });
    botao(Qt::Key_F5, QStringLiteral("Atualizar"), [this] {
        // The new query may put the order in another row, so its code is remembered, looked up
        // afterwards and the grid drawn with that row selected.
        const int c = m_logica.codigoAtual();
        m_logica.AbrirConsulta();
        m_logica.localizar(c);
        atualizarTela();
    });
    botao(Qt::Key_F6, QStringLiteral("Imprimir"), [this] {
        m_logica.imprimir();
        pesquisa()->setFocus();
    });
    botao(Qt::Key_F7, QStringLiteral("Visualizar"), [this] {
        m_logica.visualizarPedido();
        inicio()->setFocus();
    });
    botao(Qt::Key_F8, QStringLiteral("Enviar Email"), [this] { m_logica.enviarEmail(); });
    botao(Qt::Key_F9, QStringLiteral("Gerar PDF"), [this] {
        // The message appears after a successful export and shows the path the logic has just
        // stored.
        if (m_logica.gerarPdf())
            m_dialogos.mensagem(QStringLiteral("PDF gerado em ") + m_logica.ultimoPdf);
    });
    m_logica.aoAbrir = [this] { atualizarTela(); };
    // Opens the order form for a logic object owned by the caller, loaded before it is shown.
    // mostrarFicha replaces the modal loop when set; the form is destroyed on return, so its
    // reference must not be kept.
    m_logica.abrirFicha = [this](PedidoCompraFichaLogica& f) {
        TFPedidoCompraFicha w(f, m_dialogos, this);
        w.carregar();
        if (mostrarFicha)
            mostrarFicha(w);
        else
            w.exec();
    };
    // dados is captured by reference and used long after the constructor has ended, so the object
    // behind it has to outlive this screen.
    m_logica.supervisor = [this, &dados] {
        mostrarSupervisor(dados, m_dialogos, this);
        return dados.vAutorizar;
    };
    m_logica.mostrarRelatorio = [this](const estoque::PedidoRelatorio& p) { estoque::mostrarRelatorio(this, p); };
    m_logica.abrirEmail = [this, &dados](const std::function<void(EmailLogica&)>& preparar) {
        abrirDialogoEmail(dados, m_dialogos, this, preparar);
    };
    aoFiltrarPeriodo = [this] { m_logica.filtrarPeriodo(inicio()->text(), fim()->text()); };
    aoDigitar = [this](const QString& t) { m_logica.setTexto(t); };
    aceita = [this](QChar c) { return m_logica.aceitaCaractere(c); };
    aoMudarAba = [this](int a) { m_logica.setAba(a); };
    aoClicarTitulo = [this](int c) {
        m_logica.ordenar(c);
        pesquisa()->clear();
        // Columns 1 and 2 are the dates in atualizarTela(), so sorting by them leads to the period
        // fields.
        if (c == 1 || c == 2)
            inicio()->setFocus();
        else
            pesquisa()->setFocus();
    };
    aoMudarLinha = [this](int r) { m_logica.setLinhaAtual(r); };
    aoMover = [this](int passo) {
        m_logica.mover(passo);
        atualizarTela();
    };
    aoDuploClique = [this] {
        if (QPushButton* b = botaoDaTecla(Qt::Key_F3); b && b->isVisible())
            b->click();
    };
    // Runs after the hooks are bound, since aoAbrir is what draws the list. The period and the
    // rights are read from the logic once it is open.
    estoque::executarAcao(m_dialogos, [this] { m_logica.abrir(); });
    setPeriodo(m_logica.dataInicio(), m_logica.dataFim());
    novo->setVisible(m_logica.direitos().incluir);
    alterar->setVisible(m_logica.direitos().editar);
    // Cancelling depends on the right to edit, the same one that shows the F3 button.
    cancelar->setVisible(m_logica.direitos().editar);
    pesquisa()->setFocus();
}

// Columns 1 and 2 are written as dates and 4 to 7 as money with two decimals. Those positions, the
// right-aligned list and the shares, which add up to 99, must change together with the logic's
// columns.
void TFPedidoCompra::atualizarTela()
{
    QList<QStringList> linhas;
    for (qsizetype i = 0; i < m_logica.linhas(); ++i)
        linhas << QStringList {m_logica.valor(i, 0).toString(), dataBR(m_logica.valor(i, 1).toDate()), dataBR(m_logica.valor(i, 2).toDate()),
                               m_logica.valor(i, 3).toString(), dinheiroTexto(m_logica.valor(i, 4)), dinheiroTexto(m_logica.valor(i, 5)),
                               dinheiroTexto(m_logica.valor(i, 6)), dinheiroTexto(m_logica.valor(i, 7))};
    preencher(m_logica.titulos(), linhas, {0, 4, 5, 6, 7}, int(m_logica.linhaAtual()), {8, 10, 10, 36, 9, 8, 9, 9});
    rodape()->setText(QStringLiteral("TOTAL  | ") + m_logica.totalPedidos().toStringBR(2));
}

// Gives each list a factory under its menu entry, so a screen is created when it is asked for and
// not here. The second string equals the object name the screen sets for itself, and the new
// widget belongs to the parent it receives.
void registrarTelasCompras()
{
    registrarTela(QStringLiteral("MnCompra"), QStringLiteral("TfrmCompra"),
                  [](TDados& d, Dialogos& g, QWidget* pai) -> QWidget* { return new TfrmCompra(d, g, pai); });
    registrarTela(QStringLiteral("DevoluodeCompra1"), QStringLiteral("TfrmDevolucaoCompra"),
                  [](TDados& d, Dialogos& g, QWidget* pai) -> QWidget* { return new TfrmDevolucaoCompra(d, g, pai); });
    registrarTela(QStringLiteral("MnPedidoCompra"), QStringLiteral("TFPedidoCompra"),
                  [](TDados& d, Dialogos& g, QWidget* pai) -> QWidget* { return new TFPedidoCompra(d, g, pai); });
}

} // namespace quorel::compras
