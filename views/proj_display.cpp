// The 3D view window (see proj_display.h).
#include "platform/gl_headers.h"

#include "views/proj_display.h"

#include <QGuiApplication>
#include <QResizeEvent>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/app_settings.h"
#include "app/command_exec.h"
#include "app/input_context.h"
#include "app/services_used.h"
#include "foundation/command_ids.h"
#include "model/drawing_units.h"
#include "foundation/ui_texts.h"
#include "model/document.h"
#include "model/pens.h"
#include "model/services_used.h"
#include "ogl2/background.h"
#include "ogl2/frame.h"
#include "ogl2/pen_textures.h"
#include "ogl2/services_used.h"
#include "ogl2/shared_context.h"
#include "ogl2/view_transform.h"
#include "ogl2/viewport.h"
#include "projectfile/services_used.h"
#include "views/services_used.h"
#include "views/view_camera.h"
#include "views/view_commands.h"
#include "views/view_menu_commands.h"
#include "views/view_messages.h"
#include "views/view_navigation.h"
#include "views/view_registry.h"
#include "platform/window_handle.h"

namespace {

// The display pen whose screen colour the separator cross takes (pen 29
// by default).
constexpr int kSeparatorDisplayPen = 9;

// Passed to ui2_command_gate in OnViewClick; a click is handled only while that gate returns
// non-zero.
constexpr int kGateClassDoubleClick = 64;

// Turns a pointer into the integer result of OnViewMessage, so a message can hand out the address
// of one of this window's records and the sender casts it back.
template <typename T>
intptr_t as_result(T* pointer) {
    return reinterpret_cast<intptr_t>(pointer);
}

}  // namespace

// =============================================================================
// Pure helpers
// =============================================================================

std::string view_rt_progress_text(int samples_per_pixel, double seconds) {
    // A fixed 256-byte buffer; snprintf cuts longer text short and still terminates it.
    char text[256];
    // Picks the unit by elapsed time, each resource string taking the sample count and one number:
    // 45 s goes out as 45, 90 s through the second string as 1.5, and 7200 s through the third as
    // 2.
    if (seconds < 60)
        std::snprintf(text, sizeof text, string_load_resource(25415, nullptr, 0), samples_per_pixel,
                      seconds);
    else if (seconds < 3600)
        std::snprintf(text, sizeof text, string_load_resource(25416, nullptr, 0), samples_per_pixel,
                      seconds / 60);
    else
        std::snprintf(text, sizeof text, string_load_resource(25417, nullptr, 0), samples_per_pixel,
                      seconds / 3600);
    // The char array converts to the returned std::string.
    return text;
}

// Fills the tracer's sky and backdrop from the document's background. Background type 1 takes the
// texture path as the environment image, and any other type takes two rows of colour as zenith and
// nadir. The "%s" form copies the path cut to the destination's size.
void view_rt_background(const RaytraceBackground& bg, RtSettings* settings) {
    if (bg.type == 1) {
        std::snprintf(settings->environment_image, sizeof settings->environment_image, "%s",
                      bg.texture);
    } else {
        // Only red, green and blue are taken; the colours are narrowed from double to float.
        for (int k = 0; k < 3; ++k) {
            settings->zenith[k] = static_cast<float>(bg.color[0][k]);
            settings->nadir[k] = static_cast<float>(bg.color[1][k]);
        }
    }
    // Replacement backgrounds: four transparent black corners, four
    // opaque corner colours, or an image.
    switch (bg.replace_type) {
        case 1:
            settings->backdrop_kind = 1;
            break;
        case 2:
            settings->backdrop_kind = 1;
            for (int i = 0; i < 4; ++i) {
                for (int k = 0; k < 3; ++k)
                    settings->backdrop_colours[i][k] = static_cast<float>(bg.replace_color[i][k]);
                // The corner colours of replace type 2 are made fully opaque whatever the document
                // holds.
                settings->backdrop_colours[i][3] = 1.0f;
            }
            break;
        case 3:
            settings->backdrop_kind = 2;
            std::snprintf(settings->backdrop_image, sizeof settings->backdrop_image, "%s",
                          bg.replace_texture);
            break;
        // Replace type 0 and unknown types leave backdrop_kind and the backdrop fields as the
        // caller had them.
        default:
            break;
    }
}

// Applies the raytracer settings to `settings`. Ambient light and occlusion are written only when
// indirect_light is 1; otherwise those fields keep what the caller put there. The ground plane,
// the colour-space switch and the document's background are written on every call.
void view_rt_options(const Document& doc, RtSettings* settings) {
    // Zero-initialised, so any field the read leaves untouched is zero.
    RaytracerSettings rs{};
    ui2_read_raytracer_settings(nullptr, &rs);
    if (rs.indirect_light == 1) {
        for (int k = 0; k < 3; ++k) settings->ambient[k] = static_cast<float>(rs.ambient[k]);
        settings->ambient_occlusion_on = rs.ambient_occlusion;
        settings->ambient_occlusion_distance = static_cast<float>(rs.occlusion_dist_ou);
    }
    settings->ground_plane_on = rs.shadow_catcher;
    settings->linear_colour_on = rs.use_srgb_colorspace;
    view_rt_background(doc.settings.raytrace_background, settings);
}

