// Helpers of the pane overlays (see overlay_common.h).
#include "views/overlay_common.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "model/pens.h"
#include "ogl2/camera_setup.h"
#include "ogl2/gl_text.h"
#include "ogl2/pane_frame.h"
#include "ogl2/services_used.h"
#include "ogl2/view_transform.h"
#include "views/view_overlays.h"

// The result starts zeroed and holds whatever ogl2_camera_project_point writes into it for the
// world point p.
Point3 overlay_project(const ViewTransform* view, const Point3& p) {
    Point3 e{};
    ogl2_camera_project_point(view, &e, &p);
    return e;
}

// The caller's parameters win; otherwise own is filled from the canvas, rect and view and
// returned, so own must outlive every use of the returned pointer.
const GlTextParams* overlay_text_params(const OverlayCall& c, GlTextParams* own) {
    if (c.text) return c.text;
    if (!c.canvas || !c.rect || !c.view) return nullptr;
    ogl2_text_params_from_view(own, c.canvas, c.rect, c.view);
    return own;
}

double overlay_text_height(const GlTextParams* text, double mm) {
    if (!text || !(text->pixels_per_unit != 0.0)) return mm;
    return mm * text->dots_per_mm / text->pixels_per_unit;
}

void overlay_text_at(const Document& doc, const GlTextParams* text, double x, double y,
                     const char* s, double mm, int overlay_pen, int anchor, double angle) {
    if (!text || !s || !*s) return;
    ogl2_draw_text(doc, text, x, y, s, overlay_text_height(text, mm),
                   doc_overlay_pen(doc, overlay_pen), anchor, 0, angle, nullptr);
}

void overlay_label(const Document& doc, const GlTextParams* text, const ViewTransform* view,
                   const Point3& p, const char* s, int overlay_pen, int anchor) {
    if (!text) return;
    const Point3 e = overlay_project(view, p);
    overlay_text_at(doc, text, e.x, e.y, s, kOverlayText12Pt, overlay_pen, anchor);
}

// A setting of -3 draws 3.0 wide; 0 is raised to 1.0.
float overlay_width(int setting) {
    const int w = std::abs(setting);
    return static_cast<float>(w < 1 ? 1 : w);
}

// Scales by the window's width in model units over the pane's width in pixels: 20 px in a 400 px
// pane showing 100 units gives 5 units. Missing inputs or a non-positive width return pixels
// unchanged.
double view_pixels_to_model(const ViewTransform* view, const ViewPaneRect* rect, double pixels) {
    if (!view || !rect || rect->width <= 0) return pixels;
    return pixels * (view->x1 - view->x0) / rect->width;
}

bool overlay_plane_window(const OverlayCall& c, double* s0, double* s1, double* t0, double* t1) {
    if (!c.frame || !c.view) return false;
    *s0 = *t0 = HUGE_VAL;
    *s1 = *t1 = -HUGE_VAL;
    // Bit 0 of k picks the corner's x side and bit 1 its y side, so the four corners are visited
    // once each; the bounds start infinite so the first corner sets them.
    for (int k = 0; k < 4; ++k) {
        double s = 0, t = 0;
        if (ogl2_camera_point_on_plane(c.view, &c.frame->working_plane, k & 1, k >> 1, &s, &t) != 0)
            return false;
        *s0 = std::min(*s0, s), *s1 = std::max(*s1, s);
        *t0 = std::min(*t0, t), *t1 = std::max(*t1, t);
    }
    return true;
}

// c.frame and c.view are used unchecked, so callers need both, as overlay_plane_window checks; the
// point is origin + s first_axis + t second_axis.
Point3 overlay_plane_to_eye(const OverlayCall& c, double s, double t) {
    const AxisPlane& p = c.frame->working_plane;
    const Point3 w{p.origin.x + s * p.first_axis.x + t * p.second_axis.x,
                   p.origin.y + s * p.first_axis.y + t * p.second_axis.y,
                   p.origin.z + s * p.first_axis.z + t * p.second_axis.z};
    return overlay_project(c.view, w);
}
