// Geometry tables of points, edges and faces: growth, single-element access,
// part-relative addressing and the user coordinate system on the way in and
// out. See geometry_tables.h for the addressing and range conventions.
#include "model/geometry_tables.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <malloc.h>

#include "foundation/grow_array.h"
#include "foundation/large_blocks.h"
#include "model/change_notify.h"
#include "model/edge_attributes.h"
#include "model/geometry_copies.h"
#include "model/part_table.h"
#include "model/pens.h"
#include "model/services_used.h"

namespace {

// Points, edges and faces grow by this many numbers at a time.
constexpr int kGrowStep = 10000;

// Highest room of a table: point coordinates are addressed as 3n + 3 in int
// arithmetic, so no table may come near the int range.
constexpr long long kMaxRoom = 700'000'000;

bool room_ok(long long capacity, long long n) {
    return capacity >= 0 && capacity + n <= kMaxRoom;
}

// The internal-error box of a half-set face pair is shown once per run.
bool face_pair_error_shown = false;

constexpr const char* kFacePairErrorText =
    "Sie haben eine Fehlerquelle entdeckt.\n"
    "Bitte teilen Sie uns die zuletzt ausgef\xC3\xBChrte Funktion mit:\n"
    "support@kavro-viewer.invalid\n"
    "die Entwickler sind Ihnen sehr dankbar";

// A block of `bytes` holding the first `keep` bytes of `block`, which is
// freed; null with the old block unchanged when memory cannot be obtained.
// A large block is made anew and only the bytes in use are copied: a
// reallocation would copy the whole old block, whose huge-page rounding and
// alignment can make it half as large again as the room in use, into fresh
// pages that each fault on their first write.
void* move_block(void* block, size_t keep, size_t bytes) {
    if (!block || bytes < kBlockLargeFrom) return block_realloc(block, bytes);
    void* p = block_realloc(nullptr, bytes);
    if (!p) return nullptr;
    std::memcpy(p, block, std::min({keep, bytes, malloc_usable_size(block)}));
    std::free(block);
    return p;
}

// Makes `column` hold at least `bytes`, of which the first `keep` (the old
// room) are kept. The tables grow their capacity by
// fixed steps; the block underneath at least doubles, as a standard vector
// does, so that a long run of appends copies each byte about once in all
// and takes about twice the column's size of fresh memory (growing by half
// copied each byte twice and took three times its size). The
// block's real size is asked of the allocator, so a column that someone else
// reallocated to an exact size is still judged correctly. On failure the
// old block stays and false is returned.
bool reserve_block(void*& column, size_t keep, size_t bytes) {
    const size_t have = column ? malloc_usable_size(column) : 0;
    if (have >= bytes) return true;
    const size_t roomy = 2 * have;
    void* p = roomy > bytes ? move_block(column, keep, roomy) : nullptr;
    if (!p) p = move_block(column, keep, bytes);
    if (!p) return false;
    column = p;
    return true;
}

// Grows `column` from `old_slots` to `new_slots` elements, keeping the old
// ones and zeroing the new ones (when `zero`). On failure the old block
// stays.
template <class T>
bool grow_column(T*& column, size_t old_slots, size_t new_slots, bool zero = true) {
    void* p = column;
    if (!reserve_block(p, old_slots * sizeof(T), new_slots * sizeof(T))) return false;
    column = static_cast<T*>(p);
    if (zero && new_slots > old_slots)
        std::memset(static_cast<void*>(column + old_slots), 0, (new_slots - old_slots) * sizeof(T));
    return true;
}

// A zeroed column of `slots` elements.
template <class T>
T* zeroed_column(size_t slots) {
    return static_cast<T*>(std::calloc(slots, sizeof(T)));
}

// A column of `slots` elements whose contents the caller writes: in
// large-block memory (huge pages where the system gives them) and not
// cleared, since clearing would write every page once more before the read
// does.
template <class T>
T* unwritten_column(size_t slots) {
    return static_cast<T*>(block_realloc(nullptr, slots * sizeof(T)));
}

template <class T>
void free_column(T*& column) {
    std::free(static_cast<void*>(column));
    column = nullptr;
}

// Doubles of a coordinates array with room for point numbers 0..n.
size_t coord_slots(int n) {
    return 3 * (static_cast<size_t>(n) + 1) + 1;
}

void mark_geometry_changed() {
    section_model_changed(1);
}

// ---- points ----

int abs_point(const Document& doc, int part, int number) {
    return part > 0 ? doc_part_first_point(doc, part) + number - 1 : number;
}

bool point_ok(const Document& doc, int n) {
    return n >= 1 && n <= doc.points.capacity && doc.points.coords;
}

// ---- edges ----

bool edge_ok(const Document& doc, int e) {
    return e >= 1 && e <= doc.edges.capacity && doc.edges.start;
}

// In use: within the count (and the room).
bool edge_in_use(const Document& doc, int e) {
    return edge_ok(doc, e) && e <= doc.edges.count;
}

void check_face_pair(int face1, int face2) {
    if (face1 == 0 && face2 != 0 && !face_pair_error_shown) {
        face_pair_error_shown = true;
        ui2_message_box(kFacePairErrorText);
    }
}

int clamp_linetype(int lt) {
    return lt >= 1 && lt <= 20 ? lt : 1;
}
int clamp_pen(int pen) {
    return pen >= 1 && pen <= 10 ? pen : 1;
}

// ---- faces ----

bool face_ok(const Document& doc, int f) {
    return f >= 1 && f <= doc.faces.capacity && doc.faces.records;
}

int abs_face(const Document& doc, int part, int face) {
    return part > 0 ? doc_part_first_face(doc, part) + face - 1 : face;
}

// The face's run lies inside the index array.
bool face_run_ok(const Document& doc, int f) {
    if (!face_ok(doc, f) || !doc.faces.indices) return false;
    const FaceRecord& r = doc.faces.records[f];
    return r.count >= 0 && r.start >= 1 &&
           static_cast<long long>(r.start) + r.count - 1 <= doc.faces.index_capacity;
}

}  // namespace

// =============================================================================
// Points
// =============================================================================

int doc_point_count(Document* doc, int value) {
    if (value != -1) doc->points.count = value;
    return doc->points.count;
}

int doc_points_need_growth(const Document& doc, int n) {
    return doc.points.capacity < doc.points.count + n + 5 ? 1 : 0;
}

