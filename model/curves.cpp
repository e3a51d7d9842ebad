// Curves.
#include "model/curves.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/geometry.h"
#include "foundation/vec_matrix.h"
#include "model/services_used.h"

namespace {

bool has_rows(const Document& doc) {
    return doc.curves.rows != nullptr;
}

// Curves are numbered from 1 and row 0 stays unused; null when there are no rows or the number is
// outside 1..count, so callers can return early.
const HermiteCurve* row(const Document& doc, int curve) {
    if (!has_rows(doc) || curve < 1 || curve > doc.curves.count) return nullptr;
    return &doc.curves.rows[curve];
}

void get(const Document& doc, int curve, int point, CurveVector* out,
         Point3* HermiteCurve::*array) {
    if (!has_rows(doc) || !out) return;
    *out = CurveVector{};
    const HermiteCurve* c = row(doc, curve);
    if (!c || point < 1 || point > c->point_count || !(c->*array)) return;
    const Point3& p = (c->*array)[point];
    out->v[1] = p.x;
    out->v[2] = p.y;
    out->v[3] = p.z;
}

// Cubic Hermite segment s runs from start point s to end point s + 1, using the standard basis
// except that both tangent weights are multiplied by 4. At t = 0 it gives the start point and at t
// = 1 the end point, since both tangent weights vanish there; at t = 0.5 the weights are 0.5, 0.5,
// 0.5 and -0.5. Nothing is range-checked, so callers must keep s + 1 within point_count.
Point3 eval(const HermiteCurve& c, int s, double t) {
    const double t2 = t * t, t3 = t2 * t;
    const double h00 = 2 * t3 - 3 * t2 + 1;
    const double h01 = 3 * t2 - 2 * t3;
    const double h10 = 4 * (t3 - 2 * t2 + t);
    const double h11 = 4 * (t3 - t2);
    const Point3& p0 = c.start_points[s];
    const Point3& p1 = c.end_points[s + 1];
    const Point3& m0 = c.start_tangents[s];
    const Point3& m1 = c.end_tangents[s + 1];
    return Point3{h00 * p0.x + h01 * p1.x + h10 * m0.x + h11 * m1.x,
                  h00 * p0.y + h01 * p1.y + h10 * m0.y + h11 * m1.y,
                  h00 * p0.z + h01 * p1.z + h10 * m0.z + h11 * m1.z};
}

// The handle end before a point is the start point minus the start tangent; snapping tests it only
// for points 1..n-1, while the extents take it for every point.
Point3 left_handle(const HermiteCurve& c, int i) {
    const Point3& p = c.start_points[i];
    const Point3& t = c.start_tangents[i];
    return Point3{p.x - t.x, p.y - t.y, p.z - t.z};
}

// The handle end after a point is the end point plus the end tangent; snapping tests it only for
// points 2..n.
Point3 right_handle(const HermiteCurve& c, int i) {
    const Point3& p = c.end_points[i];
    const Point3& t = c.end_tangents[i];
    return Point3{p.x + t.x, p.y + t.y, p.z + t.z};
}

// Read and set only through doc_curves_in_extents.
int g_in_extents = 0;

}  // namespace

// n is not checked against the rows held.
int doc_curve_count(Document* doc, int n) {
    if (n != -1) doc->curves.count = n;
    return doc->curves.count;
}

// curve is used as a row index without a check, so it must name an allocated row.
int doc_curve_point_count(const Document& doc, int curve) {
    return has_rows(doc) ? doc.curves.rows[curve].point_count : 0;
}

int doc_curve_flags(const Document& doc, int curve) {
    return has_rows(doc) ? doc.curves.rows[curve].flags : 0;
}

// A current number of 0 or below falls back to the count, that is, the last curve.
int doc_curve_current(const Document& doc) {
    return doc.curves.current > 0 ? doc.curves.current : doc.curves.count;
}

