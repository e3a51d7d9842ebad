// Edge-length chains and edge adjacency. See edge_chains.h.
#include "model/edge_chains.h"

#include <cmath>
#include <cstdlib>

#include "foundation/degree_math.h"
#include "foundation/grow_array.h"
#include "model/edge_attributes.h"
#include "model/geometry_tables.h"
#include "model/part_info_columns.h"
#include "model/part_table.h"
#include "model/services_used.h"

namespace {

// Caches are indexed by part from 1 to the part count. With no cache array, or a part outside that
// range, the answer is null, which callers turn into -1.
EdgeLengthCache* lengths_of(Document* doc, int part) {
    if (doc->edge_lengths == nullptr || part < 1 || part > doc->parts.count) return nullptr;
    return &doc->edge_lengths[part];
}

// Continuation test of two directions: the cosine of their angle above the
// limit, strictly; a zero length never continues.
bool continues(const double* d, double l, const double* dp, double lp, int dims, double cl) {
    // The !(x > 0) form also rejects NaN lengths. A degenerate edge therefore ends the chain
    // before it, starts one for itself, and makes the edge after it start fresh too.
    if (!(l > 0.0) || !(lp > 0.0)) return false;
    double s = 0.0;
    for (int a = 0; a < dims; ++a) s += d[a] * dp[a];
    // The comparison with the cosine limit is strict. With a 35 degree limit, cl is about 0.819,
    // so directions 30 degrees apart (0.866) continue and directions 40 degrees apart (0.766)
    // break; exactly at the limit also breaks.
    return s / (l * lp) > cl;
}

// Gives the smallest power of two not below need, and never less than 32: need 100 gives 128, need
// 10 gives 32. Power-of-two sizes let a mask replace the modulo in the probe loops.
int pow2_at_least(long long need) {
    long long size = 32;
    while (size < need) size *= 2;
    return static_cast<int>(size);
}

// Hashes the bytes of the three ints. Find and insert both use this hash, so a key always probes
// the same slots.
uint32_t key_hash(const int* key) {
    return hash_super_fast(key, 3 * sizeof(int));
}

}  // namespace

// ---- chains ----------------------------------------------------------------------------

int doc_part_edge_lengths_build(Document* doc, int part, EdgeLengthCache* entry) {
    const int count = doc_part_edge_count(*doc, part);
    // An edge count below 1 leaves the entry untouched and answers -1.
    if (count < 1) return -1;
    auto* lengths =
        static_cast<double*>(std::malloc(sizeof(double) * 2 * static_cast<size_t>(count)));
    if (lengths == nullptr) return -1;
    // The old buffer is freed only after the new one exists, so a failed allocation keeps the
    // previous chain lengths.
    std::free(entry->lengths);
    entry->lengths = lengths;
    entry->count = count;
    // Cosine of the part's smoothing angle, which continues tests each pair of neighbouring edges
    // against.
    const double cl = math_cos_deg(doc_part_smoothing_angle(*doc, part));
    const int first = doc_part_first_edge(*doc, part);

    double running = 0.0;
    int prev_end = 0, prev_pen = 0, prev_lt = 0;
    double prev_d[3] = {0, 0, 0};
    double prev_l = 0.0;
    for (int i = 0; i < count; ++i) {
        const int e = first + i;
        int s = 0, t = 0, lt = 0, pen = 0;
        doc_edge_points(*doc, 0, e, &s, &t);
        doc_edge_pen_linetype(*doc, 0, e, &lt, &pen);
        double a[3], b[3];
        doc_point_ucs(*doc, 0, s, &a[0], &a[1], &a[2]);
        doc_point_ucs(*doc, 0, t, &b[0], &b[1], &b[2]);
        const double d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const double l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        // An edge extends the chain only when it starts at the very point number the previous edge
        // ended at, has the same pen and line type, and turns by less than the smoothing angle.
        // The first edge has prev_l 0, so continues fails and it opens a chain.
        if (s == prev_end && pen == prev_pen && lt == prev_lt &&
            continues(d, l, prev_d, prev_l, 3, cl)) {
            // Lengths are measured along the chain: edges of length 2 and 3 in one chain get 0 to
            // 2 and 2 to 5.
            lengths[2 * i] = running;
            running += l;
            lengths[2 * i + 1] = running;
        } else {
            // A break restarts the running length at this edge, so the edge spans 0 to its own
            // length.
            lengths[2 * i] = 0.0;
            running = l;
            lengths[2 * i + 1] = l;
        }
        prev_end = t;
        prev_pen = pen;
        prev_lt = lt;
        for (int k = 0; k < 3; ++k) prev_d[k] = d[k];
        prev_l = l;
    }
    return 0;
}

