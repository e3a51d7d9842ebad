// The selection sets and the point markers. See selection_set.h.
//
// Every set is kept sorted under the selection order, so adding is one
// merge walk of the sorted input with the set into a new block and removing
// one walk in place; nothing is erased entry by entry, which keeps large
// selections (a whole model picked by a window) linear after the sort.
#include "input/selection_set.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <tuple>
#include <vector>

#include "app/services_used.h"
#include "input/services_used.h"
#include "app/selection_state.h"
#include "input/ucs.h"
#include "model/change_notify.h"
#include "model/part_table.h"
#include "model/services_used.h"
#include "ogl2/services_used.h"
#include "views/view_overlays.h"
#include "views/view_services.h"

namespace {

// What a change of a selection tells the parts: their highlighting changed.
constexpr uint32_t kSelectionMask = kPartChangedSelection;

// The selected parts as a 1-based list (slot 0 unused), kept sorted under order_key with no
// repeated key, so pick_is_selected can binary-search it and merges and removals can walk it once.
IntList g_parts{};
// Each element set keeps `first` sorted under order_key with no repeated key, its owner at the
// same index in `second`; merge_elements and remove_elements rely on that order.
// pick_element_selection_set loads a set in its own order instead.
IntPairTable g_elements[4]{};  // by kind, elements in `first`, owners in `second`; slot 0 unused
// Marker points stored in user coordinates (pick_add_marker_world converts first), each with its
// flag.
PointIntTable g_markers{};
// Read and written only through pick_edge_visibility_filter; starts at 1.
int g_edge_filter = 1;

// The selection order as one unsigned key: twice the absolute value, plus
// one for a negative number (so +n sorts just before -n).
inline uint64_t order_key(int v) {
    // Widening to 64 bits first keeps INT_MIN exact, since its negation and the shifted key both
    // fit. Example: 3 gives 6, -3 gives 7, 4 gives 8, so the order is 3, -3, 4, and 0 (key 0)
    // sorts first.
    const int64_t w = v;
    return w < 0 ? (static_cast<uint64_t>(-w) << 1) | 1u : static_cast<uint64_t>(w) << 1;
}

inline bool order_less(int a, int b) {
    return order_key(a) < order_key(b);
}

bool valid_kind(int kind) {
    // Only the element kinds from points to faces index g_elements; the parts kind and any other
    // value are refused by the element functions.
    return kind >= kSelectionPoints && kind <= kSelectionFaces;
}

// The capacity the foundation's ten-free growth reaches for `count`
// entries; -1 when it would overflow.
int capacity_for(int64_t count) {
    // Capacities run 63, 127, 255, each 2c + 1, until ten spare slots remain. Example: 100 entries
    // need 110 slots; 63 is too small, so the answer is 127.
    int64_t c = 63;
    while (count + 10 > c) {
        c = 2 * c + 1;
        // A -1 here makes new_block answer null, so the merge fails and leaves its set as it was.
        if (c > INT_MAX - 1) return -1;
    }
    return static_cast<int>(c);
}

// A block of capacity + 1 ints (slot 0 zero); null when memory fails.
int* new_block(int capacity) {
    if (capacity < 0) return nullptr;
    auto* block = static_cast<int*>(std::malloc((static_cast<size_t>(capacity) + 1) * sizeof(int)));
    // Slot 0 is zeroed so the block matches the 1-based list layout; entries start at index 1.
    if (block) block[0] = 0;
    return block;
}

// A temporary 1-based list of exactly `count` entries, freed by its owner.
struct TempList {
    IntList list{};
    explicit TempList(int count) {
        // A count below 1 leaves items null, so ok() is false and the callers stop before touching
        // the list.
        if (count < 1) return;
        list.items = new_block(count);
        // The capacity is exactly count, since a copy never holds more entries than the list it
        // was made from.
        if (list.items) list.capacity = count;
    }
    ~TempList() { std::free(list.items); }
    TempList(const TempList&) = delete;
    TempList& operator=(const TempList&) = delete;
    bool ok() const { return list.items != nullptr; }
    // begin and end span entries 1 to count, the range handed to std::sort and std::lower_bound.
    int* begin() { return list.items + 1; }
    int* end() { return list.items + 1 + list.count; }
};

bool list_has_entries(const IntList* list) {
    return list && list->items && list->count > 0;
}

// ---- the part set ----------------------------------------------------------------------

// The list's entries, negated with `second`, sorted under the selection
// order. False (nothing to do) for an empty list or when memory fails.
bool sorted_part_copy(const IntList* parts, int second, TempList* copy) {
    if (!copy->ok()) return false;
    for (int i = 1; i <= parts->count; ++i) {
        const int v = parts->items[i];
        // Negated entries stay ordered after the sort, because -n keys just after n.
        copy->list.items[++copy->list.count] = second ? -v : v;
    }
    std::sort(copy->begin(), copy->end(), order_less);
    return true;
}

// Merges the sorted entries into the part set; false (set unchanged) when
// memory fails.
bool merge_parts(const IntList& add) {
    const int capacity = capacity_for(static_cast<int64_t>(g_parts.count) + add.count);
    int* out = new_block(capacity);
    if (!out) return false;
    const int* a = g_parts.items;
    const int* b = add.items;
    int i = 1, j = 1, k = 0;
    auto take = [&](int v) {
        // A value is kept only if its key is greater than the last one kept, which drops repeats
        // inside `add` as well as parts already in the set. Example: set {2, 5} merged with {2, 3,
        // 3} gives {2, 3, 5}.
        if (k == 0 || order_key(out[k]) < order_key(v)) out[++k] = v;
    };
    while (i <= g_parts.count && j <= add.count) {
        // On equal keys the set's own entry is taken first and the added one is skipped.
        if (order_key(a[i]) <= order_key(b[j]))
            take(a[i++]);
        else
            take(b[j++]);
    }
    while (i <= g_parts.count) take(a[i++]);
    while (j <= add.count) take(b[j++]);
    // The old block is freed only once the new one is filled, and the set is replaced whole with
    // its new capacity.
    std::free(g_parts.items);
    g_parts = IntList{k, capacity, out};
    return true;
}

void announce(Document* doc, int count, const int* parts_1based) {
    // Nothing is sent for a null document or an empty list.
    if (doc && count > 0)
        doc_selection_update_and_notify(doc, count, parts_1based, kSelectionMask, 0, 0, 0, 0);
}

// ---- the element sets ------------------------------------------------------------------

// The valid elements of list[from..count], sorted ascending, with their
// owners; negated with `second`. Elements below 1 and those no part owns
// are left out, so the renderer's runs per part stay sound.
struct ElementCopy {
    TempList elements;
    IntList owners{};
    explicit ElementCopy(int count) : elements(count) {}
    ~ElementCopy() { array_free(&owners); }
    ElementCopy(const ElementCopy&) = delete;
    ElementCopy& operator=(const ElementCopy&) = delete;
    int count() const { return elements.list.count; }
};

bool element_copy(const Document& doc, int kind, const IntList* list, int from, int second,
                  ElementCopy* copy) {
    if (!copy->elements.ok()) return false;
    IntList& e = copy->elements.list;
    // A `from` below 1 reads from entry 1; entries below 1 are left out before owners are looked
    // up.
    for (int i = std::max(from, 1); i <= list->count; ++i)
        if (list->items[i] >= 1) e.items[++e.count] = list->items[i];
    if (e.count == 0) return false;
    // A plain ascending sort of positive ids equals the order_key order, and negating them all
    // later keeps it, since the key of -n is 2n + 1.
    std::sort(copy->elements.begin(), copy->elements.end());
    if (kind == kSelectionPoints)
        doc_parts_of_points(doc, &e, &copy->owners);
    else if (kind == kSelectionEdges)
        doc_parts_of_edges(doc, &e, &copy->owners);
    else
        doc_parts_of_faces(doc, &e, &copy->owners);
    // A failed growth of the owner list leaves its tail without owners.
    int kept = 0;
    // Compacting in place is sound because `kept` never passes `i`, so each write lands on a slot
    // already read. The walk also stops at the owner list's count.
    for (int i = 1; i <= e.count && i <= copy->owners.count; ++i) {
        const int owner = copy->owners.items[i];
        if (owner < 1) continue;
        ++kept;
        e.items[kept] = second ? -e.items[i] : e.items[i];
        copy->owners.items[kept] = owner;
    }
    e.count = kept;
    copy->owners.count = kept;
    // False when no element has an owner; the callers then neither merge nor announce.
    return kept > 0;
}

bool merge_elements(IntPairTable* set, const ElementCopy& add) {
    const int n = add.count();
    const int capacity = capacity_for(static_cast<int64_t>(set->count) + n);
    int* out_e = new_block(capacity);
    int* out_o = new_block(capacity);
    // Both blocks exist before the set is touched; if either allocation fails, both are freed and
    // the set is unchanged.
    if (!out_e || !out_o) {
        std::free(out_e);
        std::free(out_o);
        return false;
    }
    const int* se = set->first;
    const int* so = set->second;
    const int* ae = add.elements.list.items;
    const int* ao = add.owners.items;
    int i = 1, j = 1, k = 0;
    auto take = [&](int e, int o) {
        // The same rule as in merge_parts: on a repeated key, the entry already in the set keeps
        // its owner.
        if (k > 0 && order_key(out_e[k]) >= order_key(e)) return;
        ++k;
        out_e[k] = e;
        out_o[k] = o;
    };
    while (i <= set->count && j <= n) {
        if (order_key(se[i]) <= order_key(ae[j])) {
            take(se[i], so[i]);
            ++i;
        } else {
            take(ae[j], ao[j]);
            ++j;
        }
    }
    for (; i <= set->count; ++i) take(se[i], so[i]);
    for (; j <= n; ++j) take(ae[j], ao[j]);
    // The old arrays are freed only after the merged ones are complete.
    array_pair_free(set);
    *set = IntPairTable{k, capacity, out_e, out_o};
    return true;
}

void remove_elements(IntPairTable* set, const ElementCopy& drop) {
    const int n = drop.count();
    const int* de = drop.elements.list.items;
    int j = 1, kept = 0;
    // One pass over the set with a second cursor on the sorted drop list; both ascend under
    // order_key, so this is linear. The set's capacity stays as it was.
    for (int i = 1; i <= set->count; ++i) {
        const uint64_t key = order_key(set->first[i]);
        while (j <= n && order_key(de[j]) < key) ++j;
        // Only an entry whose key equals a dropped element's key is removed.
        if (j <= n && order_key(de[j]) == key) continue;
        ++kept;
        set->first[kept] = set->first[i];
        set->second[kept] = set->second[i];
    }
    set->count = kept;
}

void select_elements_from(Document* doc, int kind, const IntList* list, int from, int second) {
    if (!doc || !valid_kind(kind) || !list_has_entries(list)) return;
    ElementCopy copy(list->count);
    // Steps run copy, merge, announce, highlight; any failure returns before anything is
    // announced.
    if (!element_copy(*doc, kind, list, from, second, &copy)) return;
    if (!merge_elements(&g_elements[kind], copy)) return;
    // The owners are announced, one per added element, so a part can appear more than once.
    announce(doc, copy.count(), copy.owners.items);
    ui2_view_selection_highlight(1, 1);
}

// One element in a list of its own.
struct OneElement {
    int items[2];
    IntList list;
    // items[0] is the unused slot 0 and items[1] the element. The list points into the object
    // itself, so the object must outlive every use of the list; nothing is freed.
    explicit OneElement(int n) : items{0, n}, list{1, 1, items} {}
};

void free_all_sets() {
    array_free(&g_parts);
    for (IntPairTable& set : g_elements) array_pair_free(&set);
}

void markers_changed() {
    // The views' point cache is dropped on every marker change so that it is rebuilt from
    // g_markers.
    view_point_cache_free();
}

}  // namespace

