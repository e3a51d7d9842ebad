// Vectors, matrices, rotations and the polygon normal on caller arrays in
// their three layouts.
#include "foundation/vec_matrix.h"

#include "foundation/degree_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace KV_FILE_ID {

// A point table in the Document's layout: point k at 3k+1..3k+3.
std::vector<double> point_table(std::initializer_list<Point3> pts) {
    // Index 0 is unused and point 0 (indices 1 to 3) stays zero, so the first given point is
    // number 1. For seven points the size is 1 + 3*8 = 25, and point 7 ends at index 24.
    std::vector<double> t(1 + 3 * (pts.size() + 1), 0.0);
    int k = 1;
    for (const Point3& p : pts) {
        t[3 * k + 1] = p.x;
        t[3 * k + 2] = p.y;
        t[3 * k + 3] = p.z;
        ++k;
    }
    return t;
}

TEST(VecMatrixTest, RotationZByNinetyIsExact) {
    // A 1-based 3x3 matrix: element (i, j) sits at 3i+j, so (1,1) is at 4 and (3,3) at 12. Indices
    // 0 to 3 are unused.
    double m[13] = {};
    matrix_rotation_z3(m, 90);
    // Exact equality: at 90 degrees the zeros carry no rounding residue.
    EXPECT_EQ(m[4], 0.0);   // (1, 1)
    EXPECT_EQ(m[8], 0.0);   // (2, 2)
    EXPECT_EQ(m[12], 1.0);  // (3, 3)
    // The 1-based 3x3 is a 0-based one from index 4.
    Point3 out;
    const Point3 x{1, 0, 0};
    // Passing m + 4 hands the same nine cells, row by row, to a function that takes a 0-based
    // matrix.
    matrix_transform_vec3(&out, m + 4, &x);
    EXPECT_EQ(out.x, 0.0);
    EXPECT_EQ(out.y, 1.0);
    EXPECT_EQ(out.z, 0.0);
}

TEST(VecMatrixTest, RotationRowsAsWritten) {
    const double a = 30, c = std::cos(a * math_deg_to_rad), s = std::sin(a * math_deg_to_rad);
    struct {
        const char* id;
        void (*f)(double*, double);
        double rows[9];
    } cases[] = {
        {"x", matrix_rotation_x3, {1, 0, 0, 0, c, -s, 0, s, c}},
        {"y", matrix_rotation_y3, {c, 0, -s, 0, 1, 0, s, 0, c}},
        {"z", matrix_rotation_z3, {c, -s, 0, s, c, 0, 0, 0, 1}},
    };
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.id);
        double m[13];
        // Cells 0 to 3 are outside the 1-based matrix, and they must still hold 7 after the call.
        for (double& v : m) v = 7.0;  // untouched cells stay
        cs.f(m, a);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(m[i], 7.0);
        // Each rotation's nine cells are compared row by row with the rows as written above. Note
        // the -s at (1,3) and the s at (3,1) for y.
        for (int i = 0; i < 9; ++i) EXPECT_NEAR(m[4 + i], cs.rows[i], 1e-15) << i;
    }
    // Through the axis number: 0 identity, 2 the y rotation, 4 writes nothing.
    double m[13] = {}, y[13] = {};
    matrix_rotation_y3(y, a);
    // Axis number 2 must give exactly the cells of matrix_rotation_y3.
    matrix_rotation_axis3(2, m, a);
    for (int i = 4; i < 13; ++i) EXPECT_EQ(m[i], y[i]);
    matrix_rotation_axis3(0, m, a);
    // For axis 0, a diagonal summing to 3 with a zero off-diagonal cell shows the identity.
    EXPECT_EQ(m[4] + m[8] + m[12], 3.0);
    EXPECT_EQ(m[5], 0.0);
    double untouched[13] = {};
    matrix_rotation_axis3(4, untouched, a);
    for (double v : untouched) EXPECT_EQ(v, 0.0);

    // A 1-based 4x4 matrix with (i, j) at 4i+j, so (1,2) is at 6, (2,1) at 9 and (4,4) at 20.
    double r4[21] = {};
    matrix_rotation_z4(r4, 90);
    EXPECT_EQ(r4[6], -1.0);  // (1, 2) = -s
    EXPECT_EQ(r4[9], 1.0);   // (2, 1) = s
    EXPECT_EQ(r4[20], 1.0);  // (4, 4)
    // A 1-based 2x2 matrix with (i, j) at 2i+j, using indices 3 to 6. Rotating (1, 0) by 90
    // degrees gives exactly (0, 1).
    double r2[7] = {};
    matrix_rotation_2d(r2, 90);
    double ox, oy;
    matrix_transform_2d(&ox, &oy, 1, 0, r2);
    EXPECT_EQ(ox, 0.0);
    EXPECT_EQ(oy, 1.0);
}

