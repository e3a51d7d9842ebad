// The process's heap: the restart into a huge-page heap is wanted only
// where huge pages come on request and nobody set tunables, and the
// restarted process cleans its environment.
#include "platform/process_heap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace KV_FILE_ID {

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

}  // namespace KV_FILE_ID
