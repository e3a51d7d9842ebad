// Change announcements: derived-data update by mask, the parts lists and the
// observer list. See change_notify.h.
#include "model/change_notify.h"

#include <algorithm>
#include <cstdlib>

#include "model/attribute_columns.h"
#include "model/bvh.h"
#include "model/edge_chains.h"
#include "model/face_centres.h"
#include "model/normals.h"
#include "model/part_boxes.h"
#include "model/part_thickness.h"
#include "model/services_used.h"

namespace {

// The module-wide observer list: entries 0..count-1; a (callback, user) pair
// occurs at most once. Grows to 16 entries first, then doubles.
DocObserver* observers = nullptr;
int observer_count = 0;
int observer_capacity = 0;

// Growth takes the larger of this and twice the capacity: an empty list gets 16 entries on its
// first add, then 32, 64 and so on.
constexpr int kFirstObserverCapacity = 16;

// Part mask bits and what they drop.
constexpr uint32_t kEdgeLengthBits = 0x37;

// True only when no mask word has a bit; the callers read that as "anything may have changed", not
// as "nothing changed".
bool all_zero(uint32_t m1, uint32_t m2, uint32_t m3, uint32_t m4, uint32_t m5) {
    return (m1 | m2 | m3 | m4 | m5) == 0;
}

// doc_observer_add never appends a pair it already holds, so the first match is the only one; -1
// when the pair is not registered.
int find_observer(DocObserverCallback callback, void* user) {
    for (int i = 0; i < observer_count; ++i) {
        if (observers[i].callback == callback && observers[i].user == user) return i;
    }
    return -1;
}

// A list that holds one element, for one-element announcements. Nobody may
// append to it.
struct OneElementList {
    // The list is read from items[1] to items[count], so slot 0 is padding and the element sits in
    // slot 1.
    int items[2];
    IntList list;
    explicit OneElementList(int element) : items{0, element}, list{1, 1, items} {}
};

// Part lists may carry signed numbers; -5 and 5 name the same part.
int magnitude(int v) {
    return v < 0 ? -v : v;
}

bool part_in_range(const Document* doc, int part) {
    return part >= 1 && part <= doc->parts.count;
}

}  // namespace

// ---- observers -------------------------------------------------------------------

int doc_observer_add(uint32_t part_mask, uint32_t group_mask, uint32_t ngo_mask, uint32_t doc_mask,
                     uint32_t fifth_mask, DocObserverCallback callback, void* user) {
    if (callback == nullptr) return -2;
    // Growth comes before the duplicate check, so adding a pair that is already registered can
    // also grow the list, or return -1 when it is full and realloc fails.
    if (observer_count + 1 > observer_capacity) {
        const int capacity = std::max(kFirstObserverCapacity, 2 * observer_capacity);
        void* grown = std::realloc(observers, sizeof(DocObserver) * static_cast<size_t>(capacity));
        // A failed realloc leaves the old block, its entries and the capacity as they were.
        if (grown == nullptr) return -1;
        observers = static_cast<DocObserver*>(grown);
        observer_capacity = capacity;
    }
    const uint32_t masks[5] = {part_mask, group_mask, ngo_mask, doc_mask, fifth_mask};
    const int found = find_observer(callback, user);
    // A known pair keeps its place in the list and its bits accumulate: registering 0x10 and later
    // 0x40 leaves 0x50.
    if (found >= 0) {
        for (int w = 0; w < 5; ++w) observers[found].masks[w] |= masks[w];
        return 1;
    }
    // New entries go to the end, so the list order, and with it the call order of
    // doc_notify_observers, is the order of registration.
    DocObserver& entry = observers[observer_count++];
    for (int w = 0; w < 5; ++w) entry.masks[w] = masks[w];
    entry.callback = callback;
    entry.user = user;
    return 0;
}

int doc_observer_remove(uint32_t part_mask, uint32_t group_mask, uint32_t ngo_mask,
                        uint32_t doc_mask, uint32_t fifth_mask, DocObserverCallback callback,
                        void* user) {
    const int found = find_observer(callback, user);
    // An unknown pair changes nothing and reports 1, like a pair that keeps some bits.
    if (found < 0) return 1;
    const uint32_t masks[5] = {part_mask, group_mask, ngo_mask, doc_mask, fifth_mask};
    uint32_t left = 0;
    for (int w = 0; w < 5; ++w) {
        observers[found].masks[w] &= ~masks[w];
        left |= observers[found].masks[w];
    }
    if (left != 0) return 1;
    // Later entries shift down one place to keep their order; the capacity is not reduced.
    for (int i = found; i + 1 < observer_count; ++i) observers[i] = observers[i + 1];
    --observer_count;
    return 0;
}

