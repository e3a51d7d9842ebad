// The part slot life cycle. See part_slots.h.
#include "model/part_slots.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "foundation/large_blocks.h"
#include "model/attribute_columns.h"
#include "model/bvh.h"
#include "model/change_notify.h"
#include "model/edge_chains.h"
#include "model/face_centres.h"
#include "model/normals.h"
#include "model/part_boxes.h"
#include "model/part_info_columns.h"
#include "model/part_table.h"
#include "model/part_thickness.h"
#include "model/ref_points.h"
#include "model/scales_images.h"
#include "model/services_used.h"

namespace {

// Words of one part's pair link.
constexpr int kPairLinkWords = 4;
// Every per-part table and cache array has room for the capacity and this
// many entries more (entry 0 and a few spare).
constexpr int kSpareEntries = 4;

// Reallocates a per-part array to `entries` entries; new entries are left
// as they come (each slot is cleared when it is taken into use). false when
// the memory cannot be obtained; the old array then stays.
template <typename T>
bool grow_array(T*& array, int entries) {
    void* grown = std::realloc(array, sizeof(T) * static_cast<size_t>(entries));
    if (grown == nullptr) return false;
    array = static_cast<T*>(grown);
    return true;
}

template <typename T>
bool all_zero(const T& entry) {
    static const T zero{};
    return std::memcmp(&entry, &zero, sizeof(T)) == 0;
}

// The same for a derived-cache array of `entries` entries, slots 0..`keep`
// kept and every entry above them zero (a zero entry is an empty cache of
// every kind). The array grows as a zero-filled block from the system whose
// old pages move over as they are (large_blocks.h), so neither the growth
// nor the later opening of its slots reads or writes pages of caches that
// hold nothing. Raises `highest` to the highest slot above `floor` whose
// entry is not zero.
template <typename T>
bool grow_cache_array(T*& array, int entries, int keep, int floor, int& highest) {
    // Entries 0..keep are all an array holds for certain (some are made
    // with the capacity + 1 entries a part table needs).
    const int old_entries = array != nullptr ? keep + 1 : 0;
    for (int p = std::max(floor + 1, 0); array != nullptr && p <= std::min(keep, entries - 1); ++p)
        if (!all_zero(array[p])) highest = std::max(highest, p);
    // Zeros that cost nothing until a cache is built: most stay zero until
    // the part is first drawn, picked or measured.
    T* grown =
        static_cast<T*>(block_mapped_grow(array, sizeof(T) * static_cast<size_t>(old_entries),
                                          static_cast<size_t>(entries), sizeof(T)));
    if (grown == nullptr) return false;
    array = grown;
    return true;
}

// True when the Document has none of the derived-cache arrays (a new or
// reset Document): the next growth makes them all zero-filled.
bool no_cache_arrays(const Document* doc) {
    return doc->triangles == nullptr && doc->normals == nullptr && doc->box_cache == nullptr &&
           doc->box_cache_2 == nullptr && doc->gpu_caches == nullptr &&
           doc->face_centres == nullptr && doc->edge_lengths == nullptr &&
           doc->adjacency == nullptr && doc->part_bvhs == nullptr && doc->thickness == nullptr;
}

template <typename T>
void free_array(T*& array) {
    std::free(array);
    array = nullptr;
}

// The same for a derived-cache array (grow_cache_array's block).
template <typename T>
void free_cache_array(T*& array) {
    block_mapped_free(array);
    array = nullptr;
}

// Zeroes one entry without freeing what it points to.
template <typename T>
void forget(T* array, int part) {
    if (array != nullptr) array[part] = T{};
}

// Empties one cache entry through its owner's `forget` (which makes it the
// zeroed record) unless it already is that record. The entries of slots
// fresh from growth are mostly untouched zero pages: writing them would make
// the system hand out their pages one by one while parts are added.
template <typename T, typename Forget>
void forget_unless_empty(T* array, int part, Forget forget_entry) {
    if (array == nullptr) return;
    static const T empty{};
    if (std::memcmp(&array[part], &empty, sizeof(T)) != 0) forget_entry(&array[part]);
}

// Moves one derived-cache entry through its owner's `move` unless source
// and target both are the all-zero empty entry, for which the move would
// write nothing but zeros over zeros.
template <typename T, typename Move>
void move_unless_empty(T* array, int target, int source, Move move) {
    if (array == nullptr) return;
    if (all_zero(array[source]) && all_zero(array[target])) return;
    move(&array[target], &array[source]);
}

bool pair_table_in_use(Document* doc) {
    return doc_part_pair_count(doc, -1) > 0 && doc->part_pair_links != nullptr;
}

// The derived caches of a target slot emptied without freeing: what they
// held is stale or belongs to another slot.
void forget_derived(Document* doc, int part) {
    if (doc->triangles != nullptr) ogl2_triangle_cache_clear(&doc->triangles[part]);
    if (doc->normals != nullptr) doc_part_normal_cache_forget(&doc->normals[part]);
    if (doc->face_centres != nullptr) doc_part_face_centres_forget(&doc->face_centres[part]);
    if (doc->edge_lengths != nullptr) doc_part_edge_lengths_forget(&doc->edge_lengths[part]);
    forget(doc->adjacency, part);
    if (doc->gpu_caches != nullptr) ogl2_element_cache_reset(&doc->gpu_caches[part]);
    if (doc->part_bvhs != nullptr) doc_part_bvh_forget(&doc->part_bvhs[part]);
}

// Copies n values from a source block into a fresh block of `room` values;
// null when the memory cannot be obtained.
template <typename T>
T* copy_block(const T* source, size_t room, size_t n) {
    T* block = static_cast<T*>(std::calloc(room, sizeof(T)));
    if (block != nullptr && source != nullptr && n > 0) std::memcpy(block, source, n * sizeof(T));
    return block;
}

}  // namespace

