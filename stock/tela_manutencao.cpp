/*
 * Builds the stock maintenance dialogs (balance rebuild, history, inventory, manufacturing, prices
 * and labels) and registers a factory for each. A dialog keeps its rules and data in a logic
 * member: its widgets hand their values to that object, the work runs through executarAcao, and
 * the grids are then reloaded from the logic's datasets. A grid model reaches its dataset through
 * a lambda, so a change in the logic is followed by recarregar here. Keys pass first through
 * eventFilter, where a field or grid has one, and what is left reaches keyPressEvent.
 */
#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "app/shell/menu.h"
#include "db/dataset.h"
#include "stock/telas_comum.h"
#include "stock/telas_manutencao.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quorel::estoque {

namespace {

// The bar moves and the window repaints between steps of a long run, at most a hundred times.
Progresso barra(QProgressBar* p)
{
    // The callback keeps the bare pointer p, so the bar has to live as long as the logic object
    // that stores the callback. Here both belong to the same dialog.
    return [p](int feito, int total) {
        // A QProgressBar whose minimum and maximum are both 0 turns into a busy indicator, so a
        // run with nothing to do gets a maximum of 1 instead.
        p->setMaximum(qMax(1, total));
        // Runs of up to 100 steps show each one. Above that the step is total / 100: with 1000
        // products the bar moves at 10, 20, 30 and so on. The last test makes the final step show
        // even when total is not a multiple of the step.
        if (total <= 100 || feito % qMax(1, total / 100) == 0 || feito == total) {
            p->setValue(feito);
            // Painting happens while the run still holds the thread. Mouse and key events stay
            // queued until later, so a click cannot start another action in the middle of this
            // one.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    };
}

// The editor is created without a parent; the layout it is added to gives it one. The format
// changes only what is displayed, and date() still returns a QDate.
QDateEdit* novaData(const QDate& d)
{
    auto* e = new QDateEdit(d);
    e->setCalendarPopup(true);
    e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    return e;
}

// Enter moves to the next field, as everywhere in the program.
void enterAvanca(QDialog* janela, QKeyEvent* e)
{
    // Without a focused widget there is no place to start from, so the key does nothing.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && janela->focusWidget()) {
        QWidget* proximo = janela->focusWidget()->nextInFocusChain();
        // The focus chain is a ring, so the walk stops either at the first widget that takes Tab
        // and is enabled and visible, or back at the starting one. In the second case focus stays
        // where it was. Labels, disabled boxes and widgets on hidden pages are passed over this
        // way.
        while (proximo && proximo != janela->focusWidget() && !(proximo->focusPolicy() & Qt::TabFocus && proximo->isEnabled() && proximo->isVisible()))
            proximo = proximo->nextInFocusChain();
        // The Tab reason makes the target behave as if reached by Tab; a QLineEdit, for example,
        // selects its text, so typing replaces the old value.
        if (proximo)
            proximo->setFocus(Qt::TabFocusReason);
    }
}

} // namespace

// --- rebuild and zeroing --------------------------------------------------------------------------

TfrmAcertaSaldo::TfrmAcertaSaldo(TDados& dados, Dialogos& dialogos, int modo, bool zerar, QWidget* pai)
    : QDialog(pai)
    , m_saldo(dados, dialogos, modo)
    , m_zera(dados, dialogos)
    , m_dialogos(dialogos)
    , m_zerar(zerar)
{
    // One class serves two jobs. With zerar set the dialog runs m_zera and modo has no effect on
    // its title or text; otherwise it runs m_saldo, and modo picks the fiscal or the real balance.
    // Both logic members are built either way, and m_zerar decides in rodar which one is used.
    setObjectName(zerar ? QStringLiteral("frmZeraNegativo") : QStringLiteral("frmAcertaSaldo"));
    setWindowTitle(zerar ? QStringLiteral("Zera Estoque Negativo") : m_saldo.legenda());
    auto* l = new QVBoxLayout(this);
    auto* texto = new QLabel(zerar ? QStringLiteral("Lança uma entrada de ajuste para cada produto com saldo negativo nos documentos\n"
                                                    "e zera o seu estoque atual.")
                                   : QStringLiteral("Recalcula o saldo %1 de todos os produtos a partir dos documentos\n"
                                                    "(compras, devoluções, vendas, NF-e, NFC-e, ordens de serviço e ajustes).")
                                         .arg(modo == AcertaSaldoLogica::Fiscal ? QStringLiteral("fiscal") : QStringLiteral("real")));
    l->addWidget(texto);
    m_progresso = new QProgressBar;
    m_progresso->setValue(0);
    l->addWidget(m_progresso);
    // What the rebuild put right, product by product, once it has run.
    m_resumo = new QLabel;
    m_resumo->setObjectName(QStringLiteral("resumo"));
    // The summary and the table stay hidden until mostrarCorrigidos fills them, which happens only
    // after a rebuild. In zeroing mode they are never shown.
    m_resumo->setVisible(false);
    l->addWidget(m_resumo);
    m_corrigidos = new QTableWidget(0, 4);
    m_corrigidos->setObjectName(QStringLiteral("corrigidos"));
    m_corrigidos->setHorizontalHeaderLabels(
        {QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Saldo anterior"), QStringLiteral("Saldo corrigido")});
    m_corrigidos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_corrigidos->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_corrigidos->verticalHeader()->setVisible(false);
    m_corrigidos->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_corrigidos->setVisible(false);
    l->addWidget(m_corrigidos, 1);
    auto* botoes = new QHBoxLayout;
    m_executar = novoBotao(QStringLiteral("Executar"));
    m_executar->setObjectName(QStringLiteral("BitBtn1"));
    m_executar->setDefault(true);
    botoes->addStretch();
    botoes->addWidget(m_executar);
    botoes->addWidget(new QLabel(QStringLiteral("Esc | Sair")));
    l->addLayout(botoes);
    connect(m_executar, &QPushButton::clicked, this, &TfrmAcertaSaldo::rodar);
    // Both logic objects drive the same bar. They do not compete for it, since rodar starts just
    // one of them.
    m_saldo.progresso = barra(m_progresso);
    m_zera.progresso = barra(m_progresso);
    resize(zerar ? 520 : 640, 150);
}

// Copies the list of corrections from m_saldo into the table, so it has to run after
// m_saldo.executar(). It can be called again after a second run: the row count is set anew and
// setItem replaces, and deletes, the item that was in the cell.
void TfrmAcertaSaldo::mostrarCorrigidos()
{
    const QList<SaldoCorrigido>& c = m_saldo.corrigidos();
    m_resumo->setText(c.isEmpty() ? QStringLiteral("Nenhum saldo precisou de correção.")
                                  : QStringLiteral("Produtos com o saldo corrigido: %1").arg(c.size()));
    m_resumo->setVisible(true);
    m_corrigidos->setRowCount(int(c.size()));
    for (int i = 0; i < c.size(); ++i) {
        // Numbers are right aligned so that their digits line up; the description keeps the
        // default alignment. The table takes ownership of the new item.
        const auto celulaAjuste = [&](int coluna, const QString& texto, bool numero) {
            auto* item = new QTableWidgetItem(texto);
            if (numero)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_corrigidos->setItem(i, coluna, item);
        };
        celulaAjuste(0, QString::number(c[i].produto), true);
        celulaAjuste(1, c[i].descricao, false);
        celulaAjuste(2, c[i].antes.toStringBR(3), true);
        celulaAjuste(3, c[i].depois.toStringBR(3), true);
    }
    m_corrigidos->resizeColumnToContents(0);
    m_corrigidos->setVisible(!c.isEmpty());
    // The dialog opens 150 pixels high, too low for the table, so it grows to 420 when there are
    // rows to show. A window the user has already made taller, say 600, keeps its height.
    if (!c.isEmpty())
        resize(width(), std::max(height(), 420));
}

// Runs the job chosen in the constructor, with the button disabled and the wait cursor on. The
// work is done on the interface thread, and the window repaints only through the progress
// callback.
void TfrmAcertaSaldo::rodar()
{
    m_executar->setEnabled(false);
    m_progresso->setValue(0);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    executarAcao(m_dialogos, [this] {
        if (m_zerar) {
            m_zera.executar();
        } else {
            // The table is filled inside the same action, after the rebuild, so an exception in
            // executar skips it and the list of corrections is not shown for a run that did not
            // finish.
            m_saldo.executar();
            mostrarCorrigidos();
        }
    });
    // Override cursors are stacked, so this call has to match the one setOverrideCursor above.
    // With one restore missing the wait cursor would stay on for the whole application.
    QApplication::restoreOverrideCursor();
    m_executar->setEnabled(true);
}

// --- history --------------------------------------------------------------------------------------

TfrmHistoricoProduto::TfrmHistoricoProduto(TDados& dados, Dialogos& dialogos, QWidget* pai)
    : QDialog(pai)
    , m_logica(dados, dialogos)
    , m_dialogos(dialogos)
{
    setObjectName(QStringLiteral("frmHistoricoProduto"));
    setWindowTitle(QStringLiteral("Histórico de Produtos"));
    // Has to come before the date fields are created below, because they take their first values
    // from m_logica.inicio() and fim().
    m_logica.aoMostrar();
    // The logic asks for a report through this hook and knows nothing of widgets. The dialog adds
    // itself as the parent window.
    m_logica.mostrarRelatorio = [this](const PedidoRelatorio& p) { mostrarRelatorio(this, p); };
    auto* l = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    m_codigo = new QLineEdit;
    m_codigo->setObjectName(QStringLiteral("Código"));
    m_codigo->setMaxLength(9);
    m_codigo->setPlaceholderText(QStringLiteral("0 = todos"));
    f->addRow(QStringLiteral("Código"), m_codigo);
    m_nome = new QComboBox;
    m_nome->setObjectName(QStringLiteral("Descrição"));
    // This entry goes in before the query runs, so it is at index 0 with the value 0 whatever the
    // query returns. The code lookup further down falls back to that index.
    m_nome->addItem(QStringLiteral("<todos os produtos>"), 0);
    executarAcao(dialogos, [&] {
        // The list is limited to the current company. Each item shows the description with the
        // code in brackets and carries the code as its data, which is what imprimir reads.
        QSqlQuery q = dados.Conexao.executar(
            QStringLiteral("SELECT CODIGO, TRIM(DESCRICAO), REFERENCIA FROM PRODUTO WHERE EMPRESA = ? ORDER BY DESCRICAO"),
            {dados.idEmpresa});
        while (q.next())
            m_nome->addItem(q.value(1).toString() + QStringLiteral("  (") + q.value(0).toString() + u')', q.value(0));
    });
    f->addRow(QStringLiteral("Descrição"), m_nome);
    auto* periodo = new QHBoxLayout;
    m_usaPeriodo = new QCheckBox(QStringLiteral("Informar Periodo de"));
    m_inicio = novaData(m_logica.inicio());
    m_fim = novaData(m_logica.fim());
    periodo->addWidget(m_usaPeriodo);
    periodo->addWidget(m_inicio);
    periodo->addWidget(new QLabel(QStringLiteral("até")));
    periodo->addWidget(m_fim);
    periodo->addStretch();
    f->addRow(QString(), periodo);
    l->addLayout(f);
    auto* botoes = new QHBoxLayout;
    auto* imprimir = novoBotao(QStringLiteral("F4 | Imprimir"));
    auto* sair = novoBotao(QStringLiteral("Esc | Sair"));
    botoes->addStretch();
    botoes->addWidget(imprimir);
    botoes->addWidget(sair);
    l->addLayout(botoes);
    connect(imprimir, &QPushButton::clicked, this, &TfrmHistoricoProduto::imprimir);
    connect(sair, &QPushButton::clicked, this, &QDialog::reject);
    // The code and the name pick one product together.
    connect(m_codigo, &QLineEdit::editingFinished, this, [this] {
        // Text that is not a number becomes 0, which is the value of the entry for all products. A
        // code that is not in the list gives -1 and also ends at index 0.
        const int i = m_nome->findData(m_codigo->text().toInt());
        m_nome->setCurrentIndex(i >= 0 ? i : 0);
    });
    // This does not loop with the handler above: setText does not emit editingFinished, which
    // comes from Enter or from leaving the field.
    connect(m_nome, &QComboBox::currentIndexChanged, this, [this] { m_codigo->setText(m_nome->currentData().toString()); });
    // Leaving the start date may change the end date. The values on screen go to the logic first,
    // so that aoSairInicio works on them, and the end date is then read back from it.
    connect(m_inicio, &QDateEdit::editingFinished, this, [this] {
        m_logica.setPeriodo(m_usaPeriodo->isChecked(), m_inicio->date(), m_fim->date());
        m_logica.aoSairInicio();
        m_fim->setDate(m_logica.fim());
    });
    m_codigo->setText(QStringLiteral("0"));
    resize(640, 180);
}

// Hands the whole filter to the logic just before printing. The product comes from the combo's
// data, and the code field only steers the combo. Dates are passed even when the period box is
// clear; the flag tells the logic whether they count.
void TfrmHistoricoProduto::imprimir()
{
    m_logica.setProduto(m_nome->currentData().toInt());
    m_logica.setPeriodo(m_usaPeriodo->isChecked(), m_inicio->date(), m_fim->date());
    executarAcao(m_dialogos, [this] { m_logica.imprimir(); });
}

void TfrmHistoricoProduto::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F4)
        return imprimir();
    // Enter stops here and does not reach QDialog, which would otherwise press the default button.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        return enterAvanca(this, e);
    QDialog::keyPressEvent(e);
}

// --- inventory -------------------------------------------------------------------------------------

TFrmInventario::TFrmInventario(TDados& dados, Dialogos& dialogos, QWidget* pai)
    : QDialog(pai)
    , m_logica(dados, dialogos)
    , m_dialogos(dialogos)
{
    setObjectName(QStringLiteral("FrmInventario"));
    setWindowTitle(QStringLiteral("Inventário"));
    // The logic is prepared before the widgets exist, since the reference date field below starts
    // from m_logica.data().
    executarAcao(dialogos, [this] { m_logica.aoMostrar(); });
    m_logica.mostrarRelatorio = [this](const PedidoRelatorio& p) { mostrarRelatorio(this, p); };
    auto* l = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    auto* f = new QFormLayout;
    m_livro = new QLineEdit;
    m_livro->setObjectName(QStringLiteral("Livro"));
    m_livro->setMaxLength(6);
    // The validator lets in digits only, and an empty field is accepted too. Together with the
    // length limit the book number has at most six digits.
    m_livro->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), m_livro));
    f->addRow(QStringLiteral("Livro"), m_livro);
    m_data = novaData(m_logica.data());
    f->addRow(QStringLiteral("Data de Referência"), m_data);
    topo->addLayout(f);
    m_atual = new QCheckBox(QStringLiteral("Gera com \nestoque atual"));
    topo->addWidget(m_atual);
    topo->addStretch();
    m_gerar = novoBotao(QStringLiteral("F3 | Gerar Inventário"));
    auto* imprimir = novoBotao(QStringLiteral("F4 | Imprimir"));
    topo->addWidget(m_gerar);
    topo->addWidget(imprimir);
    l->addLayout(topo);
    auto* caixa = new QGroupBox(QStringLiteral("Localizar Produto (Descrição)"));
    auto* cl = new QHBoxLayout(caixa);
    m_busca = new QLineEdit;
    cl->addWidget(m_busca);
    l->addWidget(caixa);
    m_grade = novaGrade();
    // The model asks the logic for the dataset through this lambda, by field name. The column
    // order below fixes the indexes used for stretching (1, the description) and for the width (2,
    // the taxation).
    m_modelo = new ModeloGrade([this]() -> Dataset& { return m_logica.grade(); },
                               {{QStringLiteral("FK_PRODUTO"), QStringLiteral("Código"), Formato::Inteiro},
                                {QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), Formato::Texto},
                                {QStringLiteral("TRIBUTACAO"), QStringLiteral("Tributação"), Formato::Texto},
                                {QStringLiteral("PR_CUSTO"), QStringLiteral("Custo"), Formato::Moeda},
                                {QStringLiteral("QTD"), QStringLiteral("Quantidade"), Formato::Quantidade},
                                {QStringLiteral("TOTAL"), QStringLiteral("Total"), Formato::Moeda}},
                               this);
    m_grade->setModel(m_modelo);
    m_grade->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_grade->horizontalHeader()->setStretchLastSection(false);
    m_grade->setColumnWidth(2, 260);
    // The filter sees Enter on the grid before the dialog does. Without it the key would end in
    // keyPressEvent and just move the focus on.
    m_grade->installEventFilter(this);
    l->addWidget(m_grade);
    m_progresso = new QProgressBar;
    m_progresso->setValue(0);
    l->addWidget(m_progresso);
    l->addWidget(new QLabel(QStringLiteral("Enter na linha altera a quantidade  |  Esc | Sair")));
    m_logica.progresso = barra(m_progresso);
    connect(m_gerar, &QPushButton::clicked, this, &TFrmInventario::gerar);
    // Date and book number are handed over at the moment of printing, since no other handler keeps
    // the logic in step with those fields. F4 in keyPressEvent repeats the same three steps.
    connect(imprimir, &QPushButton::clicked, this, [this] {
        m_logica.setData(m_data->date());
        m_logica.setLivro(m_livro->text());
        executarAcao(m_dialogos, [this] { m_logica.imprimir(); });
    });
    connect(m_busca, &QLineEdit::textChanged, this, [this](const QString& t) {
        executarAcao(m_dialogos, [&] { m_logica.localizar(t); });
        m_modelo->recarregar();
    });
    // Keeps the dataset on the row selected in the grid; the quantity edit reads its value from
    // the dataset's current record. The connection has to come after setModel, because setModel
    // gives the view a new selection model.
    connect(m_grade->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& i) { m_modelo->irPara(i.row()); });
    m_modelo->recarregar();
    resize(1000, 680);
}

