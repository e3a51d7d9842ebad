// Hatch lines of faces: the hatch frame the screen hatch draws with, and
// the hatch as model-space line pieces for the vector outputs (sections,
// hidden-line drawings), with holes around texts and dimensions.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "app/cursors.h"
#include "app/input_context.h"
#include "drawing2d/hatch_generation.h"
#include "drawing2d/hatch_styles.h"
#include "foundation/degree_math.h"
#include "foundation/geometry.h"
#include "foundation/renderer_records.h"
#include "foundation/services_used.h"
#include "model/document.h"
#include "model/drawing_units.h"
#include "model/geometry_tables.h"
#include "model/layers.h"
#include "model/normals.h"
#include "model/part_table.h"
#include "model/pens.h"
#include "model/services_used.h"

namespace {

using V3 = Point3;

V3 add(V3 a, V3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
V3 sub(V3 a, V3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
V3 mul(V3 a, double s) {
    return {a.x * s, a.y * s, a.z * s};
}
double dot(V3 a, V3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
V3 cross(V3 a, V3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// A zero vector comes back unchanged rather than as NaNs, so callers must not rely on a unit
// result for degenerate input.
V3 unit(V3 a) {
    const double n = std::sqrt(dot(a, a));
    return n > 0 ? mul(a, 1.0 / n) : a;
}
V3 from(const double v[3]) {
    return {v[0], v[1], v[2]};
}
void to(double out[3], V3 v) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

// Unit normal of the outer loop (the entries before the first negative one)
// by Newell's sums; (0, 0, 1) for a degenerate loop.
V3 loop_normal(const int* list, int count, const Point3* points) {
    // Only the entries before the first negative one form the loop, and (i + 1) % end closes it
    // back to its first point. Example: the square (0,0), (1,0), (1,1), (0,1) in z = 0 gives n.z =
    // 0 + 0 + 2 + 0 = 2 and normalises to (0, 0, 1). When the list starts with a negative entry,
    // end is 0, the sums stay zero and the fallback is returned.
    V3 n{0, 0, 0};
    int end = 0;
    while (end < count && list[end] > 0) ++end;
    for (int i = 0; i < end; ++i) {
        const V3 a = points[list[i]], b = points[list[(i + 1) % end]];
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    const double len = std::sqrt(dot(n, n));
    return len > geom_tolerance ? mul(n, 1.0 / len) : V3{0, 0, 1};
}

// Room for four more records, in steps of 5000.
bool room(HatchSegmentList* list) {
    // Items are used 1-based, so the block holds capacity + 1 records and slot 0 is unused. Growth
    // keeps count, and a failed realloc leaves the old block and capacity in place.
    if (list->capacity - list->count >= 4) return true;
    const int grown = list->capacity + 5000;
    auto* items = static_cast<HatchSegment*>(
        std::realloc(list->items, sizeof(HatchSegment) * (static_cast<std::size_t>(grown) + 1)));
    if (!items) return false;
    list->items = items;
    list->capacity = grown;
    return true;
}

}  // namespace

void hatch_line_setup(const Document* doc, int type, int face, double spacing, double angle,
                      const double normal[3], const double face_point[3], double origin[3],
                      double line[3], double step[3], double* step_length) {
    // sloped means the normal has a horizontal part beyond the tolerance. Types 3 and 4 are
    // oriented by that slope. Every other type uses an in-plane axis turned by the angle.
    const V3 n = from(normal), p0 = from(face_point);
    const double tol2 = geom_tolerance * geom_tolerance;
    const bool sloped = n.x * n.x + n.y * n.y > tol2;
    V3 o{}, l{}, d{};
    double s = spacing;
    if (type == 3 || type == 4) {
        if (sloped && type == 3) {
            // Contour lines: horizontal in the face, successive ones differ
            // in height by the spacing.
            l = unit({-n.y, n.x, 0});
            // d = n × l lies in the face and points up the slope. Example: a 30° face with n = (0,
            // 0.5, 0.866) gives l = (-1, 0, 0) and d = (0, -0.866, 0.5). With spacing 1, s = 1 /
            // 0.5 = 2, and each step of 2 along d rises exactly 1 in z. The origin is moved along
            // d to height z = 0, so the lines fall at whole multiples of the spacing in height.
            d = cross(n, l);
            const double t = std::fabs(d.z) > geom_tolerance ? -p0.z / d.z : 0.0;
            o = add(p0, mul(d, t));
            s = std::fabs(d.z) > geom_tolerance ? spacing / d.z : spacing;
        } else if (sloped) {
            // Fall lines: along the steepest slope.
            d = unit({-n.y, n.x, 0});
            // Here d runs across the slope, horizontally, and the lines l = d × n run down it.
            // n·p0 times n is the point of the face's plane nearest the coordinate origin.
            l = cross(d, n);
            o = mul(n, dot(n, p0));
        } else {
            // On a horizontal face, type 3 runs along x and steps in y, and type 4 runs along y
            // and steps in -x. The origin sits at the face's height.
            l = type == 3 ? V3{1, 0, 0} : V3{0, 1, 0};
            d = type == 3 ? V3{0, 1, 0} : V3{-1, 0, 0};
            o = {0, 0, p0.z};
        }
    } else {
        V3 v{};
        double start[3], dir[3];
        if (doc && face >= 1 && hatch_face_relative_mode(*doc, face) &&
            hatch_face_reference_edge(*doc, face, start, dir) == 0) {
            v = from(dir);
            o = from(start);
        } else {
            // v is perpendicular to n in both branches. A mostly vertical normal takes (n.z, 0,
            // -n.x), which is (1, 0, 0) for an upward face. A steeper face takes the horizontal
            // (-n.y, n.x, 0).
            v = n.z * n.z > 0.5 ? unit({n.z, 0, -n.x}) : unit({-n.y, n.x, 0});
            o = mul(n, dot(n, p0));
        }
        const V3 w = cross(n, v);
        const double c = std::cos(angle * M_PI / 180.0), si = std::sin(angle * M_PI / 180.0);
        l = add(mul(v, c), mul(w, si));
        // l is v turned by the angle toward w = n × v, and d is l turned a further 90°, so d
        // always lies in the face perpendicular to the lines.
        d = sub(mul(w, c), mul(v, si));
        // Type 7 steps twice as far. Its second pass in hatch_face is offset by half of that step,
        // so its lines fall midway between those of the first pass.
        if (type == 7) s = 2 * spacing;
    }
    to(origin, o);
    to(line, l);
    to(step, d);
    *step_length = s;
}

int hatch_face_line_params(Document* doc, int part, int face, double view_scale, double origin[3],
                           double line[3], double step[3], double* step_length) {
    // Returns -1, leaving the outputs untouched, when the face has no style, no index list or no
    // normal from its part. The face point is the first entry's point, taken without the UCS
    // conversion that hatch_draw_part_range applies.
    const int style = hatch_face_style(*doc, face);
    if (style < 1) return -1;
    int count = 0;
    const int* list = doc_face_index_list_and_count(*doc, 0, face, &count);
    if (!list || count < 1) return -1;
    Point3 p0{};
    doc_point_xyz(*doc, 0, std::abs(list[0]), &p0);
    double n[3] = {0, 0, 1};
    doc_part_face_normals_build(doc, part);
    if (doc_part_face_normal(doc, part, face, &n[0], &n[1], &n[2]) != 0) return -1;
    double spacing = hatch_style_spacing(*doc, style);
    // Unless the style's flags are set, the spacing is divided by the view scale. hatch_face
    // instead multiplies by the viewport scale factor under the same test.
    if (!hatch_style_flags(*doc, style) && view_scale != 0) spacing /= view_scale;
    const double p[3] = {p0.x, p0.y, p0.z};
    hatch_line_setup(doc, hatch_style_type(*doc, style), face, spacing,
                     hatch_style_angle(*doc, style), n, p, origin, line, step, step_length);
    return 0;
}

int hatch_emit_segments(int face, std::vector<Point3>& points, int pen, int line_type,
                        HatchSegmentList* segments, const double line[3]) {
    // Along the line every piece's ends are neighbours.
    const V3 l = from(line);
    // The caller's vector is sorted in place by position along the line. The ends of each piece
    // then stand next to each other.
    std::sort(points.begin(), points.end(),
              [&](const Point3& a, const Point3& b) { return dot(a, l) < dot(b, l); });
    std::vector<Point3> kept;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i + 1 < points.size()) {
            const V3 d = sub(points[i], points[i + 1]);
            // Two crossings within 1e-4 on every axis are both dropped as a touch. Example:
            // positions 0, 3, 3, 5 along the line lose the pair at 3 and give the single piece
            // 0–5.
            if (std::fabs(d.x) < 1e-4 && std::fabs(d.y) < 1e-4 && std::fabs(d.z) < 1e-4) {
                ++i;  // both go: the line only touches the outline there
                continue;
            }
        }
        kept.push_back(points[i]);
    }
    // With an odd count, the last crossing can start no piece and is dropped.
    if (kept.size() % 2) kept.pop_back();
    for (std::size_t i = 0; i + 1 < kept.size(); i += 2) {
        const V3 d = sub(kept[i + 1], kept[i]);
        if (std::fabs(d.x) <= geom_tolerance && std::fabs(d.y) <= geom_tolerance &&
            std::fabs(d.z) <= geom_tolerance)
            continue;
        if (!room(segments)) return -1;
        // Records go to the 1-based slots, with count as the last used one.
        HatchSegment& s = segments->items[++segments->count];
        to(s.start, kept[i]);
        to(s.end, kept[i + 1]);
        s.pen = pen;
        s.lineType = line_type;
        s.face = face;
        s.face2 = face;
    }
    return 0;
}

int hatch_line_fill(Document* doc, int face, int second_pass, double angle, int type,
                    double spacing, const Point3* points, double scale, int index_count,
                    const int* list, int pen, int line_type, HatchSegmentList* segments) {
    // Fewer than three entries can bound no area, so nothing is added and 0 is returned.
    if (index_count < 3) return 0;
    const V3 n = loop_normal(list, index_count, points);
    const V3 p0 = points[std::abs(list[0])];
    double o3[3], l3[3], d3[3], s = 0;
    const double nn[3] = {n.x, n.y, n.z}, pp[3] = {p0.x, p0.y, p0.z};
    // The spacing is scaled before the frame is built. This means the type 3 height step and the
    // type 7 doubling both work on the scaled value.
    hatch_line_setup(doc, type, face, spacing * scale, angle, nn, pp, o3, l3, d3, &s);
    if (!(std::fabs(s) > geom_tolerance)) return 0;
    // A negative step, as contour lines give when d.z < 0, is turned positive by flipping d.
    // Positions along d then grow with the scan.
    if (s < 0) {
        s = -s;
        for (double& c : d3) c = -c;
    }
    const V3 o = from(o3), d = from(d3);
    // Extent along the step direction over the outer loop.
    double lo = 0, hi = 0;
    bool any = false;
    // Only the outer loop bounds the scan, since holes lie within it.
    for (int i = 0; i < index_count && list[i] > 0; ++i) {
        const double v = dot(sub(points[list[i]], o), d);
        lo = any ? std::min(lo, v) : v;
        hi = any ? std::max(hi, v) : v;
        any = true;
    }
    if (!any) return 0;
    // The edges as their ends' positions along d.
    struct Edge {
        V3 a, b;
        double sa, sb;
    };
    std::vector<Edge> edges;
    for (int i = 0; i < index_count; ++i) {
        // An entry of zero or below starts no edge. The entry before it runs to its point.
        if (list[i] <= 0) continue;
        const V3 a = points[list[i]], b = points[std::abs(list[(i + 1) % index_count])];
        const double sa = dot(sub(a, o), d), sb = dot(sub(b, o), d);
        // Edges lying along a scan line are left out. The edges meeting them at their ends supply
        // the crossings.
        if (std::fabs(sb - sa) <= geom_tolerance) continue;  // along the scan lines
        edges.push_back({a, b, sa, sb});
    }
    // Scan lines stand at whole multiples of s from the origin, strictly between lo and hi.
    // Example: lo = -2.5, hi = 7, s = 2 starts at -4 and draws -2, 0, 2, 4, 6. The second pass
    // starts at -5 and draws -3, -1, 1, 3, 5, and the line at -3 finds no crossings.
    double pos = std::floor(lo / s) * s;
    if (second_pass) pos -= s / 2;
    std::vector<Point3> hits;
    for (;;) {
        pos += s;
        if (pos - hi >= 0) break;
        hits.clear();
        for (const Edge& e : edges) {
            // Half-open on each edge: a scan line through a vertex meets
            // exactly one of the two edges there when it passes through the
            // outline, both or neither at a peak.
            if ((e.sa <= pos) == (e.sb <= pos)) continue;
            const double t = (pos - e.sa) / (e.sb - e.sa);
            hits.push_back(add(e.a, mul(sub(e.b, e.a), t)));
        }
        // A scan line with fewer than two crossings yields nothing. Only running out of memory in
        // hatch_emit_segments ends the fill with -1.
        if (hits.size() >= 2 && hatch_emit_segments(face, hits, pen, line_type, segments, l3) != 0)
            return -1;
    }
    return 0;
}

namespace {

bool inside_2d(double x, double y, const std::vector<double>& u, const std::vector<double>& v,
               const int* list, int count) {
    // An even-odd ray cast toward +x over all loops, so a point inside a hole counts as outside.
    // The division runs only when v[a] and v[b] lie on opposite sides of y, so its denominator is
    // never zero.
    bool in = false;
    for (int i = 0; i < count; ++i) {
        if (list[i] <= 0) continue;
        const int a = list[i], b = std::abs(list[(i + 1) % count]);
        if ((v[a] > y) != (v[b] > y) && x < u[a] + (y - v[a]) * (u[b] - u[a]) / (v[b] - v[a]))
            in = !in;
    }
    return in;
}

// Inside the outline, or on one of its edges.
bool inside_or_on(double x, double y, const std::vector<double>& u, const std::vector<double>& v,
                  const int* list, int count) {
    for (int i = 0; i < count; ++i) {
        if (list[i] <= 0) continue;
        const int a = list[i], b = std::abs(list[(i + 1) % count]);
        const double ex = u[b] - u[a], ey = v[b] - v[a];
        const double len2 = ex * ex + ey * ey;
        if (len2 <= 0) continue;
        // t is the foot of the perpendicular along the edge. A foot within the edge, with slack of
        // 1e-12 at the ends, and a distance within the tolerance counts as on the outline.
        const double t = ((x - u[a]) * ex + (y - v[a]) * ey) / len2;
        const double cx = u[a] + t * ex - x, cy = v[a] + t * ey - y;
        if (t >= -1e-12 && t <= 1 + 1e-12 && cx * cx + cy * cy <= geom_tolerance * geom_tolerance)
            return true;
    }
    return inside_2d(x, y, u, v, list, count);
}

}  // namespace

int hatch_pattern_fill(Document* doc, int face, int pattern, const Point3* points, int relative,
                       double scale, int index_count, const int* list, HatchSegmentList* segments,
                       int pen, int line_type) {
    if (index_count < 3 || pattern < 1) return 0;
    int highest = 0;
    // u and v are indexed by point number, so they are sized by the highest number in the list,
    // not by the entry count.
    for (int i = 0; i < index_count; ++i) highest = std::max(highest, std::abs(list[i]));
    // The face's plane frame and its points in it.
    std::vector<int> numbers(static_cast<std::size_t>(index_count) + 1);
    for (int i = 0; i < index_count; ++i) numbers[i + 1] = std::abs(list[i]);
    std::vector<double> framed(3 * (static_cast<std::size_t>(index_count) + 1));
    PlaneFrame frame{};
    ogl2_plane_frame_from_points(index_count, numbers.data(), &points[0].x, framed.data(), &frame,
                                 0);
    std::vector<double> u(static_cast<std::size_t>(highest) + 1),
        v(static_cast<std::size_t>(highest) + 1);
    for (int i = 1; i <= index_count; ++i) {
        // The plane coordinates are the first and third components that
        // ogl2_plane_frame_from_points writes per entry. numbers and framed are both 1-based.
        u[numbers[i]] = framed[3 * i];
        v[numbers[i]] = framed[3 * i + 2];
    }
    // Measured from the longest edge: the points turned so that it runs along u.
    double turn = 0;
    if (relative) {
        double best = -1;
        for (int i = 0; i < index_count; ++i) {
            if (list[i] <= 0) continue;
            const int a = list[i], b = std::abs(list[(i + 1) % index_count]);
            const double len = std::hypot(u[b] - u[a], v[b] - v[a]);
            // Of edges equal within the tolerance, the earlier one is kept. Example: a longest
            // edge from (0,0) to (0,2) gives turn = 90°, and rotating by -turn maps (0,2) to
            // (2,0), so that edge runs along +u.
            if (len > best + geom_tolerance) {
                best = len;
                turn = std::atan2(v[b] - v[a], u[b] - u[a]);
            }
        }
        const double c = std::cos(-turn), sn = std::sin(-turn);
        for (int i = 1; i <= index_count; ++i) {
            const int k = numbers[i];
            const double x = framed[3 * i], y = framed[3 * i + 2];
            u[k] = c * x - sn * y;
            v[k] = sn * x + c * y;
        }
    }
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (int i = 1; i <= index_count; ++i) {
        const int k = numbers[i];
        x0 = i == 1 ? u[k] : std::min(x0, u[k]);
        x1 = i == 1 ? u[k] : std::max(x1, u[k]);
        y0 = i == 1 ? v[k] : std::min(y0, v[k]);
        y1 = i == 1 ? v[k] : std::max(y1, v[k]);
    }
    const double tw = hatch_pattern_tile_width(*doc, pattern) * scale;
    const double th = hatch_pattern_tile_height(*doc, pattern) * scale;
    if (!(std::fabs(tw) > geom_tolerance && std::fabs(th) > geom_tolerance)) return 0;
    // Tiles start at the lower-left corner of the bounding box and cover at least its width.
    // Example: a width of 10 with tiles 3 wide gives 4 columns, reaching 12.
    const int columns = int((x1 - x0) / tw) + 1, rows = int((y1 - y0) / th) + 1;
    const int count = hatch_pattern_segment_count(*doc, pattern);
    const double c = std::cos(turn), sn = std::sin(turn);
    auto back = [&](double x, double y) {
        const double fx = c * x - sn * y, fy = sn * x + c * y;
        Point3 w{};
        ogl2_plane_point_to_world(fx, fy, &w.x, &w.y, &w.z, &frame);
        return w;
    };
    long polled = 0;
    std::vector<Point3> hits;
    for (int col = 0; col < columns; ++col)
        for (int row = 0; row < rows; ++row)
            for (int sg = 1; sg <= count; ++sg) {
                // Every thousandth segment polls for cancel. A cancel sets the abort flag, which
                // hatch_draw_part_range tests before each face.
                if (++polled % 1000 == 0 && ui2_poll_for_cancel()) {
                    ui2_abort_flag(1);
                    return -1;
                }
                const int a = hatch_pattern_segment_start(*doc, pattern, sg);
                const int b = hatch_pattern_segment_end(*doc, pattern, sg);
                if (a <= 0) continue;
                const int seg_pen = pen != 0 ? pen : hatch_pattern_segment_pen(*doc, pattern, sg);
                const int seg_type =
                    line_type != 0 ? line_type : hatch_pattern_segment_linetype(*doc, pattern, sg);
                const double px = x0 + col * tw + scale * hatch_pattern_point_x(*doc, pattern, a);
                const double py = y0 + row * th + scale * hatch_pattern_point_y(*doc, pattern, a);
                const double qx = x0 + col * tw + scale * hatch_pattern_point_x(*doc, pattern, b);
                const double qy = y0 + row * th + scale * hatch_pattern_point_y(*doc, pattern, b);
                // A segment whose ends both lie beyond the right edge or both beyond the top edge
                // of the box cannot reach the face. It is skipped before any crossing is computed.
                if (std::min(px, qx) > x1 || std::min(py, qy) > y1) continue;
                hits.clear();
                // An end on the outline counts as inside, and the crossings
                // are taken strictly between the ends, so that no end is
                // counted twice (a doubled point would drop out as a touch).
                if (inside_or_on(px, py, u, v, list, index_count)) hits.push_back(back(px, py));
                if (inside_or_on(qx, qy, u, v, list, index_count)) hits.push_back(back(qx, qy));
                for (int i = 0; i < index_count; ++i) {
                    if (list[i] <= 0) continue;
                    const int e0 = list[i], e1 = std::abs(list[(i + 1) % index_count]);
                    const double rx = qx - px, ry = qy - py;
                    const double ex = u[e1] - u[e0], ey = v[e1] - v[e0];
                    const double den = rx * ey - ry * ex;
                    if (std::fabs(den) <= 1e-12) continue;
                    const double t = ((u[e0] - px) * ey - (v[e0] - py) * ex) / den;
                    const double w = ((u[e0] - px) * ry - (v[e0] - py) * rx) / den;
                    // w is half-open, so a crossing exactly at an outline vertex is counted for
                    // only one of the two edges meeting there.
                    if (t <= 1e-9 || t >= 1 - 1e-9 || w < 0 || w >= 1) continue;
                    hits.push_back(back(px + t * rx, py + t * ry));
                }
                if (hits.size() < 2) continue;
                const Point3 pw = back(px, py), qw = back(qx, qy);
                const double along[3] = {qw.x - pw.x, qw.y - pw.y, qw.z - pw.z};
                // The hits are ordered along the segment's own direction in world space, so that
                // inside ends and crossings alternate into pieces.
                if (hatch_emit_segments(face, hits, seg_pen, seg_type, segments, along) != 0)
                    return -1;
            }
    return 0;
}

void hatch_face(Document* doc, int face, int part, Point3** points, int* point_count,
                int* point_capacity, int box_count, ClearanceBox* boxes, int view_type,
                int clear_around_boxes, HatchSegmentList* segments, int sheet, int viewport,
                const ViewTransform* vt, int box_capacity) {
    (void)part;
    (void)view_type;
    const int style = hatch_face_style(*doc, face);
    if (style < 1) return;
    int count = 0;
    const int* own = doc_face_index_list_and_count(*doc, 0, face, &count);
    if (!own || count < 3) return;
    // The list holds the face's entries plus room for the hole entries that
    // hatch_clip_lines_around_boxes may append, sized from both box counts.
    std::vector<int> list(static_cast<std::size_t>(count) +
                          2 * (3 * std::max(box_capacity, 0) + 2) +
                          6 * static_cast<std::size_t>(std::max(box_count, 0)) + 2);
    std::copy(own, own + count, list.begin());
    for (int i = 0; i < count; ++i)
        if (std::abs(list[i]) < 1 || std::abs(list[i]) > *point_count) return;
    // Clipping may append hole corners to *points and move the block, so the points are always
    // read through *points afterwards.
    if (clear_around_boxes && box_count > 0)
        hatch_clip_lines_around_boxes(doc, list.data(), count, &count, points, point_count,
                                      point_capacity, box_count - 1, boxes, vt);
    const int type = hatch_style_type(*doc, style);
    const double scale =
        hatch_style_flags(*doc, style) ? 1.0 : unit_viewport_scale_factor(*doc, sheet, viewport, 0);
    const int pen = hatch_style_pen(*doc, style);
    if (type == 6) {
        // For a pattern, a cancel shows only in the abort flag, which the caller checks before the
        // next face.
        hatch_pattern_fill(doc, face, hatch_face_pattern(*doc, face), *points,
                           hatch_style_mode(*doc, style), scale, count, list.data(), segments, pen,
                           hatch_style_linetype(*doc, style));
        return;
    }
    if (type == 0 || type == 8 || type == 9) return;
    double spacing = hatch_style_spacing(*doc, style);
    int line_type = type == 7 ? 1 : hatch_style_linetype(*doc, style);
    double angle = hatch_style_angle(*doc, style);
    // Type 5 draws solid lines at angle 0, spaced at three quarters of the pen's width.
    if (type == 5) {
        spacing = doc_pen_width(*doc, pen) * 0.75;
        angle = 0;
        line_type = 1;
    }
    if (!(std::fabs(spacing) > geom_tolerance)) return;
    // When the first set runs out of memory, no second set is drawn.
    if (hatch_line_fill(doc, face, 0, angle, type, spacing, *points, scale, count, list.data(), pen,
                        line_type, segments) != 0)
        return;
    // Type 2 adds a second set at a right angle. Type 7 adds lines of line type 2 midway between
    // its line type 1 lines.
    if (type == 2)
        hatch_line_fill(doc, face, 0, angle + 90, type, spacing, *points, scale, count, list.data(),
                        pen, line_type, segments);
    else if (type == 7)
        hatch_line_fill(doc, face, 1, angle, type, spacing, *points, scale, count, list.data(), pen,
                        2, segments);
}

int hatch_range_has_hatch(const Document& doc, int first, int last) {
    // Face numbers below 1 are skipped. A range with first > last gives 0.
    for (int f = std::max(first, 1); f <= last; ++f)
        if (hatch_face_hatch_key(doc, f) != 0) return 1;
    return 0;
}

int hatch_draw_part_range(Document* doc, int first, int last, int view_type, double pitch,
                          double yaw, const ViewTransform* vt, HatchSegmentList* segments,
                          int clear_around_boxes, int sheet, int viewport) {
    first = std::max(first, 1);
    last = std::min(last, doc->faces.count);
    // Without any hatch key in the range, returning here avoids the wait cursor and the box
    // collection.
    if (!hatch_range_has_hatch(*doc, first, last)) return 0;
    // The flag is cleared so that a cancel from an earlier run does not stop this one.
    // ui2_abort_flag(-1) then serves as the loop's test.
    ui2_abort_flag(0);
    ui2_push_wait_cursor(doc);
    int box_capacity = 0, last_box = -1;
    ClearanceBox* boxes = nullptr;
    hatch_collect_boxes(doc, &box_capacity, &last_box, &boxes, view_type, vt, pitch, yaw, sheet,
                        viewport);
    // Only boxes of shown texts and dimensions are collected.
    const int clear = clear_around_boxes && last_box >= 0 ? 1 : 0;
    // Every point in user coordinates, with room for the corners of holes.
    const int point_total = doc->points.count;
    // work is 1-based and holds every point in user coordinates, with 100 spare slots for hole
    // corners. result is -1 only when this copy cannot be allocated, in which case no face is
    // drawn.
    int work_count = point_total, work_capacity = point_total + 100;
    auto* work = static_cast<Point3*>(
        std::malloc(sizeof(Point3) * (static_cast<std::size_t>(work_capacity) + 1)));
    int result = work ? 0 : -1;
    for (int k = 1; work && k <= point_total; ++k) doc_point_xyz_ucs(*doc, 0, k, &work[k]);
    // Only views with a nonzero view type of magnitude up to 3 test faces for being seen edge-on.
    // geom_plane_axes gives the 1-based axis along the view.
    const bool standard = view_type != 0 && std::abs(view_type) <= 3;
    int axis_a = 1, axis_b = 2, axis_n = 3;
    geom_plane_axes(view_type, &axis_a, &axis_b, &axis_n);
    int normals_of = 0;
    for (int f = first; work && f <= last && !ui2_abort_flag(-1); ++f) {
        const int type = hatch_face_type(*doc, f);
        if (type == 0 || type == 9) continue;
        const int part = doc_part_of_face(*doc, f);
        if (part >= 1 && !doc_part_is_visible(*doc, part, sheet, viewport)) {
            // Jumping to the part's last face lets ++f continue with the next part's faces.
            f = std::max(f, doc_part_last_face(*doc, part));
            continue;
        }
        if (standard && part >= 1) {
            // normals_of remembers the part whose face normals were built last. Consecutive faces
            // of one part then build them only once.
            if (normals_of != part) {
                doc_part_face_normals_build(doc, part);
                normals_of = part;
            }
            double n[3] = {0, 0, 0};
            if (doc_part_face_normal(doc, part, f, &n[0], &n[1], &n[2]) == 0 &&
                std::fabs(n[axis_n - 1]) <= geom_tolerance)
                continue;  // seen edge-on
        }
        // The holes of the last face are not this one's.
        work_count = point_total;
        hatch_face(doc, f, part, &work, &work_count, &work_capacity, last_box + 1, boxes, view_type,
                   clear, segments, sheet, viewport, vt, box_capacity);
    }
    std::free(work);
    std::free(boxes);
    ui2_push_arrow_cursor(doc);
    return result;
}
