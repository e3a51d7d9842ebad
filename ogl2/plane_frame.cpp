// Plane frames and their conversions (see plane_frame.h).
#include "ogl2/plane_frame.h"

#include "foundation/degree_math.h"
#include "foundation/geometry.h"
#include "ogl2/view_projection.h"
#include "ogl2/view_transform.h"
#include "foundation/vec_matrix.h"
#include "model/geometry_tables.h"
#include "model/services_used.h"
#include "projectfile/services_used.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// The same tolerance decides the snapping, the vertical-normal test and the tilt test.
constexpr double tol = geom_tolerance;

// The set-up's scratch: offsets of the listed points from the origin and the
// numbers 1..n for the polygon normal. The offsets start one double into the
// buffer, so that the same memory is a 1-based point array (point k at 3k)
// for the rotation steps and a point table (point k at 3k + 1) for the normal.
struct Scratch {
    double* buffer = nullptr;
    int* numbers = nullptr;
    int capacity = 0;  // points

    // The 5 spare points keep small count changes from reallocating. The buffer's 3*need + 1
    // doubles cover points() up to point need, at index 3*need.
    bool reserve(int count) {
        const int need = count + 5;
        if (need <= capacity) return true;
        auto* b = static_cast<double*>(std::realloc(buffer, sizeof(double) * (3 * need + 1)));
        if (b == nullptr) return false;
        buffer = b;
        auto* n = static_cast<int*>(std::realloc(numbers, sizeof(int) * (need + 1)));
        // If this second realloc fails, buffer is already grown but capacity is unchanged, so the
        // next call tries again.
        if (n == nullptr) return false;
        numbers = n;
        capacity = need;
        // numbers[k] = k, so geom_polygon_normal, reading point k at buffer[3k + 1], sees exactly
        // offset point k.
        for (int k = 0; k <= need; ++k) numbers[k] = k;
        return true;
    }
    double* points() { return buffer + 1; }
    void release() {
        std::free(buffer);
        std::free(numbers);
        *this = Scratch{};
    }
};

Scratch g_scratch;

// Element (i, j), from 1, of the 3x3 part of a transform record.
inline double& m3(TransformRecord* t, int i, int j) {
    return t->m3[3 * i + j];
}
inline double m3(const TransformRecord* t, int i, int j) {
    return t->m3[3 * i + j];
}

void set_rows(TransformRecord* t, const double (&rows)[3][3]) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m3(t, i + 1, j + 1) = rows[i][j];
}

void set_identity3(TransformRecord* t) {
    const double id[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    set_rows(t, id);
}

void transpose3(TransformRecord* out, const TransformRecord* in) {
    // For the pure rotations built here, the transpose is the inverse.
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) m3(out, i, j) = m3(in, j, i);
}

// out_k := M in_k for points 1..count of 1-based point arrays (out may be in).
void apply3(int count, double* out, const double* in, const TransformRecord* t) {
    for (int k = 1; k <= count; ++k) {
        // x, y and z are read into locals before any write, which is what lets out alias in.
        const double x = in[3 * k], y = in[3 * k + 1], z = in[3 * k + 2];
        for (int i = 1; i <= 3; ++i)
            out[3 * k + i - 1] = m3(t, i, 1) * x + m3(t, i, 2) * y + m3(t, i, 3) * z;
    }
}

void copy_points(int count, double* out, const double* in) {
    // Entries 0..2 are left alone because the arrays are 1-based.
    if (out != in) std::memmove(out + 3, in + 3, sizeof(double) * 3 * count);
}

