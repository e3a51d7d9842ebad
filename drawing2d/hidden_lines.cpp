// Hidden-line and silhouette extraction (see hidden_lines.h).
//
// The method is exact geometry: candidate cut points on an edge are where it
// pierces a face and where, in the image, it crosses a silhouette in front
// of it; between two cuts the visibility cannot change, so one ray cast to
// the middle of each interval decides it. Silhouettes are indexed once per
// call in a 2D hierarchy; occluding triangles are found through the model's
// two-level hierarchy (parts, then the triangles of one part).
#include "drawing2d/hidden_lines.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "drawing2d/hatch_generation.h"
#include "foundation/degree_math.h"
#include "foundation/grow_array.h"
#include "foundation/renderer_records.h"
#include "foundation/view_clip.h"
#include "model/ray_triangle.h"
#include "input/services_used.h"
#include "input/ucs.h"
#include "model/edge_chains.h"
#include "model/geometry_tables.h"
#include "model/layers.h"
#include "model/normals.h"
#include "model/part_boxes.h"
#include "model/part_table.h"
#include "ogl2/face_tessellation.h"
#include "ogl2/services_used.h"
#include "ogl2/view_transform.h"
#include "projectfile/services_used.h"
#include "views/view_navigation.h"
#include "views/view_services.h"

