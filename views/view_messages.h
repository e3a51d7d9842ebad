// The private window messages of the view windows and the thin wrappers
// through which every other module reaches a view (sent with
// platform_send_message; see platform/window_message.h). The other modules
// never call a view window's class directly.
//
// View index: 0 the single pane of the 3D view, 1..4 the panes of its
// four-pane layout (lower left, upper left, upper right, lower right),
// 0x40000000 the plot view; -1 a separator or outside the client area, -2
// outside every pane. A pane mask has bit n for pane n; kViewAllPanes is
// every pane.
//
// Query messages answer pointers into the window's own live records: a
// caller may change them in place and then sends the redraw for the pane.
// Per-pane records live as long as the window. Prefix view_.
#pragma once

#include <cstdint>

#include "platform/window_message.h"

struct ViewCamera;
struct ViewTransform;
struct ViewPaneFrame;
struct ViewPaneRect;

inline constexpr unsigned kViewMsgTakesMouse = 0x8003;      // 1: middle and right releases handled
inline constexpr unsigned kViewMsgRedraw = 0x8004;          // wparam: pane bits, 0x8FFFFFFF all
inline constexpr unsigned kViewMsgDisplayFlags = 0x8005;    // -> RenderPassArgs* (flag word first)
inline constexpr unsigned kViewMsgViewRect = 0x8006;        // wparam view index -> ViewRect*
inline constexpr unsigned kViewMsgPaneCamera = 0x8007;      // wparam pane -> ViewCamera*
inline constexpr unsigned kViewMsgPaneTransform = 0x8008;   // wparam pane -> ViewTransform*
inline constexpr unsigned kViewMsgPaneFrame = 0x8009;       // wparam pane -> ViewPaneFrame*
inline constexpr unsigned kViewMsgScreenToPane = 0x800A;    // screen point -> pane fractions
inline constexpr unsigned kViewMsgSetLayout = 0x800B;       // wparam layout, lparam cameras
inline constexpr unsigned kViewMsgPushHistory = 0x800C;     // record the current view
inline constexpr unsigned kViewMsgSetPaneCamera = 0x800D;   // wparam pane, lparam ViewCamera*
inline constexpr unsigned kViewMsgPaneInLayout = 0x800E;    // wparam pane -> 1 when shown
inline constexpr unsigned kViewMsgIsFourPane = 0x800F;      // non-zero: four panes shown
inline constexpr unsigned kViewMsgPaneCameraType = 0x8010;  // wparam pane -> camera type
inline constexpr unsigned kViewMsgPlotView = 0x8011;        // plot view only -> its record
inline constexpr unsigned kViewMsgSetPlotView = 0x8012;     // lparam record -> 2, 1, -1, -2
inline constexpr unsigned kViewMsgRtProgress = 0x8017;      // posted: wparam image, lparam value
inline constexpr unsigned kViewMsgRtStart = 0x8018;         // wparam pane, lparam new window
inline constexpr unsigned kViewMsgRtPainted = 0x8019;       // wparam the painting window
// A command sent to a view window (wparam: the command id).
inline constexpr unsigned kViewMsgCommand = 0x0111;

// Every pane of a view: the wparam of a redraw of the whole window.
inline constexpr unsigned kViewAllPanes = 0x8FFFFFFF;
// The view index of the plot view.
inline constexpr int kViewIndexPlot = 0x40000000;

// 0 for a negative index, 1 for a 3D pane, 2 for the plot view.
int view_index_kind(WindowHandle window, int view_index);

// Redraw request: wparam 0 when force is 0 (overlays only), all panes for an
// index above 0x3FFFFFFF (compared unsigned), else the pane's bit. 0 for a
// null window, else the window's answer.
intptr_t view_msg_redraw(WindowHandle window, int view_index, int force);
// The pane's 0..1 position of a screen point (two doubles, replaced); 0 for
// a pane above 4.
intptr_t view_msg_screen_to_pane(WindowHandle window, int pane, double* point);
// Paint now when an update is pending; nothing for a null window.
void view_update_window(WindowHandle window);
intptr_t view_msg_set_plot_view(WindowHandle window, const void* state);
// 0 for a pane above 4.
intptr_t view_msg_set_pane_camera(WindowHandle window, int pane, const ViewCamera* camera);
// Null for a pane above 4.
ViewPaneFrame* view_msg_get_pane_record(WindowHandle window, int pane);
// The plot view's record for index 0x40000000, null for any other.
void* view_msg_get_plot_view(WindowHandle window, int view_index);
// Null for a negative index.
ViewPaneRect* view_msg_get_view_rect(WindowHandle window, int view_index);
// Null for a null window or a pane above 4.
ViewTransform* view_msg_get_view_transform(WindowHandle window, int pane);
// Null for a pane above 4 (nothing sent).
ViewCamera* view_msg_get_camera(WindowHandle window, int pane);
intptr_t view_msg_push_history(WindowHandle window);
