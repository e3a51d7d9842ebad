// The axes of a 3D pane: the plane's axis lines with their ticks in the
// standard views, the caption box with the view's name in the top-right
// corner, numbers and letters along the axes, and the small axes below
// the caption.
#include "platform/gl_headers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/geometry.h"
#include "foundation/number_text.h"
#include "foundation/ui_texts.h"
#include "model/document.h"
#include "model/pens.h"
#include "ogl2/camera_setup.h"
#include "ogl2/gl_text.h"
#include "ogl2/line_batch.h"
#include "ogl2/pane_frame.h"
#include "ogl2/render_pass_args.h"
#include "ogl2/services_used.h"
#include "views/overlay_common.h"
#include "views/view_commands.h"
#include "views/view_overlays.h"
#include "views/view_services.h"

namespace {

constexpr double kTolerance = 1.0 / (1 << 20);
constexpr int kMaxTicks = 5000;
constexpr double kLongTickPixels = 5.0;
constexpr double kShortTickPixels = 5.0 * 0.5 * 1.1;
constexpr double kNameMargin = 0.005;      // of the window's extents
constexpr double kSmallAxesShare = 0.025;  // of the window's diagonal
constexpr double kSmallAxesOffset = 0.8164966;
constexpr double kSmallAxesHeadPixels = 5.0;  // times the line width
constexpr double kSmallAxesHeadAngle = 15.0;
constexpr double kLetterInset = 0.01;    // of the window's extents
constexpr double kLabelGapPixels = 4.0;  // between a label and its axis or the caption
constexpr double kNumbersLimit = 1e10;
constexpr int kNamePen = 25;

OverlayCaption g_caption{};

bool all_axes(const OverlayCall& c) {
    return c.args && (c.args->flags & kRenderAllAxes) != 0;
}

double axis_step(const ViewTransform* view) {
    return view_nice_step(std::max(std::fabs(view->x1 - view->x0), std::fabs(view->y1 - view->y0)) /
                          12);
}

int view_name_id(int type) {
    switch (type) {
        case 1:
            return 17820;
        case 2:
            return 17821;
        case 3:
            return 17822;
        case -1:
            return 17817;
        case -2:
            return 17818;
        case -3:
            return 17819;
        case 5:
            return 17824;
        case 6:
            return 17823;
        default:
            return 0;
    }
}

// A direction of the world in eye coordinates (the rotation of the view).
Point3 eye_direction(const ViewTransform* view, const Point3& d) {
    const double* m = view->model_view.m;
    return Point3{m[0] * d.x + m[4] * d.y + m[8] * d.z, m[1] * d.x + m[5] * d.y + m[9] * d.z,
                  m[2] * d.x + m[6] * d.y + m[10] * d.z};
}

// Ticks along one plane axis (axis 0: s, 1: t) from the origin both ways to
// the window's edges.
void axis_ticks(LineBatch* b, int axis, double lo, double hi, double step, double long_half,
                double short_half) {
    for (const int sign : {1, -1}) {
        const double end = sign > 0 ? hi : -lo;
        if (!(end > 0)) continue;
        const int n = static_cast<int>(std::min<double>(kMaxTicks, std::floor(end / step)));
        for (int k = 1; k <= n; ++k) {
            const double at = sign * k * step;
            const double h = k % 10 == 0 ? long_half : short_half;
            if (axis == 0)
                ogl2_batch_line(b, at, -h, at, h);
            else
                ogl2_batch_line(b, -h, at, h, at);
        }
    }
}

}  // namespace

// ---- axis lines -----------------------------------------------------------------------

