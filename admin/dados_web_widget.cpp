/*
 * Builds the two windows that start the web exchanges and show their outcome. Each window owns its
 * connection module and a SincronizacaoWeb that works on it by reference. The exchanges run in the
 * interface thread, so repainting depends on the processEvents calls in the button helper and the
 * progress callbacks. Errors are already reported inside the exchange, so the windows ignore the
 * boolean result and only refresh what they display.
 */
#include "admin/dados_web_widget.h"

#include "app/shell/menu.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quorel::admin {

// Ties each menu entry to a window class name and a function that creates the window, so the
// windows are built on demand with the data module and dialogs of the moment.
void registrarTelasWeb()
{
    registrarTela(QStringLiteral("MNSincronizar"), QStringLiteral("TFrmSincronizar"),
                  [](TDados& d, Dialogos& g, QWidget* pai) -> QWidget* { return new TFrmSincronizar(d, g, pai); });
    registrarTela(QStringLiteral("MNPedidosWeb"), QStringLiteral("TFrmPedidoWeb"),
                  [](TDados& d, Dialogos& g, QWidget* pai) -> QWidget* { return new TFrmPedidoWeb(d, g, pai); });
}

namespace {

std::unique_ptr<TDadosWeb> criarWeb(TDados& dados, Dialogos& dialogos)
{
    auto w = std::make_unique<TDadosWeb>(dados, dialogos);
    // The result is ignored on purpose of the flow: the window opens even if the settings could
    // not be read, since the failure has been shown and the parameters are left empty.
    w->lerConfiguracao();
    return w;
}

// A button that stays disabled while its exchange runs, also after an error.
template <typename F>
void desabilitandoDurante(QPushButton* b, F&& f)
{
    b->setEnabled(false);
    // Lets the disabled button be painted before the exchange blocks the thread. User input is
    // excluded, so a click or key pressed meanwhile cannot start a second exchange from inside
    // this call.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    f();
    // Reached after a failed exchange too, because SincronizacaoWeb catches the errors and returns
    // false instead of throwing.
    b->setEnabled(true);
}

} // namespace

