/*
 * Lays out a list screen and turns its keys and buttons into virtual calls that a derived screen
 * overrides. One table in the constructor ties each function key to a caption and a method; the
 * buttons made from it are kept in m_botoes, where keyPressEvent finds the one to click, so mouse
 * and keyboard take the same path. The grid's rows and the total come from two separate models,
 * both handed in by the caller. The total is read again whenever its model signals a change.
 */
#include "app/forms/cadastro_padrao.h"

#include "app/shell/tabhost.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

namespace quorel {

// Fills the cell's background itself, then lets the base class draw the content over it.
void ZebraDelegate::paint(QPainter* p, const QStyleOptionViewItem& opcao, const QModelIndex& i) const
{
    QStyleOptionViewItem o(opcao);
    initStyleOption(&o, i);
    const bool selecionada = o.state & QStyle::State_Selected;
    // Rows count from 0 but records from 1: row 0 gives 1 % 2 == 1 and is tinted, row 1 gives 0
    // and is white. The tint is written here as red, green, blue, the reverse of the byte order in
    // the header's note.
    const QColor fundo = selecionada ? QColor(0xC0, 0xC0, 0xC0)
                                     : ((i.row() + 1) % 2 == 1 ? QColor(0xE7, 0xEC, 0xF1) : QColor(Qt::white));
    p->fillRect(o.rect, fundo);
    // The default drawing follows, with the selection's own colours replaced by ours.
    o.state &= ~QStyle::State_Selected;
    o.backgroundBrush = fundo;
    o.palette.setColor(QPalette::Text, Qt::black);
    if (selecionada)
        o.font.setBold(true);
    QStyledItemDelegate::paint(p, o, i);
}

TFCadastroPadrao::TFCadastroPadrao(QWidget* pai)
    : QWidget(pai)
{
    setWindowTitle(QStringLiteral("---"));
    auto* raiz = new QVBoxLayout(this);

    auto* filtro = new QGroupBox(QStringLiteral("F12 Filtro"), this);
    auto* lf = new QHBoxLayout(filtro);
    lf->addWidget(new QLabel(QStringLiteral("Localizar"), filtro));
    m_loc = new QLineEdit(filtro);
    m_loc->setObjectName(QStringLiteral("edtLoc"));
    m_loc->setMaxLength(35);
    m_loc->setToolTip(QStringLiteral("Digite aqui sua pesquisa"));
    m_loc->setPlaceholderText(QStringLiteral("Digite aqui sua pesquisa"));
    // Upper case as it is typed, the caret kept where it was.
    connect(m_loc, &QLineEdit::textEdited, this, [this](const QString& t) {
        const QString maiusculo = t.toUpper();
        if (maiusculo != t) {
            const int pos = m_loc->cursorPosition();
            m_loc->setText(maiusculo);
            m_loc->setCursorPosition(pos);
        }
    });
    lf->addWidget(m_loc, 1);
    // Day and month may be left short, the year has its four digits.
    auto campoData = [filtro](const char* nome) {
        auto* e = new QLineEdit(filtro);
        e->setObjectName(QLatin1String(nome));
        // With a mask, text() keeps the separators, so an untouched field reads "//" and not an
        // empty string.
        e->setInputMask(QStringLiteral("00/00/9999;_"));
        // Measured with 11 characters for a date of 10, which leaves one digit of slack.
        e->setFixedWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 12);
        return e;
    };
    lf->addWidget(new QLabel(QStringLiteral("Período de"), filtro));
    m_inicio = campoData("maskInicio");
    lf->addWidget(m_inicio);
    lf->addWidget(new QLabel(QStringLiteral("até"), filtro));
    m_fim = campoData("maskFim");
    lf->addWidget(m_fim);
    auto* filtrar = new QPushButton(QStringLiteral("Filtrar Período"), filtro);
    connect(filtrar, &QPushButton::clicked, this, [this] { FiltrarPeriodo(); });
    lf->addWidget(filtrar);
    raiz->addWidget(filtro);

    m_abas = new QTabBar(this);
    m_abas->setObjectName(QStringLiteral("TabSet1"));
    m_abas->setDocumentMode(true);
    m_abas->setExpanding(false);
    m_abas->addTab(QStringLiteral("Todos"));
    raiz->addWidget(m_abas);

    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    // A view does not take ownership of its delegate; the grid is passed as parent so that it
    // deletes it.
    m_grid->setItemDelegate(new ZebraDelegate(m_grid));
    raiz->addWidget(m_grid, 1);

    auto* painel = new QHBoxLayout;
    painel->addStretch(1);
    painel->addWidget(new QLabel(QStringLiteral("TOTAL  |"), this));
    m_total = new QLabel(this);
    m_total->setObjectName(QStringLiteral("TTOTAL"));
    QFont negrito = m_total->font();
    negrito.setBold(true);
    m_total->setFont(negrito);
    painel->addWidget(m_total);
    raiz->addLayout(painel);

