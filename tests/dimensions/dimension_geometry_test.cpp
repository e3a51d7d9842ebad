// Geometry of dimensions: the dimension line of linear types by plane, the
// measured value, the circle, text point and line start of radial ones, the
// sweep of an arc, references to a radial centre, the validity test, and
// the upright reading angle of texts.
#include <gtest/gtest.h>

#include <cmath>

#include "dimensions/dimension_accessors.h"
#include "dimensions/dimension_geometry.h"
#include "dimensions/dimension_table.h"
#include "foundation/pick_records.h"
#include "model/geometry_tables.h"
#include "model/layers.h"
#include "model/services_used.h"
#include "ogl2/plane_frame.h"
#include "ogl2/view_projection.h"
#include "ogl2/view_transform.h"
#include "test_document.h"

namespace KV_FILE_ID {
using namespace kvtest;

struct Xyz {
    double x, y, z;
};

// Compares each coordinate with tolerance eps; the default 1e-9 suits exact constructions, and the
// pick test widens it to 1e-6 because that point passes through a projection and back.
void expect_at(const AnnotationPoint& p, Xyz want, double eps = 1e-9) {
    EXPECT_NEAR(p.x, want.x, eps);
    EXPECT_NEAR(p.y, want.y, eps);
    EXPECT_NEAR(p.z, want.z, eps);
}

// Straight 3D Euclidean distance, used to check radii and text offsets without caring which side
// of the centre a point falls on.
double distance(const AnnotationPoint& a, const AnnotationPoint& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                     (a.z - b.z) * (a.z - b.z));
}

// Each test gets a fresh StartedDocument; the helpers append points and dimensions to it, so
// indices returned by one call stay valid for the rest of that test.
class DimensionGeometryTest : public ::testing::Test {
protected:
    StartedDocument d;
    Document* doc() { return d.d; }
    // Builds the camera for a view type with zero offsets; geometry() and measured() pass the
    // dimension's plane number here, so plane 1 is read in the top view, 2 and 3 in their own
    // views.
    ViewTransform view(int type) {
        ViewTransform vt{};
        ogl2_camera_for_view_type(doc(), &vt, type, 0.0, 0.0, nullptr);
        return vt;
    }
    // Returns the new point's index, which DimensionRef kind 1 uses as its second field.
    int point(Xyz p) { return doc_add_point(doc(), 0, p.x, p.y, p.z, 0); }
    // A linear dimension between two new points.
    int linear(int type, int plane, Xyz a, Xyz b, double distance) {
        const int n = dim_add(doc());
        dim_set_type(doc(), n, type, 0);
        dim_set_plane(doc(), n, plane, 0);
        const DimensionRef r1{1, point(a), 0, 0, 0}, r2{1, point(b), 0, 0, 0};
        dim_set_refs(doc(), n, &r1, &r2, 0);
        dim_set_line_distance(doc(), n, distance, 0);
        return n;
    }
    // A type-4 dimension in plane 1 through three stored points; with arc factor 1.5 the tests
    // expect the text point 15 from a centre of radius 10.
    int radial(Xyz a, Xyz b, Xyz c) {
        const int n = dim_add(doc());
        dim_set_type(doc(), n, 4, 0);
        dim_set_plane(doc(), n, 1, 0);
        dim_set_radial_points(doc(), n, point(a), point(b), point(c), 0);
        dim_set_arc_factor(doc(), n, 1.5, 0);
        dim_set_arc_end_mode(doc(), n, 1, 0);
        return n;
    }
    // Uses EXPECT rather than ASSERT so a failing call still returns the zero-initialised geometry
    // and the caller's own checks report the wrong values.
    DimensionGeometry geometry(int n, int type = 1) {
        const ViewTransform vt = view(type);
        PlaneFrame frame{};
        DimensionGeometry g{};
        EXPECT_EQ(dim_linear_geometry(doc(), DimensionKey{0, 0, n, 0}, &vt, &frame, &g, 0, 0), 0);
        return g;
    }
    // valid starts at -1 so the check proves the call actually wrote it and did not just leave it
    // unchanged.
    double measured(int n, int type = 1) {
        const ViewTransform vt = view(type);
        int valid = -1;
        const double value = dim_measured_length(doc(), DimensionKey{0, 0, n, 0}, &vt, &valid);
        EXPECT_EQ(valid, 1);
        return value;
    }
};

