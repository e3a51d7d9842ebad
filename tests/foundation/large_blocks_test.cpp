// Growing heap blocks across the size from which they go on huge-page
// boundaries: the old bytes arrive whole, the block is an ordinary malloc
// block afterwards.
#include "foundation/large_blocks.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <cstdlib>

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

}  // namespace KV_FILE_ID
