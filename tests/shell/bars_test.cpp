// The bars' placement and paging rules, without windows.
#include <gtest/gtest.h>

#include <QString>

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

// Every character, the ellipsis too, ten pixels wide.
int ten_each(const QString& s) {
    return 10 * static_cast<int>(s.size());
}

const std::vector<QString> kViewBar = {"XY view", "XZ view", "YZ view", "-XZ",      "-YZ",
                                       "4views",  "Axo",     "Persp",   "Zoom",     "Solid+",
                                       "Edges+",  "Shaded+", "Shadow+", "Material-"};
const std::vector<QString> kPlotBar = {"Page", "All", "Zoom", "100 %", " 50 %", " 25 %", "Change"};

std::vector<QString> others_of(const std::vector<QString>& bar, const QString& label) {
    std::vector<QString> out;
    for (const QString& l : bar)
        if (l != label) out.push_back(l);
    return out;
}

// A label too wide for its button keeps its start, its state and what tells
// it from the bar's other labels, around an ellipsis.
TEST(HeaderBarLabels, ACutKeepsTheStateAndWhatTellsTheLabelApart) {
    struct Case {
        const char* label;
        int width;
        const char* shown;
    };
    const Case view[] = {
        {"Shaded+", 70, "Shaded+"},  // fits
        {"Shaded+", 50, "Sh\u2026d+"},
        {"Shadow+", 50, "Sh\u2026w+"},
        // "S…d+" could be "Solid+" as well: the end goes on.
        {"Shaded+", 40, "\u2026ed+"},
        {"Shadow+", 40, "S\u2026w+"},
        {"Solid+", 40, "So\u2026+"},
        {"Material-", 40, "M\u2026l-"},
        {"XY view", 40, "XY\u2026w"},
        {"XZ view", 40, "XZ\u2026w"},
        // "X…w" could be "XZ view": the start keeps both letters.
        {"XY view", 30, "XY\u2026"},
        {"Edges+", 20, "\u2026+"},  // the state at the least
        {"Edges+", 10, "+"},
        {"Edges+", 5, ""},
    };
    for (const Case& c : view)
        EXPECT_EQ(ui2_bar_label_cut(c.label, others_of(kViewBar, c.label), c.width, ten_each),
                  QString::fromUtf8(c.shown))
            << c.label << " in " << c.width;
    const Case plot[] = {
        {"100 %", 30, "1\u2026%"},
        {" 50 %", 40, "50 %"},  // the centring blank goes first
        {" 50 %", 30, "5\u2026%"},
        {" 25 %", 30, "2\u2026%"},
    };
    for (const Case& c : plot)
        EXPECT_EQ(ui2_bar_label_cut(c.label, others_of(kPlotBar, c.label), c.width, ten_each),
                  QString::fromUtf8(c.shown))
            << c.label << " in " << c.width;
}

// From four characters' room up, every label of the view bar fits, keeps
// its state and reads apart from every other one.
TEST(HeaderBarLabels, EveryViewBarLabelStaysApartAndKeepsItsState) {
    for (int width = 40; width <= 100; width += 5) {
        std::vector<QString> shown;
        for (const QString& label : kViewBar) {
            const QString s = ui2_bar_label_cut(label, others_of(kViewBar, label), width, ten_each);
            EXPECT_LE(ten_each(s), width) << label.toStdString();
            if (label.endsWith('+') || label.endsWith('-')) {
                EXPECT_TRUE(s.endsWith(label.back())) << s.toStdString();
            }
            for (const QString& before : shown)
                EXPECT_NE(s, before) << label.toStdString() << " in " << width;
            shown.push_back(s);
        }
    }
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
