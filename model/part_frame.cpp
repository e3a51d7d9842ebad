// Part measures and local frames. See part_frame.h.
#include "model/part_frame.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "foundation/degree_math.h"
#include "foundation/geometry.h"
#include "model/geometry_tables.h"
#include "model/model_queries.h"
#include "model/normals.h"
#include "model/part_boxes.h"
#include "model/part_table.h"
#include "model/part_thickness.h"
#include "foundation/services_used.h"
#include "model/services_used.h"

namespace {

// Shared tolerance for the near-zero tests below: areas, normal z components, dot products of
// normals, and the parallel test on sides.
constexpr double tol = geom_tolerance;

// The absolute value lets a signed face entry name its point, so a negative entry that marks the
// start of a hole gives the same point as a positive one.
Point3 world_point(const Document& doc, int number) {
    Point3 p;
    doc_point(doc, 0, std::abs(number), &p.x, &p.y, &p.z);
    return p;
}

Point3 sub(const Point3& a, const Point3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
double dot(const Point3& a, const Point3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
double norm(const Point3& a) {
    return std::sqrt(dot(a, a));
}
// The point a moved by s times d; with s = 1 and a unit d, it is one unit along d.
Point3 add_scaled(const Point3& a, double s, const Point3& d) {
    return {a.x + s * d.x, a.y + s * d.y, a.z + s * d.z};
}

// The face's entries as a 1-based list (slot 0 unused); empty for a bad face.
std::vector<int> face_list(const Document& doc, int face) {
    int n = 0;
    const int* entries = doc_face_index_list_and_count(doc, 0, face, &n);
    // Slot 0 is a placeholder so that list[k] is the k-th entry, matching the 1-based lists the
    // other helpers take; a face without entries gives a one-slot list, which callers read as n =
    // 0.
    std::vector<int> list(1, 0);
    if (entries == nullptr || n < 1) return list;
    list.insert(list.end(), entries, entries + n);
    return list;
}

// Entries of list[1..count] before the first negative one.
int outer_count(const int* list, int count) {
    // With list = {_, 4, 5, 6, -7, 8} and count 5, it stops at the -7 and returns 3.
    int m = 0;
    while (m < count && list[m + 1] >= 0) ++m;
    return m;
}

// World points of the outer loop of list[1..count], 0-based.
std::vector<Point3> outline_points(const Document& doc, const int* list, int count) {
    // Only the outer loop is turned into points, so holes never shape an outline or its frame.
    const int m = outer_count(list, count);
    std::vector<Point3> out;
    out.reserve(static_cast<size_t>(m));
    for (int k = 1; k <= m; ++k) out.push_back(world_point(doc, list[k]));
    return out;
}

std::vector<Point3> part_points(const Document& doc, int part) {
    std::vector<Point3> out;
    const int first = doc_part_first_point(doc, part), last = doc_part_last_point(doc, part);
    // A part whose first point is below 1, or whose point range is empty, gives no points; every
    // extent built on them is then zero.
    if (first < 1 || last < first) return out;
    out.reserve(static_cast<size_t>(last - first + 1));
    for (int p = first; p <= last; ++p) out.push_back(world_point(doc, p));
    return out;
}

// The frame of an outline of world points (u along its first side).
void frame_of_outline(const std::vector<Point3>& outline, PlaneFrame* frame) {
    const int n = static_cast<int>(outline.size());
    // An empty outline leaves the frame exactly as the caller passed it.
    if (n < 1) return;
    // The table has one x, y, z row per point plus an unused row 0, because the point numbers
    // passed with it run 1..n.
    std::vector<double> table(3 * static_cast<size_t>(n) + 3, 0.0);
    std::vector<int> numbers(static_cast<size_t>(n) + 1, 0);
    for (int k = 1; k <= n; ++k) {
        const Point3& p = outline[static_cast<size_t>(k - 1)];
        table[3 * static_cast<size_t>(k)] = p.x;
        table[3 * static_cast<size_t>(k) + 1] = p.y;
        table[3 * static_cast<size_t>(k) + 2] = p.z;
        numbers[static_cast<size_t>(k)] = k;
    }
    // A work area of 3 * (n + 4) doubles for the frame call; its contents are not read afterwards.
    std::vector<double> out(3 * (static_cast<size_t>(n) + 4), 0.0);
    ogl2_plane_frame_from_points(n, numbers.data(), table.data(), out.data(), frame, 0);
}

// Plane coordinates (u, v pairs) of the points.
std::vector<double> plane_coords(const std::vector<Point3>& points, const PlaneFrame* frame) {
    // uv holds u at 2i and v at 2i + 1 for the i-th point, in the points' order.
    std::vector<double> uv(2 * points.size());
    for (size_t i = 0; i < points.size(); ++i)
        ogl2_plane_project_point(points[i].x, points[i].y, points[i].z, &uv[2 * i], &uv[2 * i + 1],
                                 frame);
    return uv;
}

// A box in the frame's plane coordinates. size1 and size2 are measured along the turned u and v.
// min_corner is the turned (umin, vmin) corner, and corner1 and corner2 are the corners at the far
// ends of size1 and size2, all turned back into plane coordinates.
struct Extents {
    double size1 = 0.0, size2 = 0.0;
    double min_corner[2] = {0.0, 0.0};
    double corner1[2] = {0.0, 0.0};
    double corner2[2] = {0.0, 0.0};
};

// Extents of the plane points turned by the angle; the corners turned back.
Extents extents_at(const std::vector<double>& uv, double angle) {
    // No points gives a box of zero size with all corners at the plane origin.
    Extents e;
    if (uv.empty()) return e;
    const double c = math_cos_deg(angle), s = math_sin_deg(angle);
    double umin = DBL_MAX, umax = -DBL_MAX, vmin = DBL_MAX, vmax = -DBL_MAX;
    for (size_t i = 0; i < uv.size(); i += 2) {
        // Turns each point by +angle. At 90 degrees, (1, 0) becomes (0, 1).
        const double u = uv[i] * c - uv[i + 1] * s, v = uv[i + 1] * c + uv[i] * s;
        umin = std::min(umin, u);
        umax = std::max(umax, u);
        vmin = std::min(vmin, v);
        vmax = std::max(vmax, v);
    }
    e.size1 = umax - umin;
    e.size2 = vmax - vmin;
    // The inverse turn, so corners found in turned coordinates land in the frame's own u, v. At 90
    // degrees, (0, 1) goes back to (1, 0).
    auto back = [&](double u, double v, double* out) {
        out[0] = u * c + v * s;
        out[1] = v * c - u * s;
    };
    back(umin, vmin, e.min_corner);
    back(umin + e.size1, vmin, e.corner1);
    back(umin, vmin + e.size2, e.corner2);
    return e;
}

// Box area at the angle; this is the only measure the angle search compares.
double product_at(const std::vector<double>& uv, double angle) {
    const Extents e = extents_at(uv, angle);
    return e.size1 * e.size2;
}

// Brings any angle into [0, 360): -30 gives 330.
double reduce_360(double a) {
    double r = std::fmod(a, 360.0);
    if (r < 0.0) r += 360.0;
    // Adding 360 to a tiny negative remainder can round to exactly 360; this catches that case.
    if (r >= 360.0) r -= 360.0;
    return r;
}

// The turning angle of the smallest (mode 1) or largest box: a coarse scan
// in steps of 2.5 degrees, then a fine walk in steps of 0.001 that goes on
// while the product keeps improving; the first size ends up the larger.
double search_box_angle(const std::vector<double>& uv, int mode) {
    // Any mode other than 1 searches for the largest box.
    const bool smallest = mode == 1;
    auto better = [&](double p, double best) { return smallest ? p < best : p > best; };
    // The starting best loses to any product. 0 works for the largest search because products are
    // never negative.
    double best = smallest ? DBL_MAX : 0.0;
    double best_angle = 0.0;
    // A box turned a further 90 degrees has the same product with its sizes swapped. So the 72
    // steps covering 0 to 177.5 degrees sample every orientation at least once.
    for (int i = 0; i < 72; ++i) {
        const double a = 2.5 * i;
        const double p = product_at(uv, a);
        if (better(p, best)) {
            best = p;
            best_angle = a;
        }
    }
    // The bound moves with every improvement; a full turn past the start
    // ends the walk even when rounding keeps "improving" the product.
    const double start = best_angle - 2.49;
    for (double a = start; a <= best_angle + 2.49 && a <= start + 360.0; a += 0.001) {
        const double p = product_at(uv, a);
        if (better(p, best)) {
            best = p;
            best_angle = a;
        }
    }
    const Extents e = extents_at(uv, best_angle);
    // If the box at the best angle is 3 by 5, a further 90 degrees makes it 5 by 3 with the same
    // product, so size1 is the larger side for every caller.
    if (e.size2 > e.size1) best_angle = reduce_360(best_angle + 90.0);
    return best_angle;
}

// The box search over a cloud of world points in the plane of an outline:
// the outline is turned to start at its longest side (in plane coordinates,
// the first of equal sides winning), the frame set up on it, and the
// turning angle searched.
Extents box_in_outline_plane(std::vector<Point3> outline, const std::vector<Point3>& cloud,
                             int mode, PlaneFrame* frame) {
    // An empty outline gives zero extents and leaves the frame untouched.
    if (outline.empty()) return Extents{};
    frame_of_outline(outline, frame);
    const std::vector<double> ouv = plane_coords(outline, frame);
    const size_t n = outline.size();
    size_t longest = 0;
    double longest_length = -1.0;
    for (size_t k = 0; k < n; ++k) {
        const size_t j = (k + 1) % n;
        const double du = ouv[2 * j] - ouv[2 * k], dv = ouv[2 * j + 1] - ouv[2 * k + 1];
        const double len = std::sqrt(du * du + dv * dv);
        // The strict > keeps the first of several equally long sides, counted from the outline's
        // current start.
        if (len > longest_length) {
            longest_length = len;
            longest = k;
        }
    }
    // Example: if the longest side runs from vertex 2 to vertex 3 (0-based), the outline is turned
    // to begin at vertex 2. The frame is then built again so that its u axis runs along that side.
    if (longest > 0) {
        std::rotate(outline.begin(), outline.begin() + static_cast<std::ptrdiff_t>(longest),
                    outline.end());
        frame_of_outline(outline, frame);
    }
    // The cloud can hold more points than the outline, such as the whole part or a hole's points.
    // It is measured in the frame that the outline alone set up.
    const std::vector<double> uv = plane_coords(cloud, frame);
    return extents_at(uv, search_box_angle(uv, mode));
}

// Null outputs are skipped, so callers can pass nullptr for corners they do not want. The size
// outputs have no such check.
void copy2(double* out, const double* in) {
    if (out == nullptr) return;
    out[0] = in[0];
    out[1] = in[1];
}

void put_extents(const Extents& e, double* size1, double* size2, double* min_corner,
                 double* corner1, double* corner2) {
    *size1 = e.size1;
    *size2 = e.size2;
    copy2(min_corner, e.min_corner);
    copy2(corner1, e.corner1);
    copy2(corner2, e.corner2);
}

// The inverse of the plane projection: plane coordinates back to a world point on the frame's
// plane.
Point3 plane_point(double u, double v, const PlaneFrame* frame) {
    Point3 p;
    ogl2_plane_point_to_world(u, v, &p.x, &p.y, &p.z, frame);
    return p;
}

// The marked edge of a part: the first of line type 19, else of 20; 0 none.
int marked_edge(const Document& doc, int part) {
    // A part without edges has no marked edge.
    if (doc_part_has_no_edges(doc, part)) return 0;
    const int first = doc_part_first_edge(doc, part), last = doc_part_last_edge(doc, part);
    // Two full passes, so a type 19 edge anywhere in the part beats a type 20 edge that comes
    // earlier.
    for (int wanted : {19, 20})
        for (int e = first; e <= last; ++e)
            if (doc_edge_linetype(doc, 0, e) == wanted) return e;
    return 0;
}

// Unit direction of an edge (left as it is when too short).
Point3 edge_direction(const Document& doc, int edge) {
    // The direction is read from slots 1 to 3 of the buffer; slot 0 is not used here.
    double v[4] = {0.0, 0.0, 0.0, 0.0};
    doc_edge_direction(doc, edge, v);
    return {v[1], v[2], v[3]};
}

}  // namespace

// ---- helpers shared with the queries and the thickness cache ----------------------

void doc_face_normal_of_part(Document* doc, int part, int face, Point3* out) {
    doc_part_face_normal(doc, part, face, &out->x, &out->y, &out->z);
}

void doc_part_world_box(Document* doc, int part, double* box) {
    // The box is laid out as xmin, xmax, ymin, ymax, zmin, zmax. Any nonzero return from the
    // bounding box call zeroes all six, which makes every extent zero.
    if (doc_part_bounding_box(doc, part, &box[0], &box[1], &box[2], &box[3], &box[4], &box[5]) !=
        0) {
        for (int k = 0; k < 6; ++k) box[k] = 0.0;  // no usable point
    }
}

// ---- areas, volume, faces and edges ------------------------------------------------

double doc_face_area(Document* doc, int part, int face) {
    // Works on the face's full entry list, holes included, not just the outer loop.
    const std::vector<int> list = face_list(*doc, face);
    const int n = static_cast<int>(list.size()) - 1;
    // Fewer than three entries cannot enclose any area.
    if (n < 3) return 0.0;
    Point3 normal{0.0, 0.0, 1.0};
    doc_face_normal_of_part(doc, part, face, &normal);
    // Twice the signed area along the normal of all entries as one closed
    // polygon: each further loop begins where the previous one closed (its
    // closing entry repeats its first point), so the way into a hole and
    // back out cancel, and a hole running the other way is subtracted.
    const Point3 p0 = world_point(*doc, list[1]);
    // Unit square check: with points (0,0), (1,0), (1,1), (0,1) and normal +z, the cross products
    // give 0, 1, 1 and 0. The sum is 2 and the area is 1.
    double sum = 0.0;
    for (int k = 1; k <= n; ++k) {
        const int j = k % n + 1;
        const Point3 a = sub(world_point(*doc, list[static_cast<size_t>(k)]), p0);
        const Point3 b = sub(world_point(*doc, list[static_cast<size_t>(j)]), p0);
        Point3 c;
        vec_cross(&c, &a, &b);
        sum += dot(c, normal);
    }
    // The absolute value makes the result independent of whether the loop winds with or against
    // the normal.
    return std::fabs(0.5 * sum);
}

// Sums, over each face, the signed volume between the face and the xy plane, using projected area
// times the height over the centroid. The result is not made absolute, so its sign follows the
// winding of the faces.
double doc_part_volume(Document* doc, int part) {
    // Without faces there is no volume.
    if (doc_part_has_no_faces(*doc, part)) return 0.0;
    const int first = doc_part_first_face(*doc, part), last = doc_part_last_face(*doc, part);
    double total = 0.0;
    for (int f = first; f <= last; ++f) {
        const std::vector<int> list = face_list(*doc, f);
        const int n = static_cast<int>(list.size()) - 1;
        if (n < 1) continue;
        // For a triangle, the first factor is twice its signed projected area, and the second is
        // its mean z. The final 0.5 turns this into area times mean height.
        if (n == 3) {
            const Point3 a = world_point(*doc, list[1]), b = world_point(*doc, list[2]),
                         c = world_point(*doc, list[3]);
            total += (a.x * (b.y - c.y) + b.x * (c.y - a.y) + c.x * (a.y - b.y)) *
                     (a.z + b.z + c.z) / 3.0;
            continue;
        }
        Point3 nrm{0.0, 0.0, 1.0};
        doc_face_normal(doc, f, &nrm.x, &nrm.y, &nrm.z, 0);
        // A face nearly on edge to the xy plane adds no prism volume. Skipping it also avoids
        // dividing by a near-zero nrm.z.
        if (std::fabs(nrm.z) <= tol) continue;
        // Projected area and its first moments in the xy plane over the
        // closed list of all entries.
        double s = 0.0, mx = 0.0, my = 0.0;
        for (int k = 1; k <= n; ++k) {
            const Point3 d = world_point(*doc, list[static_cast<size_t>(k)]);
            const Point3 e = world_point(*doc, list[static_cast<size_t>(k % n + 1)]);
            const double c = d.x * e.y - e.x * d.y;
            // A zero cross term would add nothing to s, mx or my, so skipping it changes no sum.
            if (c == 0.0) continue;
            s += c;
            mx += (d.x + e.x) * c;
            my += (d.y + e.y) * c;
        }
        // A face whose projection has no area (such as one or two entries) adds nothing.
        if (std::fabs(s) <= tol) continue;
        const Point3 p0 = world_point(*doc, list[1]);
        // mx / (3s) and my / (3s) are the centroid of the projected polygon, because s is twice
        // its area. The whole bracket over nrm.z is the face plane's height above that centroid.
        total +=
            ((p0.x - mx / (3.0 * s)) * nrm.x + (p0.y - my / (3.0 * s)) * nrm.y + p0.z * nrm.z) /
            nrm.z * s;
    }
    return 0.5 * total;
}

// Returns the first position in the face list whose entry equals either end point of the edge,
// whichever comes first; 0 when neither appears. The comparison uses signed entries as stored.
int doc_face_edge_point_position(const Document& doc, int face, int edge) {
    int s = 0, e = 0;
    doc_edge_points(doc, 0, edge, &s, &e);
    const std::vector<int> list = face_list(doc, face);
    for (size_t k = 1; k < list.size(); ++k)
        if (list[k] == s || list[k] == e) return static_cast<int>(k);
    return 0;
}

// Sides are taken over the outer loop only, with the last point joined back to the first.
int doc_polygon_longest_side(const Document& doc, const int* list, int count) {
    const int m = outer_count(list, count);
    // The strict > keeps the first of equal sides. When every side has zero length, or there is no
    // outer loop, the result is 1.
    int best = 1;
    double best_length = 0.0;
    for (int k = 1; k <= m; ++k) {
        const int j = k % m + 1;
        const double len = norm(sub(world_point(doc, list[j]), world_point(doc, list[k])));
        if (len > best_length) {
            best_length = len;
            best = k;
        }
    }
    return best;
}

// Returns the length and sets edge. For a part without edges, edge is 0 and the length is 0.
// Otherwise edge starts at the part's first edge and stays there if no edge is longer than 0.
double doc_part_longest_edge(const Document& doc, int part, int* edge) {
    *edge = 0;
    if (doc_part_has_no_edges(doc, part)) return 0.0;
    const int first = doc_part_first_edge(doc, part), last = doc_part_last_edge(doc, part);
    *edge = first;
    double best = 0.0;
    for (int e = first; e <= last; ++e) {
        int s = 0, t = 0;
        doc_edge_points_signed(doc, 0, e, &s, &t);
        // Edges whose signed start point is not positive are left out of the search.
        if (s <= 0) continue;
        const double len = doc_edge_length(doc, e);
        if (len > best) {
            best = len;
            *edge = e;
        }
    }
    return best;
}

// Returns 1 with the first edge of line type 20. Otherwise it returns 0 with the longest edge and
// its length, as doc_part_longest_edge gives them.
int doc_part_reference_edge(const Document& doc, int part, int* edge, double* length) {
    if (!doc_part_has_no_edges(doc, part)) {
        const int first = doc_part_first_edge(doc, part), last = doc_part_last_edge(doc, part);
        for (int e = first; e <= last; ++e) {
            if (doc_edge_linetype(doc, 0, e) == 20) {
                *edge = e;
                *length = doc_edge_length(doc, e);
                return 1;
            }
        }
    }
    *length = doc_part_longest_edge(doc, part, edge);
    return 0;
}

// Returns 1 only when the largest face and the first face opposite to it have the same area within
// tol. On a 0 return, second_face can still be set: to that opposite face, or to the last face
// checked when none is opposite. doc_part_local_axes tests it for 0.
int doc_part_largest_opposite_faces(Document* doc, int part, int* first_face, int* second_face,
                                    int exact) {
    *first_face = 0;
    *second_face = 0;
    if (doc_part_has_no_faces(*doc, part)) return 0;
    const int first = doc_part_first_face(*doc, part), last = doc_part_last_face(*doc, part);
    struct Row {
        double area;
        int face;
    };
    std::vector<Row> rows;
    rows.reserve(static_cast<size_t>(last - first + 1));
    for (int f = first; f <= last; ++f) {
        const double a =
            exact ? doc_face_area(doc, part, f) : doc_part_face_area_cached(doc, part, f);
        rows.push_back({std::fabs(a), f});
    }
    // Descending by absolute area. std::sort is not stable, so faces of equal area can come in any
    // order.
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.area > b.area; });
    *first_face = rows[0].face;
    // Normals are compared in user coordinates, so "looking up" below means +z of that system.
    auto normal_ucs = [&](int face) {
        Point3 world{0.0, 0.0, 1.0}, user;
        doc_face_normal_of_part(doc, part, face, &world);
        input_world_to_ucs(*doc, &user, &world, 0);
        return user;
    };
    const Point3 n1 = normal_ucs(rows[0].face);
    for (size_t k = 1; k < rows.size(); ++k) {
        *second_face = rows[k].face;
        const Point3 nk = normal_ucs(rows[k].face);
        // Faces are skipped unless the dot product of their normal with the first face's normal is
        // within tol of -1.
        if (std::fabs(dot(n1, nk) + 1.0) >= tol) continue;
        // Plate example: in a 100 by 50 by 2 plate, the top and bottom faces are 5000 each and
        // face opposite ways, so the result is 1.
        if (std::fabs(rows[0].area - rows[k].area) < tol && rows[0].face != rows[k].face) {
            // The face looking up comes first.
            if (std::fabs(n1.z + 1.0) < tol && std::fabs(nk.z - 1.0) < tol)
                std::swap(*first_face, *second_face);
            return 1;
        }
        // The first opposite face differs in area: the result is 0, but second_face stays set to
        // it.
        return 0;
    }
    return 0;
}

