// The part table: entries, range accessors, adding parts, owner lookups,
// kind names and the dominant line type. See part_table.h.
#include "model/part_table.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "foundation/ui_texts.h"
#include "model/attribute_columns.h"
#include "model/change_notify.h"
#include "model/geometry_tables.h"
#include "model/layers.h"
#include "model/part_info_columns.h"
#include "model/part_slots.h"
#include "model/persistent_ids.h"
#include "model/services_used.h"

namespace {

// Free slots below which doc_add_part grows the table, and the two steps.
constexpr int kMinFreeParts = 50;
constexpr int kPartGrowth = 5000;
constexpr int kPartGrowthFallback = 50;

constexpr int kLinetypeCount = 20;

// A part number that names a live entry.
const PartEntry* live_entry(const Document& doc, int part) {
    if (part < 1 || part > doc.parts.count || doc.parts.entries == nullptr) return nullptr;
    return &doc.parts.entries[part];
}

// A part number inside the allocated room (setters write ahead of the count).
PartEntry* room_entry(Document* doc, int part) {
    if (part < 1 || part > doc->parts.capacity || doc->parts.entries == nullptr) return nullptr;
    return &doc->parts.entries[part];
}

bool run_holds(int first, int last, int number) {
    return number >= first && number <= last;
}

// Owner lookup shared by the three element kinds: the cached part first,
// then the part after it (a walk over the elements in ascending order moves
// on to the next part), then an ascending scan. The cache is only read: the
// inline lookups store the part found. Runs of different parts do not
// overlap, so the part after the cached one answers exactly as the scan
// would.
template <typename RunOf>
int find_owner(const Document& doc, int number, int cache, RunOf run_of) {
    const int count = doc.parts.count;
    if (doc.parts.entries == nullptr || count < 1 || number < 1) return 0;
    const PartEntry* entries = doc.parts.entries;
    const int c = cache;
    if (c >= 1 && c <= count) {
        const auto [first, last] = run_of(entries[c]);
        if (run_holds(first, last, number)) return c;
        if (c < count) {
            const auto [next_first, next_last] = run_of(entries[c + 1]);
            if (run_holds(next_first, next_last, number)) return c + 1;
        }
    }
    for (int p = 1; p <= count; ++p) {
        const auto [first, last] = run_of(entries[p]);
        if (run_holds(first, last, number)) return p;
    }
    return 0;
}

struct Run {
    int first;
    int last;
};

Run face_run(const PartEntry& e) {
    return {e.first_face, e.last_face};
}
Run edge_run(const PartEntry& e) {
    return {e.first_edge, e.last_edge};
}
Run point_run(const PartEntry& e) {
    return {e.first_point, e.last_point};
}

// One owner per number of an ascending list; a number inside the run of the
// current owner reuses it, so each part is looked up once.
template <typename OwnerOf, typename LastOf>
void owners_of_sorted(const Document& doc, const IntList* in, IntList* out, OwnerOf owner_of,
                      LastOf last_of) {
    if (out == nullptr) return;
    out->count = 0;
    if (in == nullptr || in->items == nullptr) return;
    int bound = 0;
    int owner = 0;
    for (int i = 1; i <= in->count; ++i) {
        const int d = in->items[i];
        if (d > bound) {
            owner = owner_of(doc, d);
            bound = owner != 0 ? last_of(doc, owner) : 0;
        }
        array_int_append(owner, out);  // a failed growth drops this entry
    }
}

// Keeps, in order, the entries for which keep() answers true.
template <typename Keep>
void filter_list(IntList* list, Keep keep) {
    if (list == nullptr || list->items == nullptr) return;
    int kept = 0;
    for (int i = 1; i <= list->count; ++i) {
        const int v = list->items[i];
        if (keep(v)) list->items[++kept] = v;
    }
    list->count = kept;
}

// String ids of the kind names, by kind 0..77; 0 for a kind without a name.
constexpr int kKindNameIds[78] = {
    0,     17299, 17300, 11464, 17302, 11463, 17304, 17315, 17305, 17318,  //  0..9
    17306, 17326, 17361, 17307, 17308, 17309, 17316, 17380, 17310, 17311,  // 10..19
    17312, 17313, 17314, 17366, 17371, 17317, 17372, 17373, 17319, 17360,  // 20..29
    17374, 17372, 17375, 24037, 17379, 11465, 0,     17327, 17328, 17329,  // 30..39
    0,     17362, 17363, 17330, 17367, 17372, 11470, 17333, 17334, 17335,  // 40..49
    17336, 17337, 17338, 17339, 17354, 17357, 17358, 17333, 0,     17364,  // 50..59
    17365, 0,     24055, 24674, 24950, 24951, 24952, 24953, 24951, 25115,  // 60..69
    25144, 10258, 11659, 25130, 0,     17377, 25303, 25304,                // 70..77
};

}  // namespace