// Builds only on first need: answers 0 when a cache is already present, and -1 when the part has
// no slot.
int doc_part_edge_lengths_ensure(Document* doc, int part) {
    EdgeLengthCache* e = lengths_of(doc, part);
    if (e == nullptr) return -1;
    if (e->lengths != nullptr) return 0;
    return doc_part_edge_lengths_build(doc, part, e);
}

int doc_part_edge_length_entry(Document* doc, int part, int edge, double* start, double* end) {
    const EdgeLengthCache* e = lengths_of(doc, part);
    if (e == nullptr || e->lengths == nullptr) return -1;
    // Edges are given as absolute numbers, and the cache index is their offset from the part's
    // first edge. On any failure start and end are not written.
    const int i = edge - doc_part_first_edge(*doc, part);
    if (i < 0 || i >= e->count) return -1;
    *start = e->lengths[2 * i];
    *end = e->lengths[2 * i + 1];
    return 0;
}

void doc_part_edge_lengths_free(Document* doc, int part) {
    // Bounded by the part capacity, not the count, so caches in slots past the current part count
    // can be released too.
    if (doc->edge_lengths == nullptr || part < 1 || part > doc->parts.capacity) return;
    doc_part_edge_lengths_free_entry(&doc->edge_lengths[part]);
}

void doc_part_edge_lengths_free_entry(EdgeLengthCache* entry) {
    if (entry->lengths == nullptr && entry->count == 0)
        return;  // nothing built: leave the page alone
    // After freeing, the entry is zeroed, so a second free or a later ensure sees nothing built.
    std::free(entry->lengths);
    *entry = EdgeLengthCache{};
}

// Drops the pointer and count without freeing; whatever else holds the same buffer keeps it.
void doc_part_edge_lengths_forget(EdgeLengthCache* entry) {
    *entry = EdgeLengthCache{};
}

void doc_part_edge_lengths_move(EdgeLengthCache* target, EdgeLengthCache* source) {
    // Moving onto itself returns early, because zeroing the source would then lose the buffer.
    // Otherwise ownership passes to the target and the source is zeroed, so freeing both frees the
    // buffer once.
    if (target == source) return;
    *target = *source;
    *source = EdgeLengthCache{};
}

void doc_edge_length_caches_free_all(Document* doc) {
    if (doc->edge_lengths == nullptr) return;
    // Covers parts 1 to count only; slot 0 is not visited.
    for (int p = 1; p <= doc->parts.count; ++p) {
        doc_part_edge_lengths_free_entry(&doc->edge_lengths[p]);
    }
}

