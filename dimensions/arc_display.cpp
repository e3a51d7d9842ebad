// Display data of the dimensions drawn with arcs: the arc length of a
// radial dimension, the angle between two edges and, for two parallel
// edges, their distance. The angular geometry (the edges' closest ends,
// their plane, the vertex and the rays to the far ends) is shared with
// picking and extents.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "dimensions/dimension_accessors.h"
#include "dimensions/dimension_table.h"
#include "dimensions/dimension_text.h"
#include "dimensions/display_builders.h"
#include "dimensions/services_used.h"
#include "foundation/degree_math.h"
#include "foundation/geometry.h"
#include "foundation/number_text.h"
#include "foundation/string_utils.h"
#include "foundation/ui_texts.h"
#include "model/attribute_columns.h"
#include "model/geometry_tables.h"
#include "model/part_table.h"
#include "model/services_used.h"
#include "ogl2/plane_frame.h"

namespace {

// tol bounds what counts as zero: edge and chord lengths, the parallel test and degenerate text
// box edges.
constexpr double tol = geom_tolerance;
constexpr double kPi = 3.14159265358979323846;
constexpr int kDegreeText = 11004;  // "°"

// Direction in degrees from (fu, fv) to (tu, tv) in plane coordinates, via math_atan2_deg of the u
// difference, then the v difference.
double direction(double fu, double fv, double tu, double tv) {
    return math_atan2_deg(tu - fu, tv - fv);
}

double direction(const AnnotationPoint& from, const AnnotationPoint& to) {
    return direction(from.u, from.v, to.u, to.v);
}

// The same, but for the points' view coordinates, so upright texts follow the screen.
double view_direction(const AnnotationPoint& from, const AnnotationPoint& to) {
    return math_atan2_deg(to.view_x - from.view_x, to.view_y - from.view_y);
}

// An angle difference brought into 0..360 and into (-180, 180].
double turn360(double a) {
    // floor keeps the result in [0, 360) for negative inputs too: -30 gives 330 and 720 gives 0.
    return a - 360.0 * std::floor(a / 360.0);
}
double turn180(double a) {
    // 190 gives -170; exactly 180 stays 180.
    const double r = turn360(a);
    return r > 180.0 ? r - 360.0 : r;
}

// Angular distance of two directions: the smaller way round.
double apart(double a, double b) {
    // Example: 350 and 10 give d = 340, so the result is 20.
    const double d = turn360(a - b);
    return std::min(d, 360.0 - d);
}

void uv(const AnnotationPoint& p, double out[2]) {
    out[0] = p.u;
    out[1] = p.v;
}

double distance3(const AnnotationPoint& a, const AnnotationPoint& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                     (a.z - b.z) * (a.z - b.z));
}

double& coord(AnnotationPoint* p, int axis) {
    // Axis numbers are 1 for x, 2 for y and anything else for z, as geom_plane_axes reports them.
    return axis == 1 ? p->x : axis == 2 ? p->y : p->z;
}

bool is_standard_plane(int plane) {
    // Planes ±1 to ±3 are standard; 0 and larger magnitudes are not.
    return plane != 0 && std::abs(plane) < 4;
}

// The closest pair of ends of two edges (first edge a, second edge b):
// 11, 21, 12, 22 as dim_angle_nearest_ends codes them.
int nearest(const AnnotationPoint& as, const AnnotationPoint& ae, const AnnotationPoint& bs,
            const AnnotationPoint& be) {
    // The code's tens digit names the first edge's end (1 start, 2 end) and the units digit the
    // second edge's. Strict < keeps the earlier pair on a tie, in the listed order 11, 21, 12, 22.
    // Example: when the first edge's end lies nearest the second's start, the code is 21.
    const struct {
        int code;
        double d;
    } pairs[4] = {{11, distance3(as, bs)},
                  {21, distance3(ae, bs)},
                  {12, distance3(as, be)},
                  {22, distance3(ae, be)}};
    int best = 0;
    for (int k = 1; k < 4; ++k)
        if (pairs[k].d < pairs[best].d) best = k;
    return pairs[best].code;
}

// The frame points A, B, C, D of two edges, the first one leading.
void frame_points(const AnnotationPoint& as, const AnnotationPoint& ae, const AnnotationPoint& bs,
                  const AnnotationPoint& be, AngularGeometry* g) {
    const int code = nearest(as, ae, bs, be);
    // Example: code 21 makes near1 the first edge's end and far1 its start, and makes near2 the
    // second edge's start and far2 its end.
    const bool first_start = code / 10 == 1, second_start = code % 10 == 1;
    g->near1 = first_start ? as : ae;
    g->far1 = first_start ? ae : as;
    g->near2 = second_start ? bs : be;
    g->far2 = second_start ? be : bs;
}

int largest_component(const Point3& n, double* value) {
    // Picks the component of greatest magnitude and keeps its sign in *value; ties keep x before y
    // before z.
    const double c[3] = {n.x, n.y, n.z};
    int best = 0;
    for (int k = 1; k < 3; ++k)
        if (std::fabs(c[k]) > std::fabs(c[best])) best = k;
    *value = c[best];
    return best;
}

