#pragma once
// With QUOREL_CAPTURA set (a folder) and a real display, the screen as the user sees it is saved
// there, so the windows can be looked at from a run under Xvfb. The window is drawn once the display
// has shown it, before the picture is taken; it asserts nothing and does nothing without the variable.
#include "testsupport/espera.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QString>
#include <QWindow>
#include <QWidget>

namespace quorel::teste {

inline void capturar(QWidget* w, const QString& nome)
{
    const QString pasta = qEnvironmentVariable("QUOREL_CAPTURA");
    if (pasta.isEmpty())
        return;
    QWidget* janela = w->window();
    janela->move(0, 0);
    if (janela->isVisible())
        esperarAte([janela] {
            const QWindow* h = janela->windowHandle();
            return h && h->isExposed();
        });
    QCoreApplication::processEvents();
    // Drawn now and handed to the display on the same connection the picture is taken through, so
    // the picture holds it.
    janela->repaint();
    QCoreApplication::processEvents();
    QGuiApplication::primaryScreen()->grabWindow(0).save(pasta + u'/' + nome + QStringLiteral(".png"));
}

} // namespace quorel::teste
