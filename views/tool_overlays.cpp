// The feedback overlays of running commands (see tool_overlays.h).
#include "platform/gl_headers.h"

#include "views/tool_overlays.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/degree_math.h"
#include "foundation/number_text.h"
#include "model/document.h"
#include "model/drawing_units.h"
#include "model/pens.h"
#include "model/scales_images.h"
#include "ogl2/camera_setup.h"
#include "ogl2/gl_text.h"
#include "ogl2/line_batch.h"
#include "ogl2/pane_frame.h"
#include "ogl2/services_used.h"
#include "ogl2/view_transform.h"
#include "views/overlay_state.h"
#include "views/services_used.h"
#include "views/view_commands.h"
#include "views/view_services.h"

namespace {

constexpr int kCircleSegments = 24;  // handle circles of the drag frame
constexpr int kSmallCircleSegments = 16;
// Half-angle in degrees of the rubber line's arrow head: each side leaves the back direction at 25
// degrees, so the head's tip angle is 50 degrees.
constexpr double kRubberHalfAngle = 25.0;

// Turns the fixed pixel size into pane units by dividing by p, the pixels per unit, so arrows and
// ticks keep their screen size at any zoom; at p = 2 the head spans half as many units as it has
// pixels.
double arrow_size(double p) {
    return kOverlayArrowPixels / p;
}

// Returns the projected point by value; the callers use its x and y as pane coordinates in
// untransformed batches.
Point3 project(const ViewTransform* view, const Point3& p) {
    Point3 e{};
    ogl2_camera_project_point(view, &e, &p);
    return e;
}

// Directions in (90, 270] degrees are turned by 180, so that a text along a
// line never reads upside down.
double upright(double angle) {
    // Examples: 120 becomes -60 and 270 becomes 90, while 90 and 271 stay as they are, so the text
    // baseline always runs rightwards or upwards.
    return angle > 90.0 && angle <= 270.0 ? angle - 180.0 : angle;
}

// The pane's text parameters: the caller's, or made from the canvas.
const GlTextParams* text_params(const OverlayCall& c, GlTextParams* own) {
    // The caller's parameters win; with no canvas or rect the result is null, and line_text then
    // draws nothing.
    if (c.text) return c.text;
    if (!c.canvas || !c.rect) return nullptr;
    ogl2_text_params_from_view(own, c.canvas, c.rect, c.view);
    return own;
}

// A value text at the middle of the projected line, along it.
void line_text(const Document& doc, const GlTextParams* text, const ViewTransform* view,
               const Point3& start, const Point3& end, const char* value, int box[4]) {
    // Nothing is drawn for missing parameters, a null or empty value, or a pixels_per_unit of zero
    // or below, which would make the height below infinite or negative.
    if (!text || !value || !*value || text->pixels_per_unit <= 0.0) return;
    const Point3 a = project(view, start), b = project(view, end);
    const double angle = upright(math_atan2_deg(b.x - a.x, b.y - a.y));
    // kOverlayTextMm millimetres become dots through dots_per_mm and then pane units through
    // pixels_per_unit, so the label keeps one screen size at every zoom.
    const double height = kOverlayTextMm * text->dots_per_mm / text->pixels_per_unit;
    // The text is placed at the midpoint of the projected ends; box receives its extents when the
    // caller passes one (the marker labels pass null).
    ogl2_draw_text(doc, text, (a.x + b.x) / 2, (a.y + b.y) / 2, value, height,
                   doc_overlay_pen(doc, 27), 4, 0, angle, box);
}

// A null camera counts as a view that is not standard.
bool standard_view(const ViewCamera* camera) {
    return camera && view_is_standard_type(camera->type);
}

// A closed outline through the points.
void outline(LineBatch* b, const double (*points)[2], int n) {
    // The modulo brings the last segment back to points[0]: with n = 4 the path runs 0, 1, 2, 3,
    // 0. n must be at least 1.
    ogl2_batch_move_to(b, points[0][0], points[0][1]);
    for (int i = 1; i <= n; ++i) ogl2_batch_line_to(b, points[i % n][0], points[i % n][1]);
}

// The nine anchor points of a box (bottom-left, bottom-right, top-right,
// top-left corners), by anchor code 1..9 (3 x column + row).
void anchor_points(const double corners[4][2], double out[10][2]) {
    // Code 3 x column + row: column 0..2 steps u = 0, 0.5, 1 along the bottom edge from corner 0
    // to corner 1, and row 1..3 steps v = 0, 0.5, 1 from bottom to top. So 1 is bottom-left, 3
    // top-left, 7 bottom-right, 9 top-right and 5 the centre; out[0] is left unused. The
    // interpolation follows rotated boxes as well.
    for (int column = 0; column < 3; ++column)
        for (int row = 1; row <= 3; ++row) {
            const double u = column / 2.0, v = (row - 1) / 2.0;
            double* p = out[3 * column + row];
            for (int k = 0; k < 2; ++k) {
                const double bottom = corners[0][k] + u * (corners[1][k] - corners[0][k]);
                const double top = corners[3][k] + u * (corners[2][k] - corners[3][k]);
                p[k] = bottom + v * (top - bottom);
            }
        }
}

// Separator between the full length and the flat length of a label; it is also searched for, to
// split stored labels at it.
constexpr char kFlatLine[] = "\n(2d=";

}  // namespace