int doc_grow_points(Document* doc, int n) {
    PointTable& t = doc->points;
    if (n < 1) return KV_OK;
    if (!room_ok(t.capacity, n)) return KV_FAIL;
    const int old_cap = t.capacity;
    const int new_cap = old_cap + n;
    // Coordinates are written when a point takes its number; the new room is
    // not cleared, which would touch every page twice. Point 0 reads as zero.
    // The room kept is that of doc_alloc_points, five numbers past the
    // capacity, which a table made for a reader holds zeroed.
    const bool first = !t.coords;
    if (!grow_column(t.coords, first ? 0 : coord_slots(old_cap + 5), coord_slots(new_cap), false))
        return KV_FAIL;
    if (first) std::fill_n(t.coords, 4, 0.0);
    if (t.ids && !grow_column(t.ids, old_cap + 1, new_cap + 1)) return KV_FAIL;
    if (t.assoc && !grow_column(t.assoc, old_cap + 1, new_cap + 1)) return KV_FAIL;
    t.capacity = new_cap;
    return KV_OK;
}

int doc_alloc_points(Document* doc) {
    PointTable& t = doc->points;
    if (t.capacity == 0) t.capacity = t.count;
    if (!room_ok(t.capacity, 5)) return KV_FAIL;
    double* p = zeroed_column<double>(coord_slots(t.capacity + 5));
    if (!p) return KV_FAIL;
    std::free(t.coords);
    t.coords = p;
    return KV_OK;
}

int doc_alloc_points_for_reading(Document* doc) {
    PointTable& t = doc->points;
    if (t.capacity == 0) t.capacity = t.count;
    if (t.count < 0 || t.count > t.capacity || !room_ok(t.capacity, 5)) return KV_FAIL;
    const size_t slots = coord_slots(t.capacity + 5);
    double* p = unwritten_column<double>(slots);
    if (!p) return KV_FAIL;
    std::free(t.coords);
    t.coords = p;
    return KV_OK;
}

void doc_points_set_unread(Document* doc) {
    PointTable& t = doc->points;
    if (!t.coords) return;
    // Point 0 and the coordinates after the last point read.
    std::fill_n(t.coords, 4, 0.0);
    std::fill(t.coords + coord_slots(t.count), t.coords + coord_slots(t.capacity + 5), 0.0);
}

int doc_points_alloc_values(Document* doc) {
    PointTable& t = doc->points;
    if (t.assoc) return KV_OK;
    t.assoc = zeroed_column<AssocRecord>(t.capacity + 1);
    return t.assoc ? KV_OK : KV_FAIL;
}

int doc_points_alloc_ids(Document* doc) {
    PointTable& t = doc->points;
    if (t.ids) return KV_OK;
    t.ids = zeroed_column<int>(t.capacity + 1);
    return t.ids ? KV_OK : KV_FAIL;
}

int doc_add_point(Document* doc, int /*ignored*/, double x, double y, double z, int ucs_flag) {
    PointTable& t = doc->points;
    // The common case, as a reader or a modeller adds point after point:
    // world coordinates into room that is already there. The same steps as
    // the general case below, without its calls.
    if (ucs_flag == 0 && t.coords && t.capacity >= t.count + 6) [[likely]] {
        const int n = ++t.count;
        double* c = t.coords + 3 * n + 1;
        c[0] = x;
        c[1] = y;
        c[2] = z;
        if (t.ids) t.ids[n] = 0;
        if (t.assoc) t.assoc[n] = AssocRecord{0, 0};
        mark_geometry_changed();
        return n;
    }
    if (doc_points_need_growth(*doc, 1) && doc_grow_points(doc, kGrowStep) < 0) return KV_FAIL;
    const int n = ++t.count;
    doc_set_point(doc, 0, n, x, y, z, ucs_flag);  // marks the geometry changed
    if (t.ids) t.ids[n] = 0;
    if (t.assoc) t.assoc[n] = AssocRecord{0, 0};
    return n;
}

int doc_add_point_xyz(Document* doc, int ignored, double x, double y, double z) {
    return doc_add_point(doc, ignored, x, y, z, 0);
}

int doc_append_point_copies(Document* doc, int from, int to, const double* offset) {
    const int n = to - from + 1;
    if (n < 1) return KV_OK;
    // The room that appending one by one would reach, in the same steps.
    while (doc_points_need_growth(*doc, n))
        if (doc_grow_points(doc, kGrowStep) < 0) return KV_FAIL;
    PointTable& t = doc->points;
    const double d[3] = {offset ? offset[0] : 0.0, offset ? offset[1] : 0.0,
                         offset ? offset[2] : 0.0};
    for (int p = from; p <= to; ++p) {
        const int k = ++t.count;
        double* c = t.coords + 3 * k + 1;
        if (point_ok(*doc, p)) {
            const double* s = t.coords + 3 * p + 1;
            // Without an offset the stored values are kept bit for bit
            // (adding 0 would turn -0 into +0).
            for (int a = 0; a < 3; ++a) c[a] = offset ? s[a] + d[a] : s[a];
        } else {
            for (int a = 0; a < 3; ++a) c[a] = offset ? 0.0 + d[a] : 0.0;
        }
        if (t.ids) t.ids[k] = 0;
        if (t.assoc) t.assoc[k] = AssocRecord{0, 0};
    }
    mark_geometry_changed();
    return KV_OK;
}

void doc_point(const Document& doc, int part, int number, double* x, double* y, double* z) {
    const int n = abs_point(doc, part, number);
    if (!point_ok(doc, n)) {
        *x = *y = *z = 0.0;
        return;
    }
    const double* c = doc.points.coords + 3 * n + 1;
    *x = c[0];
    *y = c[1];
    *z = c[2];
}

void doc_point_xyz(const Document& doc, int part, int number, Point3* out) {
    doc_point(doc, part, number, &out->x, &out->y, &out->z);
}

double doc_point_coordinate(const Document& doc, int /*ignored*/, int number, int axis) {
    if (axis < 1 || axis > 3 || !point_ok(doc, number)) return 0.0;
    return doc.points.coords[3 * number + axis];
}

void doc_point_ucs(const Document& doc, int part, int number, double* x, double* y, double* z) {
    Point3 world;
    doc_point(doc, part, number < 0 ? -number : number, &world.x, &world.y, &world.z);
    Point3 user;
    input_world_to_ucs(doc, &user, &world, 1);
    *x = user.x;
    *y = user.y;
    *z = user.z;
}

void doc_point_xyz_ucs(const Document& doc, int part, int number, Point3* out) {
    doc_point_ucs(doc, part, number, &out->x, &out->y, &out->z);
}