// Maps a client pixel to a pane: -2 outside the client, 0 in any layout but 2, and in layout 2 one
// of the panes 1 to 4, or -1 in the gaps between them.
int view_hit_test_panes(const ViewPaneRect rects[5], int layout, int width, int height, int x,
                        int y) {
    // Flips y to count from the bottom row, as the pane rectangles do: with height 600, y 0 gives
    // up 599 and y 599 gives up 0.
    const int up = height - y - 1;  // from the bottom
    if (x < 0 || x >= width || up < 0 || up >= height) return -2;
    if (layout != 2) return 0;
    // The left column: pane 1 below, pane 2 above rects[2].y. If rects[1] is 398 wide and rects[4]
    // starts at 402, x 400 fails both tests and lands in the gap (-1).
    if (x < rects[1].width) {
        if (up < rects[1].height) return 1;
        if (up < rects[2].y) return -1;
        return 2;
    }
    // The right column works the same way, with pane 4 below and pane 3 above.
    if (x < rects[4].x) return -1;
    if (up < rects[4].height) return 4;
    if (up < rects[3].y) return -1;
    return 3;
}

// =============================================================================
// Life
// =============================================================================

Ogl2ProjDisplay::Ogl2ProjDisplay(Document* doc) : doc_(doc) {
    setObjectName("KAVRO_Ogl2ProjDisplay");
    args_.flags = ui2_view_start_flags();
    args_.overlay_mode = kOverlayWindow;
    args_.subframe_count = 0;
    // All five panes are set up: pane 0 serves layout 1 and panes 1 to 4 the other layout, so a
    // later layout switch finds valid cameras, transforms and frames.
    for (int p = 0; p < 5; ++p) {
        // The start view: an axonometry whose angles and window are taken
        // from the document and the model when it is first painted, unless
        // a camera is handed over before.
        view_camera_init(&cameras_[p], kCameraAxonometric, -360, -360, nullptr);
        transforms_[p] = ogl2_view_transform_default();
        ogl2_pane_frame_init(&frames_[p]);
    }
    // Laid out at whatever size the window has now; OnPaint lays out again once the size or gap
    // differs from laid_out_*.
    layout_panes();
    view_history_init(&history_, kViewHistoryEntries);
    // One shot per start: OnPaint step 9 and rt_start start it, and rt_timer_flag_ records that it
    // is running so it is not restarted twice.
    rt_timer_.setSingleShot(true);
    QObject::connect(&rt_timer_, &QTimer::timeout, this, [this] { rt_timer_fired(); });
    // Makes the window reachable by its message handle; the destructor removes it again.
    view_register_window(msg_handle());
}

// The ray-trace jobs and images of all five panes go first, then the timer, so rt_timer_fired
// finds nothing to service. GL objects are freed while the context still exists.
Ogl2ProjDisplay::~Ogl2ProjDisplay() {
    for (int p = 0; p < 5; ++p) rt_stop_pane(p);
    rt_timer_.stop();
    rt_timer_flag_ = false;
    view_unregister_window(msg_handle());
    free_gl_objects();
    view_history_free(&history_);
}

// Called on every paint. It creates the GL context on first use and passes on a non-zero result of
// Create. It then creates the off-screen buffers, the two frame textures and both canvases once,
// as long as gl_objects_ is false, and sizes them to the client. Returns 0 when everything is
// ready.
int Ogl2ProjDisplay::Setup() {
    if (gl_context() == nullptr) {
        const int rc = Create();
        if (rc != 0) return rc;
    }
    if (gl_objects_) return 0;
    MakeCurrent();
    ogl2_offscreen_create(&buffers_);
    ogl2_frame_texture_create(&frame_copy_);
    // Canvases start at 1 x 1; resize_targets creates them again at the client size.
    ogl2_canvas_create(&model_canvas_, 1, 1);
    ogl2_frame_texture_create(&jitter_);
    ogl2_canvas_create(&overlay_canvas_, 1, 1);
    // Set before resize_targets, which does nothing while it is false.
    gl_objects_ = true;
    resize_targets();
    // Like the other methods here that make this window's context current, Setup leaves the shared
    // context current when it returns.
    ogl2_make_shared_context_current();
    return 0;
}