// ---- measured labels -------------------------------------------------------------------------

std::string view_measured_label(const Document& doc, const ViewTransform* view, int view_type,
                                const Point3& a, const Point3& b) {
    const Point3 d{b.x - a.x, b.y - a.y, b.z - a.z};
    const double length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    std::string label = format_length(doc, length, unit_kind(doc), 0, 0);
    // The full 3D length alone is returned without a view, for type 0 or a view type that is not
    // standard, and in the four-pane layout.
    if (!view || view_type == 0 || !view_is_standard_type(view_type) || ui2_view_is_four_pane())
        return label;
    Point3 dir{};
    ogl2_camera_view_direction(view, &dir);
    const double along = d.x * dir.x + d.y * dir.y + d.z * dir.z;
    // The part of d along the view direction is removed by Pythagoras. Example: d = (3, 4, 12)
    // seen along z gives length 13, along 12 and flat 5. The max keeps rounding from making the
    // root negative.
    const double flat = std::sqrt(std::max(0.0, length * length - along * along));
    // The flat length is added only when it differs from the full one by more than the tolerance,
    // so a line lying across the view shows a single value.
    if (std::fabs(length - flat) > geom_tolerance)
        label += kFlatLine + std::string(format_length(doc, flat, unit_kind(doc), 0, 0)) + ")";
    return label;
}

std::string view_marker_label(const Document& doc, int marker, const ViewCamera* camera,
                              const ViewTransform* view) {
    const char* text = view_marker_text(marker);
    const char* flat = std::strstr(text, kFlatLine);
    if (!flat) return text;
    // Only the distance command's markers carry the line; it is measured
    // across the viewing direction of the pane that draws it.
    Point3 s{}, e{};
    view_marker_start(marker, &s.x, &s.y, &s.z);
    view_marker_end(marker, &e.x, &e.y, &e.z);
    const std::string own = view_measured_label(doc, view, camera ? camera->type : 0, s, e);
    const size_t own_flat = own.find(kFlatLine);
    // The stored text is kept up to the separator, and the flat part this pane computes is put in
    // its place. When this pane gives none (four panes, or the line lies across the view), the
    // stored flat part is dropped too.
    std::string label(text, static_cast<size_t>(flat - text));
    if (own_flat != std::string::npos) label += own.substr(own_flat);
    return label;
}

