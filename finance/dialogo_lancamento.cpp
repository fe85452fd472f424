/*
 * Runs the keyboard flow of an entry dialog and leaves field transfer, saving and the leave
 * question to the derived class. A save checks the money fields, copies the fields to the logic,
 * then writes, and the dialog closes only on success.
 */
#include "finance/dialogo_lancamento.h"

#include "app/forms/dialogos.h"
#include "base/valor_digitado.h"
#include "finance/campos_tela.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace quorel::financeiro {

DialogoLancamento::DialogoLancamento(Dialogos& dialogos, QWidget* pai)
    : QDialog(pai)
    , m_dialogos(dialogos)
{
}

void DialogoLancamento::gravar()
{
    for (QLineEdit* e : findChildren<QLineEdit*>()) {
        // Read-only fields are skipped since the user could not correct them; the first bad
        // editable one ends the save before escrever runs.
        if (!e->property(tela::kPropriedadeValor).toBool() || e->isReadOnly() || valorDigitado(e->text()))
            continue;
        m_dialogos.mensagem(mensagemValorForaDoIntervalo(e->objectName()), Dialogos::Tipo::Aviso);
        e->setFocus();
        return;
    }
    escrever();
    if (gravarLogica()) {
        accept();
        return;
    }
    // campoRecusado must equal a widget's objectName, otherwise the focus stays put.
    if (QWidget* w = findChild<QWidget*>(campoRecusado()))
        w->setFocus();
}

void DialogoLancamento::reject()
{
    // The logic's question may close the dialog again (Esc on the question): ask once.
    if (m_saindo)
        return;
    m_saindo = true;
    const bool sai = sairLogica();
    m_saindo = false;
    if (sai)
        QDialog::reject();
}

void DialogoLancamento::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F5) {
        gravar();
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(e);
}

} // namespace quorel::financeiro
