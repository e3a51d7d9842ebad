// The ray-trace image view: shows a ray-traced image of any size in a
// window of its own, cut into tiles that fit the GL texture size limit.
// It is one view (index 0) covering the whole window, over the view window
// base: a double click switches between the fitted view and 1:1 about the
// clicked point, the wheel zooms about the pointer, and a middle-button drag
// pans in a loop on the shell's input contexts. Each of them asks the command
// gate for a view command and the running inputs for a window change first.
// After each paint the view tells its owner (the private message 0x8019 with
// its own handle), which then asks the ray tracer for the next refinement.
// The tiles live in the renderer's shared object space.
#pragma once

#include "platform/gl_headers.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/window_message.h"
#include "views/rt2_view_math.h"
#include "views/view_window.h"

// Sent by the view to its owner after each paint; wParam the view's handle.
inline constexpr unsigned kRt2PaintedMessage = 0x8000 + 0x19;

class Ogl2Rt2Display : public Ogl2DisplayBase {
public:
    explicit Ogl2Rt2Display(QWindow* parent = nullptr);
    ~Ogl2Rt2Display() override;

    // Stores the image size; call before Create.
    void SetImageSize(int width, int height);
    // Where the painted notice goes (null: nowhere).
    void SetNotifyTarget(WindowHandle target) { notify_ = target; }
    // Makes the context and the tiles: 0; -3 without the shared context,
    // -1 when the context or the tile array cannot be made.
    int Create();
    // Copies an image's BGRA pixels (row 0 at the bottom, rows `width`
    // pixels long) into the tiles, at most the view's image size in each
    // direction, and repaints. -1 without tiles or pixels, else 0.
    int UploadImageTiles(const uint8_t* pixels, int width, int height);

    void ClampZoom() { rt2_clamp_zoom(&state_); }
    void ClampCentre() { rt2_clamp_centre(&state_); }

    const Rt2ViewState& view_state() const { return state_; }
    const Rt2TileLayout& tiles() const { return tiles_; }
    int paint_count() const { return paints_; }

    // The whole window is view 0.
    std::pair<WindowHandle, int> HitTestView(int x, int y) override;
    ViewRect* GetViewRect(int view_index) override;
    // The double click: fit <-> 1:1. 1 (also when refused).
    int OnViewClick(WindowHandle window, int view_index, int modifiers, double x,
                    double y) override;
    // The wheel zooms about (x, y). 1 (also when refused).
    int OnViewWheel(WindowHandle window, int view_index, double x, double y,
                    double amount) override;
    // The middle button pans until it is released or the input is
    // cancelled: 1; refused: 1 without a loop; other buttons: 0.
    int OnViewDrag(WindowHandle window, int view_index, int button, int modifiers, double x,
                   double y) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void OnPaint() override;

private:
    void free_tiles();
    bool view_change_allowed();
    void set_client_size(int width, int height);

    Rt2TileLayout tiles_;
    std::vector<GLuint> textures_;  // columns x rows, row by row
    bool mipmaps_ = false;
    Rt2ViewState state_;
    ViewRect rect_{0, 0, 1, 1, 1.0};
    WindowHandle notify_ = nullptr;
    int paints_ = 0;
};
