// Texture frames and coordinates (see texture_frame.h).
#include "ogl2/texture_frame.h"

#include <cmath>
#include <limits>

#include "foundation/degree_math.h"
#include "model/document.h"
#include "model/geometry_tables.h"
#include "model/part_frame.h"
#include "model/part_table.h"
#include "model/ref_points.h"
#include "ogl2/face_tessellation.h"
#include "ogl2/materials.h"

namespace {

// Used to turn atan2 angles into fractions of a turn.
constexpr double kPi = 3.14159265358979323846;

double dot(const double a[3], const double b[3]) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
void sub(const double a[3], const double b[3], double out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = a[i] - b[i];
}
void cross(const double a[3], const double b[3], double out[3]) {
    // Computes into temporaries first, so out may be the same array as a or b.
    const double x = a[1] * b[2] - a[2] * b[1];
    const double y = a[2] * b[0] - a[0] * b[2];
    const double z = a[0] * b[1] - a[1] * b[0];
    out[0] = x;
    out[1] = y;
    out[2] = z;
}
void copy(const double a[3], double out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = a[i];
}
void set(double out[3], double x, double y, double z) {
    out[0] = x;
    out[1] = y;
    out[2] = z;
}
// Scales v to unit length: false when its squared length is below the tolerance.
bool unit(double v[3]) {
    // The squared length is compared, so the tolerance applies to the length squared.
    const double q = dot(v, v);
    if (q < geom_tolerance) return false;
    const double l = std::sqrt(q);
    for (int i = 0; i < 3; ++i) v[i] /= l;
    return true;
}

// s of the spherical and cylindrical mappings: the turn around the axis
// from the zero meridian, in [0, 1).
double turn(const TextureFrame* f, const double d[3]) {
    // atan2(c·d, b·d) is the angle from b towards c in (-π, π]. Dividing by 2π and lifting
    // negatives maps it to [0, 1). Example: d along -c gives -π/2, then -0.25, then 0.75.
    double s = std::atan2(dot(f->c, d), dot(f->b, d)) / (2 * kPi);
    if (s < 0) s += 1;
    return s;
}

void corner_coords(const TextureFrame* f, const double p[3], float uv[2]) {
    double d[3];
    sub(p, f->origin, d);
    // Planar a and b are the dual axes built by ogl2_texture_frame_planar. A point origin + x·A +
    // y·B therefore gets (x, y).
    if (f->kind == kMappingPlanar) {
        uv[0] = static_cast<float>(dot(f->a, d));
        uv[1] = static_cast<float>(dot(f->b, d));
        return;
    }
    uv[0] = static_cast<float>(turn(f, d));
    if (f->kind == kMappingSpherical) {
        // v is the latitude shifted into [0, 1]: 0 along -a, 0.5 on the equator, 1 along a.
        const double x = dot(f->b, d), y = dot(f->c, d);
        uv[1] = static_cast<float>((std::atan2(dot(f->a, d), std::sqrt(x * x + y * y)) + kPi / 2) /
                                   kPi);
    } else {
        // Cylindrical a is the unit axis divided by a length, so v is the height as a fraction of
        // that length.
        uv[1] = static_cast<float>(dot(f->a, d));
    }
}

// The box frame of a part without usable reference points: spherical about
// the box centre, cylindrical upwards from the middle of the box's floor.
void box_frame(Document* doc, int part, int kind, TextureFrame* f) {
    double lo[3], hi[3];
    // An empty part yields a zero box, so the origin is (0, 0, 0).
    ogl2_part_triangle_box(doc, part, lo, hi);
    set(f->origin, (lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2);
    set(f->a, 0, 0, 1);
    if (kind == kMappingCylindrical) {
        f->origin[2] = lo[2];
        const double height = hi[2] - lo[2];
        // The top of the box maps to v = 1. A flat box keeps a = (0, 0, 1).
        if (height > geom_tolerance) f->a[2] = 1 / height;
    }
    set(f->b, -1, 0, 0);
    set(f->c, 0, -1, 0);
}

}  // namespace

// ---- frame builders ----------------------------------------------------------------------

int ogl2_texture_frame_planar(const double origin[3], const double a_in[3], const double b_in[3],
                              const double size[2], TextureFrame* f) {
    double a[3], b[3];
    copy(a_in, a);
    copy(b_in, b);
    // The inputs are copied, so a_in and b_in stay untouched. A near-zero vector fails with f
    // unchanged.
    if (dot(a, a) < geom_tolerance || dot(b, b) < geom_tolerance) return -1;
    // Each axis is rescaled to the texture size, so one repeat spans size[0] along a. For example,
    // a of length 5 with size[0] = 2 becomes length 2.
    if (size && size[0] > geom_tolerance && size[1] > geom_tolerance) {
        const double la = std::sqrt(dot(a, a)), lb = std::sqrt(dot(b, b));
        for (int i = 0; i < 3; ++i) {
            a[i] *= size[0] / la;
            b[i] *= size[1] / lb;
        }
    }
    const double g = dot(a, a), l = dot(b, b), t = dot(a, b);
    // det is |a×b|², so parallel vectors fail. Example: a = (2,0,0), b = (0,3,0) gives g = 4, l =
    // 9, t = 0, det = 36, f->a = (0.5,0,0), f->b = (0,1/3,0). Then origin + a maps to (1, 0).
    const double det = g * l - t * t;
    if (det < geom_tolerance) return -1;
    for (int i = 0; i < 3; ++i) {
        f->a[i] = (l * a[i] - t * b[i]) / det;
        f->b[i] = (g * b[i] - t * a[i]) / det;
    }
    copy(origin, f->origin);
    return 0;
}

int ogl2_texture_frame_planar_box(const double origin[3], const double p1[3], const double p2[3],
                                  const double p3[3], const double size[2], TextureFrame* f) {
    double e1[3], e2[3], e3[3];
    sub(p1, origin, e1);
    sub(p2, origin, e2);
    sub(p3, origin, e3);
    const double l1 = dot(e1, e1), l2 = dot(e2, e2), l3 = dot(e3, e3);
    // Edges are chosen by squared length. If e2 is no longer than e1, e1 is paired with e3 when e2
    // is the shorter of e2 and e3, else with e2. Example: lengths 1, 4, 9 take the second branch,
    // with origin p2 and axes e2, e3.
    if (l2 <= l1) return ogl2_texture_frame_planar(origin, e1, l2 < l3 ? e3 : e2, size, f);
    if (l1 < l3) return ogl2_texture_frame_planar(p2, e2, e3, size, f);
    return ogl2_texture_frame_planar(origin, e1, e2, size, f);
}

int ogl2_texture_frame_spherical(const double p1[3], const double p2[3], const double p3[3],
                                 TextureFrame* f) {
    double b[3], d2[3], a[3];
    // b is the unit zero meridian. a = unit((p2-p1)×b) is the pole axis, perpendicular to b, so c
    // = a×b is also a unit vector.
    sub(p3, p1, b);
    if (!unit(b)) return -1;
    sub(p2, p1, d2);
    cross(d2, b, a);
    if (!unit(a)) return -1;
    copy(p1, f->origin);
    copy(a, f->a);
    copy(b, f->b);
    cross(a, b, f->c);
    return 0;
}

int ogl2_texture_frame_cylindrical(const double p1[3], const double p2[3], const double p3[3],
                                   const double p4[3], TextureFrame* f) {
    double b[3], d2[3], a[3], d4[3];
    sub(p3, p1, b);
    sub(p2, p1, d2);
    // a is the unit axis, perpendicular to b. b is not normalised, but c = a×b then has b's
    // length, so the atan2 in turn sees equal scales.
    cross(b, d2, a);
    if (!unit(a)) return -1;
    sub(p4, p1, d4);
    const double q = dot(d4, d4);
    if (q < geom_tolerance) return -1;
    copy(p1, f->origin);
    copy(b, f->b);
    cross(a, b, f->c);
    const double length = std::sqrt(q);
    // Dividing by |p4 - p1| makes that distance along the axis v = 1.
    for (int i = 0; i < 3; ++i) f->a[i] = a[i] / length;
    return 0;
}

void ogl2_part_triangle_box(Document* doc, int part, double lo[3], double hi[3]) {
    const double inf = std::numeric_limits<double>::infinity();
    set(lo, inf, inf, inf);
    set(hi, -inf, -inf, -inf);
    int count = 0;
    const int* corners = nullptr;
    if (ogl2_part_triangles_ensure(doc, part) >= 0 &&
        ogl2_part_triangles_get(*doc, part, &count, &corners) == 0) {
        // Corners are 1-based within the part, and base turns them into document point numbers.
        // The loop starts at 3, skips the first triple, and ends at 3·count + 2. Corners below 1
        // are ignored.
        const int base = doc_part_first_point(*doc, part) - 1;
        for (int i = 3; i < 3 * (count + 1); ++i) {
            if (corners[i] < 1) continue;
            double p[3];
            doc_point(*doc, 0, base + corners[i], &p[0], &p[1], &p[2]);
            for (int k = 0; k < 3; ++k) {
                if (p[k] < lo[k]) lo[k] = p[k];
                if (p[k] > hi[k]) hi[k] = p[k];
            }
        }
    }
    for (int k = 0; k < 3; ++k)
        if (lo[k] > hi[k]) lo[k] = hi[k] = 0;
}

// ---- set-up and coordinates -------------------------------------------------------------

int ogl2_texture_frame_setup(Document* doc, int part, TextureFrame* f) {
    *f = TextureFrame{};
    const int k = ogl2_element_material_kind(doc, part);
    // Kinds outside the mapping range answer 1 with f zeroed.
    if (k < kMappingPlanar || k > kMappingCylindrical) return 1;
    double size[2] = {0, 0};
    ogl2_element_material_texture_size(doc, part, size);
    const int r = doc_part_ref_point_count(*doc, part);
    // Cylindrical needs four reference points, the others three. Rows 1 to 4 hold them and row 0
    // is unused.
    if (r >= (k == kMappingCylindrical ? 4 : 3)) {
        double p[5][3] = {};
        for (int i = 1; i <= (k == kMappingCylindrical ? 4 : 3); ++i)
            doc_part_ref_point(*doc, part, i, &p[i][0], &p[i][1], &p[i][2]);
        int rc = -1;
        if (k == kMappingPlanar) {
            double a[3], b[3];
            sub(p[2], p[1], a);
            sub(p[1], p[3], b);
            // Origin p3, a = p2 - p1, b = p1 - p3.
            rc = ogl2_texture_frame_planar(p[3], a, b, size, f);
        } else if (k == kMappingSpherical) {
            rc = ogl2_texture_frame_spherical(p[1], p[2], p[3], f);
        } else {
            rc = ogl2_texture_frame_cylindrical(p[1], p[2], p[3], p[4], f);
        }
        if (rc == 0) {
            f->kind = k;
            return 0;
        }
        *f = TextureFrame{};
    }
    if (k == kMappingPlanar) {
        double sizes[3] = {};
        Point3 o{}, c1{}, c2{}, c3{};
        int first = 0, second = 0;
        PlaneFrame plane{};
        // The fallback uses the corners of the part's local axes.
        doc_part_local_axes(doc, part, 0, 1, sizes, &o, &c1, &c2, &c3, &first, &second, &plane);
        const double po[3] = {o.x, o.y, o.z}, p1[3] = {c1.x, c1.y, c1.z},
                     p2[3] = {c2.x, c2.y, c2.z}, p3[3] = {c3.x, c3.y, c3.z};
        // A failed builder leaves the axes zero: every corner maps to (0, 0).
        if (ogl2_texture_frame_planar_box(po, p1, p2, p3, size, f) != 0) *f = TextureFrame{};
    } else {
        box_frame(doc, part, k, f);
    }
    // The kind is set even when the fallback builder failed, so coordinates come from zero axes.
    f->kind = k;
    return 0;
}

void ogl2_face_texture_coords(const TextureFrame* f, const double p0[3], const double p1[3],
                              const double p2[3], float uv0[2], float uv1[2], float uv2[2]) {
    // Unmapped parts get the same fixed corners on every triangle.
    if (f->kind < kMappingPlanar || f->kind > kMappingCylindrical) {
        uv0[0] = 0, uv0[1] = 0;
        uv1[0] = 1, uv1[1] = 0;
        uv2[0] = 0, uv2[1] = 1;
        return;
    }
    corner_coords(f, p0, uv0);
    corner_coords(f, p1, uv1);
    corner_coords(f, p2, uv2);
    if (f->kind == kMappingPlanar) return;
    // Moves u of corners 1 and 2 to within half a turn of corner 0. Example: u0 = 0.95, u1 = 0.05
    // gives 1.05, so the triangle spans 0.1 across the seam instead of 0.9.
    for (float* uv : {uv1, uv2}) {
        if (uv[0] < uv0[0] - 0.5f) uv[0] += 1;
        if (uv[0] > uv0[0] + 0.5f) uv[0] -= 1;
    }
}

void ogl2_texture_coords(const TextureFrame* f, const double point[3], double out[3]) {
    double d[3];
    sub(point, f->origin, d);
    out[0] = out[1] = out[2] = 0;
    // Planar gives (u, v, 0). Spherical and cylindrical give d's components along b, c and a, not
    // angles. Other kinds give (0, 0, 0).
    if (f->kind == kMappingPlanar) {
        out[0] = dot(f->a, d);
        out[1] = dot(f->b, d);
    } else if (f->kind == kMappingSpherical || f->kind == kMappingCylindrical) {
        out[0] = dot(f->b, d);
        out[1] = dot(f->c, d);
        out[2] = dot(f->a, d);
    }
}
