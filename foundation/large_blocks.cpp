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

// The sanitizers bring allocators of their own: their blocks are cleared
// as calloc clears them.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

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

void* block_zeroed(std::size_t count, std::size_t size) {
    std::size_t bytes = 0;
    if (__builtin_mul_overflow(count, size, &bytes)) return nullptr;
    if (kSanitized || bytes < kBlockLargeFrom || bytes > SIZE_MAX - kHugePage)
        return std::calloc(count, size);
    const std::size_t room = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* block = std::aligned_alloc(kHugePage, room);
    if (block == nullptr) return std::calloc(count, size);
    // The block starts on a page boundary and spans whole pages, all inside
    // the block: giving them back touches none of the heap's own records.
    // Where the system refuses, the block is cleared by hand.
    if (madvise(block, room, MADV_DONTNEED) != 0) std::memset(block, 0, room);
    madvise(block, room, MADV_HUGEPAGE);
    return block;
}
