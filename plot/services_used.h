// What the plot output uses from the subsystems above it. Each function is
// defined by the subsystem that owns it; the plot code only calls it, so
// the compiler checks every call against the owner's signature and no
// include points up.
#pragma once

struct PlotDevice;

// ---- parts list: the table on a plot sheet --------------------------------------------

// Draws the parts-list table of viewport col of sheet row through the
// device. 0, or negative when nothing was drawn.
int pl_plot_list_table(PlotDevice* dev, int row, int col);