namespace {

constexpr double tol = geom_tolerance;
constexpr double kLowest = std::numeric_limits<double>::lowest();
constexpr int kPlanesUsed = 5;  // left, right, bottom, top, near: never the far plane
constexpr int kNearPlane = 4;
constexpr int kFirstPartStack = 127;
constexpr int kFirstSegmentRoom = 256;

Point3 sub(const Point3& a, const Point3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Point3 add_scaled(const Point3& a, const Point3& d, double t) {
    return {a.x + t * d.x, a.y + t * d.y, a.z + t * d.z};
}
double dot(const Point3& a, const Point3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Point3 cross(const Point3& a, const Point3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double length(const Point3& a) {
    return std::sqrt(dot(a, a));
}

// The homogeneous eye E: a direction towards the viewer (w = 0) for an
// orthographic camera, the eye position (w = 1) otherwise.
struct Eye {
    Point3 e;
    double w;
    // w P - E: from the eye towards P (or the viewing direction).
    Point3 towards(const Point3& p) const { return {w * p.x - e.x, w * p.y - e.y, w * p.z - e.z}; }
};

Eye eye_of(const ViewTransform* camera) {
    double h[4];
    ogl2_camera_eye_homogeneous(camera, h);
    return {{h[0], h[1], h[2]}, h[3]};
}

Point3 point_of(const Document& doc, int number) {
    Point3 p{};
    doc_point(doc, 0, number, &p.x, &p.y, &p.z);
    return p;
}

// The point table as the triangle test reads it: numbers outside the
// table read as the origin.
struct PointTable {
    const double* coords;
    int count;
    explicit PointTable(const Document& doc)
        : coords(doc_point_coordinates(doc)), count(doc.points.count) {}
    // checked: the numbers are known to lie in the table.
    void read(const int* tri, double p[3][3], bool checked) const {
        for (int i = 0; i < 3; ++i) {
            const int n = tri[i];
            if (checked || (n >= 1 && n <= count && coords)) {
                const double* c = coords + 3 * n + 1;
                p[i][0] = c[0], p[i][1] = c[1], p[i][2] = c[2];
            } else {
                p[i][0] = p[i][1] = p[i][2] = 0.0;
            }
        }
    }
};

Point3 project(const ViewTransform* camera, const Point3& p) {
    Point3 v{};
    ogl2_camera_project_point(camera, &v, &p);
    return v;
}

// The part's points box in the box-test order (min x, y, z, max x, y, z);
// false for a part without points.
bool part_box(Document* doc, int part, double box[6]) {
    return doc_part_bounding_box(doc, part, &box[0], &box[3], &box[1], &box[4], &box[2], &box[5]) ==
           0;
}

bool part_outside(Document* doc, int part, const double* box_planes) {
    double box[6];
    if (!part_box(doc, part, box)) return true;
    return view_box_outside_planes(kPlanesUsed, box_planes, box) != 0;
}

// Unit face normal of an absolute face from the part's cache (built by the
// caller); (0, 0, 0) when there is none.
Point3 face_normal(const Document& doc, int part, int face) {
    if (doc.normals == nullptr) return {};
    const PartNormalCache& c = doc.normals[part];
    const int k = face - doc_part_first_face(doc, part) + 1;
    if (c.face_normals == nullptr || k < 1 || k > c.face_count) return {};
    const double* n = c.face_normals + 3 * k;
    return {n[0], n[1], n[2]};
}

int accept(HiddenPartFilter f, Document* doc, int part, void* data) {
    return f == nullptr || f(doc, part, data) != 0;
}
int accept(HiddenFaceFilter f, Document* doc, int part, int face, void* data) {
    return f == nullptr || f(doc, part, face, data) != 0;
}

// Grows a stack to hold at least `need` entries; false when out of memory.
bool stack_room(HiddenStackEntry** stack, int* capacity, int need) {
    if (*capacity >= need) return true;
    const int room = std::max(need, std::max(7, 2 * *capacity + 1));
    void* grown = std::realloc(*stack, sizeof(HiddenStackEntry) * static_cast<size_t>(room));
    if (grown == nullptr) return false;
    *stack = static_cast<HiddenStackEntry*>(grown);
    *capacity = room;
    return true;
}

// ---- traversal ----------------------------------------------------------------------------

// Walks a 3D hierarchy front to back along the ray up to ray->max_distance,
// which visit may shorten. Entries beyond the limit are dropped; the
// sentinel at the bottom ends the walk. visit(primitive) returns true to
// stop. The stack needs the hierarchy's node count + 1 entries.
template <typename Visit>
bool walk3(const BvhNode* nodes, const int* index, HiddenStackEntry* stack, BvhRay* ray,
           Visit&& visit) {
    return bvh_walk_front_to_back(nodes, index, stack, ray, visit);
}

// The triangles of part p that the ray's walk through its hierarchy meets:
// visit(part, triangle number, absolute corner points) returns true to stop.
// 1 when visit stopped the walk, -1 when the part's hierarchy or stack
// cannot be made, else 0.
template <typename Visit>
int walk_part(Document* doc, int p, TraversalStacks* stacks, BvhRay* ray, Visit& visit) {
    int counter = 0;
    BvhNode* pn = nullptr;
    int* pi = nullptr;
    const int built = doc_part_bvh(doc, p, &counter, &pn, &pi);
    if (built == -1) return -1;  // out of memory
    // A part without triangles (also when its tessellation failed) hides
    // nothing.
    if (built != 0 || pn == nullptr) return 0;
    if (!stack_room(&stacks->part, &stacks->part_capacity, doc_part_bvh_depth(doc, p) + 2))
        return -1;
    int count = 0;
    const int* corners = nullptr;
    if (ogl2_part_triangles_get(*doc, p, &count, &corners) != 0 || count < 1) return 0;
    const int offset = doc_part_first_point(*doc, p) - 1;
    const int points = doc_part_point_count(*doc, p);
    return walk3(pn, pi, stacks->part, ray,
                 [&](int k) {
                     const int* c = &corners[3 * k];
                     if (std::min({c[0], c[1], c[2]}) < 1 || std::max({c[0], c[1], c[2]}) > points)
                         return false;
                     const int tri[3] = {c[0] + offset, c[1] + offset, c[2] + offset};
                     return visit(p, k, tri, false);
                 })
               ? 1
               : 0;
}

// What walk_part looks up about a part, looked up once for many walks.
// state: 1 walkable, 0 nothing to walk (no triangles), -1 the hierarchy or
// the stack could not be made (a walk then fails as walk_part would).
struct PartWalk {
    int part;
    int state;
    const BvhNode* nodes;
    const int* index;
    const int* corners;
    int offset;    // the part's first point number - 1
    int points;    // the part's point count
    bool checked;  // every corner is a point of the part, and every such point in the table
};

PartWalk prepare_walk(Document* doc, int p, TraversalStacks* stacks) {
    PartWalk w{p, 0, nullptr, nullptr, nullptr, 0, 0, false};
    int counter = 0;
    BvhNode* pn = nullptr;
    int* pi = nullptr;
    const int built = doc_part_bvh(doc, p, &counter, &pn, &pi);
    if (built == -1) {
        w.state = -1;
        return w;
    }
    if (built != 0 || pn == nullptr) return w;
    if (!stack_room(&stacks->part, &stacks->part_capacity, doc_part_bvh_depth(doc, p) + 2)) {
        w.state = -1;
        return w;
    }
    int count = 0;
    const int* corners = nullptr;
    if (ogl2_part_triangles_get(*doc, p, &count, &corners) != 0 || count < 1) return w;
    w.state = 1;
    w.nodes = pn;
    w.index = pi;
    w.corners = corners;
    w.offset = doc_part_first_point(*doc, p) - 1;
    w.points = doc_part_point_count(*doc, p);
    // Checked once here, the walks need not check the corners of each
    // triangle they meet.
    bool checked = w.offset >= 0 && w.points >= 0 && w.offset + w.points <= doc->points.count &&
                   doc_point_coordinates(*doc) != nullptr;
    for (int i = 3; checked && i < 3 * (count + 1); ++i)
        checked = corners[i] >= 1 && corners[i] <= w.points;
    w.checked = checked;
    return w;
}

// walk_part over a prepared part: the same triangles in the same order,
// the same answers.
template <typename Visit>
int walk_prepared(const PartWalk& w, TraversalStacks* stacks, BvhRay* ray, Visit& visit) {
    if (w.state <= 0) return w.state;
    const int* corners = w.corners;
    const int offset = w.offset, points = w.points;
    const bool checked = w.checked;
    return walk3(w.nodes, w.index, stacks->part, ray,
                 [&](int k) {
                     const int* c = &corners[3 * k];
                     if (!checked && (std::min({c[0], c[1], c[2]}) < 1 ||
                                      std::max({c[0], c[1], c[2]}) > points))
                         return false;
                     const int tri[3] = {c[0] + offset, c[1] + offset, c[2] + offset};
                     return visit(w.part, k, tri, checked);
                 })
               ? 1
               : 0;
}

// The part walks of one extraction call, each prepared on the part's first
// walk: the lines and their casts walk the same few parts again and again.
// Beside them the model hierarchy as the call found it.
constexpr int kUnprepared = 2;

struct PartWalks {
    PartWalk* table = nullptr;  // 1-based
    int count = 0;
    int room = 0;          // records, slot 0 included
    int model_result = 0;  // doc_model_bvh's answer
    const BvhNode* model_nodes = nullptr;
    const int* model_index = nullptr;
    int model_depth = 0;

    PartWalks() = default;
    PartWalks(const PartWalks&) = delete;
    PartWalks& operator=(const PartWalks&) = delete;
    ~PartWalks() { std::free(table); }

    // Forgets every prepared walk; false when the table cannot grow.
    bool reset(Document* doc) {
        count = 0;
        const int parts = doc->parts.count;
        if (parts + 1 > room) {
            void* grown = std::realloc(table, sizeof(PartWalk) * (static_cast<size_t>(parts) + 1));
            if (grown == nullptr) return false;
            table = static_cast<PartWalk*>(grown);
            room = parts + 1;
        }
        for (int p = 1; p <= parts; ++p) table[p].state = kUnprepared;
        count = parts;
        int counter = 0;
        BvhNode* nodes = nullptr;
        int* index = nullptr;
        model_result = doc_model_bvh(doc, &counter, &nodes, &index);
        model_nodes = nodes;
        model_index = index;
        model_depth = doc_model_bvh_depth(doc);
        return true;
    }
    // The walk of part p; spare holds one made for a part beyond the table.
    const PartWalk& of(Document* doc, int p, TraversalStacks* stacks, PartWalk* spare) {
        if (p < 1 || p > count) return *spare = prepare_walk(doc, p, stacks);
        PartWalk& w = table[p];
        if (w.state == kUnprepared) w = prepare_walk(doc, p, stacks);
        return w;
    }
};

// The model hierarchy, then the triangles of every considered part with
// one, as walk_part visits them. Answers -1 when a part stack or hierarchy
// cannot be made, else 0.
template <typename Visit>
int walk_triangles(Document* doc, const BvhNode* nodes, const int* index, TraversalStacks* stacks,
                   BvhRay* ray, HiddenPartFilter part_filter, void* data, Visit&& visit) {
    int failed = 0;
    walk3(nodes, index, stacks->model, ray, [&](int p) {
        if (!accept(part_filter, doc, p, data)) return false;
        const int r = walk_part(doc, p, stacks, ray, visit);
        if (r < 0) failed = r;
        return r != 0;
    });
    return failed;
}

// Appends to near[0..] the parts of the model hierarchy's leaves whose
// boxes meet box (min x, y, z, max x, y, z) and answers their count; -1
// when near cannot grow. The stack needs the node count + 1 entries.
int parts_near_box(const BvhNode* nodes, const int* index, HiddenStackEntry* stack,
                   const double box[6], int** near, int* room) {
    int n = 0, sp = 0;
    stack[0].node = 1;
    while (sp >= 0) {
        const BvhNode& node = nodes[stack[sp--].node];
        const int links[2] = {node.left, node.right};
        for (int s = 0; s < 2; ++s) {
            if (links[s] == 0) continue;
            bool meets = true;
            for (int a = 0; a < 3 && meets; ++a)
                meets = node.box[a][s] <= box[3 + a] && node.box[a][2 + s] >= box[a];
            if (!meets) continue;
            if (links[s] > 0) {
                stack[++sp].node = links[s];
                continue;
            }
            for (int pos = -links[s];; ++pos) {
                const int v = index[pos];
                if (n == *room) {
                    const int grown = std::max(16, 2 * *room);
                    void* more = std::realloc(*near, sizeof(int) * static_cast<size_t>(grown));
                    if (more == nullptr) return -1;
                    *near = static_cast<int*>(more);
                    *room = grown;
                }
                (*near)[n++] = v < 0 ? -v : v;
                if (v < 0) break;
            }
        }
    }
    return n;
}

// The 2D slab test of the segment o + t d (0 <= t <= 1) against both child
// boxes of a node, each padded by the tolerance; inv holds 1 / d (0 for
// d = 0, where the test is whether o lies within the slab). Bit 0: the left
// box is met, bit 1: the right one. Both children go through the lanes of
// one vector, with the scalar test's operations in its order, so a box is
// met exactly when the scalar test would find it so.
int segment_meets_boxes(const double o[2], const double d[2], const double inv[2],
                        const double (*box)[4]) {
#if defined(__SSE2__)
    __m128d t0 = _mm_setzero_pd(), t1 = _mm_set1_pd(1.0);
    __m128d met = _mm_castsi128_pd(_mm_set1_epi32(-1));
    const __m128d pad = _mm_set1_pd(tol);
    for (int a = 0; a < 2; ++a) {
        const __m128d l = _mm_sub_pd(_mm_loadu_pd(&box[a][0]), pad);
        const __m128d h = _mm_add_pd(_mm_loadu_pd(&box[a][2]), pad);
        const __m128d oa = _mm_set1_pd(o[a]);
        if (d[a] == 0.0) {
            // Outside the slab only when o < l or o > h (a NaN is never out).
            met = _mm_and_pd(met, _mm_and_pd(_mm_cmpnlt_pd(oa, l), _mm_cmpngt_pd(oa, h)));
            continue;
        }
        const __m128d ia = _mm_set1_pd(inv[a]);
        const __m128d ta = _mm_mul_pd(_mm_sub_pd(l, oa), ia);
        const __m128d tb = _mm_mul_pd(_mm_sub_pd(h, oa), ia);
        // Swapped where ta > tb.
        const __m128d swap = _mm_cmpgt_pd(ta, tb);
        const __m128d near = _mm_or_pd(_mm_and_pd(swap, tb), _mm_andnot_pd(swap, ta));
        const __m128d far = _mm_or_pd(_mm_and_pd(swap, ta), _mm_andnot_pd(swap, tb));
        t0 = _mm_max_pd(near, t0);  // std::max(t0, near): t0 unless near > t0
        t1 = _mm_min_pd(far, t1);   // std::min(t1, far): t1 unless far < t1
        met = _mm_and_pd(met, _mm_cmpngt_pd(t0, t1));
    }
    return _mm_movemask_pd(met);
#else
    int met = 0;
    for (int s = 0; s < 2; ++s) {
        double t0 = 0.0, t1 = 1.0;
        bool in = true;
        for (int a = 0; a < 2 && in; ++a) {
            const double l = box[a][s] - tol, h = box[a][2 + s] + tol;
            if (d[a] == 0.0) {
                in = !(o[a] < l || o[a] > h);
                continue;
            }
            double ta = (l - o[a]) * inv[a], tb = (h - o[a]) * inv[a];
            if (ta > tb) std::swap(ta, tb);
            t0 = std::max(t0, ta);
            t1 = std::min(t1, tb);
            in = !(t0 > t1);
        }
        if (in) met |= 1 << s;
    }
    return met;
#endif
}

// Every silhouette segment of the leaves whose boxes the projected segment
// a..b meets, from node `start` down (1: the root; 0: nothing). A leaf is
// met only if every box above it is (a box holds its children's, and the
// test never finds a smaller box met and a larger one not), so any start
// above all the leaves the segment can meet finds the same leaves. The
// order is that of a plain depth-first walk: the callers only collect cut
// points, which they sort.
template <typename Visit>
void walk_silhouettes(const OccluderIndex& occ, HiddenStackEntry* stack, const Point3& a,
                      const Point3& b, int start, Visit&& visit) {
    if (occ.nodes == nullptr || start == 0) return;
    const double o[2] = {a.x, a.y};
    const double d[2] = {b.x - a.x, b.y - a.y};
    const double inv[2] = {d[0] != 0.0 ? 1.0 / d[0] : 0.0, d[1] != 0.0 ? 1.0 / d[1] : 0.0};
    int sp = 0;
    stack[0].node = start;
    while (sp >= 0) {
        const BvhNode2d& n = occ.nodes[stack[sp--].node];
        const int links[2] = {n.left, n.right};
        const int met = segment_meets_boxes(o, d, inv, n.box);
        for (int s = 0; s < 2; ++s) {
            if (links[s] == 0 || (met & (1 << s)) == 0) continue;
            if (links[s] > 0) {
                stack[++sp].node = links[s];
                continue;
            }
            for (int pos = -links[s];; ++pos) {
                const int v = occ.order[pos];
                visit(v < 0 ? -v : v);
                if (v < 0) break;
            }
        }
    }
}

// ---- the silhouette store -------------------------------------------------------------------

struct SegmentStore {
    OccluderSegment* segments = nullptr;  // 1-based
    BvhPrimitive2d* boxes = nullptr;      // 1-based
    Point3* ends = nullptr;               // 1-based pairs
    int count = 0;
    int room = 0;  // entries 0..room - 1

    SegmentStore() = default;
    SegmentStore(const SegmentStore&) = delete;
    SegmentStore& operator=(const SegmentStore&) = delete;
    ~SegmentStore() { release(); }
    void release() {
        std::free(segments);
        std::free(boxes);
        std::free(ends);
        segments = nullptr;
        boxes = nullptr;
        ends = nullptr;
        count = room = 0;
    }
    template <typename T>
    static bool grow(T** items, int records) {
        void* grown = std::realloc(*items, sizeof(T) * static_cast<size_t>(records));
        if (grown == nullptr) return false;
        *items = static_cast<T*>(grown);
        return true;
    }
    // a, b: the clipped ends; pa, pb: their view positions.
    bool add(int part, int element, const Point3& a, const Point3& b, const Point3& pa,
             const Point3& pb) {
        if (room - (count + 1) < 2) {
            const int grown = room == 0 ? kFirstSegmentRoom : std::max(32, 2 * room);
            if (!grow(&segments, grown) || !grow(&boxes, grown) || !grow(&ends, 2 * grown))
                return false;
            room = grown;
        }
        ++count;
        segments[count] = {part, element};
        ends[2 * count] = a;
        ends[2 * count + 1] = b;
        const double lo[2] = {std::min(pa.x, pb.x), std::min(pa.y, pb.y)};
        const double hi[2] = {std::max(pa.x, pb.x), std::max(pa.y, pb.y)};
        BvhPrimitive2d& p = boxes[count];
        for (int k = 0; k < 2; ++k) {
            p.v[k][0] = -lo[k];
            p.v[k][1] = hi[k];
            p.v[k][2] = -(lo[k] + hi[k]) / 2;
            p.v[k][3] = (lo[k] + hi[k]) / 2;
        }
        return true;
    }
};

// The working memory of a silhouette index: the store and the hierarchy's
// arrays. Reused, it keeps its room, and the index borrows its arrays.
struct OccluderWork {
    SegmentStore store;
    BvhNode2d* nodes = nullptr;
    int32_t* order = nullptr;
    int room = 0;  // records of nodes and order, slot 0 included

    OccluderWork() = default;
    OccluderWork(const OccluderWork&) = delete;
    OccluderWork& operator=(const OccluderWork&) = delete;
    ~OccluderWork() { release(); }
    void release() {
        store.release();
        std::free(nodes);
        std::free(order);
        nodes = nullptr;
        order = nullptr;
        room = 0;
    }
    bool hierarchy_room(int records) {
        if (records <= room) return true;
        std::free(nodes);
        std::free(order);
        nodes = static_cast<BvhNode2d*>(std::malloc(sizeof(BvhNode2d) * records));
        order = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * records));
        room = nodes != nullptr && order != nullptr ? records : 0;
        return room != 0;
    }
    size_t bytes() const {
        return static_cast<size_t>(store.room) *
                   (sizeof(OccluderSegment) + sizeof(BvhPrimitive2d) + 2 * sizeof(Point3)) +
               static_cast<size_t>(room) * (sizeof(BvhNode2d) + sizeof(int32_t));
    }
};

// Clips a..b to the five planes and stores it unless nothing remains or its
// image is a point. false only when the store cannot grow.
bool store_silhouette(SegmentStore* store, const OccluderIndex& occ, const ViewTransform* camera,
                      int part, int element, Point3 a, Point3 b) {
    if (geom_clip_segment_planes(kPlanesUsed, occ.planes, &a, &b, nullptr, nullptr) == 0)
        return true;
    const Point3 pa = project(camera, a), pb = project(camera, b);
    if (std::fabs(pa.x - pb.x) <= tol && std::fabs(pa.y - pb.y) <= tol) return true;
    return store->add(part, element, a, b, pa, pb);
}

// ---- the output lists -----------------------------------------------------------------------

template <typename T>
bool grow_to(T** items, int* capacity, int count, int needed) {
    if (count + needed <= *capacity) return true;
    const int room = std::max(2 * count, count + needed);
    void* grown = std::realloc(*items, sizeof(T) * static_cast<size_t>(room + 1));
    if (grown == nullptr) return false;
    *items = static_cast<T*>(grown);
    *capacity = room;
    return true;
}

// Hands back the room of a 1-based array beyond its count; the array as it
// was when that fails.
template <typename T>
T* shrink_to(T* items, int capacity, int count) {
    if (items == nullptr || count >= capacity) return items;
    void* shrunk = std::realloc(items, sizeof(T) * (static_cast<size_t>(count) + 1));
    return shrunk != nullptr ? static_cast<T*>(shrunk) : items;
}

struct Output {
    HiddenPoint* points = nullptr;
    int point_count = 0, point_capacity = 0;
    HiddenLineSegment* lists[2] = {nullptr, nullptr};  // visible, hidden
    int counts[2] = {0, 0};
    int capacities[2] = {0, 0};

    // Appends the pieces of one source line: s0, s1 are the running lengths
    // at its start and end. visible_only drops the hidden pieces.
    bool append(const HiddenPiece* pieces, int count, int pen, int line_type, double s0, double s1,
                bool visible_only) {
        const int n = std::abs(count);
        bool visible = count > 0;
        for (int k = 1; k <= n; ++k, visible = !visible) {
            if (visible_only && !visible) continue;
            const int l = visible ? 0 : 1;
            if (!grow_to(&points, &point_capacity, point_count, 2)) return false;
            if (!grow_to(&lists[l], &capacities[l], counts[l], 1)) return false;
            const HiddenPiece& a = pieces[k - 1];
            const HiddenPiece& b = pieces[k];
            points[++point_count] = {a.point.x, a.point.y};
            points[++point_count] = {b.point.x, b.point.y};
            lists[l][++counts[l]] = {
                point_count - 1,          point_count, pen, line_type, (1 - a.t) * s0 + a.t * s1,
                (1 - b.t) * s0 + b.t * s1};
        }
        return true;
    }
};

// What the extraction knows about the lines of one part when it looks for
// the faces they pass through. A line within the part's box can only meet
// triangles of the parts that the model hierarchy files near that box: the
// parts of the leaves whose boxes come within `pad` of it. The pad dwarfs
// the rounding of the ray's box tests, so the list holds every part that
// the walk of the model hierarchy would have visited. And the faces a line
// bounds never occlude it: their triangles (two runs of the part's list)
// are passed over without a test.
struct PierceHints {
    int part = 0;
    double box[6] = {};  // the part's box: min x, y, z, max x, y, z
    double pad = 0.0;
    int* near = nullptr;  // parts near the box
    int near_count = 0;
    int near_room = 0;
    int runs[2][2] = {};            // first triangle and count of the line's faces
    int faces_of_part[2] = {1, 0};  // the part's first and last face
    PartWalks* walks = nullptr;     // the call's part walks
    int silhouette_start = 1;       // where the lines' silhouette walks begin

    PierceHints() = default;
    PierceHints(const PierceHints&) = delete;
    PierceHints& operator=(const PierceHints&) = delete;
    ~PierceHints() { std::free(near); }

    // The parts near the box of part p; false when the part has no box or
    // the list cannot grow (the line then walks the model hierarchy).
    bool gather(Document* doc, int p, TraversalStacks* stacks) {
        part = 0;
        near_count = 0;
        silhouette_start = 1;
        double b[6];
        if (!part_box(doc, p, b)) return false;
        int counter = 0;
        BvhNode* nodes = nullptr;
        int* index = nullptr;
        if (doc_model_bvh(doc, &counter, &nodes, &index) != 0 || nodes == nullptr) return false;
        if (!stack_room(&stacks->model, &stacks->model_capacity, doc_model_bvh_depth(doc) + 2))
            return false;
        double largest = 0.0;
        for (double v : b) largest = std::max(largest, std::fabs(v));
        pad = tol * (1.0 + largest);
        double padded[6];
        for (int a = 0; a < 3; ++a) {
            padded[a] = b[a] - pad;
            padded[3 + a] = b[3 + a] + pad;
        }
        const int n = parts_near_box(nodes, index, stacks->model, padded, &near, &near_room);
        if (n < 0) return false;
        near_count = n;
        std::memcpy(box, b, sizeof box);
        part = p;
        faces_of_part[0] = doc_part_first_face(*doc, p);
        faces_of_part[1] = doc_part_last_face(*doc, p);
        return true;
    }
    // Lets the silhouette walks of the edges of part p begin below the
    // root. When every point of the part lies well inside the five planes,
    // no edge is clipped: the image of an edge runs between the images of
    // two of the part's points, within the box of those images. A node
    // whose padded box stays clear of that box (by a margin far above the
    // rounding of the walk's test) holds no leaf an edge can meet, so the
    // walks may begin where the hierarchy first splits between two nodes
    // that both come near the box. Only for the part's own edges.
    void narrow_silhouettes(Document* doc, int p, const OccluderIndex& occ,
                            const ViewTransform* camera) {
        silhouette_start = 1;
        if (occ.nodes == nullptr) return;
        const int first = doc_part_first_point(*doc, p), last = doc_part_last_point(*doc, p);
        if (first < 1 || last < first) return;
        double lo[2] = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
        double hi[2] = {kLowest, kLowest};
        double largest = 0.0;
        for (int k = first; k <= last; ++k) {
            const Point3 q = point_of(*doc, k);
            for (int i = 0; i < kPlanesUsed; ++i) {
                const double* pl = occ.planes + 4 * i;
                const double value = pl[0] * q.x + pl[1] * q.y + pl[2] * q.z + pl[3];
                const double size = std::fabs(pl[0] * q.x) + std::fabs(pl[1] * q.y) +
                                    std::fabs(pl[2] * q.z) + std::fabs(pl[3]);
                if (!(value >= 1e-9 * size)) return;  // near a plane or beyond: clipped
            }
            const Point3 v = project(camera, q);
            const double xy[2] = {v.x, v.y};
            for (int a = 0; a < 2; ++a) {
                if (!(std::fabs(xy[a]) < std::numeric_limits<double>::infinity())) return;
                lo[a] = std::min(lo[a], xy[a]);
                hi[a] = std::max(hi[a], xy[a]);
                largest = std::max(largest, std::fabs(xy[a]));
            }
        }
        // The edges must run between points of the part.
        const int first_edge = doc_part_first_edge(*doc, p),
                  last_edge = doc_part_last_edge(*doc, p);
        for (int e = first_edge; e >= 1 && e <= last_edge; ++e) {
            int a = 0, b = 0;
            doc_edge_points_signed(*doc, 0, e, &a, &b);
            if (std::abs(a) < first || std::abs(a) > last || std::abs(b) < first ||
                std::abs(b) > last)
                return;
        }
        const double margin = tol + 1e-9 * (1.0 + largest);
        for (int a = 0; a < 2; ++a) {
            lo[a] -= margin;
            hi[a] += margin;
        }
        int node = 1;
        for (;;) {
            const BvhNode2d& n = occ.nodes[node];
            const int links[2] = {n.left, n.right};
            int near = 0, count = 0;
            for (int s = 0; s < 2; ++s) {
                if (links[s] == 0) continue;
                bool meets = true;
                for (int a = 0; a < 2; ++a) {
                    const double l = n.box[a][s] - tol, h = n.box[a][2 + s] + tol;
                    if (h < lo[a] || l > hi[a]) meets = false;
                }
                if (meets) {
                    near = links[s];
                    ++count;
                }
            }
            if (count == 0) {
                silhouette_start = 0;  // no silhouette comes near the part
                return;
            }
            if (count == 2 || near < 0) break;
            node = near;
        }
        silhouette_start = node;
    }
    // Sets the faces of the next line (0: none).
    void faces(Document* doc, int f1, int f2) {
        const int f[2] = {f1, f2};
        const int first = part != 0 ? faces_of_part[0] : 1;
        const int last = part != 0 ? faces_of_part[1] : 0;
        for (int i = 0; i < 2; ++i) {
            const bool own = f[i] >= first && f[i] <= last;
            const int count = own ? ogl2_face_triangle_count(*doc, part, f[i]) : 0;
            runs[i][0] = count > 0 ? ogl2_face_triangle_start(*doc, part, f[i]) : 0;
            runs[i][1] = count > 0 ? count : 0;
        }
    }
    bool bounds(int triangle) const {
        return (triangle >= runs[0][0] && triangle < runs[0][0] + runs[0][1]) ||
               (triangle >= runs[1][0] && triangle < runs[1][0] + runs[1][1]);
    }
    // Whether the point lies within the box, half the pad allowed.
    bool holds(const Point3& q) const {
        const double h = pad / 2;
        return part != 0 && q.x >= box[0] - h && q.y >= box[1] - h && q.z >= box[2] - h &&
               q.x <= box[3] + h && q.y <= box[4] + h && q.z <= box[5] + h;
    }
};

// Working memory that one extraction leaves to the next on its thread: a
// hidden-line viewport is redrawn and a section regenerated over much the
// same model again and again, and reusing the room spares each call the
// growth of its silhouette store and the first touch of fresh pages. Room
// beyond kKeptWorkspaceBytes is not kept.
constexpr size_t kKeptWorkspaceBytes = size_t{64} << 20;

struct Workspace {
    OccluderWork occluders;
    PartWalks walks;
    PierceHints hints;
    HiddenPiece* pieces = nullptr;  // the cut points of the line being split
    int piece_capacity = 0;
    bool busy = false;  // an outer call on this thread uses it

    Workspace() = default;
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;
    ~Workspace() { std::free(pieces); }
    void release_if_large() {
        if (occluders.bytes() <= kKeptWorkspaceBytes) return;
        occluders.release();
    }
};

Workspace& workspace() {
    thread_local Workspace w;
    return w;
}

// What the casts of one extraction call consider.
struct CallFilter {
    const unsigned char* marks;  // 1 for the considered parts, 1..part_count
    int part_count;
    int excluded1, excluded2;  // the faces of the line being split
};

int considered_part(Document*, int part, void* data) {
    const auto* f = static_cast<const CallFilter*>(data);
    return part >= 1 && part <= f->part_count ? f->marks[part] : 0;
}

int occluding_face(Document*, int, int face, void* data) {
    const auto* f = static_cast<const CallFilter*>(data);
    return face != f->excluded1 && face != f->excluded2;
}

}  // namespace

// ---- stacks ---------------------------------------------------------------------------------

int hidden_alloc_stacks(Document* doc, TraversalStacks* stacks, const OccluderIndex* occluders) {
    *stacks = TraversalStacks{};
    int counter = 0;
    BvhNode* nodes = nullptr;
    int* index = nullptr;
    if (doc_model_bvh(doc, &counter, &nodes, &index) < 0) return -1;
    TraversalStacks s;
    bool ok = stack_room(&s.model, &s.model_capacity, doc_model_bvh_depth(doc) + 2) &&
              stack_room(&s.part, &s.part_capacity, kFirstPartStack);
    if (ok && occluders != nullptr)
        ok = stack_room(&s.occluder, &s.occluder_capacity, occluders->nodeCount + 2);
    if (!ok) {
        hidden_free_stacks(&s);
        return -1;
    }
    *stacks = s;
    return 0;
}

void hidden_free_stacks(TraversalStacks* stacks) {
    std::free(stacks->model);
    std::free(stacks->part);
    std::free(stacks->occluder);
    *stacks = TraversalStacks{};
}

namespace {

// The pick ray through a point's view position, and the point's distance
// along it, as both casts walk it.
struct PointCast {
    Point3 origin{}, dir{};
    double target = 0.0;
    BvhRay ray;
    double o[3], d[3];
    // False when the point lies at or behind the ray's start: nothing can
    // hide it.
    bool setup(const ViewTransform* camera, const Point3& point) {
        const Point3 v = project(camera, point);
        ogl2_camera_pick_ray(camera, &origin, &dir, v.x, v.y);
        target = dot(sub(point, origin), dir);
        if (target <= 0.0) return false;
        geom_ray_setup(&ray, &origin, &dir, target, 1);
        o[0] = origin.x, o[1] = origin.y, o[2] = origin.z;
        d[0] = dir.x, d[1] = dir.y, d[2] = dir.z;
        return true;
    }
};

// Whether a hit at h of the part's triangle k hides the point at `target`
// along dir: its face passes the filter and is turned towards the ray, and
// the hit lies in front of the point by the tolerance, which grows as the
// face turns edge-on. normals_part: the part whose face normals were built
// last.
bool hit_hides(Document* doc, int part, int k, double h, double target, const Point3& dir,
               HiddenFaceFilter face_filter, void* filter_data, int* normals_part) {
    const int face = ogl2_face_of_triangle(*doc, part, k);
    if (!accept(face_filter, doc, part, face, filter_data)) return false;
    if (*normals_part != part) {
        if (doc_part_face_normals_build(doc, part) < 0) return false;
        *normals_part = part;
    }
    const double facing = -dot(face_normal(*doc, part, face), dir);
    return facing > 0.0 && h + tol / facing < target;
}

}  // namespace

// ---- visibility of one point ----------------------------------------------------------------

int hidden_cast_ray(Document* doc, const Point3* point, const ViewTransform* camera,
                    TraversalStacks* stacks, HiddenPartFilter part_filter,
                    HiddenFaceFilter face_filter, void* filter_data) {
    int counter = 0;
    BvhNode* nodes = nullptr;
    int* index = nullptr;
    const int r = doc_model_bvh(doc, &counter, &nodes, &index);
    if (r < 0) return r;
    if (nodes == nullptr) return 1;
    if (!stack_room(&stacks->model, &stacks->model_capacity, doc_model_bvh_depth(doc) + 2))
        return -1;
    PointCast cast;
    if (!cast.setup(camera, *point)) return 1;
    bool hidden = false;
    int normals_part = 0;
    const int failed = walk_triangles(
        doc, nodes, index, stacks, &cast.ray, part_filter, filter_data,
        [&](int part, int k, const int* tri, bool) {
            double h = 0, w1 = 0, w2 = 0;
            if (geom_ray_hits_triangle(*doc, part, tri, cast.o, cast.d, &h, &w1, &w2) == 0 ||
                h >= cast.target)
                return false;
            hidden = hit_hides(doc, part, k, h, cast.target, cast.dir, face_filter, filter_data,
                               &normals_part);
            return hidden;
        });
    if (failed < 0) return failed;
    return hidden ? 0 : 1;
}

// ---- the silhouette index -------------------------------------------------------------------

namespace {

// Builds the index in work's arrays, which occ then borrows: 0 built, 1 no
// silhouette segment, -1 out of memory.
int build_occluders(Document* doc, OccluderIndex* occ, const ViewTransform* camera,
                    HiddenPartFilter part_filter, HiddenFaceFilter face_filter, void* filter_data,
                    OccluderWork* work) {
    *occ = OccluderIndex{};
    // The unit cube's faces into model space: each plane times the
    // transpose of the combined matrix.
    ViewTransform vt = *camera;
    ogl2_camera_combined_matrix(&vt);
    geom_unit_box_clip_planes(occ->planes);
    matrix_transform_points4_inplace(6, occ->planes, vt.combined.m);
    geom_frustum_planes_prepare(6, occ->box_planes, occ->planes);
    const Eye eye = eye_of(camera);

    SegmentStore& store = work->store;
    store.count = 0;
    const int parts = doc->parts.count;
    for (int p = 1; p <= parts; ++p) {
        if (!accept(part_filter, doc, p, filter_data) || part_outside(doc, p, occ->box_planes))
            continue;
        if (doc_part_face_normals_build(doc, p) < 0) continue;
        const int first = doc_part_first_edge(*doc, p), last = doc_part_last_edge(*doc, p);
        for (int e = first; e >= 1 && e <= last; ++e) {
            int f1 = 0, f2 = 0, a = 0, b = 0;
            doc_edge_faces(*doc, 0, e, &f1, &f2);
            if (f1 == 0) continue;
            doc_edge_points(*doc, 0, e, &a, &b);
            const Point3 pa = point_of(*doc, a), pb = point_of(*doc, b);
            if (f2 != 0) {
                const Point3 v = eye.towards(pa);
                auto front = [&](int f) {
                    return dot(face_normal(*doc, p, f), v) < 0.0 &&
                           accept(face_filter, doc, p, f, filter_data);
                };
                if (front(f1) == front(f2)) continue;
            }
            if (!store_silhouette(&store, *occ, camera, p, e, pa, pb)) return -1;
        }
    }
    // Where the near plane cuts a part, its outline acts as a silhouette.
    if (camera->kind != kViewOrthographic) {
        const double* near = occ->planes + 4 * kNearPlane;
        for (int p = 1; p <= parts; ++p) {
            if (!accept(part_filter, doc, p, filter_data)) continue;
            double box[6];
            if (!part_box(doc, p, box)) continue;
            // The box's two corners extreme along the plane's normal.
            double lo = near[3], hi = near[3];
            for (int a = 0; a < 3; ++a) {
                lo += near[a] * (near[a] < 0 ? box[3 + a] : box[a]);
                hi += near[a] * (near[a] < 0 ? box[a] : box[3 + a]);
            }
            if ((lo < 0.0) == (hi < 0.0)) continue;
            if (ogl2_part_triangles_ensure(doc, p) < 0) continue;
            int count = 0;
            const int* corners = nullptr;
            if (ogl2_part_triangles_get(*doc, p, &count, &corners) != 0) continue;
            const int offset = doc_part_first_point(*doc, p) - 1;
            for (int t = 1; t <= count; ++t) {
                const int face = ogl2_face_of_triangle(*doc, p, t);
                if (!accept(face_filter, doc, p, face, filter_data)) continue;
                const Point3 v0 = point_of(*doc, corners[3 * t] + offset);
                const Point3 v1 = point_of(*doc, corners[3 * t + 1] + offset);
                const Point3 v2 = point_of(*doc, corners[3 * t + 2] + offset);
                Point3 q0{}, q1{};
                if (geom_triangle_plane_cut(&q0, &q1, &v0, &v1, &v2, near) == 0) continue;
                if (!store_silhouette(&store, *occ, camera, p, -t, q0, q1)) return -1;
            }
        }
    }
    if (store.count == 0) return 1;

    const int n = store.count;
    if (!work->hierarchy_room(n + 1)) return -1;
    for (int k = 1; k <= n; ++k) work->order[k] = k;
    int counter = 0, depth = 0;
    if (geom_bvh_build_2d(work->nodes, &counter, &depth, n, store.boxes, work->order, 10.0, 0.0,
                          1) != 0)
        return -1;
    occ->nodes = work->nodes;
    occ->order = work->order;
    occ->nodeCount = counter;
    occ->segments = store.segments;
    occ->ends = store.ends;
    occ->segmentCount = n;
    return 0;
}

}  // namespace

int hidden_build_occluders(Document* doc, OccluderIndex* occ, const ViewTransform* camera,
                           HiddenPartFilter part_filter, HiddenFaceFilter face_filter,
                           void* filter_data) {
    OccluderWork work;
    const int r = build_occluders(doc, occ, camera, part_filter, face_filter, filter_data, &work);
    if (r != 0) return r;  // occ holds the planes and no arrays
    // The index owns what it borrowed.
    work.nodes = nullptr;
    work.order = nullptr;
    work.store.segments = nullptr;
    work.store.ends = nullptr;
    return 0;
}

void hidden_free_occluders(OccluderIndex* occ) {
    std::free(occ->nodes);
    std::free(occ->order);
    std::free(occ->segments);
    std::free(occ->ends);
    occ->nodes = nullptr;
    occ->order = nullptr;
    occ->segments = nullptr;
    occ->ends = nullptr;
    occ->segmentCount = 0;
    occ->nodeCount = 0;
}

// ---- splitting one line ---------------------------------------------------------------------

namespace {

// hidden_cast_ray through the call's prepared part walks: the same
// triangles in the same order and the same answer, with the triangle
// test's set-up made once for the ray, not once a triangle. The triangles
// of the faces the line bounds are passed over untested: the face filter
// of the line's casts never lets them occlude.
int cast_prepared(Document* doc, const Point3* point, const ViewTransform* camera,
                  TraversalStacks* stacks, HiddenPartFilter part_filter,
                  HiddenFaceFilter face_filter, void* filter_data, const PierceHints* hints) {
    PartWalks* walks = hints->walks;
    if (walks->model_result < 0) return walks->model_result;
    if (walks->model_nodes == nullptr) return 1;
    if (!stack_room(&stacks->model, &stacks->model_capacity, walks->model_depth + 2)) return -1;
    PointCast cast;
    if (!cast.setup(camera, *point)) return 1;
    TriangleRay tray;
    geom_triangle_ray_setup(&tray, cast.o, cast.d);
    const PointTable table(*doc);
    bool hidden = false;
    int normals_part = 0;
    auto visit = [&](int part, int k, const int* tri, bool checked) {
        if (part == hints->part && hints->bounds(k)) return false;
        double h = 0;
        double corner[3][3];
        table.read(tri, corner, checked);
        if (geom_triangle_ray_hits(tray, corner[0], corner[1], corner[2], &h) == 0 ||
            h >= cast.target)
            return false;
        hidden = hit_hides(doc, part, k, h, cast.target, cast.dir, face_filter, filter_data,
                           &normals_part);
        return hidden;
    };
    int failed = 0;
    PartWalk spare;
    walk3(walks->model_nodes, walks->model_index, stacks->model, &cast.ray, [&](int p) {
        if (!accept(part_filter, doc, p, filter_data)) return false;
        const int r = walk_prepared(walks->of(doc, p, stacks, &spare), stacks, &cast.ray, visit);
        if (r < 0) failed = r;
        return r != 0;
    });
    if (failed < 0) return failed;
    return hidden ? 0 : 1;
}

// hidden_split_edge, with what the caller knows about the line (null:
// nothing).
int split_line(Document* doc, int* count, int* capacity, HiddenPiece** pieces, const Point3* from,
               const Point3* to, const ViewTransform* camera, const OccluderIndex* occ,
               TraversalStacks* stacks, HiddenPartFilter part_filter, HiddenFaceFilter face_filter,
               void* filter_data, const PierceHints* hints) {
    *count = 0;
    if (occ == nullptr) return -2;
    const Point3 p0 = *from, p1 = *to;
    const Point3 edge = sub(p1, p0);
    const double len = length(edge);
    if (len < tol) return 0;

    // The part inside the view volume, and its parameter range.
    Point3 c0 = p0, c1 = p1;
    double t0 = 0.0, t1 = 1.0;
    if (geom_clip_segment_planes(kPlanesUsed, occ->planes, &c0, &c1, &t0, &t1) == 0) return 0;
    const Point3 v0 = project(camera, c0), v1 = project(camera, c1);
    // Seen end-on. The image is at least as long as either of its sides, so
    // only a line short in both needs the length itself.
    const double dx = v1.x - v0.x, dy = v1.y - v0.y;
    if (std::fabs(dx) < tol && std::fabs(dy) < tol && std::hypot(dx, dy) < tol) return 0;

    int n = 0;
    auto add = [&](double t) {
        if (n + 1 > *capacity) {
            const int room = std::max(16, 2 * *capacity);
            void* grown = std::realloc(*pieces, sizeof(HiddenPiece) * static_cast<size_t>(room));
            if (grown == nullptr) return false;
            *pieces = static_cast<HiddenPiece*>(grown);
            *capacity = room;
        }
        (*pieces)[n++].t = t;
        return true;
    };
    if (!add(t0) || !add(t1)) return -1;

    const Eye eye = eye_of(camera);
    const Point3 unit = {edge.x / len, edge.y / len, edge.z / len};
    Point3 ne = cross(unit, eye.towards(c0));
    const double ne_len = length(ne);
    if (ne_len >= tol) {
        ne = {ne.x / ne_len, ne.y / ne_len, ne.z / ne_len};
        // Pierce points: the faces the clipped segment passes through.
        int counter = 0;
        BvhNode* nodes = nullptr;
        int* index = nullptr;
        int r = 0, depth = 0;
        if (hints != nullptr && hints->walks != nullptr) {
            r = hints->walks->model_result;
            nodes = const_cast<BvhNode*>(hints->walks->model_nodes);
            index = const_cast<int*>(hints->walks->model_index);
            depth = hints->walks->model_depth;
        } else {
            r = doc_model_bvh(doc, &counter, &nodes, &index);
            depth = doc_model_bvh_depth(doc);
        }
        if (r < 0) return r;
        const double clipped = length(sub(c1, c0));
        if (nodes != nullptr && clipped >= tol) {
            if (!stack_room(&stacks->model, &stacks->model_capacity, depth + 2)) return -1;
            BvhRay ray;
            geom_ray_setup(&ray, &c0, &unit, clipped, 1);
            const double o[3] = {c0.x, c0.y, c0.z};
            const double d[3] = {unit.x, unit.y, unit.z};
            // The triangle test's set-up from the ray, and the point table,
            // once for the line rather than once a triangle.
            TriangleRay tray;
            geom_triangle_ray_setup(&tray, o, d);
            const PointTable table(*doc);
            bool full = false;
            auto visit = [&](int part, int k, const int* tri, bool checked) {
                if (hints != nullptr && part == hints->part && hints->bounds(k)) return false;
                double h = 0;
                double corner[3][3];
                table.read(tri, corner, checked);
                if (geom_triangle_ray_hits(tray, corner[0], corner[1], corner[2], &h) == 0 ||
                    h >= clipped)
                    return false;
                // A hit right at the start (a triangle around the line's
                // first point) would add t0 again: nothing to look up.
                if (h == 0.0) return false;
                const int face = ogl2_face_of_triangle(*doc, part, k);
                if (!accept(face_filter, doc, part, face, filter_data)) return false;
                if (!add(t0 + h / len)) {
                    full = true;
                    return true;
                }
                return false;
            };
            int failed = 0;
            if (hints != nullptr && hints->holds(c0) && hints->holds(c1)) {
                // Only the parts near the line's own can hold a triangle it
                // meets; which of them comes first does not matter, as the
                // cut points are sorted.
                PartWalk spare;
                for (int i = 0; i < hints->near_count && failed == 0; ++i) {
                    const int p = hints->near[i];
                    if (accept(part_filter, doc, p, filter_data))
                        failed = walk_prepared(hints->walks->of(doc, p, stacks, &spare), stacks,
                                               &ray, visit);
                }
                if (failed > 0) failed = 0;
            } else {
                failed = walk_triangles(doc, nodes, index, stacks, &ray, part_filter, filter_data,
                                        visit);
            }
            if (failed < 0 || full) return -1;
        }
        // Image crossings with silhouettes in front of the line.
        if (occ->nodes != nullptr) {
            if (!stack_room(&stacks->occluder, &stacks->occluder_capacity, occ->nodeCount + 2))
                return -1;
            bool full = false;
            const int start = hints != nullptr ? hints->silhouette_start : 1;
            walk_silhouettes(*occ, stacks->occluder, v0, v1, start, [&](int k) {
                if (full) return;
                const Point3& q0 = occ->ends[2 * k];
                const Point3& q1 = occ->ends[2 * k + 1];
                const Point3 nq = cross(eye.towards(q0), sub(q1, q0));
                const double nq_len = length(nq);
                if (nq_len < tol) return;
                const double z0 = dot(sub(q0, c0), ne), z1 = dot(sub(q1, c0), ne);
                if (std::fabs(z0 - z1) < tol || z0 * z1 > 0.0) return;
                const double a0 = dot(sub(c0, q0), nq) / nq_len;
                const double a1 = dot(sub(c1, q0), nq) / nq_len;
                if (std::fabs(a0 - a1) < tol || a0 * a1 > 0.0) return;
                const double s = a0 / (a0 - a1), z = z0 / (z0 - z1);
                const Point3 xe = add_scaled(c0, sub(c1, c0), s);
                const Point3 xq = add_scaled(q0, sub(q1, q0), z);
                Point3 u = eye.towards(xq);
                const double u_len = length(u);
                if (u_len < tol) return;
                u = {u.x / u_len, u.y / u_len, u.z / u_len};
                if (dot(u, xq) <= dot(u, xe) + tol) {
                    if (!add(t0 * (1 - s) + t1 * s)) full = true;
                }
            });
            if (full) return -1;
        }
    }

    std::sort(*pieces, *pieces + n,
              [](const HiddenPiece& a, const HiddenPiece& b) { return a.t < b.t; });

    // One cast per interval; cut points are rewritten in place as piece
    // boundaries (never ahead of the interval being read).
    HiddenPiece* bound = *pieces;
    int bounds = 0;
    bool first_visible = false, last_visible = false;
    for (int i = 0; i + 1 < n; ++i) {
        const double a = bound[i].t, b = bound[i + 1].t;
        if ((b - a) * len < tol) continue;
        const Point3 m = add_scaled(p0, edge, (a + b) / 2);
        if (length(eye.towards(m)) < tol) continue;
        const int seen =
            hints != nullptr && hints->walks != nullptr
                ? cast_prepared(doc, &m, camera, stacks, part_filter, face_filter, filter_data,
                                hints)
                : hidden_cast_ray(doc, &m, camera, stacks, part_filter, face_filter, filter_data);
        if (seen < 0) return seen;
        const bool visible = seen != 0;
        if (bounds == 0) {
            bound[1].t = b;  // the first piece starts at the first parameter
            bounds = 2;
            first_visible = last_visible = visible;
        } else if (visible != last_visible) {
            bound[bounds++].t = b;
            last_visible = visible;
        } else {
            bound[bounds - 1].t = b;
        }
    }
    if (bounds < 2) return 0;
    for (int k = 0; k < bounds; ++k)
        bound[k].point = project(camera, add_scaled(p0, edge, bound[k].t));
    *count = first_visible ? bounds - 1 : -(bounds - 1);
    return 0;
}

}  // namespace

int hidden_split_edge(Document* doc, int* count, int* capacity, HiddenPiece** pieces,
                      const Point3* from, const Point3* to, const ViewTransform* camera,
                      const OccluderIndex* occ, TraversalStacks* stacks,
                      HiddenPartFilter part_filter, HiddenFaceFilter face_filter,
                      void* filter_data) {
    return split_line(doc, count, capacity, pieces, from, to, camera, occ, stacks, part_filter,
                      face_filter, filter_data, nullptr);
}

// ---- the whole drawing ------------------------------------------------------------------------

int hidden_visible_edges(Document* doc, const IntList* parts, int withHatch, int clearTextBoxes,
                         HiddenLineSegment** visible, HiddenLineSegment** hidden, int* pointCount,
                         int* visibleCount, int* hiddenCount, HiddenPoint** points, int viewType,
                         double axoAngle1, double axoAngle2, const ViewTransform* camera, int sheet,
                         int viewport) {
    *visible = *hidden = nullptr;
    *points = nullptr;
    *pointCount = *visibleCount = *hiddenCount = 0;
    const int edge_count = doc->edges.count;
    if (edge_count < 1) return 0;

    // A mostly visible drawing gives about one visible piece per edge: room
    // for that from the start spares the lists their growth (a copy of
    // everything written so far) on every call. Unused room is handed back
    // when the call ends, and pages never written cost no memory meanwhile.
    Output out;
    out.capacities[0] = std::max(16, edge_count);
    out.capacities[1] = std::max(16, edge_count / 2);
    out.point_capacity = std::max(32, 2 * edge_count);
    out.lists[0] = static_cast<HiddenLineSegment*>(
        std::malloc(sizeof(HiddenLineSegment) * (out.capacities[0] + 1)));
    out.lists[1] = static_cast<HiddenLineSegment*>(
        std::malloc(sizeof(HiddenLineSegment) * (out.capacities[1] + 1)));
    out.points =
        static_cast<HiddenPoint*>(std::malloc(sizeof(HiddenPoint) * (out.point_capacity + 1)));
    auto hand_over = [&](int result) {
        *visible = shrink_to(out.lists[0], out.capacities[0], out.counts[0]);
        *hidden = shrink_to(out.lists[1], out.capacities[1], out.counts[1]);
        *points = shrink_to(out.points, out.point_capacity, out.point_count);
        *visibleCount = out.counts[0];
        *hiddenCount = out.counts[1];
        *pointCount = out.point_count;
        return result;
    };
    if (out.lists[0] == nullptr || out.lists[1] == nullptr || out.points == nullptr)
        return hand_over(-1);

    // The considered parts as marks: listed (or no list) and shown.
    const int part_count = doc->parts.count;
    auto* marks = static_cast<unsigned char*>(std::calloc(static_cast<size_t>(part_count) + 1, 1));
    if (marks == nullptr) return hand_over(-1);
    const bool listed = parts != nullptr && parts->count > 0 && parts->items != nullptr;
    if (listed) {
        for (int i = 1; i <= parts->count; ++i) {
            const int p = parts->items[i];
            if (p >= 1 && p <= part_count) marks[p] = 1;
        }
    }
    for (int p = 1; p <= part_count; ++p)
        marks[p] = (!listed || marks[p] != 0) && doc_part_is_visible(*doc, p, sheet, viewport);
    CallFilter filter{marks, part_count, 0, 0};

    // This thread's workspace, unless an outer call holds it.
    Workspace own;
    Workspace& ws = workspace().busy ? own : workspace();
    ws.busy = true;
    OccluderIndex occ;
    TraversalStacks stacks;
    auto finish = [&](int result) {
        hidden_free_stacks(&stacks);
        std::free(marks);
        ws.release_if_large();
        ws.busy = false;
        return hand_over(result);
    };
    if (build_occluders(doc, &occ, camera, considered_part, nullptr, &filter, &ws.occluders) < 0)
        return finish(-1);
    if (hidden_alloc_stacks(doc, &stacks, &occ) != 0) {
        int counter = 0;
        BvhNode* nodes = nullptr;
        int* index = nullptr;
        const int r = doc_model_bvh(doc, &counter, &nodes, &index);
        return finish(r < 0 ? r : -1);
    }
    const Eye eye = eye_of(camera);
    if (!ws.walks.reset(doc)) return finish(-1);
    ws.hints.walks = &ws.walks;

    for (int p = 1; p <= part_count; ++p) {
        if (!considered_part(doc, p, &filter) || part_outside(doc, p, occ.box_planes)) continue;
        ws.hints.gather(doc, p, &stacks);
        ws.hints.narrow_silhouettes(doc, p, occ, camera);
        doc_part_face_normals_build(doc, p);
        const bool lengths = doc_part_edge_lengths_ensure(doc, p) == 0;
        const int first = doc_part_first_edge(*doc, p), last = doc_part_last_edge(*doc, p);
        for (int e = first; e >= 1 && e <= last; ++e) {
            int a = 0, b = 0, f1 = 0, f2 = 0;
            doc_edge_points_signed(*doc, 0, e, &a, &b);
            if (b < 0) continue;  // never drawn
            doc_edge_faces(*doc, 0, e, &f1, &f2);
            const Point3 pa = point_of(*doc, std::abs(a)), pb = point_of(*doc, b);
            if (a < 0 && f1 != 0 && f2 != 0) {
                // A smooth edge shows only where it is a silhouette.
                const Point3 v = eye.towards(pa);
                if ((dot(face_normal(*doc, p, f1), v) < 0.0) ==
                    (dot(face_normal(*doc, p, f2), v) < 0.0))
                    continue;
            }
            filter.excluded1 = f1;
            filter.excluded2 = f2;
            ws.hints.faces(doc, f1, f2);
            int count = 0;
            const int r =
                split_line(doc, &count, &ws.piece_capacity, &ws.pieces, &pa, &pb, camera, &occ,
                           &stacks, considered_part, occluding_face, &filter, &ws.hints);
            if (r < 0) return finish(r);
            if (count == 0) continue;
            int line_type = 1, pen = 1;
            doc_edge_pen_linetype(*doc, 0, e, &line_type, &pen);
            double s0 = 0.0, s1 = 0.0;
            if (!lengths || doc_part_edge_length_entry(doc, p, e, &s0, &s1) != 0) s0 = s1 = 0.0;
            if (!out.append(ws.pieces, count, pen, line_type, s0, s1, false)) return finish(-1);
        }
    }

    if (withHatch) {
        // The hatch lines of front faces, cut like edges; only their visible
        // pieces are drawn.
        int box_capacity = 0, last_box = -1;
        ClearanceBox* boxes = nullptr;
        hatch_collect_boxes(doc, &box_capacity, &last_box, &boxes, viewType, camera, axoAngle1,
                            axoAngle2, sheet, viewport);
        const int clear = clearTextBoxes && last_box >= 0 ? 1 : 0;
        const double scale = view_drawing_scale(*doc, sheet, viewport);
        // Every point of the Document in user coordinates, with room for the
        // corners of box holes.
        const int point_total = doc->points.count;
        int work_count = point_total, work_capacity = point_total + 100;
        auto* work = static_cast<Point3*>(std::malloc(sizeof(Point3) * (work_capacity + 1)));
        HatchSegmentList lines{};
        int result = work == nullptr ? -1 : 0;
        for (int k = 1; result == 0 && k <= point_total; ++k)
            doc_point_xyz_ucs(*doc, 0, k, &work[k]);
        for (int p = 1; result == 0 && p <= part_count; ++p) {
            if (!considered_part(doc, p, &filter) || part_outside(doc, p, occ.box_planes)) continue;
            ws.hints.gather(doc, p, &stacks);
            doc_part_face_normals_build(doc, p);
            const int first = doc_part_first_face(*doc, p), last = doc_part_last_face(*doc, p);
            for (int f = first; result == 0 && f >= 1 && f <= last; ++f) {
                if (hatch_face_hatch_key(*doc, f) == 0) continue;
                const int* list = doc_face_index_list(*doc, 0, f);
                if (list == nullptr || doc_face_index_count(*doc, 0, f) < 1) continue;
                const Point3 first_point = point_of(*doc, std::abs(list[0]));
                if (dot(face_normal(*doc, p, f), eye.towards(first_point)) >= 0.0) continue;
                lines.count = 0;
                hatch_face(doc, f, p, &work, &work_count, &work_capacity, last_box + 1, boxes,
                           viewType, clear, &lines, sheet, viewport, camera, box_capacity);
                double origin[3] = {0, 0, 0}, along[3] = {1, 0, 0}, step[3] = {0, 1, 0};
                double step_length = 0;
                hatch_face_line_params(doc, p, f, scale, origin, along, step, &step_length);
                const Point3 o{origin[0], origin[1], origin[2]};
                const Point3 dir{along[0], along[1], along[2]};
                filter.excluded1 = f;
                filter.excluded2 = f;
                ws.hints.faces(doc, f, f);
                for (int i = 1; result == 0 && i <= lines.count; ++i) {
                    const HatchSegment& h = lines.items[i];
                    const Point3 su{h.start[0], h.start[1], h.start[2]};
                    const Point3 eu{h.end[0], h.end[1], h.end[2]};
                    Point3 sw{}, ew{};
                    input_ucs_to_world_safe(*doc, &sw, &su, 1);
                    input_ucs_to_world_safe(*doc, &ew, &eu, 1);
                    int count = 0;
                    result = split_line(doc, &count, &ws.piece_capacity, &ws.pieces, &sw, &ew,
                                        camera, &occ, &stacks, considered_part, occluding_face,
                                        &filter, &ws.hints);
                    if (result == 0 && count != 0 &&
                        !out.append(ws.pieces, count, h.pen, h.lineType, dot(sub(su, o), dir),
                                    dot(sub(eu, o), dir), true))
                        result = -1;
                }
            }
        }
        std::free(lines.items);
        std::free(work);
        std::free(boxes);
        if (result < 0) return finish(result);
    }
    return finish(0);
}
