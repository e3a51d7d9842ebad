// The part table of the Document: parts and the runs of points, faces and
// edges they own, the range accessors and the owner lookups.
// Callers: every model operation that addresses elements by part.
// Prefix doc_part_.
#pragma once

#include "model/document.h"

// One part, seven signed ints in this order. Entry 0 is never a part.
struct PartEntry {
    int32_t type;  // |type| is the part kind; the sign is a flag
    int32_t first_point;
    int32_t last_point;
    int32_t first_face;
    int32_t last_face;
    int32_t first_edge;
    int32_t last_edge;
};

// Range accessors: the field, 0 for a bad index.
int doc_part_first_point(const Document& doc, int part);
int doc_part_last_point(const Document& doc, int part);
int doc_part_first_face(const Document& doc, int part);
int doc_part_first_edge(const Document& doc, int part);
int doc_part_last_edge(const Document& doc, int part);

// The part whose run holds the absolute number; 0 when none.
int doc_part_of_face(const Document& doc, int face);
int doc_part_of_edge(const Document& doc, int edge);
