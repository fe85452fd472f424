#include "base/memoria.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <sys/mman.h>

namespace quorel {

void prepararMemoria()
{
    constexpr std::size_t mega = std::size_t(1) << 20;
    constexpr std::size_t bloco = 16 * mega;
    constexpr std::uintptr_t pagina = 2 * mega;
    // Blocks up to 32 MB (the most the allocator allows) come from the heap rather than from
    // fresh mappings of their own, each faulted in page by page and unmapped when freed; the
    // heap goes back to the system only above 256 MB free at its top, and grows 16 MB at a time.
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(32 * mega));
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(256 * mega));
    mallopt(M_TOP_PAD, static_cast<int>(16 * mega));
    // The heap is grown by 96 MB of address space (no memory is used until it is touched), that
    // range marked for 2 MB pages, and freed again: it stays at the heap's top, below the trim
    // threshold, and the allocations that follow are carved from it.
    std::array<void*, 6> blocos {};
    for (void*& b : blocos)
        b = std::malloc(bloco);
    bool contiguos = true;
    for (std::size_t i = 0; i < blocos.size(); ++i)
        contiguos = contiguos && blocos[i] && (i == 0 || blocos[i] > blocos[i - 1]);
    if (contiguos) {
        const auto inicio = (reinterpret_cast<std::uintptr_t>(blocos.front()) + pagina - 1) & ~(pagina - 1);
        const auto fim = (reinterpret_cast<std::uintptr_t>(blocos.back()) + bloco) & ~(pagina - 1);
        if (fim > inicio)
            madvise(reinterpret_cast<void*>(inicio), fim - inicio, MADV_HUGEPAGE);
    }
    for (auto it = blocos.rbegin(); it != blocos.rend(); ++it)
        std::free(*it);
}

} // namespace quorel
