#include "finance/dialogo_lancamento.h"

#include <QKeyEvent>

namespace quorel::financeiro {

void DialogoLancamento::gravar()
{
    escrever();
    if (gravarLogica()) {
        accept();
        return;
    }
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
