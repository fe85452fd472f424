/*
 * Presents the cash supply and withdrawal dialog, one window whose title, colours, first field and
 * destination choice depend on the operation type. The fields are handed to the logic only when
 * saving, and the dialog closes with accept() once the logic reports success. Enter moves between
 * fields and F10 saves.
 */
#include "pos/cash/suprimento_widget.h"

#include "pos/printing/impressao.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorel::pos {

TFrmSuprimento_Sangria::TFrmSuprimento_Sangria(TDados& dados, Dialogos& dialogos, TDMImpressao& impressao,
                                               const QString& vTipo, const QString& vConta, QWidget* parent)
    : QDialog(parent)
    , m_logica(dados, dialogos, impressao, vTipo)
{
    m_logica.vConta = vConta;
    setObjectName(QStringLiteral("FrmSuprimento_Sangria"));
    setWindowTitle(m_logica.legenda());
    setMinimumWidth(520);
    const bool retirada = m_logica.retirada();
    // Labels as tall as their fields, so each caption sits level with its box.
    setStyleSheet(QStringLiteral("QLineEdit, QComboBox, QLabel { font-size: 16px; min-height: 32px; }"
                                 "QPushButton { font-size: 14px; font-weight: bold; min-height: 38px; min-width: 150px; }"));

    auto* raiz = new QVBoxLayout(this);
    auto* titulo = new QLabel(m_logica.legenda());
    titulo->setAlignment(Qt::AlignCenter);
    titulo->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: bold; color: white; padding: 8px; background: %1;")
                              .arg(retirada ? QStringLiteral("#b03a2e") : QStringLiteral("#1e8449")));
    raiz->addWidget(titulo);

    auto* form = new QFormLayout;
    m_historico = new QLineEdit(m_logica.historico);
    m_historico->setObjectName(QStringLiteral("edtHistorico"));
    // The same 50 characters at which the logic cuts the history when storing it, so nothing the
    // operator sees in the field is lost.
    m_historico->setMaxLength(50);
    // textEdited fires for user edits only, so the setText() inside does not call this again.
    // setText() sends the cursor to the end; restoring it lets the operator correct the middle of
    // the text.
    connect(m_historico, &QLineEdit::textEdited, this, [this](const QString& t) {
        const int c = m_historico->cursorPosition();
        m_historico->setText(t.toUpper());
        m_historico->setCursorPosition(c);
    });
    m_valor = new QLineEdit;
    m_valor->setObjectName(QStringLiteral("edtValor"));
    m_valor->setAlignment(Qt::AlignRight);
    m_valor->setStyleSheet(retirada ? QStringLiteral("color: #b03a2e; font-weight: bold;")
                                    : QStringLiteral("color: #1e8449; font-weight: bold;"));
    m_plano = new QComboBox;
    m_plano->setObjectName(QStringLiteral("cbPlano"));
    m_planos = m_logica.planos();
    // The blank first entry stands for no choice. Index 0 is therefore never an account, and each
    // real entry carries its code as item data.
    m_plano->addItem(QString());
    for (const auto& p : m_planos)
        m_plano->addItem(p.descricao, p.codigo);
    m_destino = new QComboBox;
    m_destino->setObjectName(QStringLiteral("cbTipo"));
    m_destino->addItems(SuprimentoSangriaLogica::destinos());
    form->addRow(QStringLiteral("Histórico"), m_historico);
    form->addRow(QStringLiteral("Valor"), m_valor);
    form->addRow(QStringLiteral("Tipo de Contas"), m_plano);
    auto* rotuloDestino = new QLabel(QStringLiteral("Destino do Lançamento"));
    form->addRow(rotuloDestino, m_destino);
    // The label is hidden along with the box, otherwise a supply would show a caption with no
    // field. The hidden box stays at its first entry, and the logic reads the destination only for
    // withdrawals.
    rotuloDestino->setVisible(retirada);
    m_destino->setVisible(retirada);
    raiz->addLayout(form);

    auto* botoes = new QHBoxLayout;
    m_gravar = new QPushButton(QStringLiteral("F10 | Gravar"));
    m_cancelar = new QPushButton(QStringLiteral("Esc | Cancelar"));
    for (QPushButton* b : {m_gravar, m_cancelar}) {
        // Keeps Enter from triggering a save or a cancel, since here it only moves the focus.
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    raiz->addLayout(botoes);
    connect(m_gravar, &QPushButton::clicked, this, [this] { btnGravarClick(); });
    connect(m_cancelar, &QPushButton::clicked, this, [this] { reject(); });
    // The fields are filtered so that Enter reaches this dialog before the widget handles it. The
    // list type is spelled out because the pointers have different classes.
    for (QWidget* w : std::initializer_list<QWidget*> {m_historico, m_valor, m_plano, m_destino})
        w->installEventFilter(this);
    // The amount first: the history of a supply is already filled.
    (retirada ? static_cast<QWidget*>(m_historico) : static_cast<QWidget*>(m_valor))->setFocus();
}

// Saves from the button or F10. The focus goes to the history first, so after a refusal the
// operator continues from there with the other fields unchanged.
void TFrmSuprimento_Sangria::btnGravarClick()
{
    m_historico->setFocus();
    m_logica.historico = m_historico->text();
    m_logica.valor = m_valor->text();
    // Only a position above 0 is an account; the blank entry and an empty selection both become
    // -1, which the logic refuses.
    m_logica.plano = m_plano->currentIndex() > 0 ? m_plano->currentData().toInt() : -1;
    m_logica.destino = m_destino->currentIndex() == 1 ? SuprimentoSangriaLogica::Destino::RetiradaDinheiro
                                                      : SuprimentoSangriaLogica::Destino::CaixaGeral;
    if (m_logica.btnGravarClick())
        accept();
}

bool TFrmSuprimento_Sangria::eventFilter(QObject* obj, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            focusNextChild();
            // Returning true consumes the key, so the focus advances once and the field does not
            // see the Enter.
            return true;
        }
    }
    return QDialog::eventFilter(obj, e);
}

void TFrmSuprimento_Sangria::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F10) {
        btnGravarClick();
        return;
    }
    // Covers an Enter that arrives from a widget without the filter, such as the buttons.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    // Other keys keep the standard behaviour, including Esc, which rejects the dialog just as the
    // cancel button does.
    QDialog::keyPressEvent(e);
}

} // namespace quorel::pos
