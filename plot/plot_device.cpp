// The base plot device: its record's life cycle, the base table, the empty
// table, and the line primitives every device may take over: clip window,
// line type, patterned lines and plain lines clipped before they reach the
// device's raw primitives, and image files.
#include "plot/plot_device.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "foundation/degree_math.h"
#include "foundation/image_file.h"
#include "model/line_types.h"
#include "plot/services_used.h"

namespace {

// Dash entries one segment may walk through.
constexpr double kMaxDashes = 1e7;

// The part t0..t1 (0..1) of the segment a-b inside the window; false when
// none of it is.
bool clip_segment(double ax, double ay, double bx, double by, double x0, double y0, double x1,
                  double y1, double* t0, double* t1) {
    if (!(x0 <= x1) || !(y0 <= y1)) return false;  // an empty window
    const double dx = bx - ax, dy = by - ay;
    double lo = 0.0, hi = 1.0;
    // Each pair: the direction along the axis and the room to the edge.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {ax - x0, x1 - ax, ay - y0, y1 - ay};
    for (int k = 0; k < 4; ++k) {
        if (p[k] == 0.0) {
            if (q[k] < 0.0) return false;  // parallel to this edge and beyond it
            continue;
        }
        const double r = q[k] / p[k];
        if (p[k] < 0.0) {
            lo = std::max(lo, r);
        } else {
            hi = std::min(hi, r);
        }
        if (lo > hi) return false;
    }
    *t0 = lo;
    *t1 = hi;
    return true;
}

void raw_segment(PlotDevice* dev, double ax, double ay, double bx, double by) {
    dev->ops->raw_move(dev, ax, ay);
    dev->ops->raw_line(dev, bx, by);
}

void free_pattern(PlotDevice* dev) {
    std::free(dev->dashes);
    dev->dashes = nullptr;
    dev->dash_count = 0;
    dev->dash_sum = 0.0;
    dev->pattern_length = 0.0;
}

// A solid piece of a patterned path: from the current point through the
// device's own move and line, so that devices whose line is their raw
// primitive start at the right place.
void solid_piece(PlotDevice* dev, double x, double y) {
    if (dev->ops->move) dev->ops->move(dev, dev->x, dev->y);
    if (dev->ops->line) dev->ops->line(dev, x, y);
}

// ---- the empty table ------------------------------------------------------------------

int empty_capability(PlotDevice* dev) {
    return reinterpret_cast<PlotEmptyDevice*>(dev)->word;
}
void empty_sheet(PlotDevice*, int) {}
int empty_viewport(PlotDevice*, int, int) {
    return 0;
}
int empty_clip_begin(PlotDevice*, double, double, double, double) {
    return 0;
}
int empty_clip_end(PlotDevice*) {
    return 0;
}
void empty_int(PlotDevice*, int) {}
void empty_phase(PlotDevice*, double, double, double) {}
void empty_point(PlotDevice*, double, double) {}
int empty_line(PlotDevice*, double, double) {
    return 0;
}
void empty_triangle(PlotDevice*, double, double, double, double, double, double,
                    const TriangleFill*) {}
int empty_text(PlotDevice*, double, double, const DrawTextSpec*) {
    return 0;
}
int empty_text_spec(PlotDevice*, double, double, const TextItemSpec*) {
    return 0;
}
int empty_image_file(PlotDevice*, double, double, double, double, const char*) {
    return 0;
}
void empty_image_pixels(PlotDevice*, double, double, double, double, const ImageInfo*,
                        const std::uint8_t*) {}

const PlotDeviceOps kEmptyOps{
    empty_capability, empty_sheet,        empty_sheet,    empty_viewport, empty_viewport,
    empty_viewport,   empty_viewport,     empty_viewport, empty_viewport, empty_viewport,
    empty_viewport,   empty_clip_begin,   empty_clip_end, empty_int,      empty_int,
    empty_phase,      empty_phase,        empty_point,    empty_line,     empty_point,
    empty_line,       empty_point,        empty_triangle, empty_text,     empty_text_spec,
    empty_image_file, empty_image_pixels,
};

const PlotDeviceOps kBaseOps{
    nullptr,                    // capability
    nullptr,                    // begin_sheet
    nullptr,                    // end_sheet
    plot_base_model_viewport,   // model_viewport
    plot_slot_sheet_text,       // sheet_text
    plot_slot_picture,          // picture
    plot_base_section_view,     // section_view
    plot_base_label_view,       // label_view
    plot_slot_2d_content,       // content_2d
    plot_slot_sheet_dimension,  // sheet_dimension
    pl_plot_list_table,         // partslist_table
    plot_base_clip_begin,       // clip_begin
    plot_base_clip_end,         // clip_end
    nullptr,                    // pen
    plot_base_line_type,        // line_type
    plot_base_move_phase,       // move_phase
    plot_base_line_phase,       // line_phase
    plot_base_move,             // move
    plot_base_line,             // line
    nullptr,                    // raw_move
    nullptr,                    // raw_line
    nullptr,                    // dot
    nullptr,                    // filled_triangle
    nullptr,                    // text
    nullptr,                    // text_spec
    plot_base_image_file,       // image_file
    nullptr,                    // image_pixels
};

}  // namespace

