// Per-part info columns (material, layer, smoothing angle, flags, persistent
// parts-list numbers, workshop flags, linked part ...) and the functions
// that carry a part's per-part data from one slot to another. Prefixes
// doc_info_, doc_part_. The columns grow in a later step; until then only
// what the part slot life cycle and the part table call is here.
#pragma once

#include "model/document.h"

// Reallocates the present columns to n rows (all: every column). Returns 0.
int doc_info_resize_present(PartInfoColumns* columns, int n, int all);
// Frees every column.
void doc_info_free(PartInfoColumns* columns);
// Resets one part's row to its defaults. Answers the last setter's result.
int doc_part_info_defaults(Document* doc, int part);
// Copies one row (no_create: missing target columns stay missing; grow_to:
// rows of a created column; keep_ids: the numbering columns stay).
void doc_info_copy_item(int no_create, int grow_to, PartInfoColumns* target, int target_part,
                        const PartInfoColumns* source, int source_part, int keep_ids,
                        int copy_history);
// Copies the source part's per-part data onto the target slot: reference
// points (unless keep_ref_points), own coordinate system, the kind as a
// positive type word, attribute and info rows. 0.
int doc_part_copy_attributes(Document* doc, int target, int source, int mode,
                             int keep_ref_points);
// Moves the pair link of the source part to the target part and redirects
// the partner's link.
void doc_part_pair_move(Document* doc, int target, int source);
// The part's layer; 1 without a layer column or for a bad part.
int doc_part_layer(Document* doc, int part);
// Brings the next persistent parts-list number up to date.
int doc_persistent_counter_update(Document* doc);
// Gives the part the current persistent parts-list number; -1 for a bad part.
int doc_part_assign_persistent_number(Document* doc, int part);
// Stores the workshop flags; 0, or -1 for a bad part.
int doc_part_set_workshop_flags(Document* doc, int part, int value, int no_create);
