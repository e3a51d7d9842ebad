// The part table: one PartEntry per part (its signed kind and its runs of
// points, faces and edges), adding parts, the range accessors, the owner
// lookups from an element to its part (with a one-entry cache per element
// kind), part kind names, the dominant line type of a part, and the turning
// of element lists into part lists and back. What happens to the per-part
// tables when a slot is taken, cleared, copied, moved or released lives in
// part_slots.h. Prefix doc_part_ / doc_parts_. UI thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/grow_array.h"
#include "model/document.h"

// One part: seven signed 32-bit words in this order. The type's absolute
// value is the part kind (1..77); its sign is a flag some operations read.
struct PartEntry {
    int32_t type;
    int32_t first_point;
    int32_t last_point;
    int32_t first_face;
    int32_t last_face;
    int32_t first_edge;
    int32_t last_edge;
};
static_assert(sizeof(PartEntry) == 7 * sizeof(int32_t));

// Part runs are 1-based and inclusive; a run is empty when its last number
// lies below its first (for edges also when both are 0). Every range
// accessor answers a fixed value for a part outside 1..count.

// ---- counts ------------------------------------------------------------------------

// Get/set of the part count (-1 only reads).
int doc_part_count(Document* doc, int value);
int doc_part_count(const Document& doc);
// Get/set of the part capacity (-1 only reads).
int doc_part_capacity(Document* doc, int value);
int doc_part_capacity(const Document& doc);

// ---- range accessors ---------------------------------------------------------------

int doc_part_first_point(const Document& doc, int part);  // 0 for a bad index
int doc_part_last_point(const Document& doc, int part);
int doc_part_first_face(const Document& doc, int part);
int doc_part_last_face(const Document& doc, int part);
int doc_part_first_edge(const Document& doc, int part);
int doc_part_last_edge(const Document& doc, int part);
// last - first + 1; 0 for part 0 or a bad index.
int doc_part_point_count(const Document& doc, int part);
// last - first + 1, 0 for an empty run; -1 for a bad index.
int doc_part_face_count(const Document& doc, int part);
// last - first + 1, 0 for an empty run (also first = last = 0); 0 for a bad index.
int doc_part_edge_count(const Document& doc, int part);
// 1 when the run is empty or the index bad, else 0.
int doc_part_has_no_faces(const Document& doc, int part);
int doc_part_has_no_edges(const Document& doc, int part);
// The kind (absolute value of the type word); 0 for a bad index.
int doc_part_type(const Document& doc, int part);
// The signed type word; 0 for a bad index.
int doc_part_type_signed(const Document& doc, int part);
// The part's number of reference points; 0 when that table is absent or the
// part lies outside the table's room.
int doc_part_ref_point_count(const Document& doc, int part);
// The address from which the part's point n lies at the doubles 3n+1..3n+3
// (point 1 of the part is its first point); null without coordinates or for
// a bad index.
const double* doc_part_points_base(const Document& doc, int part);

// ---- setters -----------------------------------------------------------------------
// Each ignores a part below 1 or above the allocated room (capacity).

void doc_part_set_type(Document* doc, int part, int value);
void doc_part_set_first_point(Document* doc, int part, int value);
void doc_part_set_last_point(Document* doc, int part, int value);
void doc_part_set_first_face(Document* doc, int part, int value);
void doc_part_set_last_face(Document* doc, int part, int value);
void doc_part_set_first_edge(Document* doc, int part, int value);
void doc_part_set_last_edge(Document* doc, int part, int value);
// Sets all seven fields in their order.
void doc_part_set_entry(Document* doc, int part, int type, int first_point, int last_point,
                        int first_face, int last_face, int first_edge, int last_edge);
// Stores max(n, 0) and answers it; 0 when the reference-point table is absent
// or the part lies outside its room.
int doc_part_set_ref_point_count(Document* doc, int part, int n);

// ---- adding ------------------------------------------------------------------------

// Appends a part slot (growing every per-part table when fewer than 50 slots
// are free) and clears it; with_defaults hands out a persistent id, a
// parts-list number and workshop flags and announces the part (mask 4096).
// The new part's number, or -1 when the table cannot grow (nothing changed).
// The new slot's PartEntry is empty (it owns nothing); the caller sets it.
int doc_add_part(Document* doc, int with_defaults);
// doc_add_part with the seven fields set before the part is announced; the
// new count, or -1 (nothing set).
int doc_add_part_with_entry(Document* doc, int with_defaults, int type, int first_point,
                            int last_point, int first_face, int last_face, int first_edge,
                            int last_edge);

// ---- owners ------------------------------------------------------------------------
// The part whose run holds the absolute number; 0 when none. A module-wide
// one-entry cache per element kind is tried first; it is tested against the
// Document at hand before it is trusted.

// The owner caches: the part found by the last successful lookup of a face,
// an edge and a point. Module-wide, shared by all Documents, UI thread only;
// read them only through the lookups, which test them first.
extern int doc_part_owner_cache_face;
extern int doc_part_owner_cache_edge;
extern int doc_part_owner_cache_point;
// The lookups past the cached part (the next part, then a scan): the part
// whose run holds the number, 0 when none. They only read (the lookups
// below store what they find in the cache), so that in a walk over the
// elements the compiler keeps the cache and the part table's head in
// registers instead of reading them again after every lookup.
[[gnu::pure]] int doc_part_of_face_search(const Document& doc, int face);
[[gnu::pure]] int doc_part_of_edge_search(const Document& doc, int edge);
[[gnu::pure]] int doc_part_of_point_search(const Document& doc, int point);

