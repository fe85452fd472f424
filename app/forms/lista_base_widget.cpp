/*
 * Draws a ListaLogica as a grid with a search box and command buttons, and turns clicks and keys
 * into calls on it. The rows, current row, order and search text live in the logic; the model
 * keeps no copy and reads them at paint time. After a search, a title click or a button action,
 * the screen is redrawn from the logic by atualizarTela, which resets the model, selects the
 * current row again and shows or hides the buttons. Keys that act on rows go through the buttons,
 * so a hidden button also disables its keys. The logic needs its columns set before iniciar, which
 * takes the grid widths from them.
 */
#include "app/forms/lista_base.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "app/shell/tabhost.h"
#include "base/errors.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QFont>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace quorel {

// --- model ---------------------------------------------------------------------------------------

ModeloLista::ModeloLista(ListaLogica& logica, QObject* pai)
    : QAbstractTableModel(pai)
    , m_logica(logica)
{
}

// Zero under a valid parent, as Qt expects of a table, whose cells have no children. The count
// follows the logic at once, so the views must be told through recarregar after a search.
int ModeloLista::rowCount(const QModelIndex& pai) const
{
    return pai.isValid() ? 0 : static_cast<int>(m_logica.linhas());
}

int ModeloLista::columnCount(const QModelIndex& pai) const
{
    return pai.isValid() ? 0 : static_cast<int>(m_logica.colunas().size());
}

QVariant ModeloLista::data(const QModelIndex& i, int papel) const
{
    if (!i.isValid())
        return {};
    const ColunaLista& c = m_logica.colunas().at(i.column());
    if (papel == Qt::DisplayRole) {
        const QVariant v = m_logica.valor(i.row(), i.column());
        // A null gives an empty cell; without this test a null in a Valor column would read as
        // 0,00.
        if (v.isNull())
            return QString();
        // The locale is fixed, so the result does not depend on the machine's settings: 1234.5
        // shows as 1.234,50.
        const QLocale br(QLocale::Portuguese, QLocale::Brazil);
        switch (c.tipo) {
        case TipoColuna::Valor:
            return br.toString(v.toDouble(), 'f', 2);
        case TipoColuna::Data:
            return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
        default:
            return formatarCampo(c.formato, v.toString().trimmed());
        }
    }
    if (papel == Qt::TextAlignmentRole && (c.tipo == TipoColuna::Valor || c.tipo == TipoColuna::Inteiro))
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    // Striped rows: the first, third, ... row in light grey.
    if (papel == Qt::BackgroundRole && i.row() % 2 == 0)
        return QColor(0xE1, 0xE1, 0xE1);
    return {};
}

QVariant ModeloLista::headerData(int secao, Qt::Orientation o, int papel) const
{
    if (o != Qt::Horizontal)
        return {};
    if (papel == Qt::DisplayRole)
        return m_logica.titulos().value(secao);
    if (papel == Qt::FontRole && secao == m_logica.idx()) {
        QFont f;
        f.setBold(true);
        return f;
    }
    return {};
}

// There are no rows to copy: the reset makes the views ask again for rows, columns and titles. It
// also drops the grid's selection and current row, so the caller has to select the row afterwards.
void ModeloLista::recarregar()
{
    beginResetModel();
    endResetModel();
}

bool teclaNaPesquisa(const QKeyEvent* k, ListaLogica& lista, QWidget* grade, const std::function<void()>& mudou)
{
    if (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down) {
        lista.mover(k->key() == Qt::Key_Up ? -1 : 1);
        mudou();
        return true;
    }
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
        grade->setFocus();
        return true;
    }
    // Just a single printable character is tested, so Backspace and the Ctrl shortcuts, whose text
    // is a control character, still reach the line edit.
    const QString t = k->text();
    return t.size() == 1 && t[0].isPrint() && !lista.aceitaCaractere(t[0]);
}

// --- widget --------------------------------------------------------------------------------------

