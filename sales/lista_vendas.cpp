/*
 * Builds and drives the common window of a document list: filter bar, grid, keyboard and buttons.
 * A derived window calls montarFiltro(), montarGrade() and then ligar(), which connects the
 * widgets the first two create. From there user input reaches the virtual hooks, and their results
 * come back through preencher(), which also writes to m_total, a label the window must have set.
 * The first showing calls abrir() and lays out the columns. Actions pass through executar(), so
 * that an error becomes a message.
 */
#include "sales/lista_vendas.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "app/forms/email.h"
#include "app/forms/tela_registro.h"
#include "people/telas_comum.h"
#include "sales/telas_lista.h"
#include "stock/telas_comum.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace quorel::vendas {

ListaVendas::ListaVendas(TDados& dados, Dialogos& dialogos, QWidget* pai)
    : QWidget(pai)
    , m_dados(dados)
    , m_dialogos(dialogos)
{
}

ListaVendas::~ListaVendas() = default;

QVBoxLayout* ListaVendas::montarFiltro(const QDate& inicio, const QDate& fim, int espaco)
{
    auto* raiz = new QVBoxLayout(this);
    const BarraFiltro barra = barraFiltro(raiz, inicio, fim, espaco);
    m_inicio = barra.inicio;
    m_fim = barra.fim;
    m_legenda = barra.legenda;
    m_pesquisa = barra.pesquisa;
    m_filtrar = barra.filtrar;
    return raiz;
}

void ListaVendas::montarGrade(QVBoxLayout* raiz, int colunas, int esticar)
{
    m_grade = novaGrade(colunas);
    raiz->addWidget(m_grade, esticar);
}

void ListaVendas::ligar(std::initializer_list<QTabBar*> abas, bool focoAposFiltrar)
{
    // textEdited fires for typing but not for setText(), so changing the text to capitals does not
    // call this again. setText() moves the cursor to the end, hence its saved position.
    connect(m_pesquisa, &QLineEdit::textEdited, this, [this](const QString& t) {
        const int cursor = m_pesquisa->cursorPosition();
        m_pesquisa->setText(t.toUpper());
        m_pesquisa->setCursorPosition(cursor);
        localizar();
    });
    for (QTabBar* a : abas)
        connect(a, &QTabBar::currentChanged, this, [this] { localizar(); });
    connect(m_filtrar, &QPushButton::clicked, this, [this, focoAposFiltrar] {
        localizar();
        if (focoAposFiltrar)
            m_pesquisa->setFocus();
    });
    connect(m_grade->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) {
        // Clearing does not emit textEdited, so no search runs on the old column before the title
        // click is handled.
        m_pesquisa->clear();
        executar([this, c] { cliqueTitulo(c); });
        mostrar();
        if (c == m_tituloDoPeriodo)
            m_inicio->setFocus();
        else
            m_pesquisa->setFocus();
    });
    connect(m_grade, &QTableWidget::currentCellChanged, this, [this](int l) { linhaEscolhida(l); });
    for (QWidget* w : std::initializer_list<QWidget*> {m_pesquisa, m_grade, m_inicio, m_fim})
        w->installEventFilter(this);
}

void ListaVendas::acao(QPushButton* b, std::function<void()> f)
{
    connect(b, &QPushButton::clicked, this, [this, b, f = std::move(f)] {
        // Disabled so that a second click cannot start f again while it is still running, for
        // instance with a dialog open. executar() reports an exception instead of letting it
        // through, so the button is enabled again.
        b->setEnabled(false);
        executar(f);
        b->setEnabled(true);
        mostrar();
    });
}

void ListaVendas::acaoDoPainel(QPushButton* b, bool fechar, std::function<void()> f)
{
    connect(b, &QPushButton::clicked, this, [this, b, fechar, f = std::move(f)] {
        b->setEnabled(false);
        executar(f);
        b->setEnabled(true);
        // The panel closes even when f failed, since executar() has already shown the error.
        if (fechar)
            m_painel->hide();
    });
}