double doc_point_coordinate_ucs(const Document& doc, int /*ignored*/, int number, int axis) {
    if (axis < 1 || axis > 3) return 0.0;
    Point3 p;
    doc_point_ucs(doc, 0, number, &p.x, &p.y, &p.z);
    return axis == 1 ? p.x : axis == 2 ? p.y : p.z;
}

void doc_points_ucs(const Document& doc, int n, const int* list, double* out) {
    if (!list) return;
    for (int i = 1; i <= n; ++i)
        doc_point_ucs(doc, 0, list[i], &out[3 * i + 1], &out[3 * i + 2], &out[3 * i + 3]);
}

double* doc_point_coordinates(const Document& doc) {
    return doc.points.coords;
}

void doc_set_point(Document* doc, int part, int number, double x, double y, double z,
                   int ucs_flag) {
    if (ucs_flag) {
        const Point3 user{x, y, z};
        Point3 world;
        input_ucs_to_world(*doc, &world, &user, 1);
        doc_set_point_raw(doc, part, number, world.x, world.y, world.z);
    } else {
        doc_set_point_raw(doc, part, number, x, y, z);
    }
}

void doc_set_point_raw(Document* doc, int part, int number, double x, double y, double z) {
    const int n = abs_point(*doc, part, number);
    if (!point_ok(*doc, n)) return;
    double* c = doc->points.coords + 3 * n + 1;
    c[0] = x;
    c[1] = y;
    c[2] = z;
    mark_geometry_changed();
}

void doc_set_point_coordinate(Document* doc, int part, int number, int axis, double value) {
    const int n = abs_point(*doc, part, number);
    if (axis < 1 || axis > 3 || !point_ok(*doc, n)) return;
    doc->points.coords[3 * n + axis] = value;
    mark_geometry_changed();
}

void doc_copy_point(Document* doc, int target, int source, int flag) {
    if (!point_ok(*doc, target) || !point_ok(*doc, source)) return;
    PointTable& t = doc->points;
    std::memmove(t.coords + 3 * target + 1, t.coords + 3 * source + 1, 3 * sizeof(double));
    if (flag) {
        if (t.ids) t.ids[target] = t.ids[source];
        if (t.assoc) t.assoc[target] = t.assoc[source];
    }
    mark_geometry_changed();
}

int doc_point_id(const Document& doc, int /*ignored*/, int number) {
    return point_ok(doc, number) && doc.points.ids ? doc.points.ids[number] : 0;
}

void doc_point_set_id(Document* doc, int /*ignored*/, int number, int value) {
    if (point_ok(*doc, number) && doc->points.ids) doc->points.ids[number] = value;
}

unsigned doc_point_assoc_key(const Document& doc, int /*ignored*/, int number) {
    return point_ok(doc, number) && doc.points.assoc ? doc.points.assoc[number].key : 0u;
}

int doc_point_assoc_type(const Document& doc, int /*ignored*/, int number) {
    return point_ok(doc, number) && doc.points.assoc ? doc.points.assoc[number].type : 0;
}

void doc_point_set_assoc_key(Document* doc, int /*ignored*/, int number, unsigned value) {
    if (point_ok(*doc, number) && doc->points.assoc) doc->points.assoc[number].key = value;
}

void doc_point_set_assoc_type(Document* doc, int /*ignored*/, int number, int value) {
    if (point_ok(*doc, number) && doc->points.assoc) doc->points.assoc[number].type = value;
}

int doc_part_point_by_assoc(const Document& doc, int part, unsigned key, int type) {
    if (key == 0 || !doc.points.assoc || (type != 1 && type != 2)) return 0;
    const int first = std::max(doc_part_first_point(doc, part), 1);
    const int last = std::min(doc_part_last_point(doc, part), doc.points.capacity);
    for (int n = first; n <= last; ++n) {
        const AssocRecord& a = doc.points.assoc[n];
        if (a.key == key && a.type == type) return n;
    }
    return 0;
}

void doc_free_points(PointTable* table) {
    free_column(table->coords);
    free_column(table->ids);
    free_column(table->assoc);
    table->count = 0;
    table->capacity = 0;
    table->max_id = 0;
}

// =============================================================================
// Edges
// =============================================================================

int doc_edge_count(Document* doc, int value) {
    if (value != -1) doc->edges.count = value;
    return doc->edges.count;
}

int doc_edge_capacity(Document* doc, int value) {
    if (value != -1) doc->edges.capacity = value;
    return doc->edges.capacity;
}

namespace {

// doc_grow_edges, leaving slots count+1 .. count+`unwritten` of the main
// columns as the heap gives them.
int grow_edges(Document* doc, int n, int unwritten) {
    EdgeTable& t = doc->edges;
    if (n < 1) return KV_OK;
    if (!room_ok(t.capacity, n)) return KV_FAIL;
    // The main columns hold capacity + 4 entries (any smaller block made by
    // the reader is grown the same way); the optional columns grow with them.
    const size_t old_slots = t.start ? static_cast<size_t>(t.capacity) + 2 : 0;
    const size_t new_slots = static_cast<size_t>(t.capacity) + n + 4;
    int** main_columns[] = {&t.start, &t.end, &t.face1, &t.face2, &t.pen, &t.linetype};
    // Slots from the count up to the old room are zero already.
    const size_t written_to = static_cast<size_t>(t.count) + std::max(unwritten, 0) + 1;
    for (int** c : main_columns) {
        const size_t kept = *c ? old_slots : 0;
        const size_t zero_from = kept > 0 ? std::max(kept, written_to) : 0;
        if (!grow_column(*c, kept, new_slots, false)) return KV_FAIL;
        if (zero_from < new_slots) std::fill(*c + zero_from, *c + new_slots, 0);
    }
    const size_t old_opt = static_cast<size_t>(t.capacity) + 1;
    if (t.attributes && !grow_column(t.attributes, old_opt, new_slots)) return KV_FAIL;
    if (t.ids && !grow_column(t.ids, old_opt, new_slots)) return KV_FAIL;
    if (t.assoc && !grow_column(t.assoc, old_opt, new_slots)) return KV_FAIL;
    t.capacity += n;
    return KV_OK;
}

}  // namespace

int doc_grow_edges(Document* doc, int n) {
    return grow_edges(doc, n, 0);
}

int doc_grow_edges_unwritten(Document* doc, int n, int unwritten) {
    return grow_edges(doc, n, std::min(unwritten, n));
}

