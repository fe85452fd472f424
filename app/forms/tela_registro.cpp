/*
 * Supplies building blocks for screens over a Dataset: a grid model, key handling for search
 * lines, a search box tied to a grid, and a dialog with a list page and an edit page. The model
 * works on rows copied by recarregar, so it must be reloaded when the data changes, while irPara
 * and linhaAtual tie the grid's row number to the dataset's cursor. In PesquisaGrade, ligar has to
 * come before aoOrdenar, mostrar and tecla, which use the grid or the model without a test.
 */
#include "app/forms/tela_registro.h"

#include "db/dataset.h"

#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quorel {

// --- grid ----------------------------------------------------------------------------------------

ModeloGradeDataset::ModeloGradeDataset(std::function<Dataset&()> dataset, const QStringList& campos, const QStringList& titulos,
                                       bool linhaEmEdicao, QObject* pai)
    : QAbstractTableModel(pai)
    , m_dataset(std::move(dataset))
    , m_campos(campos)
    , m_titulos(titulos)
    , m_linhaEmEdicao(linhaEmEdicao)
{
}

// Rows already copied still hold the values of the old fields, so recarregar has to follow.
void ModeloGradeDataset::definirColunas(const QStringList& campos, const QStringList& titulos)
{
    beginResetModel();
    m_campos = campos;
    m_titulos = titulos;
    endResetModel();
}

int ModeloGradeDataset::rowCount(const QModelIndex& pai) const
{
    return pai.isValid() ? 0 : int(m_linhas.size());
}

int ModeloGradeDataset::columnCount(const QModelIndex& pai) const
{
    return pai.isValid() ? 0 : int(m_campos.size());
}

QVariant ModeloGradeDataset::headerData(int secao, Qt::Orientation o, int papel) const
{
    // The limit is the number of titles, not of fields: a column beyond the last title gets no
    // caption from here.
    if (o != Qt::Horizontal || secao < 0 || secao >= m_titulos.size())
        return {};
    if (papel == Qt::DisplayRole)
        return m_titulos[secao];
    if (papel == Qt::FontRole && secao == m_negrito) {
        QFont f;
        f.setBold(true);
        return f;
    }
    return {};
}

void ModeloGradeDataset::setTitulos(const QStringList& titulos, int negrito)
{
    m_titulos = titulos;
    m_negrito = negrito;
    emit headerDataChanged(Qt::Horizontal, 0, int(m_campos.size()) - 1);
}

// A field the dataset lacks gives a null instead of being skipped, so the values stay lined up
// with m_campos.
QVariantList ModeloGradeDataset::linhaDoCursor(Dataset& ds) const
{
    QVariantList linha;
    for (const QString& campo : m_campos)
        linha << (ds.temCampo(campo) ? ds.valor(campo) : QVariant());
    return linha;
}

void ModeloGradeDataset::recarregar()
{
    beginResetModel();
    m_linhas.clear();
    Dataset& ds = m_dataset();
    // Copying the rows moves the dataset's cursor, so its place is saved and restored by irPara.
    // During an edit the cursor must stay on its row, so the walk is skipped: the grid shows that
    // single row when m_linhaEmEdicao is set, and otherwise stays empty.
    if (ds.ativo() && !ds.editando()) {
        const qsizetype atual = ds.posicao();
        for (ds.primeiro(); !ds.eof(); ds.proximo())
            m_linhas << linhaDoCursor(ds);
        irPara(int(atual));
    } else if (ds.ativo() && m_linhaEmEdicao) {
        m_linhas << linhaDoCursor(ds);
    }
    endResetModel();
}

// Steps from the first row, as rows count from 0: for row 3, primeiro and three times proximo. A
// row past the end stops at the last one, so 9 in a list of 5 gives 4. Nothing moves while the
// dataset is closed, empty or being edited.
void ModeloGradeDataset::irPara(int linha)
{
    Dataset& ds = m_dataset();
    if (!ds.ativo() || ds.editando() || ds.vazio() || linha < 0 || ds.posicao() == linha)
        return;
    ds.primeiro();
    for (int i = 0; i < linha && !ds.eof(); ++i)
        ds.proximo();
    if (ds.eof())
        ds.ultimo();
}

int ModeloGradeDataset::linhaAtual() const
{
    Dataset& ds = m_dataset();
    return ds.ativo() && !ds.vazio() ? int(ds.posicao()) : -1;
}

// --- search line ---------------------------------------------------------------------------------

QPushButton* botaoComando(const QString& texto, int altura, QWidget* pai)
{
    auto* b = new QPushButton(texto, pai);
    // Inside a QDialog push buttons are auto default, and Enter in a line edit would press one of
    // them.
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    b->setMinimumHeight(altura);
    return b;
}

bool moverPelaPesquisa(const QKeyEvent* k, ModeloGradeDataset& modelo, QTableView* grade)
{
    if (k->key() != Qt::Key_Up && k->key() != Qt::Key_Down)
        return false;
    // At either end the key is taken but nothing moves: Up on row 0 gives -1, outside the range.
    const int linha = modelo.linhaAtual() + (k->key() == Qt::Key_Up ? -1 : 1);
    if (linha >= 0 && linha < modelo.rowCount()) {
        modelo.irPara(linha);
        grade->selectRow(linha);
    }
    return true;
}

bool moverNaTabela(const QKeyEvent* k, QTableWidget* tabela)
{
    const int linhas = tabela->rowCount();
    if ((k->key() != Qt::Key_Up && k->key() != Qt::Key_Down) || linhas <= 0)
        return false;
    // Clamped to the table: Down on the last of 5 rows gives 5, brought back to 4, and with no
    // current row (-1) either key lands on row 0.
    tabela->setCurrentCell(qBound(0, tabela->currentRow() + (k->key() == Qt::Key_Down ? 1 : -1), linhas - 1), 0);
    return true;
}