// ---- order -------------------------------------------------------------------------------

int pick_compare_ids(int a, int b) {
    const uint64_t ka = order_key(a), kb = order_key(b);
    // Three-way result under the selection order: -1, 0 or 1.
    return ka < kb ? -1 : (ka > kb ? 1 : 0);
}

// The second values are ignored; pairs compare by their first values alone.
int pick_compare_pairs(int first_a, int, int first_b, int) {
    return pick_compare_ids(first_a, first_b);
}

// ---- parts -------------------------------------------------------------------------------

const IntList* pick_selection_set() {
    // A pointer to the live set, so later select or deselect calls change what it shows.
    return &g_parts;
}

void pick_selection_free() {
    array_free(&g_parts);
}

void pick_select_list(Document* doc, const IntList* parts, int second) {
    if (!list_has_entries(parts)) return;
    TempList copy(parts->count);
    if (!sorted_part_copy(parts, second, &copy) || !merge_parts(copy.list)) return;
    // The document is told about the sorted copy, negated when `second` is set, not about the
    // whole set.
    if (doc) doc_parts_update_and_notify(doc, &copy.list, kSelectionMask, 0, 0, 0, 0, 0);
    ui2_view_selection_highlight(1, 1);
    ui2_set_selection_state(4);
}

void pick_select_one(Document* doc, int part) {
    if (part < 1) return;
    const OneElement one(part);
    pick_select_list(doc, &one.list, 0);
}

