// The OpenGL plot device (see plot_gl_device.h).
//
// The device draws into the GL window whose context the plot view made
// current. Lines collect in one line batch; whatever draws straight into GL
// (the paper, pictures, model viewports) first flushes what the batch
// holds, so the sheet keeps its drawing order, and so do clip changes, so
// that the clip planes in force cut the lines drawn under them.
#include "platform/gl_headers.h"

#include "plot/plot_gl_device.h"

#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "drawing2d/sections.h"
#include "drawing2d/text_measure.h"
#include "foundation/degree_math.h"
#include "foundation/image_file.h"
#include "model/drawing_units.h"
#include "model/services_used.h"
#include "ogl2/builtin_textures.h"
#include "ogl2/canvas.h"
#include "ogl2/draw_sink_records.h"
#include "ogl2/frame.h"
#include "ogl2/gl_buffers.h"
#include "ogl2/gl_text.h"
#include "ogl2/pane_frame.h"
#include "ogl2/pen_textures.h"
#include "ogl2/services_used.h"
#include "ogl2/texture_cache.h"
#include "ogl2/texture_upload.h"
#include "ogl2/view_transform.h"
#include "ogl2/viewport.h"
#include "plot/plot_sheets.h"
#include "views/plot_overlays.h"
#include "views/services_used.h"

static_assert(std::is_standard_layout_v<GlPlotDevice>, "the slots cast the base back");

namespace {

constexpr double kMmPerPlotUnit = 0.025;
constexpr double kPlotUnitsPerMm = 40.0;
constexpr double kBandAlpha = 0.25;  // darkening of the unprintable band
constexpr double kUnbounded = 1e300;

void (*g_frame_observer)(const RenderPassArgs&, const ViewPaneRect&, const ViewCamera&, int,
                         int) = nullptr;

GlPlotDevice* gl(PlotDevice* dev) {
    return reinterpret_cast<GlPlotDevice*>(dev);
}

int capability(PlotDevice* dev) {
    return gl(dev)->capability;
}

bool batch_open(const GlPlotDevice* d) {
    return d->batch.start != nullptr;
}

// Draws what the batch holds before GL is drawn into directly.
void flush(GlPlotDevice* d) {
    if (batch_open(d)) ogl2_batch_flush(&d->batch);
}

void plot_pen_colour(int pen, double* r, double* g, double* b, void*) {
    ogl2_pen_colour_rgb(pen, r, g, b);
}

// Straight alpha over the sheet image, which is later laid over the view's
// background premultiplied: the alpha channel adds up as coverage.
void blend_over() {
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

// Starts the driver on the drawing queued so far and returns at once: the
// equivalent of glFlush through a fence. On a software rasteriser glFlush
// on a window also puts its back buffer on the screen, half a sheet and at
// the price of a copy of the window.
void start_queued_drawing() {
    if (glFenceSync == nullptr || glClientWaitSync == nullptr || glDeleteSync == nullptr) return;
    if (GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0)) {
        glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, 0);
        glDeleteSync(fence);
    }
}

// Texture uploads draw into framebuffers of their own: the sheet's clip
// planes must not cut those draws.
class ClipPlanesOff {
public:
    ClipPlanesOff() {
        for (int i = 0; i < 4; ++i) {
            on_[i] = glIsEnabled(GL_CLIP_PLANE0 + i);
            glDisable(GL_CLIP_PLANE0 + i);
        }
    }
    ~ClipPlanesOff() {
        for (int i = 0; i < 4; ++i)
            if (on_[i]) glEnable(GL_CLIP_PLANE0 + i);
    }
    ClipPlanesOff(const ClipPlanesOff&) = delete;
    ClipPlanesOff& operator=(const ClipPlanesOff&) = delete;

private:
    GLboolean on_[4]{};
};

void clip_planes_off() {
    for (int i = 0; i < 4; ++i) glDisable(GL_CLIP_PLANE0 + i);
}

QPainter* painter(const GlPlotDevice* d) {
    return d->canvas != nullptr ? ogl2_canvas_graphics(d->canvas) : nullptr;
}

// The canvas clip back to what it was when the sheet began.
void reset_canvas_clip(const GlPlotDevice* d) {
    QPainter* p = painter(d);
    if (p == nullptr) return;
    if (d->saved_clip_on && d->saved_clip != nullptr)
        p->setClipRegion(*d->saved_clip);
    else
        p->setClipping(false);
}

// ---- the paper ------------------------------------------------------------------------

