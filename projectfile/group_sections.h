// Object group sections of a project file. Prefix projfile_.
#pragma once

#include <cstdio>

#include "model/document.h"
#include "projectfile/section_container.h"

// The caller has set the group count and capacity; 0 or negative (the caller
// then sets the group count to 0). new_format: 1 when the current sections
// were read.
int projfile_read_groups(FILE* stream, Document* doc, int* new_format, ProjfileReader* reader);
// 0 or -1 (-19 for the reference point runs); nothing for no groups.
int projfile_write_groups(FILE* stream, Document* doc);
