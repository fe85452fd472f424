/*
 * Shows a client ledger as a grid with a search field, a period filter and totals, and edits a
 * single entry in a modal dialog. Actions that change or reload the ledger run through executar,
 * which calls the logic object, turns its errors into messages and then redraws the whole tab with
 * atualizar. When the logic wants an entry edited it calls back into the tab, which builds the
 * dialog around the entry it is given. The dialog fills its widgets once, in its constructor, and
 * escrever copies them back into the entry. Function keys click the same buttons as the mouse, and
 * those buttons are shown or hidden by the user's rights.
 */
#include "finance/ficha_cliente_widget.h"

#include "finance/campos_tela.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "app/shell/supervisor.h"
#include "base/errors.h"
#include "finance/valores.h"
#include "report/ui/visualizacao.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quorel::financeiro {

namespace {

// The code travels as item data, so selecting and reading back work by code and don't depend on
// the position of the option in the list.
QComboBox* combo(QWidget* pai, const QList<OpcaoCodigo>& opcoes, int atual)
{
    auto* c = new QComboBox(pai);
    for (const OpcaoCodigo& o : opcoes)
        c->addItem(o.texto, o.codigo);
    // findData gives -1 when the code is not among the options. The combo then shows no selection,
    // and codigoDe reads it as 0.
    c->setCurrentIndex(c->findData(atual));
    return c;
}

// NoFocus keeps the keyboard in the fields or the grid: a click doesn't take the focus away, and
// Tab or focusNextChild skips the button.
QPushButton* botao(QWidget* pai, QLayout* l, const QString& texto)
{
    auto* b = new QPushButton(texto, pai);
    b->setMinimumSize(110, 40);
    b->setFocusPolicy(Qt::NoFocus);
    l->addWidget(b);
    return b;
}

// A null combo and a combo without a selection both give 0, so the logic sees 0 for "nothing
// chosen".
int codigoDe(const QComboBox* c)
{
    return c && c->currentIndex() >= 0 ? c->currentData().toInt() : 0;
}

} // namespace

// --- entry dialogs -------------------------------------------------------------------------------

