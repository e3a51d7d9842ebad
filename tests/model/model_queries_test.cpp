// Geometric queries on the model: number lists, measures and their
// degenerate cases, normals and circles, view questions and extent fitting.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "foundation/degree_math.h"
#include "model/drawing_units.h"
#include "foundation/grow_array.h"
#include "model/geometry_tables.h"
#include "model/model_queries.h"
#include "model/part_frame.h"
#include "model/part_table.h"
#include "model/ref_points.h"
#include "ogl2/view_transform.h"
#include "tests/model/model_fixture.h"
#include "tests/model/part_fixture.h"
#include "tests/model/solid_fixture.h"

namespace KV_FILE_ID {
using namespace kvtest;

constexpr double kEps = 1e-9;

IntList make_list(const std::vector<int>& values) {
    IntList list{};
    for (int v : values) array_int_append(v, &list);
    return list;
}

class QueriesTest : public ModelTest {
protected:
    void TearDown() override {
        doc_free_normal_buffers();
        doc_free_view_polygon_buffer();
    }
};

// ---- number lists ----------------------------------------------------------------

TEST(ListsTest, SortUniqueAndUniqueKeepTheirOrders) {
    struct Case {
        std::vector<int> in, sorted_unique, unique;
    } cases[] = {
        {{3, 1, 3, 2}, {3, 2, 1}, {3, 1, 2}},
        {{5, 5, 5}, {5}, {5}},
        {{-2, 4, -2, 0, 4}, {4, 0, -2}, {-2, 4, 0}},
        {{7}, {7}, {7}},
        {{}, {}, {}},
    };
    for (const Case& c : cases) {
        IntList a = make_list(c.in), b = make_list(c.in);
        doc_list_sort_unique(&a);
        const int n = doc_list_unique(&b);
        EXPECT_EQ(list_values(a), c.sorted_unique);
        EXPECT_EQ(list_values(b), c.unique);
        EXPECT_EQ(n, c.in.size() < 2 ? 0 : static_cast<int>(c.unique.size()));
        array_free(&a);
        array_free(&b);
    }
}

// ---- collections -------------------------------------------------------------------

// A square face 10 x 10 with a square hole 4 x 4 running the other way.
SolidSpec holed_square() {
    SolidSpec s;
    s.points = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0},
                {3, 3, 0}, {3, 7, 0},  {7, 7, 0},   {7, 3, 0}};
    s.faces = {{1, 2, 3, 4, -1, 5, 6, 7, 8, -5}};
    return s;
}

TEST_F(QueriesTest, FaceEdgesCoverBothLoopsAndNothingBetweenThem) {
    // A loose edge of the part joins the two loops: it is no side of the face.
    SolidSpec s = holed_square();
    s.loose_edges = {{4, 5}};
    const int part = add_solid(d.doc, s);
    ASSERT_EQ(part, 1);
    ASSERT_EQ(doc_part_edge_count(*d, part), 9);
    // The out list is not emptied first: an edge already listed stays once.
    IntList out = make_list({99, 3});
    const int faces[2] = {0, 1};
    doc_faces_collect_edges(d.doc, 1, faces, &out);
    EXPECT_EQ(list_values(out), (std::vector<int>{99, 8, 7, 6, 5, 4, 3, 2, 1}));
    array_free(&out);

    // A face number outside the table adds nothing.
    IntList none{};
    const int bad[2] = {0, 7};
    doc_faces_collect_edges(d.doc, 1, bad, &none);
    EXPECT_EQ(none.count, 0);
    array_free(&none);
}

