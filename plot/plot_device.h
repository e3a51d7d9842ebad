// Plot devices: a sheet is drawn by handing it to a device, a plain record
// whose first word points to its table of 27 operations (PlotDeviceOps).
// The table and the base record every device embeds are plain records in
// foundation/plot_device_records.h (the 2D drawing's plot sink drives them
// too); this header holds the base line primitives (clipped, dashed), the viewport operations all
// devices share (sheet texts, pictures, 2D content with text fields, sheet
// dimensions) and the fifth, empty table. The sheet renderer
// (plot/sheet_render.h) calls the viewport operations; the devices (OpenGL,
// printer, SVG, HPGL) fill the tables. Prefixes plot_device_, plot_base_,
// plot_slot_, plot_.
//
// Coordinates: every position that reaches a device is in sheet plot units
// (40 a millimetre), origin at the paper's lower-left corner, y up. 2D
// content and viewport texts hold millimetres from the viewport origin.
//
// Optional operations: a device fills only the slots it supports. Every
// caller tests a slot for null before calling it, except raw_move and
// raw_line, which the base line operations require. A null capability
// counts as 1 (paper or file).
#pragma once

#include "foundation/plot_device_records.h"

// Bytes of the buffer plot_expand_text_fields fills, terminator included.
inline constexpr int kPlotTextFieldBuffer = 25600;

// Zeroes the base record, stores the Document and installs the base table
// (which cannot draw alone: its raw primitives are null).
void plot_device_init(PlotDevice* dev, Document* doc);
// Frees the dash values and zeroes the base record.
void plot_device_free(PlotDevice* dev);
// The base table: clip, line type, patterned and plain lines, image files,
// the shared viewport operations and the model, section, label and
// parts-list table operations; every other slot null.
const PlotDeviceOps* plot_device_base_ops();

// The empty table: its capability answers the int that follows the base
// record (PlotEmptyDevice::word), its image file answers 0, every other
// operation does nothing.
struct PlotEmptyDevice {
    PlotDevice base;
    int word;
};
const PlotDeviceOps* plot_device_empty_ops();

// ---- base drawing operations ------------------------------------------------------------

int plot_base_clip_begin(PlotDevice* dev, double x0, double y0, double x1, double y1);
int plot_base_clip_end(PlotDevice* dev);
// Loads the dash pattern of the line type (selecting the current one again
// keeps it).
void plot_base_line_type(PlotDevice* dev, int line_type);
void plot_base_move_phase(PlotDevice* dev, double x, double y, double length);
// Draws the dashes of the current pattern from the current point to (x, y);
// solid when the average dash would be shorter than 0.5 mm.
void plot_base_line_phase(PlotDevice* dev, double x, double y, double length);
void plot_base_move(PlotDevice* dev, double x, double y);
// Clipped to the clip window widened by the shared tolerance. 0.
int plot_base_line(PlotDevice* dev, double x, double y);
// Reads the file (texture folders searched) and hands its pixels to
// image_pixels. 0, or -1 when it cannot be read.
int plot_base_image_file(PlotDevice* dev, double x, double y, double width, double height,
                         const char* file);

// Model views, section views and label views drawn as lines
// (plot/model_lines.cpp): the section view answers -1 when the viewport's
// text names no section.
int plot_base_model_viewport(PlotDevice* dev, int row, int col);
int plot_base_section_view(PlotDevice* dev, int row, int col);
int plot_base_label_view(PlotDevice* dev, int row, int col);

// ---- shared viewport operations (plot_shared_slots.cpp) ------------------------------------

// Kind -10: the viewport's text at the upper-left corner of its window.
int plot_slot_sheet_text(PlotDevice* dev, int row, int col);
// Kind -1: the picture file, or its placeholder, clipped to the window.
int plot_slot_picture(PlotDevice* dev, int row, int col);
// 2D content: pictures, line segments and texts with their fields expanded.
int plot_slot_2d_content(PlotDevice* dev, int row, int col);
// Kind -23: the viewport's own dimension as the viewport it refers to sees it.
int plot_slot_sheet_dimension(PlotDevice* dev, int row, int col);

// Copies text into buffer (kPlotTextFieldBuffer bytes) and replaces, without
// regard to case, "$DATE", "$NUMBER", "$NO", "$NR", "$NAME" and, for n from
// 12 down to 1, "$$LINEn" (the field name of project header line n) and
// "$LINEn" (its text). A replaced text is not searched again. The result is
// cut at a whole character to fit.
void plot_expand_text_fields(const Document& doc, char* buffer, const char* text, int row);
// Byte position of the first occurrence of key in text, ASCII letters
// compared without regard to case, never inside a UTF-8 sequence; -1 when
// none.
int plot_find_text_nocase(const char* text, const char* key);
// Replaces every occurrence of key in the buffer (size bytes with the
// terminator), going on after each inserted text; the result is cut at a
// whole character to fit. The number of replacements.
int plot_replace_text_nocase(char* buffer, const char* key, const char* replacement,
                             int size = kPlotTextFieldBuffer);
// A closed rectangle through move and line (nothing without them).
void plot_draw_closed_rect(PlotDevice* dev, double x0, double y0, double x1, double y1);
// A picture that cannot be shown: the cross box's diagonals, then the
// picture box cut to the clip window with clipping off, and the file name at
// its centre.
void plot_draw_picture_placeholder(PlotDevice* dev, double x, double y, double w, double h,
                                   double cross_x, double cross_y, double cross_w, double cross_h,
                                   const char* file);
