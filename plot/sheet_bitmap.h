// A window of a plot sheet rendered into a caller's 32-bit pixel buffer of
// any size, tile by tile through the OpenGL plot device in the off-screen
// buffers of a plot view window. The printer device's bitmap pass uses it
// for shaded viewports and sheets printed as a picture. Prefix plot_.
#pragma once

#include <cstdint>

struct Document;
struct PlotViewState;
class Ogl2PlotDisplay;

// What to render: the sheet window the whole buffer shows, the quarter
// turns between buffer and sheet (odd codes: the buffer's width runs along
// the window's height), the OpenGL device's flag masks and switches, the
// paper colour (alpha 0 leaves it transparent) and whether the result has
// straight (1) or premultiplied alpha.
//
// A buffer pixel (u along its row, v its row number) of a W x H buffer
// shows, for the window X0..X1, Y0..Y1:
//   0: (X0 + (X1 - X0) u / W,        Y0 + (Y1 - Y0) v / H)   first row at the bottom
//   1: (X0 + (X1 - X0) v / H,        Y0 + (Y1 - Y0) (W - u) / W)
//   2: (X0 + (X1 - X0) (W - u) / W,  Y0 + (Y1 - Y0) (H - v) / H)
//   3: (X0 + (X1 - X0) (H - v) / H,  Y0 + (Y1 - Y0) u / W)
struct TileRequest {
    PlotViewState* window;
    int orientation;
    int clear_mask, set_mask;
    int texts_off, lines_off;
    const double* paper;  // red, green, blue, alpha
    int straight_alpha;
};

// The buffer's size in pixels, and the resolution of the result (dots per
// inch of paper), filled in.
struct SheetBitmapBuffer {
    int width, height;
    double resolution;
};

// Renders the request into pixels (blue, green, red, alpha; rows of
// row_length pixels from the first byte). Nothing without a window, with an
// empty client area, a row length below the width, or a buffer size that
// does not fit in memory arithmetic. The window repaints itself afterwards.
void plot_render_sheet_bitmap(Document* doc, Ogl2PlotDisplay* window, SheetBitmapBuffer* buffer,
                              int row_length, std::uint8_t* pixels, const TileRequest* request);

// Premultiplied pixels (blue, green, red, alpha) to straight alpha: every
// colour byte c of a pixel whose alpha a is not 0 becomes
// min(255, round(c 255 / a)).
void plot_unpremultiply(std::uint8_t* pixels, int width, int height, int row_length);
// The sheet window (x0, x1, y0, y1) that the pixel rectangle (px, py, pw,
// ph) of a W x H buffer shows under the orientation mapping.
void plot_tile_window(const PlotViewState& window, int orientation, int width, int height, int px,
                      int py, int pw, int ph, double out[4]);