// The last part found for a face, an edge and a point. They belong to no
// Document: a cached number is used only after it has been tested against
// the Document at hand. UI thread only.
int doc_part_owner_cache_face = 0;
int doc_part_owner_cache_edge = 0;
int doc_part_owner_cache_point = 0;

// ---- counts --------------------------------------------------------------------

int doc_part_count(Document* doc, int value) {
    if (value != -1) doc->parts.count = value;
    return doc->parts.count;
}

int doc_part_count(const Document& doc) {
    return doc.parts.count;
}

int doc_part_capacity(Document* doc, int value) {
    if (value != -1) doc->parts.capacity = value;
    return doc->parts.capacity;
}

int doc_part_capacity(const Document& doc) {
    return doc.parts.capacity;
}

// ---- range accessors -----------------------------------------------------------

int doc_part_first_point(const Document& doc, int part) {
    const PartEntry* e = live_entry(doc, part);
    return e ? e->first_point : 0;
}

int doc_part_last_point(const Document& doc, int part) {
    const PartEntry* e = live_entry(doc, part);
    return e ? e->last_point : 0;
}

int doc_part_first_face(const Document& doc, int part) {
    const PartEntry* e = live_entry(doc, part);
    return e ? e->first_face : 0;
}

int doc_part_last_face(const Document& doc, int part) {
    const PartEntry* e = live_entry(doc, part);
    return e ? e->last_face : 0;
}

int doc_part_first_edge(const Document& doc, int part) {
    const PartEntry* e = live_entry(doc, part);
    return e ? e->first_edge : 0;
}

int doc_part_last_edge(const Document& doc, int part) {
    const PartEntry* e = live_entry(doc, part);
    return e ? e->last_edge : 0;
}

int doc_part_point_count(const Document& doc, int part) {
    const PartEntry* e = live_entry(doc, part);
    return e ? e->last_point - e->first_point + 1 : 0;
}

int doc_part_face_count(const Document& doc, int part) {
    const PartEntry* e = live_entry(doc, part);
    if (e == nullptr) return -1;
    return e->last_face < e->first_face ? 0 : e->last_face - e->first_face + 1;
}

int doc_part_edge_count(const Document& doc, int part) {
    const PartEntry* e = live_entry(doc, part);
    if (e == nullptr) return 0;
    if (e->last_edge < e->first_edge || (e->first_edge == 0 && e->last_edge == 0)) return 0;
    return e->last_edge - e->first_edge + 1;
}

int doc_part_has_no_faces(const Document& doc, int part) {
    const PartEntry* e = live_entry(doc, part);
    return (e == nullptr || e->last_face < e->first_face) ? 1 : 0;
}

int doc_part_has_no_edges(const Document& doc, int part) {
    const PartEntry* e = live_entry(doc, part);
    if (e == nullptr) return 1;
    return (e->last_edge < e->first_edge || (e->first_edge == 0 && e->last_edge == 0)) ? 1 : 0;
}

int doc_part_type(const Document& doc, int part) {
    const PartEntry* e = live_entry(doc, part);
    // The kind of INT32_MIN has no int value; no part kind comes near it.
    if (e == nullptr || e->type == INT32_MIN) return 0;
    return std::abs(e->type);
}

int doc_part_type_signed(const Document& doc, int part) {
    const PartEntry* e = live_entry(doc, part);
    return e ? e->type : 0;
}

