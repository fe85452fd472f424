/*
 * Puts widgets around a SatLogica and keeps no document data of its own. A typical handler copies
 * the two dates into m_logica with lerPeriodo(), calls one of its methods and repaints from its
 * lists through mostrar(). The button actions go through acao(), which adds the wait cursor, the
 * error message and the repaint. The constructor fills the hooks and runs FormCreate() for the
 * rights and the period; the list is loaded on the first show, by FormShow(). Function keys click
 * the same buttons as the mouse, so both follow one path.
 */
#include "issuing/sat/sat_tela_widget.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "app/forms/tela_registro.h"
#include "app/shell/supervisor.h"
#include "app/shell/tabhost.h"
#include "issuing/grade_fiscal.h"
#include "issuing/sat/dmsat.h"
#include "report/ui/visualizacao.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quorel::issuing {

namespace {

using grade::celula;
using grade::negrito;
using grade::quantidade;

} // namespace

// The order matters: widgets first, then the connections and hooks that use them, and FormCreate()
// last, because the button visibility and the two dates are read from its result.
TfrmSat::TfrmSat(TDados& dados, Dialogos& dialogos, TDMSat& sat, QWidget* parent)
    : QWidget(parent)
    , m_dados(dados)
    , m_dialogos(dialogos)
    , m_logica(dados, dialogos, sat)
{
    setObjectName(QStringLiteral("frmSat"));
    setWindowTitle(SatLogica::legenda());

    auto* botoes = new QHBoxLayout;
    auto botao = [&](const char* t) {
        auto* b = new QPushButton(QString::fromUtf8(t), this);
        // Without focus on click, the cursor stays in the field the user was typing in.
        b->setFocusPolicy(Qt::NoFocus);
        b->setMinimumSize(96, 44);
        botoes->addWidget(b);
        return b;
    };
    m_cancelar = botao("F2\nCancelar");
    m_todos = botao("F3 Enviar\nTodos");
    m_individual = botao("F4 Enviar\nIndividual");
    m_imprimir = botao("F5\nImprimir");
    m_relatorio = botao("F6\nRelatório");
    m_fecharMes = botao("F10\nFechar Mês");
    botoes->addStretch();

    auto* filtro = new QGroupBox(QStringLiteral("Filtro"), this);
    auto* fl = new QHBoxLayout(filtro);
    auto campoData = [&](QWidget* pai) {
        auto* d = new QDateEdit(pai);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
        d->setMinimumWidth(110);
        return d;
    };
    m_inicio = campoData(filtro);
    m_fim = campoData(filtro);
    m_filtrar = new QPushButton(QStringLiteral("Filtrar Período"), filtro);
    m_filtrar->setAutoDefault(false);
    m_legenda = new QLabel(filtro);
    m_loc = new QLineEdit(filtro);
    m_loc->setMaxLength(35);
    m_loc->setPlaceholderText(QStringLiteral("F9 | Digite aqui sua pesquisa"));
    fl->addWidget(new QLabel(QStringLiteral("Período de"), filtro));
    fl->addWidget(m_inicio);
    fl->addWidget(new QLabel(QStringLiteral("até"), filtro));
    fl->addWidget(m_fim);
    fl->addWidget(m_filtrar);
    fl->addSpacing(12);
    auto* loc = new QVBoxLayout;
    loc->addWidget(m_legenda);
    loc->addWidget(m_loc);
    fl->addLayout(loc, 1);

    m_situacoes = new QTabBar(this);
    // The tab index goes to setAba() as it is, so abas() must keep the order of SatLogica::Aba.
    // Adding the first tab makes it current and emits currentChanged; the connection is made
    // further down, so nothing is loaded yet.
    for (const QString& a : SatLogica::abas())
        m_situacoes->addTab(a);
    m_situacoes->setFocusPolicy(Qt::NoFocus);

    m_paginas = new QTabWidget(this);
    auto* docs = new QWidget(m_paginas);
    m_grade = grade::nova(docs, SatLogica::titulosSimples());
    // sectionClicked, which drives the sorting, is emitted for clickable sections.
    m_grade->horizontalHeader()->setSectionsClickable(true);
    auto* rodape = new QHBoxLayout;
    m_total = negrito(QString(), docs);
    m_chave = negrito(QString(), docs);
    rodape->addWidget(m_chave);
    rodape->addStretch();
    rodape->addWidget(m_total);
    auto* vd = new QVBoxLayout(docs);
    vd->setContentsMargins(0, 0, 0, 0);
    vd->addWidget(m_grade, 1);
    vd->addLayout(rodape);
    m_paginas->addTab(docs, QStringLiteral("Documentos"));

    auto* itens = new QWidget(m_paginas);
    m_itens = grade::nova(itens, grade::titulosItens());
    auto* ri = new QHBoxLayout;
    m_totalItens = negrito(QString(), itens);
    m_totalDoc = negrito(QString(), itens);
    ri->addStretch();
    ri->addWidget(m_totalItens);
    ri->addSpacing(24);
    ri->addWidget(m_totalDoc);
    auto* vi = new QVBoxLayout(itens);
    vi->setContentsMargins(0, 0, 0, 0);
    vi->addWidget(m_itens, 1);
    vi->addLayout(ri);
    m_paginas->addTab(itens, QStringLiteral("Itens"));

    // The month's closing panel, hidden until F10.
    m_painel = new QGroupBox(QStringLiteral("Gerar PDF / XML"), this);
    auto* pg = new QGridLayout(m_painel);
    m_contador = new QComboBox(m_painel);
    // Editable, so an address outside the accountants' list can be typed; the send reads the
    // current text, not the chosen entry.
    m_contador->setEditable(true);
    m_contador->setMinimumWidth(280);
    m_arquivo = new QLineEdit(m_painel);
    m_caminho = new QLineEdit(m_painel);
    m_gerar = new QPushButton(QStringLiteral("Gerar"), m_painel);
    m_enviarEmail = new QPushButton(QStringLiteral("Enviar E-mail"), m_painel);
    m_sair = new QPushButton(QStringLiteral("Sair"), m_painel);
    for (QPushButton* b : {m_gerar, m_enviarEmail, m_sair})
        b->setAutoDefault(false);
    m_barra = new QProgressBar(m_painel);
    m_barra->setTextVisible(false);
    m_status = new QLabel(m_painel);
    pg->addWidget(new QLabel(QStringLiteral("E-Mail Contador"), m_painel), 0, 0);
    pg->addWidget(m_contador, 0, 1);
    pg->addWidget(m_gerar, 0, 2);
    pg->addWidget(new QLabel(QStringLiteral("Arquivo"), m_painel), 1, 0);
    pg->addWidget(m_arquivo, 1, 1);
    pg->addWidget(m_enviarEmail, 1, 2);
    pg->addWidget(new QLabel(QStringLiteral("Caminho Relatório"), m_painel), 2, 0);
    pg->addWidget(m_caminho, 2, 1);
    pg->addWidget(m_sair, 2, 2);
    pg->addWidget(m_barra, 3, 0, 1, 3);
    pg->addWidget(m_status, 4, 0, 1, 3);
    pg->setColumnStretch(1, 1);
    m_painel->hide();

    auto* v = new QVBoxLayout(this);
    v->addLayout(botoes);
    v->addWidget(filtro);
    v->addWidget(m_situacoes);
    v->addWidget(m_paginas, 1);
    v->addWidget(m_painel);

    // Editing a date reloads nothing by itself. The new period counts from this button or from the
    // next handler that calls lerPeriodo().
    connect(m_filtrar, &QPushButton::clicked, this, [this] {
        lerPeriodo();
        m_logica.recarregar();
        mostrar();
    });
    // textEdited fires for the user's typing and not for setText(), so the upper-casing does not
    // call itself. setText() sends the cursor to the end, hence the saved position: "b" typed
    // inside "AC" gives "ABC" with the cursor at 2, not at 3.
    connect(m_loc, &QLineEdit::textEdited, this, [this](const QString& t) {
        const int p = m_loc->cursorPosition();
        m_loc->setText(t.toUpper());
        m_loc->setCursorPosition(p);
        lerPeriodo();
        m_logica.setPesquisa(m_loc->text());
        mostrar();
    });
    connect(m_situacoes, &QTabBar::currentChanged, this, [this](int aba) {
        lerPeriodo();
        m_logica.setAba(aba);
        mostrar();
    });
    connect(m_grade->horizontalHeader(), &QHeaderView::sectionClicked, this, &TfrmSat::titulo);
    // Moving sideways in the same row also emits this signal; the comparison keeps the items from
    // being loaded again for a row that is already current.
    connect(m_grade, &QTableWidget::currentCellChanged, this, [this](int linha) {
        if (linha != m_logica.atual) {
            m_logica.setAtual(linha);
            m_chave->setText(m_logica.textoChave());
            mostrarItens();
        }
    });
    connect(m_grade, &QTableWidget::cellDoubleClicked, this, [this] { m_paginas->setCurrentIndex(1); });
    // The grid row is the index into itens(), because mostrarItens() writes itens[r] in row r. The
    // register may change the product, so the items are painted again afterwards.
    connect(m_itens, &QTableWidget::cellDoubleClicked, this, [this](int linha) {
        m_logica.abrirProduto(linha, this);
        mostrarItens();
    });
    connect(m_cancelar, &QPushButton::clicked, this, [this] { acao(m_cancelar, [this] { m_logica.cancelar(); }); });
    connect(m_todos, &QPushButton::clicked, this, [this] { acao(m_todos, [this] { m_logica.enviarTodos(); }); });
    connect(m_individual, &QPushButton::clicked, this, [this] { acao(m_individual, [this] { m_logica.enviarIndividual(); }); });
    connect(m_imprimir, &QPushButton::clicked, this, [this] { acao(m_imprimir, [this] { m_logica.reimprimir(); }); });
    connect(m_relatorio, &QPushButton::clicked, this, [this] { acao(m_relatorio, [this] { m_logica.relatorio(); }); });
    connect(m_fecharMes, &QPushButton::clicked, this, &TfrmSat::abrirPainel);
    // Of the panel's boxes just the path is handed over. "Arquivo" is overwritten from
    // m_logica.arquivo afterwards, whether gerar() succeeded or not.
    connect(m_gerar, &QPushButton::clicked, this, [this] {
        lerPeriodo();
        m_logica.caminhoRelatorio = m_caminho->text();
        acao(m_gerar, [this] { m_logica.gerar(); });
        m_arquivo->setText(m_logica.arquivo);
    });
    // The three boxes are read at the click, so what the user corrected by hand is what gets sent.
    connect(m_enviarEmail, &QPushButton::clicked, this, [this] {
        m_logica.emailContador = m_contador->currentText();
        m_logica.arquivo = m_arquivo->text();
        m_logica.caminhoRelatorio = m_caminho->text();
        acao(m_enviarEmail, [this] { m_logica.enviarEmail(); });
    });
    // Two roles. During a send it merely raises the abandon flag and leaves the panel open, since
    // enviarEmail() is still running below this click and reports the end itself. Otherwise it
    // closes the panel.
    connect(m_sair, &QPushButton::clicked, this, [this] {
        if (m_logica.enviandoEmail()) {
            m_logica.abandonarEmail();
            m_status->setText(QStringLiteral("   Cancelando o envio..."));
            return;
        }
        m_painel->hide();
        m_loc->setFocus();
    });
    m_loc->installEventFilter(this);

    m_logica.autorizarSupervisor = [this] { return AutorizaSupervisor(m_dados, m_dialogos, this); };
    m_logica.mostrarRelatorio = [this](const relatorio::Dados& d, const relatorio::Variaveis& var) {
        relatorio::visualizarRelatorio(this, QStringLiteral("RelSat.fr3"), d, var);
    };
    // The maximum goes first because QProgressBar ignores a value outside its range: on a bar of 0
    // to 100, position 150 of 300 would be lost. Excluding user input lets the bar repaint while
    // clicks and keys wait, so no second action starts in the middle of the work.
    m_logica.progresso = [this](int posicao, int maximo) {
        m_barra->setMaximum(maximo);
        m_barra->setValue(posicao);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    m_logica.status = [this](const QString& t) { m_status->setText(t); };
    m_logica.progressoEnvio = [this](int feitos, int total) {
        m_status->setText(QStringLiteral("Enviados %1 de %2").arg(feitos).arg(total));
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };

    m_logica.FormCreate();
    m_cancelar->setVisible(m_logica.podeEditar());
    m_todos->setVisible(m_logica.podeEditar());
    m_individual->setVisible(m_logica.podeEditar());
    m_inicio->setDate(m_logica.inicio);
    m_fim->setDate(m_logica.fim);
}

// Returns null for other keys. keyPressEvent() uses the result unchecked, so a key added there
// needs a case here too.
QPushButton* TfrmSat::botao(int tecla) const
{
    switch (tecla) {
    case Qt::Key_F2: return m_cancelar;
    case Qt::Key_F3: return m_todos;
    case Qt::Key_F4: return m_individual;
    case Qt::Key_F5: return m_imprimir;
    case Qt::Key_F6: return m_relatorio;
    case Qt::Key_F10: return m_fecharMes;
    default: return nullptr;
    }
}

// Show events can come repeatedly. The columns are fitted on each, the loading runs once.
void TfrmSat::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    ajustarColunas();
    if (m_mostrado)
        return;
    // Set before FormShow(), so a show event arriving while that runs does not load a second time.
    m_mostrado = true;
    // FormShow() loads the list, so the period must already be in m_logica.
    lerPeriodo();
    if (!m_logica.FormShow()) {
        TTDI::fecharAbaDe(this);
        return;
    }
    m_contador->clear();
    m_contador->addItems(m_logica.contadores);
    mostrar();
    m_loc->setFocus();
}