int doc_alloc_edges(Document* doc) {
    EdgeTable& t = doc->edges;
    if (t.capacity == 0) t.capacity = t.count;
    if (!room_ok(t.capacity, 2)) return KV_FAIL;
    int** main_columns[] = {&t.start, &t.end, &t.face1, &t.face2, &t.pen, &t.linetype};
    for (int** c : main_columns) {
        int* p = zeroed_column<int>(static_cast<size_t>(t.capacity) + 2);
        if (!p) return KV_FAIL;
        std::free(*c);
        *c = p;
    }
    return KV_OK;
}

int doc_alloc_edges_for_reading(Document* doc) {
    EdgeTable& t = doc->edges;
    if (t.capacity == 0) t.capacity = t.count;
    if (t.count < 0 || t.count > t.capacity || !room_ok(t.capacity, 2)) return KV_FAIL;
    const size_t slots = static_cast<size_t>(t.capacity) + 2;
    int* made[6] = {};
    for (int*& c : made) {
        c = unwritten_column<int>(slots);
        if (!c) {
            for (int* m : made) std::free(m);
            return KV_FAIL;
        }
    }
    int** main_columns[] = {&t.start, &t.end, &t.face1, &t.face2, &t.pen, &t.linetype};
    for (int k = 0; k < 6; ++k) {
        std::free(*main_columns[k]);
        *main_columns[k] = made[k];
    }
    return KV_OK;
}

void doc_edges_set_unread(Document* doc) {
    EdgeTable& t = doc->edges;
    const size_t slots = static_cast<size_t>(t.capacity) + 2;
    // Entry 0 and the room after the last edge read.
    for (int* c : {t.start, t.end, t.face1, t.face2, t.pen, t.linetype}) {
        if (!c) continue;
        c[0] = 0;
        std::fill(c + t.count + 1, c + slots, 0);
    }
}

int doc_edges_alloc_values(Document* doc) {
    EdgeTable& t = doc->edges;
    if (t.assoc) return KV_OK;
    t.assoc = zeroed_column<AssocRecord>(static_cast<size_t>(t.capacity) + 1);
    return t.assoc ? KV_OK : KV_FAIL;
}

int doc_edges_alloc_attributes(Document* doc) {
    EdgeTable& t = doc->edges;
    if (t.attributes) return KV_OK;
    t.attributes = zeroed_column<EdgeAttributes>(static_cast<size_t>(t.capacity) + 1);
    return t.attributes ? KV_OK : KV_FAIL;
}

int doc_edges_alloc_ids(Document* doc) {
    EdgeTable& t = doc->edges;
    if (t.ids) return KV_OK;
    t.ids = zeroed_column<int>(static_cast<size_t>(t.capacity) + 1);
    return t.ids ? KV_OK : KV_FAIL;
}

int doc_append_edge(Document* doc) {
    EdgeTable& t = doc->edges;
    if (t.count + 5 >= t.capacity && doc_grow_edges(doc, kGrowStep) < 0) return KV_FAIL;
    const int e = t.count + 1;
    t.start[e] = 0;
    t.end[e] = 0;
    t.face1[e] = 0;
    t.face2[e] = 0;
    if (t.attributes) t.attributes[e] = doc_edge_attributes_empty();
    if (t.ids) t.ids[e] = 0;
    if (t.assoc) t.assoc[e] = AssocRecord{0, 0};
    t.count = e;
    mark_geometry_changed();
    return KV_OK;
}

int doc_add_edge_with_attributes(Document* doc, int start, int end, int face1, int face2,
                                 int linetype, int pen, const EdgeAttributes* attributes) {
    if (doc_append_edge(doc) < 0) return KV_FAIL;
    const int e = doc->edges.count;
    return doc_set_edge(doc, 0, e, start, end, face1, face2, linetype, pen, attributes);
}

int doc_append_edges_shifted(Document* doc, const EdgeTable& from, int n, int point_delta,
                             int face_delta) {
    EdgeTable& t = doc->edges;
    if (n < 1 || n > from.count || !from.start || !from.end || !from.face1 || !from.face2 ||
        !from.linetype || !from.pen || !t.start || t.attributes ||
        static_cast<int64_t>(t.count) + n + 5 >= t.capacity)
        return 0;
    // The line type and pen each edge takes, as doc_set_edge gives them.
    const int current_linetype = doc_current_linetype(*doc);
    const int current_pen = doc_current_pen(*doc);
    auto linetype_of = [current_linetype](int lt) {
        return lt == 0 || lt > 20 ? current_linetype : lt;
    };
    for (int i = 1; i <= n; ++i)
        if (linetype_of(from.linetype[i]) == 20 || (from.face1[i] == 0 && from.face2[i] != 0))
            return 0;
    const int k = t.count;
    auto point = [point_delta](int v) {
        return v == 0 ? 0 : v > 0 ? v + point_delta : v - point_delta;
    };
    auto face = [face_delta](int v) { return v != 0 ? v + face_delta : 0; };
    for (int i = 1; i <= n; ++i) t.start[k + i] = point(from.start[i]);
    for (int i = 1; i <= n; ++i) t.end[k + i] = point(from.end[i]);
    for (int i = 1; i <= n; ++i) t.face1[k + i] = face(from.face1[i]);
    for (int i = 1; i <= n; ++i) t.face2[k + i] = face(from.face2[i]);
    for (int i = 1; i <= n; ++i) t.linetype[k + i] = linetype_of(from.linetype[i]);
    for (int i = 1; i <= n; ++i) t.pen[k + i] = from.pen[i] != 0 ? from.pen[i] : current_pen;
    if (t.ids) std::fill(t.ids + k + 1, t.ids + k + n + 1, 0);
    if (t.assoc) std::fill(t.assoc + k + 1, t.assoc + k + n + 1, AssocRecord{0, 0});
    t.count = k + n;
    mark_geometry_changed();
    return n;
}

namespace {

// doc_append_edge_copies for a run of edges in use that all go the plain
// way, a column at a time (the copies lie above the count, so no source is
// written before it is read); false, with nothing written, when some edge
// of the run needs more (one outside the edges in use, line type 20 or a
// face pair without its first face) or the Document keeps edge attributes.
bool copy_edge_run(EdgeTable& t, int from, int to, int point_delta, int face_delta) {
    if (from < 1 || to > t.count || to > t.capacity || !t.start || t.attributes) return false;
    for (int e = from; e <= to; ++e)
        if (clamp_linetype(t.linetype[e]) == 20 || (t.face1[e] == 0 && t.face2[e] != 0))
            return false;
    const int n = to - from + 1;
    const int k = t.count + 1;
    auto points = [n, point_delta](int* target, const int* source) {
        for (int i = 0; i < n; ++i) {
            const int v = source[i];
            target[i] = v < 0 ? v - point_delta : v + point_delta;
        }
    };
    auto faces = [n, face_delta](int* target, const int* source) {
        for (int i = 0; i < n; ++i) {
            const int v = source[i];
            target[i] = v != 0 ? v + face_delta : 0;
        }
    };
    points(t.start + k, t.start + from);
    points(t.end + k, t.end + from);
    faces(t.face1 + k, t.face1 + from);
    faces(t.face2 + k, t.face2 + from);
    for (int i = 0; i < n; ++i) t.linetype[k + i] = clamp_linetype(t.linetype[from + i]);
    for (int i = 0; i < n; ++i) t.pen[k + i] = clamp_pen(t.pen[from + i]);
    if (t.ids) std::fill_n(t.ids + k, n, 0);
    if (t.assoc) std::fill_n(t.assoc + k, n, AssocRecord{0, 0});
    t.count += n;
    return true;
}

}  // namespace

