// Object groups.
#include "model/groups.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/degree_math.h"
#include "foundation/grow_array.h"
#include "foundation/string_utils.h"
#include "model/attribute_columns.h"
#include "model/change_notify.h"
#include "model/layers.h"
#include "model/part_assignments.h"
#include "model/part_boxes.h"
#include "model/part_info_columns.h"
#include "model/ref_points.h"
#include "model/model_queries.h"
#include "model/services_used.h"

namespace {

// Group numbers start at 1, and slot 0 is never a group. Checking capacity as well keeps the index
// inside the arrays even when doc_group_count has set count above capacity.
bool valid(const Document& doc, int group) {
    return group >= 1 && group <= doc.groups.count && group <= doc.groups.capacity;
}

// Null when the number is out of range or the record array was never allocated; the getters then
// return 0 and the setters do nothing.
GroupRecord* record(Document* doc, int group) {
    if (!valid(*doc, group) || doc->groups.groups == nullptr) return nullptr;
    return &doc->groups.groups[group];
}

const GroupRecord* record(const Document& doc, int group) {
    if (!valid(doc, group) || doc.groups.groups == nullptr) return nullptr;
    return &doc.groups.groups[group];
}

// On failure the old block is kept and array still points to it, so the caller's data stays
// usable. The byte size is computed in size_t.
template <class T>
int realloc_items(T*& array, int items) {
    void* p = std::realloc(static_cast<void*>(array), static_cast<std::size_t>(items) * sizeof(T));
    if (p == nullptr) return -1;
    array = static_cast<T*>(p);
    return 0;
}

// Reallocates a text column to `items`, zero-filling the items beyond `old`.
template <std::size_t W>
int grow_text_column(char (*&column)[W], int old_items, int items) {
    // New rows are zeroed so each one reads as an empty string; an equal or smaller size fills
    // nothing.
    if (realloc_items(column, items) < 0) return -1;
    if (items > old_items)
        std::memset(column[old_items], 0, static_cast<std::size_t>(items - old_items) * W);
    return 0;
}

// Allocates only while the column is null; an existing column is left as it is and 0 is returned.
// Because calloc zeroes the memory, every row starts as an empty string.
template <std::size_t W>
int create_text_column(char (*&column)[W], int items) {
    if (column != nullptr) return 0;
    void* p = std::calloc(static_cast<std::size_t>(items), W);
    if (p == nullptr) return -1;
    column = static_cast<char(*)[W]>(p);
    return 0;
}

// The group numbers of the chain from `group` up to its outermost ancestor,
// innermost first. Stops at parent key 0, at a key no group has, on a group
// already in the chain, and after as many steps as there are groups.
std::vector<int> enclosing_chain(const Document& doc, int group) {
    // For example, group 3 whose parent key belongs to group 1, with group 1 at parent key 0,
    // gives {3, 1}; a group number of 0 gives an empty chain.
    std::vector<int> chain;
    const int limit = doc.groups.count;
    while (group >= 1 && static_cast<int>(chain.size()) < limit) {
        if (std::find(chain.begin(), chain.end(), group) != chain.end()) break;
        chain.push_back(group);
        group = doc_group_index_by_key(doc, doc_group_parent_key(doc, group));
    }
    return chain;
}

// The list is 1-based: items[1..count] are sorted and items[0] is untouched. For example, {5, 2,
// 5} becomes {2, 5} with count 2.
void sort_unique_ascending(IntList* list) {
    if (list->items == nullptr || list->count < 1) return;
    int* first = list->items + 1;
    std::sort(first, first + list->count);
    list->count = static_cast<int>(std::unique(first, first + list->count) - first);
}

}  // namespace

// Reference points are freed while count still holds the number of groups, and the per-group
// caches are freed before the cache array itself. A capacity of zero afterwards makes the next
// doc_grow_groups reinitialise slot 0.
void doc_free_group_tables(Document* doc) {
    GroupTable& g = doc->groups;
    if (g.refpts.counts != nullptr) doc_refpts_free_table(g.count, &g.refpts);
    g.refpts = RefPointTable{};
    doc_attr_free(&g.attributes);
    ogl2_group_caches_free_all(doc);
    std::free(g.gpu_caches);
    g.gpu_caches = nullptr;
    std::free(g.groups);
    g.groups = nullptr;
    std::free(g.own_coos);
    g.own_coos = nullptr;
    std::free(g.origin_file);
    g.origin_file = nullptr;
    std::free(g.oft_text);
    g.oft_text = nullptr;
    std::free(g.lft_text);
    g.lft_text = nullptr;
    g.count = 0;
    g.capacity = 0;
    g.key_counter = 0;
    g.number_counter = 0;
    g.refpoint_id_max = 0;
}

