// What running commands leave for the views to draw over the model: the
// rubber line of a point input and the text beside it, temporary markers
// (arrows and measured lines), pending points, temporary lines, the drag
// frame of a rubber band and the mode of the text placement overlay. One
// process-wide set for all views, changed by the commands on the UI thread
// and read by the overlays while they paint (views/tool_overlays.cpp).
// Qt-free. Prefixes view_ and geom_.
#pragma once

struct Document;
struct ViewTransform;

// ---- rubber line and overlay text ------------------------------------------------------

// Start and end both move to the point.
void view_rubber_set_start(double x, double y, double z);
void view_rubber_set_end(double x, double y, double z);
void view_rubber_start(double* x, double* y, double* z);
void view_rubber_end(double* x, double* y, double* z);

// Bytes the overlay text keeps, the terminator not counted.
inline constexpr int kOverlayTextMax = 131;
// Copies the text (null: empty), cut to kOverlayTextMax bytes at a whole
// UTF-8 character.
void view_overlay_set_text(const char* text);
const char* view_overlay_text();

// ---- markers -----------------------------------------------------------------------------

// Kind of a measured line: it shows its ruler and its text.
inline constexpr int kMarkerMeasured = 2;

// Appends a marker (start and end 0); pen 0 takes overlay pen 37, a pen
// below 0 leaves the colour to the marker's facing when drawn. Answers the
// new count; when the list cannot grow, the internal-error message is
// shown, nothing is added and the answer is -1.
int view_markers_add(const Document& doc, int end_symbol, int pen, int width, int linetype,
                     double half_angle);
// Set the start or end point of the newest marker (nothing when there is none).
void view_marker_set_start(double x, double y, double z);
void view_marker_set_end(double x, double y, double z);
// A marker from the rubber line: arrow of 25 degrees, overlay pen 37, width
// 3, line type 1, the kind given; a measured line copies the overlay text.
// Answers as view_markers_add.
int view_markers_add_rubber_line(const Document& doc, int kind);
// Readers of marker i (1-based); zeros (and "") outside 1..count.
int view_marker_count();
void view_marker_start(int marker, double* x, double* y, double* z);
void view_marker_end(int marker, double* x, double* y, double* z);
// 1 when the marker (its start to its end) points back towards the viewer:
// the pick ray through its projected start runs against it. Prefix geom_.
int geom_item_faces_away(int marker, const ViewTransform* vt);
int view_marker_pen(int marker);
int view_marker_linetype(int marker);
int view_marker_width(int marker);
int view_marker_kind(int marker);
int view_marker_end_symbol(int marker);
double view_marker_arrow_angle(int marker);
const char* view_marker_text(int marker);
// Empties the list (the next marker is number 1 again) and answers how
// many markers it held.
int view_markers_reset();
// Empties the list and frees it; the program's exit calls it.
void view_markers_free();
// Test hook: while on, the marker list cannot grow.
void view_markers_fail_growth(bool on);

// ---- pending points ------------------------------------------------------------------------

// A point a command waits on, in plane coordinates of the pane; kinds 1 to
// 3 are drawn, as a point of `size` x 7 pixels in its pen.
struct PendingPoint {
    double x, y;
    int kind;
    int pen;
    double size;
};
void view_pending_points_add(double x, double y, int kind, double size, int pen);
// Removes entry i (1-based), shifting the later ones down; nothing outside
// 1..count.
void view_pending_points_remove(int i);
void view_pending_points_clear();
void view_pending_points_free();
int view_pending_point_count();
// Entry i; a zero record outside 1..count.
PendingPoint view_pending_point(int i);

// ---- temporary lines ---------------------------------------------------------------------

// An infinite line through (x, y) at `angle` degrees, shown in the panes of
// its view type; or a finite line from (x, y) to (x2, y2).
struct TempLine {
    double x, y, angle;
    int pen;
    double width;
    int linetype;
    int view_type;
    int label;  // the line gets the offset label symbol
};
struct TempSegment {
    double x, y, x2, y2;
    int view_type;
    int pen;
    double width;
};
// The line being labelled: on flag, view type, point, angle, pen.
struct TempLabelLine {
    int on;
    int view_type;
    double x, y, angle;
    int pen;
};
// Empties both lists and switches the label line off.
void view_temp_lines_clear();
void view_temp_lines_free();
int view_temp_line_count();
// Line i; a zero record outside 1..count.
TempLine view_temp_line(int i);
int view_temp_segment_count();
TempSegment view_temp_segment(int i);
void view_temp_label_line_set(double x, double y, double angle, int view_type, int pen);
void view_temp_label_line_clear();
TempLabelLine view_temp_label_line();

// ---- drag frame ------------------------------------------------------------------------------

// The frame a drag shows, in the units of the view it is drawn in.
struct DragFrame {
    int on;
    double x, y, width, height;
    int no_handles;
    int solid_outline;    // 0: gaps at the edge middles and corners
    int mid_edge_mode;    // 1 ticks at the edge middles, 0 marks at the quarters
    int keep_pen;         // 0: the handles in overlay pen 37
    int rotation_handle;  // one handle line upward in place of the two
    int anchor_corner;    // 1, 3, 7 or 9 as the text anchors; others none
    int pen;
    bool operator==(const DragFrame&) const = default;
};
// The sizes of a frame for p pixels per unit of its rectangle.
struct DragFrameSizes {
    double diagonal_angle;  // atan2(width, height), degrees
    double aspect;          // width / height (0 for no height)
    double centre_x, centre_y;
    double tick_x, tick_y;        // 8 % of width and height
    double quarter_x, quarter_y;  // a quarter of width and height
    double small_x, small_y;      // 4 %
    double tiny_x, tiny_y;        // 0.8 %
    double r;                     // handle radius: 3 pixels
    double arrow;                 // arrow length: 3 x 2.5 x r
    double arrow_dx, arrow_dy;    // the arrow along the diagonal
    double anchor_r1, anchor_r2;  // anchor circles: 3 and 5 pixels
};
// The setters repaint the overlays of the pane under the mouse (where the
// frame is drawn) whenever the frame changes.
// Clears the record, stores the values and switches the frame on.
void view_drag_frame_set(double x, double y, double width, double height, int keep_pen,
                         int no_handles, int solid_outline, int mid_edge_mode, int rotation_handle,
                         int anchor_corner, int pen);
// The rectangle only; the options of the last view_drag_frame_set stay. On.
void view_drag_frame_set_rect(double x, double y, double width, double height);
void view_drag_frame_off(Document* doc);
int view_drag_frame_is_on();
const DragFrame& view_drag_frame();
DragFrameSizes view_drag_frame_derive(double pixels_per_unit);

// ---- text placement overlay ------------------------------------------------------------------

// 0 off, 1 a new text, 2 an existing text, 3 one with its rotation handle.
void view_text_overlay_mode_set(int mode);
int view_text_overlay_mode();
// -1 reads the text index; a value of 1 or more is stored and sets mode 2.
int view_text_overlay_text(int value);

// ---- small view functions -------------------------------------------------------------------

// -1 for the reversed standard views -1, -2, -3, else 1.
int view_type_sign(int type);