// The four edge points of an angular dimension in user coordinates. 0 or -1.
int edge_points(Document* doc, int index, int sheet, AngularGeometry* g) {
    // pts follows the edge fields, so pts[2k] and pts[2k + 1] are edge k's start and end.
    AnnotationPoint* pts[4] = {&g->edge1_start, &g->edge1_end, &g->edge2_start, &g->edge2_end};
    const int plane = dim_plane(doc, index, sheet);
    // A section key is read only on sheet 0; other sheets always go by the edge references.
    const int key = sheet == 0 ? dim_section_key(doc, index) : 0;
    if (key != 0) {
        const int section = section_find_by_key(*doc, key);
        if (section <= 0) return -1;
        // With cut references, each of the four points comes from its association on the section's
        // part, and any one that fails to resolve fails the whole geometry.
        if (dim_cut_ref_count(doc, index) != 0) {
            const int part = section_part(*doc, section);
            for (int i = 0; i < 4; ++i) {
                int kind = 0;
                const int cut = dim_cut_ref(doc, index, i, &kind);
                DimensionRef ref{};
                if (dim_ref_from_assoc(doc, cut, kind, part, &ref) != 0) return -1;
                doc_point_ucs(*doc, 0, ref.point, &pts[i]->x, &pts[i]->y, &pts[i]->z);
            }
        } else {
            // Without cut references, every point is the section's placement offset shifted by its
            // own two offsets along the plane's u and v axes.
            int u = 0, v = 0, n = 0;
            geom_plane_axes(plane, &u, &v, &n);
            double o[3];
            section_placement_offset(*doc, section, &o[0], &o[1], &o[2]);
            for (int i = 0; i < 4; ++i) {
                double a = 0, b = 0;
                dim_section_ref_offset(doc, index, i, &a, &b);
                pts[i]->x = o[0], pts[i]->y = o[1], pts[i]->z = o[2];
                coord(pts[i], u) += a;
                coord(pts[i], v) += b;
            }
        }
    } else {
        if (sheet == 0 && !dim_is_valid(doc, index)) return -1;
        int edges[2] = {};
        // Edge and point numbers may be signed; their magnitudes must lie within the document's
        // counts, or the geometry fails.
        dim_get_angle_refs(doc, index, &edges[0], &edges[1], sheet);
        for (int k = 0; k < 2; ++k) {
            const int e = std::abs(edges[k]);
            if (e < 1 || e > doc->edges.count) return -1;
            int s = 0, t = 0;
            doc_edge_points(*doc, 0, e, &s, &t);
            s = std::abs(s), t = std::abs(t);
            if (s < 1 || s > doc->points.count || t < 1 || t > doc->points.count) return -1;
            doc_point_ucs(*doc, 0, s, &pts[2 * k]->x, &pts[2 * k]->y, &pts[2 * k]->z);
            doc_point_ucs(*doc, 0, t, &pts[2 * k + 1]->x, &pts[2 * k + 1]->y, &pts[2 * k + 1]->z);
        }
    }
    // In a standard plane the normal coordinate is cleared, so all four points lie flat in it.
    if (is_standard_plane(plane)) {
        int u = 0, v = 0, n = 0;
        geom_plane_axes(plane, &u, &v, &n);
        for (AnnotationPoint* p : pts) coord(p, n) = 0.0;
    }
    // An edge without length has no direction to measure from.
    if (distance3(g->edge1_start, g->edge1_end) < tol ||
        distance3(g->edge2_start, g->edge2_end) < tol)
        return -1;
    return 0;
}

// Where the lines through a1-a2 and b1-b2 cross (plane coordinates);
// false when they are parallel.
bool cross_lines(const AnnotationPoint& a1, const AnnotationPoint& a2, const AnnotationPoint& b1,
                 const AnnotationPoint& b2, double* u, double* v) {
    // det is the cross product of the two directions. Dividing by the product of their lengths
    // makes the test |sin| ≤ tol whatever the lengths, and lines shorter than tol also count as
    // parallel. t is the crossing's parameter along a. Example: a from (0,0) to (1,0) and b from
    // (2,-1) to (2,1) give det = 2, scale = 2 and t = 2, so the crossing is (2, 0).
    const double du = a2.u - a1.u, dv = a2.v - a1.v, eu = b2.u - b1.u, ev = b2.v - b1.v;
    const double det = du * ev - dv * eu;
    const double scale = std::hypot(du, dv) * std::hypot(eu, ev);
    if (std::fabs(det) <= tol * scale || scale < tol) return false;
    const double t = ((b1.u - a1.u) * ev - (b1.v - a1.v) * eu) / det;
    *u = a1.u + t * du;
    *v = a1.v + t * dv;
    return true;
}

AnnotationPoint* all_points(AngularGeometry* g, int k) {
    // The 11 entries must match kAngularPoints. The vertex is among them, so the loops skip it by
    // address.
    AnnotationPoint* p[] = {&g->edge1_start, &g->edge1_end, &g->edge2_start, &g->edge2_end,
                            &g->arc_end1,    &g->arc_end2,  &g->near1,       &g->far1,
                            &g->far2,        &g->near2,     &g->vertex};
    return p[k];
}
constexpr int kAngularPoints = 11;

