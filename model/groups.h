// Object groups of the Document: the group table with its reference
// points, attribute columns and per-group display caches. Prefix doc_group_.
#pragma once

#include "model/document.h"

// Frees the group table with everything it holds; count, capacity and both
// counters become 0.
void doc_free_group_tables(Document* doc);
// Get/set of the group count (-1 only reads).
int doc_group_count(Document* doc, int value);
// Sum of the reference point counts of all groups (negative counts as 0).
int doc_group_ref_point_total(const Document& doc);
