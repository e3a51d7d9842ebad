// Per-table steps of bringing a loaded project behind the open one.
#include "projectfile/merge_steps.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "model/attribute_columns.h"
#include "model/change_notify.h"
#include "model/curves.h"
#include "model/groups.h"
#include "model/ngo_table.h"
#include "model/part_info_columns.h"
#include "model/persistent_ids.h"
#include "model/ref_points.h"
#include "model/relations.h"
#include "model/scales_images.h"
#include "model/section_record.h"
#include "projectfile/services_used.h"

namespace {

// A non-zero reference moved by an offset; 0 stays "none".
int shifted(int value, int offset) {
    // Example: value 5 with offset 100 gives 105, while 0 gives 0, so an empty reference never
    // turns into a real one.
    return value != 0 ? value + offset : 0;
}

// Copies item `from` of a reference-point table onto item `to` of another;
// ids pass through `id_of`. 0, or -1 when the target item cannot be made.
template <class IdFn>
int copy_ref_points(const RefPointTable& source, int from, RefPointTable* target, int to,
                    IdFn id_of) {
    const int n = source.counts ? source.counts[from] : 0;
    // Without a counts column in the source, n reads 0. A target without counts can take only an
    // empty item, so a non-empty one answers -1.
    if (!target->counts) return n > 0 ? -1 : 0;
    // The count is cleared before any early return, so an empty or failed copy leaves the target
    // item empty, never with a stale count.
    target->counts[to] = 0;
    if (n < 1 || !source.coords || !source.coords[from]) return 0;
    if (doc_refpts_resize_item(to, n, target) < 0) return -1;
    // Point j sits at doubles 3*j+1..3*j+3, so 3*n doubles from index 4 cover points 1..n, copied
    // unscaled.
    std::memcpy(target->coords[to] + 4, source.coords[from] + 4,
                sizeof(double) * 3 * static_cast<size_t>(n));
    for (int j = 1; j <= n; ++j) {
        // Missing type or id columns in the source read 0, and id_of is still called once per
        // point, so a caller's running maximum sees every point.
        target->types[to][j] = source.types && source.types[from] ? source.types[from][j] : 0;
        target->ids[to][j] = id_of(source.ids && source.ids[from] ? source.ids[from][j] : 0);
    }
    // The count is set only after every point is written.
    target->counts[to] = n;
    return 0;
}

// Key map of the loaded hatch styles or patterns: loaded key and the key of
// the Document entry it became. A reference above `largest`, or found nowhere,
// becomes 0.
struct KeyMap {
    std::vector<std::pair<int, int>> keys;
    int largest = 0;
    // Zero and negative references pass through unchanged. The lookup is a linear scan where the
    // first match wins. Example: keys {(3,7)} with largest 9 give map(3)=7, map(5)=0, map(12)=0
    // and map(-2)=-2.
    int map(int ref) const {
        if (ref <= 0) return ref;
        if (ref > largest) return 0;
        for (const auto& [loaded, now] : keys)
            if (loaded == ref) return now;
        return 0;
    }
};

}  // namespace

// =============================================================================

int projfile_merge_part_attributes(Document* doc, const Document& src, int part_offset,
                                   int part_id_offset, int group_key_offset) {
    const int M = src.parts.count;
    if (M < 1) return 0;
    // This bound, two past the part table's capacity, is handed to both column copies.
    const int grow_to = doc->parts.capacity + 2;
    // It is computed from the Document's highest persistent part number before any loaded row is
    // copied in, and used once the rows are in place.
    int number = doc_persistent_counter_after(doc, doc_part_persistent_number_max(*doc));
    // The columns a whole run at a time; the persistent numbers in one pass
    // below, each copied and then replaced as the tally of the highest follows.
    doc_attr_copy_items(0, grow_to, &doc->part_attributes, part_offset + 1, &src.part_attributes, 1,
                        M, 0);
    doc_info_copy_rows(0, grow_to, &doc->part_info, part_offset + 1, &src.part_info, 1, M, 0, 1);
    // With both offsets 0 the loop has nothing to change, so it is skipped.
    for (int i = 1; i <= M && (part_id_offset != 0 || group_key_offset != 0); ++i) {
        const int p = part_offset + i;
        if (part_id_offset != 0) doc_part_set_id(doc, p, doc_part_id(src, i) + part_id_offset);
        const int key = doc_part_group_key(src, i);
        // Key 0 means no group and stays 0. Example: offset 40 turns key 2 into 42.
        if (group_key_offset != 0 && key != 0)
            doc_part_set_group_key(doc, p, key + group_key_offset);
    }
    // The loaded parts get new persistent numbers starting from `number`, after the columns above
    // have been copied.
    doc_parts_number_from(doc, part_offset + 1, &src.part_info, M, number);
    return M;
}