int doc_part_ref_point_count(const Document& doc, int part) {
    // The table has room for the capacity (plus slack); reading beyond it
    // would leave the allocation.
    if (doc.part_refpts.counts == nullptr || part < 0 || part > doc.parts.capacity) return 0;
    return doc.part_refpts.counts[part];
}

const double* doc_part_points_base(const Document& doc, int part) {
    const PartEntry* e = live_entry(doc, part);
    if (e == nullptr || doc.points.coords == nullptr) return nullptr;
    // Point n of the part is absolute point first + n - 1, whose x lies at
    // 3 (first + n - 1) + 1 = 3 (first - 1) + 3n + 1.
    return doc.points.coords + 3 * static_cast<std::ptrdiff_t>(e->first_point - 1);
}

// ---- setters ---------------------------------------------------------------------

void doc_part_set_type(Document* doc, int part, int value) {
    if (PartEntry* e = room_entry(doc, part)) e->type = value;
}

void doc_part_set_first_point(Document* doc, int part, int value) {
    if (PartEntry* e = room_entry(doc, part)) e->first_point = value;
}

void doc_part_set_last_point(Document* doc, int part, int value) {
    if (PartEntry* e = room_entry(doc, part)) e->last_point = value;
}

void doc_part_set_first_face(Document* doc, int part, int value) {
    if (PartEntry* e = room_entry(doc, part)) e->first_face = value;
}

void doc_part_set_last_face(Document* doc, int part, int value) {
    if (PartEntry* e = room_entry(doc, part)) e->last_face = value;
}

void doc_part_set_first_edge(Document* doc, int part, int value) {
    if (PartEntry* e = room_entry(doc, part)) e->first_edge = value;
}

void doc_part_set_last_edge(Document* doc, int part, int value) {
    if (PartEntry* e = room_entry(doc, part)) e->last_edge = value;
}

void doc_part_set_entry(Document* doc, int part, int type, int first_point, int last_point,
                        int first_face, int last_face, int first_edge, int last_edge) {
    if (PartEntry* e = room_entry(doc, part)) {
        *e = PartEntry{type, first_point, last_point, first_face, last_face, first_edge, last_edge};
    }
}

int doc_part_set_ref_point_count(Document* doc, int part, int n) {
    if (doc->part_refpts.counts == nullptr || part < 0 || part > doc->parts.capacity) return 0;
    const int value = std::max(n, 0);
    doc->part_refpts.counts[part] = value;
    return value;
}

// ---- adding --------------------------------------------------------------------

namespace {

// Appends a part slot holding `entry`. The entry is in place before the
// part is announced: whoever the announcement reaches (the parts lists ask
// whether the part is visible) reads the part's own kind and runs.
int add_part(Document* doc, int with_defaults, const PartEntry& entry) {
    const int n = doc->parts.count;
    if (doc->parts.capacity < n + kMinFreeParts) {
        if (doc_grow_parts(doc, kPartGrowth, n) < 0 &&
            doc_grow_parts(doc, kPartGrowthFallback, n) < 0) {
            return -1;
        }
    }
    const int part = n + 1;
    doc->parts.count = part;
    doc_part_clear_slot(doc, part);
    if (PartEntry* e = room_entry(doc, part)) *e = entry;
    if (!with_defaults) return part;

    // One above the highest id, never 0 (0 means none).
    doc_part_set_id(doc, part, doc_next_part_id(doc));
    doc_persistent_counter_update(doc);
    doc_part_assign_persistent_number(doc, part);
    doc_part_set_workshop_flags(doc, part, 1, 0);
    doc_part_update_and_notify(doc, part, 4096, 0, 0, 0, 0, 0, 0);
    return part;
}

}  // namespace

int doc_add_part(Document* doc, int with_defaults) {
    // Until the caller sets its runs the new part owns nothing.
    return add_part(doc, with_defaults, PartEntry{});
}

int doc_add_part_with_entry(Document* doc, int with_defaults, int type, int first_point,
                            int last_point, int first_face, int last_face, int first_edge,
                            int last_edge) {
    const int part = add_part(
        doc, with_defaults,
        PartEntry{type, first_point, last_point, first_face, last_face, first_edge, last_edge});
    if (part < 0) return -1;
    return doc->parts.count;
}

