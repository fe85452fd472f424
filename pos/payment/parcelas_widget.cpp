/*
 * Shows two modal-style forms of the payment screen, one for editing a payment's instalments and
 * one for choosing a deposit account, and leaves the rules to their logic objects. In the
 * instalment form, buttons and function keys lead to the same click handlers, and work that may
 * fail runs through executar, which shows the error and then redraws the grid from the logic. A
 * grid edit takes the same path, with m_sincronizando separating the operator's changes from the
 * redraw's own. The deposit form stays open until m_podeFechar is set by concluding or cancelling.
 */
#include "pos/payment/parcelas_widget.h"

#include "app/forms/dialogos.h"
#include "base/errors.h"
#include "db/conexao.h"
#include "finance/valores.h"
#include "report/ui/visualizacao.h"

#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quorel::pos {

using financeiro::formatoBR;

namespace {

// The buttons take no focus, so moving on with Enter or Tab stays among the input fields and the
// grid, and a click does not pull the focus out of a field.
QPushButton* botao(QWidget* pai, QLayout* l, const QString& texto)
{
    auto* b = new QPushButton(texto, pai);
    b->setMinimumSize(100, 40);
    b->setFocusPolicy(Qt::NoFocus);
    l->addWidget(b);
    return b;
}

} // namespace

// --- instalments ---------------------------------------------------------------------------------

TfrmCRParcela::TfrmCRParcela(ParcelasLogica& logica, QWidget* pai)
    : QDialog(pai)
    , m_logica(logica)
{
    setObjectName(QStringLiteral("TfrmCRParcela"));
    setWindowTitle(QStringLiteral("Contas Receber | Parcelas"));
    resize(640, 480);
    auto* l = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    // Builds a label and field pair in the top row and returns the field. It captures local
    // variables by reference, so it must not outlive the constructor.
    const auto campo = [&](const QString& rotulo, const QString& texto, bool somenteLeitura) {
        topo->addWidget(new QLabel(rotulo, this));
        auto* e = new QLineEdit(texto, this);
        e->setReadOnly(somenteLeitura);
        e->setMaximumWidth(110);
        e->setAlignment(Qt::AlignRight);
        topo->addWidget(e);
        return e;
    };
    m_total = campo(QStringLiteral("Total "), logica.total, true);
    m_total->setFocusPolicy(Qt::NoFocus);
    m_parcelas = campo(QStringLiteral("Parcelas"), logica.parcelas, false);
    m_intervalo = campo(QStringLiteral("Intervalo"), logica.intervalo, false);
    for (QLineEdit* e : {m_parcelas, m_intervalo}) {
        e->installEventFilter(this);
        // textEdited fires for the operator's typing and not for setText. Both texts are copied to
        // the logic each time, as plain text; they are checked when gerar reads them.
        connect(e, &QLineEdit::textEdited, this, [this] {
            m_logica.parcelas = m_parcelas->text();
            m_logica.intervalo = m_intervalo->text();
        });
    }
    topo->addStretch();
    l->addLayout(topo);
    m_grade = new QTableWidget(0, 3, this);
    m_grade->setObjectName(QStringLiteral("DBGrid1"));
    m_grade->setHorizontalHeaderLabels({QStringLiteral("Documento"), QStringLiteral("Vencimento"), QStringLiteral("Valor")});
    m_grade->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_grade->verticalHeader()->hide();
    m_grade->installEventFilter(this);
    l->addWidget(m_grade, 1);
    // Filling the table from code also emits cellChanged, and the flag keeps those signals from
    // being written back to the database.
    connect(m_grade, &QTableWidget::cellChanged, this, [this](int linha, int) {
        if (!m_sincronizando)
            gravarCelula(linha);
    });
    m_soma = new QLabel(this);
    m_soma->setAlignment(Qt::AlignRight);
    QFont f = m_soma->font();
    f.setBold(true);
    m_soma->setFont(f);
    l->addWidget(m_soma);

    m_carne = new QFrame(this);
    m_carne->setFrameShape(QFrame::StyledPanel);
    auto* lc = new QHBoxLayout(m_carne);
    lc->addWidget(new QLabel(QStringLiteral("Tipo de Impressão"), m_carne));
    QPushButton* a4 = botao(m_carne, lc, QStringLiteral("A4"));
    QPushButton* termica = botao(m_carne, lc, QStringLiteral("TÉRMICA"));
    QPushButton* sair = botao(m_carne, lc, QStringLiteral("SAIR"));
    m_carne->hide();
    l->addWidget(m_carne);
    // A default that can be replaced after construction: the two print buttons look the member up
    // when clicked, so they use whatever function is set by then.
    mostrarCarne = [this](const QString& modelo, const relatorio::Dados& d) { relatorio::visualizarRelatorio(this, modelo, d); };
    connect(a4, &QPushButton::clicked, this, [this] { mostrarCarne(QStringLiteral("Carne.fr3"), m_logica.dadosCarne()); });
    connect(termica, &QPushButton::clicked, this, [this] { mostrarCarne(QStringLiteral("CarneBobina.fr3"), m_logica.dadosCarne()); });
    connect(sair, &QPushButton::clicked, m_carne, &QWidget::hide);

    auto* b = new QHBoxLayout;
    m_gerar = botao(this, b, QStringLiteral("F2|Gerar"));
    QPushButton* excluir = botao(this, b, QStringLiteral("F3|Excluir"));
    QPushButton* cancelar = botao(this, b, QStringLiteral("F4|Cancelar"));
    m_boleto = botao(this, b, QStringLiteral("F5|Boleto"));
    QPushButton* carne = botao(this, b, QStringLiteral("F6|Carnê"));
    QPushButton* concluir = botao(this, b, QStringLiteral("F7|Concluir"));
    l->addLayout(b);
    connect(m_gerar, &QPushButton::clicked, this, [this] {
        // While the action runs, the disabled state also blocks F2, because keyPressEvent clicks
        // enabled buttons alone. Since executar handles Erro and ErroBanco itself, the button is
        // enabled again after those failures too.
        m_gerar->setEnabled(false);
        executar([this] { m_logica.gerar(); });
        m_gerar->setEnabled(true);
    });
    connect(excluir, &QPushButton::clicked, this, [this] { executar([this] { m_logica.excluir(); }); });
    // Goes through the overridden reject, so the button, Esc and the close box all clear the
    // logic's flag.
    connect(cancelar, &QPushButton::clicked, this, [this] { reject(); });
    connect(m_boleto, &QPushButton::clicked, this, [this] {
        m_boleto->setEnabled(false);
        executar([this] { m_logica.boletos(); });
        m_boleto->setEnabled(true);
    });
    connect(carne, &QPushButton::clicked, this, [this] {
        // Stays false when the check throws, because executar swallows the error after showing it;
        // the panel then remains hidden.
        bool ok = false;
        executar([&] { ok = m_logica.checarCarne(); });
        if (ok)
            m_carne->show();
    });
    connect(concluir, &QPushButton::clicked, this, [this] {
        bool ok = false;
        // The dialog is accepted outside executar, after the grid has been redrawn, and just when
        // the logic agreed.
        executar([&] { ok = m_logica.concluir(); });
        if (ok)
            accept();
    });
    // Shows the instalments the logic already holds; nothing is loaded here.
    atualizar();
}