// =============================================================================
// Counts, keys and accessors
// =============================================================================

int doc_group_count(Document* doc, int value) {
    // A value of -1 only reads; any other value is stored as is, and no arrays are resized.
    if (value != -1) doc->groups.count = value;
    return doc->groups.count;
}

// As in doc_group_count, -1 reads and anything else overwrites capacity without reallocating.
int doc_group_capacity(Document* doc, int value) {
    if (value != -1) doc->groups.capacity = value;
    return doc->groups.capacity;
}

// Key 0 stands for no key; it is also returned when the group is out of range or the id column is
// missing.
int doc_group_key(const Document& doc, int group) {
    if (!valid(doc, group) || doc.groups.attributes.ids == nullptr) return 0;
    return doc.groups.attributes.ids[group];
}

int doc_group_parent_key(const Document& doc, int group) {
    if (!valid(doc, group) || doc.groups.attributes.group_keys == nullptr) return 0;
    return doc.groups.attributes.group_keys[group];
}

void doc_group_set_key(Document* doc, int group, int key) {
    if (!valid(*doc, group)) return;
    doc_attr_set_id(&doc->groups.attributes, doc->groups.capacity, group, key);
}

void doc_group_set_parent_key(Document* doc, int group, int key) {
    if (!valid(*doc, group)) return;
    doc_attr_set_group_key(&doc->groups.attributes, doc->groups.capacity, group, key);
}

int doc_group_index_by_key(const Document& doc, int key) {
    // Key 0 never matches. The scan is linear over 1..min(count, capacity) and returns the first
    // group holding the key, or 0 if none does.
    if (key == 0 || doc.groups.attributes.ids == nullptr) return 0;
    const int n = std::min(doc.groups.count, doc.groups.capacity);
    for (int g = 1; g <= n; ++g)
        if (doc.groups.attributes.ids[g] == key) return g;
    return 0;
}

// Goes through the part's stored group key, so a part whose key names no group yields 0.
int doc_part_group_index(const Document& doc, int part) {
    if (part < 1 || part > doc.parts.count) return 0;
    return doc_group_index_by_key(doc, doc_part_group_key(doc, part));
}

int doc_group_key_counter(const Document& doc) {
    return doc.groups.key_counter;
}

void doc_group_set_key_counter(Document* doc, int value) {
    doc->groups.key_counter = value;
}

// Sets the counter to the highest key among groups 1..count, or 0 when there are no groups, so
// that keys handed out next by ++key_counter continue from there.
int doc_group_update_max_key(Document* doc) {
    unsigned highest = 0;
    for (int g = 1; g <= doc->groups.count; ++g)
        highest = std::max(highest, static_cast<unsigned>(doc_group_key(*doc, g)));
    doc->groups.key_counter = static_cast<int>(highest);
    return doc->groups.key_counter;
}

double doc_group_number_value(const Document& doc, int group) {
    const GroupRecord* r = record(doc, group);
    return r ? r->angle : 0.0;
}

// Out-of-range groups are ignored. The angle goes through math_normalize_angle_deg, and a result
// of exactly 360 becomes 0.
void doc_group_set_number_value(Document* doc, int group, double angle) {
    GroupRecord* r = record(doc, group);
    if (r == nullptr) return;
    double a = math_normalize_angle_deg(angle);
    if (a >= 360.0) a -= 360.0;  // kept in [0, 360)
    r->angle = a;
}

int doc_group_bb_orientation(const Document& doc, int group) {
    const GroupRecord* r = record(doc, group);
    return r ? r->bb_orientation : 0;
}
int doc_group_bb_zoom(const Document& doc, int group) {
    const GroupRecord* r = record(doc, group);
    return r ? r->bb_zoom : 0;
}
int doc_group_flags(const Document& doc, int group) {
    const GroupRecord* r = record(doc, group);
    return r ? r->flags : 0;
}
void doc_group_set_bb_orientation(Document* doc, int group, int value) {
    if (GroupRecord* r = record(doc, group)) r->bb_orientation = value;
}
void doc_group_set_bb_zoom(Document* doc, int group, int value) {
    if (GroupRecord* r = record(doc, group)) r->bb_zoom = value;
}
void doc_group_set_flags(Document* doc, int group, int value) {
    if (GroupRecord* r = record(doc, group)) r->flags = value;
}

// Each text column is created once, sized from the capacity at that moment; doc_grow_groups
// enlarges it afterwards.
int doc_group_grow_origin_file(Document* doc) {
    return create_text_column(doc->groups.origin_file, doc->groups.capacity + 2);
}
int doc_group_grow_oft_text(Document* doc) {
    return create_text_column(doc->groups.oft_text, doc->groups.capacity + 3);
}
int doc_group_grow_lft_text(Document* doc) {
    return create_text_column(doc->groups.lft_text, doc->groups.capacity + 2);
}