double view_overlay_pixels_per_unit(const ViewPaneRect* rect, const ViewTransform* view) {
    const double width = view->x1 - view->x0;
    // Falls back to 1.0 without a rect, with zero rect width, or with zero or NaN view width; the
    // negated test also catches NaN. Example: 800 pixels over x0 = -50, x1 = 150 gives 4. view
    // must not be null, since it is read before these tests.
    if (!rect || rect->width <= 0 || !(std::fabs(width) > 0.0)) return 1.0;
    return rect->width / std::fabs(width);
}

// ---- ruler and arrow head -------------------------------------------------------------------

void view_overlay_ruler(const Document& doc, LineBatch* b, const ViewPaneRect* rect,
                        const ViewCamera* camera, const ViewTransform* view, const Point3& start,
                        const Point3& end) {
    double step = 0.0;
    if (camera && camera->type == kCameraPerspective) {
        // Window extents of a perspective mean nothing in model units; the
        // image pane of the camera block measures the perspective.
        step = view_nice_step(std::max(doc.camera.image_width, doc.camera.image_height) / 12);
    } else {
        step = view_nice_step(
            std::max(std::fabs(view->x1 - view->x0), std::fabs(view->y1 - view->y0)) / 12);
    }
    // A step of zero gives no ruler.
    if (std::fabs(step) <= geom_tolerance) return;
    const Point3 a = project(view, start), e = project(view, end);
    const double dx = e.x - a.x, dy = e.y - a.y;
    const double length = std::hypot(dx, dy);
    double spacing = step;
    // Outside the standard views the projected line is shorter than the model line, so the spacing
    // is scaled by their ratio. Example: step 10, model length 100 and projected length 50 put
    // ticks every 5 pane units, which is still every 10 model units.
    if (!standard_view(camera)) {
        const double model_length = std::sqrt((end.x - start.x) * (end.x - start.x) +
                                              (end.y - start.y) * (end.y - start.y) +
                                              (end.z - start.z) * (end.z - start.z));
        if (model_length > geom_tolerance) spacing = step * length / model_length;
    }
    if (!(spacing > geom_tolerance) || length <= geom_tolerance) return;
    const double p = view_overlay_pixels_per_unit(rect, view);
    const double a_size = arrow_size(p);
    const double tick = kOverlayTickShare * a_size;
    // The last 0.8 arrow sizes are kept free of ticks; view_overlay_arrow_head uses that same
    // length for the head's sides.
    const double free_length = length - 0.8 * a_size;
    if (free_length <= 0.0) return;
    // Example: a free length of 47 with spacing 5 gives 9 ticks.
    const double count = std::floor(free_length / spacing);
    if (count > 100000.0) return;  // ticks closer than anything a screen shows
    const int n = static_cast<int>(count);
    const double ux = dx / length, uy = dy / length;  // along
    const double nx = -uy, ny = ux;                   // across
    ogl2_batch_set_pen(b, doc_overlay_pen(doc, 25), 0);
    ogl2_batch_set_linetype(b, 1);
    // Two passes so the width changes only once per pass. Plain ticks come first; every tenth tick
    // (i = 10, 20, ...) follows with width 2 and twice the half-length.
    for (const bool tenth : {false, true}) {
        ogl2_batch_set_line_width(b, 0, tenth ? 2.0f : 1.0f);
        const double half = tenth ? 2 * tick : tick;
        for (int i = 1; i <= n; ++i) {
            if ((i % 10 == 0) != tenth) continue;
            // Tick i sits i x spacing along the projected line from its start and is drawn across
            // it by half on each side.
            const double cx = a.x + i * spacing * ux, cy = a.y + i * spacing * uy;
            ogl2_batch_line(b, cx - half * nx, cy - half * ny, cx + half * nx, cy + half * ny);
        }
    }
}