// Runs an action and turns the two expected error types into messages. Other exceptions pass
// through.
void TfrmCRParcela::executar(const std::function<void()>& acao)
{
    try {
        acao();
    } catch (const Erro& e) {
        m_logica.dialogos().mensagem(e.mensagem(), Dialogos::Tipo::Aviso);
    } catch (const ErroBanco& e) {
        m_logica.dialogos().mensagemDetalhada(QStringLiteral("Erro ao gravar as parcelas."), e.mensagem());
    }
    // Also runs after a handled failure, so a refused cell edit is replaced by the value the logic
    // holds.
    atualizar();
}

void TfrmCRParcela::atualizar()
{
    // Needed for more than avoiding rewrites: on a new row, setting column 0 emits cellChanged
    // while columns 1 and 2 have no items yet, and gravarCelula would read through null pointers.
    m_sincronizando = true;
    const auto& linhas = m_logica.linhas();
    m_grade->setRowCount(int(linhas.size()));
    for (int i = 0; i < linhas.size(); ++i) {
        auto* d = new QTableWidgetItem(linhas[i].doc);
        // Leaving out the editable flag locks the document number, so edits come from the date and
        // value columns. The table owns the items and deletes the ones they replace.
        d->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        m_grade->setItem(i, 0, d);
        m_grade->setItem(i, 1, new QTableWidgetItem(linhas[i].vencimento.toString(QStringLiteral("dd/MM/yyyy"))));
        auto* v = new QTableWidgetItem(formatoBR(linhas[i].valor));
        v->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_grade->setItem(i, 2, v);
    }
    m_soma->setText(QStringLiteral("Total Parcelas: ") + formatoBR(m_logica.totalParcelas()));
    m_sincronizando = false;
}

// Sends the date and the value of the row together, whichever of the two was edited.
void TfrmCRParcela::gravarCelula(int linha)
{
    // Text that does not fit the format, such as a 31st of February, gives an invalid date, which
    // definirParcela refuses. The texts are taken out here because executar ends by replacing the
    // cell items.
    const QDate venc = QDate::fromString(m_grade->item(linha, 1)->text(), QStringLiteral("dd/MM/yyyy"));
    const auto valor = Currency::parse(m_grade->item(linha, 2)->text());
    executar([&] {
        // Thrown inside executar so that it becomes a message and the old value comes back. With
        // both cells wrong, this message is the one shown.
        if (!valor)
            throw Erro(QStringLiteral("Valor inválido!"));
        m_logica.definirParcela(linha, venc, *valor);
    });
}