int projfile_merge_groups(Document* doc, const Document& src, int group_key_offset) {
    const int G = src.groups.count;
    if (G < 1) return 0;
    const int need = doc->groups.count + G;
    // The table grows when the new count would come within one slot of capacity. A failed growth
    // answers -1 with nothing added.
    if (need >= doc->groups.capacity - 1 && doc_grow_groups(doc, need + 1) < 0) return -1;
    int added = 0;
    for (int i = 1; i <= G; ++i) {
        const int g = doc_group_new_slot(doc);
        // If no slot can be made, the loop stops. `added` counts only the groups placed, and
        // projfile_merge_document scales group reference points only when it is positive.
        if (g < 1) break;
        ++added;
        doc_group_changed(doc, g, 0, 32, 0, 0, 0);
        doc_group_set_number_value(doc, g, doc_group_number_value(src, i));
        doc_group_set_bb_orientation(doc, g, doc_group_bb_orientation(src, i));
        doc_group_set_bb_zoom(doc, g, doc_group_bb_zoom(src, i));
        doc_group_set_flags(doc, g, doc_group_flags(src, i));
        doc_attr_copy_item(0, doc->groups.capacity + 2, &doc->groups.attributes, g,
                           &src.groups.attributes, i, 2);
        // The group's own key is always shifted, even when it is 0. The parent key keeps 0 as "no
        // parent".
        doc_group_set_key(doc, g, doc_group_key(src, i) + group_key_offset);
        doc_group_set_parent_key(doc, g, shifted(doc_group_parent_key(src, i), group_key_offset));
        // The texts of a group travel with it, so that a load loses none of them.
        if (src.groups.origin_file)
            doc_group_set_origin_file(doc, g, doc_group_origin_file(src, i));
        if (src.groups.oft_text) doc_group_set_oft_text(doc, g, doc_group_oft_text(src, i));
        if (src.groups.lft_text) doc_group_set_lft_text(doc, g, doc_group_lft_text(src, i));
        // So does its own coordinate system, as a part's does.
        if (src.groups.own_coos && doc->groups.own_coos)
            std::memcpy(doc->groups.own_coos + kOwnCoosDoubles * g,
                        src.groups.own_coos + kOwnCoosDoubles * i,
                        sizeof(double) * kOwnCoosDoubles);
        // The base is read again for each group, after the previous group's maximum was stored, so
        // each group's ids follow the last one's. Example: with base 10, ids 1, 0, 3 become 11, 0,
        // 13, and the maximum becomes 13.
        const int id_base = doc_group_ref_point_id_max(*doc);
        int highest = id_base;
        copy_ref_points(src.groups.refpts, i, &doc->groups.refpts, g, [&](int id) {
            const int v = shifted(id, id_base);
            highest = std::max(highest, v);
            return v;
        });
        doc_group_set_ref_point_id_max(doc, highest);
    }
    // The maximum group key is recounted once, after all groups are in.
    doc_group_update_max_key(doc);
    return added;
}

int projfile_merge_ngos(Document* doc, const Document& src, int ngo_id_offset,
                        int group_key_offset) {
    const int N = src.ngos.count;
    if (N < 1) return 0;
    const int need = doc->ngos.count + N;
    if (need >= doc->ngos.capacity - 1 && doc_grow_ngos(doc, need + 1) < 0) return -1;
    for (int i = 1; i <= N; ++i) {
        // The slot is taken by raising the count directly, after the growth check above.
        const int o = ++doc->ngos.count;
        doc_ngo_changed(doc, o, 0, 0, 16, 0, 0);
        if (src.ngos.int_attrs) doc_ngo_set_int_attr(doc, o, doc_ngo_int_attr(src, i));
        if (src.ngos.layers) doc_ngo_set_layer(doc, o, doc_ngo_layer(src, i));
        doc_attr_copy_item(0, doc->ngos.capacity + 2, &doc->ngos.attributes, o,
                           &src.ngos.attributes, i, 2);
        // Ids are always shifted, while group keys keep 0 as "no group".
        doc_ngo_set_id(doc, o, doc_ngo_id(src, i) + ngo_id_offset);
        doc_ngo_set_group_key(doc, o, shifted(doc_ngo_group_key(src, i), group_key_offset));
    }
    doc_ngo_update_max_id(doc);
    return N;
}

