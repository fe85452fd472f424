/*
 * Runs the blocking enviarEmail on a worker thread and brings its steps, its end and its exception
 * back to the thread that asked for the send. The worker does not emit signals itself: it posts
 * functors to an object of that thread, whose event loop runs them in the order posted, so the end
 * is noticed only while that loop runs. TarefaEmail returns at once and signals; enviarAguardando
 * runs a local loop until the send is over.
 */
#include "base/email/tarefa.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

namespace quorel::email {

TarefaEmail::TarefaEmail(QObject* parent)
    : QObject(parent)
{
}

TarefaEmail::~TarefaEmail()
{
    // The flag is set before the join, so a send still waiting gives up instead of holding the
    // destructor until its time limit.
    m_abandonar = true;
    juntar();
    // Steps and the end still queued for this object are dropped with it.
}

void TarefaEmail::juntar()
{
    if (m_thread.joinable()) m_thread.join();
}

bool TarefaEmail::iniciar(const ContaSmtp& conta, const Mensagem& mensagem)
{
    if (m_andamento) return false;
    // A finished worker stays joinable until it is joined, and assigning a new thread to a
    // joinable std::thread would terminate the program.
    juntar();
    m_abandonar = false;
    m_erro = nullptr;
    m_andamento = true;
    m_thread = std::thread([this, conta, mensagem] {
        std::exception_ptr erro;
        try {
            enviarEmail(
                conta, mensagem,
                [this](EtapaEmail e) {
                QMetaObject::invokeMethod(
                    this, [this, e] { emit etapa(static_cast<int>(e), textoEtapa(e)); }, Qt::QueuedConnection);
                },
                &m_abandonar);
        } catch (...) {
            erro = std::current_exception();
        }
        QMetaObject::invokeMethod(
            this,
            [this, erro] {
            // Runs on this object's thread, so the two fields need no lock. m_andamento falls
            // before terminou, so a slot may call iniciar again.
            m_erro = erro;
            m_andamento = false;
            emit terminou();
            },
            Qt::QueuedConnection);
    });
    return true;
}

void TarefaEmail::verificarErro() const
{
    if (m_erro) std::rethrow_exception(m_erro);
}

void enviarAguardando(const ContaSmtp& conta, const Mensagem& mensagem, const ProgressoEmail& progresso,
                      const std::atomic<bool>* abandonar)
{
    QCoreApplication* app = QCoreApplication::instance();
    // Already away from the thread of the windows (or no event loop at all): just send.
    if (!app || QThread::currentThread() != app->thread()) {
        enviarEmail(conta, mensagem, progresso, abandonar);
        return;
    }
    QObject contexto;
    QEventLoop laco;
    std::exception_ptr erro;
    std::thread t([&] {
        try {
            enviarEmail(
                conta, mensagem,
                [&](EtapaEmail e) {
                QMetaObject::invokeMethod(
                    &contexto,
                    [&progresso, e] {
                    if (progresso) progresso(e);
                    },
                    Qt::QueuedConnection);
                },
                abandonar);
        } catch (...) {
            erro = std::current_exception();
        }
        // Posted after every step, so the steps are all delivered before the loop ends.
        QMetaObject::invokeMethod(
            &laco, [&laco] { laco.quit(); }, Qt::QueuedConnection);
    });
    laco.exec();
    t.join();
    if (erro) std::rethrow_exception(erro);
}

} // namespace quorel::email
