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
