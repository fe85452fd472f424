#include "base/memoria.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace quorel;

namespace {

// Whether the mapping holding this address is marked for 2 MB pages ("hg" in its flags).
bool marcadaParaPaginasGrandes(const void* endereco)
{
    QFile f(QStringLiteral("/proc/self/smaps"));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const auto alvo = reinterpret_cast<std::uintptr_t>(endereco);
    bool dentro = false;
    for (const QByteArray& linha : f.readAll().split('\n')) {
        const int traco = linha.indexOf('-');
        const int espaco = linha.indexOf(' ');
        if (traco > 0 && espaco > traco && !linha.startsWith("VmFlags")) {
            bool ok1 = false, ok2 = false;
            const auto ini = linha.left(traco).toULongLong(&ok1, 16);
            const auto fim = linha.mid(traco + 1, espaco - traco - 1).toULongLong(&ok2, 16);
            if (ok1 && ok2) {
                dentro = alvo >= ini && alvo < fim;
                continue;
            }
        }
        if (dentro && linha.startsWith("VmFlags:"))
            return linha.split(' ').contains("hg");
    }
    return false;
}

bool semPaginasGrandes()
{
    QFile modo(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
    return !modo.open(QIODevice::ReadOnly) || modo.readAll().contains("[never]");
}

// Runs `caso` in a child process, so the test process's own heap is left as it was; the child's
// answer is its exit code.
void noFilho(const std::function<bool()>& caso)
{
    const pid_t filho = fork();
    ASSERT_GE(filho, 0);
    if (filho == 0)
        _exit(caso() ? 0 : 1);
    int estado = 0;
    ASSERT_EQ(waitpid(filho, &estado, 0), filho);
    ASSERT_TRUE(WIFEXITED(estado));
    EXPECT_EQ(WEXITSTATUS(estado), 0);
}

} // namespace

// After the start-up call, the blocks a big piece of work allocates (a remittance's text) come
// from heap marked for 2 MB pages, not from fresh 4 KB pages.
TEST(Memoria, BlocosGrandesVemDoHeapMarcadoParaPaginasGrandes)
{
    if (semPaginasGrandes())
        GTEST_SKIP() << "o sistema não oferece páginas de 2 MB";
    noFilho([] {
        prepararMemoria();
        // A 16 MB block, the size of a large remittance's text, carved where the heap's top was:
        // its first MB lies in the 4 MB left to 4 KB pages for the start's small blocks (a 2 MB
        // page there was memory in use at the first window), and past its first 6 MB (those 4 MB
        // and the step to the next 2 MB boundary) it lies in the marked range.
        auto* grande = static_cast<char*>(std::malloc(16u << 20));
        const bool ok = grande && !marcadaParaPaginasGrandes(grande + (1u << 20))
            && marcadaParaPaginasGrandes(grande + (7u << 20)) && marcadaParaPaginasGrandes(grande + (15u << 20));
        std::free(grande);
        return ok;
    });
}

// Room reserved for a large job (the tree of a 10,000-item document) is marked as one
// range across the blocks it was taken in: a block marked on its own, rounded in to 2 MB, left the
// 2 MB between two neighbours to 4 KB pages, where the work then faulted page by page.
TEST(Memoria, ReservaMarcadaSemFalhasEntreOsBlocos)
{
    if (semPaginasGrandes())
        GTEST_SKIP() << "o sistema não oferece páginas de 2 MB";
    noFilho([] {
        // As the signer sets the allocator up: blocks below 32 MB come from the heap.
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        mallopt(M_TRIM_THRESHOLD, 1 << 30);
        reservarNoHeap(std::size_t(64) << 20);
        // Carved from the reserved room, across at least one place where two blocks met.
        auto* grande = static_cast<char*>(std::malloc(30u << 20));
        bool ok = grande != nullptr;
        for (std::size_t d = 2u << 20; ok && d < (28u << 20); d += 256u << 10)
            ok = marcadaParaPaginasGrandes(grande + d);
        std::free(grande);
        return ok;
    });
}
