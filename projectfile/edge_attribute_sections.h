// Edge attribute and face coating sections (KT_ATTRI*, FBL_*). Prefix projfile_.
#pragma once

#include <cstdio>

#include "model/document.h"
#include "projectfile/section_container.h"

// KT_ATTRI1 and the coating table; 0, or the container's error when KT_ATTRI1
// is missing (nothing is read then).
int projfile_read_edge_attribute_ids(FILE* stream, int E, EdgeAttributes* attributes, int* milled,
                                     int* edged, int* coating_count, FblRecord** coatings, ProjfileReader* reader);
// The sum of the section write results (0: all written); 0 without writing
// when the array is missing.
int projfile_write_edge_attributes(FILE* stream, int E, const EdgeAttributes* attributes);
int projfile_write_face_coatings(Document* doc, FILE* stream);