void view_overlay_arrow_head(LineBatch* b, const ViewTransform* view, const ViewPaneRect* rect,
                             const Point3& start, const Point3& end, int pen, double half_angle) {
    const Point3 a = project(view, start), e = project(view, end);
    // Back points from the end toward the start. The two base corners lie at distance side at plus
    // and minus half_angle from it, and the filled triangle has its tip at the end point.
    const double back = math_atan2_deg(e.x - a.x, e.y - a.y) + 180.0;
    const double side = 0.8 * arrow_size(view_overlay_pixels_per_unit(rect, view));
    BatchTriangle fill{};
    fill.pen = pen;
    ogl2_batch_set_pen(b, pen, 0);
    ogl2_batch_textured_triangle(b, e.x, e.y, e.x + side * math_cos_deg(back + half_angle),
                                 e.y + side * math_sin_deg(back + half_angle),
                                 e.x + side * math_cos_deg(back - half_angle),
                                 e.y + side * math_sin_deg(back - half_angle), &fill);
}

// ---- point input ---------------------------------------------------------------------------

int view_overlay_point_input(Document* doc, const ViewPaneRect* rect, const ViewCamera* camera,
                             const ViewTransform* view, const RenderPassArgs* args,
                             const GlTextParams* text, int box[4]) {
    const int state = doc->point_input_state;
    // Only input states 1 and 2 draw; any other state draws nothing and returns 0.
    if (state != 1 && state != 2) return 0;
    Point3 s{}, e{};
    view_rubber_start(&s.x, &s.y, &s.z);
    view_rubber_end(&e.x, &e.y, &e.z);
    const int pen = doc_overlay_pen(*doc, 37);

    LineBatch b;
    // The rubber line goes through the 3D batch in model coordinates at width 3; the ruler and the
    // head need a second batch in pane coordinates.
    if (ogl2_batch_begin(&b, view, args) != 0) return 0;
    ogl2_batch_set_linetype(&b, 1);
    ogl2_batch_set_line_width(&b, 0, 3.0f);
    ogl2_batch_set_pen(&b, pen, 0);
    ogl2_batch_move_to_3d(&b, s.x, s.y, s.z);
    ogl2_batch_line_to_3d(&b, e.x, e.y, e.z);
    ogl2_batch_end(&b);

    // Returns 1 even when this second batch cannot begin, because the line has already been drawn.
    if (ogl2_batch_begin_untransformed(&b, view, args) != 0) return 1;
    if (state == 2) view_overlay_ruler(*doc, &b, rect, camera, view, s, e);
    view_overlay_arrow_head(&b, view, rect, s, e, pen, kRubberHalfAngle);
    ogl2_batch_end(&b);
    // The ruler and the value text appear only in state 2. The text is drawn after the batch has
    // ended.
    if (state == 2) line_text(*doc, text, view, s, e, view_overlay_text(), box);
    return 1;
}

// ---- markers ---------------------------------------------------------------------------------

