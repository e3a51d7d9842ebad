// The process's heap (see process_heap.h).
#include "platform/process_heap.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace {

// The sanitizers bring allocators of their own, which neither the C
// library's tunables nor a warm-up of its heap reach.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

constexpr const char* kTunablesVariable = "GLIBC_TUNABLES";
constexpr const char* kHugeHeapTunable = "glibc.malloc.hugetlb=1";
// Below this a warm-up is not worth its thread.
constexpr std::size_t kWarmFrom = std::size_t{64} << 20;
// The blocks a warm-up takes the memory in: below the fixed mmap threshold
// of block_keep_freed_memory, so they come from the heap, not from mappings
// of their own.
constexpr std::size_t kWarmBlock = std::size_t{16} << 20;

// Set for the restarted process only; tells it to clean its environment.
constexpr const char* kRestartMarker = "KV_HUGE_HEAP_RESTARTED";

}  // namespace

void block_keep_freed_memory() {
    // Fixed values also stop glibc's sliding mmap threshold: blocks up to
    // 32 MiB come from the heap and are reused there; the top of the heap is
    // handed back only beyond 128 MiB free, and grows 16 MiB at a time.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
    mallopt(M_TOP_PAD, 16 << 20);
}

void block_warm_heap(std::size_t bytes) {
    if constexpr (kSanitized) return;
    const long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGESIZE);
    if (pages > 0 && page > 0)
        bytes =
            std::min(bytes, static_cast<std::size_t>(pages) / 4 * static_cast<std::size_t>(page));
    if (bytes < kWarmFrom) return;
    // Memory given back stays with the heap up to the trim threshold: raise
    // it to cover the warm memory (never lower it).
    static std::size_t trim_threshold = std::size_t{128} << 20;
    if (bytes + (std::size_t{128} << 20) > trim_threshold) {
        trim_threshold = bytes + (std::size_t{128} << 20);
        mallopt(M_TRIM_THRESHOLD,
                static_cast<int>(std::min<std::size_t>(trim_threshold, INT32_MAX)));
    }
    std::vector<std::pair<std::uintptr_t, std::size_t> > ranges;
    std::vector<void*> blocks;
    try {
        ranges.reserve(bytes / kWarmBlock + 1);
        blocks.reserve(bytes / kWarmBlock + 1);
    } catch (const std::bad_alloc&) {
        return;
    }
    for (std::size_t taken = 0; taken < bytes; taken += kWarmBlock) {
        void* block = std::malloc(kWarmBlock);
        if (block == nullptr) break;
        blocks.push_back(block);
        // Whole pages inside the block only: the heap's own headers stay
        // out of the range.
        const auto begin = (reinterpret_cast<std::uintptr_t>(block) + 4095) & ~std::uintptr_t{4095};
        const auto end =
            (reinterpret_cast<std::uintptr_t>(block) + kWarmBlock) & ~std::uintptr_t{4095};
        if (end > begin) ranges.emplace_back(begin, end - begin);
    }
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) std::free(*it);
    if (ranges.empty()) return;
    try {
        std::thread([ranges = std::move(ranges)] {
            // Maps the pages as a write would, without writing: pages the
            // heap has handed out and written meanwhile stay as they are,
            // and a range the heap gave back to the system fails harmlessly.
            // The highest blocks first: the heap hands out the lowest ones
            // at once, so this thread would only meet the reader there.
            for (auto it = ranges.rbegin(); it != ranges.rend(); ++it)
                madvise(reinterpret_cast<void*>(it->first), it->second, MADV_POPULATE_WRITE);
        }).detach();
    } catch (const std::system_error&) {
        // no thread: the memory is mapped on first use as before
    }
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
    if constexpr (kSanitized) return;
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
}
