// The drawing's extents as the views fit to them: the record order of the 3D
// extents, hidden parts left out, the default box of an empty drawing and
// the growth of a flat one, and the 2D extents as the axonometry projects.
#include "plot/drawing_extents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include <cfloat>
#include <cmath>

#include "app/services_used.h"
#include "shell/frame_access.h"
#include "dimensions/dimension_table.h"
#include "foundation/degree_math.h"
#include "input/snap_aux.h"
#include "model/curves.h"
#include "model/lights.h"
#include "model/part_visibility.h"
#include "ogl2/view_projection.h"
#include "ogl2/view_transform.h"
#include "tests/model/mesh_fixture.h"
#include "tests/model/relation_fixture.h"
#include "tests/support/fake_view.h"
#include "tests/support/test_document.h"

namespace KV_FILE_ID {
using namespace kvtest;

void expect_record(const double* got, std::initializer_list<double> want, int n) {
    int i = 0;
    for (double w : want) {
        EXPECT_NEAR(got[i], w, 1e-9) << i;
        if (++i == n) break;
    }
}

TEST(DrawingExtents, ThreeDRecordRunsMinMaxPerAxis) {
    StartedDocument d;
    add_box_part(d.d, {1, 3, 6}, {2, 5, 9});
    add_box_part(d.d, {-4, 0, 0}, {-3, 1, 1});
    double out[6];
    EXPECT_EQ(plot_drawing_extents_3d(d.d, 1, out, 0, nullptr), 0);
    expect_record(out, {-4, 2, 0, 5, 0, 9}, 6);

    // A hidden part counts no more.
    IntList second = int_list({2});
    doc_hide_parts(d.d, &second);
    array_free(&second);
    plot_drawing_extents_3d(d.d, 1, out, 0, nullptr);
    expect_record(out, {1, 2, 3, 5, 6, 9}, 6);
}

TEST(DrawingExtents, EmptyDrawingTakesTheDefaultBoxAndFlatAxesGrow) {
    StartedDocument d;
    double out[6], out2[4];
    plot_drawing_extents_3d(d.d, 2, out, 0, nullptr);
    expect_record(out, {0, 1000, 0, 1000, 0, 1000}, 6);
    // Mode 2 leaves the model out.
    add_box_part(d.d, {1, 3, 6}, {2, 5, 9});
    plot_drawing_extents_3d(d.d, 2, out, 2, nullptr);
    expect_record(out, {0, 1000, 0, 1000, 0, 1000}, 6);
    d->settings.achsmarken_abstand = 0;
    plot_drawing_extents_3d(d.d, 2, out, 2, nullptr);
    expect_record(out, {0, 0.1, 0, 0.1, 0, 0.1}, 6);
    plot_drawing_extents_2d(d.d, 23, 50, out2, 2, nullptr);
    expect_record(out2, {0, 0.1, 0, 0.1}, 4);
}

TEST(DrawingExtents, TwoDIsTheModelProjectedIntoTheAxonometry) {
    StartedDocument d;
    const Pt lo{100, 50, 0}, hi{300, 150, 240};
    add_box_part(d.d, lo, hi);
    for (auto [a, b] : {std::pair{23.0, 50.0}, std::pair{90.0, 0.0}, std::pair{-10.0, 300.0}}) {
        double out[4];
        EXPECT_EQ(plot_drawing_extents_2d(d.d, a, b, out, 0, nullptr), 0);
        ViewTransform vt = ogl2_view_transform_default();
        ogl2_camera_set_axonometric_view(&vt, a, b, nullptr, nullptr);
        double want[4] = {1e300, -1e300, 1e300, -1e300};
        for (int k = 0; k < 8; ++k) {
            double p[4] = {k & 1 ? hi[0] : lo[0], k & 2 ? hi[1] : lo[1], k & 4 ? hi[2] : lo[2], 1};
            ogl2_vec4_transform(p, &vt.model_view);
            want[0] = std::min(want[0], p[0]);
            want[1] = std::max(want[1], p[0]);
            want[2] = std::min(want[2], p[1]);
            want[3] = std::max(want[3], p[1]);
        }
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(out[i], want[i], 1e-9) << a << " " << i;
    }
}

TEST(DrawingExtents, EmptyTwoDBoxRunsFromTheOriginToTheDefaultSize) {
    StartedDocument d;
    double out[4];
    plot_drawing_extents_2d(d.d, 23, 50, out, 0, nullptr);
    ViewTransform vt;
    ogl2_camera_for_view_type(d.d, &vt, 5, 23, 50, nullptr);
    Point3 px{}, py{};
    const Point3 x{1000, 0, 0}, y{0, 1000, 1000};
    ogl2_camera_project_point(&vt, &px, &x);
    ogl2_camera_project_point(&vt, &py, &y);
    EXPECT_NEAR(out[0], std::min(0.0, px.x), 1e-9);
    EXPECT_NEAR(out[1], std::max(0.0, px.x), 1e-9);
    EXPECT_NEAR(out[2], std::min(0.0, py.y), 1e-9);
    EXPECT_NEAR(out[3], std::max(0.0, py.y), 1e-9);
    EXPECT_GT(out[1] - out[0], 1);
    EXPECT_GT(out[3] - out[2], 1);
}

TEST(DrawingExtents, PointSetPlaneNamesTheFlatAxis) {
    // 1-based rows of three, as the point table holds them.
    auto plane = [](std::initializer_list<Pt> pts) {
        std::vector<double> rows(4, 0.0);
        for (const Pt& p : pts) rows.insert(rows.end(), p.begin(), p.end());
        return plot_point_set_plane(static_cast<int>(pts.size()), rows.data());
    };
    EXPECT_EQ(plane({{0, 0, 3}, {100, 0, 3}, {0, 50, 3}}), 1);
    EXPECT_EQ(plane({{0, 7, 0}, {100, 7, 0}, {0, 7, 50}}), 2);
    EXPECT_EQ(plane({{4, 0, 0}, {4, 100, 0}, {4, 0, 50}}), 3);
    // x is asked first: a line along z is flat in x.
    EXPECT_EQ(plane({{4, 7, 0}, {4, 7, 50}}), 3);
    EXPECT_EQ(plane({{0, 0, 0}, {100, 20, 0}, {0, 50, 30}}), 5);
    EXPECT_EQ(plot_point_set_plane(0, nullptr), 5);
}

TEST(DrawingExtents, ASinglePointHasAMillimetreBoxAndAnEmptyModelTheTolerance) {
    StartedDocument d;
    EXPECT_EQ(plot_model_size(d.d), geom_tolerance);
    add_mesh_part(d.d, {{10, 20, 30}}, {});
    double box[6];
    const double diagonal = plot_model_box(d.d, box);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(box[k + 3] - box[k], 1.0, 1e-12) << k;
    EXPECT_NEAR(box[0], 9.5, 1e-12);
    EXPECT_NEAR(diagonal, std::sqrt(3.0), 1e-12);
    EXPECT_NEAR(plot_model_size(d.d), std::sqrt(3.0), 1e-12);
}

TEST(DrawingExtents, RenderScaleKeepsOnlyPositiveValues) {
    const double start = plot_remember_render_scale(0);
    EXPECT_EQ(start, 1.0);  // nothing stored it yet in this program
    EXPECT_EQ(plot_remember_render_scale(-1), 1.0);
    EXPECT_EQ(plot_remember_render_scale(2.5), 2.5);
    EXPECT_EQ(plot_remember_render_scale(0), 2.5);
    EXPECT_EQ(plot_remember_render_scale(1.0), 1.0);
}

TEST(DrawingExtents, RectCornersRunCounterClockwiseFromTheLowerLeft) {
    const double box[4] = {1, 5, 2, 8};
    double c[8];
    plot_rect_to_corners(c, box);
    const double want[8] = {1, 2, 5, 2, 5, 8, 1, 8};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(c[i], want[i]) << i;
}

// The main window's mode as the extents see it; the real frame again at the end.
struct FrameMode {
    Ui2FrameLink link;
    explicit FrameMode(int mode) {
        link.mode = mode;
        ui2_set_frame_link(&link);
    }
    ~FrameMode() { ui2_set_frame_link(nullptr); }
};

// A model box 0..100 on every axis, seen from a 3D view or the plot view.
struct ViewObjects : ::testing::Test {
    StartedDocument d;
    double out[6] = {};
    ViewObjects() {
        add_box_part(d.d, {0, 0, 0}, {100, 100, 100});
        doc_lights_free(d.d);  // no default light
        d->display.camera = 1;
        d->display.light_sources = 1;
    }
    ~ViewObjects() override {
        doc_curves_in_extents(0);
        plot_light_radius(0);
        plot_keep_far_lights(0);
    }
    void extents(const double* camera_box = nullptr) {
        plot_drawing_extents_3d(d.d, 1, out, 0, camera_box);
    }
};

TEST_F(ViewObjects, CameraLightsAndCurvesCountOnlyOutsideThePlotView) {
    const double camera[6] = {-500, 0, 0, 50, 50, 50};
    const int spot = doc_light_add(d.d, 2);
    doc_light_set_position(d.d, spot, 0, 0, 900);
    doc_light_set_direction(d.d, spot, 0, 6, 0);  // aim point 6 x model size / 6 out in y
    const Point3 p[2] = {{0, 0, 0}, {0, 0, -300}}, t[2] = {{0, 0, 0}, {0, 0, 0}};
    ASSERT_GE(doc_curve_append(d.d, 2, p, p, t, t, 0), 1);
    doc_curves_in_extents(1);
    {
        FrameMode plot(2);
        extents(camera);
        expect_record(out, {0, 100, 0, 100, 0, 100}, 6);
    }
    FrameMode model(1);
    extents(camera);
    double ax = 0, ay = 0, az = 0;
    doc_light_aim_point(*d.d, spot, &ax, &ay, &az);
    ASSERT_GT(ay, 100);
    expect_record(out, {-500, 100, 0, ay, -300, 900}, 6);

    // The same switches out: the camera and lights stay out.
    d->display.camera = 0;
    d->display.light_sources = 0;
    doc_curves_in_extents(0);
    extents(camera);
    expect_record(out, {0, 100, 0, 100, 0, 100}, 6);
}

TEST_F(ViewObjects, AFarPointLightCountsOnlyWhenKept) {
    FrameMode model(1);
    const int light = doc_light_add(d.d, 1);
    doc_light_set_position(d.d, light, 0, 0, 1000);
    plot_light_radius(1100);  // 1000 is inside 0.95 x 1100
    extents();
    EXPECT_NEAR(out[5], 1000, 1e-9);
    plot_light_radius(1000);  // beyond 950
    extents();
    EXPECT_NEAR(out[5], 100, 1e-9);
    plot_keep_far_lights(1);
    extents();
    EXPECT_NEAR(out[5], 1000, 1e-9);
    // A spot light is never far.
    plot_keep_far_lights(0);
    doc_light_set_position(d.d, doc_light_add(d.d, 4), 0, 0, -2000);
    extents();
    EXPECT_NEAR(out[4], -2000, 1e-9);
}

TEST_F(ViewObjects, AuxiliaryLinesWidenTheFitOfAViewWithAPlaneOutsideThePlotView) {
    d->display.camera = 0;
    d->display.light_sources = 0;
    // Two auxiliary points beyond the box in the user plane (the table's
    // first point is the origin and counts for nothing).
    snap_aux_reset(d.d);
    for (const AuxPoint& p : {AuxPoint{-300, 50}, AuxPoint{250, 700}}) {
        const int n = snap_aux_point_count(d.d, -1) + 1;
        d->hints.points[n] = p;
        snap_aux_point_count(d.d, n);
    }
    struct Case {
        const char* what;
        int frame_mode;  // 1 the 3D view, 2 the plot view
        int four_panes;
        int camera_type;  // of the 3D view: the plane the hints lie in
        int mode;
        std::initializer_list<double> want;
    } cases[] = {
        {"top view: x and y widen", 1, 0, 1, 1, {-300, 250, 0, 700, 0, 100}},
        {"front view: x and z widen", 1, 0, 2, 1, {-300, 250, 0, 100, 0, 700}},
        {"mode 0 asks for none", 1, 0, 1, 0, {0, 100, 0, 100, 0, 100}},
        {"the plot view shows none", 2, 0, 1, 1, {0, 100, 0, 100, 0, 100}},
        {"four panes have no single plane", 1, 1, 1, 1, {0, 100, 0, 100, 0, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeFrame frame(c.frame_mode);
        frame.view.four = c.four_panes;
        frame.view.cameras[0].type = c.camera_type;
        plot_drawing_extents_3d(d.d, 1, out, c.mode, nullptr);
        expect_record(out, c.want, 6);
    }
}

TEST_F(ViewObjects, DimensionsWidenTheExtentsWhileShownAndModeTwoLeavesThemOut) {
    const int fp = doc_part_first_point(*d.d, 1);
    const int n = dim_add(d.d);
    Dimension& r = d->dims.records[n];
    r.type = 1;
    r.plane = 1;
    r.ref1 = DimensionRef{1, fp, 0, 0, 0};
    r.ref2 = DimensionRef{1, fp + 1, 0, 0, 0};
    r.line_distance = -400;  // far below the box in the top view
    r.text_height = 2.5;
    r.in_object_units = 1;
    r.layer = 1;
    extents();
    EXPECT_TRUE(out[2] < -300 || out[3] > 400) << out[2] << " " << out[3];
    EXPECT_NEAR(out[1], 100 + 4, 1e-6);  // text margin of 1.6 x 2.5
    d->dimension_switch = 0;
    extents();
    expect_record(out, {0, 100, 0, 100, 0, 100}, 6);
    // Mode 2 leaves the model out, and the dimensions with it.
    d->dimension_switch = 1;
    plot_drawing_extents_3d(d.d, 1, out, 2, nullptr);
    expect_record(out, {0, 1000, 0, 1000, 0, 1000}, 6);
}

}  // namespace KV_FILE_ID

#include "ogl2/services_used.h"

namespace KV_FILE_ID {

TEST(DrawingExtents, ArcSegmentCountFollowsTheRadiusAgainstTheWindow) {
    EXPECT_EQ(plot_arc_segment_count(nullptr, 5), 36);
    ViewTransform vt = ogl2_view_transform_default();
    vt.x0 = -500, vt.x1 = 500;  // 1000 wide
    vt.y0 = 100, vt.y1 = 900;   // 800 high: the smaller side
    const std::pair<double, int> cases[] = {
        {7.99, 12},  {8, 20},      {40, 36},    {80, 72},    {799, 72}, {800, 360},
        {1600, 720}, {4000, 3600}, {-7.99, 12}, {-800, 360}, {0, 12},
    };
    for (const auto& [r, count] : cases) EXPECT_EQ(plot_arc_segment_count(&vt, r), count) << r;
}

}  // namespace KV_FILE_ID