// Frees in the reverse order of Setup. This needs the window's context, so nothing is freed once
// the context is gone or before anything was created.
void Ogl2ProjDisplay::free_gl_objects() {
    if (!gl_objects_ || gl_context() == nullptr) return;
    MakeCurrent();
    ogl2_canvas_free(&overlay_canvas_);
    ogl2_frame_texture_delete(&jitter_);
    ogl2_canvas_free(&model_canvas_);
    ogl2_frame_texture_delete(&frame_copy_);
    ogl2_offscreen_free(&buffers_);
    gl_objects_ = false;
    ogl2_make_shared_context_current();
}

// =============================================================================
// Size and layout
// =============================================================================

void Ogl2ProjDisplay::layout_panes() {
    // Computes rects_ from the client size and the gap; the laid_out_* copies let OnPaint see when
    // either has changed.
    ogl2_pane_layout(client_width(), client_height(), gap_, rects_);
    laid_out_width_ = client_width();
    laid_out_height_ = client_height();
    laid_out_gap_ = gap_;
}

// Buffers, textures and canvases follow the client size; every pane is
// rendered again.
void Ogl2ProjDisplay::resize_targets() {
    const int w = client_width(), h = client_height();
    // With no GL objects or an empty client the targets keep their old size.
    if (!gl_objects_ || w < 1 || h < 1) return;
    MakeCurrent();
    // Waits for all queued GL work before the buffers it may use are reallocated.
    glFinish();
    ogl2_offscreen_resize(&buffers_, w, h);
    ogl2_frame_texture_resize(&frame_copy_, w, h, &buffers_);
    ogl2_frame_texture_resize(&jitter_, w, h, &buffers_);
    // Canvases are freed and created anew at the new size rather than resized, so their old
    // content is lost.
    for (GlCanvas* c : {&model_canvas_, &overlay_canvas_}) {
        ogl2_canvas_free(c);
        ogl2_canvas_create(c, w, h);
    }
    // The old overlay rectangle refers to content that is gone, so step 5 of the next paint has
    // nothing to erase.
    dirty_ = kViewDirtyEmpty;
}

void Ogl2ProjDisplay::resizeEvent(QResizeEvent* event) {
    Ogl2RenderingContext::resizeEvent(event);
    // A minimised or empty window keeps its panes as they are.
    const QWindow* top = this;
    while (top->parent()) top = top->parent();
    // The minimised state is read from the top-level window, walking up from this one.
    if (top->windowState() & Qt::WindowMinimized) return;
    if (client_width() < 1 || client_height() < 1) return;
    ui2_forget_mouse_view();
    layout_panes();
    resize_targets();
    // resize_targets threw the canvases away, so every pane must be rendered again.
    pending_ = kViewAllPanes;
    // A window that only shrinks or moves gets no expose from the window
    // system: without a paint asked for here it would keep the picture of
    // its old size.
    Invalidate();
    if (gl_objects_) ogl2_make_shared_context_current();
}

// Layout 1 holds only pane 0; any other layout holds panes 1 to 4. Being unsigned, a negative
// index from a message fails both tests.
bool Ogl2ProjDisplay::pane_in_layout(uintptr_t pane) const {
    return layout_ == 1 ? pane == 0 : pane >= 1 && pane <= 4;
}

// The unsigned cast turns a negative pane into a large value, so -1 gives nullptr. These accessors
// accept all five panes whatever the layout, unlike pane_in_layout.
ViewCamera* Ogl2ProjDisplay::camera(int pane) {
    return static_cast<unsigned>(pane) <= 4u ? &cameras_[pane] : nullptr;
}
ViewTransform* Ogl2ProjDisplay::view_transform(int pane) {
    return static_cast<unsigned>(pane) <= 4u ? &transforms_[pane] : nullptr;
}
ViewPaneFrame* Ogl2ProjDisplay::pane_frame(int pane) {
    return static_cast<unsigned>(pane) <= 4u ? &frames_[pane] : nullptr;
}
RtImage* Ogl2ProjDisplay::pane_image(int pane) const {
    return static_cast<unsigned>(pane) <= 4u ? images_[pane] : nullptr;
}
bool Ogl2ProjDisplay::pane_waiting(int pane) const {
    return static_cast<unsigned>(pane) <= 4u && waiting_[pane];
}

// =============================================================================
// The base's virtual operations
// =============================================================================

std::pair<WindowHandle, int> Ogl2ProjDisplay::HitTestView(int x, int y) {
    // The pane index comes from view_hit_test_panes: -1 in a gap, -2 outside the client.
    return {msg_handle(),
            view_hit_test_panes(rects_, layout_, client_width(), client_height(), x, y)};
}

ViewRect* Ogl2ProjDisplay::GetViewRect(int view_index) {
    return static_cast<unsigned>(view_index) <= 4u ? &rects_[view_index] : nullptr;
}