// A soft shadow ring of width h round the paper: outer ring points paired
// with the paper corner nearest them, closed, 26 vertices. The texture's s
// runs from 0 on the outer edge to 0.5 on the paper edge; t is 1 at the
// outer corners, so the shadow fades round them.
void draw_shadow(double w, double H) {
    const unsigned texture = ogl2_shadow_texture();
    if (texture == 0) return;
    const double h = std::min(w, H) * 0.1;
    struct Pair {
        double ox, oy, t;  // outer point and its t
        double px, py;     // paper corner
    };
    const Pair ring[12] = {
        {-h, -h, 1.0, 0, 0},       {0, -h, 0.5, 0, 0},    {w, -h, 0.5, w, 0},
        {w + h, -h, 1.0, w, 0},    {w + h, 0, 0.5, w, 0}, {w + h, H, 0.5, w, H},
        {w + h, H + h, 1.0, w, H}, {w, H + h, 0.5, w, H}, {0, H + h, 0.5, 0, H},
        {-h, H + h, 1.0, 0, H},    {-h, H, 0.5, 0, H},    {-h, 0, 0.5, 0, 0},
    };
    blend_over();
    glBindTexture(GL_TEXTURE_2D, texture);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glColor4d(0, 0, 0, 1);
    glBegin(GL_TRIANGLE_STRIP);
    for (int i = 0; i <= 12; ++i) {
        const Pair& p = ring[i % 12];
        glTexCoord2d(0.0, p.t);
        glVertex2d(p.ox, p.oy);
        glTexCoord2d(0.5, 0.5);
        glVertex2d(p.px, p.py);
    }
    glEnd();
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
}

void fill_rect(double x0, double y0, double x1, double y1) {
    glBegin(GL_QUADS);
    glVertex2d(x0, y0);
    glVertex2d(x1, y0);
    glVertex2d(x1, y1);
    glVertex2d(x0, y1);
    glEnd();
}

// Nothing but the colour decides what a fill writes: no blending, test,
// texture, program or clip plane that would treat a pixel filled before
// differently.
bool plain_fill_state() {
    const GLenum caps[] = {
        GL_BLEND,       GL_STENCIL_TEST,    GL_ALPHA_TEST,     GL_DEPTH_TEST,  GL_COLOR_LOGIC_OP,
        GL_FOG,         GL_POLYGON_STIPPLE, GL_POLYGON_SMOOTH, GL_LIGHTING,    GL_TEXTURE_1D,
        GL_TEXTURE_2D,  GL_TEXTURE_3D,      GL_SCISSOR_TEST,   GL_CLIP_PLANE0, GL_CLIP_PLANE1,
        GL_CLIP_PLANE2, GL_CLIP_PLANE3,     GL_COLOR_SUM};
    for (GLenum cap : caps)
        if (glIsEnabled(cap)) return false;
    GLint program = 0, active = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    return program == 0 && active == GL_TEXTURE0;
}

// The paper (0, 0)-(w, H) in the current colour. Pixels that the view
// cleared to the paper colour already (`inside`) are left out: on a
// software rasteriser a quad over most of the window costs a good part of
// a model viewport's frame, a whole-target clear next to nothing. The quad
// is drawn scissored to the bands round them, so the paper's edge pixels
// are exactly those of the whole quad.
void fill_paper(double w, double H, const ViewPaneRect& inside) {
    if (inside.width < 1 || inside.height < 1 || !plain_fill_state()) {
        fill_rect(0, 0, w, H);
        return;
    }
    GLint vp[4] = {};
    GLint kept_box[4] = {};
    glGetIntegerv(GL_VIEWPORT, vp);
    glGetIntegerv(GL_SCISSOR_BOX, kept_box);
    const int right = inside.x + inside.width, top = inside.y + inside.height;
    const int bands[4][4] = {{vp[0], vp[1], vp[2], inside.y - vp[1]},
                             {vp[0], top, vp[2], vp[1] + vp[3] - top},
                             {vp[0], inside.y, inside.x - vp[0], inside.height},
                             {right, inside.y, vp[0] + vp[2] - right, inside.height}};
    glEnable(GL_SCISSOR_TEST);
    for (const auto& b : bands) {
        if (b[2] <= 0 || b[3] <= 0) continue;
        glScissor(b[0], b[1], b[2], b[3]);
        fill_rect(0, 0, w, H);
    }
    glScissor(kept_box[0], kept_box[1], kept_box[2], kept_box[3]);
    glDisable(GL_SCISSOR_TEST);
}

