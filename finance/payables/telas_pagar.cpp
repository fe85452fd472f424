/*
 * Builds the payables screens in code and routes their keys and buttons to logic objects, which
 * take the decisions. The register works on a CadPagarLogica owned by its caller: escrever copies
 * the widgets into it, and gravarLogica saves from there. The list decides by the page shown
 * (index 0 is the list, 1 the payments) and by mostraFlags what F7 and F8 do, so atualizarBotoes
 * and keyPressEvent have to agree. The transfer dialog owns its logic and copies its widgets into
 * it just before running. registrarTelasPagar makes the list and the transfer available by name.
 */
#include "finance/payables/telas_pagar.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "app/shell/menu.h"
#include "app/shell/supervisor.h"
#include "base/errors.h"
#include "finance/campos_tela.h"
#include "finance/tela_baixa_titulo.h"
#include "finance/telas.h"
#include "finance/receivables/liquidacao.h"
#include "finance/valores.h"
#include "report/ui/visualizacao.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace quorel::financeiro {

using namespace tela;

// --- register ------------------------------------------------------------------------------------

TfrmCadPagar::TfrmCadPagar(CadPagarLogica& logica, QWidget* pai)
    : DialogoLancamento(logica.dialogos(), pai)
    , m_logica(logica)
{
    // The object names given to the fields below are column names; campo finds a field by them, so
    // renaming one breaks that lookup.
    setObjectName(QStringLiteral("TfrmCadPagar"));
    setWindowTitle(QStringLiteral("Cadastro de Contas à Pagar"));
    resize(640, 400);
    auto* l = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    l->addLayout(f);
    // A new payable has no key yet, so the box stays empty and shows the placeholder instead of a
    // number.
    auto* codigo = new QLineEdit(logica.inserindo() ? QString() : QString::number(logica.codigo), this);
    codigo->setReadOnly(true);
    codigo->setPlaceholderText(QStringLiteral("(novo)"));
    codigo->setFocusPolicy(Qt::NoFocus);
    codigo->setMaximumWidth(110);
    f->addRow(QStringLiteral("Código"), codigo);
    m_emissao = campoData(this, logica.data, QStringLiteral("DATA"));
    f->addRow(QStringLiteral("Emissão"), m_emissao);
    m_doc = maiusculas(new QLineEdit(logica.doc, this));
    m_doc->setObjectName(QStringLiteral("DOC"));
    m_doc->setMaxLength(15);
    f->addRow(QStringLiteral("Documento"), m_doc);
    auto* empresa = new QLineEdit(logica.empresa(), this);
    empresa->setReadOnly(true);
    empresa->setFocusPolicy(Qt::NoFocus);
    f->addRow(QStringLiteral("Empresa"), empresa);
    m_fornecedor = comboCodigos(this, logica.fornecedores(), logica.fornecedor, QStringLiteral("FKFORNECE"));
    // The supplier is locked by the same flag as the value, so the two are editable or fixed
    // together.
    m_fornecedor->setEnabled(!logica.valorSomenteLeitura());
    auto* linhaFornecedor = new QHBoxLayout;
    linhaFornecedor->setContentsMargins(0, 0, 0, 0);
    linhaFornecedor->addWidget(m_fornecedor, 1);
    m_novoFornecedor = new QPushButton(QStringLiteral("F7 | Novo Fornecedor"), this);
    m_novoFornecedor->setObjectName(QStringLiteral("btnNovoFornecedor"));
    m_novoFornecedor->setFocusPolicy(Qt::NoFocus);
    // Push buttons in a QDialog are auto-default; without this, Enter in a field could press this
    // button and open the people register.
    m_novoFornecedor->setAutoDefault(false);
    linhaFornecedor->addWidget(m_novoFornecedor);
    f->addRow(QStringLiteral("Fornecedor"), linhaFornecedor);
    if (cadastroFornecedor() && !logica.valorSomenteLeitura())
        m_logica.novoFornecedor = [this] { return cadastroFornecedor()(m_logica.dados(), m_logica.dialogos(), this); };
    m_novoFornecedor->setVisible(static_cast<bool>(m_logica.novoFornecedor));
    connect(m_novoFornecedor, &QPushButton::clicked, this, [this] { novoFornecedor(); });
    m_vencimento = campoData(this, logica.vencimento, QStringLiteral("DTVENCIMENTO"));
    f->addRow(QStringLiteral("Vencimento"), m_vencimento);
    m_historico = maiusculas(new QLineEdit(logica.historico, this));
    m_historico->setObjectName(QStringLiteral("HISTORICO"));
    m_historico->setMaxLength(50);
    f->addRow(QStringLiteral("Histórico"), m_historico);
    m_valor = campoValor(this, QStringLiteral("VALOR"), logica.valorSomenteLeitura());
    m_valor->setText(formatoBR(logica.valor));
    m_valor->setMaximumWidth(160);
    f->addRow(QStringLiteral("Valor"), m_valor);
    m_parcelas = new QSpinBox(this);
    m_parcelas->setObjectName(QStringLiteral("PARCELAS"));
    m_parcelas->setRange(1, 1000);
    m_parcelas->setValue(logica.parcelas);
    // The spin box is disabled rather than hidden, so the instalment count can still be read when
    // it may not change.
    m_parcelas->setEnabled(!logica.parcelasSomenteLeitura());
    f->addRow(QStringLiteral("Nº Parcelas"), m_parcelas);
    l->addStretch();
    l->addLayout(botoesGravarCancelar(this, false));
    m_emissao->setFocus();
}

