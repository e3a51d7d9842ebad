// The sheet renderer: draws one plot sheet through any plot device (every
// viewport by the operation its kind asks for, then the frame, folding
// marks, text line and date/path label), and the QR-code bitmaps of label
// codes. It knows no device; everything goes through the device's table.
// Callers: the plot view, the printer, file and bitmap outputs.
// Prefix plot_.
#pragma once

#include <cstdint>

struct Document;
struct PlotDevice;

// Draws sheet row of the device's Document: the sheet is current and the
// device's row is set for the call, both restored afterwards. With
// frame_flag 1 the folding marks, text line and label are left out (the
// frame is always drawn). 0.
int plot_render_sheet(PlotDevice* dev, int row, int frame_flag);

// The frame by frame_mode: 1 the inner frame and the outer border, 2 the
// label grid and the outer border, else nothing. The label grid stores the
// cell size in the Document's label settings.
void plot_draw_sheet_frame(PlotDevice* dev, Document* doc, int row);
// The folding marks of the DIN format nearest the paper (A0 to A3; none on
// A4 or in inch mode).
void plot_draw_sheet_border(PlotDevice* dev, Document* doc, int row);
// The sheet's text line 5 mm inside the inner frame's lower-left corner.
void plot_draw_sheet_remark(PlotDevice* dev, Document* doc, int row);
// The date and the project path at the printable rectangle's lower-left
// corner. 0 when nothing is drawn, else 1.
int plot_draw_sheet_label(PlotDevice* dev, Document* doc, int row);
// The QR code of a code viewport (kinds -28..-26) as a square of its size
// at its origin. 0, or the encoder's error (nothing drawn).
int plot_draw_label_code(Document* doc, PlotDevice* dev, int row, int col);

// A QR code (level H, 8-bit, case-sensitive) of the text as a square bitmap
// of W x p pixels (W modules, p pixels a module), |b| bytes a pixel, rows
// padded to 4 bytes. |b| of 2 or more: white (255 in every byte), a dark
// module's pixels have their first three bytes 0. |b| = 1: a mask, 255 for
// dark, 0 for light. A negative b stores the module rows bottom-up.
// 0 with *pixels (free with std::free) and *width in pixels; -1 when the
// text cannot be encoded; -2 when the pixels cannot be allocated or the
// arguments give no bitmap.
int plot_qrcode_bitmap(const char* text, int b, std::uint8_t** pixels, int* width, int p);