// The band between the paper edge and the printable rectangle: paper
// corners paired with printable corners, closed, 10 vertices.
void draw_band(const Document& doc, int row, double w, double H) {
    double x0, x1, y0, y1;
    plot_sheet_printable_rect(doc, row, &x0, &x1, &y0, &y1);
    const double outer[4][2] = {{0, 0}, {w, 0}, {w, H}, {0, H}};
    const double inner[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    blend_over();
    glColor4d(0, 0, 0, kBandAlpha);
    glBegin(GL_TRIANGLE_STRIP);
    for (int i = 0; i <= 4; ++i) {
        glVertex2d(outer[i % 4][0], outer[i % 4][1]);
        glVertex2d(inner[i % 4][0], inner[i % 4][1]);
    }
    glEnd();
    glDisable(GL_BLEND);
}

bool has_offsets(const Document& doc, int row) {
    double l, b, r, t;
    plot_sheet_offsets(doc, row, &l, &b, &r, &t);
    return l > geom_tolerance || b > geom_tolerance || r > geom_tolerance || t > geom_tolerance;
}

// ---- the table --------------------------------------------------------------------------

void raw_move(PlotDevice* dev, double x, double y) {
    plot_gl_move(dev, x, y);
}

int raw_line(PlotDevice* dev, double x, double y) {
    return plot_gl_line(dev, x, y);
}

const PlotDeviceOps kGlOps = [] {
    const PlotDeviceOps& base = *plot_device_base_ops();
    PlotDeviceOps ops{};
    ops.capability = capability;
    ops.begin_sheet = plot_gl_begin_sheet;
    ops.end_sheet = plot_gl_end_sheet;
    ops.model_viewport = plot_gl_model_viewport;
    ops.sheet_text = base.sheet_text;
    ops.picture = base.picture;
    ops.section_view = plot_gl_section_view;
    ops.label_view = nullptr;
    ops.content_2d = base.content_2d;
    ops.sheet_dimension = base.sheet_dimension;
    ops.partslist_table = base.partslist_table;
    ops.clip_begin = plot_gl_clip_begin;
    ops.clip_end = plot_gl_clip_end;
    ops.pen = plot_gl_pen;
    ops.line_type = plot_gl_line_type;
    ops.move_phase = plot_gl_move_phase;
    ops.line_phase = plot_gl_line_phase;
    ops.move = plot_gl_move;
    ops.line = plot_gl_line;
    ops.raw_move = raw_move;
    ops.raw_line = raw_line;
    ops.dot = nullptr;
    ops.filled_triangle = plot_gl_filled_triangle;
    ops.text = plot_gl_text;
    ops.text_spec = plot_gl_text_spec;
    ops.image_file = plot_gl_image_file;
    ops.image_pixels = plot_gl_image_pixels;
    return ops;
}();

}  // namespace

// =============================================================================
// Life
// =============================================================================

int plot_gl_device_init(GlPlotDevice* device, Document* doc) {
    *device = GlPlotDevice{};
    plot_device_init(&device->base, doc);
    device->base.ops = &kGlOps;
    device->viewport = ViewPaneRect{0, 0, 1, 1, 1.0};
    device->aspect = 1.0;
    device->capability = 1;
    for (double& c : device->paper) c = 1.0;
    return 0;
}

void plot_gl_device_free(GlPlotDevice* device) {
    // A sheet that never ended leaves nothing behind.
    if (batch_open(device)) ogl2_batch_end(&device->batch);
    delete device->saved_clip;
    plot_device_free(&device->base);
    *device = GlPlotDevice{};
}

PlotDevice* plot_gl_device_for_view(Document* doc, const PlotRenderTargets* targets) {
    auto* device = new (std::nothrow) GlPlotDevice{};
    if (!device) return nullptr;
    plot_gl_device_init(device, doc);
    device->capability = 0;
    if (targets) {
        device->viewport = targets->rect;
        device->aspect = targets->rect.height > 0
                             ? static_cast<double>(targets->rect.width) / targets->rect.height
                             : 1.0;
        device->camera = targets->camera;
        device->clear_mask = targets->clear_mask;
        device->set_mask = targets->set_mask;
        for (int i = 0; i < 4; ++i) device->paper[i] = targets->paper[i];
        device->state = targets->state;
        device->buffers = targets->buffers;
        device->frame_copy = targets->frame_copy;
        device->keep_contents = targets->keep_contents;
        if (targets->keep_contents) device->paper_inside = targets->paper_inside;
        device->frames[0] = targets->frames[0];
        device->frames[1] = targets->frames[1];
        device->canvas = targets->canvas;
        device->stream_fence_by_caller = targets->stream_fence_by_caller;
    }
    return &device->base;
}

void plot_gl_device_release(PlotDevice* device) {
    if (!device) return;
    auto* d = gl(device);
    plot_gl_device_free(d);
    delete d;
}

// =============================================================================
// Sheet begin and end
// =============================================================================