// Searches by object name among line edits only. An unknown name gives null, and so does
// "PARCELAS", which is a spin box and has its own accessor, as the supplier's drop-down does.
QLineEdit* TfrmCadPagar::campo(const QString& coluna) const
{
    return findChild<QLineEdit*>(coluna);
}

// Copies every editable widget into the logic, locked ones included, so a locked field simply
// writes back the value it shows. It has to run before gravar, which would otherwise work on the
// values from before the typing.
void TfrmCadPagar::escrever()
{
    m_logica.data = lerData(m_emissao);
    m_logica.doc = m_doc->text();
    m_logica.fornecedor = codigoEscolhido(m_fornecedor);
    m_logica.vencimento = lerData(m_vencimento);
    m_logica.historico = m_historico->text();
    m_logica.valor = lerValor(m_valor);
    m_logica.parcelas = m_parcelas->value();
}

bool TfrmCadPagar::gravarLogica()
{
    const bool ok = m_logica.gravar();
    // A supplier made from the save's offer shows in the drop-down when another field stops it.
    if (!ok)
        recarregarFornecedores();
    return ok;
}

void TfrmCadPagar::novoFornecedor()
{
    // F7 from the keyboard calls this without passing through the button, so the hidden button and
    // the locked drop-down have to be tested here.
    if (!m_novoFornecedor->isVisible() || !m_fornecedor->isEnabled())
        return;
    // The choice on screen goes into the logic first, because recarregarFornecedores selects again
    // from there and not from the widget.
    m_logica.fornecedor = codigoEscolhido(m_fornecedor);
    if (m_logica.cadastrarFornecedor())
        recarregarFornecedores();
    m_fornecedor->setFocus();
}

// Rebuilds the drop-down from a fresh query and then selects by code, since a new supplier can
// shift every index. A code of 0, or one no longer in the list, ends at index -1, which shows no
// choice.
void TfrmCadPagar::recarregarFornecedores()
{
    m_fornecedor->clear();
    for (const OpcaoCodigo& o : m_logica.fornecedores())
        m_fornecedor->addItem(o.texto, o.codigo);
    m_fornecedor->setCurrentIndex(m_logica.fornecedor > 0 ? m_fornecedor->findData(m_logica.fornecedor) : -1);
}