// The arrowheads at both ends of an arc about `centre`: the end's candidate
// nearer the reference direction (on equal distances the second).
void arc_arrows(Document* doc, const DimensionKey& key, const double p1[2], const double p2[2],
                const double centre[2], double r, double start, double end, int sigma) {
    double first[2], second[2];
    dim_arc_arrow_directions(doc, key, first, second, p1, p2, centre, r);
    // Reference directions: with sigma 1 the first arrow looks toward start + 90 and the second
    // toward end + 270. Sigma -1 gives start + 270 and end + 90.
    const double ref1 = start + 180.0 - 90.0 * sigma;
    const double ref2 = end + 180.0 + 90.0 * sigma;
    const double d1 = apart(first[0], ref1) < apart(first[1], ref1) ? first[0] : first[1];
    const double d2 = apart(second[0], ref2) < apart(second[1], ref2) ? second[0] : second[1];
    dim_arc_arrow(doc, key, p1[0], p1[1], d1, 0);
    dim_arc_arrow(doc, key, p2[0], p2[1], d2, 1);
}

}  // namespace

// ---- arc length --------------------------------------------------------------------------

int dim_build_arc_length(Document* doc, const DimensionKey& key, const ViewTransform* view) {
    DimensionDisplayCache* cache = dim_display_cache(doc, key.sheet, key.index);
    if (!cache) return -1;
    const int index = key.index, sheet = key.sheet;
    PlaneFrame frame{};
    RadialGeometry g{};
    double sweep = 0, start = 0, end = 0, text_angle = 0;
    // dim_radial_arc reports a negative value on failure and 2 for a reversed arc.
    const int arc =
        dim_radial_arc(doc, index, view, &frame, &g, &sweep, &start, &end, &text_angle, sheet);
    if (arc < 0) return -1;
    cache->frame = frame;
    const bool reversed = arc == 2;
    const double r = g.radius;
    const double s = dim_terminator_size_scaled(doc, key);
    const double t = dim_text_ratio(doc, index, sheet);

    char raised[kLengthDigitBytes] = {};
    // The arc length comes from the sweep in degrees: 90 degrees at r = 10 gives 90/180 · 10 · π ≈
    // 15.71.
    const std::string value =
        format_length_scaled(*doc, sweep / 180.0 * r * kPi, dim_decimals(doc, index, sheet), raised,
                             dim_architectural(doc, index, sheet));

    // The bisector of the arc in the world: from the centre through the
    // middle of its chord (through the arc's middle for a half circle).
    double bis[3] = {0.5 * (g.arc1.x + g.arc3.x) - g.centre.x,
                     0.5 * (g.arc1.y + g.arc3.y) - g.centre.y,
                     0.5 * (g.arc1.z + g.arc3.z) - g.centre.z};
    if (std::sqrt(bis[0] * bis[0] + bis[1] * bis[1] + bis[2] * bis[2]) < tol)
        bis[0] = g.arc_middle.x - g.centre.x, bis[1] = g.arc_middle.y - g.centre.y,
        bis[2] = g.arc_middle.z - g.centre.z;
    const double bl = std::sqrt(bis[0] * bis[0] + bis[1] * bis[1] + bis[2] * bis[2]);
    if (bl > tol)
        for (double& c : bis) c /= bl;

    // The dimension arc lies outside the measured one (inside for a
    // reversed arc) by e.
    double e = (std::fabs(dim_arc_factor(doc, index, sheet)) - 1.0) * r;
    // Example: an arc factor of 1.2 at r = 10 gives e = 2, or -2 when reversed; the factor's sign
    // is ignored.
    if (reversed) e = -e;
    AnnotationPoint e1 = g.arc1, e2 = g.arc3, centre = g.centre;
    double radius = r;
    auto move = [](AnnotationPoint* p, const double d[3], double by) {
        p->x += by * d[0], p->y += by * d[1], p->z += by * d[2];
    };
    // With the flag off, both ends slide along their own radii and the radius grows by e. With it
    // on, the centre and both ends shift together by e along the bisector and the radius stays r.
    if (!doc->settings.bogenmass_nach_din) {
        // Each end moves outward along its own radius.
        for (AnnotationPoint* p : {&e1, &e2}) {
            const double d[3] = {(p->x - g.centre.x) / r, (p->y - g.centre.y) / r,
                                 (p->z - g.centre.z) / r};
            move(p, d, e);
        }
        radius = r + e;
    } else {
        // The whole arc moves along the bisector: both extension lines
        // stand parallel to it.
        move(&e1, bis, e);
        move(&e2, bis, e);
        move(&centre, bis, e);
    }
    // From here on, e1, e2 and centre are used in plane coordinates.
    for (AnnotationPoint* p : {&e1, &e2, &centre}) ogl2_plane_anchor_from_world(p, view, &frame);

    // A point one unit along the bisector from the centre, once projected, gives the bisector's
    // direction in the plane. The text layout gets that direction plus 90.
    AnnotationPoint bis_end = g.centre;
    move(&bis_end, bis, 1.0);
    ogl2_plane_anchor_from_world(&bis_end, view, &frame);
    const double bisector = direction(g.centre, bis_end);

    // Anchors are {u, 0, v}; this one puts the text on the dimension circle at text_angle.
    const double anchor[3] = {centre.u + radius * math_cos_deg(text_angle), 0.0,
                              centre.v + radius * math_sin_deg(text_angle)};
    const double angle = dim_upright_text_angle(view_direction(e2, e1));
    int side = 1;
    const int sign = dim_text_axes(doc, key, view, e1, e2, angle, &side);
    dim_text_layout(doc, key, anchor, value.c_str(), raised, angle, bisector + 90.0, 15, sign, side,
                    0);

    // m is -1 when the text does not fit between the terminators (the arc length less 2s), when
    // the text ratio lies outside 0..1, or for a reversed arc. Example: sweep 90, radius 12 and s
    // = 2 leave about 14.85, so a text 16 wide gives -1.
    const int m =
        cache->text_width > sweep / 180.0 * kPi * radius - 2.0 * s || t < 0.0 || t > 1.0 || reversed
            ? -1
            : 1;
    double p1[2], p2[2], c[2], a1[2], a3[2];
    uv(e1, p1);
    uv(e2, p2);
    uv(centre, c);
    uv(g.arc1, a1);
    uv(g.arc3, a3);
    // A reversed arc is drawn from the second end, starting at `end`.
    if (reversed)
        dim_arc_with_gap(doc, key, p2, p1, c, radius, end, sweep, m, 0);
    else
        dim_arc_with_gap(doc, key, p1, p2, c, radius, start, sweep, m, 0);
    dim_extension_line(doc, key, 0, p1, a1, &cache->extension_lines[0]);
    dim_extension_line(doc, key, 1, p2, a3, &cache->extension_lines[1]);
    arc_arrows(doc, key, p1, p2, c, radius, start, end, m);
    return 0;
}