void plot_device_init(PlotDevice* dev, Document* doc) {
    *dev = PlotDevice{};
    dev->ops = &kBaseOps;
    dev->doc = doc;
}

void plot_device_free(PlotDevice* dev) {
    std::free(dev->dashes);
    *dev = PlotDevice{};
}

const PlotDeviceOps* plot_device_base_ops() {
    return &kBaseOps;
}

const PlotDeviceOps* plot_device_empty_ops() {
    return &kEmptyOps;
}

// =============================================================================
// Clip window and line type
// =============================================================================

int plot_base_clip_begin(PlotDevice* dev, double x0, double y0, double x1, double y1) {
    dev->clip_x0 = x0;
    dev->clip_y0 = y0;
    dev->clip_x1 = x1;
    dev->clip_y1 = y1;
    dev->clip_on = 1;
    return 0;
}

int plot_base_clip_end(PlotDevice* dev) {
    dev->clip_on = 0;
    return 0;
}

void plot_base_line_type(PlotDevice* dev, int line_type) {
    if (line_type == dev->line_type) return;  // the loaded pattern stays
    free_pattern(dev);
    dev->line_type = line_type;
    if (line_type < 2) return;
    const int n = doc_linetype_dash_count(line_type);
    if (n <= 0) return;
    auto* values = static_cast<double*>(std::malloc(sizeof(double) * static_cast<std::size_t>(n)));
    if (values == nullptr) return;  // drawn solid
    double sum = 0.0;
    for (int k = 0; k < n; ++k) {
        values[k] = doc_linetype_dash_value(line_type, k);
        sum += values[k];
    }
    dev->dashes = values;
    dev->dash_count = n;
    dev->dash_sum = sum;
    dev->pattern_length = doc_linetype_pattern_length(line_type) * 40.0;
}

// =============================================================================
// Patterned and plain lines
// =============================================================================

void plot_base_move_phase(PlotDevice* dev, double x, double y, double length) {
    if (dev->line_type == 1 && dev->ops->move) dev->ops->move(dev, x, y);
    dev->x = x;
    dev->y = y;
    dev->phase = length;
}