// Shared set-up of ogl2_plane_frame_from_points and _from_vertices: the
// listed points are fetched by get(k, xyz) for k = 1..count.
template <typename Get>
void frame_setup(int count, Get get, double* out, PlaneFrame* frame, int snap) {
    // On a zero count or a failed allocation, neither frame nor out is touched.
    if (count <= 0 || !g_scratch.reserve(count)) return;
    double* off = g_scratch.points();
    double o[3];
    get(1, o);
    for (int k = 1; k <= count; ++k) {
        double p[3];
        get(k, p);
        for (int a = 0; a < 3; ++a) off[3 * k + a] = p[a] - o[a];
    }
    frame->origin = {o[0], o[1], o[2]};
    double nx = 0, ny = 0, nz = 1;
    geom_polygon_normal(count, g_scratch.numbers, g_scratch.buffer, &nx, &ny, &nz);
    frame->normal = {nx, ny, nz};

    if (snap) {
        int first = 0, second = 0;
        // A normal within the tolerance of an axis selects the other two axes as the frame's x and
        // z. Normal (0, 0, -1) gives first 1 and second 2, so each out point becomes (offset x, 0,
        // offset y).
        if (std::fabs(std::fabs(nx) - 1.0) < tol) {
            first = 2, second = 3;
        } else if (std::fabs(std::fabs(ny) - 1.0) < tol) {
            first = 1, second = 3;
        } else if (std::fabs(std::fabs(nz) - 1.0) < tol) {
            first = 1, second = 2;
        }
        if (first != 0) {
            for (int k = 1; k <= count; ++k) {
                out[3 * k] = off[3 * k + first - 1];
                out[3 * k + 1] = 0.0;
                out[3 * k + 2] = off[3 * k + second - 1];
            }
            frame->axis_aligned = 1;
            frame->first_axis = first;
            frame->second_axis = second;
            return;  // the rotation parts stay as they were
        }
    }

    TransformRecord r1, r2, r3;
    double h = 0.0;
    // h starts at 0. Turning and tilting rewrite the offsets in place; only the last step writes
    // out.
    ogl2_plane_turn_points(&h, count, off, off, &r1, frame);
    ogl2_plane_tilt_points(h, count, off, off, &r2, frame);
    // Point 2 of a 1-based array sits at indexes 6..8, so this step aligns to the first edge as it
    // stands after R1 and R2.
    ogl2_plane_align_to_first_edge(count, out, off, &r3);
    double r21[9];
    matrix_multiply3(r21, r2.m3 + 4, r1.m3 + 4);
    // world_to_frame = R3 R2 R1, built from the three steps' own matrices; the transpose below
    // gives its inverse.
    matrix_multiply3(frame->world_to_frame.m3 + 4, r3.m3 + 4, r21);
    transpose3(&frame->frame_to_world, &frame->world_to_frame);
    transpose3(&frame->edge_rotation_inverse, &r3);
    frame->axis_aligned = 0;
}

}  // namespace

// ---- frames ---------------------------------------------------------------------------

void ogl2_plane_frame_reset(PlaneFrame* frame) {
    *frame = PlaneFrame{};
    // With the normal on -y, as the frame convention expects, the identity rotations are a
    // consistent frame at the world origin.
    frame->normal = {0.0, -1.0, 0.0};
    set_identity3(&frame->world_to_frame);
    set_identity3(&frame->frame_to_world);
}

void ogl2_plane_frame_from_points(int count, const int* numbers, const double* points, double* out,
                                  PlaneFrame* frame, int snap) {
    auto get = [&](int k, double* p) {
        // Signs of the numbers are dropped; point n of the table starts at 3n.
        const int n = std::abs(numbers[k]);
        for (int a = 0; a < 3; ++a) p[a] = points[3 * n + a];
    };
    frame_setup(count, get, out, frame, snap);
}

void ogl2_plane_frame_from_vertices(Document* doc, int count, const int* numbers, double* out,
                                    PlaneFrame* frame, int use_ucs) {
    // use_ucs 0 takes world coordinates even while the user coordinate system
    // is on. A 1 keeps the document's own setting: switching an unset user
    // system on would map every point through an empty rotation.
    const int was_on = use_ucs ? -1 : input_ucs_enabled(doc, 0);
    auto get = [&](int k, double* p) {
        const int n = std::abs(numbers[k]);
        doc_point_ucs(*doc, 0, n, &p[0], &p[1], &p[2]);
    };
    // Snapping is always off here, so these frames are never axis-aligned.
    frame_setup(count, get, out, frame, 0);
    if (was_on > 0) input_ucs_enabled(doc, 1);
}

void ogl2_plane_frame_from_triangle(const Point3* p1, const Point3* p2, const Point3* p3,
                                    double* out, PlaneFrame* frame) {
    // Point 0 is unused padding, so the three corners are points 1..3 of a 1-based table.
    const double points[12] = {0,     0,     0,     p1->x, p1->y, p1->z,
                               p2->x, p2->y, p2->z, p3->x, p3->y, p3->z};
    const int numbers[4] = {0, 1, 2, 3};
    ogl2_plane_frame_from_points(3, numbers, points, out, frame, 0);
}

void ogl2_plane_scratch_free() {
    g_scratch.release();
}

// ---- conversions -------------------------------------------------------------------------

void ogl2_plane_points_to_world(int count, double* out, const double* frame_points,
                                const PlaneFrame* frame) {
    // These arrays are 0-based, unlike those of the set-up.
    for (int k = 0; k < count; ++k)
        ogl2_plane_direction_to_world(*frame, frame_points[3 * k], frame_points[3 * k + 1],
                                      frame_points[3 * k + 2], out + 3 * k);
}

void ogl2_plane_project_point(double x, double y, double z, double* u, double* v,
                              const PlaneFrame* frame) {
    const double dx = x - frame->origin.x, dy = y - frame->origin.y, dz = z - frame->origin.z;
    const TransformRecord* t = &frame->world_to_frame;
    *u = m3(t, 1, 1) * dx + m3(t, 1, 2) * dy + m3(t, 1, 3) * dz;
    *v = m3(t, 3, 1) * dx + m3(t, 3, 2) * dy + m3(t, 3, 3) * dz;
}

