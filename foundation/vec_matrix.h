// Small dense linear algebra on caller-owned doubles: dot and cross products,
// normalisation against geom_tolerance, orthonormal frames, 2x2/3x3/4x4
// products and inverses, rotations in degrees, point-array transforms and the
// polygon normal. Used by the model, the drawing and the renderer; nothing
// here allocates. Prefixes vec_, matrix_, geom_.
//
// Layouts (each function says which it takes):
//   Point3            three doubles x, y, z.
//   1-based vector    double[4], x y z in elements 1..3 (element 0 unused).
//   0-based matrix    R x C doubles row by row, (i, j) at C*i + j, i, j from 0.
//   1-based matrix    (i, j) for i, j from 1 at C*i + j; indexes 0..C unused.
//                     So a 1-based 3x3 needs 13 doubles (the 0-based 3x3 from
//                     index 4), a 1-based 4x4 21 (from 5), a 1-based 2x2 7
//                     (from 3), a 1-based 3x4 17 (from 5).
//   point table       point k at 3k+1 .. 3k+3 of a flat array (the Document's
//                     point table layout).
#pragma once

struct Point3 {
    double x, y, z;
};

// The foundation's transform record: a 1-based 2x2, 3x3 and 4x4 matrix side
// by side (the layouts above). Rotations and frames write its parts.
struct TransformRecord {
    double m2[7];
    double m3[13];
    double m4[21];
};

// ---- vectors ------------------------------------------------------------------

double vec_dot_n(const double* a, const double* b, int n);
double vec_dot_1based(const double* a, const double* b);
Point3* vec_cross(Point3* out, const Point3* a, const Point3* b);
double* vec_cross_1based(double* out, const double* a, const double* b);
// Length; the vector is divided by it when it exceeds geom_tolerance,
// otherwise -1 and the vector unchanged.
double vec_normalize(Point3* p);
double vec_normalize_xyz(double* x, double* y, double* z);
double vec_normalize_1based(double* v);
// Like vec_normalize_1based, but answers the length also when it is too
// short to normalise (the vector then stays unchanged).
double vec_normalize_1based_len(double* v);
// Length of (dx, dy); *angle = math_atan2_deg(dx, dy).
double vec_polar_2d(double dx, double dy, double* angle);
// (x cos - y sin, y cos + x sin) with the degree trigonometry.
void vec_rotate_2d_deg(double* out_x, double* out_y, double x, double y, double angle);
void vec_set_xyz(double* px, double* py, double* pz, double x, double y, double z);
double* vec_set_1based(double* v, double x, double y, double z);
Point3* vec_from_1based(Point3* out, const double* v);
// out[0] = p.x, out[1] = p.z (the point's y is dropped).
double* vec_set_2d(double* out, Point3 p);
// out[0] = a, out[2] = b (x and z of a Point3 laid out as doubles).
double* vec_set_0_2(double* out, double a, double b);

// ---- matrices -----------------------------------------------------------------

int matrix_identity(double* m, int n);                    // 0-based n x n
void matrix_fill(double* m, double value, int a, int b);  // a x b doubles
void matrix_scale(double* m, double factor, int a, int b);
// out = A B, 0-based 3x3; out may not alias A or B.
void matrix_multiply3(double* out, const double* a, const double* b);
// out = A^-1 (0-based 3x3); -1 with out unchanged when |det| < 1e-8, else 0.
int matrix_invert3(double* out, const double* a);
// out = A^-1 (0-based 2x2); -1 with out unchanged when |det| < 1e-18, else 0.
int matrix_invert2(double* out, const double* a);
// out = M v (M 0-based 3x3).
Point3* matrix_transform_vec3(Point3* out, const double* m, const Point3* v);
// out_k = M in_k for n points of three doubles; out may be in.
double* matrix_transform_points3(double* out, const double* m, const double* in, int n);
// n homogeneous points: out_j = sum_k in_k M[4k + j] (the point as a row
// vector times M; M column by column as OpenGL stores it). out != in.
void matrix_transform_points4(double* out, const double* in, const double* m, int n);
// n homogeneous points in place: p_i = sum_j M[4i + j] p_j (M times the
// point as a column).
void matrix_transform_points4_inplace(int n, double* points, const double* m);
// (M11 x + M12 y, M21 x + M22 y), M 1-based 2x2.
void matrix_transform_2d(double* out_x, double* out_y, double x, double y, const double* m);
// Row i: Mi1 x + Mi2 y + Mi3 z + Mi4, M 1-based 3x4.
void matrix_transform_point34(double x, double y, double z, double* out_x, double* out_y,
                              double* out_z, const double* m);
// Points first..last of a point table become M (p - centre) + centre
// (M 1-based 3x3, centre a 1-based vector); nothing when last < first.
void geom_rotate_points(double* points, const double* m, const double* centre, int first, int last);

// ---- rotations (degrees; quarter turns give exact zeros) ---------------------

void matrix_rotation_2d(double* m, double angle);  // 1-based 2x2: (c, -s), (s, c)
void matrix_rotation_x3(double* m, double angle);  // 1-based 3x3
// 1-based 3x3 with rows (c, 0, -s), (0, 1, 0), (s, 0, c): the sine terms sit
// opposite to the usual right-handed form, and callers rely on it.
void matrix_rotation_y3(double* m, double angle);
void matrix_rotation_z3(double* m, double angle);  // 1-based 3x3
void matrix_rotation_x4(double* m, double angle);  // 1-based 4x4
void matrix_rotation_z4(double* m, double angle);  // 1-based 4x4
// Axis 0: identity; 1, 2, 3: x, y, z rotation (1-based 3x3); others: nothing.
void matrix_rotation_axis3(int axis, double* m, double angle);
// 0-based 3x3 rotation about a unit axis (Rodrigues).
double* matrix_rotation_axis_angle3(double* out, const Point3* axis, double angle);

// ---- frames and normals -------------------------------------------------------

// A becomes unit, B the unit part of B perpendicular to A, C = unit A x B.
// When A and B are parallel B is replaced by (0, 0, 1) x A, or (1, 0, 0)
// when A lies along z.
void vec_orthonormal_basis(double* ax, double* ay, double* az, double* bx, double* by, double* bz,
                           double* cx, double* cy, double* cz);
// (P2 - P1) x (P3 - P1) of the rows of a 1-based 3x3: unit normal and 0, or
// (0, 0, 1) and -2 when degenerate.
int geom_triangle_normal(const double* rows, double* nx, double* ny, double* nz);
// Unit normal of the polygon whose n vertex numbers (1-based array, entries
// 1..n) index a point table. 0: from the fan sum; 1: from the sign-corrected
// sum; 2: the points lie on a line, a perpendicular is given; -2: all points
// equal, (0, 0, 1); -1: fewer than three vertices.
int geom_polygon_normal(int n, const int* vertices, const double* points, double* nx, double* ny,
                        double* nz);
