// The auxiliary lines, circles and points: the reset state and its pens,
// the counts and getters at and beyond their room, the "Hint" block byte
// for byte, the extents, the snap tests with their exact comparisons and
// crossings, and the reference the angle measuring takes from a snap.
#include "input/snap_aux.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "input/selection_set.h"
#include "input/snap_engine.h"
#include "model/geometry_tables.h"
#include "model/part_table.h"
#include "model/services_used.h"
#include "ogl2/services_used.h"
#include "ogl2/view_transform.h"
#include "views/overlay_state.h"
#include "snap_fixture.h"

namespace KV_FILE_ID {
using namespace kvtest;

// Appends one hint line. The count is read with -1, the line is stored in the 1-based slot
// count+1, and only then is the count raised to cover it. After a reset the count is 2, so the
// first added line lands in slot 3.
void add_line(Document* doc, double x, double y, double angle, int pen = 0) {
    const int n = snap_aux_line_count(doc, -1) + 1;
    doc->hints.lines[n] = AuxLine{x, y, angle, pen};
    snap_aux_line_count(doc, n);
}

// Room for `count` circles after a reset, and the circles themselves.
void set_circles(Document* doc, std::vector<AuxCircle> circles) {
    // The capacity goes in before snap_aux_reset and the circles after it, because the reset
    // clears the hint tables. Call this before add_line or add_point: in HintBlock, set_circles
    // then add_line leaves three lines, the two reset lines plus the added one.
    doc->hints.circle_capacity = static_cast<int>(circles.size());
    snap_aux_reset(doc);
    for (size_t i = 0; i < circles.size(); ++i) doc->hints.circles[i + 1] = circles[i];
    snap_aux_circle_count(doc, static_cast<int>(circles.size()));
}

// Same append pattern as add_line. The reset already holds point 1 at the origin, so the first
// added point is number 2, which PointBeatsACentre expects as aux_point.
void add_point(Document* doc, double x, double y) {
    const int n = snap_aux_point_count(doc, -1) + 1;
    doc->hints.points[n] = AuxPoint{x, y};
    snap_aux_point_count(doc, n);
}

// A part of one loose edge.
int add_stick(Document* doc, Point3 a, Point3 b) {
    // `first` is the index the first new point will get. The two points are joined by an edge, and
    // a part is made spanning those two points and the newest edge only. The return value is that
    // part's index.
    const int first = doc->points.count + 1;
    doc_add_point_xyz(doc, 0, a.x, a.y, a.z);
    doc_add_point_xyz(doc, 0, b.x, b.y, b.z);
    doc_add_edge(doc, 0, first, first + 1, 0, 0, 1, 1);
    return doc_add_part_with_entry(doc, 0, 1, first, first + 1, 1, 0, doc->edges.count,
                                   doc->edges.count);
}

// Builds the expected file bytes little-endian, low byte first, whatever the host's order. f64
// copies the double's bits with memcpy before shifting them out.
struct Bytes {
    std::vector<unsigned char> b;
    void raw(const void* p, size_t n) {
        const auto* c = static_cast<const unsigned char*>(p);
        b.insert(b.end(), c, c + n);
    }
    void i32(int32_t v) {
        for (int k = 0; k < 4; ++k) b.push_back(static_cast<unsigned char>(uint32_t(v) >> (8 * k)));
    }
    void f64(double v) {
        uint64_t u;
        std::memcpy(&u, &v, 8);
        for (int k = 0; k < 8; ++k) b.push_back(static_cast<unsigned char>(u >> (8 * k)));
    }
};

// Runs the writer on a temporary file and returns every byte it wrote. EXPECT rather than ASSERT
// is used because gtest's ASSERT macros only work in functions returning void.
std::vector<unsigned char> written_block(Document* doc) {
    FILE* f = std::tmpfile();
    EXPECT_NE(f, nullptr);
    // The writer closes the file it is given: hand it a duplicate.
    FILE* w = fdopen(dup(fileno(f)), "wb");
    EXPECT_EQ(snap_aux_write_hint_block(doc, w), 0);
    // The duplicated descriptor shares its file offset with f, which the writer left at the end;
    // rewinding is needed before reading from the start.
    std::rewind(f);
    std::vector<unsigned char> out;
    int c;
    while ((c = std::fgetc(f)) != EOF) out.push_back(static_cast<unsigned char>(c));
    std::fclose(f);
    return out;
}

// Each test gets a fresh pane and its document. The free calls take no document: the marked
// circles, pending points and selection sets they clear would otherwise carry from one test into
// the next.
class SnapAux : public testing::Test {
protected:
    SnapPane pane;
    Document* doc = pane.doc;
    void TearDown() override {
        snap_aux_marked_circles_free();
        view_pending_points_free();
        pick_free_selection_sets();
    }
};

// ---- tables ----------------------------------------------------------------------------------

TEST_F(SnapAux, ResetGivesTwoLinesThroughTheOriginAndOnePoint) {
    // pen37 and pen38 go into display_pen[13] and [14]. When the first is outside 1..50, both
    // reset lines take the second: 60 and 33 give 33 and 33.
    struct Case {
        const char* what;
        int pen37, pen38;  // overlay pens of the settings
        int first, second;
    } cases[] = {
        {"default overlay pens", 37, 38, 37, 38},
        {"first pen out of 1..50 falls back", 60, 33, 33, 33},
        {"first pen 0 falls back", 0, 21, 21, 21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        doc->display_pen[13] = c.pen37;
        doc->display_pen[14] = c.pen38;
        // Nonzero values planted beyond the counts show whether the reset zeroes the whole arrays
        // and not just the counts.
        doc->hints.points[7] = AuxPoint{5, 5};
        doc->hints.int_list[9] = 4;
        snap_aux_reset(doc);
        ASSERT_EQ(snap_aux_line_count(doc, -1), 2);
        double x, y, a;
        int pen;
        snap_aux_line_get(*doc, 1, &x, &y, &a, &pen);
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y, 0);
        EXPECT_EQ(a, 0);
        EXPECT_EQ(pen, c.first);
        snap_aux_line_get(*doc, 2, &x, &y, &a, &pen);
        EXPECT_EQ(a, 90);
        EXPECT_EQ(pen, c.second);
        EXPECT_EQ(snap_aux_circle_count(doc, -1), 0);
        ASSERT_EQ(snap_aux_point_count(doc, -1), 1);
        snap_aux_point_get(*doc, 1, &x, &y);
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y, 0);
        EXPECT_EQ(doc->hints.point_pairs[1][0], 2);
        EXPECT_EQ(doc->hints.point_pairs[1][1], 1);
        ASSERT_EQ(snap_aux_int_list_count(doc, -1), 2);
        EXPECT_EQ(doc->hints.int_list[1], 1);
        EXPECT_EQ(doc->hints.int_list[2], 2);
        // The fixed arrays start from zero again.
        EXPECT_EQ(doc->hints.points[7].x, 0);
        EXPECT_EQ(doc->hints.int_list[9], 0);
    }
}

