// What the interactive input uses from the subsystems above it: the ray cast
// of the hidden-line extraction, which tells the model snaps whether a point
// is seen from the eye. Each function is defined by the subsystem that owns
// it (2D drawing); the final link resolves them. The traversal stacks are
// declared here because the snaps own one per test call.
#pragma once

#include <cstdint>

#include "foundation/vec_matrix.h"

struct Document;
struct IntList;
struct OccluderIndex;
struct PickContext;
struct PickState;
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
void dim_clear_highlight_all(Document* doc);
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
