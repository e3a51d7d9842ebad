// The plot view window (see plot_display.h).
#include "platform/gl_headers.h"

#include "views/plot_display.h"

#include <QPainter>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

#include "app/command_exec.h"
#include "app/input_context.h"
#include "app/services_used.h"
#include "foundation/command_ids.h"
#include "foundation/degree_math.h"
#include "foundation/services_used.h"
#include "model/document.h"
#include "model/pens.h"
#include "ogl2/background.h"
#include "ogl2/line_batch.h"
#include "ogl2/shared_context.h"
#include "ogl2/view_transform.h"
#include "ogl2/viewport.h"
#include "views/plot_navigation.h"
#include "views/plot_overlays.h"
#include "views/services_used.h"
#include "views/view_messages.h"
#include "views/view_registry.h"

namespace {

constexpr int kGateClassDoubleClick = 64;
constexpr int kKindWindow = 8;  // input kinds asked of the running contexts
constexpr int kKindView = 1;
constexpr int kPaperPen = 21;  // the overlay pen whose screen colour the paper takes

bool has_area(const ViewDirtyRect& r) {
    return r.x1 > r.x0 && r.y1 > r.y0;
}

// Rows of the canvas bands looked at for texts: a sheet's texts fill few.
constexpr int kCanvasBandRows = 32;

// The canvas blended over the window only where it holds anything: on a
// software rasteriser a whole-window blend costs as much as a model view.
void draw_canvas_parts(const GlCanvas& canvas, const std::vector<CanvasRect>& parts) {
    if (parts.empty()) return;
    glEnable(GL_SCISSOR_TEST);
    for (const CanvasRect& r : parts) {
        glScissor(r.x, r.y, r.width, r.height);
        ogl2_canvas_draw(&canvas, 0);
    }
    glDisable(GL_SCISSOR_TEST);
}

// The window pixels that the sheet's paper (0, 0)-(w, H) covers whole
// under the view's transform, one pixel in from its edges so that rounding
// in the rasteriser cannot leave a pixel of it undrawn; empty when none.
ViewRect paper_pixels(const ViewRect& vp, const ViewTransform& window, double w, double H) {
    const ViewRect none{0, 0, 0, 0, 1.0};
    const double ww = window.x1 - window.x0, wh = window.y1 - window.y0;
    if (ww <= 0.0 || wh <= 0.0 || vp.width < 1 || vp.height < 1) return none;
    const double sx = vp.width / ww, sy = vp.height / wh;
    const auto px = [](double v) { return std::clamp(v, -1e9, 1e9); };
    long x0 = static_cast<long>(std::ceil(px(vp.x + (0.0 - window.x0) * sx))) + 1;
    long y0 = static_cast<long>(std::ceil(px(vp.y + (0.0 - window.y0) * sy))) + 1;
    long x1 = static_cast<long>(std::floor(px(vp.x + (w - window.x0) * sx))) - 1;
    long y1 = static_cast<long>(std::floor(px(vp.y + (H - window.y0) * sy))) - 1;
    x0 = std::max<long>(x0, vp.x);
    y0 = std::max<long>(y0, vp.y);
    x1 = std::min<long>(x1, static_cast<long>(vp.x) + vp.width);
    y1 = std::min<long>(y1, static_cast<long>(vp.y) + vp.height);
    if (x1 <= x0 || y1 <= y0) return none;
    return ViewRect{static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
                    static_cast<int>(y1 - y0), double(x1 - x0) / double(y1 - y0)};
}

// The whole render target in one colour (red, green, blue, alpha); the
// clear colour is left as it was.
void fill_target(const double colour[4]) {
    GLfloat kept[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, kept);
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(GLfloat(colour[0]), GLfloat(colour[1]), GLfloat(colour[2]), GLfloat(colour[3]));
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(kept[0], kept[1], kept[2], kept[3]);
    if (scissor) glEnable(GL_SCISSOR_TEST);
}

// The background's one colour (red, green, blue, alpha 1) when its four
// corners have the same colour: the gradient then computes exactly that
// colour at every pixel.
bool uniform_background(const Document& doc, double colour[4]) {
    const double* c = doc.settings.background;
    for (int corner = 1; corner < 4; ++corner)
        for (int k = 0; k < 3; ++k)
            if (c[3 * corner + k] != c[k]) return false;
    colour[0] = c[0];
    colour[1] = c[1];
    colour[2] = c[2];
    colour[3] = 1.0;
    return true;
}

// Nothing but the colour decides what the background's quad writes: no
// blending or test that would keep a pixel from taking it, every channel
// writable. A clear then writes what the quad would.
bool background_clear_state() {
    for (GLenum cap : {GL_BLEND, GL_DEPTH_TEST, GL_STENCIL_TEST, GL_ALPHA_TEST, GL_COLOR_LOGIC_OP})
        if (glIsEnabled(cap)) return false;
    GLboolean mask[4] = {};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    return mask[0] && mask[1] && mask[2] && mask[3];
}

// The background everywhere but in `hole`, which the opaque paper covers
// anyway: up to four bands round it. A background of one colour is cleared
// into them: on a software rasteriser the gradient's quads over the bands
// cost a tenth of a model viewport's frame, the clears a third of that.
void draw_background_around(Document* doc, ViewTransform* transform, const ViewRect& vp,
                            const ViewRect& hole) {
    if (hole.width <= 0 || hole.height <= 0) {
        ogl2_draw_background(doc, nullptr, transform, nullptr);
        return;
    }
    const int x1 = vp.x + vp.width, y1 = vp.y + vp.height;
    const int top = hole.y + hole.height, right = hole.x + hole.width;
    const int bands[4][4] = {{vp.x, vp.y, vp.width, hole.y - vp.y},
                             {vp.x, top, vp.width, y1 - top},
                             {vp.x, hole.y, hole.x - vp.x, hole.height},
                             {right, hole.y, x1 - right, hole.height}};
    double colour[4] = {};
    const bool clear = uniform_background(*doc, colour) && background_clear_state();
    GLfloat kept[4] = {};
    if (clear) {
        glGetFloatv(GL_COLOR_CLEAR_VALUE, kept);
        glClearColor(GLfloat(colour[0]), GLfloat(colour[1]), GLfloat(colour[2]), 1.0f);
    }
    glEnable(GL_SCISSOR_TEST);
    for (const auto& b : bands) {
        if (b[2] <= 0 || b[3] <= 0) continue;
        glScissor(b[0], b[1], b[2], b[3]);
        if (clear)
            glClear(GL_COLOR_BUFFER_BIT);
        else
            ogl2_draw_background(doc, nullptr, transform, nullptr);
    }
    glDisable(GL_SCISSOR_TEST);
    if (clear) glClearColor(kept[0], kept[1], kept[2], kept[3]);
}

}  // namespace

