// The process's heap (see process_heap.h).
#include "platform/process_heap.h"

#if KV_MIMALLOC
#include <mimalloc.h>
#include <sched.h>
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>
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

// mimalloc hands out an arena in blocks of its segment size, from the
// arena's start on; the start lies on such a boundary.
constexpr std::size_t kArenaAlign = std::size_t{64} << 20;
// The memory is readied in pieces of one huge page, and handed to the heap
// in chunks, each an arena of its own, as soon as all their pieces are in
// memory. The first chunk is one segment, so that the heap gets it soon;
// each next one as large as all before it together (64, 64, 128, 256 MB
// ...), so that large blocks (the per-part tables of a large model) find
// room in one.
constexpr std::size_t kPiece = std::size_t{2} << 20;
constexpr std::size_t kFirstChunk = kArenaAlign;
// Below this much a readying is not worth its threads.
constexpr std::size_t kReadyFrom = std::size_t{64} << 20;
// The arena is this many times the memory readied, at least kArenaFloor:
// the heap takes what follows from it too, and gets no fresh pages from
// the system for memory it gives back and takes again.
constexpr std::size_t kArenaTimes = 4;
constexpr std::size_t kArenaFloor = std::size_t{1} << 30;
constexpr int kReadyThreads = 2;

// The processors this process may run on (its affinity, as taskset or a
// container's limits set it); 1 when that cannot be told.
int usable_cpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return std::max(1, CPU_COUNT(&set));
}

// Memory of the process's own given to the heap as committed and zero: the
// heap neither commits nor clears it, and keeps what it frees there for its
// next blocks.
void give_to_heap(char* start, std::size_t bytes) {
    if (!mi_manage_os_memory(start, bytes, true, false, true, -1)) munmap(start, bytes);
}

// The pieces are brought into memory by writing to them, while the heap
// has not been given them yet, so no other thread uses them: a write fault
// takes only the lock of the mapping it falls in, where a populating
// madvise would hold the lock of the whole address space for each piece,
// and every mapping the other threads make meanwhile (the GL driver's,
// the compiled shaders', the windows') would wait for it.
struct Readying {
    char* start = nullptr;
    std::size_t readied = 0;              // bytes, the chunks
    std::size_t arena = 0;                // bytes, the chunks and the rest
    std::vector<std::size_t> chunk_ends;  // offsets, ascending
    std::atomic<std::size_t> next{0};
    std::unique_ptr<std::atomic<std::size_t>[]> done;  // bytes in memory, by chunk
    std::atomic<std::size_t> chunks_given{0};
};

void ready_pieces(const std::shared_ptr<Readying>& r) {
    const std::size_t chunks = r->chunk_ends.size();
    for (std::size_t i; (i = r->next.fetch_add(1)) < r->readied / kPiece;) {
        volatile char* piece = r->start + i * kPiece;
        for (std::size_t at = 0; at < kPiece; at += 4096) piece[at] = 0;
        std::size_t chunk = 0;
        while (r->chunk_ends[chunk] <= i * kPiece) ++chunk;
        const std::size_t begin = chunk == 0 ? 0 : r->chunk_ends[chunk - 1];
        const std::size_t bytes = r->chunk_ends[chunk] - begin;
        if (r->done[chunk].fetch_add(kPiece) + kPiece != bytes) continue;
        give_to_heap(r->start + begin, bytes);
        // The last chunk in memory brings the rest of the arena.
        if (r->chunks_given.fetch_add(1) + 1 == chunks && r->arena > r->readied)
            give_to_heap(r->start + r->readied, r->arena - r->readied);
    }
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
    bytes = bytes / kFirstChunk * kFirstChunk;
    if (bytes < kReadyFrom || done.exchange(true)) return;
    // The readying pays off only on processors the thread that draws does
    // not need: on one processor it is the same page clearing, taken ahead
    // of need and for pages the model may never use, in the way of the
    // start itself.
    const int threads = std::min(kReadyThreads, usable_cpus() - 1);
    if (threads < 1) return;
    const std::size_t arena =
        std::max(kArenaFloor, (kArenaTimes * bytes + kArenaAlign - 1) / kArenaAlign * kArenaAlign);
    const std::uintptr_t start = map_aligned(arena);
    if (start == 0) return;
    auto r = std::make_shared<Readying>();
    r->start = reinterpret_cast<char*>(start);
    r->readied = bytes;
    r->arena = arena;
    // The first segment goes to the heap at once, as it is: what is taken
    // before the next chunk is in goes there, not to fresh memory beside
    // the arena.
    r->next = kFirstChunk / kPiece;
    r->chunk_ends.push_back(kFirstChunk);
    for (std::size_t end = kFirstChunk, chunk = kFirstChunk; end < bytes; chunk *= 2) {
        end = std::min(bytes, end + chunk);
        r->chunk_ends.push_back(end);
    }
    r->done = std::make_unique<std::atomic<std::size_t>[]>(r->chunk_ends.size());
    r->done[0] = kFirstChunk;
    r->chunks_given = 1;
    give_to_heap(r->start, kFirstChunk);
    int started = 0;
    for (int t = 0; t < threads && r->chunk_ends.size() > 1; ++t) {
        try {
            std::thread(ready_pieces, r).detach();
            ++started;
        } catch (const std::system_error&) {
            break;
        }
    }
    // Without a chunk to ready, or without a thread, the heap takes the
    // rest as it is.
    if (started == 0) give_to_heap(r->start + kFirstChunk, arena - kFirstChunk);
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
