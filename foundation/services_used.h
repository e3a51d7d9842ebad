// What the foundation uses from the subsystems above it: the model's part
// histories and drawing units, the input contexts of the application shell (the pause of
// date_utils waits in one). Each function is defined by the subsystem that
// owns it; the foundation only calls it, so the compiler checks every call
// against the owner's signature and no include points up.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/wait_timer.h"

struct Document;
struct PlaneFrame;
struct Point3;
struct ViewTransform;

// A handle an input context can wait on beside its events: a descriptor that
// becomes readable when signalled (platform/wait_timer.h).
using WaitHandle = int;

// Event kinds the waiting caller tells apart (only the low 32 bits are used).
inline constexpr int64_t kInputEventAccept = 1;
inline constexpr int64_t kInputEventCancel = 2;
inline constexpr int64_t kInputEventTypedText = 8;
inline constexpr int64_t kInputEventAccelerator = 16;
inline constexpr int64_t kInputEventOption = 32;
inline constexpr int64_t kInputEventMouseMove = 64;
inline constexpr int64_t kInputEventPlotMouseMove = 0x100000;
inline constexpr int64_t kInputEventWaitHandle = 0x80000;
inline constexpr int64_t kInputEventText = 0x10000000;
inline constexpr int64_t kInputEventTreeKind4 = 0x20000000;
inline constexpr int64_t kInputEventTreeKind6 = 0x40000000;
inline constexpr int64_t kInputEventListCell = 0x80000000LL;

// The record a waiting caller provides and reads after the wait.
struct InputEvent {
    int64_t kind = 0;        // 0: nothing arrived
    int code = 0;            // accept or cancel code
    int modifiers = 0;       // bit 0 Ctrl, bit 1 Shift, bit 2 Alt
    int handle_index = 0;    // index of the signalled wait handle
    void* window = nullptr;  // view window of a mouse event
    int pane = -2;
    double x = 0, y = 0;  // position as fractions of the pane
    int buttons = 0;      // buttons, or the drag kind of a drag event
    unsigned time = 0;    // millisecond ticks of a mouse event
    int command = 0;      // accelerator command, or option index
    std::string typed_text;
    std::string text;
    int item_value = 0;
    std::vector<int> item_list;  // project-tree item ids
    int cell[3] = {0, 0, 0};     // parts-list cell values
};

// One key of an input context's accelerator table.
inline constexpr int kAccelVirtKey = 1;
inline constexpr int kAccelShift = 4;
inline constexpr int kAccelControl = 8;
inline constexpr int kAccelAlt = 16;

struct InputAccelerator {
    int flags = 0;  // kAccel* bits
    int key = 0;    // character, or the key code of a virtual-key entry
    int command = 0;
};

// An entry of the stack of input contexts, owned by the caller that pushes it.
struct InputContext {
    int kind = 0;
    int pending = 0;                  // an event arrived since the last look
    int nesting = 0;                  // non-zero: waits take only what is queued
    uint64_t accept_mask = 0;         // which events the context takes
    std::vector<WaitHandle> handles;  // own copies, waited on beside the events
    int value = 0;                    // code of the last accept or cancel
    InputEvent* waiting = nullptr;    // the caller's record while it waits
    InputEvent pending_event;         // an accept or cancel that came while nobody waited
    void* window = nullptr;           // the context's own window (a QWidget)
    std::vector<InputAccelerator> accelerators;
    int drag_kind = 0;  // 0: no view bound
    void* bound_view = nullptr;
    int bound_pane = -2;
    int binding_flags = 0;  // bit 0 zoom/pan allowed, bit 1 turning allowed
    int cursor_override = -1;
    int marker_override = -1;
    int cursor_kind = 1;
    int marker_kind = 0;
    InputContext* previous = nullptr;
};

