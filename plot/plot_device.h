// Plot devices: a sheet is drawn by handing it to a device, a plain record
// whose first word points to its table of 27 operations (PlotDeviceOps).
// This header holds the table, the base record every device embeds, the
// base line primitives (clipped, dashed), the viewport operations all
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

#include <cstdint>

struct Document;
struct DrawTextSpec;
struct ImageInfo;
struct TextItemSpec;
struct TriangleFill;
struct PlotDevice;

// The operations in slot order. row and col are the 1-based sheet and
// viewport of the album. Results of the viewport operations: 0 drawn,
// negative when nothing was drawn; the renderer does not use them.
struct PlotDeviceOps {
    // 0: 1 when the output goes to paper or a file (the outer border is
    // pulled inside the paper edge), 0 for the screen preview.
    int (*capability)(PlotDevice* dev);
    void (*begin_sheet)(PlotDevice* dev, int row);  // 1: first call for a sheet
    void (*end_sheet)(PlotDevice* dev, int row);    // 2: last call for a sheet
    // 3..10: the viewport kinds (model views; sheet text -10; picture -1;
    // section view -4; label view -8/-7 before its 2D content; 2D content;
    // sheet dimension -23; parts-list table -25).
    int (*model_viewport)(PlotDevice* dev, int row, int col);
    int (*sheet_text)(PlotDevice* dev, int row, int col);
    int (*picture)(PlotDevice* dev, int row, int col);
    int (*section_view)(PlotDevice* dev, int row, int col);
    int (*label_view)(PlotDevice* dev, int row, int col);
    int (*content_2d)(PlotDevice* dev, int row, int col);
    int (*sheet_dimension)(PlotDevice* dev, int row, int col);
    int (*partslist_table)(PlotDevice* dev, int row, int col);
    // 11, 12: clip later drawing to the rectangle; stop clipping.
    int (*clip_begin)(PlotDevice* dev, double x0, double y0, double x1, double y1);
    int (*clip_end)(PlotDevice* dev);
    // 13: plot pens 1..20 of the sheet, or the overlay pens of the settings.
    void (*pen)(PlotDevice* dev, int pen);
    // 14: 0 and 1 are solid.
    void (*line_type)(PlotDevice* dev, int line_type);
    // 15, 16: a patterned path; length is the running path length at the
    // point, plot units.
    void (*move_phase)(PlotDevice* dev, double x, double y, double length);
    void (*line_phase)(PlotDevice* dev, double x, double y, double length);
    // 17, 18: a solid line from the current point, clipped.
    void (*move)(PlotDevice* dev, double x, double y);
    int (*line)(PlotDevice* dev, double x, double y);
    // 19, 20: the device's primitives, unclipped. Required.
    void (*raw_move)(PlotDevice* dev, double x, double y);
    int (*raw_line)(PlotDevice* dev, double x, double y);
    // 21: a filled disc of the pen's width (zero-length dashes).
    void (*dot)(PlotDevice* dev, double x, double y);
    // 22: a filled triangle of the 2D drawing.
    void (*filled_triangle)(PlotDevice* dev, double x1, double y1, double x2, double y2, double x3,
                            double y3, const TriangleFill* fill);
    // 23, 24: one text; one text with a layout width (preferred).
    int (*text)(PlotDevice* dev, double x, double y, const DrawTextSpec* spec);
    int (*text_spec)(PlotDevice* dev, double x, double y, const TextItemSpec* spec);
    // 25: an image file drawn into the rectangle; 0, or negative when the
    // file cannot be used.
    int (*image_file)(PlotDevice* dev, double x, double y, double width, double height,
                      const char* file);
    // 26: pixels of 4 bytes (blue, green, red, alpha), rows of size->width,
    // drawn into the rectangle.
    void (*image_pixels)(PlotDevice* dev, double x, double y, double width, double height,
                         const ImageInfo* size, const std::uint8_t* pixels);
};

// The base record; a device puts its own fields after it.
struct PlotDevice {
    const PlotDeviceOps* ops;
    Document* doc;            // whose sheets are drawn
    int row;                  // sheet being rendered; 0 outside plot_render_sheet
    int clip_on;              // 1 while a clip window is active
    double clip_x0, clip_y0;  // the clip window, plot units
    double clip_x1, clip_y1;  //
    int line_type;            // current line type; 0 after init, 1 solid
    double pattern_length;    // one repetition of the pattern, plot units; 0 solid
    int dash_count;           // values in `dashes`
    double* dashes;           // owned: drawn, gap, drawn, ... in the line type's units
    double dash_sum;          // sum of the dash values
    double phase;             // running path length at the current point
    double x, y;              // current point
    int no_model_lines;       // model viewports draw their annotation only
    const int* first_rows;    // per parts list, first table row to print; null: from row 1
};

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

// Model views, section views and label views drawn as lines.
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
