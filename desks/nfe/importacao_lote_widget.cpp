/*
 * Builds one dialog over ImportacaoXml and registers it for three menu items, one for each kind of
 * import. The dialog holds no import rules: the choosing buttons and Delete change the lists in
 * m_logica, mostrar() copies those lists into the widgets, and executar() runs processar() and
 * picks the page to show. While a run lasts, the progresso callback moves the bar and the selected
 * row. Only purchases create m_entrada and m_estoque; for the other kinds both stay null, so code
 * using them tests first.
 */
#include "desks/nfe/importacao_lote_widget.h"

#include "app/shell/menu.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace quorel::issuing {

void registrarImportacaoLote()
{
    const struct {
        const char* item;
        const char* classe;
        TipoImportacaoXml tipo;
    } telas[] = {
        {"MnImportaXMLCo", "TfrmImportaCompra", TipoImportacaoXml::Compra},
        {"MNImportarNFCe", "TfrmImportaXML", TipoImportacaoXml::NFCe},
        {"ImportarNFeVenda1", "TfrmImportaXMLNFe", TipoImportacaoXml::NFe},
    };
    for (const auto& t : telas) {
        // The kind is copied out of the row so the lambda can capture it by value: telas is local
        // and is gone when a menu item later creates its window.
        const TipoImportacaoXml tipo = t.tipo;
        registrarTela(QString::fromLatin1(t.item), QString::fromLatin1(t.classe),
                      [tipo](TDados& d, Dialogos& g, QWidget* pai) -> QWidget* { return new TfrmImportaXmlLote(d, g, tipo, pai); });
    }
}