// =============================================================================
// Life
// =============================================================================

Ogl2PlotDisplay::Ogl2PlotDisplay(Document* doc) : doc_(doc) {
    setObjectName("KAVRO_Ogl2PlotDisplay");
    transform_ = ogl2_view_transform_default();
    view_history_init(&history_, kViewHistoryEntries);
    view_register_window(msg_handle());
}

Ogl2PlotDisplay::~Ogl2PlotDisplay() {
    view_unregister_window(msg_handle());
    free_gl_objects();
    view_history_free(&history_);
}

int Ogl2PlotDisplay::Setup() {
    if (gl_context() == nullptr) {
        const int rc = Create();
        if (rc != 0) return rc;
    }
    if (gl_objects_) return 0;
    MakeCurrent();
    ogl2_offscreen_create(&buffers_);
    ogl2_frame_texture_create(&frame_copy_);
    ogl2_canvas_create(&model_canvas_, 1, 1);
    for (FrameTexture& f : frames_) ogl2_frame_texture_create(&f);
    ogl2_canvas_create(&overlay_canvas_, 1, 1);
    gl_objects_ = true;
    resize_targets();
    ogl2_make_shared_context_current();
    return 0;
}

void Ogl2PlotDisplay::free_gl_objects() {
    if (!gl_objects_ || gl_context() == nullptr) return;
    MakeCurrent();
    ogl2_canvas_free(&overlay_canvas_);
    for (FrameTexture& f : frames_) ogl2_frame_texture_delete(&f);
    ogl2_canvas_free(&model_canvas_);
    ogl2_frame_texture_delete(&frame_copy_);
    ogl2_offscreen_free(&buffers_);
    gl_objects_ = false;
    ogl2_make_shared_context_current();
}