// ---- the document model (model/) --------------------------------------------------------
// History text of a part ("" for a part out of range or without history).
const char* doc_part_history(const Document& doc, int part);
// Coordinates of a point (number relative to the part, absolute for part 0);
// zeros for a number out of range.
void doc_point(const Document& doc, int part, int number, double* x, double* y, double* z);
// The point table's coordinates (point k at 3k + 1 .. 3k + 3) and count (-1 only reads).
double* doc_point_coordinates(const Document& doc);
int doc_point_count(Document* doc, int value);

// Drawing units (model/drawing_units.h):
// With -1 the inch mode; any other value is stored and returned.
int unit_inch_mode(Document* doc, int value);
// The number of decimals lengths of the document's unit are shown with.
int unit_kind(const Document& doc);
// Metres of the unit lengths are held in.
double unit_metres_per_unit(const Document& doc);
// Millimetres from the document's unit and back.
double unit_to_mm(const Document& doc, double value);
double unit_from_mm(const Document& doc, double value);
// The document's imperial style (1 fractional inches, 2 decimal inches, 3
// feet and fractional inches, 4 decimal feet) and its fraction exponent n
// (denominators down to 1/2^n), both as stored.
int unit_imperial_style(const Document& doc);
int unit_imperial_potenz(const Document& doc);
// The Document's workshop separator text (setting "werkstatt_trennzeichen");
// "" when it has none.
const char* doc_workshop_separator(const Document& doc);

// Looks for a missing file by its name under the texture folders; 0 with
// `path` replaced by the file found, -1 with `path` unchanged.
int texture_find(std::string& path);

// ---- the command core (app/) ------------------------------------------------------------

// Input contexts:
int ui2_push_input_context(int kind, InputContext* context);
void ui2_pop_input_context();
InputContext* ui2_current_input_context();
int ui2_input_wait_handles(const WaitHandle* handles, int count);
int ui2_wait_input_event(InputEvent* event);
void ui2_free_input_event(InputEvent* event);
int ui2_post_accept_event(int code, int modifiers);
int ui2_post_cancel_event(int code, int modifiers);

// A message box with an OK button titled with the product name.
void ui2_message_box(std::string_view text);
// The Yes/No/All/Cancel question: 1 Yes, 7 No, 42 All, 2 Cancel.
int ui2_yes_no_all_question(std::string_view text);
// A Yes/No question (" ?" appended when the text holds no '?'); non-zero for Yes.
int ui2_yes_no_question(std::string_view text);

// ---- the renderer (ogl2/) ---------------------------------------------------------------

// Plane frames and view projection:
// Sets up the frame of the polygon of the listed points (1-based numbers,
// signs ignored, into a 1-based point array: point k at 3k .. 3k + 2) and
// writes their frame coordinates into out (the same layout, entries
// 1..count). snap: axis-aligned frame for a plane parallel to two world axes.
void ogl2_plane_frame_from_points(int count, const int* numbers, const double* points, double* out,
                                  PlaneFrame* frame, int snap);
// World point of the plane coordinates (u, v).
void ogl2_plane_point_to_world(double u, double v, double* x, double* y, double* z,
                               const PlaneFrame* frame);
// Eye x, y (divided by the depth for perspective kinds when it exceeds the
// tolerance) and the depth of p.
void ogl2_camera_project_point(const ViewTransform* vt, Point3* out, const Point3* p);
// Makes the combined matrix current.
void ogl2_camera_combined_matrix(ViewTransform* vt);
// The pick ray through the window point (x, y): origin and unit direction.
void ogl2_camera_pick_ray(const ViewTransform* vt, Point3* origin, Point3* direction, double x,
                          double y);

// ---- 3D views (views/) ------------------------------------------------------------------

// Overlay markers:
// Start and end point of marker 1..count of the overlay's global list
// (zeros out of range).
void view_marker_start(int marker, double* x, double* y, double* z);
void view_marker_end(int marker, double* x, double* y, double* z);

// ---- interactive input (input/) ---------------------------------------------------------
// Pushes the text to the typed-input history (newest first) and puts it on the
// clipboard; returns the clipboard result (0, or a negative code callers may
// ignore). Every parsed length text passes through it.
int input_history_commit(const char* text);
