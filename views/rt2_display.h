// The ray-trace image view: shows a ray-traced image of any size in a
// window of its own, cut into tiles that fit the GL texture size limit.
// A double click switches between the fitted view and 1:1 about the
// clicked point; the wheel zooms about the pointer; the middle button pans.
// After each paint the view tells its owner (the private message 0x8019
// with its own handle), which then asks the ray tracer for the next
// refinement. The window's GL context shares its objects with the
// renderer's shared context.
#pragma once

#include "platform/gl_headers.h"

#include <QWindow>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/window_message.h"
#include "views/rt2_view_math.h"

class QMouseEvent;
class QWheelEvent;

// Sent by the view to its owner after each paint; wParam the view's handle.
inline constexpr unsigned kRt2PaintedMessage = 0x8000 + 0x19;

class Ogl2Rt2Display : public QWindow {
public:
    explicit Ogl2Rt2Display(QWindow* parent = nullptr);
    ~Ogl2Rt2Display() override;
    Ogl2Rt2Display(const Ogl2Rt2Display&) = delete;
    Ogl2Rt2Display& operator=(const Ogl2Rt2Display&) = delete;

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

    // The view's handle as a message target.
    WindowHandle msg_handle() { return static_cast<QObject*>(this); }
    const Rt2ViewState& view_state() const { return state_; }
    const Rt2TileLayout& tiles() const { return tiles_; }
    int paint_count() const { return paints_; }

    // The actions of the mouse, on 0..1 points (y upwards); each answers 1
    // when refused by the command gate or the input contexts, and repaints.
    int OnViewClick(double u, double v);
    int OnViewWheel(double u, double v, double amount);
    int OnViewDragMove(double du, double dv);

protected:
    bool event(QEvent* event) override;
    void exposeEvent(QExposeEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void paint();
    void free_tiles();
    int view_allowed();
    void device_client_size(int* w, int* h) const;
    void to_view_point(const QPointF& logical, double* u, double* v) const;

    std::unique_ptr<QOpenGLContext> context_;
    Rt2TileLayout tiles_;
    std::vector<GLuint> textures_;  // columns x rows, row by row
    bool mipmaps_ = false;
    Rt2ViewState state_;
    WindowHandle notify_ = nullptr;
    bool panning_ = false;
    QPointF pan_last_;
    int paints_ = 0;
};
