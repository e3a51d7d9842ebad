// The overlay state of the running commands (see overlay_state.h).
#include "views/overlay_state.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/input_context.h"
#include "app/message_boxes.h"
#include "model/pens.h"
#include "foundation/degree_math.h"
#include "ogl2/view_transform.h"
#include "foundation/vec_matrix.h"
#include "ogl2/view_projection.h"
#include "views/view_messages.h"

namespace {

// Message id that view_markers_add shows when the marker array cannot grow.
constexpr int kInternalErrorText = 10100;

// ---- rubber line and text ---------------------------------------------------------------

double g_rubber_start[3] = {0, 0, 0};
// Both rubber points stay at the origin until view_rubber_set_start is first called.
double g_rubber_end[3] = {0, 0, 0};
// One byte more than kOverlayTextMax so that copy_whole_characters can always write the
// terminator.
char g_overlay_text[kOverlayTextMax + 1] = {0};

void put3(double* p, double x, double y, double z) {
    p[0] = x;
    p[1] = y;
    p[2] = z;
}

// A null out pointer is skipped, so a caller can read only the coordinates it needs.
void get3(const double* p, double* x, double* y, double* z) {
    if (x) *x = p[0];
    if (y) *y = p[1];
    if (z) *z = p[2];
}

// Copies at most `max` bytes of text into out (max + 1 bytes), never ending
// inside a UTF-8 sequence.
void copy_whole_characters(char* out, const char* text, int max) {
    // A null text counts as empty. When the text is longer than max, n first becomes max; if
    // text[n] is a continuation byte, n backs up to that character's lead byte. Example: max 131
    // and a two-byte character at bytes 130 and 131. Byte 131 is a continuation, so n becomes 130
    // and the whole character is dropped.
    size_t n = text ? std::strlen(text) : 0;
    if (n > static_cast<size_t>(max)) {
        n = static_cast<size_t>(max);
        // Back over continuation bytes to the lead byte of the cut character;
        // it goes unless its whole sequence fits.
        size_t lead = n;
        while (lead > 0 && (static_cast<unsigned char>(text[lead]) & 0xC0) == 0x80) --lead;
        n = lead;
    }
    // out[n] is written in every case, so out must hold max + 1 bytes even when nothing is copied.
    if (n) std::memcpy(out, text, n);
    out[n] = '\0';
}

// ---- markers ---------------------------------------------------------------------------------

struct OverlayMarker {
    // Zero when added; set through view_marker_set_start and view_marker_set_end or copied from
    // the rubber line.
    double start[3];
    double end[3];
    int pen;
    int linetype;
    int width;
    int end_symbol;
    double half_angle;
    // Only view_markers_add_rubber_line sets the kind; a marker added directly keeps 0 from the
    // value-initialisation.
    int kind;
    // Filled only for kMarkerMeasured; other markers keep an empty string.
    char text[kOverlayTextMax + 1];
};

// 1-based: slot 0 holds no marker. The array holds exactly count + 1
// records.
OverlayMarker* g_markers = nullptr;
// The highest valid index. view_markers_reset zeroes it but keeps the block, so the next add
// reallocates it down to two records.
int g_marker_count = 0;
// While set, view_markers_add skips realloc and takes the failure path.
bool g_marker_growth_fails = false;

// Every reader goes through this check, so an index of 0, a negative one or one above the count
// gets the readers' zero defaults.
const OverlayMarker* marker_at(int i) {
    return i >= 1 && i <= g_marker_count ? &g_markers[i] : nullptr;
}

// ---- pending points and temporary lines ------------------------------------------------------

constexpr size_t kPendingGrowth = 10;
std::vector<PendingPoint> g_pending;
std::vector<TempLine> g_temp_lines;
std::vector<TempSegment> g_temp_segments;
// Value-initialised, so `on` is 0 until view_temp_label_line_set is called.
TempLabelLine g_label_line{};

// ---- drag frame and text placement ------------------------------------------------------------

DragFrame g_frame{};
int g_text_mode = 0;
// Kept across mode changes; only view_text_overlay_text with a value of 1 or more replaces it.
int g_text_index = 0;

}  // namespace

// ---- rubber line and text ---------------------------------------------------------------

void view_rubber_set_start(double x, double y, double z) {
    // The end follows the start so that the rubber line has zero length until the first
    // view_rubber_set_end.
    put3(g_rubber_start, x, y, z);
    put3(g_rubber_end, x, y, z);
}

void view_rubber_set_end(double x, double y, double z) {
    put3(g_rubber_end, x, y, z);
}