// ---- growth ------------------------------------------------------------------------

namespace {

int grow_part_caches(Document* doc, int n, int* zero_from);

// doc_grow_parts; `keep_taken`: the reference-point table, the own
// coordinate systems and the info and attribute columns were handed over at
// their size and are left as they are (a column holds capacity + 2 items,
// as a setter makes it): only the columns every part table has are made
// where they are missing, and `made_info` / `made_attributes` (when given)
// are set to those, zero-filled.
int grow_parts(Document* doc, int n, int current_count, bool keep_taken, int* zero_from = nullptr,
               PartInfoColumns* made_info = nullptr, AttributeColumns* made_attributes = nullptr) {
    const int room = doc->parts.capacity + n + kSpareEntries;
    if (!grow_array(doc->parts.entries, room)) return -1;
    if (!keep_taken && doc_refpts_resize_table(room - 1, &doc->part_refpts, current_count) < 0)
        return -1;
    if (!keep_taken && doc_resize_own_coos(room, &doc->own_coos) < 0) return -1;
    if (keep_taken) {
        if (doc_info_make_missing(&doc->part_info, room, made_info) < 0 ||
            doc_attr_make_missing(&doc->part_attributes, room, made_attributes) < 0)
            return -1;
    } else if (doc_info_resize_present(&doc->part_info, room, 0) < 0 ||
               doc_attr_resize_present(&doc->part_attributes, room, 0) < 0) {
        return -1;
    }
    if (pair_table_in_use(doc) && !grow_array(doc->part_pair_links, kPairLinkWords * room)) {
        return -1;
    }
    return grow_part_caches(doc, n, zero_from);
}

// Each item either empty or with all three blocks, as a reader makes them.
bool whole_refpt_table(const RefPointTable& t, int n) {
    if (n < 1 || !t.counts || !t.coords || !t.types || !t.ids) return false;
    for (int p = 1; p <= n; ++p) {
        const bool blocks = t.coords[p] && t.types[p] && t.ids[p];
        if (t.counts[p] < 0 || (t.counts[p] > 0 ? !blocks : t.coords[p] || t.types[p] || t.ids[p]))
            return false;
    }
    return true;
}

// The renderer makes its cache array on first use, which may come before
// any part exists (the display materials are assigned at start). Without a
// part slot none of its entries was ever a part's: it is dropped, so that a
// project opened next makes its part tables as a new Document does (zero
// pages taken over whole, none of them read).
void drop_slotless_gpu_caches(Document* doc) {
    if (doc->gpu_caches == nullptr || doc->parts.capacity != 0 || doc->parts.count != 0 ||
        doc->parts.entries != nullptr) {
        return;
    }
    for (int k = 0; k < kSpareEntries; ++k) ogl2_element_cache_free(&doc->gpu_caches[k]);
    free_cache_array(doc->gpu_caches);
}

// The Document holds no part table of any kind (new or reset).
bool no_part_tables(const Document* doc) {
    const RefPointTable& t = doc->part_refpts;
    return doc->parts.capacity == 0 && doc->parts.count == 0 && doc->parts.entries == nullptr &&
           !t.counts && !t.coords && !t.types && !t.ids && doc->own_coos == nullptr &&
           doc->part_pair_links == nullptr && no_cache_arrays(doc);
}

// doc_grow_part_caches; answers in *zero_from (when given) the first slot
// from which every cache entry is zero.
int grow_part_caches(Document* doc, int n, int* zero_from) {
    const int keep = doc->parts.capacity;
    const int room = keep + n + kSpareEntries;
    // The highest slot whose entry in some array is not zero, counting every
    // slot up to the count as such: the slots that are opened next lie above
    // it (entry 0 of a new array is zero too, so it never holds stale
    // pointers).
    const int floor = std::clamp(doc->parts.count, 0, keep);
    int highest = floor;
    if (!grow_cache_array(doc->triangles, room, keep, floor, highest)) return -1;
    if (!grow_cache_array(doc->normals, room, keep, floor, highest)) return -1;
    if (!grow_cache_array(doc->box_cache, room, keep, floor, highest)) return -1;
    if (!grow_cache_array(doc->box_cache_2, room, keep, floor, highest)) return -1;
    // Made on first use (doc_part_gpu_caches_make), grown once made.
    if (doc->gpu_caches != nullptr &&
        !grow_cache_array(doc->gpu_caches, room, keep, floor, highest))
        return -1;
    if (!grow_cache_array(doc->face_centres, room, keep, floor, highest)) return -1;
    if (!grow_cache_array(doc->edge_lengths, room, keep, floor, highest)) return -1;
    if (!grow_cache_array(doc->adjacency, room, keep, floor, highest)) return -1;
    const bool bvhs_new = doc->part_bvhs == nullptr;
    if (!grow_cache_array(doc->part_bvhs, room, keep, floor, highest)) return -1;
    // A new hierarchy array holds no hierarchy.
    if (bvhs_new) doc->part_bvhs_built = 0;
    if (doc->thickness != nullptr && !grow_cache_array(doc->thickness, room, keep, floor, highest))
        return -1;
    doc->parts.capacity += n;
    if (zero_from) *zero_from = highest + 1;
    return 0;
}

}  // namespace

