// The printer plot device: draws a sheet onto a painter of a printer page
// (or a PDF file, or an image in tests): lines with the sheet's pens, texts
// through the text engine, pictures and textured fills as images; model
// viewports are drawn as lines, and what needs shading is rendered as a
// bitmap through OpenGL tiles and put on the page first. plot_print_sheet
// makes one for the print dialog. Prefix plot_printer_.
//
// Device coordinates of a sheet point (x, y): (round(scale x),
// -round(scale y)); the painter's own transform places them on the page.
#pragma once

#include <cstdint>

#include "plot/plot_device.h"

class QPainter;
class Ogl2PlotDisplay;
struct PrinterPens;

// What the bitmap pass asks of the tile renderer for one band: the sheet
// window the whole band shows, the quarter turns between band and sheet,
// the flag masks and switches for the OpenGL device, the paper colour.
struct PrinterBandRequest {
    int sheet_id;
    double x0, x1, y0, y1;  // sheet window, plot units
    int orientation;        // 0..3
    int clear_mask, set_mask;
    int texts_off, lines_off;
    double paper[4];
};

// Renders a band into pixels (blue, green, red, alpha premultiplied; rows
// of `width` pixels, the first row the band's bottom as orientation 0 has
// it). 0 drawn; negative when nothing could be drawn.
using PrinterBandRenderer = int (*)(void* user, Document* doc, const PrinterBandRequest& request,
                                    int width, int height, std::uint8_t* pixels);

struct PrinterPlotDevice {
    PlotDevice base;
    double scale;                  // device units per plot unit
    double pen_width_factor;       // multiplies every pen width; 1.0
    QPainter* painter;             // not owned
    int pen;                       // current pen: 1 after begin_sheet, 0 after end_sheet
    PrinterPens* pens;             // pens 1..39 of the sheet (owned, begin to end of a sheet)
    int vectors_off;               // the sheet went out as a bitmap: only texts draw
    int band_limit;                // largest band side in device pixels; 4096
    PrinterBandRenderer renderer;  // the bitmap pass's tile renderer; null: no bitmap pass
    void* renderer_user;           // handed to renderer (the plot view window by default)
    int bitmap_passes;             // bitmap passes run on this device
    int bands;                     // bands rendered by them
};

// The base record with the Document and the printer table, drawing onto
// painter at `scale`; the tile renderer of the plot view window, when one
// is given.
void plot_printer_device_init(PrinterPlotDevice* device, Document* doc, QPainter* painter,
                              double scale, Ogl2PlotDisplay* plot_window);
void plot_printer_device_free(PrinterPlotDevice* device);

void plot_printer_begin_sheet(PlotDevice* dev, int row);
void plot_printer_end_sheet(PlotDevice* dev, int row);
int plot_printer_clip_begin(PlotDevice* dev, double x0, double y0, double x1, double y1);
int plot_printer_clip_end(PlotDevice* dev);
void plot_printer_pen(PlotDevice* dev, int pen);
void plot_printer_move(PlotDevice* dev, double x, double y);
int plot_printer_line(PlotDevice* dev, double x, double y);
void plot_printer_dot(PlotDevice* dev, double x, double y);
void plot_printer_filled_triangle(PlotDevice* dev, double x1, double y1, double x2, double y2,
                                  double x3, double y3, const TriangleFill* fill);
int plot_printer_text(PlotDevice* dev, double x, double y, const DrawTextSpec* spec);
int plot_printer_text_spec(PlotDevice* dev, double x, double y, const TextItemSpec* spec);
void plot_printer_image_pixels(PlotDevice* dev, double x, double y, double width, double height,
                               const ImageInfo* size, const std::uint8_t* pixels);
// A label viewport as the base device draws it, then its QR code or barcode.
int plot_printer_label_view(PlotDevice* dev, int row, int col);

// The colour and the width (plot units) of pen n (1..39) on sheet row:
// sheet pens 1..20; the overlay pens of the settings (defaults 37 red,
// width 14, and 25 orange, width 20); every other pen black, 0.24.
void plot_printer_pen_choice(const Document& doc, int row, int n, double rgb[3], double* width);
// The colour of pen n for texts: the device's pen colour, 0.25 grey for a
// negative pen.
void plot_printer_pen_colour(int pen, double* r, double* g, double* b, void* device);

// The bitmap pass: the paper's part of the page rendered by the tile
// renderer band by band (at most band_limit pixels a side) and drawn onto
// the page; with `whole_sheet` the lines come from the bitmap too.
void plot_printer_sheet_bitmap(PrinterPlotDevice* device, int row, int whole_sheet);

// ---- printing ---------------------------------------------------------------------------

// Where plot_print_sheet sends the sheet: the printer chosen in the print
// dialog (null: ask), or a PDF file when pdf_path is given.
struct PrintTarget {
    const char* pdf_path;          // PDF file to write, or null
    int ask;                       // 1: show the print dialog (a PDF file when no printer exists)
    Ogl2PlotDisplay* plot_window;  // lent to the bitmap pass; null: shaded viewports as lines
    int resolution;                // dots per inch of a PDF; 0: 600
};

// Prints sheet row of the Document on one page of the sheet's paper size.
// 0 printed; 1 cancelled in the dialog; -1 when the sheet does not exist or
// the page cannot be painted.
int plot_print_sheet(Document* doc, int row, const PrintTarget* target);