void TfrmCadPagar::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F7) {
        novoFornecedor();
        return;
    }
    DialogoLancamento::keyPressEvent(e);
}

bool TfrmCadPagar::sairLogica()
{
    return m_logica.sair();
}

// The column name left by the logic's last check, in the same naming as the widgets' object names.
QString TfrmCadPagar::campoRecusado() const
{
    return m_logica.campoFoco;
}

// --- the list ------------------------------------------------------------------------------------

TfrmConsPagar::TfrmConsPagar(TDados& dados, Dialogos& dialogos, QWidget* pai)
    : TelaListaTitulos(dados, dialogos, textosListaPagar(), pai)
{
    m_botoes.insert(Qt::Key_F9, m_filtrarPeriodo);
    // The F8 reversal button is placed on the payments page itself, beside the table of payments
    // it acts on, not in the bar under the list.
    m_botoes.insert(Qt::Key_F8, botaoAcao(m_baixas->parentWidget(), m_botoesBaixas, QStringLiteral("F8 | Estornar")));

    // The batch button says F8 but is filed under Key_F10, because the Key_F8 entry already
    // belongs to the reversal on the payments page. keyPressEvent translates the key.
    QHBoxLayout* botoes = barraDeBotoes({{Qt::Key_F7, "F7\nBaixar"}, {Qt::Key_F10, "F8\nBaixar\nLote"}});
    m_botoes.value(Qt::Key_F10)->setMinimumHeight(54);
    // Where the batch does not show (tabs "Todos" and "Pagas"), F8 on the list reverses the
    // current payable's last payment, as on the payments page.
    m_estornarLista = botaoAcao(this, botoes, QStringLiteral("F8\nEstornar"));
    m_estornarLista->setObjectName(QStringLiteral("btnEstornarLista"));
    connect(m_estornarLista, &QPushButton::clicked, this, [this] {
        if (!m_estornarLista->isVisible() || !m_estornarLista->isEnabled())
            return;
        // The buttons are refreshed after the action, because a reversal can change what the
        // current payable allows.
        executar([this] { estornarDaLista(); });
        atualizar();
    });
    botoes->addStretch();
    m_layout->addLayout(botoes);

    ligar(Qt::Key_F7, [this] { baixar(); });
    ligar(Qt::Key_F10, [this] { m_logica.baixarLote(); });
    ligar(Qt::Key_F8, [this] { m_logica.estornar(baixaSelecionada()); });
    // F7 and F8 follow the page shown.
    connect(m_paginas, &QTabWidget::currentChanged, this, [this] { atualizar(); });
    ligarComuns<TfrmCadPagar>(telaBaixaPagar(), telaLotePagar(), QStringLiteral("RelPagar.fr3"));
}

// Sets visibility only; enabling by row is done in botoesDaLinha. The batch button needs
// mostraFlags and the list's reversal needs its absence, so those two never show together and F8
// has one meaning on the list page.
void TfrmConsPagar::atualizarBotoes()
{
    const bool lista = m_paginas->currentIndex() == 0;
    m_botoes.value(Qt::Key_F7)->setVisible(m_logica.podeAlterar() && lista);
    m_botoes.value(Qt::Key_F8)->setVisible(m_logica.podeAlterar() && !lista);
    m_botoes.value(Qt::Key_F10)->setVisible(m_logica.mostraFlags());
    m_estornarLista->setVisible(m_logica.podeAlterar() && lista && !m_logica.mostraFlags());
}

// Follows the current payable: what can still be settled enables F7, what has a payment to undo
// enables the list's reversal. Neither call changes whether a button is shown.
void TfrmConsPagar::botoesDaLinha()
{
    m_botoes.value(Qt::Key_F7)->setEnabled(m_logica.podeBaixar());
    m_estornarLista->setEnabled(m_logica.podeEstornar());
}