// A pane that shows a traced image is not navigated.
int Ogl2ProjDisplay::OnViewDrag(WindowHandle window, int view_index, int button, int modifiers,
                                double x, double y) {
    // Returns 0 (not handled) for a pane that shows a traced image, and does the same in
    // OnViewWheel.
    if (pane_image(view_index)) return 0;
    return view_drag_dispatch(doc_, window, view_index, button, modifiers, x, y);
}

int Ogl2ProjDisplay::OnViewWheel(WindowHandle window, int view_index, double x, double y,
                                 double amount) {
    if (pane_image(view_index)) return 0;
    view_wheel_zoom(doc_, window, view_index, x, y, amount);
    // Any other pane reports the wheel as handled.
    return 1;
}

void Ogl2ProjDisplay::RedrawIfNeeded(int view_index) {
    // overlay_redraw_ is the result of the pane's overlay pass in the last paint. The redraw
    // message goes out with pane mask 0, so OnPaint re-renders no model and only draws the
    // overlays again.
    const bool flagged = static_cast<unsigned>(view_index) <= 4u && overlay_redraw_[view_index];
    if (flagged || view_pane_needs_overlay_redraw(doc_, msg_handle(), view_index))
        platform_send_message(msg_handle(), kViewMsgRedraw, 0, 0);
}

int Ogl2ProjDisplay::OnViewClick(WindowHandle window, int view_index, int, double x, double y) {
    // Negative indices (gap or outside) are ignored.
    if (view_index < 0 || !ui2_command_gate(kGateClassDoubleClick, 0, nullptr)) return 0;
    PickContext pick{};
    pick.cursor_x = x;
    pick.cursor_y = y;
    // pick was zero-initialised, so an index above 4 leaves view_type 0, and neither reset branch
    // below matches.
    if (const ViewCamera* c = camera(view_index)) pick.view_type = c->type;
    const int part = pick_part_under_cursor(doc_, &pick);
    if (part > 0) {
        // The part number is handed as a blob of sizeof(int) bytes.
        CommandArgs* args = ui2_new_shared_blob(sizeof part, &part);
        ui2_execute_command(doc_, kCmdOpenPart, args);
        return 1;
    }
    // With no part under the cursor, an axonometric pane is reset and a perspective pane returns
    // to the default camera; either way the result is 0.
    if (pick.view_type == kCameraAxonometric)
        view_pane_menu_command(doc_, window, view_index, kCmdPaneReset);
    else if (pick.view_type == kCameraPerspective)
        ui2_execute_command(doc_, kCmdDefaultCamera, nullptr);
    return 0;
}

void Ogl2ProjDisplay::OnContextMenu(QPoint p) {
    // `window` is always this window's message handle; `pane` may be -1 or -2.
    const auto [window, pane] = HitTestView(p.x(), p.y());
    view_context_menu(doc_, window, pane, p.x(), p.y());
}

// =============================================================================
// Layout and cameras under the veto of the input contexts
// =============================================================================

int Ogl2ProjDisplay::SetLayout(int layout) {
    // Layout 0 toggles: from 1 to 2, and from any other layout to 1. Results: 1 when the layout is
    // unchanged, 0 when changed, -1 when a pane of the current layout refuses input kind 1.
    if (layout == 0) layout = layout_ == 1 ? 2 : 1;
    if (layout == layout_) return 1;
    // The panes that disappear must be free.
    if (layout_ == 1) {
        if (!ui2_view_input_allowed(msg_handle(), 0, 1)) return -1;
    } else {
        for (int p = 1; p <= 4; ++p)
            if (!ui2_view_input_allowed(msg_handle(), p, 1)) return -1;
    }
    layout_ = layout;
    return 0;
}

// Returns 0 for a pane above 4 or a null camera, and 1 for an identical camera. Otherwise it asks
// the input contexts with a kind: 2 when the camera type changes; 8 when the type stays and either
// abs(type) is below 4 or the camera is axonometric with unchanged pitch and yaw; 4 in all other
// cases.
int Ogl2ProjDisplay::CanSetPaneCamera(int pane, const ViewCamera* camera) {
    const ViewCamera* now = this->camera(pane);
    if (!now || !camera) return 0;
    if (ogl2_camera_records_equal(camera, now)) return 1;
    int kind = 4;
    if (camera->type != now->type) {
        kind = 2;
    } else if (std::abs(camera->type) < 4 ||
               (camera->type == kCameraAxonometric && camera->pitch == now->pitch &&
                camera->yaw == now->yaw)) {
        kind = 8;
    }
    return ui2_view_input_allowed(msg_handle(), pane, kind);
}