// Type 1 measures along the first axis of the plane, type 0 along the second; e.g. from (0,0) to
// (100,50) in plane 1 type 1 gives 100, type 0 gives 50. Plane -1 is expected to behave like plane
// 1.
TEST_F(DimensionGeometryTest, TheDimensionLineLiesBesideTheMeasuredPoints) {
    const struct Case {
        int type, plane;
        Xyz a, b;
        double distance;
        Xyz start, end;
        double value;
    } cases[] = {
        {1, 1, {0, 0, 0}, {100, 50, 0}, -20, {0, -20, 0}, {100, -20, 0}, 100},
        {0, 1, {0, 0, 0}, {100, 50, 0}, -20, {20, 0, 0}, {20, 50, 0}, 50},
        {1, 2, {0, 0, 0}, {100, 0, 30}, 10, {0, 0, 10}, {100, 0, 10}, 100},
        {0, 2, {0, 0, 0}, {100, 0, 30}, 10, {-10, 0, 0}, {-10, 0, 30}, 30},
        {1, 3, {0, 0, 0}, {0, 40, 30}, 10, {0, 0, 10}, {0, 40, 10}, 40},
        {0, 3, {0, 0, 0}, {0, 40, 30}, 10, {0, -10, 0}, {0, -10, 30}, 30},
        {1, -1, {0, 0, 0}, {100, 50, 0}, -20, {0, -20, 0}, {100, -20, 0}, 100},
    };
    // All cases add to the same document; SCOPED_TRACE names the case in any failure.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " plane " << c.plane);
        const int n = linear(c.type, c.plane, c.a, c.b, c.distance);
        const DimensionGeometry g = geometry(n, c.plane);
        expect_at(g.line_start, c.start);
        expect_at(g.line_end, c.end);
        EXPECT_NEAR(measured(n, c.plane), c.value, 1e-9);
    }
}

// From (0,0) to (30,40) the aligned length is 50 (a 3-4-5 triangle), whichever reference comes
// first.
TEST_F(DimensionGeometryTest, AnAlignedDimensionMeasuresTheSameEitherWay) {
    const int n = linear(2, 1, {0, 0, 0}, {30, 40, 0}, 5);
    const int left = point({0, 0, 0}), right = point({30, 40, 0});
    double values[2];
    for (int swapped = 0; swapped < 2; ++swapped) {
        const DimensionRef a{1, swapped ? right : left, 0, 0, 0};
        const DimensionRef b{1, swapped ? left : right, 0, 0, 0};
        // Replaces the two references of the existing dimension rather than adding a new one.
        dim_set_ref3(doc(), n, &a, &b, 0);
        values[swapped] = measured(n);
        // The line always stands on the same side of the points.
        const DimensionGeometry g = geometry(n);
        // A distance of 5 across the direction (0.6, 0.8) gives 5 × (-0.8, 0.6) = (-4, 3), so
        // swapping the references must not flip the side.
        EXPECT_NEAR(g.line_start.x, -4.0, 1e-9);
        EXPECT_NEAR(g.line_start.y, 3.0, 1e-9);
    }
    EXPECT_NEAR(values[0], 50.0, 1e-9);
    EXPECT_NEAR(values[1], values[0], 1e-9);
}

TEST_F(DimensionGeometryTest, ALineOnItsPointStillHasAnExtensionDirection) {
    const int n = linear(1, 1, {0, 0, 0}, {100, 0, 0}, 0);
    const DimensionGeometry g = geometry(n);
    // E lies 10 units along +y: the extension lines stand across the line.
    EXPECT_NEAR(g.line_angle, 0.0, 1e-9);
    EXPECT_NEAR(g.extension_angle, 90.0, 1e-9);
    // remainder folds the difference into [-90, 90], so fabs equals 90 whether the extension lies
    // at +90, -90 or 270 from the line.
    EXPECT_NEAR(std::fabs(std::remainder(g.extension_angle_plane - g.line_angle_plane, 180.0)),
                90.0, 1e-9);
}