void view_overlay_markers(const OverlayCall& c) {
    const int count = view_marker_count();
    if (count < 1) return;
    const Document& doc = *c.doc;
    // A stored pen of 1 or above is used as it is; otherwise overlay pen 37 or 26 is chosen by the
    // direction the marker faces.
    const auto pen_of = [&](int i) {
        const int pen = view_marker_pen(i);
        if (pen >= 1) return pen;
        // Unset pens show which way the marker points: back at the viewer
        // or into the view.
        return doc_overlay_pen(doc, geom_item_faces_away(i, c.view) ? 37 : 26);
    };
    const auto point = [](int i, bool start) {
        Point3 p{};
        if (start)
            view_marker_start(i, &p.x, &p.y, &p.z);
        else
            view_marker_end(i, &p.x, &p.y, &p.z);
        return p;
    };

    LineBatch b;
    if (ogl2_batch_begin(&b, c.view, c.args) != 0) return;
    // First pass: every marker's line in model coordinates, with the linetype raised to at least
    // 1.
    for (int i = 1; i <= count; ++i) {
        const Point3 s = point(i, true), e = point(i, false);
        ogl2_batch_set_linetype(&b, std::max(view_marker_linetype(i), 1));
        ogl2_batch_set_line_width(&b, 0, static_cast<float>(view_marker_width(i)));
        ogl2_batch_set_pen(&b, pen_of(i), 0);
        ogl2_batch_move_to_3d(&b, s.x, s.y, s.z);
        ogl2_batch_line_to_3d(&b, e.x, e.y, e.z);
    }
    ogl2_batch_end(&b);

    if (ogl2_batch_begin_untransformed(&b, c.view, c.args) != 0) return;
    // Second pass, in pane coordinates: rulers only on measured markers.
    for (int i = 1; i <= count; ++i)
        if (view_marker_kind(i) == kMarkerMeasured)
            view_overlay_ruler(doc, &b, c.rect, c.camera, c.view, point(i, true), point(i, false));
    // Resets the linetype and the width after the rulers, whose tenth ticks leave the width at 2,
    // so the arrow heads are drawn thin.
    ogl2_batch_set_linetype(&b, 1);
    ogl2_batch_set_line_width(&b, 0, 1.0f);
    for (int i = 1; i <= count; ++i)
        if (view_marker_end_symbol(i))
            view_overlay_arrow_head(&b, c.view, c.rect, point(i, true), point(i, false), pen_of(i),
                                    view_marker_arrow_angle(i));
    ogl2_batch_end(&b);

    // own must outlive text, which may point at it during the label pass below.
    GlTextParams own{};
    const GlTextParams* text = text_params(c, &own);
    // Third pass: the labels of measured markers, with this pane's flat length and no box output.
    for (int i = 1; i <= count; ++i)
        if (view_marker_kind(i) == kMarkerMeasured)
            line_text(doc, text, c.view, point(i, true), point(i, false),
                      view_marker_label(doc, i, c.camera, c.view).c_str(), nullptr);
}

// ---- pending points ------------------------------------------------------------------------

void view_overlay_pending_points(const OverlayCall& c) {
    const int count = view_pending_point_count();
    // Pending points need the pane frame, since they are drawn in its plane.
    if (count < 1 || !c.frame) return;
    LineBatch b;
    if (ogl2_batch_begin_in_pane_plane(&b, c.view, c.frame, c.args) != 0) return;
    ogl2_batch_set_linetype(&b, 1);
    for (int i = 1; i <= count; ++i) {
        const PendingPoint p = view_pending_point(i);
        // Only kinds 1 to 3 are drawn; other kinds are skipped.
        if (p.kind < 1 || p.kind > 3) continue;
        ogl2_batch_set_pen(&b, p.pen, 0);
        ogl2_batch_point(&b, p.x, p.y, p.size);
    }
    ogl2_batch_end(&b);
}

// ---- texts -----------------------------------------------------------------------------------

void view_overlay_text_frames(const OverlayCall& c) {
    // Frames are drawn only while the 2D text selection mode is non-zero and there is a camera.
    if (text2d_selection_mode(-1) == 0 || !c.camera) return;
    Document* doc = c.doc;
    const int count = text2d_count(doc, -1);
    const int type = c.camera->type;
    // r is a fixed 2-pixel radius in pane units.
    const double r = 2.0 / view_overlay_pixels_per_unit(c.rect, c.view);
    LineBatch b;
    bool started = false;
    for (int i = 1; i <= count; ++i) {
        // Only selected texts whose plane equals this pane's camera type are framed.
        if (!text2d_selected(*doc, i) || text2d_plane(*doc, i) != type) continue;
        // Boxes on non-standard planes are brought up to date before being read, and a text
        // without a current box is skipped.
        if (!view_is_standard_type(type)) text2d_update_box(doc, i, 0, 0);
        double corners[4][2];
        if (!text2d_box_corners(*doc, i, corners)) continue;
        // The batch begins lazily at the first box to frame, so nothing is begun when no text
        // qualifies; a failed begin ends the whole call.
        if (!started) {
            if (ogl2_batch_begin_untransformed(&b, c.view, c.args) != 0) return;
            started = true;
            ogl2_batch_set_linetype(&b, 1);
            ogl2_batch_set_line_width(&b, 0, 1.0f);
            ogl2_batch_set_pen(&b, doc_overlay_pen(*doc, 37), 0);
        }
        double anchors[10][2];
        anchor_points(corners, anchors);
        // Anchors 1, 7, 9, 3 are bottom-left, bottom-right, top-right and top-left: the box
        // outline. Circles then mark all nine anchors.
        const double path[4][2] = {{anchors[1][0], anchors[1][1]},
                                   {anchors[7][0], anchors[7][1]},
                                   {anchors[9][0], anchors[9][1]},
                                   {anchors[3][0], anchors[3][1]}};
        outline(&b, path, 4);
        for (int k = 1; k <= 9; ++k)
            ogl2_batch_circle(&b, anchors[k][0], anchors[k][1], r, kSmallCircleSegments);
    }
    if (started) ogl2_batch_end(&b);
}

