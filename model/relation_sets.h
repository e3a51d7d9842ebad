// Relation sets in part selections: what a copy of selected parts takes
// along (the owner parts of relations whose tied parts are all selected) and
// leaves out (bore-hole parts and footprints on their own, hidden kinds), and
// the part number written behind the workshop separator of a name. Lists are
// IntLists of part numbers. Callers: the copy command, the position-number
// assignment, part labels. Prefixes doc_part_list_, doc_related_, doc_part_.
#pragma once

#include "foundation/grow_array.h"
#include "model/document.h"
#include "model/relations.h"

// A growable array of collected relation sets, blocks 1..count (block 0
// unused); released with doc_related_groups_free.
struct FoopSetArray {
    int count;
    FoopSetBlock* blocks;
};
void doc_related_groups_free(FoopSetArray* sets);

// With relation records: empties the list when every listed part is of kind
// 41, else removes the parts of kind 41 and 42. Without records: unchanged.
void doc_part_list_drop_bore_parts(const Document& doc, IntList* parts);
// Empties the list when every listed part is of kind 33 or has workshop
// flags 8, else removes those parts.
void doc_part_list_drop_kind33_parts(const Document& doc, IntList* parts);
// Appends the part unless it is 0, listed already, of kind 41 or 42, or tied
// by no live relation record.
void doc_related_part_add(const Document& doc, int part, IntList* parts);
// Collects the sets of the relations that tie the parts of the listed items
// (mode 1 points, 2 edges, 3 faces, 4 parts); each record once. The array is
// emptied first. `restriction` is reserved (callers pass 0). 0, or -1 when
// memory ran out (what was collected stays).
int doc_related_groups_collect(const Document& doc, int mode, const IntList* items,
                               FoopSetArray* sets, int restriction);
// Removes every set whose tied parts are not all in the list (the last set
// moves into the gap).
void doc_related_groups_keep_covered(const IntList* parts, FoopSetArray* sets);
// Appends the owner parts of every set's records to the list (no check for
// repeats).
void doc_related_groups_append_parts(const Document& doc, IntList* parts, const FoopSetArray* sets);
// The part number written after the workshop separator, with the text cut
// before the separator; -1 (text unchanged) when there is no separator or
// the number is not a part number.
int doc_part_number_from_workshop_name(const Document& doc, char* text);
