#pragma once
// Index statistics. The engine chooses its plans by the selectivity it keeps for each index, and
// it works that figure out only when the index is created or when asked. A shop's database is
// created empty, so without this upkeep every index would keep the figures of an empty table for
// good: the engine then takes a column that holds one company for every row as selective as a
// key, and passes over a whole table of documents in the middle of a sale.
//
// The first terminal started each day works the figures out again, on a connection of its own in
// the background (EstatisticasEmSegundoPlano); statements prepared before it ends keep their
// plans until the next start.
//
// The day's run is claimed by one update of QUOREL_MANUTENCAO.ESTATISTICAS; it runs SET STATISTICS
// for every active index of our tables and, when the program closes, stops after the index in hand.
#include "db/bancoini.h"

#include <atomic>
#include <thread>

namespace quorel {

class Conexao;

// Works the figures out again for every active index of the database's own tables, one index at
// a time; stops early when `parar` turns true. Returns how many indexes were done. Throws
// ErroBanco (a user without the right to do it, a dropped link).
int recalcularEstatisticas(Conexao& c, const std::atomic<bool>* parar = nullptr);

// Claims today's work for this terminal: true for the first to ask each day; the others, and this
// one again the same day, get false.
bool reservarEstatisticasDoDia(Conexao& c);

// The day's work on this connection: claims it, works every figure out and returns how many;
// -1 when it was not this terminal's to do. Stopped before its end, it leaves the work due.
int estatisticasDoDia(Conexao& c, const std::atomic<bool>* parar = nullptr);

class EstatisticasEmSegundoPlano {
public:
    // Starts the day's work, when it is still to be done, on a connection of its own.
    explicit EstatisticasEmSegundoPlano(ConfigBanco config);
    // Asks the work to stop after the index in hand and waits for it; work stopped before its end
    // is left due, for the next start.
    ~EstatisticasEmSegundoPlano();
    EstatisticasEmSegundoPlano(const EstatisticasEmSegundoPlano&) = delete;
    EstatisticasEmSegundoPlano& operator=(const EstatisticasEmSegundoPlano&) = delete;

    // Waits for the work to end; how many indexes were done (-1: not this terminal's turn or failed).
    int aguardar();

private:
    std::atomic<bool> m_parar {false};
    std::atomic<int> m_feitos {-1};
    std::thread m_trabalho;
};

} // namespace quorel
