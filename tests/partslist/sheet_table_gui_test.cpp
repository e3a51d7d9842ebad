// The parts-list table on a plot sheet as the recording device sees it: a
// list of three columns (the second and third joined under one title) over
// three parts. Positions by alignment code and the outline that matches
// them, the rules with their pens, the vertical rules of joined columns,
// the head text's place, a maximum height that leaves out every item row,
// and the cases that draw nothing. Texts need fonts: a QApplication runs.
#include "partslist/sheet_table.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "model/attribute_columns.h"
#include "model/part_info_columns.h"
#include "partslist/list_defs.h"
#include "partslist/list_eval.h"
#include "plot/plot_sheets.h"
#include "plot/services_used.h"
#include "plot/viewport_fit.h"
#include "tests/model/solid_fixture.h"
#include "tests/plot/plot_fixture.h"
#include "tests/support/recording_device.h"

namespace KV_FILE_ID {
using namespace kvtest;

// Each pen has its own number, so the pen recorded with a rule shows which list setting drew it:
// frame, row lines or totals line.
constexpr int kFramePen = 1, kGridPen = 2, kTotalsPen = 3;
// The alignment code places the table relative to this point. With code 1 the top lies at kOy + h
// and the left edge at kOx.
constexpr double kOx = 4000, kOy = 3000;
// Every column gets this width, so the drawn table is 3 × 30 × 40 = 3600 wide, as width() returns.
constexpr double kColumnMm = 30;

// One drawn segment: the pen in effect, the point of the last move, and the end point of the line
// that followed it.
struct Rule {
    int pen;
    double x0, y0, x1, y1;
};

struct SheetTable : ::testing::Test {
    PlotFixture sheet;
    // Read from sheet while the fixture is built, which works because sheet is declared before d
    // and so is set up first.
    Document* d = sheet.d;
    // n is the list's index in the document and col is what sheet.add returned. Every draw and
    // measure call addresses the viewport as (1, col).
    int n = 0, col = 0;

    void SetUp() override {
        for (const char* name : {"Side", "Shelf", "Back"}) {
            // Each part gets the id 500 + p, so part ids never equal part indices.
            const int p = add_solid(d, box_spec(600, 18, 400));
            doc_part_set_id(d, p, 500 + p);
            doc_part_set_name(d, p, name);
        }
        n = pl_add_list(d);
        // Columns are added in this order with these types. Titles and flags below address them by
        // 1-based number.
        for (int type : {50, 3, 1}) {
            const int c = pl_add_column(d, n);
            pl_set_column_type(d, n, c, type, 1);
            pl_set_column_width(d, n, c, kColumnMm);
        }
        // Column 3 gets no title of its own: once joined to column 2, the title "Part" spans both
        // columns.
        pl_set_column_title(d, n, 1, "No.");
        pl_set_column_title(d, n, 2, "Part");
        pl_update_column_flags(d, n, 3, 0, 1);  // joined to its left neighbour
        // The measured heights, and so every expected y, depend on this font and size.
        pl_set_list_font_name(d, n, "Liberation Sans");
        pl_set_list_font_height(d, n, 2.5);
        pl_set_list_text_pen(d, n, 4);
        pl_set_list_frame_pen(d, n, kFramePen);
        pl_set_list_row_line_pen(d, n, kGridPen);
        pl_set_list_totals_line_pen(d, n, kTotalsPen);
        col = sheet.add(kPlotKindPartsList);
        PlotViewport& v = sheet.vp(1, col);
        // The viewport refers to the list by id, not by index. An unknown id is what
        // NothingIsDrawnWithoutAListOrColumns uses.
        v.asl_list_id = pl_list_id(*d, n);
        // The limit is far above any table height, so no row is left out.
        // ATooLowMaximumLeavesOutEveryItemRow lowers it.
        v.asl_max_height = 1e9;
        v.asl_align = 1;
        v.origin_x = kOx;
        v.origin_y = kOy;
    }

    // Returns the recorded device calls as strings and, if asked, the plot call's result.
    // first_rows goes to the device the table reads its start rows from.
    std::vector<std::string> draw(int* result = nullptr, const int* first_rows = nullptr) {
        RecordingDevice rec(d);
        rec.delegate = false;
        rec.base.first_rows = first_rows;
        const int r = pl_plot_list_table(rec.dev(), 1, col);
        if (result) *result = r;
        return rec.take();
    }

