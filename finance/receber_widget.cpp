/*
 * Builds the entry form for one receivable and moves its values between the widgets and a
 * CadReceberLogica that it refers to but does not own. The constructor fills the widgets once from
 * the logic's fields, so novo() or alterar() has to run on the logic before the form is built. For
 * a save, escrever() copies the widgets back first, because gravarLogica() stores what the logic
 * holds and never looks at a widget. Checks, questions and database work stay in the logic.
 */
#include "finance/receber_widget.h"

#include "finance/campos_tela.h"

#include "finance/valores.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace quorel::financeiro {

TfrmCadReceber::TfrmCadReceber(CadReceberLogica& logica, QWidget* pai)
    : DialogoLancamento(logica.dialogos(), pai)
    , m_logica(logica)
{
    setObjectName(QStringLiteral("TfrmCadReceber"));
    setWindowTitle(QStringLiteral("Cadastro de Contas à Receber"));
    resize(640, 420);
    auto* l = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    l->addLayout(f);
    // A new receivable has no key until it is saved, so the field stays empty and shows the
    // placeholder instead of a 0.
    auto* codigo = new QLineEdit(logica.inserindo() ? QString() : QString::number(logica.codigo), this);
    codigo->setReadOnly(true);
    codigo->setPlaceholderText(QStringLiteral("(novo)"));
    codigo->setFocusPolicy(Qt::NoFocus);
    codigo->setMaximumWidth(110);
    f->addRow(QStringLiteral("Código"), codigo);
    m_emissao = tela::campoData(this, logica.data);
    f->addRow(QStringLiteral("Emissão"), m_emissao);
    m_tipo = new QComboBox(this);
    for (const LetraRotulo& t : tiposReceber())
        m_tipo->addItem(t.rotulo, t.letra);
    // findData gives -1 for a letter that is not in the list, which leaves the box with nothing
    // chosen rather than on a wrong kind.
    m_tipo->setCurrentIndex(m_tipo->findData(logica.tipo));
    f->addRow(QStringLiteral("Tipo"), m_tipo);
    m_doc = tela::maiusculas(new QLineEdit(logica.doc, this));
    m_doc->setObjectName(QStringLiteral("DOC"));
    // QLineEdit cuts text beyond this limit, including the text it was opened with.
    m_doc->setMaxLength(15);
    f->addRow(QStringLiteral("Documento"), m_doc);
    auto* empresa = new QLineEdit(logica.empresa(), this);
    empresa->setReadOnly(true);
    empresa->setFocusPolicy(Qt::NoFocus);
    f->addRow(QStringLiteral("Empresa"), empresa);
    m_cliente = new QComboBox(this);
    m_cliente->setObjectName(QStringLiteral("FKCLIENTE"));
    for (const OpcaoCodigo& c : logica.clientes())
        m_cliente->addItem(c.texto, c.codigo);
    // A new receivable's customer is 0; when no entry carries that key the box opens empty, and
    // escrever() turns the empty choice back into 0.
    m_cliente->setCurrentIndex(m_cliente->findData(logica.cliente));
    // The customer is locked together with the value below, under the same rule of the logic.
    m_cliente->setEnabled(!logica.valorSomenteLeitura());
    f->addRow(QStringLiteral("Cliente"), m_cliente);
    m_vencimento = tela::campoData(this, logica.vencimento);
    m_vencimento->setObjectName(QStringLiteral("DTVENCIMENTO"));
    f->addRow(QStringLiteral("Vencimento"), m_vencimento);
    m_historico = tela::maiusculas(new QLineEdit(logica.historico, this));
    m_historico->setMaxLength(50);
    f->addRow(QStringLiteral("Histórico"), m_historico);
    m_valor = new QLineEdit(formatoBR(logica.valor), this);
    m_valor->setObjectName(QStringLiteral("VALOR"));
    m_valor->setProperty(tela::kPropriedadeValor, true);
    m_valor->setAlignment(Qt::AlignRight);
    m_valor->setMaximumWidth(160);
    m_valor->setReadOnly(logica.valorSomenteLeitura());
    f->addRow(QStringLiteral("Valor"), m_valor);
    m_parcelas = new QSpinBox(this);
    m_parcelas->setObjectName(QStringLiteral("PARCELAS"));
    // The same range as the logic's "Nº Parcelas"; the spin box pulls a value outside it to the
    // nearest end.
    m_parcelas->setRange(1, 1000);
    m_parcelas->setValue(logica.parcelas);
    m_parcelas->setEnabled(!logica.parcelasSomenteLeitura());
    f->addRow(QStringLiteral("Nº Parcelas"), m_parcelas);
    l->addStretch();
    auto* b = new QHBoxLayout;
    b->addStretch();
    auto* gravarB = new QPushButton(QStringLiteral("F5 | Gravar"), this);
    auto* cancelarB = new QPushButton(QStringLiteral("Esc | Cancelar"), this);
    // Without a focus policy a click on a button leaves the focus in the field being edited, and
    // Tab passes over both buttons.
    for (QPushButton* x : {gravarB, cancelarB}) {
        x->setMinimumSize(120, 40);
        x->setFocusPolicy(Qt::NoFocus);
        b->addWidget(x);
    }
    l->addLayout(b);
    connect(gravarB, &QPushButton::clicked, this, [this] { gravar(); });
    connect(cancelarB, &QPushButton::clicked, this, [this] { reject(); });
    m_tipo->setFocus();
}

// Overwrites the logic's fields with what the widgets show, locked ones included, so a field
// missing here would keep its old value in the save.
void TfrmCadReceber::escrever()
{
    m_logica.data = tela::lerData(m_emissao);
    m_logica.tipo = m_tipo->currentData().toString();
    m_logica.doc = m_doc->text();
    // Index -1 means no customer is chosen and is handed over as key 0.
    m_logica.cliente = m_cliente->currentIndex() >= 0 ? m_cliente->currentData().toInt() : 0;
    m_logica.vencimento = tela::lerData(m_vencimento);
    m_logica.historico = m_historico->text();
    m_logica.valor = tela::lerValor(m_valor);
    m_logica.parcelas = m_parcelas->value();
}

bool TfrmCadReceber::gravarLogica()
{
    return m_logica.gravar();
}

bool TfrmCadReceber::sairLogica()
{
    return m_logica.sair();
}

QString TfrmCadReceber::campoRecusado() const
{
    return m_logica.campoFoco;
}

} // namespace quorel::financeiro
