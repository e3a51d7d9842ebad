// The 3D view window: the model in one pane or in four panes (lower left,
// upper left, upper right, lower right), each with its own camera, view
// transform and pane frame, all on one GL surface. The main frame embeds
// it in a window container as its 3D view; every other module reaches it
// through the private view messages (views/view_messages.h).
//
// Only panes whose redraw is pending are rendered: each pane's model image
// stays in the frame-copy texture and its 2D content in the model canvas's
// texture, so a repaint with nothing pending recomposes background, model
// images, 2D content, overlays and the separator cross from textures.
// Layout and camera changes are first offered to the running input
// contexts, which may refuse them. A pane can show a progressive ray trace
// in place of its model image.
//
// Without a GL context (no shared context, or never shown) the window still
// keeps its records and answers every message; it only does not paint.
#pragma once

#include <QTimer>

#include <cstdint>
#include <string>

#include "foundation/raytrace_records.h"
#include "ogl2/camera_setup.h"
#include "ogl2/canvas.h"
#include "ogl2/offscreen.h"
#include "ogl2/pane_frame.h"
#include "ogl2/render_pass_args.h"
#include "views/view_camera.h"
#include "views/view_history.h"
#include "views/view_messages.h"
#include "views/view_overlays.h"
#include "views/view_window.h"

struct Document;
struct RaytraceBackground;

// The timer that keeps the panes' ray traces going (the refresh requests).
inline constexpr int kViewRtTimerId = 257;
inline constexpr int kViewRtFirstRefreshMs = 100;
inline constexpr int kViewRtRefreshMs = 200;

// The progress line of a ray trace: "12 samples per pixel in 45.3 seconds"
// below a minute, then in minutes (one decimal) below an hour, then in
// hours (two decimals).
std::string view_rt_progress_text(int samples_per_pixel, double seconds);

class Ogl2RenderingContext;
// The GL window of a 3D view's handle; null for anything else.
Ogl2RenderingContext* view_gl_window_of(WindowHandle window);

// The environment and the backdrop of a ray trace from the Document's
// ray-trace background: the environment image or the two sky colours
// (zenith, nadir); replacement kind 1 four transparent black corners, 2 the
// four replacement colours opaque, 3 the replacement image, else none.
void view_rt_background(const RaytraceBackground& bg, RtSettings* settings);

// The options of a ray trace that the application's ray-trace settings and
// the Document's background give: ambient light and occlusion (only with
// indirect light on), ground plane, linear colour, environment and
// backdrop. Size and view are the caller's.
void view_rt_options(const Document& doc, RtSettings* settings);

// The pane rectangles laid out for a client size and gap, and the hit test
// of a client pixel (y counted from the top) against them: 0 in the
// one-pane layout, 1..4 a pane, -1 the separator, -2 outside the client
// area. `layout` is 1 or 2.
int view_hit_test_panes(const ViewPaneRect rects[5], int layout, int width, int height, int x,
                        int y);

class Ogl2ProjDisplay : public Ogl2DisplayBase {
public:
    // The window draws `doc` (the application's document, or a test's).
    explicit Ogl2ProjDisplay(Document* doc);
    ~Ogl2ProjDisplay() override;
    Ogl2ProjDisplay(const Ogl2ProjDisplay&) = delete;
    Ogl2ProjDisplay& operator=(const Ogl2ProjDisplay&) = delete;

    // Makes the context and the window's GL objects: 0; the result of the
    // context creation when it fails.
    int Setup();

    std::pair<WindowHandle, int> HitTestView(int x, int y) override;
    ViewRect* GetViewRect(int view_index) override;
    int OnViewDrag(WindowHandle window, int view_index, int button, int modifiers, double x,
                   double y) override;
    void RedrawIfNeeded(int view_index) override;
    int OnViewWheel(WindowHandle window, int view_index, double x, double y,
                    double amount) override;
    int OnViewClick(WindowHandle window, int view_index, int modifiers, double x,
                    double y) override;
    void OnContextMenu(QPoint client_point) override;

