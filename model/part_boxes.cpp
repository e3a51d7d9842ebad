// Part boxes and model extents. See part_boxes.h.
#include "model/part_boxes.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "foundation/degree_math.h"
#include "model/drawing_units.h"
#include "foundation/geometry.h"
#include "foundation/grow_array.h"
#include "model/geometry_tables.h"
#include "model/part_table.h"
#include "model/ref_points.h"
#include "model/services_used.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// The Document keeps the reference box in box_cache and the points box in
// box_cache_2.
BoxCacheEntry* refs_entry(Document* doc, int part) {
    // Answers null when the Document has no reference-box array or the part number lies outside
    // 1..parts.capacity. Every caller then gives the empty result instead of indexing out of
    // range. Entries are indexed by part number, so index 0 is never used.
    if (doc->box_cache == nullptr || part < 1 || part > doc->parts.capacity) return nullptr;
    return &doc->box_cache[part];
}
// Same range rule as refs_entry, applied to the points-box array.
BoxCacheEntry* points_entry(Document* doc, int part) {
    if (doc->box_cache_2 == nullptr || part < 1 || part > doc->parts.capacity) return nullptr;
    return &doc->box_cache_2[part];
}

// A running axis-aligned box. Until the first point is taken, lo is above hi on every axis, which
// is what empty() tests.
struct Box {
    double lo[3] = {kInf, kInf, kInf};
    double hi[3] = {-kInf, -kInf, -kInf};

    void take(double x, double y, double z) {
        const double v[3] = {x, y, z};
        for (int a = 0; a < 3; ++a) {
            if (v[a] < lo[a]) lo[a] = v[a];
            if (v[a] > hi[a]) hi[a] = v[a];
        }
    }
    // A point with any NaN or infinite coordinate is dropped whole, so no axis is widened by a
    // point whose other coordinates are unusable.
    void take_finite(double x, double y, double z) {
        if (std::isfinite(x) && std::isfinite(y) && std::isfinite(z)) take(x, y, z);
    }
    // True only before any point was taken. One point makes lo equal hi on each axis, which gives
    // a non-empty box of zero size.
    bool empty() const { return lo[0] > hi[0] || lo[1] > hi[1] || lo[2] > hi[2]; }
    void out(double* min_x, double* max_x, double* min_y, double* max_y, double* min_z,
             double* max_z) const {
        *min_x = lo[0];
        *max_x = hi[0];
        *min_y = lo[1];
        *max_y = hi[1];
        *min_z = lo[2];
        *max_z = hi[2];
    }
};

// Walks the part's point numbers from first to last, in world or user coordinates. A part whose
// first point is below 1 has no points and gives the empty box. Nothing is cached here.
Box points_box(const Document& doc, int part, bool ucs) {
    Box box;
    const int first = doc_part_first_point(doc, part);
    const int last = doc_part_last_point(doc, part);
    if (first < 1) return box;
    for (int n = first; n <= last; ++n) {
        double x = 0, y = 0, z = 0;
        if (ucs) {
            doc_point_ucs(doc, 0, n, &x, &y, &z);
        } else {
            doc_point(doc, 0, n, &x, &y, &z);
        }
        box.take_finite(x, y, z);
    }
    return box;
}

// Marks the entry computed and adds kBoxEmpty when no usable point was taken. A later read can
// then answer -2 without scanning again.
void store(BoxCacheEntry* e, const Box& box) {
    e->min_x = box.lo[0];
    e->min_y = box.lo[1];
    e->min_z = box.lo[2];
    e->max_x = box.hi[0];
    e->max_y = box.hi[1];
    e->max_z = box.hi[2];
    e->flags = kBoxComputed | (box.empty() ? kBoxEmpty : 0);
}

// Copies the entry out in the six-value order, infinities included for an empty box. Answers -2
// when kBoxEmpty is set, else 0.
int read_entry(const BoxCacheEntry* e, double* min_x, double* max_x, double* min_y, double* max_y,
               double* min_z, double* max_z) {
    *min_x = e->min_x;
    *max_x = e->max_x;
    *min_y = e->min_y;
    *max_y = e->max_y;
    *min_z = e->min_z;
    *max_z = e->max_z;
    return (e->flags & kBoxEmpty) ? -2 : 0;
}

// Used when no cache entry exists: writes a default Box (+infinity minima, -infinity maxima) and
// answers -2, the same as a cached empty box.
int empty_result(double* min_x, double* max_x, double* min_y, double* max_y, double* min_z,
                 double* max_z) {
    Box().out(min_x, max_x, min_y, max_y, min_z, max_z);
    return -2;
}

