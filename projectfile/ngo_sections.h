// Non-geometric object sections of a project file. Prefix projfile_.
#pragma once

#include <cstdio>

#include "model/document.h"
#include "projectfile/section_container.h"

int projfile_read_ngo(FILE* stream, Document* doc, ProjfileReader* reader);
// 0 or -1; nothing when there are no objects.
int projfile_write_ngo(FILE* stream, Document* doc);