void dim_arc_with_gap(Document* doc, const DimensionKey& key, const double p1[2],
                      const double p2[2], const double centre[2], double r, double start,
                      double sweep, int arrow_sign, int reversed) {
    DimensionDisplayCache* cache = dim_display_cache(doc, key.sheet, key.index);
    if (!cache) return;
    const double s = dim_terminator_size_scaled(doc, key);
    const double t = dim_text_ratio(doc, key.index, key.sheet);
    // eps is the angle of an arc 2s long, that is 2s/r radians in degrees. Example: s = 1 and r =
    // 10 give about 11.46 degrees; a radius below tol gives 0.
    const double eps = r > tol ? s / r * 360.0 / kPi : 0.0;  // an arc of length 2s
    const double a1 = direction(centre[0], centre[1], p1[0], p1[1]);
    const double a2 = direction(centre[0], centre[1], p2[0], p2[1]);
    const double l = start, h = sweep;

    // Where the enlarged text box cuts the circle, as directions about the
    // centre counted from the box's own direction, so that a box across
    // the zero direction keeps its cuts in order.
    hatch_scale_box_about_centre(cache->text_box, 1.05);
    const double(*box)[2] = cache->text_box;
    double mid_u = 0, mid_v = 0;
    for (int k = 0; k < 4; ++k) mid_u += box[k][0] / 4.0, mid_v += box[k][1] / 4.0;
    const double reference = direction(centre[0], centre[1], mid_u, mid_v);
    std::vector<double> cuts;
    // Each box edge q0 + τ(q1 - q0) meets the circle where qa τ² + qb τ + qc = 0. Edges of no
    // length, misses and roots outside 0..1 give no cut.
    for (int k = 0; k < 4; ++k) {
        const double* q0 = box[k];
        const double* q1 = box[(k + 1) % 4];
        const double du = q1[0] - q0[0], dv = q1[1] - q0[1];
        const double fu = q0[0] - centre[0], fv = q0[1] - centre[1];
        const double qa = du * du + dv * dv, qb = 2.0 * (fu * du + fv * dv),
                     qc = fu * fu + fv * fv - r * r;
        if (qa < tol * tol) continue;
        const double disc = qb * qb - 4.0 * qa * qc;
        if (disc < 0.0) continue;
        const double root = std::sqrt(disc);
        const double taus[2] = {(-qb - root) / (2.0 * qa), (-qb + root) / (2.0 * qa)};
        // A touching edge cuts once.
        for (int i = 0; i < (root > 0.0 ? 2 : 1); ++i) {
            const double tau = taus[i];
            if (tau < 0.0 || tau > 1.0) continue;
            const double a = direction(centre[0], centre[1], q0[0] + tau * du, q0[1] + tau * dv);
            // Example: with the box toward 355 degrees, a cut at 5 is stored as 365 and one at 350
            // as 350, so sorting keeps them in order across zero.
            cuts.push_back(reference + turn180(a - reference));
        }
    }
    std::sort(cuts.begin(), cuts.end());
    // With fewer than two cuts the arc is never broken.
    const bool two = cuts.size() >= 2;
    double first = two ? turn360(cuts.front()) : 0.0;
    double last = two ? turn360(cuts.back()) : 0.0;

    DimensionSegment* slots = cache->dimension_lines;
    // An arc segment has kind 3. p1 holds the centre as {u, 0, v}, p2 holds the start angle and
    // signed sweep in its first and last slots, and size holds the radius.
    auto arc = [&](DimensionSegment* seg, double from, double by) {
        seg->kind = 3;
        seg->p1[0] = centre[0], seg->p1[1] = 0.0, seg->p1[2] = centre[1];
        seg->p2[0] = from, seg->p2[1] = 0.0, seg->p2[2] = by;
        seg->size = r;
    };

    // When arrow_sign is not -1 and the text ratio lies within 0..1, the arc spans exactly the
    // sweep, either in one piece or in two around the text.
    if (arrow_sign != -1 && t >= 0.0 && t <= 1.0) {
        if (!two) {
            arc(&slots[0], l, reversed ? -h : h);
            return;
        }
        // Broken where the text stands: up to its first cut, on from its
        // last one, both counted along the arc's own turning.
        if (reversed) std::swap(first, last);
        const double sigma = reversed ? -1.0 : 1.0;
        // Example, not reversed: l = 10, cuts at 40 and 60 and a2 = 100 give one piece from 10 by
        // 30 and one from 60 by 40.
        arc(&slots[0], l, sigma * turn360(sigma * (first - l)));
        arc(&slots[1], last, sigma * turn360(sigma * (a2 - last)));
        return;
    }

    // Otherwise a single arc is drawn, lengthened past the ends by eps and, for a text before the
    // start or past the end, on to the text. Examples without cuts, with l = 10, h = 80 and eps =
    // 5: t = 0.5 runs from 5 by 90, t = -0.2 from -6 by 101, and t = 1.25 from 5 by 105.
    double d = l, c = h;
    if (t <= 0.0) {
        if (two) {
            d = reversed ? first : last;
            c = reversed ? eps + h + turn180(first - l) : eps + h + turn180(a1 - last);
        } else {
            d = reversed ? l - t * h : l + t * h;
            c = eps + h - t * h;
        }
    } else if (t < 1.0) {
        d = reversed ? l : l - eps;
        c = reversed ? h + eps : h + 2.0 * eps;
    } else if (two) {
        d = reversed ? l + eps : l - eps;
        c = reversed ? eps + 360.0 - turn360(last - l) : eps + h + turn180(first - a2);
    } else {
        d = reversed ? l + eps : l - eps;
        c = reversed ? eps + h + 360.0 - t * h : eps + h + (t - 1.0) * h;
    }
    arc(&slots[0], d, reversed ? -c : c);
}