// ---- owners --------------------------------------------------------------------

int doc_part_of_face_search(const Document& doc, int face) {
    return find_owner(doc, face, doc_part_owner_cache_face, face_run);
}

int doc_part_of_edge_search(const Document& doc, int edge) {
    return find_owner(doc, edge, doc_part_owner_cache_edge, edge_run);
}

int doc_part_of_point_search(const Document& doc, int point) {
    return find_owner(doc, point, doc_part_owner_cache_point, point_run);
}

int doc_part_has_point(const Document& doc, int point, int part) {
    const PartEntry* e = live_entry(doc, part);
    return (e && run_holds(e->first_point, e->last_point, point)) ? 1 : 0;
}

int doc_part_has_edge(const Document& doc, int edge, int part) {
    const PartEntry* e = live_entry(doc, part);
    return (e && run_holds(e->first_edge, e->last_edge, edge)) ? 1 : 0;
}

void doc_parts_of_faces(const Document& doc, const IntList* faces, IntList* out) {
    owners_of_sorted(doc, faces, out, doc_part_of_face, doc_part_last_face);
}

void doc_parts_of_edges(const Document& doc, const IntList* edges, IntList* out) {
    owners_of_sorted(doc, edges, out, doc_part_of_edge, doc_part_last_edge);
}

void doc_parts_of_points(const Document& doc, const IntList* points, IntList* out) {
    owners_of_sorted(doc, points, out, doc_part_of_point, doc_part_last_point);
}

void doc_parts_collect_points_unique(const Document& doc, const IntList* parts, IntList* out) {
    if (out == nullptr) return;
    out->count = 0;
    if (parts == nullptr || parts->items == nullptr || parts->count < 1) return;
    IntList sorted{};
    array_int_copy(&sorted, parts);
    if (sorted.items == nullptr) return;
    std::sort(sorted.items + 1, sorted.items + 1 + sorted.count);
    for (int i = 1; i <= sorted.count; ++i) {
        const PartEntry* e = live_entry(doc, sorted.items[i]);
        if (e == nullptr) continue;
        for (int p = e->first_point; p <= e->last_point; ++p) array_int_append(p, out);
    }
    array_free(&sorted);
}

void doc_keep_faces_on_changeable_layers(const Document& doc, IntList* faces) {
    filter_list(faces, [&](int face) {
        if (face == 0) return false;
        const int part = doc_part_of_face(doc, face);
        return part == 0 || doc_part_is_changeable(doc, part) != 0;
    });
}

void doc_keep_edges_on_changeable_layers(const Document& doc, IntList* edges) {
    filter_list(edges, [&](int edge) {
        if (edge == 0) return false;
        const int part = doc_part_of_edge(doc, edge);
        return part == 0 || doc_part_is_changeable(doc, part) != 0;
    });
}

void doc_keep_points_on_changeable_layers(const Document& doc, IntList* points) {
    filter_list(points, [&](int point) {
        if (point == 0) return false;
        int part = 0;
        return doc_point_part_allowed(doc, point, &part, 4, 0, 0) != 0;
    });
}

int doc_ref_point_total(const Document& doc) {
    int total = 0;
    for (int p = 1; p <= doc.parts.count; ++p) total += doc_part_ref_point_count(doc, p);
    return total;
}

int doc_parts_ref_point_total(const Document& doc, const IntList* parts) {
    if (parts == nullptr || parts->items == nullptr) return 0;
    int total = 0;
    for (int i = 1; i <= parts->count; ++i) total += doc_part_ref_point_count(doc, parts->items[i]);
    return total;
}

void doc_parts_ids(const Document& doc, const IntList* parts, IntList* out) {
    if (out == nullptr) return;
    out->count = 0;
    if (parts == nullptr || parts->items == nullptr) return;
    for (int i = 1; i <= parts->count; ++i)
        array_int_append(doc_part_id(doc, parts->items[i]), out);
}

