// Dimension sections of a project file: the unit name, the current-format
// dimension runs and the old-format dimension records. Prefix projfile_.
#pragma once

#include <cstdio>

#include "model/document.h"
#include "projectfile/section_container.h"

// The unit name of BEMASSUNG4 (at most 6 characters) in a buffer of this
// module, overwritten by the next call; "" when the section is missing.
const char* projfile_read_unit_name(FILE* stream, ProjfileReader* reader);
// The object-units switch of files that predate the per-dimension switches
// (OBJECT_UNIT_INT): *value is 0, or the stored value when the section is
// there. The container's result.
int projfile_read_object_unit(FILE* stream, int* value, ProjfileReader* reader);
// The compatibility pairs of NEUMASS1 into pairs[1..N]; 0, or -1 when the
// section is missing or short. N below 1 reads nothing.
int projfile_read_neumass1(FILE* stream, int N, int (*pairs)[2], ProjfileReader* reader);
// The current-format dimension runs into dims[1..N]; 0, or -1 when a
// required section (PLOTTERDATEN1, NEUMASS2, NEUMASS_DOUBLE1, NEUMASS3) is
// missing or short (the caller then takes the old-format path), with what
// was read left in the records. N below 1 reads nothing.
int projfile_read_new_dimensions(Document* doc, FILE* stream, int N, Dimension* dims,
                                 ProjfileReader* reader);