void ListaVendas::preencher(const QStringList& titulos, int coluna, const QString& legenda, const QList<QStringList>& linhas,
                            const QStringList& situacoes, int& atual, const Currency& total)
{
    titulosEmNegrito(m_grade, titulos, coluna);
    m_legenda->setText(legenda);
    // atual refers to the logic's own current row. Signals are blocked while the grid is rebuilt,
    // or currentCellChanged would call linhaEscolhida() and overwrite it; the saved value is put
    // back at the end.
    const int anterior = atual;
    m_grade->blockSignals(true);
    m_grade->setRowCount(linhas.size());
    for (int i = 0; i < linhas.size(); ++i) {
        // situacoes must be empty or hold one entry per line, as it is indexed by row.
        const QColor cor = situacoes.isEmpty() ? QColor() : corDaSituacao(situacoes[i]);
        const QStringList& v = linhas[i];
        for (int c = 0; c < v.size(); ++c)
            m_grade->setItem(i, c, celulaDaLista(v[c], m_direita.contains(c), cor));
    }
    if (anterior >= 0 && anterior < linhas.size())
        m_grade->setCurrentCell(anterior, 0);
    m_grade->blockSignals(false);
    atual = anterior;
    if (m_inteirasSempre)
        alargarParaConteudo(m_grade, m_inteiras);
    m_total->setText(total.toStringBR(2));
}

void ListaVendas::executar(const std::function<void()>& f)
{
    pessoas::executar(m_dialogos, f);
}

QString ListaVendas::textoPesquisa() const
{
    return m_pesquisa->text();
}

std::tuple<QDate, QDate, int> ListaVendas::filtroNaTela(const QTabBar* abas) const
{
    return {m_inicio->date(), m_fim->date(), abas->currentIndex()};
}

int ListaVendas::larguraUtil() const
{
    // A window 1200 wide gives 1170; anything narrower than 800 counts as 800 and gives 770.
    return std::max(width(), 800) - 30;
}

void ListaVendas::mostrarRelatorioAqui(const estoque::PedidoRelatorio& r)
{
    estoque::mostrarRelatorio(this, r);
}

void ListaVendas::abrirEmailAqui(const std::function<void(EmailLogica&)>& preparar)
{
    abrirDialogoEmail(m_dados, m_dialogos, this, preparar);
}

void ListaVendas::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (m_mostrado)
        return;
    // Set before abrir(), so a further show event arriving during the opening does not open the
    // list twice.
    m_mostrado = true;
    abrir();
    const int largura = larguraUtil();
    // The cast cuts decimals, so adding 0.5 rounds: a share of 0.08 of 1170 is 93.6, giving 94
    // rounded or 93 cut.
    for (int i = 0; i < m_partes.size(); ++i)
        m_grade->setColumnWidth(i, static_cast<int>(largura * m_partes[i] + (m_partesArredondadas ? 0.5 : 0.0)));
    mostrar();
    if (!m_inteirasSempre)
        alargarParaConteudo(m_grade, m_inteiras);
    m_pesquisa->setFocus();
}

void ListaVendas::keyPressEvent(QKeyEvent* e)
{
    // The window's own keys are tried first, so an entry for F12 or Esc here would replace the
    // handling below.
    for (const auto& [tecla, botao] : m_teclas)
        if (e->key() == tecla) {
            clicarBotao(this, botao);
            return;
        }
    if (e->key() == Qt::Key_F12) {
        m_inicio->setFocus();
        return;
    }
    if (e->key() == Qt::Key_Escape && m_painel && m_painel->isVisible()) {
        m_painel->hide();
        return;
    }
    QWidget::keyPressEvent(e);
}

bool ListaVendas::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() != QEvent::KeyPress)
        return QWidget::eventFilter(o, e);
    auto* k = static_cast<QKeyEvent*>(e);
    const int t = k->key();
    // Taken before the focused widget sees them, as an edit or the grid could use these keys
    // itself. Esc is taken only while the panel is open.
    if ((t >= Qt::Key_F2 && t <= m_ultimaTecla) || t == Qt::Key_F12 || (t == Qt::Key_Escape && m_painel && m_painel->isVisible())) {
        keyPressEvent(k);
        return true;
    }
    if (o == m_pesquisa) {
        if (moverNaTabela(k, m_grade)) {
            linhaEscolhida(m_grade->currentRow());
            return true;
        }
        if (teclaRecusada(k, [this](QChar c) { return aceitaCaractere(c); }))
            return true;
    }
    if ((t == Qt::Key_Return || t == Qt::Key_Enter) && (o == m_inicio || o == m_fim || (m_enterNaPesquisa && o == m_pesquisa))) {
        // Enter in the search just moves on, because typing has already run the search.
        if (o == m_fim)
            localizar();
        focusNextChild();
        return true;
    }
    return QWidget::eventFilter(o, e);
}

} // namespace quorel::vendas
