// The span bookkeeping of the shared vertex stores: aligned spans, reuse of
// given-back spans by size, merging of neighbours, and the untouched end
// taking back what reaches it, so that a store emptied span by span is whole
// again.
#include "ogl2/shared_buffers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

TEST(SpanAllocator, HandsOutAlignedSpansUntilFull) {
    SpanAllocator a(256, 32);
    EXPECT_EQ(a.allocate(1), 0);
    EXPECT_EQ(a.allocate(33), 32) << "rounded up to the alignment";
    EXPECT_EQ(a.allocate(32), 96);
    EXPECT_EQ(a.used(), 128);
    EXPECT_EQ(a.allocate(129), -1) << "more than is left";
    EXPECT_EQ(a.allocate(128), 128);
    EXPECT_EQ(a.allocate(1), -1);
    EXPECT_EQ(a.allocate(0), -1) << "an empty span is no span";
}

TEST(SpanAllocator, GivenBackSpansAreReusedByTheSmallestThatFits) {
    SpanAllocator a(1024, 16);
    std::vector<std::int64_t> at;
    for (int bytes : {64, 16, 32, 16, 48, 16}) at.push_back(a.allocate(bytes));
    // Holes of 64, 32 and 48 bytes between live spans.
    a.release(at[0], 64);
    a.release(at[2], 32);
    a.release(at[4], 48);
    EXPECT_EQ(a.free_span_count(), 3u);
    EXPECT_EQ(a.allocate(40), at[4]) << "the 48-byte hole fits 40 best";
    EXPECT_EQ(a.allocate(20), at[2]);
    EXPECT_EQ(a.allocate(16), at[0]) << "part of the 64-byte hole";
    EXPECT_EQ(a.allocate(48), at[0] + 16) << "the rest of it";
    EXPECT_EQ(a.free_span_count(), 0u);
}

TEST(SpanAllocator, NeighboursMergeAndTheEndTakesBackWhatReachesIt) {
    SpanAllocator a(1024, 16);
    const std::int64_t s0 = a.allocate(16), s1 = a.allocate(16), s2 = a.allocate(16),
                       s3 = a.allocate(16);
    a.release(s0, 16);
    a.release(s2, 16);
    EXPECT_EQ(a.free_span_count(), 2u);
    a.release(s1, 16);
    EXPECT_EQ(a.free_span_count(), 1u) << "s0, s1 and s2 are one span now";
    EXPECT_EQ(a.allocate(48), s0);
    a.release(s0, 48);
    a.release(s3, 16);
    EXPECT_EQ(a.free_span_count(), 0u) << "everything went back to the untouched end";
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(a.allocate(1024), 0) << "the whole store again";
}

// Many parts built, dropped in a shuffled order and rebuilt with other
// sizes: no two live spans overlap, and the store ends whole.
TEST(SpanAllocator, ShuffledDropsAndRebuildsNeverOverlap) {
    SpanAllocator a(1 << 22, 32);
    std::mt19937 rng(7);
    struct Span {
        std::int64_t at, bytes;
    };
    std::vector<Span> live;
    for (int i = 0; i < 2000; ++i) {
        const std::int64_t bytes = 32 * (1 + std::int64_t(rng() % 40));
        live.push_back({a.allocate(bytes), bytes});
        ASSERT_GE(live.back().at, 0);
    }
    for (int round = 0; round < 4; ++round) {
        std::shuffle(live.begin(), live.end(), rng);
        for (std::size_t i = 0; i < live.size() / 2; ++i) {
            a.release(live[i].at, live[i].bytes);
            const std::int64_t bytes = 32 * (1 + std::int64_t(rng() % 40));
            live[i] = {a.allocate(bytes), bytes};
            ASSERT_GE(live[i].at, 0);
        }
        std::vector<Span> sorted = live;
        std::sort(sorted.begin(), sorted.end(), [](Span x, Span y) { return x.at < y.at; });
        for (std::size_t i = 1; i < sorted.size(); ++i)
            ASSERT_LE(sorted[i - 1].at + sorted[i - 1].bytes, sorted[i].at) << "round " << round;
        const std::int64_t sum =
            std::accumulate(live.begin(), live.end(), std::int64_t(0),
                            [](std::int64_t s, const Span& x) { return s + x.bytes; });
        EXPECT_EQ(a.used(), sum);
    }
    for (const Span& s : live) a.release(s.at, s.bytes);
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(a.free_span_count(), 0u);
}