// =============================================================================
// Size
// =============================================================================

// Buffers, textures and canvases follow the client size.
void Ogl2PlotDisplay::resize_targets() {
    const int w = client_width(), h = client_height();
    if (!gl_objects_ || w < 1 || h < 1) return;
    MakeCurrent();
    glFinish();
    ogl2_offscreen_resize(&buffers_, w, h);
    if (ogl2_frame_texture_resize(&frame_copy_, w, h, &buffers_) == 0) {
        // The sheet's image in the back buffer's pixel layout (blue, green,
        // red, alpha in a 32-bit word): taking the image from the window is
        // then a plain copy both ways, read and upload.
        glBindTexture(GL_TEXTURE_2D, frame_copy_.name);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, frame_copy_.texture_width,
                     frame_copy_.texture_height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    for (FrameTexture& f : frames_) ogl2_frame_texture_resize(&f, w, h, &buffers_);
    for (GlCanvas* c : {&model_canvas_, &overlay_canvas_}) {
        ogl2_canvas_free(c);
        ogl2_canvas_create(c, w, h);
    }
    canvas_parts_.clear();
    image_opaque_ = false;
    canvas_in_image_ = false;
    pixels_width_ = pixels_height_ = 0;
    dirty_ = kViewDirtyEmpty;
}

void Ogl2PlotDisplay::resizeEvent(QResizeEvent* event) {
    Ogl2RenderingContext::resizeEvent(event);
    // A minimised or empty window keeps what it has.
    const QWindow* top = this;
    while (top->parent()) top = top->parent();
    if (top->windowState() & Qt::WindowMinimized) return;
    const int w = client_width(), h = client_height();
    if (w < 1 || h < 1) return;
    rect_ = ViewRect{0, 0, w, h, h > geom_tolerance ? double(w) / h : 1.0};
    resize_targets();
    pending_ = true;
    // The sheet takes a while to render at the new size: meanwhile the
    // window shows the background at that size, not the picture of the old
    // size and what the window system left in a new area.
    if (isExposed()) show_background();
    Invalidate();
    if (gl_objects_) ogl2_make_shared_context_current();
}

// A window just shown holds what the window system left there (the other
// view's picture, moved with the bars, or black) until its first swap. When
// the sheet must be rendered first, that would stay for the whole render:
// the background goes up at once and the sheet follows in the next paint.
void Ogl2PlotDisplay::exposeEvent(QExposeEvent* event) {
    if (isExposed() && pending_ && state_.sheet_id != 0 && Setup() == 0 && show_background()) {
        QWindow::exposeEvent(event);
        Invalidate();
        return;
    }
    Ogl2DisplayBase::exposeEvent(event);
}

bool Ogl2PlotDisplay::show_background() {
    if (!gl_objects_ || state_.sheet_id == 0 || rect_.width < 1 || rect_.height < 1) return false;
    MakeCurrent();
    ogl2_set_viewport(&rect_);
    view_plot_camera_setup(&transform_, &state_, rect_.aspect);
    ogl2_draw_background(doc_, nullptr, &transform_, nullptr);
    const bool swapped = SwapBuffers() == 0;
    ogl2_make_shared_context_current();
    return swapped;
}

// =============================================================================
// The base's virtual operations
// =============================================================================

std::pair<WindowHandle, int> Ogl2PlotDisplay::HitTestView(int x, int y) {
    const bool inside = x >= 0 && y >= 0 && x < client_width() && y < client_height();
    return {msg_handle(), inside ? kViewIndexPlot : -1};
}

ViewRect* Ogl2PlotDisplay::GetViewRect(int view_index) {
    return view_index == kViewIndexPlot ? &rect_ : nullptr;
}

int Ogl2PlotDisplay::OnViewDrag(WindowHandle window, int view_index, int button, int modifiers,
                                double x, double y) {
    return view_plot_drag_dispatch(doc_, window, view_index, button, modifiers, x, y);
}

void Ogl2PlotDisplay::RedrawIfNeeded(int view_index) {
    if (overlay_redraw_ || view_plot_needs_overlay_redraw(doc_, msg_handle(), view_index))
        platform_send_message(msg_handle(), kViewMsgRedraw, 0, 0);
}

int Ogl2PlotDisplay::OnViewWheel(WindowHandle window, int view_index, double x, double y,
                                 double amount) {
    view_plot_wheel_zoom(doc_, window, view_index, x, y, amount);
    return 1;
}

// The window's own sheet is the one clicked on; in the program it is also
// the sheet of the main frame's plot view.
int Ogl2PlotDisplay::OnViewClick(WindowHandle, int view_index, int, double x, double y) {
    if (view_index < 0 || !ui2_command_gate(kGateClassDoubleClick, 0, nullptr)) return 0;
    const int sheet = state_.sheet_id != 0 ? plot_sheet_index_by_id(*doc_, state_.sheet_id) : 0;
    if (sheet <= 0) return 0;
    double sx = 0, sy = 0;
    view_map_normalised_point(&sx, &sy, x, y, state_.x0, state_.x1, state_.y0, state_.y1);
    const int viewport = plot_viewport_at_point(doc_, sheet, sx, sy);
    if (viewport <= 0) return 0;
    plot_clicked_viewport(doc_, viewport);
    CommandArgs* args = ui2_new_shared_blob(sizeof viewport, &viewport);
    ui2_execute_command(doc_, kCmdViewportProperties, args);
    return 1;
}

// =============================================================================
// State, render targets, messages
// =============================================================================

intptr_t Ogl2PlotDisplay::SetState(const PlotViewState* state) {
    if (!state) return -1;
    if (*state == state_) return 2;
    // Sheet id 0 shows no sheet; any other id must name one.
    if (state->sheet_id != 0 && plot_sheet_index_by_id(*doc_, state->sheet_id) == 0) return -1;
    const int kind = state->sheet_id == state_.sheet_id ? kKindWindow : kKindView;
    if (!ui2_view_input_allowed(msg_handle(), kViewIndexPlot, kind)) return -2;
    state_ = *state;
    pending_ = true;
    Invalidate();
    return 1;
}

void Ogl2PlotDisplay::GetRenderTargets(PlotRenderTargets* t) {
    if (!t) return;
    t->state = render_target_state();
    t->buffers = &buffers_;
    t->frame_copy = &frame_copy_;
    t->frames[0] = &frames_[0];
    t->frames[1] = &frames_[1];
    t->canvas = &model_canvas_;
    t->rect = rect_;
    if (ui2_view_antialiasing(-1, 0)) t->set_mask |= kPlotRenderAntialias;
}

intptr_t Ogl2PlotDisplay::OnViewMessage(unsigned message, uintptr_t wparam, intptr_t lparam) {
    switch (message) {
        case kViewMsgRedraw:
            if (wparam != 0) pending_ = true;
            Invalidate();
            return 0;
        case kViewMsgPushHistory:
            return view_history_push_plot(&history_, &state_, sizeof state_);
        case kViewMsgPlotView:
            return reinterpret_cast<intptr_t>(&state_);
        case kViewMsgSetPlotView:
            return SetState(reinterpret_cast<const PlotViewState*>(lparam));
        case kViewMsgCommand:
            if (wparam == kCmdPreviousPlotView)
                view_history_previous_plot(&history_, msg_handle());
            else if (wparam == kCmdNextPlotView)
                view_history_next_plot(&history_, msg_handle());
            return 0;
        default:
            return Ogl2DisplayBase::OnViewMessage(message, wparam, lparam);
    }
}

// =============================================================================
// Paint
// =============================================================================

// The back buffer's picture goes through memory: a copy between the window
// and a texture is drawn as a quad over the whole window by a software
// rasteriser (the window's rows run the other way), a read and an upload of
// the same pixel layout are two copies of memory. The read must come before
// the swap, which leaves the back buffer undefined; the upload waits until
// a paint lays the image, which a sheet that is rendered again first (a
// zoom, a resize, an edit) never does.
void Ogl2PlotDisplay::keep_sheet_image(int w, int h) {
    sheet_pixels_.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, sheet_pixels_.data());
    pixels_width_ = w;
    pixels_height_ = h;
}

