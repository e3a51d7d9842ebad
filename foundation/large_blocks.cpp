// Growth of large heap blocks (see large_blocks.h).
#include "foundation/large_blocks.h"

#include <malloc.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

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

// The blocks block_mapped_zeroed mapped, so that block_mapped_free knows
// them from heap blocks and knows their length. A Document keeps about ten;
// when the table is full, blocks come from calloc.
struct MappedBlock {
    void* start;
    std::size_t length;
};
constexpr int kMappedBlocks = 256;
std::mutex mapped_lock;
MappedBlock mapped[kMappedBlocks];
int mapped_count = 0;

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

void* block_mapped_zeroed(std::size_t count, std::size_t size) {
    std::size_t bytes = 0;
    if (__builtin_mul_overflow(count, size, &bytes)) return nullptr;
    if (kSanitized || bytes < kBlockLargeFrom || bytes > SIZE_MAX / 2)
        return std::calloc(count, size);
    const std::size_t room = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    // One huge page more, so that a huge-page boundary lies within the first.
    const std::size_t span = room + kHugePage;
    void* mapping = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) return std::calloc(count, size);
    const auto base = reinterpret_cast<std::uintptr_t>(mapping);
    const std::uintptr_t start = (base + kHugePage - 1) / kHugePage * kHugePage;
    {
        const std::lock_guard<std::mutex> hold(mapped_lock);
        if (mapped_count == kMappedBlocks) {
            munmap(mapping, span);
            return std::calloc(count, size);
        }
        mapped[mapped_count++] = {reinterpret_cast<void*>(start), room};
    }
    if (start > base) munmap(mapping, start - base);
    if (base + span > start + room)
        munmap(reinterpret_cast<void*>(start + room), base + span - (start + room));
    madvise(reinterpret_cast<void*>(start), room, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(start);
}

void block_mapped_free(void* block) {
    if (block == nullptr) return;
    {
        const std::lock_guard<std::mutex> hold(mapped_lock);
        for (int i = 0; i < mapped_count; ++i) {
            if (mapped[i].start != block) continue;
            const std::size_t length = mapped[i].length;
            mapped[i] = mapped[--mapped_count];
            munmap(block, length);
            return;
        }
    }
    std::free(block);
}