void view_overlay_text_placement(const OverlayCall& c) {
    const int mode = view_text_overlay_mode();
    // A new text (mode 1) has no record to show before it is made.
    if (mode != 2 && mode != 3) return;
    Document* doc = c.doc;
    const int i = view_text_overlay_text(-1);
    // The index must lie within 1..count and the text's plane must match the camera type.
    if (!c.camera || i < 1 || i > text2d_count(doc, -1)) return;
    if (text2d_plane(*doc, i) != c.camera->type) return;
    double corners[4][2];
    if (!text2d_box_corners(*doc, i, corners)) return;
    // The handle radius is a tenth of the text's height scaled to the drawing, so the arm below of
    // 10 r is exactly one scaled text height.
    const double r = 0.1 * text2d_raw_height(*doc, i) * doc_drawing_scale(*doc);
    LineBatch b;
    if (ogl2_batch_begin_untransformed(&b, c.view, c.args) != 0) return;
    ogl2_batch_set_linetype(&b, 1);
    ogl2_batch_set_line_width(&b, 0, 2.0f);
    ogl2_batch_set_pen(&b, doc_overlay_pen(*doc, 37), 0);
    outline(&b, corners, 4);
    // Circles mark corners 0 and 2, the bottom-left and top-right of the box.
    ogl2_batch_circle(&b, corners[0][0], corners[0][1], r, kCircleSegments);
    ogl2_batch_circle(&b, corners[2][0], corners[2][1], r, kCircleSegments);
    if (mode == 3) {
        const double cx = (corners[0][0] + corners[2][0]) / 2;
        const double cy = (corners[0][1] + corners[2][1]) / 2;
        // Mode 3 adds an arm from the box centre at right angles to the text direction (angle +
        // 90), ending in a circle.
        const double a = text2d_angle(*doc, i) + 90.0;
        const double hx = cx + 10 * r * math_cos_deg(a), hy = cy + 10 * r * math_sin_deg(a);
        ogl2_batch_line(&b, cx, cy, hx, hy);
        ogl2_batch_circle(&b, hx, hy, r, kCircleSegments);
    }
    ogl2_batch_end(&b);
}

// The overlay pass calls the text frames by these names.
void view_overlay_section_edit(const OverlayCall& c) {
    view_overlay_text_placement(c);
}
void view_overlay_sections(const OverlayCall& c) {
    view_overlay_text_frames(c);
}

// ---- temporary lines ---------------------------------------------------------------------

