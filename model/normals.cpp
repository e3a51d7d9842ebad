// Per-part normals. See normals.h.
#include "model/normals.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "foundation/degree_math.h"
#include "foundation/vec_matrix.h"
#include "model/model_queries.h"
#include "model/geometry_tables.h"
#include "model/part_boxes.h"
#include "model/part_info_columns.h"
#include "model/part_table.h"
#include "model/services_used.h"

namespace {

// The part's cache record, or null when the record array is missing or the part lies outside
// 1..count. The array is indexed by part number, so slot 0 is never handed out.
PartNormalCache* entry_of(Document* doc, int part) {
    if (doc->normals == nullptr || part < 1 || part > doc->parts.count) return nullptr;
    return &doc->normals[part];
}

// Plain vector for the corner-normal arithmetic. A default V3 is the zero vector, which is what an
// unwritten triangle normal or an empty sum reads as.
struct V3 {
    double x = 0, y = 0, z = 0;
};
V3 sub(const V3& a, const V3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
double dot(const V3& a, const V3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
V3 cross(const V3& a, const V3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double length(const V3& a) {
    return std::sqrt(dot(a, a));
}
// Divided by its length; false (vector unchanged) when the length is 0.
bool unit(V3* a) {
    const double l = length(*a);
    // The negated test also returns false for a NaN length, so a vector holding NaN is left as it
    // was and the caller treats it like a zero one.
    if (!(l > 0.0)) return false;
    a->x /= l;
    a->y /= l;
    a->z /= l;
    return true;
}

// Work arrays of one corner-normal build: triangle normals, corner angles
// (three a triangle), the corners at each point and each point's (start,
// count) in them. reset() sizes them and zeroes what a build reads before
// writing.
constexpr size_t kKeptWorkSlots = 1 << 16;

struct NormalWork {
    std::vector<V3> tri_normals;
    std::vector<double> angles;
    std::vector<int> incidence;
    std::vector<int> buckets;
    // tri_normals and angles are zeroed because a degenerate triangle skips its write and is then
    // read with weight 0. buckets are zeroed because the first pass counts into them. incidence is
    // only grown, since every slot read is written by the fill pass first.
    void reset(size_t tri_slots, size_t point_slots) {
        tri_normals.assign(tri_slots, V3{});
        angles.assign(3 * tri_slots, 0.0);
        if (incidence.size() < 3 * tri_slots) incidence.resize(3 * tri_slots);
        buckets.assign(2 * point_slots, 0);
    }
};

}  // namespace

// ---- face normals ----------------------------------------------------------------------

int doc_part_face_normals_build(Document* doc, int part) {
    PartNormalCache* e = entry_of(doc, part);
    if (e == nullptr) return -1;
    // A valid block is kept as it is, and the corner normals with it. Only a rebuild goes on.
    if (e->flags & kFaceNormalsValid) return 1;
    // Frees both arrays and zeroes the record, flags included, so any corner normals are gone and
    // must be rebuilt after this.
    doc_part_normal_cache_free(e);
    // A negative face count is taken as 0, which still allocates the one unused entry 0.
    const int faces = std::max(doc_part_face_count(*doc, part), 0);
    // Entries 0..faces and nothing more: a large project keeps one block
    // for every part, and no reader goes past its faces.
    auto* normals =
        static_cast<double*>(std::malloc(sizeof(double) * 3 * (static_cast<size_t>(faces) + 1)));
    if (normals == nullptr) return -1;
    const int first = doc_part_first_face(*doc, part);
    // Entry 0 is unused and zeroed so that face k sits at 3k. With 2 faces the block holds 9
    // doubles: face 1 at 3..5 and face 2 at 6..8.
    normals[0] = normals[1] = normals[2] = 0.0;
    for (int k = 1; k <= faces; ++k) {
        // Face k of the part is the absolute face first + k − 1.
        doc_face_normal(doc, first + k - 1, &normals[3 * k], &normals[3 * k + 1],
                        &normals[3 * k + 2], 0);
    }
    e->face_count = faces;
    e->face_normals = normals;
    e->flags |= kFaceNormalsValid;
    return 0;
}

int doc_part_face_normal(Document* doc, int part, int face, double* x, double* y, double* z) {
    *x = 0.0;
    *y = 0.0;
    *z = 1.0;
    // Face 0 is refused before any build, leaving the preset (0, 0, 1) in the outputs.
    if (face == 0) return -1;
    const int r = doc_part_face_normals_build(doc, part);
    // A result of 1 (already valid) goes on to the lookup just like 0.
    if (r < 0) return r;
    const PartNormalCache* e = entry_of(doc, part);
    // Absolute face to its 1-based index in the part. With first face 40, face 42 gives k = 3.
    const int k = face - doc_part_first_face(*doc, part) + 1;
    // A face of another part would read outside the array.
    if (k < 1 || k > e->face_count) return -1;
    *x = e->face_normals[3 * k];
    *y = e->face_normals[3 * k + 1];
    *z = e->face_normals[3 * k + 2];
    return 0;
}

int doc_part_face_normal_ucs(Document* doc, int part, int face, double* x, double* y, double* z) {
    // The lookup's result is passed on unchanged. On failure the conversion still runs, on the (0,
    // 0, 1) preset.
    const int r = doc_part_face_normal(doc, part, face, x, y, z);
    const Point3 in{*x, *y, *z};
    Point3 out = in;
    input_world_to_ucs(*doc, &out, &in, 0);
    *x = out.x;
    *y = out.y;
    *z = out.z;
    return r;
}

// ---- corner normals ----------------------------------------------------------------------

int doc_part_vertex_normals_compute(Document* doc, int part, PartNormalCache* entry,
                                    const TriangleCache* triangles) {
    const int count = triangles->count;
    const int n = doc_part_point_count(*doc, part);
    // cl is the cosine of the smoothing angle. A neighbouring triangle joins a corner's sum only
    // when the dot of the two unit normals exceeds it, that is, when the angle between them is
    // below the smoothing angle. 30 degrees gives cl ≈ 0.866.
    const double cl = math_cos_deg(doc_part_smoothing_angle(*doc, part));
    const int first_point = doc_part_first_point(*doc, part);

    // The entry's previous corner block is freed and the pointer cleared first, so an early return
    // leaves no stale block. This also lets one record, such as a reader's own, be reused part
    // after part.
    std::free(entry->corner_normals);
    entry->corner_normals = nullptr;
    // The block the part keeps holds triangles 0..count and nothing more
    // (every corner of 1..count is written below): a large project keeps
    // one for every part. The work arrays are the same few sizes part after
    // part, so one set serves every build.
    const size_t tri_slots = static_cast<size_t>(std::max(count, 0)) + 1;
    auto* corners = static_cast<double*>(std::malloc(9 * tri_slots * sizeof(double)));
    if (corners == nullptr) return -1;
    // Kept per thread between calls, so repeated builds reuse the same storage.
    static thread_local NormalWork work;
    // Sizing can throw bad_alloc. The fresh corner block is freed so that the failure returns -1
    // without a leak.
    try {
        work.reset(tri_slots, static_cast<size_t>(std::max(n, 0)) + 1);
    } catch (const std::bad_alloc&) {
        std::free(corners);
        return -1;
    }
    // Triangle 0's nine entries are unused and zeroed. Triangles 1..count are all written below.
    std::fill_n(corners, 9, 0.0);
    V3* tri_normals = work.tri_normals.data();
    double* angles = work.angles.data();
    int* incidence = work.incidence.data();
    int* buckets = work.buckets.data();
    const int* table = triangles->corners;
    // Corner c of triangle t as a part-relative point, or 0 for an entry outside 1..n. A negative
    // entry therefore counts as no point here, while the geometry loop below reads its absolute
    // value.
    auto point_of = [&](int t, int c) {
        const int p = table[3 * t + c];
        return (p >= 1 && p <= n) ? p : 0;  // 0: no point
    };

    // Buckets: the corners at each point, in triangle order.
    for (int t = 1; t <= count; ++t) {
        for (int c = 0; c < 3; ++c) {
            if (const int p = point_of(t, c)) ++buckets[2 * p + 1];
        }
    }
    // buckets[2p] becomes the start of point p's run in incidence, and buckets[2p+1] is reset to 0
    // so the fill pass can use it as a cursor. With point 1 in 2 corners and point 2 in 3, the
    // starts are 0 and 2, and the fill leaves the counts at 2 and 3 again.
    int start = 0;
    for (int p = 1; p <= n; ++p) {
        buckets[2 * p] = start;
        start += buckets[2 * p + 1];
        buckets[2 * p + 1] = 0;
    }
    for (int t = 1; t <= count; ++t) {
        for (int c = 0; c < 3; ++c) {
            if (const int p = point_of(t, c)) {
                // Each entry packs triangle and corner as 4t + c. Since c < 3, code / 4 and code %
                // 4 recover them: triangle 5, corner 2 gives 22.
                incidence[buckets[2 * p] + buckets[2 * p + 1]++] = 4 * t + c;
            }
        }
    }

    // Triangle normals and corner angles. A triangle with a side of zero
    // length has neither and adds nothing.
    auto world = [&](int p) {
        V3 v;
        // Part-relative point p is absolute point first_point + p − 1.
        doc_point(*doc, 0, first_point + p - 1, &v.x, &v.y, &v.z);
        return v;
    };
    for (int t = 1; t <= count; ++t) {
        const int p0 = std::abs(table[3 * t]), p1 = std::abs(table[3 * t + 1]),
                  p2 = std::abs(table[3 * t + 2]);
        const V3 a = world(p0), b = world(p1), c = world(p2);
        // The angle at corner 0 lies between e1 and e2. The angle at corner 1 lies between a − b
        // and c − b, whose dot equals dot(e3, e1). The third angle is what is left of 180 degrees.
        V3 e1 = sub(b, a), e2 = sub(c, a), e3 = sub(b, c);
        if (!unit(&e1) || !unit(&e2) || !unit(&e3)) continue;
        V3 normal = cross(e1, e2);
        // Edges that are all non-zero but parallel give a zero cross product. Such a triangle also
        // keeps a zero normal and zero angles.
        if (!unit(&normal)) continue;
        tri_normals[t] = normal;
        // For a = (0,0,0), b = (1,0,0), c = (0,1,0): e1 = (1,0,0) and e2 = (0,1,0), so a0 = 90, a1
        // = acos(1/√2) = 45, the third angle is 45 and the normal is (0,0,1). The clamp keeps
        // rounding just past ±1 inside acos's range.
        const double a0 = math_acos_deg(std::clamp(dot(e2, e1), -1.0, 1.0));
        const double a1 = math_acos_deg(std::clamp(dot(e3, e1), -1.0, 1.0));
        angles[3 * t] = a0;
        angles[3 * t + 1] = a1;
        angles[3 * t + 2] = 180.0 - a0 - a1;
    }

    // For each corner, sums the normals of all triangles meeting at its point, each weighted by
    // that triangle's corner angle at the point. Its own triangle always counts; another counts
    // only within the smoothing angle. A zero-normal triangle adds nothing. As the own triangle,
    // its dot with every neighbour is 0, so neighbours join only when cl is below 0.
    for (int t = 1; t <= count; ++t) {
        const V3& nt = tri_normals[t];
        for (int c = 0; c < 3; ++c) {
            const int p = point_of(t, c);
            double* out = &corners[9 * t + 3 * c];
            // A corner without a valid point gets a zero sum, which the normalising pass replaces
            // with the face normal.
            if (p == 0) {
                out[0] = out[1] = out[2] = 0.0;
                continue;
            }
            V3 sum;
            for (int i = 0; i < buckets[2 * p + 1]; ++i) {
                const int code = incidence[buckets[2 * p] + i];
                const int t2 = code / 4, c2 = code % 4;
                const V3& n2 = tri_normals[t2];
                if (t2 != t && !(cl < dot(nt, n2))) continue;
                const double w = angles[3 * t2 + c2];
                sum.x += w * n2.x;
                sum.y += w * n2.y;
                sum.z += w * n2.z;
            }
            out[0] = sum.x;
            out[1] = sum.y;
            out[2] = sum.z;
        }
    }

    // Normalise; a corner whose sum stayed zero takes its face's normal, so
    // that no reader meets a zero or NaN normal.
    const int faces = std::max(doc_part_face_count(*doc, part), 0);
    const int first_face = doc_part_first_face(*doc, part);
    int face_k = 1;
    for (int t = 1; t <= count; ++t) {
        // The walk only moves forward, matching triangles listed face by face. face_k advances
        // while t lies past the end (start + count) of face face_k's run: with face 1 at start 1,
        // count 2, triangle 3 moves to face 2. It stops at the last face. Without a face table,
        // every triangle stays on face 1.
        while (face_k < faces && triangles->face_triangles != nullptr &&
               t >= triangles->face_triangles[2 * face_k] +
                        triangles->face_triangles[2 * face_k + 1]) {
            ++face_k;
        }
        for (int c = 0; c < 3; ++c) {
            double* out = &corners[9 * t + 3 * c];
            V3 v{out[0], out[1], out[2]};
            if (!unit(&v)) {
                // Both callers in this file build the face normals before this computation. A
                // failed lookup leaves its preset (0, 0, 1).
                doc_part_face_normal(doc, part, first_face + face_k - 1, &v.x, &v.y, &v.z);
            }
            out[0] = v.x;
            out[1] = v.y;
            out[2] = v.z;
        }
    }
    // A build of a very large part does not keep its work arrays for the
    // rest of the run.
    if (tri_slots > kKeptWorkSlots || static_cast<size_t>(n) > kKeptWorkSlots) work = NormalWork{};
    // The counts and pointer are stored, but no flag is set. doc_part_vertex_normals_ensure sets
    // kCornerNormalsValid, while doc_part_corner_normals_once leaves the reader's own record
    // unflagged.
    entry->corner_normals = corners;
    entry->triangle_count = count;
    return 0;
}

int doc_part_vertex_normals_ensure(Document* doc, int part) {
    PartNormalCache* e = entry_of(doc, part);
    if (e == nullptr) return -1;
    if (e->flags & kCornerNormalsValid) return 1;
    // Makes the part's triangle cache first, because the corner computation reads
    // doc->triangles[part].
    if (ogl2_part_triangles_ensure(doc, part) < 0) return -1;
    // The face normals first: a corner left without neighbours reads its
    // face's normal, and a later face-normal build would drop the corners.
    if (doc_part_face_normals_build(doc, part) < 0) return -1;
    if (doc_part_vertex_normals_compute(doc, part, e, &doc->triangles[part]) != 0) return -1;
    e->flags |= kCornerNormalsValid;
    return 0;
}

int doc_part_triangle_vertex_normal(Document* doc, int part, int t, int corner, double* x,
                                    double* y, double* z) {
    // -2 marks a triangle list that is missing or not valid. It is checked before any build.
    if (doc->triangles == nullptr || part < 1 || part > doc->parts.count ||
        doc->triangles[part].valid != 1) {
        return -2;
    }
    const int r = doc_part_vertex_normals_ensure(doc, part);
    if (r < 0) return r;
    const PartNormalCache* e = entry_of(doc, part);
    // Range check against the triangle count the block was built for.
    if (t < 1 || t > e->triangle_count || corner < 0 || corner > 2) return -1;
    // Triangle t, corner c sits at 9t + 3c: triangle 2, corner 1 reads entries 21..23.
    const double* v = &e->corner_normals[9 * t + 3 * corner];
    *x = v[0];
    *y = v[1];
    *z = v[2];
    return 0;
}

const double* doc_part_corner_normals(Document* doc, int part, int* count) {
    *count = 0;
    if (doc->triangles == nullptr || part < 1 || part > doc->parts.count ||
        doc->triangles[part].valid != 1 || doc_part_vertex_normals_ensure(doc, part) < 0) {
        return nullptr;
    }
    const PartNormalCache* e = entry_of(doc, part);
    *count = e->triangle_count;
    // The block stays owned by the part's cache record and is freed with it.
    return e->corner_normals;
}

const double* doc_part_corner_normals_once(Document* doc, int part, PartNormalCache* own,
                                           int* count) {
    *count = 0;
    PartNormalCache* e = entry_of(doc, part);
    if (e == nullptr || doc->triangles == nullptr || doc->triangles[part].valid != 1)
        return nullptr;
    // A valid cached block is handed out as it is, and *own is left untouched.
    if (e->flags & kCornerNormalsValid) {
        *count = e->triangle_count;
        return e->corner_normals;
    }
    // The face normals go into the part's record, since a neighbourless corner's fallback reads
    // them there. The corners go into *own, whose earlier block the computation frees, and the
    // part's record keeps no corner block.
    if (doc_part_face_normals_build(doc, part) < 0 ||
        doc_part_vertex_normals_compute(doc, part, own, &doc->triangles[part]) != 0)
        return nullptr;
    *count = own->triangle_count;
    return own->corner_normals;
}

int doc_part_face_vertex_normal(Document* doc, int part, int face, int k, int corner, double* x,
                                double* y, double* z) {
    if (doc->triangles == nullptr || part < 1 || part > doc->parts.count ||
        doc->triangles[part].valid != 1) {
        return -2;
    }
    // Absolute face to its 1-based index in the part, checked against the face count.
    const int f = face - doc_part_first_face(*doc, part) + 1;
    if (f < 1 || f > doc_part_face_count(*doc, part)) return -1;
    // face_triangles[2f] is the face's first triangle, so k = 1 is that triangle; a face starting
    // at triangle 7 gives t = 8 for k = 2. t is then range-checked by
    // doc_part_triangle_vertex_normal.
    const int t = doc->triangles[part].face_triangles[2 * f] + k - 1;
    return doc_part_triangle_vertex_normal(doc, part, t, corner, x, y, z);
}

// ---- entries --------------------------------------------------------------------------

void doc_part_face_normals_invalidate(Document* doc, int part) {
    // Written only when set, like every cache drop: the entries of a loaded
    // project are untouched zero pages until first used.
    if (doc->normals != nullptr && part >= 1 && part <= doc->parts.capacity &&
        (doc->normals[part].flags & kFaceNormalsValid) != 0) {
        doc->normals[part].flags &= ~kFaceNormalsValid;
    }
}

void doc_part_vertex_normals_invalidate(Document* doc, int part) {
    // The range runs to capacity, not count, so slots past the current count can be cleared too.
    // As above, the flag is written only when set.
    if (doc->normals != nullptr && part >= 1 && part <= doc->parts.capacity &&
        (doc->normals[part].flags & kCornerNormalsValid) != 0) {
        doc->normals[part].flags &= ~kCornerNormalsValid;
    }
}

// The whole record is reset, extra included. std::free accepts null, so an empty record can be
// freed too.
void doc_part_normal_cache_free(PartNormalCache* entry) {
    std::free(entry->face_normals);
    std::free(entry->corner_normals);
    *entry = PartNormalCache{};
}

// The arrays stay allocated; whoever holds copies of the pointers now owns them.
void doc_part_normal_cache_forget(PartNormalCache* entry) {
    *entry = PartNormalCache{};
}

void doc_part_normal_cache_move(PartNormalCache* target, PartNormalCache* source) {
    // Without this check, the second assignment would clear the record that was just copied into
    // itself, losing the pointers.
    if (target == source) return;
    *target = *source;
    *source = PartNormalCache{};
}

void doc_normal_caches_free_all(Document* doc) {
    if (doc->normals == nullptr) return;
    // Only slots 1..count are freed; records past the count are left as they are.
    for (int p = 1; p <= doc->parts.count; ++p) doc_part_normal_cache_free(&doc->normals[p]);
}

// ---- single triangles and the arrow ----------------------------------------------------

void doc_points_triangle_normal(const Document& doc, const int* points, double* x, double* y,
                                double* z) {
    V3 p[3];
    // Point numbers are absolute here, with any sign dropped. Unlike the corner normals, the raw
    // edges are crossed without first making them unit.
    for (int i = 0; i < 3; ++i) doc_point(doc, 0, std::abs(points[i]), &p[i].x, &p[i].y, &p[i].z);
    V3 n = cross(sub(p[1], p[0]), sub(p[2], p[0]));
    const double l = length(n);
    // Below the tolerance, the short (possibly zero) vector is returned as it is.
    if (l >= geom_tolerance) {
        n.x /= l;
        n.y /= l;
        n.z /= l;
    }
    *x = n.x;
    *y = n.y;
    *z = n.z;
}

void view_face_normal_arrow(Document* doc, int part, int face, int colour) {
    // The arrow is 7% of the model size long and starts at the face's box centre.
    const double s = 0.07 * plot_model_size(doc);
    double cx = 0, cy = 0, cz = 0;
    doc_face_box_centre(*doc, face, &cx, &cy, &cz);
    double nx = 0, ny = 0, nz = 1;
    // The result is ignored; on failure the outputs hold doc_part_face_normal's (0, 0, 1) preset.
    doc_part_face_normal(doc, part, face, &nx, &ny, &nz);
    // Start and end are set only after the marker was added, and a failed add draws nothing.
    // Colour 0 is passed on as -1.
    if (view_markers_add(*doc, 1, colour != 0 ? colour : -1, 2, 1, 18.0) < 0) return;
    view_marker_set_start(cx, cy, cz);
    view_marker_set_end(cx + s * nx, cy + s * ny, cz + s * nz);
}