// Three points on a circle of radius 10 round the origin; mode 1 starts the leader on the circle
// along the text's ray, mode 2 at the centre, mode 3 on the circle along the opposite ray.
TEST_F(DimensionGeometryTest, RadialDimensionsFindTheirCircle) {
    const ViewTransform vt = view(1);
    const int n = radial({10, 0, 0}, {0, 10, 0}, {-10, 0, 0});
    const struct Case {
        int mode;
        double start_from_centre;
        bool opposite;
    } cases[] = {{1, 10, false}, {2, 0, false}, {3, 10, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        dim_set_arc_end_mode(doc(), n, c.mode, 0);
        PlaneFrame frame{};
        RadialGeometry g{};
        ASSERT_EQ(dim_radial_geometry(doc(), n, &vt, &frame, &g), 0);
        expect_at(g.centre, {0, 0, 0});
        EXPECT_NEAR(g.radius, 10.0, 1e-9);
        EXPECT_NEAR(distance(g.text_point, g.centre), 15.0, 1e-9);
        EXPECT_NEAR(distance(g.start, g.centre), c.start_from_centre, 1e-9);
        if (c.start_from_centre > 0) {
            // On the text's ray, or on the opposite one.
            const double along = (g.start.x * g.text_point.x + g.start.y * g.text_point.y) / 150.0;
            EXPECT_NEAR(along, c.opposite ? -1.0 : 1.0, 1e-9);
        }
    }
    // The leader angle turns the text point from the middle point's ray.
    dim_set_arc_end_mode(doc(), n, 1, 0);
    // The middle point (0,10) lies on +y; turning by 90 puts the text point on the x axis at 15,
    // on either side.
    dim_set_leader_angle(doc(), n, 90.0, 0);
    PlaneFrame frame{};
    RadialGeometry g{};
    ASSERT_EQ(dim_radial_geometry(doc(), n, &vt, &frame, &g), 0);
    EXPECT_NEAR(std::fabs(g.text_point.x), 15.0, 1e-9);
    EXPECT_NEAR(g.text_point.y, 0.0, 1e-9);

    // An arc-length dimension keeps the circle of its stored points.
    dim_set_arc_variant(doc(), n, 2, 0);
    ASSERT_EQ(dim_radial_geometry(doc(), n, &vt, &frame, &g), 0);
    expect_at(g.centre, {0, 0, 0});
    EXPECT_NEAR(g.radius, 10.0, 1e-9);
    // The two ends (10,0) and (-10,0) average to the origin.
    expect_at(g.arc2, {0, 0, 0});  // the middle of its two ends

    // Three points on one line have no circle.
    const int line = radial({0, 0, 0}, {5, 0, 0}, {10, 0, 0});
    // Each of the three radial calls reports failure with -1 instead of producing a circle.
    EXPECT_EQ(dim_radial_geometry(doc(), line, &vt, &frame, &g), -1);
    EXPECT_EQ(dim_arc_sweep(doc(), line, &vt, 0), -1.0);
    double sweep, s, e, t;
    EXPECT_EQ(dim_radial_arc(doc(), line, &vt, &frame, &g, &sweep, &s, &e, &t, 0), -1);
}

// Sweeping 180 keeps the text angle at 90 and returns 1; sweeping 270 gives a text angle of 270
// and returns 2.
TEST_F(DimensionGeometryTest, TheTextAngleOfAnArcTurnsOverBeyondAHalfTurn) {
    const ViewTransform vt = view(1);
    const struct Case {
        Xyz middle, end;
        double sweep, text_angle;
        int result;
    } cases[] = {
        {{0, 10, 0}, {-10, 0, 0}, 180, 90, 1},
        {{0, 10, 0}, {0, -10, 0}, 270, 270, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sweep);
        const int n = radial({10, 0, 0}, c.middle, c.end);
        dim_set_text_ratio(doc(), n, 0.25, 0);
        PlaneFrame frame{};
        RadialGeometry g{};
        double sweep = 0, start = 0, end = 0, text = 0;
        EXPECT_EQ(dim_radial_arc(doc(), n, &vt, &frame, &g, &sweep, &start, &end, &text, 0),
                  c.result);
        EXPECT_NEAR(std::fabs(sweep), c.sweep, 1e-6);
        EXPECT_NEAR(text, c.text_angle, 1e-9);
        EXPECT_NEAR(distance(g.arc_middle, g.centre), 10.0, 1e-9);
        // Halfway along the arc from its first point.
        const double half = c.sweep / 2.0 * M_PI / 180.0;
        EXPECT_NEAR(g.arc_middle.x, 10.0 * std::cos(half), 1e-6);
        EXPECT_NEAR(std::fabs(g.arc_middle.y), 10.0 * std::sin(half), 1e-6);
    }
}

TEST_F(DimensionGeometryTest, ACentreReferenceResolvesToTheRadialCentre) {
    const ViewTransform vt = view(1);
    // The circle through (110,0), (100,10) and (90,0) has centre (100,0), so a type-1 dimension
    // from the origin to it measures 100.
    const int circle = radial({110, 0, 0}, {100, 10, 0}, {90, 0, 0});
    const int n = linear(1, 1, {0, 0, 0}, {0, 0, 0}, 5);
    // Kind 3 names the radial dimension by its last field and stands for that dimension's centre.
    const DimensionRef from{1, point({0, 0, 0}), 0, 0, 0}, centre{3, 0, 0, 0, circle};
    dim_set_refs(doc(), n, &from, &centre, 0);
    EXPECT_NEAR(measured(n), 100.0, 1e-9);
    AnnotationPoint p{};
    ASSERT_EQ(dim_ref_point(doc(), DimensionKey{0, 0, n, 0}, &centre, &p, &vt, 0, 1, 0), 0);
    expect_at(p, {100, 0, 0});

    // References that name nothing measurable fail instead of reading
    // outside the tables.
    const DimensionRef bad[] = {
        {3, 0, 0, 0, n},  // not a radial dimension
        {3, 0, 0, 0, dim_count(doc(), -1) + 1},
        {3, 0, 0, 0, 0},
        {1, d->points.count + 1, 0, 0, 0},  // beyond the point table
        {2, 0, d->parts.count + 3, 1, 0},
    };
    for (const DimensionRef& r : bad) {
        SCOPED_TRACE(testing::Message() << "kind " << r.kind);
        EXPECT_EQ(dim_ref_point(doc(), DimensionKey{0, 0, n, 0}, &r, &p, &vt, 1, 0, 0), -1);
    }
    // A dimension on a hidden layer is not valid, whatever its geometry.
    EXPECT_EQ(dim_is_valid(doc(), n), 1);
    dim_set_layer(doc(), n, 5, 0);
    doc_layer_set_visible(doc(), 5, 0);
    EXPECT_EQ(dim_is_valid(doc(), n), 0);
    // Index 0 and one past the last dimension are both out of range and report not valid.
    EXPECT_EQ(dim_is_valid(doc(), 0), 0);
    EXPECT_EQ(dim_is_valid(doc(), dim_count(doc(), -1) + 1), 0);
}

// The view coordinates of a known world point serve as the snapped pick, so
// dim_view_point_on_plane must recover the world point, keep view_x, and give the same u, v as
// anchoring the world point into the frame.
TEST_F(DimensionGeometryTest, APickMeetsTheDimensionsPlane) {
    // The frame of an aligned dimension lying in the plane z = 5 (those of
    // types 0 and 1 are laid into the plane through the origin).
    const int n = linear(2, 1, {0, 0, 5}, {100, 0, 5}, 20);
    ViewTransform vt = view(1);
    PlaneFrame frame{};
    DimensionGeometry g{};
    ASSERT_EQ(dim_linear_geometry(doc(), DimensionKey{0, 0, n, 0}, &vt, &frame, &g, 0, 0), 0);
    PickContext pick;
    pick.view = vt;
    Point3 view_of{};
    const Point3 target{30, 40, 5};
    ogl2_camera_project_point(&vt, &view_of, &target);
    pick.snapped_x = view_of.x;
    pick.snapped_y = view_of.y;
    AnnotationPoint p{};
    dim_view_point_on_plane(doc(), &p, &pick, &frame);
    expect_at(p, {30, 40, 5}, 1e-6);
    EXPECT_DOUBLE_EQ(p.view_x, view_of.x);
    AnnotationPoint anchored = p;
    ogl2_plane_anchor_from_world(&anchored, &vt, &frame);
    EXPECT_NEAR(p.u, anchored.u, 1e-9);
    EXPECT_NEAR(p.v, anchored.v, 1e-9);
}

TEST(DimensionTextAngle, TextsReadUpright) {
    const struct {
        double angle, upright;
    } cases[] = {{45, 45},   {90, 90},   {180, 0},     {190, 10},           {270, 90},
                 {271, 271}, {-30, -30}, {-200, -200}, {12.34567, 12.3456}, {-0.00009, 0}};
    for (const auto& c : cases)
        EXPECT_NEAR(dim_upright_text_angle(c.angle), c.upright, 1e-9) << c.angle;
}

}  // namespace KV_FILE_ID
