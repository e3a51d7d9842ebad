// What the views call in the layers above and beside them: the shell's view
// switches and commands, the view commands of the 3D view, picking, the
// section regeneration and the ray tracer. They resolve at the final link.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/window_message.h"

struct Document;
struct Drawing2D;
struct PickContext;
struct PlotDevice;
struct PlotRenderTargets;
struct PlotViewState;
struct PointIntTable;
struct PopupMenu;
struct RtImage;
struct RtJobHandle;
struct RtSettings;
struct Ui2ViewPane;

// ---- interactive input (input/) ---------------------------------------------------------
void input_refresh_command_ui();
// The part items of the 3D view's context menu, and the part command chosen there.
void pick_menu_add_items(Document* doc, PopupMenu* menu);
void pick_menu_execute(Document* doc, int id);
// Forgets the part picked for the menu.
void pick_menu_clear();
// Un-marks and empties the part selection set.
void pick_clear_selection_sets(Document* doc);
// The first corner of a zoom rectangle in a pane (view kind 1: the 3D view):
// 0 with the context filled and the pane; -1 when cancelled.
int input_pick_zoom_rectangle(Document* doc, PickContext* pick, int view_kind, int* pane);
// Prompt text 1: the text of a string-table id; empty.
void input_prompt1_set_id(int id);
// Prompt text 1 of the prompt line, and the text of its edit window.
void input_prompt1_set(const char* text);
void input_prompt1_clear();
void input_set_edit_text(const char* text);
// The part under the pointer (the pick context is filled on the way); 0 when none.
int pick_part_under_cursor(Document* doc, PickContext* pick);

// What the pane overlays draw:
// The point markers of the measuring commands: points in user coordinates
// with a flag each (non-zero: the marker is emphasised).
const PointIntTable* pick_markers();
// Auxiliary line or circle i (1..count) of the Document's hint tables; a
// stored pen 0 answers the default hint pen.
void snap_aux_line_get(const Document& doc, int i, double* x, double* y, double* angle, int* pen);
void snap_aux_circle_get(const Document& doc, int i, double* x, double* y, double* radius,
                         int* pen);
// The transient auxiliary points (1..count) of the running command.
int snap_aux_temp_point_count();
int snap_aux_temp_point_get(int i, double* x, double* y);
// The marked hints: +n auxiliary line n, -n auxiliary circle n.
int snap_aux_marked_circle_count();
int snap_aux_marked_circle(int i);
// The hint path: -1 only reads the count; element i's end points.
int snap_aux_hint_path_count(int n);
int snap_aux_hint_path_element(int i, double* x1, double* y1, double* x2, double* y2,
                               double previous_circle[3]);

// ---- dimensions (dimensions/) -----------------------------------------------------------
void dim_clear_highlight_all(Document* doc);

// ---- 2D drawing (drawing2d/) ------------------------------------------------------------
// Regenerates the associative sections after a model change when that is on
// (index 0: all of them; mode: see drawing2d/section_generation.h).
void section_regenerate_if_enabled(Document* doc, int index, int mode);
// Number of symbol objects (-1 only reads).
int annot_symbol_count(Document* doc, int n);
// The 2D texts as the overlays read them: count (-1 only reads), the
// process-wide selection mode (-1 reads), selection flag and plane of text
// i, the stored box brought up to date and read (0 when it is not current).
int text2d_count(Document* doc, int n);
int text2d_selection_mode(int mode);
int text2d_selected(const Document& doc, int i);
int text2d_plane(const Document& doc, int i);
double text2d_raw_height(const Document& doc, int i);
double text2d_angle(const Document& doc, int i);
void text2d_update_box(Document* doc, int i, int sheet, int viewport);
int text2d_box_corners(const Document& doc, int i, double corners[4][2]);

// ---- plot layout (plot/) ----------------------------------------------------------------
// The drawing's extents as a view sees them: min x, max x, min y, max y,
// min z, max z for a view type; x0, x1, y0, y1 in the axonometry of the
// angles a and b. camera_box may be null.
int plot_drawing_extents_3d(Document* doc, int view_type, double out[6], int mode,
                            const double* camera_box);
int plot_drawing_extents_2d(Document* doc, double a, double b, double out[4], int mode,
                            const double* camera_box);