TEST(VecMatrixTest, AxisAngleAgreesWithTheZRotation) {
    const Point3 z{0, 0, 1};
    double r[9], m[13] = {};
    // The axis-angle form writes a 0-based 3x3 into r. About the z axis it must match the 1-based
    // z rotation from index 4 onward.
    matrix_rotation_axis_angle3(r, &z, 37);
    matrix_rotation_z3(m, 37);
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(r[i], m[4 + i], 1e-15);
}

TEST(VecMatrixTest, InversesRefuseNearlySingularMatrices) {
    // det = 1e-9 (diagonal 1, 1, 1e-9).
    const double a[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1e-9};
    double out[9];
    for (double& v : out) v = 5.0;
    // A determinant of 1e-9 is refused with -1, and the output is left exactly as it was.
    EXPECT_EQ(matrix_invert3(out, a), -1);
    for (double v : out) EXPECT_EQ(v, 5.0);

    // det(b) = 2*(1*1 - 3*0) - 1*(0*1 - 3*1) = 5, so b inverts. Multiplying b by its inverse must
    // give the identity, whose diagonal cells are at indices 0, 4 and 8, hence i % 4 == 0.
    const double b[9] = {2, 1, 0, 0, 1, 3, 1, 0, 1};
    ASSERT_EQ(matrix_invert3(out, b), 0);
    double prod[9];
    matrix_multiply3(prod, b, out);
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(prod[i], i % 4 == 0 ? 1.0 : 0.0, 1e-14);

    // 2x2 with det 1e-12 still inverts; below 1e-18 it does not.
    const double c[4] = {1e-6, 0, 0, 1e-6};
    double o2[4] = {};
    EXPECT_EQ(matrix_invert2(o2, c), 0);
    EXPECT_NEAR(o2[0], 1e6, 1e-6);
    // Here the determinant is 1e-20, so the call refuses with -1. o2 still holds the previous
    // inverse, 1e6.
    const double d[4] = {1e-10, 0, 0, 1e-10};
    EXPECT_EQ(matrix_invert2(o2, d), -1);
    EXPECT_NEAR(o2[0], 1e6, 1e-6);
}

