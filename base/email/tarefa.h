#pragma once
// Sending without freezing a window. TarefaEmail runs enviarEmail on a worker thread and tells
// its owner's thread (through the event loop) each step and the end:
//
//     auto* t = new email::TarefaEmail(janela);
//     connect(t, &email::TarefaEmail::etapa, janela, [=](int e, const QString& texto) { ... });
//     connect(t, &email::TarefaEmail::terminou, janela, [=] {
//         try { t->verificarErro(); /* sent */ } catch (const Erro& e) { ... }
//     });
//     t->iniciar(conta, mensagem);      // a "Cancelar" calls t->abandonar()
//
// enviarAguardando is the same for code that wants the send to look like a plain call (the
// fiscal components' Send): it starts the task, keeps processing this thread's events until
// the task ends (the window repaints, its keys and buttons work), then returns or raises what
// the send raised. Without an event loop (no application object) it simply sends.
#include "base/email/smtp.h"

#include <QObject>

#include <atomic>
#include <exception>
#include <thread>

namespace quorel::email {

class TarefaEmail : public QObject {
    Q_OBJECT
public:
    explicit TarefaEmail(QObject* parent = nullptr);
    // Abandons a send still running and waits for its thread.
    ~TarefaEmail() override;

    // False (nothing started) while another send of this task runs.
    bool iniciar(const ContaSmtp& conta, const Mensagem& mensagem);
    bool emAndamento() const { return m_andamento; }
    // Asks the running send to stop; returns at once (terminou follows).
    void abandonar() { m_abandonar = true; }
    // What the last send raised; null when it succeeded.
    std::exception_ptr erro() const { return m_erro; }
    void verificarErro() const;
    // The flag the send watches (for callers that run enviarEmail themselves).
    const std::atomic<bool>& sinalAbandono() const { return m_abandonar; }

signals:
    // On the owner's thread: the step (EtapaEmail as an integer) and its text.
    void etapa(int etapa, const QString& texto);
    void terminou();

private:
    void juntar();

    std::thread m_thread;
    std::atomic<bool> m_abandonar {false};
    bool m_andamento = false;
    std::exception_ptr m_erro;
};

// Sends on a worker thread while this thread's events keep being processed; `progresso` is
// called on this thread. `abandonar` (may be null) set by a key or button ends the send.
void enviarAguardando(const ContaSmtp& conta, const Mensagem& mensagem, const ProgressoEmail& progresso = {},
                      const std::atomic<bool>* abandonar = nullptr);

} // namespace quorel::email
