#pragma once
// A thread kept for short jobs that run beside a user's action, such as a document's schema
// check while its rows are written.
//
// A thread started for each job, or woken from sleep when the job is handed over, may take from
// 0.1 ms to over 1 ms to start where idle processors sleep (virtual machines above all): as long
// as the job itself. So the thread is woken ahead (`preparar`, as the action starts), on another
// processor than the announcing thread's, and looks for its job awake for a few hundred
// microseconds at most before it sleeps again; whoever waits for a result also looks awake for a
// few hundred microseconds at most before sleeping. A counter machine often has two processors:
// waiting awake any longer would take from the action as much as it saves. Outside those moments
// the thread sleeps and costs nothing.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace quorel {

namespace trabalho {

// The end of one job: set once by the thread, read by whoever waits.
class Sinal {
public:
    void concluir(std::exception_ptr erro);
    // Waits awake for up to `acordado`, then sleeps until the job ends; rethrows its error.
    void esperar(std::chrono::microseconds acordado);

private:
    std::atomic<bool> m_pronto {false};
    std::exception_ptr m_erro;
    std::mutex m_mutex;
    std::condition_variable m_cv;
};

} // namespace trabalho

// What a job gives back; empty until handed a job.
template <class T>
class Resultado {
public:
    Resultado() = default;
    bool valido() const { return bool(m_estado); }
    // Waits for the job (awake for a short time, then asleep); rethrows what it threw.
    void esperar() const
    {
        if (m_estado)
            m_estado->sinal.esperar(kAcordado);
    }
    // Waits for the job, whatever it ended with: for a scope left by an error while the job may
    // still use what the scope's owner holds.
    void esperarSemErro() const noexcept
    {
        try {
            esperar();
        } catch (...) {
        }
    }
    // The job's value, once: the result is empty after it.
    T obter()
    {
        esperar();
        auto e = std::move(m_estado);
        return std::move(*e->valor);
    }

private:
    friend class TrabalhadorQuente;
    static constexpr std::chrono::microseconds kAcordado {200};
    struct Estado {
        trabalho::Sinal sinal;
        std::optional<T> valor;
    };
    std::shared_ptr<Estado> m_estado;
};

class TrabalhadorQuente {
public:
    TrabalhadorQuente();
    ~TrabalhadorQuente();
    TrabalhadorQuente(const TrabalhadorQuente&) = delete;
    TrabalhadorQuente& operator=(const TrabalhadorQuente&) = delete;

    // The process's own, started on first use.
    static TrabalhadorQuente& global();

    // A job is coming soon: the thread wakes now and looks for it awake for up to `prontidao`
    // (then sleeps again; a job handed over later wakes it and is run).
    void preparar(std::chrono::microseconds prontidao = std::chrono::microseconds(300));

    // Processor time the thread has used since it started, and the part of it its jobs used:
    // the rest is what waiting awake cost.
    std::chrono::microseconds tempoDeProcessador() const;
    std::chrono::microseconds tempoEmTrabalhos() const { return std::chrono::microseconds(m_emTrabalhos.load()); }

    // Runs `job` on the thread, after the jobs handed over before it.
    template <class F>
    auto executar(F&& job) -> Resultado<decltype(job())>
    {
        using T = decltype(job());
        Resultado<T> r;
        r.m_estado = std::make_shared<typename Resultado<T>::Estado>();
        entregar([e = r.m_estado, j = std::forward<F>(job)]() mutable {
            std::exception_ptr erro;
            try {
                e->valor.emplace(j());
            } catch (...) {
                erro = std::current_exception();
            }
            e->sinal.concluir(erro);
        });
        return r;
    }

private:
    void entregar(std::function<void()> job);
    void laco();

    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<std::function<void()>> m_fila;
    std::atomic<int> m_pendentes {0};
    std::atomic<std::chrono::steady_clock::rep> m_acordadoAte {0};
    bool m_parar = false;
    // The processor the thread was last kept off.
    std::atomic<int> m_fora {-1};
    std::atomic<std::int64_t> m_emTrabalhos {0};
    std::thread m_thread;
};

} // namespace quorel
