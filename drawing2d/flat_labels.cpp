// Laid-flat parts in the top and axonometric views: their labels (name and
// size, designation with thickness and material, position number in a
// circle, or in an open arc for a second machining program), the strokes and
// texts of their edge attributes, and the milling symbols on milled edges.
// Everything is drawn through a drawing sink; model points are projected
// with the view transform (a null transform keeps x and y).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "drawing2d/draw_sink.h"
#include "drawing2d/text_services.h"
#include "foundation/degree_math.h"
#include "foundation/number_text.h"
#include "foundation/renderer_records.h"
#include "foundation/ui_texts.h"
#include "ogl2/view_projection.h"
#include "model/attribute_columns.h"
#include "model/drawing_units.h"
#include "model/edge_attributes.h"
#include "model/edge_labels.h"
#include "model/geometry_tables.h"
#include "model/groups.h"
#include "model/part_boxes.h"
#include "model/part_info_columns.h"
#include "model/part_kinds.h"
#include "model/part_table.h"
#include "model/pens.h"
#include "model/services_used.h"
#include "ogl2/services_used.h"

namespace {

// "2nd prog.": the extra line of a part's second machining program.
constexpr int kSecondProgramText = 23760;
// The overlay pen milling symbols are drawn in, by its default number.
constexpr int kMillingPen = 25;
// Leaders and markers of the labels.
constexpr int kLabelLinePen = 5;
// Segments of the label circle in the top view (view type 1); the other view that draws labels
// uses kViewCircleSegments.
constexpr int kCircleSegments = 24;
// Pieces of the open-arc marker: with its 270-degree sweep, each piece spans 1.875 degrees.
constexpr int kArcPieces = 144;
// Segments of a label circle lying in the model's xy plane in an
// axonometric view.
constexpr int kViewCircleSegments = 48;

struct Point2 {
    double x, y;
};

// With a null view the point comes back as (x, y) and z is dropped; otherwise the view projection
// overwrites both coordinates.
Point2 project(const ViewTransform* view, double x, double y, double z = 0.0) {
    Point2 p{x, y};
    if (view) geom_project_point_to_view(view, x, y, z, &p.x, &p.y);
    return p;
}

// Goes through the sink's table rather than calling sink_move_to directly, so whatever move-to
// slot the sink installed is the one used.
void move_to(DrawSink* sink, Point2 p) {
    sink->ops->move_to(sink, p.x, p.y);
}
void line_to(DrawSink* sink, Point2 p) {
    sink->ops->line_to(sink, p.x, p.y);
}

// anchor is handed to the text spec as its alignment; height is one of build_label's three
// heights.
struct LabelLine {
    std::string text;
    Point2 at;  // view coordinates
    double angle;
    int anchor;
    double height;
};

// One label, all in view coordinates but the marker, which is kept in the
// model's xy plane so the axonometric view can lay it there.
struct FlatPartLabel {
    std::vector<LabelLine> lines;
    bool circle = false;  // else an open arc with an arrowhead
    // Marker centre and radius stay in model coordinates and are projected point by point when
    // drawn; arc_start and arc_sweep are degrees, read only when circle is false.
    double centre_x = 0, centre_y = 0, centre_z = 0, radius = 0;
    double arc_start = 0, arc_sweep = 0;
    // Straight strokes already projected: the leader under the texts and, for the open arc, the
    // two arrowhead wings.
    std::vector<std::array<Point2, 2>> leaders;
    // Set to 1 only when both projected model axes in build_label have a usable length; the text
    // then follows x_axis and y_axis, not the angle alone.
    int matrix = 0;
    double x_axis[2] = {1, 0}, y_axis[2] = {0, 1};
};

// Defaults that annot_draw_flat_part_labels restores before overriding them from the text
// settings.
struct LabelStyle {
    int text_pen = 4;
    double width_factor = 0;
    int bold = 0, italic = 0;
    int line_pen = kLabelLinePen;
    char font[32] = "Arial";
};

// The label list lives only during one annot_draw_flat_part_labels call.
std::vector<FlatPartLabel> g_labels;
// Set at the start of each annot_draw_flat_part_labels call; build_label measures with it and
// draw_label_list draws with it.
LabelStyle g_style;

// Returns a pointer into the same string just past the last slash or backslash, so "wood/oak.mat"
// gives "oak.mat" and a path ending in a separator gives an empty name.
const char* file_name_of(const char* path) {
    const char* name = path;
    for (const char* c = path; *c; ++c)
        if (*c == '/' || *c == '\\') name = c + 1;
    return name;
}

// Four decimals in inch mode, one otherwise.
int length_decimals(const Document& doc) {
    return doc.inch_mode ? 4 : 1;
}

std::string length_text(const Document& doc, double value) {
    return format_length(doc, value, length_decimals(doc), 0, 0);
}

// The parts the labels are for: one part, the viewport's part (its link
// slot then decided by its sign) or every part. first > last: none.
struct PartRun {
    // The default of first 1 and last 0 is the empty run; slot 0 lets each part use its own link
    // slot.
    int first = 1, last = 0, slot = 0;
};

// part > 0 names one part; -1 takes the viewport's part, whose sign picks the slot (7 gives part
// 7, slot 1; -7 gives part 7, slot 2); 0 or anything below -1 takes all parts.
PartRun label_parts(Document* doc, int part, int sheet, int viewport) {
    PartRun run;
    if (part > 0) {
        run.first = run.last = part;
    } else if (part == -1) {
        const int p = plot_viewport_part(*doc, sheet, viewport);
        run.first = run.last = std::abs(p);
        run.slot = p > 0 ? 1 : 2;
    } else {
        run.first = 1;
        run.last = doc->parts.count;
    }
    // Any run leaving 1..count becomes empty; a viewport part of 0, for example, gives first 0.
    if (run.first < 1 || run.last > doc->parts.count) run = PartRun{1, 0, 0};
    return run;
}

bool labelled_kind(const Document& doc, int part) {
    return doc_part_is_laid_flat(doc, part) || doc_part_is_kind26_or_nested_bit1(doc, part);
}

// The z range is dropped; callers skip a part whose box comes back with x0 > x1.
void part_box(const Document& doc, int part, double* x0, double* x1, double* y0, double* y1) {
    double z0 = 0, z1 = 0;
    doc_part_points_box_ucs(doc, part, x0, x1, y0, y1, &z0, &z1);
}

// One part's box centre, width and height in model units, plus how and where its label goes.
struct LabelInput {
    int part, slot;
    double cx, cy, w, h;
    const char* name;
    int view_type;
    double turn;  // 0 or 90
    double size;
    int below;  // place the label below the part
    int plot_mode;
    int sheet, viewport;
};

// Builds one label into the list; the size it took (E3) is answered.
double build_label(Document* doc, const ViewTransform* view, const LabelInput& in) {
    // k links the label size to the viewport: on screen it divides the heights, in plot mode it
    // multiplies e1.
    const double k = unit_viewport_scale_factor(*doc, in.sheet, in.viewport, 0);
    const FlatTextStyle& style = doc->settings.flat_text;
    double e1, heights[3];
    // On screen, size 2000 with screen factor 1 gives c 0.0198, e1 29.7 and heights 29.7/k,
    // 23.76/k and 38.61/k, with a k near zero taken as 1; in plot mode e1 is k times the size and
    // the heights are the size, 0.8 and 1.3 times it.
    if (in.plot_mode == 0) {
        const double c = 0.0198 * style.font_screenfaktor;
        e1 = 0.75 * in.size * c;
        const double kk = std::fabs(k) > geom_tolerance ? k : 1.0;
        heights[0] = e1 / kk;
        heights[1] = 0.8 * e1 / kk;
        heights[2] = 1.3 * e1 / kk;
    } else {
        e1 = k * in.size;
        heights[0] = in.size;
        heights[1] = 0.8 * in.size;
        heights[2] = 1.3 * in.size;
    }
    // e1, e2 and e3 space the name line, the designation line and the position number; e3 is what
    // the caller gets back as the label size.
    const double e2 = 0.8 * e1, e3 = 1.3 * e1;

    // The text lines.
    std::string line0;
    // A part in a group gets the group name and ": " before its own name.
    const int group = doc_part_group_index(*doc, in.part);
    if (group > 0) {
        line0 += doc_group_display_name(*doc, group);
        line0 += ": ";
    }
    line0 += in.name;
    // For example "Door (600.0 x 720.0)" with one decimal in millimetre mode.
    line0 += " (" + length_text(*doc, in.w) + " x " + length_text(*doc, in.h) + ")";
    std::string line1;
    const char* designation = doc_part_designation(*doc, in.part);
    if (designation && *designation) line1 += std::string(designation) + ": ";
    line1 += length_text(*doc, doc_part_board_thickness(doc, in.part));
    line1 += unit_name_text(*doc);
    line1 += " ";
    line1 += file_name_of(doc_part_material(*doc, in.part));
    // Without a position number, the part's index is shown in the marker instead.
    std::string line2 = doc_part_position_number(*doc, in.part);
    if (line2.empty()) line2 = std::to_string(in.part);

    const bool turned = in.turn != 0.0;
    const double t = in.turn;
    // T = 1.3 e3 = 1.69 e1 is the marker radius and the spacing unit of the whole label.
    const double T = 1.3 * e3;
    const double b = in.below ? 1.0 : 0.0;
    // W is half the width of the name line, measured at its own text height and scaled by k into
    // the units of base_x.
    const double W = 0.5 *
                     text2d_measure_string(line0.c_str(), g_style.font, heights[0],
                                           g_style.width_factor, g_style.bold, g_style.italic) *
                     k;
    // Unturned, the base sits 1.5 T right of the part centre, at centre height or, with below set,
    // h/2 + 2.7 T under it; turned, it sits 1.5 T above the centre and, with below set, w/2 + 2.7
    // T to the right.
    const double base_x = turned ? in.cx + (in.w / 2 + 2.7 * T) * b : in.cx + 1.5 * T;
    const double base_y = turned ? in.cy + 1.5 * T : in.cy - (in.h / 2 + 2.7 * T) * b;
    // u runs along the text and n is u turned by +90 degrees, so offsets along n go above the
    // baseline and offsets against it go below.
    const double ux = math_cos_deg(t), uy = math_sin_deg(t);
    const double nx = turned ? -1.0 : 0.0, ny = turned ? 0.0 : 1.0;

    FlatPartLabel label;
    // The text direction: an angle in the top view, the projected model
    // axes in other views.
    double angle = t;
    // Outside the top view, the model x axis along the text and its +90-degree turn are projected;
    // if both keep a length above the tolerance, their unit vectors become the text matrix, while
    // the angle is taken from the projected x axis either way.
    if (in.view_type != 1 && view) {
        const Point2 o = project(view, 0, 0);
        const Point2 ax = project(view, turned ? 0 : 1, turned ? 1 : 0);
        const Point2 ay = project(view, turned ? -1 : 0, turned ? 0 : 1);
        double xu = ax.x - o.x, xv = ax.y - o.y, yu = ay.x - o.x, yv = ay.y - o.y;
        const double xl = std::hypot(xu, xv), yl = std::hypot(yu, yv);
        if (xl > geom_tolerance && yl > geom_tolerance) {
            label.matrix = 1;
            label.x_axis[0] = xu / xl;
            label.x_axis[1] = xv / xl;
            label.y_axis[0] = yu / yl;
            label.y_axis[1] = yv / yl;
        }
        angle = math_atan2_deg(xu, xv);
    }
    // Label points are worked out in model x and y and projected here, so the lines and leaders
    // are stored in view coordinates.
    auto at = [&](double x, double y) { return project(view, x, y); };
    // The name line sits 0.3 e1 above the base and the designation 0.3 e2 below it; anchors 4, 6
    // and 5 are passed through as alignments.
    label.lines.push_back(
        {line0, at(base_x + 0.3 * e1 * nx, base_y + 0.3 * e1 * ny), angle, 4, heights[0]});
    label.lines.push_back(
        {line1, at(base_x - 0.3 * e2 * nx, base_y - 0.3 * e2 * ny), angle, 6, heights[1]});
    // The marker centre lies 2T + W behind the base along the text, and the leader starts T + W
    // behind it, so the leader's start is exactly T from the centre, on the marker.
    const double mx = base_x - (2 * T + W) * ux, my = base_y - (2 * T + W) * uy;
    label.lines.push_back({line2, at(mx, my), angle, 5, heights[2]});
    if (in.slot == 2) {
        char text[64];
        string_load_resource(kSecondProgramText, text, sizeof text);
        label.lines.push_back({text, at(base_x - 6.6 * 0.3 * e2 * nx, base_y - 6.6 * 0.3 * e2 * ny),
                               angle, 6, heights[1]});
    }
    label.leaders.push_back(
        {at(base_x - (T + W) * ux, base_y - (T + W) * uy), at(base_x + W * ux, base_y + W * uy)});
    label.centre_x = mx;
    label.centre_y = my;
    label.radius = T;
    // Only slot 1 gets a closed circle; any other slot, 0 included, gets the open arc.
    if (in.slot == 1) {
        label.circle = true;
    } else {
        // An open arc ending in an arrowhead: the part of a second program.
        label.arc_start = t + 225.0;
        label.arc_sweep = 270.0;
        // The arrowhead tip is the arc's end at t + 135; two wings start 0.3 T from the tip, in
        // the directions t + 70 and t + 10, and end on the tip.
        const double axp = mx + T * math_cos_deg(t + 135), ayp = my + T * math_sin_deg(t + 135);
        for (double wing : {70.0, 10.0})
            label.leaders.push_back(
                {at(axp + 0.3 * T * math_cos_deg(t + wing), ayp + 0.3 * T * math_sin_deg(t + wing)),
                 at(axp, ayp)});
    }
    // Returns e3; the caller keeps the value of the last label built.
    g_labels.push_back(std::move(label));
    return e3;
}

void draw_label_list(DrawSink* sink, const ViewTransform* view, int view_type) {
    // Only view types 1 and 5 draw; for any other type the labels built are discarded by the
    // caller's clear.
    if (view_type != 1 && view_type != 5) return;
    for (const FlatPartLabel& label : g_labels) {
        // Label by label: the texts first, then the leaders and the marker in the line pen with
        // line type 1.
        for (const LabelLine& line : label.lines) {
            DrawTextSpec spec{};
            spec.angle = line.angle;
            spec.matrix = label.matrix;
            spec.x_axis_u = label.x_axis[0];
            spec.x_axis_v = label.x_axis[1];
            spec.y_axis_u = label.y_axis[0];
            spec.y_axis_v = label.y_axis[1];
            spec.alignment = line.anchor;
            spec.text = line.text.c_str();
            spec.height = line.height;
            spec.pen = g_style.text_pen;
            spec.font = g_style.font;
            spec.width_factor = g_style.width_factor;
            spec.bold = g_style.bold;
            spec.italic = g_style.italic;
            sink->ops->text(sink, line.at.x, line.at.y, &spec);
        }
        sink->ops->pen(sink, g_style.line_pen);
        sink->ops->line_type(sink, 1);
        for (const auto& leader : label.leaders) {
            move_to(sink, leader[0]);
            line_to(sink, leader[1]);
        }
        // The marker in the model's xy plane, each point projected.
        auto point = [&](double a) {
            return project(view, label.centre_x + label.radius * math_cos_deg(a),
                           label.centre_y + label.radius * math_sin_deg(a), label.centre_z);
        };
        if (label.circle) {
            const int n = view_type == 1 ? kCircleSegments : kViewCircleSegments;
            // s runs up to n inclusive, so the last point repeats 360 degrees and closes the
            // circle: 25 points in the top view, 49 otherwise.
            for (int s = 0; s <= n; ++s) {
                const Point2 p = point(360.0 * s / n);
                if (s == 0)
                    move_to(sink, p);
                else
                    line_to(sink, p);
            }
        } else {
            // 145 points for the 144 pieces of the open arc.
            for (int s = 0; s <= kArcPieces; ++s) {
                const Point2 p = point(label.arc_start + label.arc_sweep * s / kArcPieces);
                if (s == 0)
                    move_to(sink, p);
                else
                    line_to(sink, p);
            }
        }
    }
}

// ---- milling ---------------------------------------------------------------------------

void draw_milling_symbol(DrawSink* sink, Point2 p, Point2 q, int pen, double size) {
    // Only the direction from p to q is used, so the symbol's size depends on size alone and not
    // on the edge's length; n is u turned by +90 degrees.
    const double a = math_atan2_deg(q.x - p.x, q.y - p.y);
    const double ux = math_cos_deg(a), uy = math_sin_deg(a);
    const double nx = -uy, ny = ux;
    sink->ops->pen(sink, pen);
    sink->ops->line_type(sink, 1);
    // The pen, line type 1 and width 3 remain set on the sink after the symbol.
    sink->ops->line_width(sink, 3.0);
    TriangleFill fill{};
    fill.pen = pen;
    fill.outline_edges = 7;
    // A filled square on the start...
    const double r = size * 0.75 * 0.5;
    const Point2 c[4] = {{p.x + r * (ux - nx), p.y + r * (uy - ny)},
                         {p.x + r * (ux + nx), p.y + r * (uy + ny)},
                         {p.x + r * (-ux + nx), p.y + r * (-uy + ny)},
                         {p.x + r * (-ux - nx), p.y + r * (-uy - ny)}};
    sink->ops->triangle(sink, c[0].x, c[0].y, c[1].x, c[1].y, c[2].x, c[2].y, &fill);
    sink->ops->triangle(sink, c[0].x, c[0].y, c[2].x, c[2].y, c[3].x, c[3].y, &fill);
    // ... and an arrow along the edge whose shaft ends at the head's base.
    const double unit = 0.75 * size;
    const Point2 tip{p.x + 6 * unit * ux, p.y + 6 * unit * uy};
    const double h = 1.5 * unit;
    sink->ops->triangle(sink, tip.x, tip.y, tip.x + h * math_cos_deg(a + 195),
                        tip.y + h * math_sin_deg(a + 195), tip.x + h * math_cos_deg(a + 165),
                        tip.y + h * math_sin_deg(a + 165), &fill);
    const double back = h * math_cos_deg(15);
    move_to(sink, {p.x + r * ux, p.y + r * uy});
    line_to(sink, {tip.x - back * ux, tip.y - back * uy});
}

void draw_part_milling_symbols(Document* doc, DrawSink* sink, int part, const ViewTransform* view,
                               double size) {
    // Only laid-flat parts that are not bore-hole or footprint parts are marked, and only while
    // edge attributes are displayed.
    if (!doc_part_is_laid_flat(*doc, part) || doc_part_is_bore_holes_or_footprint(*doc, part))
        return;
    if (!doc_edge_attributes_display(doc, -1)) return;
    const PartEntry& e = doc->parts.entries[part];
    std::vector<std::array<Point3, 2>> segments;
    int first_milled = 0;
    // The loop stops at once when first_edge is below 1.
    for (int edge = e.first_edge; edge >= 1 && edge <= e.last_edge; ++edge) {
        EdgeAttributes a{};
        doc_edge_attributes(*doc, 0, edge, &a);
        if (a.router_kind > 0 && first_milled == 0) first_milled = edge;
        // Kind 0 means no milling; positive kinds run from the edge's start point to its end, -3
        // and -4 run the other way, and -2 and -4 then move the start to the midpoint.
        if (a.router_kind == 0) continue;
        int s = 0, t = 0;
        doc_edge_points(*doc, 0, edge, &s, &t);
        Point3 p{}, q{};
        doc_point_xyz_ucs(*doc, 0, s, &p);
        doc_point_xyz_ucs(*doc, 0, t, &q);
        if (a.router_kind == -4 || a.router_kind == -3) std::swap(p, q);
        if (a.router_kind == -4 || a.router_kind == -2)
            p = Point3{(p.x + q.x) / 2, (p.y + q.y) / 2, (p.z + q.z) / 2};
        segments.push_back({p, q});
    }
    if (segments.empty() && first_milled != 0) {
        int s = 0, t = 0;
        doc_edge_points(*doc, 0, first_milled, &s, &t);
        Point3 p{}, q{};
        doc_point_xyz_ucs(*doc, 0, s, &p);
        doc_point_xyz_ucs(*doc, 0, t, &q);
        segments.push_back({p, q});
    }
    // The milling pen is the overlay pen found for default number 25.
    const int pen = doc_overlay_pen(*doc, kMillingPen);
    for (const auto& seg : segments)
        draw_milling_symbol(sink, project(view, seg[0].x, seg[0].y, seg[0].z),
                            project(view, seg[1].x, seg[1].y, seg[1].z), pen, size);
}

}  // namespace