void ogl2_frame_point_to_world(double x, double y, double z, double* wx, double* wy, double* wz,
                               const PlaneFrame* frame) {
    const double p[3] = {x, y, z};
    double w[3];
    ogl2_plane_points_to_world(1, w, p, frame);
    *wx = frame->origin.x + w[0];
    *wy = frame->origin.y + w[1];
    *wz = frame->origin.z + w[2];
}

void ogl2_plane_point_to_world(double u, double v, double* x, double* y, double* z,
                               const PlaneFrame* frame) {
    // A plane point (u, v) is the frame point (u, 0, v) on the plane itself.
    ogl2_frame_point_to_world(u, 0.0, v, x, y, z, frame);
}

void ogl2_frame_point_to_view(double x, double y, double z, double* out2,
                              const ViewTransform* transform, PlaneFrame frame) {
    double wx, wy, wz;
    ogl2_frame_point_to_world(x, y, z, &wx, &wy, &wz, &frame);
    geom_project_point_to_view(transform, wx, wy, wz, &out2[0], &out2[1]);
}

void ogl2_plane_point_to_view(double u, double v, double* out2, const ViewTransform* transform,
                              PlaneFrame frame) {
    ogl2_frame_point_to_view(u, 0.0, v, out2, transform, frame);
}

void ogl2_plane_anchor_from_world(AnnotationPoint* anchor, const ViewTransform* transform,
                                  const PlaneFrame* frame) {
    const Point3 world{anchor->x, anchor->y, anchor->z};
    Point3 view{};
    ogl2_camera_project_point(transform, &view, &world);
    anchor->view_x = view.x;
    anchor->view_y = view.y;
    ogl2_plane_project_point(world.x, world.y, world.z, &anchor->u, &anchor->v, frame);
}

void ogl2_plane_anchor_to_world(AnnotationPoint* anchor, const ViewTransform* transform,
                                const PlaneFrame* frame) {
    ogl2_plane_point_to_world(anchor->u, anchor->v, &anchor->x, &anchor->y, &anchor->z, frame);
    const Point3 world{anchor->x, anchor->y, anchor->z};
    Point3 view{};
    ogl2_camera_project_point(transform, &view, &world);
    anchor->view_x = view.x;
    anchor->view_y = view.y;
}

// Example: type 2 with a = 1, b = 2, d = 3 gives (1, 3, 2).
void ogl2_view_type_axes_permute(int type, double a, double b, double d, double* x, double* y,
                                 double* z) {
    switch (type) {
        case 1:
        case -1:
        case 5:
        case 6:
            *x = a, *y = b, *z = d;
            break;
        case 2:
        case -2:
            *x = a, *y = d, *z = b;
            break;
        case 3:
        case -3:
            *x = d, *y = a, *z = b;
            break;
        default:
            break;
    }
}

// ---- rotation steps -----------------------------------------------------------------------

void ogl2_plane_turn_points(double* h_out, int count, double* out, const double* in,
                            TransformRecord* rotation, const PlaneFrame* frame) {
    const double nx = frame->normal.x, ny = frame->normal.y;
    // A vertical normal has no horizontal part to turn.
    if (std::fabs(nx) < tol && std::fabs(ny) < tol) {
        set_identity3(rotation);
        copy_points(count, out, in);
        *h_out = 0.0;
        return;
    }
    const double theta = math_atan2_deg(-ny, -nx);
    const double c = math_cos_deg(theta), s = math_sin_deg(theta);
    const double rows[3][3] = {{c, -s, 0}, {s, c, 0}, {0, 0, 1}};
    set_rows(rotation, rows);
    apply3(count, out, in, rotation);
    *h_out = s * nx + c * ny;
}

void ogl2_plane_tilt_points(double h, int count, double* out, const double* in,
                            TransformRecord* rotation, const PlaneFrame* frame) {
    const double nz = frame->normal.z;
    // The negated comparison also sends a NaN z to the copy path.
    if (!(std::fabs(nz) > tol)) {
        set_identity3(rotation);
        copy_points(count, out, in);
        return;
    }
    // R1 turns about z, so nz is unchanged by it, and (h, nz) is the normal's y-z part after R1.
    const double phi = math_atan2_deg(-h, nz);
    const double c = math_cos_deg(phi), s = math_sin_deg(phi);
    const double rows[3][3] = {{1, 0, 0}, {0, c, -s}, {0, s, c}};
    set_rows(rotation, rows);
    apply3(count, out, in, rotation);
}

void ogl2_plane_align_to_first_edge(int count, double* out, const double* in,
                                    TransformRecord* rotation) {
    // With fewer than 2 points there is no edge; an angle of 0 makes R3 the identity.
    const double alpha = count >= 2 ? math_atan2_deg(in[6], in[8]) : 0.0;
    const double c = math_cos_deg(alpha), s = math_sin_deg(alpha);
    // Turning about y keeps each point's y, the distance along the normal that R1 and R2
    // established.
    const double rows[3][3] = {{c, 0, s}, {0, 1, 0}, {-s, 0, c}};
    set_rows(rotation, rows);
    apply3(count, out, in, rotation);
}
