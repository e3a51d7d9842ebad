// The plot view window: one plot sheet in 2D, the part of it that its
// PlotViewState's window names, drawn through the OpenGL plot device into
// the window's off-screen objects, with the plot overlays on top. The main
// frame embeds it in a window container (id 42148) and shows it in its
// plot mode; every other module reaches it through the private view
// messages (0x8004 redraw, 0x800C history, 0x8011 / 0x8012 its state).
//
// The sheet is rendered only when something asked for it (a new state, a
// size change, a redraw with a non-zero wparam); a redraw with wparam 0
// recomposes the overlays over the cached sheet image. A state whose sheet
// id is 0 shows the background and the overlays only.
//
// Without a GL context (no shared context, or never shown) the window still
// keeps its state and answers every message; it only does not paint.
#pragma once

#include <cstdint>
#include <vector>

#include "ogl2/canvas.h"
#include "ogl2/offscreen.h"
#include "views/plot_view_state.h"
#include "views/view_history.h"
#include "views/view_overlays.h"
#include "views/view_window.h"

struct Document;

class Ogl2PlotDisplay : public Ogl2DisplayBase {
public:
    // The window shows the sheets of `doc` (the application's document, or a
    // test's). Its container (or the test) owns it.
    explicit Ogl2PlotDisplay(Document* doc);
    ~Ogl2PlotDisplay() override;
    Ogl2PlotDisplay(const Ogl2PlotDisplay&) = delete;
    Ogl2PlotDisplay& operator=(const Ogl2PlotDisplay&) = delete;

    // Makes the context and the window's GL objects: 0; the result of the
    // context creation when it fails.
    int Setup();

    // 0x40000000 inside the client area, -1 outside.
    std::pair<WindowHandle, int> HitTestView(int x, int y) override;
    // The whole client area for 0x40000000; null for any other index.
    ViewRect* GetViewRect(int view_index) override;
    int OnViewDrag(WindowHandle window, int view_index, int button, int modifiers, double x,
                   double y) override;
    void RedrawIfNeeded(int view_index) override;
    int OnViewWheel(WindowHandle window, int view_index, double x, double y,
                    double amount) override;
    // A double click on a viewport of the shown sheet opens it (command
    // 41799 with its number) and answers 1; elsewhere 0.
    int OnViewClick(WindowHandle window, int view_index, int modifiers, double x,
                    double y) override;
    // The plot view has no context menu.
    void OnContextMenu(QPoint) override {}

    // The render targets of the OpenGL plot device: the window's off-screen
    // buffers, frame textures, model canvas and render-context record, a
    // copy of its rectangle, and the anti-aliasing bit of the set mask when
    // the 3D view's anti-aliasing is on. Camera, paper, scale and the clear
    // mask are the caller's.
    void GetRenderTargets(PlotRenderTargets* targets);

    // The state message's answer: 2 the same record; -1 no sheet has its id;
    // -2 the input contexts refuse (kind 8 for the same sheet, 1 for
    // another); 1 taken, the sheet to be rendered again.
    intptr_t SetState(const PlotViewState* state);

    PlotViewState* state() { return &state_; }
    ViewHistory* history() { return &history_; }
    const ViewTransform* view_transform() const { return &transform_; }
    bool pending() const { return pending_; }
    int has_gl_objects() const { return gl_objects_ ? 1 : 0; }
    // How many paints ran, and in how many of them the sheet was rendered.
    int paint_count() const { return paint_count_; }
    int sheet_renders() const { return sheet_renders_; }

    // Paints now (tests).
    void PaintNow() { OnPaint(); }

protected:
    void OnPaint() override;
    void resizeEvent(QResizeEvent* event) override;
    void exposeEvent(QExposeEvent* event) override;
    intptr_t OnViewMessage(unsigned message, uintptr_t wparam, intptr_t lparam) override;

private:
    void free_gl_objects();
    void resize_targets();
    // The w x h pixels of the back buffer kept as the sheet's image; they
    // go into its texture when a paint first lays it.
    void keep_sheet_image(int w, int h);
    // The kept pixels into the image's texture, when they wait for it.
    void upload_sheet_image();
    // Swaps the background alone onto the window at its size while a sheet
    // is to be rendered; false when nothing was shown.
    bool show_background();

    Document* doc_;
    bool pending_ = true;
    ViewRect rect_{0, 0, 0, 0, 1.0};
    PlotViewState state_ = kPlotViewInitialState;
    OffscreenBuffers buffers_{};
    FrameTexture frame_copy_{};
    // The sheet's pixels on their way from the back buffer to its image,
    // and their size while they wait for the upload (0 x 0 when the texture
    // holds the image already). A sheet rendered again before any paint
    // lays its image never uploads it.
    std::vector<std::uint32_t> sheet_pixels_;
    int pixels_width_ = 0, pixels_height_ = 0;
    GlCanvas model_canvas_{};
    // The parts of the model canvas that the last sheet drew on: only they
    // are uploaded and blended.
    std::vector<CanvasRect> canvas_parts_;
    // The sheet's image holds the background under the sheet (it is laid
    // without blending); false until a sheet is rendered after a resize.
    bool image_opaque_ = false;
    // The sheet's image holds its canvas too (the sheet was drawn in the
    // window): no paint blends the canvas over it again.
    bool canvas_in_image_ = false;
    FrameTexture frames_[2]{};
    GlCanvas overlay_canvas_{};
    ViewDirtyRect dirty_ = kViewDirtyEmpty;
    int overlay_redraw_ = 0;
    ViewHistory history_{};
    ViewTransform transform_{};
    bool gl_objects_ = false;
    int paint_count_ = 0;
    int sheet_renders_ = 0;
};