int projfile_merge_bezier_pairs(Document* doc, const Document& src, int offset) {
    // An existing pair in the Document wins: the loaded pair is dropped and 0 is answered.
    if (doc_bezier_pair_count(src) < 1 || doc_bezier_pair_count(*doc) > 0) return 0;
    doc_set_bezier_pair_count(doc, doc_bezier_pair_count(src));
    // Both members are moved by the part-id offset the caller passes.
    doc_set_bezier_pair_a(doc, doc_bezier_pair_a(src) + offset);
    doc_set_bezier_pair_b(doc, doc_bezier_pair_b(src) + offset);
    return 1;
}

int projfile_merge_part_pairs(Document* doc, const Document& src, int part_offset) {
    constexpr int kWords = 4;  // four words per part; the second names the partner
    const int M = src.parts.count;
    if (src.part_pair_counter < 1 || !src.part_pair_links || M < 1) return 0;
    if (!doc->part_pair_links) {
        const size_t slots = static_cast<size_t>(doc->parts.capacity) + 4;
        // The table is allocated zeroed with four spare slots, so parts without links read
        // all-zero words.
        doc->part_pair_links = static_cast<int*>(std::calloc(kWords * slots, sizeof(int)));
        if (!doc->part_pair_links) return -1;
    }
    // Rows are written at slot part_offset+i. A fresh table has capacity+4 slots, so indices up to
    // capacity+3 fit.
    if (part_offset + M > doc->parts.capacity + 3) return -1;
    // The counter becomes the sum of both sides' counters.
    doc_part_pair_count(doc, doc->part_pair_counter + src.part_pair_counter);
    for (int i = 1; i <= M; ++i) {
        int* to = &doc->part_pair_links[kWords * (part_offset + i)];
        std::memcpy(to, &src.part_pair_links[kWords * i], kWords * sizeof(int));
        // Only the partner word moves, and it moves by the part-slot offset. Example: offset 20
        // turns partner 3 into 23, and a value of 0 or below stays unchanged.
        if (to[1] > 0) to[1] += part_offset;
    }
    return M;
}

int projfile_merge_foop(Document* doc, const Document& src, int part_id_offset) {
    const int F = src.foop_records ? src.foop_count : 0;
    if (F < 1) return 0;
    const int old = doc->foop_records ? doc->foop_count : 0;
    // This makes room for old+F records plus slot 0 and one slot after the last record.
    void* grown = std::realloc(static_cast<void*>(doc->foop_records),
                               (static_cast<size_t>(old) + F + 2) * sizeof(FoopRecord));
    if (!grown) return -1;
    doc->foop_records = static_cast<FoopRecord*>(grown);
    // Slot 0 is zeroed only when the table is new. The slot after the last record is zeroed every
    // time.
    if (old == 0) std::memset(static_cast<void*>(&doc->foop_records[0]), 0, sizeof(FoopRecord));
    std::memset(static_cast<void*>(&doc->foop_records[old + F + 1]), 0, sizeof(FoopRecord));
    for (int i = 1; i <= F; ++i) {
        FoopRecord* r = &doc->foop_records[old + i];
        doc_foop_copy_record(r, &src.foop_records[i]);
        // The first and owner part ids are always shifted. The second and third keep 0 as "none".
        r->first_part += part_id_offset;
        r->second_part = shifted(r->second_part, part_id_offset);
        r->third_part = shifted(r->third_part, part_id_offset);
        r->owner_part += part_id_offset;
    }
    doc->foop_count = old + F;
    return F;
}

int projfile_merge_sections(Document* doc, const Document& src, int section_number_offset,
                            int part_id_offset, double /*version*/) {
    const int S = src.sections ? src.section_count : 0;
    if (S < 1) return 0;
    const int old = doc->sections ? doc->section_count : 0;
    // There is room for old+S records plus two more. A failed reserve answers -1 with nothing
    // copied.
    if (section_table_reserve(doc, old + S + 2) != 0) return -1;
    for (int i = 1; i <= S; ++i) {
        Section* s = section_record(doc, old + i);
        const Section* from = section_record_of(src, i);
        // Whatever input-id pointer the copy leaves is replaced below, so the Document's section
        // gets its own list.
        section_copy_record(s, from);
        section_shift_number(s, section_number_offset);
        section_shift_owner(s, part_id_offset);
        // The list is the section's own: a copy, its ids moved like the owner's.
        s->inputCount = from->inputCount;
        s->inputIds = nullptr;
        const int n = from->inputCount;
        // With a negative count, the section keeps a null list.
        if (n < 0) continue;
        // n+1 ints hold ids at 1..n. When n is 0, a slot-0-only list is still allocated.
        s->inputIds = static_cast<int*>(std::calloc(static_cast<size_t>(n) + 1, sizeof(int)));
        // On failure the half-filled record is reset, and the count covers only the sections fully
        // made.
        if (!s->inputIds) {
            *s = Section{};
            doc->section_count = old + i - 1;
            return -1;
        }
        for (int k = 1; k <= n && from->inputIds; ++k)
            s->inputIds[k] = from->inputIds[k] != 0 ? from->inputIds[k] + part_id_offset : 0;
    }
    doc->section_count = old + S;
    return S;
}

