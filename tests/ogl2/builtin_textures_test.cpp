// The built-in textures' data: the star sprite row by row, the shadow
// table's corners, edges, symmetry and samples, and its smaller levels.
#include "ogl2/builtin_textures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace KV_FILE_ID {

// Each entry gives a row range and up to two inclusive column spans where alpha is 255. Outside
// them alpha is 0. A span of -1, -1 matches no column, so rows 29–31 are fully clear. Rows 24–28
// have two spans, one per point of the star's base.
TEST(StarSprite, RowsMatchTheTable) {
    struct Row {
        int first_row, last_row;
        int spans[4];  // inclusive spans; -1 = none
    } rows[] = {
        {0, 2, {15, 16, -1, -1}},  {3, 4, {14, 17, -1, -1}},   {5, 7, {13, 18, -1, -1}},
        {8, 9, {12, 19, -1, -1}},  {10, 10, {2, 29, -1, -1}},  {11, 11, {1, 30, -1, -1}},
        {12, 12, {2, 29, -1, -1}}, {13, 13, {3, 28, -1, -1}},  {14, 14, {4, 27, -1, -1}},
        {15, 15, {6, 25, -1, -1}}, {16, 16, {7, 24, -1, -1}},  {17, 17, {8, 23, -1, -1}},
        {18, 19, {9, 22, -1, -1}}, {20, 23, {8, 23, -1, -1}},  {24, 24, {7, 13, 18, 24}},
        {25, 25, {7, 12, 19, 24}}, {26, 26, {7, 10, 21, 24}},  {27, 27, {6, 9, 22, 25}},
        {28, 28, {6, 7, 24, 25}},  {29, 31, {-1, -1, -1, -1}},
    };
    std::vector<std::uint8_t> px(kStarSpriteSize * kStarSpriteSize * 4);
    ogl2_star_sprite_pixels(px.data());
    for (const Row& r : rows)
        for (int row = r.first_row; row <= r.last_row; ++row)
            for (int col = 0; col < kStarSpriteSize; ++col) {
                const bool inside = (col >= r.spans[0] && col <= r.spans[1]) ||
                                    (col >= r.spans[2] && col <= r.spans[3]);
                // Pixels are row-major with four bytes each. For example, row 10, col 2 starts at
                // (10·32 + 2)·4 = 1288 when the size is 32.
                const std::uint8_t* p = &px[(row * kStarSpriteSize + col) * 4];
                EXPECT_EQ(p[3], inside ? 255 : 0) << "row " << row << " col " << col;
                EXPECT_EQ(p[0], 255);
                EXPECT_EQ(p[1], 255);
                EXPECT_EQ(p[2], 255);
            }
}

// SetUp rebuilds the alpha table for every test. T(x, y) reads column x of row y.
class Shadow : public ::testing::Test {
protected:
    void SetUp() override {
        t_.resize(kShadowSize * kShadowSize);
        ogl2_shadow_alpha(t_.data());
    }
    int T(int x, int y) const { return t_[y * kShadowSize + x]; }
    std::vector<std::uint8_t> t_;
};

// Only the corner (255, 0) is full. Row 255 and column 0 are all zero. The table mirrors across
// the anti-diagonal, so (10, 20) equals (235, 245).
TEST_F(Shadow, CornersEdgesAndSymmetry) {
    EXPECT_EQ(T(255, 0), 255);
    for (int i = 0; i < kShadowSize; ++i) {
        EXPECT_EQ(T(i, 255), 0) << i;
        EXPECT_EQ(T(0, i), 0) << i;
    }
    for (int y = 0; y < kShadowSize; ++y)
        for (int x = 0; x < kShadowSize; ++x)
            ASSERT_EQ(T(x, y), T(255 - y, 255 - x)) << x << "," << y;
}

// Row 0 rises from 0 to 255 and column 255 falls back toward 0. Every texel stays within 5 of row
// value × column value / 255. For example, (64, 64) lies near 50·205/255 ≈ 40.2.
TEST_F(Shadow, RowZeroColumn255AndTheProductRule) {
    struct Sample {
        int x, y, value;
    } samples[] = {
        {0, 0, 0},       {1, 0, 0},      {2, 0, 0},      {16, 0, 7},    {64, 0, 50},
        {128, 0, 128},   {192, 0, 206},  {240, 0, 249},  {255, 0, 255}, {255, 64, 205},
        {255, 128, 127}, {255, 192, 49}, {255, 224, 18},
    };
    for (const Sample& s : samples) EXPECT_EQ(T(s.x, s.y), s.value) << s.x << "," << s.y;
    for (int x = 0; x + 1 < kShadowSize; ++x) EXPECT_LE(T(x, 0), T(x + 1, 0)) << x;
    for (int y = 0; y < kShadowSize; ++y)
        for (int x = 0; x < kShadowSize; ++x)
            ASSERT_LE(std::abs(T(x, y) - T(x, 0) * T(255, y) / 255.0), 5.0) << x << "," << y;
}

// At each level, block is 2^level and the level is 256 >> level wide. Every output texel must be
// the mean of its block to within 0.5. At level 1, for example, 128 × 128 texels each average a
// 2×2 block.
TEST_F(Shadow, LevelsAreBlockAverages) {
    for (int level = 1; level < kShadowLevels; ++level) {
        const int size = kShadowSize >> level;
        const int block = 1 << level;
        std::vector<std::uint8_t> out(static_cast<size_t>(size) * size);
        // The full base table is passed for every level, so each level is checked against level 0
        // directly rather than against the level before it.
        ogl2_shadow_level(t_.data(), level, out.data());
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                double sum = 0;
                for (int by = 0; by < block; ++by)
                    for (int bx = 0; bx < block; ++bx) sum += T(x * block + bx, y * block + by);
                ASSERT_LE(std::abs(out[y * size + x] - sum / (block * block)), 0.5)
                    << "level " << level << " at " << x << "," << y;
            }
        }
        if (size == 1) {
            EXPECT_EQ(out[0], 64);
        }
    }
}

}  // namespace KV_FILE_ID