void doc_parts_by_ids(const Document& doc, const IntList* ids, IntList* out) {
    if (out == nullptr) return;
    out->count = 0;
    if (ids == nullptr || ids->items == nullptr) return;
    for (int i = 1; i <= ids->count; ++i) {
        const int part = doc_part_index_by_id(doc, ids->items[i]);
        if (part != 0) array_int_append(part, out);
    }
}

// ---- drawing data --------------------------------------------------------------

int doc_part_kind_name_id(int kind) {
    if (kind < 0 || kind > 77) return 0;
    return kKindNameIds[kind];
}

char* doc_part_type_name(const Document& doc, int part, char* out, std::size_t size) {
    if (out == nullptr || size == 0) return out;
    out[0] = '\0';
    const int id = doc_part_kind_name_id(doc_part_type(doc, part));
    if (id == 0) return out;
    // The loader copies at most size - 1 bytes, never half a character.
    const int length = size > 0x7fffffff ? 0x7fffffff : static_cast<int>(size);
    string_load_resource(id, out, length);
    return out;
}

int doc_part_dominant_linetype(Document* doc, int part) {
    const PartEntry* e = live_entry(*doc, part);
    if (e == nullptr || doc_part_has_no_edges(*doc, part)) {
        return doc_layer_linetype(*doc, doc_part_layer(doc, part));
    }
    // The value is kept in the part's display cache; the array is made here
    // when no cache was asked for yet.
    PartGpuCache* cache = doc_part_gpu_caches_make(doc) == 0 ? &doc->gpu_caches[part] : nullptr;
    if (cache != nullptr && cache->dominant_linetype != 0) return cache->dominant_linetype;

    int counters[kLinetypeCount + 1] = {};
    for (int edge = e->first_edge; edge <= e->last_edge; ++edge) {
        if (doc_edge_draw_class(*doc, 0, edge) <= 0) continue;
        int linetype = 0;
        int pen = 0;
        doc_edge_pen_linetype(*doc, 0, edge, &linetype, &pen);
        if (linetype > 0 && pen > 0 && linetype <= kLinetypeCount) ++counters[linetype];
    }
    int best = 0;
    int best_count = 0;
    for (int t = 1; t <= kLinetypeCount; ++t) {
        if (counters[t] > best_count) {
            best = t;
            best_count = counters[t];
        }
    }
    if (cache != nullptr) cache->dominant_linetype = best;
    return best;
}

int doc_part_dominant_pen(Document* doc, int part) {
    const PartEntry* e = live_entry(*doc, part);
    if (e == nullptr || doc_part_has_no_edges(*doc, part))
        return doc_layer_pen(*doc, doc_part_layer(doc, part));
    // The value is kept in the part's display cache; the array is made here
    // when no cache was asked for yet.
    PartGpuCache* cache = doc_part_gpu_caches_make(doc) == 0 ? &doc->gpu_caches[part] : nullptr;
    if (cache != nullptr && cache->dominant_pen != 0) return cache->dominant_pen;

    constexpr int kPens = 20;
    int counters[kPens + 1] = {};
    for (int edge = e->first_edge; edge <= e->last_edge; ++edge) {
        if (doc_edge_draw_class(*doc, 0, edge) <= 0) continue;
        int linetype = 0;
        int pen = 0;
        doc_edge_pen_linetype(*doc, 0, edge, &linetype, &pen);
        if (pen >= 1 && pen <= kPens) ++counters[pen];
    }
    int best = 0;
    int best_count = 0;
    for (int p = 1; p <= kPens; ++p) {
        if (counters[p] > best_count) {
            best = p;
            best_count = counters[p];
        }
    }
    if (cache != nullptr) cache->dominant_pen = best;
    return best;
}

void doc_part_set_edges_linetype_pen(Document* doc, int part, int linetype, int pen) {
    if (doc_part_has_no_edges(*doc, part)) return;
    const int first = doc_part_first_edge(*doc, part);
    const int last = doc_part_last_edge(*doc, part);
    for (int edge = first; edge <= last; ++edge) {
        doc_edge_set_linetype_pen(doc, part, edge, linetype, pen);
    }
}
