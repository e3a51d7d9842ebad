// Growth of large heap blocks (see large_blocks.h).
#include "foundation/large_blocks.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>

namespace {

// The huge page of x86-64 and of most 64-bit systems; where the system
// has none, or has them switched off, the hint costs nothing but the
// rounding.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

constexpr const char* kTunablesVariable = "GLIBC_TUNABLES";
constexpr const char* kHugeHeapTunable = "glibc.malloc.hugetlb=1";
// Set for the restarted process only; tells it to clean its environment.
constexpr const char* kRestartMarker = "KV_HUGE_HEAP_RESTARTED";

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

bool block_huge_heap_restart_wanted(std::string_view thp_enabled, const char* tunables,
                                    const char* restarted) {
    if (restarted != nullptr || tunables != nullptr) return false;
    return thp_enabled.find("[madvise]") != std::string_view::npos;
}

void block_heap_in_huge_pages(char** argv) {
    if (const char* marker = std::getenv(kRestartMarker); marker != nullptr) {
        unsetenv(kRestartMarker);
        const char* tunables = std::getenv(kTunablesVariable);
        if (tunables != nullptr && std::strcmp(tunables, kHugeHeapTunable) == 0)
            unsetenv(kTunablesVariable);
        return;
    }
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // The sanitizers' allocators are not the C library's: nothing to gain.
    (void)argv;
#else
    char thp[128] = {};
    if (FILE* f = std::fopen("/sys/kernel/mm/transparent_hugepage/enabled", "r")) {
        const std::size_t n = std::fread(thp, 1, sizeof thp - 1, f);
        thp[n] = 0;
        std::fclose(f);
    }
    if (argv == nullptr || argv[0] == nullptr ||
        !block_huge_heap_restart_wanted(thp, std::getenv(kTunablesVariable), nullptr))
        return;
    if (setenv(kTunablesVariable, kHugeHeapTunable, 1) != 0) return;
    if (setenv(kRestartMarker, "1", 1) == 0) execv("/proc/self/exe", argv);
    // The restart failed: go on as the process we are.
    unsetenv(kRestartMarker);
    unsetenv(kTunablesVariable);
#endif
}
