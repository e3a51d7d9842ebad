// Opening a project file into the open Document. Prefix projfile_.
#pragma once

struct Document;

// Opens the project at `path` into `doc`; 0 on success (the file name is
// set and the title updated), -1 when the file cannot be opened or is no
// project file (the Document is unchanged).
int projfile_open_project(Document* doc, const char* path, int mode);