void plot_gl_begin_sheet(PlotDevice* dev, int row) {
    GlPlotDevice* d = gl(dev);
    Document* doc = dev->doc;
    if (d->camera == nullptr) return;
    ViewTransform& cam = *d->camera;
    const double window_w = cam.x1 - cam.x0;
    const double window_h = cam.y1 - cam.y0;
    if (window_w == 0.0 || window_h == 0.0) return;

    // 1. The sheet's pens at this zoom.
    const double pixels_per_mm = d->viewport.width / (window_w * kMmPerPlotUnit);
    ogl2_pen_colours_for_plot(doc, row);
    ogl2_pen_widths_for_plot(doc, pixels_per_mm, row);

    // 2. Into the sheet's image (without one, the target bound now),
    // cleared to transparent unless it already holds what the sheet lies on.
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT | GL_DEPTH_BUFFER_BIT |
                 GL_TEXTURE_BIT | GL_VIEWPORT_BIT | GL_SCISSOR_BIT | GL_TRANSFORM_BIT |
                 GL_LINE_BIT);
    ogl2_set_viewport(&d->viewport);
    if (d->state != nullptr && d->buffers != nullptr && d->frame_copy != nullptr)
        ogl2_render_target_push(d->state, d->buffers, d->frame_copy, &d->viewport, 0,
                                d->keep_contents, &d->saved_target);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (!d->keep_contents) {
        glClearColor(0, 0, 0, 0);
        glEnable(GL_SCISSOR_TEST);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    }

    // 3. The plot camera and the batch.
    ogl2_camera_load_gl(&cam);
    ogl2_batch_begin_fixed_scale(&d->batch, &cam);
    // The batch draws through the camera as it is: its overlay projection
    // flattens depth, which makes the matrix singular, and drivers that
    // carry the user clip planes into clip space through the projection's
    // inverse would then cut every line. The sheet is flat and depth-tested
    // nowhere, so nothing needs the flattening.
    d->batch.transform = cam;
    d->in_sheet = 1;
    d->frames_onto_target = 0;

    // 4. Texts: sheet units to canvas pixels, sizes in millimetres.
    d->text.x_offset = -cam.x0;
    d->text.y_offset = -cam.y0;
    d->text.pixels_per_unit = d->viewport.width / window_w;
    d->text.text_scale = kPlotUnitsPerMm * d->text.pixels_per_unit;

    // 5. The canvas clip as the sheet found it.
    delete d->saved_clip;
    d->saved_clip = nullptr;
    d->saved_clip_on = 0;
    if (QPainter* p = painter(d)) {
        d->saved_clip_on = p->hasClipping() ? 1 : 0;
        d->saved_clip = new (std::nothrow) QRegion(p->clipRegion());
    }

    // 6.-7. The shadow on the screen, then the paper.
    double w = 0, H = 0;
    plot_sheet_size(*doc, row, &w, &H);
    if (d->capability == 0) draw_shadow(w, H);
    glColor4d(d->paper[0], d->paper[1], d->paper[2], d->paper[3]);
    fill_paper(w, H, d->paper_inside);
}

void plot_gl_end_sheet(PlotDevice* dev, int row) {
    GlPlotDevice* d = gl(dev);
    Document* doc = dev->doc;
    if (!d->in_sheet) return;
    d->in_sheet = 0;
    ViewTransform& cam = *d->camera;

    // 1. The frames of the viewports and items the plot view has picked or
    // is about to pick, over everything the sheet drew.
    flush(d);
    clip_planes_off();
    reset_canvas_clip(d);
    view_overlay_sheet_item_frames(doc, row, &cam);

    // 2. The screen's band and caption, with no clip left over.
    if (d->capability == 0) {
        double w = 0, H = 0;
        plot_sheet_size(*doc, row, &w, &H);
        ogl2_camera_load_gl(&cam);
        if (has_offsets(*doc, row)) draw_band(*doc, row, w, H);
        GlTextParams params{};
        ogl2_text_params_from_view(&params, d->canvas, &d->viewport, &cam);
        plot_gl_paper_caption(doc, row, w, H, &cam, &params);
    }

    // 3. Every line of the sheet, then back to the window's target.
    if (d->stream_fence_by_caller)
        ogl2_batch_end_unfenced(&d->batch);
    else
        ogl2_batch_end(&d->batch);
    if (d->state != nullptr && d->buffers != nullptr && d->frame_copy != nullptr)
        ogl2_render_target_pop(d->state, &d->saved_target);
    d->saved_target = RenderTargetSave{};
    clip_planes_off();
    glPopAttrib();
}

// =============================================================================
// Clipping
// =============================================================================

void plot_gl_clip_planes(double x0, double y0, double x1, double y1, double planes[4][4]) {
    const double p[4][4] = {{1, 0, 0, -x0}, {0, 1, 0, -y0}, {-1, 0, 0, x1}, {0, -1, 0, y1}};
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k) planes[i][k] = p[i][k];
}

