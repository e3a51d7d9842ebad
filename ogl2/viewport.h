// Pixel layout of a 3D view window in GL: a pane's viewport and scissor,
// and the divider cross between the four panes. Prefix ogl2_.
#pragma once

#include "ogl2/camera_setup.h"

// glViewport and glScissor to the rectangle.
void ogl2_set_viewport(const ViewPaneRect* rect);
// Fills the divider cross of the four-pane layout (rects as laid out by
// ogl2_pane_layout) with an RGB colour. The last GL error, 0 when none.
int ogl2_draw_pane_dividers(const ViewPaneRect rects[5], const double colour[3]);
