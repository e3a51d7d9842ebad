// Object groups of the Document: the group table with its reference
// points, attribute columns and per-group display caches, and the forest of
// groups. A group's key is its id (the ids column), its parent's key is
// stored in its group-keys column, and a part's group key names the group
// that directly contains it. References hold keys, never group numbers:
// deletion compacts the numbers while keys stay. Every chain walk stops
// after as many steps as there are groups, so a damaged file with cyclic
// parent keys cannot hang a query. Prefix doc_group_ / doc_groups_.
// UI thread only.
#pragma once

#include "model/document.h"

struct IntList;

// One group's angle and int settings.
struct GroupRecord {
    double angle;  // degrees, in [0, 360)
    int bb_orientation;
    int bb_zoom;
    int flags;
};

inline constexpr int kGroupOriginFileWidth = 260;
inline constexpr int kGroupOftWidth = 32;
inline constexpr int kGroupLftWidth = 32;

// Frees the group table with everything it holds; count, capacity and both
// counters become 0.
void doc_free_group_tables(Document* doc);

// ---- counts, keys and accessors ---------------------------------------------------
// A group number outside 1..count reads 0 (0.0, "") and setters ignore it.

int doc_group_count(Document* doc, int value);
int doc_group_capacity(Document* doc, int value);
int doc_group_key(const Document& doc, int group);
int doc_group_parent_key(const Document& doc, int group);
void doc_group_set_key(Document* doc, int group, int key);
void doc_group_set_parent_key(Document* doc, int group, int key);
// The lowest group number with that key; 0 for key 0 or when none has it.
int doc_group_index_by_key(const Document& doc, int key);
// The group that directly contains the part; 0 when none.
int doc_part_group_index(const Document& doc, int part);
int doc_group_key_counter(const Document& doc);
void doc_group_set_key_counter(Document* doc, int value);
// The key counter becomes the largest key (unsigned); answered.
int doc_group_update_max_key(Document* doc);
double doc_group_number_value(const Document& doc, int group);
// Stores the angle reduced to [0, 360).
void doc_group_set_number_value(Document* doc, int group, double angle);
int doc_group_bb_orientation(const Document& doc, int group);
int doc_group_bb_zoom(const Document& doc, int group);
int doc_group_flags(const Document& doc, int group);
void doc_group_set_bb_orientation(Document* doc, int group, int value);
void doc_group_set_bb_zoom(Document* doc, int group, int value);
void doc_group_set_flags(Document* doc, int group, int value);
// Texts are cut at a whole character to fit their column (259, 31, 31 bytes).
void doc_group_set_origin_file(Document* doc, int group, const char* text);
void doc_group_set_oft_text(Document* doc, int group, const char* text);
void doc_group_set_lft_text(Document* doc, int group, const char* text);
const char* doc_group_origin_file(const Document& doc, int group);
const char* doc_group_oft_text(const Document& doc, int group);
const char* doc_group_lft_text(const Document& doc, int group);
// Create the text columns with capacity + 2 items (OFT one more); 0 or -1.
int doc_group_grow_origin_file(Document* doc);
int doc_group_grow_oft_text(Document* doc);
int doc_group_grow_lft_text(Document* doc);
// The name prepared for display: without the removal character, cut before
// the workshop separator, without the NOFLAT tag. In the result buffer it
// shares with doc_part_display_name: each call of either replaces it.
const char* doc_group_display_name(const Document& doc, int group);
// That shared 256-byte result buffer.
char* doc_display_name_buffer();
// The display form of a name: `name` trimmed, without the removal
// character, cut before the workshop separator, without the NOFLAT tag,
// into the shared result buffer.
const char* doc_display_name_of(const Document& doc, const char* name);

// ---- reference points ------------------------------------------------------------

int doc_group_ref_point_count(Document* doc, int group, int n);
int doc_group_ref_point(const Document& doc, int group, int point, double* x, double* y, double* z);
int doc_group_ref_point_ucs(Document* doc, int group, int point, double* x, double* y, double* z);
int doc_group_set_ref_point(Document* doc, int group, int point, double x, double y, double z,
                            int from_ucs);
int doc_group_ref_point_total(const Document& doc);
int doc_groups_ref_point_sum(const Document& doc, const IntList* groups);
int doc_group_ref_point_id_max(const Document& doc);
void doc_group_set_ref_point_id_max(Document* doc, int value);

// ---- slots, creation and deletion -------------------------------------------------

// Grows every per-group array by n slots; 0, or -1 (capacity unchanged).
int doc_grow_groups(Document* doc, int n);
// Zeroed angle and int arrays of n items for a fresh Document; -1 (all freed).
int doc_group_alloc_number_arrays(Document* doc, int n);
// Frees and reallocates two zeroed arrays of n entries; -1 (both freed).
int doc_alloc_member_lists(int** counts, int*** lists, int n);
void doc_group_clear_numbers(int group, GroupTable* table);
void doc_group_clear_slot(Document* doc, int group);
void doc_group_release(Document* doc, int group);
int doc_group_copy(Document* doc, int target, int source);
void doc_group_move(Document* doc, int target, int source);
// A new cleared slot without key; its number, 0 on failure.
int doc_group_new_slot(Document* doc);
// A new group with a fresh key holding parts[1..n]; its number, 0 on failure.
int doc_group_new(Document* doc, int n, const int* parts);
int doc_group_new_empty(Document* doc);
// Deletes the listed groups (sorted and made unique in place).
void doc_groups_delete(Document* doc, IntList* groups);
// Deletes every group without members and subgroups, repeatedly.
void doc_groups_remove_empty(Document* doc);
// Gives the copies of the parts P (appended from part `first` on, in list
// order) copies of the groups G; the new groups go to N.
void doc_groups_copy_for_parts(Document* doc, int first, const IntList* parts,
                               const IntList* groups, IntList* new_groups);

// ---- tree queries ----------------------------------------------------------------

// Every member part of the group and its subgroups: direct members first,
// then subgroups breadth-first. The list is emptied first.
void doc_group_collect_member_parts(Document* doc, int group, IntList* out);
// Appends each member part the list does not hold yet.
void doc_group_add_member_parts(Document* doc, int group, IntList* list);
// Appends every listed part's enclosing chain, then sorts and makes unique;
// 0, or the negative code of a failed append (out freed).
int doc_collect_enclosing_groups(const Document& doc, IntList* out, const IntList* parts);
// The groups all of whose members are in the list; 0, -2 on an
// inconsistency, or a negative append code (out freed on failure).
int doc_groups_covered_by_parts(const Document& doc, IntList* out, const IntList* parts);
// The covered groups whose parent is not covered, ascending.
int doc_top_groups_covered_by_parts(const Document& doc, IntList* out, const IntList* parts);
// The innermost group enclosing every listed part; 0 none, -1 out of memory.
int doc_common_group_of_parts(const Document& doc, const IntList* parts);
int doc_group_any_member_on_visible_layer(Document* doc, int group, int sheet, int viewport);
int doc_group_any_member_selectable(Document* doc, int group);
// The centre of the box of the group's member parts in the user coordinate
// system; with exclude 1 handles, knobs and NOFLAT parts are left out.
void doc_group_box_centre(Document* doc, int group, double* x, double* y, double* z, int exclude);
// The worker of doc_group_box_centre: the box (six limits) and centre of the
// listed parts, filtered as above.
void doc_group_members_box_centre(Document* doc, int ignored, const IntList* members, double* min_x,
                                  double* max_x, double* min_y, double* max_y, double* min_z,
                                  double* max_z, double* x, double* y, double* z, int exclude);
