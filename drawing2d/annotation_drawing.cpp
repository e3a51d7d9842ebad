// Section markers, symbol objects, 2D texts and leaders drawn through a
// drawing sink. See annotation_drawing.h.
#include "drawing2d/annotation_drawing.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "drawing2d/draw_sink.h"
#include "drawing2d/section_markers.h"
#include "drawing2d/sections.h"
#include "drawing2d/symbol_objects.h"
#include "drawing2d/texts.h"
#include "foundation/degree_math.h"
#include "foundation/renderer_records.h"
#include "ogl2/view_projection.h"
#include "model/drawing_units.h"
#include "model/layers.h"
#include "model/pens.h"
#include "ogl2/services_used.h"

namespace {

// The overlay pen of selections by its default number.
constexpr int kHighlightPen = 37;

// True only for view types -1, -2 and -3. The marker and title code uses it to pick other letter
// anchors for those views.
bool reversed(int view_type) {
    return view_type == -1 || view_type == -2 || view_type == -3;
}

// A point of the view type's axis plane (normal coordinate 0) in the view.
void to_view(const ViewTransform* view, int view_type, double u, double v, double* x, double* y) {
    // A null view returns (u, v) as they are, whatever the view type.
    if (!view) {
        *x = u;
        *y = v;
        return;
    }
    double p[3] = {0, 0, 0};
    // The sign of the view type is dropped, so a reversed view maps onto the same plane as its
    // positive one. Types 2 and 3 put (u, v) into x-z and y-z; every other value, 1 included, puts
    // it into x-y. For example, type -3 with (4, 5) gives the model point (0, 4, 5).
    switch (std::abs(view_type)) {
        case 2:
            p[0] = u, p[2] = v;
            break;
        case 3:
            p[1] = u, p[2] = v;
            break;
        default:
            p[0] = u, p[1] = v;
            break;
    }
    geom_project_point_to_view(view, p[0], p[1], p[2], x, y);
}

// Bundles sink, transform and view type so the marker code can work in in-plane points. Each call
// projects through to_view before the sink's move_to or line_to, so a path starts with move.
struct Plane {
    DrawSink* sink;
    const ViewTransform* view;
    int type;
    void move(double u, double v) const {
        double x, y;
        to_view(view, type, u, v, &x, &y);
        sink->ops->move_to(sink, x, y);
    }
    void line(double u, double v) const {
        double x, y;
        to_view(view, type, u, v, &x, &y);
        sink->ops->line_to(sink, x, y);
    }
};

// Brings an angle into [0, 360). fmod keeps the sign, so -30 becomes 330. The last test catches a
// tiny negative remainder whose sum with 360 rounds to exactly 360, and returns 0 for it.
double reduce(double angle) {
    double a = std::fmod(angle, 360.0);
    if (a < 0) a += 360.0;
    return a >= 360.0 ? 0.0 : a;
}

// The three corners must already be view coordinates, because they go straight to the sink's
// triangle operation in the given pen.
void filled_triangle(DrawSink* sink, const double p[3][2], int pen) {
    TriangleFill fill{};
    fill.pen = pen;
    fill.outline_edges = 7;
    sink->ops->triangle(sink, p[0][0], p[0][1], p[1][0], p[1][1], p[2][0], p[2][1], &fill);
}

// A point of the stored box of a text by anchor kind (1..9); other kinds
// leave the point as it is.
void box_point(const double c[4][2], int kind, double* x, double* y) {
    auto mid = [&](int a, int b) {
        *x = 0.5 * (c[a][0] + c[b][0]);
        *y = 0.5 * (c[a][1] + c[b][1]);
    };
    auto corner = [&](int a) {
        *x = c[a][0];
        *y = c[a][1];
    };
    // Kinds 1, 3, 7 and 9 take corners 0, 3, 1 and 2. Kinds 2, 4, 6 and 8 take the midpoints of
    // corner pairs 0-3, 0-1, 2-3 and 1-2. Kind 5 takes the midpoint of corners 0 and 2.
    switch (kind) {
        case 1:
            corner(0);
            break;
        case 2:
            mid(0, 3);
            break;
        case 3:
            corner(3);
            break;
        case 4:
            mid(0, 1);
            break;
        case 5:
            mid(0, 2);
            break;
        case 6:
            mid(2, 3);
            break;
        case 7:
            corner(1);
            break;
        case 8:
            mid(1, 2);
            break;
        case 9:
            corner(2);
            break;
        default:
            break;
    }
}

}  // namespace