// Passes the date and the choice of current stock to the logic, generates the inventory and
// reloads the grid. The grid is reloaded whatever the outcome, so it shows what the logic holds
// now. The book number is not passed here, only when printing.
void TFrmInventario::gerar()
{
    m_logica.setData(m_data->date());
    m_logica.setEstoqueAtual(m_atual->isChecked());
    m_gerar->setEnabled(false);
    executarAcao(m_dialogos, [this] { m_logica.gerar(); });
    m_gerar->setEnabled(true);
    m_modelo->recarregar();
}

// Turns Enter on a grid row into a prompt for the quantity. On an empty grid the key is left to
// the normal handling, as there is no record to read.
bool TFrmInventario::eventFilter(QObject* o, QEvent* e)
{
    if (o == m_grade && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && !m_logica.grade().vazio()) {
            // The prompt starts with the present quantity, formatted as in the grid. An empty
            // result means there is nothing to store, so neither the data nor the grid is touched.
            const auto q = m_dialogos.perguntar(QStringLiteral("Inventário"), QStringLiteral("Quantidade"),
                                                formatar(m_logica.grade().valor(QStringLiteral("QTD")), Formato::Quantidade));
            if (q) {
                // The row number is taken before the change and the reload, so the selection can
                // be put back on the same line afterwards.
                const int linha = m_modelo->linhaAtual();
                // Dots are thousands separators in Brazilian notation and are dropped before the
                // text goes to the logic: 1.500,25 becomes 1500,25. The comma stays for the logic
                // to interpret.
                executarAcao(m_dialogos, [&] { m_logica.setQuantidade(QString(*q).remove(u'.')); });
                m_modelo->recarregar();
                m_grade->selectRow(linha);
            }
            // The key counts as handled even when the prompt gave no value; otherwise Enter would
            // go on to the dialog and move the focus off the grid.
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

// F3 and F4 do the same as their buttons. They work from any field that leaves these keys
// unhandled, as the event then climbs to the dialog.
void TFrmInventario::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F3)
        return gerar();
    if (e->key() == Qt::Key_F4) {
        m_logica.setData(m_data->date());
        m_logica.setLivro(m_livro->text());
        executarAcao(m_dialogos, [this] { m_logica.imprimir(); });
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        return enterAvanca(this, e);
    QDialog::keyPressEvent(e);
}

// --- manufacturing --------------------------------------------------------------------------------

TfrmFabricar::TfrmFabricar(TDados& dados, Dialogos& dialogos, QWidget* pai)
    : QDialog(pai)
    , m_logica(dados, dialogos)
    , m_dialogos(dialogos)
{
    setObjectName(QStringLiteral("frmFabricar"));
    setWindowTitle(QStringLiteral("Fabricar Produto"));
    // Rights are loaded before the widgets are made, because the box for new entries is enabled or
    // disabled just once, from podeEditar() further down.
    executarAcao(dialogos, [this] {
        m_logica.carregarDireitos();
        m_logica.aoMostrar();
    });
    m_logica.mostrarRelatorio = [this](const PedidoRelatorio& p) { mostrarRelatorio(this, p); };
    auto* l = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    // The period on screen starts at the first day of the current month and ends today: opened on
    // 17 May, it runs from 1 to 17 May. Later changes reach the logic only through the Filtrar
    // button.
    m_inicio = novaData(QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1));
    m_fim = novaData(QDate::currentDate());
    auto* filtrar = novoBotao(QStringLiteral("Filtrar"));
    topo->addWidget(new QLabel(QStringLiteral("Período")));
    topo->addWidget(m_inicio);
    topo->addWidget(new QLabel(QStringLiteral("até")));
    topo->addWidget(m_fim);
    topo->addWidget(filtrar);
    auto* caixa = new QGroupBox(QStringLiteral("F5 | Localizar"));
    auto* cl = new QHBoxLayout(caixa);
    m_busca = new QLineEdit;
    m_busca->installEventFilter(this);
    cl->addWidget(m_busca);
    topo->addWidget(caixa, 1);
    l->addLayout(topo);
    m_grade = novaGrade();
    m_modelo = new ModeloGrade([this]() -> Dataset& { return m_logica.lista(); },
                               {{QStringLiteral("DATA"), QStringLiteral("Data"), Formato::Data},
                                {QStringLiteral("FK_PRODUTO"), QStringLiteral("Cód."), Formato::Inteiro},
                                {QStringLiteral("DESCRICAO"), QStringLiteral("Pesquisar por Código ou Descrição"), Formato::Texto},
                                {QStringLiteral("QUANTIDADE"), QStringLiteral("Quantidade"), Formato::Quantidade},
                                {QStringLiteral("NUMERO_NFE"), QStringLiteral("NFe"), Formato::Inteiro}},
                               this);
    m_grade->setModel(m_modelo);
    m_grade->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    m_grade->horizontalHeader()->setStretchLastSection(false);
    m_grade->installEventFilter(this);
    l->addWidget(m_grade, 1);
    auto* nova = new QGroupBox(QStringLiteral("Nova produção (Enter grava)"));
    nova->setEnabled(m_logica.podeEditar());
    auto* nl = new QHBoxLayout(nova);
    m_produto = new QLineEdit;
    m_produto->setObjectName(QStringLiteral("Produto"));
    m_produto->setPlaceholderText(QStringLiteral("Código ou descrição"));
    m_descricao = new QLabel;
    m_descricao->setMinimumWidth(260);
    m_qtd = new QLineEdit;
    m_qtd->setObjectName(QStringLiteral("Quantidade"));
    m_qtd->setMaximumWidth(110);
    m_nfe = new QLineEdit;
    m_nfe->setObjectName(QStringLiteral("NFe"));
    m_nfe->setMaximumWidth(110);
    // Nine digits at most keep the number within an int, so the toInt in gravar cannot overflow:
    // 999999999 is below 2147483647.
    m_nfe->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}")), m_nfe));
    // These three fields and the search box share one eventFilter, which tells them apart by
    // pointer.
    for (QLineEdit* e : {m_produto, m_qtd, m_nfe})
        e->installEventFilter(this);
    nl->addWidget(new QLabel(QStringLiteral("Produto")));
    nl->addWidget(m_produto);
    nl->addWidget(m_descricao, 1);
    nl->addWidget(new QLabel(QStringLiteral("Quantidade")));
    nl->addWidget(m_qtd);
    nl->addWidget(new QLabel(QStringLiteral("NFe")));
    nl->addWidget(m_nfe);
    l->addWidget(nova);
    l->addWidget(new QLabel(QStringLiteral("F4 | Imprimir   F6 | Localizar   Del | Excluir   Esc | Sair")));
    connect(filtrar, &QPushButton::clicked, this, [this] {
        executarAcao(m_dialogos, [this] { m_logica.setPeriodo(m_inicio->date(), m_fim->date()); });
        atualizar();
    });
    connect(m_busca, &QLineEdit::textChanged, this, [this](const QString& t) {
        executarAcao(m_dialogos, [&] { m_logica.setTexto(t); });
        atualizar();
    });
    connect(m_grade->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) {
        // The box is cleared with its signals blocked. Otherwise textChanged would run a search
        // with the empty text before the logic knows the new column.
        m_busca->blockSignals(true);
        m_busca->clear();
        m_busca->blockSignals(false);
        // The last two columns share one choice: a click on NFe, column 4, is passed on as 3, the
        // same as Quantidade.
        executarAcao(m_dialogos, [&] { m_logica.cliqueTitulo(qMin(c, 3)); });
        atualizar();
        (c == 0 ? static_cast<QWidget*>(m_inicio) : m_busca)->setFocus();
    });
    // The signal is textEdited, so only typing starts a lookup and the clear() in gravar does not.
    // The code found is kept in m_codigoProduto, which is what gravar stores; the text typed is
    // just the search key. Both results start empty, so a lookup that throws leaves code 0 and a
    // blank label.
    connect(m_produto, &QLineEdit::textEdited, this, [this](const QString& t) {
        int codigo = 0;
        QString descricao;
        executarAcao(m_dialogos, [&] {
            codigo = m_logica.procurarProduto(t);
            descricao = m_logica.descricaoProduto(codigo);
        });
        m_codigoProduto = codigo;
        m_descricao->setText(codigo > 0 ? QString::number(codigo) + QStringLiteral(" - ") + descricao : QString());
    });
    atualizar();
    resize(1000, 640);
}

