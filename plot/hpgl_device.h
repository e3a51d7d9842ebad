// The HPGL plot device: writes a sheet as an HP-GL/2 command file for pen
// plotters (pen selections, pen-up and pen-down moves, labels); clipping
// and dashing are the base operations, model viewports are drawn as lines.
// plot_export_sheet_hpgl makes one for a file. Prefix plot_hpgl_.
//
// Plotter units are plot units (40 a millimetre): begin_sheet scales user
// units one to one, so coordinates are written as they come.
#pragma once

#include <cstdio>

#include "plot/plot_device.h"

struct HpglPlotDevice {
    PlotDevice base;
    std::FILE* out;  // the command stream (not owned)
    int pen;         // last pen selected with SP; 0 when made
};

// The base record with the Document and the HPGL table, writing to out.
void plot_hpgl_device_init(HpglPlotDevice* device, Document* doc, std::FILE* out);
void plot_hpgl_device_free(HpglPlotDevice* device);

void plot_hpgl_begin_sheet(PlotDevice* dev, int row);
void plot_hpgl_end_sheet(PlotDevice* dev, int row);
void plot_hpgl_pen(PlotDevice* dev, int pen);
void plot_hpgl_move(PlotDevice* dev, double x, double y);
int plot_hpgl_line(PlotDevice* dev, double x, double y);
// Texts line by line: a line feed ends a label (a carriage return before
// it is dropped), the pen returns to the anchor and CP moves it down a
// line. A text without height writes nothing (-1).
int plot_hpgl_text(PlotDevice* dev, double x, double y, const DrawTextSpec* spec);
int plot_hpgl_text_spec(PlotDevice* dev, double x, double y, const TextItemSpec* spec);
// The label origin (LO) of a text alignment code: 12 -> 1, 18 -> 7, others
// as they are.
int plot_hpgl_label_origin(int alignment);

// Writes sheet row of the Document to the file at path: 0; -1 when the
// file cannot be written or closed (an older file at path is kept).
int plot_export_sheet_hpgl(Document* doc, int row, const char* path);
