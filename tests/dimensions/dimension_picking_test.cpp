// Picking of dimensions under the cursor and selection by windows: the
// value text's box and the dimension line, radial centres, layers and
// planes, the lower number winning, windows by `any`, and the highlight.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "dimensions/dimension_accessors.h"
#include "dimensions/dimension_display.h"
#include "dimensions/dimension_geometry.h"
#include "dimensions/dimension_picking.h"
#include "dimensions/dimension_table.h"
#include "foundation/grow_array.h"
#include "input/pick_loops.h"
#include "model/geometry_tables.h"
#include "model/part_table.h"
#include "model/layers.h"
#include "tests/input/snap_fixture.h"

namespace KV_FILE_ID {
using namespace kvtest;

class DimensionPicking : public ::testing::Test {
protected:
    SnapPane pane;
    Document* doc = pane.doc;
    IntList list{};
    // Each test has its own pane and document, and `list` gathers what `select` and
    // `dim_window_select` append, so it is freed here once the test is over.
    ~DimensionPicking() override { array_free(&list); }

    // Every call adds a new point and returns its number, even when the coordinates repeat an
    // earlier point.
    int point(Point3 p) { return doc_add_point(doc, 0, p.x, p.y, p.z, 0); }
    // A horizontal dimension (type 1) between two points, its line
    // `distance` from them.
    int linear(Point3 a, Point3 b, double distance, int plane = 1, int layer = 1) {
        // Both references are kind 1 (plain point numbers), so each linear dimension owns two new
        // points and a plane or layer can be varied per case.
        const int n = dim_add(doc);
        dim_set_type(doc, n, 1, 0);
        dim_set_plane(doc, n, plane, 0);
        dim_set_layer(doc, n, layer, 0);
        const DimensionRef r1{1, point(a), 0, 0, 0}, r2{1, point(b), 0, 0, 0};
        dim_set_refs(doc, n, &r1, &r2, 0);
        dim_set_line_distance(doc, n, distance, 0);
        return n;
    }
    // A radius of the circle through three points about the origin.
    int radial(double r) {
        // The three points lie on a circle of radius r about the origin, so the centre is (0, 0)
        // and the arc factor 1.5 sets the dimension arc at 1.5 × r.
        const int n = dim_add(doc);
        dim_set_type(doc, n, 4, 0);
        dim_set_plane(doc, n, 1, 0);
        dim_set_radial_points(doc, n, point({r, 0, 0}), point({0, r, 0}), point({-r, 0, 0}), 0);
        dim_set_arc_factor(doc, n, 1.5, 0);
        dim_set_arc_end_mode(doc, n, 1, 0);
        return n;
    }
    // The cursor at a model point's view position (top view).
    void at(Point3 p) { pane.at_point(p); }
    int picked() {
        // The result is reset first so that a dimension or flag left by an earlier pick cannot
        // pass for a hit; with nothing under the cursor `dimension` stays 0.
        pane.result = SnapResult{};
        dim_pick(doc, &pane.pick, &pane.result);
        return pane.result.dimension;
    }
    // A value text box of the linear dimension n, 2 units about the cursor.
    void text_box_under_cursor(int n) {
        // The linear geometry must succeed first because it fills the plane frame that maps the
        // cursor into the plane's (u, v) coordinates.
        PlaneFrame frame{};
        DimensionGeometry g{};
        ASSERT_EQ(
            dim_linear_geometry(doc, DimensionKey{0, 0, n, 0}, &pane.pick.view, &frame, &g, 0, 0),
            0);
        AnnotationPoint p{};
        dim_view_point_on_plane(doc, &p, &pane.pick, &frame);
        DimensionDisplayCache* cache = dim_display_cache(doc, 0, n);
        ASSERT_NE(cache, nullptr);
        // The four corners go around the square counter-clockwise, and they overwrite whatever box
        // the display cache held, so the next pick tests the cursor against this box.
        const double box[4][2] = {
            {p.u - 2, p.v - 2}, {p.u + 2, p.v - 2}, {p.u + 2, p.v + 2}, {p.u - 2, p.v + 2}};
        std::memcpy(cache->text_box, box, sizeof box);
    }
    Point3 view_of(Point3 p) { return pane.view_of(p); }
    int select(Point3 a, Point3 b, int any) {
        const Point3 va = view_of(a), vb = view_of(b);
        return dim_window_select(doc, &pane.pick, &list, va.x, va.y, vb.x, vb.y, any);
    }
    std::vector<int> listed() {
        // Items are one-based: entry 0 is skipped and `count` entries are read from index 1, which
        // gives an empty vector while nothing has been allocated.
        return std::vector<int>(list.items ? list.items + 1 : nullptr,
                                list.items ? list.items + 1 + list.count : nullptr);
    }
};

TEST_F(DimensionPicking, ALineIsHitBetweenItsEndsOnly) {
    const int n = linear({0, 0, 0}, {100, 0, 0}, -20);  // line from (0, -20) to (100, -20)
    // The line runs at y = -20: 8 units off (50, -12) still hits but 25 or 30 off does not, and
    // any x outside 0..100, even 101, misses.
    const struct {
        Point3 cursor;
        int hit;
    } cases[] = {
        {{50, -20, 0}, 1},  {{50, -12, 0}, 1}, {{1, -25, 0}, 1},   {{99, -20, 0}, 1},
        {{50, 10, 0}, 0},   {{50, -45, 0}, 0}, {{130, -20, 0}, 0}, {{-25, -20, 0}, 0},
        {{101, -20, 0}, 0},  // on the continuation, though near the end
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cursor.x << ", " << c.cursor.y);
        at(c.cursor);
        EXPECT_EQ(picked(), c.hit ? n : 0);
        EXPECT_EQ((pane.result.flags & kSnapDimensions) != 0, c.hit != 0);
        // A dimension hit raises the flag but sets no snap kind.
        EXPECT_EQ(pane.result.kind, 0);
    }
}