TfrmImportaXmlLote::TfrmImportaXmlLote(TDados& dados, Dialogos& dialogos, TipoImportacaoXml tipo, QWidget* pai)
    : QDialog(pai)
    , m_logica(dados, dialogos, tipo)
{
    setObjectName(QStringLiteral("FrmImportaXmlLote"));
    setWindowTitle(m_logica.membro().titulo);
    resize(760, 520);
    auto* raiz = new QVBoxLayout(this);

    auto* grupo = new QGroupBox(QStringLiteral("Caminho"));
    auto* lg = new QHBoxLayout(grupo);
    m_caminho = new QLineEdit;
    // The folder changes only through the choosing buttons, so the field takes neither typing nor
    // focus.
    m_caminho->setReadOnly(true);
    m_caminho->setFocusPolicy(Qt::NoFocus);
    lg->addWidget(m_caminho, 1);
    const bool compra = m_logica.membro().tipo == TipoImportacaoXml::Compra;
    if (compra) {
        lg->addWidget(new QLabel(QStringLiteral("Data de Entrada")));
        m_entrada = new QDateEdit(m_logica.dataEntrada);
        m_entrada->setObjectName(QStringLiteral("edtDataEntrada"));
        m_entrada->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        m_entrada->setCalendarPopup(true);
        lg->addWidget(m_entrada);
        // The date goes to the logic as soon as it changes, so processar() finds it there without
        // asking the widget.
        connect(m_entrada, &QDateEdit::dateChanged, this, [this](const QDate& d) { m_logica.dataEntrada = d; });
    }
    raiz->addWidget(grupo);

    m_paginas = new QTabWidget;
    m_notas = new QListWidget;
    m_erros = new QListWidget;
    m_paginas->addTab(m_notas, QStringLiteral("Notas"));
    m_paginas->addTab(m_erros, QStringLiteral("Erros"));
    if (compra) {
        m_estoque = new QListWidget;
        m_estoque->setObjectName(QStringLiteral("lstEstoque"));
        m_paginas->addTab(m_estoque, QStringLiteral("Estoque"));
    }
    raiz->addWidget(m_paginas, 1);

    m_progresso = new QProgressBar;
    // QProgressBar shows an endless busy animation for the range 0 to 0, so an idle bar uses 0 to
    // 1.
    m_progresso->setRange(0, 1);
    m_progresso->setValue(0);
    m_progresso->setFormat(QStringLiteral("%v de %m"));
    raiz->addWidget(m_progresso);

    auto* botoes = new QHBoxLayout;
    const QString f3 = QStringLiteral("F3 | ");
    const bool todosNoF3 = m_logica.membro().f3ImportaTodos;
    m_todos = new QPushButton((todosNoF3 ? f3 : QString()) + QStringLiteral("Importar Todos"));
    m_individual = new QPushButton((todosNoF3 ? QString() : f3) + QStringLiteral("Importar Individual"));
    m_processar = new QPushButton(QStringLiteral("F10 | Processar"));
    auto* fechar = new QPushButton(QStringLiteral("Esc | Fechar"));
    for (QPushButton* b : {m_todos, m_individual, m_processar, fechar}) {
        // Without this, Qt would let Enter press one of these buttons, because push buttons in a
        // QDialog are auto-default.
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    raiz->addLayout(botoes);
    connect(m_todos, &QPushButton::clicked, this, &TfrmImportaXmlLote::importarTodos);
    connect(m_individual, &QPushButton::clicked, this, &TfrmImportaXmlLote::importarIndividual);
    connect(m_processar, &QPushButton::clicked, this, &TfrmImportaXmlLote::executar);
    connect(fechar, &QPushButton::clicked, this, &QDialog::reject);

    // The index counts from 0, so the bar shows files already done: during the first of 10 it
    // reads "0 de 10". An empty run keeps a maximum of 1, and an index past the list leaves the
    // selection alone.
    m_logica.progresso = [this](int atual, int total) {
        m_progresso->setRange(0, qMax(1, total));
        m_progresso->setValue(atual);
        if (atual < m_notas->count())
            m_notas->setCurrentRow(atual);
        // Long runs keep the window painted.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    m_notas->setFocus();
}

void TfrmImportaXmlLote::mostrar()
{
    m_caminho->setText(m_logica.caminho);
    m_notas->clear();
    m_notas->addItems(m_logica.notas);
    m_erros->clear();
    m_erros->addItems(m_logica.erros);
    if (m_estoque) {
        m_estoque->clear();
        if (!m_logica.estoqueMovido().isEmpty())
            m_estoque->addItems(resumoEstoque(m_logica.estoqueMovido()));
    }
    // Clearing the list drops its current row, so the first file is selected again; Delete needs a
    // current row to act on.
    if (m_notas->count() > 0 && m_notas->currentRow() < 0)
        m_notas->setCurrentRow(0);
}

void TfrmImportaXmlLote::importarTodos()
{
    m_logica.importarTodos();
    mostrar();
    m_notas->setFocus();
}

void TfrmImportaXmlLote::importarIndividual()
{
    m_logica.importarIndividual();
    mostrar();
    m_notas->setFocus();
}

void TfrmImportaXmlLote::executar()
{
    m_processar->setEnabled(false);
    // Errors of the previous run go first, from the logic and from the page, so the page ends up
    // with this run's failures only.
    m_logica.erros.clear();
    m_erros->clear();
    m_paginas->setCurrentWidget(m_notas);
    // The final message is shown by the logic; the errors' page comes forward when any file failed.
    const auto r = m_logica.processar();
    // Read before mostrar(), which refills the list and would leave the first row selected instead
    // of the last one reached.
    const int atual = m_notas->currentRow();
    mostrar();
    m_notas->setCurrentRow(atual);
    // Failures win over stock: 8 purchases imported and 2 failed opens "Erros", 10 imported and
    // none failed opens "Estoque", and a run that only skipped files stays on "Notas".
    if (r.falhas > 0)
        m_paginas->setCurrentWidget(m_erros);
    else if (m_estoque && r.importados > 0)
        m_paginas->setCurrentWidget(m_estoque);
    m_processar->setEnabled(true);
}

void TfrmImportaXmlLote::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F3:
        if (m_logica.membro().f3ImportaTodos)
            importarTodos();
        else
            importarIndividual();
        return;
    case Qt::Key_Delete:
        if (m_notas->currentRow() >= 0) {
            // The same index is removed from the logic and from the widget, so both lists must
            // keep the same order. takeItem() hands the item over to the caller, hence the delete.
            const int linha = m_notas->currentRow();
            m_logica.removerNota(linha);
            delete m_notas->takeItem(linha);
        }
        return;
    case Qt::Key_F10:
        executar();
        return;
    default:
        break;
    }
    // Other keys, Esc among them, get QDialog's usual handling.
    QDialog::keyPressEvent(e);
}

} // namespace quorel::issuing
