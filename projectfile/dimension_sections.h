// Dimension sections of a project file: the unit name, the current-format
// dimension runs and the old-format dimension records. Prefix projfile_.
#pragma once

#include <cstdio>

#include "model/document.h"
#include "projectfile/section_container.h"

// The unit name of BEMASSUNG4 (at most 6 characters) in a buffer of this
// module, overwritten by the next call; "" when the section is missing.
const char* projfile_read_unit_name(FILE* stream, ProjfileReader* reader);
// The current-format dimension runs into dims[1..N]; 0, or -1 when they are
// missing or a read failed (the caller then takes the old-format path).
int projfile_read_new_dimensions(Document* doc, FILE* stream, int N, Dimension* dims,
                                 ProjfileReader* reader);
