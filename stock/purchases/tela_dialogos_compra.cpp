// The two dialogs of a purchase: the variant grid of a line and the instalments of the purchase.
#include "app/forms/dialogos.h"
#include "base/errors.h"
#include "people/telas_comum.h"
#include "stock/purchases/telas_compra.h"
#include "stock/telas_comum.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quorel::compras {

// Finds an open cell editor by looking for a visible widget among the viewport's children.
// Visibility has to be tested because an editor that has just closed is hidden first and deleted
// later, so it can still be listed as a child. The key filters use the answer to leave Enter or
// Delete to the editor, and the dialogs use it to avoid acting in the middle of typing.
bool editandoCelula(const QAbstractItemView* grade)
{
    // A cell's editor is the only widget these grids put on their viewport.
    for (const QObject* o : grade->viewport()->children())
        if (const auto* w = qobject_cast<const QWidget*>(o); w && w->isVisible())
            return true;
    return false;
}

// --- variant grid -------------------------------------------------------------------------------

TFrmGradeCo::TFrmGradeCo(TDados& dados, Dialogos& dialogos, int linha, QWidget* pai)
    : QDialog(pai)
    , m_logica(dados, dialogos, linha)
    , m_dialogos(dialogos)
{
    setObjectName(QStringLiteral("FrmGradeCo"));
    setWindowTitle(QStringLiteral("Compra | Grade de Produto"));
    auto* raiz = new QVBoxLayout(this);
    m_grade = new QTableWidget(0, 3);
    m_grade->setObjectName(QStringLiteral("gradeVariantes"));
    m_grade->setHorizontalHeaderLabels({QStringLiteral("Descrição"), QStringLiteral("Quantidade"), QStringLiteral("Preço")});
    m_grade->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_grade->verticalHeader()->setVisible(false);
    // Typing over a cell, the edit key or a double click opens the editor. A single click just
    // moves the current cell, so Enter can then serve as movement in eventFilter().
    m_grade->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed | QAbstractItemView::DoubleClicked);
    raiz->addWidget(m_grade, 1);
    auto* baixo = new QHBoxLayout;
    m_qtdItem = new QLineEdit;
    m_qtdGrade = new QLineEdit;
    for (QLineEdit* e : {m_qtdItem, m_qtdGrade}) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    baixo->addWidget(new QLabel(QStringLiteral("Quantidade Item")));
    baixo->addWidget(m_qtdItem);
    baixo->addWidget(new QLabel(QStringLiteral("Quantidade Grade")));
    baixo->addWidget(m_qtdGrade);
    baixo->addStretch();
    auto* sair = estoque::novoBotao(QStringLiteral("Esc | Sair"));
    baixo->addWidget(sair);
    raiz->addLayout(baixo);
    connect(sair, &QPushButton::clicked, this, &TFrmGradeCo::reject);
    // cellChanged is emitted for writes by preencher() as well as by the user, hence the flag:
    // without it a refill would call the logic and start another refill. Column 0 holds the
    // description and has nothing to store.
    connect(m_grade, &QTableWidget::cellChanged, this, [this](int variante, int coluna) {
        if (m_preenchendo || coluna == 0)
            return;
        const QString t = m_grade->item(variante, coluna)->text();
        estoque::executarAcao(m_dialogos, [&] {
            if (coluna == 1)
                m_logica.definirQuantidade(variante, t);
            else
                m_logica.definirPreco(variante, t);
        });
        // Runs whether or not the logic took the text, so the cell ends up showing the stored
        // number, formatted, and not what was typed.
        preencher();
    });
    m_grade->installEventFilter(this);
    preencher();
    if (m_grade->rowCount() > 0)
        m_grade->setCurrentCell(0, 1);
    m_grade->setFocus();
    resize(520, 380);
}