void view_rubber_start(double* x, double* y, double* z) {
    get3(g_rubber_start, x, y, z);
}

void view_rubber_end(double* x, double* y, double* z) {
    get3(g_rubber_end, x, y, z);
}

void view_overlay_set_text(const char* text) {
    copy_whole_characters(g_overlay_text, text, kOverlayTextMax);
}

const char* view_overlay_text() {
    return g_overlay_text;
}

// ---- markers ---------------------------------------------------------------------------------

int view_markers_add(const Document& doc, int end_symbol, int pen, int width, int linetype,
                     double half_angle) {
    // The number the new marker will get. Slot 0 is unused, so the block needs count + 1 records
    // (the first add allocates 2).
    const int count = g_marker_count + 1;
    void* grown = g_marker_growth_fails
                      ? nullptr
                      : std::realloc(g_markers, sizeof(OverlayMarker) * (count + 1));
    // A failed realloc leaves the old block valid, and g_markers and g_marker_count are untouched.
    if (!grown) {
        ui2_message_box_id(kInternalErrorText);
        return -1;
    }
    g_markers = static_cast<OverlayMarker*>(grown);
    // On the first allocation slot 0 is fresh memory, so it is zeroed once; later reallocs carry
    // it over.
    if (count == 1) g_markers[0] = OverlayMarker{};
    OverlayMarker& m = g_markers[count];
    // Resets the start, end, kind and text left in this slot by markers that existed before
    // view_markers_reset.
    m = OverlayMarker{};
    // Only 0 is replaced. A negative pen passes through unchanged.
    m.pen = pen == 0 ? doc_overlay_pen(doc, 37) : pen;
    m.linetype = linetype;
    m.width = width;
    m.end_symbol = end_symbol;
    m.half_angle = half_angle;
    // The count is committed only after the record is complete.
    g_marker_count = count;
    return count;
}

void view_marker_set_start(double x, double y, double z) {
    // Only the newest marker can be edited. With an empty list this does nothing.
    if (g_marker_count > 0) put3(g_markers[g_marker_count].start, x, y, z);
}

void view_marker_set_end(double x, double y, double z) {
    if (g_marker_count > 0) put3(g_markers[g_marker_count].end, x, y, z);
}

int view_markers_add_rubber_line(const Document& doc, int kind) {
    const int n = view_markers_add(doc, 1, doc_overlay_pen(doc, 37), 3, 1, 25.0);
    // -1 from a failed growth is passed on without touching g_markers.
    if (n < 1) return n;
    OverlayMarker& m = g_markers[n];
    put3(m.start, g_rubber_start[0], g_rubber_start[1], g_rubber_start[2]);
    put3(m.end, g_rubber_end[0], g_rubber_end[1], g_rubber_end[2]);
    m.kind = kind;
    // Both buffers are kOverlayTextMax + 1 bytes, so the copy includes the terminator.
    if (kind == kMarkerMeasured) std::memcpy(m.text, g_overlay_text, sizeof m.text);
    return n;
}

int view_marker_count() {
    return g_marker_count;
}

void view_marker_start(int marker, double* x, double* y, double* z) {
    // A static zero point gives get3 a valid source for indices outside the list.
    static const double zero[3] = {0, 0, 0};
    const OverlayMarker* m = marker_at(marker);
    get3(m ? m->start : zero, x, y, z);
}

void view_marker_end(int marker, double* x, double* y, double* z) {
    static const double zero[3] = {0, 0, 0};
    const OverlayMarker* m = marker_at(marker);
    get3(m ? m->end : zero, x, y, z);
}

int geom_item_faces_away(int marker, const ViewTransform* vt) {
    Point3 s, e;
    // An index outside the list yields two zero points, so dir is a zero vector.
    view_marker_start(marker, &s.x, &s.y, &s.z);
    view_marker_end(marker, &e.x, &e.y, &e.z);
    Point3 dir{e.x - s.x, e.y - s.y, e.z - s.z};
    vec_normalize(&dir);
    double vx = 0.0, vy = 0.0;
    geom_project_point_to_view(vt, s.x, s.y, s.z, &vx, &vy);
    Point3 origin, ray;
    ogl2_camera_pick_ray(vt, &origin, &ray, vx, vy);
    // A negative dot product means the pick ray and the marker's direction are more than 90
    // degrees apart. Example: ray (0, 0, -1) against dir (0, 0, 1) gives -1, so the answer is 1.
    return ray.x * dir.x + ray.y * dir.y + ray.z * dir.z < 0.0 ? 1 : 0;
}

int view_marker_pen(int marker) {
    const OverlayMarker* m = marker_at(marker);
    return m ? m->pen : 0;
}