void view_overlay_temp_lines(const OverlayCall& c) {
    const int lines = view_temp_line_count(), segments = view_temp_segment_count();
    if ((lines < 1 && segments < 1) || !c.frame || !c.camera) return;
    // The sign of the types is ignored, both for the pane and for each line.
    const int type = std::abs(c.camera->type);
    // Lines of the top view also show in other than standard panes, and
    // theirs in top panes.
    const auto shown = [type](int line_type) {
        // Example: a pane of type 5 shows lines of types 1, 5 and -5; a pane of type 2 shows only
        // type 2 (or -2); a pane of type 1 shows lines of type 1 and of any type outside 1..3.
        const int t = std::abs(line_type);
        if (t == type) return true;
        const bool standard = type >= 1 && type <= 3, line_standard = t >= 1 && t <= 3;
        return (t == 1 && !standard) || (type == 1 && !line_standard);
    };
    LineBatch b;
    if (ogl2_batch_begin_in_pane_plane(&b, c.view, c.frame, c.args) != 0) return;
    for (int i = 1; i <= lines; ++i) {
        const TempLine l = view_temp_line(i);
        if (!shown(l.view_type)) continue;
        // Infinite lines use their own linetype, raised to at least 1.
        ogl2_batch_set_linetype(&b, std::max(l.linetype, 1));
        ogl2_batch_set_line_width(&b, 0, static_cast<float>(l.width));
        ogl2_batch_set_pen(&b, l.pen, 0);
        // Two rays to infinity make the whole line through the point.
        for (const double a : {l.angle, l.angle + 180.0}) {
            ogl2_batch_move_to(&b, l.x, l.y);
            ogl2_batch_line_to_direction(&b, a);
        }
    }
    // Segments are always drawn solid, whatever linetype the last infinite line left set.
    ogl2_batch_set_linetype(&b, 1);
    for (int i = 1; i <= segments; ++i) {
        const TempSegment s = view_temp_segment(i);
        if (!shown(s.view_type)) continue;
        ogl2_batch_set_line_width(&b, 0, static_cast<float>(s.width));
        ogl2_batch_set_pen(&b, s.pen, 0);
        ogl2_batch_line(&b, s.x, s.y, s.x2, s.y2);
    }
    ogl2_batch_end(&b);
}

// The direction gizmos of the snap engine, the polyline buffer, the
// two-point handle and the cross lines have no state that a command of the
// viewer sets: they draw nothing.
void view_overlay_symbol_table(const OverlayCall&) {}
void view_overlay_polyline_buffer(const OverlayCall&) {}
void view_overlay_two_point_handle(const OverlayCall&) {}
void view_overlay_cross_lines(const OverlayCall&) {}

// ---- drag frame ------------------------------------------------------------------------------