int doc_grow_parts(Document* doc, int n, int current_count) {
    return grow_parts(doc, n, current_count, false);
}

int doc_grow_parts_zeroed(Document* doc, int n, int current_count, int* zero_from) {
    return grow_parts(doc, n, current_count, false, zero_from);
}

int doc_grow_part_caches(Document* doc, int n) {
    return grow_part_caches(doc, n, nullptr);
}

int doc_part_gpu_caches_make(Document* doc) {
    if (doc->gpu_caches != nullptr) return 0;
    const size_t entries = static_cast<size_t>(std::max(doc->parts.capacity, 0) + kSpareEntries);
    doc->gpu_caches = static_cast<PartGpuCache*>(std::calloc(entries, sizeof(PartGpuCache)));
    return doc->gpu_caches != nullptr ? 0 : -1;
}

// ---- one slot ----------------------------------------------------------------------

namespace {

// doc_part_clear_slot without the derived caches. `made_empty`: the
// reference-point table and the own coordinate systems were just made
// zero-filled and need no clearing.
void clear_columns(Document* doc, int part, bool made_empty = false) {
    if (!made_empty) {
        doc_refpts_clear_item(part, &doc->part_refpts);
        doc_own_coos_clear(part, doc->own_coos);
    }
    doc_part_info_defaults(doc, part);
    doc_attr_defaults(part, doc->parts.capacity, &doc->part_attributes);
    if (pair_table_in_use(doc)) {
        std::memset(&doc->part_pair_links[kPairLinkWords * part], 0, kPairLinkWords * sizeof(int));
    }
}

// clear_columns for parts first..last (within the count), the info and
// attribute columns a column at a time.
void clear_columns_range(Document* doc, int first, int last) {
    for (int p = first; p <= last; ++p) {
        doc_refpts_clear_item(p, &doc->part_refpts);
        doc_own_coos_clear(p, doc->own_coos);
    }
    doc_part_info_defaults_range(doc, first, last);
    doc_attr_defaults_range(first, last, doc->parts.capacity, &doc->part_attributes, nullptr,
                            nullptr);
    if (pair_table_in_use(doc)) {
        std::memset(&doc->part_pair_links[kPairLinkWords * first], 0,
                    kPairLinkWords * sizeof(int) * static_cast<size_t>(last - first + 1));
    }
}

}  // namespace

