// The variant and serial pick dialogs.
#include "pos/sale/variantes_widget.h"

#include "pos/sale/precos.h"
#include "pos/sale/variantes.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quorel::pos {

// The rows are copied from the logic once, here, so GradeLogica::abrir must have run before the
// dialog is built. The dialog keeps a reference to the logic, which has to outlive it.
TFrmGrade::TFrmGrade(GradeLogica& logica, QWidget* parent)
    : QDialog(parent)
    , m_logica(logica)
{
    setObjectName(QStringLiteral("FrmGrade"));
    setWindowTitle(QStringLiteral("Grade de Produto"));
    auto* l = new QVBoxLayout(this);
    m_grade = new QTableWidget(0, 2);
    m_grade->setObjectName(QStringLiteral("DBGrid1"));
    m_grade->setHorizontalHeaderLabels({QStringLiteral("Descrição"), QStringLiteral("Preço")});
    m_grade->verticalHeader()->setVisible(false);
    m_grade->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_grade->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grade->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grade->setAlternatingRowColors(true);
    QFont f = m_grade->font();
    f.setPointSize(12);
    m_grade->setFont(f);
    // The filter sees key presses before the table does; the dialog has no button that Enter could
    // trigger.
    m_grade->installEventFilter(this);
    l->addWidget(m_grade, 1);
    auto* ajuda = new QLabel(QStringLiteral("↑ ↓ | Escolher     Enter | Confirmar     Esc | Sem grade"));
    ajuda->setObjectName(QStringLiteral("lblAjuda"));
    l->addWidget(ajuda);
    const QList<Variante>& v = m_logica.variantes();
    m_grade->setRowCount(static_cast<int>(v.size()));
    // Table row r is variant r of the logic. The signals below pass row numbers straight to
    // setAtual, so sorting or filtering the table alone would make it choose the wrong variant.
    for (int r = 0; r < v.size(); ++r) {
        m_grade->setItem(r, 0, new QTableWidgetItem(v[r].descricao));
        auto* preco = new QTableWidgetItem(v[r].preco.toStringBR(2));
        preco->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_grade->setItem(r, 1, preco);
    }
    if (m_logica.atual() >= 0)
        m_grade->selectRow(m_logica.atual());
    // Connected after the rows are filled and the first one selected, so building the window sends
    // nothing to the logic. The signal also fires when only the column changes; setAtual ignores
    // that because the row is the same.
    connect(m_grade, &QTableWidget::currentCellChanged, this, [this](int linha) { m_logica.setAtual(linha); });
    connect(m_grade, &QTableWidget::cellDoubleClicked, this, [this](int linha) {
        // confirmar answers with the logic's row, not the table's, so the clicked row is passed on
        // first.
        m_logica.setAtual(linha);
        escolher();
    });
    resize(420, 360);
}

void TFrmGrade::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Focus goes to the table so that the arrow keys and the filtered Enter work at once.
    m_grade->setFocus();
}

// The answer is stored before accept ends the dialog, so it is ready when the caller reads
// idGrade. Esc goes through QDialog's own reject and never gets here.
void TFrmGrade::escolher()
{
    m_logica.confirmar();
    accept();
}

bool TFrmGrade::eventFilter(QObject* obj, QEvent* e)
{
    if (obj == m_grade && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Key_Return is the main key and Key_Enter the one on the keypad. Returning true stops the
        // event, so neither the table nor the dialog handles the same press again; other keys,
        // arrows and Esc among them, go on as usual.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            escolher();
            return true;
        }
    }
    return QDialog::eventFilter(obj, e);
}

TfrmSerial::TfrmSerial(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSerial"));
    setWindowTitle(QStringLiteral("Serial"));
    auto* l = new QVBoxLayout(this);
    l->addWidget(new QLabel(QStringLiteral("Informe o Serial do Produto")));
    edtSerial = new QLineEdit;
    edtSerial->setObjectName(QStringLiteral("edtSerial"));
    // The field takes no more than 200 characters; longer input is cut.
    edtSerial->setMaxLength(200);
    edtSerial->setMinimumHeight(32);
    QFont f = edtSerial->font();
    f.setPointSize(13);
    edtSerial->setFont(f);
    l->addWidget(edtSerial);
    btnConfirmar = new QPushButton(QStringLiteral("Confirmar"));
    btnConfirmar->setObjectName(QStringLiteral("btnConfirmar"));
    // As the default button it is clicked by Enter in the text field, so the field needs no key
    // handling of its own.
    btnConfirmar->setDefault(true);
    l->addWidget(btnConfirmar);
    l->addWidget(new QLabel(QStringLiteral("Enter | Confirmar     Esc | Sair")));
    // Accepting checks nothing, so an empty field closes the dialog too, and judging the text is
    // left to the caller.
    connect(btnConfirmar, &QPushButton::clicked, this, &QDialog::accept);
    // The size must be set before the move below, which uses rect() to find the dialog's middle.
    // On a 1920 by 1080 screen at the origin, the centre 959,539 less 189,74 puts the corner at
    // 770,465.
    resize(380, 150);
    // Centred on the desktop, whatever window opened it.
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->geometry().center() - rect().center());
}

void TfrmSerial::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    edtSerial->setFocus();
}

} // namespace quorel::pos