// ---- section markers -----------------------------------------------------------------

void annot_draw_section_markers(Document* doc, DrawSink* sink, const ViewCamera* camera, int mode,
                                int part_filter, const ViewTransform* view, int sheet,
                                int viewport) {
    // Any null pointer, or the document's section-symbol switch being off, draws nothing.
    if (!doc || !sink || !camera) return;
    if (!doc->display.section_symbols) return;
    const int n = section_count(doc, -1);
    for (int i = 1; i <= n; ++i) {
        if (!section_type_valid(*doc, i)) continue;
        // In mode 1, a section not on its own layer gets neither marker nor title.
        if (mode == 1 && !section_own_layer(*doc, i)) continue;
        if (!doc_layer_is_visible(*doc, section_layer(*doc, i), sheet, viewport)) continue;
        // With a part filter set, only the section whose drawing is that part passes. It gets only
        // its title, since the marker call below needs part_filter 0.
        if (part_filter != 0 && section_part(*doc, i) != part_filter) continue;
        // Views whose type has absolute value 4 or more get no section markers or titles.
        if (std::abs(camera->type) >= 4) continue;
        if (part_filter == 0)
            annot_draw_section_marker(doc, i, camera->type, mode, sink, view, sheet, viewport);
        // The title goes only into the view whose axis equals the section's plane. Because of abs,
        // the reversed view of that axis qualifies too.
        if (section_axis(*doc, i) == std::abs(camera->type))
            annot_draw_section_title(doc, i, camera->type, mode, sink, view, sheet, viewport);
    }
}