// Nothing is written for an invalid group or when the column cannot be allocated. A null text
// stores an empty string, and the copy is bounded by the column width.
void doc_group_set_origin_file(Document* doc, int group, const char* text) {
    if (!valid(*doc, group) || doc_group_grow_origin_file(doc) < 0) return;
    string_copy_bounded(doc->groups.origin_file[group], text ? text : "", kGroupOriginFileWidth);
}
void doc_group_set_oft_text(Document* doc, int group, const char* text) {
    if (!valid(*doc, group) || doc_group_grow_oft_text(doc) < 0) return;
    string_copy_bounded(doc->groups.oft_text[group], text ? text : "", kGroupOftWidth);
}
void doc_group_set_lft_text(Document* doc, int group, const char* text) {
    if (!valid(*doc, group) || doc_group_grow_lft_text(doc) < 0) return;
    string_copy_bounded(doc->groups.lft_text[group], text ? text : "", kGroupLftWidth);
}
// A column not yet created reads as an empty string, as does an invalid group.
const char* doc_group_origin_file(const Document& doc, int group) {
    return valid(doc, group) && doc.groups.origin_file ? doc.groups.origin_file[group] : "";
}
const char* doc_group_oft_text(const Document& doc, int group) {
    return valid(doc, group) && doc.groups.oft_text ? doc.groups.oft_text[group] : "";
}
const char* doc_group_lft_text(const Document& doc, int group) {
    return valid(doc, group) && doc.groups.lft_text ? doc.groups.lft_text[group] : "";
}

// One static buffer serves every display-name call, so each call overwrites the text returned by
// the previous one; callers must copy a result before asking again.
char* doc_display_name_buffer() {
    static char result[256];
    return result;
}

namespace {
bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}
}  // namespace

const char* doc_display_name_of(const Document& doc, const char* name) {
    char* result = doc_display_name_buffer();
    // Copied first (the name may live in a shared buffer, this one too),
    // then trimmed and cleared of markers in place: the project tree asks
    // for every part's name on each rebuild.
    string_copy_bounded(result, name ? name : "", 256);
    // Leading and trailing whitespace is skipped by moving begin and end, without copying.
    const char* begin = result;
    while (is_blank(*begin)) ++begin;
    const char* end = begin + std::strlen(begin);
    while (end > begin && is_blank(end[-1])) --end;
    // Compacts in place. out advances only for kept characters, so it never passes p, and no write
    // overtakes the read.
    char* out = result;
    for (const char* p = begin; p < end; ++p)
        if (*p != kStringMarkerChar) *out++ = *p;
    *out = '\0';
    // A positive position cuts the name, keeping at - 1 characters; for example, at = 5 keeps the
    // first four.
    const int at = string_find_separator(doc, result);
    if (at > 0) result[at - 1] = '\0';
    string_strip_noflat(result);
    return result;
}

const char* doc_group_display_name(const Document& doc, int group) {
    // Group numbers below 1 give an empty name. It is still written to the shared buffer, so the
    // pointer behaves like any other result.
    if (group < 1) {
        char* result = doc_display_name_buffer();
        result[0] = '\0';
        return result;
    }
    return doc_display_name_of(doc, doc_group_name(doc, group));
}

// =============================================================================
// Reference points
// =============================================================================

int doc_group_ref_point_count(Document* doc, int group, int n) {
    // n = -1 only reads, and any other negative n stores 0. Returns 0 for an invalid group or a
    // missing table.
    int* counts = doc->groups.refpts.counts;
    if (!valid(*doc, group) || counts == nullptr) return 0;
    if (n != -1) counts[group] = n < 0 ? 0 : n;
    return counts[group];
}

int doc_group_ref_point(const Document& doc, int group, int point, double* x, double* y,
                        double* z) {
    if (!valid(doc, group)) return 0;
    return doc_refpts_point(group, point, x, y, z, &doc.groups.refpts);
}

int doc_group_ref_point_ucs(Document* doc, int group, int point, double* x, double* y, double* z) {
    if (!valid(*doc, group)) return 0;
    return doc_refpts_point_ucs(doc, group, point, x, y, z, &doc->groups.refpts);
}

// Returns -1 for an invalid group or when no reference point table exists; otherwise it passes on
// the result of doc_refpts_set_point.
int doc_group_set_ref_point(Document* doc, int group, int point, double x, double y, double z,
                            int from_ucs) {
    if (!valid(*doc, group) || doc->groups.refpts.counts == nullptr) return -1;
    return doc_refpts_set_point(doc, group, point, x, y, z, &doc->groups.refpts, from_ucs);
}

