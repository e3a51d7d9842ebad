// Attribute columns of parts, groups, non-geometric objects and the project
// (ids, group keys, numbers and fixed-length texts, each made on first need)
// and the persistent part ids. Prefixes doc_attr_, doc_part_. The columns
// are filled in a later step; until then only what the part table and the
// part slot life cycle call is here.
#pragma once

#include "model/document.h"

// Reallocates the present columns to n items (all: every column). Returns 0.
int doc_attr_resize_present(AttributeColumns* columns, int n, int all);
// Resets one item (ids, group keys, multiplier 1.0; texts where present).
void doc_attr_defaults(int item, int capacity, AttributeColumns* columns);
// Copies one item from a source set to a target set.
void doc_attr_copy_item(int no_create, int grow_to, AttributeColumns* target, int target_item,
                        const AttributeColumns* source, int source_item, int mode);
// Frees every column.
void doc_attr_free(AttributeColumns* columns);

// The persistent part id; 0 for a bad part or without the column.
int doc_part_id(const Document& doc, int part);
// Stores the part's persistent id; 0, or -1 for a bad part.
int doc_part_set_id(Document* doc, int part, int id);
// The lowest part with that id; 0 for id 0 or when none has it.
int doc_part_index_by_id(const Document& doc, int id);
// The stored highest persistent part id, and its setter (returns 0).
int doc_part_id_max(const Document& doc);
int doc_set_part_id_max(Document* doc, int value);
