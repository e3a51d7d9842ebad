// Vectors, matrices, rotations and normals on caller arrays (see vec_matrix.h).
#include "foundation/vec_matrix.h"

#include "foundation/degree_math.h"

#include <cmath>

namespace {

// Element (i, j), from 1, of a 1-based matrix with c columns.
inline double& at1(double* m, int c, int i, int j) {
    // Row i occupies m[c*i+1] to m[c*i+c], so the rows are packed with an offset of c+1 and
    // indices 0 to c are never used. For a 3 x 3 matrix, (1, 1) is m[4] and (3, 3) is m[12], so
    // the array needs 13 elements.
    return m[c * i + j];
}
inline double at1(const double* m, int c, int i, int j) {
    return m[c * i + j];
}

// Writes a 1-based n x n identity (the used elements only).
void identity1(double* m, int n) {
    // Only indices n+1 to n*n+n are written; the unused leading elements keep whatever they held.
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) at1(m, n, i, j) = i == j ? 1.0 : 0.0;
}

double length3(double x, double y, double z) {
    return std::sqrt(x * x + y * y + z * z);
}

// Coordinates of point k of a point table.
inline const double* table_point(const double* points, int k) {
    // Point k sits at points[3k+1] to points[3k+3], so point 1 starts at element 4 and the first
    // three entries belong to no point of index 1 or above.
    return points + 3 * k + 1;
}

}  // namespace

// ---- vectors --------------------------------------------------------------------

double vec_dot_n(const double* a, const double* b, int n) {
    double s = 0.0;
    for (int i = 0; i < n; ++i) s += a[i] * b[i];
    return s;
}

double vec_dot_1based(const double* a, const double* b) {
    // Elements 1 to 3 only; element 0 is ignored.
    return a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
}

Point3* vec_cross(Point3* out, const Point3* a, const Point3* b) {
    // The result is built in a temporary before the store, so out may be the same object as a or
    // b.
    const Point3 r{a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x};
    *out = r;
    return out;
}

double* vec_cross_1based(double* out, const double* a, const double* b) {
    // All three components are held in locals before any write, so out may alias a or b.
    const double x = a[2] * b[3] - a[3] * b[2];
    const double y = a[3] * b[1] - a[1] * b[3];
    const double z = a[1] * b[2] - a[2] * b[1];
    out[1] = x;
    out[2] = y;
    out[3] = z;
    return out;
}

double vec_normalize_xyz(double* x, double* y, double* z) {
    const double len = length3(*x, *y, *z);
    // The negated test also sends a NaN length here. On failure the components are left unchanged,
    // and -1 tells the caller, since a real length is never negative.
    if (!(len > geom_tolerance)) return -1.0;
    *x /= len;
    *y /= len;
    *z /= len;
    return len;
}

double vec_normalize(Point3* p) {
    return vec_normalize_xyz(&p->x, &p->y, &p->z);
}

double vec_normalize_1based(double* v) {
    return vec_normalize_xyz(&v[1], &v[2], &v[3]);
}

double vec_normalize_1based_len(double* v) {
    const double len = length3(v[1], v[2], v[3]);
    // Unlike vec_normalize_1based, this answers the length even when it is not above
    // geom_tolerance, leaving v unchanged; callers compare the result with the tolerance
    // themselves.
    if (len > geom_tolerance) {
        v[1] /= len;
        v[2] /= len;
        v[3] /= len;
    }
    return len;
}

double vec_polar_2d(double dx, double dy, double* angle) {
    *angle = math_atan2_deg(dx, dy);
    return std::sqrt(dx * dx + dy * dy);
}

void vec_rotate_2d_deg(double* out_x, double* out_y, double x, double y, double angle) {
    // The result is (x c - y s, y c + x s) with c and s of the angle. The inputs are passed by
    // value, so out_x and out_y may point at the variables passed in.
    const double c = math_cos_deg(angle);
    const double s = math_sin_deg(angle);
    *out_x = x * c - y * s;
    *out_y = y * c + x * s;
}

void vec_set_xyz(double* px, double* py, double* pz, double x, double y, double z) {
    *px = x;
    *py = y;
    *pz = z;
}

double* vec_set_1based(double* v, double x, double y, double z) {
    v[1] = x;
    v[2] = y;
    v[3] = z;
    return v;
}

