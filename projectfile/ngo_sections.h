// Non-geometric object sections of a project file, and the family of
// attribute-text sections that the objects and the project's own attribute
// set share. Prefix projfile_.
#pragma once

#include <cstdio>

#include "model/document.h"
#include "projectfile/section_container.h"

// The objects of the file in place of the Document's: count and capacity
// from NGO_ANZAHL, then texts, ids and group keys, multipliers (all 1.0 when
// the file holds none above the tolerance), weights, further ints and
// layers, each as far as the file has them. Answers the sum of the text
// column reads (0 = all there; the caller may ignore it), 0 without objects,
// -1 when the stored count is more than any of the sections can hold (the
// table stays empty) or memory is short.
int projfile_read_ngo(FILE* stream, Document* doc, ProjfileReader* reader);
// 0 or -1; nothing when there are no objects.
int projfile_write_ngo(FILE* stream, Document* doc);

// The fifteen text columns of an attribute set, in the order of their
// sections (base tag + 1 .. base tag + 15): name, article number,
// designation, price, dimension text, attribute texts 1..6, position number,
// construction type, action string, free tags.
inline constexpr int PROJFILE_ATTR_TEXT_COLUMNS = 15;
struct ProjfileAttrTextColumn {
    char* rows;  // the row of item 0; null while the set has no such column
    int width;   // bytes of a row, terminator included
};
// Column k (0..14) of the set.
ProjfileAttrTextColumn projfile_attr_text_column(const AttributeColumns& set, int k);

// The attribute texts of a set from the base section ({1, item count D}) and
// the fifteen text columns behind it, D rows each, into items 1..D. A set
// without text columns gets all its columns for D + 1 items first; a set
// that has them must hold D + 1 items in each. A column whose section is
// missing or too short for D rows stays as it was. 0 when the base section
// is missing or D is 0, else the sum of the fifteen reads (0 = all there).
int projfile_read_ngo_texts(FILE* stream, AttributeColumns* set, int base_tag,
                            ProjfileReader* reader);