// Takes a box into running list bounds (reset by geom_bbox_reset).
void take_into(double* lo, double* hi, const double* b_lo, const double* b_hi) {
    for (int a = 0; a < 3; ++a) {
        if (b_lo[a] < lo[a]) lo[a] = b_lo[a];
        if (b_hi[a] > hi[a]) hi[a] = b_hi[a];
    }
}

// With no listed parts the centre is set to (0, 0, 0) rather than the midpoint of the reset
// bounds. With one or more entries the midpoint of the running bounds is used.
void list_centre(BoxCentreRecord* centre, const double* lo, const double* hi, bool any) {
    if (centre == nullptr) return;
    centre->x = any ? (lo[0] + hi[0]) / 2 : 0.0;
    centre->y = any ? (lo[1] + hi[1]) / 2 : 0.0;
    centre->z = any ? (lo[2] + hi[2]) / 2 : 0.0;
}

}  // namespace

void doc_part_points_box(const Document& doc, int part, double* min_x, double* max_x, double* min_y,
                         double* max_y, double* min_z, double* max_z) {
    points_box(doc, part, false).out(min_x, max_x, min_y, max_y, min_z, max_z);
}

void doc_part_points_box_ucs(const Document& doc, int part, double* min_x, double* max_x,
                             double* min_y, double* max_y, double* min_z, double* max_z) {
    points_box(doc, part, true).out(min_x, max_x, min_y, max_y, min_z, max_z);
}

// Scans only while the entry's flags are 0. Once computed, a stale box is served until
// doc_part_boxes_invalidate or doc_part_boxes_translate clears the flags.
int doc_part_bounding_box(Document* doc, int part, double* min_x, double* max_x, double* min_y,
                          double* max_y, double* min_z, double* max_z) {
    BoxCacheEntry* e = points_entry(doc, part);
    if (e == nullptr) return empty_result(min_x, max_x, min_y, max_y, min_z, max_z);
    // A computed empty entry still has kBoxComputed set, so a part without usable points is not
    // rescanned on each call.
    if (e->flags == 0) store(e, points_box(*doc, part, false));
    return read_entry(e, min_x, max_x, min_y, max_y, min_z, max_z);
}

int doc_part_bounding_box_with_refs(Document* doc, int part, double* min_x, double* max_x,
                                    double* min_y, double* max_y, double* min_z, double* max_z) {
    BoxCacheEntry* r = refs_entry(doc, part);
    BoxCacheEntry* p = points_entry(doc, part);
    if (r == nullptr || p == nullptr) return empty_result(min_x, max_x, min_y, max_y, min_z, max_z);
    // The reference entry decides. When it is not computed, both entries are rebuilt from one
    // scan: the points box is stored before the reference points are added to the same Box.
    // Example: points spanning x 0..10 with a reference point at x 15 store 0..10 in the points
    // entry and 0..15 in the reference entry.
    if (r->flags == 0) {
        Box box = points_box(*doc, part, false);
        store(p, box);
        const int n = doc_part_ref_point_count(*doc, part);
        for (int k = 1; k <= n; ++k) {
            double x = 0, y = 0, z = 0;
            doc_part_ref_point(*doc, part, k, &x, &y, &z);
            box.take_finite(x, y, z);
        }
        store(r, box);
    }
    return read_entry(r, min_x, max_x, min_y, max_y, min_z, max_z);
}

// Parts are read from items[1..count]; a null list or null items counts as an empty list. The
// answer of doc_part_bounding_box is ignored: an empty part yields +infinity minima and -infinity
// maxima, which take_into never lets widen the bounds.
void doc_parts_bounding_box(Document* doc, const IntList* parts, BoxCentreRecord* centre,
                            double* min_x, double* max_x, double* min_y, double* max_y,
                            double* min_z, double* max_z) {
    double lo[3], hi[3];
    geom_bbox_reset(&lo[0], &lo[1], &lo[2], &hi[0], &hi[1], &hi[2]);
    const int count = parts != nullptr && parts->items != nullptr ? parts->count : 0;
    for (int i = 1; i <= count; ++i) {
        double b_lo[3], b_hi[3];
        doc_part_bounding_box(doc, parts->items[i], &b_lo[0], &b_hi[0], &b_lo[1], &b_hi[1],
                              &b_lo[2], &b_hi[2]);
        take_into(lo, hi, b_lo, b_hi);
    }
    list_centre(centre, lo, hi, count > 0);
    *min_x = lo[0];
    *max_x = hi[0];
    *min_y = lo[1];
    *max_y = hi[1];
    *min_z = lo[2];
    *max_z = hi[2];
}