void view_overlay_axis_lines(const OverlayCall& c) {
    if (!all_axes(c) || !c.camera || !c.frame || !view_is_standard_type(c.camera->type)) return;
    const Document& doc = *c.doc;
    double s0, s1, t0, t1;
    if (!overlay_plane_window(c, &s0, &s1, &t0, &t1)) return;
    const double step = axis_step(c.view);
    if (!(step > kTolerance)) return;
    int pens[3];
    view_axis_pens(doc, pens);
    const auto pen_of = [&](int plane_axis) {
        const int a = std::clamp(c.frame->plane_axes[plane_axis], 1, 3);
        return doc_overlay_pen(doc, pens[a - 1]);
    };
    const double long_half = view_pixels_to_model(c.view, c.rect, kLongTickPixels) / 2;
    const double short_half = view_pixels_to_model(c.view, c.rect, kShortTickPixels) / 2;

    // The lines clear stencil bit 8, so that the ground plane leaves them alone.
    glPushAttrib(GL_STENCIL_BUFFER_BIT | GL_ENABLE_BIT);
    glEnable(GL_STENCIL_TEST);
    glStencilMask(8);
    glStencilFunc(GL_ALWAYS, 0, 8);
    glStencilOp(GL_KEEP, GL_KEEP, GL_ZERO);
    LineBatch b;
    if (ogl2_batch_begin_in_pane_plane(&b, c.view, c.frame, c.args) == 0) {
        ogl2_batch_set_linetype(&b, 1);
        ogl2_batch_set_line_width(&b, 0,
                                  overlay_width(doc.settings.globale_zeichendicken_achsenkreuz));
        for (int axis = 0; axis < 2; ++axis) {
            ogl2_batch_set_pen(&b, pen_of(axis), 0);
            for (const double a : {0.0, 180.0}) {
                ogl2_batch_move_to(&b, 0, 0);
                ogl2_batch_line_to_direction(&b, axis == 0 ? a : a + 90.0);
            }
            if (axis == 0)
                axis_ticks(&b, 0, s0, s1, step, long_half, short_half);
            else
                axis_ticks(&b, 1, t0, t1, step, long_half, short_half);
        }
        ogl2_batch_end(&b);
    }
    glPopAttrib();
}

// ---- caption ------------------------------------------------------------------------------

void view_overlay_caption(const OverlayCall& c) {
    g_caption = OverlayCaption{};
    if (!c.view || !c.camera) return;
    const int id = view_name_id(c.camera->type);
    std::snprintf(g_caption.name, sizeof g_caption.name, "%s",
                  id ? string_load_resource(id, nullptr, 0) : "---");
    const ViewTransform& v = *c.view;
    const double w = std::fabs(v.x1 - v.x0), h = std::fabs(v.y1 - v.y0);
    double text_w = 0, text_h = 0;
    GlTextParams own{};
    if (const GlTextParams* text = overlay_text_params(c, &own)) {
        // The extent takes the height in millimetres and answers view units.
        double box[4];  // left, right, top, bottom
        ogl2_text_extent(*c.doc, text, box, 0, 0, g_caption.name, kOverlayText12Pt, 9, 0);
        text_w = std::fabs(box[1] - box[0]);
        text_h = std::fabs(box[2] - box[3]);
    }
    const double box_w = std::max(kNameMargin * w, text_w);
    const double box_h = std::max(kNameMargin * h, text_h);
    const double right = std::max(v.x0, v.x1), top = std::max(v.y0, v.y1);
    g_caption.name_x = right - kNameMargin * w;
    g_caption.name_y = top - kNameMargin * h;
    g_caption.box_x1 = g_caption.name_x;
    g_caption.box_y1 = g_caption.name_y;
    g_caption.box_x0 = g_caption.box_x1 - box_w;
    g_caption.box_y0 = g_caption.box_y1 - box_h;
    g_caption.axes_size = kSmallAxesShare * std::hypot(w, h);
    g_caption.axes_x = g_caption.box_x0 - g_caption.axes_size * kSmallAxesOffset;
    g_caption.axes_y = g_caption.box_y0 - g_caption.axes_size * kSmallAxesOffset;
}

// ---- axes and their labels ------------------------------------------------------------------