int drawing2d_segment_lengths_build(const Document* doc, Drawing2D* drawing) {
    // Without both the start and the end arrays nothing is written.
    if (drawing->startLengths == nullptr || drawing->endLengths == nullptr) return -1;
    double limit = doc->settings.DF_RundungsWinkel;
    // A rounding angle above 90 degrees is replaced by 35: a setting of 120 gives cos 35 degrees,
    // about 0.819.
    if (limit > 90.0) limit = 35.0;
    const double cl = math_cos_deg(limit);
    bool have_prev = false;
    int prev_pen = 0, prev_lt = 0;
    double prev_end[2] = {0, 0}, prev_d[2] = {0, 0}, prev_l = 0.0;
    double running = 0.0;
    auto point = [&](int number, double* out) {
        // The sign of a point number is dropped. A missing point table or a number out of range
        // reads as the origin.
        const int n = number < 0 ? -number : number;
        out[0] = out[1] = 0.0;
        if (drawing->points != nullptr && n >= 1 && n <= drawing->pointCount) {
            out[0] = drawing->points[n][0];
            out[1] = drawing->points[n][1];
        }
    };
    for (int k = 1; k <= drawing->segmentCount; ++k) {
        const int s = drawing->segmentStart[k];
        // Segments whose start is 0 or below are skipped. Their length entries are not written and
        // the chain state is not reset, so the next segment is compared with the last one
        // processed.
        if (s <= 0) continue;
        double a[2], b[2];
        point(s, a);
        point(drawing->segmentEnd[k], b);
        const double d[2] = {b[0] - a[0], b[1] - a[1]};
        const double l = std::sqrt(d[0] * d[0] + d[1] * d[1]);
        const int pen = drawing->segmentPen != nullptr ? drawing->segmentPen[k] : 0;
        const int lt = drawing->segmentLineType != nullptr ? drawing->segmentLineType[k] : 0;
        // Unlike the 3D chains, continuity here is judged by coordinates: the start must lie
        // within geom_tolerance of the previous end, whatever its point number.
        const double gap = std::hypot(a[0] - prev_end[0], a[1] - prev_end[1]);
        if (have_prev && pen == prev_pen && lt == prev_lt && gap < geom_tolerance &&
            continues(d, l, prev_d, prev_l, 2, cl)) {
            drawing->startLengths[k] = running;
            running += l;
            drawing->endLengths[k] = running;
        } else {
            drawing->startLengths[k] = 0.0;
            running = l;
            drawing->endLengths[k] = l;
        }
        have_prev = true;
        prev_pen = pen;
        prev_lt = lt;
        prev_end[0] = b[0];
        prev_end[1] = b[1];
        prev_d[0] = d[0];
        prev_d[1] = d[1];
        prev_l = l;
    }
    return 0;
}

// ---- adjacency -------------------------------------------------------------------------

int hash_face_side_find(const uint32_t* hash, const int* keys, int mask, const int* key,
                        uint32_t h) {
    if (hash == nullptr) return -1;
    const uint32_t m = static_cast<uint32_t>(mask);
    // Double hashing: the slot comes from the low bits, and the step from bits 16 upward, forced
    // odd. In a power-of-two table an odd step visits every slot within mask + 1 probes, so the
    // loop ends even on a full table.
    uint32_t slot = h & m;
    const uint32_t step = ((h >> 16) & m) | 1u;
    for (uint32_t probes = 0; probes <= m; ++probes) {
        // A zero hash marks a never-used slot, which ends the probe chain: the key is absent.
        if (hash[slot] == 0) return -1;
        const int* k = &keys[3 * slot];
        // The stored hash is checked first as a cheap filter, but all three ints must still match.
        if (hash[slot] == h && k[0] == key[0] && k[1] == key[1] && k[2] == key[2]) {
            return static_cast<int>(slot);
        }
        slot = (slot + step) & m;
    }
    return -1;
}

int hash_face_side_insert(uint32_t* hash, int* keys, int mask, const int* key) {
    // There is no duplicate check: inserting a key twice fills two slots, and find returns
    // whichever it reaches first.
    const uint32_t h = key_hash(key);
    const uint32_t m = static_cast<uint32_t>(mask);
    uint32_t slot = h & m;
    const uint32_t step = ((h >> 16) & m) | 1u;
    // The tables stay at most half full: an empty slot is always reached.
    while (hash[slot] != 0) slot = (slot + step) & m;
    hash[slot] = h;
    keys[3 * slot] = key[0];
    keys[3 * slot + 1] = key[1];
    keys[3 * slot + 2] = key[2];
    return static_cast<int>(slot);
}

