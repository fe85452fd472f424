/*
 * The reprint window: a period filter, a grid of the NFC-e found and a print command, worked by
 * mouse or by F2, F3 and Enter. It holds no database code; ReimprimirLogica searches and prints,
 * and what it raises is shown as a message while the window stays open. The list m_notas and the
 * grid rows run in parallel, so the selected row's index picks the document to print. Searching
 * therefore has to fill both together.
 */
#include "pos/printing/impressao_widget.h"

#include "app/forms/dialogos.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quorel::pos {

TfrmReimprimir::TfrmReimprimir(TDados& dados, Dialogos& dialogos, ImpressaoFiscal& fiscal, QWidget* parent)
    : QDialog(parent)
    , m_dialogos(dialogos)
    , m_logica(dados, fiscal)
{
    setObjectName(QStringLiteral("frmReimprimir"));
    setWindowTitle(QStringLiteral("Reimprimir NFCe"));
    resize(720, 520);
    auto* raiz = new QVBoxLayout(this);
    // The counter runs without window frames: the caption is repeated inside.
    auto* titulo = new QLabel(windowTitle());
    titulo->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold; color: white; padding: 6px; background: #1d2a36;"));
    raiz->addWidget(titulo);
    auto* filtro = new QGroupBox(QStringLiteral("Filtrar"));
    auto* lf = new QHBoxLayout(filtro);
    lf->addWidget(new QLabel(QStringLiteral("Período")));
    const QString hoje = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    m_inicio = new QLineEdit(hoje);
    m_fim = new QLineEdit(hoje);
    m_inicio->setObjectName(QStringLiteral("maskInicio"));
    m_fim->setObjectName(QStringLiteral("maskFim"));
    // The mask leaves the separators in place and admits digits only; whether they form a date is
    // checked by the search.
    for (QLineEdit* e : {m_inicio, m_fim}) {
        e->setInputMask(QStringLiteral("99/99/9999;_"));
        e->setFixedWidth(110);
        // Sends the field's key presses through eventFilter first, where Enter becomes a move to
        // the next control.
        e->installEventFilter(this);
        lf->addWidget(e);
    }
    auto* pesquisar = new QPushButton(QStringLiteral("F2 |  Pesquisar NFCe"));
    // Push buttons in a QDialog are auto-default, so Enter elsewhere in the window could click
    // one. Switched off here and on the print button.
    pesquisar->setAutoDefault(false);
    lf->addWidget(pesquisar);
    lf->addStretch(1);
    raiz->addWidget(filtro);
    auto* legenda = new QLabel(QStringLiteral("NFCe Transmitidos ou Contingência"));
    legenda->setStyleSheet(QStringLiteral("font-weight: bold;"));
    raiz->addWidget(legenda);
    m_grade = new QTableWidget(0, 5);
    m_grade->setObjectName(QStringLiteral("DBGrid1"));
    m_grade->setHorizontalHeaderLabels({QStringLiteral("Número"), QStringLiteral("Série"), QStringLiteral("Emissão"),
                                        QStringLiteral("Cliente"), QStringLiteral("Total")});
    m_grade->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    m_grade->verticalHeader()->setVisible(false);
    m_grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Whole rows, one at a time: a row stands for one document, and btnPedidoClick prints just the
    // current one.
    m_grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grade->setSelectionMode(QAbstractItemView::SingleSelection);
    raiz->addWidget(m_grade, 1);
    auto* imprimir = new QPushButton(QStringLiteral("F3 | Imprimir NFC-e"));
    imprimir->setAutoDefault(false);
    imprimir->setMinimumHeight(40);
    raiz->addWidget(imprimir);
    connect(pesquisar, &QPushButton::clicked, this, [this] { btnFiltrarClick(); });
    connect(imprimir, &QPushButton::clicked, this, [this] { btnPedidoClick(); });
    // Opens with today's documents listed. It must come after the grid and both date fields exist,
    // since the search uses them.
    btnFiltrarClick();
    m_inicio->setFocus();
}

void TfrmReimprimir::btnFiltrarClick()
{
    try {
        // When pesquisar raises, the assignment does not happen and the return below skips the
        // grid, so the former list and its rows stay matched.
        m_notas = m_logica.pesquisar(m_inicio->text(), m_fim->text());
    } catch (const std::exception& e) {
        m_dialogos.mensagem(QString::fromUtf8(e.what()), Dialogos::Tipo::Aviso);
        return;
    }
    // Also removes the rows left over from a longer earlier result. Row i shows m_notas[i];
    // sorting the grid on its own would break that link.
    m_grade->setRowCount(int(m_notas.size()));
    for (int i = 0; i < m_notas.size(); ++i) {
        const auto& n = m_notas[i];
        // The grid takes ownership of each item and deletes the one it replaces, so repeated
        // searches do not pile up.
        m_grade->setItem(i, 0, new QTableWidgetItem(QString::number(n.numero)));
        m_grade->setItem(i, 1, new QTableWidgetItem(n.serie));
        m_grade->setItem(i, 2, new QTableWidgetItem(n.emissao.toString(QStringLiteral("dd/MM/yyyy"))));
        m_grade->setItem(i, 3, new QTableWidgetItem(n.cliente));
        auto* t = new QTableWidgetItem(n.total.toStringBR(2));
        t->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_grade->setItem(i, 4, t);
    }
    // The first row holds the highest number, so F3 can print the newest document at once.
    if (!m_notas.isEmpty())
        m_grade->selectRow(0);
}

void TfrmReimprimir::btnPedidoClick()
{
    const int linha = m_grade->currentRow();
    // With an empty grid the current row is -1, and the command does nothing.
    if (linha < 0 || linha >= m_notas.size())
        return;
    try {
        m_logica.imprimir(m_notas[linha]);
    } catch (const std::exception& e) {
        m_dialogos.mensagem(QString::fromUtf8(e.what()), Dialogos::Tipo::Erro);
    }
}

bool TfrmReimprimir::eventFilter(QObject* obj, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Key_Return is the main key and Key_Enter the one on the number pad; both act alike.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            focusNextChild();
            // True ends the event here. Passed on, it could reach keyPressEvent below as well and
            // move the focus a second time.
            return true;
        }
    }
    return QDialog::eventFilter(obj, e);
}

void TfrmReimprimir::keyPressEvent(QKeyEvent* e)
{
    // Receives the keys that the focused control did not use, so F2 and F3 work from the fields as
    // well as from the buttons.
    switch (e->key()) {
    case Qt::Key_F2:
        btnFiltrarClick();
        return;
    case Qt::Key_F3:
        btnPedidoClick();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Returns without calling QDialog, whose own handling of Enter is to click a default
        // button.
        focusNextChild();
        return;
    default:
        // The remaining keys keep QDialog's behaviour, such as Esc closing the window.
        QDialog::keyPressEvent(e);
    }
}

} // namespace quorel::pos