TfrmLancamentoFicha::TfrmLancamentoFicha(LancamentoFichaLogica& logica, QWidget* pai)
    : DialogoLancamento(logica.dialogos(), pai)
    , m_logica(logica)
{
    // One class serves both kinds of entry. The kind decides captions, height, row order and which
    // amount is edited. The plan, account, payment form and cheque widgets exist only for a
    // receipt; otherwise their pointers stay null.
    const bool recebe = logica.tipo() == LancamentoFichaLogica::Tipo::Recebimento;
    setObjectName(recebe ? QStringLiteral("TfrmCadFichaClieR") : QStringLiteral("TfrmCadFichaCliente"));
    setWindowTitle(recebe ? QStringLiteral("Receber Ficha de Clientes") : QStringLiteral("Cadastro de Ficha de Clientes"));
    resize(620, recebe ? 430 : 300);
    auto* l = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    l->addLayout(f);
    auto* codigo = new QLineEdit(logica.inserindo() ? QString() : QString::number(logica.codigo), this);
    codigo->setReadOnly(true);
    codigo->setPlaceholderText(QStringLiteral("(novo)"));
    codigo->setFocusPolicy(Qt::NoFocus);
    f->addRow(recebe ? QStringLiteral("Código:") : QStringLiteral("Código"), codigo);
    m_emissao = new QDateEdit(logica.emissao, this);
    m_emissao->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    m_emissao->setCalendarPopup(true);
    // On a receipt the issue date is shown but can't be edited or focused; escrever still copies
    // it back, with the value it came with.
    m_emissao->setReadOnly(recebe);
    if (recebe)
        m_emissao->setFocusPolicy(Qt::NoFocus);
    f->addRow(recebe ? QStringLiteral("Emissão:") : QStringLiteral("Emissão"), m_emissao);
    m_cliente = combo(this, logica.clientes(), logica.cliente);
    m_cliente->setObjectName(QStringLiteral("FKPESSOA"));
    f->addRow(QStringLiteral("Cliente"), m_cliente);
    m_historico = new QLineEdit(logica.historico, this);
    m_historico->setObjectName(QStringLiteral("HISTORICO"));
    m_historico->setMaxLength(50);
    // textEdited fires for typing but not for setText, so this handler doesn't call itself.
    // setText moves the cursor to the end, hence the save and restore: typing "x" between AB and
    // CD gives ABXCD with the cursor kept at 3 instead of jumping to 5.
    connect(m_historico, &QLineEdit::textEdited, m_historico, [this](const QString& t) {
        const int c = m_historico->cursorPosition();
        m_historico->setText(t.toUpper());
        m_historico->setCursorPosition(c);
    });
    // The same field edits entrada on a receipt and saida on a debit; escrever must write it back
    // by the same choice.
    m_valor = new QLineEdit(formatoBR(recebe ? logica.entrada : logica.saida), this);
    m_valor->setProperty(tela::kPropriedadeValor, true);
    m_valor->setObjectName(recebe ? QStringLiteral("ENTRADA") : QStringLiteral("SAIDA"));
    m_valor->setAlignment(Qt::AlignRight);
    m_valor->setMaximumWidth(160);
    // m_historico and m_valor are created before this branch because both layouts use them; here
    // they only get their row and label.
    if (recebe) {
        m_plano = combo(this, logica.planos(), logica.plano);
        m_plano->setObjectName(QStringLiteral("FKPLANO"));
        f->addRow(QStringLiteral("Tipo de Contas:"), m_plano);
        m_conta = combo(this, logica.contas(), logica.conta);
        m_conta->setObjectName(QStringLiteral("FK_CONTA"));
        f->addRow(QStringLiteral("Conta de Destino:"), m_conta);
        m_forma = combo(this, logica.formas(), logica.formaPagamento);
        m_forma->setObjectName(QStringLiteral("FK_FPG"));
        f->addRow(QStringLiteral("Forma de Pagamento:"), m_forma);
        f->addRow(QStringLiteral("Valor Recebido:"), m_valor);
        m_cheque = new QLineEdit(logica.documento, this);
        m_cheque->setMaxLength(10);
        m_cheque->setMaximumWidth(160);
        f->addRow(QStringLiteral("Número Cheque:"), m_cheque);
        f->addRow(QStringLiteral("Histórico:"), m_historico);
    } else {
        f->addRow(QStringLiteral("Histórico"), m_historico);
        f->addRow(QStringLiteral("Saída"), m_valor);
    }
    l->addStretch();
    auto* b = new QHBoxLayout;
    b->addStretch();
    QPushButton* gravar = botao(this, b, QStringLiteral("F5 | Gravar"));
    QPushButton* sair = botao(this, b, QStringLiteral("Esc | Sair"));
    l->addLayout(b);
    // The this-> is needed: the local button pointer has the same name and would hide the
    // inherited method inside the lambda.
    connect(gravar, &QPushButton::clicked, this, [this] { this->gravar(); });
    connect(sair, &QPushButton::clicked, this, [this] { reject(); });
    m_cliente->setFocus();
}

// Copies the widgets into the entry. Its branch must match the one in the constructor, because on
// a debit m_cheque is null and reading its text would crash.
void TfrmLancamentoFicha::escrever()
{
    const bool recebe = m_logica.tipo() == LancamentoFichaLogica::Tipo::Recebimento;
    m_logica.emissao = m_emissao->date();
    m_logica.cliente = codigoDe(m_cliente);
    m_logica.historico = m_historico->text();
    // Only the amount that belongs to this kind of entry is written; the other one keeps the value
    // the logic gave it.
    const Currency v = tela::lerValor(m_valor);
    if (recebe) {
        m_logica.entrada = v;
        m_logica.plano = codigoDe(m_plano);
        m_logica.conta = codigoDe(m_conta);
        m_logica.formaPagamento = codigoDe(m_forma);
        m_logica.documento = m_cheque->text();
    } else {
        m_logica.saida = v;
    }
}

bool TfrmLancamentoFicha::gravarLogica()
{
    return m_logica.gravar();
}

bool TfrmLancamentoFicha::sairLogica()
{
    return m_logica.sair();
}