TEST_F(SnapAux, CountsAndGettersStayInsideTheirRoom) {
    // Setting a count clamps it to the array's room, so 5000 becomes 3000, and a negative value
    // gives 0. For the int list, 40000 becomes 32000, and -1 then reads that back unchanged.
    EXPECT_EQ(snap_aux_point_count(doc, 5000), 3000);
    EXPECT_EQ(snap_aux_point_count(doc, -7), 0);
    EXPECT_EQ(snap_aux_int_list_count(doc, 40000), 32000);
    EXPECT_EQ(snap_aux_int_list_count(doc, -1), 32000);
    // Counts beyond the arrays' room, indexes outside the table: zeros and
    // the default hint pen.
    snap_aux_line_count(doc, 5000);
    snap_aux_circle_count(doc, 3);  // no room for circles after the reset
    double x = 1, y = 1, v = 1;
    int pen = 0;
    // Index 0 is unused since the tables are 1-based; -1, 1001 and 5000 lie past what the getter
    // serves. Each read gives zeros and pen 38.
    for (int i : {0, -1, 1001, 5000}) {
        snap_aux_line_get(*doc, i, &x, &y, &v, &pen);
        EXPECT_EQ(x + y + v, 0) << i;
        EXPECT_EQ(pen, 38) << i;
    }
    snap_aux_circle_get(*doc, 1, &x, &y, &v, &pen);
    EXPECT_EQ(x + y + v, 0);
    EXPECT_EQ(pen, 38);
    snap_aux_point_get(*doc, 3001, &x, &y);
    EXPECT_EQ(x + y, 0);
    // A stored pen 0 reads as the default pen.
    snap_aux_line_count(doc, 2);
    add_line(doc, 1, 2, 45, 0);
    snap_aux_line_get(*doc, 3, &x, &y, &v, &pen);
    EXPECT_EQ(pen, 38);
}