// Largest face area among all faces except the two given, divided by face_a's area. Example: in a
// 1000 by 50 by 20 bar with the 1000 by 50 faces given, 20000 / 50000 = 0.4. A 100 by 100 by 2
// plate gives 200 / 10000 = 0.02.
double doc_part_max_face_area_ratio(Document* doc, int part, int face_a, int face_b) {
    if (face_b == 0) return 0.0;
    const double area_a = doc_part_face_area_cached(doc, part, face_a);
    // Also catches a NaN area, since the comparison is false for it.
    if (!(area_a > tol)) return 0.0;
    double largest = 0.0;
    const int first = doc_part_first_face(*doc, part), last = doc_part_last_face(*doc, part);
    for (int f = first; f <= last; ++f) {
        if (f == face_a || f == face_b) continue;
        largest = std::max(largest, doc_part_face_area_cached(doc, part, f));
    }
    return largest / area_a;
}

// ---- extents in a face plane --------------------------------------------------------

void doc_part_frame_extents(Document* doc, int part, double angle, double* size1, double* size2,
                            double* min_corner, double* corner1, double* corner2,
                            const PlaneFrame* frame) {
    // Uses every point of the part, in a frame that the caller has already set up.
    const std::vector<double> uv = plane_coords(part_points(*doc, part), frame);
    put_extents(extents_at(uv, angle), size1, size2, min_corner, corner1, corner2);
}