int doc_append_edge_copies(Document* doc, int from, int to, int point_delta, int face_delta) {
    const int n = to - from + 1;
    if (n < 1) return KV_OK;
    EdgeTable& t = doc->edges;
    // The room that appending one by one would reach, in the same steps: the
    // columns do not move while the copies are read and written.
    while (t.count + n + 4 >= t.capacity)
        if (doc_grow_edges(doc, kGrowStep) < 0) return KV_FAIL;
    auto moved = [point_delta](int v) { return v < 0 ? v - point_delta : v + point_delta; };
    if (copy_edge_run(t, from, to, point_delta, face_delta)) {
        mark_geometry_changed();
        return KV_OK;
    }
    bool added = false;
    for (int e = from; e <= to; ++e) {
        int start = 0, end = 0, face1 = 0, face2 = 0, linetype = 1, pen = 1;
        const bool valid = edge_ok(*doc, e);
        if (valid) {
            start = t.start[e];
            end = t.end[e];
            face1 = t.face1[e];
            face2 = t.face2[e];
            linetype = clamp_linetype(t.linetype[e]);
            pen = clamp_pen(t.pen[e]);
        }
        if (face1 != 0) face1 += face_delta;
        if (face2 != 0) face2 += face_delta;
        // Line type 20 tells the owning part, and a face pair without its
        // first face is reported: those take the general way.
        if (linetype == 20 || (face1 == 0 && face2 != 0)) {
            EdgeAttributes attributes{};
            if (t.attributes && valid) doc_edge_attributes_copy(&attributes, &t.attributes[e]);
            if (doc_add_edge_with_attributes(doc, moved(start), moved(end), face1, face2, linetype,
                                             pen, t.attributes ? &attributes : nullptr) < 0)
                return KV_FAIL;
            continue;
        }
        const int k = ++t.count;
        t.start[k] = moved(start);
        t.end[k] = moved(end);
        t.face1[k] = face1;
        t.face2[k] = face2;
        t.linetype[k] = linetype;
        t.pen[k] = pen;
        // The records are large: written once, and only where the table is.
        if (t.attributes) {
            if (valid)
                doc_edge_attributes_copy(&t.attributes[k], &t.attributes[e]);
            else
                t.attributes[k] = EdgeAttributes{};
        }
        if (t.ids) t.ids[k] = 0;
        if (t.assoc) t.assoc[k] = AssocRecord{0, 0};
        added = true;
    }
    if (added) mark_geometry_changed();
    return KV_OK;
}

int doc_add_edge(Document* doc, int /*ignored*/, int start, int end, int face1, int face2,
                 int linetype, int pen) {
    return doc_add_edge_with_attributes(doc, start, end, face1, face2, linetype, pen,
                                        &doc_edge_attributes_empty());
}

int doc_add_edge_simple(Document* doc, int ignored, int start, int end, int face1, int face2) {
    return doc_add_edge(doc, ignored, start, end, face1, face2, 0, 0);
}

int doc_set_edge(Document* doc, int owner_part, int edge, int start, int end, int face1, int face2,
                 int linetype, int pen, const EdgeAttributes* attributes) {
    if (!edge_ok(*doc, edge)) return edge;
    EdgeTable& t = doc->edges;
    t.start[edge] = start;
    t.end[edge] = end;
    check_face_pair(face1, face2);
    t.face1[edge] = face1;
    t.face2[edge] = face2;
    doc_edge_set_linetype(doc, owner_part, edge, linetype);
    if (pen == 0) pen = doc_current_pen(*doc);
    if (edge_in_use(*doc, edge)) t.pen[edge] = pen;
    if (t.attributes && attributes) t.attributes[edge] = *attributes;
    if (t.ids) t.ids[edge] = 0;
    if (t.assoc) t.assoc[edge] = AssocRecord{0, 0};
    return edge;
}

int doc_set_edge_default_attributes(Document* doc, int owner_part, int edge, int start, int end,
                                    int face1, int face2, int linetype, int pen) {
    return doc_set_edge(doc, owner_part, edge, start, end, face1, face2, linetype, pen,
                        &doc_edge_attributes_empty());
}

void doc_edge_set_points(Document* doc, int /*ignored*/, int edge, int start, int end) {
    if (!edge_ok(*doc, edge)) return;
    doc->edges.start[edge] = start;
    doc->edges.end[edge] = end;
}

void doc_edge_set_faces(Document* doc, int /*ignored*/, int edge, int face1, int face2) {
    check_face_pair(face1, face2);
    if (!edge_ok(*doc, edge)) return;
    doc->edges.face1[edge] = face1;
    doc->edges.face2[edge] = face2;
}

void doc_edge_set_linetype(Document* doc, int owner_part, int edge, int linetype) {
    if (linetype == 0 || linetype > 20) linetype = doc_current_linetype(*doc);
    if (!edge_in_use(*doc, edge)) return;
    doc->edges.linetype[edge] = linetype;
    if (linetype == 20) {
        // Line type 20 feeds derived data of the owning part.
        const int part = owner_part != 0 ? owner_part : doc_part_of_edge(*doc, edge);
        doc_part_update_and_notify(doc, part, 3, 0, 0, 0, 0, 0, 0);
    }
}

int doc_edge_set_linetype_pen(Document* doc, int owner_part, int edge, int linetype, int pen) {
    doc_edge_set_linetype(doc, owner_part, edge, linetype);
    if (pen == 0) pen = doc_current_pen(*doc);
    if (edge_in_use(*doc, edge)) doc->edges.pen[edge] = pen;
    return pen;
}

void doc_edge_set_attributes(Document* doc, int /*ignored*/, int edge,
                             const EdgeAttributes* attributes) {
    if (edge_ok(*doc, edge) && doc->edges.attributes && attributes)
        doc->edges.attributes[edge] = *attributes;
}