void doc_parts_bounding_box_ucs(const Document& doc, const IntList* parts, BoxCentreRecord* centre,
                                double* min_x, double* max_x, double* min_y, double* max_y,
                                double* min_z, double* max_z) {
    double lo[3], hi[3];
    geom_bbox_reset(&lo[0], &lo[1], &lo[2], &hi[0], &hi[1], &hi[2]);
    const int count = parts != nullptr && parts->items != nullptr ? parts->count : 0;
    for (int i = 1; i <= count; ++i) {
        // Computed afresh in user coordinates for each part; neither cache array is read or
        // written.
        const Box b = points_box(doc, parts->items[i], true);
        // One coordinate at a time: an infinity never widens the list box.
        for (int a = 0; a < 3; ++a) {
            if (std::isfinite(b.lo[a]) && b.lo[a] < lo[a]) lo[a] = b.lo[a];
            if (std::isfinite(b.hi[a]) && b.hi[a] > hi[a]) hi[a] = b.hi[a];
        }
    }
    list_centre(centre, lo, hi, count > 0);
    *min_x = lo[0];
    *max_x = hi[0];
    *min_y = lo[1];
    *max_y = hi[1];
    *min_z = lo[2];
    *max_z = hi[2];
}

// Reads the face's index list until count entries or the first negative index. Its points are
// taken without the finiteness test that part boxes apply. A face without a list leaves the
// outputs at the reset bounds.
void doc_face_bounding_box(const Document& doc, int face, double* min_x, double* max_x,
                           double* min_y, double* max_y, double* min_z, double* max_z) {
    geom_bbox_reset(min_x, min_y, min_z, max_x, max_y, max_z);
    int count = 0;
    const int* list = doc_face_index_list_and_count(doc, 0, face, &count);
    if (list == nullptr) return;
    for (int i = 0; i < count && list[i] >= 0; ++i) {
        double x = 0, y = 0, z = 0;
        doc_point(doc, 0, list[i], &x, &y, &z);
        if (x < *min_x) *min_x = x;
        if (x > *max_x) *max_x = x;
        if (y < *min_y) *min_y = y;
        if (y > *max_y) *max_y = y;
        if (z < *min_z) *min_z = z;
        if (z > *max_z) *max_z = z;
    }
}

// The midpoint of doc_face_bounding_box on each axis.
void doc_face_box_centre(const Document& doc, int face, double* x, double* y, double* z) {
    double lo[3], hi[3];
    doc_face_bounding_box(doc, face, &lo[0], &hi[0], &lo[1], &hi[1], &lo[2], &hi[2]);
    *x = (lo[0] + hi[0]) / 2;
    *y = (lo[1] + hi[1]) / 2;
    *z = (lo[2] + hi[2]) / 2;
}

int doc_model_extents(Document* doc, Point3* min, Point3* max) {
    // The six cached values are read only while model_extents_valid is set;
    // doc_model_extents_invalidate clears just the flag.
    double* ext = doc->model_extents;  // min x, y, z, max x, y, z
    if (doc->model_extents_valid) {
        *min = Point3{ext[0], ext[1], ext[2]};
        *max = Point3{ext[3], ext[4], ext[5]};
        return 1;
    }
    bool any = false;
    double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    // Walks part numbers 1..parts.count, using each part's box with its reference points. Parts
    // answering -2 (empty) are skipped.
    for (int p = 1; p <= doc->parts.count; ++p) {
        double b_lo[3], b_hi[3];
        if (doc_part_bounding_box_with_refs(doc, p, &b_lo[0], &b_hi[0], &b_lo[1], &b_hi[1],
                                            &b_lo[2], &b_hi[2]) != 0) {
            continue;
        }
        // The first non-empty box seeds lo and hi instead of infinities. When no part contributes,
        // lo and hi are never used and (0, 0, 0) is answered.
        if (!any) {
            for (int a = 0; a < 3; ++a) {
                lo[a] = b_lo[a];
                hi[a] = b_hi[a];
            }
            any = true;
        } else {
            take_into(lo, hi, b_lo, b_hi);
        }
    }
    if (!any) {
        *min = Point3{0, 0, 0};
        *max = Point3{0, 0, 0};
        return -1;
    }
    // Only an axis thinner than geom_tolerance is widened, by half a millimetre on each side.
    // Example: a model lying in the plane z = 0 gets z from -pad to +pad. The padded values are
    // the ones cached.
    const double pad = unit_from_mm(*doc, 0.5);
    for (int a = 0; a < 3; ++a) {
        if (std::fabs(hi[a] - lo[a]) < geom_tolerance) {
            lo[a] -= pad;
            hi[a] += pad;
        }
        ext[a] = lo[a];
        ext[3 + a] = hi[a];
    }
    // Set only after all six values are written, so a cached read never sees a partial box.
    doc->model_extents_valid = 1;
    *min = Point3{lo[0], lo[1], lo[2]};
    *max = Point3{hi[0], hi[1], hi[2]};
    return 0;
}