TEST_F(SnapAux, HintBlockIsWrittenValueByValue) {
    set_circles(doc, {{7, 8, 9, 0}});
    add_line(doc, 10, 20, 30, 0);  // pen 0: written as the default pen
    doc->hints.lines[1].pen = 5;
    ASSERT_EQ(snap_aux_line_count(doc, -1), 3);

    Bytes e;
    // Five bytes, so the string literal's terminating NUL is part of the tag.
    e.raw("Hint", 5);
    e.i32(3);  // L
    e.i32(1);  // C
    e.i32(1);  // P
    e.i32(2);  // N
    e.f64(0);  // point 1
    e.f64(0);
    e.i32(2);  // its pair
    e.i32(1);
    e.i32(1);  // the int list
    e.i32(2);
    // Lines are written as x, y, angle triples in order: (0,0,0), (0,0,90), (10,20,30).
    for (double v : {0.0, 0.0, 0.0, 0.0, 0.0, 90.0, 10.0, 20.0, 30.0}) e.f64(v);
    for (double v : {7.0, 8.0, 9.0}) e.f64(v);
    e.i32(1);
    for (int k = 0; k < 6; ++k) e.f64(0);
    for (double v : {0.0, 1.0, 0.0, 1.0, 0.0, 1.0, 0.0, 1.0}) e.f64(v);
    // Pens are written for each line, then the circle. A stored pen 0 comes out as 38. The total
    // is 5+16+16+8+8+72+24+4+48+64+16 = 281 bytes.
    for (int pen : {5, 38, 38, 38}) e.i32(pen);  // three lines, one circle
    ASSERT_EQ(e.b.size(), 281u);
    EXPECT_EQ(written_block(doc), e.b);
}

TEST_F(SnapAux, ExtentsStartFromTheFirstHintThatCounts) {
    double v[8];
    // Every output is preset to 99, so a value the function leaves unwritten would show up.
    auto extents = [&] {
        for (double& x : v) x = 99;
        return snap_aux_extents(doc, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7]);
    };
    EXPECT_EQ(extents(), 0) << "the reset hints alone";
    for (double x : v) EXPECT_EQ(x, 0);

    // A circle at (500,500) with radius 100 bounds the plan box to 400..600 in both x and y.
    set_circles(doc, {{500, 500, 100, 0}});
    EXPECT_EQ(extents(), 1);
    EXPECT_EQ(v[0], 400);
    EXPECT_EQ(v[1], 600);
    EXPECT_EQ(v[2], 400);
    EXPECT_EQ(v[3], 600);
    // The view extents are those of the four corners in the axonometry.
    ViewTransform vt{};
    double a = 0, b = 0;
    doc_axo_angles(*doc, &a, &b);
    ogl2_camera_for_view_type(doc, &vt, 5, a, b, nullptr);
    // The sentinels start inverted so the first projected corner sets all four bounds.
    double lo_x = 1e300, hi_x = -1e300, lo_y = 1e300, hi_y = -1e300;
    for (Point3 p :
         {Point3{400, 400, 0}, Point3{600, 400, 0}, Point3{600, 600, 0}, Point3{400, 600, 0}}) {
        Point3 q{};
        ogl2_camera_project_point(&vt, &q, &p);
        lo_x = std::min(lo_x, q.x);
        hi_x = std::max(hi_x, q.x);
        lo_y = std::min(lo_y, q.y);
        hi_y = std::max(hi_y, q.y);
    }
    EXPECT_NEAR(v[4], lo_x, 1e-9);
    EXPECT_NEAR(v[5], hi_x, 1e-9);
    EXPECT_NEAR(v[6], lo_y, 1e-9);
    EXPECT_NEAR(v[7], hi_y, 1e-9);
    EXPECT_LT(v[4], v[5]);

    // A point far from the origin: the origin is not taken in.
    add_point(doc, 5000, 4000);
    EXPECT_EQ(extents(), 1);
    EXPECT_EQ(v[0], 400);
    EXPECT_EQ(v[1], 5000);
    EXPECT_EQ(v[3], 4000);
}

// ---- snap tests --------------------------------------------------------------------------------

