/*
 * Drives the closing dialog of a sale: a stacked widget holds a payment page, then a page with the
 * ways of finishing. PagamentoLogica owns the sale and its rules, while the dialog hands it typed
 * values, keys and clicks through executar(), which reports errors and then calls atualizar() to
 * redraw the widgets from the logic's state. m_sincronizando is set during that redraw so that
 * signals caused by it are not taken for user input. abrir() must succeed before the dialog is of
 * use. Keys arrive either through keyPressEvent() or through eventFilter(), which takes the
 * screen's keys before the focused field does.
 */
#include "pos/payment/pagamento_widget.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "app/shell/supervisor.h"
#include "base/errors.h"
#include "finance/cobranca.h"
#include "finance/valores.h"
#include "pos/payment/emissao_nfce_widget.h"
#include "pos/payment/parcelas_widget.h"
#include "report/ui/visualizacao.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QThread>
#include <QVBoxLayout>

namespace quorel::pos {

using financeiro::formatoBR;

namespace {

// The "Valor" cell's editor is watched by the screen too: the screen's keys (the function keys
// and the rows' letters) act while a value is being typed, instead of going into the cell.
class DelegadoValor : public QStyledItemDelegate {
public:
    // The watcher is kept as a plain pointer and is not owned. Here it is the dialog, whose
    // eventFilter() receives the events of the editors created below.
    DelegadoValor(QObject* vigia, QObject* pai)
        : QStyledItemDelegate(pai)
        , m_vigia(vigia)
    {
    }
    QWidget* createEditor(QWidget* pai, const QStyleOptionViewItem& o, const QModelIndex& i) const override
    {
        // The base class may return null for a value type it has no editor for, hence the test
        // below.
        QWidget* e = QStyledItemDelegate::createEditor(pai, o, i);
        if (e) {
            // The view creates and destroys editors on demand, so no member points at one.
            // eventFilter() recognises them by this property, and both must use the same name.
            e->setProperty("editorValorPagamento", true);
            e->installEventFilter(m_vigia);
        }
        return e;
    }
    // Closes the editor without keeping what was typed in it.
    void descartar(QWidget* editor) { emit closeEditor(editor, QAbstractItemDelegate::RevertModelCache); }

private:
    QObject* m_vigia;
};

// Accepts one character from A to Z in either case, so "b" and "B" both count while "Ç" is a
// letter but falls outside the range. Ctrl and Alt combinations are refused, which leaves
// shortcuts such as Ctrl+C to the focused widget.
bool ehLetraDeLinha(const QKeyEvent* k)
{
    const QString t = k->text();
    return t.size() == 1 && t[0].isLetter() && t[0].toUpper() >= u'A' && t[0].toUpper() <= u'Z'
        && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

// Relies on Qt numbering F1 to F12 consecutively. Modifiers are not looked at here; eventFilter()
// checks Ctrl and Alt itself.
bool ehTeclaDeFuncao(const QKeyEvent* k)
{
    return k->key() >= Qt::Key_F1 && k->key() <= Qt::Key_F12;
}

QFont fonte(int pontos, bool negrito = true)
{
    QFont f;
    f.setPointSize(pontos);
    f.setBold(negrito);
    return f;
}

QLineEdit* campoValor(QWidget* pai, int largura = 110)
{
    auto* e = new QLineEdit(pai);
    e->setAlignment(Qt::AlignRight);
    e->setFixedWidth(largura);
    e->setFont(fonte(11, false));
    return e;
}

// Has two distinct outcomes besides a number: an empty field gives Currency(), so erasing a
// discount is valid input, while text that does not parse gives an empty optional, which the
// caller turns into an error. A typed "10%" is read as "10" because the sign is removed first.
std::optional<Currency> lerValor(const QLineEdit* e)
{
    QString t = e->text().trimmed();
    t.remove(u'%');
    if (t.isEmpty())
        return Currency();
    return Currency::parse(t);
}

} // namespace

// Builds both pages first, because the connections further down use widgets that montarPagamento()
// and montarFinaliza() create. Several callbacks keep references to dados and dialogos, so both
// objects must outlive the dialog.
TfrmFechaVenda::TfrmFechaVenda(TDados& dados, Dialogos& dialogos, QWidget* pai)
    : QDialog(pai)
    , m_logica(std::make_unique<PagamentoLogica>(dados, dialogos))
{
    setObjectName(QStringLiteral("TfrmFechaVenda"));
    setWindowTitle(QStringLiteral("Forma de Pagamento"));
    resize(720, 600);
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(6, 6, 6, 6);
    m_paginas = new QStackedWidget(this);
    raiz->addWidget(m_paginas);
    auto* pag1 = new QWidget(m_paginas);
    registrar(pag1, QStringLiteral("TabPrecoNormal"));
    montarPagamento(pag1);
    m_paginas->addWidget(pag1);
    auto* pag2 = new QWidget(m_paginas);
    registrar(pag2, QStringLiteral("TabFinaliza"));
    montarFinaliza(pag2);
    m_paginas->addWidget(pag2);
    // Lets the logic ask for a redraw in the middle of an operation, in addition to the one
    // executar() makes at its end.
    m_logica->aoMudar = [this] { atualizar(); };
    // The posting dialogs, the supervisor and the printouts of the closing.
    m_logica->abrirParcelas = [this, &dados, &dialogos](ParcelasLogica& p) {
        p.imprimirBoletos = [this, &dados, &dialogos](const QList<int>& receber) {
            financeiro::ImpressaoBoletos b(dados, dialogos);
            b.mostrar = [this](const relatorio::Documento& d) { relatorio::mostrarOuImprimir(this, d, {}); };
            b.imprimir(receber);
        };
        TfrmCRParcela f(p, this);
        try {
            // An error while opening is shown as a warning and the instalment dialog still comes
            // up, drawn from whatever state p has reached.
            p.abrir();
        } catch (const Erro& e) {
            dialogos.mensagem(e.mensagem(), Dialogos::Tipo::Aviso);
        }
        f.atualizar();
        f.exec();
    };
    m_logica->escolherContaDeposito = [this](ContaDepositoLogica& d) -> std::optional<int> {
        TFrmContaDeposito f(d, this);
        f.exec();
        return f.conta();
    };
    // The supervisor object is returned by value with the dialog as its parent, so a fresh one is
    // made for each call.
    m_logica->supervisor = [this, &dados, &dialogos] { return AutorizaSupervisor(dados, dialogos, this); };
    // Each call blocks for at least 200 ms, so an operation that reports five steps spends at
    // least one second here. User input is excluded while events are processed, so no key or click
    // can start another operation halfway through this one.
    m_logica->progresso = [this](int p) {
        m_progresso->setValue(p);
        m_progresso->repaint();
        // A short pause that keeps the window painted.
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 200) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
            QThread::msleep(10);
        }
    };
    // Finishing ends the dialog with the accepted result, whereas leaving through reject() gives
    // the rejected one. A caller using exec() can tell the two apart.
    m_logica->aoFinalizar = [this] { accept(); };
    m_logica->abrirEstoqueFiscal = [this](EstoqueFiscalLogica& l) {
        TfrmEstoque_FI_Insuficiente f(l, this);
        f.exec();
    };
    m_logica->executarNFe = [this](TVORaNFe& nfe, const std::function<void(TVORaNFe&)>& operacao) {
        executarComEspera(this, nfe, operacao);
    };
    m_logica->imprimirA4 = [this](const QString& modelo, const relatorio::Dados& d, const relatorio::Variaveis& v) {
        relatorio::visualizarRelatorio(this, modelo, d, v);
    };
    connect(m_concluir, &QPushButton::clicked, this, [this] {
        // A value still being typed (a grid cell, a percentage) is taken before F10 runs.
        if (QWidget* foco = QApplication::focusWidget(); foco && isAncestorOf(foco))
            setFocus();
        // Committing a grid cell queues a focus move in concluirValorEditado(). It is delivered
        // here, before the sale is concluded, so that it cannot later override the focus chosen
        // below.
        QCoreApplication::processEvents();
        // A disabled button ignores click(), so a second F10 arriving while the operation runs
        // does nothing.
        m_concluir->setEnabled(false);
        executar([this] { m_logica->btnConcluirClick(); });
        m_concluir->setEnabled(true);
        // If the page has not changed, the sale was not concluded. The logic then names the
        // component that needs attention, using the names given to registrar(), and the focus goes
        // there.
        if (m_logica->pagina() == PagamentoLogica::Pagina::Pagamento) {
            if (m_logica->focoSugerido == QLatin1String("DBEdit5"))
                m_cpf->setFocus();
            else if (m_logica->focoSugerido == QLatin1String("JVDBGrid1"))
                focarValor(0);
        }
    });
    // Pairs each button's registered name with the method it runs. The names must match those
    // registered in montarFinaliza(), since the result of componente() is cast and used without a
    // test.
    const std::pair<const char*, void (PagamentoLogica::*)()> acoes[] = {{"btnOffline", &PagamentoLogica::btnOfflineClick},
                                                                         {"btnTransmitir", &PagamentoLogica::btnTransmitirClick},
                                                                         {"btnPedido", &PagamentoLogica::btnPedidoClick},
                                                                         {"btnFinalizar", &PagamentoLogica::btnFinalizarClick}};
    for (const auto& [nome, metodo] : acoes) {
        auto* b = static_cast<QPushButton*>(componente(QString::fromLatin1(nome)));
        // The method pointer is copied into the lambda, because the loop variable is gone by the
        // time the button is clicked. The button stays disabled during the call, which stops the
        // same action from starting twice.
        connect(b, &QPushButton::clicked, this, [this, b, m = metodo] {
            b->setEnabled(false);
            executar([&] { (m_logica.get()->*m)(); });
            b->setEnabled(true);
        });
    }
    // atualizar() also calls setChecked(), which emits toggled. The flag keeps that from being
    // written back as if the user had ticked the box.
    connect(m_entrega, &QCheckBox::toggled, this, [this](bool v) {
        if (!m_sincronizando)
            m_logica->entrega = v;
    });
    // The closing page's context menu.
    pag2->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(pag2, &QWidget::customContextMenuRequested, this, [this, pag2](const QPoint& p) {
        QMenu m(this);
        QAction* imprimir = m.addAction(QStringLiteral("Imprimir Pedido"));
        QAction* finalizar = m.addAction(QStringLiteral("Finalizar Pedido"));
        // exec() returns null when the menu is dismissed, which matches neither action, so nothing
        // runs.
        QAction* escolhido = m.exec(pag2->mapToGlobal(p));
        if (escolhido == imprimir)
            executar([this] { m_logica->btnPedidoClick(); });
        else if (escolhido == finalizar)
            executar([this] { m_logica->btnFinalizarClick(); });
    });
    // Watches the focus of the whole application, because the client field and its result list act
    // as one panel. Moving between the two does not count as leaving; only going from one of them
    // to somewhere else applies the choice. The visibility test skips focus changes that occur
    // while the dialog is hidden.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* antes, QWidget* depois) {
        const auto noPainel = [this](QWidget* w) { return w && (w == m_cliente || w == m_gradeClientes || m_gradeClientes->isAncestorOf(w)); };
        if (noPainel(antes) && !noPainel(depois) && isVisible())
            sairPainelPessoa();
    });
}

