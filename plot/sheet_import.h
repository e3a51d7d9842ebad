// Content of other project files taken into the open album: all plot sheets
// of a project (sheet creation starts an album from a template project with
// it), and a project read as one flat 2D drawing (title blocks and
// templates drawn in another project). Prefix plot_.
#pragma once

#include <cstdio>

#include "model/hatch_records.h"

struct Document;

// Opens the file (read only) and appends its sheets with
// plot_import_sheets_from_file (copy flag 1). -1 when the file cannot be
// opened, else 0 (also when it held no sheet).
int plot_import_sheets_from_path(Document* doc, const char* path);
// Reads the whole project on `stream` into a scratch Document, closes the
// stream and appends copies of its sheets, each initialised from the sheet
// settings (the next sheet id, the name prefix and its index, today's date)
// and then given the source's size, margins, pens, switches, text line and
// viewports (with `copy_printer` 1 also its printer). Viewport ids that are
// not above the album's highest one get new ids; model views lose their
// fixed window. 0 when at least one sheet was appended, else -1.
int plot_import_sheets_from_file(FILE* stream, Document* doc, int copy_printer);

// Reads the project file at `path` as one flat drawing into `drawing` (its
// earlier arrays freed): the points on the two axes of the plane they lie
// in (x-y when they lie in none), scaled to millimetres; the edges as
// segments (line types in the third array, pens in the fourth); the texts,
// those attached to a part moved by the part's first point; the hatch
// lines of hatched faces, the file's hatch styles and patterns merged into
// the Document; and for each part whose material has a picture, that
// picture over the part's extent. `alpha` and `beta` are the angles of the
// viewport that will show it. 0; -1 when the file cannot be opened or read
// as a project, or when it holds texts of a text version below 200 (the
// user is told to save it anew).
int plot_import_view(Document* doc, Drawing2D* drawing, int kind_code, const char* path,
                     double alpha, double beta);