// Gives 0 when there are no rows, because the loop condition tests them on every pass.
int doc_curves_total_points(const Document& doc) {
    int total = 0;
    for (int i = 1; has_rows(doc) && i <= doc.curves.count; ++i)
        total += doc.curves.rows[i].point_count;
    return total;
}

void doc_curve_start_point(const Document& doc, int curve, int point, CurveVector* out) {
    get(doc, curve, point, out, &HermiteCurve::start_points);
}
void doc_curve_end_point(const Document& doc, int curve, int point, CurveVector* out) {
    get(doc, curve, point, out, &HermiteCurve::end_points);
}
void doc_curve_start_tangent(const Document& doc, int curve, int point, CurveVector* out) {
    get(doc, curve, point, out, &HermiteCurve::start_tangents);
}
void doc_curve_end_tangent(const Document& doc, int curve, int point, CurveVector* out) {
    get(doc, curve, point, out, &HermiteCurve::end_tangents);
}

void doc_curve_evaluate(const Document& doc, int curve, int segment, double t, double* x, double* y,
                        double* z) {
    const HermiteCurve* c = row(doc, curve);
    if (!c || segment < 1 || segment >= c->point_count) return;
    const Point3 p = eval(*c, segment, t);
    *x = p.x;
    *y = p.y;
    *z = p.z;
}

// The second argument is unused.
void doc_curves_extents(const Document& doc, int, double* min_x, double* max_x, double* min_y,
                        double* max_y, double* min_z, double* max_z) {
    geom_bbox_reset(min_x, min_y, min_z, max_x, max_y, max_z);
    auto widen = [&](const Point3& p) {
        *min_x = std::fmin(*min_x, p.x);
        *max_x = std::fmax(*max_x, p.x);
        *min_y = std::fmin(*min_y, p.y);
        *max_y = std::fmax(*max_y, p.y);
        *min_z = std::fmin(*min_z, p.z);
        *max_z = std::fmax(*max_z, p.z);
    };
    for (int c = 1; has_rows(doc) && c <= doc.curves.count; ++c) {
        const HermiteCurve& h = doc.curves.rows[c];
        // t steps by 0.004 from 0 to 250 * 0.004 = 1, so each segment adds 251 samples including
        // both ends; the curve is only sampled, not bounded exactly.
        for (int s = 1; s < h.point_count; ++s)
            for (int k = 0; k <= 250; ++k) widen(eval(h, s, k * 0.004));
        // Both handle ends of every point are added, including those that no segment uses (before
        // point n, after point 1), so the box can be wider than the drawn curve.
        for (int i = 1; i <= h.point_count; ++i) {
            widen(left_handle(h, i));
            widen(right_handle(h, i));
        }
    }
}

// -1 only reads; any other value is stored first.
int doc_curves_in_extents(int value) {
    if (value != -1) g_in_extents = value;
    return g_in_extents;
}

