// The GL window of the main frame's 3D view, one pane so far: it owns the
// pass arguments, the off-screen buffers, the accumulation and sub-frame
// textures and two canvases, and paints the pane through the frame
// renderer: frame, background, frame texture, canvas, swap. The start view
// is the axonometry of the document's angles around the whole model.
#pragma once

#include "ogl2/camera_setup.h"
#include "ogl2/canvas.h"
#include "ogl2/offscreen.h"
#include "ogl2/pane_frame.h"
#include "ogl2/render_pass_args.h"
#include "views/view_window.h"

struct Document;

// The display flags a 3D view starts with: objects plus the viewer's start
// options.
inline constexpr std::uint32_t kViewStartFlags = 0xEF45;

class Ogl2ProjWindow : public Ogl2RenderingContext {
public:
    explicit Ogl2ProjWindow(Document* doc);
    ~Ogl2ProjWindow() override;
    Ogl2ProjWindow(const Ogl2ProjWindow&) = delete;
    Ogl2ProjWindow& operator=(const Ogl2ProjWindow&) = delete;

    // Makes the context and the window's GL objects: 0; the result of the
    // context creation when it fails.
    int Setup();
    // Renders the pane and lays it over the background in the back buffer
    // (no swap). The window's context is made current. 0; -1 without a
    // context or client area.
    int RenderPane();

    RenderPassArgs* pass_args() { return &args_; }
    ViewCamera* camera() { return &camera_; }
    ViewTransform* view_transform() { return &view_; }
    ViewPaneFrame* pane_frame() { return &frame_; }
    OffscreenBuffers* offscreen() { return &buffers_; }
    FrameTexture* accumulation() { return &accumulation_; }
    FrameTexture* subframe() { return &subframe_; }
    GlCanvas* canvas(int i) { return &canvases_[i]; }
    int has_gl_objects() const { return gl_objects_ ? 1 : 0; }

protected:
    void OnPaint() override;
    void resizeEvent(QResizeEvent* event) override;
    intptr_t OnViewMessage(unsigned message, uintptr_t wparam, intptr_t lparam) override;

private:
    void resize_targets();
    void free_gl_objects();

    Document* doc_;
    RenderPassArgs args_{};
    OffscreenBuffers buffers_{};
    FrameTexture accumulation_{};
    FrameTexture subframe_{};
    GlCanvas canvases_[2]{};
    ViewCamera camera_{};
    ViewTransform view_{};
    ViewPaneFrame frame_{};
    bool gl_objects_ = false;
};
