// 2D texts as pickable objects: the snap to the nine box points and to the
// inside of a text's box, the snap to leader ends and its fall-back to a
// text, window selection of texts and leaders, and the extents texts and
// leaders add. Boxes are measured with real fonts, hence a GUI test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "drawing2d/text_picking.h"
#include "drawing2d/texts.h"
#include "foundation/grow_array.h"
#include "input/services_used.h"
#include "model/layers.h"
#include "tests/input/snap_fixture.h"

namespace KV_FILE_ID {
using namespace kvtest;

const LeaderSettings kLeader{3.0, 10.0, 1, 3};

struct Xy {
    double x, y;
};

class TextPicking : public ::testing::Test {
protected:
    SnapPane pane;
    Document* doc = pane.doc;

    void SetUp() override { pane.at(-900, -700); }
    ~TextPicking() override {
        array_free(&texts);
        array_free(&leaders);
    }

    // A text of 5 x 20 model units (or the size given) with its bottom left
    // corner at (x, y), turned by `angle`.
    int add(double x, double y, int plane = 1, double angle = 0, double width = 20,
            double height = 5, int layer = 1) {
        const int i = text2d_create(doc, "Abc", 1, plane, 0, 0, x, y, width, angle, layer, 1, 0,
                                    400, 0, height, 0, "Arial");
        EXPECT_GE(i, 1);
        return i;
    }
    Xy corner(int i, int k) {
        double c[4][2];
        EXPECT_EQ(text2d_box_corners(*doc, i, c), 1);
        return {c[k][0], c[k][1]};
    }
    Xy point(int i, int kind) {
        Xy p{NAN, NAN};
        text2d_point_by_kind(doc, i, kind, &p.x, &p.y);
        return p;
    }
    int leader(int text, double x, double y) {
        return text2d_point_add(doc, text2d_serial(*doc, text), 0, 0, x, y, 1, &kLeader);
    }
    void at(Xy p) { pane.at(p.x, p.y); }
    int snap(uint64_t mode) {
        pane.state.snap_mode = mode;
        text2d_snap(doc, &pane.pick, &pane.result, &pane.state);
        return pane.result.kind;
    }
    int snap_points(uint64_t mode) {
        pane.state.snap_mode = mode;
        text2d_snap_points(doc, &pane.pick, &pane.result, &pane.state);
        return pane.result.kind;
    }