void plot_gl_canvas_clip_rect(const GlTextTransform& text, double x0, double y0, double x1,
                              double y1, int out[4]) {
    const double ppu = text.pixels_per_unit;
    out[0] = static_cast<int>((x0 + text.x_offset) * ppu);
    out[1] = static_cast<int>(-(y1 + text.y_offset) * ppu);
    out[2] = static_cast<int>((x1 - x0) * ppu);
    out[3] = static_cast<int>((y1 - y0) * ppu);
}

int plot_gl_clip_begin(PlotDevice* dev, double x0, double y0, double x1, double y1) {
    GlPlotDevice* d = gl(dev);
    plot_base_clip_begin(dev, x0, y0, x1, y1);
    if (!batch_open(d)) return 0;
    flush(d);
    // The planes are given in sheet units: the plot camera's model-view
    // takes them to eye space.
    ogl2_camera_load_gl(d->camera);
    double planes[4][4];
    plot_gl_clip_planes(x0, y0, x1, y1, planes);
    for (int i = 0; i < 4; ++i) {
        glClipPlane(GL_CLIP_PLANE0 + i, planes[i]);
        glEnable(GL_CLIP_PLANE0 + i);
    }
    reset_canvas_clip(d);
    if (QPainter* p = painter(d)) {
        int r[4];
        plot_gl_canvas_clip_rect(d->text, x0, y0, x1, y1, r);
        p->setClipRect(QRect(r[0], r[1], r[2], r[3]), Qt::IntersectClip);
    }
    return 0;
}

int plot_gl_clip_end(PlotDevice* dev) {
    GlPlotDevice* d = gl(dev);
    plot_base_clip_end(dev);
    if (!batch_open(d)) return 0;
    flush(d);
    clip_planes_off();
    reset_canvas_clip(d);
    return 0;
}

// =============================================================================
// Lines, fills and texts
// =============================================================================

void plot_gl_pen(PlotDevice* dev, int pen) {
    GlPlotDevice* d = gl(dev);
    if (d->lines_off || !batch_open(d)) return;
    ogl2_batch_set_pen(&d->batch, pen, 1);
}

void plot_gl_line_type(PlotDevice* dev, int line_type) {
    GlPlotDevice* d = gl(dev);
    dev->line_type = line_type;
    if (d->lines_off || !batch_open(d)) return;
    ogl2_batch_set_linetype(&d->batch, line_type);
}

void plot_gl_move_phase(PlotDevice* dev, double x, double y, double length) {
    GlPlotDevice* d = gl(dev);
    dev->x = x;
    dev->y = y;
    if (d->lines_off || !batch_open(d)) return;
    ogl2_batch_move_to_with_length(&d->batch, x, y, length);
}

void plot_gl_line_phase(PlotDevice* dev, double x, double y, double length) {
    GlPlotDevice* d = gl(dev);
    dev->x = x;
    dev->y = y;
    if (d->lines_off || !batch_open(d)) return;
    ogl2_batch_line_to_with_length(&d->batch, x, y, length);
}

void plot_gl_move(PlotDevice* dev, double x, double y) {
    GlPlotDevice* d = gl(dev);
    dev->x = x;
    dev->y = y;
    if (d->lines_off || !batch_open(d)) return;
    ogl2_batch_set_linetype(&d->batch, 1);
    ogl2_batch_move_to_with_length(&d->batch, x, y, 0.0);
}

int plot_gl_line(PlotDevice* dev, double x, double y) {
    GlPlotDevice* d = gl(dev);
    dev->x = x;
    dev->y = y;
    if (d->lines_off || !batch_open(d)) return 0;
    ogl2_batch_set_linetype(&d->batch, 1);
    ogl2_batch_line_to_with_length(&d->batch, x, y, 0.0);
    return 0;
}

void plot_gl_filled_triangle(PlotDevice* dev, double x1, double y1, double x2, double y2, double x3,
                             double y3, const TriangleFill* fill) {
    GlPlotDevice* d = gl(dev);
    if (d->lines_off || !batch_open(d) || fill == nullptr) return;
    BatchTriangle t{};
    t.pen = fill->pen;
    t.file_name = fill->image_name;
    if (fill->image_size != nullptr) {
        t.pixels = static_cast<const std::uint8_t*>(fill->image_pixels);
        t.width = fill->image_size[0];
        t.height = fill->image_size[1];
    }
    for (int i = 0; i < 3; ++i) {
        t.u[i] = fill->corner_uvw[i][0];
        t.v[i] = fill->corner_uvw[i][1];
        t.q[i] = fill->corner_uvw[i][2];
    }
    ClipPlanesOff uploads_unclipped;  // a texture made on the way is drawn unclipped
    ogl2_batch_textured_triangle(&d->batch, x1, y1, x2, y2, x3, y3, &t);
}