// After this a later add starts again with 16 entries.
void doc_observers_free() {
    std::free(observers);
    observers = nullptr;
    observer_count = 0;
    observer_capacity = 0;
}

int doc_observer_count() {
    return observer_count;
}

int doc_observer_capacity() {
    return observer_capacity;
}

int doc_notify_observers(const Document* doc, const IntList* elements, uint32_t m1, uint32_t m2,
                         uint32_t m3, uint32_t m4, uint32_t m5) {
    if (doc != &theDocument) return 0;
    const bool empty = elements == nullptr || elements->count < 1;
    // An announcement with no elements gets through only with document bits: doc_changed with a
    // document mask of 0 reaches nobody.
    if (empty && m4 == 0) return 0;
    const uint32_t announced[5] = {m1, m2, m3, m4, m5};
    // With all masks 0, only the observer's part-mask word is tested, against kPartMaskAll.
    const bool everything = all_zero(m1, m2, m3, m4, m5);
    // A callback may register further observers, and the list may move:
    // walk by index and read the count again before every step.
    for (int i = 0; i < observer_count; ++i) {
        // Copied by value, so the callback and user stay readable even when the callback's own
        // registration moves the list.
        const DocObserver entry = observers[i];
        bool match = false;
        if (everything) {
            match = (entry.masks[0] & kPartMaskAll) != 0;
        } else {
            // A match needs one shared bit in any word: an observer with part mask 0x10 hears an
            // announcement with part mask 0x11.
            for (int w = 0; w < 5 && !match; ++w) match = (entry.masks[w] & announced[w]) != 0;
        }
        if (match) entry.callback(elements, m1, m2, m3, m4, m5, entry.user);
    }
    return 0;
}

// ---- derived data of a part -------------------------------------------------------

void doc_part_update_derived(Document* doc, int p, uint32_t m1, uint32_t m2, uint32_t m3,
                             uint32_t m4, uint32_t m5, int skip_dimensions, int skip_gpu) {
    // Only the part mask takes the default; the other four stay 0, so every part-mask block below
    // runs.
    if (all_zero(m1, m2, m3, m4, m5)) m1 = kPartMaskAll;
    if (!part_in_range(doc, p)) return;

    // Moved points make the part's boxes, normals, face centres and hierarchies stale, and the
    // model's hierarchy as well.
    if (m1 & 0x1) {
        doc_part_boxes_invalidate(doc, p);  // drops the model extents too
        doc_part_face_normals_invalidate(doc, p);
        doc_part_face_centres_free(doc, p);
        doc_part_vertex_normals_invalidate(doc, p);
        doc_model_bvh_free(doc);
        doc_part_bvh_free(doc, p);
    }
    // A part about to be removed needs only its own and the model's hierarchy dropped.
    if (m1 & 0x800) {
        doc_model_bvh_free(doc);
        doc_part_bvh_free(doc, p);
    }
    if (m1 & 0x2) {
        hatch_clear_part_face_cache(doc, p);
        doc_part_thickness_invalidate(doc, p);
        doc_part_face_normals_invalidate(doc, p);
    }
    if (m1 & 0x4) ogl2_part_triangles_invalidate(doc, p);
    if (m1 & 0x8) doc_part_free_adjacency(doc, p);
    if ((m1 & 0x40) && skip_dimensions == 0) dim_invalidate_part_display(doc, p);
    if (m1 & kEdgeLengthBits) doc_part_edge_lengths_free(doc, p);

    // The GPU cache gets all five masks and decides for itself what to drop.
    if (skip_gpu == 0) ogl2_element_cache_invalidate(doc, p, m1, m2, m3, m4, m5);
    // The parts lists are told even when skip_gpu is set.
    pl_update_lists_for_element_change(doc, kElementPart, p, m1, m2, m3, m4, m5);
}

// ---- announcements ---------------------------------------------------------------

void doc_part_update_and_notify(Document* doc, int part, uint32_t m1, uint32_t m2, uint32_t m3,
                                uint32_t m4, uint32_t m5, int skip_dimensions, int skip_gpu) {
    // The derived data is dropped before any observer runs, so a callback does not meet caches
    // from before the change.
    doc_part_update_derived(doc, part, m1, m2, m3, m4, m5, skip_dimensions, skip_gpu);
    OneElementList one(part);
    doc_notify_observers(doc, &one.list, m1, m2, m3, m4, m5);
    projfile_free_thumbnails(doc);
}