void doc_part_boxes_invalidate(Document* doc, int part) {
    // Written only when set: the entries of a loaded project are untouched
    // zero pages until first used.
    if (BoxCacheEntry* r = refs_entry(doc, part); r && r->flags != 0) r->flags = 0;
    if (BoxCacheEntry* p = points_entry(doc, part); p && p->flags != 0) p->flags = 0;
    doc_model_extents_invalidate(doc);
}

void doc_model_extents_invalidate(Document* doc) {
    doc->model_extents_valid = 0;
}

// Copying a part onto itself does nothing. A pair with an out-of-range side is skipped entry by
// entry.
void doc_part_boxes_copy(Document* doc, int target, int source) {
    if (target == source) return;
    BoxCacheEntry* rt = refs_entry(doc, target);
    BoxCacheEntry* rs = refs_entry(doc, source);
    // Written only when different: the entries of parts whose boxes were
    // never asked for are untouched zero pages on both sides.
    auto copy = [](BoxCacheEntry* t, const BoxCacheEntry* s) {
        if (t != nullptr && s != nullptr && std::memcmp(t, s, sizeof *t) != 0) *t = *s;
    };
    copy(rt, rs);
    copy(points_entry(doc, target), points_entry(doc, source));
}

// With a computed reference box, both entries are shifted instead of rescanned. Model extents are
// only invalidated, since they also hold padding and other parts.
int doc_part_boxes_translate(Document* doc, int part, double dx, double dy, double dz) {
    BoxCacheEntry* r = refs_entry(doc, part);
    BoxCacheEntry* p = points_entry(doc, part);
    if (r == nullptr || r->flags == 0) {
        // A points box computed on its own would stay at the old place:
        // drop it so that the next reader computes it where the part is now.
        if (p != nullptr) p->flags = 0;
        return 1;
    }
    const Point3 in{dx, dy, dz};
    Point3 d{dx, dy, dz};
    // The vector passes through input_ucs_to_world before it is added; an empty box's infinities
    // stay infinite when shifted.
    input_ucs_to_world(*doc, &d, &in, 0);
    for (BoxCacheEntry* e : {r, p}) {
        if (e == nullptr) continue;
        e->min_x += d.x;
        e->max_x += d.x;
        e->min_y += d.y;
        e->max_y += d.y;
        e->min_z += d.z;
        e->max_z += d.z;
    }
    doc_model_extents_invalidate(doc);
    return 0;
}

// Highlight segments are numbered 1..n. The box starts at the largest finite double instead of
// infinity. std::fmin and std::fmax return the other operand when one is NaN, so a NaN coordinate
// never replaces the running value.
int ogl2_highlights_bounding_box(Point3* min, Point3* max) {
    const int n = ogl2_highlight_count();
    if (n <= 0) return 0;
    constexpr double big = std::numeric_limits<double>::max();
    Point3 lo{big, big, big};
    Point3 hi{-big, -big, -big};
    for (int i = 1; i <= n; ++i) {
        HighlightSegment s{};
        ogl2_highlight_get(&s, i);
        for (const double* q : {s.start, s.end}) {
            lo.x = std::fmin(lo.x, q[0]);
            lo.y = std::fmin(lo.y, q[1]);
            lo.z = std::fmin(lo.z, q[2]);
            hi.x = std::fmax(hi.x, q[0]);
            hi.y = std::fmax(hi.y, q[1]);
            hi.z = std::fmax(hi.z, q[2]);
        }
    }
    *min = lo;
    *max = hi;
    return 1;
}