// Measures only the face's first count entries. With count 4 and six entries, only the first four
// are used. Negative entries still count, through the absolute value in world_point.
void doc_part_frame_extents_oriented(Document* doc, int /*part*/, int face, int count, double angle,
                                     double* size1, double* size2, double* min_corner,
                                     double* corner1, double* corner2, const PlaneFrame* frame) {
    const std::vector<int> list = face_list(*doc, face);
    std::vector<Point3> points;
    const int n = std::min(count, static_cast<int>(list.size()) - 1);
    for (int k = 1; k <= n; ++k) points.push_back(world_point(*doc, list[static_cast<size_t>(k)]));
    const std::vector<double> uv = plane_coords(points, frame);
    put_extents(extents_at(uv, angle), size1, size2, min_corner, corner1, corner2);
}

void doc_part_extents_in_face_plane(Document* doc, int part, int count, const int* list,
                                    double* size1, double* size2, double* min_corner,
                                    PlaneFrame* frame) {
    frame_of_outline(outline_points(*doc, list, count), frame);
    const std::vector<double> uv = plane_coords(part_points(*doc, part), frame);
    // The angle is 0, so the box's first size lies along the first side of the given outline.
    put_extents(extents_at(uv, 0.0), size1, size2, min_corner, nullptr, nullptr);
}