int plot_gl_text(PlotDevice* dev, double x, double y, const DrawTextSpec* spec) {
    GlPlotDevice* d = gl(dev);
    if (d->texts_off || spec == nullptr) return 0;
    return text2d_draw_gdiplus(painter(d), &d->text, x, y, spec,
                               PenColourProvider{plot_pen_colour, nullptr}, nullptr);
}

int plot_gl_text_spec(PlotDevice* dev, double x, double y, const TextItemSpec* spec) {
    GlPlotDevice* d = gl(dev);
    if (d->texts_off || spec == nullptr) return 0;
    return text2d_draw_spec(painter(d), &d->text, x, y, spec,
                            PenColourProvider{plot_pen_colour, nullptr});
}

// =============================================================================
// Pictures
// =============================================================================

void plot_gl_texture_quad(GlPlotDevice* d, unsigned texture, double x, double y, double width,
                          double height) {
    if (texture == 0) return;
    flush(d);
    blend_over();
    glBindTexture(GL_TEXTURE_2D, texture);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glBegin(GL_QUADS);
    glTexCoord2d(0, 0);
    glVertex2d(x, y);
    glTexCoord2d(1, 0);
    glVertex2d(x + width, y);
    glTexCoord2d(1, 1);
    glVertex2d(x + width, y + height);
    glTexCoord2d(0, 1);
    glVertex2d(x, y + height);
    glEnd();
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
}

int plot_gl_image_file(PlotDevice* dev, double x, double y, double width, double height,
                       const char* file) {
    GlPlotDevice* d = gl(dev);
    if (file == nullptr || *file == '\0') return -1;
    unsigned texture = ogl2_texture_cache_get(file, nullptr);
    if (texture == 0) {
        ClipPlanesOff uploads_unclipped;
        if (ogl2_texture_cache_load(file, 0) == 0) texture = ogl2_texture_cache_get(file, nullptr);
    }
    if (texture == 0) return -1;
    if (batch_open(d)) plot_gl_texture_quad(d, texture, x, y, width, height);
    return 0;
}

void plot_gl_image_pixels(PlotDevice* dev, double x, double y, double width, double height,
                          const ImageInfo* size, const std::uint8_t* pixels) {
    GlPlotDevice* d = gl(dev);
    if (size == nullptr || pixels == nullptr || !batch_open(d)) return;
    // The driver's limit: larger pixels are scaled down to it.
    GLint limit = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
    unsigned texture = 0;
    {
        ClipPlanesOff uploads_unclipped;
        if (ogl2_texture_upload(pixels, size->width, size->height, std::max<GLint>(limit, 1),
                                &texture, 0) < 0)
            return;
    }
    plot_gl_texture_quad(d, texture, x, y, width, height);
    const GLuint name = texture;
    glDeleteTextures(1, &name);
}

// =============================================================================
// Model viewports
// =============================================================================

void plot_gl_set_frame_observer(void (*observer)(const RenderPassArgs&, const ViewPaneRect&,
                                                 const ViewCamera&, int, int)) {
    g_frame_observer = observer;
}

std::uint32_t plot_gl_pass_flags(int viewport_flags, int clear, int set, int lines_off) {
    std::uint32_t flags = static_cast<std::uint32_t>(viewport_flags);
    flags &= ~static_cast<std::uint32_t>(clear);
    flags |= static_cast<std::uint32_t>(set);
    if (lines_off) flags &= ~(kRenderEdges | kRenderHatching);
    return flags;
}

int plot_gl_viewport_pixel_rect(const ViewPaneRect& vp, const ViewTransform& window,
                                const double rect[4], int pad, ViewPaneRect* out) {
    const double ww = window.x1 - window.x0, wh = window.y1 - window.y0;
    if (ww == 0.0 || wh == 0.0 || vp.width < 1 || vp.height < 1) return -1;
    const double sx = vp.width / ww, sy = vp.height / wh;
    // Rounded outwards; far-away values stay within int range.
    const auto px = [](double v) { return std::clamp(v, -1e9, 1e9); };
    long x0 = static_cast<long>(std::floor(px(vp.x + (rect[0] - window.x0) * sx))) - pad;
    long y0 = static_cast<long>(std::floor(px(vp.y + (rect[1] - window.y0) * sy))) - pad;
    long x1 = static_cast<long>(std::ceil(px(vp.x + (rect[2] - window.x0) * sx))) + pad;
    long y1 = static_cast<long>(std::ceil(px(vp.y + (rect[3] - window.y0) * sy))) + pad;
    const long vx1 = static_cast<long>(vp.x) + vp.width, vy1 = static_cast<long>(vp.y) + vp.height;
    if (x1 <= vp.x || y1 <= vp.y || x0 >= vx1 || y0 >= vy1 || x1 <= x0 || y1 <= y0) return -1;
    x0 = std::max<long>(x0, vp.x);
    y0 = std::max<long>(y0, vp.y);
    x1 = std::min(x1, vx1);
    y1 = std::min(y1, vy1);
    out->x = static_cast<int>(x0);
    out->y = static_cast<int>(y0);
    out->width = static_cast<int>(x1 - x0);
    out->height = static_cast<int>(y1 - y0);
    out->aspect = static_cast<double>(out->width) / out->height;
    return 0;
}

