// Associative sections, as far as the model asks of them: each section
// holds the persistent id of its owner part and a counted list of the
// persistent ids of the parts it cuts. Prefix section_.
#pragma once

#include "model/document.h"

struct Section {
    int owner_id;        // persistent part id of the owner, 0 none
    int part_ref_count;  // entries of part_refs
    int* part_refs;      // persistent part ids, 1-based (malloc block, null when empty)
};

// Appends a section owned by the part with that persistent id; its number,
// or -1 when the table cannot grow.
int section_add(Document* doc, int owner_id);
// The stored owner id of a section; 0 out of range.
int section_owner_id(const Document& doc, int section);
// Appends a persistent part id to the section's list; its position, or -1
// when the list cannot grow or the section does not exist.
int section_add_part_ref(Document* doc, int section, int id);
// Frees the section table with every section's list.
void section_free_all(Document* doc);