void Ogl2PlotDisplay::upload_sheet_image() {
    if (pixels_width_ < 1 || pixels_height_ < 1) return;
    glBindTexture(GL_TEXTURE_2D, frame_copy_.name);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, pixels_width_, pixels_height_, GL_BGRA,
                    GL_UNSIGNED_INT_8_8_8_8_REV, sheet_pixels_.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    pixels_width_ = pixels_height_ = 0;
}

void Ogl2PlotDisplay::OnPaint() {
    // A hidden view (the frame shows another main view) paints when it is
    // shown again: a swap would fail and ask for the next paint at once.
    if (!isExposed()) return;
    if (Setup() != 0) return;
    const int w = client_width(), h = client_height();
    if (w < 1 || h < 1) return;

    // 1. The sheet shown, the viewport over the whole window.
    const int row = state_.sheet_id != 0 ? plot_sheet_index_by_id(*doc_, state_.sheet_id) : 0;
    MakeCurrent();
    ogl2_set_viewport(&rect_);

    // 2. The sheet window as the view's transform.
    view_plot_camera_setup(&transform_, &state_, rect_.aspect);

    // 3. The sheet, when asked for. Its image gets the background first and
    // the sheet drawn onto it, so that every later paint lays one opaque
    // image instead of blending it over a background drawn anew. Under the
    // paper, which is drawn opaque, no background is needed. Where the
    // window has its off-screen framebuffer and no samples of its own, the
    // sheet is drawn straight into the back buffer and the image is taken
    // from there: on a software rasteriser laying the image over the
    // window costs a third of the four model views of a full sheet, the
    // read back a tenth of that.
    bool rendered = false, laid = false;
    if (pending_ && row > 0) {
        GLint sample_buffers = 0;
        glGetIntegerv(GL_SAMPLE_BUFFERS, &sample_buffers);
        const bool direct = (buffers_.flags & kOffscreenSingle) != 0 && sample_buffers == 0 &&
                            render_target_state()->bound_kind == kTargetWindow;
        // Pixels of an earlier sheet that still wait would overwrite this one.
        pixels_width_ = pixels_height_ = 0;
        PlotRenderTargets targets{};
        GetRenderTargets(&targets);
        doc_pen_colour(*doc_, doc_overlay_pen(*doc_, kPaperPen), 1, &targets.paper[0],
                       &targets.paper[1], &targets.paper[2]);
        targets.paper[3] = 1.0;
        {
            double paper_w = 0, paper_h = 0;
            plot_sheet_size(*doc_, row, &paper_w, &paper_h);
            const ViewRect inside = paper_pixels(rect_, transform_, paper_w, paper_h);
            RenderTargetSave save{};
            if (!direct)
                ogl2_render_target_push(render_target_state(), &buffers_, &frame_copy_, &rect_, 0,
                                        0, &save);
            if (inside.width > 0 && inside.height > 0) {
                // The paper's inside at once: a clear of the whole target is
                // far cheaper than the paper's quad over it.
                fill_target(targets.paper);
                targets.paper_inside = inside;
            }
            draw_background_around(doc_, &transform_, rect_, inside);
            if (!direct) ogl2_render_target_pop(render_target_state(), &save);
            image_opaque_ = true;
        }
        ogl2_canvas_set_origin_clip(&model_canvas_, rect_.x, rect_.y, rect_.width, rect_.height);
        if (direct) targets.frame_copy = nullptr;
        targets.keep_contents = 1;
        targets.camera = &transform_;
        targets.scale = 1.0;
        targets.clear_mask = kPlotViewClearMask;
        // The sheet and its canvas go to the renderer as one piece of work.
        targets.stream_fence_by_caller = direct ? 1 : 0;
        if (PlotDevice* device = plot_gl_device_for_view(doc_, &targets)) {
            plot_render_sheet(device, row, 0);
            plot_gl_device_release(device);
        }
        MakeCurrent();
        ogl2_set_viewport(&rect_);
        // The canvas is looked through while the renderer still draws the
        // sheet. Drawn in the window, the sheet takes its canvas into its
        // image: later paints lay both at once, and the window's last
        // drawing of this paint goes with the sheet's instead of after the
        // read back.
        canvas_parts_ = ogl2_canvas_content(&model_canvas_, kCanvasBandRows);
        for (const CanvasRect& r : canvas_parts_)
            ogl2_canvas_upload_rect(&model_canvas_, r.x, r.y, r.width, r.height);
        if (direct) {
            draw_canvas_parts(model_canvas_, canvas_parts_);
            ogl2_batch_fence_stream();
            keep_sheet_image(w, h);
        }
        canvas_in_image_ = direct;
        rendered = true;
        ++sheet_renders_;
        laid = direct;
    }

    // 4. Background, the sheet's image and its canvas. A view without a
    // sheet shows no old image. An image that holds the background is laid
    // as it is (unless the sheet was drawn in the window just now).
    if (laid) {
        // The window holds the image already.
    } else if (state_.sheet_id != 0 && image_opaque_) {
        upload_sheet_image();
        ogl2_draw_frame_texture(&frame_copy_, 0, 0, w, h, 0, 1.0, kBlendReplace);
    } else {
        ogl2_draw_background(doc_, nullptr, &transform_, nullptr);
        if (state_.sheet_id != 0) {
            upload_sheet_image();
            ogl2_draw_frame_texture(&frame_copy_, 0, 0, w, h, 0, 1.0, kBlendPremultiplied);
        }
    }
    if (state_.sheet_id != 0 && !canvas_in_image_) draw_canvas_parts(model_canvas_, canvas_parts_);

    // 5. Overlays: what the last paint drew goes, the pass draws anew.
    const ViewDirtyRect old = dirty_;
    if (has_area(old))
        ogl2_canvas_upload_rect(&overlay_canvas_, old.x0, old.y0, old.x1 - old.x0, old.y1 - old.y0);
    dirty_ = kViewDirtyEmpty;
    ogl2_canvas_set_origin_clip(&overlay_canvas_, rect_.x, rect_.y, rect_.width, rect_.height);
    overlay_redraw_ = view_overlay_plot(doc_, render_target_state(), &overlay_canvas_, msg_handle(),
                                        kViewIndexPlot, &rect_, &transform_, &dirty_);
    if (overlay_redraw_) {
        if (has_area(dirty_))
            ogl2_canvas_upload_rect(&overlay_canvas_, dirty_.x0, dirty_.y0, dirty_.x1 - dirty_.x0,
                                    dirty_.y1 - dirty_.y0);
        ogl2_set_viewport(&rect_);
        ogl2_canvas_draw(&overlay_canvas_, 0);
    }

    // 6.
    SwapBuffers();
    // Everything the sheet drew on the canvas lies in its parts; the painter
    // is left unturned and clipped to the window, as a whole clear leaves it.
    if (rendered) {
        for (const CanvasRect& r : canvas_parts_)
            ogl2_canvas_clear_rect(&model_canvas_, r.x, r.y, r.width, r.height);
        if (QPainter* p = ogl2_canvas_graphics(&model_canvas_)) {
            p->resetTransform();
            p->setClipRect(QRect(0, 0, w, h));
        }
    }
    if (has_area(dirty_))
        ogl2_canvas_clear_rect(&overlay_canvas_, dirty_.x0, dirty_.y0, dirty_.x1 - dirty_.x0,
                               dirty_.y1 - dirty_.y0);
    ogl2_make_shared_context_current();
    pending_ = false;
    ++paint_count_;
}