void pick_deselect_list(Document* doc, const IntList* parts) {
    if (!list_has_entries(parts)) return;
    TempList copy(parts->count);
    if (!sorted_part_copy(parts, 0, &copy)) return;
    const int* drop = copy.list.items;
    const int n = copy.list.count;
    int j = 1, kept = 0;
    // One walk with a cursor on the sorted drop list, compacting in place; the capacity is kept.
    // Every dropped part is announced, selected or not.
    for (int i = 1; i <= g_parts.count; ++i) {
        const int v = g_parts.items[i];
        while (j <= n && order_less(drop[j], v)) ++j;
        // Dropped values are never negated here, and only an entry equal to one of them is
        // removed.
        if (j <= n && drop[j] == v) continue;
        g_parts.items[++kept] = v;
    }
    g_parts.count = kept;
    if (doc) doc_parts_update_and_notify(doc, &copy.list, kSelectionMask, 0, 0, 0, 0, 0);
    view_redraw_all(doc);
}

void pick_deselect_one(Document* doc, int part) {
    if (part < 1) return;
    const OneElement one(part);
    pick_deselect_list(doc, &one.list);
}

int pick_is_selected(int part) {
    if (g_parts.count < 1 || !g_parts.items) return 0;
    const int* first = g_parts.items + 1;
    const int* last = first + g_parts.count;
    // The binary search is valid only because g_parts stays sorted under order_key.
    const int* at = std::lower_bound(first, last, part, order_less);
    return at != last && *at == part ? 1 : 0;
}

