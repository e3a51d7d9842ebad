// The object snap engine: which tests the snap-mode word, the display and
// Alt choose; the order of the object tests; hints against the grid
// fallback; the grid, axis and tic test in standard, reversed, axonometric
// and perspective panes; the camera snaps; the user coordinate system
// restored; and a corner of the sample project in a fitted front view.
#include "input/snap_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "input/snap_aux.h"
#include "input/ucs.h"
#include "model/curves.h"
#include "model/geometry_tables.h"
#include "model/part_boxes.h"
#include "model/part_table.h"
#include "model/layers.h"
#include "model/ref_points.h"
#include "model/services_used.h"
#include "ogl2/view_transform.h"
#include "projectfile/load_project.h"
#include "tests/model/mesh_fixture.h"
#include "views/view_params.h"
#include "snap_fixture.h"

namespace KV_FILE_ID {
using namespace kvtest;

int add_stick(Document* doc, Point3 a, Point3 b) {
    const int first = doc->points.count + 1;
    doc_add_point_xyz(doc, 0, a.x, a.y, a.z);
    doc_add_point_xyz(doc, 0, b.x, b.y, b.z);
    doc_add_edge(doc, 0, first, first + 1, 0, 0, 1, 1);
    return doc_add_part_with_entry(doc, 0, 1, first, first + 1, 1, 0, doc->edges.count,
                                   doc->edges.count);
}

void add_line(Document* doc, double x, double y, double angle) {
    const int n = snap_aux_line_count(doc, -1) + 1;
    doc->hints.lines[n] = AuxLine{x, y, angle, 0};
    snap_aux_line_count(doc, n);
}

class SnapEngine : public testing::Test {
protected:
    SnapPane pane;
    Document* doc = pane.doc;
    PickContext& pick = pane.pick;
    SnapResult& result = pane.result;
    void SetUp() override {
        doc->settings.snap_axtic = 1;
        doc->settings.snap_raster = 0;
    }
};

// ---- choice of tests ---------------------------------------------------------------------

TEST_F(SnapEngine, GridOnlyWordsLeaveTheObjectsAlone) {
    const int part = add_stick(doc, {5, 300, 0}, {5, 900, 0});
    ASSERT_EQ(doc_part_add_ref_point(doc, part, 5, 300, 0, 0), 1);
    // Only reference points and the fallback, all parts: the grid test
    // alone puts the point on the axis.
    pane.at(5, 300);
    EXPECT_EQ(pane.find(kSnapRefPoints | kSnapGridFallback), 0);
    EXPECT_EQ(pick.snapped.x, 0);
    EXPECT_EQ(pick.snapped.y, 300);
    // With an include list the sequence runs, every choice off: the
    // object tests see the reference point; the fallback does not run.
    array_int_append(part, &pane.state.include);
    pane.at(5, 300);
    EXPECT_EQ(pane.find(kSnapRefPoints | kSnapGridFallback), 2);
    EXPECT_EQ(result.part, part);
    pane.at(60, 620);
    EXPECT_EQ(pane.find(kSnapRefPoints | kSnapGridFallback), 0);
    EXPECT_EQ(pick.snapped_x, 60) << "no fallback with an include list";
    // Nothing of the low half: nothing at all.
    pane.at(5, 300);
    EXPECT_EQ(pane.find(uint64_t{1} << 40), 0);
    EXPECT_EQ(pick.snapped_x, 5);
}

TEST_F(SnapEngine, SolidDisplayAndAltChooseTheFaceTests) {
    add_box_part(doc, {0, 0, 0}, {400, 400, 100});
    struct Case {
        bool solid, alt;
        int kind;
    } cases[] = {{true, false, 15}, {true, true, 0}, {false, false, 0}, {false, true, 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "solid " << c.solid << " alt " << c.alt);
        pane.show(kRenderSolid, c.solid);
        pane.at(150, 230);  // over the top face, far from its corners and edges
        pick.alt = c.alt ? 1 : 0;
        EXPECT_EQ(pane.find(kSnapFaces), c.kind);
        pane.at(203, 198);  // near the top face's centre
        pick.alt = c.alt ? 1 : 0;
        EXPECT_EQ(pane.find(kSnapFaceCentres), c.kind == 0 ? 0 : 22);
    }
}

TEST_F(SnapEngine, HintLineNeedsItsBitUnlessAnEdgeCrossesIt) {
    add_line(doc, 0, 300, 0);
    add_stick(doc, {150, 100, 0}, {150, 500, 0});
    struct Case {
        const char* what;
        double x, y;
        uint64_t word;
        int kind;
        uint64_t flag;
    } cases[] = {
        {"line alone, no 0x200: discarded", 400, 305, kSnapAuxPoints, 0, 0},
        {"line alone with 0x200", 400, 305, kSnapAuxLines, 9, kSnapAuxLines},
        {"crossing an edge", 152, 305, kSnapAuxPoints, 7, kSnapAuxLineCrossing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pane.at(c.x, c.y);
        EXPECT_EQ(pane.find(c.word), c.kind);
        EXPECT_EQ(result.flags & c.flag, c.flag);
        if (c.kind == 0) {
            EXPECT_EQ(pick.snapped_x, c.x) << "a discarded hit leaves the point";
            EXPECT_EQ(pick.snapped_y, c.y);
            EXPECT_EQ(result.flags, 0u);
        } else {
            EXPECT_NEAR(pick.snapped.y, 300, 1e-9);
        }
    }
}

TEST_F(SnapEngine, FallbackReplacesAnAuxiliaryCircleOnlyWithAGridHit) {
    doc->hints.circle_capacity = 1;
    snap_aux_reset(doc);
    doc->hints.circles[1] = AuxCircle{100, 500, 100, 0};  // touches the y axis at (0, 500)
    snap_aux_circle_count(doc, 1);
    pane.state.no_grid_first = 1;

    pane.at(5, 497);
    EXPECT_EQ(pane.find(kSnapAuxCircles | kSnapGridFallback | kSnapAxisTics), 8);
    EXPECT_EQ(result.flags, kSnapAxisTics | kSnapGridFallback);
    EXPECT_EQ(result.aux_circle, 0);
    EXPECT_EQ(pick.snapped.x, 0);
    EXPECT_EQ(pick.snapped.y, 500);

    // Without tics the fallback only moves the point, which is no hit: the
    // circle stands, with its point.
    pane.at(5, 497);
    EXPECT_EQ(pane.find(kSnapAuxCircles | kSnapGridFallback), 10);
    EXPECT_EQ(result.aux_circle, 1);
    EXPECT_NEAR(std::hypot(pick.snapped.x - 100, pick.snapped.y - 500), 100, 1e-9);
    EXPECT_NEAR(pick.snapped_plane_s, pick.snapped.x, 1e-9);
}

TEST_F(SnapEngine, ObjectTestsRunInTheirOrder) {
    doc->curves_shown = 1;
    const Point3 start[1] = {{302, 300, 0}}, end[1] = {{900, 300, 0}}, tangent[1] = {{1, 0, 0}};
    ASSERT_EQ(doc_curve_append(doc, 1, start, end, tangent, tangent, 0), 1);
    const int part = add_stick(doc, {301, 301, 0}, {800, 800, 0});
    const uint64_t word = kSnapAuxPoints | kSnapCurveControlPoints | kSnapPoints;
    doc->hints.points[2] = AuxPoint{300, 300};
    snap_aux_point_count(doc, 2);
    struct Case {
        const char* what;
        int points;  // auxiliary points
        int curves_shown;
        int kind;
    } cases[] = {
        {"auxiliary point first", 2, 1, 7},
        {"then the curve's control point", 1, 1, 12},
        {"then the part's point", 1, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        snap_aux_point_count(doc, c.points);
        doc->curves_shown = c.curves_shown;
        pane.at(300, 300);
        EXPECT_EQ(pane.find(word), c.kind);
    }
    EXPECT_EQ(result.part, part);
}

// ---- grid, axes and tics -------------------------------------------------------------------

TEST_F(SnapEngine, GridAxesAndTicsInATopView) {
    doc->grid_spacing[0] = doc->grid_spacing[1] = 250;
    struct Case {
        const char* what;
        bool raster, grid_shown;
        uint64_t word;
        int mode;  // 2: through snap_find; else the mode of a direct call
        double x, y;
        int kind, caption;
        uint64_t flags;
        double to_x, to_y;  // where the point goes (the cursor: not moved)
    } cases[] = {
        {"grid", true, true, kSnapGrid | kSnapGridFallback, 2, 245, 490, 1, 19600, kSnapGrid, 250,
         500},
        {"grid point beyond the aperture", true, true, kSnapGrid | kSnapGridFallback, 2, 125, 490,
         0, 0, 0, 125, 490},
        {"tic", false, false, kSnapGridFallback | kSnapAxisTics, 2, 5, 497, 8, 19607,
         kSnapAxisTics | kSnapGridFallback, 0, 500},
        {"origin", false, false, kSnapGridFallback | kSnapAxisTics, 2, 3, 4, 8, 19607,
         kSnapAxisTics | kSnapGridFallback, 0, 0},
        {"tic flag clear: onto the axis, no kind", false, false, kSnapGridFallback, 2, 5, 497, 0, 0,
         0, 0, 500},
        {"along the x axis", false, false, kSnapGridFallback | kSnapAxisTics, 2, 397, -6, 8, 19607,
         kSnapAxisTics | kSnapGridFallback, 400, 0},
        {"axis in the fallback", false, false, kSnapGridFallback | kSnapAxisTics, 1, 5, 540, 6,
         19605, kSnapGridFallback, 0, 540},
        {"no axis point in grid-first mode", false, false, kSnapGridFallback | kSnapAxisTics, -1, 5,
         540, 0, 0, 0, 5, 540},
        {"far from both axes", false, false, kSnapGridFallback | kSnapAxisTics, 2, 300, 540, 0, 0,
         0, 300, 540},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        doc->settings.snap_raster = c.raster ? 1 : 0;
        pane.show(kRenderGrid, c.grid_shown);
        pane.at(c.x, c.y);
        if (c.mode == 2) {
            pane.find(c.word);
        } else {
            pane.state.snap_mode = c.word;
            snap_grid_axes(doc, &pick, &result, &pane.settings, &pane.state, &pick.view, c.mode,
                           (c.word & kSnapAxisTics) != 0);
        }
        EXPECT_EQ(result.kind, c.kind);
        EXPECT_EQ(result.caption, c.caption);
        EXPECT_EQ(result.flags, c.flags);
        EXPECT_NEAR(pick.snapped_x, c.to_x, 1e-9);
        EXPECT_NEAR(pick.snapped_y, c.to_y, 1e-9);
        if (c.to_x != c.x || c.to_y != c.y) {
            EXPECT_NEAR(pick.snapped.x, c.to_x, 1e-9);
            EXPECT_NEAR(pick.snapped.y, c.to_y, 1e-9);
            EXPECT_NEAR(pick.snapped_plane_s, c.to_x, 1e-9);
            EXPECT_NEAR(pick.snapped_ucs.y, c.to_y, 1e-9);
        }
    }
}

TEST_F(SnapEngine, GridInReversedAxonometricAndPerspectivePanes) {
    doc->grid_spacing[0] = doc->grid_spacing[1] = doc->grid_spacing[2] = 250;
    doc->settings.snap_raster = 1;
    pane.show(kRenderGrid, true);
    const uint64_t grid = kSnapGrid | kSnapGridFallback;

    // A reversed top view shows x mirrored: the grid point under the
    // cursor is stored with its first coordinate negated.
    pane.look(-1);
    pane.at(245, 490);
    EXPECT_EQ(pane.find(grid), 1);
    EXPECT_EQ(pick.snapped_plane_s, -250);
    EXPECT_NEAR(pick.snapped.x, -250, 1e-9);
    EXPECT_NEAR(pick.snapped_x, 250, 1e-9);

    // Axonometry: a grid point 25 from the pointer's plane point, beyond
    // the aperture of 20 unless the pitch of 30 doubles it.
    for (const double pitch : {30.0, 90.0}) {
        SCOPED_TRACE(pitch);
        pane.look(5, pitch, 30);
        pane.at_point({275, 500, 0});
        EXPECT_EQ(pane.find(grid), pitch == 30.0 ? 1 : 0);
        if (pitch == 30.0) {
            EXPECT_NEAR(pick.snapped.x, 250, 1e-9);
            EXPECT_NEAR(pick.snapped.y, 500, 1e-9);
        }
    }

    // Perspective: a grid corner near the pointer while the grid is shown;
    // never a move while it is hidden, whatever the tics say.
    pane.look_perspective();
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown);
        pane.show(kRenderGrid, shown);
        pane.at_point({250, 500, 0}, 0.001, 0.001);
        const Point3 before = pick.snapped;
        EXPECT_EQ(pane.find(grid | kSnapAxisTics), shown ? 1 : 0);
        if (shown) {
            EXPECT_NEAR(pick.snapped.x, 250, 1e-9);
            EXPECT_NEAR(pick.snapped.y, 500, 1e-9);
        } else {
            EXPECT_EQ(pick.snapped_x, pick.cursor_x);
            EXPECT_EQ(pick.snapped.x, before.x);
        }
    }
}

// ---- auxiliary lines in a perspective pane ---------------------------------------------------

TEST_F(SnapEngine, AuxiliaryLineDistanceInPerspective) {
    pane.look_perspective();  // from (0, -2000, 2000) at the origin, near distance 10
    struct Case {
        const char* what;
        double x, y, angle;  // the line
        Point3 cursor;       // the cursor at this point's view position
        int answer;
        double distance;  // when answered 0 (below 1e-9: on the line)
    } cases[] = {
        {"receding line, cursor on it", 0, 0, 90, {0, 500, 0}, 0, 0},
        {"receding line, cursor beside it", 0, 0, 90, {1000, 500, 0}, 0, -1},
        {"parallel to the view plane, in front", 0, -1000, 0, {250, -1000, 0}, 0, 0},
        {"parallel to the view plane, behind the viewer", 0, -5000, 0, {0, 0, 0}, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pane.at_point(c.cursor);
        const double point[2] = {c.x, c.y};
        double d = -7;
        EXPECT_EQ(snap_aux_line_view_distance(doc, &pick, point, c.angle, &d), c.answer);
        if (c.answer == 0 && c.distance == 0) {
            EXPECT_NEAR(d, 0, 1e-9);
        }
        if (c.distance < 0) {
            EXPECT_GT(d, 10 * pick.pick_radius);
        }
    }
}

// ---- camera snaps --------------------------------------------------------------------------

TEST_F(SnapEngine, ViewingRayAndScreenCornersOfTheCameraBlock) {
    doc_gizmo_enabled(doc, 1);
    view_params_set_angle(doc, 60);
    view_params_set_aspect(doc, 1.5);
    view_params_set_target(doc, 0, 0, 0);
    view_params_set_eye(doc, 0, -1000, 0);
    const uint64_t word = kSnapGizmo | kSnapViewingRay;
    struct Case {
        double distance;  // image-plane distance
        int caption, element;
    } cases[] = {{300, 24154, 12}, {400, 24157, 14}, {700, 24157, 14}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        view_params_set_distance(doc, c.distance);
        view_params_frame(view_camera_block(doc));
        pane.at(3, -600);  // 40 % of the way, beside the line
        EXPECT_EQ(pane.find(word), 20);
        EXPECT_EQ(result.caption, c.caption);
        EXPECT_EQ(result.element_code, c.element);
        EXPECT_EQ(result.flags, kSnapViewingRay);
        EXPECT_NEAR(pick.snapped.y, -600, 1e-9);
        EXPECT_NEAR(pick.snapped.x, 0, 1e-9);
    }
    // Behind the eye, or beyond 1.05 times the target: no ray.
    for (const double y : {-1100.0, 60.0}) {
        pane.at(3, y);
        EXPECT_EQ(pane.find(word), 0) << y;
    }

    // A corner of the image rectangle: the focus point. Seen from the
    // front the ray is a point, and the corners are apart.
    pane.look(2);
    const ViewParams* block = view_camera_block(doc);
    const Point3 corner{block->corners[2][0], block->corners[2][1], block->corners[2][2]};
    pane.at_point(corner, 4, -3);
    EXPECT_EQ(pane.find(word), 21);
    EXPECT_EQ(result.caption, 24155);
    EXPECT_EQ(result.element_code, 13);
    EXPECT_EQ(result.screen_corner, 2);
    EXPECT_EQ(result.flags, kSnapScreenCorner);
    double focus[3];
    view_params_focus_point(*doc, focus);
    EXPECT_NEAR(pick.snapped.y, focus[1], 1e-9);
    EXPECT_NEAR(pick.snapped.z, focus[2], 1e-9);
    EXPECT_NEAR(pick.snapped_x, pane.view_of(corner).x, 1e-9);
    EXPECT_NEAR(pick.snapped_y, pane.view_of(corner).y, 1e-9);

    // Without the gizmo setting the directions never run.
    doc_gizmo_enabled(doc, 0);
    pane.at(3, -600);
    EXPECT_EQ(pane.find(word), 0);
}

TEST_F(SnapEngine, GizmoCentreAndArrows) {
    doc_gizmo_enabled(doc, 1);
    SnapGizmoItem item{{100, 100, 0}, {0, 200, 200, 200, 200}, 0, 11};
    snap_gizmo_items_set(&item, 1);
    struct Case {
        const char* what;
        double x, y;
        int kind, element, caption;
    } cases[] = {
        {"centre", 110, 95, 17, 5, 18654},     {"x arrow", 250, 130, 17, 2, 18651},
        {"y arrow", 70, 250, 17, 3, 18652},    {"past the arrow's end", 320, 100, 0, 0, 0},
        {"behind its base", 20, 100, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pane.at(c.x, c.y);
        EXPECT_EQ(pane.find(kSnapGizmo), c.kind);
        EXPECT_EQ(result.element_code, c.element);
        EXPECT_EQ(result.caption, c.caption);
        if (c.kind != 0) {
            EXPECT_EQ(result.sub_kind, 11);
            EXPECT_EQ(result.gizmo_item, 1);
            EXPECT_NEAR(pick.snapped.x, 100, 1e-9);
        }
    }
    snap_gizmo_items_set(nullptr, 0);
}

// ---- the user coordinate system -------------------------------------------------------

TEST_F(SnapEngine, UserCoordinatesAreOnAgainAfterEverySnap) {
    doc->ucs.origin[0] = 10;
    for (int k = 0; k < 3; ++k) doc->ucs.rotation[4 * k] = doc->ucs.inverse[4 * k] = 1;
    input_ucs_enabled(doc, 1);
    add_stick(doc, {310, 300, 0}, {900, 300, 0});
    for (const uint64_t word : {uint64_t{0}, kSnapGridFallback, kSnapPoints, kSnapAuxPoints}) {
        pane.at(300, 300);
        pane.find(word);
        EXPECT_EQ(input_ucs_enabled(doc, -1), 1) << word;
    }
}

// ---- the sample project -----------------------------------------------------------------

TEST(SnapSample, CabinetCornerInAFittedFrontView) {
    SnapPane pane;
    Document* doc = pane.doc;
    const std::string sample = std::string(KV_SOURCE_DIR) + "/examples/sample.kvo";
    ASSERT_EQ(projfile_load_project(doc, sample.c_str(), 0), 0);
    ASSERT_GT(doc->parts.count, 0);
    // The front view's window around the model's box, with a margin.
    ViewTransform vt{};
    ogl2_camera_for_view_type(doc, &vt, 2, 0, 0, nullptr);
    Point3 lo{}, hi{};
    ASSERT_GE(doc_model_extents(doc, &lo, &hi), 0);
    double w[4] = {1e300, -1e300, 1e300, -1e300};
    for (int k = 0; k < 8; ++k) {
        const Point3 c{(k & 1) ? hi.x : lo.x, (k & 2) ? hi.y : lo.y, (k & 4) ? hi.z : lo.z};
        Point3 v{};
        ogl2_camera_project_point(&vt, &v, &c);
        w[0] = std::min(w[0], v.x - 100);
        w[1] = std::max(w[1], v.x + 100);
        w[2] = std::min(w[2], v.y - 100);
        w[3] = std::max(w[3], v.y + 100);
    }
    ogl2_camera_for_view_type_window(doc, &vt, 2, 0, 0, nullptr, w[0], w[1], w[2], w[3]);
    pane.take(vt, 2);
    pane.pick.pick_radius = (vt.x1 - vt.x0) * 0.01;

    // A corner whose view position the other points either share (behind
    // or in front of it) or keep well away from: the point snap must find
    // the front one of those sharing it, from a little beside it.
    const double r = pane.pick.pick_radius;
    const int n = doc->points.count;
    std::vector<Point3> views(static_cast<size_t>(n) + 1);
    for (int k = 1; k <= n; ++k) {
        Point3 p{};
        doc_point(*doc, 0, k, &p.x, &p.y, &p.z);
        views[k] = pane.view_of(p);
    }
    int corner = 0;
    for (int k = 1; k <= n && corner == 0; ++k) {
        int front = k;
        bool clean = true;
        for (int j = 1; j <= n && clean; ++j) {
            const double d = std::hypot(views[j].x - views[k].x, views[j].y - views[k].y);
            if (d < 1e-6) {
                if (views[j].z < views[front].z - 1e-6) front = j;
            } else {
                clean = d > 2.5 * r;
            }
        }
        if (clean) corner = front;
    }
    ASSERT_NE(corner, 0);
    Point3 p{};
    doc_point(*doc, 0, corner, &p.x, &p.y, &p.z);
    pane.at_point(p, 0.4 * r, -0.3 * r);
    EXPECT_EQ(pane.find(kSnapPoints | kSnapGridFallback), 3);
    EXPECT_EQ(pane.result.caption, 19602);
    EXPECT_EQ(pane.result.point, corner);
    int first = 0;
    for (int part = 1; part <= doc->parts.count; ++part)
        if (corner >= doc_part_first_point(*doc, part) && corner <= doc_part_last_point(*doc, part))
            first = part;
    EXPECT_EQ(pane.result.part, first);
    EXPECT_NEAR(pane.pick.snapped_ucs.x, p.x, 1e-9);
    EXPECT_NEAR(pane.pick.snapped_ucs.y, p.y, 1e-9);
    EXPECT_NEAR(pane.pick.snapped_ucs.z, p.z, 1e-9);
}

}  // namespace KV_FILE_ID
