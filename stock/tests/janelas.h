#pragma once
// What the stock window tests share: a picture of the screen when asked for, and a field typed
// into and left as a user would.
#include "app/tests/ambiente.h"
#include "testsupport/captura.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QThread>

namespace quorel::teste {

// Types into a field and leaves it, as Tab would.
inline void preencher(QWidget* w, const QString& texto)
{
    auto* e = qobject_cast<QLineEdit*>(w);
    ASSERT_NE(e, nullptr);
    e->setFocus();
    e->selectAll();
    e->del();
    digitar(e, texto);
    emit e->editingFinished();
}

} // namespace quorel::teste
