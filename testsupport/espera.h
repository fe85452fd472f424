#pragma once
// Waiting for the event a test expects: a worker thread's hand-back, a timer, a process's output,
// a device's bytes. The test runs the event loop until the event has happened; the deadline only
// guards against a hang, and is long (two minutes, or QUOREL_ESPERA_MAXIMA_MS), since on a busy
// machine an event may take many times its usual time. Never a fixed time as synchronisation.
//
//     ASSERT_TRUE(teste::esperarAte([&] { return grade->model()->rowCount() == 2; }));
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QTimer>
#include <QtGlobal>

#include <functional>

namespace quorel::teste {

inline int limiteDeEsperaMs()
{
    const int v = qEnvironmentVariableIntValue("QUOREL_ESPERA_MAXIMA_MS");
    return v > 0 ? v : 120000;
}

// Runs the event loop of this thread until `pronto` holds; false only when the guard ran out.
inline bool esperarAte(const std::function<bool()>& pronto, int guardaMs = limiteDeEsperaMs())
{
    QDeadlineTimer guarda(guardaMs);
    while (!pronto()) {
        if (guarda.hasExpired())
            return pronto();
        // Hand-backs arrive through the event loop of the application's thread; another thread
        // (a test's helper thread) only polls.
        if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

// Runs `acao` on the window `achar` finds, as soon as it finds one. A modal window runs its own
// event loop, so the test cannot wait for it in line: this looks again on every turn of the event
// loop until the window is there; the guard only ends the looking on a hang.
//
//     quandoAparecer([] { return qobject_cast<QDialog*>(QApplication::activeModalWidget()); },
//                    [](QDialog* d) { d->accept(); });
template <class Achar, class Acao>
void quandoAparecer(Achar achar, Acao acao, QDeadlineTimer guarda = QDeadlineTimer(limiteDeEsperaMs()))
{
    QTimer::singleShot(10, QCoreApplication::instance(), [achar, acao, guarda] {
        if (auto* janela = achar()) {
            acao(janela);
            return;
        }
        if (!guarda.hasExpired())
            quandoAparecer(achar, acao, guarda);
    });
}

} // namespace quorel::teste
