/*
 * Exercises a worker thread that runs the jobs given to executar. Each call returns a result
 * object whose obter waits, then gives the job's value or rethrows its exception. preparar
 * announces coming work and keeps the thread awake for a limited time; jobs must run with or
 * without it.
 */
#include "base/trabalhador.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace quorel;
using namespace std::chrono_literals;

TEST(TrabalhadorQuente, DevolveOsValoresNaOrdemEOErroDeQuemFalhou)
{
    TrabalhadorQuente t;
    std::vector<int> ordem;
    t.preparar();
    auto a = t.executar([&] { ordem.push_back(1); return std::string("um"); });
    // The return type is spelled out because a body that only throws would be deduced as void.
    auto b = t.executar([&]() -> std::string { ordem.push_back(2); throw std::runtime_error("esquema recusou"); });
    auto c = t.executar([&] { ordem.push_back(3); return 3; });
    // Collecting the last result first shows that an earlier failure does not hold it back. Jobs
    // run in order, so ordem is complete from here on.
    EXPECT_EQ(c.obter(), 3);
    EXPECT_FALSE(c.valido());
    EXPECT_EQ(a.obter(), "um");
    try {
        b.obter();
        ADD_FAILURE() << "o erro do trabalho não chegou a quem esperava";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "esquema recusou");
    }
    EXPECT_EQ(ordem, (std::vector<int> {1, 2, 3}));
    // A job after a failed one still runs.
    EXPECT_EQ(t.executar([] { return 7; }).obter(), 7);
}

TEST(TrabalhadorQuente, AcordadoSemTrabalhoVoltaADormirEAtendeODepois)
{
    TrabalhadorQuente t;
    // Announced, none came: the thread sleeps again once the time is over...
    t.preparar(1ms);
    std::this_thread::sleep_for(30ms);
    // ...and a job handed over later wakes it; one waited for without announcing too.
    EXPECT_EQ(t.executar([] { return 1; }).obter(), 1);
    t.preparar(0ms);
    auto r = t.executar([] {
        std::this_thread::sleep_for(40ms);
        return 2;
    });
    // Longer than the awake wait of whoever waits: the waiter sleeps and is woken.
    EXPECT_EQ(r.obter(), 2);
}

TEST(TrabalhadorQuente, TrabalhosDeVariasThreadsRodamUmaVezCada)
{
    TrabalhadorQuente t;
    std::atomic<int> rodados {0};
    std::vector<std::thread> threads;
    std::atomic<int> somas {0};
    for (int k = 0; k < 4; ++k)
        threads.emplace_back([&, k] {
            for (int i = 0; i < 200; ++i) {
                if (i % 10 == 0)
                    t.preparar();
                // With i below 200, k * 1000 + i is unique to each job, so a result delivered to
                // the wrong caller would be noticed.
                auto r = t.executar([&rodados, k, i] {
                    rodados.fetch_add(1);
                    return k * 1000 + i;
                });
                somas.fetch_add(r.obter() == k * 1000 + i ? 1 : 0);
            }
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(rodados.load(), 800);
    EXPECT_EQ(somas.load(), 800);
}

TEST(TrabalhadorQuente, AoTerminarRodaOQueFoiEntregue)
{
    // Declared outside the block so that it outlives the worker, whose jobs write to it.
    std::atomic<bool> rodou {false};
    {
        TrabalhadorQuente t;
        // The results are dropped, so nothing here waits: the first job is probably still sleeping
        // when the block ends, and the destructor must let it finish.
        t.executar([&] {
            std::this_thread::sleep_for(20ms);
            rodou = true;
            return 0;
        });
        t.executar([&] { return rodou.load() ? 1 : 0; });
    }
    EXPECT_TRUE(rodou.load());
}