void dim_arc_arrow_directions(Document* doc, const DimensionKey& key, double first[2],
                              double second[2], const double p1[2], const double p2[2],
                              const double centre[2], double r) {
    const double s = dim_terminator_size_scaled(doc, key);
    const double* ends[2] = {p1, p2};
    double* out[2] = {first, second};
    for (int k = 0; k < 2; ++k) {
        const double* p = ends[k];
        double x1, y1, x2, y2;
        // The two candidates point from the end to where a circle of radius s about it cuts the
        // dimension circle, so each arrow follows the arc along a chord of length s.
        if (geom_intersect_circles(centre[0], centre[1], r, p[0], p[1], s, &x1, &y1, &x2, &y2) >
            0) {
            out[k][0] = direction(p[0], p[1], x1, y1);
            out[k][1] = direction(p[0], p[1], x2, y2);
        } else {
            // An arrow longer than the circle is wide: along the tangents.
            const double radial = direction(centre[0], centre[1], p[0], p[1]);
            out[k][0] = radial + 90.0;
            out[k][1] = radial - 90.0;
        }
    }
}

void dim_arc_arrow(Document* doc, const DimensionKey& key, double u, double v, double direction,
                   int which) {
    DimensionDisplayCache* cache = dim_display_cache(doc, key.sheet, key.index);
    if (!cache) return;
    const double s = dim_terminator_size_scaled(doc, key);
    // `which` 0 fills terminators 0 to 2; any other value fills 3 to 5.
    DimensionSegment* seg = &cache->terminators[which ? 3 : 0];
    const double apex[3] = {u, 0.0, v};
    // The two wing points lie s from the apex at ±10 degrees about `direction`. The three segments
    // close the triangle plus, apex, minus; the first has kind 4 and the others kind 5.
    const double plus[3] = {u + s * math_cos_deg(direction + 10.0), 0.0,
                            v + s * math_sin_deg(direction + 10.0)};
    const double minus[3] = {u + s * math_cos_deg(direction - 10.0), 0.0,
                             v + s * math_sin_deg(direction - 10.0)};
    const double* corners[3] = {plus, apex, minus};
    for (int k = 0; k < 3; ++k) {
        seg[k].kind = k == 0 ? 4 : 5;
        std::copy(corners[k], corners[k] + 3, seg[k].p1);
        std::copy(corners[(k + 1) % 3], corners[(k + 1) % 3] + 3, seg[k].p2);
    }
}