TEST_F(QueriesTest, PointAndPartCollections) {
    const int part = add_solid(d.doc, holed_square());
    add_solid(d.doc, box_spec(1, 1, 1, 20));
    IntList faces = make_list({1}), out{};
    doc_faces_collect_points(*d, &faces, &out, 0);  // without the closing entries
    EXPECT_EQ(list_values(out), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    doc_faces_collect_points(*d, &faces, &out, 1);
    EXPECT_EQ(list_values(out), (std::vector<int>{1, 2, 3, 4, 1, 5, 6, 7, 8, 5}));
    const int face_array[3] = {0, 1, 1};
    doc_faces_collect_points_unique(*d, 2, face_array, &out);
    EXPECT_EQ(list_values(out), (std::vector<int>{8, 7, 6, 5, 4, 3, 2, 1}));

    IntList parts = make_list({2, part});
    doc_parts_collect_faces(*d, &parts, &out);
    EXPECT_EQ(list_values(out), (std::vector<int>{2, 3, 4, 5, 6, 7, 1}));
    doc_parts_collect_points(*d, &parts, &out);
    EXPECT_EQ(out.count, 16);
    EXPECT_EQ(out.items[1], 9);
    doc_parts_collect_edges(*d, &parts, &out);
    EXPECT_EQ(out.count, 12 + 8);

    // Faces holding point 1; the caller's array has room for one face only.
    int found[3] = {0, 0, 0};
    int count = 0;
    EXPECT_EQ(doc_faces_with_point(*d, 1, &count, found, 2, 1, 7), 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(found[1], 1);
    EXPECT_EQ(doc_faces_with_point(*d, 9, &count, found, 2, 1, 7), -1);  // three faces, one slot
    EXPECT_EQ(count, 2);
    array_free(&faces);
    array_free(&out);
    array_free(&parts);
}

TEST_F(QueriesTest, CollectedRunsGrowTheListAsAppendsDo) {
    // Runs longer than the room the list has, the first after numbers the
    // list already held: every number in order, the room above zero-filled.
    for (int i = 0; i < 200; ++i) doc_add_point_xyz(d.doc, 0, i, 0, 0);
    doc_add_part_with_entry(d.doc, 0, 1, 1, 70, 1, 0, 0, 0);
    doc_add_part_with_entry(d.doc, 0, 1, 71, 200, 1, 0, 0, 0);
    IntList parts = make_list({2, 1}), out = make_list({5, 6, 7});
    doc_parts_collect_points(*d, &parts, &out);
    std::vector<int> want;
    for (int p = 71; p <= 200; ++p) want.push_back(p);
    for (int p = 1; p <= 70; ++p) want.push_back(p);
    EXPECT_EQ(list_values(out), want);
    for (int k = out.count + 1; k <= out.capacity; ++k) EXPECT_EQ(out.items[k], 0) << k;
    array_free(&parts);
    array_free(&out);
}

// ---- measures and degenerate input ---------------------------------------------------

TEST_F(QueriesTest, DegenerateMeasuresGiveFixedResults) {
    const int a = doc_add_point_xyz(d.doc, 0, 0, 0, 0);
    const int b = doc_add_point_xyz(d.doc, 0, 1e-7, 0, 0);  // closer than the tolerance
    const int c = doc_add_point_xyz(d.doc, 0, 0, 5, 0);
    const int e = doc_add_point_xyz(d.doc, 0, 0, 10, 0);
    double angle = 33.0;
    EXPECT_EQ(doc_points_line_angle(*d, a, b, c, e, &angle, 0), 1);
    EXPECT_EQ(angle, 0.0);
    EXPECT_EQ(doc_point_line_distance(*d, c, a, b), 0.0);

    // A zero-length edge keeps its unnormalised direction.
    doc_add_edge(d.doc, 0, a, b, 0, 0, 1, 1);
    double v[4] = {9, 9, 9, 9};
    doc_edge_direction(*d, 1, v);
    EXPECT_DOUBLE_EQ(v[1], 1e-7);
    EXPECT_EQ(v[2], 0.0);
    EXPECT_EQ(v[3], 0.0);

    // Face 0 has the normal (0, 0, 1).
    double nx = 5, ny = 5, nz = 5;
    EXPECT_EQ(doc_face_normal(d.doc, 0, &nx, &ny, &nz, 0), 0);
    EXPECT_EQ(nx, 0.0);
    EXPECT_EQ(ny, 0.0);
    EXPECT_EQ(nz, 1.0);

    // Three collinear points: circle result 1, radius 0.
    const int line[4] = {0, a, c, e};
    double r = 7, u = 7, w = 7;
    PlaneFrame frame{};
    EXPECT_EQ(doc_circle_through_face_points(d.doc, line, &r, &u, &w, &frame), 1);
    EXPECT_EQ(r, 0.0);
}

TEST_F(QueriesTest, DistancesAndAngles) {
    const int part = add_solid(d.doc, box_spec(4, 3, 2));
    EXPECT_NEAR(doc_point_distance(*d, 1, 7), std::sqrt(29.0), kEps);
    EXPECT_NEAR(doc_point_edge_distance(*d, 7, 1), std::sqrt(20.0), kEps);  // edge 1: 1-4
    // Top face (2) is at z = 2 with the normal up; bottom face (1) points down.
    EXPECT_NEAR(doc_xyz_face_plane_distance(d.doc, 1, 1, 5, 2, nullptr), 3.0, kEps);
    EXPECT_NEAR(doc_point_face_plane_distance(d.doc, 5, 1, nullptr), -2.0, kEps);
    const Point3 down{0, 0, -1};
    EXPECT_NEAR(doc_xyz_face_plane_distance(d.doc, 0, 0, 5, 2, &down), -3.0, kEps);
    EXPECT_EQ(doc_xyz_face_plane_distance(d.doc, 0, 0, 5, 0, nullptr), 0.0);
    EXPECT_NEAR(doc_faces_normal_angle(d.doc, 1, 2), 0.0, 1e-6);    // opposite normals
    EXPECT_NEAR(doc_faces_normal_angle(d.doc, 2, 2), 180.0, 1e-6);  // the same normal
    EXPECT_NEAR(doc_faces_normal_angle(d.doc, 2, 3), 90.0, 1e-6);

    // Opposite directed lines are reduced to 0 unless the full angle is kept.
    double angle = 0;
    EXPECT_EQ(doc_points_line_angle(*d, 1, 2, 6, 5, &angle, 0), 0);
    EXPECT_NEAR(angle, 0.0, 1e-6);
    EXPECT_EQ(doc_points_line_angle(*d, 1, 2, 6, 5, &angle, 1), 0);
    EXPECT_NEAR(angle, 180.0, 1e-6);

    // Edge 1 runs from point 1 to point 4 (along +y) from (0, 0, 0).
    double u = 9, v = 9;
    doc_edge_angle_in_plane(*d, 1, &u, &v, &angle, 1);
    EXPECT_NEAR(angle, 90.0, kEps);
    doc_edge_angle_in_plane(*d, 1, &u, &v, &angle, 3);  // y and z: along the first axis
    EXPECT_NEAR(angle, 0.0, kEps);
    EXPECT_NEAR(doc_part_diagonal(d.doc, part), std::sqrt(29.0), kEps);
    EXPECT_EQ(doc_part_diagonal(d.doc, part + 1), 0.0);
}

TEST_F(QueriesTest, TriangleNormalLeavesThePointTableAlone) {
    doc_add_point_xyz(d.doc, 0, 1, 2, 3);
    const int count = doc_point_count(d.doc, -1);
    const int capacity = d->points.capacity;
    const double* coords = d->points.coords;
    const std::vector<double> before(coords, coords + 3 * (count + 1) + 1);
    double nx = 0, ny = 0, nz = 0;
    EXPECT_EQ(doc_triangle_normal(d.doc, &nx, &ny, &nz, 0, 0, 0, 0, 2, 0, 0, 0, 2), 0);
    EXPECT_NEAR(nx, 1.0, kEps);
    EXPECT_NEAR(ny, 0.0, kEps);
    EXPECT_NEAR(nz, 0.0, kEps);
    EXPECT_EQ(doc_point_count(d.doc, -1), count);
    EXPECT_EQ(d->points.capacity, capacity);
    EXPECT_EQ(d->points.coords, coords);
    EXPECT_EQ(std::vector<double>(coords, coords + 3 * (count + 1) + 1), before);
}

TEST_F(QueriesTest, CircleThroughThreePoints) {
    const int a = doc_add_point_xyz(d.doc, 0, 5, 0, 1);
    const int b = doc_add_point_xyz(d.doc, 0, 0, 5, 1);
    const int c = doc_add_point_xyz(d.doc, 0, -5, 0, 1);
    const int list[4] = {0, a, b, c};
    double r = 0, x = 0, y = 0, z = 0;
    PlaneFrame frame{};
    EXPECT_EQ(doc_circle_through_points_world(d.doc, list, &r, &x, &y, &z, &frame), 0);
    EXPECT_NEAR(r, 5.0, kEps);
    EXPECT_NEAR(x, 0.0, kEps);
    EXPECT_NEAR(y, 0.0, kEps);
    EXPECT_NEAR(z, 1.0, kEps);
}

// ---- views and fitting ---------------------------------------------------------------

ViewTransform top_view() {
    ViewTransform vt = ogl2_view_transform_default();
    ogl2_camera_set_window(&vt, kViewOrthographic, -100, 100, -100, 100, -1000, 1000);
    ogl2_camera_set_standard_view(&vt, 1, nullptr, nullptr);
    ogl2_camera_update_matrices(&vt);
    return vt;
}

TEST_F(QueriesTest, UserAxesInATopView) {
    const ViewTransform vt = top_view();
    EXPECT_EQ(doc_ucs_z_axis_view_sign(*d, &vt), 0.0);
    EXPECT_NEAR(doc_ucs_x_axis_view_angle(*d, &vt), 0.0, 1e-6);
    EXPECT_NEAR(doc_ucs_y_axis_view_angle(*d, &vt), 90.0, 1e-6);
    ViewTransform front = ogl2_view_transform_default();
    ogl2_camera_set_standard_view(&front, 2, nullptr, nullptr);
    EXPECT_EQ(doc_ucs_z_axis_view_sign(*d, &front), 90.0);
}

TEST_F(QueriesTest, PointsProjectedIntoATopView) {
    const ViewTransform vt = top_view();
    const int part = add_solid(d.doc, box_spec(2, 2, 2, 10, 20, 30));
    double x = 0, y = 0;
    doc_point_to_view(*d, &vt, 7, &x, &y);
    EXPECT_NEAR(x, 12.0, kEps);
    EXPECT_NEAR(y, 22.0, kEps);
    ASSERT_EQ(doc_part_add_ref_point(d.doc, part, -4, 6, 1, 0), 1);
    doc_part_ref_point_to_view(d.doc, &vt, part, 1, &x, &y);
    EXPECT_NEAR(x, -4.0, kEps);
    EXPECT_NEAR(y, 6.0, kEps);
    // A point that does not exist leaves the outputs alone.
    doc_part_ref_point_to_view(d.doc, &vt, part, 2, &x, &y);
    EXPECT_NEAR(x, -4.0, kEps);
}

TEST_F(QueriesTest, FacingTestForBothEyeKinds) {
    add_solid(d.doc, box_spec(2, 2, 2));  // face 2 looks up (+z), face 1 down
    // Orthographic: the eye is a direction (w = 0).
    ViewTransform ortho = ogl2_view_transform_default();
    const Point3 eye{1, -20, 50}, target{1, 1, 0};
    ogl2_camera_set_look_at(&ortho, &eye, &target);
    double e[4];
    ogl2_camera_eye_homogeneous(&ortho, e);
    ASSERT_EQ(e[3], 0.0);
    EXPECT_EQ(doc_face_faces_eye(d.doc, 1, 2, &ortho), 1);
    EXPECT_EQ(doc_face_faces_eye(d.doc, 1, 1, &ortho), 0);
    // Perspective from below: the eye is a point (w = 1).
    ViewTransform persp = ogl2_view_transform_default();
    ogl2_camera_set_window(&persp, kViewPerspective, -1, 1, -1, 1, 1, 100);
    const Point3 below{1, -10, -20};
    ogl2_camera_set_look_at(&persp, &below, &target);
    ogl2_camera_eye_homogeneous(&persp, e);
    ASSERT_EQ(e[3], 1.0);
    EXPECT_EQ(doc_face_faces_eye(d.doc, 1, 1, &persp), 1);
    EXPECT_EQ(doc_face_faces_eye(d.doc, 1, 2, &persp), 0);
}

TEST_F(QueriesTest, PointInProjectedPolygon) {
    const ViewTransform vt = top_view();
    const Point3 points[5] = {{0, 0, 0}, {0, 0, 0}, {10, 0, 5}, {10, 10, 5}, {0, 10, 0}};
    const int list[5] = {0, 1, -2, 3, 4};
    EXPECT_EQ(doc_view_point_in_projected_polygon(5, 5, 4, list, &vt, points), 1);
    EXPECT_EQ(doc_view_point_in_projected_polygon(15, 5, 4, list, &vt, points), 0);
}

TEST(ViewPlaneTest, PointsOfEachViewType) {
    struct Case {
        int type;
        Point3 p1, p2, p3;
    } cases[] = {
        {1, {0, 0, 7}, {1, 0, 7}, {0, 1, 7}}, {-1, {0, 0, 7}, {-1, 0, 7}, {0, 1, 7}},
        {2, {1, 7, 0}, {0, 7, 0}, {0, 7, 1}}, {-2, {-1, 7, 0}, {0, 7, 0}, {0, 7, 1}},
        {3, {7, 0, 0}, {7, 1, 0}, {7, 0, 1}}, {-3, {7, 0, 0}, {7, 1, 0}, {7, 0, -1}},
        {5, {9, 9, 9}, {9, 9, 9}, {9, 9, 9}},  // unknown type: untouched
    };
    for (const Case& c : cases) {
        Point3 p[3] = {{9, 9, 9}, {9, 9, 9}, {9, 9, 9}};
        geom_view_plane_points(c.type, 7, &p[0], &p[1], &p[2]);
        const Point3 want[3] = {c.p1, c.p2, c.p3};
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(p[k].x, want[k].x) << "type " << c.type << " point " << k;
            EXPECT_EQ(p[k].y, want[k].y) << "type " << c.type << " point " << k;
            EXPECT_EQ(p[k].z, want[k].z) << "type " << c.type << " point " << k;
        }
    }
}

TEST(ViewPlaneTest, UnitAxesOfPlaneTypes) {
    double a[4], b[4], n[4];
    geom_plane_type_unit_axes(2, a, b, n);  // x and z
    EXPECT_EQ(a[1], 1.0);
    EXPECT_EQ(b[3], 1.0);
    EXPECT_EQ(n[2], -1.0);
}

TEST(FitExtentTest, MarginsFallbacksAndAspect) {
    double x0, x1, y0, y1;
    // A tenth of the larger extent on every side, then widened to aspect 2.
    geom_fit_extent_to_aspect(2.0, 0, 100, 0, 20, &x0, &x1, &y0, &y1, 10, 0);
    EXPECT_DOUBLE_EQ(x0, -10);
    EXPECT_DOUBLE_EQ(x1, 110);
    EXPECT_DOUBLE_EQ(y0, -20);  // 10 -+ 120 / 4
    EXPECT_DOUBLE_EQ(y1, 40);
    // A bound beyond 1e8 falls back before the aspect step (flat extent: no step).
    geom_fit_extent_to_aspect(1.0, -2e8, 50, 3, 3, &x0, &x1, &y0, &y1, 0, 1);
    EXPECT_EQ(x0, 0.0);
    EXPECT_EQ(x1, 50.0);
    geom_fit_extent_to_aspect(1.0, 0, 2e8, 0, 1, &x0, &x1, &y0, &y1, 0, 1);
    EXPECT_EQ(x1, 1000.0);
    // Divisor 0: no margin, the fallback aspect k for the widening while the
    // comparison still uses a. Extent 100 x 100 with a = 0.5: 1 >= 0.5, so
    // the height becomes 100 / k with k = 4.
    geom_fit_extent_to_aspect(0.5, 0, 100, 0, 100, &x0, &x1, &y0, &y1, 0, 4.0);
    EXPECT_DOUBLE_EQ(x0, 0);
    EXPECT_DOUBLE_EQ(x1, 100);
    EXPECT_DOUBLE_EQ(y0, 37.5);
    EXPECT_DOUBLE_EQ(y1, 62.5);
    // Narrower than a: the width follows the height times k.
    geom_fit_extent_to_aspect(3.0, 0, 100, 0, 100, &x0, &x1, &y0, &y1, 0, 2.0);
    EXPECT_DOUBLE_EQ(x0, -50);
    EXPECT_DOUBLE_EQ(x1, 150);
}

TEST_F(QueriesTest, Units250mm) {
    EXPECT_NEAR(doc_units_250mm(*d) * unit_metres_per_unit(*d) * 1000.0, 250.0, 1e-9);
}

}  // namespace KV_FILE_ID