int doc_part_adjacency_build(Document* doc, int part) {
    // Answers -1 without an adjacency array or for a part out of range, 1 when this part's table
    // is already built, and 0 after a build.
    if (doc->adjacency == nullptr || part < 1 || part > doc->parts.count) return -1;
    EdgeAdjacencyTable* t = &doc->adjacency[part];
    if (t->hash != nullptr) return 1;
    const int edges = doc_part_edge_count(*doc, part);
    const int first_face = doc_part_first_face(*doc, part);
    const int faces = doc_part_face_count(*doc, part);
    const int first_point = doc_part_first_point(*doc, part);
    const int first_edge = doc_part_first_edge(*doc, part);
    long long sides = 0;
    // Sums the index counts of the part's faces to get the total number of sides, which sizes the
    // temporary side table.
    for (int f = 0; f < faces; ++f) sides += doc_face_index_count(*doc, 0, first_face + f);

    // Each edge inserts at most two keys into the main table and each side one key into the
    // temporary table. Sizing them to at least 4 x edges and 2 x sides keeps both at most half
    // full. Example: 100 edges give 512 slots, and 300 sides give 1024.
    const int size = pow2_at_least(4LL * edges);
    const int temp_size = pow2_at_least(2 * sides);
    t->mask = size - 1;
    t->hash = static_cast<uint32_t*>(std::calloc(static_cast<size_t>(size), sizeof(uint32_t)));
    t->keys = static_cast<int*>(std::malloc(sizeof(int) * 3 * static_cast<size_t>(size)));
    t->edges = static_cast<int*>(std::malloc(sizeof(int) * static_cast<size_t>(size)));
    auto* temp_hash =
        static_cast<uint32_t*>(std::calloc(static_cast<size_t>(temp_size), sizeof(uint32_t)));
    auto* temp_keys =
        static_cast<int*>(std::malloc(sizeof(int) * 3 * static_cast<size_t>(temp_size)));
    // On any failed allocation everything is released, including the partial main table, which
    // doc_adjacency_free zeroes so that a later call can try again.
    if (t->hash == nullptr || t->keys == nullptr || t->edges == nullptr || temp_hash == nullptr ||
        temp_keys == nullptr) {
        doc_adjacency_free(t);
        std::free(temp_hash);
        std::free(temp_keys);
        return -1;
    }
    const int temp_mask = temp_size - 1;

    // Every side of every face: (from, to, face), part-relative.
    for (int f = 1; f <= faces; ++f) {
        int count = 0;
        const int* list = doc_face_index_list_and_count(*doc, 0, first_face + f - 1, &count);
        if (list == nullptr) continue;
        for (int i = 0; i < count; ++i) {
            // Negative entries are never the start of a side. A side ends at the next entry,
            // wrapping to the first entry for the last side, with its sign dropped.
            if (list[i] < 0) continue;
            const int next = list[i + 1 < count ? i + 1 : 0];
            // Side keys are (from, to, face), counted from the part's first point and first face,
            // so the part's first point is 1.
            const int key[3] = {list[i] - first_point + 1,
                                (next < 0 ? -next : next) - first_point + 1, f};
            hash_face_side_insert(temp_hash, temp_keys, temp_mask, key);
        }
    }

    auto find = [&](int s, int e, int f) {
        const int key[3] = {s, e, f};
        return hash_face_side_find(temp_hash, temp_keys, temp_mask, key, key_hash(key));
    };
    // Main-table keys put the face first, as (face, from, to), unlike the side keys. The stored
    // value is the part-relative edge number.
    auto insert = [&](int face, int from, int to, int value, int temp_slot) {
        const int key[3] = {face, from, to};
        const int slot = hash_face_side_insert(t->hash, t->keys, t->mask, key);
        t->edges[slot] = value;
        // Only the key is cleared, not the hash slot, so probe chains that pass through this slot
        // stay intact for other keys.
        temp_keys[3 * temp_slot] = 0;  // spent: never matches again
    };
    for (int e = 1; e <= edges; ++e) {
        int f1 = 0, f2 = 0;
        doc_edge_faces(*doc, 0, first_edge + e - 1, &f1, &f2);
        // Edges with no first face have no side to claim and are skipped.
        if (f1 == 0) continue;
        int s = 0, tt = 0;
        doc_edge_points(*doc, 0, first_edge + e - 1, &s, &tt);
        s = s - first_point + 1;
        tt = tt - first_point + 1;
        f1 = f1 - first_face + 1;
        // A one-sided edge keeps f2 at 0.
        f2 = f2 != 0 ? f2 - first_face + 1 : 0;
        // The sides of the second face are looked up only when it exists.
        const int h = find(s, tt, f1);
        const int d = find(tt, s, f1);
        const int e2 = f2 != 0 ? find(s, tt, f2) : -1;
        const int fr = f2 != 0 ? find(tt, s, f2) : -1;
        // along counts the edge's sides that run s to tt in the first face or tt to s in the
        // second; against counts the reverse. The majority orientation is used, and ties go to
        // along. Example: finding only h gives along 1 and against 0, so (f1, s, tt) maps to e;
        // finding only d gives 0 against 1, so (f1, tt, s) does.
        const int along = (fr >= 0) + (h >= 0);
        const int against = (d >= 0) + (e2 >= 0);
        if (along >= against) {
            // On this branch each face falls back to the other direction when its preferred side
            // is missing; the against branch has no such fallback.
            if (h >= 0) {
                insert(f1, s, tt, e, h);
            } else if (d >= 0) {
                insert(f1, tt, s, e, d);
            }
            if (fr >= 0) {
                insert(f2, tt, s, e, fr);
            } else if (e2 >= 0) {
                insert(f2, s, tt, e, e2);
            }
        } else {
            if (d >= 0) insert(f1, tt, s, e, d);
            if (e2 >= 0) insert(f2, s, tt, e, e2);
        }
    }
    std::free(temp_hash);
    std::free(temp_keys);
    return 0;
}

