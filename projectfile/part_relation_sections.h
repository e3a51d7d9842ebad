// Part relation (FOOP) sections of a project file. Prefix projfile_.
#pragma once

#include <cstdio>

#include "model/document.h"
#include "projectfile/section_container.h"

// 0 (also for no records) or -1; on failure the record count is 0.
int projfile_read_foop_data(FILE* stream, Document* doc, ProjfileReader* reader);
// 0, or -1 on the first failed write.
int projfile_write_foop_data(FILE* stream, int count, const FoopRecord* records);
