// The bars' placement and paging rules, without windows.
#include <gtest/gtest.h>

#include <vector>

#include "shell/dialog_bars.h"

namespace KV_FILE_ID {

std::vector<int> widths(int n, int cx) {
    std::vector<int> out;
    int expected_x = 0;
    for (const Ui2Span& s : ui2_bar_child_spans(n, cx)) {
        EXPECT_EQ(s.x, expected_x) << "children touch";
        out.push_back(s.right - s.x);
        expected_x = s.right;
    }
    if (n > 0) {
        EXPECT_EQ(expected_x, cx) << "the last child ends at the bar's edge";
    }
    return out;
}

TEST(HeaderBarLayout, ChildrenShareTheWidthRoundedToPixels) {
    EXPECT_EQ(widths(3, 100), (std::vector<int>{33, 34, 33}));
    EXPECT_EQ(widths(14, 700), std::vector<int>(14, 50));
    EXPECT_EQ(widths(4, 10), (std::vector<int>{3, 2, 3, 2}));
    EXPECT_EQ(widths(1, 57), (std::vector<int>{57}));
    // A bar without children places nothing.
    EXPECT_TRUE(ui2_bar_child_spans(0, 700).empty());
}

TEST(HeaderBarPaging, SevenSheetsAroundTheCurrentOne) {
    struct Case {
        int n, c, first;
    };
    const Case cases[] = {
        {10, 9, 4}, {10, 3, 1}, {10, 6, 3}, {10, 10, 4}, {10, 1, 1},   {10, 4, 1},
        {10, 5, 2}, {7, 7, 1},  {0, 0, 1},  {8, 8, 2},   {30, 15, 12},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ui2_plot_bar_first_sheet(c.n, c.c), c.first) << c.n << " sheets, " << c.c;
}

TEST(HeaderBarPaging, FifteenListsAroundTheCurrentOne) {
    struct Case {
        int n, c, first;
    };
    const Case cases[] = {
        {20, 12, 5}, {20, 18, 6}, {20, 8, 1}, {20, 9, 2}, {15, 15, 1}, {16, 16, 2}, {40, 20, 13},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ui2_list_bar_first_list(c.n, c.c), c.first) << c.n << " lists, " << c.c;
}

TEST(HeaderBarPaging, ZoomButtonsCarryTheirPercentage) {
    EXPECT_EQ(ui2_plot_zoom_percent(42124), 100.0);
    EXPECT_EQ(ui2_plot_zoom_percent(42125), 50.0);
    EXPECT_EQ(ui2_plot_zoom_percent(42126), 25.0);
    EXPECT_EQ(ui2_plot_zoom_percent(42133), 100.0);
    EXPECT_EQ(ui2_plot_zoom_percent(42134), 0.0);
    EXPECT_EQ(ui2_plot_zoom_percent(40724), 0.0);
}

TEST(FooterBar, ArrowCornersInARow) {
    const std::array<QPoint, 7> arrow = ui2_footer_arrow(0, 0, 24, 16);
    const std::array<QPoint, 7> expected = {QPoint(4, 15),  QPoint(12, 15), QPoint(12, 20),
                                            QPoint(20, 12), QPoint(12, 4),  QPoint(12, 9),
                                            QPoint(4, 9)};
    EXPECT_EQ(arrow, expected);
    // The same shape moves with its rectangle.
    const std::array<QPoint, 7> moved = ui2_footer_arrow(100, 24, 24, 16);
    for (size_t i = 0; i < 7; ++i) EXPECT_EQ(moved[i], expected[i] + QPoint(100, 24)) << i;
}

TEST(FooterBar, LeftHalfTextsAndFiveColumnsOnTheRight) {
    const std::vector<Ui2FooterCell> cells = ui2_footer_layout(1001, 24);
    const auto cell = [&](int id) {
        for (const Ui2FooterCell& c : cells)
            if (c.id == id) return c;
        ADD_FAILURE() << "no cell " << id;
        return Ui2FooterCell{};
    };
    // The left half is 501 pixels: a quarter of the width, then the edit.
    EXPECT_EQ(cell(41864).left, 0);
    EXPECT_EQ(cell(41864).right, 250);
    EXPECT_EQ(cell(41863).left, 250);
    EXPECT_EQ(cell(41863).right, 501);
    EXPECT_EQ(cell(41865).right, 501);
    EXPECT_EQ(cell(41865).top, 24);
    EXPECT_EQ(cell(41865).bottom, 48);
    // 500 pixels in five columns of 100.
    const int combos[5] = {1022, 1092, 1031, 2323, 4003};
    for (int k = 0; k < 5; ++k) {
        const Ui2FooterCell combo = cell(combos[k]);
        const Ui2FooterCell label = cell(41870 + k);
        EXPECT_EQ(combo.left, 501 + 100 * k) << k;
        EXPECT_EQ(combo.right, 601 + 100 * k) << k;
        EXPECT_EQ(combo.top, 0) << k;
        EXPECT_EQ(label.left, combo.left) << k;
        EXPECT_EQ(label.right, combo.right) << k;
        EXPECT_EQ(label.top, 24) << k;
    }
    // Columns that do not divide evenly are rounded to whole pixels.
    const std::vector<Ui2FooterCell> odd = ui2_footer_layout(23, 10);
    std::vector<int> lefts;
    for (const Ui2FooterCell& c : odd)
        if (c.id >= 41870) lefts.push_back(c.left);
    EXPECT_EQ(lefts, (std::vector<int>{12, 14, 16, 19, 21}));
}

}  // namespace KV_FILE_ID