// Sums the counts of groups 1..count, skipping counts at or below zero; returns 0 when no table
// exists.
int doc_group_ref_point_total(const Document& doc) {
    const GroupTable& g = doc.groups;
    if (!g.refpts.counts) return 0;
    int total = 0;
    for (int i = 1; i <= g.count; ++i) total += g.refpts.counts[i] > 0 ? g.refpts.counts[i] : 0;
    return total;
}

// The list is 1-based. Numbers that name no group are skipped, and a group listed twice is counted
// twice.
int doc_groups_ref_point_sum(const Document& doc, const IntList* groups) {
    const GroupTable& g = doc.groups;
    if (!g.refpts.counts || groups == nullptr || groups->items == nullptr) return 0;
    int total = 0;
    for (int i = 1; i <= groups->count; ++i) {
        const int n = groups->items[i];
        if (valid(doc, n) && g.refpts.counts[n] > 0) total += g.refpts.counts[n];
    }
    return total;
}

// Scans every point of every group for its id and returns the largest, or 0 if there are none. The
// value is not stored; doc_group_set_ref_point_id_max does that.
int doc_group_ref_point_id_max(const Document& doc) {
    const GroupTable& g = doc.groups;
    unsigned highest = 0;
    for (int i = 1; g.refpts.counts && i <= g.count; ++i)
        for (int j = 1; j <= g.refpts.counts[i]; ++j)
            highest =
                std::max(highest, static_cast<unsigned>(doc_refpts_point_id(i, j, &g.refpts)));
    return static_cast<int>(highest);
}

void doc_group_set_ref_point_id_max(Document* doc, int value) {
    doc->groups.refpoint_id_max = value;
}

// =============================================================================
// Slots, creation and deletion
// =============================================================================

int doc_grow_groups(Document* doc, int n) {
    GroupTable& g = doc->groups;
    const int old_items = g.capacity + 4;
    const int c = g.capacity + n;
    const int items = c + 4;
    doc_attr_resize_present(&g.attributes, items, 0);
    if (realloc_items(g.groups, items) < 0) return -1;
    if (realloc_items(g.gpu_caches, items) < 0) return -1;
    // Slot 0 is set to empty records only on the first growth.
    if (g.capacity == 0) {
        g.groups[0] = GroupRecord{};
        g.gpu_caches[0] = GpuVertexBuffer{};
    }
    if (doc_refpts_resize_table(items - 1, &g.refpts, g.count) < 0) return -1;
    if (doc_resize_own_coos(items, &g.own_coos) < 0) return -1;
    // Texts made before keep pace with the capacity, so no set can overrun them.
    if (g.origin_file && grow_text_column(g.origin_file, old_items, items) < 0) return -1;
    if (g.oft_text && grow_text_column(g.oft_text, old_items, items) < 0) return -1;
    if (g.lft_text && grow_text_column(g.lft_text, old_items, items) < 0) return -1;
    // Capacity is raised only after every array has grown. Then every slot past count up to the
    // new capacity is cleared, including spare slots that existed before.
    g.capacity = c;
    for (int i = g.count + 1; i <= c; ++i) doc_group_clear_slot(doc, i);
    return 0;
}

// Replaces the record array with n zeroed records, at least one. The old records are discarded,
// not copied.
int doc_group_alloc_number_arrays(Document* doc, int n) {
    std::free(doc->groups.groups);
    doc->groups.groups = static_cast<GroupRecord*>(
        std::calloc(static_cast<std::size_t>(n < 1 ? 1 : n), sizeof(GroupRecord)));
    return doc->groups.groups ? 0 : -1;
}

// Both arrays are replaced by zeroed ones of n items, at least one. If either allocation fails,
// both are freed and set to null, and -1 is returned.
int doc_alloc_member_lists(int** counts, int*** lists, int n) {
    std::free(*counts);
    std::free(*lists);
    const std::size_t items = static_cast<std::size_t>(n < 1 ? 1 : n);
    *counts = static_cast<int*>(std::calloc(items, sizeof(int)));
    *lists = static_cast<int**>(std::calloc(items, sizeof(int*)));
    if (*counts && *lists) return 0;
    std::free(*counts);
    std::free(*lists);
    *counts = nullptr;
    *lists = nullptr;
    return -1;
}

// Only the arrays that exist are cleared; each text is emptied by zeroing its first character.
void doc_group_clear_numbers(int group, GroupTable* table) {
    if (table->groups) table->groups[group] = GroupRecord{};
    if (table->origin_file) table->origin_file[group][0] = '\0';
    if (table->oft_text) table->oft_text[group][0] = '\0';
    if (table->lft_text) table->lft_text[group][0] = '\0';
}

