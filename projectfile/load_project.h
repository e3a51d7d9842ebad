// Loading a project file into the open Document: the file is read into a
// scratch Document, whose geometry tables are copied over as blocks and
// whose other tables are brought over by the per-table merge steps with zero
// offsets; fix-ups and the choice of the view end the load. Prefix projfile_.
#pragma once

#include "model/document.h"

// Loads `path` into `doc`, which the caller has emptied. keep_view 0 lets the
// load choose the view of the loaded project. 0 on success (the modified flag
// is clear); -1 when the file cannot be opened (the Document is untouched),
// when it cannot be read or a geometry table cannot grow (the Document is
// then a new empty project).
int projfile_load_project(Document* doc, const char* path, int keep_view);

// Faces with fewer than 6 point indices get all their indices positive; the
// used size of the face index array becomes the end of the last face.
void projfile_after_load_fixups(Document* doc);
