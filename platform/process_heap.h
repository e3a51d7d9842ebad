// The process's heap. Outside the sanitized builds the program and its
// benchmarks link mimalloc, which takes the place of the C library's malloc
// for the whole process, the GL driver's and Qt's blocks included; the
// sanitized builds keep the allocator the sanitizers bring. Prefix block_.
#pragma once

// Sets up the process's heap: the first call in main of the viewer and of
// every benchmark program. mimalloc takes its memory from the system in
// huge pages where the system gives them: on a large model the first writes
// to fresh 4 kB pages otherwise fault page by page, hundreds of thousands
// of times. Nothing in the sanitized builds.
void block_heap_setup();