// ---- angles ------------------------------------------------------------------------------

int dim_angle_nearest_ends(const AngularGeometry& g) {
    return nearest(g.edge1_start, g.edge1_end, g.edge2_start, g.edge2_end);
}

int dim_angle_frame(AngularGeometry* g, PlaneFrame* frame) {
    g->swapped = 0;
    frame_points(g->edge1_start, g->edge1_end, g->edge2_start, g->edge2_end, g);
    dim_plane_frame_from_points(&g->near1, &g->far1, &g->far2, frame);
    double b = 0;
    largest_component(frame->normal, &b);
    // A normal whose largest component is below tol fails. A non-negative largest component
    // rebuilds the frame with the edges' roles exchanged and records swapped, which later flips
    // the arrow sign and the text's turn.
    if (std::fabs(b) < tol) return -1;
    if (b >= 0.0) {
        // Seen from the other side: the second edge leads.
        frame_points(g->edge2_start, g->edge2_end, g->edge1_start, g->edge1_end, g);
        dim_plane_frame_from_points(&g->near1, &g->far1, &g->far2, frame);
        g->swapped = 1;
    }
    return 0;
}

void dim_angle_ray_angles(AngularGeometry* g) {
    // The far ends come from the stored edges through the nearest-ends code, not from far1 and
    // far2, so the rays keep the edges' own order even in a swapped frame. The sweep turns from
    // ray 1 to ray 2 within 0..360: rays at 30 and 300 give 270.
    const int code = dim_angle_nearest_ends(*g);
    const AnnotationPoint& far1 = code / 10 == 1 ? g->edge1_end : g->edge1_start;
    const AnnotationPoint& far2 = code % 10 == 1 ? g->edge2_end : g->edge2_start;
    g->ray_angle1 = direction(g->vertex, far1);
    g->ray_angle2 = direction(g->vertex, far2);
    g->sweep = turn360(g->ray_angle2 - g->ray_angle1);
}

int dim_angular_geometry(Document* doc, int index, const ViewTransform* view, PlaneFrame* frame,
                         AngularGeometry* g, int sheet) {
    const int variant = dim_angle_variant(doc, index, sheet);
    // At most two passes are made, and the second only after the references were exchanged.
    for (int attempt = 0;; ++attempt) {
        *g = AngularGeometry{};
        if (edge_points(doc, index, sheet, g) != 0) return -1;
        if (dim_angle_frame(g, frame) != 0) return -1;
        // The vertex is skipped because it is found in plane coordinates below and only then sent
        // to the world.
        for (int k = 0; k < kAngularPoints; ++k)
            if (all_points(g, k) != &g->vertex)
                ogl2_plane_anchor_from_world(all_points(g, k), view, frame);
        // Variant 10 (parallel edges) has no vertex and skips the variant check.
        if (variant == 10) break;
        if (!cross_lines(g->edge1_start, g->edge1_end, g->edge2_start, g->edge2_end, &g->vertex.u,
                         &g->vertex.v))
            return -1;
        ogl2_plane_anchor_to_world(&g->vertex, view, frame);
        dim_angle_ray_angles(g);
        // Variant 1 measures below a half turn, 2 above: the other way
        // round, the edges change places for good.
        const bool wrong = (variant == 1 && g->sweep > 180.0) || (variant == 2 && g->sweep < 180.0);
        // The exchange is written back through dim_set_angle_refs. A sweep of exactly 180 suits
        // either variant, and the second pass never exchanges again.
        if (attempt > 0 || !wrong || g->sweep == 180.0) break;
        int a = 0, b = 0;
        dim_get_angle_refs(doc, index, &a, &b, sheet);
        dim_set_angle_refs(doc, index, b, a, sheet);
    }

    const double r = dim_arc_radius(doc, index, sheet);
    if (variant == 10) {
        // Two parallel edges: a straight line across them from the first.
        const double a = direction(g->near1, g->far1);
        g->ray_angle1 = g->ray_angle2 = a;
        // arc_end1 lies r along the first edge from near1. arc_end2 is where the line through
        // arc_end1 at a + 90 meets the line through far2 at a.
        g->arc_end1.u = g->near1.u + r * math_cos_deg(a);
        g->arc_end1.v = g->near1.v + r * math_sin_deg(a);
        double x = 0, y = 0, along = 0;
        geom_intersect_lines_deg(&x, &y, g->arc_end1.u, g->arc_end1.v, a + 90.0, g->far2.u,
                                 g->far2.v, a, &along);
        g->arc_end2.u = x;
        g->arc_end2.v = y;
        ogl2_plane_anchor_to_world(&g->arc_end1, view, frame);
        ogl2_plane_anchor_to_world(&g->arc_end2, view, frame);
        return 0;
    }
    g->arc_end1.u = g->vertex.u + r * math_cos_deg(g->ray_angle1);
    g->arc_end1.v = g->vertex.v + r * math_sin_deg(g->ray_angle1);
    g->arc_end2.u = g->vertex.u + r * math_cos_deg(g->ray_angle2);
    g->arc_end2.v = g->vertex.v + r * math_sin_deg(g->ray_angle2);
    ogl2_plane_anchor_to_world(&g->arc_end1, view, frame);
    ogl2_plane_anchor_to_world(&g->arc_end2, view, frame);

    // The text follows its place along the arc: the frame turns with it.
    const double t = dim_text_ratio(doc, index, sheet);
    // Example: t = 0.5 leaves the frame unturned, so the text stands at the arc's middle, while t
    // = 1 with a sweep of 60 turns it by 30. A swapped frame with t ≤ 0 turns by the opposite
    // amount.
    const double phi = g->swapped && t <= 0.0 ? (0.5 - t) * g->sweep : (t - 0.5) * g->sweep;
    dim_plane_frame_turn(frame, phi);
    for (int k = 0; k < kAngularPoints; ++k)
        ogl2_plane_anchor_from_world(all_points(g, k), view, frame);
    // The points are reprojected into the turned frame and the rays recomputed, but the sweep
    // measured before the turn is kept.
    const double sweep = g->sweep;
    dim_angle_ray_angles(g);
    g->sweep = sweep;
    return 0;
}