void doc_edge_points(const Document& doc, int /*ignored*/, int edge, int* start, int* end) {
    if (!edge_ok(doc, edge)) {
        *start = *end = 0;
        return;
    }
    *start = std::abs(doc.edges.start[edge]);
    *end = std::abs(doc.edges.end[edge]);
}

void doc_edge_points_signed(const Document& doc, int /*ignored*/, int edge, int* start, int* end) {
    if (!edge_ok(doc, edge)) return;
    *start = doc.edges.start[edge];
    *end = doc.edges.end[edge];
}

void doc_edge_faces(const Document& doc, int /*ignored*/, int edge, int* face1, int* face2) {
    if (!edge_ok(doc, edge)) {
        *face1 = *face2 = 0;
        return;
    }
    *face1 = doc.edges.face1[edge];
    *face2 = doc.edges.face2[edge];
}

void doc_edge_pen_linetype(const Document& doc, int /*ignored*/, int edge, int* linetype,
                           int* pen) {
    if (!edge_ok(doc, edge)) {
        *linetype = *pen = 1;
        return;
    }
    *linetype = clamp_linetype(doc.edges.linetype[edge]);
    *pen = clamp_pen(doc.edges.pen[edge]);
}

int doc_edge_linetype(const Document& doc, int /*ignored*/, int edge) {
    return edge_ok(doc, edge) ? clamp_linetype(doc.edges.linetype[edge]) : 1;
}

void doc_edge_display_pen_linetype(const Document& doc, int ignored, int edge, int* linetype,
                                   int* pen, int* linetype_copy, int* special) {
    doc_edge_pen_linetype(doc, ignored, edge, linetype, pen);
    if (linetype_copy) *linetype_copy = *linetype;
    if (special) *special = 0;
    if (edge < 1 || !edge_ok(doc, edge)) return;
    const AppSettings& s = doc.settings;
    if (!s.Zeige_fraesattribute && !s.Zeige_kantenattribute) return;
    // Only reads: -1 stores nothing.
    if (!doc_edge_attributes_display(const_cast<Document*>(&doc), -1)) return;
    const EdgeAttributes& a = doc.edges.attributes[edge];
    if (s.Zeige_fraesattribute && a.router_value > 0.0) {
        *linetype = doc.display_pen[5];
        if (special) *special = 1;
    }
    if (s.Zeige_kantenattribute && a.banding_present != 0) {
        *linetype = doc.display_pen[13];
        if (special) *special = 1;
    }
}

void doc_edge_get_all_signed(const Document& doc, int ignored, int edge, int* start, int* end,
                             int* face1, int* face2, int* linetype, int* pen,
                             EdgeAttributes* attributes) {
    doc_edge_points_signed(doc, ignored, edge, start, end);
    doc_edge_faces(doc, ignored, edge, face1, face2);
    doc_edge_pen_linetype(doc, ignored, edge, linetype, pen);
    doc_edge_attributes(doc, ignored, edge, attributes);
}

void doc_edge_get_all(const Document& doc, int ignored, int edge, int* start, int* end, int* face1,
                      int* face2, int* linetype, int* pen, EdgeAttributes* attributes) {
    doc_edge_points(doc, ignored, edge, start, end);
    doc_edge_faces(doc, ignored, edge, face1, face2);
    doc_edge_pen_linetype(doc, ignored, edge, linetype, pen);
    doc_edge_attributes(doc, ignored, edge, attributes);
}

void doc_edge_attributes(const Document& doc, int /*ignored*/, int edge, EdgeAttributes* out) {
    *out = EdgeAttributes{};
    if (edge_ok(doc, edge) && doc.edges.attributes) {
        doc_edge_attributes_copy(out, &doc.edges.attributes[edge]);
    }
}

int doc_edge_id(const Document& doc, int /*ignored*/, int edge) {
    return edge_ok(doc, edge) && doc.edges.ids ? doc.edges.ids[edge] : 0;
}

int doc_edge_is_hard(const Document& doc, int /*ignored*/, int edge) {
    return edge_ok(doc, edge) && doc.edges.start[edge] > 0 ? 1 : 0;
}

int doc_edge_draw_class(const Document& doc, int /*ignored*/, int edge) {
    if (!edge_ok(doc, edge)) return 0;
    if (doc.edges.start[edge] > 0) return 2;
    if (doc.edges.end[edge] > 0) return doc.edges.face2[edge] == 0 ? 2 : 1;
    return 0;
}

void doc_edge_columns(const Document& doc, int first, int last, EdgeColumns* out) {
    const EdgeTable& t = doc.edges;
    *out = EdgeColumns{};
    out->first = std::max(first, 1);
    out->last = t.start ? std::min(last, t.capacity) : 0;
    out->start = t.start;
    out->end = t.end;
    out->face1 = t.face1;
    out->face2 = t.face2;
    out->pen = t.pen;
    out->linetype = t.linetype;
    // The replacements of the edge-attribute display need the attribute
    // records; without them no edge has any.
    const AppSettings& s = doc.settings;
    if (t.attributes == nullptr || (!s.Zeige_fraesattribute && !s.Zeige_kantenattribute)) return;
    if (!doc_edge_attributes_display(const_cast<Document*>(&doc), -1)) return;
    out->attributes = t.attributes;
    out->router_shown = s.Zeige_fraesattribute != 0;
    out->banding_shown = s.Zeige_kantenattribute != 0;
    out->router_linetype = doc.display_pen[5];
    out->banding_linetype = doc.display_pen[13];
}

void doc_free_edges(EdgeTable* table) {
    free_column(table->start);
    free_column(table->end);
    free_column(table->face1);
    free_column(table->face2);
    free_column(table->pen);
    free_column(table->linetype);
    free_column(table->ids);
    free_column(table->attributes);
    free_column(table->assoc);
    table->count = 0;
    table->capacity = 0;
    table->max_id = 0;
}

// =============================================================================
// Faces
// =============================================================================

int doc_face_count(Document* doc, int value) {
    if (value != -1) doc->faces.count = value;
    return doc->faces.count;
}

int doc_face_index_used(Document* doc, int value) {
    if (value != -1) doc->faces.index_used = value;
    return doc->faces.index_used;
}

int doc_face_capacity(Document* doc, int value) {
    if (value != -1) doc->faces.capacity = value;
    return doc->faces.capacity;
}

int doc_face_index_capacity(Document* doc, int value) {
    if (value != -1) doc->faces.index_capacity = value;
    return doc->faces.index_capacity;
}

