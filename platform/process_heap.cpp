// The process's heap (see process_heap.h).
#include "platform/process_heap.h"

#if KV_MIMALLOC
#include <mimalloc.h>
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <system_error>
#include <thread>
#else
#include <malloc.h>
#endif

void block_heap_setup() {
#if KV_MIMALLOC
    mi_option_enable(mi_option_large_os_pages);
#endif
}

#if KV_MIMALLOC
namespace {

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23  // Linux 5.14
#endif

// mimalloc hands out an arena in blocks of its segment size, from the
// arena's start on; the start lies on such a boundary.
constexpr std::size_t kArenaAlign = std::size_t{64} << 20;
// The pieces the threads map, lowest first (one huge page: a piece holds
// the process's address space lock while it is mapped).
constexpr std::size_t kPiece = std::size_t{2} << 20;
// Below this much a readying is not worth its threads.
constexpr std::size_t kReadyFrom = std::size_t{64} << 20;
// The arena is this many times the memory readied, at least kArenaFloor:
// the heap takes what follows from it too, and gets no fresh pages from
// the system for memory it gives back and takes again.
constexpr std::size_t kArenaTimes = 4;
constexpr std::size_t kArenaFloor = std::size_t{1} << 30;
constexpr int kReadyThreads = 2;

struct Readying {
    char* start = nullptr;
    std::size_t pieces = 0;
    std::atomic<std::size_t> next{0};
};

void ready_pieces(const std::shared_ptr<Readying>& r) {
    for (std::size_t i; (i = r->next.fetch_add(1)) < r->pieces;)
        madvise(r->start + i * kPiece, kPiece, MADV_POPULATE_WRITE);
}

// An address range of `bytes` starting on a kArenaAlign boundary, in huge
// pages where the system gives them; 0 when none.
std::uintptr_t map_aligned(std::size_t bytes) {
    void* mapped = mmap(nullptr, bytes + kArenaAlign, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (mapped == MAP_FAILED) return 0;
    const auto at = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t start = (at + kArenaAlign - 1) & ~(kArenaAlign - 1);
    if (start > at) munmap(mapped, start - at);
    const std::uintptr_t end = at + bytes + kArenaAlign;
    if (end > start + bytes) munmap(reinterpret_cast<void*>(start + bytes), end - start - bytes);
    madvise(reinterpret_cast<void*>(start), bytes, MADV_HUGEPAGE);
    return start;
}

}  // namespace
#endif

void block_heap_ready(std::size_t bytes) {
#if KV_MIMALLOC
    static std::atomic<bool> done{false};
    bytes = bytes / kPiece * kPiece;
    if (bytes < kReadyFrom || done.exchange(true)) return;
    const std::size_t arena =
        std::max(kArenaFloor, (kArenaTimes * bytes + kArenaAlign - 1) / kArenaAlign * kArenaAlign);
    const std::uintptr_t start = map_aligned(arena);
    if (start == 0) return;
    // Committed and zero: the heap neither commits nor clears it, and keeps
    // what it frees there for its next blocks.
    if (!mi_manage_os_memory(reinterpret_cast<void*>(start), arena, true, false, true, -1)) {
        munmap(reinterpret_cast<void*>(start), arena);
        return;
    }
    auto r = std::make_shared<Readying>();
    r->start = reinterpret_cast<char*>(start);
    r->pieces = bytes / kPiece;
    for (int t = 0; t < kReadyThreads; ++t) {
        try {
            std::thread(ready_pieces, r).detach();
        } catch (const std::system_error&) {
            break;
        }
    }
#else
    (void)bytes;
#endif
}

void block_heap_release() {
#if KV_MIMALLOC
    // With force, also the segments the heap caches for reuse go back.
    mi_collect(true);
#else
    malloc_trim(0);
#endif
}