Point3* vec_from_1based(Point3* out, const double* v) {
    *out = Point3{v[1], v[2], v[3]};
    return out;
}

double* vec_set_2d(double* out, Point3 p) {
    // The y component is dropped: out receives x and z.
    out[0] = p.x;
    out[1] = p.z;
    return out;
}

double* vec_set_0_2(double* out, double a, double b) {
    // out[1] is left untouched.
    out[0] = a;
    out[2] = b;
    return out;
}

// ---- matrices -------------------------------------------------------------------

int matrix_identity(double* m, int n) {
    // 0-based row-major, unlike the 1-based helpers above; always answers 0.
    for (int i = 0; i < n * n; ++i) m[i] = 0.0;
    for (int i = 0; i < n; ++i) m[n * i + i] = 1.0;
    return 0;
}

void matrix_fill(double* m, double value, int a, int b) {
    // Covers a*b elements as one flat run, so the order of a and b does not matter.
    const int n = a * b;
    for (int i = 0; i < n; ++i) m[i] = value;
}

void matrix_scale(double* m, double factor, int a, int b) {
    const int n = a * b;
    for (int i = 0; i < n; ++i) m[i] *= factor;
}

void matrix_multiply3(double* out, const double* a, const double* b) {
    // Row-major product out = a b. out is written while a and b are still read, so it must be a
    // separate array.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out[3 * i + j] = a[3 * i] * b[j] + a[3 * i + 1] * b[3 + j] + a[3 * i + 2] * b[6 + j];
}

int matrix_invert3(double* out, const double* a) {
    // Cofactors of the rows; the determinant expands along the first row.
    const double c00 = a[4] * a[8] - a[5] * a[7];
    const double c01 = a[5] * a[6] - a[3] * a[8];
    const double c02 = a[3] * a[7] - a[4] * a[6];
    // Example: for diag(2, 2, 2) the determinant is 8 and r[0] = 4, so out[0] = 0.5.
    const double det = a[0] * c00 + a[1] * c01 + a[2] * c02;
    // An absolute threshold on the determinant; on -1, out is left unchanged.
    if (std::fabs(det) < 1e-8) return -1;
    // r holds the adjugate until the final division, so out may be a itself.
    double r[9];
    r[0] = c00;
    r[1] = a[2] * a[7] - a[1] * a[8];
    r[2] = a[1] * a[5] - a[2] * a[4];
    r[3] = c01;
    r[4] = a[0] * a[8] - a[2] * a[6];
    r[5] = a[2] * a[3] - a[0] * a[5];
    r[6] = c02;
    r[7] = a[1] * a[6] - a[0] * a[7];
    r[8] = a[0] * a[4] - a[1] * a[3];
    for (int i = 0; i < 9; ++i) out[i] = r[i] / det;
    return 0;
}

int matrix_invert2(double* out, const double* a) {
    const double det = a[0] * a[3] - a[1] * a[2];
    // Threshold 1e-18, far smaller than the 1e-8 of matrix_invert3. For example, {2, 0, 0, 4}
    // gives det 8 and out {0.5, 0, 0, 0.25}.
    if (std::fabs(det) < 1e-18) return -1;
    const double r[4] = {a[3] / det, -a[1] / det, -a[2] / det, a[0] / det};
    for (int i = 0; i < 4; ++i) out[i] = r[i];
    return 0;
}

Point3* matrix_transform_vec3(Point3* out, const double* m, const Point3* v) {
    // Column-vector product m v into a temporary, so out may alias v.
    const Point3 r{m[0] * v->x + m[1] * v->y + m[2] * v->z, m[3] * v->x + m[4] * v->y + m[5] * v->z,
                   m[6] * v->x + m[7] * v->y + m[8] * v->z};
    *out = r;
    return out;
}

double* matrix_transform_points3(double* out, const double* m, const double* in, int n) {
    for (int k = 0; k < n; ++k) {
        // Each point's coordinates are read before its outputs are written, so out may equal in.
        const double x = in[3 * k], y = in[3 * k + 1], z = in[3 * k + 2];
        out[3 * k] = m[0] * x + m[1] * y + m[2] * z;
        out[3 * k + 1] = m[3] * x + m[4] * y + m[5] * z;
        out[3 * k + 2] = m[6] * x + m[7] * y + m[8] * z;
    }
    return out;
}

