// Growing heap blocks across the size from which they go on huge-page
// boundaries: the old bytes arrive whole, the block is an ordinary malloc
// block afterwards.
#include "foundation/large_blocks.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace KV_FILE_ID {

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

// Zeroed blocks on both sides of the size from which they are placed apart.
struct ZeroedCase {
    const char* id;
    std::size_t count, size;
};
constexpr ZeroedCase kZeroedCases[] = {
    {"small", 100, 8},
    {"just below large", 1, kBlockLargeFrom - 1},
    {"large", kBlockLargeFrom / 24 + 1, 24},
    {"several huge pages", 3 * kBlockLargeFrom, 4},
};

TEST(LargeBlocks, ZeroedBlocksAreZeroEvenWhereTheHeapHeldOldBytes) {
    for (const ZeroedCase& c : kZeroedCases) {
        SCOPED_TRACE(c.id);
        const std::size_t bytes = c.count * c.size;
        // Memory the heap hands out again after it held other bytes.
        for (int round = 0; round < 2; ++round) {
            auto* block = static_cast<unsigned char*>(block_zeroed(c.count, c.size));
            ASSERT_NE(block, nullptr);
            EXPECT_GE(malloc_usable_size(block), bytes);
            std::size_t nonzero = 0;
            for (std::size_t i = 0; i < bytes; ++i) nonzero += block[i] != 0;
            EXPECT_EQ(nonzero, 0u);
            for (std::size_t i = 0; i < bytes; ++i) block[i] = pattern(i) | 1;
            std::free(block);
        }
    }
    EXPECT_EQ(block_zeroed(SIZE_MAX / 2, 4), nullptr);
}

// Blocks whose pages come when first written: zero, writable to the last
// byte, each freed by block_mapped_free in any order, which also frees
// ordinary heap blocks.
TEST(LargeBlocks, MappedBlocksAreZeroWritableAndFreedInAnyOrder) {
    for (int round = 0; round < 2; ++round) {
        unsigned char* blocks[std::size(kZeroedCases)] = {};
        for (std::size_t k = 0; k < std::size(kZeroedCases); ++k) {
            const ZeroedCase& c = kZeroedCases[k];
            SCOPED_TRACE(c.id);
            const std::size_t bytes = c.count * c.size;
            blocks[k] = static_cast<unsigned char*>(block_mapped_zeroed(c.count, c.size));
            ASSERT_NE(blocks[k], nullptr);
            std::size_t nonzero = 0;
            for (std::size_t i = 0; i < bytes; i += 61) nonzero += blocks[k][i] != 0;
            nonzero += blocks[k][bytes - 1] != 0;
            EXPECT_EQ(nonzero, 0u);
            for (std::size_t i = 0; i < bytes; ++i) blocks[k][i] = pattern(i) | 1;
        }
        // Freed from the middle out, with a heap block between them.
        block_mapped_free(blocks[2]);
        block_mapped_free(std::malloc(64));
        block_mapped_free(blocks[0]);
        block_mapped_free(blocks[3]);
        block_mapped_free(blocks[1]);
    }
    block_mapped_free(nullptr);
    EXPECT_EQ(block_mapped_zeroed(SIZE_MAX / 2, 4), nullptr);
}

// Growing a block of block_mapped_zeroed as realloc grows it, once and then
// again (a grown block may be mapped where a new one of its size is not):
// the kept bytes arrive whole, everything after them reads zero (also bytes
// the old block held past what the caller keeps), and the block frees as
// any other.
TEST(LargeBlocks, MappedGrowthKeepsTheOldBytesAndZeroesTheRest) {
    const std::size_t large = kBlockLargeFrom;
    struct Case {
        const char* id;
        std::size_t from, keep;  // bytes
        std::size_t steps[2];    // sizes grown to; 0 none
    } const cases[] = {
        {"nothing to large", 0, 0, {2 * large, 0}},
        {"small to small", 400, 400, {4000, 0}},
        {"small to a size mapped on growth, then larger", 4000, 4000, {large / 2, large}},
        {"small to large", 4000, 4000, {large + 8, 0}},
        {"large to larger, twice", large + 4096, large + 4096, {3 * large, 4 * large}},
        {"large to larger, part kept", 2 * large, large + 100, {4 * large, 0}},
        {"large shrunk to small", 2 * large, 2 * large, {5000, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        auto* block =
            static_cast<unsigned char*>(c.from ? block_mapped_zeroed(c.from, 1) : nullptr);
        for (std::size_t i = 0; i < c.from; ++i) block[i] = pattern(i) | 1;
        std::size_t keep = c.keep;
        for (const std::size_t to : c.steps) {
            if (to == 0) break;
            auto* grown = static_cast<unsigned char*>(block_mapped_grow(block, keep, to, 1));
            ASSERT_NE(grown, nullptr);
            const std::size_t kept = std::min(keep, to);
            std::size_t wrong = 0, nonzero = 0;
            for (std::size_t i = 0; i < kept; ++i) wrong += grown[i] != (pattern(i) | 1);
            for (std::size_t i = kept; i < to; ++i) nonzero += grown[i] != 0;
            EXPECT_EQ(wrong, 0u) << to;
            EXPECT_EQ(nonzero, 0u) << to;
            // Written to its last byte, all kept by the next step.
            for (std::size_t i = kept; i < to; ++i) grown[i] = pattern(i) | 1;
            block = grown;
            keep = to;
        }
        block_mapped_free(block);
    }
}

}  // namespace KV_FILE_ID