// Reloads the list and selects its last row. With an empty list the row is -1, which QTableView
// ignores.
void TfrmFabricar::atualizar()
{
    m_modelo->recarregar();
    m_grade->selectRow(m_modelo->rowCount() - 1);
}

// Gathers the entry from the fields and stores it. The quantity goes as typed, for the logic to
// interpret, and an empty NFe becomes 0.
void TfrmFabricar::gravar()
{
    FabricarLogica::Producao p {m_codigoProduto, m_qtd->text(), m_nfe->text().toInt()};
    bool ok = false;
    executarAcao(m_dialogos, [&] { ok = m_logica.gravar(p); });
    // The fields are emptied only after a successful save. On failure the user finds the entry
    // still there and can correct it.
    if (ok) {
        m_produto->clear();
        m_qtd->clear();
        m_nfe->clear();
        m_descricao->clear();
        // Reset by hand, since clear() does not emit textEdited and the old code would otherwise
        // be used for the next entry.
        m_codigoProduto = 0;
        m_produto->setFocus();
    }
    atualizar();
}

// Handles the keys of the search box, the three entry fields and the grid. Returning true ends the
// key's journey, so Enter does not also reach keyPressEvent and move the focus a second time.
bool TfrmFabricar::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        // The logic decides which characters the search accepts. A refused key is swallowed before
        // the box can insert it.
        if (o == m_busca && teclaRecusada(k, [this](QChar c) { return m_logica.aceitaCaractere(c); }))
            return true;
        // NFe is the last field of the entry, so Enter there saves; on the two fields before it
        // Enter just moves on.
        if (enter && o == m_nfe) {
            gravar();
            return true;
        }
        if (enter && (o == m_produto || o == m_qtd)) {
            focusNextChild();
            return true;
        }
        // The right to edit is tested again here, because the grid stays enabled for users without
        // it; only the entry box is switched off for them.
        if (o == m_grade && k->key() == Qt::Key_Delete && m_logica.podeEditar() && !m_logica.lista().vazio()) {
            // CODIGO is not a column of the grid, so it is read from the list's current record. It
            // is copied to a local before the deletion changes the list.
            const int codigo = m_logica.lista().valor(QStringLiteral("CODIGO")).toInt();
            executarAcao(m_dialogos, [&] { m_logica.excluir(codigo); });
            atualizar();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

// F4 prints and F5 and F6 both go to the search box. Enter gets here only from widgets for which
// eventFilter did not already take it.
void TfrmFabricar::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F4:
        executarAcao(m_dialogos, [this] { m_logica.imprimir(); });
        return;
    case Qt::Key_F5:
    case Qt::Key_F6:
        m_busca->setFocus();
        return;
    default:
        break;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        return enterAvanca(this, e);
    QDialog::keyPressEvent(e);
}

