// The screen sink (see draw_sink.h): lines and filled triangles go into the
// pane's line batch in view coordinates, texts onto the pane's canvas
// through the text engine, in the screen colours of the pens.
#include "drawing2d/draw_sink.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "drawing2d/text_measure.h"
#include "ogl2/camera_setup.h"
#include "ogl2/canvas.h"
#include "ogl2/line_batch.h"
#include "ogl2/pen_textures.h"
#include "ogl2/services_used.h"

// The slots turn the DrawSink pointer back into its GlDrawSink with reinterpret_cast; the
// assertion keeps the record standard-layout, which that cast relies on.
static_assert(std::is_standard_layout_v<GlDrawSink>, "the slots cast the base back");

namespace {

// Pens the screen has colours and widths for.
constexpr int kScreenPens = 40;

// Valid only for sinks set up by sink_gl_init, the only place kScreenOps is installed.
GlDrawSink* screen(DrawSink* sink) {
    return reinterpret_cast<GlDrawSink*>(sink);
}

// Matches the provider's callback shape; its context pointer is not used.
void screen_pen_colour(int pen, double* r, double* g, double* b, void*) {
    ogl2_pen_colour_rgb(pen, r, g, b);
}

void sink_gl_pen(DrawSink* sink, int pen) {
    // Pens outside 0..39 are ignored, and the batch keeps its current pen.
    if (pen < 0 || pen >= kScreenPens) return;
    ogl2_batch_set_pen(&screen(sink)->batch, pen, 1);
}

void sink_gl_linetype(DrawSink* sink, int line_type) {
    GlDrawSink* s = screen(sink);
    // With lines off, line-type changes skip the batch as well.
    if (!s->lines_off) ogl2_batch_set_linetype(&s->batch, line_type);
}

// A width of its own, not added to the pen's.
void sink_gl_width(DrawSink* sink, double width) {
    GlDrawSink* s = screen(sink);
    if (s->lines_off) return;
    // The width is truncated and kept at 1 pixel at least: 0.4 gives 1 and 3.7 gives 3.
    const int pixels = std::max(static_cast<int>(width), 1);
    ogl2_batch_set_line_width(&s->batch, 0, static_cast<float>(pixels));
}

void sink_gl_move(DrawSink* sink, double x, double y, double length) {
    GlDrawSink* s = screen(sink);
    // Slots 5 and 6 receive the running length that sink_move_to and sink_line_to computed, and
    // pass it to the batch unchanged.
    if (!s->lines_off) ogl2_batch_move_to_with_length(&s->batch, x, y, length);
}

void sink_gl_line(DrawSink* sink, double x, double y, double length) {
    GlDrawSink* s = screen(sink);
    if (!s->lines_off) ogl2_batch_line_to_with_length(&s->batch, x, y, length);
}

void sink_gl_triangle(DrawSink* sink, double x0, double y0, double x1, double y1, double x2,
                      double y2, const TriangleFill* fill) {
    GlDrawSink* s = screen(sink);
    // Triangles need a fill and lines on; the image pixels are kept only when an image size is
    // given.
    if (s->lines_off || fill == nullptr) return;
    BatchTriangle t{};
    t.pen = fill->pen;
    t.file_name = fill->image_name;
    t.pixels = static_cast<const std::uint8_t*>(fill->image_pixels);
    if (fill->image_size != nullptr) {
        t.width = fill->image_size[0];
        t.height = fill->image_size[1];
    } else {
        t.pixels = nullptr;  // pixels of no known size cannot be uploaded
    }
    for (int i = 0; i < 3; ++i) {
        t.u[i] = fill->corner_uvw[i][0];
        t.v[i] = fill->corner_uvw[i][1];
        t.q[i] = fill->corner_uvw[i][2];
    }
    ogl2_batch_textured_triangle(&s->batch, x0, y0, x1, y1, x2, y2, &t);
}

int sink_gl_text(DrawSink* sink, double x, double y, const DrawTextSpec* spec) {
    GlDrawSink* s = screen(sink);
    // With texts off the slot answers 0 without drawing; otherwise it answers the text engine's
    // result.
    if (s->texts_off) return 0;
    return text2d_draw_gdiplus(s->text_surface, &s->text_transform, x, y, spec,
                               PenColourProvider{screen_pen_colour, nullptr}, nullptr);
}

int sink_gl_text_spec(DrawSink* sink, double x, double y, const TextItemSpec* spec) {
    GlDrawSink* s = screen(sink);
    if (s->texts_off) return 0;
    return text2d_draw_spec(s->text_surface, &s->text_transform, x, y, spec,
                            PenColourProvider{screen_pen_colour, nullptr});
}

// Slots in table order; 3 and 4 are the base functions, which track the pen and the length and
// then call 5 and 6.
const DrawSinkOps kScreenOps{sink_gl_pen,  sink_gl_linetype, sink_gl_width, sink_move_to,
                             sink_line_to, sink_gl_move,     sink_gl_line,  sink_gl_triangle,
                             sink_gl_text, sink_gl_text_spec};

}  // namespace

int sink_gl_init(GlDrawSink* sink, const RenderPassArgs* args, GlCanvas* canvas,
                 const ViewPaneRect* rect, const ViewTransform* view) {
    sink_init(&sink->base);
    sink->base.ops = &kScreenOps;
    sink->batch = LineBatch{};  // a batch that cannot begin stays empty
    const int rc = ogl2_batch_begin_untransformed(&sink->batch, view, args);
    sink->text_surface = canvas != nullptr ? ogl2_canvas_graphics(canvas) : nullptr;
    // A window width of 400 on an 800-pixel pane gives 2 pixels per unit, and with model_to_mm 2
    // the text scale is 800 / (2 x 400) = 1; a zero window gives 1 for both, and a missing rect
    // gives 0 pixels.
    const double window = view->x1 - view->x0;
    const double pixels = rect != nullptr ? rect->width : 0.0;
    const double pass_scale = args != nullptr && args->model_to_mm != 0.0 ? args->model_to_mm : 1.0;
    sink->text_transform.x_offset = -view->x0;
    sink->text_transform.y_offset = -view->y0;
    sink->text_transform.pixels_per_unit = window != 0.0 ? pixels / window : 1.0;
    sink->text_transform.text_scale = window != 0.0 ? pixels / (pass_scale * window) : 1.0;
    sink->texts_off = args != nullptr ? args->texts_off : 0;
    sink->lines_off = args != nullptr ? args->lines_off : 0;
    // Without a batch nothing may reach it.
    if (rc != 0) sink->lines_off = 1;
    return rc == 0 ? 0 : -1;
}

// Ends the batch and clears every field, the base table included, so the sink needs sink_gl_init
// again before it is used.
void sink_gl_free(GlDrawSink* sink) {
    ogl2_batch_end(&sink->batch);
    sink->batch = LineBatch{};
    sink->text_surface = nullptr;
    sink->text_transform = GlTextTransform{};
    sink->texts_off = sink->lines_off = 0;
    sink_base_clear(&sink->base);
}
