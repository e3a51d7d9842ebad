// Project file writer: the whole Document as one project file, its header,
// directory and core tables first, then every further table through the
// section writers of their modules. The saving flows call it. Prefix
// projfile_.
#pragma once

#include <cstdio>

#include "model/document.h"

// Writes `doc` to `path`. The file is written beside the target as a new
// file (without a name while the file system allows it) and renamed over
// the target only when every checked step passed: a failed save leaves an
// existing project unchanged and no temporary file, and so does a process
// that dies while saving (see platform/file_replace.h).
// 0 on success; the code of projfile_write_object_file when that fails;
// -1 when the file cannot be created or any other section fails. Only a
// file of which every section was written takes the target's place.
// A link at the end of `path` is followed, also to a file that does not
// exist yet, and the file it names is written; the link stays. A target
// that exists (after following links) and is not a regular file, or that
// the user may not write, or links that lead in a circle, are refused:
// nothing is written and the answer is -1 with errno EINVAL, EACCES or
// ELOOP.
int projfile_write_project_body(Document* doc, const char* path);

// Why a save may not replace `path`, asked before writing.
enum class ProjfileSaveFault {
    none,             // no file yet, or a regular file the user may write
    not_regular,      // a folder, a device, a pipe or a socket
    write_protected,  // the user may not write the file
    link_loop,        // the links at the end of the path lead in a circle
};
ProjfileSaveFault projfile_save_target_fault(const char* path);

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