// The cached numbers that may be tested here, less one: the cached part c
// and the part after it must both be parts (c in 1..count - 1), so c - 1
// (unsigned) must lie below this. One test in place of three keeps the
// lookup's branches few; in a walk it is worked out once.
inline unsigned doc_part_owner_cache_room(const Document& doc) {
    const int count = doc.parts.count;
    return doc.parts.entries != nullptr && count > 1 ? static_cast<unsigned>(count - 1) : 0u;
}

// Element walks call the lookups once per element: the cached part and the
// part after it are tested here, inline (the search tests them again when
// the cached part is the last one).
inline int doc_part_of_face(const Document& doc, int face) {
    const int c = doc_part_owner_cache_face;
    const unsigned below = static_cast<unsigned>(c) - 1u;
    if (face >= 1 && below < doc_part_owner_cache_room(doc)) {
        const PartEntry* e = doc.parts.entries + 1 + std::size_t{below};
        if (face >= e[0].first_face && face <= e[0].last_face) return c;
        if (face >= e[1].first_face && face <= e[1].last_face) {
            doc_part_owner_cache_face = c + 1;
            return c + 1;
        }
    }
    const int found = doc_part_of_face_search(doc, face);
    if (found != 0) doc_part_owner_cache_face = found;
    return found;
}

inline int doc_part_of_edge(const Document& doc, int edge) {
    const int c = doc_part_owner_cache_edge;
    const unsigned below = static_cast<unsigned>(c) - 1u;
    if (edge >= 1 && below < doc_part_owner_cache_room(doc)) {
        const PartEntry* e = doc.parts.entries + 1 + std::size_t{below};
        if (edge >= e[0].first_edge && edge <= e[0].last_edge) return c;
        if (edge >= e[1].first_edge && edge <= e[1].last_edge) {
            doc_part_owner_cache_edge = c + 1;
            return c + 1;
        }
    }
    const int found = doc_part_of_edge_search(doc, edge);
    if (found != 0) doc_part_owner_cache_edge = found;
    return found;
}

inline int doc_part_of_point(const Document& doc, int point) {
    const int c = doc_part_owner_cache_point;
    const unsigned below = static_cast<unsigned>(c) - 1u;
    if (point >= 1 && below < doc_part_owner_cache_room(doc)) {
        const PartEntry* e = doc.parts.entries + 1 + std::size_t{below};
        if (point >= e[0].first_point && point <= e[0].last_point) return c;
        if (point >= e[1].first_point && point <= e[1].last_point) {
            doc_part_owner_cache_point = c + 1;
            return c + 1;
        }
    }
    const int found = doc_part_of_point_search(doc, point);
    if (found != 0) doc_part_owner_cache_point = found;
    return found;
}

// 1 when the number lies in the part's run, else 0.
int doc_part_has_point(const Document& doc, int point, int part);
int doc_part_has_edge(const Document& doc, int edge, int part);
// One owning part per number of an ascending input list, in input order;
// the out list is emptied first.
void doc_parts_of_faces(const Document& doc, const IntList* faces, IntList* out);
void doc_parts_of_edges(const Document& doc, const IntList* edges, IntList* out);
void doc_parts_of_points(const Document& doc, const IntList* points, IntList* out);
// The listed parts sorted ascending, then every point of each part's run in
// order (a part listed twice gives its points twice). The out list is
// emptied first.
void doc_parts_collect_points_unique(const Document& doc, const IntList* parts, IntList* out);
// Remove every 0 and every number whose owning part exists and is not
// changeable; the order of the rest is kept.
void doc_keep_faces_on_changeable_layers(const Document& doc, IntList* faces);
void doc_keep_edges_on_changeable_layers(const Document& doc, IntList* edges);
// Remove every 0 and every point whose part does not allow changes.
void doc_keep_points_on_changeable_layers(const Document& doc, IntList* points);
// Sum of the reference-point counts of all parts / of the listed parts.
int doc_ref_point_total(const Document& doc);
int doc_parts_ref_point_total(const Document& doc, const IntList* parts);
// Persistent id of each listed part in order (out emptied first).
void doc_parts_ids(const Document& doc, const IntList* parts, IntList* out);
// The part with each id in order, leaving out unknown ids (out emptied first).
void doc_parts_by_ids(const Document& doc, const IntList* ids, IntList* out);

// ---- drawing data ------------------------------------------------------------------

// The display name of the part's kind in the UI language, copied into the
// caller's buffer of `size` bytes (cut at a whole character); an empty text
// for a kind without a name or a bad index. Answers `out`.
char* doc_part_type_name(const Document& doc, int part, char* out, std::size_t size);
// The string id of a kind's display name; 0 for a kind without a name.
int doc_part_kind_name_id(int kind);
// The line type drawn most often on the part's edges (lower type on a tie);
// 0 when no edge is drawn; the layer's line type for a part without edges.
int doc_part_dominant_linetype(Document* doc, int part);
// The pen 1..20 drawn most often on the part's edges (lower pen on a tie);
// 0 when no edge is drawn; the layer's pen for a part without edges. Kept in
// the part's GPU cache until its edges change.
int doc_part_dominant_pen(Document* doc, int part);
// Sets line type and pen of every edge of the part's run.
void doc_part_set_edges_linetype_pen(Document* doc, int part, int linetype, int pen);
