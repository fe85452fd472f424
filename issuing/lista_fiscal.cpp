/*
 * Gives the fiscal document lists their common frame: period filter, search box, situation tabs,
 * key line, action buttons and keyboard. A concrete screen calls the montar steps, supplies
 * m_grade, then calls ligar and escutarTeclas, as both need the widgets to exist. Data stays
 * behind hooks such as linhaDaLogica, titulosDaLogica and pesquisar; the grid only mirrors it.
 * Keys arrive through eventFilter or event, and both hand them to tecla.
 */
#include "issuing/lista_fiscal.h"

#include "app/forms/dialogos.h"
#include "app/shell/tabhost.h"
#include "issuing/grade_fiscal.h"

#include <QDateEdit>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quorel::issuing {

ListaFiscal::ListaFiscal(TDados& dados, Dialogos& dialogos, QWidget* parent)
    : QWidget(parent)
    , m_dados(dados)
    , m_dialogos(dialogos)
{
}

QGroupBox* ListaFiscal::montarFiltro(const QString& titulo, int tamanhoPesquisa)
{
    auto* filtro = new QGroupBox(titulo, this);
    auto* fl = new QHBoxLayout(filtro);
    auto campoData = [&] {
        auto* d = new QDateEdit(filtro);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
        d->setMinimumWidth(110);
        return d;
    };
    m_inicio = campoData();
    m_fim = campoData();
    m_filtrar = new QPushButton(QStringLiteral("Filtrar Período"), filtro);
    m_filtrar->setAutoDefault(false);
    m_legenda = new QLabel(QStringLiteral("Localizar"), filtro);
    m_loc = new QLineEdit(filtro);
    m_loc->setMaxLength(tamanhoPesquisa);
    m_loc->setPlaceholderText(QStringLiteral("Digite aqui sua pesquisa"));
    auto* periodo = new QVBoxLayout;
    periodo->addWidget(new QLabel(QStringLiteral("Período de                        até"), filtro));
    auto* datas = new QHBoxLayout;
    datas->addWidget(m_inicio);
    datas->addWidget(m_fim);
    datas->addWidget(m_filtrar);
    periodo->addLayout(datas);
    fl->addLayout(periodo);
    fl->addSpacing(12);
    auto* loc = new QVBoxLayout;
    loc->addWidget(m_legenda);
    loc->addWidget(m_loc);
    fl->addLayout(loc, 1);
    return filtro;
}

void ListaFiscal::montarAbas(const QStringList& abas)
{
    m_situacoes = new QTabBar(this);
    for (const QString& a : abas)
        m_situacoes->addTab(a);
    // Without focus the tabs stay out of the Tab order; the keyboard changes them through
    // outraAba.
    m_situacoes->setFocusPolicy(Qt::NoFocus);
    m_situacoes->setExpanding(false);
}

QHBoxLayout* ListaFiscal::montarChave(const QString& rotulo)
{
    auto* barra = new QHBoxLayout;
    barra->addWidget(grade::negrito(rotulo, this));
    m_chave = new QLineEdit(this);
    m_chave->setReadOnly(true);
    // The field can be clicked to copy the key, but Tab skips it.
    m_chave->setFocusPolicy(Qt::ClickFocus);
    // Wide enough for an access key of 44 digits, plus 16 pixels for the frame.
    m_chave->setMinimumWidth(QFontMetrics(m_chave->font()).horizontalAdvance(QString(44, u'0')) + 16);
    barra->addWidget(m_chave);
    barra->addStretch();
    m_total = grade::negrito(QString(), this);
    barra->addWidget(m_total);
    return barra;
}

QHBoxLayout* ListaFiscal::montarBotoes(const QList<QPair<int, QString>>& acoes, int largura)
{
    auto* botoes = new QHBoxLayout;
    for (const auto& [a, legenda] : acoes) {
        auto* b = new QPushButton(legenda, this);
        // A click leaves the focus where it was, so the operator can go on typing in the search
        // box.
        b->setFocusPolicy(Qt::NoFocus);
        b->setMinimumSize(largura, 44);
        botoes->addWidget(b);
        // This list ties each action code to its button; botaoDe, mostrarBotoes and the shortcuts
        // in tecla all search it.
        m_botoes << qMakePair(a, b);
        connect(b, &QPushButton::clicked, this, [this, a] { executar(a); });
    }
    botoes->addStretch();
    return botoes;
}

QPushButton* ListaFiscal::botaoDe(int acao) const
{
    for (const auto& [a, b] : m_botoes)
        if (a == acao)
            return b;
    return nullptr;
}

void ListaFiscal::mostrarBotoes(const std::function<bool(int)>& visivel)
{
    for (const auto& [a, b] : std::as_const(m_botoes))
        b->setVisible(visivel(a));
}

