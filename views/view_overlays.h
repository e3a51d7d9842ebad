// The overlays the 3D view lays over a pane after its model image: numbers
// and names of the model's elements, auxiliary geometry and curves, the
// axes with the view's caption, camera and light symbols (called by the
// render passes through ogl2/services_used.h), and the cursor marks, rubber
// bands and feedback of the running input, drawn into the view's overlay
// canvas and GL overlay pass. Prefix view_.
#pragma once

#include "platform/window_message.h"

struct Document;
struct GlCanvas;
struct GpuVertexBuffer;
struct RenderPassArgs;
struct RenderTargetState;
struct ViewCamera;
struct ViewPaneFrame;
struct ViewPaneRect;
struct ViewTransform;

// The part of the overlay canvas that holds drawing (window pixels from the
// bottom left, x1 and y1 exclusive); kViewDirtyEmpty when nothing is drawn.
struct ViewDirtyRect {
    int x0, y0, x1, y1;
};
inline constexpr ViewDirtyRect kViewDirtyEmpty = {0x7FFFFFFF, 0x7FFFFFFF, 0, 0};

// The overlay pass of one pane: draws into the overlay canvas (origin and
// clip on the pane) and GL, widening `dirty` by what it drew. Non-zero when
// the pane must be repainted after the next mouse move.
int view_overlay_pane_cursor(Document* doc, RenderPassArgs* args, RenderTargetState* state,
                             GlCanvas* canvas, WindowHandle window, int pane,
                             const ViewPaneRect* rect, ViewCamera* camera, ViewTransform* view,
                             ViewPaneFrame* frame, ViewDirtyRect* dirty);
// 1 when a mouse move must repaint the pane: it is the pane under the
// mouse and the cursor feedback is on, a mouse mark is shown, the drag
// frame is shown or a point input runs. The window repaints only for moves
// that change the pointer's position.
int view_pane_needs_overlay_redraw(Document* doc, WindowHandle window, int pane);

// Drops the GPU buffer of the point markers (input/selection_set.h); the
// overlay pass builds it again on its next frame. Every change of the
// marker list calls it.
void view_point_cache_free();
// 1 while the buffer built last still holds the markers as they are.
int view_point_cache_current();
// The buffer of the point markers, built now unless it is current: per
// marker its world point and overlay pen 37 (flagged) or 27. Null when
// there are no markers.
const GpuVertexBuffer* view_point_cache_build(Document* doc);

// A length of `pixels` pixels of the pane in view-window units: the window
// width over the pane's width in pixels.
double view_pixels_to_model(const ViewTransform* view, const ViewPaneRect* rect, double pixels);

// Where an axis leaving the window gets its letter: from the projected
// origin (ox, oy) along the projected direction (dx, dy) to the window's
// border (x0, y0, x1, y1), moved `inset` units back along the axis; the
// anchor (1, 3, 7 or 9) keeps the letter inside by the quarter the axis
// points to (a direction of 0 counts as positive). 1 with x,
// y and anchor set; 0 when the direction is too short or the ray misses
// the window.
int view_overlay_ucs_axis_label(double ox, double oy, double dx, double dy, double x0, double y0,
                                double x1, double y1, double inset, double* x, double* y,
                                int* anchor);

// The switch of the view-frame corners (the camera block's image corners
// marked in every pane): -1 only reads, another value stores it. No command
// of the viewer sets it.
int view_frame_corners_flag(int value);