// ---- box searches -------------------------------------------------------------------

void doc_frame_from_longest_side(Document* doc, int part, int count, const int* list, int mode,
                                 double* size1, double* size2, double* min_corner, double* corner1,
                                 double* corner2, PlaneFrame* frame) {
    // A box search in the plane of the given outline over all of the part's points; mode 1
    // searches for the smallest box.
    const Extents e = box_in_outline_plane(outline_points(*doc, list, count),
                                           part_points(*doc, part), mode, frame);
    put_extents(e, size1, size2, min_corner, corner1, corner2);
}

// Sets the frame on the outline, then lines the box up with the edge's direction as it appears in
// that plane. The extents come from the face's own entry list, not from the list passed in.
void doc_frame_from_direction(Document* doc, int part, int face, int count, const int* list,
                              int edge, double* size1, double* size2, double* min_corner,
                              double* corner1, double* corner2, PlaneFrame* frame) {
    const std::vector<Point3> outline = outline_points(*doc, list, count);
    if (outline.empty()) return;
    frame_of_outline(outline, frame);
    const Point3 p = outline[0];
    // A point one unit along the edge's direction from the outline's first point; its projection
    // gives the direction in plane coordinates.
    const Point3 q = add_scaled(p, 1.0, edge_direction(*doc, edge));
    double pu = 0, pv = 0, qu = 0, qv = 0;
    ogl2_plane_project_point(p.x, p.y, p.z, &pu, &pv, frame);
    ogl2_plane_project_point(q.x, q.y, q.z, &qu, &qv, frame);
    const double a = math_atan2_deg(qu - pu, qv - pv);
    // Turning by the negative of that angle brings the edge's direction onto the box's measuring
    // axis.
    doc_part_frame_extents_oriented(doc, part, face, static_cast<int>(outline.size()), -a, size1,
                                    size2, min_corner, corner1, corner2, frame);
}

