// Plot sheets and their viewports, as far as the model asks of them: each
// viewport may hold its own layer visibility string. The plot album grows
// into its full records later; until then a sheet holds a few viewports in
// place. Prefix plot_.
#pragma once

#include "model/document.h"

// Viewports a sheet can hold for now.
inline constexpr int kPlotSheetViewports = 8;

struct PlotViewport {
    int has_layer_string;    // 1 when the viewport has its own layer string
    char layer_string[258];  // position n: '1' when layer n is visible
    int part;                // signed part number shown, 0 none
};

struct PlotSheet {
    int viewport_count;
    PlotViewport viewports[kPlotSheetViewports + 1];  // slot 0 is no viewport
};

// Appends a sheet without viewports; 1, or -1 when the table cannot grow.
int plot_create_sheet(Document* doc, const char* name, int first_sheet);
// Appends a viewport to the sheet; its number, or -1 (bad sheet, no room).
int plot_append_viewport(Document* doc, int sheet);
// The viewport record; null out of range.
PlotViewport* plot_viewport(Document* doc, int sheet, int viewport);

// Shows the plot view with its current sheet in the main window.
void plot_open_sheet_view(Document* doc, int show, int flag);
