// The dimension table of the Document: its slots, their growth, seeding a
// new slot from a style block, deleting and trimming. Slot 0 is never used;
// slots 1..count are either used (type 0..18) or free (type -1).
// Prefix dim_.
#pragma once

#include "model/document.h"

// The style block that new dimensions are seeded from: the settings block
// that the settings reader fills ("Dimension_data" for model dimensions,
// "Dimension_data_plot" for sheet dimensions), kept in the Document.
using DimensionStyle = DimensionSettings;

// Dimension type codes with a meaning of their own.
inline constexpr int kDimFree = -1;
inline constexpr int kDimAngular = 3;
inline constexpr int kDimRadial = 4;

// Number of slots (free ones included); -1 reads, any other value is stored.
int dim_count(Document* doc, int n);
// The same for the capacity.
int dim_capacity(Document* doc, int n);
// Makes room for n more slots (the record array and the display-cache
// array hold capacity + n + 2 entries each); the capacity rises by n. New
// entries are not cleared. 0, or -1 when memory is short (the capacity
// stays; an array already grown stays grown).
int dim_grow(Document* doc, int n);
// Makes the n-th allocation of the table's growth and of the section
// writer from now fail (once); 0 switches it off. For tests.
void dim_fail_allocation_after(int n);
// Whether the allocation about to be made is the one to fail.
bool dim_allocation_fails();
// Appends a slot seeded from the Document's model style; the slot keeps type
// -1 until the caller sets one. Grows by 50 slots when fewer than 10 are
// free. The new slot's number, or -1 when the table cannot grow.
int dim_add(Document* doc);
// Clears the record and seeds it from a style block (pens outside 1..20
// become 1, a style layer of 0 or less the current layer, tolerances
// positive, the text offset from the style's text distance and position).
void dim_init_from_style(Document* doc, int index, int sheet, const DimensionStyle* style);
// Sets every byte of the record to 0 (through a sheet: only the record its
// viewport owns).
void dim_clear_record(Document* doc, int index, int sheet);
// Deletes a model dimension: the last slot is dropped, any other becomes
// free (its other fields stay). A radial dimension takes the dimensions that
// refer to its centre with it.
void dim_delete(Document* doc, int index);
// Deletes every linear dimension whose first or second reference names this
// one (kind 3); only when this one is marked as referenced.
void dim_delete_dependents(Document* doc, int index);
// Drops the free slots at the end of the table.
void dim_compact(Document* doc);
// Number of slots whose type is not -1.
int dim_used_count(Document* doc);