// Called on show and on resize, since the shared columns depend on the viewport's width.
void TfrmSat::ajustarColunas()
{
    // The columns that hold numbers, dates and the key are as wide as what they show (the key's
    // 44 digits whole); the names share what is left, so the list fits 1024 pixels without a
    // scroll bar.
    const QFontMetrics fm(m_grade->font());
    QFont negritoFonte = m_grade->horizontalHeader()->font();
    negritoFonte.setBold(true);
    const QFontMetrics fc(negritoFonte);
    const auto largura = [&](const QString& amostra, const QString& titulo) {
        // Room for ">>" in bold is kept in all the measured columns, so choosing another search
        // column does not cut its title.
        return qMax(fm.horizontalAdvance(amostra), fc.horizontalAdvance(QStringLiteral(">>") + titulo)) + 10;
    };
    const QStringList t = SatLogica::titulosSimples();
    // Samples follow the order of columns 0 to 5. The protocol has an empty sample, so its title
    // alone sets the width.
    const int fixas[] = {largura(QStringLiteral("999"), t[0]), largura(QStringLiteral("999999"), t[1]),
                         largura(QStringLiteral("00/00/0000"), t[2]), largura(QString(44, u'0'), t[3]),
                         largura(QString(), t[4]), largura(QStringLiteral("000.000.000-00"), t[5])};
    const int total = largura(QStringLiteral("99.999,99"), t[9]);
    int usado = total;
    for (int i = 0; i < 6; ++i) {
        m_grade->setColumnWidth(i, fixas[i]);
        usado += fixas[i];
    }
    const int w = m_grade->viewport()->width();
    // With a viewport of 1000 and 640 used, 358 is left and the three name columns get 119 each.
    // With 700, the 58 left is raised to 168, 56 each, and the grid scrolls sideways.
    const int resto = qMax(3 * 56, w - usado - 2);
    for (int i = 6; i < 9; ++i)
        m_grade->setColumnWidth(i, resto / 3);
    m_grade->setColumnWidth(9, total);

    const int wi = qMax(m_itens->viewport()->width(), 600);
    // The shares add up to 1. At 800 pixels the description gets 240 and the item number 40; below
    // 600 the widths stop shrinking.
    const double fi[] = {0.05, 0.13, 0.06, 0.30, 0.09, 0.05, 0.08, 0.08, 0.08, 0.08};
    for (int i = 0; i < 10; ++i)
        m_itens->setColumnWidth(i, int(wi * fi[i]));
}