int view_overlay_ucs_axis_label(double ox, double oy, double dx, double dy, double x0, double y0,
                                double x1, double y1, double inset, double* x, double* y,
                                int* anchor) {
    if (std::hypot(dx, dy) <= kTolerance) return 0;
    // The ray origin + t d, t >= 0, clipped by the window's slabs.
    double enter = 0.0, leave = HUGE_VAL;
    const double o[2] = {ox, oy}, d[2] = {dx, dy}, lo[2] = {std::min(x0, x1), std::min(y0, y1)},
                 hi[2] = {std::max(x0, x1), std::max(y0, y1)};
    for (int k = 0; k < 2; ++k) {
        if (std::fabs(d[k]) <= kTolerance) {
            if (o[k] < lo[k] || o[k] > hi[k]) return 0;
            continue;
        }
        double a = (lo[k] - o[k]) / d[k], b = (hi[k] - o[k]) / d[k];
        if (a > b) std::swap(a, b);
        enter = std::max(enter, a);
        leave = std::min(leave, b);
    }
    if (!(leave >= enter) || !std::isfinite(leave)) return 0;
    // Back along the axis by the inset, and anchored by the corner the axis
    // points to, so that the letter stays inside the window.
    const double at = std::max(0.0, leave - inset / std::hypot(dx, dy));
    const bool right = dx >= 0, up = dy >= 0;
    *x = ox + at * dx;
    *y = oy + at * dy;
    *anchor = 3 * (right ? 2 : 0) + (up ? 3 : 1);
    return 1;
}