// The vertex lists are 1-based indices into the point table. A return of 0 means an ordinary
// result. On the failing cases, where the result is -1 or -2, the outputs start at 9 and must come
// back as (0, 0, 1).
TEST(VecMatrixTest, PolygonNormal) {
    const std::vector<double> pts =
        point_table({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {3, 0, 0}, {5, 5, 5}});
    struct {
        const char* id;
        std::vector<int> v;  // 1-based: v[0] unused
        int rc;
        Point3 n;
    } cases[] = {
        {"square ccw", {0, 1, 2, 3, 4}, 0, {0, 0, 1}},
        {"square cw", {0, 1, 4, 3, 2}, 0, {0, 0, -1}},
        {"stops at vertex 0", {0, 1, 2, 3, 0, 4}, 0, {0, 0, 1}},
        {"equal points", {0, 7, 7, 7}, -2, {0, 0, 1}},
        {"two vertices", {0, 1, 2}, -1, {0, 0, 1}},
        {"first three not valid", {0, 1, 0, 3}, -1, {0, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        double x = 9, y = 9, z = 9;
        // v[0] is unused, so the vertex count is one less than the vector size.
        const int n = static_cast<int>(c.v.size()) - 1;
        EXPECT_EQ(geom_polygon_normal(n, c.v.data(), pts.data(), &x, &y, &z), c.rc);
        EXPECT_NEAR(x, c.n.x, 1e-15);
        EXPECT_NEAR(y, c.n.y, 1e-15);
        EXPECT_NEAR(z, c.n.z, 1e-15);
    }

    // Collinear along x: a unit vector perpendicular to x.
    const int line[] = {0, 1, 5, 6};
    double x, y, z;
    EXPECT_EQ(geom_polygon_normal(3, line, pts.data(), &x, &y, &z), 2);
    EXPECT_NEAR(std::sqrt(x * x + y * y + z * z), 1.0, 1e-15);
    EXPECT_EQ(x, 0.0);
}

TEST(VecMatrixTest, PolygonNormalSignCorrectedSum) {
    // A bow tie whose fan triangles cancel in the plain sum: the
    // sign-corrected sum still gives the plane's normal.
    const std::vector<double> pts = point_table({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 0}});
    // Fan triangles (P1,P2,P3) = +z and (P1,P3,P4) = -z. The corrected sum
    // starts at 0, so the first triangle is subtracted: the answer is -z.
    const int v[] = {0, 1, 2, 3, 4};
    double x, y, z;
    // A return of 1 marks the sign-corrected result, and its z is exactly -1.
    EXPECT_EQ(geom_polygon_normal(4, v, pts.data(), &x, &y, &z), 1);
    EXPECT_EQ(z, -1.0);
}

TEST(VecMatrixTest, TriangleNormal) {
    // A 1-based 3x3 with vertex k in row k (indices 3k+1 to 3k+3). The triangle (0,0,0), (2,0,0),
    // (0,3,0) has normal +z.
    double rows[13] = {};
    const double tri[9] = {0, 0, 0, 2, 0, 0, 0, 3, 0};
    for (int i = 0; i < 9; ++i) rows[4 + i] = tri[i];
    double x, y, z;
    EXPECT_EQ(geom_triangle_normal(rows, &x, &y, &z), 0);
    EXPECT_EQ(z, 1.0);
    // Copies row 1 into rows 2 and 3: (i - 7) % 3 cycles through 0, 1, 2, mapping to indices 4, 5,
    // 6. With three equal vertices the call returns -2, and z is 1 as checked.
    for (int i = 7; i < 13; ++i) rows[i] = rows[4 + (i - 7) % 3];  // all equal
    EXPECT_EQ(geom_triangle_normal(rows, &x, &y, &z), -2);
    EXPECT_EQ(z, 1.0);
}

TEST(VecMatrixTest, OrthonormalBasis) {
    struct {
        const char* id;
        Point3 a, b, want_a, want_b, want_c;
    } cases[] = {
        {"parallel along z", {0, 0, 2}, {0, 0, 5}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        {"parallel along x", {3, 0, 0}, {-1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"skew", {2, 0, 0}, {1, 4, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        Point3 a = c.a, b = c.b, o{};
        // a is normalised in place. b becomes the unit vector perpendicular to a within the plane
        // of a and b, or a fixed choice when the two are parallel. The third vector is a×b, so z
        // with x gives y, and x with y gives z.
        vec_orthonormal_basis(&a.x, &a.y, &a.z, &b.x, &b.y, &b.z, &o.x, &o.y, &o.z);
        const Point3* got[] = {&a, &b, &o};
        const Point3* want[] = {&c.want_a, &c.want_b, &c.want_c};
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(got[i]->x, want[i]->x, 1e-15) << i;
            EXPECT_NEAR(got[i]->y, want[i]->y, 1e-15) << i;
            EXPECT_NEAR(got[i]->z, want[i]->z, 1e-15) << i;
        }
    }
}

TEST(VecMatrixTest, NormalizeRefusesShortVectors) {
    Point3 p{1e-7, 0, 0};
    // A length of 1e-7 is refused with -1, and the vector is left exactly as it was.
    EXPECT_EQ(vec_normalize(&p), -1.0);
    EXPECT_EQ(p.x, 1e-7);
    double v[4] = {0, 1e-7, 0, 0};
    EXPECT_EQ(vec_normalize_1based(v), -1.0);
    // The _len variant also refuses this vector and leaves it unchanged, but returns the length
    // 1e-7 instead of -1.
    EXPECT_EQ(vec_normalize_1based_len(v), 1e-7);
    EXPECT_EQ(v[1], 1e-7);
    double w[4] = {0, 3, 0, 4};
    // (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8).
    EXPECT_EQ(vec_normalize_1based(w), 5.0);
    EXPECT_EQ(w[3], 0.8);
}

TEST(VecMatrixTest, HomogeneousTransformsRowAndColumn) {
    // A translation stored row by row: the column form moves the point, the
    // row-vector form (OpenGL's column order) reads it as a projective row.
    const double m[16] = {1, 0, 0, 10, 0, 1, 0, 20, 0, 0, 1, 30, 0, 0, 0, 1};
    double p[8] = {1, 2, 3, 1, 0, 0, 0, 1};
    double out[8];
    matrix_transform_points4(out, p, m, 2);
    // In the row-vector form, point (1, 2, 3, 1) is multiplied by the matrix's fourth column: 1*10
    // + 2*20 + 3*30 + 1*1 = 141. The point (0, 0, 0, 1) is unchanged.
    const double row_want[8] = {1, 2, 3, 10 + 40 + 90 + 1, 0, 0, 0, 1};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(out[i], row_want[i]) << i;
    matrix_transform_points4_inplace(2, p, m);
    // The in-place column form adds the translation (10, 20, 30) to both points, including the one
    // at the origin.
    const double col_want[8] = {11, 22, 33, 1, 10, 20, 30, 1};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(p[i], col_want[i]) << i;
}

TEST(VecMatrixTest, PointTransformsAndRotationAboutACentre) {
    // A 1-based 3x4 with (i, j) at 4i+j. Columns 1 to 3 are copied from the rotation, and column 4
    // holds the offset i, giving (1, 2, 3).
    double m[17] = {};  // 1-based 3x4: rotate z by 90, offset (1, 2, 3)
    double r[13] = {};
    matrix_rotation_z3(r, 90);
    for (int i = 1; i <= 3; ++i) {
        for (int j = 1; j <= 3; ++j) m[4 * i + j] = r[3 * i + j];
        m[4 * i + 4] = i;
    }
    double x, y, z;
    // (1, 0, 0) rotates to (0, 1, 0), and adding (1, 2, 3) gives (1, 3, 3).
    matrix_transform_point34(1, 0, 0, &x, &y, &z, m);
    EXPECT_EQ(x, 1.0);
    EXPECT_EQ(y, 3.0);
    EXPECT_EQ(z, 3.0);

    double pts[3 * 2] = {1, 0, 0, 0, 2, 0};
    // The same array serves as input and output. (0, 2, 0) becomes (-2, 0, 0).
    matrix_transform_points3(pts, r + 4, pts, 2);  // in place
    EXPECT_EQ(pts[0], 0.0);
    EXPECT_EQ(pts[1], 1.0);
    EXPECT_EQ(pts[3], -2.0);

    // Points 2..3 of a table turn about (1, 1, 0); 1 and 4 stay.
    std::vector<double> t = point_table({{5, 5, 5}, {2, 1, 0}, {1, 2, 7}, {6, 6, 6}});
    // The centre is 1-based as well: indices 1 to 3 hold (1, 1, 0).
    const double centre[4] = {0, 1, 1, 0};
    // Only points 2 and 3 move. (2, 1, 0) is (1, 0, 0) from the centre and turns to (0, 1, 0),
    // which gives (1, 2, 0). (1, 2, 7) turns to (0, 1, 7).
    geom_rotate_points(t.data(), r, centre, 2, 3);
    const double want[] = {5, 5, 5, 1, 2, 0, 0, 1, 7, 6, 6, 6};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(t[4 + i], want[i]) << i;
    // A first index greater than the last moves no point.
    geom_rotate_points(t.data(), r, centre, 3, 2);  // empty range
    for (int i = 0; i < 12; ++i) EXPECT_EQ(t[4 + i], want[i]) << i;
}

TEST(VecMatrixTest, SmallVectorHelpers) {
    const Point3 a{1, 0, 0}, b{0, 1, 0};
    Point3 c;
    // vec_cross returns its output pointer.
    EXPECT_EQ(vec_cross(&c, &a, &b), &c);
    EXPECT_EQ(c.z, 1.0);
    double u[4] = {0, 1, 0, 0}, v[4] = {0, 0, 1, 0}, w[4];
    vec_cross_1based(w, u, v);
    EXPECT_EQ(w[3], 1.0);
    EXPECT_EQ(vec_dot_1based(u, u), 1.0);
    const double p[3] = {1, 2, 3}, q[3] = {4, 5, 6};
    EXPECT_EQ(vec_dot_n(p, q, 3), 32.0);
    double ang;
    // Returns the radius and writes the angle in degrees, so (-3, 0) gives 3 and 180.
    EXPECT_EQ(vec_polar_2d(-3, 0, &ang), 3.0);
    EXPECT_EQ(ang, 180.0);
    double rx, ry;
    vec_rotate_2d_deg(&rx, &ry, 1, 0, 270);
    EXPECT_EQ(rx, 0.0);
    EXPECT_EQ(ry, -1.0);
    double pair[2];
    // The pair's second entry receives the point's z, 9.
    vec_set_2d(pair, Point3{7, 8, 9});
    EXPECT_EQ(pair[1], 9.0);
    double id[9];
    matrix_identity(id, 3);
    matrix_scale(id, 2.0, 3, 3);
    // After scaling the 3x3 identity by 2, the three diagonal cells sum to 6 and the off-diagonal
    // id[1] stays 0.
    EXPECT_EQ(id[0] + id[4] + id[8] + id[1], 6.0);
}

}  // namespace KV_FILE_ID