// Accepts any slot up to capacity, not just up to count, so doc_grow_groups can clear spare slots;
// the slot's attributes return to their defaults.
void doc_group_clear_slot(Document* doc, int group) {
    GroupTable& g = doc->groups;
    if (group < 1 || group > g.capacity) return;
    ogl2_group_cache_reset(doc, group);
    if (g.refpts.counts) doc_refpts_clear_item(group, &g.refpts);
    doc_own_coos_clear(group, g.own_coos);
    doc_group_clear_numbers(group, &g);
    doc_attr_defaults(group, g.capacity, &g.attributes);
}

// Frees the slot's cache and reference point storage before clearing, whereas doc_group_clear_slot
// only resets them.
void doc_group_release(Document* doc, int group) {
    GroupTable& g = doc->groups;
    if (group < 1 || group > g.capacity) return;
    ogl2_group_cache_free(doc, group);
    if (g.refpts.counts) doc_refpts_free_item(group, &g.refpts);
    doc_group_clear_slot(doc, group);
}

namespace {
// Copies the record and the group's attribute row from source to target within the same table.
void copy_numbers_and_row(Document* doc, int target, int source) {
    GroupTable& g = doc->groups;
    if (g.groups) g.groups[target] = g.groups[source];
    doc_attr_copy_item(1, 0, &g.attributes, target, &g.attributes, source, 0);
}
}  // namespace

// Out-of-range numbers copy nothing, and the result is 0 either way. The target's cache is reset
// rather than shared with the source.
int doc_group_copy(Document* doc, int target, int source) {
    GroupTable& g = doc->groups;
    if (target < 1 || source < 1 || target > g.capacity || source > g.capacity) return 0;
    copy_numbers_and_row(doc, target, source);
    if (g.refpts.counts) doc_refpts_copy_item(target, source, &g.refpts);
    doc_own_coos_copy(target, source, g.own_coos);
    ogl2_group_cache_reset(doc, target);
    return 0;
}

// Reference points, own coordinates and the cache are moved. The record and attribute row are
// copied and not cleared at the source; doc_groups_delete drops the leftover slots by lowering
// count.
void doc_group_move(Document* doc, int target, int source) {
    GroupTable& g = doc->groups;
    if (target == source || target < 1 || source < 1 || target > g.capacity || source > g.capacity)
        return;
    copy_numbers_and_row(doc, target, source);
    if (g.refpts.counts) doc_refpts_move_item(target, source, &g.refpts);
    doc_own_coos_move(target, source, g.own_coos);
    ogl2_group_cache_move(doc, target, source);
}

// Grows by 10 once count reaches capacity - 1. For example, with capacity 10 and count 9, capacity
// becomes 20 and slot 10 is returned. A result of 0 means growth failed.
int doc_group_new_slot(Document* doc) {
    GroupTable& g = doc->groups;
    if (g.count >= g.capacity - 1 && doc_grow_groups(doc, 10) < 0) return 0;
    const int n = ++g.count;
    doc_group_clear_slot(doc, n);
    return n;
}

// parts is 1-based (parts[1..n]), and each listed part gets the new key. Keys come from
// ++key_counter, so the counter must be at least the highest key in use, or keys repeat.
int doc_group_new(Document* doc, int n, const int* parts) {
    const int group = doc_group_new_slot(doc);
    if (group < 1) return 0;
    const int key = ++doc->groups.key_counter;
    doc_group_set_key(doc, group, key);
    doc_group_set_parent_key(doc, group, 0);
    doc_group_changed(doc, group, 0, 32, 0, 0, 0);
    for (int i = 1; parts && i <= n; ++i) doc_part_set_group_key(doc, parts[i], key);
    return group;
}

int doc_group_new_empty(Document* doc) {
    return doc_group_new(doc, 0, nullptr);
}

void doc_groups_delete(Document* doc, IntList* groups) {
    if (groups == nullptr || groups->items == nullptr || groups->count < 1) return;
    // The caller's list is changed: it is sorted, made unique and cut down to valid numbers, which
    // the compaction below relies on.
    sort_unique_ascending(groups);
    // Numbers that name no group are left out: they would shift the wrong slots.
    int kept = 0;
    for (int i = 1; i <= groups->count; ++i)
        if (valid(*doc, groups->items[i])) groups->items[++kept] = groups->items[i];
    groups->count = kept;
    if (kept < 1) return;
    doc_groups_changed(doc, groups, 0, 16, 0, 0, 0);
    // Compacts in one pass, where a is the next slot to fill, starting at the first deleted group.
    // With count 5 and groups {2, 4}: 2 is released, 3 moves to 2, 4 is released, 5 moves to 3,
    // and count becomes 3.
    int a = groups->items[1];
    int next = 1;
    const int count = doc->groups.count;
    for (int j = a; j <= count; ++j) {
        if (next <= kept && groups->items[next] == j) {
            doc_group_release(doc, j);
            ++next;
        } else {
            doc_group_move(doc, a, j);
            ++a;
        }
    }
    doc->groups.count -= kept;
}