// Returns -2 on any refusal and 1 otherwise, including when nothing changed. `cameras` holds one
// camera for layout 1 or four for panes 1 to 4, in pane order.
intptr_t Ogl2ProjDisplay::set_layout_and_cameras(int layout, const ViewCamera* cameras) {
    const int changed = SetLayout(layout);
    if (changed < 0) return -2;
    // New cameras are checked only when the layout stays; after a switch, SetLayout's check of the
    // old panes is the only veto.
    if (changed == 1 && cameras) {
        // The same layout: every pane must accept its new camera.
        if (layout_ == 1) {
            if (!CanSetPaneCamera(0, &cameras[0])) return -2;
        } else {
            for (int p = 1; p <= 4; ++p)
                if (!CanSetPaneCamera(p, &cameras[p - 1])) return -2;
        }
    }
    if (cameras) {
        if (layout_ == 1)
            cameras_[0] = cameras[0];
        else
            std::copy(cameras, cameras + 4, &cameras_[1]);
    }
    // Every pane is drawn again, whether or not a camera was given.
    pending_ = kViewAllPanes;
    Invalidate();
    return 1;
}

// Only a pane of the current layout may take a camera; -1 otherwise or on refusal. The pane is
// marked pending but no paint is asked for here.
intptr_t Ogl2ProjDisplay::set_pane_camera(uintptr_t pane, const ViewCamera* camera) {
    if (!pane_in_layout(pane) || !camera) return -1;
    if (!CanSetPaneCamera(static_cast<int>(pane), camera)) return -1;
    cameras_[pane] = *camera;
    pending_ |= 1u << pane;
    return 1;
}

// Converts in place: the screen position in point[0..1] becomes a position in the pane.
void Ogl2ProjDisplay::screen_to_pane(uintptr_t pane, double* point) {
    if (!point) return;
    // The point is a screen position as the cursor reports it.
    const qreal ratio = devicePixelRatio();
    // mapFromGlobal gives logical pixels, and the ratio scales them to device pixels before
    // truncation: with ratio 2, (10.6, 20.2) becomes (21, 40).
    const QPointF local = mapFromGlobal(QPointF(point[0], point[1]));
    PixelToViewPoint(static_cast<int>(local.x() * ratio), static_cast<int>(local.y() * ratio),
                     client_height(), GetViewRect(static_cast<int>(pane)), &point[0], &point[1]);
}

// =============================================================================
// Messages
// =============================================================================

intptr_t Ogl2ProjDisplay::OnViewMessage(unsigned message, uintptr_t wparam, intptr_t lparam) {
    // Pointer results are addresses of this window's own records, valid while the window lives;
    // panes outside the layout give 0.
    switch (message) {
        case kViewMsgRedraw:
            // wparam is a pane mask ORed into pending_; mask 0 repaints only the overlays.
            pending_ |= static_cast<unsigned>(wparam);
            Invalidate();
            return 0;
        case kViewMsgDisplayFlags:
            return as_result(&args_);
        case kViewMsgPaneCamera:
            return pane_in_layout(wparam) ? as_result(&cameras_[wparam]) : 0;
        case kViewMsgPaneTransform:
            return pane_in_layout(wparam) ? as_result(&transforms_[wparam]) : 0;
        case kViewMsgPaneFrame:
            return pane_in_layout(wparam) ? as_result(&frames_[wparam]) : 0;
        case kViewMsgScreenToPane:
            // lparam points to two doubles that are overwritten; the result is 1 even for a null
            // pointer.
            screen_to_pane(wparam, reinterpret_cast<double*>(lparam));
            return 1;
        case kViewMsgSetLayout:
            return set_layout_and_cameras(static_cast<int>(wparam),
                                          reinterpret_cast<const ViewCamera*>(lparam));
        case kViewMsgPushHistory:
            // Pushes the cameras of the current layout: pane 0 alone, or the four starting at pane
            // 1.
            return view_history_push_3d(&history_, layout_,
                                        layout_ == 1 ? &cameras_[0] : &cameras_[1]);
        case kViewMsgSetPaneCamera:
            return set_pane_camera(wparam, reinterpret_cast<const ViewCamera*>(lparam));
        case kViewMsgPaneInLayout:
            return pane_in_layout(wparam) ? 1 : 0;
        case kViewMsgIsFourPane:
            return layout_ == 2 ? 1 : 0;
        case kViewMsgPaneCameraType:
            // Only layout 2 reports a pane's camera type; otherwise the result is 0.
            return layout_ == 2 && wparam >= 1 && wparam <= 4 ? cameras_[wparam].type : 0;
        case kViewMsgRtProgress:
            // wparam carries the image and lparam the pane; see rt_progress.
            return rt_progress(wparam, lparam);
        case kViewMsgRtStart:
            return rt_start(wparam, lparam);
        case kViewMsgCommand:
            // Other commands are accepted without effect.
            if (wparam == kCmdPreviousView)
                view_history_previous_3d(&history_, msg_handle());
            else if (wparam == kCmdNextView)
                view_history_next_3d(&history_, msg_handle());
            return 0;
        default:
            return Ogl2DisplayBase::OnViewMessage(message, wparam, lparam);
    }
}

