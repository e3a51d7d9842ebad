// Part visibility and the renumbering of persistent part ids. Hides, shows
// and isolates parts through the hidden column of the part info columns (the
// shell's visibility commands call these with the selection); and, after a
// project was read, gives the parts the ids 1..n in the order of their old
// ids, rewriting every stored reference to a part id (sections, relation
// records, 2D texts and text points, cabinet configurations). Prefix doc_.
// UI thread only.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "foundation/grow_array.h"
#include "model/document.h"

// The renumbering table: old id -> new id, looked up by binary search. It
// lives only while the ids are renumbered.
struct PartIdRenumbering {
    // (old id, new id of the lowest part number with that id), by old id.
    std::vector<std::pair<int32_t, int32_t>> by_old_id;
    // New id per part number (index 0 unused).
    std::vector<int32_t> new_ids;
};

// Every part, last to first: hidden 0 (column made when missing), announced
// with mask 8192; then the dimensions' display caches are dropped, all views
// redrawn and painted, the command states refreshed.
void doc_show_all_parts(Document* doc);
// Every listed part in list order: hidden 1, announced with mask 8192, the
// display caches of its dimensions dropped; then redraw, paint and refresh.
void doc_hide_parts(Document* doc, const IntList* parts);
// Every part, last to first: hidden 1 and announced; then every listed part
// hidden 0 without announcement; then the dimensions' caches dropped and
// all views redrawn and painted.
void doc_isolate_parts(Document* doc, const IntList* parts);

// Builds the table for the Document's parts: new ids 1..n in the (unsigned)
// order of the old ids, parts with equal old ids in part order. False when
// memory fails (the table is then empty).
bool doc_part_id_renumbering_build(const Document& doc, PartIdRenumbering* table);
// A stored id that is not 0 becomes the new id of the part that has it
// (the lowest part number when several have it), or 0 when no part has it.
void doc_part_id_remap(const Document& doc, int32_t* id, const PartIdRenumbering& table);
// Renumbers the persistent part ids and every stored reference to them
// (the parts' links to other parts among them); nothing without parts, and
// nothing at all when the table cannot be made.
void doc_renumber_part_ids(Document* doc);