// --- price adjustment ----------------------------------------------------------------------------

TFrmAjustaPreco::TFrmAjustaPreco(TDados& dados, Dialogos& dialogos, QWidget* pai)
    : QDialog(pai)
    , m_logica(dados, dialogos)
    , m_dialogos(dialogos)
{
    setObjectName(QStringLiteral("FrmAjustaPreco"));
    setWindowTitle(QStringLiteral("Ajusta Preço"));
    // Loads the rights first, then the list. podeEditar() is read once below to enable the price
    // box, so the rights have to be known by then.
    executarAcao(dialogos, [this] {
        m_logica.carregarDireitos();
        m_logica.localiza();
    });
    auto* l = new QVBoxLayout(this);
    auto* caixa = new QGroupBox(QStringLiteral("F6 | Localizar "));
    auto* cl = new QHBoxLayout(caixa);
    m_coluna = new QComboBox;
    m_coluna->addItems({QStringLiteral("Código"), QStringLiteral("Referência"), QStringLiteral("Cód.Barras"), QStringLiteral("Descrição")});
    m_busca = new QLineEdit;
    m_busca->setMaxLength(35);
    m_busca->installEventFilter(this);
    cl->addWidget(m_coluna);
    cl->addWidget(m_busca, 1);
    l->addWidget(caixa);
    m_grade = novaGrade();
    m_modelo = new ModeloGrade([this]() -> Dataset& { return m_logica.lista(); },
                               {{QStringLiteral("CODIGO"), QStringLiteral("Código"), Formato::Inteiro},
                                {QStringLiteral("REFERENCIA"), QStringLiteral("Referência"), Formato::Texto},
                                {QStringLiteral("CODBARRA"), QStringLiteral("Cód. Barras"), Formato::Texto},
                                {QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), Formato::Texto},
                                {QStringLiteral("PR_CUSTO"), QStringLiteral("Pr.Compra"), Formato::Moeda},
                                {QStringLiteral("PERC_CUSTO"), QStringLiteral("% Custo"), Formato::Moeda},
                                {QStringLiteral("PR_CUSTO2"), QStringLiteral("Pr. Custo"), Formato::Moeda},
                                {QStringLiteral("MARGEM"), QStringLiteral("Margem"), Formato::Moeda},
                                {QStringLiteral("PR_VENDA"), QStringLiteral("Pr.Venda"), Formato::Moeda}},
                               this);
    m_grade->setModel(m_modelo);
    m_grade->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    m_grade->horizontalHeader()->setStretchLastSection(false);
    m_grade->setColumnWidth(2, 130);
    l->addWidget(m_grade, 1);
    auto* edicao = new QGroupBox(QStringLiteral("Preços do produto selecionado (Enter avança; Enter em Pr.Venda grava)"));
    edicao->setEnabled(m_logica.podeEditar());
    auto* el = new QHBoxLayout(edicao);
    const char* titulos[] = {"Pr.Compra", "% Custo", "Pr. Custo", "Margem", "Pr.Venda"};
    // The position in m_campos is a fixed code for each price: 0 purchase, 1 cost percentage, 2
    // cost, 3 margin, 4 sale. carregarLinha, recalcular and eventFilter all rely on this order, so
    // a new field means changing all of them.
    for (int i = 0; i < 5; ++i) {
        m_campos[i] = new QLineEdit;
        m_campos[i]->setObjectName(QString::fromUtf8(titulos[i]));
        m_campos[i]->setAlignment(Qt::AlignRight);
        m_campos[i]->installEventFilter(this);
        el->addWidget(new QLabel(QString::fromUtf8(titulos[i])));
        el->addWidget(m_campos[i]);
    }
    // The cost is a computed value. With no focus policy it is also left out of the focus chain,
    // so Enter in % Custo goes straight to Margem.
    m_campos[2]->setReadOnly(true);
    m_campos[2]->setFocusPolicy(Qt::NoFocus);
    l->addWidget(edicao);
    l->addWidget(new QLabel(QStringLiteral("*Atenção - O custo so é ajustado pelo % Custo")));
    // Field 2 has no handler, as it cannot be typed in. textEdited fires only for the user's
    // typing, so the setText calls in carregarLinha and recalcular do not set off another
    // calculation.
    for (int i : {0, 1, 3, 4})
        connect(m_campos[i], &QLineEdit::textEdited, this, [this, i] { recalcular(i); });
    connect(m_busca, &QLineEdit::textChanged, this, [this](const QString& t) {
        executarAcao(m_dialogos, [&] { m_logica.setTexto(t); });
        m_modelo->recarregar();
        carregarLinha();
    });
    // The index in the combo is the column number given to the logic, so the order of the items
    // matters. The search text is cleared with signals blocked, which avoids a search in the old
    // column.
    connect(m_coluna, &QComboBox::currentIndexChanged, this, [this](int c) {
        m_busca->blockSignals(true);
        m_busca->clear();
        m_busca->blockSignals(false);
        executarAcao(m_dialogos, [&] { m_logica.setColuna(c); });
        m_modelo->recarregar();
        m_busca->setFocus();
    });
    connect(m_grade->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& i) {
        // The dataset moves first: carregarLinha passes no row number to the logic, so it depends
        // on the current record being the selected one.
        m_modelo->irPara(i.row());
        carregarLinha();
    });
    m_modelo->recarregar();
    m_grade->selectRow(0);
    // Called directly as well, because with an empty list selectRow changes no row and the handler
    // above would not fill the fields.
    carregarLinha();
    resize(1000, 640);
}