TfrmFechaVenda::~TfrmFechaVenda()
{
    // The callback redraws through m_logica and the widgets. Clearing it first means that nothing
    // done while the logic object is being destroyed can call back into a dialog that is already
    // going away.
    m_logica->aoMudar = nullptr;
}

// Stores the widget under the name by which atualizar(), the key handling and the constructor
// fetch it again through componente(). Renaming a component therefore means changing those string
// literals too, and the compiler will not point them out.
void TfrmFechaVenda::registrar(QWidget* w, const QString& nome)
{
    w->setObjectName(nome);
    m_componentes.insert(nome, w);
}

// Creates the widgets of the payment page and connects their signals. Values are not loaded here;
// they appear when atualizar() runs. Fields that need the screen's keys get the dialog as event
// filter, so a new input field has to install it too or F2 to F10 may be taken by the field
// itself.
void TfrmFechaVenda::montarPagamento(QWidget* pagina)
{
    auto* l = new QVBoxLayout(pagina);
    l->setSpacing(4);
    const auto painel = [&](const QString& nome) {
        auto* p = new QFrame(pagina);
        p->setFrameShape(QFrame::StyledPanel);
        registrar(p, nome);
        l->addWidget(p);
        return p;
    };

    QFrame* pessoa = painel(QStringLiteral("pnPessoa"));
    auto* lp = new QVBoxLayout(pessoa);
    auto* linhaPessoa = new QHBoxLayout;
    auto* rPessoa = new QLabel(QStringLiteral("F2 | Selecione Pessoa"), pessoa);
    rPessoa->setFont(fonte(10));
    rPessoa->setMinimumWidth(190);
    linhaPessoa->addWidget(rPessoa);
    m_cliente = new QLineEdit(pessoa);
    registrar(m_cliente, QStringLiteral("DBEdit27"));
    m_cliente->setFont(fonte(11, false));
    m_cliente->installEventFilter(this);
    linhaPessoa->addWidget(m_cliente, 1);
    lp->addLayout(linhaPessoa);
    m_gradeClientes = new QTableWidget(0, 2, pessoa);
    registrar(m_gradeClientes, QStringLiteral("DBGridPes"));
    m_gradeClientes->setHorizontalHeaderLabels({QStringLiteral("Nome"), QStringLiteral("CPF/CNPJ")});
    m_gradeClientes->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_gradeClientes->setColumnWidth(1, 170);
    m_gradeClientes->verticalHeader()->hide();
    m_gradeClientes->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_gradeClientes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_gradeClientes->setFixedHeight(150);
    m_gradeClientes->installEventFilter(this);
    m_gradeClientes->hide();
    lp->addWidget(m_gradeClientes);
    // textEdited is emitted for typing but not for setText(), so rewriting the text in capitals
    // does not call this handler again. setText() moves the cursor to the end, which is why its
    // position is saved and put back: typing in the middle of a name would otherwise jump.
    connect(m_cliente, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t != t.toUpper()) {
            const int c = m_cliente->cursorPosition();
            m_cliente->setText(t.toUpper());
            m_cliente->setCursorPosition(c);
        }
        pesquisarCliente(m_cliente->text());
    });
    // Only copies the name into the field. The client is assigned to the sale later, in
    // sairPainelPessoa(), from the row that the double click made current.
    connect(m_gradeClientes, &QTableWidget::cellDoubleClicked, this, [this](int linha) {
        if (linha >= 0 && linha < m_encontrados.size())
            m_cliente->setText(m_encontrados[linha].razao);
        m_cliente->setFocus();
    });

    QFrame* tabela = painel(QStringLiteral("pnTabPreco"));
    auto* lt = new QHBoxLayout(tabela);
    auto* rTabela = new QLabel(QStringLiteral("F3 | Tabela de Preço:"), tabela);
    rTabela->setFont(fonte(10));
    rTabela->setMinimumWidth(190);
    lt->addWidget(rTabela);
    m_tabela = new QComboBox(tabela);
    registrar(m_tabela, QStringLiteral("DBLookupComboBox4"));
    m_tabela->installEventFilter(this);
    lt->addWidget(m_tabela, 1);
    // activated is emitted for a choice made by the user and not for setCurrentIndex(), so filling
    // the list in abrir() does not apply a price table.
    connect(m_tabela, &QComboBox::activated, this, [this](int i) {
        if (i >= 0)
            executar([&] { m_logica->escolherTabela(m_tabela->itemData(i).toInt()); });
    });

    // Returns the frame as well as its layout, because the caller needs the frame as parent for
    // the widgets it adds to the row.
    const auto linhaValor = [&](const QString& nome, const QString& rotulo) {
        QFrame* p = painel(nome);
        auto* lv = new QHBoxLayout(p);
        lv->setContentsMargins(6, 2, 6, 2);
        auto* r = new QLabel(rotulo, p);
        r->setFont(fonte(10));
        r->setMinimumWidth(190);
        lv->addWidget(r);
        return std::pair {p, lv};
    };
    {
        auto [p, lv] = linhaValor(QStringLiteral("pnSubtotal"), QStringLiteral("SubTotal:"));
        m_subtotal = new QLabel(p);
        m_subtotal->setFont(fonte(12));
        lv->addStretch();
        lv->addWidget(m_subtotal);
    }
    {
        auto [p, lv] = linhaValor(QStringLiteral("PnDesconto"), QStringLiteral("F4 | Desconto:"));
        lv->addStretch();
        lv->addWidget(new QLabel(QStringLiteral("%"), p));
        m_percentual = campoValor(p, 80);
        registrar(m_percentual, QStringLiteral("edtPercenutal"));
        lv->addWidget(m_percentual);
        lv->addWidget(new QLabel(QStringLiteral("R$"), p));
        m_desconto = campoValor(p);
        registrar(m_desconto, QStringLiteral("edtDesconto"));
        lv->addWidget(m_desconto);
    }
    {
        auto [p, lv] = linhaValor(QStringLiteral("pnACrescimo"), QStringLiteral("F5  Acréscimo:"));
        lv->addStretch();
        lv->addWidget(new QLabel(QStringLiteral("%"), p));
        m_percAcrescimo = campoValor(p, 80);
        registrar(m_percAcrescimo, QStringLiteral("edtPercentualAcrescimo"));
        lv->addWidget(m_percAcrescimo);
        lv->addWidget(new QLabel(QStringLiteral("R$"), p));
        m_acrescimo = campoValor(p);
        registrar(m_acrescimo, QStringLiteral("edtAcrescimo"));
        lv->addWidget(m_acrescimo);
    }
    for (QLineEdit* e : {m_percentual, m_desconto, m_percAcrescimo, m_acrescimo}) {
        e->installEventFilter(this);
        // editingFinished comes with Enter and again when the focus leaves, whether or not
        // anything was typed. isModified() is true only after user typing, since setText() clears
        // it, so a displayed, possibly rounded value is not sent back to the logic.
        connect(e, &QLineEdit::editingFinished, this, [this, e] {
            if (m_sincronizando || !e->isModified())
                return;
            // Cleared before the action runs for two reasons: a warning dialog that takes the
            // focus cannot make the same text be handled twice, and the redraw in executar() may
            // then replace the text even if the field still has the focus.
            e->setModified(false);
            const auto v = lerValor(e);
            executar([&] {
                // Thrown inside executar() so that it is shown like any other error. The redraw
                // that follows puts the stored value back in the field, so "abc" or "-5" does not
                // stay on screen.
                if (!v || v->isNegative())
                    throw Erro(QStringLiteral("Valor inválido: ") + e->text());
                if (e == m_percentual)
                    m_logica->edtPercenutalExit(*v);
                else if (e == m_desconto)
                    m_logica->edtDescontoExit(*v);
                else if (e == m_percAcrescimo)
                    m_logica->edtPercentualAcrescimoExit(*v);
                else
                    m_logica->edtAcrescimoExit(*v);
            });
        });
    }
    {
        auto [p, lv] = linhaValor(QStringLiteral("PnTotal"), QStringLiteral("Total à Pagar:"));
        m_total = new QLabel(p);
        m_total->setFont(fonte(18));
        m_total->setStyleSheet(QStringLiteral("color: #0b3d91"));
        lv->addStretch();
        lv->addWidget(m_total);
    }

    m_grade = new QTableWidget(0, 3, pagina);
    registrar(m_grade, QStringLiteral("JVDBGrid1"));
    m_grade->setHorizontalHeaderLabels({QStringLiteral("Tecla"), QStringLiteral("F8 Forma de Pagamento"), QStringLiteral("Valor")});
    m_grade->verticalHeader()->hide();
    m_grade->verticalHeader()->setDefaultSectionSize(26);
    m_grade->setColumnWidth(0, 60);
    m_grade->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_grade->setColumnWidth(2, 160);
    m_grade->setSelectionMode(QAbstractItemView::SingleSelection);
    // F2 is the screen's ("F2 | Selecione Pessoa"), never the cell's: a value is edited by typing
    // it or by a double click.
    m_grade->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked);
    // A view does not take ownership of its delegates, so the grid is passed as parent to have it
    // destroyed with the grid.
    m_grade->setItemDelegateForColumn(2, new DelegadoValor(this, m_grade));
    m_grade->setFont(fonte(11, false));
    m_grade->installEventFilter(this);
    l->addWidget(m_grade, 1);
    // Setting a cell's text in atualizar() emits cellChanged as well. Without the flag each redraw
    // would be handled as typed values and would start further redraws.
    connect(m_grade, &QTableWidget::cellChanged, this, [this](int linha, int coluna) {
        if (m_sincronizando || coluna != 2)
            return;
        concluirValorEditado(linha);
    });
    // Entering the grid or moving to another column always lands on "Valor".
    connect(m_grade, &QTableWidget::currentCellChanged, this, [this](int linha, int coluna) {
        if (!m_sincronizando && linha >= 0 && coluna != 2)
            m_grade->setCurrentCell(linha, 2);
    });

    m_abas = new QTabWidget(pagina);
    registrar(m_abas, QStringLiteral("PageControl2"));
    auto* totais = new QWidget(m_abas);
    registrar(totais, QStringLiteral("Totais"));
    auto* lto = new QHBoxLayout(totais);
    const auto rotulo = [&](const QString& t) {
        auto* r = new QLabel(t, totais);
        r->setFont(fonte(10));
        lto->addWidget(r);
    };
    rotulo(QStringLiteral("Valor Restante:"));
    m_restante = new QLabel(totais);
    registrar(m_restante, QStringLiteral("edtVlRestante"));
    m_restante->setFont(fonte(14));
    m_restante->setStyleSheet(QStringLiteral("color: #a00000"));
    lto->addWidget(m_restante);
    lto->addSpacing(20);
    rotulo(QStringLiteral("Troco:"));
    m_troco = new QLabel(totais);
    registrar(m_troco, QStringLiteral("edtTroco"));
    m_troco->setFont(fonte(14));
    m_troco->setStyleSheet(QStringLiteral("color: #006000"));
    lto->addWidget(m_troco);
    lto->addStretch();
    rotulo(QStringLiteral("F6 CPF na Nota:"));
    m_cpf = new QLineEdit(totais);
    registrar(m_cpf, QStringLiteral("DBEdit5"));
    m_cpf->setMaxLength(14);
    m_cpf->setFixedWidth(150);
    m_cpf->installEventFilter(this);
    lto->addWidget(m_cpf);
    // Follows the same rule as the value fields: only typed text counts, and the mark is cleared
    // before the action so that it is handled once.
    connect(m_cpf, &QLineEdit::editingFinished, this, [this] {
        if (!m_sincronizando && m_cpf->isModified()) {
            m_cpf->setModified(false);
            executar([this] { m_logica->definirCpfNota(m_cpf->text()); });
        }
    });
    m_abas->addTab(totais, QStringLiteral("Totais"));
    auto* info = new QWidget(m_abas);
    registrar(info, QStringLiteral("InformacoesAdicionais"));
    auto* li = new QVBoxLayout(info);
    m_obs = new QPlainTextEdit(info);
    registrar(m_obs, QStringLiteral("DBMemo1"));
    m_obs->installEventFilter(this);
    li->addWidget(m_obs);
    m_abas->addTab(info, QStringLiteral("Informações Adicionais"));
    m_abas->setFixedHeight(110);
    l->addWidget(m_abas);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    m_concluir = new QPushButton(QStringLiteral("F10\nConcluir"), pagina);
    registrar(m_concluir, QStringLiteral("btnConcluir"));
    m_cancelar = new QPushButton(QStringLiteral("ESC\nCancelar"), pagina);
    registrar(m_cancelar, QStringLiteral("btnCancelar"));
    // Without a focus policy the buttons stay out of the Tab and Enter sequence, so moving through
    // the page visits only the inputs.
    for (QPushButton* b : {m_concluir, m_cancelar}) {
        b->setMinimumSize(130, 52);
        b->setFont(fonte(10));
        b->setFocusPolicy(Qt::NoFocus);
        botoes->addWidget(b);
    }
    l->addLayout(botoes);
    connect(m_cancelar, &QPushButton::clicked, this, [this] { reject(); });
}