namespace {

// The bound target has the depth and stencil that a frame's own
// framebuffer has (packed 24 and 8 bits) and a single sample.
bool frame_buffers_alike(const OffscreenBuffers& buffers) {
    if ((buffers.flags & kOffscreenSinglePacked) == 0) return false;
    GLint depth = 0, stencil = 0, sample_buffers = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depth);
    glGetIntegerv(GL_STENCIL_BITS, &stencil);
    glGetIntegerv(GL_SAMPLE_BUFFERS, &sample_buffers);
    return depth == 24 && stencil == 8 && sample_buffers == 0;
}

}  // namespace

int plot_gl_draw_viewport_3d(GlPlotDevice* d, RenderPassArgs* args, ViewCamera* camera, int row,
                             int col) {
    Document* doc = d->base.doc;
    if (d->camera == nullptr || !batch_open(d)) return 0;
    const ViewTransform& sheet_cam = *d->camera;

    // 1. Model units to plot units.
    const double scale = plot_viewport_scale(*doc, row, col);
    if (std::fabs(scale) <= geom_tolerance) return 0;
    const double s = unit_metres_per_unit(*doc) / 2.5e-5 / scale;
    if (std::fabs(s) <= geom_tolerance) return 0;

    // 2. The pass arguments.
    args->flags = plot_gl_pass_flags(plot_viewport_flags(*doc, row, col), d->clear_mask,
                                     d->set_mask, d->lines_off);
    args->overlay_mode = kOverlayImage;
    args->subframe_count = 0;
    args->model_to_mm = s / kPlotUnitsPerMm;
    args->texts_off = d->texts_off;
    args->lines_off = d->lines_off;

    // 4. Where the viewport may draw on the sheet.
    const double ox = plot_viewport_origin_x(*doc, row, col);
    const double oy = plot_viewport_origin_y(*doc, row, col);
    double r[4] = {-kUnbounded, -kUnbounded, kUnbounded, kUnbounded};
    if (plot_viewport_fixed_window(*doc, row, col)) {
        double w[4];
        plot_viewport_window(*doc, row, col, &w[0], &w[1], &w[2], &w[3]);
        r[0] = std::trunc(ox + s * w[0]);
        r[1] = std::trunc(oy + s * w[1]);
        r[2] = std::trunc(ox + s * w[2]);
        r[3] = std::trunc(oy + s * w[3]);
        if (r[0] > r[2]) std::swap(r[0], r[2]);
        if (r[1] > r[3]) std::swap(r[1], r[3]);
    }
    double dx0, dx1, dy0, dy1;
    plot_sheet_drawing_rect(*doc, row, &dx0, &dx1, &dy0, &dy1);
    r[0] = std::max(r[0], dx0);
    r[1] = std::max(r[1], dy0);
    r[2] = std::min(r[2], dx1);
    r[3] = std::min(r[3], dy1);
    if (r[0] >= r[2] || r[1] >= r[3]) return 0;

    // 5. Its pixels, padded so that edge strokes at the border are whole.
    const int pad = static_cast<int>((ogl2_pen_width(1) + 1.0f) / 2.0f);
    ViewPaneRect px{};
    if (plot_gl_viewport_pixel_rect(d->viewport, sheet_cam, r, pad, &px) != 0) return 0;

    // 6. The pixel rectangle as the viewport's model window.
    const double units_per_px = (sheet_cam.x1 - sheet_cam.x0) / d->viewport.width;
    const double units_per_py = (sheet_cam.y1 - sheet_cam.y0) / d->viewport.height;
    camera->x0 = ((px.x - d->viewport.x) * units_per_px + sheet_cam.x0 - ox) / s;
    camera->x1 = ((px.x + px.width - d->viewport.x) * units_per_px + sheet_cam.x0 - ox) / s;
    camera->y0 = ((px.y - d->viewport.y) * units_per_py + sheet_cam.y0 - oy) / s;
    camera->y1 = ((px.y + px.height - d->viewport.y) * units_per_py + sheet_cam.y0 - oy) / s;
    camera->flags = camera->type == kCameraPerspective ? kCameraExactWindow | kCameraWindowGiven
                                                       : kCameraExactWindow;

    // 7. GL and the canvas on the pixel rectangle; the camera fitted in depth.
    flush(d);
    QPainter* p = painter(d);
    QTransform kept_transform;
    QRegion kept_clip;
    bool kept_clipping = false;
    if (p != nullptr) {
        kept_transform = p->transform();
        kept_clipping = p->hasClipping();
        kept_clip = p->clipRegion();
    }
    GLboolean planes[4];
    for (int i = 0; i < 4; ++i) planes[i] = glIsEnabled(GL_CLIP_PLANE0 + i);
    clip_planes_off();
    ogl2_set_viewport(&px);
    if (d->canvas != nullptr)
        ogl2_canvas_set_origin_clip(d->canvas, px.x, px.y, px.width, px.height);
    ViewTransform vt = ogl2_view_transform_default();
    ogl2_camera_fit_model(doc, &vt, camera, px.aspect);

    // 8. The frame, laid into the sheet; drawn straight onto a sheet that
    // has no image of its own when the target has the depth and stencil
    // of the frame's own buffers and nothing is anti-aliased: on a
    // software rasteriser laying the frame costs a fifth of rendering it.
    if (g_frame_observer) g_frame_observer(*args, px, *camera, row, col);
    if (d->state != nullptr && d->buffers != nullptr && d->frames[0] != nullptr) {
        ViewPaneFrame frame{};
        if (d->frame_copy == nullptr && (args->flags & kRenderAntialias) == 0 &&
            frame_buffers_alike(*d->buffers)) {
            ogl2_render_frame_onto(doc, args, d->canvas, &px, camera, &vt, &frame, row, col);
            // With half of the sheet's viewports drawn, the rasteriser
            // starts on them while the other half is prepared. A sheet
            // drawn as one piece leaves the rasteriser idle until the
            // whole sheet is queued; a piece per viewport gives it too
            // little of the target at a time to keep all its threads busy.
            const int viewports = plot_viewport_count(*doc, row);
            if (++d->frames_onto_target == viewports / 2) start_queued_drawing();
        } else {
            ogl2_render_frame(doc, args, d->state, d->buffers, d->frames[0], d->canvas,
                              d->frames[1], &px, camera, &vt, &frame, row, col);
            ogl2_set_viewport(&px);
            ogl2_draw_frame_texture(d->frames[0], px.x, px.y, px.width, px.height, 0, 1.0,
                                    kBlendPremultiplied);
        }
    }

    // 9. Everything back as the sheet had it.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    ogl2_set_viewport(&d->viewport);
    if (p != nullptr) {
        p->setTransform(kept_transform);
        if (kept_clipping)
            p->setClipRegion(kept_clip);
        else
            p->setClipping(false);
    }
    ogl2_camera_load_gl(d->camera);
    for (int i = 0; i < 4; ++i)
        if (planes[i]) glEnable(GL_CLIP_PLANE0 + i);
    return 0;
}

