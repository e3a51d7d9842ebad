// The overlays the plot view lays over its sheet after the sheet's image:
// the cursor feedback and mouse marks, the frames of what is selected on
// the sheet, and the drag frame. Prefix view_.
#pragma once

#include "platform/window_message.h"
#include "views/view_overlays.h"

struct Document;
struct GlCanvas;
struct RenderTargetState;
struct ViewPaneRect;
struct ViewTransform;

// The overlay pass of the plot view (view index 0x40000000): draws into the
// overlay canvas (origin and clip on the view) and GL through the sheet
// window's transform, widening `dirty` by what it drew. Non-zero when it
// drew something (the view then repaints after the next mouse move).
int view_overlay_plot(Document* doc, RenderTargetState* state, GlCanvas* canvas,
                      WindowHandle window, int view, const ViewPaneRect* rect,
                      ViewTransform* transform, ViewDirtyRect* dirty);
// 1 when a mouse move must repaint the plot view.
int view_plot_needs_overlay_redraw(Document* doc, WindowHandle window, int view);
