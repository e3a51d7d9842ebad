// The plot device's table of operations and its base record, which the plot
// drawing sink of the 2D drawing (drawing2d/draw_sink.h) drives as well as
// the plot layout's own code (plot/plot_device.h, where the devices and the
// base operations are). Plain records, Qt-free.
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
