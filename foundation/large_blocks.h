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
