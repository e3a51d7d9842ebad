// Non-geometric objects: parts-list items without geometry (an id, a group
// key, a layer, a second int and a set of attribute columns). Their changes
// are announced with the NGO mask: 0x1 group key, 0x4 second int, 0x8 the old
// id leaves, 0x10 the new id, 0x40 layer. Callers: project reader, parts
// lists. Prefixes doc_ngo_, doc_grow_ngo. UI thread only.
#pragma once

#include "model/document.h"

// Get/set (-1 only reads) of the count and the capacity.
int doc_ngo_count(Document* doc, int value);
int doc_ngo_capacity(Document* doc, int value);
// Grows the table by n slots (columns to capacity + n + 4 entries) and gives
// every slot from count + 1 to the new capacity its defaults: attribute
// defaults, the current layer, second int 0. 0, or -1 (capacity unchanged).
int doc_grow_ngos(Document* doc, int n);
// Reallocate both int columns / one of them to n entries, zeroed when made.
// 0 or -1.
int doc_grow_ngo_int_arrays(Document* doc, int n);
int doc_grow_ngo_layers(Document* doc, int n);
int doc_grow_ngo_int_attr(Document* doc, int n);
// Layer / second int; 1 outside 1..count or without the column.
int doc_ngo_layer(const Document& doc, int object);
int doc_ngo_int_attr(const Document& doc, int object);
// Id / group key (attribute ids and group keys); 0 outside 1..count.
int doc_ngo_id(const Document& doc, int object);
int doc_ngo_group_key(const Document& doc, int object);
// The first object with that id; 0 for id 0 or when none has it.
int doc_ngo_index_by_id(const Document& doc, int id);
// Stores the layer (column made with capacity + 1 entries) and announces
// 0x40; 0, and nothing for an object outside 1..count; the negative result of
// a failed column creation.
int doc_ngo_set_layer(Document* doc, int object, int layer);
// Announces 0x8 under the old id when it was not 0, stores, announces 0x10.
void doc_ngo_set_id(Document* doc, int object, int id);
// Stores the key and announces 0x1.
void doc_ngo_set_group_key(Document* doc, int object, int key);
// Stores the value (column made when missing) and announces 0x4.
void doc_ngo_set_int_attr(Document* doc, int object, int value);