QString TfrmLancamentoFicha::campoRecusado() const
{
    return m_logica.campoFoco;
}

// --- the tab -------------------------------------------------------------------------------------

TfrmFichaCliente::TfrmFichaCliente(TDados& dados, Dialogos& dialogos, QWidget* pai)
    : QWidget(pai)
    , m_dados(dados)
    , m_dialogos(dialogos)
    , m_logica(dados, dialogos)
{
    setObjectName(QStringLiteral("TfrmFichaCliente"));
    setWindowTitle(QStringLiteral("Ficha de Clientes"));
    auto* l = new QVBoxLayout(this);
    m_filtro = new QGroupBox(QStringLiteral("F12 Filtro"), this);
    auto* lf = new QHBoxLayout(m_filtro);
    m_localizar = new QLabel(m_filtro);
    lf->addWidget(m_localizar);
    m_pesquisa = new QLineEdit(m_filtro);
    m_pesquisa->setObjectName(QStringLiteral("edtPesquisa"));
    m_pesquisa->setMaxLength(35);
    m_pesquisa->setPlaceholderText(QStringLiteral("Digite aqui sua pesquisa"));
    // The filter sees keys before the field does, which lets eventFilter turn Up and Down into row
    // moves and drop characters the search column doesn't take.
    m_pesquisa->installEventFilter(this);
    lf->addWidget(m_pesquisa, 1);
    lf->addWidget(new QLabel(QStringLiteral("Período de"), m_filtro));
    m_inicio = new QDateEdit(m_filtro);
    m_fim = new QDateEdit(m_filtro);
    for (QDateEdit* d : {m_inicio, m_fim}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
    }
    lf->addWidget(m_inicio);
    lf->addWidget(new QLabel(QStringLiteral("até"), m_filtro));
    lf->addWidget(m_fim);
    auto* filtrar = new QPushButton(QStringLiteral("Filtrar Período"), m_filtro);
    filtrar->setFocusPolicy(Qt::NoFocus);
    lf->addWidget(filtrar);
    l->addWidget(m_filtro);

    // The six columns must stay in step with the six values atualizar puts in each row; a header
    // click also hands its column index to the logic.
    m_grade = new QTableWidget(0, 6, this);
    m_grade->setObjectName(QStringLiteral("DBGrid1"));
    m_grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grade->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grade->verticalHeader()->hide();
    m_grade->verticalHeader()->setDefaultSectionSize(22);
    m_grade->horizontalHeader()->setStretchLastSection(false);
    m_grade->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_grade->installEventFilter(this);
    l->addWidget(m_grade, 1);

    auto* rodape = new QHBoxLayout;
    m_entrada = new QLabel(this);
    m_saida = new QLabel(this);
    m_anterior = new QLabel(this);
    m_saldo = new QLabel(this);
    for (QLabel* r : {m_entrada, m_saida, m_anterior, m_saldo}) {
        QFont f = r->font();
        f.setBold(true);
        r->setFont(f);
        rodape->addWidget(r);
    }
    l->addLayout(rodape);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    m_novo = botao(this, botoes, QStringLiteral("F2 | Novo"));
    m_alterar = botao(this, botoes, QStringLiteral("F3 | Alterar"));
    QPushButton* imprimir = botao(this, botoes, QStringLiteral("F4 | Imprimir"));
    QPushButton* atualizarB = botao(this, botoes, QStringLiteral("F5 | Atualizar"));
    m_receber = botao(this, botoes, QStringLiteral("F6 | Receber"));
    m_excluir = botao(this, botoes, QStringLiteral("Del | Excluir"));
    l->addLayout(botoes);

    // The dialog lives on the stack and exec blocks until it closes. Its return value isn't needed
    // here, since what was entered is left in lanc.
    executarLancamento = [this](LancamentoFichaLogica& lanc) {
        TfrmLancamentoFicha f(lanc, this);
        f.exec();
    };
    // Looks executarLancamento up at the moment of the call, so a function assigned after
    // construction takes effect. The test matters because calling an empty std::function throws.
    m_logica.abrirLancamento = [this](LancamentoFichaLogica& lanc) {
        if (executarLancamento)
            executarLancamento(lanc);
    };
    m_logica.supervisor = [this] { return AutorizaSupervisor(m_dados, m_dialogos, this); };

    connect(m_novo, &QPushButton::clicked, this, [this] { executar([this] { m_logica.novo(); }); });
    connect(m_alterar, &QPushButton::clicked, this, [this] { executar([this] { m_logica.alterar(); }); });
    connect(m_receber, &QPushButton::clicked, this, [this] { executar([this] { m_logica.receber(); }); });
    connect(m_excluir, &QPushButton::clicked, this, [this] { executar([this] { m_logica.excluir(); }); });
    connect(atualizarB, &QPushButton::clicked, this, [this] { executar([this] { m_logica.localizar(); }); });
    // The button stays disabled while the call runs, so a second click or F4 in that time does
    // nothing: click() is ignored on a disabled button.
    connect(imprimir, &QPushButton::clicked, this, [this, imprimir] {
        imprimir->setEnabled(false);
        relatorio::visualizarRelatorio(this, QStringLiteral("RelFicha.fr3"), m_logica.dadosRelatorio(), m_logica.variaveis());
        imprimir->setEnabled(true);
    });
    // The date fields take effect only here. Editing them and pressing F5 reloads with the period
    // the logic already holds.
    connect(filtrar, &QPushButton::clicked, this, [this] {
        executar([this] {
            m_logica.inicio = m_inicio->date();
            m_logica.fim = m_fim->date();
            m_logica.localizar();
        });
    });
    // The visibility test carries the edit right: click() would still fire on a hidden button.
    connect(m_grade, &QTableWidget::doubleClicked, this, [this] {
        if (m_alterar->isVisible())
            m_alterar->click();
    });
    connect(m_grade->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) {
        executar([&] { m_logica.cliqueTitulo(c); });
        m_pesquisa->setFocus();
    });
    // Refilling the grid also changes the current cell. Without the flag, those signals would
    // overwrite m_logica.atual while atualizar is still using it to restore the selection.
    connect(m_grade, &QTableWidget::currentCellChanged, this, [this](int linha) {
        if (!m_sincronizando)
            m_logica.atual = linha;
    });
    connect(m_pesquisa, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t != t.toUpper())
            m_pesquisa->setText(t.toUpper());
        // Reads the field again instead of using t, which may still hold the lower-case text.
        executar([this] {
            m_logica.texto = m_pesquisa->text();
            m_logica.localizar();
        });
    });
    // Must come after all widgets and callbacks are set up, because executar ends in atualizar,
    // which touches every label and rights button.
    executar([this] { m_logica.abrir(); });
    // Read after abrir, so the fields show the period the logic holds once it is open.
    m_inicio->setDate(m_logica.inicio);
    m_fim->setDate(m_logica.fim);
}

