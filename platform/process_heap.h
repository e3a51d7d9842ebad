// The C library's heap for the whole process: freed memory kept with the
// process, heap memory readied ahead of a large read, and the heap in huge
// pages where the system gives them on request only. Sanitized builds bring
// allocators of their own and leave these alone. Prefix block_ (the large
// blocks of foundation/large_blocks.h are their counterpart per block).
#pragma once

#include <cstddef>
#include <string_view>

// Lets freed heap memory stay with the process instead of going back to the
// system at nearly every free: editing a model frees and takes megabytes at
// a time (a section's regeneration copies the parts it cuts and deletes the
// copies again), and every page handed back costs a page fault when it is
// taken again. Called once at the program's start, before any model exists.
void block_keep_freed_memory();

// Readies about `bytes` of heap memory for a model that is about to be read,
// on a thread of its own: the memory is taken from the system and given
// back to the heap at once (it stays with the process), and the thread has
// the system map it in while the reader and the renderer go on. Their
// allocations then find memory that is already mapped: on a large model the
// first writes to fresh memory otherwise cost a quarter of the start. The
// contents are never touched (the system maps zero pages as it would on the
// first write). Small amounts are not worth a thread and are ignored; the
// amount is bounded by a quarter of the machine's memory.
void block_warm_heap(std::size_t bytes);

// A heap in huge pages for the whole process, not only for the blocks above:
// GL drivers keep vertex stores and images in their own malloc blocks, and
// on a large model their first writes fault page by page (hundreds of
// thousands of faults, a third of the start-up). The C library puts its
// heap in huge pages only when its tunable is set before the process
// starts, so where the system gives huge pages on request only, the
// program starts itself once more with the tunable set. The restarted
// process removes the tunable from its environment again, so the programs
// it starts do not inherit it. Called first in main; returns when no
// restart is wanted or it failed. Sanitized builds never restart.
void block_heap_in_huge_pages(char** argv);

// The decision of block_heap_in_huge_pages: true for a restart. thp_enabled
// is the system's setting of transparent huge pages as its file gives it
// ("always [madvise] never"), empty when it cannot be read; tunables and
// restarted are the environment's tunable variable and the restart marker,
// null when unset. No restart when the process is the restarted one, when
// the user set tunables of his own, or unless huge pages are given on
// request only (with "always" they are given anyway, with "never" not at
// all).
bool block_huge_heap_restart_wanted(std::string_view thp_enabled, const char* tunables,
                                    const char* restarted);
