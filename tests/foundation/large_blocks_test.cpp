// Growing heap blocks across the size from which they go on huge-page
// boundaries: the old bytes arrive whole, the block is an ordinary malloc
// block afterwards.
#include "foundation/large_blocks.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

unsigned char pattern(std::size_t i) {
    return static_cast<unsigned char>(i * 131 + 7);
}

TEST(LargeBlocks, GrowthKeepsTheOldBytesAcrossEverySize) {
    const std::size_t large = kBlockLargeFrom;
    struct Case {
        const char* id;
        std::size_t from, to;
    } cases[] = {
        {"small to small", 100, 4000},
        {"small to large", 4000, large},
        {"just below to large", large - 1, large + 1},
        {"large to larger", large + 12345, 3 * large},
        {"large shrunk to small", 2 * large, 5000},
        {"large shrunk, still large", 3 * large, large},
        {"nothing to large", 0, large * 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        auto* block = static_cast<unsigned char*>(c.from > 0 ? std::malloc(c.from) : nullptr);
        for (std::size_t i = 0; i < c.from; ++i) block[i] = pattern(i);
        auto* grown = static_cast<unsigned char*>(block_realloc(block, c.to));
        ASSERT_NE(grown, nullptr);
        EXPECT_GE(malloc_usable_size(grown), c.to);
        std::size_t wrong = 0;
        for (std::size_t i = 0; i < std::min(c.from, c.to); ++i) wrong += grown[i] != pattern(i);
        EXPECT_EQ(wrong, 0u);
        // The whole block is writable and goes back through the heap.
        grown[c.to - 1] = 1;
        grown = static_cast<unsigned char*>(std::realloc(grown, c.to + 10));
        ASSERT_NE(grown, nullptr);
        std::free(grown);
    }
}

TEST(HugeHeap, RestartsOnlyWhereHugePagesComeOnRequestAndNobodySetTunables) {
    struct Case {
        const char* id;
        const char* thp;
        const char* tunables;
        const char* restarted;
        bool wanted;
    } cases[] = {
        {"on request", "always [madvise] never\n", nullptr, nullptr, true},
        {"always given", "[always] madvise never\n", nullptr, nullptr, false},
        {"never given", "always madvise [never]\n", nullptr, nullptr, false},
        {"setting unreadable", "", nullptr, nullptr, false},
        {"user's own tunables", "always [madvise] never\n", "glibc.malloc.arena_max=2", nullptr,
         false},
        {"empty tunables set by the user", "always [madvise] never\n", "", nullptr, false},
        {"already restarted", "always [madvise] never\n", nullptr, "1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(block_huge_heap_restart_wanted(c.thp, c.tunables, c.restarted), c.wanted);
    }
}

// The restarted process takes its marker and its own tunable out of the
// environment, so the programs it starts run as they would without it; a
// tunable of the user's stays.
TEST(HugeHeap, TheRestartedProcessCleansItsEnvironment) {
    const char* saved = std::getenv("GLIBC_TUNABLES");
    const std::string before = saved ? saved : "";
    struct Case {
        const char* id;
        const char* tunables;
        const char* left;  // null: removed
    } cases[] = {
        {"own tunable", "glibc.malloc.hugetlb=1", nullptr},
        {"user's tunable", "glibc.malloc.arena_max=2", "glibc.malloc.arena_max=2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        setenv("GLIBC_TUNABLES", c.tunables, 1);
        setenv("KV_HUGE_HEAP_RESTARTED", "1", 1);
        char name[] = "kavro-viewer";
        char* argv[] = {name, nullptr};
        block_heap_in_huge_pages(argv);  // returns: this is the restarted process
        EXPECT_EQ(std::getenv("KV_HUGE_HEAP_RESTARTED"), nullptr);
        const char* left = std::getenv("GLIBC_TUNABLES");
        if (c.left == nullptr) {
            EXPECT_EQ(left, nullptr);
        } else {
            ASSERT_NE(left, nullptr);
            EXPECT_STREQ(left, c.left);
        }
    }
    if (saved != nullptr)
        setenv("GLIBC_TUNABLES", before.c_str(), 1);
    else
        unsetenv("GLIBC_TUNABLES");
}

}  // namespace