// Takes a fresh working copy of the current product into m_linha and shows it. Anything typed and
// not saved is lost, which is how Esc undoes an edit. The order of v has to match the order of
// m_campos.
void TFrmAjustaPreco::carregarLinha()
{
    m_linha = m_logica.editar();
    const Currency v[] = {m_linha.prCusto, m_linha.percCusto, m_linha.prCusto2, m_linha.margem, m_linha.prVenda};
    for (int i = 0; i < 5; ++i)
        m_campos[i]->setText(v[i].toStringBR(2));
}

// Puts the typed value of one field into m_linha and, except for the sale price, applies the
// pricing rule to the copy. Nothing is stored until gravar.
void TFrmAjustaPreco::recalcular(int campo)
{
    // Text that numeroDigitado gives no value for, as may happen halfway through typing, counts as
    // a default Currency, so the calculation can go on.
    const Currency valor = numeroDigitado(m_campos[campo]->text()).value_or(Currency());
    switch (campo) {
    case 0: m_linha.prCusto = valor; break;
    case 1: m_linha.percCusto = valor; break;
    case 3: m_linha.margem = valor; break;
    // A sale price typed by hand ends here without the rule, so it stays as the user entered it
    // and the margin is not touched.
    default: m_linha.prVenda = valor; return;
    }
    AjustaPrecoLogica::aplicarRegra(m_linha);
    // Only the two result fields are rewritten. Setting the text of the field being typed in would
    // reformat it and move the cursor at each keystroke.
    m_campos[2]->setText(m_linha.prCusto2.toStringBR(2));
    m_campos[4]->setText(m_linha.prVenda.toStringBR(2));
}

