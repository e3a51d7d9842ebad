// Associative sections: the table of Section records (model/section_record.h)
// with the owner part's persistent id, the counted list of the persistent
// ids of the parts each one cuts, its number and the settings the project
// file carries. Prefix section_.
#pragma once

#include "model/document.h"
#include "model/section_record.h"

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
// Copies every field but the legacy part index and the list with its count
// (a merge copies the list itself, moving the ids).
void section_copy_record(Section* target, const Section* source);
// The highest section number in use, 0 without sections.
int section_max_number(const Document& doc);
// The plane a section's drawing lies in (projectionPlane); 1 out of range.
int section_axis(const Document& doc, int section);
// The first section whose number is the decimal number in text (truncated);
// -1 when none or without sections.
int section_find_by_number_text(const Document& doc, const char* text);
// Entries of a section's list of persistent part ids (-1: all parts); 0 for
// a section that does not exist.
int section_generated_count(Document* doc, int index);
