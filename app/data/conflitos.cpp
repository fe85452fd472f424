/*
 * Runs a write in a transaction and repeats it after a conflict, a duplicate key or a lost link,
 * until it succeeds or the time runs out.
 */
#include "app/data/conflitos.h"

#include <QRandomGenerator>
#include <QThread>

#include <algorithm>
#include <chrono>

namespace quorel {

void transacaoEntreTerminais(Conexao& c, const std::function<void()>& fn, ModoTransacao modo, int prazoMs)
{
    const auto prazo = std::chrono::steady_clock::now() + std::chrono::milliseconds(prazoMs);
    for (int tentativa = 1;; ++tentativa) {
        try {
            c.emTransacao(fn, 1, modo);
            return;
        } catch (const ErroBanco& e) {
            // The deadline is checked only after a failure, so fn runs at least once.
            if (!(e.conflito() || e.duplicado() || e.perdida()) || c.profundidade() > 0 || std::chrono::steady_clock::now() >= prazo)
                throw;
        }
        // The ceiling doubles from 8 ms to 128 ms, then stays at 200.
        const int teto = std::min(200, 4 << std::min(tentativa, 6));
        QThread::msleep(static_cast<unsigned long>(QRandomGenerator::global()->bounded(1, teto + 1)));
    }
}

} // namespace quorel