void matrix_transform_points4(double* out, const double* in, const double* m, int n) {
    for (int p = 0; p < n; ++p) {
        const double* v = in + 4 * p;
        double* o = out + 4 * p;
        // Row vector times m: o[j] is the sum over i of v[i] m[4i + j]. out must differ from in,
        // because o[0] is stored before v[0] is read again for o[1].
        for (int j = 0; j < 4; ++j)
            o[j] = v[0] * m[j] + v[1] * m[4 + j] + v[2] * m[8 + j] + v[3] * m[12 + j];
    }
}

void matrix_transform_points4_inplace(int n, double* points, const double* m) {
    for (int p = 0; p < n; ++p) {
        double* v = points + 4 * p;
        // Column vector m v, the transposed convention of matrix_transform_points4: the same m
        // gives different results in the two functions unless it is symmetric.
        const double x = v[0], y = v[1], z = v[2], w = v[3];
        for (int i = 0; i < 4; ++i)
            v[i] = m[4 * i] * x + m[4 * i + 1] * y + m[4 * i + 2] * z + m[4 * i + 3] * w;
    }
}

void matrix_transform_2d(double* out_x, double* out_y, double x, double y, const double* m) {
    // m is a 1-based 2 x 2 with 2 columns, so its elements are m[3] to m[6].
    const double rx = at1(m, 2, 1, 1) * x + at1(m, 2, 1, 2) * y;
    const double ry = at1(m, 2, 2, 1) * x + at1(m, 2, 2, 2) * y;
    *out_x = rx;
    *out_y = ry;
}

void matrix_transform_point34(double x, double y, double z, double* out_x, double* out_y,
                              double* out_z, const double* m) {
    double r[3];
    // Rows 1 to 3 of a 1-based 4-column matrix; column 4 is added as a translation, and row 4 is
    // never read.
    for (int i = 1; i <= 3; ++i)
        r[i - 1] =
            at1(m, 4, i, 1) * x + at1(m, 4, i, 2) * y + at1(m, 4, i, 3) * z + at1(m, 4, i, 4);
    *out_x = r[0];
    *out_y = r[1];
    *out_z = r[2];
}

void geom_rotate_points(double* points, const double* m, const double* centre, int first,
                        int last) {
    for (int k = first; k <= last; ++k) {
        // Point k of a 1-based table and a 1-based centre: each point becomes M (p - centre) +
        // centre, so the centre itself stays fixed. first and last are both included.
        double* p = points + 3 * k + 1;
        const double x = p[0] - centre[1], y = p[1] - centre[2], z = p[2] - centre[3];
        for (int i = 1; i <= 3; ++i)
            p[i - 1] = at1(m, 3, i, 1) * x + at1(m, 3, i, 2) * y + at1(m, 3, i, 3) * z + centre[i];
    }
}

// ---- rotations ------------------------------------------------------------------

void matrix_rotation_2d(double* m, double angle) {
    const double c = math_cos_deg(angle), s = math_sin_deg(angle);
    // Only the four used elements of the 1-based 2 x 2 are written.
    at1(m, 2, 1, 1) = c;
    at1(m, 2, 1, 2) = -s;
    at1(m, 2, 2, 1) = s;
    at1(m, 2, 2, 2) = c;
}

void matrix_rotation_x3(double* m, double angle) {
    const double c = math_cos_deg(angle), s = math_sin_deg(angle);
    identity1(m, 3);
    at1(m, 3, 2, 2) = c;
    at1(m, 3, 2, 3) = -s;
    at1(m, 3, 3, 2) = s;
    at1(m, 3, 3, 3) = c;
}

void matrix_rotation_y3(double* m, double angle) {
    const double c = math_cos_deg(angle), s = math_sin_deg(angle);
    // Rotation in rows and columns 1 and 3, with -s at (1, 3) and s at (3, 1).
    identity1(m, 3);
    at1(m, 3, 1, 1) = c;
    at1(m, 3, 1, 3) = -s;
    at1(m, 3, 3, 1) = s;
    at1(m, 3, 3, 3) = c;
}

void matrix_rotation_z3(double* m, double angle) {
    const double c = math_cos_deg(angle), s = math_sin_deg(angle);
    identity1(m, 3);
    at1(m, 3, 1, 1) = c;
    at1(m, 3, 1, 2) = -s;
    at1(m, 3, 2, 1) = s;
    at1(m, 3, 2, 2) = c;
}