// Stores m_linha, not the texts in the fields, and goes on to the next product so that a list can
// be worked through with Enter alone. If the save fails, the row, the focus and the typed values
// stay as they are.
void TFrmAjustaPreco::gravar()
{
    const int linha = m_modelo->linhaAtual();
    bool ok = false;
    executarAcao(m_dialogos, [&] { ok = m_logica.gravar(m_linha); });
    if (!ok)
        return;
    m_modelo->recarregar();
    // The next row is capped at the last one: with 10 rows, saving row 9 gives min(10, 9) and
    // stays there.
    m_grade->selectRow(qMin(linha + 1, m_modelo->rowCount() - 1));
    carregarLinha();
    m_campos[0]->setFocus();
    m_campos[0]->selectAll();
}

// Lets the user work from the keyboard: arrows in the search box choose the product, Enter goes
// through the prices, and Enter in the last one saves. The filter is installed on the search box
// and the five price fields, so o is one of these.
bool TFrmAjustaPreco::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        if (o == m_busca) {
            if (k->key() == Qt::Key_Down || k->key() == Qt::Key_Up) {
                // The selection moves while the focus stays in the search box. Past either end
                // nothing moves, but the key is still consumed.
                const int r = m_modelo->linhaAtual() + (k->key() == Qt::Key_Down ? 1 : -1);
                if (r >= 0 && r < m_modelo->rowCount())
                    m_grade->selectRow(r);
                return true;
            }
            if (teclaRecusada(k, [this](QChar c) { return m_logica.aceitaCaractere(c); }))
                return true;
            if (enter) {
                m_campos[0]->setFocus();
                m_campos[0]->selectAll();
                return true;
            }
        }
        if (enter && o == m_campos[4]) {
            gravar();
            return true;
        }
        if (enter && (o == m_campos[0] || o == m_campos[1] || o == m_campos[3])) {
            // The focus moves first, then the new field's text is selected, so that typing
            // replaces the old price.
            focusNextChild();
            if (auto* f = qobject_cast<QLineEdit*>(focusWidget()))
                f->selectAll();
            return true;
        }
        // In a price field Esc must not reach QDialog, which would close the window. In the search
        // box it is let through and does close it.
        if (k->key() == Qt::Key_Escape && o != m_busca) {
            carregarLinha(); // Esc drops the row's edit
            m_busca->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void TFrmAjustaPreco::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F6) {
        m_busca->setFocus();
        return;
    }
    QDialog::keyPressEvent(e);
}

// --- labels ----------------------------------------------------------------------------------------