// Answers 1 when either attribute setting is on, edge attributes are displayed, the view is 1 or
// 5, and some edge in range has banding or a positive router kind; part 0 checks every edge, while
// a part out of range or with a first edge below 1 answers 0.
int annot_edge_attributes_shown(Document* doc, int view_type, int part) {
    if (!doc) return 0;
    if (!doc->settings.Zeige_kantenattribute && !doc->settings.Zeige_fraesattribute) return 0;
    if (!doc_edge_attributes_display(doc, -1)) return 0;
    if (view_type != 1 && view_type != 5) return 0;
    int first = 1, last = doc->edges.count;
    if (part != 0) {
        if (part < 1 || part > doc->parts.count) return 0;
        first = doc->parts.entries[part].first_edge;
        last = doc->parts.entries[part].last_edge;
        if (first < 1) return 0;
    }
    for (int edge = first; edge <= last; ++edge) {
        EdgeAttributes a{};
        doc_edge_attributes(*doc, 0, edge, &a);
        if (a.banding_present != 0 || a.router_kind > 0) return 1;
    }
    return 0;
}

void annot_draw_edge_symbols(Document* doc, DrawSink* sink, const ViewCamera* camera,
                             const ViewTransform* view, const FlatTextStyle* settings, int flag,
                             int sheet, int viewport, int part) {
    // Needs the document, sink, camera and settings; only view types 1 and 5 draw.
    if (!doc || !sink || !camera || !settings) return;
    if (camera->type != 1 && camera->type != 5) return;
    EdgeLabelSettings label{};
    label.text_factor = settings->font_screenfaktor;
    std::snprintf(label.font_name, sizeof label.font_name, "%s", settings->font_name);
    label.fixed_height = settings->font_hoehe_mm;
    EdgeLabelList list{};
    // Built projected through the view: the sink takes view coordinates.
    doc_edge_labels_build(doc, &list, view ? 5 : 1, flag, view, &label, part, sheet, viewport);
    for (int k = 1; k <= list.count; ++k) {
        const EdgeLabel& e = list.labels[k];
        if (e.has_text) {
            DrawTextSpec spec{};
            spec.angle = e.angle;
            spec.matrix = e.has_direction;
            spec.x_axis_u = e.direction_x;
            spec.x_axis_v = e.direction_y;
            spec.y_axis_u = e.up_x;
            spec.y_axis_v = e.up_y;
            spec.alignment = e.alignment;
            spec.text = e.text;
            spec.height = e.text_height;
            spec.pen = list.head_a;
            spec.font = list.font_name;
            sink->ops->text(sink, e.text_x, e.text_y, &spec);
        }
        // head_a is the text pen and head_b the line pen; each label's line is drawn whether or
        // not it has text, and width 2 remains set afterwards.
        sink->ops->pen(sink, list.head_b);
        sink->ops->line_type(sink, 1);
        sink->ops->line_width(sink, 2.0);
        sink->ops->move_to(sink, e.line_start_x, e.line_start_y);
        sink->ops->line_to(sink, e.line_end_x, e.line_end_y);
    }
    doc_edge_labels_free(&list);
}

