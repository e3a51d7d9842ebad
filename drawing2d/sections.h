// Associative sections, as far as the model asks of them: each section
// holds the persistent id of its owner part. Prefix section_.
#pragma once

#include "model/document.h"

struct Section {
    int owner_id;  // persistent part id of the owner, 0 none
};

// Appends a section owned by the part with that persistent id; its number,
// or -1 when the table cannot grow.
int section_add(Document* doc, int owner_id);
// The stored owner id of a section; 0 out of range.
int section_owner_id(const Document& doc, int section);
// Frees the section table.
void section_free_all(Document* doc);