namespace {

// A label's box in view-window units (y up); an empty box overlaps nothing.
struct LabelBox {
    double left, right, bottom, top;
    bool empty() const { return !(left < right) || !(bottom < top); }
    bool overlaps(const LabelBox& o) const {
        return !empty() && !o.empty() && left < o.right && o.left < right && bottom < o.top &&
               o.bottom < top;
    }
};

LabelBox label_box(const Document& doc, const GlTextParams* text, double x, double y, const char* s,
                   int anchor) {
    double b[4];  // left, right, top, bottom
    ogl2_text_extent(doc, text, b, x, y, s, kOverlayText12Pt, anchor, 0);
    return {std::min(b[0], b[1]), std::max(b[0], b[1]), std::min(b[2], b[3]), std::max(b[2], b[3])};
}

LabelBox caption_box() {
    return {g_caption.box_x0, g_caption.box_x1, g_caption.box_y0, g_caption.box_y1};
}

// The window less a margin on each side.
LabelBox inner_window(const ViewTransform& v, double margin) {
    return {std::min(v.x0, v.x1) + margin, std::max(v.x0, v.x1) - margin,
            std::min(v.y0, v.y1) + margin, std::max(v.y0, v.y1) - margin};
}

// Moves a label's anchor point so that its box lies inside the window: a
// number at the window's edge keeps all its characters (and its sign).
void keep_inside(const LabelBox& box, const LabelBox& window, double* x, double* y) {
    if (box.left < window.left)
        *x += window.left - box.left;
    else if (box.right > window.right)
        *x -= box.right - window.right;
    if (box.bottom < window.bottom)
        *y += window.bottom - box.bottom;
    else if (box.top > window.top)
        *y -= box.top - window.top;
}

// How far a label's box must move along (dx, dy) (a unit direction) to
// come clear of another box with a gap: 0 when it is clear already.
double distance_to_clear(const LabelBox& box, const LabelBox& other, double dx, double dy,
                         double gap) {
    if (!box.overlaps(other)) return 0.0;
    double best = HUGE_VAL;
    if (dx > kTolerance) best = std::min(best, (other.right + gap - box.left) / dx);
    if (dx < -kTolerance) best = std::min(best, (box.right - other.left + gap) / -dx);
    if (dy > kTolerance) best = std::min(best, (other.top + gap - box.bottom) / dy);
    if (dy < -kTolerance) best = std::min(best, (box.top - other.bottom + gap) / -dy);
    return best;
}

// Numbers along the plane's two axes in a standard view: every ten axis
// steps, or (without the extended labelling) the first multiple each side.
void axis_numbers(const OverlayCall& c, const GlTextParams* text, const int pens[3]) {
    const Document& doc = *c.doc;
    double s0, s1, t0, t1;
    if (!overlay_plane_window(c, &s0, &s1, &t0, &t1)) return;
    const double range[2][2] = {{s0, s1}, {t0, t1}};
    const bool extended = doc.settings.achslabel_continuous != 0;
    const double gap = view_pixels_to_model(c.view, c.rect, kLabelGapPixels);
    const LabelBox window = inner_window(*c.view, gap / 2);
    for (int axis = 0; axis < 2; ++axis) {
        const double lo = range[axis][0], hi = range[axis][1];
        const auto inside = [&](double step) {
            return std::floor(hi / step) >= 1 || std::ceil(lo / step) <= -1;
        };
        double step = 10 * axis_step(c.view);
        for (int reduce = 0; reduce < 2 && !inside(step); ++reduce) step /= 10;
        if (!(step > kTolerance) || step >= kNumbersLimit) continue;
        const int pen = pens[std::clamp(c.frame->plane_axes[axis], 1, 3) - 1];
        const int anchor = axis == 0 ? 4 : 2;
        const auto label = [&](int k) {
            const double at = k * step;
            if (at < lo || at > hi) return;
            Point3 e = axis == 0 ? overlay_plane_to_eye(c, at, 0) : overlay_plane_to_eye(c, 0, at);
            // Beside the axis line, not on it: above the horizontal axis,
            // right of the vertical one.
            if (axis == 0)
                e.y += gap;
            else
                e.x += gap;
            const std::string s = format_double_trimmed(at);
            keep_inside(label_box(doc, text, e.x, e.y, s.c_str(), anchor), window, &e.x, &e.y);
            // A number that would cover the view's name is left out.
            if (label_box(doc, text, e.x, e.y, s.c_str(), anchor).overlaps(caption_box())) return;
            overlay_text_at(doc, text, e.x, e.y, s.c_str(), kOverlayText12Pt, pen, anchor);
        };
        if (!extended) {
            label(1);
            label(-1);
            continue;
        }
        const double first = std::ceil(lo / step), last = std::floor(hi / step);
        if (last - first > kMaxTicks) continue;
        for (int k = static_cast<int>(first); k <= static_cast<int>(last); ++k)
            if (k != 0) label(k);
    }
}

// The letters at the window's border.
void axis_letters(const OverlayCall& c, const GlTextParams* text, const int pens[3]) {
    const Document& doc = *c.doc;
    const ViewTransform& v = *c.view;
    const double x0 = std::min(v.x0, v.x1), x1 = std::max(v.x0, v.x1);
    const double y0 = std::min(v.y0, v.y1), y1 = std::max(v.y0, v.y1);
    const double ix = kLetterInset * (x1 - x0), iy = kLetterInset * (y1 - y0);
    static const char* const kLetters[3] = {"X", "Y", "Z"};
    const int type = c.camera->type;
    const Point3 origin = overlay_project(c.view, c.frame ? c.frame->ucs_origin : Point3{0, 0, 0});
    const double gap = view_pixels_to_model(c.view, c.rect, kLabelGapPixels);
    // A letter that would cover the view's name moves back along its axis
    // (inward, the unit direction (dx, dy)) until it is clear of it.
    const auto letter = [&](double x, double y, int k, int anchor, double dx, double dy) {
        const double t = distance_to_clear(label_box(doc, text, x, y, kLetters[k], anchor),
                                           caption_box(), dx, dy, gap);
        if (!std::isfinite(t)) return;
        overlay_text_at(doc, text, x + t * dx, y + t * dy, kLetters[k], kOverlayText12Pt, pens[k],
                        anchor);
    };
    if (view_is_standard_type(type) && type != 0) {
        // The plane's horizontal and vertical world axes.
        static const int kAxes[4][2] = {{0, 0}, {0, 1}, {0, 2}, {1, 2}};
        const int h = kAxes[std::abs(type)][0], u = kAxes[std::abs(type)][1];
        const double oy = std::clamp(origin.y, y0, y1), ox = std::clamp(origin.x, x0, x1);
        if (type > 0)
            letter(x1 - ix, oy, h, 7, -1, 0);
        else
            letter(x0 + ix, oy, h, 1, 1, 0);
        letter(ox, y1 - iy, u, 3, 0, -1);
        return;
    }
    if (type == kCameraPerspective) return;
    const Point3 axes[3] = {c.frame ? c.frame->ucs_x : Point3{1, 0, 0},
                            c.frame ? c.frame->ucs_y : Point3{0, 1, 0},
                            c.frame ? c.frame->ucs_z : Point3{0, 0, 1}};
    for (int k = 0; k < 3; ++k) {
        const Point3 d = eye_direction(c.view, axes[k]);
        double x = 0, y = 0;
        int anchor = 0;
        if (view_overlay_ucs_axis_label(origin.x, origin.y, d.x, d.y, x0, y0, x1, y1,
                                        std::min(ix, iy), &x, &y, &anchor)) {
            const double length = std::hypot(d.x, d.y);
            letter(x, y, k, anchor, -d.x / length, -d.y / length);
        }
    }
}

}  // namespace