namespace {

// doc_parts_change_ids with part p's new id new_id(p).
template <class NewId>
void change_ids(Document* doc, NewId new_id) {
    const int n = doc->parts.count;
    constexpr uint32_t kIdBits = kPartRemoved | kPartAdded;
    // Observers are asked only for theDocument, since doc_notify_observers reaches nobody on any
    // other Document.
    bool heard = pl_lists_follow_elements(*doc);
    for (int i = 0; i < observer_count && doc == &theDocument && !heard; ++i)
        heard = (observers[i].masks[0] & kIdBits) != 0;
    if (heard) {
        // Someone listens, so each part goes through the announced path, from the last part to the
        // first.
        for (int part = n; part >= 1; --part) doc_part_change_id(doc, part, new_id(part));
        return;
    }
    // The derived-data update of both announcements, part by part. Without
    // built hierarchies or a GPU cache array (a project just read has
    // neither) there is nothing to drop: only the ids change.
    const bool bvhs = doc->part_bvhs != nullptr && doc->part_bvhs_built;
    const bool caches = doc->gpu_caches != nullptr;
    bool changed = false;
    int* ids = doc->part_attributes.ids;
    // Without hierarchies or GPU caches there is nothing per part to drop, so the ids are written
    // straight into the column, 1..n in ascending order.
    if (!bvhs && !caches && ids != nullptr && n <= doc->parts.capacity) {
        // Nothing to drop either: the ids change in their column, as
        // doc_part_set_id changes each.
        for (int part = 1; part <= n; ++part) {
            const int32_t id = new_id(part);
            // Tracked so that a renumbering that changes no id leaves the model hierarchy and the
            // previews alone.
            changed |= ids[part] != id;
            ids[part] = id;
        }
    } else {
        for (int part = n; part >= 1; --part) {
            if (doc_part_id(*doc, part) == new_id(part)) continue;
            changed = true;
            if (bvhs) doc_part_bvh_free(doc, part);
            // The cache sees the same pair of events an announcement would give: removal with the
            // old id, then the addition with the new id.
            if (caches) ogl2_element_cache_invalidate(doc, part, kPartRemoved, 0, 0, 0, 0);
            doc_part_set_id(doc, part, new_id(part));
            if (caches) ogl2_element_cache_invalidate(doc, part, kPartAdded, 0, 0, 0, 0);
        }
    }
    if (!changed) return;
    doc_model_bvh_free(doc);
    projfile_free_thumbnails(doc);
}

}  // namespace

void doc_parts_change_ids(Document* doc, const int32_t* new_ids) {
    // new_ids is indexed by part number and needs entries 1..count.
    change_ids(doc, [new_ids](int part) { return new_ids[part]; });
}

void doc_parts_number_ids(Document* doc) {
    // Parts 1, 2, 3 get the ids 1, 2, 3.
    change_ids(doc, [](int part) { return static_cast<int32_t>(part); });
}

void doc_parts_update_and_notify(Document* doc, const IntList* parts, uint32_t m1, uint32_t m2,
                                 uint32_t m3, uint32_t m4, uint32_t m5, int skip_gpu) {
    if (parts != nullptr && parts->items != nullptr) {
        int previous = 0;
        // Only adjacent repeats collapse: the list {5, -5, 7, 5} updates parts 5, 7 and 5.
        for (int i = 1; i <= parts->count; ++i) {
            const int part = magnitude(parts->items[i]);
            if (i > 1 && part == previous) continue;
            previous = part;
            doc_part_update_derived(doc, part, m1, m2, m3, m4, m5, 0, skip_gpu);
        }
    }
    // Observers get the list as handed in, signs and repeats included, and are called even when
    // the list is null.
    doc_notify_observers(doc, parts, m1, m2, m3, m4, m5);
    projfile_free_thumbnails(doc);
}

void doc_all_parts_update_and_notify(Document* doc, uint32_t m1, uint32_t m2, uint32_t m3,
                                     uint32_t m4, uint32_t m5) {
    IntList all{};
    // A temporary list holds 1..count; with no parts it is empty, so observers hear the
    // announcement only when it has document bits.
    array_int_fill_range(1, doc->parts.count, &all);
    for (int i = 1; i <= all.count; ++i) {
        doc_part_update_derived(doc, all.items[i], m1, m2, m3, m4, m5, 0, 0);
    }
    doc_notify_observers(doc, &all, m1, m2, m3, m4, m5);
    array_free(&all);
    projfile_free_thumbnails(doc);
}