TEST_F(SnapAux, PointBeatsACentreAtTheSameDistance) {
    // Point 2 at (310,300) and the centre at (330,300) are both 10 from the cursor at (320,300).
    // The tie goes to the point.
    set_circles(doc, {{330, 300, 50, 0}});
    add_point(doc, 310, 300);
    pane.state.snap_mode = kSnapAuxPoints | kSnapAuxCircleCentres;
    pane.at(320, 300);  // halfway
    EXPECT_EQ(snap_aux_points(doc, &pane.pick, &pane.state, &pane.result), 1);
    EXPECT_EQ(pane.result.kind, 7);
    EXPECT_EQ(pane.result.caption, 19606);
    EXPECT_EQ(pane.result.flags, kSnapAuxPoints);
    EXPECT_EQ(pane.result.aux_point, 2);
    EXPECT_EQ(pane.pick.snapped.x, 310);
    EXPECT_EQ(pane.pick.snapped_x, 310);

    pane.at(321, 300);  // the centre strictly nearer
    // Flags preset here show that the call clears the point bit, sets the centre bit and keeps
    // kSnapPoints. At x = 321 the centre is 9 away and the point 11.
    pane.result.flags = kSnapAuxPoints | kSnapAuxCircleCentres | kSnapPoints;
    EXPECT_EQ(snap_aux_points(doc, &pane.pick, &pane.state, &pane.result), 2);
    EXPECT_EQ(pane.result.flags, kSnapAuxCircleCentres | kSnapPoints);
    EXPECT_EQ(pane.result.aux_circle, 1);
    EXPECT_EQ(pane.pick.snapped_plane_s, 330);
    // Both exactly at the aperture: no hit.
    pane.pick.pick_radius = 10;
    pane.at(320, 300);
    EXPECT_EQ(snap_aux_points(doc, &pane.pick, &pane.state, &pane.result), 0);
    pane.pick.pick_radius = 20;

    pane.at(400, 400);  // nothing within the aperture
    EXPECT_EQ(snap_aux_points(doc, &pane.pick, &pane.state, &pane.result), 0);
    EXPECT_EQ(pane.result.kind, 0);
}