// ---- hatches ------------------------------------------------------------------

void projfile_merge_patterns(Document* doc, int style_count, HatchStyle* styles, int pattern_count,
                             const Drawing2D* patterns) {
    KeyMap map;
    // Each loaded pattern maps to the first equal Document pattern, or to a newly appended one. A
    // failed append leaves its key out of the map, so references to it become 0.
    for (int i = 1; i <= pattern_count; ++i) {
        const Drawing2D* loaded = hatch_pattern_at(patterns, i);
        int found = 0;
        for (int k = 1; k <= doc->hatch_pattern_count && !found; ++k)
            if (hatch_pattern_equal(1, hatch_pattern_at(doc->hatch_patterns, k), loaded)) found = k;
        if (!found) found = hatch_pattern_append(doc, loaded);
        if (found < 1) continue;
        map.keys.emplace_back(hatch_pattern_key(loaded),
                              hatch_pattern_key(hatch_pattern_at(doc->hatch_patterns, found)));
    }
    // `largest` is taken after the appends, over every pattern the Document now holds.
    for (int k = 1; k <= doc->hatch_pattern_count; ++k)
        map.largest =
            std::max(map.largest, hatch_pattern_key(hatch_pattern_at(doc->hatch_patterns, k)));
    // The scratch's own styles are rewritten in place, so they name Document pattern keys before
    // projfile_merge_hatch_styles compares them.
    for (int i = 1; i <= style_count; ++i) {
        HatchStyle* s = hatch_style_at_mut(styles, i);
        const int ref = hatch_style_pattern(s);
        if (ref > 0) hatch_style_set_pattern(s, map.map(ref));
    }
}

void projfile_merge_hatch_styles(Document* doc, int mode, int face_start, int face_count,
                                 int part_start, int part_count, int style_count,
                                 const HatchStyle* styles, FaceHatchEntry* hatch_records) {
    KeyMap map;
    // Styles are matched or appended exactly as the patterns are in projfile_merge_patterns.
    for (int i = 1; i <= style_count; ++i) {
        const HatchStyle* loaded = hatch_style_at(styles, i);
        int found = 0;
        for (int k = 1; k <= doc->hatch_style_count && !found; ++k)
            if (hatch_style_equal(1, hatch_style_at(doc->hatch_styles, k), loaded)) found = k;
        if (!found) found = hatch_style_append(doc, loaded);
        if (found < 1) continue;
        map.keys.emplace_back(hatch_style_key(loaded),
                              hatch_style_key(hatch_style_at(doc->hatch_styles, found)));
    }
    for (int k = 1; k <= doc->hatch_style_count; ++k)
        map.largest = std::max(map.largest, hatch_style_key(hatch_style_at(doc->hatch_styles, k)));
    // Mode 1 remaps the Document's faces after face_start and its parts after part_start. Mode 0
    // remaps the given records 1..face_count. Any other mode only merges the styles.
    if (mode == 1) {
        // Faces without hatch entries read key 0, which maps to 0 and is stored
        // nowhere: only faces with entries can change.
        for (int f = face_start + 1; doc->faces.hatch && f <= face_start + face_count; ++f) {
            hatch_set_face_hatch_key(doc, f, map.map(hatch_face_hatch_key(*doc, f)));
            hatch_set_face_covering_id(doc, f, map.map(hatch_face_covering_id(*doc, f)));
        }
        // Without the column every part's core hatch reads 0.
        for (int p = part_start + 1; doc->part_info.core_hatch && p <= part_start + part_count;
             ++p) {
            const int key = doc_part_core_hatch(*doc, p);
            // Keys of 0 or below are left untouched. A positive key not in the map becomes 0.
            if (key > 0) doc_part_set_core_hatch(doc, p, map.map(key), 1);
        }
    } else if (mode == 0 && hatch_records) {
        for (int f = 1; f <= face_count; ++f) {
            // The records are changed in place through the caller's array.
            hatch_records[f].hatchKey = map.map(hatch_records[f].hatchKey);
            hatch_records[f].coveringId = map.map(hatch_records[f].coveringId);
        }
    }
}