// Chooses the smallest box in the face's plane, starting the outline at a marked side if there is
// one.
void doc_frame_from_face_edge(Document* doc, int part, int face, double* size1, double* size2,
                              double* min_corner, PlaneFrame* frame) {
    std::vector<int> list = face_list(*doc, face);
    const int n = static_cast<int>(list.size()) - 1;
    if (n < 1) return;
    // Line type 19 or 20 marks the side. The position of the marked edge's first end point found
    // in the face list becomes the outline's start.
    const int marked = marked_edge(*doc, part);
    const int start = marked != 0 ? doc_face_edge_point_position(*doc, face, marked)
                                  : doc_polygon_longest_side(*doc, list.data(), n);
    // Starting the outline at the marked (or longest) side lets that side
    // win the tie among equally long sides in the search's own scan.
    array_int_rotate(n, start, list.data(), nullptr);
    const Extents e = box_in_outline_plane(outline_points(*doc, list.data(), n),
                                           part_points(*doc, part), 1, frame);
    put_extents(e, size1, size2, min_corner, nullptr, nullptr);
}

// ---- outline steps ------------------------------------------------------------------

int doc_polygon_main_side(const Document& doc, int count, const int* list, double* length) {
    // A main side must be longer than 1.5 times the mean side length, and another side that is not
    // short must be parallel to it. Rectangle 10 by 2: the mean is 6 and the 2s are short. Side 1
    // (length 10) beats 9, and side 3 is parallel, so it returns 1 with length 10. A 5 by 5 square
    // has no side above 7.5, so it returns 0.
    const int m = outer_count(list, count);
    if (m < 1) return 0;
    std::vector<double> len(static_cast<size_t>(m) + 1, 0.0);
    double sum = 0.0;
    for (int k = 1; k <= m; ++k) {
        len[static_cast<size_t>(k)] =
            doc_point_distance(doc, std::abs(list[k]), std::abs(list[k % m + 1]));
        sum += len[static_cast<size_t>(k)];
    }
    // A polygon with m < 1 has returned already, so m is at least 1 here.
    const double mean = sum / m;
    std::vector<char> is_short(static_cast<size_t>(m) + 1, 0);
    int candidate = 1;
    double candidate_length = len[1];
    // Side 1 is the first candidate even if it is short. A later side replaces it only by being
    // longer and not short.
    bool is_long = candidate_length > 1.5 * mean;
    for (int j = 1; j <= m; ++j) {
        const double l = len[static_cast<size_t>(j)];
        // Short means under two thirds of the mean side length. Short sides can neither become the
        // candidate nor confirm one as parallel.
        if (l < 2.0 * mean / 3.0) {
            is_short[static_cast<size_t>(j)] = 1;
        } else if (l > candidate_length) {
            candidate = j;
            candidate_length = l;
            is_long = l > 1.5 * mean;
        }
    }
    if (!is_long) return 0;
    const int a = std::abs(list[candidate]), b = std::abs(list[candidate % m + 1]);
    for (int j = 1; j <= m; ++j) {
        if (j == candidate || is_short[static_cast<size_t>(j)]) continue;
        double angle = 0.0;
        doc_points_line_angle(doc, a, b, std::abs(list[j]), std::abs(list[j % m + 1]), &angle, 0);
        // The test accepts the other side when its angle to the candidate is near 180 degrees or
        // near 0.
        if (angle > 179.0 || angle < tol) {
            *length = candidate_length;
            return candidate;
        }
    }
    return 0;
}

