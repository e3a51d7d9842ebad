// Reference points of parts and groups (a RefPointTable per owner: counts and
// per-item arrays of coordinates, point types and persistent ids) and the
// own coordinate system of each part (six doubles). Prefixes doc_refpts_,
// doc_own_coos_.
#pragma once

#include "model/document.h"

// Resizes the four arrays to n + 1 items; item 0 is forgotten and items
// from + 1 .. n are cleared. 0 or -1 (the old arrays stay).
int doc_refpts_resize_table(int n, RefPointTable* table, int from);
// Forgets the item: null arrays and count 0, nothing freed. Answers the item.
int doc_refpts_clear_item(int item, RefPointTable* table);
// Frees the item's three arrays and sets its count to 0.
void doc_refpts_free_item(int item, RefPointTable* table);
// Frees items 1..n, then the four arrays.
void doc_refpts_free_table(int n, RefPointTable* table);
// Frees the target item, then copies every source point (coordinates, type,
// id); a point whose memory cannot be had is skipped.
void doc_refpts_copy_item(int target, int source, RefPointTable* table);
// The target takes the source's arrays and count; the source is forgotten.
void doc_refpts_move_item(int target, int source, RefPointTable* table);

// Reallocates the own coordinate systems to n records; a new array is
// zeroed, records added to an existing one are not. 0 or -1.
int doc_resize_own_coos(int n, double** array);
// Zeroes / copies / moves (copy, then zero the source) one part's record.
void doc_own_coos_clear(int part, double* array);
void doc_own_coos_copy(int target, int source, double* array);
void doc_own_coos_move(int target, int source, double* array);