// Runs an action and redraws afterwards, whether it succeeded or failed with one of the two
// handled errors, so the screen follows what the logic holds even after a refusal. Erro is shown
// as a warning and ErroBanco as an error. Any other exception passes through and skips the redraw.
void TfrmFichaCliente::executar(const std::function<void()>& acao)
{
    try {
        acao();
    } catch (const Erro& e) {
        m_dialogos.mensagem(e.mensagem(), Dialogos::Tipo::Aviso);
    } catch (const ErroBanco& e) {
        m_dialogos.mensagem(e.mensagem(), Dialogos::Tipo::Erro);
    }
    atualizar();
}

// Rebuilds the whole view from the logic and reloads nothing itself. The flag must cover
// everything from the first grid change to selectRow, and it is cleared at the end.
void TfrmFichaCliente::atualizar()
{
    m_sincronizando = true;
    m_grade->setHorizontalHeaderLabels(m_logica.titulos());
    m_localizar->setText(m_logica.legendaPesquisa());
    const auto& linhas = m_logica.linhas();
    m_grade->setRowCount(int(linhas.size()));
    for (int i = 0; i < linhas.size(); ++i) {
        const LinhaFicha& r = linhas[i];
        const QStringList v {QString::number(r.codigo), dataBR(r.emissao), r.cliente, r.historico, formatoBR(r.entrada),
                             formatoBR(r.saida)};
        for (int c = 0; c < 6; ++c) {
            // setItem takes ownership and deletes the item that was in the cell, so making new
            // items on each redraw doesn't leak.
            auto* item = new QTableWidgetItem(v[c]);
            if (c >= 4 || c == 0)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (i % 2 == 0)
                item->setBackground(QColor(0xE7, 0xEB, 0xF1));
            m_grade->setItem(i, c, item);
        }
    }
    // A negative atual means no current row, and the grid's selection is then left as it is.
    if (m_logica.atual >= 0)
        m_grade->selectRow(m_logica.atual);
    m_entrada->setText(QStringLiteral("ENTRADA | ") + formatoBR(m_logica.totalEntrada()));
    m_saida->setText(QStringLiteral("SAÍDA | ") + formatoBR(m_logica.totalSaida()));
    m_anterior->setText(QStringLiteral("SALDO ANTERIOR | ") + formatoBR(m_logica.saldoAnterior()));
    m_saldo->setText(QStringLiteral("SALDO | ") + formatoBR(m_logica.saldo()));
    // Hiding is also what blocks the shortcuts: keyPressEvent, the double click and Enter in the
    // grid test isVisible first. Receiving follows the edit right, as altering does.
    m_novo->setVisible(m_logica.direitos().incluir);
    m_alterar->setVisible(m_logica.direitos().editar);
    m_receber->setVisible(m_logica.direitos().editar);
    m_excluir->setVisible(m_logica.direitos().excluir);
    m_sincronizando = false;
}

