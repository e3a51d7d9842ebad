// The 3D view's GL window (see proj_gl_window.h).
#include "views/proj_gl_window.h"

#include <QResizeEvent>

#include "foundation/drawing_units.h"
#include "model/document.h"
#include "ogl2/background.h"
#include "ogl2/frame.h"
#include "ogl2/glsl_programs.h"
#include "ogl2/geometry_upload.h"
#include "ogl2/linetype_textures.h"
#include "ogl2/pen_textures.h"
#include "ogl2/services_used.h"
#include "ogl2/shared_context.h"
#include "ogl2/view_transform.h"
#include "ogl2/viewport.h"
#include "views/view_camera.h"

namespace {
// Private view messages this window answers itself; any other message goes to the base class.
constexpr unsigned kMsgRedraw = 0x8004;
constexpr unsigned kMsgDisplayFlags = 0x8005;
}  // namespace

// Sets only records: no GL object exists until Setup runs, at the latest on the first paint. The
// pass arguments start with kViewStartFlags, the window overlay mode and no sub-frames.
Ogl2ProjWindow::Ogl2ProjWindow(Document* doc) : doc_(doc) {
    args_.flags = kViewStartFlags;
    args_.overlay_mode = kOverlayWindow;
    args_.subframe_count = 0;
    view_camera_init(&camera_, kCameraAxonometric, -360, -360, nullptr);
    view_ = ogl2_view_transform_default();
    ogl2_pane_frame_init(&frame_);
}

Ogl2ProjWindow::~Ogl2ProjWindow() { free_gl_objects(); }

// Can be called on every paint. The context is created only when there is none, and the GL objects
// only while gl_objects_ is false. The canvases start at 1x1. resize_targets, which returns early
// unless gl_objects_ is already true, then sizes every target to the client area.
int Ogl2ProjWindow::Setup() {
    if (gl_context() == nullptr) {
        const int rc = Create();
        if (rc != 0) return rc;
    }
    if (gl_objects_) return 0;
    MakeCurrent();
    ogl2_offscreen_create(&buffers_);
    ogl2_frame_texture_create(&accumulation_);
    ogl2_frame_texture_create(&subframe_);
    ogl2_canvas_create(&canvases_[0], 1, 1);
    ogl2_canvas_create(&canvases_[1], 1, 1);
    gl_objects_ = true;
    resize_targets();
    ogl2_make_shared_context_current();
    return 0;
}

// Without a context nothing can be deleted, so the objects and the flag are left as they are.
// Objects are freed in the reverse order of Setup.
void Ogl2ProjWindow::free_gl_objects() {
    if (!gl_objects_ || gl_context() == nullptr) return;
    MakeCurrent();
    ogl2_canvas_free(&canvases_[1]);
    ogl2_canvas_free(&canvases_[0]);
    ogl2_frame_texture_delete(&subframe_);
    ogl2_frame_texture_delete(&accumulation_);
    ogl2_offscreen_free(&buffers_);
    gl_objects_ = false;
    ogl2_make_shared_context_current();
}

// The client size changed: buffers, textures and canvases follow it.
void Ogl2ProjWindow::resize_targets() {
    // Skipped before Setup and for an empty client area. Buffers and frame textures are resized in
    // place, the frame textures after the buffers they are handed. The canvases are freed and made
    // anew at the new size.
    const int w = client_width(), h = client_height();
    if (!gl_objects_ || w < 1 || h < 1) return;
    MakeCurrent();
    ogl2_offscreen_resize(&buffers_, w, h);
    ogl2_frame_texture_resize(&accumulation_, w, h, &buffers_);
    ogl2_frame_texture_resize(&subframe_, w, h, &buffers_);
    for (GlCanvas& c : canvases_) {
        ogl2_canvas_free(&c);
        ogl2_canvas_create(&c, w, h);
    }
}