void doc_part_clear_slot(Document* doc, int part) {
    clear_columns(doc, part);
    doc_part_invalidate_caches(doc, part);
}

int doc_parts_append_slots(Document* doc, int n, int zero_from) {
    const int count = doc->parts.count;
    if (n < 0) return -1;
    if (doc->parts.capacity < count + n &&
        doc_grow_parts(doc, count + n - doc->parts.capacity, count) != 0) {
        return -1;
    }
    doc->parts.count = count + n;
    // From `fresh` on the cache entries are zero from growth: reading them
    // to find them empty would only make the system hand out their pages.
    const int fresh = zero_from > 0 ? std::max(zero_from, count + 1) : count + n + 1;
    for (int p = count + 1; p < fresh && p <= count + n; ++p) doc_part_clear_slot(doc, p);
    if (fresh <= count + n) clear_columns_range(doc, fresh, count + n);
    doc_model_extents_invalidate(doc);
    return 0;
}

int doc_parts_open_slots_from(Document* doc, int n, Document* from) {
    drop_slotless_gpu_caches(doc);
    if (n < 1 || from == nullptr || from->parts.count != n || from->parts.capacity != n ||
        from->own_coos == nullptr || !no_part_tables(doc) || !doc_info_empty(doc->part_info) ||
        !doc_attr_empty(doc->part_attributes) || !whole_refpt_table(from->part_refpts, n)) {
        return doc_parts_open_slots(doc, n) == 0 ? 0 : -1;
    }
    // Entries 0..n of both blocks, all a Document of part capacity n uses,
    // in the layouts the Document keeps: they change hands, and `from` keeps
    // none. The part entries change hands too, when `from` has them: the
    // growth below only adds the spare entries behind them (in place where
    // the block has the room), in place of a second table of the same size
    // that the caller would copy them into. So do the info and attribute
    // columns but the persistent numbers, which the caller hands out anew:
    // the growth makes only the columns `from` lacks.
    doc->part_refpts = std::exchange(from->part_refpts, RefPointTable{});
    doc->own_coos = std::exchange(from->own_coos, nullptr);
    doc->parts.entries = std::exchange(from->parts.entries, nullptr);
    doc_info_take_columns(&doc->part_info, &from->part_info);
    doc->part_attributes = std::exchange(from->part_attributes, AttributeColumns{});
    const PartInfoColumns taken_info = doc->part_info;
    const AttributeColumns taken_attributes = doc->part_attributes;
    // The columns the growth makes for every part table are zero-filled:
    // clearing them to zeros again would write every page of them once more.
    PartInfoColumns made_info{};
    AttributeColumns made_attributes{};
    if (grow_parts(doc, n, 0, true, nullptr, &made_info, &made_attributes) != 0) {
        // Given back, so that `from` frees them; the columns go with the
        // Document's own (a failed load resets it).
        from->part_refpts = std::exchange(doc->part_refpts, RefPointTable{});
        from->own_coos = std::exchange(doc->own_coos, nullptr);
        from->parts.entries = std::exchange(doc->parts.entries, nullptr);
        doc_info_free(&doc->part_info);
        doc_attr_free(&doc->part_attributes);
        return -1;
    }
    doc->parts.count = n;
    // The cache arrays were made zero-filled; the taken blocks hold their
    // parts' data. The rest of each slot is cleared as clear_columns does,
    // a column at a time for all slots.
    doc_part_info_defaults_range(doc, 1, n, &taken_info, &made_info);
    doc_attr_defaults_range(1, n, doc->parts.capacity, &doc->part_attributes, &taken_attributes,
                            &made_attributes);
    if (pair_table_in_use(doc)) {
        std::memset(&doc->part_pair_links[kPairLinkWords], 0,
                    sizeof(int) * kPairLinkWords * static_cast<size_t>(n));
    }
    doc_model_extents_invalidate(doc);
    return 1;
}

