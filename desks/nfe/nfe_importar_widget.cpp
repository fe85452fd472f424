/*
 * Lets the user find documents of one of four origins and hand the chosen ones to the logic
 * object, which holds the list, the selection and the current row. Keys, buttons and grid events
 * change that object first, and mostrar() then redraws the grid from it, so the grid is a view and
 * not a store. A search passes the period, name and number to Filtra; a successful import closes
 * the dialog as accepted, and a refused one leaves it open.
 */
#include "desks/nfe/nfe_importar_widget.h"

#include "app/forms/dialogos.h"
#include "base/errors.h"
#include "issuing/grade_fiscal.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quorel::issuing {

namespace {

// One row drives a page's button, its key and its heading; both texts are UTF-8 and are read with
// fromUtf8.
struct PaginaImportacao {
    OrigemImportacao origem;
    int tecla;
    const char* botao;
    const char* titulo;
};

// The buttons appear in this order. Origins and keys must stay distinct, because keyPressEvent
// takes the first row whose key matches and mostrarOrigem looks the heading up by origin.
const PaginaImportacao kPaginasImportacao[] = {
    {OrigemImportacao::Pedido, Qt::Key_F2, "F2 Pedido", "Pedidos de Venda"},
    {OrigemImportacao::Orcamento, Qt::Key_F3, "F3 Orçamento", "Orçamentos"},
    {OrigemImportacao::DevolucaoCompra, Qt::Key_F4, "F4 Devolução de Compra", "Devoluções de Compra"},
    {OrigemImportacao::DevolucaoVenda, Qt::Key_F5, "F5 Devolução de Venda", "Devoluções de Venda"},
};

} // namespace

TfrmImportarNFe::TfrmImportarNFe(TDados& dados, Dialogos& dialogos, EditorNFe& editor, QWidget* pai)
    : QDialog(pai)
    , m_logica(dados, dialogos, editor)
    , m_dialogos(dialogos)
{
    setObjectName(QStringLiteral("frmImportarNFe"));
    setWindowTitle(QStringLiteral("Importar"));
    resize(900, 560);
    auto* v = new QVBoxLayout(this);
    auto* menu = new QHBoxLayout;
    for (const PaginaImportacao& p : kPaginasImportacao) {
        auto* b = new QPushButton(QString::fromUtf8(p.botao), this);
        // An auto-default button in a QDialog can be pressed by an Enter that no field consumed,
        // such as one in the grid, so it is turned off on the buttons here.
        b->setAutoDefault(false);
        b->setMinimumHeight(40);
        menu->addWidget(b);
        const OrigemImportacao o = p.origem;
        connect(b, &QPushButton::clicked, this, [this, o] { mostrarOrigem(o); });
    }
    v->addLayout(menu);
    m_titulo = grade::negrito(QStringLiteral("Escolha o tipo de documento (F2 a F5)"), this);
    v->addWidget(m_titulo);

    auto* filtro = new QGridLayout;
    m_numero = new QLineEdit(this);
    // Nine digits fit an int, so toInt() in pesquisar() cannot overflow; an empty field becomes 0
    // there.
    m_numero->setValidator(new QIntValidator(0, 999999999, m_numero));
    m_de = new QDateEdit(QDate::currentDate(), this);
    m_ate = new QDateEdit(QDate::currentDate(), this);
    for (QDateEdit* d : {m_de, m_ate}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
    }
    m_nome = new QLineEdit(this);
    filtro->addWidget(new QLabel(QStringLiteral("Número"), this), 0, 0);
    filtro->addWidget(new QLabel(QStringLiteral("Período"), this), 0, 1, 1, 2);
    filtro->addWidget(new QLabel(QStringLiteral("Selecione o Cliente"), this), 0, 3);
    filtro->addWidget(m_numero, 1, 0);
    filtro->addWidget(m_de, 1, 1);
    filtro->addWidget(m_ate, 1, 2);
    filtro->addWidget(m_nome, 1, 3);
    auto* pesquisar = new QPushButton(QStringLiteral("F9 |  Pesquisar"), this);
    pesquisar->setAutoDefault(false);
    filtro->addWidget(pesquisar, 1, 4);
    filtro->setColumnStretch(3, 1);
    v->addLayout(filtro);

    m_todos = new QCheckBox(QStringLiteral("Selecionar todos"), this);
    v->addWidget(m_todos);
    m_grade = grade::nova(this, {QStringLiteral("Sel."), QStringLiteral("Cód."), QStringLiteral("Data"), QStringLiteral("Cliente"), QStringLiteral("Total")});
    m_grade->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    v->addWidget(m_grade, 1);

    auto* rodape = new QHBoxLayout;
    rodape->addStretch();
    auto* importar = new QPushButton(QStringLiteral("F10 | Importar"), this);
    importar->setAutoDefault(false);
    importar->setMinimumHeight(40);
    rodape->addWidget(importar);
    v->addLayout(rodape);

    connect(pesquisar, &QPushButton::clicked, this, &TfrmImportarNFe::pesquisar);
    connect(importar, &QPushButton::clicked, this, [this, importar] {
        // Disabled for the length of the call, so a second click cannot start another import if
        // this one opens a dialog of its own.
        importar->setEnabled(false);
        this->importar();
        importar->setEnabled(true);
    });
    connect(m_todos, &QCheckBox::toggled, this, [this](bool marcar) {
        m_logica.selecionarTodos(marcar);
        mostrar();
    });
    connect(m_grade, &QTableWidget::cellDoubleClicked, this, [this](int linha) {
        m_logica.alternarSelecao(linha);
        mostrar();
    });
    connect(m_grade, &QTableWidget::currentCellChanged, this, [this](int linha) { m_logica.setAtual(linha); });
    // textEdited comes from typing and not from setText, so rewriting the text in capitals does
    // not call this slot again.
    connect(m_nome, &QLineEdit::textEdited, this, [this](const QString& t) { m_nome->setText(t.toUpper()); });
    for (QWidget* w : {static_cast<QWidget*>(m_numero), static_cast<QWidget*>(m_de), static_cast<QWidget*>(m_ate),
                       static_cast<QWidget*>(m_nome), static_cast<QWidget*>(m_grade)})
        w->installEventFilter(this);
    // Opening on the sales page sets up the columns and the check box. That call also writes the
    // page's heading, so the prompt to choose has to be put back after it.
    mostrarOrigem(OrigemImportacao::Pedido);
    m_escolheu = false;
    m_titulo->setText(QStringLiteral("Escolha o tipo de documento (F2 a F5)"));
}