// Gets only the keys the focused child didn't use. Delete pressed in the search field edits the
// text there and doesn't reach the exclusion below.
void TfrmFichaCliente::keyPressEvent(QKeyEvent* e)
{
    const auto clicar = [](QPushButton* b) {
        if (b->isVisible())
            b->click();
    };
    switch (e->key()) {
    case Qt::Key_F2:
        clicar(m_novo);
        return;
    case Qt::Key_F3:
        clicar(m_alterar);
        return;
    case Qt::Key_F4:
        // The print button has no member, so it is found by its caption. This text must match the
        // one given in the constructor, or F4 stops working.
        for (QPushButton* b : findChildren<QPushButton*>())
            if (b->text() == QLatin1String("F4 | Imprimir"))
                b->click();
        return;
    case Qt::Key_F5:
        executar([this] { m_logica.localizar(); });
        return;
    case Qt::Key_F6:
        clicar(m_receber);
        return;
    case Qt::Key_F7:
    case Qt::Key_F12:
        m_inicio->setFocus();
        return;
    case Qt::Key_Delete:
        clicar(m_excluir);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Makes Enter walk through the fields. Enter in the grid doesn't get here, because
        // eventFilter consumes it.
        focusNextChild();
        return;
    default:
        QWidget::keyPressEvent(e);
    }
}

bool TfrmFichaCliente::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() != QEvent::KeyPress)
        return QWidget::eventFilter(o, e);
    auto* k = static_cast<QKeyEvent*>(e);
    if (o == m_pesquisa) {
        if (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down) {
            // A step past either end changes nothing: at row 0, Up gives -1, and with 3 rows Down
            // from row 2 gives 3, both out of range. With no current row (-1), Down goes to row 0.
            // The key is consumed either way.
            const int n = m_logica.atual + (k->key() == Qt::Key_Up ? -1 : 1);
            if (n >= 0 && n < m_logica.linhas().size()) {
                m_logica.atual = n;
                atualizar();
            }
            return true;
        }
        if (k->key() == Qt::Key_Delete)
            return false; // Delete edits the search text
        const QString t = k->text();
        // Only single printable characters are checked, so Backspace and other control keys still
        // reach the field.
        if (t.size() == 1 && t[0].isPrint() && !m_logica.aceitaCaractere(t[0]))
            return true;
    }
    if (o == m_grade && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
        if (m_alterar->isVisible())
            m_alterar->click();
        // Consumed even without the edit right; otherwise Enter could go on to keyPressEvent and
        // move the focus.
        return true;
    }
    return QWidget::eventFilter(o, e);
}

} // namespace quorel::financeiro