int doc_parts_open_slots(Document* doc, int n) {
    if (n < 0) return -1;
    drop_slotless_gpu_caches(doc);
    const bool caches_new = no_cache_arrays(doc);
    const bool columns_new = doc->own_coos == nullptr && doc->part_refpts.counts == nullptr;
    if (doc->parts.capacity < n &&
        doc_grow_parts(doc, n - doc->parts.capacity, doc->parts.count) != 0) {
        return -1;
    }
    doc->parts.count = n;
    for (int p = 1; p <= n; ++p) {
        if (caches_new) {
            clear_columns(doc, p, columns_new);
        } else {
            doc_part_clear_slot(doc, p);
        }
    }
    doc_model_extents_invalidate(doc);
    return 0;
}

void doc_part_invalidate_caches(Document* doc, int part) {
    forget_unless_empty(doc->triangles, part, ogl2_triangle_cache_clear);
    forget_unless_empty(doc->normals, part, doc_part_normal_cache_forget);
    doc_part_boxes_invalidate(doc, part);
    forget_unless_empty(doc->face_centres, part, doc_part_face_centres_forget);
    forget_unless_empty(doc->edge_lengths, part, doc_part_edge_lengths_forget);
    forget_unless_empty(doc->adjacency, part,
                        [](EdgeAdjacencyTable* e) { *e = EdgeAdjacencyTable{}; });
    // Leaves a record that holds nothing unwritten by itself.
    if (doc->gpu_caches != nullptr) ogl2_element_cache_reset(&doc->gpu_caches[part]);
    forget_unless_empty(doc->part_bvhs, part, doc_part_bvh_forget);
    // The slot may come straight from growth, with stale words in its
    // thickness entry: forget the whole entry, so that no stale areas
    // pointer is freed later.
    forget_unless_empty(doc->thickness, part,
                        [](PartThicknessCache* e) { *e = PartThicknessCache{}; });
}

void doc_part_release(Document* doc, int part) {
    doc_refpts_free_item(part, &doc->part_refpts);
    doc_part_info_defaults(doc, part);
    doc_attr_defaults(part, doc->parts.capacity, &doc->part_attributes);
    doc_part_pair_release(doc, part);
    doc_part_boxes_invalidate(doc, part);
    if (doc->triangles != nullptr) ogl2_part_triangles_free(&doc->triangles[part]);
    if (doc->normals != nullptr) doc_part_normal_cache_free(&doc->normals[part]);
    if (doc->face_centres != nullptr) doc_part_face_centres_free_entry(&doc->face_centres[part]);
    if (doc->edge_lengths != nullptr) doc_part_edge_lengths_free_entry(&doc->edge_lengths[part]);
    if (doc->adjacency != nullptr) doc_adjacency_free(&doc->adjacency[part]);
    if (doc->gpu_caches != nullptr) ogl2_element_cache_free(&doc->gpu_caches[part]);
    if (doc->part_bvhs != nullptr) doc_part_bvh_entry_free(&doc->part_bvhs[part]);
    if (doc->thickness != nullptr) doc_part_thickness_entry_free(doc, part);
}

int doc_remove_last_part(Document* doc) {
    const int last = doc->parts.count;
    if (last < 1) return 0;
    // Observers and the parts lists learn of the removal while the part
    // still exists.
    doc_part_update_and_notify(doc, last, kPartRemoved, 0, 0, 0, 0, 0, 0);
    doc_part_release(doc, last);
    doc->parts.count = last - 1;
    return doc->parts.count;
}

