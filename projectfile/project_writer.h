// Project file writer: the whole Document as one project file, its header,
// directory and core tables first, then every further table through the
// section writers of their modules. The saving flows call it. Prefix
// projfile_.
#pragma once

#include <cstdio>

#include "model/document.h"

// Writes `doc` to `path`. The file is written beside the target under a
// temporary name and renamed over it only when every checked step passed:
// a failed save leaves an existing project unchanged and no temporary file.
// 0 on success; -1 when the file cannot be created or a checked step
// fails; the code of projfile_write_object_file when that fails; otherwise
// the sum of the results of the remaining writers (non-zero: some section
// failed, the file is complete and in place).
int projfile_write_project_body(Document* doc, const char* path);

// Header, directory, core tables and parts lists. 0, -1 (header, layers or
// parts lists), -2 (declarations), -3 (DATATYPES/FILETYPE), -4
// (INFO/PLOTDATA), -5 (unit name), -6 (points) or the code of the edge,
// face, part or group writer.
int projfile_write_object_file(FILE* stream, Document* doc, int edge_attributes,
                               double metres_per_unit, int64_t utf16_total, int64_t generated_total,
                               const int column_flags[38]);

// INFO and PLOTDATA; 0 or -1.
int projfile_write_info(FILE* stream, Document* doc, double metres_per_unit);

// For tests: every stream the body writer opens is handed to `wrap`, which
// may answer another stream over it (closing the answer closes the file).
// Null restores the plain file.
using ProjfileStreamWrap = FILE* (*)(FILE* file);
void projfile_set_write_stream_wrap(ProjfileStreamWrap wrap);