void annot_draw_section_marker(Document* doc, int i, int view_type, int mode, DrawSink* sink,
                               const ViewTransform* view, int sheet, int viewport) {
    double ax, ay, bx, by, d, theta, phi;
    // The call fills the line ends a and b, the distance d along theta from a, the line angle
    // theta and the direction phi. Any nonzero result means no marker in this view.
    if (section_marker_in_view(doc, i, view_type, sheet, viewport, &ax, &ay, &bx, &by, &d, &theta,
                               &phi) != 0)
        return;
    phi = reduce(phi);
    const double h = section_label_height_model(*doc, i, sheet, viewport);
    // t is 0.175 of the label height h, the gap that sets letters and triangles off the line. For
    // example, h = 4 gives t = 0.7.
    const double t = h * 0.5 * 0.35;
    const int pen = section_marker_pen(*doc, i);
    const Plane plane{sink, view, view_type};
    const double ct = math_cos_deg(theta), st = math_sin_deg(theta);

    // Pen, width and line type are set before the strokes, and the line type goes back to 1 after
    // them, before the ends and letters are drawn.
    sink->ops->pen(sink, pen);
    if (mode == 1) sink->ops->line_width(sink, 2.0);
    sink->ops->line_type(sink, section_marker_line_type(*doc, i));
    if (!section_interrupted(*doc, i)) {
        plane.move(ax, ay);
        plane.line(bx, by);
    } else {
        // Only the two ends: the stroke beyond each overhang.
        const double stroke = section_stroke_length(*doc, i, sheet, viewport);
        // Each stroke is the common stroke length plus that end's overhang. For example, stroke 5
        // with start overhang 2 draws from a to 7 along theta.
        const double l1 = stroke + section_overhang_start(*doc, i, sheet, viewport);
        const double l2 = stroke + section_overhang_end(*doc, i, sheet, viewport);
        plane.move(ax, ay);
        plane.line(ax + l1 * ct, ay + l1 * st);
        plane.move(bx, by);
        plane.line(bx - l2 * ct, by - l2 * st);
    }
    sink->ops->line_type(sink, 1);

    const Section* s = section_record_of(*doc, i);
    // The section's name is drawn at both ends as the designation letters.
    const char* name = s->name;
    double x, y;
    if (section_marker_style(*doc, i) == 1) {
        // Arrows; the letters stand beyond the ends of the line.
        static constexpr int kCodes[4][2] = {{8, 2}, {6, 15}, {2, 8}, {15, 6}};
        // math_angle_quadrant is treated as 1-based, hence the -1 to index the four rows. Each row
        // holds the anchor codes of the start and end letters.
        const int q = math_angle_quadrant(reduce(theta)) - 1;
        int first = kCodes[q][0], second = kCodes[q][1];
        // Only rows 0 and 2 swap their letters for reversed views; the other rows keep theirs.
        if ((q == 0 || q == 2) && reversed(view_type)) std::swap(first, second);
        // Each arrow sits h - t inside its end of the line. With h = 4 and t = 0.7, the arrows sit
        // 3.3 after a and 3.3 before a + d.
        annot_draw_section_arrow(sink, view, view_type, ax + (h - t) * ct, ay + (h - t) * st, h,
                                 phi, pen);
        annot_draw_section_arrow(sink, view, view_type, ax + (d - (h - t)) * ct,
                                 ay + (d - (h - t)) * st, h, phi, pen);
        // The letters stand t beyond the line ends along theta, behind a and past a + d.
        to_view(view, view_type, ax - t * ct, ay - t * st, &x, &y);
        annot_draw_section_label(doc, i, x, y, name, 0.0, first, sink, sheet, viewport);
        to_view(view, view_type, ax + (t + d) * ct, ay + (t + d) * st, &x, &y);
        annot_draw_section_label(doc, i, x, y, name, 0.0, second, sink, sheet, viewport);
        return;
    }
    // Triangles on the line, pointing the way the section looks; the letters
    // stand behind them.
    phi = reduce(phi + 180.0);
    const int type = section_type(*doc, i);
    int first = 0, second = 0;
    // Section type 7 picks anchors by math_angle_sector4 of theta, used directly as a 0-based
    // index. For reversed views it replaces them with a pair that depends only on whether the
    // sector is 1.
    if (type == 7) {
        static constexpr int kSector[4][2] = {{9, 3}, {9, 18}, {12, 18}, {3, 12}};
        const int sector = math_angle_sector4(reduce(theta));
        first = kSector[sector][0];
        second = kSector[sector][1];
        if (reversed(view_type)) {
            first = sector == 1 ? 3 : 9;
            second = sector == 1 ? 12 : 18;
        }
    } else {
        static constexpr int kCodes[4][2][2] = {
            {{9, 3}, {3, 9}}, {{9, 18}, {3, 12}}, {{18, 12}, {12, 18}}, {{3, 12}, {9, 18}}};
        // Types above 3 take the quadrant of theta + 180, so the same line angle selects another
        // row; column r picks the reversed-view pair. For example, theta 30 with type 4 uses the
        // quadrant of 210.
        const int q = math_angle_quadrant(reduce(type > 3 ? theta + 180.0 : theta)) - 1;
        const int r = reversed(view_type) ? 1 : 0;
        first = kCodes[q][r][0];
        second = kCodes[q][r][1];
    }
    const double cp = math_cos_deg(phi), sp = math_sin_deg(phi);
    // Each triangle's base is h long along theta. The second starts at d - h, so its base ends
    // level with d.
    annot_draw_section_triangle(sink, view, view_type, ax + t * cp, ay + t * sp, h, theta, phi);
    annot_draw_section_triangle(sink, view, view_type, ax + (d - h) * ct + t * cp,
                                ay + (d - h) * st + t * sp, h, theta, phi);
    // Here the second code goes to the letter at the start and the first to the letter at the far
    // end.
    to_view(view, view_type, ax - t * cp, ay - t * sp, &x, &y);
    annot_draw_section_label(doc, i, x, y, name, 0.0, second, sink, sheet, viewport);
    to_view(view, view_type, ax + d * ct - t * cp, ay + d * st - t * sp, &x, &y);
    annot_draw_section_label(doc, i, x, y, name, 0.0, first, sink, sheet, viewport);
}