void doc_groups_remove_empty(Document* doc) {
    IntList empty{};
    // Each pass deletes at least one group, so there are at most count passes.
    while (doc->groups.count > 0) {
        // A group is used if a part belongs to it or another group names it as parent. Deleting a
        // group can leave its parent unused, hence the repeat. Index 0 of used absorbs parts and
        // groups that have no group, so it needs no check.
        const int count = doc->groups.count;
        std::vector<char> used(static_cast<std::size_t>(count) + 1, 0);
        for (int p = 1; p <= doc->parts.count; ++p) used[doc_part_group_index(*doc, p)] = 1;
        for (int g = 1; g <= count; ++g)
            used[doc_group_index_by_key(*doc, doc_group_parent_key(*doc, g))] = 1;
        empty.count = 0;
        for (int g = 1; g <= count; ++g)
            if (!used[g] && array_int_append(g, &empty) < 0) break;
        if (empty.count < 1) break;
        doc_groups_delete(doc, &empty);
    }
    array_free(&empty);
}

void doc_groups_copy_for_parts(Document* doc, int first, const IntList* parts,
                               const IntList* groups, IntList* new_groups) {
    if (doc->groups.count < 1 || groups == nullptr || groups->items == nullptr || groups->count < 1)
        return;
    std::vector<std::pair<int, int>> keys;  // (old key, new key)
    for (int i = 1; i <= groups->count; ++i) {
        const int c = groups->items[i];
        if (!valid(*doc, c)) continue;
        // A new slot may grow the arrays; existing group numbers stay valid because growing does
        // not renumber.
        const int d = doc_group_new_slot(doc);
        if (d < 1) break;  // no slot can be made: the rest stay uncopied
        doc_group_copy(doc, d, c);
        const int key = ++doc->groups.key_counter;
        doc_group_set_key(doc, d, key);
        doc_group_changed(doc, d, 0, 32, 0, 0, 0);
        if (new_groups) array_int_append(d, new_groups);
        // Pairs the source group's key with the copy's new key, for the remapping below.
        keys.emplace_back(doc_group_key(*doc, c), key);
    }
    // Key 0, and any key of a group that was not copied, maps to 0.
    auto mapped = [&keys](int old_key) {
        for (const auto& [from, to] : keys)
            if (from == old_key && old_key != 0) return to;
        return 0;
    };
    // The copied parts are taken to sit at part numbers first onward, in the order of parts: part
    // first + i - 1 gets the copy of the group of parts->items[i].
    for (int i = 1; parts && parts->items && i <= parts->count; ++i)
        doc_part_set_group_key(doc, first + i - 1,
                               mapped(doc_part_group_key(*doc, parts->items[i])));
    // A copied group whose parent was copied too now points to the parent's copy; any other copied
    // group gets parent key 0.
    for (int i = 1; new_groups && new_groups->items && i <= new_groups->count; ++i) {
        const int d = new_groups->items[i];
        doc_group_set_parent_key(doc, d, mapped(doc_group_parent_key(*doc, d)));
    }
    doc_abort_flag(doc, 0);
}

// =============================================================================
// Tree queries
// =============================================================================

void doc_group_collect_member_parts(Document* doc, int group, IntList* out) {
    // out is emptied first and then appended to. Parts come group by group, breadth first,
    // starting with the group's direct members.
    out->count = 0;
    if (!valid(*doc, group)) return;
    // Part keys are read once here, so each group visited costs one pass over this list rather
    // than over all parts.
    std::vector<std::pair<int, int>> part_keys;
    for (int p = 1; p <= doc->parts.count; ++p) {
        const int key = doc_part_group_key(*doc, p);
        if (key != 0) part_keys.emplace_back(p, key);
    }
    std::vector<int> pending{group};
    for (std::size_t at = 0; at < pending.size(); ++at) {
        const int key = doc_group_key(*doc, pending[at]);
        if (key == 0) continue;  // a group without a key has no members
        for (const auto& [p, k] : part_keys)
            if (k == key && array_int_append(p, out) < 0) return;
        // Every group whose parent key is the current key is queued once; the pending check also
        // stops cycles in parent keys.
        for (int j = 1; j <= doc->groups.count; ++j) {
            if (j == group || doc_group_parent_key(*doc, j) != key) continue;
            if (std::find(pending.begin(), pending.end(), j) == pending.end()) pending.push_back(j);
        }
    }
}