void TfrmConsPagar::baixar()
{
    // Read before settling. Asked afterwards, a payable settled just now could look like one that
    // was already paid, and the screen would jump to the payments page after an ordinary
    // settlement.
    const bool paga = m_logica.corrente() && !m_logica.podeBaixar();
    m_logica.baixar();
    // A paid payable: its payments are shown, the last one chosen for F8 | Estornar.
    if (paga && m_logica.podeAlterar()) {
        // Changing the page fires currentChanged, which runs atualizar, so the buttons already
        // match the payments page when the focus arrives.
        m_paginas->setCurrentIndex(1);
        m_baixas->setFocus();
    }
}

void TfrmConsPagar::estornarDaLista()
{
    // Without a current payable the page stays where it is, but estornar is still called, so that
    // the logic gives the answer.
    if (m_logica.corrente()) {
        m_paginas->setCurrentIndex(1); // the payments, the last one chosen
        m_baixas->setFocus();
    }
    // The selection is read after the page change, so the payment reversed is the one the user now
    // sees chosen.
    m_logica.estornar(baixaSelecionada());
}

// The order of the tests matters: the special cases of F7 and F8 on the list come before the
// general range, which would otherwise send them to clicar.
void TfrmConsPagar::keyPressEvent(QKeyEvent* e)
{
    const int k = e->key();
    if (k == Qt::Key_F6) {
        m_pesquisa->setFocus();
        return;
    }
    const bool lista = m_paginas->currentIndex() == 0;
    if (k == Qt::Key_F7 && lista && m_logica.podeAlterar()) {
        // F7 answers on a paid payable too (its button is off): why it is not settled again.
        executar([this] { baixar(); });
        atualizar();
        return;
    }
    if (k == Qt::Key_F8 && lista && !m_logica.mostraFlags()) {
        // F8 answers on every payable: the reversal, or why there is none to make.
        if (m_estornarLista->isVisible()) {
            executar([this] { estornarDaLista(); });
            atualizar();
        }
        // The key is consumed even when the button is hidden, so F8 without the right to change
        // does nothing and does not fall through to the batch.
        return;
    }
    // F8 on the list reaches this point only while the batch shows, and becomes Key_F10; F8 on the
    // payments page stays F8, and F3 stays F3. A real F10 is outside the range and goes to the
    // base class.
    if (k >= Qt::Key_F2 && k <= Qt::Key_F9) {
        // F8 is the reversal on the payments page and the batch settlement on the list.
        clicar(k == Qt::Key_F8 && lista ? int(Qt::Key_F10) : k);
        return;
    }
    TelaListaTitulos::keyPressEvent(e);
}

// --- transfer ------------------------------------------------------------------------------------

TfrmTransferencia::TfrmTransferencia(TDados& dados, Dialogos& dialogos, QWidget* pai)
    : QDialog(pai)
    , m_logica(dados, dialogos)
{
    setObjectName(QStringLiteral("TfrmTransferencia"));
    setWindowTitle(QStringLiteral("Transferência entre contas"));
    resize(560, 300);
    auto* l = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    l->addLayout(f);
    m_origem = comboCodigos(this, m_logica.origens(), 0, QStringLiteral("cbOrigem"));
    // Starts with no origin chosen, so the user has to pick one and no first account is taken by
    // accident.
    m_origem->setCurrentIndex(-1);
    f->addRow(QStringLiteral("Conta de Origem"), m_origem);
    m_destino = new QComboBox(this);
    m_destino->setObjectName(QStringLiteral("cbDestino"));
    f->addRow(QStringLiteral("Conta de Destino"), m_destino);
    m_data = campoData(this, m_logica.data, QStringLiteral("edtData"));
    f->addRow(QStringLiteral("Data de Emissão"), m_data);
    m_valor = campoValor(this, QStringLiteral("edtValor"));
    m_valor->setText(m_logica.valor);
    // The filter drops unwanted characters before the line edit sees them; see eventFilter.
    m_valor->installEventFilter(this);
    f->addRow(QStringLiteral("Valor"), m_valor);
    l->addStretch();
    auto* b = new QHBoxLayout;
    b->addStretch();
    m_transferir = botaoAcao(this, b, QStringLiteral("F2 | Transferir"));
    m_transferir->setObjectName(QStringLiteral("btnTransferir"));
    QPushButton* sair = botaoAcao(this, b, QStringLiteral("Esc | Sair"));
    for (QPushButton* x : {m_transferir, sair})
        x->setMinimumWidth(140);
    l->addLayout(b);
    connect(m_transferir, &QPushButton::clicked, this, [this] { transferir(); });
    connect(sair, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_origem, &QComboBox::currentIndexChanged, this, [this] { recarregarDestinos(); });
    // The selection was cleared before the signal was connected, so the destinations need this
    // first explicit fill.
    recarregarDestinos();
    m_origem->setFocus();
}

