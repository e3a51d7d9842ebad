// Reference points of parts and groups (a RefPointTable per owner: per item a
// count and arrays of coordinates, point types and persistent ids) and the
// own coordinate system of each part (six doubles a record). Reference
// points are marked points an item carries beside its geometry; the views
// draw them, picking, snapping and dimensions refer to them. Point j of an
// item lies at the doubles 3j+1..3j+3 of its coordinate array (world
// coordinates); an item's own arrays have room for its count plus slack
// (items in a pool for their count only) and grow one point at a time.
// Items are trusted to lie within the table's room (the owner's capacity);
// the part wrappers check it. Prefixes doc_refpts_, doc_own_coos_,
// doc_part_. UI thread only.
#pragma once

#include "model/document.h"

// ---- generic, on one table ----------------------------------------------------------

// Resizes the four arrays to n + 1 items; item 0 is forgotten and items
// from + 1 .. n are cleared (from below 1: every item, and the pool is
// freed). 0 or -1 (the old arrays stay).
int doc_refpts_resize_table(int n, RefPointTable* table, int from);
// Fresh zeroed arrays for n points (coordinates of n + 3 points, types and
// ids n + 1 entries); the count is not set. 0 or -1.
int doc_refpts_alloc_item(int item, int n, RefPointTable* table);
// Zeroed arrays for every item 1..n whose count is above 0 and that has no
// arrays yet, all in one block: the table's pool (a table has at most one).
// The items' points lie back to back in item order: point 1 of an item
// follows the last point of the item before it (no slack behind a count;
// the positions before point 1 may be the previous item's), so the
// coordinates of all these items are one run of 3 doubles a point from the
// first item's double 4, their types and ids runs from its entry 1. 0 (also
// when no item needs arrays), or -1 with nothing changed (no memory, or the
// table has a pool).
int doc_refpts_alloc_pool(int n, RefPointTable* table);
// doc_refpts_alloc_pool for items first..n, into a pool beside any the
// table has already (items merged in behind those a reader pooled). 0, or -1
// with nothing changed when memory is short.
int doc_refpts_add_pool(int first, int n, RefPointTable* table);
// A table of n + 1 items for a reader that fills the counts (a table that
// exists is cleared as by doc_refpts_resize_table with from 0): the counts
// and the items' arrays are left unwritten (a large table is not cleared
// first), item 0 is cleared. Until doc_refpts_alloc_pool_for_reading has
// given every item its arrays, the table may only be read for its counts,
// or emptied with doc_refpts_forget_items. 0 or -1.
int doc_refpts_alloc_table_for_reading(int n, RefPointTable* table);
// Items 0..n count 0 and own no arrays; nothing is freed (a table of
// doc_refpts_alloc_table_for_reading whose items were never given arrays).
void doc_refpts_forget_items(int n, RefPointTable* table);
// The pool of doc_refpts_alloc_pool for a table of
// doc_refpts_alloc_table_for_reading whose counts 1..n are read (none below
// 0): every item with points gets its arrays in the pool, every other none.
// Unless `cleared`, for a reader that writes every point's coordinates, type
// and id, those are left unwritten (a read fills them once instead of after
// a clearing), only the words before the first item's point 1 are zeroed.
// 0, or -1 with the items left as they were.
int doc_refpts_alloc_pool_for_reading(int n, RefPointTable* table, int cleared);
// Reallocates the item's arrays for n points; points added beyond the count
// are zeroed; the count stays. An item in the pool moves into arrays of its
// own. 0 or -1 (the old arrays stay).
int doc_refpts_resize_item(int item, int n, RefPointTable* table);
// Appends a point (user coordinates when ucs is set): type 0, id 0. The
// point's number within the item, or -1 with nothing changed.
int doc_refpts_append(Document* doc, int item, double x, double y, double z, RefPointTable* table,
                      int ucs);
// Stores point n, growing the arrays when n lies beyond the count (the count
// stays). 0, or -1 when they cannot grow or n is below 1.
int doc_refpts_set_point(Document* doc, int item, int n, double x, double y, double z,
                         RefPointTable* table, int ucs);
// Stores the id of point n, growing the arrays when n lies beyond the count;
// nothing when they cannot grow.
void doc_refpts_set_point_id(int item, int n, int id, RefPointTable* table);
// World coordinates of point n; 0, or -1 without coordinate arrays or for n
// outside 1..count (the outputs stay).
int doc_refpts_point(int item, int n, double* x, double* y, double* z, const RefPointTable* table);
// Coordinates of point n in the user coordinate system when it is on, else
// world; 0, -1 for an item below 1 or a table without coordinate arrays, -2
// for n outside 1..count.
int doc_refpts_point_ucs(Document* doc, int item, int n, double* x, double* y, double* z,
                         const RefPointTable* table);
// The id of point n; 0 when n lies outside 1..count.
int doc_refpts_point_id(int item, int n, const RefPointTable* table);
// Forgets the item: null arrays and count 0, nothing freed. Answers the item.
int doc_refpts_clear_item(int item, RefPointTable* table);
// Frees the item's three arrays (unless they lie in a pool) and sets its
// count to 0.
void doc_refpts_free_item(int item, RefPointTable* table);
// The pools of `from` go to `to`, which must have none (else nothing
// happens): items of `to` that took arrays from it (by moving the item
// pointers over) keep them. Items 1..n of `from` still in it are forgotten.
void doc_refpts_hand_over_pool(int n, RefPointTable* from, RefPointTable* to);
// Frees items 1..n, then the four arrays and the pools; all become null.
void doc_refpts_free_table(int n, RefPointTable* table);
// Frees the target item, then appends a copy of every source point
// (coordinates, type, id); a point whose growth fails is skipped.
void doc_refpts_copy_item(int target, int source, RefPointTable* table);
// The target (a released or fresh slot, owning nothing) takes the source's
// arrays and count; the source is forgotten.
void doc_refpts_move_item(int target, int source, RefPointTable* table);

// ---- reference points of parts ---------------------------------------------------------

// Appends a point to the part and gives it the next reference-point id. The
// point's number within the part, or -1 (no id handed out).
int doc_part_add_ref_point(Document* doc, int part, double x, double y, double z, int ucs);
int doc_part_set_ref_point(Document* doc, int part, int n, double x, double y, double z, int ucs);
// World coordinates; -1 without the table or for n beyond the part's count.
int doc_part_ref_point(const Document& doc, int part, int n, double* x, double* y, double* z);
int doc_part_ref_point_ucs(Document* doc, int part, int n, double* x, double* y, double* z);
// One coordinate (axis 1..3) in the user coordinate system when it is on; 0
// for another axis or a point that does not exist.
double doc_part_ref_point_coordinate(Document* doc, int part, int n, int axis);

// ---- own coordinate systems ----------------------------------------------------------------

inline constexpr int kOwnCoosDoubles = 6;
// Reallocates to n records; an array made here is zeroed, records added to an
// existing one are not. 0 or -1.
int doc_resize_own_coos(int n, double** array);
// Zeroes / copies / moves (copy, then zero the source) one record; nothing
// when the array is absent.
void doc_own_coos_clear(int part, double* array);
void doc_own_coos_copy(int target, int source, double* array);
void doc_own_coos_move(int target, int source, double* array);