void matrix_rotation_x4(double* m, double angle) {
    const double c = math_cos_deg(angle), s = math_sin_deg(angle);
    identity1(m, 4);
    at1(m, 4, 2, 2) = c;
    at1(m, 4, 2, 3) = -s;
    at1(m, 4, 3, 2) = s;
    at1(m, 4, 3, 3) = c;
}

void matrix_rotation_z4(double* m, double angle) {
    const double c = math_cos_deg(angle), s = math_sin_deg(angle);
    identity1(m, 4);
    at1(m, 4, 1, 1) = c;
    at1(m, 4, 1, 2) = -s;
    at1(m, 4, 2, 1) = s;
    at1(m, 4, 2, 2) = c;
}

void matrix_rotation_axis3(int axis, double* m, double angle) {
    // axis 0 gives the identity; any value outside 0 to 3 leaves m unchanged.
    switch (axis) {
        case 0:
            identity1(m, 3);
            break;
        case 1:
            matrix_rotation_x3(m, angle);
            break;
        case 2:
            matrix_rotation_y3(m, angle);
            break;
        case 3:
            matrix_rotation_z3(m, angle);
            break;
        default:
            break;
    }
}

double* matrix_rotation_axis_angle3(double* out, const Point3* axis, double angle) {
    // 0-based row-major matrix for a rotation about axis by the angle. axis is used as given, so
    // it must already have unit length for the result to be a rotation.
    const double c = math_cos_deg(angle), s = math_sin_deg(angle), t = 1.0 - c;
    const double x = axis->x, y = axis->y, z = axis->z;
    out[0] = x * x * t + c;
    out[1] = x * y * t - z * s;
    out[2] = x * z * t + y * s;
    out[3] = x * y * t + z * s;
    out[4] = y * y * t + c;
    out[5] = y * z * t - x * s;
    out[6] = x * z * t - y * s;
    out[7] = y * z * t + x * s;
    out[8] = z * z * t + c;
    return out;
}

// ---- frames and normals ---------------------------------------------------------

void vec_orthonormal_basis(double* ax, double* ay, double* az, double* bx, double* by, double* bz,
                           double* cx, double* cy, double* cz) {
    // Only a is normalized; b merely sets the plane.
    Point3 a{*ax, *ay, *az};
    Point3 b{*bx, *by, *bz};
    vec_normalize(&a);
    Point3 c;
    vec_cross(&c, &a, &b);
    if (length3(c.x, c.y, c.z) < geom_tolerance) {
        // A and B parallel: take B across A from the z axis, or the x axis
        // when A itself lies along z.
        const Point3 z_axis{0.0, 0.0, 1.0};
        // Example: a = (0, 0, 1) makes z x a zero, so b = (1, 0, 0) and c = (0, 1, 0).
        vec_cross(&b, &z_axis, &a);
        if (length3(b.x, b.y, b.z) < geom_tolerance) b = Point3{1.0, 0.0, 0.0};
        vec_cross(&c, &a, &b);
    }
    // Rebuilding b as c x a makes it perpendicular to a within the plane of a and the original b,
    // so a, b, c form a right-handed set. For a = (2, 0, 0) and b = (1, 1, 0): a = (1, 0, 0), c =
    // (0, 0, 1), b = (0, 1, 0).
    vec_cross(&b, &c, &a);
    vec_normalize(&b);
    vec_normalize(&c);
    vec_set_xyz(ax, ay, az, a.x, a.y, a.z);
    vec_set_xyz(bx, by, bz, b.x, b.y, b.z);
    vec_set_xyz(cx, cy, cz, c.x, c.y, c.z);
}

int geom_triangle_normal(const double* rows, double* nx, double* ny, double* nz) {
    // rows is a 1-based 3 x 3 whose row i is vertex i. The normal is (p2 - p1) x (p3 - p1), so its
    // sense follows the vertex order.
    const Point3 u{at1(rows, 3, 2, 1) - at1(rows, 3, 1, 1), at1(rows, 3, 2, 2) - at1(rows, 3, 1, 2),
                   at1(rows, 3, 2, 3) - at1(rows, 3, 1, 3)};
    const Point3 v{at1(rows, 3, 3, 1) - at1(rows, 3, 1, 1), at1(rows, 3, 3, 2) - at1(rows, 3, 1, 2),
                   at1(rows, 3, 3, 3) - at1(rows, 3, 1, 3)};
    Point3 n;
    vec_cross(&n, &u, &v);
    // vec_normalize answers -1 for a degenerate cross product, so this test fails then too; the
    // fallback is (0, 0, 1) with -2.
    if (vec_normalize(&n) > geom_tolerance) {
        vec_set_xyz(nx, ny, nz, n.x, n.y, n.z);
        return 0;
    }
    vec_set_xyz(nx, ny, nz, 0.0, 0.0, 1.0);
    return -2;
}

