// The process's heap. Outside the sanitized builds the program and its
// benchmarks link mimalloc, which takes the place of the C library's malloc
// for the whole process, the GL driver's and Qt's blocks included; the
// sanitized builds keep the allocator the sanitizers bring. Prefix block_.
#pragma once

#include <cstddef>

// Sets up the process's heap: the first call in main of the viewer and of
// every benchmark program. mimalloc takes its memory from the system in
// huge pages where the system gives them: on a large model the first writes
// to fresh 4 kB pages otherwise fault page by page, hundreds of thousands
// of times. Nothing in the sanitized builds.
void block_heap_setup();

// Readies the heap for about `bytes` more of memory, all taken soon: the
// viewer's start calls it with a few times the size of the project it
// opens. Two threads bring the first `bytes` of a new arena into memory
// and give them to mimalloc in growing chunks, each as soon as it is in,
// so that the blocks the model and the GL driver take there are in memory
// before they are first written: each first write to a fresh page traps
// into the system, which clears the page, and on a large model these
// traps, made by the thread that draws, are a large share of the time to
// the first picture. The rest of the arena follows the last chunk and
// keeps what the heap gives back for the blocks that follow. Below 64 MB,
// after a first call, when the process may run on one processor only, and
// in the sanitized builds: nothing. On two processors one thread readies.
void block_heap_ready(std::size_t bytes);

// Gives the memory the heap keeps for later blocks back to the system, so
// that the blocks which follow start on fresh pages, as in a freshly started
// process. For benchmarks that measure work on memory new to the process;
// the viewer has no need of it.
void block_heap_release();