TfrmDefaultConsulta::TfrmDefaultConsulta(std::unique_ptr<ListaLogica> logica, const QString& legenda, QWidget* pai)
    : QWidget(pai)
    , m_logica(std::move(logica))
{
    setObjectName(QStringLiteral("frmDefaultConsulta"));
    setWindowTitle(legenda);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(4, 4, 4, 4);

    // Built from the member, not from the parameter, which is already empty after the move.
    m_modelo = new ModeloLista(*m_logica, this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGrid"));
    m_grid->setModel(m_modelo);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(22);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->horizontalHeader()->setSectionsClickable(true);
    m_grid->installEventFilter(this);
    l->addWidget(m_grid, 1);

    auto* comandos = new QWidget(this);
    comandos->setObjectName(QStringLiteral("pnlComandos"));
    auto* lc = new QHBoxLayout(comandos);
    lc->setContentsMargins(0, 0, 0, 0);
    m_box = new QGroupBox(comandos);
    m_box->setObjectName(QStringLiteral("BoxPesquisa"));
    auto* lb = new QHBoxLayout(m_box);
    m_pesquisa = new QLineEdit(m_box);
    m_pesquisa->setObjectName(QStringLiteral("edtTextoPesquisa"));
    m_pesquisa->setMaxLength(35);
    m_pesquisa->setPlaceholderText(QStringLiteral("Digite aqui sua pesquisa"));
    m_pesquisa->installEventFilter(this);
    lb->addWidget(m_pesquisa);
    lc->addWidget(m_box, 1);

    auto* painel = new QWidget(comandos);
    painel->setObjectName(QStringLiteral("Panel1"));
    auto* lp = new QHBoxLayout(painel);
    lp->setContentsMargins(0, 0, 0, 0);
    const auto botao = [&](const char* nome, const char* texto) {
        auto* b = new QPushButton(QString::fromUtf8(texto), painel);
        b->setObjectName(QString::fromLatin1(nome));
        b->setMinimumSize(90, 40);
        // Without focus on the buttons, a click leaves the keyboard where it was, in the search
        // box or the grid.
        b->setFocusPolicy(Qt::NoFocus);
        lp->addWidget(b);
        return b;
    };
    m_novo = botao("btnNovo", "F2 | Novo");
    m_alterar = botao("btnAlterar", "F3 | Alterar");
    // The caption says Cancelar, but the click runs excluir, as Delete does in the grid.
    m_deletar = botao("btnDeletar", "F4 | Cancelar");
    m_atualizar = botao("btnAtualizar", "F5 | Atualizar");
    lc->addWidget(painel);
    l->addWidget(comandos);

    connect(m_novo, &QPushButton::clicked, this, [this] { executarAcao([this] { return m_logica->novo(); }); });
    connect(m_alterar, &QPushButton::clicked, this, [this] { executarAcao([this] { return m_logica->alterar(); }); });
    connect(m_deletar, &QPushButton::clicked, this, [this] { executarAcao([this] { return m_logica->excluir(); }); });
    connect(m_atualizar, &QPushButton::clicked, this, [this] {
        m_atualizar->hide();
        m_logica->atualizar();
        m_atualizar->show();
        atualizarTela();
    });
    connect(m_grid, &QTableView::doubleClicked, this, [this] {
        if (m_alterar->isVisible())
            m_alterar->click();
    });
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int coluna) {
        m_pesquisa->blockSignals(true);
        m_pesquisa->clear();
        m_pesquisa->blockSignals(false);
        try {
            m_logica->cliqueTitulo(coluna);
        } catch (const std::exception& e) {
            mostrarErro(e);
        }
        // Runs after a failure too, so titles and legend match the column the logic now holds.
        atualizarTela();
        m_pesquisa->setFocus();
    });
    connect(m_pesquisa, &QLineEdit::textEdited, this, [this](const QString& texto) {
        // Upper case, as every search box of the program.
        if (texto != texto.toUpper()) {
            // setText sends the cursor to the end, so its place is kept: an x typed between A and
            // B gives AXB with the cursor still after the X. setText does not emit textEdited, so
            // this handler is not entered again.
            const int cursor = m_pesquisa->cursorPosition();
            m_pesquisa->setText(texto.toUpper());
            m_pesquisa->setCursorPosition(cursor);
        }
        try {
            // Read back from the box, since texto still has the case that was typed.
            m_logica->setTexto(m_pesquisa->text());
        } catch (const std::exception& e) {
            mostrarErro(e);
        }
        atualizarTela();
    });
    // setModel creates the selection model, so this connection has to come after it.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& i) {
        if (m_sincronizando || !i.isValid())
            return;
        m_logica->setLinhaAtual(i.row());
        atualizarBotoes();
    });
    atualizarTela();
}