TEST_F(DimensionPicking, TheLowerNumberWinsWhereTextBoxesOverlap) {
    // The two lines are 300 units apart and both far from (500, 500), so only the text boxes
    // placed under the cursor can make either one a hit.
    const int first = linear({0, 0, 0}, {100, 0, 0}, -20);
    const int second = linear({0, 300, 0}, {100, 300, 0}, 20);
    at({500, 500, 0});  // far from both lines
    EXPECT_EQ(picked(), 0);
    text_box_under_cursor(second);
    EXPECT_EQ(picked(), second);
    // The second box now lies under the first, and both hold the cursor; the pick answers `first`
    // only because its number is lower.
    text_box_under_cursor(first);
    EXPECT_EQ(picked(), first);
    // The box's edge itself is not inside.
    pane.at(pane.pick.cursor_x + 2, pane.pick.cursor_y);
    EXPECT_EQ(picked(), 0);
}

TEST_F(DimensionPicking, LayersAndPlanesDecideWhatTakesPart) {
    // Lower numbers than the one that is found, so neither would lose.
    linear({0, 0, 0}, {100, 0, 0}, -20, 1, 3);
    doc_layer_set_visible(doc, 3, 0);
    // On plane 2, which is not the top view the pane shows, so it is not hit either.
    linear({0, 0, 0}, {100, 0, 0}, -20, 2, 1);
    at({50, -20, 0});
    EXPECT_EQ(picked(), 0);

    // Visible but not selectable: picked, yet never taken by a window.
    const int locked = linear({0, 0, 0}, {100, 0, 0}, -20, 1, 2);
    // The layer flags are characters, so '0' and not 0 turns selection off for layer 2.
    doc->layers.flags.selectable[2] = '0';
    EXPECT_EQ(picked(), locked);
    // The window holds the whole line from (0, -20) to (100, -20), so only the layer flag can keep
    // `locked` out of the list and unhighlighted.
    select({-10, -30, 0}, {110, -10, 0}, 1);
    EXPECT_EQ(dim_highlight(doc, locked, 0), 0);
    for (int n : listed()) EXPECT_NE(n, locked);
}

