#include "base/memoria.h"

#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace quorel {

namespace {
constexpr std::size_t mega = std::size_t(1) << 20;
constexpr std::uintptr_t pagina = 2 * mega;
} // namespace

#ifndef MADV_COLLAPSE
#define MADV_COLLAPSE 25 // Linux 6.1; older kernels refuse it and the range stays as it is
#endif

void reservarNoHeap(std::size_t bytes, bool juntas)
{
    constexpr std::size_t bloco = 16 * mega;
    // The allocator's own header between two blocks lying end to end.
    constexpr std::uintptr_t folga = 64;
    std::vector<void*> blocos;
    blocos.reserve(bytes / bloco + 1);
    for (std::size_t n = 0; n < bytes; n += bloco) {
        void* b = std::malloc(bloco);
        if (!b)
            break;
        blocos.push_back(b);
    }
    // Marked run by run, not block by block: each block's own range, rounded in to 2 MB, left the
    // 2 MB between two neighbours to 4 KB pages, and a large document's tree, carved across them,
    // faulted thousands of times there.
    const auto marcar = [](std::uintptr_t de, std::uintptr_t ate) {
        const std::uintptr_t inicio = (de + pagina - 1) & ~(pagina - 1);
        const std::uintptr_t fim = ate & ~(pagina - 1);
        if (fim > inicio)
            madvise(reinterpret_cast<void*>(inicio), fim - inicio, MADV_HUGEPAGE);
    };
    // Where two blocks meet, the allocator wrote its header before the range was marked: that
    // 2 MB already holds a 4 KB page, and the kernel then fills the rest of it 4 KB at a time. It
    // is made one 2 MB page now (its contents kept), one step instead of 512 faults later.
    const auto juntar = [](std::uintptr_t de, std::uintptr_t ate, std::uintptr_t junta) {
        const std::uintptr_t pedaco = junta & ~(pagina - 1);
        if (pedaco >= ((de + pagina - 1) & ~(pagina - 1)) && pedaco + pagina <= (ate & ~(pagina - 1)))
            madvise(reinterpret_cast<void*>(pedaco), pagina, MADV_COLLAPSE);
    };
    for (std::size_t i = 0; i < blocos.size();) {
        const std::size_t primeiro = i;
        const auto de = reinterpret_cast<std::uintptr_t>(blocos[i]);
        std::uintptr_t ate = de + bloco;
        for (++i; i < blocos.size(); ++i) {
            const auto proximo = reinterpret_cast<std::uintptr_t>(blocos[i]);
            if (proximo < ate || proximo > ate + folga)
                break;
            ate = proximo + bloco;
        }
        marcar(de, ate);
        for (std::size_t j = primeiro + 1; juntas && j < i; ++j)
            juntar(de, ate, reinterpret_cast<std::uintptr_t>(blocos[j]) - folga);
    }
    for (auto it = blocos.rbegin(); it != blocos.rend(); ++it)
        std::free(*it);
}

void prepararMemoria()
{
    // Blocks up to 32 MB (the most the allocator allows) come from the heap rather than from
    // fresh mappings of their own, each faulted in page by page and unmapped when freed; the
    // heap goes back to the system only above 256 MB free at its top, and grows 16 MB at a time.
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(32 * mega));
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(256 * mega));
    // The heap is grown once by 96 MB of address space (no memory is used until it is touched),
    // that range marked for 2 MB pages, and freed again: it stays at the heap's top, below the
    // trim threshold, and the allocations that follow are carved from it. One block a little
    // larger than the heap's free top, with the pad set to the room wanted, makes the allocator
    // take it all in one step, writing nothing inside it: grown in several blocks, each meeting
    // point held a header written before the marking, and the kernel filled that 2 MB page by
    // page (made whole at once, as the signer does, it would be memory in use at the first window).
    constexpr std::size_t sala = 96 * mega;
    constexpr std::uintptr_t comeco = 4 * mega;
    bool crescido = false;
    if (const std::size_t topo = mallinfo2().keepcost; topo + mega < 32 * mega) {
        mallopt(M_TOP_PAD, static_cast<int>(sala));
        const auto antes = reinterpret_cast<std::uintptr_t>(sbrk(0));
        void* p = std::malloc(topo + 64);
        const auto depois = reinterpret_cast<std::uintptr_t>(sbrk(0));
        std::free(p);
        // The block's end, where the allocator wrote the new top's header, lies in the first page
        // past the old end: the marking starts at a 2 MB boundary after it, and leaves the first
        // 4 MB to 4 KB pages. The start's own small blocks (up to the first window, some 3 MB)
        // are carved there; in a 2 MB page a few hundred KB of them held all 2 MB in memory.
        const std::uintptr_t inicio = (antes + pagina + comeco) & ~(pagina - 1);
        const std::uintptr_t fim = depois & ~(pagina - 1);
        crescido = p && depois >= antes + sala && fim > inicio;
        if (crescido)
            madvise(reinterpret_cast<void*>(inicio), fim - inicio, MADV_HUGEPAGE);
    }
    if (!crescido) // the free top was too large, or a free block elsewhere served the request
        reservarNoHeap(sala, false);
    mallopt(M_TOP_PAD, static_cast<int>(16 * mega));
}

} // namespace quorel
