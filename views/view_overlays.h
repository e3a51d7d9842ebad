// The overlays the 3D view lays over a pane after its model image: the
// cursor marks, rubber bands and feedback of the running input, drawn into
// the view's overlay canvas and GL overlay pass. Prefix view_.
#pragma once

#include "platform/window_message.h"

struct Document;
struct GlCanvas;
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
// mouse and the drag frame is shown or a point input runs.
int view_pane_needs_overlay_redraw(Document* doc, WindowHandle window, int pane);

// Drops the GPU buffer of the point markers (input/selection_set.h); the
// overlay pass builds it again on its next frame. Every change of the
// marker list calls it.
void view_point_cache_free();