int doc_part_edge_of_face_side(const Document* doc, int part, int face, int from, int to) {
    // Answers 0 when no table exists for the part, the part is out of range or nothing matches.
    // from and to are absolute point numbers whose sign is dropped.
    if (doc->adjacency == nullptr || part < 1 || part > doc->parts.count) return 0;
    const EdgeAdjacencyTable& t = doc->adjacency[part];
    if (t.hash == nullptr) return 0;
    const int first_point = doc_part_first_point(*doc, part);
    const int key[3] = {face - doc_part_first_face(*doc, part) + 1,
                        (from < 0 ? -from : from) - first_point + 1,
                        (to < 0 ? -to : to) - first_point + 1};
    const int slot = hash_face_side_find(t.hash, t.keys, t.mask, key, key_hash(key));
    if (slot < 0) return 0;
    // The part-relative edge stored at build time is turned back into an absolute edge number.
    return t.edges[slot] + doc_part_first_edge(*doc, part) - 1;
}

void doc_part_free_adjacency(Document* doc, int part) {
    // Bounded by capacity, like the cache free, so slots beyond the current part count can still
    // be released.
    if (doc->adjacency == nullptr || part < 1 || part > doc->parts.capacity) return;
    doc_adjacency_free(&doc->adjacency[part]);
}

void doc_adjacency_free(EdgeAdjacencyTable* entry) {
    // Nothing built: leave the page alone.
    if (!entry->hash && !entry->keys && !entry->edges && entry->mask == 0) return;
    std::free(entry->hash);
    std::free(entry->keys);
    std::free(entry->edges);
    *entry = EdgeAdjacencyTable{};
}

void doc_adjacency_move(EdgeAdjacencyTable* target, EdgeAdjacencyTable* source) {
    if (target == source) return;
    *target = *source;
    *source = EdgeAdjacencyTable{};
}

void doc_free_adjacency_tables(Document* doc) {
    if (doc->adjacency == nullptr) return;
    // Starts at slot 0, unlike the cache loop, so the slot below the first part is freed too.
    for (int p = 0; p <= doc->parts.count; ++p) doc_adjacency_free(&doc->adjacency[p]);
}

// ---- edge attribute records ------------------------------------------------------------

void doc_edge_attributes_alloc(EdgeAttributes** out, int count) {
    *out = nullptr;
    // A count below 1 or a failed allocation leaves *out null. Otherwise every record starts as a
    // copy of the empty record, with router_int2 at -1.
    if (count < 1) return;
    auto* records = static_cast<EdgeAttributes*>(
        std::malloc(sizeof(EdgeAttributes) * static_cast<size_t>(count)));
    if (records == nullptr) return;
    for (int i = 0; i < count; ++i) records[i] = doc_edge_attributes_empty();
    *out = records;
}

void doc_edge_attributes_free(EdgeAttributes** records) {
    // The caller's pointer is nulled, so a second call passes null to free, which does nothing.
    std::free(*records);
    *records = nullptr;
}

void doc_edge_attributes_reset(EdgeAttributes* record) {
    *record = doc_edge_attributes_empty();
}
