// The overlays the plot view lays over its sheet after the sheet's image:
// the cursor feedback and mouse marks, the frames of what is selected on
// the sheet, and the drag frame. Prefix view_.
#pragma once

#include "platform/window_message.h"
#include "views/view_overlays.h"

struct Document;
struct GlCanvas;
struct LineBatch;
struct PlotViewState;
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
// 1 when a mouse move must repaint the plot view: something follows the
// mouse (cursor feedback, a mouse mark, the drag frame) or something on
// the shown sheet is selected. 0 without the view's state.
int view_plot_needs_overlay_redraw(Document* doc, WindowHandle window, int view);

// The frames the OpenGL plot device lays over sheet `sheet` (row) as it
// renders it for the screen, drawn through `transform` (sheet units):
// viewports with item state 1 in overlay pen 37, width 1, those with item
// state 2 in overlay pen 27, width 3; then the 2D items in state 1 in pen
// 37, width 1.
void view_overlay_sheet_item_frames(Document* doc, int sheet, const ViewTransform* transform);

// The closed outline through four corners.
void view_plot_frame_polygon(const double corners[4][2], LineBatch* batch);
// Horizontal and vertical lines through (x, y) across the window.
void view_plot_crosshair(LineBatch* batch, double x, double y, const PlotViewState* window);
// The frame of the sheet text of viewport `viewport` being edited (state 2
// and above; 3 adds its rotation handle): its box outlined with width 2 in
// overlay pen 37 with circles at two corners. The batch keeps that width.
void view_plot_text_frame(Document* doc, int sheet, int viewport, int state, LineBatch* batch);
