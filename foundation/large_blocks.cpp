// Growth of large heap blocks (see large_blocks.h).
#include "foundation/large_blocks.h"

#include <malloc.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// The huge page of x86-64 and of most 64-bit systems; where the system
// has none, or has them switched off, the hint costs nothing but the
// rounding.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

}  // namespace

void* block_realloc(void* block, std::size_t bytes) {
    if (bytes < kBlockLargeFrom || bytes > SIZE_MAX - kHugePage) return std::realloc(block, bytes);
    const std::size_t room = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* grown = std::aligned_alloc(kHugePage, room);
    if (grown == nullptr) return std::realloc(block, bytes);
    // Only a hint: memory that the heap already holds stays as it is.
    madvise(grown, room, MADV_HUGEPAGE);
    if (block != nullptr) {
        std::memcpy(grown, block, std::min(malloc_usable_size(block), room));
        std::free(block);
    }
    return grown;
}

void block_keep_freed_memory() {
    // Fixed values also stop glibc's sliding mmap threshold: blocks up to
    // 32 MiB come from the heap and are reused there; the top of the heap is
    // handed back only beyond 128 MiB free, and grows 16 MiB at a time.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
    mallopt(M_TOP_PAD, 16 << 20);
}