void TfrmFechaVenda::montarFinaliza(QWidget* pagina)
{
    auto* l = new QVBoxLayout(pagina);
    auto* topo = new QHBoxLayout;
    auto* rv = new QLabel(QStringLiteral("Nº da Venda:"), pagina);
    rv->setFont(fonte(14));
    topo->addWidget(rv);
    m_numeroVenda = new QLabel(pagina);
    m_numeroVenda->setFont(fonte(18));
    topo->addWidget(m_numeroVenda);
    topo->addStretch();
    auto* rt = new QLabel(QStringLiteral("Troco:"), pagina);
    rt->setFont(fonte(14));
    topo->addWidget(rt);
    m_trocoFinal = new QLabel(pagina);
    m_trocoFinal->setFont(fonte(18));
    m_trocoFinal->setStyleSheet(QStringLiteral("color: #006000"));
    topo->addWidget(m_trocoFinal);
    l->addLayout(topo);
    auto* endereco = new QFrame(pagina);
    registrar(endereco, QStringLiteral("pnEndereco"));
    auto* le = new QHBoxLayout(endereco);
    m_entrega = new QCheckBox(QStringLiteral("Imprimir Endereço do Cliente"), endereco);
    registrar(m_entrega, QStringLiteral("chkEntrega"));
    le->addWidget(m_entrega);
    l->addWidget(endereco);
    // Each entry gives a frame and the button inside it. atualizar() shows or hides the frame by
    // its name, and a button inside a hidden frame is itself not visible, which keyPressEvent()
    // uses to ignore its key. The function key in the text is only a label; the real assignment is
    // in keyPressEvent().
    const struct {
        const char* painel;
        const char* botao;
        const char* texto;
    } acoes[] = {{"pnOffline", "btnOffline", "F3 - Emitir NFC-e - Offline"},
                 {"pnTransmitir", "btnTransmitir", "F4 - Transmitir NFC-e"},
                 {"pnPedido", "btnPedido", "F5 - Gerar Pedido de Venda"},
                 {"pnFinalizar", "btnFinalizar", "F6 - Apenas Finalizar Pedido"}};
    for (const auto& a : acoes) {
        auto* p = new QFrame(pagina);
        registrar(p, QString::fromLatin1(a.painel));
        auto* lp = new QHBoxLayout(p);
        lp->setContentsMargins(40, 2, 40, 2);
        auto* b = new QPushButton(QString::fromUtf8(a.texto), p);
        registrar(b, QString::fromLatin1(a.botao));
        b->setMinimumHeight(56);
        b->setFont(fonte(14));
        b->setFocusPolicy(Qt::NoFocus);
        lp->addWidget(b);
        l->addWidget(p);
    }
    l->addStretch();
    auto* obrigado = new QLabel(QStringLiteral("Obrigado pela Preferência!  Volte Sempre!"), pagina);
    obrigado->setAlignment(Qt::AlignCenter);
    obrigado->setFont(fonte(14));
    l->addWidget(obrigado);
    m_progresso = new QProgressBar(pagina);
    registrar(m_progresso, QStringLiteral("ProgressBar1"));
    m_progresso->setRange(0, 100);
    m_progresso->setValue(0);
    l->addWidget(m_progresso);
}