int geom_polygon_normal(int n, const int* vertices, const double* points, double* nx, double* ny,
                        double* nz) {
    vec_set_xyz(nx, ny, nz, 0.0, 0.0, 1.0);
    // vertices is 1-based: vertices[1] to vertices[n] are point-table indices. On -1 the normal
    // stays (0, 0, 1).
    if (n < 3 || vertices[1] < 1 || vertices[2] < 1 || vertices[3] < 1) return -1;

    const double* p0 = table_point(points, vertices[1]);
    // Fan triangles from the first vertex: the plain sum S and the sum U in
    // which every triangle is turned to agree with what U holds so far (U
    // starts at 0, so the first triangle is subtracted).
    Point3 s{0.0, 0.0, 0.0}, u{0.0, 0.0, 0.0};
    // An index below 1 ends the list early, even before n.
    for (int i = 3; i <= n && vertices[i] >= 1; ++i) {
        const double* pa = table_point(points, vertices[i - 1]);
        const double* pb = table_point(points, vertices[i]);
        const Point3 da{pa[0] - p0[0], pa[1] - p0[1], pa[2] - p0[2]};
        const Point3 db{pb[0] - p0[0], pb[1] - p0[1], pb[2] - p0[2]};
        Point3 t;
        vec_cross(&t, &da, &db);
        s = Point3{s.x + t.x, s.y + t.y, s.z + t.z};
        // Why U is kept: two triangles of a crossing outline with normals t and -t cancel in S,
        // while U goes to -t, then -2t, and so still gives a direction.
        if (t.x * u.x + t.y * u.y + t.z * u.z > 0.0)
            u = Point3{u.x + t.x, u.y + t.y, u.z + t.z};
        else
            u = Point3{u.x - t.x, u.y - t.y, u.z - t.z};
    }
    // Answers 0 for the plain sum, 1 for the agreeing sum, 2 for the line case and -2 when all
    // points coincide.
    if (vec_normalize(&s) > geom_tolerance) {
        vec_set_xyz(nx, ny, nz, s.x, s.y, s.z);
        return 0;
    }
    if (vec_normalize(&u) > geom_tolerance) {
        vec_set_xyz(nx, ny, nz, u.x, u.y, u.z);
        return 1;
    }

    // The points lie on a line: a perpendicular to the farthest vertex.
    Point3 d{0.0, 0.0, 0.0};
    // Starting at -1 makes the first listed vertex the candidate even when it coincides with p0.
    double best = -1.0;
    for (int i = 2; i <= n && vertices[i] >= 1; ++i) {
        const double* p = table_point(points, vertices[i]);
        const Point3 e{p[0] - p0[0], p[1] - p0[1], p[2] - p0[2]};
        const double len = length3(e.x, e.y, e.z);
        if (len > best) {
            best = len;
            d = e;
        }
    }
    if (best > geom_tolerance) {
        Point3 h;
        // The helper axis h is chosen by comparing the signed components of d. For example, d =
        // (3, 0, 0) takes the z axis, and d x h = (0, -3, 0) gives the normal (0, -1, 0) with 2.
        if (d.y > d.x)
            h = d.z > d.x ? Point3{1.0, 0.0, 0.0} : Point3{0.0, 0.0, 1.0};
        else
            h = d.z > d.y ? Point3{0.0, 1.0, 0.0} : Point3{0.0, 0.0, 1.0};
        Point3 c;
        vec_cross(&c, &d, &h);
        if (vec_normalize_xyz(&c.x, &c.y, &c.z) > geom_tolerance) {
            vec_set_xyz(nx, ny, nz, c.x, c.y, c.z);
            return 2;
        }
    }
    vec_set_xyz(nx, ny, nz, 0.0, 0.0, 1.0);
    return -2;
}