// The base class handles the event before the targets are resized to the client size.
void Ogl2ProjWindow::resizeEvent(QResizeEvent* event) {
    Ogl2RenderingContext::resizeEvent(event);
    resize_targets();
    ogl2_make_shared_context_current();
}

int Ogl2ProjWindow::RenderPane() {
    const int w = client_width(), h = client_height();
    if (!gl_objects_ || w < 1 || h < 1) return -1;
    MakeCurrent();
    const double scale = unit_document_scale_factor(*doc_);
    // model_to_mm is the inverse of the document's unit scale, e.g. 1000 gives 0.001. A zero scale
    // falls back to 1 instead of dividing by zero.
    args_.model_to_mm = scale != 0 ? 1.0 / scale : 1.0;
    ogl2_pen_colours_from_document(doc_);
    ogl2_pen_widths_fixed(doc_, 0);

    // The one pane covers the whole client area; aspect is width over height, e.g. 800x600 gives
    // 1.333. The check above guarantees h >= 1.
    const ViewPaneRect pane{0, 0, w, h, double(w) / h};
    // The camera is completed and fitted to the model on every render, not once at construction.
    view_camera_complete(doc_, &camera_, 0);
    ogl2_camera_fit_model(doc_, &view_, &camera_, pane.aspect);
    ogl2_render_frame(doc_, &args_, render_target_state(), &buffers_, &accumulation_,
                      &canvases_[0], &subframe_, &pane, &camera_, &view_, &frame_, 0, 0);

    // Composition order: background first, then the accumulated frame texture with premultiplied
    // blending, then canvas 0 on top.
    ogl2_set_viewport(&pane);
    ogl2_draw_background(doc_, &frame_, &view_, nullptr);
    ogl2_draw_frame_texture(&accumulation_, 0, 0, w, h, 0, 1.0, kBlendPremultiplied);
    ogl2_canvas_upload_rect(&canvases_[0], 0, 0, w, h);
    ogl2_canvas_draw(&canvases_[0], 0);
    // The canvas is cleared after drawing, so the next render starts from an empty canvas.
    ogl2_canvas_clear_rect(&canvases_[0], 0, 0, w, h);
    return 0;
}

void Ogl2ProjWindow::OnPaint() {
    if (Setup() != 0) return;
    // Buffers are swapped only when RenderPane drew; otherwise the front buffer stays as it was.
    if (RenderPane() == 0) SwapBuffers();
    ogl2_make_shared_context_current();
}

intptr_t Ogl2ProjWindow::OnViewMessage(unsigned message, uintptr_t wparam, intptr_t lparam) {
    switch (message) {
    case kMsgRedraw: Invalidate(); return 1;
    // Hands out a pointer to the live pass arguments, so the caller can change the flags in place.
    case kMsgDisplayFlags: return reinterpret_cast<intptr_t>(&args_);
    default: return Ogl2RenderingContext::OnViewMessage(message, wparam, lparam);
    }
}

// ---- what the renderer asks of a GL view window ---------------------------------------

int view_gl_window_targets(Ogl2RenderingContext* view, Ogl2WindowTargets* out) {
    *out = Ogl2WindowTargets{};
    // Any other kind of GL window gets -1 with zeroed targets.
    auto* w = dynamic_cast<Ogl2ProjWindow*>(view);
    if (!w) return -1;
    out->state = w->render_target_state();
    out->buffers = w->offscreen();
    out->accumulation = w->accumulation();
    out->subframe = w->subframe();
    out->canvas = w->canvas(0);
    // Reports 0x0 until Setup has made the GL objects.
    out->client_width = w->has_gl_objects() ? w->client_width() : 0;
    out->client_height = w->has_gl_objects() ? w->client_height() : 0;
    return 0;
}

// Null gives 0 without touching any context.
int view_gl_make_current(Ogl2RenderingContext* view) { return view ? view->MakeCurrent() : 0; }

// The pane mask is ignored: the whole window repaints.
void view_gl_redraw(Ogl2RenderingContext* view, unsigned /*pane_mask*/) {
    if (view) view->Invalidate();
}