void TfrmSat::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    ajustarColunas();
}

void TfrmSat::lerPeriodo()
{
    m_logica.inicio = m_inicio->date();
    m_logica.fim = m_fim->date();
}

// The header section is used directly as a SatLogica::Coluna, so titles and enum must keep the
// same order.
void TfrmSat::titulo(int coluna)
{
    lerPeriodo();
    m_logica.tituloClicado(coluna);
    mostrar();
    if (coluna == SatLogica::Emissao)
        m_inicio->setFocus();
    else
        m_loc->setFocus();
}

// Data flows one way here, from m_logica to the widgets, so it can be called after any change. It
// does not touch the closing panel.
void TfrmSat::mostrar()
{
    grade::titulos(m_grade, m_logica.titulos(), m_logica.idx());
    m_legenda->setText(m_logica.legendaPesquisa());
    if (m_situacoes->currentIndex() != m_logica.aba()) {
        // Unblocked, the index change would call the tab handler, which loads the list and enters
        // mostrar() again.
        m_situacoes->blockSignals(true);
        m_situacoes->setCurrentIndex(m_logica.aba());
        m_situacoes->blockSignals(false);
    }
    const auto& linhas = m_logica.linhas();
    const int atual = m_logica.atual;
    // Resizing the grid and setting its cell would emit currentCellChanged, and that handler would
    // overwrite the current row in m_logica halfway through the repaint.
    m_grade->blockSignals(true);
    m_grade->setRowCount(int(linhas.size()));
    for (int r = 0; r < linhas.size(); ++r) {
        const LinhaSat& l = linhas[r];
        // Must match the order of titulosSimples(). A CF-e number of 0 means none and is left
        // blank.
        const QStringList c {l.serie,
                             l.numeroCFe > 0 ? QString::number(l.numeroCFe) : QString(),
                             l.emissao.toString(QStringLiteral("dd/MM/yyyy")),
                             l.chave,
                             l.protocolo,
                             l.cpf,
                             l.caixa,
                             l.usuario,
                             l.vendedor,
                             l.total.toStringBR(2)};
        for (int k = 0; k < c.size(); ++k)
            celula(m_grade, r, k, c[k], k == 1 || k == 9);
    }
    if (atual >= 0)
        m_grade->setCurrentCell(atual, 0);
    m_grade->blockSignals(false);
    m_total->setText(m_logica.textoTotal());
    m_chave->setText(m_logica.textoChave());
    mostrarItens();
}