TEST_F(SnapAux, CircleOutlineAtTheApertureHitsALineThereDoesNot) {
    set_circles(doc, {{0, -200, 50, 0}});
    add_line(doc, 0, 120, 0);
    struct Case {
        const char* what;
        double x, y;
        int line, circle;  // answers: 0 hit, 1 none
    } cases[] = {
        {"line at exactly the aperture", 50, 100, 1, 1},
        {"line just inside", 50, 100.5, 0, 1},
        {"outline at exactly the aperture", 0, -270, 1, 0},
        {"outline just outside", 0, -270.5, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pane.at(c.x, c.y);
        EXPECT_EQ(snap_aux_nearest_line(doc, &pane.pick, &pane.state, &pane.result, 3), c.line);
        pane.at(c.x, c.y);
        EXPECT_EQ(snap_aux_nearest_circle(doc, &pane.pick, &pane.state, &pane.result), c.circle);
    }
    // A line hit puts the point on the line; an outline hit on the outline.
    pane.at(50, 110);
    ASSERT_EQ(snap_aux_nearest_line(doc, &pane.pick, &pane.state, &pane.result, 3), 0);
    EXPECT_EQ(pane.result.kind, 9);
    EXPECT_EQ(pane.result.aux_line, 3);
    EXPECT_EQ(pane.result.flags, kSnapAuxLines);
    EXPECT_NEAR(pane.pick.snapped.x, 50, 1e-9);
    EXPECT_NEAR(pane.pick.snapped.y, 120, 1e-9);
    // From the first line, the reset line y = 0 is nearer.
    pane.at(50, 10);
    ASSERT_EQ(snap_aux_nearest_line(doc, &pane.pick, &pane.state, &pane.result, 1), 0);
    EXPECT_EQ(pane.result.aux_line, 1);
    // The cursor is hypot(30,60) ≈ 67.08 from the centre, so 17.08 from the outline. That is a
    // hit, projected onto the outline.
    pane.at(30, -260);
    ASSERT_EQ(snap_aux_nearest_circle(doc, &pane.pick, &pane.state, &pane.result), 0);
    EXPECT_EQ(pane.result.flags, kSnapAuxCircles);
    EXPECT_NEAR(std::hypot(pane.pick.snapped.x, pane.pick.snapped.y + 200), 50, 1e-9);
    // The centre strictly nearer than the outline.
    pane.at(5, -200);
    ASSERT_EQ(snap_aux_nearest_circle(doc, &pane.pick, &pane.state, &pane.result), 0);
    EXPECT_EQ(pane.result.flags, kSnapAuxCircles | kSnapObjectTests);
    EXPECT_EQ(pane.pick.snapped.y, -200);
}

TEST_F(SnapAux, CrossingsWithTheEdgeUnderTheCursor) {
    // The line y = 300 crosses the stick at (150,300). The circle around (150,300) with radius 100
    // crosses it at y = 200 and y = 400.
    set_circles(doc, {{150, 300, 100, 0}});
    add_line(doc, 0, 300, 0);
    add_stick(doc, {150, 100, 0}, {150, 500, 0});  // x = 150, across both

    // The line hit near the edge moves to the crossing.
    pane.at(152, 305);
    ASSERT_EQ(snap_aux_nearest_line(doc, &pane.pick, &pane.state, &pane.result, 3), 0);
    ASSERT_EQ(snap_aux_line_edge_crossing(doc, &pane.pick, &pane.state, &pane.result), 0);
    EXPECT_EQ(pane.result.kind, 7);
    EXPECT_EQ(pane.result.caption, 19606);
    EXPECT_EQ(pane.result.flags, kSnapAuxLines | kSnapAuxLineCrossing);
    EXPECT_NEAR(pane.pick.snapped.x, 150, 1e-9);
    EXPECT_NEAR(pane.pick.snapped.y, 300, 1e-9);

    // The circle meets the edge at y 200 and 400: the nearer one is taken.
    for (double y : {200.0, 400.0}) {
        SCOPED_TRACE(y);
        // The cursor sits 3 beyond the nearer crossing along y. From (153,197) that is about 3.04
        // outside the outline, within the aperture.
        pane.at(153, y + 3 * (y > 300 ? 1 : -1));
        ASSERT_EQ(snap_aux_nearest_circle(doc, &pane.pick, &pane.state, &pane.result), 0);
        ASSERT_EQ(snap_aux_circle_edge_crossing(doc, &pane.pick, &pane.state, &pane.result), 0);
        EXPECT_EQ(pane.result.kind, 7);
        EXPECT_EQ(pane.result.flags, kSnapAuxCircles | kSnapAuxCircleCrossing);
        EXPECT_NEAR(pane.pick.snapped.x, 150, 1e-9);
        EXPECT_NEAR(pane.pick.snapped.y, y, 1e-9);
    }

    // No edge under the cursor, or the objects hidden: nothing moves.
    pane.at(400, 303);
    ASSERT_EQ(snap_aux_nearest_line(doc, &pane.pick, &pane.state, &pane.result, 3), 0);
    // A crossing that finds no edge returns 1 and leaves the line hit as it was, still kind 9.
    EXPECT_EQ(snap_aux_line_edge_crossing(doc, &pane.pick, &pane.state, &pane.result), 1);
    EXPECT_EQ(pane.result.kind, 9);
    pane.show(kRenderObjects, false);
    pane.at(152, 305);
    ASSERT_EQ(snap_aux_nearest_line(doc, &pane.pick, &pane.state, &pane.result, 3), 0);
    EXPECT_EQ(snap_aux_line_edge_crossing(doc, &pane.pick, &pane.state, &pane.result), 1);
    EXPECT_EQ(pane.result.kind, 9);
}

// ---- reference of the angle measuring --------------------------------------------------

TEST_F(SnapAux, TakeReferenceAnswersByHitFlag) {
    set_circles(doc, {{10, 20, 5, 0}});
    add_line(doc, 0, 300, 30);
    const int part = add_stick(doc, {0, 0, 0}, {100, 100, 0});
    const int edge = doc_part_first_edge(*doc, part);
    struct Case {
        uint64_t flags;
        int answer;
        int pending;  // pending points added
        int marked;   // marked hint, 0 none
        int element;
    } cases[] = {
        {kSnapPoints | kSnapEdges, 6, 1, 0, 4},
        {kSnapRefPoints, 7, 1, 0, 0},
        {kSnapAuxPoints, 4, 1, 0, 0},
        {kSnapAuxCircleCentres, 4, 1, 0, 0},
        {kSnapEdgeCentres, 8, 1, 0, 0},
        {kSnapAuxCircles | kSnapObjectTests, 5, 1, 0, 0},
        {kSnapAxisTics | kSnapGridFallback, 10, 1, 0, 0},
        {kSnapAuxCircles | kSnapAuxCircleCrossing, 11, 1, 0, 0},
        {kSnapAuxLines | kSnapAuxLineCrossing, 12, 1, 0, 0},
        {kSnapGrid, 9, 1, 0, 0},
        {kSnapAuxLines, 1, 0, 3, 3},
        {kSnapEdges, 2, 0, 0, -edge},
        {kSnapAuxCircles, 3, 0, -1, -1},
        {kSnapGridFallback, -1, 0, 0, 0},
        {0, -1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.flags);
        // The pending points, marks and selections are shared state, so each case clears them
        // first and counts only its own.
        snap_aux_marked_circles_free();
        view_pending_points_clear();
        pick_clear_selection_sets(doc);
        pane.at(40, 60);
        // x and y always come back as this plane point (41,61), even when the answer is -1.
        pane.pick.snapped_plane_s = 41;
        pane.pick.snapped_plane_t = 61;
        SnapResult r{};
        r.flags = c.flags;
        r.point = 4;
        r.edge = edge;
        r.aux_line = 3;
        r.aux_circle = 1;
        double x = 0, y = 0, line[3] = {0, 0, 0};
        int element = 99;
        EXPECT_EQ(snap_aux_take_reference(doc, &pane.pick, &r, &x, &y, line, &element), c.answer);
        EXPECT_EQ(x, 41);
        EXPECT_EQ(y, 61);
        EXPECT_EQ(element, c.element);
        ASSERT_EQ(view_pending_point_count(), c.pending);
        if (c.pending) {
            const PendingPoint p = view_pending_point(1);
            EXPECT_EQ(p.x, 41);
            EXPECT_EQ(p.kind, 3);
            EXPECT_EQ(p.size, 1.5);
            EXPECT_EQ(p.pen, 37);
        }
        EXPECT_EQ(snap_aux_marked_circle_count(), c.marked ? 1 : 0);
        if (c.marked) {
            EXPECT_EQ(snap_aux_marked_circle(1), c.marked);
        }
        const SelectionSet edges = pick_selection_set_of(kSelectionEdges);
        EXPECT_EQ(edges.count == 1 && edges.items[1] == edge, c.answer == 2);
        if (c.answer == 1 || c.answer == 2) {
            // The foot of the cursor's plane point on the line.
            const double angle = c.answer == 1 ? 30 : 45;
            const double ox = 0, oy = c.answer == 1 ? 300 : 0;
            const double u =
                (40 - ox) * std::cos(angle * M_PI / 180) + (60 - oy) * std::sin(angle * M_PI / 180);
            EXPECT_NEAR(line[0], ox + u * std::cos(angle * M_PI / 180), 1e-9);
            EXPECT_NEAR(line[1], oy + u * std::sin(angle * M_PI / 180), 1e-9);
            EXPECT_NEAR(line[2], angle, 1e-9);
        }
        if (c.answer == 3) {
            // For a circle hit, line[] carries the centre x in [0] and the radius in [2]; the
            // circle is marked as −1.
            EXPECT_EQ(line[0], 10);
            EXPECT_EQ(line[2], 5);
        }
    }
}

TEST_F(SnapAux, TransientListsAndMarks) {
    AuxTempLine line{};
    double x, y, c[3];
    // With the transient lists empty, each getter answers -1 for index 1 and the count is 0.
    EXPECT_EQ(snap_aux_temp_line_count(), 0);
    EXPECT_EQ(snap_aux_temp_line_get(1, &line), -1);
    EXPECT_EQ(snap_aux_temp_point_get(1, &x, &y), -1);
    EXPECT_EQ(snap_aux_hint_path_count(4), 0) << "no path to count";
    EXPECT_EQ(snap_aux_hint_path_element(1, &x, &y, &x, &y, c), -1);
    // Marks are kept in call order, negative values included. Asking past the count gives 0.
    snap_aux_mark(3);
    snap_aux_mark(-2);
    EXPECT_EQ(snap_aux_marked_circle_count(), 2);
    EXPECT_EQ(snap_aux_marked_circle(2), -2);
    EXPECT_EQ(snap_aux_marked_circle(3), 0);
    snap_aux_marked_circles_free();
    EXPECT_EQ(snap_aux_marked_circle_count(), 0);
}

}  // namespace KV_FILE_ID