    // Layout 1 one pane, 2 four panes, 0 the other one: 1 unchanged, 0
    // changed, -1 refused by the input contexts.
    int SetLayout(int layout);
    // 1 when the camera equals the pane's; else whether the input contexts
    // allow the change (kind 2 another view type, 8 only the window, 4
    // another direction).
    int CanSetPaneCamera(int pane, const ViewCamera* camera);

    int layout() const { return layout_; }
    unsigned pending_mask() const { return pending_; }
    RenderPassArgs* pass_args() { return &args_; }
    // The records of pane 0..4 (no layout check; null above 4).
    ViewCamera* camera(int pane);
    ViewTransform* view_transform(int pane);
    ViewPaneFrame* pane_frame(int pane);
    ViewHistory* history() { return &history_; }
    OffscreenBuffers* offscreen() { return &buffers_; }
    FrameTexture* accumulation() { return &frame_copy_; }
    FrameTexture* subframe() { return &jitter_; }
    GlCanvas* model_canvas() { return &model_canvas_; }
    GlCanvas* overlay_canvas() { return &overlay_canvas_; }
    int has_gl_objects() const { return gl_objects_ ? 1 : 0; }
    // The separator width and colour read at the last paint.
    int separator_width() const { return gap_; }
    const double* separator_colour() const { return separator_rgb_; }

    // Ray traces of the panes.
    RtImage* pane_image(int pane) const;
    bool pane_waiting(int pane) const;
    bool rt_timer_running() const { return rt_timer_flag_; }
    int rt_timer_interval() const { return rt_timer_.interval(); }
    // The last progress line.
    const std::string& progress_text() const { return progress_text_; }

    // Bit n set for every pane the last paint rendered; how many paints ran.
    unsigned rendered_last_paint() const { return rendered_last_; }
    int paint_count() const { return paint_count_; }

    // Paints now when something is to be painted (tests and benchmarks).
    void PaintNow() { OnPaint(); }

protected:
    void OnPaint() override;
    void resizeEvent(QResizeEvent* event) override;
    intptr_t OnViewMessage(unsigned message, uintptr_t wparam, intptr_t lparam) override;

private:
    bool pane_in_layout(uintptr_t pane) const;
    void layout_panes();
    void free_gl_objects();
    void resize_targets();
    intptr_t set_layout_and_cameras(int layout, const ViewCamera* cameras);
    intptr_t set_pane_camera(uintptr_t pane, const ViewCamera* camera);
    intptr_t rt_start(uintptr_t pane, intptr_t new_window);
    intptr_t rt_progress(uintptr_t image, intptr_t pane);
    void rt_timer_fired();
    void rt_stop_pane(int pane);
    void upload_image(int pane);
    void screen_to_pane(uintptr_t pane, double* point);

    Document* doc_;
    unsigned pending_ = kViewAllPanes;
    int layout_ = 1;
    int gap_ = 3;
    double separator_rgb_[3] = {0, 0, 0};
    ViewRect rects_[5]{};
    int laid_out_width_ = -1, laid_out_height_ = -1, laid_out_gap_ = -1;
    ViewCamera cameras_[5]{};
    ViewWindowFit fits_[5]{};
    RenderPassArgs args_{};
    ViewTransform transforms_[5]{};
    ViewPaneFrame frames_[5]{};
    int overlay_redraw_[5] = {0, 0, 0, 0, 0};
    OffscreenBuffers buffers_{};
    FrameTexture frame_copy_{};
    GlCanvas model_canvas_{};
    FrameTexture jitter_{};
    GlCanvas overlay_canvas_{};
    ViewDirtyRect dirty_ = kViewDirtyEmpty;
    RtImage* images_[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
    RtJobHandle jobs_[5]{};
    bool waiting_[5] = {false, false, false, false, false};
    bool rt_timer_flag_ = false;
    QTimer rt_timer_;
    ViewHistory history_{};
    bool gl_objects_ = false;
    unsigned rendered_last_ = 0;
    int paint_count_ = 0;
    std::string progress_text_;
};
