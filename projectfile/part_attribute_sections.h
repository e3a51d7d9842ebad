// Per-part attribute columns of a project file (part info columns and the
// parts-list attributes) and the parts' triangulations. Prefix projfile_.
#pragma once

#include <cstdio>

#include "model/document.h"
#include "projectfile/section_container.h"

// The second group of columns (PART_ATTRI2 and the columns after it) and the
// first group (MAT_PFAD and its neighbours); current_format: INFO word 18 is
// at least 256. 0.
int projfile_read_part_attributes2(FILE* stream, Document* doc, int M, int current_format, ProjfileReader* reader);
int projfile_read_part_attributes(FILE* stream, Document* doc, int M, int current_format, ProjfileReader* reader);
// Writes the used columns of parts first_part.. M; 0, -20, -21 or -1.
int projfile_write_part_attributes(FILE* stream, int M, int first_part, PartInfoColumns* info,
                                   AttributeColumns* attributes, const int column_flags[38]);
// The triangulation sections of the parts; 0 or -1.
int projfile_write_part_triangulation(FILE* stream, int M, const PartTable* parts, TriangleCache* triangles,
                                      PartNormalCache* vertex_vectors);