void annot_draw_section_title(Document* doc, int i, int view_type, int mode, DrawSink* sink,
                              const ViewTransform* view, int sheet, int viewport) {
    // Only a section shown by a part numbered 1 or above gets a title.
    if (section_part(*doc, i) < 1) return;
    double u, v, x, y;
    section_label_anchor(doc, i, &u, &v);
    to_view(view, view_type, u, v, &x, &y);
    char text[kSectionLabelSize];
    // The title text depends on the mode and fills a buffer of kSectionLabelSize bytes.
    section_label_text(*doc, i, text, mode);
    annot_draw_section_label(doc, i, x, y, text, 0.0, reversed(view_type) ? 9 : 3, sink, sheet,
                             viewport);
}

void annot_draw_section_label(Document* doc, int i, double x, double y, const char* text,
                              double angle, int anchor, DrawSink* sink, int sheet, int viewport) {
    // All labels of a section share its pen, font, height, width ratio, bold and italic. Only
    // position, text, angle and anchor differ per call, and the height depends on sheet and
    // viewport.
    DrawTextSpec spec{};
    spec.angle = angle;
    spec.alignment = anchor;
    spec.text = text;
    spec.pen = section_marker_pen(*doc, i);
    spec.font = section_label_font(*doc, i);
    spec.height = section_label_text_height(*doc, i, sheet, viewport);
    spec.width_factor = section_label_width_ratio(*doc, i);
    spec.bold = section_label_bold(*doc, i);
    spec.italic = section_label_italic(*doc, i);
    sink->ops->text(sink, x, y, &spec);
}

void annot_draw_section_arrow(DrawSink* sink, const ViewTransform* view, int view_type, double u,
                              double v, double h, double phi, int pen) {
    double p[3][2];
    // The head corners are projected up front because filled_triangle takes view coordinates. The
    // tip is at (u, v), and the other two corners lie h away at phi ± 15 degrees.
    to_view(view, view_type, u, v, &p[0][0], &p[0][1]);
    to_view(view, view_type, u + h * math_cos_deg(phi - 15), v + h * math_sin_deg(phi - 15),
            &p[1][0], &p[1][1]);
    to_view(view, view_type, u + h * math_cos_deg(phi + 15), v + h * math_sin_deg(phi + 15),
            &p[2][0], &p[2][1]);
    const Plane plane{sink, view, view_type};
    plane.move(u, v);
    // The shaft runs 2h from the tip along phi, through the head.
    plane.line(u + 2 * h * math_cos_deg(phi), v + 2 * h * math_sin_deg(phi));
    filled_triangle(sink, p, pen);
}

void annot_draw_section_triangle(DrawSink* sink, const ViewTransform* view, int view_type, double u,
                                 double v, double h, double theta, double phi) {
    // Outline corners: (u, v), the base end h along theta, and an apex at the base midpoint pushed
    // 0.35 h along phi. For example, h = 4, theta 0 and phi 90 give (u, v), (u + 4, v) and (u + 2,
    // v + 1.4).
    const double ct = math_cos_deg(theta), st = math_sin_deg(theta);
    const double u1 = u + h * ct, v1 = v + h * st;
    const double u2 = u1 - h / 2 * ct + 0.35 * h * math_cos_deg(phi);
    const double v2 = v1 - h / 2 * st + 0.35 * h * math_sin_deg(phi);
    const Plane plane{sink, view, view_type};
    plane.move(u, v);
    plane.line(u1, v1);
    plane.line(u2, v2);
    plane.line(u, v);
}

// ---- symbol objects --------------------------------------------------------------------

void annot_draw_symbols(Document* doc, DrawSink* sink, const ViewCamera* camera, int sheet,
                        int viewport) {
    if (!doc || !sink || !camera) return;
    const int n = annot_symbol_count(doc, -1);
    // Nothing is drawn when the symbols switch is off or there are no symbols.
    if (!doc->display.symbols || n < 1) return;
    // The line type is set to 1 before and after the loop, because each segment sets its own.
    sink->ops->line_type(sink, 1);
    for (int k = 1; k <= n; ++k) {
        const SymbolObject* s = annot_symbol_at(doc, k);
        // The signed kind is compared with the signed camera type, so a reversed view does not
        // show symbols of its positive type.
        if (s && annot_symbol_kind(s) == camera->type)
            annot_draw_symbol_segments(doc, s, sink, sheet, viewport);
    }
    sink->ops->line_type(sink, 1);
}