void annot_draw_milling_symbols(Document* doc, DrawSink* sink, int view_type,
                                const ViewTransform* view, double size, int single_part, int sheet,
                                int viewport) {
    if (!doc || !sink) return;
    if (!doc->settings.Zeige_fraesattribute || !doc_edge_attributes_enabled(doc, -1)) return;
    if (view_type != 1 && view_type != 5) return;
    // Without single_part every part is tried; draw_part_milling_symbols rejects the ones it does
    // not mark.
    if (!single_part) {
        for (int p = 1; p <= doc->parts.count; ++p)
            draw_part_milling_symbols(doc, sink, p, view, size);
        return;
    }
    // The viewport's part comes signed: its absolute value is the part, and the sign picks which
    // linked pieces join it, slot 2 for a positive value and slot 1 for a negative one.
    const int shown = plot_viewport_part(*doc, sheet, viewport);
    const int own = std::abs(shown);
    if (own < 1 || own > doc->parts.count) return;
    draw_part_milling_symbols(doc, sink, own, view, size);
    // The second pieces of the same part, by the program the viewport shows.
    const int linked = doc_part_linked_part(*doc, own);
    const int slot = shown > 0 ? 2 : 1;
    for (int p = doc->parts.count; p >= 1; --p) {
        if (p == own) continue;
        // A second piece is type 32, or has flag bits 0x4000 and 0x0040 set and 0x8000 clear; it
        // is drawn when it links to the same part as the shown one and has the chosen slot.
        const int flags = doc_part_workshop_flags(*doc, p);
        const bool second = doc_part_type(*doc, p) == 32 ||
                            ((flags & 0x4000) && (flags & 0x0040) && !(flags & 0x8000));
        if (second && doc_part_linked_part(*doc, p) == linked &&
            doc_part_link_slot(*doc, p) == slot)
            draw_part_milling_symbols(doc, sink, p, view, size);
    }
}

