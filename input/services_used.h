// What the interactive input uses from the subsystems above it: the ray cast
// of the hidden-line extraction, which tells the model snaps whether a point
// is seen from the eye, and the main frame's 3D view, display switches and
// questions. Each function is defined by the subsystem that owns it (2D
// drawing, the shell); the final link resolves them. The traversal stacks are
// declared here because the snaps own one per test call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/vec_matrix.h"
#include "platform/window_message.h"

struct Document;
struct InputEvent;
struct IntList;
struct OccluderIndex;
struct PickContext;
struct PickState;
struct PointInputSettings;
struct SnapResult;
struct ViewTransform;

// One entry of a hierarchy traversal: the distance at which the ray enters
// the node's box and the node.
struct HiddenStackEntry {
    double distance;
    int32_t node;
};

// The stacks of the casts through the two-level hierarchy (parts, then the
// triangles of one part) and through the silhouette hierarchy. Allocated
// once by hidden_alloc_stacks and reused for every cast; freed by
// hidden_free_stacks. Capacities count entries.
struct TraversalStacks {
    HiddenStackEntry* model = nullptr;  // model hierarchy: its depth + 2 entries
    int model_capacity = 0;
    HiddenStackEntry* part = nullptr;  // part hierarchies: grown to the deepest walked
    int part_capacity = 0;
    HiddenStackEntry* occluder = nullptr;  // silhouette hierarchy, when one was given
    int occluder_capacity = 0;
};

// The filters of a cast: non-zero considers the part / lets the face occlude.
using HiddenPartFilter = int (*)(Document* doc, int part, void* data);

using HiddenFaceFilter = int (*)(Document* doc, int part, int face, void* data);

// ---- dimensions (dimensions/) -----------------------------------------------------------

// What the object snap asks of them:
// The dimensions under the cursor: a hit sets hit flag 0x8000 and the
// dimension's number in the result, but no kind.
void dim_pick(Document* doc, PickContext* context, SnapResult* result);

// What the picking loops ask of them:
// The dimension slots (n = -1 reads the count).
int dim_count(Document* doc, int n);
int dim_used_count(Document* doc);
// The first used dimension on a changeable layer, 0 when none.
int dim_first_pickable(Document* doc);
void dim_set_highlight(Document* doc, int index, int on);
// Selects and highlights the dimensions a window takes (any: one end suffices).
int dim_window_select(Document* doc, const PickContext* context, IntList* list, double x1,
                      double y1, double x2, double y2, int any);

// ---- 2D drawing (drawing2d/) ------------------------------------------------------------

// Hidden lines:
// 1 when the model point is seen from the camera's eye, 0 when a face hides
// it, negative when the model hierarchy cannot be built. Null filters
// accept everything.
int hidden_cast_ray(Document* doc, const Point3* point, const ViewTransform* camera,
                    TraversalStacks* stacks, HiddenPartFilter part_filter,
                    HiddenFaceFilter face_filter, void* filter_data);
// 0, or -1 with nothing allocated (also when the model hierarchy cannot be
// built). occluders may be null.
int hidden_alloc_stacks(Document* doc, TraversalStacks* stacks, const OccluderIndex* occluders);
void hidden_free_stacks(TraversalStacks* stacks);

// What the object snap asks of them:
// Snap to 2D texts (kind 14) and to the ends of text leaders (kind 16).
void text2d_snap(Document* doc, PickContext* context, SnapResult* result, PickState* state);
void text2d_snap_points(Document* doc, PickContext* context, SnapResult* result, PickState* state);

// What the picking loops ask of them:
// The 2D texts (n = -1 reads the count), their selection marks and the
// window selection of texts and their leaders (mode 1: touching suffices).
int text2d_count(Document* doc, int n);
int text2d_set_selected(Document* doc, int i, int flag);
void text2d_clear_selection(Document* doc);
void text2d_window_select(Document* doc, const PickContext* context, IntList* texts,
                          IntList* leaders, double x1, double y1, double x2, double y2, int mode);

// ---- parts lists (partslist/) -----------------------------------------------------------

// Captions of the data codes:
// The caption of a data code ("SL011"); "" for a code without one.
const char* pl_data_code_caption_text(const char* code);

// ---- dialogs (dialogs/) -----------------------------------------------------------------

// Value entry:
// Asks for a length under the prompt, shown with `format_kind` decimals in
// the Document's unit: 1 OK, 2 cancelled; *result gets the dialog's value
// either way (the initial one unless a readable length was typed).
int dlg_enter_number(Document* doc, double* result, const char* prompt, double initial,
                     int format_kind);
// Asks for a text under the prompt: 1 OK, 2 cancelled; `result` (512 bytes)
// gets the dialog's text either way.
int dlg_enter_text(char* result, const char* prompt, const char* initial);

// ---- the program's shell (shell/) -------------------------------------------------------

// The option bar of the part selection (menu 4):
void ui2_set_menu_item(int menu, int item, int command, int kind, int value);
// The count is clamped to 0..40.
void ui2_set_menu_item_count(int menu, int count);

// Menus:
// Makes the menu current as a command does (nothing when it already is).
void ui2_switch_menu(Document* doc, int menu);
// The frame's prompt line (a read-only label that shows the prompt texts);
// null without a frame.
WindowHandle ui2_prompt_window();
// Runs the command-UI pass when a frame exists.
void ui2_refresh_main_frame_command_ui();
WindowHandle ui2_active_view_window();
int ui2_view_is_four_pane();
int ui2_pane_camera_type(const InputEvent* event);
// op -1 copies the text into text (size bytes, cut at a whole character);
// op 0 clears it; op 1 switches the feedback on and stores text; any other
// positive op only redraws. 0, or -1 for a null text where one is needed.
int ui2_cursor_feedback_text(int op, char* text, size_t size);
// The pick record of a view point; the settings (may be null) give the
// working depth.
void ui2_pick_from_view_point(Document* doc, WindowHandle view, int pane, int camera_type, double x,
                              double y, PickContext* pick, const PointInputSettings* settings);
// 1..3 for X, Y, Z; 0 for cancel. A default above 3 asks with X.
int ui2_ask_axis(const char* title, int default_axis);
int ui2_view_objects(int value, int redraw);
int ui2_view_selection_highlight(int value, int redraw);
int ui2_view_solid(int value, int redraw);
int ui2_view_grid(int value, int redraw);
void ui2_reset_interaction_state(Document* doc);
// Part visibility commands on a list of parts: 45039 shows all parts, 45040
// isolates the listed ones, 45041 hides them, 45069 isolates them too; then
// the selection is cleared and the views redrawn. The two values are unused.
void ui2_part_visibility_command(Document* doc, IntList* parts, int a, int b, int id);
