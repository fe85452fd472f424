#pragma once
// The program's heap, set up once at start, before any other thread runs.
#include <cstddef>

namespace quorel {

// A day's first big piece of work (a remittance of thousands of titles, a tax file, a month's
// report) builds tens of megabytes of text on memory the process has never touched. With 4 KB
// pages the kernel stops the program once per page, and on a virtual machine that is most of the
// work's time. The heap is grown once and marked for 2 MB pages where the system hands them out
// on request, and what is freed is kept for the next piece of work instead of being given back
// and faulted in again. Where the system offers no such pages nothing changes.
void prepararMemoria();

// Room for 'bytes' more at the heap's top, marked for 2 MB pages: taken in blocks the heap hands
// out (below the size the allocator maps apart), marked as one range wherever the blocks lie end
// to end, and given back, so that the work that follows is carved from it. No memory is used
// until it is touched, except with 'juntas': where two blocks met the allocator wrote a header
// before the marking, and each such 2 MB is then made one 2 MB page at once (for work about to
// fill the room, which would otherwise fault there 4 KB at a time). Memory the heap already holds
// free is taken first.
void reservarNoHeap(std::size_t bytes, bool juntas = true);

} // namespace quorel