int view_marker_linetype(int marker) {
    const OverlayMarker* m = marker_at(marker);
    return m ? m->linetype : 0;
}

int view_marker_width(int marker) {
    const OverlayMarker* m = marker_at(marker);
    return m ? m->width : 0;
}

int view_marker_kind(int marker) {
    const OverlayMarker* m = marker_at(marker);
    return m ? m->kind : 0;
}

int view_marker_end_symbol(int marker) {
    const OverlayMarker* m = marker_at(marker);
    return m ? m->end_symbol : 0;
}

double view_marker_arrow_angle(int marker) {
    const OverlayMarker* m = marker_at(marker);
    return m ? m->half_angle : 0.0;
}

const char* view_marker_text(int marker) {
    const OverlayMarker* m = marker_at(marker);
    return m ? m->text : "";
}

int view_markers_reset() {
    // Only the count is zeroed; the allocation stays for reuse.
    const int old = g_marker_count;
    g_marker_count = 0;
    return old;
}

void view_markers_free() {
    // g_markers is set to null so the next view_markers_add reallocates from scratch.
    std::free(g_markers);
    g_markers = nullptr;
    g_marker_count = 0;
}

void view_markers_fail_growth(bool on) {
    g_marker_growth_fails = on;
}

// ---- pending points ------------------------------------------------------------------------

void view_pending_points_add(double x, double y, int kind, double size, int pen) {
    // Capacity grows in steps of kPendingGrowth rather than by the vector's own factor. Example:
    // 0, then at least 10, then at least 20.
    if (g_pending.size() == g_pending.capacity())
        g_pending.reserve(g_pending.capacity() + kPendingGrowth);
    // The struct order is x, y, kind, pen, size, so pen and size swap places relative to the
    // parameters.
    g_pending.push_back(PendingPoint{x, y, kind, pen, size});
}

void view_pending_points_remove(int i) {
    // Indices are 1-based. Example: with 3 points, remove(2) erases element 1, and the old third
    // point becomes number 2.
    if (i < 1 || static_cast<size_t>(i) > g_pending.size()) return;
    g_pending.erase(g_pending.begin() + (i - 1));
}

void view_pending_points_clear() {
    // clear keeps the capacity; view_pending_points_free releases it by swapping with an empty
    // vector.
    g_pending.clear();
}

void view_pending_points_free() {
    std::vector<PendingPoint>().swap(g_pending);
}

int view_pending_point_count() {
    return static_cast<int>(g_pending.size());
}

PendingPoint view_pending_point(int i) {
    if (i < 1 || static_cast<size_t>(i) > g_pending.size()) return PendingPoint{};
    return g_pending[static_cast<size_t>(i) - 1];
}

// ---- temporary lines ---------------------------------------------------------------------

void view_temp_lines_clear() {
    g_temp_lines.clear();
    g_temp_segments.clear();
    // Only the flag is cleared; the label line's point, angle and pen stay until it is next set or
    // freed.
    g_label_line.on = 0;
}

void view_temp_lines_free() {
    std::vector<TempLine>().swap(g_temp_lines);
    std::vector<TempSegment>().swap(g_temp_segments);
    // Unlike clear, this also zeroes every field of the label line.
    g_label_line = TempLabelLine{};
}

int view_temp_line_count() {
    return static_cast<int>(g_temp_lines.size());
}

TempLine view_temp_line(int i) {
    if (i < 1 || static_cast<size_t>(i) > g_temp_lines.size()) return TempLine{};
    return g_temp_lines[static_cast<size_t>(i) - 1];
}

int view_temp_segment_count() {
    return static_cast<int>(g_temp_segments.size());
}

TempSegment view_temp_segment(int i) {
    if (i < 1 || static_cast<size_t>(i) > g_temp_segments.size()) return TempSegment{};
    return g_temp_segments[static_cast<size_t>(i) - 1];
}

void view_temp_label_line_set(double x, double y, double angle, int view_type, int pen) {
    // Brace order follows TempLabelLine: on = 1, then view_type, x, y, angle, pen.
    g_label_line = TempLabelLine{1, view_type, x, y, angle, pen};
}

void view_temp_label_line_clear() {
    g_label_line.on = 0;
}

TempLabelLine view_temp_label_line() {
    return g_label_line;
}

// ---- drag frame ------------------------------------------------------------------------------

