// Per-part face centres. See face_centres.h.
#include "model/face_centres.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "foundation/degree_math.h"
#include "foundation/view_clip.h"
#include "model/geometry_tables.h"
#include "model/normals.h"
#include "model/part_boxes.h"
#include "model/part_table.h"

namespace {

double dot(const Point3& a, const Point3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Point3 cross(const Point3& a, const Point3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The caliper directions for u: u, n x u, -u, -(n x u).
void directions(Point3* dirs, const Point3& u, const Point3& n) {
    dirs[0] = u;
    dirs[1] = cross(n, u);
    // With u a unit vector in the plane of the unit normal n, n x (n x u) equals -u, so dirs[2]
    // and dirs[3] are the reverse of dirs[0] and dirs[1].
    dirs[2] = cross(n, dirs[1]);
    dirs[3] = cross(n, dirs[2]);
}

double projection(const Point3* points, const int* list, int position, const Point3& dir) {
    return dot(points[list[position]], dir);
}

// Cyclic successor on 1-based positions: for m = 4 it maps 1 to 2, 2 to 3, 3 to 4 and 4 back to 1.
int next_position(int p, int m) {
    return (p % m) + 1;
}

// Walks one caliper forward while the next projection is not smaller,
// stopping at the latest where it started.
void walk(CaliperState* s, int k, const Point3& dir, int m, const int* list, const Point3* points) {
    const int start = s->position[k];
    s->projection[k] = projection(points, list, start, dir);
    int p = start;
    while (true) {
        const int q = next_position(p, m);
        // Stopping on a return to the start ends the walk after one full turn, even when every
        // projection is equal.
        if (q == start) break;
        const double next = projection(points, list, q, dir);
        // Equal projections keep the walk going, so on a side parallel to the caliper the caliper
        // settles on that side's later vertex.
        if (next < s->projection[k]) break;
        p = q;
        s->projection[k] = next;
    }
    s->position[k] = p;
}

// Calipers 0 and 1 give the maxima along u and v = n x u; calipers 2 and 3 measure along -u and
// -v, so their values are negated to give the minima.
void rect_of(MinAreaRect* r, const CaliperState& s) {
    r->max_u = s.projection[0];
    r->max_v = s.projection[1];
    r->min_u = -s.projection[2];
    r->min_v = -s.projection[3];
}

double area_of(const MinAreaRect& r) {
    return (r.max_v - r.min_v) * (r.max_u - r.min_u);
}

// The side from position k to the next, projected into the plane; false
// when shorter than the tolerance.
bool side_direction(Point3* u, int k, int m, const int* list, const Point3& n,
                    const Point3* points) {
    const Point3& a = points[list[k]];
    const Point3& b = points[list[next_position(k, m)]];
    Point3 d{b.x - a.x, b.y - a.y, b.z - a.z};
    const double h = dot(n, d);
    d = Point3{d.x - h * n.x, d.y - h * n.y, d.z - h * n.z};
    const double l = std::sqrt(dot(d, d));
    // The negated comparison also rejects a NaN length.
    if (!(l >= geom_tolerance)) return false;
    *u = Point3{d.x / l, d.y / l, d.z / l};
    return true;
}

FaceCentreCache* entry_of(Document* doc, int part) {
    // Rows are indexed by part number from 1, bounded by the current part count.
    if (doc->face_centres == nullptr || part < 1 || part > doc->parts.count) return nullptr;
    return &doc->face_centres[part];
}

}  // namespace

void geom_calipers_init(CaliperState* state, const Point3* u, int count, const int* list,
                        const Point3* n, const Point3* points) {
    Point3 dirs[4];
    directions(dirs, *u, *n);
    // Caliper 0 from position 1: ties move forward; once it has moved, the
    // first smaller projection ends the search.
    int pos = 1;
    double best = projection(points, list, 1, dirs[0]);
    bool moved = false;
    for (int p = 2; p <= count; ++p) {
        const double v = projection(points, list, p, dirs[0]);
        if (v >= best) {
            best = v;
            pos = p;
            moved = true;
        } else if (moved) {
            break;
        }
    }
    state->position[0] = pos;
    state->projection[0] = best;
    // Each later caliper starts where the previous one stopped and walks forward from there, which
    // needs the points in order around a convex polygon, such as a hull.
    for (int k = 1; k < 4; ++k) {
        state->position[k] = state->position[k - 1];
        walk(state, k, dirs[k], count, list, points);
    }
}

void geom_calipers_advance(CaliperState* state, const Point3* u, int count, const int* list,
                           const Point3* n, const Point3* points) {
    Point3 dirs[4];
    directions(dirs, *u, *n);
    // The calipers keep their positions from the previous side and only move forward from them.
    for (int k = 0; k < 4; ++k) walk(state, k, dirs[k], count, list, points);
}

int geom_polygon_min_area_rect(Point3* u, MinAreaRect* rect, int count, const int* list,
                               const Point3* n, const Point3* points) {
    // -2 when there are no points or when every side is shorter than the tolerance once projected
    // into the plane.
    if (count <= 0) return -2;
    int first_side = 0;
    Point3 dir{};
    for (int k = 1; k <= count; ++k) {
        if (side_direction(&dir, k, count, list, *n, points)) {
            first_side = k;
            break;
        }
    }
    if (first_side == 0) return -2;
    CaliperState state{};
    geom_calipers_init(&state, &dir, count, list, n, points);
    MinAreaRect best{};
    rect_of(&best, state);
    double best_area = area_of(best);
    Point3 best_u = dir;
    // Visits every other side once around the cycle and skips degenerate ones. The strict
    // comparison keeps the earliest side on ties: for a 2 by 2 square every side gives area 4, so
    // the first side's direction is kept.
    for (int k = next_position(first_side, count); k != first_side; k = next_position(k, count)) {
        if (!side_direction(&dir, k, count, list, *n, points)) continue;
        geom_calipers_advance(&state, &dir, count, list, n, points);
        MinAreaRect r{};
        rect_of(&r, state);
        const double a = area_of(r);
        if (a < best_area) {
            best_area = a;
            best = r;
            best_u = dir;
        }
    }
    *u = best_u;
    *rect = best;
    return 0;
}

int doc_part_face_centres_build(Document* doc, int part) {
    FaceCentreCache* e = entry_of(doc, part);
    if (e == nullptr) return -1;
    const int faces = std::max(doc_part_face_count(*doc, part), 0);
    // A matching count is taken as current without rechecking the faces. A part with no faces on
    // an empty entry returns 1 and builds nothing.
    if (e->count == faces) return 1;
    doc_part_face_centres_free_entry(e);
    // The face normals have to exist before any face normal is read below.
    if (doc_part_face_normals_build(doc, part) < 0) return -1;

    const int first = doc_part_first_face(*doc, part);
    int longest = 0;
    for (int k = 1; k <= faces; ++k) {
        // The longest index list sizes both scratch buffers. The extra slot lets them be used from
        // index 1.
        longest = std::max(longest, doc_face_index_count(*doc, 0, first + k - 1));
    }
    auto* loop = static_cast<int*>(std::malloc(sizeof(int) * (longest + 1)));
    auto* hull = static_cast<int*>(std::malloc(sizeof(int) * (longest + 1)));
    // Row k (1..faces) holds the centre of face first + k - 1 at offsets 3k..3k+2. Row 0 stays
    // zero.
    auto* centres =
        static_cast<double*>(std::calloc(3 * (static_cast<size_t>(faces) + 1), sizeof(double)));
    if (loop == nullptr || hull == nullptr || centres == nullptr) {
        std::free(loop);
        std::free(hull);
        std::free(centres);
        return -1;
    }
    // Point n of the table as a Point3 at index n.
    const Point3* points = reinterpret_cast<const Point3*>(doc_point_coordinates(*doc) + 1);
    bool last_failed = false;
    for (int k = 1; k <= faces; ++k) {
        const int face = first + k - 1;
        int count = 0;
        const int* list = doc_face_index_list_and_count(*doc, 0, face, &count);
        Point3 n{0, 0, 1};
        doc_part_face_normal(doc, part, face, &n.x, &n.y, &n.z);
        int m = 0;
        if (list != nullptr && count > 0) {
            std::copy(list, list + count, loop + 1);
            // Only the outer loop is read; a number beyond the point table
            // (a damaged file) makes the face fail instead of reading past it.
            int outer = 0;
            bool valid = true;
            // Counts entries up to the first negative one, which ends the outer loop. A zero entry
            // passes this test but fails the range check.
            while (outer < count && loop[outer + 1] >= 0) {
                valid = valid && loop[outer + 1] >= 1 && loop[outer + 1] <= doc->points.count;
                ++outer;
            }
            // When an entry is out of range, m stays 0 and the face falls back to its box centre.
            if (valid) geom_convex_hull(&m, hull, outer, loop, &n, points);
        }
        Point3 u{};
        MinAreaRect r{};
        double* c = &centres[3 * k];
        if (m > 0 && geom_polygon_min_area_rect(&u, &r, m, hull, &n, points) == 0) {
            const Point3 v = cross(n, u);
            // The rectangle's midpoint in plane coordinates. For hull (0,0), (2,0), (2,2), (0,2)
            // with u = x, a = b = 1, and the centre is (1, 1, h).
            const double a = (r.min_u + r.max_u) / 2;
            const double b = (r.min_v + r.max_v) / 2;
            // The plane's offset along n, taken from the first hull point. It lifts the in-plane
            // midpoint back onto the face.
            const double h = dot(n, points[hull[1]]);
            c[0] = u.x * a + v.x * b + n.x * h;
            c[1] = u.y * a + v.y * b + n.y * h;
            c[2] = u.z * a + v.z * b + n.z * h;
            // Reset on each success, so only the final face decides whether the table is kept.
            last_failed = false;
        } else {
            // Fallback for a face with no usable hull or rectangle: the centre of its bounding
            // box.
            doc_face_box_centre(*doc, face, &c[0], &c[1], &c[2]);
            last_failed = true;
        }
    }
    std::free(loop);
    std::free(hull);
    if (last_failed) {
        // The entry must not look current: the next reader builds again.
        std::free(centres);
        return -2;
    }
    // The count is written together with the table; the check at the top compares against it.
    e->count = faces;
    e->centres = centres;
    return 0;
}

int doc_part_face_centre(Document* doc, int part, int face, double* x, double* y, double* z) {
    FaceCentreCache* e = entry_of(doc, part);
    if (e == nullptr) return -1;
    const int r = doc_part_face_centres_build(doc, part);
    if (r < 0) return r;
    // The face's 1-based row within its part. Faces outside the part give -1.
    const int k = face - doc_part_first_face(*doc, part) + 1;
    if (e->centres == nullptr || k < 1 || k > e->count) return -1;
    *x = e->centres[3 * k];
    *y = e->centres[3 * k + 1];
    *z = e->centres[3 * k + 2];
    return 0;
}

void doc_part_face_centres_free(Document* doc, int part) {
    // Bounded by the parts capacity rather than the part count, so rows beyond the current count
    // can be released too.
    if (doc->face_centres == nullptr || part < 1 || part > doc->parts.capacity) return;
    doc_part_face_centres_free_entry(&doc->face_centres[part]);
}

void doc_part_face_centres_free_entry(FaceCentreCache* entry) {
    if (entry->centres == nullptr && entry->count == 0)
        return;  // nothing built: leave the page alone
    std::free(entry->centres);
    *entry = FaceCentreCache{};
}

// Clears the entry without freeing its array. The memory then has to be released through another
// holder of the pointer.
void doc_part_face_centres_forget(FaceCentreCache* entry) {
    *entry = FaceCentreCache{};
}

void doc_part_face_centres_move(FaceCentreCache* target, FaceCentreCache* source) {
    // Ownership of the array passes to target and source is emptied. Whatever target held is
    // overwritten, not freed.
    if (target == source) return;
    *target = *source;
    *source = FaceCentreCache{};
}

void doc_face_centre_caches_free_all(Document* doc) {
    if (doc->face_centres == nullptr) return;
    // Only rows 1..parts.count are released here; doc_part_face_centres_free reaches rows up to
    // the capacity.
    for (int p = 1; p <= doc->parts.count; ++p) {
        doc_part_face_centres_free_entry(&doc->face_centres[p]);
    }
}
