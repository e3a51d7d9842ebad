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
    std::size_t bytes;  // as asked for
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

namespace {

// A block that has grown once is likely to grow again, and its growth
// copies nothing when it is mapped: from this size on a grown block is.
constexpr std::size_t kGrownMappedFrom = std::size_t{1} << 19;  // 512 KiB

// block_mapped_zeroed, mapping blocks from `mapped_from` bytes on.
void* map_zeroed(std::size_t count, std::size_t size, std::size_t mapped_from) {
    std::size_t bytes = 0;
    if (__builtin_mul_overflow(count, size, &bytes)) return nullptr;
    if (kSanitized || bytes < mapped_from || bytes > SIZE_MAX / 2) return std::calloc(count, size);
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
        mapped[mapped_count++] = {reinterpret_cast<void*>(start), room, bytes};
    }
    if (start > base) munmap(mapping, start - base);
    if (base + span > start + room)
        munmap(reinterpret_cast<void*>(start + room), base + span - (start + room));
    madvise(reinterpret_cast<void*>(start), room, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(start);
}

}  // namespace

void* block_mapped_zeroed(std::size_t count, std::size_t size) {
    return map_zeroed(count, size, kBlockLargeFrom);
}

namespace {

// The record of a block that block_mapped_zeroed mapped; zeros for others.
MappedBlock mapped_record(const void* block) {
    const std::lock_guard<std::mutex> hold(mapped_lock);
    for (int i = 0; i < mapped_count; ++i)
        if (mapped[i].start == block) return mapped[i];
    return MappedBlock{nullptr, 0, 0};
}

// Forgets a mapped block whose pages moved elsewhere.
void forget_mapped(const void* block) {
    const std::lock_guard<std::mutex> hold(mapped_lock);
    for (int i = 0; i < mapped_count; ++i) {
        if (mapped[i].start != block) continue;
        mapped[i] = mapped[--mapped_count];
        return;
    }
}

}  // namespace

namespace {

// Copies `bytes` into a zeroed block, leaving out the 64-byte pieces that
// are zero: the block's pages that only zeros would go to are not written,
// so the system need not hand them out (most cache entries stay empty).
void copy_into_zeroed(unsigned char* to, const unsigned char* from, std::size_t bytes) {
    constexpr std::size_t kPiece = 64;
    std::size_t at = 0;
    for (; at + kPiece <= bytes; at += kPiece) {
        std::uint64_t words[kPiece / 8];
        std::memcpy(words, from + at, kPiece);
        std::uint64_t any = 0;
        for (std::uint64_t w : words) any |= w;
        if (any != 0) std::memcpy(to + at, words, kPiece);
    }
    for (; at < bytes; ++at)
        if (from[at] != 0) to[at] = from[at];
}

}  // namespace

void* block_mapped_grow(void* block, std::size_t old_bytes, std::size_t count, std::size_t size) {
    std::size_t bytes = 0;
    if (__builtin_mul_overflow(count, size, &bytes)) return nullptr;
    const MappedBlock old = block ? mapped_record(block) : MappedBlock{nullptr, 0, 0};
    std::size_t keep = std::min(old_bytes, bytes);
    if (block && old.length == 0) keep = std::min(keep, malloc_usable_size(block));
    if (old.length > 0) keep = std::min(keep, old.bytes);
    void* grown = map_zeroed(count, size, block != nullptr ? kGrownMappedFrom : kBlockLargeFrom);
    if (grown == nullptr) return nullptr;
    // The old mapping's pages move to the new block's start as they are;
    // past the old block's own bytes they were never handed out, so they are
    // zero. Of its bytes past `keep`, those that are not zero are cleared.
    if (old.length > 0 && mapped_record(grown).length >= old.length &&
        mremap(block, old.length, old.length, MREMAP_MAYMOVE | MREMAP_FIXED, grown) == grown) {
        forget_mapped(block);
        unsigned char* tail = static_cast<unsigned char*>(grown);
        for (std::size_t at = keep; at < old.bytes; ++at)
            if (tail[at] != 0) tail[at] = 0;
        return grown;
    }
    copy_into_zeroed(static_cast<unsigned char*>(grown), static_cast<const unsigned char*>(block),
                     keep);
    block_mapped_free(block);
    return grown;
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