void annot_draw_symbol_segments(Document* doc, const SymbolObject* symbol, DrawSink* sink,
                                int sheet, int viewport) {
    // One scale per viewport, computed once and used for both the segments and the texts.
    const double scale = unit_viewport_scale_factor(*doc, sheet, viewport, 0);
    for (int g = 1; g <= annot_symbol_segment_count(symbol); ++g) {
        double x1, y1, x2, y2;
        // A segment is skipped entirely if either of its end points cannot be placed.
        if (!annot_symbol_segment_placed_point(symbol, g, 1, &x1, &y1, scale, 1.0) ||
            !annot_symbol_segment_placed_point(symbol, g, 2, &x2, &y2, scale, 1.0))
            continue;
        sink->ops->pen(sink, annot_symbol_segment_pen(symbol, g));
        sink->ops->line_type(sink, annot_symbol_segment_linetype(symbol, g));
        sink->ops->move_to(sink, x1, y1);
        sink->ops->line_to(sink, x2, y2);
    }
    annot_draw_symbol_texts(doc, symbol, scale, sink);
}

void annot_draw_symbol_texts(Document*, const SymbolObject* symbol, double scale, DrawSink* sink) {
    // Text anchors are offsets from frame point 1 of the symbol. The point stays (0, 0) if the
    // call leaves it unset.
    double px = 0, py = 0;
    annot_symbol_frame_xy(symbol, 1, &px, &py);
    for (int t = 1; t <= annot_symbol_text_count(symbol); ++t) {
        int pen = 0, anchor_code = 12;
        Point3 anchor{};
        double angle = 0, height = 0, width_factor = 0, spacing = 0;
        const char *text = nullptr, *font = nullptr;
        // A text the symbol cannot deliver is skipped.
        if (!annot_symbol_text_item(symbol, t, &pen, &anchor, &angle, &height, &width_factor, &text,
                                    &font, &anchor_code, &spacing))
            continue;
        TextItemSpec spec{};
        spec.angle = angle;
        spec.alignment = 12;
        spec.layout_width = 1000.0;
        spec.text = text;
        spec.pen = pen;
        spec.font = font;
        spec.height = height;  // stored as paper size: the same at every scale
        spec.width_factor = width_factor;
        // Only the anchor offset is scaled. With scale 2, an anchor at (3, 1) from frame point
        // (10, 10) lands at (16, 12).
        sink->ops->text_item(sink, px + scale * anchor.x, py + scale * anchor.y, &spec);
    }
}

// ---- 2D texts and leaders ------------------------------------------------------------

void annot_draw_texts(Document* doc, DrawSink* sink, const ViewCamera* camera, int sheet,
                      int viewport) {
    if (!doc || !sink || !camera) return;
    const int n = text2d_count(doc, -1);
    // Nothing is drawn when there are no texts or the document's text switch is off.
    if (n < 1 || !doc->text2d_switch) return;
    for (int i = 1; i <= n; ++i) {
        // Runs for every text before the visibility test, including texts then found hidden.
        text2d_layer_or_current(doc, i);
        if (!text2d_is_visible(*doc, i, sheet, viewport)) continue;
        // Texts match the camera by signed view type, as symbols do.
        if (text2d_plane(*doc, i) != camera->type) continue;
        annot_draw_text(doc, i, sink, sheet, viewport);
    }
}

void annot_draw_text(Document* doc, int i, DrawSink* sink, int sheet, int viewport) {
    const int owner = text2d_owner_group(*doc, i);
    // A text owned by a group part is skipped when that part is hidden in this sheet and viewport.
    if (owner > 0 && !doc_part_is_visible(*doc, owner, sheet, viewport)) return;
    double x = 0, y = 0;
    text2d_anchor_position(doc, i, &x, &y);
    char font[32];
    text2d_font_name(*doc, i, font);
    // Forcing the last byte to zero keeps the name to at most 31 characters, whatever
    // text2d_font_name wrote.
    font[sizeof font - 1] = '\0';
    TextItemSpec spec{};
    spec.angle = text2d_angle(*doc, i);
    spec.alignment = text2d_anchor(*doc, i);
    spec.layout_width = text2d_width_scaled(*doc, i, sheet, viewport);
    spec.text = text2d_text(*doc, i);
    spec.pen =
        text2d_selected(*doc, i) ? doc_overlay_pen(*doc, kHighlightPen) : text2d_pen(*doc, i);
    spec.font = font;
    spec.height = text2d_height(*doc, i, sheet, viewport);
    spec.width_factor = text2d_width_factor(*doc, i);
    spec.bold = text2d_bold(*doc, i);
    spec.italic = text2d_italic(*doc, i);
    sink->ops->text_item(sink, x, y, &spec);
}

