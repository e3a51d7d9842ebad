// The eight symmetries of a periodic grid: the quarter turn and the row
// reflection on a 3 x 3 grid, the involutions, the sign of a negated zero,
// the further rows of a grid with more rows than columns, and both tables.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "model/grid_symmetries.h"

namespace KV_FILE_ID {

using Grid = std::vector<double>;

Grid apply(GridSymmetry f, int n, int m, const Grid& in) {
    Grid out(in.size(), 99.0);
    f(n, m, out.data(), in.data());
    return out;
}

// a..i as 1..9.
const Grid kThree = {1, 2, 3, 4, 5, 6, 7, 8, 9};

TEST(GridSymmetries, QuarterTurnOfAThreeByThreeGrid) {
    // (a b c / d e f / g h i) -> (a g d / b h e / c i f)
    EXPECT_EQ(apply(array_grid_rotate, 3, 3, kThree), (Grid{1, 7, 4, 2, 8, 5, 3, 9, 6}));
    EXPECT_EQ(apply(array_grid_rotate_negate, 3, 3, kThree),
              (Grid{-1, -7, -4, -2, -8, -5, -3, -9, -6}));
    EXPECT_EQ(apply(array_grid_transpose, 3, 3, kThree), (Grid{1, 4, 7, 2, 5, 8, 3, 6, 9}));
    EXPECT_EQ(apply(array_grid_copy, 3, 3, kThree), kThree);
}

TEST(GridSymmetries, RowReflectionKeepsRowZeroAndReversesTheRest) {
    const Grid in = {1, 2, 3, 4, 5, 6, 7, 8};  // four rows of two
    EXPECT_EQ(apply(array_grid_reflect_rows, 4, 2, in), (Grid{1, 2, 7, 8, 5, 6, 3, 4}));
    EXPECT_EQ(apply(array_grid_reflect_rows_negate, 4, 2, in),
              (Grid{-1, -2, -7, -8, -5, -6, -3, -4}));
}

TEST(GridSymmetries, NegationAndSquareTranspositionUndoThemselves) {
    const Grid in = {0.5, -2, 3, 4.25, 0, -6, 7, 8, -9};
    EXPECT_EQ(apply(array_grid_negate, 3, 3, apply(array_grid_negate, 3, 3, in)), in);
    EXPECT_EQ(apply(array_grid_transpose, 3, 3, apply(array_grid_transpose, 3, 3, in)), in);
    const Grid zero = apply(array_grid_negate, 1, 1, Grid{+0.0});
    EXPECT_TRUE(std::signbit(zero[0]));
}

// n = 4, m = 2: rows 0 and 1 are the 2 x 2 block, rows 2 and 3 come from the
// periodic mirror. Input values are their own positions 0..7.
TEST(GridSymmetries, FurtherRowsOfATallGrid) {
    const Grid in = {0, 1, 2, 3, 4, 5, 6, 7};
    struct Case {
        const char* name;
        GridSymmetry f;
        Grid expected;
    } cases[] = {
        // block (r, c) = in(-c mod 4, r): (0,0)=in(0,0)=0 (0,1)=in(3,0)=6
        // (1,0)=in(0,1)=1 (1,1)=in(3,1)=7; row r, column c: -in[c*2 + 4-r]:
        // r=2: -in[2], -in[4]; r=3: -in[1], -in[3]
        {"rotate", array_grid_rotate, {0, 6, 1, 7, -2, -4, -1, -3}},
        {"rotate_negate", array_grid_rotate_negate, {-0.0, -6, -1, -7, 2, 4, 1, 3}},
        // block (r, c) = in(c, r): 0 2 / 1 3; further: in[((-c) mod 4)*2 + 4-r]:
        // r=2: in[2], in[3*2+2 = 8 -> wraps to 0]; r=3: in[1], in[7]
        {"transpose", array_grid_transpose, {0, 2, 1, 3, -2, -0.0, -1, -7}},
        {"transpose_negate", array_grid_transpose_negate, {-0.0, -2, -1, -3, 2, 0, 1, 7}},
    };
    for (const Case& c : cases) {
        const Grid out = apply(c.f, 4, 2, in);
        EXPECT_EQ(out, c.expected) << c.name;
        for (std::size_t i = 0; i < out.size(); ++i)
            EXPECT_EQ(std::signbit(out[i]), std::signbit(c.expected[i])) << c.name << " " << i;
    }
}

TEST(GridSymmetries, ExchangesNeedAtLeastAsManyRowsAsColumns) {
    const Grid in = {1, 2, 3, 4, 5, 6};  // two rows of three
    EXPECT_EQ(apply(array_grid_transpose, 2, 3, in), Grid(6, 99.0));
    EXPECT_EQ(apply(array_grid_copy, 2, 3, in), in);
}

TEST(GridSymmetries, BothTablesHoldTheEightInOrder) {
    const GridSymmetry order[8] = {array_grid_copy,
                                   array_grid_rotate,
                                   array_grid_negate,
                                   array_grid_rotate_negate,
                                   array_grid_reflect_rows_negate,
                                   array_grid_transpose_negate,
                                   array_grid_reflect_rows,
                                   array_grid_transpose};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(array_grid_symmetries[i], order[i]) << i;
        EXPECT_EQ(array_grid_symmetries_2[i], order[i]) << i;
    }
}

}  // namespace KV_FILE_ID