// =============================================================================
// Paint
// =============================================================================

void Ogl2ProjDisplay::OnPaint() {
    // Setup fails quietly; the window is then simply not painted.
    if (Setup() != 0) return;
    const int w = client_width(), h = client_height();
    if (w < 1 || h < 1) return;
    MakeCurrent();

    // 1. What the settings may have changed since the last paint.
    gap_ = doc_->settings.globale_zeichendicken_trennkreuz;
    // The separator colour is read from the document on every paint, so settings changes show
    // without a resize.
    doc_pen_colour(*doc_, doc_->display_pen[kSeparatorDisplayPen], 1, &separator_rgb_[0],
                   &separator_rgb_[1], &separator_rgb_[2]);
    // Also covers the constructor's layout at the window's size of that time: any change in gap or
    // size relayouts and re-renders every pane.
    if (gap_ != laid_out_gap_ || w != laid_out_width_ || h != laid_out_height_) {
        layout_panes();
        pending_ = kViewAllPanes;
    }
    const double scale = unit_document_scale_factor(*doc_);
    // A zero scale factor falls back to 1 instead of dividing by zero.
    args_.model_to_mm = scale != 0 ? 1.0 / scale : 1.0;
    ogl2_pen_colours_from_document(doc_);
    ogl2_pen_widths_fixed(doc_, 0);

    // Layout 1 paints pane 0 only; any other layout paints panes 1 to 4.
    const int first = layout_ == 1 ? 0 : 1;
    const int last = layout_ == 1 ? 0 : 4;

    // 2. The pending panes without a traced image.
    unsigned rendered = 0;
    for (int p = first; p <= last; ++p) {
        // A traced pane's content comes from upload_image, which writes it into frame_copy_.
        if (!(pending_ & (1u << p)) || images_[p]) continue;
        const ViewRect& r = rects_[p];
        // Panes without area are skipped, for example when the gap takes up the whole window.
        if (r.width < 1 || r.height < 1) continue;
        // A reference, so the camera that view_camera_complete completes is kept for later paints.
        ViewCamera& c = cameras_[p];
        // A camera nobody has set yet shows the model in the document's
        // axonometry.
        if (c.type == kCameraAxonometric && (c.pitch < -91 || c.yaw < -1))
            view_camera_complete(doc_, &c, 0);
        ogl2_set_viewport(&r);
        ogl2_canvas_set_origin_clip(&model_canvas_, r.x, r.y, r.width, r.height);
        // The transform is reset and fitted to the model at the pane's aspect on each render;
        // rt_start later uses it as the trace's view.
        transforms_[p] = ogl2_view_transform_default();
        view_window_fit_begin(&fits_[p], &c);
        ogl2_camera_fit_model(doc_, &transforms_[p], &c, r.aspect);
        ogl2_render_frame(doc_, &args_, render_target_state(), &buffers_, &frame_copy_,
                          &model_canvas_, &jitter_, &r, &c, &transforms_[p], &frames_[p], 0, 0);
        view_window_fit_end(&fits_[p], &c);
        // The pane's 2D content goes from the canvas image into its texture.
        ogl2_canvas_upload_rect(&model_canvas_, r.x, r.y, r.width, r.height);
        // Remembered for step 8, which clears the canvas image only where panes were rendered.
        rendered |= 1u << p;
    }

    // 3. The background of every pane.
    for (int p = first; p <= last; ++p) {
        // Backgrounds are drawn for every pane on each paint, including panes not re-rendered; the
        // premultiplied frame texture drawn next shows them wherever it is transparent.
        ogl2_set_viewport(&rects_[p]);
        ogl2_draw_background(doc_, &frames_[p], &transforms_[p], nullptr);
    }

    // 4. Model images and their 2D content over the whole window.
    ogl2_set_viewport(&rects_[0]);
    // frame_copy_ keeps each pane's last image, so panes not rendered this time show their
    // previous picture.
    ogl2_draw_frame_texture(&frame_copy_, 0, 0, w, h, 0, 1.0, kBlendPremultiplied);
    ogl2_canvas_draw(&model_canvas_, 0);

    // 5. Overlays: what the last paint drew goes, each pane draws anew.
    const ViewDirtyRect old = dirty_;
    // Step 8 of the last paint cleared the canvas image there, so this upload removes the last
    // overlays from the texture.
    if (old.x1 > old.x0 && old.y1 > old.y0)
        ogl2_canvas_upload_rect(&overlay_canvas_, old.x0, old.y0, old.x1 - old.x0, old.y1 - old.y0);
    // dirty_ starts empty and grows with each pane's overlay pass.
    dirty_ = kViewDirtyEmpty;
    for (int p = first; p <= last; ++p) {
        // Traced panes get no overlays and keep their old overlay_redraw_ flag.
        if (images_[p]) continue;
        const ViewRect& r = rects_[p];
        ogl2_set_viewport(&r);
        ogl2_canvas_set_origin_clip(&overlay_canvas_, r.x, r.y, r.width, r.height);
        // Non-zero when the pass drew something; RedrawIfNeeded reads it.
        overlay_redraw_[p] = view_overlay_pane_cursor(
            doc_, &args_, render_target_state(), &overlay_canvas_, msg_handle(), p, &r,
            &cameras_[p], &transforms_[p], &frames_[p], &dirty_);
        // dirty_ is cumulative, so each upload also covers the panes drawn before.
        if (overlay_redraw_[p] && dirty_.x1 > dirty_.x0 && dirty_.y1 > dirty_.y0)
            ogl2_canvas_upload_rect(&overlay_canvas_, dirty_.x0, dirty_.y0, dirty_.x1 - dirty_.x0,
                                    dirty_.y1 - dirty_.y0);
    }

    // 6. The overlays and the separator cross.
    ogl2_set_viewport(&rects_[0]);
    ogl2_canvas_draw(&overlay_canvas_, 0);
    // The separator cross is drawn only in the four-pane layout.
    if (layout_ == 2) ogl2_draw_pane_dividers(rects_, separator_rgb_);

    // 7.
    SwapBuffers();

    // 8. The canvases' images are empty again; their textures keep the
    // content for the next paint.
    for (int p = first; p <= last; ++p)
        if (rendered & (1u << p))
            ogl2_canvas_clear_rect(&model_canvas_, rects_[p].x, rects_[p].y, rects_[p].width,
                                   rects_[p].height);
    // dirty_ survives this paint, so the next one knows which region of the overlay texture to
    // erase.
    if (dirty_.x1 > dirty_.x0 && dirty_.y1 > dirty_.y0)
        ogl2_canvas_clear_rect(&overlay_canvas_, dirty_.x0, dirty_.y0, dirty_.x1 - dirty_.x0,
                               dirty_.y1 - dirty_.y0);
    ogl2_make_shared_context_current();

    // 9. Traced panes that are not waiting ask for their next refinement.
    if (!rt_timer_flag_) {
        // One timer serves all panes: it is started for the first traced pane not waiting, and
        // rt_timer_fired then visits every pane.
        for (int p = 0; p < 5; ++p) {
            if (images_[p] && !waiting_[p]) {
                rt_timer_.start(kViewRtRefreshMs);
                rt_timer_flag_ = true;
                break;
            }
        }
    }

    // 10.
    pending_ = 0;
    // The panes rendered in this paint; pending_ was cleared just above.
    rendered_last_ = rendered;
    ++paint_count_;
}