    // Every move followed by a line, with the pen set before it.
    static std::vector<Rule> rules(const std::vector<std::string>& calls) {
        // A "pen" call changes the pen for every later rule. Only a "move" sets the start point,
        // so two lines in a row would both start at the same move.
        std::vector<Rule> out;
        int pen = 0;
        double mx = 0, my = 0;
        for (const std::string& c : calls) {
            double x = 0, y = 0;
            if (std::sscanf(c.c_str(), "pen %d", &pen) == 1) continue;
            if (std::sscanf(c.c_str(), "move %lf %lf", &x, &y) == 2) {
                mx = x, my = y;
            } else if (std::sscanf(c.c_str(), "line %lf %lf", &x, &y) == 2) {
                out.push_back({pen, mx, my, x, y});
            }
        }
        return out;
    }
    // Exact equality is used, so only rules drawn perfectly level count. They are kept in drawing
    // order, top first in these tests.
    static std::vector<Rule> horizontal(const std::vector<Rule>& all) {
        std::vector<Rule> h;
        for (const Rule& r : all)
            if (r.y0 == r.y1) h.push_back(r);
        return h;
    }
    static std::vector<int> pens(const std::vector<Rule>& rs) {
        std::vector<int> p;
        for (const Rule& r : rs) p.push_back(r.pen);
        return p;
    }
    // Counts calls that start with prefix. "text " with its space does not match "text_spec"
    // calls.
    static int count(const std::vector<std::string>& calls, const char* prefix) {
        int k = 0;
        for (const std::string& c : calls) k += c.rfind(prefix, 0) == 0;
        return k;
    }
    double width() const { return 3 * kColumnMm * 40; }
};

TEST_F(SheetTable, AlignmentPlacesTheTableAndTheOutlineMatchesIt) {
    // h is measured after layout with the fixture's font, so every case below is expressed in h
    // and w rather than fixed numbers.
    const double h = plot_partslist_table_height_measured(d, 1, col);
    ASSERT_GT(h, 0);
    const double w = width();
    EXPECT_DOUBLE_EQ(plot_partslist_table_width(d, 1, col), w);
    struct Case {
        int code;
        double top, left;
    } cases[] = {
        {1, kOy + h, kOx},
        {12, kOy + h, kOx},
        {2, kOy + h / 2, kOx},
        {3, kOy, kOx},
        {4, kOy + h, kOx - w / 2},
        {5, kOy + h / 2, kOx - w / 2},
        {6, kOy, kOx - w / 2},
        {7, kOy + h, kOx - w},
        {8, kOy + h / 2, kOx - w},
        {9, kOy, kOx - w},
        {15, kOy + h, kOx - w / 2},
        {18, kOy + h, kOx - w},
        {10, kOy, kOx},
        {0, kOy, kOx},
    };
    // Each case gives top-left corner by code. For example, code 5 gives top 3000 + h/2 and left
    // 4000 − 1800, centring the table on the origin. Codes 12, 15 and 18 act like 1, 4 and 7, and
    // codes 10 and 0 act like 3.
    for (const Case& c : cases) {
        sheet.vp(1, col).asl_align = c.code;
        const std::vector<Rule> hs = horizontal(rules(draw()));
        // Seven rules: top, under the titles, under the second titles, two between the parts,
        // above the totals, and the bottom.
        ASSERT_EQ(hs.size(), 7u) << c.code;
        // No head text: the top rule lies at the top, the bottom rule h below.
        EXPECT_NEAR(hs.front().x0, c.left, 1e-3) << c.code;
        EXPECT_NEAR(hs.front().y0, c.top, 1e-3) << c.code;
        EXPECT_NEAR(hs.back().x1, c.left + w, 1e-3) << c.code;
        EXPECT_NEAR(hs.back().y0, c.top - h, 1e-3) << c.code;

        plot_viewport_set_outline_valid(d, 1, col, 0);
        double r[4][2];
        // r[0] is read as the lower-left corner and r[2] as the upper-right one. The outline must
        // match the rules drawn for the same code.
        plot_viewport_rect(d, 1, col, r);
        EXPECT_NEAR(r[0][0], c.left, 1e-3) << c.code;
        EXPECT_NEAR(r[0][1], c.top - h, 1e-3) << c.code;
        EXPECT_NEAR(r[2][0], c.left + w, 1e-3) << c.code;
        EXPECT_NEAR(r[2][1], c.top, 1e-3) << c.code;
    }
}

TEST_F(SheetTable, RulesTakeTheirPensAndZeroDrawsNone) {
    std::vector<std::string> calls = draw();
    // Top, under the titles, under the second titles; between the three
    // parts; above the totals; the bottom.
    EXPECT_EQ(pens(horizontal(rules(calls))),
              (std::vector<int>{kFramePen, kGridPen, kFramePen, kGridPen, kGridPen, kTotalsPen,
                                kFramePen}));
    // Item rows: three parts and the totals row, three cells each, after
    // two span titles and three second titles.
    EXPECT_EQ(count(calls, "text "), 2 + 3 + 4 * 3);

    // With the row line pen at 0, the rule under the titles and those between parts vanish. The
    // remaining rules are top, under the second titles, above the totals and bottom.
    pl_set_list_row_line_pen(d, n, 0);
    calls = draw();
    EXPECT_EQ(pens(horizontal(rules(calls))),
              (std::vector<int>{kFramePen, kFramePen, kTotalsPen, kFramePen}));
    for (const Rule& r : rules(calls)) EXPECT_NE(r.pen, 0);
}

TEST_F(SheetTable, AVerticalRuleBetweenJoinedColumnsStartsBelowTheirTitle) {
    const std::vector<Rule> all = rules(draw());
    const std::vector<Rule> hs = horizontal(all);
    ASSERT_EQ(hs.size(), 7u);
    // hs[1] is the rule under the first titles, where the joined column's own part begins.
    const double top = hs[0].y0, title_bottom = hs[1].y0, bottom = hs.back().y0;
    ASSERT_LT(title_bottom, top);
    // step is one column, 1200. Columns sit at left, left + 1200, and so on up to left + 3600.
    const double left = hs[0].x0, step = kColumnMm * 40;
    auto vertical_at = [&](double x) {
        for (const Rule& r : all)
            if (r.x0 == r.x1 && std::fabs(r.x0 - x) < 1e-6) return r;
        ADD_FAILURE() << "no rule at " << x;
        // A zero rule has pen 0, so the pen checks also fail when no rule is found.
        return Rule{};
    };
    const Rule between_1_2 = vertical_at(left + step);
    EXPECT_EQ(between_1_2.pen, kGridPen);
    EXPECT_NEAR(between_1_2.y0, top, 1e-6);
    EXPECT_NEAR(between_1_2.y1, bottom, 1e-6);
    const Rule joined = vertical_at(left + 2 * step);
    EXPECT_NEAR(joined.y0, title_bottom, 1e-6);
    EXPECT_EQ(vertical_at(left).pen, kFramePen);
    EXPECT_EQ(vertical_at(left + 3 * step).pen, kFramePen);
}

TEST_F(SheetTable, AHeadTextWithBothAlignmentBitsStartsOneAndAHalfWidthsIn) {
    pl_set_list_head_text(d, n, "Kitchen");
    pl_set_list_head_format(d, n, 3);
    const std::vector<std::string> calls = draw();
    double x = 0, y = 0;
    int found = 0;
    for (const std::string& c : calls)
        if (std::sscanf(c.c_str(), "text_spec %lf %lf", &x, &y) == 2) {
            ++found;
            break;
        }
    ASSERT_EQ(found, 1);
    // With format 3 the head text starts at 4000 + 1.5 × 3600 = 9400.
    EXPECT_NEAR(x, kOx + 1.5 * width(), 1e-3);
    // The top rule lies below the head text.
    const std::vector<Rule> hs = horizontal(rules(calls));
    ASSERT_FALSE(hs.empty());
    EXPECT_LT(hs[0].y0, y);
}

TEST_F(SheetTable, ATooLowMaximumLeavesOutEveryItemRow) {
    pl_set_list_foot_text(d, n, "Checked");
    // The list is evaluated before its layout is built, and its result must be 0.
    ASSERT_EQ(pl_evaluate_list(d, n), 0);
    PlTableLayout layout;
    ASSERT_EQ(pl_table_layout(d, &layout, 1, col, n), 0);
    // With no limit left, neither title row is cut. head is the height the two title rows add to
    // total_height.
    layout.remaining = DBL_MAX;
    pl_table_title_row(nullptr, d, n, &layout, 1, col);
    pl_table_subtitle_row(nullptr, d, n, &layout, 1, col);
    const double head = layout.total_height;
    pl_free_table_layout(&layout);
    ASSERT_GT(head, 0);

    // head + 1 leaves room for the titles but not for a single item row.
    sheet.vp(1, col).asl_max_height = head + 1;
    ASSERT_EQ(pl_table_layout(d, &layout, 1, col, n), 0);
    PLItemNode* start = nullptr;
    PLItemNode* end = nullptr;
    // Returns 1 for the foot. Start and end point to the same node, and the measured height stays
    // at head.
    EXPECT_EQ(pl_measure_table(d, &layout, &start, &end, 1, col, n, 1), 1);  // the foot
    EXPECT_NE(start, nullptr);
    EXPECT_EQ(end, start);
    EXPECT_NEAR(layout.total_height, head, 1e-9);
    pl_free_table_layout(&layout);

    const std::vector<std::string> calls = draw();
    EXPECT_EQ(count(calls, "text "), 2 + 3);  // titles only
    // No rules between parts and no totals rule: top, under the titles, under the second titles,
    // bottom.
    EXPECT_EQ(pens(horizontal(rules(calls))),
              (std::vector<int>{kFramePen, kGridPen, kFramePen, kFramePen}));
    // Drawing has no limit: the foot text still comes.
    EXPECT_EQ(count(calls, "text_spec "), 1);
    // The outline is as high as what was measured.
    double r[4][2];
    plot_viewport_set_outline_valid(d, 1, col, 0);
    plot_viewport_rect(d, 1, col, r);
    EXPECT_NEAR(r[2][1] - r[0][1], head, 1e-6);
}

TEST_F(SheetTable, StartRowsComeFromTheDeviceUnlessUnset) {
    // Only the second entry varies. 2147483647 gives all four item rows, as if no start were set;
    // 3 leaves two item rows, the third part and the totals.
    const int from_first[2] = {0, 2147483647};
    EXPECT_EQ(count(draw(nullptr, from_first), "text "), 2 + 3 + 4 * 3);
    const int from_third[2] = {0, 3};
    EXPECT_EQ(count(draw(nullptr, from_third), "text "), 2 + 3 + 2 * 3);
}

TEST_F(SheetTable, NothingIsDrawnWithoutAListOrColumns) {
    int result = 0;
    // An id that no list has: nothing drawn, result not positive, width 0 and height −1.
    sheet.vp(1, col).asl_list_id = 9999;
    EXPECT_TRUE(draw(&result).empty());
    EXPECT_LE(result, 0);
    EXPECT_EQ(plot_partslist_table_width(d, 1, col), 0);
    EXPECT_EQ(plot_partslist_table_height_measured(d, 1, col), -1);

    // A list with no columns draws nothing either, and its result is negative.
    const int empty = pl_add_list(d);
    sheet.vp(1, col).asl_list_id = pl_list_id(*d, empty);
    EXPECT_TRUE(draw(&result).empty());
    EXPECT_LT(result, 0);
}

TEST_F(SheetTable, LongCellTextsStayWithinTheirBuffer) {
    const std::string long_name(600, 'x');
    doc_part_set_name(d, 1, long_name.c_str());
    // Nine decimals on the third column make long numbers as well as a long name.
    pl_set_column_decimals(d, n, 3, 9);
    const std::vector<std::string> calls = draw();
    bool cut = false;
    for (const std::string& c : calls)
        if (c.rfind("text ", 0) == 0 && c.find("|xxx") != std::string::npos)
            cut = c.size() - c.find("|xxx") - 1 == 127;
    EXPECT_TRUE(cut);
}

}  // namespace KV_FILE_ID