// Appends only in-range parts not already in list, so list keeps its existing entries and gains no
// duplicates.
void doc_group_add_member_parts(Document* doc, int group, IntList* list) {
    IntList members{};
    doc_group_collect_member_parts(doc, group, &members);
    for (int i = 1; i <= members.count; ++i) {
        const int p = members.items[i];
        if (p < 1 || p > doc->parts.count) continue;
        if (array_int_find(p, list) > 0) continue;
        array_int_append(p, list);
    }
    array_free(&members);
}

// Each part contributes its group and every group enclosing it, while parts without a group add
// nothing. On an append failure out is freed and the error is returned.
int doc_collect_enclosing_groups(const Document& doc, IntList* out, const IntList* parts) {
    for (int i = 1; parts && parts->items && i <= parts->count; ++i) {
        for (int g : enclosing_chain(doc, doc_part_group_index(doc, parts->items[i]))) {
            const int r = array_int_append(g, out);
            if (r < 0) {
                array_free(out);
                return r;
            }
        }
    }
    sort_unique_ascending(out);
    return 0;
}

// A group is reported when all its parts and all its subgroups are covered, and each reported
// group counts as one covered subgroup of its parent.
int doc_groups_covered_by_parts(const Document& doc, IntList* out, const IntList* parts) {
    IntList enclosing{};
    const int r = doc_collect_enclosing_groups(doc, &enclosing, parts);
    if (r < 0) {
        array_free(out);
        return r;
    }
    if (enclosing.count < 1) {
        array_free(&enclosing);
        return 0;
    }
    const int count = doc.groups.count;
    // Per group number: in E, total parts, total subgroups, covered parts,
    // covered subgroups, reported.
    struct Counters {
        bool in_e = false;
        int parts = 0, subgroups = 0, covered_parts = 0, covered_subgroups = 0;
        bool reported = false;
    };
    // Index 0 gathers the parts and groups that have no group. It is never reported, since E holds
    // only numbers from 1 up.
    std::vector<Counters> c(static_cast<std::size_t>(count) + 1);
    for (int i = 1; i <= enclosing.count; ++i) c[enclosing.items[i]].in_e = true;
    for (int p = 1; p <= doc.parts.count; ++p) ++c[doc_part_group_index(doc, p)].parts;
    for (int g = 1; g <= count; ++g)
        ++c[doc_group_index_by_key(doc, doc_group_parent_key(doc, g))].subgroups;
    int result = 0;
    for (int i = 1; parts && parts->items && i <= parts->count && result == 0; ++i) {
        const int g = doc_part_group_index(doc, parts->items[i]);
        if (g == 0) continue;  // a part without a group covers nothing
        // Returns -2 when a part's group lies outside E.
        if (!c[g].in_e)
            result = -2;
        else
            ++c[g].covered_parts;
    }
    for (int i = 1; i <= enclosing.count && result == 0; ++i) {
        int e = enclosing.items[i];
        // Climbs for as long as each group is complete. For example, group 2 holds parts 5 and 6
        // and is the only child of group 1, which has no parts: parts {5, 6} report 2, which
        // completes 1, so 1 is reported too.
        while (!c[e].reported && c[e].covered_parts == c[e].parts &&
               c[e].covered_subgroups == c[e].subgroups) {
            c[e].reported = true;
            const int a = array_int_append(e, out);
            if (a < 0) {
                result = a;
                break;
            }
            const int parent = doc_group_index_by_key(doc, doc_group_parent_key(doc, e));
            if (parent == 0) break;
            if (!c[parent].in_e) {
                result = -2;
                break;
            }
            ++c[parent].covered_subgroups;
            e = parent;
        }
    }
    array_free(&enclosing);
    // On any error out is freed and only the error is returned.
    if (result < 0) {
        array_free(out);
        return result;
    }
    doc_list_unique(out);
    if (out->items && out->count > 1) array_reverse(out->items + 1, out->count, sizeof(int));
    return 0;
}

// Keeps only covered groups whose parent is not itself covered; for example, {1, 2} with 2 inside
// 1 leaves {1}. The list is sorted first for binary_search, so the result is ascending.
int doc_top_groups_covered_by_parts(const Document& doc, IntList* out, const IntList* parts) {
    const int r = doc_groups_covered_by_parts(doc, out, parts);
    if (r < 0 || out->items == nullptr) return r;
    int* first = out->items + 1;
    std::sort(first, first + out->count);
    std::vector<int> top;
    for (int i = 0; i < out->count; ++i) {
        const int parent = doc_group_index_by_key(doc, doc_group_parent_key(doc, first[i]));
        if (parent != 0 && std::binary_search(first, first + out->count, parent)) continue;
        top.push_back(first[i]);
    }
    out->count = static_cast<int>(top.size());
    std::copy(top.begin(), top.end(), first);
    return 0;
}