// =============================================================================
// Progressive ray trace of a pane
// =============================================================================

void Ogl2ProjDisplay::rt_stop_pane(int pane) {
    // Nothing to do when the pane has no image, port or thread. The job is stopped before its
    // image is released.
    if (!images_[pane] && !jobs_[pane].port && !jobs_[pane].thread) return;
    rt_stop_job(&jobs_[pane]);
    rt_image_release(images_[pane]);
    images_[pane] = nullptr;
    waiting_[pane] = false;
}

// Always returns 0, and 0 for a pane above 4. With new_window 0, a pane already traced is switched
// back to normal rendering. Otherwise a trace starts, either in the pane or, with new_window
// non-zero, in a window of its own.
intptr_t Ogl2ProjDisplay::rt_start(uintptr_t pane, intptr_t new_window) {
    if (pane > 4) return 0;
    const int p = static_cast<int>(pane);
    if (new_window == 0 && images_[p]) {
        rt_stop_pane(p);
        pending_ |= 1u << p;
        Invalidate();
        input_set_edit_text("");
        return 0;
    }

    RtSettings settings{};
    view_rt_options(*doc_, &settings);
    RaytracerSettings rs{};
    // Read again here for the configured image size.
    ui2_read_raytracer_settings(nullptr, &rs);

    if (new_window != 0) {
        // The pane's camera at the configured image size, in a window of its own.
        settings.width = rs.image_width_px;
        settings.height = rs.image_height_px;
        // A copy, so whatever the fit does to the camera leaves the pane's camera as it was.
        ViewCamera c = cameras_[p];
        settings.view = ogl2_view_transform_default();
        // A zero height falls back to aspect 1; 1920 x 1080 gives 1.777.
        const double aspect = settings.height > 0 ? double(settings.width) / settings.height : 1.0;
        ogl2_camera_fit_model(doc_, &settings.view, &c, aspect);
        rt_open_trace_window(doc_, &settings, doc_file_title(*doc_));
        return 0;
    }

    // The pane trace uses the pane's size and the transform fitted in the last paint, so it shows
    // what the pane showed.
    settings.width = rects_[p].width;
    settings.height = rects_[p].height;
    settings.view = transforms_[p];
    // Without a job there is no timer and no upload.
    if (rt_start_job(doc_, &jobs_[p], &images_[p], &settings) != 0) return 0;
    waiting_[p] = false;
    rt_timer_.start(kViewRtFirstRefreshMs);
    rt_timer_flag_ = true;
    // No old 2D content stays over the image: the model canvas is empty
    // there since the last paint.
    if (gl_objects_) {
        MakeCurrent();
        const ViewRect& r = rects_[p];
        ogl2_canvas_upload_rect(&model_canvas_, r.x, r.y, r.width, r.height);
        ogl2_make_shared_context_current();
    }
    return 0;
}

