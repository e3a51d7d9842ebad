// Moving the plot view over its sheet: the fit at a percentage of the
// sheet's real size, the page window with a margin, the middle-button (or
// Alt + left) pan, the wheel zoom about the pointer, and the orthographic
// view transform of the sheet window. Every interactive change works on
// the plot view's live PlotViewState (message 0x8011), changes it in place,
// redraws the view and records it in the view's history (0x800C).
//
// The maths of each step is a pure function below. Positions are 0..1 of
// the view, x to the right, y upwards. Prefix view_plot_ / view_map_.
#pragma once

#include <cstdint>

#include "platform/window_message.h"
#include "views/plot_view_state.h"

struct Document;

// Plot units an inch shows at 100 %: the double just below 1016 (40 units a
// millimetre), so that a window of whole inches does not round up.
inline constexpr double kPlotFitUnitsPerInch = 1015.9999999999999;

// ---- pure ------------------------------------------------------------------------------

// The point (u, v) of a view (0..1) in the window x0..x1, y0..y1.
void view_map_normalised_point(double* x, double* y, double u, double v, double x0, double x1,
                               double y0, double y1);
// The same through the window of a plot view's record (null: the point as
// it stands).
void view_map_normalised_point(void* plot_view, double u, double v, double* x, double* y);

// The window of a fit: a view of pixel_w x pixel_h device pixels at `dpi`
// device pixels an inch shows the sheet (w x h plot units) at `percent` of
// its real size. With force, or when the window does not overlap the sheet,
// the sheet's centre comes to the view's centre; otherwise the middle of
// the overlap stays where it is on screen. A percentage that is not
// positive changes nothing.
void view_plot_fit_window(PlotViewState* state, double w, double h, int pixel_w, int pixel_h,
                          double dpi, double percent, int force);
// The page window of a sheet of w x h: a margin of max(w, h) / 25 on every
// side; the window counts as set (flag 4), flags 1, 2 and 8 cleared.
void view_plot_page_window(PlotViewState* state, double w, double h);
// Pan by a pointer move (dx, dy) in view fractions: the sheet follows.
void view_plot_pan_step(PlotViewState* state, double dx, double dy);
// The window grown by `factor` about the view point (u, v).
void view_plot_zoom_window(PlotViewState* state, double u, double v, double factor);
// The orthographic transform of the state's window, widened first to the
// aspect (width / height) unless flag 8 keeps it; depth -1..1.
void view_plot_camera_setup(ViewTransform* vt, PlotViewState* state, double aspect);

// ---- the screen's resolution -------------------------------------------------------------

// Device pixels an inch horizontally on the window's screen (its logical
// resolution times its device-pixel ratio); 96 without a screen. A value
// set with view_plot_set_dpi replaces it (tests); 0 returns to the screen.
double view_plot_logical_dpi(WindowHandle window);
void view_plot_set_dpi(double dpi);

// ---- on the plot view --------------------------------------------------------------------

// The fit of the state in the view's rectangle (device pixels) at the
// window's resolution; the sheet by the state's id (4000 x 4000 when none).
// 0.
int view_plot_fit(Document* doc, PlotViewState* state, WindowHandle window,
                  const ViewPaneRect* rect, double percent, int force);
// The page window of the sheet the record shows (4000 x 4000 when none);
// the shell calls it when a sheet is shown first.
void view_plot_page_extents(Document* doc, void* state);
// A drag that no input context took (press point x, y; buttons 1 left,
// 2 middle, 4 right; modifier bits 1 Ctrl, 2 Shift, 4 Alt): the middle
// button or Alt + left pans; any other left drag makes a detail viewport.
// 1 when something ran, 0 when not handled or refused.
int view_plot_drag_dispatch(Document* doc, WindowHandle window, int view, int button, int modifiers,
                            double x, double y);
// The pan loop bound to the view with the dragging button as drag kind. 1
// when it ran, 0 when the input contexts refused it.
int view_plot_pan(Document* doc, PlotViewState* state, WindowHandle window, int view, double x,
                  double y, int drag_kind);
// One wheel turn (amount -1..1) at the view point (x, y): the redraw's
// answer, 0 when refused.
intptr_t view_plot_wheel_zoom(Document* doc, WindowHandle window, int view, double x, double y,
                              double amount);