// m_web must be declared before m_logica in the class: members are built in that order, and
// m_logica keeps a reference to the object m_web owns. On closing they are destroyed in reverse,
// so the logic goes before its connection.
TFrmSincronizar::TFrmSincronizar(TDados& dados, Dialogos& dialogos, QWidget* pai)
    : QDialog(pai)
    , m_web(criarWeb(dados, dialogos))
    , m_logica(dados, dialogos, *m_web)
{
    setObjectName(QStringLiteral("FrmSincronizar"));
    setWindowTitle(QStringLiteral("Sincronizar"));
    resize(420, 260);
    auto* raiz = new QVBoxLayout(this);
    // Same order as SincronizacaoWeb::Passo, because the position of a box is used as the step
    // number in rodar, in caixa and in the highlight callback.
    const char* nomes[] = {"Clientes", "Cidades", "Produtos", "Vendedores"};
    for (int i = 0; i < 4; ++i) {
        m_caixas[i] = new QCheckBox(QString::fromLatin1(nomes[i]));
        raiz->addWidget(m_caixas[i]);
    }
    m_progresso = new QProgressBar;
    m_progresso->setRange(0, 100);
    m_progresso->setValue(0);
    raiz->addWidget(m_progresso);
    auto* botoes = new QHBoxLayout;
    m_executar = new QPushButton(QStringLiteral("F10 | Executar"));
    m_executar->setDefault(true);
    auto* fechar = new QPushButton(QStringLiteral("Esc | Fechar"));
    // An auto-default button in a QDialog becomes the default when it gets the focus; switching
    // this off keeps Enter on "Executar".
    fechar->setAutoDefault(false);
    botoes->addStretch();
    botoes->addWidget(m_executar);
    botoes->addWidget(fechar);
    raiz->addLayout(botoes);
    connect(m_executar, &QPushButton::clicked, this, &TFrmSincronizar::rodar);
    connect(fechar, &QPushButton::clicked, this, &QDialog::reject);
    // Exactly one caption is bold while a step runs. The value -1 equals no index, so it returns
    // all four to normal.
    m_logica.passoAtual = [this](int passo) {
        for (int i = 0; i < 4; ++i) {
            QFont f = m_caixas[i]->font();
            f.setBold(i == passo);
            m_caixas[i]->setFont(f);
        }
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    m_logica.progresso = [this](int v) {
        m_progresso->setValue(v);
        // The exchange does not return to the event loop between steps, so the bar is repainted
        // from here.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    m_caixas[0]->setFocus();
}

TFrmSincronizar::~TFrmSincronizar() = default;

void TFrmSincronizar::rodar()
{
    // The ticks are copied once at the start; the exchange works from this copy and never looks at
    // the boxes.
    for (int i = 0; i < 4; ++i)
        m_logica.marcado[i] = m_caixas[i]->isChecked();
    desabilitandoDurante(m_executar, [this] { m_logica.executar(); });
}

void TFrmSincronizar::keyPressEvent(QKeyEvent* e)
{
    // F10 runs, as in the program's other windows; Enter does too (the default button).
    if (e->key() == Qt::Key_F10) {
        rodar();
        return;
    }
    // Other keys go to QDialog, which closes the window on Esc and presses the default button on
    // Enter.
    QDialog::keyPressEvent(e);
}

// The grid starts empty: no order is fetched until F5 or F6 is used, so opening the window does
// not wait for the web server. As in the other window, m_web has to exist before m_logica.
TFrmPedidoWeb::TFrmPedidoWeb(TDados& dados, Dialogos& dialogos, QWidget* pai)
    : QDialog(pai)
    , m_web(criarWeb(dados, dialogos))
    , m_logica(dados, dialogos, *m_web)
{
    setObjectName(QStringLiteral("FrmPedidoWeb"));
    setWindowTitle(QStringLiteral("Pedidos Web"));
    resize(640, 420);
    auto* raiz = new QVBoxLayout(this);
    m_grade = new QTableWidget(0, 3);
    m_grade->setHorizontalHeaderLabels({QStringLiteral("Data do Pedido"), QStringLiteral("Cliente"), QStringLiteral("Total")});
    m_grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grade->setAlternatingRowColors(true);
    m_grade->verticalHeader()->hide();
    // The customer column takes the remaining width, while date and total keep the fixed widths
    // set below.
    m_grade->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_grade->setColumnWidth(0, 130);
    m_grade->setColumnWidth(2, 120);
    raiz->addWidget(m_grade, 1);
    auto* botoes = new QHBoxLayout;
    m_atualizar = new QPushButton(QStringLiteral("F5 | Atualizar"));
    m_baixar = new QPushButton(QStringLiteral("F6 | Baixar"));
    auto* fechar = new QPushButton(QStringLiteral("Esc | Fechar"));
    for (QPushButton* b : {m_atualizar, m_baixar, fechar}) {
        // With no auto-default button Enter starts nothing here, so a download needs F6 or a
        // click.
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    raiz->addLayout(botoes);
    connect(m_atualizar, &QPushButton::clicked, this, &TFrmPedidoWeb::atualizar);
    connect(m_baixar, &QPushButton::clicked, this, &TFrmPedidoWeb::baixar);
    connect(fechar, &QPushButton::clicked, this, &QDialog::reject);
    m_grade->setFocus();
}

TFrmPedidoWeb::~TFrmPedidoWeb() = default;

void TFrmPedidoWeb::preencher()
{
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    // Dropping all rows deletes their items, and the grid is rebuilt from the current list; each
    // new item then belongs to the table.
    m_grade->setRowCount(0);
    for (const PedidoWeb& p : m_logica.pedidos()) {
        const int l = m_grade->rowCount();
        m_grade->insertRow(l);
        m_grade->setItem(l, 0, new QTableWidgetItem(p.data.toString(QStringLiteral("dd/MM/yyyy"))));
        m_grade->setItem(l, 1, new QTableWidgetItem(p.cliente));
        // Brazilian format whatever the system's language is: 1234.5 is shown as "1.234,50".
        auto* total = new QTableWidgetItem(br.toString(p.total.toDouble(), 'f', 2));
        total->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_grade->setItem(l, 2, total);
    }
}

void TFrmPedidoWeb::atualizar()
{
    desabilitandoDurante(m_atualizar, [this] { m_logica.atualizar(); });
    // Filled whatever the result: after a failed connection the list still holds the earlier
    // orders and the grid shows them again.
    preencher();
}

void TFrmPedidoWeb::baixar()
{
    desabilitandoDurante(m_baixar, [this] { m_logica.baixar(); });
    // After a complete download the list was read again, so the orders taken are gone from the
    // grid. A run that stops before that point leaves the earlier list.
    preencher();
}

// The keys call the same methods as the buttons, wherever the focus is inside the window, as long
// as the focused widget does not consume them.
void TFrmPedidoWeb::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F5) {
        atualizar();
        return;
    }
    if (e->key() == Qt::Key_F6) {
        baixar();
        return;
    }
    QDialog::keyPressEvent(e);
}

} // namespace quorel::admin