    auto* barra = new QHBoxLayout;
    // The order of the rows is the order of the buttons from left to right. A key added here works
    // from the keyboard as well, with no change to keyPressEvent.
    const struct {
        int tecla;
        const char* legenda;
        void (TFCadastroPadrao::*acao)();
    } botoes[] = {
        {Qt::Key_F3, "F3 | Alterar", &TFCadastroPadrao::Alterar},
        {Qt::Key_F2, "F2 | Novo", &TFCadastroPadrao::Novo},
        {Qt::Key_F6, "F6 | Visualizar", &TFCadastroPadrao::Visualizar},
        {Qt::Key_F7, "F7 | Imprimir", &TFCadastroPadrao::Imprimir},
        {Qt::Key_F5, "F5 | Atualizar", &TFCadastroPadrao::Atualizar},
        {Qt::Key_F4, "F4 - Cancelar", &TFCadastroPadrao::Cancelar},
        {Qt::Key_F9, "F9 | Email", &TFCadastroPadrao::Email},
    };
    for (const auto& b : botoes) {
        auto* botao = new QPushButton(QString::fromUtf8(b.legenda), this);
        // A click leaves the focus where it was, in the search text or the grid.
        botao->setFocusPolicy(Qt::NoFocus);
        // The method pointer is copied because the table is gone once the constructor returns.
        // Calling through it still reaches the derived class's override.
        const auto acao = b.acao;
        connect(botao, &QPushButton::clicked, this, [this, acao] { (this->*acao)(); });
        barra->addWidget(botao);
        m_botoes.append({b.tecla, botao});
    }
    barra->addStretch(1);
    raiz->addLayout(barra);
}

TFCadastroPadrao::~TFCadastroPadrao() = default;

// The view does not own the model, so the caller keeps it alive. Setting a model also gives the
// grid a new selection model, so connections to the earlier one must be made again.
void TFCadastroPadrao::setModelo(QAbstractItemModel* modelo)
{
    m_grid->setModel(modelo);
}

void TFCadastroPadrao::setModeloTotal(QAbstractItemModel* modelo)
{
    // The former model must be let go first; otherwise its signals would still arrive, and its
    // destruction would clear the pointer to the new one.
    if (m_modeloTotal)
        disconnect(m_modeloTotal, nullptr, this, nullptr);
    m_modeloTotal = modelo;
    if (modelo) {
        connect(modelo, &QAbstractItemModel::modelReset, this, &TFCadastroPadrao::mostrarTotal);
        connect(modelo, &QAbstractItemModel::dataChanged, this, &TFCadastroPadrao::mostrarTotal);
        connect(modelo, &QAbstractItemModel::rowsInserted, this, &TFCadastroPadrao::mostrarTotal);
        connect(modelo, &QAbstractItemModel::rowsRemoved, this, &TFCadastroPadrao::mostrarTotal);
        // The pointer is cleared before the refresh, so mostrarTotal shows a blank and does not
        // call into a model being destroyed.
        connect(modelo, &QObject::destroyed, this, [this] { m_modeloTotal = nullptr; mostrarTotal(); });
    }
    mostrarTotal();
}

// Takes row 0 of the first column whose header reads TTOTAL in any letter case. With no model, no
// rows or no such column the label is emptied, so an old total does not linger.
void TFCadastroPadrao::mostrarTotal()
{
    QString texto;
    if (m_modeloTotal && m_modeloTotal->rowCount() > 0) {
        for (int c = 0; c < m_modeloTotal->columnCount(); ++c) {
            if (m_modeloTotal->headerData(c, Qt::Horizontal).toString().compare(QLatin1String("TTOTAL"), Qt::CaseInsensitive) != 0)
                continue;
            const QVariant v = m_modeloTotal->data(m_modeloTotal->index(0, c));
            bool numero = false;
            const double d = v.toDouble(&numero);
            // Anything that converts to a number gets two decimals in Brazilian form, so 1234.5
            // shows as 1.234,50. Other text is shown as it is, and null as blank.
            texto = v.isNull() ? QString()
                               : (numero ? QLocale(QLocale::Portuguese, QLocale::Brazil).toString(d, 'f', 2) : v.toString());
            break;
        }
    }
    m_total->setText(texto);
}

QPushButton* TFCadastroPadrao::botao(int teclaF) const
{
    for (const auto& [tecla, b] : m_botoes)
        if (tecla == teclaF)
            return b;
    return nullptr;
}

// The screen may sit in a tab or stand alone: it closes itself only when fecharAbaDe returns
// false.
void TFCadastroPadrao::Cancelar()
{
    if (!TTDI::fecharAbaDe(this))
        close();
}

void TFCadastroPadrao::keyPressEvent(QKeyEvent* e)
{
    // Combinations with Ctrl, Alt or Shift are passed on to the base class.
    if (e->modifiers() == Qt::NoModifier || e->modifiers() == Qt::KeypadModifier) {
        if (e->key() == Qt::Key_F12) {
            m_loc->setFocus();
            m_loc->selectAll();
            return;
        }
        if (e->key() == Qt::Key_Escape) {
            Cancelar();
            return;
        }
        // click() sends the key through the button, so a disabled button ignores its key too,
        // though the key still counts as handled.
        if (QPushButton* b = botao(e->key())) {
            b->click();
            return;
        }
    }
    QWidget::keyPressEvent(e);
}

} // namespace quorel