// Copies the logic's rows into the grid under m_preenchendo, which silences the cellChanged
// handler. An empty list leaves a grid without rows and both loops idle.
void TFrmGradeCo::preencher()
{
    m_preenchendo = true;
    const auto& linhas = m_logica.linhas();
    // setRowCount() adds rows whose items are null, so the items must exist before the texts are
    // set below. With 4 variants the first call goes from 0 to 4 rows and creates 12 items; later
    // calls find 4 rows and keep them.
    if (m_grade->rowCount() != linhas.size()) {
        m_grade->setRowCount(int(linhas.size()));
        for (int i = 0; i < linhas.size(); ++i)
            for (int c = 0; c < 3; ++c) {
                auto* item = new QTableWidgetItem;
                if (c == 0)
                    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
                else
                    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                m_grade->setItem(i, c, item);
            }
    }
    // The cells are written over in place: the one just typed may still have its editor open.
    for (int i = 0; i < linhas.size(); ++i) {
        m_grade->item(i, 0)->setText(linhas[i].descricao);
        m_grade->item(i, 1)->setText(linhas[i].qtd.toStringBR(3));
        m_grade->item(i, 2)->setText(linhas[i].preco.toStringBR(2));
    }
    m_qtdItem->setText(m_logica.quantidadeItem());
    m_qtdGrade->setText(m_logica.quantidadeGrade().toStringBR(3));
    m_preenchendo = false;
}

