#pragma once
// What the stock window tests share: a picture of the screen when asked for, and a field typed
// into and left as a user would.
#include "app/tests/ambiente.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QThread>

namespace quorel::teste {

// With QUOREL_CAPTURA set (a folder) and a real display, the screen as the user sees it is saved
// there, so the windows can be looked at from a run under Xvfb.
inline void capturar(QWidget* w, const QString& nome)
{
    const QString pasta = qEnvironmentVariable("QUOREL_CAPTURA");
    if (pasta.isEmpty())
        return;
    w->window()->move(0, 0);
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
    QGuiApplication::primaryScreen()->grabWindow(0).save(pasta + u'/' + nome + QStringLiteral(".png"));
}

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