namespace {

// A command changes the frame when its loop takes the mouse move, which may
// be after the window has already painted for that move; without a repaint
// of its own the frame would lag one move behind (or stay put when the
// pointer stops).
void repaint_if_changed(const DragFrame& before) {
    // The defaulted operator== compares every field, so any change, including only `on`, triggers
    // a repaint.
    if (before == g_frame) return;
    void* view = nullptr;
    // Without a view under the mouse nothing is redrawn, and the frame shows at the next paint.
    const int pane = ui2_mouse_view(&view);
    if (view) view_msg_redraw(view, pane, 0);
}

}  // namespace

void view_drag_frame_set(double x, double y, double width, double height, int keep_pen,
                         int no_handles, int solid_outline, int mid_edge_mode, int rotation_handle,
                         int anchor_corner, int pen) {
    // The snapshot taken before any change lets repaint_if_changed skip the redraw when the call
    // altered nothing.
    const DragFrame before = g_frame;
    g_frame = DragFrame{};
    g_frame.x = x;
    g_frame.y = y;
    g_frame.width = width;
    g_frame.height = height;
    g_frame.keep_pen = keep_pen;
    g_frame.no_handles = no_handles;
    g_frame.solid_outline = solid_outline;
    g_frame.mid_edge_mode = mid_edge_mode;
    g_frame.rotation_handle = rotation_handle;
    g_frame.anchor_corner = anchor_corner;
    g_frame.pen = pen;
    g_frame.on = 1;
    repaint_if_changed(before);
}

void view_drag_frame_set_rect(double x, double y, double width, double height) {
    // Only the rectangle and `on` change; the handle and pen options keep their earlier values.
    const DragFrame before = g_frame;
    g_frame.x = x;
    g_frame.y = y;
    g_frame.width = width;
    g_frame.height = height;
    g_frame.on = 1;
    repaint_if_changed(before);
}

void view_drag_frame_off(Document*) {
    const DragFrame before = g_frame;
    g_frame.on = 0;
    repaint_if_changed(before);
}

int view_drag_frame_is_on() {
    return g_frame.on;
}

const DragFrame& view_drag_frame() {
    return g_frame;
}

DragFrameSizes view_drag_frame_derive(double p) {
    const DragFrame& f = g_frame;
    DragFrameSizes s{};
    // atan2(width, height) measures the diagonal from the height side. Example: width 30 and
    // height 40 give 36.87 degrees, with an aspect of 0.75.
    s.diagonal_angle = std::atan2(f.width, f.height) * math_rad_to_deg;
    s.aspect = f.height != 0.0 ? f.width / f.height : 0.0;
    s.centre_x = f.x + f.width / 2;
    s.centre_y = f.y + f.height / 2;
    s.tick_x = 0.08 * f.width;
    s.tick_y = 0.08 * f.height;
    s.quarter_x = f.width / 4;
    s.quarter_y = f.height / 4;
    s.small_x = 0.04 * f.width;
    s.small_y = 0.04 * f.height;
    s.tiny_x = 0.008 * f.width;
    s.tiny_y = 0.008 * f.height;
    // unit is model units per pixel; p of 0 or less makes all pixel-based sizes 0. Example: p = 2
    // gives unit 0.5, r 1.5, arrow 11.25, and anchor radii of 1.5 and 2.5.
    const double unit = p > 0.0 ? 1.0 / p : 0.0;
    s.r = 3 * unit;
    s.arrow = 3 * 2.5 * s.r;
    // The diagonal from the centre towards the upper right corner, whatever
    // the signs of the rectangle's sides.
    const double diagonal = std::hypot(f.width, f.height);
    // For a zero-size rectangle, arrow_dx and arrow_dy stay 0 from the value-initialisation.
    // Example: 30 by 40 gives a diagonal of 50, so arrow_dx = 11.25 * 30 / 50 = 6.75 and arrow_dy
    // = 9.
    if (diagonal > 0.0) {
        s.arrow_dx = s.arrow * std::fabs(f.width) / diagonal;
        s.arrow_dy = s.arrow * std::fabs(f.height) / diagonal;
    }
    s.anchor_r1 = 3 * unit;
    s.anchor_r2 = 5 * unit;
    return s;
}

// ---- text placement overlay ------------------------------------------------------------------

void view_text_overlay_mode_set(int mode) {
    g_text_mode = mode;
}

int view_text_overlay_mode() {
    return g_text_mode;
}

int view_text_overlay_text(int value) {
    // Values below 1, such as -1, only read the stored index and leave the mode alone.
    if (value >= 1) {
        g_text_index = value;
        g_text_mode = 2;
    }
    return g_text_index;
}

// ---- small view functions -------------------------------------------------------------------

int view_type_sign(int type) {
    return type == -1 || type == -2 || type == -3 ? -1 : 1;
}
