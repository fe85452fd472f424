#include "base/trabalhador.h"

#include <pthread.h>
#include <sched.h>
#include <time.h>

namespace quorel {

namespace {

void pausar()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

std::int64_t microssegundos(clockid_t relogio)
{
    timespec t {};
    if (clock_gettime(relogio, &t) != 0)
        return 0;
    return std::int64_t(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

} // namespace

namespace trabalho {

void Sinal::concluir(std::exception_ptr erro)
{
    m_erro = std::move(erro);
    {
        std::lock_guard trava(m_mutex);
        m_pronto.store(true, std::memory_order_release);
    }
    m_cv.notify_all();
}

void Sinal::esperar(std::chrono::microseconds acordado)
{
    const auto limite = std::chrono::steady_clock::now() + acordado;
    for (unsigned volta = 1; !m_pronto.load(std::memory_order_acquire); ++volta) {
        if (volta % 64 == 0 && std::chrono::steady_clock::now() >= limite)
            break;
        pausar();
    }
    if (!m_pronto.load(std::memory_order_acquire)) {
        std::unique_lock trava(m_mutex);
        m_cv.wait(trava, [this] { return m_pronto.load(std::memory_order_acquire); });
    }
    if (m_erro)
        std::rethrow_exception(m_erro);
}

} // namespace trabalho

TrabalhadorQuente::TrabalhadorQuente()
    : m_thread([this] { laco(); })
{
}

TrabalhadorQuente::~TrabalhadorQuente()
{
    {
        std::lock_guard trava(m_mutex);
        m_parar = true;
    }
    m_cv.notify_all();
    m_thread.join();
}

TrabalhadorQuente& TrabalhadorQuente::global()
{
    static TrabalhadorQuente t;
    return t;
}

std::chrono::microseconds TrabalhadorQuente::tempoDeProcessador() const
{
    clockid_t relogio {};
    if (pthread_getcpuclockid(const_cast<std::thread&>(m_thread).native_handle(), &relogio) != 0)
        return {};
    return std::chrono::microseconds(microssegundos(relogio));
}

void TrabalhadorQuente::preparar(std::chrono::microseconds prontidao)
{
    // Kept off the processor of the thread that announces the job: woken there, the thread
    // would take that processor from the action it is meant to run beside, or wait behind it
    // for as long as the action runs, while other processors stand idle.
    // (The same processor as last time needs no new mask.)
    const int aqui = sched_getcpu();
    if (aqui >= 0 && aqui != m_fora.exchange(aqui)) {
        cpu_set_t permitidos;
        CPU_ZERO(&permitidos);
        if (sched_getaffinity(0, sizeof permitidos, &permitidos) == 0 && CPU_ISSET(aqui, &permitidos) && CPU_COUNT(&permitidos) > 1) {
            CPU_CLR(aqui, &permitidos);
            pthread_setaffinity_np(m_thread.native_handle(), sizeof permitidos, &permitidos);
        }
    }
    const auto ate = (std::chrono::steady_clock::now() + prontidao).time_since_epoch().count();
    {
        std::lock_guard trava(m_mutex);
        m_acordadoAte.store(ate, std::memory_order_release);
    }
    m_cv.notify_one();
}

void TrabalhadorQuente::entregar(std::function<void()> job)
{
    {
        std::lock_guard trava(m_mutex);
        m_fila.push_back(std::move(job));
        m_pendentes.fetch_add(1, std::memory_order_release);
    }
    m_cv.notify_one();
}

void TrabalhadorQuente::laco()
{
    const auto agora = [] { return std::chrono::steady_clock::now().time_since_epoch().count(); };
    std::unique_lock trava(m_mutex);
    for (;;) {
        m_cv.wait(trava, [&] { return m_parar || !m_fila.empty() || m_acordadoAte.load(std::memory_order_acquire) > agora(); });
        if (!m_fila.empty()) {
            std::function<void()> job = std::move(m_fila.front());
            m_fila.pop_front();
            m_pendentes.fetch_sub(1, std::memory_order_release);
            // The job that was announced has come: no waiting awake after it.
            m_acordadoAte.store(0, std::memory_order_release);
            trava.unlock();
            const std::int64_t inicio = microssegundos(CLOCK_THREAD_CPUTIME_ID);
            job();
            m_emTrabalhos.fetch_add(microssegundos(CLOCK_THREAD_CPUTIME_ID) - inicio, std::memory_order_relaxed);
            trava.lock();
            continue;
        }
        if (m_parar)
            return;
        // Woken ahead of a job: wait for it awake, for the time given.
        trava.unlock();
        // A pause between looks leaves the processor's shared parts to the thread beside it.
        for (unsigned volta = 1; m_pendentes.load(std::memory_order_acquire) == 0; ++volta) {
            if (volta % 64 == 0 && m_acordadoAte.load(std::memory_order_acquire) <= agora())
                break;
            pausar();
        }
        trava.lock();
    }
}

} // namespace quorel