void annot_draw_flat_part_labels(Document* doc, DrawSink* sink, const ViewTransform* view,
                                 const ViewCamera* camera, const FlatTextStyle* settings, int part,
                                 int sheet, int viewport, int plot_mode, double* size) {
    if (!doc || !sink || !camera || !settings) return;
    const int type = camera->type;
    // Camera types 2, 3 and 6 get no labels, and the viewport's part (-1) is labelled only in the
    // top view.
    if (type == 2 || type == 3 || type == 6) return;
    if (!doc->settings.text_zu_label_zeichnen || doc->parts.count < 1) return;
    if (part == -1 && type != 1) return;
    bool any = false;
    // Stops at the first labelled part anywhere in the document, even when the run is narrower.
    for (int p = 1; p <= doc->parts.count && !any; ++p) any = labelled_kind(*doc, p);
    if (!any) return;

    g_labels.clear();
    g_style = LabelStyle{};
    // A text pen below 1 falls back to 4 and an empty font name to Arial; the font copy is cut to
    // fit the 32-byte field.
    g_style.text_pen = settings->stift < 1 ? 4 : settings->stift;
    g_style.width_factor = settings->font_bzuh;
    g_style.bold = settings->font_is_bold;
    g_style.italic = settings->font_is_italic;
    std::snprintf(g_style.font, sizeof g_style.font, "%s",
                  settings->font_name[0] ? settings->font_name : "Arial");

    const PartRun run = label_parts(doc, part, sheet, viewport);
    // On screen the labels take their size from the largest labelled part.
    double s = settings->font_hoehe_mm;
    if (plot_mode == 0) {
        s = 0.0;
        for (int p = run.first; p <= run.last; ++p) {
            if (!labelled_kind(*doc, p)) continue;
            double x0, x1, y0, y1;
            part_box(*doc, p, &x0, &x1, &y0, &y1);
            if (x0 <= x1) s = std::max({s, x1 - x0, y1 - y0});
        }
    }
    for (int p = run.first; p <= run.last; ++p) {
        if (!labelled_kind(*doc, p)) continue;
        char name[kPartLabelWidth] = "";
        doc_part_label_name(*doc, p, name);
        // Parts without a label name get no label.
        if (!name[0]) continue;
        double x0, x1, y0, y1;
        part_box(*doc, p, &x0, &x1, &y0, &y1);
        if (!(x0 <= x1 && y0 <= y1)) continue;
        LabelInput in{};
        in.part = p;
        in.slot = run.slot != 0 ? run.slot : doc_part_link_slot(*doc, p);
        in.cx = 0.5 * (x0 + x1);
        in.cy = 0.5 * (y0 + y1);
        in.w = x1 - x0;
        in.h = y1 - y0;
        in.name = name;
        in.view_type = type;
        // A part more than twice as tall as wide gets the turned label: w 300 and h 700 give 600 <
        // 700, so 90.
        in.turn = 2 * in.w < in.h ? 90.0 : 0.0;
        in.size = s;
        in.below = doc->settings.ansicht_text_unten_zeichnen;
        // On screen, parts for which doc_part_is_kind26_or_nested_bit1 holds take the label over
        // the part whatever the setting.
        if (plot_mode == 0 && doc_part_is_kind26_or_nested_bit1(*doc, p)) in.below = 0;
        in.plot_mode = plot_mode;
        in.sheet = sheet;
        in.viewport = viewport;
        const double e3 = build_label(doc, view, in);
        // *size ends as the e3 of the last label built and is left untouched when none is built.
        if (size) *size = e3;
    }
    // Drawn once all labels are built; the list is then emptied and its memory released.
    draw_label_list(sink, view, type);
    g_labels.clear();
    g_labels.shrink_to_fit();
}