void annot_draw_text_points(Document* doc, DrawSink* sink, const ViewCamera* camera, int sheet,
                            int viewport) {
    if (!doc || !sink || !camera) return;
    const int n = text2d_point_count(doc, -1);
    // Leaders also need at least one text to exist.
    if (n < 1 || text2d_count(doc, -1) < 1 || !doc->text2d_switch) return;
    for (int j = 1; j <= n; ++j) {
        const int text = text2d_point_owner_index(*doc, j);
        // Leaders without an owning text (index below 1) are skipped. The owner's visibility and
        // plane then decide for the leader.
        if (text < 1) continue;
        text2d_layer_or_current(doc, text);
        if (!text2d_is_visible(*doc, text, sheet, viewport)) continue;
        if (text2d_plane(*doc, text) != camera->type) continue;
        annot_draw_text_leader(doc, j, sink, sheet, viewport);
    }
}

void annot_draw_text_leader(Document* doc, int j, DrawSink* sink, int sheet, int viewport) {
    const int text = text2d_point_owner_index(*doc, j);
    // Checked again here because this function can be called on its own.
    if (text < 1) return;
    // The leader starts at a point of the text's box as it stands now.
    text2d_update_box(doc, text, sheet, viewport);
    double sx = 0, sy = 0;
    text2d_anchor_position(doc, text, &sx, &sy);
    double corners[4][2];
    // Without box corners, the leader starts at the text's anchor position. With them, it starts
    // at the box point of the leader's side kind.
    if (text2d_box_corners(*doc, text, corners))
        box_point(corners, text2d_point_side(*doc, j), &sx, &sy);
    double ex = 0, ey = 0;
    text2d_point_position(doc, j, &ex, &ey);

    const double a = text2d_leader_angle(*doc, text, j);
    const double k = text2d_leader_scale(*doc, text, sheet, viewport);
    const double length = text2d_point_length(*doc, j) * k;
    const double h = text2d_point_arrow_length(*doc, j) * k;
    // The knee (kx, ky) lies length away from the start along angle a. Both length and the arrow
    // size h are stored values times the scale k.
    const double kx = sx + length * math_cos_deg(a), ky = sy + length * math_sin_deg(a);
    // delta, the angle math_atan2_deg gives for the step from the end point to the knee, brought
    // into [0, 360), sets the arrowhead's axis.
    const double delta = reduce(math_atan2_deg(kx - ex, ky - ey));

    const int pen = text2d_point_selected(*doc, j) ? doc_overlay_pen(*doc, kHighlightPen)
                                                   : text2d_point_pen(*doc, j);
    sink->ops->pen(sink, pen);
    sink->ops->line_type(sink, text2d_point_linetype(*doc, j));
    // The tip is at the end point, and the other corners lie h away at delta ± 10 degrees.
    const double head[3][2] = {
        {ex, ey},
        {ex + h * math_cos_deg(delta - 10), ey + h * math_sin_deg(delta - 10)},
        {ex + h * math_cos_deg(delta + 10), ey + h * math_sin_deg(delta + 10)}};
    filled_triangle(sink, head, pen);
    // The line ends in the middle of the arrowhead's base.
    const double base = h * math_cos_deg(10);
    sink->ops->move_to(sink, sx, sy);
    sink->ops->line_to(sink, kx, ky);
    sink->ops->line_to(sink, ex + base * math_cos_deg(delta), ey + base * math_sin_deg(delta));
    // The line type goes back to 1 so that the next leader or pass starts solid.
    sink->ops->line_type(sink, 1);
}