void doc_part_copy_data(Document* doc, int target, int source, int column_mode, int keep_ref_points,
                        int move_pair) {
    if (target == source) {
        // Copying a slot onto itself would free what it copies from; only the
        // type word changes.
        doc_part_set_type(doc, target, doc_part_type(*doc, source));
        return;
    }
    doc_part_copy_attributes(doc, target, source, column_mode, keep_ref_points);
    if (move_pair) doc_part_pair_move(doc, target, source);
    doc_part_boxes_copy(doc, target, source);
    forget_derived(doc, target);
    if (doc->thickness != nullptr) doc_part_thickness_invalidate(doc, target);
}

void doc_part_move(Document* doc, int target, int source) {
    if (target == source) return;
    doc_refpts_move_item(target, source, &doc->part_refpts);
    doc_own_coos_move(target, source, doc->own_coos);
    doc_part_set_type(doc, target, doc_part_type(*doc, source));
    doc_attr_copy_item(1, 0, &doc->part_attributes, target, &doc->part_attributes, source, 0);
    doc_info_copy_item(1, 0, &doc->part_info, target, &doc->part_info, source, 0, 1);
    doc_part_pair_move(doc, target, source);
    // The derived caches of parts not drawn or queried yet are all zero, and
    // so are the slots they move onto: such a move changes nothing, and
    // writing the zeros anyway would make the system hand out every page of
    // these large arrays when a fresh project is compacted.
    doc_part_boxes_copy(doc, target, source);
    move_unless_empty(doc->triangles, target, source, ogl2_triangle_cache_move);
    move_unless_empty(doc->normals, target, source, doc_part_normal_cache_move);
    move_unless_empty(doc->face_centres, target, source, doc_part_face_centres_move);
    move_unless_empty(doc->edge_lengths, target, source, doc_part_edge_lengths_move);
    move_unless_empty(doc->adjacency, target, source, doc_adjacency_move);
    if (doc->gpu_caches != nullptr) {
        ogl2_element_cache_move(&doc->gpu_caches[target], &doc->gpu_caches[source]);
    }
    move_unless_empty(doc->part_bvhs, target, source, doc_part_texts_move);
    move_unless_empty(doc->thickness, target, source, doc_part_thickness_entry_move);
}

void doc_part_texts_move(PartBvh* target, PartBvh* source) {
    *target = *source;
    *source = PartBvh{};
}

// ---- all slots ---------------------------------------------------------------------

void doc_parts_free_caches(Document* doc) {
    // Without cache arrays (a scratch Document, or tables being freed) there
    // is nothing to free: no walk over the parts.
    if (no_cache_arrays(doc)) return;
    for (int p = 1; p <= doc->parts.count; ++p) {
        if (doc->triangles != nullptr) ogl2_part_triangles_free(&doc->triangles[p]);
        if (doc->normals != nullptr) doc_part_normal_cache_free(&doc->normals[p]);
        if (doc->face_centres != nullptr) doc_part_face_centres_free_entry(&doc->face_centres[p]);
        if (doc->edge_lengths != nullptr) doc_part_edge_lengths_free_entry(&doc->edge_lengths[p]);
        if (doc->adjacency != nullptr) doc_adjacency_free(&doc->adjacency[p]);
        if (doc->gpu_caches != nullptr) ogl2_element_cache_free(&doc->gpu_caches[p]);
        if (doc->part_bvhs != nullptr) doc_part_bvh_entry_free(&doc->part_bvhs[p]);
        if (doc->thickness != nullptr) doc_part_thickness_entry_free(doc, p);
    }
}