void Ogl2ProjDisplay::rt_timer_fired() {
    // The flag is cleared before any refresh request goes out, so the next paint can restart the
    // timer. A pane becomes waiting only if its request is accepted; a refused pane tries again on
    // the next timeout.
    rt_timer_.stop();
    rt_timer_flag_ = false;
    for (int p = 0; p < 5; ++p) {
        if (!images_[p] || waiting_[p]) continue;
        if (rt_request_refresh(&jobs_[p], msg_handle(), p)) waiting_[p] = true;
    }
}

// The image of a progress message is only compared until it is known to
// be the pane's own, which this window holds a reference to.
intptr_t Ogl2ProjDisplay::rt_progress(uintptr_t image, intptr_t pane) {
    const auto p = static_cast<uintptr_t>(pane);
    // Messages for a stopped or replaced image, or an invalid pane, are ignored with result 1.
    if (p > 4 || !images_[p] || reinterpret_cast<uintptr_t>(images_[p]) != image) return 1;
    // Clearing waiting_ lets the paint this asks for restart the timer for the next refinement.
    waiting_[p] = false;
    upload_image(static_cast<int>(p));
    progress_text_ =
        view_rt_progress_text(images_[p]->samples_per_pixel, images_[p]->elapsed_seconds);
    input_set_edit_text(progress_text_.c_str());
    Invalidate();
    return 0;
}

// The image goes into the frame-copy texture at the pane; it never reads
// past the image, nor writes past the pane.
void Ogl2ProjDisplay::upload_image(int pane) {
    const RtImage* img = images_[pane];
    if (!gl_objects_ || !img || !img->pixels || frame_copy_.name == 0) return;
    const ViewRect& r = rects_[pane];
    // Copies the overlap of image and pane: an 800 x 600 image in a 640 x 480 pane copies 640 x
    // 480 pixels from its lower-left part.
    const int w = std::min(img->width, r.width);
    const int h = std::min(img->height, r.height);
    if (w < 1 || h < 1) return;
    MakeCurrent();
    glBindTexture(GL_TEXTURE_2D, frame_copy_.name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Rows step by the full image width even when fewer pixels per row are copied.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, img->width);
    glTexSubImage2D(GL_TEXTURE_2D, 0, r.x, r.y, w, h, GL_BGRA, GL_UNSIGNED_BYTE, img->pixels);
    // Both unpack settings go back to GL's defaults for later uploads.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    ogl2_make_shared_context_current();
}

// =============================================================================
// What the renderer asks of a GL view window
// =============================================================================

int view_gl_window_targets(Ogl2RenderingContext* view, Ogl2WindowTargets* out) {
    *out = Ogl2WindowTargets{};
    // Any other GL window gets -1 and a zeroed record.
    auto* w = dynamic_cast<Ogl2ProjDisplay*>(view);
    if (!w) return -1;
    out->state = w->render_target_state();
    out->buffers = w->offscreen();
    out->accumulation = w->accumulation();
    out->subframe = w->subframe();
    out->canvas = w->model_canvas();
    // Before Setup has created the GL objects, the client size is reported as 0 x 0.
    out->client_width = w->has_gl_objects() ? w->client_width() : 0;
    out->client_height = w->has_gl_objects() ? w->client_height() : 0;
    return 0;
}

Ogl2RenderingContext* view_gl_window_of(WindowHandle window) {
    // nullptr when the window's object is not a GL rendering context.
    return dynamic_cast<Ogl2RenderingContext*>(platform_window_object(window));
}

int view_gl_make_current(Ogl2RenderingContext* view) {
    // A null view returns 0.
    return view ? view->MakeCurrent() : 0;
}

void view_gl_redraw(Ogl2RenderingContext* view, unsigned pane_mask) {
    // The mask becomes wparam of the redraw message, which ORs it into pending_; a null view is
    // ignored.
    if (view) platform_send_message(static_cast<QObject*>(view), kViewMsgRedraw, pane_mask, 0);
}