// Common path for calls into the logic that may fail. Erro is shown as a warning and ErroBanco
// with its message as the detail; other exceptions pass through, and then the redraw below does
// not happen. The result tells whether the action ran without error, not whether it did what was
// asked, so callers that need an answer set a captured variable.
bool TfrmFechaVenda::executar(const std::function<void()>& acao)
{
    bool ok = true;
    try {
        acao();
    } catch (const Erro& e) {
        ok = false;
        m_logica->dialogos().mensagem(e.mensagem(), Dialogos::Tipo::Aviso);
    } catch (const ErroBanco& e) {
        ok = false;
        m_logica->dialogos().mensagemDetalhada(QStringLiteral("Erro ao gravar no banco de dados."), e.mensagem());
    }
    // Runs after a failure as well, so that widgets holding rejected input go back to what the
    // logic has stored.
    atualizar();
    return ok;
}

bool TfrmFechaVenda::abrir(int venda)
{
    // Stays false both when the logic declines and when it throws, because the assignment is then
    // never reached. A single test covers both cases.
    bool ok = false;
    executar([&] { ok = m_logica->abrir(venda); });
    if (!ok)
        return false;
    m_tabela->clear();
    for (const TabelaPrecoOpcao& t : m_logica->tabelas())
        m_tabela->addItem(t.descricao, t.codigo);
    // findData() gives -1 when the sale's table is not in the list, and the combo then shows no
    // selection.
    m_tabela->setCurrentIndex(m_tabela->findData(m_logica->venda().tabela));
    // A cash terminal shows the payment grid; a pre-sale terminal only the notes.
    m_grade->setVisible(m_logica->terminalCaixa());
    // Index 0 is the totals page and 1 the notes, in the order in which montarPagamento() adds
    // them.
    m_abas->setCurrentIndex(m_logica->terminalCaixa() ? 0 : 1);
    if (!m_logica->terminalCaixa())
        resize(width(), 350);
    atualizar();
    focoInicial();
    return true;
}

