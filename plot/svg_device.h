// The SVG plot device: writes a sheet as an SVG 1.1 (basic profile) file,
// one path element per run of lines in one pen and one text element per
// text; clipping and dashing are the base operations, model viewports are
// drawn as lines. plot_export_sheet_svg makes one for a file. Prefix
// plot_svg_.
//
// Coordinates are plot units with y negated, so the sheet's upward y runs
// up in the picture; the view box spans x 0..width and y -height..0.
#pragma once

#include <cstdio>

#include "plot/plot_device.h"

struct SvgPlotDevice {
    PlotDevice base;
    std::FILE* out;  // UTF-8 text stream (not owned)
    int pen;         // current pen; 0 when made
    int path_state;  // 0 no open path, 1 just opened, 2 last a move, 3 last a line
};

void plot_svg_device_init(SvgPlotDevice* device, Document* doc, std::FILE* out);
// Frees the base record; an open path is not closed (end_sheet does that).
void plot_svg_device_free(SvgPlotDevice* device);

void plot_svg_begin_sheet(PlotDevice* dev, int row);
void plot_svg_end_sheet(PlotDevice* dev, int row);
void plot_svg_pen(PlotDevice* dev, int pen);
void plot_svg_move(PlotDevice* dev, double x, double y);
int plot_svg_line(PlotDevice* dev, double x, double y);
int plot_svg_text(PlotDevice* dev, double x, double y, const DrawTextSpec* spec);

// Writes text escaped for XML character data and attribute values: & < >
// and ' as entities, a tab as "&#160;", a line feed as `lf_replacement` (or
// nothing when it is null), a blank at the start or after a blank as
// "&#32;" so that runs of blanks keep their width. Control characters XML
// cannot hold are dropped and bytes that are no UTF-8 become U+FFFD.
void plot_svg_escape(const char* text, std::FILE* out, const char* lf_replacement);
// The text-anchor of an alignment code: "start", "middle", "end", or null.
const char* plot_svg_anchor(int alignment);

// Writes sheet row of the Document to the file at path: 0; -1 when the
// file cannot be written or closed (an older file at path is kept).
int plot_export_sheet_svg(Document* doc, int row, const char* path);