TfrmEtiquetas::TfrmEtiquetas(TDados& dados, Dialogos& dialogos, QWidget* pai)
    : QDialog(pai)
    , m_logica(dados, dialogos)
    , m_dialogos(dialogos)
{
    setObjectName(QStringLiteral("frmEtiquetas"));
    setWindowTitle(QStringLiteral("Impressão de Etiquetas"));
    // Both datasets are loaded before the grids are made, since the two models read them from the
    // start, whichever page is showing.
    executarAcao(dialogos, [this] {
        m_logica.localizaFila();
        m_logica.localizaProdutos();
    });
    auto* l = new QVBoxLayout(this);
    m_paginas = new QStackedWidget;
    l->addWidget(m_paginas, 1);

    // Queue page.
    auto* fila = new QWidget;
    auto* fl = new QVBoxLayout(fila);
    fl->addWidget(new QLabel(QStringLiteral("<b>Lista de Impressão</b>")));
    auto* fcaixa = new QGroupBox(QStringLiteral("F5 | Localizar"));
    auto* fcl = new QHBoxLayout(fcaixa);
    m_buscaFila = new QLineEdit;
    fcl->addWidget(m_buscaFila);
    fl->addWidget(fcaixa);
    m_gradeFila = novaGrade();
    m_modeloFila = new ModeloGrade([this]() -> Dataset& { return m_logica.fila(); },
                                   {{QStringLiteral("CODIGO"), QStringLiteral("Código"), Formato::Inteiro},
                                    {QStringLiteral("CODBARRA"), QStringLiteral("Cód. Barras"), Formato::Texto},
                                    {QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), Formato::Texto},
                                    {QStringLiteral("GRUPO"), QStringLiteral("Grupo"), Formato::Texto}},
                                   this);
    m_gradeFila->setModel(m_modeloFila);
    m_gradeFila->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    m_gradeFila->horizontalHeader()->setStretchLastSection(false);
    m_gradeFila->setColumnWidth(1, 130);
    fl->addWidget(m_gradeFila, 1);
    auto* fb = new QHBoxLayout;
    auto* pesquisar = novoBotao(QStringLiteral("F2 | Pesquisar"));
    auto* limpar = novoBotao(QStringLiteral("F3 | Limpar"));
    auto* imprimir = novoBotao(QStringLiteral("F4 | Imprimir"));
    fb->addWidget(pesquisar);
    fb->addWidget(limpar);
    fb->addWidget(imprimir);
    fb->addStretch();
    fb->addWidget(new QLabel(QStringLiteral("Esc | Sair")));
    fl->addLayout(fb);
    m_escolha = new QGroupBox(QStringLiteral("Selecione a Etiqueta"));
    auto* el = new QHBoxLayout(m_escolha);
    m_layouts = new QComboBox;
    m_confirmar = novoBotao(QStringLiteral("Confirmar"));
    auto* sair = novoBotao(QStringLiteral("Sair"));
    el->addWidget(m_layouts, 1);
    el->addWidget(m_confirmar);
    el->addWidget(sair);
    // The layout chooser starts hidden, and abrirEscolha shows it. It sits inside the queue page,
    // so isVisible() is also false while the product page is in front; keyPressEvent relies on
    // that.
    m_escolha->hide();
    fl->addWidget(m_escolha);
    // Added first, so the queue is page 0 and the product list page 1. The handlers below use
    // these numbers directly.
    m_paginas->addWidget(fila);

    // Product page.
    auto* produtos = new QWidget;
    auto* pl = new QVBoxLayout(produtos);
    pl->addWidget(new QLabel(QStringLiteral("<b>Lista de Produtos</b>  (clique ou Espaço marca o produto)")));
    auto* ptopo = new QHBoxLayout;
    auto* pcaixa = new QGroupBox(QStringLiteral("F7 | Localizar"));
    auto* pcl = new QHBoxLayout(pcaixa);
    m_buscaProduto = new QLineEdit;
    pcl->addWidget(m_buscaProduto);
    auto* qcaixa = new QGroupBox(QStringLiteral("F8 | Quantidade"));
    auto* qcl = new QHBoxLayout(qcaixa);
    m_qtd = new QLineEdit(QStringLiteral("1"));
    m_qtd->setMaximumWidth(90);
    qcl->addWidget(m_qtd);
    m_todos = new QCheckBox(QStringLiteral("Marcar todos"));
    auto* adicionar = novoBotao(QStringLiteral("F6 | Adicionar"));
    ptopo->addWidget(pcaixa, 1);
    ptopo->addWidget(qcaixa);
    ptopo->addWidget(m_todos);
    ptopo->addWidget(adicionar);
    pl->addLayout(ptopo);
    m_gradeProdutos = novaGrade();
    m_modeloProdutos = new ModeloGrade([this]() -> Dataset& { return m_logica.produtos(); },
                                       {{QStringLiteral("ETQ"), QStringLiteral("Sel."), Formato::Texto},
                                        {QStringLiteral("CODIGO"), QStringLiteral("Código"), Formato::Inteiro},
                                        {QStringLiteral("REFERENCIA"), QStringLiteral("Referência"), Formato::Texto},
                                        {QStringLiteral("CODBARRA"), QStringLiteral("Cód. Barras"), Formato::Texto},
                                        {QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), Formato::Texto},
                                        {QStringLiteral("GRUPO_SL"), QStringLiteral("Grupo"), Formato::Texto}},
                                       this);
    m_gradeProdutos->setModel(m_modeloProdutos);
    m_gradeProdutos->horizontalHeader()->setSectionResizeMode(4, QHeaderView::Stretch);
    m_gradeProdutos->horizontalHeader()->setStretchLastSection(false);
    m_gradeProdutos->setColumnWidth(0, 40);
    m_gradeProdutos->setColumnWidth(3, 130);
    m_gradeProdutos->installEventFilter(this);
    pl->addWidget(m_gradeProdutos, 1);
    m_paginas->addWidget(produtos);
    for (QLineEdit* e : {m_buscaProduto, m_qtd, m_buscaFila})
        e->installEventFilter(this);

    connect(pesquisar, &QPushButton::clicked, this, [this] {
        m_paginas->setCurrentIndex(1);
        m_buscaProduto->setFocus();
    });
    connect(limpar, &QPushButton::clicked, this, [this] {
        executarAcao(m_dialogos, [this] { m_logica.limpar(); });
        atualizar();
    });
    connect(imprimir, &QPushButton::clicked, this, &TfrmEtiquetas::abrirEscolha);
    connect(m_confirmar, &QPushButton::clicked, this, &TfrmEtiquetas::confirmar);
    connect(sair, &QPushButton::clicked, this, [this] { m_escolha->hide(); });
    // Sends the marked products to the queue with the quantity typed. The dialog then goes back to
    // the queue, unless nothing was added and the quantity is blank, in which case it stays here
    // for the user to fill it in.
    connect(adicionar, &QPushButton::clicked, this, [this] {
        int n = 0;
        executarAcao(m_dialogos, [&] { n = m_logica.adicionar(m_qtd->text()); });
        if (n > 0 || !m_qtd->text().trimmed().isEmpty()) {
            // setChecked emits toggled but not clicked, so clearing the box here does not run
            // marcarTodos.
            m_todos->setChecked(false);
            m_paginas->setCurrentIndex(0);
            m_buscaFila->setFocus();
        }
        atualizar();
    });
    connect(m_todos, &QCheckBox::clicked, this, [this](bool v) {
        executarAcao(m_dialogos, [&] { m_logica.marcarTodos(v); });
        atualizar();
    });
    connect(m_gradeProdutos, &QTableView::clicked, this, [this](const QModelIndex& i) {
        // The click is turned into the dataset's current record before CODIGO is read from it.
        // This grid has no handler for row changes, so the move is made by hand here and in
        // eventFilter.
        m_modeloProdutos->irPara(i.row());
        executarAcao(m_dialogos, [this] { m_logica.alternar(m_logica.produtos().valor(QStringLiteral("CODIGO")).toInt()); });
        atualizar();
    });
    connect(m_buscaProduto, &QLineEdit::textChanged, this, [this](const QString& t) {
        executarAcao(m_dialogos, [&] { m_logica.setTextoProduto(t); });
        atualizar();
    });
    connect(m_buscaFila, &QLineEdit::textChanged, this, [this](const QString& t) {
        executarAcao(m_dialogos, [&] { m_logica.setTextoFila(t); });
        atualizar();
    });
    connect(m_gradeProdutos->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) {
        // The Sel. column shows the mark and is no search column, so a click on its title does
        // nothing.
        if (c < 1)
            return;
        // Translates the grid column into the logic's numbering, which does not count Sel.: a
        // click on Descrição, column 4, gives 3. The table has one entry for each of the six
        // columns, so a new column needs a new entry.
        static const int kinds[] = {0, 0, 1, 2, 3, 4};
        executarAcao(m_dialogos, [&] { m_logica.cliqueTituloProduto(kinds[c]); });
        atualizar();
        m_buscaProduto->setFocus();
    });
    connect(m_gradeFila->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) {
        executarAcao(m_dialogos, [&] { m_logica.cliqueTituloFila(c); });
        atualizar();
        m_buscaFila->setFocus();
    });
    atualizar();
    resize(1000, 660);
}

// Reloads both grids, as adding or clearing can change either list. The product row is noted
// beforehand and selected again, so that marking several products in turn does not lose the place.
// If the list became shorter than that row, nothing is selected.
void TfrmEtiquetas::atualizar()
{
    const int p = m_modeloProdutos->linhaAtual();
    m_modeloFila->recarregar();
    m_modeloProdutos->recarregar();
    if (p >= 0 && p < m_modeloProdutos->rowCount())
        m_gradeProdutos->selectRow(p);
}