void doc_free_part_tables(Document* doc) {
    free_array(doc->parts.entries);
    pl_clear_tree_index(&doc->parts.tree_index);

    doc_refpts_free_table(doc->parts.count, &doc->part_refpts);
    free_array(doc->own_coos);

    doc_info_free(&doc->part_info);
    doc_attr_free(&doc->part_attributes);

    free_cache_array(doc->box_cache);
    free_cache_array(doc->box_cache_2);

    // Each cache: every entry freed, then the array.
    if (doc->triangles != nullptr) ogl2_all_triangles_free(doc);
    free_cache_array(doc->triangles);
    if (doc->normals != nullptr) doc_normal_caches_free_all(doc);
    free_cache_array(doc->normals);
    if (doc->face_centres != nullptr) doc_face_centre_caches_free_all(doc);
    free_cache_array(doc->face_centres);
    if (doc->edge_lengths != nullptr) doc_edge_length_caches_free_all(doc);
    free_cache_array(doc->edge_lengths);
    if (doc->adjacency != nullptr) doc_free_adjacency_tables(doc);
    free_cache_array(doc->adjacency);
    if (doc->gpu_caches != nullptr) ogl2_element_caches_free_all(doc);
    free_cache_array(doc->gpu_caches);
    doc_part_bvhs_free_all(doc);
    doc_model_bvh_free(doc);

    doc_parts_free_caches(doc);  // finds the arrays gone
    doc->model_extents_valid = 0;
    doc_thickness_caches_free_all(doc);

    doc->parts.count = 0;
    doc->parts.capacity = 0;
    doc_set_part_id_max(doc, 0);
    doc->refpoint_id_max = 0;
}

// ---- merged caches -----------------------------------------------------------------

void doc_copy_part_caches(int offset, const Document& source, TriangleCache* target_triangles,
                          PartNormalCache* target_normals) {
    const int count = source.parts.count;
    if (count < 1 || source.triangles == nullptr || source.normals == nullptr) return;
    if (target_triangles == nullptr || target_normals == nullptr) return;
    for (int i = 1; i <= count; ++i) {
        const int faces = std::max(doc_part_face_count(source, i), 0);

        // Triangles: the per-face pairs (room for every face of the part,
        // which may outnumber its triangles) and the corner triples.
        const TriangleCache& st = source.triangles[i];
        TriangleCache& tt = target_triangles[offset + i];
        tt = TriangleCache{};
        if (st.count > 0) {
            const size_t pairs = static_cast<size_t>(std::max(st.count, faces)) + 3;
            const size_t triples = static_cast<size_t>(st.count) + 6;
            int* face_list =
                copy_block(st.face_triangles, 2 * pairs,
                           st.face_triangles ? 2 * (static_cast<size_t>(faces) + 1) : 0);
            int* corners = copy_block(st.corners, 3 * triples,
                                      st.corners ? 3 * (static_cast<size_t>(st.count) + 1) : 0);
            if (face_list == nullptr || corners == nullptr) {
                // An entry without its arrays must not read as valid.
                std::free(face_list);
                std::free(corners);
            } else {
                tt.valid = st.valid;
                tt.count = st.count;
                tt.face_triangles = face_list;
                tt.corners = corners;
            }
        } else {
            tt.valid = st.valid;
        }

        // Normals: face normals (three doubles a face) and corner normals
        // (nine doubles a triangle).
        const PartNormalCache& sn = source.normals[i];
        PartNormalCache& tn = target_normals[offset + i];
        tn = PartNormalCache{};
        double* face_normals = nullptr;
        double* corner_normals = nullptr;
        bool ok = true;
        if (sn.face_count > 0) {
            const size_t n = static_cast<size_t>(sn.face_count);
            face_normals = copy_block(sn.face_normals, 3 * n + 9, sn.face_normals ? 3 * n + 3 : 0);
            ok = face_normals != nullptr;
        }
        if (ok && sn.triangle_count > 0) {
            const size_t n = static_cast<size_t>(sn.triangle_count);
            corner_normals =
                copy_block(sn.corner_normals, 9 * n + 15, sn.corner_normals ? 9 * n + 9 : 0);
            ok = corner_normals != nullptr;
        }
        if (!ok) {
            std::free(face_normals);
            std::free(corner_normals);
            continue;
        }
        tn.flags = sn.flags;
        tn.face_count = sn.face_count;
        tn.triangle_count = sn.triangle_count;
        std::memcpy(tn.extra, sn.extra, sizeof tn.extra);
        tn.face_normals = face_normals;
        tn.corner_normals = corner_normals;
    }
}