int view_overlay_drag_frame(const Document& doc, double p, LineBatch* b) {
    // Returns 0 when the frame is off and 1 when it was drawn. The caller begins and ends the
    // batch b; p is the pixels per unit the derived sizes are scaled by.
    if (!view_drag_frame_is_on()) return 0;
    const DragFrame& f = view_drag_frame();
    const DragFrameSizes s = view_drag_frame_derive(p);
    // The rectangle with its sides made positive.
    const double x0 = std::min(f.x, f.x + f.width), x1 = std::max(f.x, f.x + f.width);
    const double y0 = std::min(f.y, f.y + f.height), y1 = std::max(f.y, f.y + f.height);
    // The centre comes from the derived sizes, not from the rectangle's midpoint.
    const double cx = s.centre_x, cy = s.centre_y;
    const double w = x1 - x0, h = y1 - y0;
    const double r = s.r;

    // 1. The outline, whole or with gaps at the edge middles and corners.
    ogl2_batch_set_line_width(b, 0, 2.0f);
    ogl2_batch_set_pen(b, f.pen, 0);
    // The broken outline leaves gaps of r on each side of every edge middle and in from every
    // corner, which are the places where handle circles of radius r sit.
    if (f.solid_outline) {
        const double box[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        outline(b, box, 4);
    } else {
        for (const double y : {y0, y1}) {
            ogl2_batch_line(b, x0 + r, y, cx - r, y);
            ogl2_batch_line(b, cx + r, y, x1 - r, y);
        }
        for (const double x : {x0, x1}) {
            ogl2_batch_line(b, x, y0 + r, x, cy - r);
            ogl2_batch_line(b, x, cy + r, x, y1 - r);
        }
    }

    // 2. The centre cross.
    ogl2_batch_set_linetype(b, 1);
    // The centre cross has arms of 8% of the width and height, and the later marks reuse these
    // lengths.
    const double tx = 0.08 * w, ty = 0.08 * h;
    ogl2_batch_line(b, cx - tx, cy, cx + tx, cy);
    ogl2_batch_line(b, cx, cy - ty, cx, cy + ty);

    // 3. Ticks from the edge middles inward, or marks on the centre lines.
    if (f.mid_edge_mode == 1) {
        ogl2_batch_line(b, cx, y0, cx, y0 + ty);
        ogl2_batch_line(b, cx, y1, cx, y1 - ty);
        ogl2_batch_line(b, x0, cy, x0 + tx, cy);
        ogl2_batch_line(b, x1, cy, x1 - tx, cy);
    } else {
        // Short marks sit at a quarter of each centre line, and again a quarter beyond the centre.
        for (const double y : {y0 + h / 4, cy + h / 4})
            ogl2_batch_line(b, cx - tx / 2, y, cx + tx / 2, y);
        for (const double x : {x0 + w / 4, cx + w / 4})
            ogl2_batch_line(b, x, cy - ty / 2, x, cy + ty / 2);
    }

    // 4. The handles.
    if (!f.no_handles) {
        ogl2_batch_set_line_width(b, 0, 1.0f);
        // keep_pen leaves the handles in the frame's pen.
        if (!f.keep_pen) ogl2_batch_set_pen(b, doc_overlay_pen(doc, 37), 0);
        if (!f.solid_outline) {
            const double points[8][2] = {{cx, y0}, {cx, y1}, {x0, cy}, {x1, cy},
                                         {x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
            for (const auto& q : points) ogl2_batch_circle(b, q[0], q[1], r, kCircleSegments);
        }
        const double corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        for (const auto& q : corners) {
            // Each corner's diagonal arm points away from the centre, which side it goes being
            // chosen per axis; it ends in a handle circle.
            const double sx = q[0] < cx ? -1.0 : 1.0, sy = q[1] < cy ? -1.0 : 1.0;
            const double ex = q[0] + sx * s.arrow_dx, ey = q[1] + sy * s.arrow_dy;
            ogl2_batch_line(b, q[0], q[1], ex, ey);
            ogl2_batch_circle(b, ex, ey, r, kCircleSegments);
        }
        // With a rotation handle, only a stalk of 1.5 arrow lengths above the top middle is drawn,
        // ending in a half-size circle. Otherwise the top and left handles sit one arrow length
        // out.
        if (f.rotation_handle) {
            const double top = y1 + 1.5 * s.arrow;
            ogl2_batch_line(b, cx, y1, cx, top);
            ogl2_batch_circle(b, cx, top, r / 2, kCircleSegments);
        } else {
            ogl2_batch_line(b, cx, y1, cx, y1 + s.arrow);
            ogl2_batch_circle(b, cx, y1 + s.arrow, r, kCircleSegments);
            ogl2_batch_line(b, x0, cy, x0 - s.arrow, cy);
            ogl2_batch_circle(b, x0 - s.arrow, cy, r, kCircleSegments);
        }
    }

    // 5. The anchor corner.
    double ax = 0, ay = 0;
    bool anchored = true;
    // The codes follow anchor_points: 1 bottom-left, 3 top-left, 7 bottom-right, 9 top-right. Any
    // other code marks no corner.
    switch (f.anchor_corner) {
        case 1:
            ax = x0, ay = y0;
            break;
        case 3:
            ax = x0, ay = y1;
            break;
        case 7:
            ax = x1, ay = y0;
            break;
        case 9:
            ax = x1, ay = y1;
            break;
        default:
            anchored = false;
    }
    if (anchored) {
        // The anchor corner is marked by two concentric circles of the derived radii.
        ogl2_batch_circle(b, ax, ay, s.anchor_r1, kCircleSegments);
        ogl2_batch_circle(b, ax, ay, s.anchor_r2, kCircleSegments);
    }
    return 1;
}