void TfrmImportarNFe::mostrarOrigem(OrigemImportacao o)
{
    m_logica.setOrigem(o);
    m_escolheu = true;
    for (const PaginaImportacao& p : kPaginasImportacao)
        if (p.origem == o)
            m_titulo->setText(QString::fromUtf8(p.titulo));
    const bool selecao = ImportarNFeLogica::porSelecao(o);
    m_todos->setVisible(selecao);
    // Unticking the box would emit toggled and run selecionarTodos(false) with a redraw; this
    // reset is for the box alone.
    m_todos->blockSignals(true);
    m_todos->setChecked(false);
    m_todos->blockSignals(false);
    m_grade->setColumnHidden(0, !selecao);
    mostrar();
    m_nome->setFocus();
}

void TfrmImportarNFe::pesquisar()
{
    try {
        m_logica.Filtra(m_de->date(), m_ate->date(), m_nome->text(), m_numero->text().toInt());
    } catch (const std::exception& e) {
        // Erro carries its own message text; another std::exception is shown by its what() text,
        // read as UTF-8.
        const auto* erro = dynamic_cast<const Erro*>(&e);
        m_dialogos.mensagem(erro ? erro->mensagem() : QString::fromUtf8(e.what()), Dialogos::Tipo::Erro);
    }
    mostrar();
    m_grade->setFocus();
}

void TfrmImportarNFe::importar()
{
    if (m_logica.importar())
        accept();
}

void TfrmImportarNFe::mostrar()
{
    const auto& docs = m_logica.documentos();
    // Filling the grid would otherwise emit currentCellChanged, and setAtual could overwrite the
    // current row before it is restored below.
    m_grade->blockSignals(true);
    m_grade->setRowCount(int(docs.size()));
    for (int r = 0; r < docs.size(); ++r) {
        const DocumentoImportacao& d = docs[r];
        const QStringList c {d.selecionado ? QStringLiteral("☑") : QStringLiteral("☐"), QString::number(d.codigo),
                             d.data.toString(QStringLiteral("dd/MM/yyyy")), d.nome, d.total.toStringBR(2)};
        for (int k = 0; k < c.size(); ++k)
            grade::celula(m_grade, r, k, c[k], k == 1 || k == 4);
    }
    // Column 1 and not 0, since the selection column is hidden for origins without selection.
    if (m_logica.atual() >= 0)
        m_grade->setCurrentCell(m_logica.atual(), 1);
    m_grade->blockSignals(false);
}

void TfrmImportarNFe::keyPressEvent(QKeyEvent* e)
{
    for (const PaginaImportacao& p : kPaginasImportacao)
        if (e->key() == p.tecla) {
            mostrarOrigem(p.origem);
            return;
        }
    if (e->key() == Qt::Key_F9) {
        pesquisar();
        return;
    }
    if (e->key() == Qt::Key_F10) {
        importar();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool TfrmImportarNFe::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() != QEvent::KeyPress)
        return QDialog::eventFilter(o, e);
    auto* k = static_cast<QKeyEvent*>(e);
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    // Space is used up here so that the grid does not also act on it.
    if (o == m_grade && k->key() == Qt::Key_Space) {
        m_logica.alternarSelecao(m_grade->currentRow());
        mostrar();
        return true;
    }
    // Enter in the name field searches, and in the number and dates it moves to the next field; in
    // the grid it goes on to the base class.
    if (enter && o != m_grade) {
        if (o == m_nome)
            pesquisar();
        else
            focusNextChild();
        return true;
    }
    return QDialog::eventFilter(o, e);
}

} // namespace quorel::issuing