void ListaFiscal::ligar()
{
    connect(m_filtrar, &QPushButton::clicked, this, [this] {
        filtrarPeriodo();
        m_loc->setFocus();
    });
    // textEdited fires for typing only, so the setText inside does not call this handler again.
    // The cursor is put back because setText moves it to the end.
    connect(m_loc, &QLineEdit::textEdited, this, [this](const QString& t) {
        const int p = m_loc->cursorPosition();
        m_loc->setText(t.toUpper());
        m_loc->setCursorPosition(p);
        pesquisar(m_loc->text());
    });
    connect(m_grade, &QTableWidget::currentCellChanged, this, [this](int linha) {
        // Moving between columns of one row also fires this signal; the comparison avoids
        // reloading the lines then. A row of -1 comes when the grid has no current cell.
        if (linha >= 0 && linha != linhaDaLogica()) {
            definirLinha(linha);
            m_chave->setText(textoChave());
            mostrarItens();
        }
    });
}

void ListaFiscal::escutarTeclas()
{
    // findChildren sees only what exists now, so widgets created later would miss the screen's
    // keys.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

QDate ListaFiscal::inicio() const
{
    return m_inicio->date();
}

QDate ListaFiscal::fim() const
{
    return m_fim->date();
}

void ListaFiscal::mostrarTitulos()
{
    grade::titulos(m_grade, titulosDaLogica(), colunaDaPesquisa());
    m_legenda->setText(legendaDaLogica());
}

void ListaFiscal::mostrarLinhas(const QList<QStringList>& linhas, std::initializer_list<int> aDireita)
{
    // Silenced because changing the rows moves the current cell, and the handler in ligar would
    // write that passing row into the logic. The key is therefore set by hand at the end.
    m_grade->blockSignals(true);
    m_grade->setRowCount(int(linhas.size()));
    for (int r = 0; r < linhas.size(); ++r)
        for (int k = 0; k < linhas[r].size(); ++k)
            grade::celula(m_grade, r, k, linhas[r][k], std::find(aDireita.begin(), aDireita.end(), k) != aDireita.end());
    if (linhaDaLogica() >= 0)
        m_grade->setCurrentCell(int(linhaDaLogica()), 0);
    m_grade->blockSignals(false);
    m_total->setText(textoTotal());
    m_chave->setText(textoChave());
}

void ListaFiscal::outraAba(int passo)
{
    const int n = m_situacoes->count();
    // Wraps at both ends. With 4 tabs, stepping back from 0 gives (0 - 1 + 4) % 4 = 3; adding n
    // keeps the remainder from going negative.
    m_situacoes->setCurrentIndex((m_situacoes->currentIndex() + passo + n) % n);
}

// Returns true when the key was used. Control combinations are settled first, so a plain shortcut
// never runs with Control held down.
bool ListaFiscal::tecla(QKeyEvent* k)
{
    const int key = k->key();
    if (k->modifiers() & Qt::ControlModifier) {
        switch (key) {
        case Qt::Key_E: executar(acaoWhats()); return true;
        // The status tabs from the keyboard.
        case Qt::Key_Tab:
        case Qt::Key_PageDown: outraAba(1); return true;
        case Qt::Key_Backtab:
        case Qt::Key_PageUp: outraAba(-1); return true;
        default: return outraTecla(key, true);
        }
    }
    for (const auto& [a, b] : std::as_const(m_botoes))
        if (a != acaoWhats() && teclaDe(a) == key) {
            executar(a);
            return true;
        }
    if (key == m_teclaPeriodo) {
        m_inicio->setFocus();
        return true;
    }
    if (key == Qt::Key_Escape) {
        // Escape first lets the screen step back by itself; only when there is nothing to leave
        // does it ask about closing the tab.
        if (voltar())
            return true;
        if (m_dialogos.confirmar(QStringLiteral("Deseja Sair da Tela?"), QStringLiteral("Confirmação")))
            TTDI::fecharAbaDe(this);
        return true;
    }
    return outraTecla(key, false);
}

bool ListaFiscal::event(QEvent* e)
{
    // Catches keys sent to the screen itself or left unused by a child; the filter below sees the
    // children's keys beforehand.
    if (e->type() == QEvent::KeyPress && tecla(static_cast<QKeyEvent*>(e)))
        return true;
    return QWidget::event(e);
}

bool ListaFiscal::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() != QEvent::KeyPress)
        return QWidget::eventFilter(o, e);
    auto* k = static_cast<QKeyEvent*>(e);
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    // Enter walks the filter: start date, end date, button, then the click, whose handler ends in
    // the search box.
    if (enter && o == m_inicio) {
        m_fim->setFocus();
        return true;
    }
    if (enter && o == m_fim) {
        m_filtrar->setFocus();
        return true;
    }
    if (enter && o == m_filtrar) {
        m_filtrar->click();
        return true;
    }
    if (enter && o == m_grade) {
        enterNaLista();
        return true;
    }
    if (o == m_loc && (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down)) {
        const int linhas = m_grade->rowCount();
        if (linhas > 0) {
            // Arrows in the search box move the grid's row, held within its limits: from -1, Down
            // gives 0; on the last row Down stays. setCurrentCell then triggers the handler in
            // ligar.
            const int r = qBound(0, m_grade->currentRow() + (k->key() == Qt::Key_Down ? 1 : -1), linhas - 1);
            m_grade->setCurrentCell(r, 0);
        }
        return true;
    }
    // Inside the pages and panels the keys of the screen still work.
    if (o != this && tecla(k))
        return true;
    return QWidget::eventFilter(o, e);
}

} // namespace quorel::issuing
