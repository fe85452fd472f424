#pragma once
// Terminals on connections of their own to one database (threads here; on the server when the
// suite runs there), for the tests of writes that must never meet: each terminal runs its work
// once, and another connection runs `enquanto` over and over until they have all finished (a
// fold, a report). Returns the errors any of them met; `voltas` counts the runs of `enquanto`.
#include "db/conexao.h"

#include <QStringList>
#include <atomic>
#include <functional>
#include <latch>
#include <mutex>
#include <thread>
#include <vector>

namespace quorel::teste {

inline QStringList correrTerminais(const ConfigBanco& config, int terminais, const std::function<void(Conexao&, int)>& terminal,
                                   const std::function<void(Conexao&)>& enquanto, int* voltas = nullptr)
{
    std::latch prontos(terminais + 1);
    std::atomic<bool> trabalhando {true};
    std::atomic<int> n {0};
    QStringList erros;
    std::mutex trava;
    const auto emConexao = [&](const std::function<void(Conexao&)>& fn) {
        try {
            Conexao c;
            c.abrir(config);
            prontos.arrive_and_wait();
            fn(c);
        } catch (const std::exception& e) {
            std::lock_guard l(trava);
            erros << QString::fromUtf8(e.what());
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < terminais; ++t)
        threads.emplace_back([&, t] { emConexao([&](Conexao& c) { terminal(c, t); }); });
    std::thread outro([&] {
        emConexao([&](Conexao& c) {
            while (trabalhando) {
                enquanto(c);
                ++n;
            }
        });
    });
    for (auto& th : threads)
        th.join();
    trabalhando = false;
    outro.join();
    if (voltas)
        *voltas = n;
    return erros;
}

} // namespace quorel::teste
