// Saving a project. Prefix projfile_.
#pragma once

struct Document;

// Asks for a path through the file dialog and writes the project there.
// 0 when the file was written (the Document takes its name, the modified
// flag is cleared); a negative value when the dialog was cancelled or the
// write failed (the failure is reported to the user).
int projfile_save_as(Document* doc);

// Replaces placeholder parts from part `first` on. 1 when there was
// nothing to do, 0 after work, -1 when cancelled or a step failed.
int projfile_resolve_dummy_parts(Document* doc, int first, double factor, int dimension_start,
                                 int flag);