// No signals are blocked here: the double click is the one signal connected on this grid, and
// refilling does not emit it.
void TfrmSat::mostrarItens()
{
    const auto& itens = m_logica.itens();
    m_itens->setRowCount(int(itens.size()));
    for (int r = 0; r < itens.size(); ++r) {
        const ItemSat& i = itens[r];
        const QStringList c {QString::number(i.item), i.codBarra,
                             QString::number(i.produto), i.descricao,
                             quantidade(i.quantidade), i.unidade,
                             i.preco.toStringBR(2), i.valorItem.toStringBR(2),
                             i.desconto.toStringBR(2), i.total.toStringBR(2)};
        for (int k = 0; k < c.size(); ++k)
            celula(m_itens, r, k, c[k], k == 0 || k == 2 || k == 4 || k >= 6);
    }
    // Null when no row is current, as with an empty list; the document total then shows zero.
    const LinhaSat* l = m_logica.corrente();
    m_totalItens->setText(QStringLiteral("Total Items (Sem Desconto)>>  ") + m_logica.totalItens().toStringBR(2));
    m_totalDoc->setText(QStringLiteral("Total (Sem Desconto)>>  ") + (l ? l->total : Currency()).toStringBR(2));
}

// Runs f at once, on this thread. The button is disabled meanwhile, so a second click or its
// function key does nothing if events are processed during f. The repaint follows on success and
// on a caught exception alike.
void TfrmSat::acao(QPushButton* b, const std::function<void()>& f)
{
    lerPeriodo();
    b->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        f();
    } catch (const std::exception& e) {
        // Override cursors are stacked. The wait cursor is removed so the message shows the normal
        // one, then pushed again so that the common restore below finds one to remove.
        QApplication::restoreOverrideCursor();
        m_dialogos.mensagem(QString::fromUtf8(e.what()), Dialogos::Tipo::Erro);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    QApplication::restoreOverrideCursor();
    b->setEnabled(true);
    mostrar();
}

