// The geometry of the ray-trace image view, kept free of GL and widgets:
// how an image is cut into texture tiles, and how fit, 1:1, wheel zoom and
// panning move the shown part of the image. The centre is the image point
// shown at the middle of the window, as fractions 0..1 of the image; the
// zoom is screen pixels per image pixel. Image and client sizes below 1
// count as 1, so nothing here divides by zero. Prefix rt2_.
#pragma once

// The tiles of an image under a texture size limit: tile size =
// min(image size, limit) per axis; columns and rows round up, so the last
// column and row may be narrower.
struct Rt2TileLayout {
    int tile_width = 1;
    int tile_height = 1;
    int columns = 1;
    int rows = 1;
};
Rt2TileLayout rt2_tile_layout(int image_width, int image_height, int max_texture_size);
// The pixel rectangle of tile (column, row) within the image.
void rt2_tile_rect(const Rt2TileLayout& layout, int image_width, int image_height, int column,
                   int row, int* x0, int* y0, int* x1, int* y1);

// What the view shows.
struct Rt2ViewState {
    int image_width = 1;
    int image_height = 1;
    int client_width = 1;
    int client_height = 1;
    double centre_x = 0.5;
    double centre_y = 0.5;
    double zoom = 1.0;
};

inline constexpr double kRt2MaxZoom = 16.0;

// min(1, client width / image width, client height / image height).
double rt2_fit_zoom(const Rt2ViewState& s);
// zoom = max(zoom, fit), at most 16.
void rt2_clamp_zoom(Rt2ViewState* s);
// Per axis: centre 0.5 while the image fits the client; else kept within
// the half-window margin s = client / (image x zoom x 2) of both edges.
void rt2_clamp_centre(Rt2ViewState* s);
// A new client size: zoom and centre clamped again; an image shown whole
// (zoom at or below the fit) is fitted to the new size.
void rt2_resize(Rt2ViewState* s, int client_width, int client_height);
// The double-click action at the 0..1 point (u, v): at 1:1 back to the fit
// about the middle; otherwise 1:1 about the clicked point.
void rt2_double_click(Rt2ViewState* s, double u, double v);
// A wheel turn of `amount` (-1..1) at (u, v) with the wheel direction
// setting: z' = (direction x amount x 0.2 + 1) x z, keeping the point
// under the cursor where it is before the clamps.
void rt2_wheel(Rt2ViewState* s, double u, double v, double amount, int direction);
// A drag by (du, dv) in 0..1 units of the client: the image follows the
// pointer.
void rt2_drag(Rt2ViewState* s, double du, double dv);
// The half extents of the image rectangle shown, in image pixels, and the
// centre in image pixels: the orthographic projection of the paint.
void rt2_projection(const Rt2ViewState& s, double* left, double* right, double* bottom,
                    double* top);