// Only within half a degree: 89.6 counts as a right angle, 90.5 does not.
int doc_polygon_corner_is_right(double angle) {
    return std::fabs(angle - 90.0) < 0.5 ? 1 : 0;
}

// Returns the 1-based outer-loop position of the right-angle corner with the best score, or 0.
// count is cut to the outer-loop length in place.
int doc_polygon_best_right_corner(Document* doc, int* count, const int* list) {
    const int m = outer_count(list, *count);
    *count = m;
    // Fewer than three outer points have no corner.
    if (m < 3) return 0;
    const std::vector<Point3> outline = outline_points(*doc, list, m);
    PlaneFrame frame{};
    frame_of_outline(outline, &frame);
    const std::vector<double> uv = plane_coords(outline, &frame);
    int best = 0;
    double best_score = -1.0;
    // The scan starts with the last vertex of the loop.
    for (int i = 0; i < m; ++i) {
        // At i = 0, b is the last vertex. Then a is the vertex before b and c the vertex after it,
        // wrapping around.
        const int b = (m - 1 + i) % m;
        const int a = (b + m - 1) % m, c = (b + 1) % m;
        const auto B = static_cast<size_t>(b), A = static_cast<size_t>(a),
                   C = static_cast<size_t>(c);
        const double to_a = math_atan2_deg(uv[2 * A] - uv[2 * B], uv[2 * A + 1] - uv[2 * B + 1]);
        const double to_c = math_atan2_deg(uv[2 * C] - uv[2 * B], uv[2 * C + 1] - uv[2 * B + 1]);
        // Only a difference close to 90 is accepted, not one close to 270. So a corner counts only
        // when it turns one way relative to the frame.
        if (!doc_polygon_corner_is_right(reduce_360(to_a - to_c))) continue;
        // The score is the side from the corner to the next vertex plus the diagonal between its
        // two neighbours, which favours corners on large outlines.
        const double score = norm(sub(outline[C], outline[B])) + norm(sub(outline[A], outline[C]));
        // The strict > keeps the first of equal scores in scan order, which starts at the last
        // vertex.
        if (score > best_score) {
            best_score = score;
            best = b + 1;
        }
    }
    return best;
}

// ---- frames -------------------------------------------------------------------------