// With no filter set no key is refused, and control characters such as Backspace pass in any case.
bool teclaRecusada(const QKeyEvent* k, const std::function<bool(QChar)>& aceita)
{
    const QString t = k->text();
    return aceita && !t.isEmpty() && t.at(0).isPrint() && !aceita(t.at(0));
}

// The box gets no parent here; the screen has to place it in a layout, which then gives it one.
PesquisaGrade::PesquisaGrade(QObject* pai, int maximo)
    : QObject(pai)
    , m_box(new QGroupBox(QStringLiteral("F6 | Localizar ")))
    , m_linha(new QLineEdit)
{
    auto* l = new QHBoxLayout(m_box);
    m_linha->setMaxLength(maximo);
    m_linha->setPlaceholderText(QStringLiteral("Digite aqui sua pesquisa"));
    l->addWidget(m_linha);
}

void PesquisaGrade::ligar(QTableView* grade, ModeloGradeDataset* modelo)
{
    m_grade = grade;
    m_modelo = modelo;
    connect(grade, &QTableView::clicked, this, [this](const QModelIndex& i) { m_modelo->irPara(i.row()); });
}

// The text is read back after setText, since t keeps the typed case. Each call adds a connection,
// so calling it twice runs both functions on an edit.
void PesquisaGrade::aoDigitar(std::function<void(const QString&)> digitado, bool maiusculas)
{
    connect(m_linha, &QLineEdit::textEdited, this, [this, digitado = std::move(digitado), maiusculas](const QString& t) {
        if (maiusculas && t.toUpper() != t)
            m_linha->setText(t.toUpper());
        digitado(maiusculas ? m_linha->text() : t);
    });
}

void PesquisaGrade::aoOrdenar(std::function<void(int)> ordenar)
{
    connect(m_grade->horizontalHeader(), &QHeaderView::sectionClicked, this, [this, ordenar = std::move(ordenar)](int c) {
        // clear does not emit textEdited, so the aoDigitar function is not called and ordenar
        // alone has to renew the list.
        m_linha->clear();
        ordenar(c);
        m_linha->setFocus();
    });
}

// The row is selected last, because the reset in recarregar drops the grid's selection.
void PesquisaGrade::mostrar(const QStringList& titulos, int negrito, const QString& legenda)
{
    m_modelo->setTitulos(titulos, negrito);
    m_box->setTitle(legenda);
    m_modelo->recarregar();
    const int atual = m_modelo->linhaAtual();
    if (atual >= 0)
        m_grade->selectRow(atual);
}

bool PesquisaGrade::tecla(const QKeyEvent* k)
{
    return moverPelaPesquisa(k, *m_modelo, m_grade) || teclaRecusada(k, aceita);
}

// --- list and edit pages ------------------------------------------------------------------------

DialogoListaEdicao::DialogoListaEdicao(QWidget* pai)
    : QDialog(pai)
{
    auto* raiz = new QVBoxLayout(this);
    m_paginas = new QStackedWidget;
    raiz->addWidget(m_paginas);
}

// A stack with no pages has index -1 and counts as not editing.
bool DialogoListaEdicao::naEdicao() const
{
    return m_paginas->currentIndex() == 1;
}

void DialogoListaEdicao::paginaLista()
{
    m_paginas->setCurrentIndex(0);
    atualizarTela();
    m_pesquisa->setFocus();
}

// Esc and the window's close button both lead here. On the edit page they go back to the list, if
// deixarEdicao agrees, and close the dialog only from the list.
void DialogoListaEdicao::reject()
{
    if (naEdicao()) {
        if (deixarEdicao())
            paginaLista();
        return;
    }
    QDialog::reject();
}

// Hands the new buttons back through the reference parameters; connecting their clicks is left to
// the caller.
QHBoxLayout* DialogoListaEdicao::botoesEdicao(QPushButton*& gravar, QPushButton*& cancelar, int altura)
{
    auto* linha = new QHBoxLayout;
    gravar = botaoComando(QStringLiteral("F5 | Gravar"), altura);
    cancelar = botaoComando(QStringLiteral("Esc | Cancelar"), altura);
    linha->addWidget(gravar);
    linha->addWidget(cancelar);
    linha->addStretch();
    return linha;
}

void DialogoListaEdicao::paginaCodigoNome(QLineEdit*& codigo, QLineEdit*& nome, QPushButton*& gravar, QPushButton*& cancelar,
                                          int altura)
{
    auto* edicao = new QWidget;
    auto* el = new QVBoxLayout(edicao);
    auto* g = new QGridLayout;
    codigo = new QLineEdit;
    codigo->setObjectName(QStringLiteral("edtCodigo"));
    codigo->setMaximumWidth(100);
    nome = new QLineEdit;
    nome->setObjectName(QStringLiteral("edtNome"));
    g->addWidget(new QLabel(QStringLiteral("Código")), 0, 0);
    g->addWidget(codigo, 1, 0);
    g->addWidget(new QLabel(QStringLiteral("Nome")), 0, 1);
    g->addWidget(nome, 1, 1);
    g->setColumnStretch(1, 1);
    el->addLayout(g);
    el->addStretch();
    el->addLayout(botoesEdicao(gravar, cancelar, altura));
    // Goes to the end of the stack, so the list page must already be there, alone, for this one to
    // get the index 1 that naEdicao tests.
    m_paginas->addWidget(edicao);
}

} // namespace quorel