void TfrmCRParcela::keyPressEvent(QKeyEvent* e)
{
    // The button is found by its caption, so these texts must match the ones in the constructor
    // exactly; changing a caption in one place disconnects its key.
    static const QHash<int, QString> teclas {{Qt::Key_F2, QStringLiteral("F2|Gerar")}, {Qt::Key_F3, QStringLiteral("F3|Excluir")}, {Qt::Key_F4, QStringLiteral("F4|Cancelar")}, {Qt::Key_F5, QStringLiteral("F5|Boleto")}, {Qt::Key_F6, QStringLiteral("F6|Carnê")}, {Qt::Key_F7, QStringLiteral("F7|Concluir")}};
    if (teclas.contains(e->key())) {
        for (QPushButton* b : findChildren<QPushButton*>())
            if (b->text() == teclas.value(e->key()) && b->isEnabled())
                b->click();
        // The key is consumed even when its button is disabled, so it does not reach QDialog.
        return;
    }
    // Enter moves to the next field. Passed on to QDialog, it could press a default button
    // instead.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool TfrmCRParcela::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress && (o == m_parcelas || o == m_intervalo)) {
        // Keys without printable text, such as Backspace, arrows and Ctrl+V, pass. Pasted text is
        // therefore not filtered here, and lerInteiro still checks it.
        const QString t = static_cast<QKeyEvent*>(e)->text();
        if (t.size() == 1 && t[0].isPrint() && !t[0].isDigit())
            return true; // digits only
    }
    return QDialog::eventFilter(o, e);
}

// Accepting does not come through here, so the flag set by concluir survives F7.
void TfrmCRParcela::reject()
{
    // Leaving by Esc or the close box is a cancel.
    m_logica.cancelar();
    QDialog::reject();
}

// --- deposit account -----------------------------------------------------------------------------

TFrmContaDeposito::TFrmContaDeposito(ContaDepositoLogica& logica, QWidget* pai)
    : QDialog(pai)
    , m_logica(logica)
{
    setObjectName(QStringLiteral("TFrmContaDeposito"));
    setWindowTitle(QStringLiteral("Conta do Depósito"));
    resize(440, 160);
    auto* l = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    m_conta = new QComboBox(this);
    // The first entry is blank with code 0, so the form opens with no account chosen. Each entry
    // carries its code as data, which makes the list order irrelevant.
    m_conta->addItem(QString(), 0);
    for (const auto& c : logica.contas())
        m_conta->addItem(c.descricao, c.codigo);
    f->addRow(QStringLiteral("Conta de Destino:"), m_conta);
    f->addRow(QStringLiteral("Valor:"), new QLabel(formatoBR(logica.vValor), this));
    l->addLayout(f);
    auto* b = new QHBoxLayout;
    b->addStretch();
    QPushButton* concluirB = botao(this, b, QStringLiteral("F4|Concluir"));
    QPushButton* cancelarB = botao(this, b, QStringLiteral("F5|Cancelar"));
    l->addLayout(b);
    connect(concluirB, &QPushButton::clicked, this, [this] { concluir(); });
    connect(cancelarB, &QPushButton::clicked, this, [this] { cancelar(); });
    // F4 would open the list's drop-down: here it concludes.
    m_conta->installEventFilter(this);
    m_conta->setFocus();
}

bool TFrmContaDeposito::eventFilter(QObject* o, QEvent* e)
{
    if (o == m_conta && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        // The combo box would receive these keys first; handing them to the dialog's handler and
        // returning true keeps them from being processed twice.
        if (k == Qt::Key_F4 || k == Qt::Key_F5) {
            keyPressEvent(static_cast<QKeyEvent*>(e));
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void TFrmContaDeposito::concluir()
{
    // Both no selection and the blank entry become 0, and it is left to the logic's concluir to
    // accept or refuse that.
    const int conta = m_conta->currentIndex() >= 0 ? m_conta->currentData().toInt() : 0;
    if (!m_logica.concluir(conta))
        return;
    // Stored after the logic agreed, so a refused attempt leaves the form open and conta()
    // unchanged.
    m_escolhida = conta;
    m_podeFechar = true;
    accept();
}

void TFrmContaDeposito::cancelar()
{
    // An empty optional is how the caller tells a cancel from account code 0.
    m_escolhida.reset();
    m_podeFechar = true;
    // Calls the base class directly, as the decision to close has been made here.
    QDialog::reject();
}

void TFrmContaDeposito::reject()
{
    // Closing by any other means is refused: the operator concludes or cancels.
    if (m_podeFechar)
        QDialog::reject();
}

void TFrmContaDeposito::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F4) {
        concluir();
        return;
    }
    if (e->key() == Qt::Key_F5) {
        cancelar();
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // Enter opens the account list instead of concluding, so pressing it by habit does not
        // post the deposit.
        m_conta->setFocus();
        m_conta->showPopup();
        return;
    }
    QDialog::keyPressEvent(e);
}

} // namespace quorel::pos
