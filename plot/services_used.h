// What the plot output uses from the subsystems above it. Each function is
// defined by the subsystem that owns it; the plot code only calls it, so
// the compiler checks every call against the owner's signature and no
// include points up.
#pragma once

struct Document;
struct PlotDevice;

// ---- parts list: the table on a plot sheet --------------------------------------------

// Draws the parts-list table of viewport col of sheet row through the
// device. 0, or negative when nothing was drawn.
int pl_plot_list_table(PlotDevice* dev, int row, int col);
// The width of the table of viewport col of sheet row: the sum of its list's
// column widths, plot units; 0 without a list.
double plot_partslist_table_width(Document* doc, int row, int col);
// Its height as laid out with its rows up to the viewport's maximum height,
// plot units; -1 without a list.
double plot_partslist_table_height_measured(Document* doc, int row, int col);

// ---- dialogs: the file dialog ------------------------------------------------------------

// The save dialog for a file type (28: the image files) starting in
// remembered folder `slot`, proposing `initial_name`: the number of files
// chosen (0 when cancelled), with the path (260 bytes) and, when `title` is
// given, the file's name (256 bytes).
int dlg_file_save(int slot, const char* initial_name, int type, char* path, char* title);