void view_overlay_axes(const OverlayCall& c) {
    if (!all_axes(c) || !c.camera || !c.view) return;
    GlTextParams own{};
    const GlTextParams* text = overlay_text_params(c, &own);
    if (!text) return;
    const OverlayCaption& cap = g_caption;
    overlay_text_at(*c.doc, text, cap.name_x, cap.name_y, cap.name, kOverlayText12Pt, kNamePen, 9);
    int pens[3];
    view_axis_pens(*c.doc, pens);
    if (view_is_standard_type(c.camera->type) && c.frame) axis_numbers(c, text, pens);
    axis_letters(c, text, pens);
}

// ---- small axes ------------------------------------------------------------------------------

void view_overlay_small_axes(const OverlayCall& c) {
    if (!c.args || !(c.args->flags & kRenderSmallAxes) || !c.view) return;
    const Document& doc = *c.doc;
    const OverlayCaption& cap = g_caption;
    double size = cap.axes_size;
    if (c.view->kind != kViewOrthographic) size = std::min(size, 0.5);
    if (!(size > kTolerance)) return;
    const float width = overlay_width(doc.settings.globale_zeichendicken_gizmo_dicke);
    int pens[3];
    view_axis_pens(doc, pens);
    struct Arrow {
        Point3 d;
        int axis;
    } arrows[3];
    const Point3 axes[3] = {c.frame ? c.frame->ucs_x : Point3{1, 0, 0},
                            c.frame ? c.frame->ucs_y : Point3{0, 1, 0},
                            c.frame ? c.frame->ucs_z : Point3{0, 0, 1}};
    for (int k = 0; k < 3; ++k) arrows[k] = Arrow{eye_direction(c.view, axes[k]), k};
    // Back to front: the arrow pointing furthest away from the viewer first.
    std::sort(std::begin(arrows), std::end(arrows),
              [](const Arrow& a, const Arrow& b) { return a.d.z < b.d.z; });
    LineBatch b;
    if (ogl2_batch_begin_untransformed(&b, c.view, c.args) != 0) return;
    ogl2_batch_set_linetype(&b, 1);
    ogl2_batch_set_line_width(&b, 0, width);
    const double ox = cap.axes_x, oy = cap.axes_y;
    for (const Arrow& a : arrows) {
        const double dx = a.d.x * size, dy = a.d.y * size;
        const double length = std::hypot(dx, dy);
        if (length < kTolerance) continue;
        const int pen = doc_overlay_pen(doc, pens[a.axis]);
        ogl2_batch_set_pen(&b, pen, 0);
        const double ex = ox + dx, ey = oy + dy;
        ogl2_batch_line(&b, ox, oy, ex, ey);
        const double head = std::min(
            view_pixels_to_model(c.view, c.rect, kSmallAxesHeadPixels * width), length / 2);
        const double back = std::atan2(-dy, -dx);
        const double half = kSmallAxesHeadAngle * M_PI / 180.0;
        BatchTriangle fill{};
        fill.pen = pen;
        ogl2_batch_textured_triangle(
            &b, ex, ey, ex + head * std::cos(back + half), ey + head * std::sin(back + half),
            ex + head * std::cos(back - half), ey + head * std::sin(back - half), &fill);
    }
    ogl2_batch_end(&b);
}