TEST_F(DimensionPicking, AWindowNeedsBothEndsUnlessAnyIsSet) {
    const int n = linear({0, 0, 0}, {100, 0, 0}, -20);
    // Only the start (0, -20) inside.
    select({-10, -30, 0}, {50, -10, 0}, 0);
    EXPECT_TRUE(listed().empty());
    EXPECT_EQ(dim_highlight(doc, n, 0), 0);
    // The corners are swapped here, so the window takes its corners in either order; with `any`
    // set one end inside is enough, and the hit is highlighted as well as listed.
    select({50, -10, 0}, {-10, -30, 0}, 1);
    EXPECT_EQ(listed(), std::vector<int>{n});
    EXPECT_EQ(dim_highlight(doc, n, 0), 1);
    // Again, now wholly inside: still one entry.
    select({-10, -30, 0}, {110, -10, 0}, 0);
    EXPECT_EQ(listed(), std::vector<int>{n});
    // The edges of the window count as inside.
    array_free(&list);
    // A window of zero height lying exactly on the line still takes both ends.
    select({0, -20, 0}, {100, -20, 0}, 0);
    EXPECT_EQ(listed(), std::vector<int>{n});

    dim_deselect_list(doc, &list);
    EXPECT_EQ(dim_highlight(doc, n, 0), 0);
}

TEST_F(DimensionPicking, NothingToSelectAnswersZero) {
    // With no dimensions at all the return value is 0 and the list stays unallocated.
    EXPECT_EQ(select({-1000, -1000, 0}, {1000, 1000, 0}, 1), 0);
    EXPECT_TRUE(listed().empty());
}