// Chooses the first field that can really be used, from the top of the page down. If the centre is
// disabled the focus is left alone. With a tag other than 2 the discount comes first, then the
// surcharge, and the payment rows are the last resort on a cash terminal.
void TfrmFechaVenda::focoInicial()
{
    if (!m_logica->centroHabilitado())
        return;
    if (!m_logica->valoresLivres()) {
        // The value cannot change: straight to the payment rows.
        if (m_logica->terminalCaixa())
            focarValor(0);
        return;
    }
    if (m_logica->tag() == 2)
        m_tabela->setFocus();
    else if (m_logica->painelDesconto() && m_logica->descontoHabilitado())
        m_percentual->setFocus();
    else if (m_logica->painelAcrescimo())
        m_percAcrescimo->setFocus();
    else if (m_logica->terminalCaixa())
        focarValor(0);
}

// Copies the logic's state to the widgets and never the other way round. It runs after each
// executar() and whenever the logic reports a change, possibly while the user is typing, so text
// the user is still editing has to be left alone. A widget added here whose signal writes to the
// logic must test m_sincronizando in its handler.
void TfrmFechaVenda::atualizar()
{
    m_sincronizando = true;
    const PagamentoLogica& l = *m_logica;
    const VendaPagamento& v = l.venda();
    setWindowTitle(l.legenda());
    // The enumerator's value is used directly as the index, so the order of the enum must follow
    // the order in which the constructor adds the pages.
    m_paginas->setCurrentIndex(static_cast<int>(l.pagina()));
    // While the field has the focus it holds search text, which must not be replaced by the name
    // stored in the sale.
    if (!m_cliente->hasFocus())
        m_cliente->setText(v.nome);
    componente(QStringLiteral("pnTabPreco"))->setVisible(l.painelTabela());
    componente(QStringLiteral("pnSubtotal"))->setVisible(l.painelSubtotal());
    componente(QStringLiteral("PnDesconto"))->setVisible(l.painelDesconto());
    componente(QStringLiteral("PnDesconto"))->setEnabled(l.descontoHabilitado());
    componente(QStringLiteral("pnACrescimo"))->setVisible(l.painelAcrescimo());
    const bool centro = l.centroHabilitado();
    for (const char* n : {"pnPessoa", "pnTabPreco", "PnDesconto", "pnACrescimo", "JVDBGrid1", "Totais"}) {
        const QLatin1String nome(n);
        const bool valor = nome == QLatin1String("pnTabPreco") || nome == QLatin1String("PnDesconto") || nome == QLatin1String("pnACrescimo");
        // With the centre enabled but the values not free, the price table, discount and surcharge
        // are disabled while the client, the payment rows and the totals stay usable. The discount
        // also needs its own permission. The notes are not in the list, so they can be edited even
        // when the centre is disabled.
        if (QWidget* w = componente(QString::fromLatin1(n)))
            w->setEnabled(centro && (nome != QLatin1String("PnDesconto") || l.descontoHabilitado()) && (!valor || l.valoresLivres()));
    }
    m_subtotal->setText(formatoBR(v.subtotal));
    const auto mostrar = [](QLineEdit* e, Currency c) {
        // Only a field that is both focused and changed by typing is skipped. One that merely has
        // the focus is refreshed, so entering a percentage updates the amount beside it and the
        // reverse.
        if (!e->hasFocus() || !e->isModified())
            e->setText(formatoBR(c));
    };
    mostrar(m_percentual, v.percentual);
    mostrar(m_desconto, v.desconto);
    mostrar(m_percAcrescimo, v.percentualAcrescimo);
    mostrar(m_acrescimo, v.acrescimo);
    m_total->setText(formatoBR(v.total));
    const int atual = m_grade->currentRow();
    m_grade->setRowCount(int(l.linhas().size()));
    // The cells are updated in place: the one being edited keeps its editor.
    const auto celula = [this](int linha, int coluna) {
        QTableWidgetItem* it = m_grade->item(linha, coluna);
        if (!it) {
            it = new QTableWidgetItem;
            m_grade->setItem(linha, coluna, it);
        }
        return it;
    };
    for (int i = 0; i < l.linhas().size(); ++i) {
        const LinhaPagamento& p = l.linhas()[i];
        QTableWidgetItem* t = celula(i, 0);
        t->setText(PagamentoLogica::tecla(i));
        t->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        t->setTextAlignment(Qt::AlignCenter);
        t->setFont(fonte(11));
        QTableWidgetItem* d = celula(i, 1);
        d->setText(p.descricao);
        d->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        QTableWidgetItem* val = celula(i, 2);
        val->setText(formatoBR(p.valor));
        val->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // A row with fezTef set loses the editable flag, so its amount can be selected but no
        // longer typed over.
        val->setFlags(p.fezTef ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
    }
    // Restores the row that was current before the row count changed. When it is already current
    // in column 2 nothing is called, so an open editor is not disturbed.
    if (atual >= 0 && atual < m_grade->rowCount() && (m_grade->currentRow() != atual || m_grade->currentColumn() != 2))
        m_grade->setCurrentCell(atual, 2);
    m_restante->setText(l.textoRestante());
    m_troco->setText(l.textoTroco());
    if (!m_cpf->hasFocus())
        m_cpf->setText(v.cpfNota);
    // setPlainText() resets the cursor and the undo history, so it is called only when the text
    // really differs.
    if (!m_obs->hasFocus() && m_obs->toPlainText() != v.observacoes)
        m_obs->setPlainText(v.observacoes);
    for (const char* n : {"pnOffline", "pnTransmitir", "pnPedido", "pnFinalizar"})
        componente(QString::fromLatin1(n))->setVisible(l.painelVisivel(QString::fromLatin1(n)));
    m_entrega->setEnabled(l.entregaHabilitada());
    m_entrega->setChecked(l.entrega);
    m_numeroVenda->setText(QString::number(v.codigo));
    m_trocoFinal->setText(formatoBR(v.troco));
    m_sincronizando = false;
}

// Fills the result list for the typed text. Text equal to vPessoa() needs no search and hides the
// list. Row i of the list corresponds to m_encontrados[i], and the other methods depend on that,
// so the two must be changed together and the list must not be sorted on its own.
void TfrmFechaVenda::pesquisarCliente(const QString& texto)
{
    if (!m_cliente->hasFocus() || texto == m_logica->vPessoa()) {
        m_gradeClientes->hide();
        return;
    }
    executar([&] { m_encontrados = m_logica->pesquisarClientes(texto); });
    m_gradeClientes->setRowCount(int(m_encontrados.size()));
    for (int i = 0; i < m_encontrados.size(); ++i) {
        m_gradeClientes->setItem(i, 0, new QTableWidgetItem(m_encontrados[i].razao));
        m_gradeClientes->setItem(i, 1, new QTableWidgetItem(m_encontrados[i].cnpj));
    }
    // Selecting the first result means that leaving the field without using the arrows takes that
    // one. With no result there is no current row, and sairPainelPessoa() passes null.
    if (!m_encontrados.isEmpty())
        m_gradeClientes->setCurrentCell(0, 0);
    m_gradeClientes->show();
}

// Applies the client when the focus leaves the panel. The highlighted row decides, not the typed
// text: typing "MAR" with row 0 current hands over m_encontrados[0]. Nothing is applied if the
// list is hidden or the text is still the current name.
void TfrmFechaVenda::sairPainelPessoa()
{
    const QString t = m_cliente->text();
    if (m_gradeClientes->isVisible() && t != m_logica->vPessoa() && t != m_logica->venda().nome) {
        const int i = m_gradeClientes->currentRow();
        // Points into m_encontrados, so that list must not be replaced while GetCliente() is using
        // the pointer.
        const ClienteEncontrado* escolhido = i >= 0 && i < m_encontrados.size() ? &m_encontrados[i] : nullptr;
        executar([&] { m_logica->GetCliente(escolhido); });
    }
    m_gradeClientes->hide();
    // The field goes back to the name held by the sale, which drops search text that led to no
    // client.
    m_cliente->setText(m_logica->venda().nome);
}

// Does nothing for a row outside the grid, so callers may pass row 0 even when there are no
// payment rows.
void TfrmFechaVenda::focarValor(int linha)
{
    if (linha < 0 || linha >= m_grade->rowCount())
        return;
    m_grade->setFocus();
    m_grade->setCurrentCell(linha, 2);
}

// The logic turns the letter into a row and does the payment. The row stays at -1 if it throws or
// finds no match, and the focus then remains where it was.
void TfrmFechaVenda::escolherPorLetra(QChar letra)
{
    int linha = -1;
    executar([&] { linha = m_logica->teclaLetra(letra); });
    if (linha >= 0)
        focarValor(linha);
}

// Called from cellChanged once the grid has stored the typed text in the cell. Text that does not
// parse raises an error, and the redraw in executar() restores the amount from the logic.
void TfrmFechaVenda::concluirValorEditado(int linha)
{
    QTableWidgetItem* it = m_grade->item(linha, 2);
    if (!it)
        return;
    const auto v = Currency::parse(it->text());
    executar([&] {
        if (!v)
            throw Erro(QStringLiteral("Valor inválido: ") + it->text());
        m_logica->definirValor(linha, *v);
    });
    // Enter goes on to the next row; once everything is paid, to the CPF. Moved after the
    // grid has closed the cell's editor.
    QMetaObject::invokeMethod(
        this,
        [this, linha] {
        // With four rows, finishing row 1 goes to row 2, while finishing row 3 finds no row 4 and
        // stays. The completeness test comes second so that the CPF field wins over the next row.
        if (linha + 1 < m_grade->rowCount())
            focarValor(linha + 1);
        if (m_logica->pagamentoCompleto())
            m_cpf->setFocus();
        },
        Qt::QueuedConnection);
}

// Receives keys that the focused widget did not use, and also the function keys that eventFilter()
// passes on directly. F3, F4 and F5 are consumed on the payment page even when their panel is not
// available, so they have no other effect there.
void TfrmFechaVenda::keyPressEvent(QKeyEvent* e)
{
    const bool pagamento = m_logica->pagina() == PagamentoLogica::Pagina::Pagamento;
    const int k = e->key();
    if (pagamento) {
        switch (k) {
        case Qt::Key_F2:
            m_cliente->setFocus();
            m_cliente->selectAll();
            return;
        case Qt::Key_F3:
            if (m_logica->painelTabela())
                m_tabela->setFocus();
            return;
        case Qt::Key_F4:
            if (m_logica->painelDesconto() && m_logica->descontoHabilitado()) {
                m_percentual->setFocus();
                m_percentual->selectAll();
            }
            return;
        case Qt::Key_F5:
            if (m_logica->painelAcrescimo()) {
                m_percAcrescimo->setFocus();
                m_percAcrescimo->selectAll();
            }
            return;
        case Qt::Key_F6:
            m_cpf->setFocus();
            m_cpf->selectAll();
            return;
        case Qt::Key_F8:
            focarValor(0);
            return;
        case Qt::Key_F10:
            // After the key's own handling: a grid cell being typed closes its editor first.
            QMetaObject::invokeMethod(
                this, [this] { m_concluir->click(); }, Qt::QueuedConnection);
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Handled here so that Enter moves to the next field and does not reach QDialog, which
            // would press the default button.
            focusNextChild();
            return;
        default:
            // A row's letter, from a button or any place that takes no text: its payment.
            if (ehLetraDeLinha(e)) {
                escolherPorLetra(e->text().at(0));
                return;
            }
            break;
        }
    }
    if (!pagamento) {
        const std::pair<int, const char*> teclas[] = {{Qt::Key_F3, "btnOffline"}, {Qt::Key_F4, "btnTransmitir"}, {Qt::Key_F5, "btnPedido"}, {Qt::Key_F6, "btnFinalizar"}};
        for (const auto& [tecla, nome] : teclas)
            if (k == tecla) {
                auto* b = static_cast<QPushButton*>(componente(QString::fromLatin1(nome)));
                // The same conditions as for a mouse click: a hidden panel or an action already
                // running leaves the key without effect, but it is still consumed.
                if (b->isVisible() && b->isEnabled())
                    b->click();
                return;
            }
    }
    // Esc arrives here on both pages, and QDialog answers it by calling reject(), which asks the
    // logic first.
    QDialog::keyPressEvent(e);
}

// Sees events before the watched widget does. Returning true consumes the event and false lets the
// widget handle it. The order of the tests matters: the notes come before the function keys, and
// the function keys before the rules of each field.
bool TfrmFechaVenda::eventFilter(QObject* o, QEvent* e)
{
    // The notes have no signal for the end of editing, so the loss of focus takes that role. False
    // is returned because the editor needs the event itself, for instance to stop its cursor.
    if (e->type() == QEvent::FocusOut && o == m_obs && !m_sincronizando) {
        if (m_obs->toPlainText() != m_logica->venda().observacoes)
            executar([this] { m_logica->definirObservacoes(m_obs->toPlainText()); });
        return false;
    }
    if (e->type() != QEvent::KeyPress)
        return QDialog::eventFilter(o, e);
    auto* k = static_cast<QKeyEvent*>(e);
    const int key = k->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (o == m_obs) {
        // Enter and Esc act inside the notes.
        return false;
    }
    // The function keys are the screen's wherever the focus is: a grid or a combo of its own
    // would take F2 (edit the cell) or F4 (open the list).
    if (ehTeclaDeFuncao(k) && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        keyPressEvent(k);
        return true;
    }
    if (o->property("editorValorPagamento").toBool()) {
        if (ehLetraDeLinha(k)) {
            // A letter while a value is typed: that value is dropped and the letter's row paid.
            if (auto* d = dynamic_cast<DelegadoValor*>(m_grade->itemDelegateForColumn(2)))
                d->descartar(static_cast<QWidget*>(o));
            escolherPorLetra(k->text().at(0));
            return true;
        }
        return false;
    }

    if (o == m_cliente) {
        if ((key == Qt::Key_Up || key == Qt::Key_Down) && m_gradeClientes->isVisible() && m_gradeClientes->rowCount() > 0) {
            // The limits keep the selection inside the list. With three rows, Down on row 2 gives
            // 3 and is held at 2; Up with no current row gives -2 and becomes 0.
            const int n = std::clamp(m_gradeClientes->currentRow() + (key == Qt::Key_Up ? -1 : 1), 0, m_gradeClientes->rowCount() - 1);
            m_gradeClientes->setCurrentCell(n, 0);
            return true;
        }
        if (enter && m_gradeClientes->isVisible()) {
            const int i = m_gradeClientes->currentRow();
            if (i >= 0 && i < m_encontrados.size())
                m_cliente->setText(m_encontrados[i].razao);
            focusNextChild();
            return true;
        }
        return false;
    }
    if (o == m_gradeClientes && enter) {
        const int i = m_gradeClientes->currentRow();
        if (i >= 0 && i < m_encontrados.size())
            m_cliente->setText(m_encontrados[i].razao);
        m_cliente->setFocus();
        return true;
    }
    if (o == m_cpf) {
        // Digits, Backspace, Tab, Enter and Esc only.
        const QString t = k->text();
        // Refuses printable characters that are not digits. Backspace, Tab, Enter and Esc produce
        // control characters or no text, so they pass. A refused letter is consumed too, so it
        // does not select a payment row from this field.
        if (t.size() == 1 && t[0].isPrint() && !t[0].isDigit())
            return true;
        return false;
    }
    if (o == m_tabela && enter) {
        // Enter confirms the table shown even if the user has not picked anew from the list, a
        // case in which the combo emits no activated signal.
        if (m_tabela->currentIndex() >= 0)
            executar([this] { m_logica->escolherTabela(m_tabela->currentData().toInt()); });
        focusNextChild();
        return true;
    }
    if (o == m_grade) {
        // Tested before the grid sees the key, because its edit triggers would otherwise open an
        // editor with the letter in it.
        if (ehLetraDeLinha(k)) {
            escolherPorLetra(k->text().at(0));
            return true;
        }
        if (key == Qt::Key_Delete && (k->modifiers() & Qt::ControlModifier)) {
            const int linha = m_grade->currentRow();
            executar([&] { m_logica->excluirLinha(linha); });
            return true;
        }
        if (enter && QApplication::focusWidget() != m_grade) {
            // Enter of a cell's editor: the grid commits the value itself and the value's
            // handling moves on to the next row.
            return true;
        }
        // No editor is open, so no value will be committed and concluirValorEditado() will not
        // run. The same move to the next row or to the CPF is therefore made here, at once.
        if (enter) {
            const int linha = m_grade->currentRow();
            if (linha + 1 < m_grade->rowCount())
                focarValor(linha + 1);
            if (m_logica->pagamentoCompleto())
                m_cpf->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

// Common exit for Esc, the cancel button and the window's close button. The logic decides in
// fechar(): if it returns false or throws, the dialog stays open. m_fechando ignores a second
// request that arrives while the first is still being answered, such as another Esc during a
// question.
void TfrmFechaVenda::reject()
{
    if (m_fechando)
        return;
    m_fechando = true;
    bool pode = false;
    executar([&] { pode = m_logica->fechar(); });
    m_fechando = false;
    if (pode)
        QDialog::reject();
}

void TfrmFechaVenda::closeEvent(QCloseEvent* e)
{
    // Once the sale is finalised there is nothing left to ask, so the window may close directly.
    if (m_logica->vFinalizou) {
        e->accept();
        return;
    }
    // The event is refused first and the decision left to reject(), which closes the dialog itself
    // if the logic agrees.
    e->ignore();
    reject();
}

} // namespace quorel::pos