int doc_curve_append(Document* doc, int n, const Point3* start_points, const Point3* end_points,
                     const Point3* start_tangents, const Point3* end_tangents, int flags) {
    // All checks come before any change, so a rejected call leaves the table as it was.
    if (!doc || n < 1 || !start_points || !end_points || !start_tangents || !end_tangents)
        return -1;
    CurveTable& t = doc->curves;
    // Rows are 1-based, so row count + 1 must be below rows_allocated. The table first grows to 8
    // rows, then doubles: with 8 rows and 7 curves it grows to 16 before curve 8 is stored.
    if (t.count + 1 >= t.rows_allocated) {
        const int rows = t.rows_allocated < 2 ? 8 : 2 * t.rows_allocated;
        auto* grown = static_cast<HermiteCurve*>(std::realloc(t.rows, rows * sizeof(HermiteCurve)));
        if (!grown) return -1;
        // New rows are zeroed so that doc_curves_free, which frees the arrays of every allocated
        // row, finds only null pointers in rows never filled.
        std::memset(grown + t.rows_allocated, 0, (rows - t.rows_allocated) * sizeof(HermiteCurve));
        t.rows = grown;
        t.rows_allocated = rows;
    }
    // Each array holds n + 1 points: element 0 stays zero from calloc, and the 0-based input is
    // copied to elements 1..n.
    const size_t bytes = (static_cast<size_t>(n) + 1) * sizeof(Point3);
    HermiteCurve c{};
    c.point_count = n;
    c.flags = flags;
    Point3** arrays[4] = {&c.start_points, &c.end_points, &c.start_tangents, &c.end_tangents};
    const Point3* sources[4] = {start_points, end_points, start_tangents, end_tangents};
    for (int a = 0; a < 4; ++a) {
        *arrays[a] = static_cast<Point3*>(std::calloc(1, bytes));
        // On a failed allocation the arrays already made are freed; the grown row table is kept,
        // but the count is unchanged.
        if (!*arrays[a]) {
            for (int b = 0; b < a; ++b) std::free(*arrays[b]);
            return -1;
        }
        std::memcpy(*arrays[a] + 1, sources[a], static_cast<size_t>(n) * sizeof(Point3));
    }
    // The count is raised before the store, so the new curve takes row count + 1, and that number
    // is returned.
    t.rows[++t.count] = c;
    return t.count;
}

void doc_curves_free(Document* doc) {
    CurveTable& c = doc->curves;
    // Every allocated row is visited, including row 0 and unused rows; freeing their null pointers
    // does nothing.
    for (int i = 0; c.rows && i < c.rows_allocated; ++i) {
        std::free(c.rows[i].start_points);
        std::free(c.rows[i].end_points);
        std::free(c.rows[i].start_tangents);
        std::free(c.rows[i].end_tangents);
    }
    std::free(c.rows);
    // Resets count, allocation and current curve to 0 and the row pointer to null, so the table
    // can be appended to again.
    c = CurveTable{};
}

// ---- side file ------------------------------------------------------------------------