// ---- elements ----------------------------------------------------------------------------

void pick_select_elements(Document* doc, int kind, const IntList* elements, int second) {
    select_elements_from(doc, kind, elements, 1, second);
}

void pick_deselect_elements(Document* doc, int kind, const IntList* elements) {
    if (!doc || !valid_kind(kind) || !list_has_entries(elements)) return;
    ElementCopy copy(elements->count);
    // Entries to drop are copied with `second` 0, so they are never negated.
    if (!element_copy(*doc, kind, elements, 1, 0, &copy)) return;
    remove_elements(&g_elements[kind], copy);
    announce(doc, copy.count(), copy.owners.items);
    view_redraw_all(doc);
}

void pick_select_points(Document* doc, const IntList* points, int second) {
    select_elements_from(doc, kSelectionPoints, points, 1, second);
}
void pick_select_edges(Document* doc, const IntList* edges, int second) {
    select_elements_from(doc, kSelectionEdges, edges, 1, second);
}
void pick_select_faces(Document* doc, const IntList* faces, int second) {
    select_elements_from(doc, kSelectionFaces, faces, 1, second);
}

void pick_select_point(Document* doc, int point) {
    if (point < 1) return;
    const OneElement one(point);
    pick_select_points(doc, &one.list, 0);
}
void pick_select_edge(Document* doc, int edge) {
    if (edge < 1) return;
    const OneElement one(edge);
    pick_select_edges(doc, &one.list, 0);
}
void pick_select_face(Document* doc, int face) {
    if (face < 1) return;
    const OneElement one(face);
    pick_select_faces(doc, &one.list, 0);
    // Only the single-face select form also redraws and updates all views.
    view_redraw_all(doc);
    view_update_all();
}

void pick_select_points_from(Document* doc, int position, const IntList* points, int second) {
    select_elements_from(doc, kSelectionPoints, points, position, second);
}
void pick_select_edges_from(Document* doc, int position, const IntList* edges, int second) {
    select_elements_from(doc, kSelectionEdges, edges, position, second);
}
void pick_select_faces_from(Document* doc, int position, const IntList* faces, int second) {
    select_elements_from(doc, kSelectionFaces, faces, position, second);
}

void pick_deselect_points(Document* doc, const IntList* points) {
    pick_deselect_elements(doc, kSelectionPoints, points);
}
void pick_deselect_edges(Document* doc, const IntList* edges) {
    pick_deselect_elements(doc, kSelectionEdges, edges);
}
void pick_deselect_faces(Document* doc, const IntList* faces, int) {
    // The third argument is ignored.
    pick_deselect_elements(doc, kSelectionFaces, faces);
}