int doc_grow_faces(Document* doc, int /*ignored*/, int n) {
    FaceTable& t = doc->faces;
    if (n < 1) return KV_OK;
    if (!room_ok(t.capacity, n)) return KV_FAIL;
    const size_t old_slots = static_cast<size_t>(t.capacity) + 2;
    const size_t new_slots = static_cast<size_t>(t.capacity) + n + 2;
    // Face records are written when a face takes its slot; the hatch entries,
    // once made, and the optional columns start zeroed.
    const bool first = !t.records;
    if (!grow_column(t.records, first ? 0 : old_slots, new_slots, false)) return KV_FAIL;
    if (first) t.records[0] = FaceRecord{0, 0};
    if (t.hatch && !grow_column(t.hatch, old_slots, new_slots)) return KV_FAIL;
    // Optional columns made by the alloc functions hold capacity + 1 entries.
    const size_t old_opt = static_cast<size_t>(t.capacity) + 1;
    if (t.ids && !grow_column(t.ids, old_opt, new_slots)) return KV_FAIL;
    if (t.assoc && !grow_column(t.assoc, old_opt, new_slots)) return KV_FAIL;
    t.capacity += n;
    return KV_OK;
}

int doc_grow_face_indices(Document* doc, int n) {
    FaceTable& t = doc->faces;
    if (n < 1) return KV_OK;
    const long long new_cap = static_cast<long long>(t.index_capacity) + 8LL * n;
    if (new_cap > 0x7FFFFFF0LL) return KV_FAIL;
    // The array grows by large steps and each entry is written before a face
    // owns it: the new room is not cleared, which would touch every page of it.
    const size_t bytes = (static_cast<size_t>(new_cap) + 1) * sizeof(int);
    const size_t keep = t.indices ? (static_cast<size_t>(t.index_capacity) + 1) * sizeof(int) : 0;
    void* p = move_block(static_cast<void*>(t.indices), keep, bytes);
    if (!p) return KV_FAIL;
    t.indices = static_cast<int*>(p);
    if (t.index_capacity == 0) t.indices[0] = 0;
    t.index_capacity = static_cast<int>(new_cap);
    return KV_OK;
}

int doc_faces_alloc_values(Document* doc) {
    FaceTable& t = doc->faces;
    if (t.assoc) return KV_OK;
    t.assoc = zeroed_column<AssocRecord>(static_cast<size_t>(t.capacity) + 1);
    return t.assoc ? KV_OK : KV_FAIL;
}

int doc_faces_alloc_hatch(Document* doc) {
    FaceTable& t = doc->faces;
    if (t.hatch) return KV_OK;
    t.hatch = zeroed_column<FaceHatchEntry>(static_cast<size_t>(t.capacity) + 2);
    return t.hatch ? KV_OK : KV_FAIL;
}

int doc_faces_alloc_ids(Document* doc) {
    FaceTable& t = doc->faces;
    if (t.ids) return KV_OK;
    t.ids = zeroed_column<int>(static_cast<size_t>(t.capacity) + 1);
    return t.ids ? KV_OK : KV_FAIL;
}

int doc_new_face_slot(Document* doc, int n) {
    FaceTable& t = doc->faces;
    if (t.count + 5 >= t.capacity && doc_grow_faces(doc, 0, kGrowStep) < 0) [[unlikely]]
        return KV_FAIL;
    if (n + t.index_used + 1 >= t.index_capacity) [[unlikely]] {
        if (doc_grow_face_indices(doc, std::max(kGrowStep, t.index_capacity)) < 0 &&
            doc_grow_face_indices(doc, kGrowStep) < 0)
            return KV_FAIL;
    }
    ++t.count;
    // Without hatch entries the new face has none to clear.
    if (t.hatch) hatch_clear_face_entry(doc, t.count);
    return KV_OK;
}

int doc_add_face_general(Document* doc, int part, int n, const int* list) {
    FaceTable& t = doc->faces;
    if (n < 0) return KV_BAD_ARG;
    const int used = t.index_used;
    if (doc_new_face_slot(doc, n) < 0) return KV_FAIL;
    const int f = t.count;
    t.records[f] = FaceRecord{n, used + 1};
    const int position = used + 1;
    if (part == 0 && static_cast<long long>(position) + n + 5 <= t.index_capacity) {
        int* dst = t.indices + position;
        for (int i = 1; i <= n; ++i) dst[i - 1] = list[i];
    } else if (doc_face_store_indices(doc, part, position, n, list) < 0) {
        // Take the slot back: a face without its entries must not stay.
        t.records[f] = FaceRecord{0, 0};
        --t.count;
        return KV_FAIL;
    }
    t.index_used = used + n;
    return part > 0 ? f - doc_part_first_face(*doc, part) + 1 : f;
}

namespace {

// doc_append_face_copies for a run of faces that goes the common way of
// doc_add_face as a whole: no hatch entries, room in the tables for every
// copy, and every source run within the entries in use, so that none is
// overwritten by the copies. False, with nothing written, otherwise.
bool copy_face_run(FaceTable& t, int from, int to, int point_delta) {
    if (t.hatch || !t.records || !t.indices || from < 1 || to > t.count) return false;
    const int m = to - from + 1;
    const FaceRecord* const records = t.records;
    long long entries = 0;
    for (int f = from; f <= to; ++f) {
        const FaceRecord r = records[f];
        if (r.count < 0 || r.start < 1 ||
            static_cast<long long>(r.start) + r.count - 1 > t.index_used)
            return false;
        entries += r.count;
    }
    if (static_cast<long long>(t.count) + m + 5 >= t.capacity ||
        static_cast<long long>(t.index_used) + entries + 6 >= t.index_capacity)
        return false;
    int* const indices = t.indices;
    FaceRecord* const target = t.records + t.count + 1;
    int used = t.index_used;
    for (int f = from; f <= to; ++f) {
        const FaceRecord r = records[f];
        const int* source = indices + r.start;
        int* out = indices + used + 1;
        for (int k = 0; k < r.count; ++k) {
            const int v = source[k];
            out[k] = v < 0 ? v - point_delta : v + point_delta;
        }
        target[f - from] = FaceRecord{r.count, used + 1};
        used += r.count;
    }
    t.count += m;
    t.index_used = used;
    return true;
}

}  // namespace