    IntList texts{}, leaders{};
    std::vector<int> listed(const IntList& l) {
        std::vector<int> out(l.items ? l.items + 1 : nullptr,
                             l.items ? l.items + 1 + l.count : nullptr);
        std::sort(out.begin(), out.end());
        return out;
    }
};

constexpr uint64_t kPoints = kSnapTexts | kSnapTextBoxPoints;

TEST_F(TextPicking, TheBoxHasItsMeasuredCornersAndNinePoints) {
    const int i = add(100, 50, 1, 0, 40, 10);
    const Xy c0 = corner(i, 0), c2 = corner(i, 2);
    // The stored width is kept whatever the font gives; the height is the font's.
    EXPECT_NEAR(c2.x - c0.x, 40, 1e-6);
    EXPECT_GT(c2.y - c0.y, 5);
    EXPECT_NEAR(c0.x, 100, 1e-6);
    const struct {
        int kind;
        double fx, fy;  // fraction of width and height from the bottom left corner
    } cases[] = {{1, 0, 0},  {2, 0, .5}, {3, 0, 1},  {4, .5, 0}, {5, .5, .5},
                 {6, .5, 1}, {7, 1, 0},  {8, 1, .5}, {9, 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const Xy p = point(i, c.kind);
        EXPECT_NEAR(p.x, c0.x + c.fx * (c2.x - c0.x), 1e-9);
        EXPECT_NEAR(p.y, c0.y + c.fy * (c2.y - c0.y), 1e-9);
    }
    const Xy untouched = point(i, 10);
    EXPECT_TRUE(std::isnan(untouched.x));
}

TEST_F(TextPicking, ACornerComesBeforeAnEquallyNearCentre) {
    const int i = add(0, 0);
    const Xy c = point(i, 1), m = point(i, 5);
    at({(c.x + m.x) / 2, (c.y + m.y) / 2});
    ASSERT_EQ(snap(kPoints), kSnapKindText);
    EXPECT_EQ(pane.result.text, i);
    EXPECT_EQ(pane.result.text_element, 1);
    EXPECT_EQ(pane.result.caption, kSnapCaptionText);
    EXPECT_EQ(pane.result.flags & kSnapTexts, kSnapTexts);
    EXPECT_NEAR(pane.result.text_x, c.x, 1e-9);
    EXPECT_NEAR(pane.result.text_y, c.y, 1e-9);
    // The pick moves onto the corner, in the view and on the plane.
    EXPECT_NEAR(pane.pick.cursor_x, c.x, 1e-9);
    EXPECT_NEAR(pane.pick.snapped_y, c.y, 1e-9);
    EXPECT_NEAR(pane.pick.snapped_plane_s, c.x, 1e-6);
    EXPECT_NEAR(pane.pick.snapped_plane_t, c.y, 1e-6);
}

TEST_F(TextPicking, InsideABoxAwayFromItsPointsTheCursorStays) {
    const int i = add(0, 0, 1, 30, 400, 50);
    // Three quarters along the middle line, 100 units from the nearest point.
    const Xy from = point(i, 2), to = point(i, 8);
    const Xy inside{from.x + 0.75 * (to.x - from.x), from.y + 0.75 * (to.y - from.y)};
    at(inside);
    ASSERT_EQ(snap(kPoints), kSnapKindText);
    EXPECT_EQ(pane.result.text_element, kTextInsideBox);
    EXPECT_NEAR(pane.result.text_x, inside.x, 1e-9);
    EXPECT_NEAR(pane.result.text_y, inside.y, 1e-9);
    // Without the box-point bit a point of the box is only the inside.
    at(point(i, 5));
    ASSERT_EQ(snap(kSnapTexts), kSnapKindText);
    EXPECT_EQ(pane.result.text_element, kTextInsideBox);
    // Below the turned box, though inside its upright bounds, nothing.
    const Xy c0 = corner(i, 0);
    at({c0.x + 200, c0.y + 20});
    EXPECT_EQ(snap(kPoints), 0);
}

TEST_F(TextPicking, HiddenOtherPlaneAndExcludedTextsAreNeverSnapped) {
    const struct {
        const char* what;
        int plane, layer;
        bool excluded;
    } cases[] = {{"shown", 1, 1, false},
                 {"hidden layer", 1, 7, false},
                 {"front plane", 2, 1, false},
                 {"excluded", 1, 1, true}};
    doc_layer_set_visible(doc, 7, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int i = add(1000, 1000, c.plane, 0, 20, 5, c.layer);
        array_free(&pane.state.excluded_texts);
        if (c.excluded) array_int_append(i, &pane.state.excluded_texts);
        at(point(i, 5));
        EXPECT_EQ(snap(kPoints), c.plane == 1 && c.layer == 1 && !c.excluded ? kSnapKindText : 0);
        text2d_delete(doc, i, 0);
    }
    // Nor while the user coordinate system is on.
    array_free(&pane.state.excluded_texts);
    const int i = add(0, 0);
    at(point(i, 1));
    input_ucs_enabled(doc, 1);
    EXPECT_EQ(snap(kPoints), 0);
    input_ucs_enabled(doc, 0);
    EXPECT_EQ(snap(kPoints), kSnapKindText);
}

TEST_F(TextPicking, TheObjectSnapFindsTexts) {
    const int i = add(200, 100, 1, 0, 200, 50);
    at(point(i, 9));
    EXPECT_EQ(pane.find(kPoints), kSnapKindText);
    EXPECT_EQ(pane.result.text_element, 9);
}

TEST_F(TextPicking, LeaderEndsSnapAndFallBackToATextOnlyWhenStartingALeader) {
    const int i = add(0, 0);
    const int first = leader(i, 300, 300);
    leader(i, 310, 300);
    // Equally near to both ends: the earlier leader.
    at({305, 300});
    ASSERT_EQ(snap_points(kSnapLeaders | kSnapLeaderEnds), kSnapKindLeader);
    EXPECT_EQ(pane.result.leader, first);
    EXPECT_EQ(pane.result.caption, kSnapCaptionLeader);
    EXPECT_EQ(pane.result.flags & (kSnapLeaders | kSnapLeaderEnds), kSnapLeaders);
    EXPECT_NEAR(pane.pick.snapped_x, 300, 1e-9);

    // Beside every end, over the text: only the start of a leader falls
    // back to the text, and then starts at its nearest box point.
    const Xy c3 = point(i, 3);
    for (const uint64_t mode : {kSnapLeaders, kSnapLeaders | kSnapLeaderEnds}) {
        at({c3.x + 1, c3.y - 1});
        EXPECT_EQ(snap_points(mode), 0) << mode;
    }
    at({c3.x + 1, c3.y - 1});
    ASSERT_EQ(snap_points(kSnapLeaderEnds), kSnapKindLeader);
    EXPECT_EQ(pane.result.leader, -i);
    EXPECT_NEAR(pane.result.text_x, c3.x, 1e-9);
    EXPECT_NEAR(pane.result.text_y, c3.y, 1e-9);
    EXPECT_LT(pane.result.text_x, DBL_MAX / 2);
}

TEST_F(TextPicking, ALeaderOfALockedOrMissingTextIsNotSnapped) {
    const int i = add(0, 0, 1, 0, 20, 5, 3);
    // One whose serial names no text comes first and is skipped everywhere.
    text2d_point_add(doc, 9999, 0, 0, 300, 300, 1, &kLeader);
    double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0}, sheet[4] = {0, 0, 0, 0};
    text2d_extents(doc, lo[0], lo[1], lo[2], hi[0], hi[1], hi[2], sheet[0], sheet[1], sheet[2],
                   sheet[3], 4);
    EXPECT_LT(hi[0], 300);
    const int own = leader(i, 300, 300);
    doc->layers.flags.changeable[3] = '0';
    at({300, 300});
    EXPECT_EQ(snap_points(kSnapLeaders), 0);
    doc->layers.flags.changeable[3] = '1';
    EXPECT_EQ(snap_points(kSnapLeaders), kSnapKindLeader);
    EXPECT_EQ(pane.result.leader, own);
}

TEST_F(TextPicking, AWindowTakesWholeTextsOrTouchedOnesByMode) {
    const int i = add(0, 0, 1, 30, 100, 20);
    // A window around three corners: all but the bottom right one.
    const Xy c0 = corner(i, 0), c2 = corner(i, 2), c3 = corner(i, 3), c1 = corner(i, 1);
    const double x1 = std::min({c0.x, c2.x, c3.x}) - 1, x2 = std::max({c0.x, c2.x, c3.x}) + 1;
    const double y1 = std::min({c0.y, c2.y, c3.y}) - 1, y2 = std::max({c0.y, c2.y, c3.y}) + 1;
    ASSERT_GT(c1.x, x2);
    text2d_window_select(doc, &pane.pick, &texts, &leaders, x2, y2, x1, y1, 0);
    EXPECT_EQ(texts.count, 0);
    EXPECT_EQ(text2d_selected(*doc, i), 0);
    text2d_window_select(doc, &pane.pick, &texts, &leaders, x1, y1, x2, y2, 2);
    EXPECT_EQ(texts.count, 0);
    text2d_window_select(doc, &pane.pick, &texts, &leaders, x1, y1, x2, y2, 1);
    EXPECT_EQ(listed(texts), std::vector<int>{i});
    EXPECT_EQ(text2d_selected(*doc, i), 1);
    // Selecting it again lists it once.
    text2d_window_select(doc, &pane.pick, &texts, &leaders, x1 - 500, y1 - 500, x2 + 500, y2 + 500,
                         0);
    EXPECT_EQ(listed(texts), std::vector<int>{i});
}

TEST_F(TextPicking, LeadersStaySelectedOnlyWithTheirText) {
    const int inside = add(0, 0), outside = add(500, 500);
    const int own = leader(inside, 600, 600);   // end outside the window
    const int lone = leader(outside, 50, 50);   // end inside, text outside
    const int other = leader(outside, 700, 0);  // neither
    text2d_window_select(doc, &pane.pick, &texts, &leaders, -10, -10, 100, 100, 0);
    EXPECT_EQ(listed(texts), std::vector<int>{inside});
    EXPECT_EQ(listed(leaders), std::vector<int>{own});
    EXPECT_EQ(text2d_point_selected(*doc, own), 1);
    EXPECT_EQ(text2d_point_selected(*doc, lone), 0);
    EXPECT_EQ(text2d_point_selected(*doc, other), 0);
    // A text on a layer that cannot be selected stays out, its leaders too.
    text2d_layer(doc, 5, outside);
    doc->layers.flags.selectable[5] = '0';
    text2d_window_select(doc, &pane.pick, &texts, &leaders, 400, -10, 800, 800, 1);
    EXPECT_EQ(listed(texts), std::vector<int>{inside});
    EXPECT_EQ(listed(leaders), std::vector<int>{own});
}

TEST_F(TextPicking, ExtentsWidenTheAxesOfTheTextsPlane) {
    const struct {
        int plane;
        bool x, y, z, sheet;
    } cases[] = {{1, true, true, false, false},  {-1, true, true, false, false},
                 {2, true, false, true, false},  {3, false, true, true, false},
                 {5, false, false, false, true}, {7, false, false, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plane);
        const int i = add(100, 200, c.plane, 0, 40, 10);
        double lo[3] = {DBL_MAX, DBL_MAX, DBL_MAX}, hi[3] = {-DBL_MAX, -DBL_MAX, -DBL_MAX};
        double slo[2] = {DBL_MAX, DBL_MAX}, shi[2] = {-DBL_MAX, -DBL_MAX};
        text2d_extents(doc, lo[0], lo[1], lo[2], hi[0], hi[1], hi[2], slo[0], slo[1], shi[0],
                       shi[1], 4);
        const bool widened[4] = {hi[0] >= lo[0], hi[1] >= lo[1], hi[2] >= lo[2], shi[0] >= slo[0]};
        EXPECT_EQ(widened[0], c.x);
        EXPECT_EQ(widened[1], c.y);
        EXPECT_EQ(widened[2], c.z);
        EXPECT_EQ(widened[3], c.sheet);
        if (c.sheet) {
            EXPECT_NEAR(slo[0], 100, 1e-6);
            EXPECT_NEAR(shi[0], 140, 1e-6);
        }
        if (c.plane == 2) {
            // The front plane's coordinates are x and z.
            EXPECT_NEAR(lo[0], 100, 1e-6);
            EXPECT_NEAR(hi[0], 140, 1e-6);
            EXPECT_NEAR(lo[2], 200, 1e-6);
        }
        text2d_delete(doc, i, 0);
    }
}

TEST_F(TextPicking, ExtentsTakeLeadersAndSkipHiddenAndFilteredTexts) {
    const int shown = add(0, 0, 1, 0, 40, 10);
    leader(shown, 500, -300);
    add(-900, 0, 1, 0, 40, 10, 9);  // hidden
    doc_layer_set_visible(doc, 9, 0);
    add(0, -900, 2, 0, 40, 10);  // another plane
    double lo[3] = {DBL_MAX, DBL_MAX, DBL_MAX}, hi[3] = {-DBL_MAX, -DBL_MAX, -DBL_MAX};
    double slo[2] = {0, 0}, shi[2] = {0, 0};
    text2d_extents(doc, lo[0], lo[1], lo[2], hi[0], hi[1], hi[2], slo[0], slo[1], shi[0], shi[1],
                   1);
    EXPECT_NEAR(lo[0], 0, 1e-6);
    EXPECT_NEAR(hi[0], 500, 1e-6);
    EXPECT_NEAR(lo[1], -300, 1e-6);
    EXPECT_EQ(lo[2], DBL_MAX);
}

}  // namespace KV_FILE_ID