// Opens the chooser only if the logic agrees. The combo is refilled each time, with the layout's
// code as item data for confirmar to read.
void TfrmEtiquetas::abrirEscolha()
{
    bool ok = false;
    executarAcao(m_dialogos, [&] { ok = m_logica.abrirEscolha(); });
    if (!ok)
        return;
    m_layouts->clear();
    for (const auto& l : m_logica.layouts())
        m_layouts->addItem(l.descricao, l.codigo);
    m_escolha->show();
    m_layouts->setFocus();
}

// Prints with the chosen layout; an empty combo would give code 0. The chooser closes only on
// success, so after a failure the user can pick another layout or try again.
void TfrmEtiquetas::confirmar()
{
    m_confirmar->setEnabled(false);
    bool ok = false;
    executarAcao(m_dialogos, [&] { ok = m_logica.imprimir(m_layouts->currentData().toInt()); });
    m_confirmar->setEnabled(true);
    if (ok)
        m_escolha->hide();
}

bool TfrmEtiquetas::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // The arrows move through the products while the focus stays in the search or quantity
        // field. They are consumed at both ends of the list too.
        if ((o == m_buscaProduto || o == m_qtd) && (k->key() == Qt::Key_Down || k->key() == Qt::Key_Up)) {
            const int r = m_modeloProdutos->linhaAtual() + (k->key() == Qt::Key_Down ? 1 : -1);
            if (r >= 0 && r < m_modeloProdutos->rowCount()) {
                m_gradeProdutos->selectRow(r);
                m_modeloProdutos->irPara(r);
            }
            return true;
        }
        if (o == m_buscaProduto && teclaRecusada(k, [this](QChar c) { return m_logica.aceitaCaractereProduto(c); }))
            return true;
        // Space does what a mouse click on the row does. It is taken only on the grid, so the text
        // fields still receive their spaces.
        if (o == m_gradeProdutos && k->key() == Qt::Key_Space && !m_logica.produtos().vazio()) {
            m_modeloProdutos->irPara(m_gradeProdutos->currentIndex().row());
            executarAcao(m_dialogos, [this] { m_logica.alternar(m_logica.produtos().valor(QStringLiteral("CODIGO")).toInt()); });
            atualizar();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

// Handles the function keys according to the page in front. F3 and F4 act only on the queue and F6
// only on the product list; on the other page they are swallowed. F2, F5, F7 and F8 switch pages
// as needed and set the focus.
void TfrmEtiquetas::keyPressEvent(QKeyEvent* e)
{
    const bool filaVisivel = m_paginas->currentIndex() == 0;
    switch (e->key()) {
    case Qt::Key_F2:
        m_paginas->setCurrentIndex(1);
        m_buscaProduto->setFocus();
        return;
    case Qt::Key_F3:
        if (filaVisivel) {
            executarAcao(m_dialogos, [this] { m_logica.limpar(); });
            atualizar();
        }
        return;
    case Qt::Key_F4:
        if (filaVisivel)
            abrirEscolha();
        return;
    case Qt::Key_F5:
        m_paginas->setCurrentIndex(0);
        m_buscaFila->setFocus();
        return;
    case Qt::Key_F6:
        if (!filaVisivel) {
            int n = 0;
            executarAcao(m_dialogos, [&] { n = m_logica.adicionar(m_qtd->text()); });
            if (!m_qtd->text().trimmed().isEmpty()) {
                m_todos->setChecked(false);
                m_paginas->setCurrentIndex(0);
                m_buscaFila->setFocus();
            }
            atualizar();
        }
        return;
    case Qt::Key_F7:
        m_paginas->setCurrentIndex(1);
        m_buscaProduto->setFocus();
        return;
    case Qt::Key_F8:
        m_paginas->setCurrentIndex(1);
        m_qtd->setFocus();
        m_qtd->selectAll();
        return;
    case Qt::Key_Escape:
        // Esc goes back one level at a time: first it closes the chooser, then it leaves the
        // product page, and only on the bare queue does it go on to QDialog, which closes the
        // window.
        if (m_escolha->isVisible()) {
            m_escolha->hide();
            return;
        }
        if (!filaVisivel) {
            m_paginas->setCurrentIndex(0);
            return;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter confirms only while the chooser is on screen. Otherwise it is swallowed, so that
        // QDialog does not press a default button.
        if (m_escolha->isVisible())
            confirmar();
        return;
    default:
        break;
    }
    QDialog::keyPressEvent(e);
}

// --- menu ------------------------------------------------------------------------------------------

void registrarTelasManutencao()
{
    registrarTela(QStringLiteral("MNSaldo"), QStringLiteral("TfrmAcertaSaldo"), [](TDados& d, Dialogos& g, QWidget* pai) -> QWidget* {
        return new TfrmAcertaSaldo(d, g, AcertaSaldoLogica::Real, false, pai);
    });
    registrarTela(QStringLiteral("AjustaSaldodeEstoqueFiscal1"), QStringLiteral("TfrmAcertaSaldo"),
                  [](TDados& d, Dialogos& g, QWidget* pai) -> QWidget* {
                      return new TfrmAcertaSaldo(d, g, AcertaSaldoLogica::Fiscal, false, pai);
                  });
    registrarTela(QStringLiteral("MNZeraEstoqueNegativo"), QStringLiteral("TfrmZeraNegativo"),
                  [](TDados& d, Dialogos& g, QWidget* pai) -> QWidget* {
                      // With zerar true this is the zeroing dialog. The Real mode only fills the
                      // constructor's parameter, as rodar never runs m_saldo in this case.
                      return new TfrmAcertaSaldo(d, g, AcertaSaldoLogica::Real, true, pai);
                  });
    registrarTela(QStringLiteral("MNHistoricoProduto"), QStringLiteral("TfrmHistoricoProduto"),
                  [](TDados& d, Dialogos& g, QWidget* pai) -> QWidget* { return new TfrmHistoricoProduto(d, g, pai); });
    registrarTela(QStringLiteral("MNInventrio"), QStringLiteral("TFrmInventario"),
                  [](TDados& d, Dialogos& g, QWidget* pai) -> QWidget* { return new TFrmInventario(d, g, pai); });
    registrarTela(QStringLiteral("FabricarProduto1"), QStringLiteral("TfrmFabricar"),
                  [](TDados& d, Dialogos& g, QWidget* pai) -> QWidget* { return new TfrmFabricar(d, g, pai); });
    registrarTela(QStringLiteral("MNAjustaPreco"), QStringLiteral("TFrmAjustaPreco"),
                  [](TDados& d, Dialogos& g, QWidget* pai) -> QWidget* { return new TFrmAjustaPreco(d, g, pai); });
    registrarTela(QStringLiteral("Etiquetas1"), QStringLiteral("TfrmEtiquetas"),
                  [](TDados& d, Dialogos& g, QWidget* pai) -> QWidget* { return new TfrmEtiquetas(d, g, pai); });
}

} // namespace quorel::estoque
