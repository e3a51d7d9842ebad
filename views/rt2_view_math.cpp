/*
 * Plain arithmetic for the ray-trace image view: cutting an image into tiles under a texture size
 * limit, and moving a view state under resize, double click, wheel and drag. The view state holds
 * client size, image size, zoom and a centre given as a fraction of the image. Each operation ends
 * by clamping the centre, and resize and wheel also clamp the zoom between the fit zoom and
 * kRt2MaxZoom. Sizes below 1 count as 1 throughout, so no division sees a zero size.
 */
#include "views/rt2_view_math.h"

#include <algorithm>

namespace {

int at_least_1(int v) {
    return v < 1 ? 1 : v;
}

// Keeps the view inside the image along one axis, or centres an image that fits. E.g. client 800,
// image 2000, zoom 1: m = 800 / 4000 = 0.2, so the centre stays within [0.2, 0.8].
double clamp_axis(double centre, int client, int image, double zoom) {
    const double shown = static_cast<double>(at_least_1(image)) * zoom;
    if (static_cast<double>(at_least_1(client)) >= shown) return 0.5;
    const double m = at_least_1(client) / (shown * 2.0);
    const double lo = std::min(m, 1.0 - m);
    const double hi = std::max(m, 1.0 - m);
    return std::clamp(centre, lo, hi);
}

}  // namespace

// Uses ceiling division: every tile is full size except those in the last column and row.
Rt2TileLayout rt2_tile_layout(int image_width, int image_height, int max_texture_size) {
    Rt2TileLayout t;
    const int w = at_least_1(image_width);
    const int h = at_least_1(image_height);
    const int limit = at_least_1(max_texture_size);
    t.tile_width = std::min(w, limit);
    t.tile_height = std::min(h, limit);
    t.columns = (w + t.tile_width - 1) / t.tile_width;
    t.rows = (h + t.tile_height - 1) / t.tile_height;
    return t;
}

// Tiles in the last column and row are cut at the image edge.
void rt2_tile_rect(const Rt2TileLayout& t, int image_width, int image_height, int column, int row,
                   int* x0, int* y0, int* x1, int* y1) {
    *x0 = column * t.tile_width;
    *y0 = row * t.tile_height;
    *x1 = std::min(t.tile_width * (column + 1), at_least_1(image_width));
    *y1 = std::min(t.tile_height * (row + 1), at_least_1(image_height));
}

// The result is never above 1, so small images show 1:1. E.g. client 800x600 and image 1600x900
// give min(1, 0.5, 0.667) = 0.5.
double rt2_fit_zoom(const Rt2ViewState& s) {
    const double fx = static_cast<double>(at_least_1(s.client_width)) / at_least_1(s.image_width);
    const double fy = static_cast<double>(at_least_1(s.client_height)) / at_least_1(s.image_height);
    return std::min({1.0, fx, fy});
}

void rt2_clamp_zoom(Rt2ViewState* s) {
    s->zoom = std::min(std::max(s->zoom, rt2_fit_zoom(*s)), kRt2MaxZoom);
}

void rt2_clamp_centre(Rt2ViewState* s) {
    s->centre_x = clamp_axis(s->centre_x, s->client_width, s->image_width, s->zoom);
    s->centre_y = clamp_axis(s->centre_y, s->client_height, s->image_height, s->zoom);
}

void rt2_resize(Rt2ViewState* s, int client_width, int client_height) {
    // An image shown whole stays whole when the view shrinks: the clamp
    // alone would keep its zoom, and the image would then overflow the view
    // that it filled (a window that settles smaller after it was sized).
    const bool whole = s->zoom <= rt2_fit_zoom(*s);
    s->client_width = client_width;
    s->client_height = client_height;
    if (whole) s->zoom = rt2_fit_zoom(*s);
    rt2_clamp_zoom(s);
    rt2_clamp_centre(s);
}

void rt2_double_click(Rt2ViewState* s, double u, double v) {
    // A zoom of exactly 1 goes back to the centred fit. Any other zoom goes to 1:1, shifting the
    // centre so the clicked point (u, v as window fractions) stays under the pointer before the
    // clamp.
    if (s->zoom == 1.0) {
        s->zoom = rt2_fit_zoom(*s);
        s->centre_x = 0.5;
        s->centre_y = 0.5;
    } else {
        const double z = s->zoom;
        s->centre_x +=
            at_least_1(s->client_width) * (u - 0.5) * (1.0 - z) / (at_least_1(s->image_width) * z);
        s->centre_y += at_least_1(s->client_height) * (v - 0.5) * (1.0 - z) /
                       (at_least_1(s->image_height) * z);
        s->zoom = 1.0;
    }
    rt2_clamp_centre(s);
}

void rt2_wheel(Rt2ViewState* s, double u, double v, double amount, int direction) {
    const double z = s->zoom;
    // Each wheel step scales the zoom by 1 + 0.2 * direction * amount, e.g. 1.2 for amount 1. The
    // centre shift keeps the pointed-at point in place. A non-positive zoom skips the shift, and
    // clamp_zoom then raises it to at least the fit zoom.
    const double z2 = (direction * amount * 0.2 + 1.0) * z;
    if (z2 > 0.0 && z > 0.0) {
        s->centre_x += at_least_1(s->client_width) * (u - 0.5) * (z2 - z) /
                       (at_least_1(s->image_width) * z2 * z);
        s->centre_y += at_least_1(s->client_height) * (v - 0.5) * (z2 - z) /
                       (at_least_1(s->image_height) * z2 * z);
    }
    s->zoom = z2;
    rt2_clamp_zoom(s);
    rt2_clamp_centre(s);
}

void rt2_drag(Rt2ViewState* s, double du, double dv) {
    // The centre moves against the drag, so the image follows the pointer. E.g. du 0.1, client
    // 800, image 2000, zoom 1 move the centre by -0.04.
    s->centre_x -= du * at_least_1(s->client_width) / (at_least_1(s->image_width) * s->zoom);
    s->centre_y -= dv * at_least_1(s->client_height) / (at_least_1(s->image_height) * s->zoom);
    rt2_clamp_centre(s);
}

void rt2_projection(const Rt2ViewState& s, double* left, double* right, double* bottom,
                    double* top) {
    const double cx = s.centre_x * at_least_1(s.image_width);
    const double cy = s.centre_y * at_least_1(s.image_height);
    // The half extents are in image pixels. E.g. centre 0.5, image 2000, client 800, zoom 2 give
    // left 800 and right 1200.
    const double hx = at_least_1(s.client_width) / 2.0 / s.zoom;
    const double hy = at_least_1(s.client_height) / 2.0 / s.zoom;
    *left = cx - hx;
    *right = cx + hx;
    *bottom = cy - hy;
    *top = cy + hy;
}