void doc_selection_update_and_notify(Document* doc, int count, const int* members, uint32_t m1,
                                     uint32_t m2, uint32_t m3, uint32_t m4, uint32_t m5) {
    // The selection set is read, never grown: present it as a list.
    const IntList set{members != nullptr && count > 0 ? count : 0,
                      members != nullptr && count > 0 ? count : 0, const_cast<int*>(members)};
    // A null member array or a count below 1 gives an empty list: no part is updated, and
    // observers hear it only with document bits.
    doc_parts_update_and_notify(doc, &set, m1, m2, m3, m4, m5, 0);
}

void doc_parts_update_derived(Document* doc, const IntList* parts, double dx, double dy, double dz,
                              int mode) {
    // Masks of 0 mean "everything changed", so the full derived-data update and every observer
    // with part bits follow.
    if (mode != 4 || input_ucs_enabled(doc, -1) != 0) {
        doc_parts_update_and_notify(doc, parts, 0, 0, 0, 0, 0, 0);
        return;
    }
    // A pure translation: move what moves with the parts, drop the rest.
    if (parts != nullptr && parts->items != nullptr) {
        for (int i = 1; i <= parts->count; ++i) {
            const int p = magnitude(parts->items[i]);
            if (!part_in_range(doc, p)) continue;
            // Boxes and GPU data are moved rather than rebuilt; face centres, hierarchies and the
            // dimension displays are dropped. Neither the parts lists nor the observers are told.
            doc_part_boxes_translate(doc, p, dx, dy, dz);
            doc_part_face_centres_free(doc, p);
            ogl2_element_cache_translate(doc, p, dx, dy, dz);
            doc_part_bvh_free(doc, p);
            dim_invalidate_part_display(doc, p);
            dim_invalidate_section_display(doc, p);
        }
    }
    // Dropped once, after the loop, even when no part was listed.
    doc_model_bvh_free(doc);
    projfile_free_thumbnails(doc);
}

void doc_group_apply_change(Document* doc, int group, uint32_t m1, uint32_t m2, uint32_t m3,
                            uint32_t m4, uint32_t m5) {
    // Bit 0x10 (groups about to be deleted) is the parts lists' own business.
    if (m2 & kGroupCreated) doc_model_extents_invalidate(doc);
    // The parts lists handle the group change whatever the group mask holds.
    pl_update_lists_for_element_change(doc, kElementGroup, group, m1, m2, m3, m4, m5);
}

void doc_group_changed(Document* doc, int group, uint32_t m1, uint32_t m2, uint32_t m3, uint32_t m4,
                       uint32_t m5) {
    doc_group_apply_change(doc, group, m1, m2, m3, m4, m5);
    OneElementList one(group);
    doc_notify_observers(doc, &one.list, m1, m2, m3, m4, m5);
    projfile_free_thumbnails(doc);
}

void doc_groups_changed(Document* doc, const IntList* groups, uint32_t m1, uint32_t m2, uint32_t m3,
                        uint32_t m4, uint32_t m5) {
    if (groups != nullptr && groups->items != nullptr) {
        for (int i = 1; i <= groups->count; ++i) {
            // Unlike the part lists, group numbers pass as given: no sign removal and no skipping
            // of repeats.
            doc_group_apply_change(doc, groups->items[i], m1, m2, m3, m4, m5);
        }
    }
    doc_notify_observers(doc, groups, m1, m2, m3, m4, m5);
}

void doc_ngo_changed(Document* doc, int object, uint32_t m1, uint32_t m2, uint32_t m3, uint32_t m4,
                     uint32_t m5) {
    // A non-geometric object has no derived data here: only the parts lists and the observers are
    // told.
    pl_update_lists_for_element_change(doc, kElementNgo, object, m1, m2, m3, m4, m5);
    OneElementList one(object);
    doc_notify_observers(doc, &one.list, m1, m2, m3, m4, m5);
}

void doc_changed(Document* doc, uint32_t m1, uint32_t m2, uint32_t m3, uint32_t m4, uint32_t m5) {
    // An empty list, so only observers with a document bit that matches the announced document
    // mask are called.
    const IntList none{};
    doc_notify_observers(doc, &none, m1, m2, m3, m4, m5);
    // Only new contents make the preview images stale; a document change such as setting the file
    // name keeps them.
    if (m4 & kDocNewContents) projfile_free_thumbnails(doc);
}