TfrmDefaultConsulta::~TfrmDefaultConsulta() = default;

void TfrmDefaultConsulta::iniciar(bool abrirQuery)
{
    if (abrirQuery) {
        try {
            m_logica->AbrirConsulta();
        } catch (const std::exception& e) {
            mostrarErro(e);
        }
    }
    atualizarTela();
    // Widths come after the redraw, because the header has no sections to resize until the reset
    // has read the columns. The last column fills the remaining space whatever its largura.
    for (int i = 0; i < m_logica->colunas().size(); ++i)
        m_grid->setColumnWidth(i, m_logica->colunas()[i].largura);
    m_pesquisa->setFocus();
}

void TfrmDefaultConsulta::mostrarErro(const std::exception& e)
{
    m_logica->dialogos().mensagem(mensagemErroBanco(e), Dialogos::Tipo::Erro);
}

// The answer of the action is not used: the screen is redrawn whether or not the list changed.
// Exceptions are caught here because Qt does not support them leaving a slot.
void TfrmDefaultConsulta::executarAcao(const std::function<bool()>& acao)
{
    try {
        acao();
    } catch (const std::exception& e) {
        mostrarErro(e);
    }
    atualizarTela();
}

void TfrmDefaultConsulta::atualizarTela()
{
    // While this is set, the row change caused by selectRow is not written back to the logic,
    // where it came from.
    m_sincronizando = true;
    m_modelo->recarregar();
    m_box->setTitle(m_logica->legendaPesquisa());
    const qsizetype atual = m_logica->linhaAtual();
    if (atual >= 0)
        m_grid->selectRow(static_cast<int>(atual));
    m_sincronizando = false;
    atualizarBotoes();
}

// Visibility doubles as the permission test for F2, F3, F4, Enter, Delete and the double click.
// With no current row (-1), podeAlterar and podeExcluir are false, so F3 and F4 do nothing while
// F2 may still work.
void TfrmDefaultConsulta::atualizarBotoes()
{
    m_novo->setVisible(m_logica->podeNovo());
    m_alterar->setVisible(m_logica->podeAlterar());
    m_deletar->setVisible(m_logica->podeExcluir());
}

// close() is the fallback for when fecharAbaDe returns false.
void TfrmDefaultConsulta::fecharTela()
{
    if (!TTDI::fecharAbaDe(this))
        close();
}

// A key press arrives here when the focused child ignored it. Returning without calling the base
// class leaves the event accepted, so F2 with its button hidden stops here.
void TfrmDefaultConsulta::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F2:
        if (m_novo->isVisible())
            m_novo->click();
        return;
    case Qt::Key_F3:
        if (m_alterar->isVisible())
            m_alterar->click();
        return;
    case Qt::Key_F4:
        if (m_deletar->isVisible())
            m_deletar->click();
        return;
    case Qt::Key_F5:
        m_atualizar->click();
        return;
    case Qt::Key_F6:
        m_pesquisa->setFocus();
        // With the old text selected, the next character typed replaces it.
        m_pesquisa->selectAll();
        return;
    case Qt::Key_Escape:
        if (m_logica->sair())
            fecharTela();
        return;
    default:
        QWidget::keyPressEvent(e);
    }
}

// Sees the keys before the search box and the grid do; returning true keeps them from the widget.
bool TfrmDefaultConsulta::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() != QEvent::KeyPress)
        return QWidget::eventFilter(o, e);
    auto* k = static_cast<QKeyEvent*>(e);
    if (o == m_pesquisa)
        return teclaNaPesquisa(k, *m_logica, m_grid, [this] { atualizarTela(); });
    if (o == m_grid) {
        if (k->key() == Qt::Key_Delete) {
            if (m_deletar->isVisible())
                m_deletar->click();
            return true;
        }
        // Completes the keyboard path: Enter in the search box moves the focus to the grid, and a
        // second Enter here opens the register for the current row.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (m_alterar->isVisible())
                m_alterar->click();
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

} // namespace quorel
