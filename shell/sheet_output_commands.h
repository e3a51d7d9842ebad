// The plot view's output commands on the shown sheet: print it (the print
// dialog, a PDF file when no printer exists), export it as an SVG file or
// as an HPGL file chosen in the save dialog. The central dispatcher runs
// them; the viewer's File menu carries them. Prefix ui2_.
#pragma once

#include "foundation/command_ids.h"

struct Document;

// The sheet the plot view shows (its row), else the current sheet; 0 when
// the project has none.
int ui2_shown_sheet(Document* doc);
// Runs one of the three commands. 0 done; 1 cancelled; -1 no sheet, or
// the output failed (the user is told).
int ui2_sheet_output_command(Document* doc, int id);
// A file name for the HPGL export: one without an extension, or with the
// dialog type's ".emf", ends in ".plt".
void ui2_hpgl_file_name(char* path, int size);
