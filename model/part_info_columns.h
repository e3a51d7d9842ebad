// Part info columns: the per-part values that are not parts-list attributes
// (material path, core material and hatch, layer, smoothing angle, hidden
// flag, extra lengths, gamma, workshop flags, history texts, persistent
// parts-list number, linked part, cabinet number ...), 22 sparse columns of
// the Document made on first need; the persistent parts-list numbers and
// their counter; and the functions that carry a part's per-part data from one
// slot to another. Callers: part slots, project reader and writer, parts
// lists, assignments, layers. Prefixes doc_info_, doc_part_. UI thread only.
#pragma once

#include "model/document.h"

// Byte widths of the text columns, terminator included.
inline constexpr int kInfoMaterialWidth = 512;
inline constexpr int kInfoCoreMaterialWidth = 256;
inline constexpr int kInfoHistoryWidth = 128;
inline constexpr int kInfoAttr2i3Width = 128;
inline constexpr int kInfoAttr2i4Width = 70;

// Smoothing angle of a reset row, degrees.
inline constexpr double kInfoDefaultSmoothingAngle = 40.0;

// ---- whole-record operations ---------------------------------------------------

// Reallocates the smoothing-angle, layer, linked-id and persistent-number
// columns always, every other column only when it exists or all is
// non-zero; a column made here is zero-filled; failures keep the old array.
// 0.
int doc_info_resize_present(PartInfoColumns* columns, int n, int all);
// Makes the columns that doc_info_resize_present makes always where they
// are missing (zero-filled, n items); the others stay as they are. `made`
// (when given) is set to the columns made here. 0, or -1 when memory is
// short.
int doc_info_make_missing(PartInfoColumns* columns, int n, PartInfoColumns* made = nullptr);
// Frees the 22 columns and sets them to null.
void doc_info_free(PartInfoColumns* columns);
// True when the record holds no column.
bool doc_info_empty(const PartInfoColumns& columns);
// Hands every column of `from` but the persistent numbers to `to`, which
// holds none: `from` keeps its numbers and their tally, `to` its tally.
void doc_info_take_columns(PartInfoColumns* to, PartInfoColumns* from);
// Resets one part's row: smoothing angle 40.0, the current layer and
// persistent number 0 and linked id 0 (those columns made when missing),
// every other column cleared only where it exists. Answers the last
// setter's result.
int doc_part_info_defaults(Document* doc, int part);
// doc_part_info_defaults for parts first..last (within 1..count), a column
// at a time; the columns that `keep` has (when given) are left as they are,
// and so are those that `zeroed` has (known to hold zeros in these rows)
// where the default is zero. 0, or -1 when a column could not be made.
int doc_part_info_defaults_range(Document* doc, int first, int last,
                                 const PartInfoColumns* keep = nullptr,
                                 const PartInfoColumns* zeroed = nullptr);
// Copies one row. no_create 1: missing target columns stay missing; grow_to:
// items of a column made here (at least target_part + 1); keep_ids 1 leaves
// the target's persistent number, linked id, persistent id 2 and link slot;
// copy_history 0 leaves its history.
void doc_info_copy_item(int no_create, int grow_to, PartInfoColumns* target, int target_part,
                        const PartInfoColumns* source, int source_part, int keep_ids,
                        int copy_history);
// doc_info_copy_item for `count` rows from target_part and source_part on,
// a column at a time (the runs are of different records, or the same run),
// but for the persistent number: doc_info_copy_number copies it row by row,
// so that the tally of the highest number follows every change in order. A
// column made here holds at least the last target row.
void doc_info_copy_rows(int no_create, int grow_to, PartInfoColumns* target, int target_part,
                        const PartInfoColumns* source, int source_part, int count, int keep_ids,
                        int copy_history);
// The persistent number of one row as doc_info_copy_item copies it with
// keep_ids 0: only where both records have the column.
void doc_info_copy_number(PartInfoColumns* target, int target_part, const PartInfoColumns* source,
                          int source_part);
// Parts first..first+count-1 take the persistent numbers number, number +
// increment, ... in order, as doc_info_copy_number from the source's parts
// 1..count and then doc_part_set_persistent_number would, part by part,
// with the tally following each change; the persistent counter ends at the
// last number handed out. Parts beyond the count take none.
void doc_parts_number_from(Document* doc, int first, const PartInfoColumns* source, int count,
                           int number);

// ---- growers: (columns, n), 0 or -1 with the old array kept ---------------------
// (The smoothing-angle column grows with the others in doc_info_resize_present.)
int doc_info_grow_material(PartInfoColumns* columns, int n);
int doc_info_grow_core_material(PartInfoColumns* columns, int n);
int doc_info_grow_core_hatch(PartInfoColumns* columns, int n);
int doc_info_grow_layer(PartInfoColumns* columns, int n);
int doc_info_grow_coating_extra_length(PartInfoColumns* columns, int n);
int doc_info_grow_extra_length(PartInfoColumns* columns, int n);
int doc_info_grow_gamma(PartInfoColumns* columns, int n);
int doc_info_grow_persistent_number(PartInfoColumns* columns, int n);
int doc_info_grow_hidden(PartInfoColumns* columns, int n);
int doc_info_grow_cabinet_number(PartInfoColumns* columns, int n);
int doc_info_grow_new_material_id(PartInfoColumns* columns, int n);
int doc_info_grow_fb1_id(PartInfoColumns* columns, int n);
int doc_info_grow_fb2_id(PartInfoColumns* columns, int n);
int doc_info_grow_history(PartInfoColumns* columns, int n);
int doc_info_grow_attr2i3(PartInfoColumns* columns, int n);
int doc_info_grow_attr2i4(PartInfoColumns* columns, int n);
int doc_info_grow_workshop_flags(PartInfoColumns* columns, int n);
int doc_info_grow_linked_id(PartInfoColumns* columns, int n);
int doc_info_grow_persistent_id2(PartInfoColumns* columns, int n);
int doc_info_grow_cam_depth(PartInfoColumns* columns, int n);
int doc_info_grow_link_slot(PartInfoColumns* columns, int n);

