// The view commands of the 3D view: what each pane looks at. Every change
// builds new cameras, completes them for their view type
// (views/view_camera.h) and hands them to the view with its private
// messages (WM_APP+0x0B the layout with its cameras, WM_APP+0x0D one pane),
// which the running input contexts may refuse. A change that was made is
// recorded in the view's history (WM_APP+0x0C) and redrawn. Also the small
// helpers of grid and axis drawing. Qt-free. Prefix view_.
#pragma once

#include "platform/window_message.h"

struct Document;
struct ViewCamera;
struct ViewPaneRect;

// ---- layouts and pane cameras ------------------------------------------------------------

// One pane of a view type: pane 0's camera (the defaults while four panes
// are shown) with the type, completed. The view's answer to WM_APP+0x0B
// (1 set, -2 refused); -1 for type 0 or when the command gate refuses
// view commands.
int view_set_view_type(Document* doc, WindowHandle view, int type, int flag);
// One pane showing `camera`: -1 when the gate refuses, else the view's
// answer to WM_APP+0x0B.
int view_set_one_pane_camera(WindowHandle view, const ViewCamera* camera);
// Four panes: top, front, side_type (3 or -3) and fourth_type (5 or 6),
// each from its pane's camera while four panes are shown (else the
// defaults), completed and aligned to one scale. -1 when the gate refuses,
// else the view's answer to WM_APP+0x0B.
int view_set_four_pane_layout(Document* doc, WindowHandle view, int side_type, int fourth_type);
// One pane (1..4) of the four shown takes a type, completed but not
// aligned; all four are set again. -1 when four panes are not shown.
int view_set_four_pane_type(Document* doc, WindowHandle view, int pane, int type);
// Panes 1..4 keep their types (1, 2, 3, 5 where a pane has no camera) and
// are completed afresh with unset angles, aligned and set. -1 when four
// panes are not shown.
int view_reset_four_cameras(Document* doc, WindowHandle view);
// A pane's camera with a new type, completed, through WM_APP+0x0D: its
// answer (1 set, -1 not shown or refused); 0 when the gate refuses.
int view_set_pane_type(Document* doc, WindowHandle view, int pane, int type);
// Sets one window (x0, x1, y0, y1) without completing the camera: of pane
// 1..4 in the four-pane layout, or of the single pane with the type given.
// The view's answer to WM_APP+0x0B; -1 when the pane has no camera.
int view_set_four_pane_window(WindowHandle view, int pane, const double window[4]);
int view_set_single_pane_window(WindowHandle view, int type, const double window[4]);

// Gives the four cameras (panes 1..4) of the four-pane layout one scale:
// standard views in a row share their vertical extent and in a column
// (both plain or both opposite sides) their horizontal one; then every
// pane that is not a perspective gets the largest model units per pixel of
// them all around its own centre, flags 4. rects are the pixel rectangles
// of panes 1..4; a pane narrower or lower than one pixel is left out.
void view_align_four_cameras(ViewCamera cameras[4], const ViewPaneRect rects[4]);

// ---- commands ------------------------------------------------------------------------------

// (The commands 1019 zoom rectangle, 1023 grid and 43117 reset view are
// declared for the dispatcher in views/view_menu_commands.h.)

// The view command of a stored view type: 1 1011, 2 1012, 3 1013, 4 and 7
// 1014, 5 1015, 6 1016, -1 43155, -2 43156, -3 43157; 0 for any other.
int view_command_for_type(int type);
// (view_select_by_type: views/view_services.h.)

// The steps of the zoom animation: 1 with Shift held or without smooth
// zooms; else as many frames of frame_ms as fill `tenths` tenths of a
// second (at least 1), 40 when a frame took no time.
int view_zoom_steps(int smooth, int tenths, int shift, double frame_ms);

// ---- the 3D view's context menu -----------------------------------------------------------

struct PopupMenu;

// The menu of a pane: the part items of the pick menu, the view types (the
// pane's checked), the layouts, the pane's reset, the display switches
// (checked as the view's flags say) and "Save view".
void view_context_menu_build(Document* doc, WindowHandle view, int pane, PopupMenu* menu);
// WM_CONTEXTMENU at a client point (device pixels) that hit `pane`: shows
// the pane's menu and runs the choice. A view or display command (or no
// choice) is followed by clearing the selection; any other id goes to the
// pick menu. Answers the id chosen, 0 for none; -1 for a negative pane.
int view_context_menu(Document* doc, WindowHandle view, int pane, int client_x, int client_y);
// The view-menu commands for the pane under the click: view types (41807 ..
// 41811, 43155 .. 43157), one pane of this camera (41956), four panes
// (41816, 41823 with a perspective), the pane's reset (41985), the camera
// block from the pane (42077, after asking), "Save view" (421), the edges,
// solid, shaded and shadow switches (41812, 41813, 41814, 41821) and the
// pane's ray trace (43443 in the pane, 43455 in a window). 1 when the id is
// one of them, else 0.
int view_pane_menu_command(Document* doc, WindowHandle view, int pane, int id);

// ---- grid and axis helpers ----------------------------------------------------------------

// The step of grid and tick lines for an extent x: 10 to the power
// floor(log10(15 x)) - 1; 1 for an x that is not above 0.
double view_nice_step(double x);
// Half a percent of the range a..b: (b - a) x 0.005.
double view_range_fraction(double a, double b);
