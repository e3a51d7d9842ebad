// Texts in the 3D views (see gl_text.h).
#include "ogl2/gl_text.h"

#include <QImage>

#include <algorithm>

#include "model/document.h"
#include "ogl2/canvas.h"
#include "ogl2/pen_textures.h"
#include "ogl2/services_used.h"

// Maps the view window onto the pane. params is reset first, so any field not set here starts
// zeroed. Model x is turned into pixels through minus_x0 and pixels_per_unit. The resolution is
// read from the canvas image when there is one, else kGlTextDefaultDpi is kept.
void ogl2_text_params_from_view(GlTextParams* params, GlCanvas* canvas, const ViewPaneRect* pane,
                                const ViewTransform* view) {
    *params = GlTextParams{};
    params->canvas = ogl2_canvas_graphics(canvas);
    params->minus_x0 = -view->x0;
    params->minus_y0 = -view->y0;
    const double width = view->x1 - view->x0;
    // A zero-width window would divide by zero, so the scale falls back to 1. Example: a pane 800
    // pixels wide over x0 = 0, x1 = 200 gives 4 pixels per unit.
    params->pixels_per_unit = width != 0.0 ? pane->width / width : 1.0;
    int dpi = kGlTextDefaultDpi;
    if (canvas != nullptr && canvas->image != nullptr) {
        // Dots per metre times 0.0254 metres per inch, truncated to whole dots per inch: 3780
        // gives 96.012, stored as 96.
        dpi = static_cast<int>(canvas->image->dotsPerMeterY() * 0.0254);
    } else if (canvas != nullptr) {
        // Only a canvas that exists but has no image is marked; a null canvas keeps the default
        // resolution without any status change.
        canvas->graphics_status = kCanvasNotReady;
    }
    params->dots_per_mm = dpi / 25.4;
    params->pane = *pane;
}

namespace {

void (*g_text_observer)(const GlTextRecord&) = nullptr;

// The screen colours of the pens.
void screen_pen_colour(int pen, double* r, double* g, double* b, void*) {
    ogl2_pen_colour_rgb(pen, r, g, b);
}

}  // namespace

int ogl2_draw_text(const Document& doc, const GlTextParams* params, double x, double y,
                   const char* text, double height, int pen, int alignment, int bold, double angle,
                   int box[4]) {
    // The observer sees every call before any drawing, whatever the text code then answers.
    if (g_text_observer)
        g_text_observer(GlTextRecord{x, y, text, height, pen, alignment, bold, angle});
    DrawTextSpec item{};
    item.angle = angle;
    item.alignment = alignment;
    item.text = text;
    item.pen = pen;
    item.font = doc_screen_font_name(doc);
    item.height = height;
    item.bold = bold;
    // Heights are model units like the positions.
    const GlTextTransform transform{params->minus_x0, params->minus_y0, params->pixels_per_unit,
                                    params->pixels_per_unit};
    // An empty box (left above right) marks "nothing drawn".
    int drawn[4] = {1, 1, 0, 0};
    // The text code is expected to overwrite drawn with the pixel box it covered. If it leaves the
    // initial values, left 1 stays right of right 0, and the caller's box is left untouched.
    const int rc = text2d_draw_gdiplus(params->canvas, &transform, x, y, &item,
                                       PenColourProvider{screen_pen_colour, nullptr}, drawn);
    // Only a real box is merged, shifted from pane to window pixels by the pane's origin. The box
    // only grows (min on left/top, max on right/bottom), so its starting values are the caller's.
    if (box != nullptr && drawn[0] <= drawn[2]) {
        box[0] = std::min(box[0], drawn[0] + params->pane.x);
        box[1] = std::min(box[1], drawn[1] + params->pane.y);
        box[2] = std::max(box[2], drawn[2] + params->pane.x);
        box[3] = std::max(box[3], drawn[3] + params->pane.y);
    }
    return rc;
}

void ogl2_set_text_observer(void (*observer)(const GlTextRecord& record)) {
    g_text_observer = observer;
}

void ogl2_text_extent(const Document& doc, const GlTextParams* params, double box[4], double x,
                      double y, const char* text, double height, int alignment, int bold) {
    DrawTextSpec item{};
    item.alignment = alignment;
    item.text = text;
    item.pen = 1;
    item.font = doc_screen_font_name(doc);
    item.height = height;
    item.bold = bold;
    TextExtent e{};
    text2d_measure(&item, &e);
    // Scales the measured extent by dots per millimetre over pixels per unit, or by 1 when pixels
    // per unit is 0. Example: 96 dpi (about 3.78 dots/mm) at 4 pixels per unit gives f of about
    // 0.945.
    const double f =
        params->pixels_per_unit != 0.0 ? params->dots_per_mm / params->pixels_per_unit : 1.0;
    box[0] = e.left * f + x;
    box[1] = e.right * f + x;
    box[2] = e.top * f + y;
    box[3] = e.bottom * f + y;
}

const FontMetrics* ogl2_text_style(const Document& doc, int bold) {
    // The font name is read from the Document on every call; the third argument 0 selects the
    // upright entry.
    return text2d_font_lookup(doc_screen_font_name(doc), bold, 0);
}