TEST_F(DimensionPicking, ARadiusIsHitAtItsCentreAndAlongItsLeader) {
    const int n = radial(100);
    PlaneFrame frame{};
    RadialGeometry g{};
    // The geometry gives the centre, start and text point in view coordinates, so the cases below
    // follow wherever the leader is drawn.
    ASSERT_EQ(dim_radial_geometry(doc, n, &pane.pick.view, &frame, &g), 0);
    const struct {
        const char* what;
        double x, y;
        int hit;
    } cases[] = {
        {"centre", g.centre.view_x + 5, g.centre.view_y, 1},
        {"leader", (g.start.view_x + g.text_point.view_x) / 2,
         (g.start.view_y + g.text_point.view_y) / 2, 1},
        {"away", g.centre.view_x - 400, g.centre.view_y - 400, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        pane.at(c.x, c.y);
        EXPECT_EQ(picked(), c.hit ? n : 0);
    }
    // A window around the start and the text point takes it.
    const double x1 = std::min(g.start.view_x, g.text_point.view_x) - 1;
    const double x2 = std::max(g.start.view_x, g.text_point.view_x) + 1;
    const double y1 = std::min(g.start.view_y, g.text_point.view_y) - 1;
    const double y2 = std::max(g.start.view_y, g.text_point.view_y) + 1;
    // With `any` 0 both the start and the text point must be inside, so each side is widened by 1
    // to keep them off the edges.
    dim_window_select(doc, &pane.pick, &list, x1, y1, x2, y2, 0);
    EXPECT_EQ(listed(), std::vector<int>{n});
}

TEST_F(DimensionPicking, AnArcLengthIsHitNearItsArcWithinItsSweep) {
    const int n = radial(100);  // the upper half circle, from (100, 0) over (0, 100)
    // Variant 2 measures the arc length, so the hits are tested along the dimension arc at 1.5 ×
    // 100 = 150 and not along the leader.
    dim_set_arc_variant(doc, n, 2, 0);
    const struct {
        const char* what;
        Point3 cursor;
        int hit;
    } cases[] = {
        {"on the dimension arc", {0, 150, 0}, 1},
        {"beside it, within the aperture", {0, 160, 0}, 1},
        {"opposite the sweep", {0, -150, 0}, 0},
        {"far outside", {0, 400, 0}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        at(c.cursor);
        EXPECT_EQ(picked(), c.hit ? n : 0);
    }
}

TEST_F(DimensionPicking, AnAngleIsHitOnItsArcAndSelectedByItsEnds) {
    // Two edges of a part meeting at the origin at a right angle.
    const int fp = doc->points.count + 1;
    // The edges run from 20 to 60 along x and from 30 to 80 along y, so they meet at the origin
    // only when extended.
    for (const Point3 p : {Point3{20, 0, 0}, Point3{60, 0, 0}, Point3{0, 30, 0}, Point3{0, 80, 0}})
        doc_add_point_xyz(doc, 0, p.x, p.y, p.z);
    const int fe = doc->edges.count + 1;
    doc_add_edge_simple(doc, 0, fp, fp + 1, 0, 0);
    doc_add_edge_simple(doc, 0, fp + 2, fp + 3, 0, 0);
    doc_add_part_with_entry(doc, 1, 1, fp, doc->points.count, 1, 0, fe, fe + 1);
    const int n = dim_add(doc);
    dim_set_type(doc, n, 3, 0);
    dim_set_plane(doc, n, 1, 0);
    dim_set_angle_refs(doc, n, fe, fe + 1, 0);
    dim_set_angle_variant(doc, n, 1, 0);
    // At radius 50 the middle of the arc is at 45°, (50/√2, 50/√2) ≈ (35.355, 35.355); the second
    // case sits at radius 80 and the third on the same circle in the opposite quadrant.
    dim_set_arc_radius(doc, n, 50, 0);
    const struct {
        const char* what;
        Point3 cursor;
        int hit;
    } cases[] = {
        {"middle of the arc", {35.355, 35.355, 0}, 1},
        {"off the arc's radius", {56.57, 56.57, 0}, 0},
        {"the arc's circle, outside the angle", {-35.355, -35.355, 0}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        at(c.cursor);
        EXPECT_EQ(picked(), c.hit ? n : 0);
    }
    // The arc's ends (50, 0) and (0, 50) both fall inside this window, which is why `any` 0 is
    // enough to take it.
    select({-5, -5, 0}, {55, 55, 0}, 0);
    EXPECT_EQ(listed(), std::vector<int>{n});
}

TEST_F(DimensionPicking, TheObjectSnapNotesTheDimensionWithoutSnapping) {
    const int n = linear({0, 0, 0}, {100, 0, 0}, -20);
    at({50, -20, 0});
    // The snap finds nothing to snap to, yet it records the dimension and its flag in the result.
    EXPECT_EQ(pane.find(kSnapDimensions), 0);
    EXPECT_EQ(pane.result.dimension, n);
    EXPECT_NE(pane.result.flags & kSnapDimensions, 0u);
}

TEST_F(DimensionPicking, FirstPickableTakesTheCurrentLayerForABadOne) {
    // With no dimensions the answer is 0.
    EXPECT_EQ(dim_first_pickable(doc), 0);
    const int locked = linear({0, 0, 0}, {100, 0, 0}, -20, 1, 4);
    doc->layers.flags.changeable[4] = '0';
    // The only dimension is on layer 4, which cannot be changed, so it is not offered.
    EXPECT_EQ(dim_first_pickable(doc), 0);
    const int n = linear({0, 0, 0}, {100, 0, 0}, -20);
    // Layer 0 is not a usable layer: the dimension is still returned, and it is moved onto the
    // current layer 6.
    dim_record(doc, n, 0)->layer = 0;
    doc_set_current_layer_number(doc, 6);
    EXPECT_EQ(dim_first_pickable(doc), n);
    EXPECT_EQ(dim_record(doc, n, 0)->layer, 6);
    (void)locked;
}

TEST_F(DimensionPicking, ClearingHighlightsReachesEveryDimension) {
    const int a = linear({0, 0, 0}, {100, 0, 0}, -20);
    const int b = linear({0, 0, 0}, {100, 0, 0}, 20);
    dim_set_highlight(doc, a, 1);
    dim_set_highlight(doc, b, 1);
    dim_clear_highlight_all(doc);
    EXPECT_EQ(dim_highlight(doc, a, 0), 0);
    EXPECT_EQ(dim_highlight(doc, b, 0), 0);
}

TEST(PickPointInBox, EdgesCountAndXMayComeEitherWay) {
    // The arguments are the point and then two corners; the x values arrive in either order, and
    // points on an edge or corner count as inside.
    EXPECT_EQ(pick_point_in_box_2d(5, 5, 10, 0, 0, 10), 1);
    EXPECT_EQ(pick_point_in_box_2d(10, 10, 0, 0, 10, 10), 1);
    EXPECT_EQ(pick_point_in_box_2d(5, 11, 0, 0, 10, 10), 0);
    EXPECT_EQ(pick_point_in_box_2d(-1, 5, 10, 0, 0, 10), 0);
}

}  // namespace KV_FILE_ID
