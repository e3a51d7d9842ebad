// The size rules of off-screen buffers and canvases, without a driver.
#include "ogl2/offscreen.h"

#include <gtest/gtest.h>

namespace KV_FILE_ID {

TEST(OffscreenRules, TextureSizesRoundUpToPowersOfTwoOnlyWithoutNpot) {
    struct Case {
        int requested, npot, expected;
    } cases[] = {
        {300, 0, 512}, {700, 0, 1024}, {256, 0, 256}, {257, 0, 512}, {1, 0, 1},
        {0, 0, 1},     {-5, 0, 1},     {300, 1, 300}, {700, 1, 700},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ogl2_texture_size(c.requested, c.npot), c.expected)
            << c.requested << " npot " << c.npot;
}

TEST(OffscreenRules, MultisampleCountStartsAtFourAtMost) {
    EXPECT_EQ(ogl2_multisample_count(2), 2);
    EXPECT_EQ(ogl2_multisample_count(8), 4);
    EXPECT_EQ(ogl2_multisample_count(4), 4);
    EXPECT_EQ(ogl2_multisample_count(1), 1);  // below 2: no multisample framebuffer
}

}  // namespace KV_FILE_ID