int doc_append_face_copies(Document* doc, int from, int to, int point_delta) {
    FaceTable& t = doc->faces;
    if (to < from) return KV_OK;
    if (copy_face_run(t, from, to, point_delta)) return KV_OK;
    auto moved = [point_delta](int v) { return v < 0 ? v - point_delta : v + point_delta; };
    // Each face's entries are read out before they are written: a run may
    // lie anywhere in the index array, even where the copies go.
    std::vector<int> list;
    for (int f = from; f <= to; ++f) {
        int n = 0;
        const int* source = doc_face_index_list_and_count(*doc, 0, f, &n);
        list.assign(static_cast<size_t>(n) + 1, 0);
        for (int k = 0; k < n && source; ++k) list[static_cast<size_t>(k) + 1] = moved(source[k]);
        if (doc_add_face(doc, 0, n, list.data()) < 0) return KV_FAIL;
        hatch_copy_face_entry(doc, t.count, f);
    }
    return KV_OK;
}

int doc_face_store_indices(Document* doc, int part, int position, int n, const int* list) {
    FaceTable& t = doc->faces;
    if (position < 1 || n < 0) return KV_BAD_ARG;
    if (static_cast<long long>(position) + n + 5 > t.index_capacity) {
        const int want = std::max(1000, n);
        if (doc_grow_face_indices(doc, std::max(t.index_capacity, want)) < 0) {
            const int r = doc_grow_face_indices(doc, want);
            if (r < 0) return r;
        }
    }
    // A position far beyond the array: grow to exactly what it needs.
    const long long need = static_cast<long long>(position) + n - 1;
    if (need > t.index_capacity &&
        doc_grow_face_indices(doc, static_cast<int>((need - t.index_capacity + 7) / 8)) < 0)
        return KV_FAIL;
    if (n == 0) return KV_OK;
    std::memcpy(t.indices + position, list + 1, static_cast<size_t>(n) * sizeof(int));
    if (part > 0) {
        const int shift = doc_part_first_point(*doc, part) - 1;
        for (int i = position; i < position + n; ++i) {
            int& e = t.indices[i];
            e = e > 0 ? e + shift : e - shift;
        }
    }
    return KV_OK;
}

void doc_face_set_index_count(Document* doc, int part, int face, int value) {
    const int f = abs_face(*doc, part, face);
    if (face_ok(*doc, f)) doc->faces.records[f].count = value;
}

void doc_face_set_index_start(Document* doc, int part, int face, int value) {
    const int f = abs_face(*doc, part, face);
    if (face_ok(*doc, f)) doc->faces.records[f].start = value;
}

void doc_face_set_index_entry(Document* doc, int position, int value) {
    if (position >= 1 && position <= doc->faces.index_capacity && doc->faces.indices)
        doc->faces.indices[position] = value;
}

int doc_face_index_entry(const Document& doc, int position) {
    if (position < 1 || position > doc.faces.index_capacity || !doc.faces.indices) return 0;
    return doc.faces.indices[position];
}

int doc_face_index_count(const Document& doc, int /*ignored*/, int face) {
    return face_ok(doc, face) ? doc.faces.records[face].count : 0;
}

int doc_face_index_start(const Document& doc, int /*ignored*/, int face) {
    return face_ok(doc, face) ? doc.faces.records[face].start : 0;
}

int* doc_face_index_list(const Document& doc, int /*ignored*/, int face) {
    if (!face_run_ok(doc, face)) return nullptr;
    return doc.faces.indices + doc.faces.records[face].start;
}

int* doc_face_index_list_and_count(const Document& doc, int ignored, int face, int* count) {
    int* list = doc_face_index_list(doc, ignored, face);
    *count = list ? doc.faces.records[face].count : 0;
    return list;
}

void doc_face_copy_indices(const Document& doc, int ignored, int face, int* count, int* buffer) {
    const int* list = doc_face_index_list_and_count(doc, ignored, face, count);
    if (buffer && list && *count > 0)
        std::memcpy(buffer + 1, list, static_cast<size_t>(*count) * sizeof(int));
}

int doc_face_indices(const Document& doc, int ignored, int face, int* count, int** buffer,
                     int* capacity) {
    if (face < 1) return KV_FAIL;
    const int* list = doc_face_index_list_and_count(doc, ignored, face, count);
    const int k = *count;
    if (!(*buffer && capacity && *capacity >= k + 2)) {
        std::free(*buffer);
        const size_t slots = 3 * static_cast<size_t>(k) + 2;
        *buffer = zeroed_column<int>(slots);
        if (!*buffer) {
            if (capacity) *capacity = 0;
            return KV_FAIL;
        }
        if (capacity) *capacity = static_cast<int>(slots);
    }
    if (list && k > 0) std::memcpy(*buffer + 1, list, static_cast<size_t>(k) * sizeof(int));
    return KV_OK;
}

int doc_face_adjacent_edges(const Document& doc, int face, IntList* out) {
    const int k = doc_face_index_count(doc, 0, face);
    const int part = doc_part_of_face(doc, face);
    const int first = std::max(doc_part_first_edge(doc, part), 1);
    const int last = std::min(doc_part_last_edge(doc, part), doc.edges.capacity);
    if (part == 0 || !doc.edges.start) return KV_OK;
    for (int e = first; e <= last && out->count < k; ++e) {
        if (doc.edges.face1[e] == face || doc.edges.face2[e] == face) array_int_append(e, out);
    }
    return KV_OK;
}

int doc_face_loop_edges(const Document& doc, int face, IntList* out) {
    int k = 0;
    const int* e = doc_face_index_list_and_count(doc, 0, face, &k);
    if (!e || k < 1) return KV_OK;
    IntList work{};
    doc_face_adjacent_edges(doc, face, &work);
    for (int i = 0; i < k; ++i) {
        if (e[i] <= 0) continue;
        const int a = e[i];
        const int b = std::abs(e[i + 1 < k ? i + 1 : 0]);
        const int lo = std::min(a, b), hi = std::max(a, b);
        for (int w = 1; w <= work.count; ++w) {
            const int edge = work.items[w];
            if (edge <= 0) continue;
            const int s = std::abs(doc.edges.start[edge]), t = std::abs(doc.edges.end[edge]);
            if (std::min(s, t) == lo && std::max(s, t) == hi) {
                array_int_append(edge, out);
                work.items[w] = -edge;
                break;
            }
        }
    }
    array_free(&work);
    return KV_OK;
}

void doc_free_faces(FaceTable* table) {
    free_column(table->indices);
    free_column(table->records);
    free_column(table->ids);
    free_column(table->hatch);
    free_column(table->assoc);
    table->count = 0;
    table->index_used = 0;
    table->capacity = 0;
    table->index_capacity = 0;
    table->max_id = 0;
}

void doc_geometry_cleanup() {
    face_pair_error_shown = false;
}