// ---- getters (Document, part): a part outside 1..count or a missing column
// gives "" / 0 / 0.0 (the layer 1, the link slot 1) ----------------------------
const char* doc_part_material(const Document& doc, int part);
const char* doc_part_core_material(const Document& doc, int part);
int doc_part_core_hatch(const Document& doc, int part);
double doc_part_smoothing_angle(const Document& doc, int part);
// The part's layer, 1..256. A stored value whose magnitude is 0 or above 256
// is repaired first: the part goes to the current layer, announced with
// mask 64. A negative value reads as its magnitude.
int doc_part_layer(Document* doc, int part);
// The same answer without repairing (for queries on a const Document): a
// value the repair would replace reads as the current layer.
int doc_part_layer_of(const Document& doc, int part);
double doc_part_coating_extra_length(const Document& doc, int part);
double doc_part_extra_length(const Document& doc, int part);
double doc_part_gamma(const Document& doc, int part);
int doc_part_persistent_number(const Document& doc, int part);
int doc_part_is_hidden(const Document& doc, int part);
const char* doc_part_history(const Document& doc, int part);
int doc_part_workshop_flags(const Document& doc, int part);
// The part number of the linked part; 0 when its id is 0 or no part has it.
int doc_part_linked_part(const Document& doc, int part);
int doc_part_link_slot(const Document& doc, int part);
// The last component of the material path, in a static 256-byte buffer
// valid until the next call.
const char* doc_part_material_name(const Document& doc, int part);

// ---- setters (Document, part, value[, no_create]): -1 for a part outside
// 1..count or a failed column creation; a missing column is made with part
// capacity + 2 items unless no_create is 1 (then 0, nothing stored). Texts
// are cut at a whole character to the column width. No announcement. ------
int doc_part_set_material(Document* doc, int part, const char* text, int no_create);
int doc_part_set_core_material(Document* doc, int part, const char* text, int no_create);
int doc_part_set_core_hatch(Document* doc, int part, int value, int no_create);
int doc_part_set_smoothing_angle(Document* doc, int part, double value);
int doc_part_set_layer(Document* doc, int part, int value);
// Parts 1..n (those within the count) take values[1..n], as the setters
// above store them part by part (the column made when missing). `values`, a
// block of part capacity + 2 items made with malloc, belongs to the call:
// when the Document has no such column and n is the part count, the block
// becomes the column, else it is freed. 0, or -1 when the column cannot be
// made.
int doc_parts_take_smoothing_angles(Document* doc, double* values, int n);
int doc_parts_take_layers(Document* doc, int16_t* values, int n);
int doc_part_set_coating_extra_length(Document* doc, int part, double value, int no_create);
int doc_part_set_extra_length(Document* doc, int part, double value, int no_create);
int doc_part_set_gamma(Document* doc, int part, double value, int no_create);
int doc_part_set_persistent_number(Document* doc, int part, int value);
int doc_part_set_hidden(Document* doc, int part, int value, int no_create);
int doc_part_set_cabinet_number(Document* doc, int part, int value, int no_create);
int doc_part_set_new_material_id(Document* doc, int part, int value, int no_create);
int doc_part_clear_new_material_id(Document* doc, int part, int ignored, int no_create);
int doc_part_set_fb1_id(Document* doc, int part, int value, int no_create);
int doc_part_set_fb2_id(Document* doc, int part, int value, int no_create);
int doc_part_set_history(Document* doc, int part, const char* text, int no_create);
int doc_part_set_attr2i3(Document* doc, int part, const char* text, int no_create);
int doc_part_set_attr2i4(Document* doc, int part, const char* text, int no_create);
int doc_part_set_workshop_flags(Document* doc, int part, int value, int no_create);
int doc_part_set_linked_id(Document* doc, int part, int value);
int doc_part_set_persistent_id2(Document* doc, int part, int value, int no_create);
int doc_part_set_cam_depth(Document* doc, int part, double value, int no_create);
int doc_part_set_link_slot(Document* doc, int part, int value, int no_create);

// ---- persistent parts-list numbers --------------------------------------------------

// The largest persistent number of all parts, at least the counter
// (unsigned comparison). The column's tally remembers what was counted, so a
// call after parts were added counts only those.
int doc_part_persistent_number_max(const Document& doc);
// The counter becomes number + increment; answers it.
int doc_persistent_counter_after(Document* doc, int number);
// The counter becomes doc_part_persistent_number_max + increment; answers it.
int doc_persistent_counter_update(Document* doc);
// Stores the counter's value as the part's number (the counter stays); 0, or
// -1 for a bad part.
int doc_part_assign_persistent_number(Document* doc, int part);

// ---- per-part data across tables ------------------------------------------------------

// Copies the source part's per-part data onto the target slot: reference
// points (unless keep_ref_points), own coordinate system, the kind as a
// non-negative type word, the attribute row (mode), the info row (keep ids =
// mode, history copied). 0.
int doc_part_copy_attributes(Document* doc, int target, int source, int mode, int keep_ref_points);
// 1 when each of the part's two main faces (the largest face and the one
// opposite it, as the thickness finds them) is absent or carries a covering
// id; else 0.
int doc_part_has_face_coating(Document* doc, int part);
// Moves the source part's pair record to the target part, zeroes the
// source's, and points the partner back at the target.
void doc_part_pair_move(Document* doc, int target, int source);
