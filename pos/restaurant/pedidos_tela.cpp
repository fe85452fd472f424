// The order side of the sale screen's window: delivery page, customers, salesperson, import.
#include "pos/restaurant/pedidos_tela.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "base/errors.h"
#include "people/pessoas.h"
#include "people/telas.h"
#include "pos/restaurant/cadastros_pdv_widget.h"
#include "pos/sale/importar_widget.h"
#include "pos/sale/itens.h"
#include "pos/sale/itens_tela.h"
#include "pos/sale/pdv_widget.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTimer>

namespace quorel::pos {

namespace {

bool ehEnter(const QKeyEvent* k)
{
    return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
}

// Builds a read-only grid that starts hidden. It takes no focus, so clicking it does not make the
// phone or product field lose focus and start that field's exit handling.
QTableWidget* novaGrade(const QStringList& titulos)
{
    auto* g = new QTableWidget(0, static_cast<int>(titulos.size()));
    g->setHorizontalHeaderLabels(titulos);
    g->verticalHeader()->setVisible(false);
    g->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setAlternatingRowColors(true);
    g->setFocusPolicy(Qt::NoFocus);
    g->setVisible(false);
    return g;
}

void preencher(QTableWidget* g, int linha, const QStringList& celulas)
{
    for (int c = 0; c < celulas.size(); ++c)
        g->setItem(linha, c, new QTableWidgetItem(celulas[c]));
}

} // namespace

// Wires the order side onto widgets that the sale window already owns and looks them up by object
// name. PDVLogica and DeliveryLogica open no windows themselves; the callbacks set here do it for
// them, through the window's executarModal. Typing reaches the logic through the signals connected
// here, Enter and focus changes come through eventFilter, and aoAtualizar brings control back to
// mostrar to redraw the page.
PedidosTela::PedidosTela(TFrmPDV& tela, TDados& dados, Dialogos& dialogos, TDMEstoque& estoque)
    : QObject(&tela)
    , m_tela(tela)
    , m_dados(dados)
    , m_dialogos(dialogos)
    , m_estoque(estoque)
    , m_delivery(dados, dialogos, tela.logica())
{
    PDVLogica& pdv = m_tela.logica();
    // The id and name are both input and output: the dialog starts from the current salesperson,
    // and what it holds on closing is copied back whatever way it closed.
    pdv.consultaVendedor = [this](int& id, QString& nome) {
        TFrmConsVendedor d(m_dados, &m_tela);
        d.logica().idVendedor = id;
        d.logica().vNome = nome;
        m_tela.executarModal(d);
        id = d.logica().idVendedor;
        nome = d.logica().vNome;
    };
    pdv.importar = [this] {
        TfrmImportarPDV menu(m_dados, m_dialogos, m_estoque, m_tela.logica(), &m_tela);
        // Windows opened from the import menu also go through the sale window's executarModal.
        menu.executarModal = [this](QDialog& d) { return m_tela.executarModal(d); };
        m_tela.executarModal(menu);
    };
    m_delivery.cadastroRapido = [this](int codigo) {
        // Only a new person clears the page; for an existing code the customer's texts stay
        // visible behind the dialog. mostrar fills the three widgets again.
        if (codigo == 0) {
            // An unknown caller: nobody is shown while they are registered.
            if (auto* cliente = qobject_cast<QLineEdit*>(m_tela.componente(QStringLiteral("edtCliente"))))
                cliente->clear();
            if (auto* endereco = qobject_cast<QLabel*>(m_tela.componente(QStringLiteral("pnEndereco"))))
                endereco->clear();
            if (auto* rodape = qobject_cast<QLabel*>(m_tela.componente(QStringLiteral("lblCliente"))))
                rodape->clear();
        }
        TfrmCadPessoaRapido d(m_dados, m_dialogos, &m_tela);
        d.abrir(codigo);
        m_tela.executarModal(d);
        // Whatever way it closed, the row is not left being edited.
        d.logica().cancelar();
    };

    // The phone field: nine digits shown as "0 0000-0000".
    QLineEdit* f = fone();
    // In the mask "0" accepts a digit without requiring it, so a partly typed number can still be
    // read and searched. text() leaves out the blanks but keeps the separators, which
    // DeliveryLogica::digitos removes.
    f->setInputMask(QStringLiteral("0 0000-0000;_"));
    if (auto* painel = m_tela.componente(QStringLiteral("pnDelivery"))) {
        for (QLabel* rotulo : painel->findChildren<QLabel*>())
            if (rotulo->text() == QLatin1String("F1 | Telefone"))
                rotulo->setText(QStringLiteral("F1 | Celular"));
        // The matches grid and the product search grid lie over the item grid when shown.
        if (auto* grade = qobject_cast<QGridLayout*>(painel->layout())) {
            m_clientes = novaGrade({QStringLiteral("Código"), QStringLiteral("Nome"), QStringLiteral("Endereço"),
                                    QStringLiteral("Numero"), QStringLiteral("Celular")});
            m_clientes->setObjectName(QStringLiteral("DBGridClie"));
            m_busca = novaGrade({QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Preço"),
                                 QStringLiteral("Estoque"), QStringLiteral("Und")});
            m_busca->setObjectName(QStringLiteral("DBGridBuscaD"));
            // Both grids share one cell of the layout, so mostrarClientes and mostrarBusca raise
            // the one they show.
            grade->addWidget(m_clientes, 5, 0, 1, 4);
            grade->addWidget(m_busca, 5, 0, 1, 4);
            // The row number can be passed straight on because mostrarBusca fills row r from entry
            // r of the products found.
            connect(m_busca, &QTableWidget::cellDoubleClicked, this, [this](int linha) {
                m_tela.entradaItens().logica().escolherDaBusca(linha);
                m_tela.entradaItens().mostrar();
                mostrarBusca();
                if (auto* p = qobject_cast<QLineEdit*>(m_tela.componente(QStringLiteral("edtProdutoD"))))
                    p->setFocus();
            });
        }
    }
    // textEdited fires for the operator's typing only, so the clear() in mostrar does not start a
    // search.
    connect(f, &QLineEdit::textEdited, this, [this](const QString& t) {
        protegido([&] { m_delivery.edtFoneChange(t); });
        mostrarClientes();
    });
    f->installEventFilter(this);
    // Item notes: upper case; the delivery note takes 200 characters (the item keeps 150).
    for (const auto& [nome, maximo] : {std::pair {"edtObsD", DeliveryLogica::MaxNotaItem}, std::pair {"edtOBSR", 150}}) {
        auto* e = qobject_cast<QLineEdit*>(m_tela.componente(QString::fromLatin1(nome)));
        e->setMaxLength(maximo);
        connect(e, &QLineEdit::textEdited, this, [e](const QString& t) {
            // setText does not emit textEdited, so this does not call itself. It does move the
            // cursor to the end, so the position is put back to let the operator go on typing in
            // the middle of a note.
            if (t != t.toUpper()) {
                const int cursor = e->cursorPosition();
                e->setText(t.toUpper());
                e->setCursorPosition(cursor);
            }
        });
        e->installEventFilter(this);
    }
    if (auto* produto = qobject_cast<QLineEdit*>(m_tela.componente(QStringLiteral("edtProdutoD")))) {
        // Runs after item entry's own handling of the change.
        connect(produto, &QLineEdit::textEdited, this, [this](const QString& t) {
            // A text with "*" keeps the quantity that item entry worked out. Otherwise both the
            // field and the entry's own value are set, so that what is shown and what is used
            // agree.
            if (!t.contains(u'*')) {
                // Only digits or a description: the quantity starts again from one.
                auto* qtd = qobject_cast<QLineEdit*>(m_tela.componente(QStringLiteral("EdtQtdD")));
                qtd->setText(QStringLiteral("1"));
                m_tela.entradaItens().logica().entrada.quantidade = QStringLiteral("1");
            }
            m_clientes->setVisible(false);
            mostrarBusca();
        });
        produto->installEventFilter(this);
    }
    if (QPlainTextEdit* m = memo()) {
        m->setPlaceholderText(QStringLiteral("Observações do pedido"));
        m->installEventFilter(this);
        connect(m, &QPlainTextEdit::textChanged, this, [this] {
            QPlainTextEdit* t = memo();
            if (t->toPlainText().size() > DeliveryLogica::MaxObservacoes) {
                // Without the blocker, replacing the text would emit textChanged again from inside
                // its own handler. The cut also resets the cursor, so it is moved to the end.
                const QSignalBlocker b(t);
                t->setPlainText(t->toPlainText().left(DeliveryLogica::MaxObservacoes));
                t->moveCursor(QTextCursor::End);
            }
            m_memoAlterado = true;
        });
    }
    if (auto* clientes = qobject_cast<QPushButton*>(m_tela.componente(QStringLiteral("btnClientes"))))
        connect(clientes, &QPushButton::clicked, this, [this] { btnClientesClick(); });
    if (auto* receber = qobject_cast<QPushButton*>(m_tela.componente(QStringLiteral("btnReceber"))))
        connect(receber, &QPushButton::clicked, this, [this] { protegido([this] { m_tela.logica().btnReceberClick(); }); });
    m_tela.aoAtualizar = [this] { mostrar(); };
}

PedidosTela::~PedidosTela()
{
    m_tela.aoAtualizar = nullptr;
}

QLineEdit* PedidosTela::fone() const
{
    return qobject_cast<QLineEdit*>(m_tela.componente(QStringLiteral("edtFone")));
}

QPlainTextEdit* PedidosTela::memo() const
{
    return qobject_cast<QPlainTextEdit*>(m_tela.componente(QStringLiteral("DBMemo1")));
}

// Runs an action and turns its exception into a message: a warning for Erro, an error for other
// standard exceptions. It returns normally afterwards, so callers go on with whatever their
// variables held before the call.
void PedidosTela::protegido(const std::function<void()>& fn)
{
    try {
        fn();
    } catch (const Erro& e) {
        m_dialogos.mensagem(e.mensagem(), Dialogos::Tipo::Aviso);
    } catch (const std::exception& e) {
        m_dialogos.mensagem(QString::fromUtf8(e.what()), Dialogos::Tipo::Erro);
    }
}

void PedidosTela::mostrar()
{
    // A pre-sale station saves orders; it does not conclude sales.
    if (!m_dados.TerminalCaixa)
        if (auto* f7 = qobject_cast<QPushButton*>(m_tela.componente(QStringLiteral("btnFinaliza"))))
            f7->setText(QStringLiteral("F7 | Gravar Pedido"));
    if (m_tela.logica().modo() != Modo::Delivery)
        return;
    const Venda& v = m_tela.logica().venda();
    DeliveryLogica::Exibicao e;
    // If this fails, e keeps its defaults: both texts empty and padrao true, so the footer shows
    // "Consumidor Final".
    protegido([&] { e = m_delivery.exibicao(); });
    if (auto* cliente = qobject_cast<QLineEdit*>(m_tela.componente(QStringLiteral("edtCliente"))))
        cliente->setText(e.cliente);
    if (auto* endereco = qobject_cast<QLabel*>(m_tela.componente(QStringLiteral("pnEndereco"))))
        endereco->setText(e.endereco);
    // The footer takes only the name: "MARIA | 987654321" becomes "MARIA".
    if (auto* rodape = qobject_cast<QLabel*>(m_tela.componente(QStringLiteral("lblCliente"))))
        rodape->setText(e.padrao ? QStringLiteral("Consumidor Final") : e.cliente.section(QStringLiteral(" | "), 0, 0));
    // The notes are loaded only when the sale's code changes. A refresh of the same order, such as
    // after an item is added, must not overwrite notes still being typed.
    if (v.codigo != m_vendaMostrada) {
        // Another order on the page: its notes, and the phone field empty for a walk-in sale.
        m_vendaMostrada = v.codigo;
        // A phone field that has the focus is left alone, since the operator may be typing the
        // next caller's number.
        if (e.padrao && !fone()->hasFocus())
            fone()->clear();
        QString obs;
        protegido([&] { obs = m_delivery.observacoes(); });
        // Loading the notes must not count as an edit; otherwise textChanged would mark them for
        // saving.
        const QSignalBlocker b(memo());
        memo()->setPlainText(obs);
        m_memoAlterado = false;
    }
}

// Writes the notes to the sale that is current at this moment, so it has to run before another
// order is opened.
void PedidosTela::gravarMemo()
{
    if (!m_memoAlterado)
        return;
    // Cleared before the write, so a refused write shows its message once and is not repeated at
    // each focus change; the next edit sets the flag again.
    m_memoAlterado = false;
    protegido([this] { m_delivery.gravarObservacoes(memo()->toPlainText()); });
}

void PedidosTela::mostrarClientes()
{
    if (!m_clientes)
        return;
    // Shows the result of the last search without running one, so edtFoneChange has to come first.
    const QList<ClienteFone>& lista = m_delivery.encontrados();
    m_clientes->setRowCount(static_cast<int>(lista.size()));
    for (int r = 0; r < lista.size(); ++r)
        preencher(m_clientes, r,
                  {QString::number(lista[r].codigo), lista[r].fantasia, lista[r].endereco, lista[r].numero, lista[r].celular});
    const bool visivel = m_delivery.gradeVisivel();
    m_clientes->setVisible(visivel);
    if (visivel) {
        m_busca->setVisible(false);
        m_clientes->raise();
    }
}

// Shows the product matches only in the delivery mode, while item entry has its search open and it
// found something. The rows are filled again only when the grid will be visible.
void PedidosTela::mostrarBusca()
{
    if (!m_busca)
        return;
    const ItensLogica& itens = m_tela.entradaItens().logica();
    const bool visivel = itens.buscaVisivel() && m_tela.logica().modo() == Modo::Delivery && !itens.encontrados().isEmpty();
    if (visivel) {
        const QList<ProdutoPDV>& lista = itens.encontrados();
        m_busca->setRowCount(static_cast<int>(lista.size()));
        for (int r = 0; r < lista.size(); ++r)
            preencher(m_busca, r,
                      {QString::number(lista[r].codigo), lista[r].descricao, formatar(itens.virtualPreco(lista[r]), 2),
                       formatar(lista[r].qtdAtual, 3), lista[r].unidade});
        // A negative index means that no product is current, and then no row is selected.
        if (itens.atual() >= 0)
            m_busca->selectRow(itens.atual());
        m_busca->raise();
    }
    m_busca->setVisible(visivel);
}

// Handles a finished phone number: saves the notes, lets DeliveryLogica choose the order, then
// redraws the page. The m_saindo flag keeps a second run out while a message or the registration
// window is open, because those run their own event loop and move the focus.
void PedidosTela::edtFoneExit()
{
    if (m_saindo || m_tela.logica().modo() != Modo::Delivery)
        return;
    m_saindo = true;
    // The notes belong to the order still on the screen. Once the next call opens another order,
    // they would be written to the wrong sale or replaced by mostrar.
    gravarMemo();
    m_clientes->setVisible(false);
    const QString texto = fone()->text();
    bool desconhecido = false;
    try {
        m_delivery.edtFoneExit(texto);
    } catch (const Erro& e) {
        // An Erro, such as an unmatched number with eight digits, sends the operator back to the
        // phone field to correct it. Other failures are only shown.
        desconhecido = true;
        m_dialogos.mensagem(e.mensagem(), Dialogos::Tipo::Aviso);
    } catch (const std::exception& e) {
        m_dialogos.mensagem(QString::fromUtf8(e.what()), Dialogos::Tipo::Erro);
    }
    m_clientes->setVisible(false);
    m_tela.atualizar();
    if (desconhecido && m_tela.componente(QStringLiteral("pnDelivery"))->isEnabled())
        fone()->setFocus();
    m_saindo = false;
}

void PedidosTela::btnClientesClick()
{
    if (!m_tela.logica().visivel(QStringLiteral("btnClientes")))
        return;
    if (m_tela.logica().modo() == Modo::Delivery) {
        // displayText includes the mask's "_" for positions not typed; digitos drops them, so "9
        // 87__-____" is searched as 987.
        protegido([this] { m_delivery.btnClientesClick(fone()->displayText()); });
        m_tela.atualizar();
        if (m_tela.componente(QStringLiteral("pnDelivery"))->isEnabled())
            fone()->setFocus();
        return;
    }
    // The people register on a new person; the sale's own customer stays as it is.
    const QString menu = m_dados.aMenu, form = m_dados.vForm;
    pessoas::PessoasLogica pessoas(m_dados, m_dialogos);
    bool pronto = false;
    protegido([&] {
        pessoas.carregarDireitos();
        // The right to add people is checked before the editor is built. When it is refused, or an
        // exception is shown by protegido, pronto stays false and no window opens.
        pronto = pessoas.prepararNovo();
        if (!pronto)
            m_dialogos.mensagem(QStringLiteral("Usuário sem permissão para incluir pessoas!"), Dialogos::Tipo::Aviso);
    });
    if (pronto) {
        pessoas::TfrmCadPessoa editor(m_dados, m_dialogos, &m_tela);
        m_tela.executarModal(editor);
        editor.logica().fechar();
    }
    m_dados.aMenu = menu;
    m_dados.vForm = form;
}

// Handles Enter, the function keys and focus changes of the fields the constructor registered.
// Returning true consumes the key; everything else goes on to the widget.
bool PedidosTela::eventFilter(QObject* obj, QEvent* e)
{
    QLineEdit* f = fone();
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (obj == f && ehEnter(k)) {
            // Enter goes to the product field; leaving the phone field finds the caller.
            if (auto* p = qobject_cast<QLineEdit*>(m_tela.componente(QStringLiteral("edtProdutoD"))))
                p->setFocus();
            return true;
        }
        if ((obj == m_tela.componente(QStringLiteral("edtObsD")) || obj == m_tela.componente(QStringLiteral("edtOBSR")))
            && ehEnter(k)) {
            const bool delivery = obj == m_tela.componente(QStringLiteral("edtObsD"));
            if (auto* q = qobject_cast<QLineEdit*>(m_tela.componente(delivery ? QStringLiteral("EdtQtdD") : QStringLiteral("edtQtdR")))) {
                q->setFocus();
                // The whole quantity is selected, so the next digit typed replaces it instead of
                // being added to it.
                q->selectAll();
            }
            return true;
        }
        // The notes are written before a key of the screen acts on the order.
        if (obj == memo() && k->key() >= Qt::Key_F1 && k->key() <= Qt::Key_F12)
            gravarMemo();
    }
    if (e->type() == QEvent::KeyRelease && obj == m_tela.componente(QStringLiteral("edtProdutoD")))
        QTimer::singleShot(0, this, [this] { mostrarBusca(); });
    if (e->type() == QEvent::FocusOut) {
        // A message box or a dialog taking the window away is not the operator leaving the field.
        const Qt::FocusReason motivo = static_cast<QFocusEvent*>(e)->reason();
        if (motivo == Qt::ActiveWindowFocusReason || motivo == Qt::PopupFocusReason)
            return QObject::eventFilter(obj, e);
        // A window that is no longer visible is closing, and then the caller is not looked up. The
        // exit is deferred until the focus change is complete, because it may open a modal window
        // or set the focus itself.
        if (obj == f && m_tela.isVisible())
            QTimer::singleShot(0, this, [this] { edtFoneExit(); });
        else if (obj == memo())
            gravarMemo();
    }
    return QObject::eventFilter(obj, e);
}

} // namespace quorel::pos