int doc_part_axes_from_face(Document* doc, int part, int face, double* sizes, Point3* origin,
                            Point3* corner1, Point3* corner2, Point3* corner3, int strict,
                            int reference_found, int reference_edge, PlaneFrame* frame) {
    // Both the reference-edge test and the thickness measurement below rely on this normal.
    Point3 normal{0.0, 0.0, 1.0};
    doc_face_normal_of_part(doc, part, face, &normal);
    // A reference edge counts only when it lies in the face's plane.
    const bool reference = reference_found && reference_edge > 0 &&
                           std::fabs(dot(edge_direction(*doc, reference_edge), normal)) <= tol;
    std::vector<int> list = face_list(*doc, face);
    const int n = static_cast<int>(list.size()) - 1;
    if (n < 1) return 0;
    const Point3 p0 = world_point(*doc, list[1]);

    double s1 = 0.0, s2 = 0.0, min_corner[2] = {0.0, 0.0};
    bool found = false;
    // A usable reference edge skips the outline search unless strict is set. With strict, the
    // outline search runs first, and any failure in it returns 0.
    if (!(reference && !strict)) {
        double main_length = 0.0;
        // The frame is taken from the polygon's main side if it has one, and otherwise from its
        // best right corner.
        const int main = doc_polygon_main_side(*doc, n, list.data(), &main_length);
        if (main > 0) {
            array_int_rotate(n, main, list.data(), nullptr);
            doc_part_extents_in_face_plane(doc, part, n, list.data(), &s1, &s2, min_corner, frame);
            // Example: a main side of 10 with box sizes 10 by 2 passes, since 10 > 1. In strict
            // mode, faces with more than 120 entries are accepted without this check.
            if (main_length > 0.5 * std::min(s1, s2) || (strict && n > 120))
                found = true;
            else if (strict)
                return 0;
        } else {
            // cut holds the entry count on the way in and the outer-loop length on the way out.
            int cut = n;
            const int corner = doc_polygon_best_right_corner(doc, &cut, list.data());
            if (corner > 0) {
                array_int_rotate(n, corner, list.data(), nullptr);
                doc_part_extents_in_face_plane(doc, part, n, list.data(), &s1, &s2, min_corner,
                                               frame);
                found = true;
            } else if (strict) {
                return 0;
            }
        }
    }
    // When the searches above did not settle a frame: the reference edge's direction is used if
    // present, otherwise the smallest box started at a marked or longest side.
    if (!found) {
        if (reference) {
            double c1[2], c2[2];
            doc_frame_from_direction(doc, part, face, n, list.data(), reference_edge, &s1, &s2,
                                     min_corner, c1, c2, frame);
        } else {
            doc_frame_from_face_edge(doc, part, face, &s1, &s2, min_corner, frame);
        }
    }

    // Thickness: the spread of the part's points across the face's plane.
    double high = 0.0, low = 0.0;
    // Offsets are measured against -normal from the face's first point. high and low start at 0,
    // so that point's own offset 0 is always inside the range.
    for (const Point3& p : part_points(*doc, part)) {
        const double offset = -dot(sub(p, p0), normal);
        high = std::max(high, offset);
        low = std::min(low, offset);
    }
    // Plate example: with the top face at z = 2, normal +z, and points from z = 0 to 2, the
    // offsets run 0 to 2, so the thickness is 2.
    const double thickness = high - low;

    *origin = plane_point(min_corner[0], min_corner[1], frame);
    *corner1 = plane_point(min_corner[0] + s1, min_corner[1], frame);
    *corner2 = plane_point(min_corner[0], min_corner[1] + s2, frame);
    *corner3 = add_scaled(*origin, -thickness, normal);
    // The order of sizes matches corner1, corner2 and corner3. corner3 lies thickness away from
    // the origin, against the normal.
    sizes[0] = s1;
    sizes[1] = s2;
    sizes[2] = thickness;
    return 1;
}

// Recognises a long bar. If it succeeds, its end faces can replace the two faces passed in; its
// axes are the length and the smallest cross-section box. It returns 0 as soon as any test fails.
int doc_part_axes_bar(Document* doc, int part, int* first_face, int* second_face, double* sizes,
                      Point3* origin, Point3* corner1, Point3* corner2, Point3* corner3,
                      PlaneFrame* frame) {
    // Faces across the length are small beside the long sides.
    if (doc_part_max_face_area_ratio(doc, part, *first_face, *second_face) < 0.25) return 0;

    // The longest edge spans the part's box.
    int longest = 0;
    // A part with no edges gives a length of 0. The division below then yields infinity or NaN,
    // and the span test rejects both.
    const double length_edge = doc_part_longest_edge(*doc, part, &longest);
    double box[6];
    doc_part_world_box(doc, part, box);
    const double extent = std::max({box[1] - box[0], box[3] - box[2], box[5] - box[4]});
    // Example: a bar 1000 long lying along x gives a span of 1000 / 1000 = 1. Lying at 45 degrees
    // in xy, it gives about 0.71 and is rejected.
    const double span = extent / length_edge;
    if (!(span >= 0.9 && span <= 1.1)) return 0;

    // The longest edge runs along the long sides, between neither found face.
    int fa = 0, fb = 0;
    // These are the two faces that meet at the longest edge.
    doc_edge_faces(*doc, 0, longest, &fa, &fb);
    if (fa == *first_face || fa == *second_face || fb == *first_face || fb == *second_face)
        return 0;

    // End faces: the faces across the direction of the longest edge.
    const Point3 d = edge_direction(*doc, longest);
    int ends[2] = {0, 0};
    int qualified = 0;
    Point3 end_normal{0.0, 0.0, 0.0};
    const int ff = doc_part_first_face(*doc, part), lf = doc_part_last_face(*doc, part);
    for (int f = ff; f <= lf; ++f) {
        Point3 n{0.0, 0.0, 1.0};
        doc_face_normal_of_part(doc, part, f, &n);
        // The clamp keeps rounding from pushing the dot product outside acos's domain.
        const double angle = math_acos_deg(std::clamp(dot(n, d), -1.0, 1.0));
        // Only faces whose normals lie within 45 degrees of the edge direction, or of its reverse,
        // qualify as end faces.
        if (angle > 45.0 && angle < 135.0) continue;
        if (qualified == 0) {
            ends[0] = f;
            end_normal = n;
            ++qualified;
        } else if (qualified == 1) {
            // A second face pointing the same way as the first is skipped without being counted.
            if (dot(n, end_normal) > 0.0) continue;  // pointing the same way
            ends[1] = f;
            ++qualified;
        } else {
            ++qualified;
        }
    }
    // Exactly one opposite pair is needed. A third qualifying face leaves the found faces as they
    // were.
    if (qualified == 2) {
        *first_face = ends[0];
        *second_face = ends[1];
    }

    // Length: the part's points projected on the line from its first to its
    // last point.
    const int fp = doc_part_first_point(*doc, part), lp = doc_part_last_point(*doc, part);
    const Point3 pf = world_point(*doc, fp), pg = world_point(*doc, lp);
    // Starting at 0 and 1 keeps the first and last points, which sit at t = 0 and t = 1, inside
    // the range.
    double tmin = 0.0, tmax = 1.0;
    for (int p = fp + 1; p < lp; ++p) {
        const Point3 q = world_point(*doc, p);
        double x, y, z, t = 0.0;
        geom_project_point_on_line_3d(&x, &y, &z, &t, &q, &pf, &pg);
        tmin = std::min(tmin, t);
        tmax = std::max(tmax, t);
    }
    // Example: with the first and last points 100 apart and other points reaching t = -0.5 and t =
    // 1.2, the length is 170.
    const double length = norm(sub(pg, pf)) * (tmax - tmin);

    // Cross-section: the first face's points moved onto the plane through
    // the first point across the length, and the smallest box about them.
    // Worked on copies of the points: the model stays as it is.
    const std::vector<int> list = face_list(*doc, *first_face);
    const int n = static_cast<int>(list.size()) - 1;
    const int m = outer_count(list.data(), n);
    std::vector<Point3> outline, cloud;
    for (int k = 1; k <= n; ++k) {
        // Entries that are not positive are left out, including the entries that open holes. Other
        // hole points still go into the cloud.
        if (list[static_cast<size_t>(k)] <= 0) continue;
        const Point3 p = world_point(*doc, list[static_cast<size_t>(k)]);
        Point3 q = p;
        geom_project_point_on_plane(&q.x, &q.y, &q.z, &p, &pf, &d);
        cloud.push_back(q);
        // Only outer-loop points form the outline that sets the frame. The cloud holds every kept
        // point.
        if (k <= m) outline.push_back(q);
    }
    const Extents e = box_in_outline_plane(outline, cloud, 1, frame);
    // A bar must be longer than both sides of its cross-section, so a cube-like part fails here.
    if (!(length > e.size1 && length > e.size2)) return 0;

    *origin = plane_point(e.min_corner[0], e.min_corner[1], frame);
    *corner1 = add_scaled(*origin, length, d);
    *corner2 = plane_point(e.corner1[0], e.corner1[1], frame);
    *corner3 = plane_point(e.corner2[0], e.corner2[1], frame);
    // The sizes are ordered length, larger cross side, smaller cross side.
    sizes[0] = length;
    sizes[1] = e.size1;
    sizes[2] = e.size2;
    return 1;
}

