// The drawing's extents as the views fit to them: the record order of the 3D
// extents, hidden parts left out, the default box of an empty drawing and
// the growth of a flat one, and the 2D extents as the axonometry projects.
#include "plot/drawing_extents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "model/part_visibility.h"
#include "ogl2/view_projection.h"
#include "ogl2/view_transform.h"
#include "tests/model/mesh_fixture.h"
#include "tests/model/relation_fixture.h"
#include "tests/support/test_document.h"

namespace {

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

}  // namespace

#include "ogl2/services_used.h"

namespace {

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

}  // namespace