// Saves what the view shows as an image file.
int plot_save_view_image(Document* doc, WindowHandle view);
// The scale (N of 1:N) of a viewport of a plot sheet; 1.0 out of range.
double plot_viewport_scale(const Document& doc, int row, int col);
// First sheet 1..count with that id; 0 when none. The sheet's size in plot units.
int plot_sheet_index_by_id(const Document& doc, int id);
void plot_sheet_size(const Document& doc, int row, double* width, double* height);
// What the plot view's overlays read of a sheet: its drawing rectangle (x0,
// x1, y0, y1) and frame selection; of a viewport its kind (2D content
// kinds by plot_is_2d_kind), selection (the frame state) and candidate
// (the item state), its four corners on the sheet, its 2D content, and the
// width ratio and angle of a sheet text.
void plot_sheet_drawing_rect(const Document& doc, int row, double* x0, double* x1, double* y0,
                             double* y1);
int plot_sheet_frame_selection(const Document& doc, int row);
int plot_viewport_count(const Document& doc, int row);
int plot_viewport_kind(const Document& doc, int row, int col);
int plot_is_2d_kind(int kind);
int plot_viewport_selection(const Document& doc, int row, int col);
int plot_viewport_candidate(const Document& doc, int row, int col);
void plot_viewport_rect(Document* doc, int row, int col, double corners[4][2]);
const Drawing2D* plot_viewport_content(const Document& doc, int row, int col);
void plot_viewport_text_height_ratio(const Document& doc, int row, int col, double* height,
                                     double* ratio);
double plot_viewport_text_angle(const Document& doc, int row, int col);
// -1 reads the viewport last picked in the plot view; other values are stored.
int plot_clicked_viewport(Document* doc, int value);
// The first viewport of the sheet whose rectangle holds the sheet point
// (x, y); -1 when none.
int plot_viewport_at_point(Document* doc, int sheet, double x, double y);
// The left-button rectangle drag in the plot view from the press point
// (0..1 of the view) that makes a detail viewport; non-zero when it ran.
int plot_viewport_from_view(Document* doc, PlotViewState* state, const double press[2]);
// The OpenGL plot device of one paint of the plot view: made for the
// Document with what the window hands over (capability 0, the screen), and
// released after plot_render_sheet has drawn the sheet through it.
PlotDevice* plot_gl_device_for_view(Document* doc, const PlotRenderTargets* targets);
void plot_gl_device_release(PlotDevice* device);
int plot_render_sheet(PlotDevice* dev, int row, int frame_flag);

// ---- the ray tracer (raytracer/) --------------------------------------------------------
// A progressive trace of the description: the job's progress messages go to
// the window named with each refresh request; *image receives the caller's
// reference. 0, or negative when nothing could be started.
int rt_start_job(Document* doc, RtJobHandle* handle, RtImage** image, const RtSettings* settings);
// Non-zero when the request was queued.
int rt_request_refresh(RtJobHandle* handle, WindowHandle window, int32_t value);
// Waits at most 500 ms for the job's thread; zeroes the handle.
void rt_stop_job(RtJobHandle* handle);
void rt_image_release(RtImage* image);
// Opens a ray-trace window (modeless, under the main window, titled with the
// file title) that traces the description. 0, or negative when it could not
// be started.
int rt_open_trace_window(Document* doc, const RtSettings* settings, const char* title);

// ---- dialogs (dialogs/) -----------------------------------------------------------------
// The grid spacing dialog on the document: 1 OK, 2 Cancel.
int dlg_grid_params(Document* doc);

// ---- the program's shell (shell/) -------------------------------------------------------
// The main frame's 3D view window, or null.
WindowHandle ui2_active_view_window();
// The flag word of the main frame's 3D view, or null.
uint32_t* ui2_view_display_flags();
// The points display bit of the 3D view: -1 reads, another value sets it.
int ui2_view_points(int value, int redraw);
// The view commands of the 3D view: one pane of a view type, four panes.
int ui2_set_view_type(Document* doc, int type, int flag);
int ui2_view_four_pane_layout(Document* doc);
// The main frame's plot view window (the target of its private messages), or null.
WindowHandle ui2_plot_view_window();
int ui2_view_is_four_pane();
int ui2_four_view_uses_opposite_side();
int ui2_bind_active_view(Ui2ViewPane* record);
// op -1 copies the text into text (size bytes, cut at a whole character);
// op 0 clears it; op 1 switches the feedback on and stores text; any other
// positive op only redraws. 0, or -1 for a null text where one is needed.
int ui2_cursor_feedback_text(int op, char* text, size_t size);
// The stored text (the views draw it).
const char* ui2_cursor_feedback_current();
// 0x1 (objects) plus the bit of every start option that is on.
uint32_t ui2_view_start_flags();
int ui2_view_antialiasing(int value, int redraw);
int ui2_view_grid(int value, int redraw);
int ui2_view_checkerboard_grid(int value, int redraw);
int ui2_view_set_four_pane_window(int pane, const double window[4]);
int ui2_view_set_single_pane_window(int pane, const double window[4]);
void ui2_toggle_grid();