void doc_part_local_axes(Document* doc, int part, int use_reference_edge, int strict, double* sizes,
                         Point3* origin, Point3* corner1, Point3* corner2, Point3* corner3,
                         int* first_face, int* second_face, PlaneFrame* frame) {
    *origin = {0.0, 0.0, 0.0};
    *corner1 = {1.0, 0.0, 0.0};
    *corner2 = {0.0, 1.0, 0.0};
    *corner3 = {0.0, 0.0, 1.0};
    *first_face = 0;
    *second_face = 0;
    // A negative part number is read as its absolute value.
    part = std::abs(part);

    // The face-based searches run only for parts with faces and at most 500 points. Other parts go
    // straight to the world box.
    if (!doc_part_has_no_faces(*doc, part) && doc_part_point_count(*doc, part) <= 500) {
        doc_part_largest_opposite_faces(doc, part, first_face, second_face, 1);
        int reference_edge = 0;
        int reference_found = 0;
        if (use_reference_edge) {
            double reference_length = 0.0;
            reference_found =
                doc_part_reference_edge(*doc, part, &reference_edge, &reference_length);
        }
        // The bar test is tried only when a second face was left set and no type 20 reference edge
        // was found.
        if (*second_face != 0 && !reference_found &&
            doc_part_axes_bar(doc, part, first_face, second_face, sizes, origin, corner1, corner2,
                              corner3, frame))
            return;
        // The search starts from the largest face, or from the end face the bar test put in
        // first_face.
        if (doc_part_axes_from_face(doc, part, *first_face, sizes, origin, corner1, corner2,
                                    corner3, strict, reference_found, reference_edge, frame))
            return;
    }

    // The box: world extents sorted descending with their axes.
    double box[6];
    doc_part_world_box(doc, part, box);
    struct Axis {
        double extent;
        int axis;
    };
    // Example: a box spanning 0..10 in x, 0..50 in y and 0..2 in z sorts to sizes 50, 10, 2.
    // corner1 is the origin moved 50 along y, corner2 moved 10 along x, and corner3 moved 2 along
    // z.
    Axis axes[3] = {{box[1] - box[0], 0}, {box[3] - box[2], 1}, {box[5] - box[4], 2}};
    std::sort(axes, axes + 3, [](const Axis& a, const Axis& b) { return a.extent > b.extent; });
    *origin = {box[0], box[2], box[4]};
    Point3* corners[3] = {corner1, corner2, corner3};
    for (int k = 0; k < 3; ++k) {
        sizes[k] = axes[k].extent;
        double c[3] = {origin->x, origin->y, origin->z};
        c[axes[k].axis] += axes[k].extent;
        *corners[k] = {c[0], c[1], c[2]};
    }
}

// Uses the local-axes search without a reference edge and in non-strict mode, keeping only the
// three sizes. The origin, corners, faces and frame are discarded.
void doc_part_local_box(Document* doc, int part, double* sizes) {
    Point3 origin, c1, c2, c3;
    int f1 = 0, f2 = 0;
    PlaneFrame frame{};
    doc_part_local_axes(doc, part, 0, 0, sizes, &origin, &c1, &c2, &c3, &f1, &f2, &frame);
}