// Runs at each change of origin, since the destinations leave the origin out. The destination
// chosen before is selected again if still listed; if it has just become the origin, findData
// gives -1 and the choice is cleared.
void TfrmTransferencia::recarregarDestinos()
{
    m_logica.origem = codigoEscolhido(m_origem);
    const int antes = codigoEscolhido(m_destino);
    m_destino->clear();
    for (const OpcaoCodigo& o : m_logica.destinos())
        m_destino->addItem(o.texto, o.codigo);
    m_destino->setCurrentIndex(m_destino->findData(antes));
}

void TfrmTransferencia::transferir()
{
    // The button's enabled state doubles as the guard against a second run: F2 calls this
    // directly, so a key pressed while a transfer is under way has to stop here.
    if (!m_transferir->isEnabled())
        return;
    m_transferir->setEnabled(false);
    m_logica.origem = codigoEscolhido(m_origem);
    m_logica.destino = codigoEscolhido(m_destino);
    const QDate d = lerData(m_data);
    // The date typed, or today when the box holds no date.
    m_logica.data = d.isValid() ? d : QDate::currentDate();
    m_logica.valor = m_valor->text();
    const TransferenciaLogica::Fim fim = m_logica.transferir();
    m_transferir->setEnabled(true);
    // Fecha also comes back when the question was declined, so an accepted dialog does not prove a
    // transfer; logica().transferido() tells the two apart.
    if (fim == TransferenciaLogica::Fim::Fecha)
        accept();
}

void TfrmTransferencia::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F2:
        transferir();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter moves to the next field like Tab. Left to QDialog, it could press a default button
        // and start the transfer halfway through the form.
        focusNextChild();
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}

bool TfrmTransferencia::eventFilter(QObject* o, QEvent* e)
{
    if (o == m_valor && e->type() == QEvent::KeyPress) {
        const QString t = static_cast<QKeyEvent*>(e)->text();
        // Only single printable characters are judged: "." is swallowed, "5" and "," pass.
        // Backspace and the arrows carry no printable text and pass too. Pasted text does not
        // arrive as such a character, so the logic still has to parse the amount.
        if (t.size() == 1 && t[0].isPrint() && !TransferenciaLogica::aceitaCaractere(t[0]))
            return true;
    }
    return QDialog::eventFilter(o, e);
}

// --- registration --------------------------------------------------------------------------------

void registrarTelasPagar()
{
    // Each factory creates its screen as a child of pai, so Qt deletes it with that parent at the
    // latest.
    registrarTela(QStringLiteral("MNCP"), QStringLiteral("TfrmConsPagar"),
                  [](TDados& d, Dialogos& g, QWidget* pai) -> QWidget* { return new TfrmConsPagar(d, g, pai); });
    registrarTela(QStringLiteral("MnTransfConta"), QStringLiteral("TfrmTransferencia"),
                  [](TDados& d, Dialogos& g, QWidget* pai) -> QWidget* { return new TfrmTransferencia(d, g, pai); });
}

} // namespace quorel::financeiro