namespace {

// A camera of the view type with the viewport's angles or perspective.
ViewCamera viewport_camera(const Document& doc, int row, int col, int type) {
    ViewCamera c{};
    ogl2_camera_record_init(&c);
    c.type = type;
    if (type == kCameraAxonometric) {
        plot_viewport_angles(doc, row, col, &c.pitch, &c.yaw);
    } else if (type == kCameraPerspective) {
        double block[9];
        plot_viewport_perspective_camera(doc, row, col, block);
        c.eye = {block[0], block[1], block[2]};
        c.target = {block[3], block[4], block[5]};
        c.view_angle = block[6];
        c.near_limit = block[7];
        c.aspect = block[8];
    }
    return c;
}

}  // namespace

int plot_gl_model_viewport(PlotDevice* dev, int row, int col) {
    int type = plot_viewport_kind(*dev->doc, row, col);
    plot_kind_to_view_type(&type);
    ViewCamera camera = viewport_camera(*dev->doc, row, col, type);
    RenderPassArgs args{};
    args.single_part = 0;
    return plot_gl_draw_viewport_3d(gl(dev), &args, &camera, row, col);
}

int plot_gl_section_view(PlotDevice* dev, int row, int col) {
    Document* doc = dev->doc;
    char text[260] = "";
    plot_viewport_text(*doc, row, col, text, sizeof text);
    const int section = section_find_by_number_text(*doc, text);
    if (section < 0) return -1;
    const int group = section_part(*doc, section);
    if (group == 0) return 0;
    ViewCamera camera = viewport_camera(*doc, row, col, section_axis(*doc, section));
    RenderPassArgs args{};
    args.single_part = group;
    return plot_gl_draw_viewport_3d(gl(dev), &args, &camera, row, col);
}
