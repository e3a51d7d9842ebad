// The OpenGL plot device: draws a plot sheet into the plot view's render
// targets. The plot view makes one for every paint that renders its sheet
// (plot_gl_device_for_view), hands it to plot_render_sheet and releases it.
// It draws nothing yet: the record holds the base device and what the view
// handed over. Prefix plot_gl_.
#pragma once

#include "plot/plot_device.h"
#include "views/plot_view_state.h"

struct Document;

struct GlPlotDevice {
    PlotDevice base;
    PlotRenderTargets view;  // the window's targets, camera, paper colour and masks
    int capability;          // 1 output (paper, file), 0 the screen
};

// The base record with the Document and the device's table; capability 1,
// everything else zero. 0.
int plot_gl_device_init(GlPlotDevice* device, Document* doc);
// Frees what the base record holds and zeroes the record.
void plot_gl_device_free(GlPlotDevice* device);