void plot_base_line_phase(PlotDevice* dev, double x, double y, double length) {
    if (dev->line_type == 1) {
        if (dev->ops->line) dev->ops->line(dev, x, y);
        dev->x = x;
        dev->y = y;
        dev->phase = length;
        return;
    }
    const double ax = dev->x, ay = dev->y;
    const double pattern = dev->pattern_length;
    const double dx = x - ax, dy = y - ay;
    const double len2 = dx * dx + dy * dy;
    double p0 = 0.0, p1 = 0.0, n = 0.0;
    if (pattern > 0.0) {
        p0 = dev->phase / pattern;  // positions in pattern repetitions
        p1 = length / pattern;
        n = dev->dash_count * (p1 - p0);
    }
    // Solid when the average dash would be under 20 plot units (0.5 mm),
    // and for an empty pattern.
    if (!(pattern > 0.0) || dev->dash_count <= 0 || dev->dashes == nullptr ||
        !(len2 >= 400.0 * n * n)) {
        solid_piece(dev, x, y);
        dev->x = x;
        dev->y = y;
        dev->phase = length;
        return;
    }

    // The visible piece, with the pattern positions cut in proportion.
    double sx = ax, sy = ay, ex = x, ey = y;
    bool visible = true;
    if (dev->clip_on) {
        double t0 = 0.0, t1 = 1.0;
        visible = clip_segment(ax, ay, x, y, dev->clip_x0, dev->clip_y0, dev->clip_x1, dev->clip_y1,
                               &t0, &t1);
        if (visible) {
            sx = ax + t0 * dx;
            sy = ay + t0 * dy;
            ex = ax + t1 * dx;
            ey = ay + t1 * dy;
            const double q0 = p0 + t0 * (p1 - p0), q1 = p0 + t1 * (p1 - p0);
            p0 = q0;
            p1 = q1;
        }
    }
    // A pattern without length, and one that would need more dashes than a
    // sheet can show (a damaged line type or coordinate), is drawn solid.
    const bool plain = !(dev->dash_sum >= geom_tolerance) || !std::isfinite(p0) ||
                       !std::isfinite(p1) || std::fabs(n) > kMaxDashes;
    if (visible && plain) {
        raw_segment(dev, sx, sy, ex, ey);
    } else if (visible) {
        const int count = dev->dash_count;
        const double* v = dev->dashes;
        const double sum = dev->dash_sum;
        const double whole = std::floor(p0);
        const double a = (p0 - whole) * sum;
        const double b = (p1 - whole) * sum;
        const double span = b - a;
        auto at = [&](double pos, double* px, double* py) {
            const double t = span > 0.0 ? (pos - a) / span : 0.0;
            *px = sx + t * (ex - sx);
            *py = sy + t * (ey - sy);
        };
        // The dash the position a falls in.
        int k = 0;
        double d = 0.0;
        while (k < count - 1) {
            const double value = std::max(v[k], 0.0);
            if (d + value > a) break;
            d += value;
            ++k;
        }
        double pos = a;
        while (pos < b) {
            if (v[k] > 0.0) {
                const double next = d + v[k];
                if (k % 2 == 0) {
                    double px, py, qx, qy;
                    at(pos, &px, &py);
                    at(std::min(next, b), &qx, &qy);
                    raw_segment(dev, px, py, qx, qy);
                }
                d = next;
                pos = next;
            } else if (k % 2 == 0 && dev->ops->dot) {
                double px, py;
                at(pos, &px, &py);
                dev->ops->dot(dev, px, py);
            }
            k = (k + 1) % count;
        }
    }
    dev->x = x;
    dev->y = y;
    dev->phase = length;
}

void plot_base_move(PlotDevice* dev, double x, double y) {
    dev->x = x;
    dev->y = y;
}

int plot_base_line(PlotDevice* dev, double x, double y) {
    double sx = dev->x, sy = dev->y, ex = x, ey = y;
    bool visible = true;
    if (dev->clip_on) {
        const double tol = geom_tolerance;
        double t0 = 0.0, t1 = 1.0;
        visible = clip_segment(sx, sy, ex, ey, dev->clip_x0 - tol, dev->clip_y0 - tol,
                               dev->clip_x1 + tol, dev->clip_y1 + tol, &t0, &t1);
        if (visible) {
            const double dx = x - dev->x, dy = y - dev->y;
            sx = dev->x + t0 * dx;
            sy = dev->y + t0 * dy;
            ex = dev->x + t1 * dx;
            ey = dev->y + t1 * dy;
        }
    }
    if (visible) raw_segment(dev, sx, sy, ex, ey);
    // The next segment starts at the true end point, drawn or not.
    dev->x = x;
    dev->y = y;
    return 0;
}

int plot_base_image_file(PlotDevice* dev, double x, double y, double width, double height,
                         const char* file) {
    ImageInfo info;
    std::uint8_t* pixels = nullptr;
    if (file == nullptr || img_read_file(file, true, &info, &pixels) != 0 || pixels == nullptr)
        return -1;
    if (dev->ops->image_pixels) dev->ops->image_pixels(dev, x, y, width, height, &info, pixels);
    img_free_pixels(pixels);
    return 0;
}