// Returns the innermost group enclosing every listed part. Returns 0 if any part has no group or
// if the parts share no outermost group.
int doc_common_group_of_parts(const Document& doc, const IntList* parts) {
    if (parts == nullptr || parts->items == nullptr || parts->count < 1) return 0;
    const int r = doc_part_group_index(doc, parts->items[1]);
    if (parts->count == 1 || r == 0) return r;
    const std::vector<int> a = enclosing_chain(doc, r);  // innermost first
    const int length = static_cast<int>(a.size());
    // m counts the levels, from the outermost, that all parts seen so far share.
    int m = length;
    for (int i = 2; i <= parts->count; ++i) {
        const int d = doc_part_group_index(doc, parts->items[i]);
        if (d == 0) return 0;
        std::vector<int> chain = enclosing_chain(doc, d);
        // Only the outermost `length` groups can match.
        if (static_cast<int>(chain.size()) > length)
            chain.erase(chain.begin(), chain.end() - length);
        const int k = static_cast<int>(chain.size());
        int l = 0;
        for (; l < std::min(k, m); ++l) {
            const int entry = chain[static_cast<std::size_t>(k - 1 - l)];  // depth l from outside
            if (entry != a[static_cast<std::size_t>(length - 1 - l)]) break;
        }
        if (l == 0) return 0;
        // A mismatch or a shorter chain: the shared part is l levels deep.
        m = l;
    }
    // For example, with a = {5, 3, 1} and another part's chain {4, 3, 1}, levels 1 and 3 match and
    // 4 against 5 differs, so m = 2 and a[1] = 3 is returned.
    return a[static_cast<std::size_t>(length - m)];
}

int doc_group_any_member_on_visible_layer(Document* doc, int group, int sheet, int viewport) {
    // Group 0 has no members. Otherwise the first nonzero doc_layer_is_visible result among
    // non-hidden members is returned, or 0 if there is none.
    if (group == 0) return 0;
    IntList members{};
    doc_group_collect_member_parts(doc, group, &members);
    int result = 0;
    for (int i = 1; i <= members.count && result == 0; ++i) {
        const int p = members.items[i];
        if (doc_part_is_hidden(*doc, p)) continue;
        result = doc_layer_is_visible(*doc, doc_part_layer(doc, p), sheet, viewport);
    }
    array_free(&members);
    return result;
}

int doc_group_any_member_selectable(Document* doc, int group) {
    // As in the visibility check: the first nonzero doc_layer_is_selectable result among
    // non-hidden members is returned, or 0.
    if (group == 0) return 0;
    IntList members{};
    doc_group_collect_member_parts(doc, group, &members);
    int result = 0;
    for (int i = 1; i <= members.count && result == 0; ++i) {
        const int p = members.items[i];
        if (doc_part_is_hidden(*doc, p)) continue;
        result = doc_layer_is_selectable(*doc, doc_part_layer(doc, p));
    }
    array_free(&members);
    return result;
}

void doc_group_members_box_centre(Document* doc, int /*ignored*/, const IntList* members,
                                  double* min_x, double* max_x, double* min_y, double* max_y,
                                  double* min_z, double* max_z, double* x, double* y, double* z,
                                  int exclude) {
    // With exclude set, handle and knob parts are left out of the box. An append failure ends the
    // filter early, and the box then uses the parts kept so far.
    IntList kept{};
    for (int i = 1; members && members->items && i <= members->count; ++i) {
        const int p = members->items[i];
        if (exclude && doc_part_is_handle_or_knob(*doc, p)) continue;
        if (array_int_append(p, &kept) < 0) break;
    }
    BoxCentreRecord centre{};
    // The centre comes back in the record and is copied to x, y and z; the extremes go straight to
    // the caller's pointers.
    doc_parts_bounding_box_ucs(*doc, &kept, &centre, min_x, max_x, min_y, max_y, min_z, max_z);
    array_free(&kept);
    *x = centre.x;
    *y = centre.y;
    *z = centre.z;
}

// The extremes are computed into a local array and discarded, so only the centre reaches the
// caller.
void doc_group_box_centre(Document* doc, int group, double* x, double* y, double* z, int exclude) {
    IntList members{};
    doc_group_collect_member_parts(doc, group, &members);
    double limits[6];
    doc_group_members_box_centre(doc, 0, &members, &limits[0], &limits[1], &limits[2], &limits[3],
                                 &limits[4], &limits[5], x, y, z, exclude);
    array_free(&members);
}
