// Counts the heap allocations (malloc, calloc, realloc, operator new) that
// the calling thread makes while counting is on, for tests that hold a hot
// path to allocating nothing. Under AddressSanitizer, which owns the heap,
// the count comes from its allocation hooks; otherwise this file wraps the
// C library's allocation functions for the whole program, so exactly one
// source file of a test program includes it.
#pragma once

#include <cstddef>

namespace allocation_counter {

inline thread_local bool counting = false;
inline thread_local long counted = 0;

}  // namespace allocation_counter

#if defined(__SANITIZE_ADDRESS__)

// The sanitizer runtime's hook entry (GCC ships no header that declares it).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*,
                                                                             size_t),
                                                         void (*free_hook)(const volatile void*));

namespace allocation_counter {

inline void on_allocation(const volatile void*, size_t) {
    if (counting) ++counted;
}
inline void on_free(const volatile void*) {}

inline void install() {
    static const bool installed =
        __sanitizer_install_malloc_and_free_hooks(on_allocation, on_free) != 0;
    (void)installed;
}

}  // namespace allocation_counter

#else

// The C library's own entry points; operator new calls malloc, so it is
// counted as well.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void __libc_free(void* block);

void* malloc(size_t size) {
    if (allocation_counter::counting) ++allocation_counter::counted;
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
    if (allocation_counter::counting) ++allocation_counter::counted;
    return __libc_calloc(count, size);
}
void* realloc(void* block, size_t size) {
    if (allocation_counter::counting) ++allocation_counter::counted;
    return __libc_realloc(block, size);
}
void free(void* block) {
    __libc_free(block);
}
}

namespace allocation_counter {
inline void install() {}
}  // namespace allocation_counter

#endif

// Starts counting on the calling thread from zero.
inline void allocation_count_start() {
    allocation_counter::install();
    allocation_counter::counted = 0;
    allocation_counter::counting = true;
}

// Stops counting and answers the allocations made since the start.
inline long allocation_count_stop() {
    allocation_counter::counting = false;
    return allocation_counter::counted;
}
