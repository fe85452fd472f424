#pragma once
// With QUOREL_CAPTURA set (a folder) and a real display, the screen as the user sees it is saved
// there, so the windows can be looked at from a run under Xvfb. The window is given a moment of
// painting first; it asserts nothing and does nothing without the variable.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QString>
#include <QThread>
#include <QWidget>

namespace quorel::teste {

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

} // namespace quorel::teste