int dim_build_angular(Document* doc, const DimensionKey& key, const ViewTransform* view) {
    DimensionDisplayCache* cache = dim_display_cache(doc, key.sheet, key.index);
    // Returns 0 when there is no cache or the geometry fails, and 1 once the display is built and
    // marked drawable.
    if (!cache) return 0;
    PlaneFrame frame{};
    AngularGeometry g{};
    if (dim_angular_geometry(doc, key.index, view, &frame, &g, key.sheet) != 0) return 0;
    cache->frame = frame;
    if (dim_angle_variant(doc, key.index, key.sheet) == 10)
        dim_build_edge_distance(doc, key, view, g);
    else
        dim_build_angle(doc, key, view, g);

    int edges[2] = {}, count = 0;
    dim_get_angle_refs(doc, key.index, &edges[0], &edges[1], key.sheet);
    // Each edge within range adds the id of its part, when it has one, to the cache's part list.
    for (int e : edges) {
        e = std::abs(e);
        if (e < 1 || e > doc->edges.count) continue;
        const int part = doc_part_of_edge(*doc, e);
        if (part >= 1) dim_display_add_part(cache, &count, doc_part_id(*doc, part));
    }
    cache->drawable = 1;
    return 1;
}

void dim_build_angle(Document* doc, const DimensionKey& key, const ViewTransform* view,
                     const AngularGeometry& g) {
    DimensionDisplayCache* cache = dim_display_cache(doc, key.sheet, key.index);
    if (!cache) return;
    const int index = key.index, sheet = key.sheet;
    const double r = dim_arc_radius(doc, index, sheet);
    const double s = dim_terminator_size_scaled(doc, key);
    const double t = dim_text_ratio(doc, index, sheet);

    char text[kDimMainTextSize];
    const std::string number =
        format_length_units(*doc, g.sweep, dim_decimals(doc, index, sheet), nullptr, 0, 1, 0);
    // The text is the sweep in degrees followed by the degree sign; on sheet 0 dim_name_value_text
    // receives it and may change it.
    string_copy_bounded(text, (number + string_load_resource(kDegreeText, nullptr, 0)).c_str(),
                        kDimMainTextSize);
    char raised[kLengthDigitBytes] = {};
    if (sheet == 0) dim_name_value_text(doc, index, 1.0, text, kDimMainTextSize, raised);

    // The text stands on the arc's middle, which the turned frame puts on
    // its v axis through the vertex.
    const double along = g.sweep < 180.0 ? -r : r;
    const double anchor[3] = {g.vertex.u, 0.0, g.vertex.v + along};
    // Two points 10 apart across the anchor along u are sent to the world, which gives the
    // on-screen direction the upright text follows.
    AnnotationPoint before{}, after{};
    before.u = anchor[0] - 10.0, before.v = anchor[2];
    after.u = anchor[0] + 10.0, after.v = anchor[2];
    ogl2_plane_anchor_to_world(&before, view, &cache->frame);
    ogl2_plane_anchor_to_world(&after, view, &cache->frame);
    const double angle = dim_upright_text_angle(view_direction(before, after));
    int side = 1;
    const int sign = dim_text_axes(doc, key, view, before, after, angle, &side);
    dim_text_layout(doc, key, anchor, text, raised, angle, 0.0, 4, sign, side, 0);

    // This is the same fit test as for arc lengths, using the angle's sweep and r.
    const int m =
        cache->text_width > g.sweep / 180.0 * kPi * r - 2.0 * s || t < 0.0 || t > 1.0 ? -1 : 1;
    double p1[2], p2[2], c[2];
    uv(g.arc_end1, p1);
    uv(g.arc_end2, p2);
    uv(g.vertex, c);
    dim_arc_with_gap(doc, key, p1, p2, c, r, g.sweep, g.ray_angle1, m, g.swapped);
    // A swapped frame flips the arrow sign.
    arc_arrows(doc, key, p1, p2, c, r, g.ray_angle1, g.ray_angle2, g.swapped ? -m : m);

    dim_angle_extension_line(doc, key, 0, g.edge1_start, g.edge1_end, g.arc_end1, g.vertex, r);
    dim_angle_extension_line(doc, key, 1, g.edge2_start, g.edge2_end, g.arc_end2, g.vertex, r);
}