void pick_deselect_point(Document* doc, int point) {
    if (point < 1) return;
    const OneElement one(point);
    pick_deselect_points(doc, &one.list);
}
void pick_deselect_edge(Document* doc, int edge) {
    if (edge < 1) return;
    const OneElement one(edge);
    pick_deselect_edges(doc, &one.list);
}
void pick_deselect_face(Document* doc, int face) {
    if (face < 1) return;
    const OneElement one(face);
    pick_deselect_faces(doc, &one.list);
    view_update_all();
}

int pick_element_selection_set(int kind, int count, const int* items, const int* owners) {
    // -1 for an invalid kind or a negative count, with the set untouched; a count of 0 empties the
    // set.
    if (!valid_kind(kind) || count < 0) return -1;
    std::vector<std::pair<int, int>> entries;  // (owner, element)
    for (int i = 0; i < count; ++i) entries.emplace_back(owners[i], items[i]);
    // Entries are ordered by owner, then by the element's order key, so that entries of one owner
    // sit together.
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return std::tuple(a.first, order_key(a.second)) < std::tuple(b.first, order_key(b.second));
    });
    IntPairTable& set = g_elements[kind];
    array_pair_free(&set);
    // The set is rebuilt entry by entry after being freed, the element in first and the owner in
    // second.
    for (const auto& [owner, element] : entries) array_int_pair_append(element, owner, &set);
    return 0;
}

void pick_element_selection_free() {
    for (IntPairTable& set : g_elements) array_pair_free(&set);
}

SelectionSet pick_selection_set_of(int kind) {
    // A set without storage reports count 0; parts have no second array.
    if (kind == kSelectionParts)
        return SelectionSet{g_parts.items ? g_parts.count : 0, g_parts.items, nullptr};
    if (!valid_kind(kind)) return SelectionSet{0, nullptr, nullptr};
    const IntPairTable& set = g_elements[kind];
    // An element set counts as empty unless both of its arrays exist.
    const bool have = set.first && set.second;
    return SelectionSet{have ? set.count : 0, set.first, set.second};
}

int pick_edge_visibility_filter(int value) {
    // -1 only reads; any other value is stored, then answered.
    if (value != -1) g_edge_filter = value;
    return g_edge_filter;
}

// ---- all sets ----------------------------------------------------------------------------

void pick_clear_selection_sets(Document* doc) {
    // The sets are taken over first: whoever the announcements reach sees
    // them empty already.
    IntList parts = g_parts;
    g_parts = IntList{};
    IntPairTable sets[4];
    for (int kind = kSelectionPoints; kind <= kSelectionFaces; ++kind) {
        sets[kind] = g_elements[kind];
        g_elements[kind] = IntPairTable{};
    }
    announce(doc, parts.count, parts.items);
    // Faces are announced first, then edges, then points; each announcement passes the owners held
    // in `second`.
    for (int kind : {kSelectionFaces, kSelectionEdges, kSelectionPoints})
        announce(doc, sets[kind].count, sets[kind].second);
    // The arrays are freed only after all announcements, so they stay valid while notifications
    // read them.
    array_free(&parts);
    for (int kind = kSelectionPoints; kind <= kSelectionFaces; ++kind) array_pair_free(&sets[kind]);
    ui2_view_selection_highlight(0, 1);
}

void pick_free_selection_sets() {
    free_all_sets();
}

// Menu checks and button texts follow at once.
void input_refresh_command_ui() {
    ui2_refresh_main_frame_command_ui();
}

// ---- point markers -----------------------------------------------------------------------

const PointIntTable* pick_markers() {
    return &g_markers;
}

int pick_add_marker_world(const Document& doc, double x, double y, double z, int flag) {
    const Point3 world{x, y, z};
    Point3 user{};
    // One point is converted from world to user coordinates before it is stored.
    input_world_to_ucs(doc, &user, &world, 1);
    return pick_add_marker(user.x, user.y, user.z, flag);
}

int pick_add_marker(double x, double y, double z, int flag) {
    const int before = g_markers.count;
    const int count = array_point_int_append(x, y, z, flag, &g_markers);
    markers_changed();
    // -1 when the append did not raise the count; otherwise the new count.
    return count > before ? count : -1;
}

void pick_clear_markers() {
    // The storage is kept for reuse; only the count is reset.
    g_markers.count = 0;
    markers_changed();
}

void pick_free_markers() {
    std::free(g_markers.points);
    std::free(g_markers.ints);
    // Both arrays are freed, then the table is reset so later appends start from empty storage.
    g_markers = PointIntTable{};
    markers_changed();
}
