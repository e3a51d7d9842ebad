// Growth of large heap blocks (the Document's geometry columns, which reach
// megabytes) into memory that the system can hand out in huge pages: every
// fresh 4 kB page otherwise costs one page fault when it is first written,
// and on a virtual machine a fault costs tens of microseconds, far more than
// the write itself. The blocks stay ordinary malloc blocks: std::free,
// std::realloc and malloc_usable_size work on them as on any other.
// Prefix block_.
#pragma once

#include <cstddef>

// Blocks from this size on are placed on huge-page boundaries and rounded
// up to whole huge pages (at most a third is added).
inline constexpr std::size_t kBlockLargeFrom = std::size_t{3} << 19;  // 1.5 MiB

// std::realloc's contract: a block of at least `bytes` holding the old
// block's bytes (as far as they fit), the old block freed; null with the
// old block unchanged when memory cannot be obtained. A block of
// kBlockLargeFrom bytes or more is made anew on huge-page boundaries and
// marked as worth huge pages, then the old bytes are copied over.
void* block_realloc(void* block, std::size_t bytes);

// std::calloc's contract for `count` elements of `size` bytes: a zeroed
// block, null when memory cannot be obtained. A block of kBlockLargeFrom
// bytes or more is placed like block_realloc's, and its zeros cost nothing
// until a page is first written: the heap may hand out memory that a
// previous table used, which calloc would clear page by page, while the
// pages of this block are given back to the system and come back zeroed
// when they are touched. For large tables of which much stays zero (the
// per-part caches, built on first use).
void* block_zeroed(std::size_t count, std::size_t size);

// A zeroed block of `count` elements of `size` bytes whose pages the system
// hands out only when they are first written: reading an untouched page
// costs no clearing. For arrays of which most may never be written (the
// per-part caches, built on first use). Blocks of kBlockLargeFrom bytes or
// more are mapped from the system on their own, marked as worth huge pages;
// smaller ones, and all of them in sanitized builds (whose heaps must see
// every block), come from calloc. Null when memory cannot be obtained.
// Free with block_mapped_free, never with std::free or std::realloc.
void* block_mapped_zeroed(std::size_t count, std::size_t size);

// Frees a block of block_mapped_zeroed, or any malloc block (std::free);
// nothing for null.
void block_mapped_free(void* block);

// A block of block_mapped_zeroed (or null) made `count` elements of `size`
// bytes, as realloc makes it: its first `old_bytes` bytes (the size the old
// block was made with, as far as both hold it) are the old block's, every
// byte after them is zero, and the old block is gone. A mapped block's pages
// move into the new block as they are, without being copied or read, so
// pages that were never written stay unwritten; from a heap block only the
// bytes that are not zero are copied, for the same reason. A block that
// grows is mapped from a smaller size on than block_mapped_zeroed maps (a
// third of its), so that its next growth moves its pages too. Null, with the old block
// unchanged, when memory cannot be had. Free with block_mapped_free.
void* block_mapped_grow(void* block, std::size_t old_bytes, std::size_t count, std::size_t size);