void TfrmSat::abrirPainel()
{
    lerPeriodo();
    if (!m_logica.abrirFechamento())
        return;
    // The box is editable, so this shows the address even when it is not in the list.
    m_contador->setCurrentText(m_logica.emailContador);
    m_arquivo->setText(m_logica.arquivo);
    m_caminho->setText(m_logica.caminhoRelatorio);
    m_barra->setValue(0);
    m_status->clear();
    m_painel->show();
    m_contador->setFocus();
}

bool TfrmSat::eventFilter(QObject* o, QEvent* e)
{
    // A key that moves the grid is consumed here; the others reach the search box, and those it
    // ignores, such as the function keys, go on to keyPressEvent().
    if (o == m_loc && e->type() == QEvent::KeyPress && moverNaTabela(static_cast<QKeyEvent*>(e), m_grade))
        return true;
    return QWidget::eventFilter(o, e);
}

void TfrmSat::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F2:
    case Qt::Key_F3:
    case Qt::Key_F4:
        // Hidden without the edit right: then the key does nothing.
        if (botao(e->key())->isVisible())
            botao(e->key())->click();
        return;
    case Qt::Key_F5:
    case Qt::Key_F6:
    case Qt::Key_F10: botao(e->key())->click(); return;
    case Qt::Key_F9: m_loc->setFocus(); return;
    case Qt::Key_Escape:
        // Esc acts as "Sair" while the panel is open: it abandons a send under way or hides the
        // panel. The question about leaving comes when the panel is closed.
        if (m_painel->isVisible()) {
            m_sair->click();
            return;
        }
        if (m_dialogos.confirmar(QStringLiteral("Deseja Sair da Tela?")))
            TTDI::fecharAbaDe(this);
        return;
    case Qt::Key_Return:
    // Enter goes to the next field; the top buttons and the status tabs take no focus and are
    // skipped.
    case Qt::Key_Enter: focusNextChild(); return;
    default: QWidget::keyPressEvent(e);
    }
}

} // namespace quorel::issuing