void dim_angle_extension_line(Document* doc, const DimensionKey& key, int which,
                              const AnnotationPoint& edge_start, const AnnotationPoint& edge_end,
                              const AnnotationPoint& arc_end, const AnnotationPoint& vertex,
                              double r) {
    DimensionDisplayCache* cache = dim_display_cache(doc, key.sheet, key.index);
    if (!cache) return;
    const double f = std::hypot(edge_start.u - vertex.u, edge_start.v - vertex.v);
    const double g = std::hypot(edge_end.u - vertex.u, edge_end.v - vertex.v);
    // The arc meets the edge itself when its radius lies between the
    // edge's distances: no line is needed there.
    int toward = -1;
    // f and g are the edge ends' distances from the vertex. Example with f = 5 and g = 20: r = 3
    // draws to the start, r = 25 draws to the end, and r = 10 draws nothing. Equal distances also
    // draw nothing.
    if ((r < f && f < g) || (r > f && f > g))
        toward = 0;
    else if ((r > g && g > f) || (r < g && g < f))
        toward = 1;
    if (toward < 0) return;
    double d[2], m[2];
    uv(arc_end, d);
    uv(toward == 0 ? edge_start : edge_end, m);
    // `which` picks the extension line slot, while `toward` is passed on as the end reached.
    dim_extension_line(doc, key, toward, d, m, &cache->extension_lines[which]);
}

void dim_build_edge_distance(Document* doc, const DimensionKey& key, const ViewTransform* view,
                             const AngularGeometry& g) {
    DimensionDisplayCache* cache = dim_display_cache(doc, key.sheet, key.index);
    if (!cache) return;
    const int index = key.index, sheet = key.sheet;

    // The distance of the first edge's start from the second edge's line,
    // in the world, flat in a standard view.
    double p[3][3] = {{g.edge1_start.x, g.edge1_start.y, g.edge1_start.z},
                      {g.edge2_start.x, g.edge2_start.y, g.edge2_start.z},
                      {g.edge2_end.x, g.edge2_end.y, g.edge2_end.z}};
    const int plane = dim_plane(doc, index, sheet);
    // Outside a sheet-0 section, the points are read through doc_point from the edge references
    // rather than taken from g's UCS points. A standard plane then clears the normal coordinate,
    // which is axis - 1 because axis numbers are 1-based.
    if (!(sheet == 0 && dim_section_key(doc, index) != 0)) {
        int edges[2] = {};
        dim_get_angle_refs(doc, index, &edges[0], &edges[1], sheet);
        int n[3] = {}, unused = 0;
        doc_edge_points(*doc, 0, std::abs(edges[0]), &n[0], &unused);
        doc_edge_points(*doc, 0, std::abs(edges[1]), &n[1], &n[2]);
        for (int k = 0; k < 3; ++k)
            doc_point(*doc, 0, std::abs(n[k]), &p[k][0], &p[k][1], &p[k][2]);
        if (is_standard_plane(plane)) {
            int u = 0, v = 0, axis = 0;
            geom_plane_axes(plane, &u, &v, &axis);
            for (auto& q : p) q[axis - 1] = 0.0;
        }
    }
    const double value = geom_point_line_distance(p[0][0], p[0][1], p[0][2], p[1][0], p[1][1],
                                                  p[1][2], p[2][0], p[2][1], p[2][2]);
    char raised[kLengthDigitBytes] = {};
    const std::string text = format_length_scaled(*doc, value, dim_decimals(doc, index, sheet),
                                                  raised, dim_architectural(doc, index, sheet));

    const AnnotationPoint& P = g.arc_end1;
    const AnnotationPoint& Q = g.arc_end2;
    const double angle = dim_upright_text_angle(view_direction(P, Q));
    const double t = dim_text_ratio(doc, index, sheet);
    // The text sits at ratio t from arc_end1 toward arc_end2, so t = 0.5 puts it midway.
    const double anchor[3] = {P.u + t * (Q.u - P.u), 0.0, P.v + t * (Q.v - P.v)};
    int side = 1;
    const int sign = dim_text_axes(doc, key, view, P, Q, angle, &side);
    dim_text_layout(doc, key, anchor, text.c_str(), raised, angle, 0.0, 15, -sign, side, 0);

    const double ny = cache->frame.normal.y;
    // The terminators' side follows the sign of the frame normal's y component, and is 0 when that
    // component is zero.
    const int terminator_side = ny > 0.0 ? 1 : ny < 0.0 ? -1 : 0;
    double a[2], b[2], m1[2], m2[2];
    uv(P, a);
    uv(Q, b);
    uv(g.near1, m1);
    uv(g.near2, m2);
    dim_build_linear_lines(doc, key, a, b, m1, m2, value, terminator_side, direction(P, Q), 0);
}