namespace {

// Low byte first: 0x1234 is written as 0x34, then 0x12.
void put_u16(std::vector<uint8_t>* out, unsigned v) {
    out->push_back(static_cast<uint8_t>(v & 0xFF));
    out->push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

// The double's 64 bits are copied into an integer and written low byte first by shifting.
void put_double(std::vector<uint8_t>* out, double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    for (int k = 0; k < 8; ++k) out->push_back(static_cast<uint8_t>(bits >> (8 * k)));
}

}  // namespace

int doc_curves_write(Document* doc, FILE* file) {
    // A null file returns -1 with nothing to close; on every later path the file is closed here.
    if (!file) return -1;
    const CurveTable& t = doc->curves;
    const int n = has_rows(*doc) ? t.count : 0;
    // The counts are stored in 16 bits: larger tables would read back wrong.
    bool fits = n <= 0xFFFF && doc_curve_current(*doc) <= 0xFFFF;
    // Point counts must also be non-negative. Flags are not checked, but they lose every bit above
    // the low 16 when written.
    for (int c = 1; fits && c <= n; ++c)
        fits = t.rows[c].point_count >= 0 && t.rows[c].point_count <= 0xFFFF;
    if (!fits) {
        std::fclose(file);
        return -2;
    }
    // After this six-byte header come the curve count, each curve's point count, each curve's
    // flags, each curve's coordinates, the current curve number, a 16-bit 1 and 48 zero bytes.
    std::vector<uint8_t> out{'K', 'U', 'n', 'e', 'u', 0};
    put_u16(&out, static_cast<unsigned>(n));
    for (int c = 1; c <= n; ++c) put_u16(&out, static_cast<unsigned>(t.rows[c].point_count));
    for (int c = 1; c <= n; ++c) put_u16(&out, static_cast<unsigned>(t.rows[c].flags) & 0xFFFF);
    for (int c = 1; c <= n; ++c) {
        const HermiteCurve& h = t.rows[c];
        const Point3* pairs[2][2] = {{h.start_points, h.end_points},
                                     {h.start_tangents, h.end_tangents}};
        // Per curve the order is points, then tangents; within each, x, then y, then z; for each
        // axis, all start values 1..n followed by all end values. A curve of 2 points thus gives 2
        // * 3 * 2 * 2 = 24 doubles, or 192 bytes.
        for (const auto& pair : pairs)
            for (int axis = 0; axis < 3; ++axis)
                for (const Point3* a : pair)
                    for (int i = 1; i <= h.point_count; ++i)
                        put_double(&out, axis == 0 ? a[i].x : axis == 1 ? a[i].y : a[i].z);
    }
    put_u16(&out, static_cast<unsigned>(doc_curve_current(*doc)));
    put_u16(&out, 1);
    out.insert(out.end(), 48, 0);
    // The whole file is built in memory and written in one call; the result is 0 only when every
    // byte was written and fclose succeeded.
    const bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    const bool closed = std::fclose(file) == 0;
    return written && closed ? 0 : -1;
}

// ---- snapping -----------------------------------------------------------------------------

namespace {

constexpr uint64_t kSnapControlPoint = kSnapCurveControlPoints;
constexpr uint64_t kSnapTangent = kSnapCurveTangents;
constexpr uint64_t kSnapCurvePoint = kSnapCurvePoints;

// One snap candidate as test_curve finds it, copied field by field into the SnapResult when
// accepted.
struct CurveHit {
    uint64_t flag = 0;
    int kind = 0;
    int text_id = 0;
    int point = 0;  // the control point, or the span of a curve-point hit
    double t = 0;
    // The t spacing of the curve-point sampling; 0 for point and tangent hits.
    double step = 0;
    Point3 at{};
};

// Distance from the cursor in view coordinates, after the world point is projected with the
// context's camera.
double pane_distance(const PickContext* context, const Point3& p) {
    double x = 0, y = 0;
    geom_project_point_to_view(context->camera, p.x, p.y, p.z, &x, &y);
    return std::hypot(x - context->cursor_x, y - context->cursor_y);
}

// Tests the kinds in a fixed priority: control points, then tangent ends, then curve points. The
// first kind that hits returns, even if a later kind lies nearer. Every test needs a distance
// strictly below the pick radius.
bool test_curve(const HermiteCurve& h, const PickContext* context, uint64_t flags, CurveHit* hit) {
    const double radius = context->pick_radius;
    if (flags & kSnapControlPoint) {
        // Only start points are tested, and the nearest one wins; best stays 0 for a curve without
        // points.
        int best = 0;
        double best_d = 0;
        for (int i = 1; i <= h.point_count; ++i) {
            const double d = pane_distance(context, h.start_points[i]);
            if (best == 0 || d < best_d) {
                best = i;
                best_d = d;
            }
        }
        if (best && best_d < radius) {
            *hit = CurveHit{kSnapControlPoint, 12, 19611, best, 0, 0, h.start_points[best]};
            return true;
        }
    }
    if (flags & kSnapTangent) {
        // For tangent ends the first one within the radius is taken, not the nearest.
        for (int i = 1; i <= h.point_count - 1; ++i) {
            const Point3 p = left_handle(h, i);
            if (pane_distance(context, p) < radius) {
                *hit = CurveHit{kSnapTangent, 23, 19617, i, 0, 0, p};
                return true;
            }
        }
        for (int i = 2; i <= h.point_count; ++i) {
            const Point3 p = right_handle(h, i);
            if (pane_distance(context, p) < radius) {
                *hit = CurveHit{kSnapTangent, 24, 19618, i, 0, 0, p};
                return true;
            }
        }
    }
    // Takes 51 samples per segment at t = 0, 0.02, ..., 1. hit always holds the nearest sample so
    // far, but true is returned only when that sample lies within the radius; on false the caller
    // ignores hit.
    if (flags & kSnapCurvePoint) {
        bool found = false;
        double best_d = 0;
        for (int s = 1; s < h.point_count; ++s) {
            for (int k = 0; k <= 50; ++k) {
                const double t = k * 0.02;
                const Point3 p = eval(h, s, t);
                const double d = pane_distance(context, p);
                if (!found || d < best_d) {
                    found = true;
                    best_d = d;
                    *hit = CurveHit{kSnapCurvePoint, 25, 19619, s, t, 0.02, p};
                }
            }
        }
        if (found && best_d < radius) return true;
    }
    return false;
}

}  // namespace

int doc_curves_snap(Document* doc, PickContext* context, const PickState* state, SnapResult* result,
                    const void*) {
    const CurveTable& t = doc->curves;
    // Also returns -1 when the row table is missing although the count is positive.
    if (!doc->curves_shown || t.count < 1 || !t.rows) return -1;
    // Without a pick state no snap kind is asked for, so every curve fails and the result is 0.
    const uint64_t flags = state ? state->snap_mode : 0;
    const int first = state ? state->curve_first : 0;
    const int skip = state ? state->curve_skip : 0;
    std::vector<int> order;
    // curve_first is tried first when it is valid and not the skipped curve, then the rest in
    // ascending order without first and skip: count 4, first 3 and skip 2 give 3, 1, 4. The first
    // curve in that order with a hit wins, not the nearest over all curves.
    if (first >= 1 && first <= t.count && first != skip) order.push_back(first);
    for (int c = 1; c <= t.count; ++c)
        if (c != first && c != skip) order.push_back(c);
    for (int c : order) {
        CurveHit hit;
        if (!test_curve(t.rows[c], context, flags, &hit)) continue;
        // The flag is OR-ed into the result's flags; the other fields are overwritten.
        result->flags |= hit.flag;
        result->kind = hit.kind;
        result->caption = hit.text_id;
        result->curve = c;
        result->curve_point = hit.point;
        result->curve_t = hit.t;
        result->curve_step = hit.step;
        context->snapped = hit.at;
        input_world_to_ucs_safe(*doc, &context->snapped_ucs, &context->snapped, 1);
        geom_project_point_to_view(context->camera, hit.at.x, hit.at.y, hit.at.z,
                                   &context->snapped_x, &context->snapped_y);
        // The plane coordinates: the view's axis plane through the point.
        int a1 = 1, a2 = 2, normal = 3;
        geom_plane_axes(context->view_type, &a1, &a2, &normal);
        const Point3& u = context->snapped_ucs;
        // depth is the snapped point's UCS coordinate along the axis that geom_plane_axes reports
        // as the view's normal.
        const double depth = normal == 1 ? u.x : normal == 2 ? u.y : u.z;
        ogl2_view_point_to_plane_coords(doc, context->view_type, context->camera,
                                        context->snapped_x, context->snapped_y, depth,
                                        &context->snapped_plane_s, &context->snapped_plane_t);
        return 1;
    }
    return 0;
}

// ---- Bezier pair block ----------------------------------------------------------------------

int doc_bezier_pair_count(const Document& doc) {
    // Three ints in the document: element 0 is the count, and elements 1 and 2 are the pair; the
    // getters and setters do no checks.
    return doc.bezier_pair[0];
}
int doc_bezier_pair_a(const Document& doc) {
    return doc.bezier_pair[1];
}
int doc_bezier_pair_b(const Document& doc) {
    return doc.bezier_pair[2];
}
void doc_set_bezier_pair_count(Document* doc, int value) {
    doc->bezier_pair[0] = value;
}
void doc_set_bezier_pair_a(Document* doc, int value) {
    doc->bezier_pair[1] = value;
}
void doc_set_bezier_pair_b(Document* doc, int value) {
    doc->bezier_pair[2] = value;
}