bool TFrmGradeCo::eventFilter(QObject* o, QEvent* e)
{
    if (o == m_grade && e->type() == QEvent::KeyPress && !editandoCelula(m_grade)) {
        auto* k = static_cast<QKeyEvent*>(e);
        // With 2 variants Enter walks (0,1), (0,2), (1,1), (1,2) and then stays. From the
        // description column it goes straight to the next row's quantity.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // Enter goes from the quantity to the price, then to the next variant's quantity.
            const int linha = m_grade->currentRow(), coluna = m_grade->currentColumn();
            if (coluna == 1)
                m_grade->setCurrentCell(linha, 2);
            else if (linha + 1 < m_grade->rowCount())
                m_grade->setCurrentCell(linha + 1, 1);
            // The key is consumed even on the last price, where nothing moves, so it does not
            // travel on to QDialog, where Enter can press a default button.
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

// Esc, the exit button and the window's close button all end here. An open editor blocks the
// close, so a half-typed value is neither lost nor skipped by the check in the logic.
void TFrmGradeCo::reject()
{
    if (editandoCelula(m_grade))
        return;
    // Starts as false so that an action that ends before assigning it leaves the dialog open.
    bool fechar = false;
    estoque::executarAcao(m_dialogos, [&] { fechar = m_logica.fechar(); });
    if (fechar)
        QDialog::reject();
}

// --- instalments --------------------------------------------------------------------------------

TfrmCPParcela::TfrmCPParcela(CPParcelaLogica& logica, Dialogos& dialogos, QWidget* pai)
    : QDialog(pai)
    , m_logica(logica)
    , m_dialogos(dialogos)
{
    setObjectName(QStringLiteral("frmCPParcela"));
    setWindowTitle(QStringLiteral("Contas à Pagar - Parcelas"));
    auto* raiz = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    // Builds one label and field pair and registers the field in m_campos under its name.
    // lerCampos() and preencher() find the fields by these same strings, so a name changed here
    // must change there too.
    const auto campo = [this, g](const char* nome, const char* rotulo, int coluna, bool leitura) {
        auto* e = new QLineEdit;
        e->setObjectName(QStringLiteral("edt") + QString::fromLatin1(nome));
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (leitura) {
            e->setReadOnly(true);
            e->setFocusPolicy(Qt::NoFocus);
        } else {
            // Digits and the comma only.
            e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9,]*")), e));
        }
        m_campos.insert(QString::fromLatin1(nome), e);
        g->addWidget(new QLabel(QString::fromUtf8(rotulo)), 0, coluna);
        g->addWidget(e, 1, coluna);
        return e;
    };
    campo("SUBTOTAL", "SubTotal", 0, true);
    auto* parcelas = campo("PARCELAS", "Parcelas", 1, false);
    auto* intervalo = campo("INTERVALO", "Intervalo", 2, false);
    auto* entrada = campo("ENTRADA", "Entrada(Dinheiro)", 3, false);
    campo("TOTAL", "Total", 4, true);
    raiz->addLayout(g);
    m_parcelas = new QTableWidget(0, 3);
    m_parcelas->setObjectName(QStringLiteral("gradeParcelas"));
    m_parcelas->setHorizontalHeaderLabels({QStringLiteral("Documento"), QStringLiteral("Vencimento"), QStringLiteral("Valor")});
    m_parcelas->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_parcelas->verticalHeader()->setVisible(false);
    raiz->addWidget(m_parcelas, 1);
    m_totalParcelas = new QLabel;
    m_totalParcelas->setObjectName(QStringLiteral("lblTotalParcelas"));
    m_totalParcelas->setAlignment(Qt::AlignRight);
    raiz->addWidget(m_totalParcelas);
    auto* botoes = new QHBoxLayout;
    m_gerar = estoque::novoBotao(QStringLiteral("F2|Gerar"));
    auto* excluir = estoque::novoBotao(QStringLiteral("F3|Excluir"));
    auto* cancelar = estoque::novoBotao(QStringLiteral("F4|Cancelar"));
    auto* concluir = estoque::novoBotao(QStringLiteral("F5|Concluir"));
    for (QPushButton* b : {m_gerar, excluir, cancelar, concluir})
        botoes->addWidget(b);
    raiz->addLayout(botoes);

    auto* enter = new pessoas::EnterComoTab(this);
    // Qt calls the filter installed last first. This dialog therefore sees F2 to F5 before the
    // filter that handles Enter does.
    for (QLineEdit* e : {parcelas, intervalo, entrada}) {
        e->installEventFilter(enter);
        e->installEventFilter(this);
    }
    // With the focus in the grid, F2 would otherwise be taken as the view's own edit key and open
    // a cell instead of reaching gerar().
    m_parcelas->installEventFilter(this);
    // Leaving the down payment stores all three typed fields before sairEntrada() works on them,
    // then redraws whatever it changed.
    connect(entrada, &QLineEdit::editingFinished, this, [this] {
        if (m_preenchendo)
            return;
        lerCampos();
        m_logica.sairEntrada();
        preencher();
    });
    connect(m_gerar, &QPushButton::clicked, this, &TfrmCPParcela::gerar);
    connect(excluir, &QPushButton::clicked, this, [this] {
        m_logica.excluir();
        preencher();
    });
    connect(cancelar, &QPushButton::clicked, this, &TfrmCPParcela::reject);
    connect(concluir, &QPushButton::clicked, this, &TfrmCPParcela::concluir);
    // Any edited cell sends its whole row to the logic, so the column is ignored. A date that does
    // not exist, such as 31/02, an amount that does not parse or a negative one brings the
    // warning; zero passes. The refill afterwards puts the stored row back when the input was
    // refused.
    connect(m_parcelas, &QTableWidget::cellChanged, this, [this](int linha, int) {
        if (m_preenchendo)
            return;
        const QString doc = m_parcelas->item(linha, 0)->text();
        const QDate venc = QDate::fromString(m_parcelas->item(linha, 1)->text().trimmed(), QStringLiteral("dd/MM/yyyy"));
        const std::optional<Currency> valor = Currency::parse(m_parcelas->item(linha, 2)->text().trimmed());
        if (!venc.isValid() || !valor || valor->isNegative())
            m_dialogos.mensagem(QStringLiteral("Valor Inválido!"), Dialogos::Tipo::Aviso);
        else
            m_logica.definirParcela(linha, doc, venc, *valor);
        preencher();
    });
    preencher();
    parcelas->setFocus();
    parcelas->selectAll();
    resize(620, 420);
}

// Moves the three editable fields into the logic as plain text. gerar() and concluir() call it
// first because the logic works on its own copies and not on the widgets.
void TfrmCPParcela::lerCampos()
{
    m_logica.parcelas = qobject_cast<QLineEdit*>(m_campos.value(QStringLiteral("PARCELAS")))->text();
    m_logica.intervalo = qobject_cast<QLineEdit*>(m_campos.value(QStringLiteral("INTERVALO")))->text();
    m_logica.entrada = qobject_cast<QLineEdit*>(m_campos.value(QStringLiteral("ENTRADA")))->text();
}

void TfrmCPParcela::preencher()
{
    m_preenchendo = true;
    // setText() sends the cursor to the end and drops the selection, so a field that already shows
    // the value is left untouched.
    const auto mostrar = [this](const char* nome, const QString& v) {
        if (auto* e = qobject_cast<QLineEdit*>(m_campos.value(QString::fromLatin1(nome))); e && e->text() != v)
            e->setText(v);
    };
    mostrar("SUBTOTAL", m_logica.subTotal());
    mostrar("PARCELAS", m_logica.parcelas);
    mostrar("INTERVALO", m_logica.intervalo);
    mostrar("ENTRADA", m_logica.entrada);
    mostrar("TOTAL", m_logica.total());
    const auto& linhas = m_logica.linhas();
    // The number of instalments changes when they are generated or deleted. New rows have no items
    // yet, so they are created here before the loop below writes through them.
    if (m_parcelas->rowCount() != linhas.size()) {
        m_parcelas->setRowCount(int(linhas.size()));
        for (int i = 0; i < linhas.size(); ++i)
            for (int c = 0; c < 3; ++c) {
                auto* item = new QTableWidgetItem;
                if (c == 2)
                    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                m_parcelas->setItem(i, c, item);
            }
    }
    for (int i = 0; i < linhas.size(); ++i) {
        m_parcelas->item(i, 0)->setText(linhas[i].doc);
        m_parcelas->item(i, 1)->setText(linhas[i].vencimento.toString(QStringLiteral("dd/MM/yyyy")));
        m_parcelas->item(i, 2)->setText(linhas[i].valor.toStringBR(2));
    }
    m_totalParcelas->setText(QStringLiteral("Total Parcelas: ") + m_logica.totalParcelas().toStringBR(2));
    m_preenchendo = false;
}

void TfrmCPParcela::gerar()
{
    // Disabled while the action runs, so that a click cannot start a second one on top of it.
    m_gerar->setEnabled(false);
    lerCampos();
    estoque::executarAcao(m_dialogos, [this] { m_logica.gerar(); });
    preencher();
    m_gerar->setEnabled(true);
    // Puts the cursor on the amount of the first instalment, ready to be corrected. With no rows
    // the focus stays where it was.
    if (m_parcelas->rowCount() > 0) {
        m_parcelas->setFocus();
        m_parcelas->setCurrentCell(0, 2);
    }
}

// Reads the fields, lets the logic finish and redraws in either case. It closes through accept()
// when the logic agreed, which bypasses reject() and so does not call cancelar().
void TfrmCPParcela::concluir()
{
    if (editandoCelula(m_parcelas))
        m_parcelas->setFocus(); // the cell being typed is written first
    lerCampos();
    bool ok = false;
    estoque::executarAcao(m_dialogos, [&] { ok = m_logica.concluir(); });
    preencher();
    if (ok)
        accept();
}

// Serves keys that reach the dialog and also those eventFilter() passes on from the fields and the
// grid. Other keys go to QDialog, where Esc leads to reject().
void TfrmCPParcela::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F2:
        gerar();
        return;
    case Qt::Key_F3:
        m_logica.excluir();
        preencher();
        return;
    case Qt::Key_F4:
        reject();
        return;
    case Qt::Key_F5:
        concluir();
        return;
    default:
        break;
    }
    QDialog::keyPressEvent(e);
}

bool TfrmCPParcela::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // The key codes of F2 to F5 are consecutive, so a range test covers the four actions.
        if (k->key() >= Qt::Key_F2 && k->key() <= Qt::Key_F5) {
            // What is being typed counts before the action.
            if (auto* l = qobject_cast<QLineEdit*>(o))
                emit l->editingFinished();
            // Called directly and then reported as handled, so the field or grid does not process
            // the same key again. By then the emitted editingFinished, a direct call, has already
            // stored the down payment.
            keyPressEvent(k);
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

// The logic belongs to the caller and is still there after the dialog closes, so it has to be told
// of the cancellation before QDialog reports the rejection.
void TfrmCPParcela::reject()
{
    // Cancelled, or closed any other way: the purchase is not finished.
    m_logica.cancelar();
    QDialog::reject();
}

} // namespace quorel::compras
