// Numbers and names the 3D panes show at the model's elements: points,
// edges, faces, parts, groups, positions, curve control points, reference
// points of listed parts and the two thickness faces of one part. Each is
// a 12 pt text at the projection of its anchor point, drawn straight from
// the model tables every frame.
#include "views/view_overlays.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <vector>

#include "model/curves.h"
#include "model/document.h"
#include "model/face_centres.h"
#include "model/geometry_tables.h"
#include "model/groups.h"
#include "model/layers.h"
#include "model/attribute_columns.h"
#include "model/part_assignments.h"
#include "model/part_boxes.h"
#include "model/part_kinds.h"
#include "model/part_table.h"
#include "model/part_thickness.h"
#include "model/pens.h"
#include "model/ref_points.h"
#include "model/services_used.h"
#include "ogl2/gl_text.h"
#include "ogl2/services_used.h"
#include "views/overlay_common.h"
#include "views/view_services.h"

namespace {

// Overlay pens of the labels, by their default numbers.
constexpr int kPointPen = 25;
constexpr int kEdgePen = 26;
constexpr int kFacePen = 38;
constexpr int kPartPen = 35;
constexpr int kPositionPen = 27;
constexpr int kGroupPen = 39;
constexpr int kCurvePointPen = 26;
// The thickness-face labels use this pen; edge and curve-point labels share pen 26.
constexpr int kThicknessPen = 37;

// Bit of a curve's flag word: the curve is closed and its last control
// point repeats the first.
constexpr int kCurveClosed = 1;

// The parts whose reference points view_overlay_part_point_numbers labels, in list order;
// view_number_list_free releases it.
std::vector<int> g_number_list;

// " 12": numbers stand a blank off their anchor.
struct NumberText {
    char s[16];
    // The 16 bytes hold the blank, any int's digits and sign, and the terminator, so snprintf
    // never truncates here.
    explicit NumberText(int n) { std::snprintf(s, sizeof s, " %d", n); }
};

// A part counts as shown when doc_part_is_visible returns non-zero for it with both further
// arguments zero.
bool shown(const Document& doc, int part) {
    return doc_part_is_visible(doc, part, 0, 0) != 0;
}

Point3 point_of(const Document& doc, int n) {
    Point3 p{};
    doc_point_xyz(doc, 0, n, &p);
    return p;
}

// The centre of a part's box; false for a part without points.
bool part_centre(Document* doc, int part, Point3* c) {
    // A non-zero return from doc_part_bounding_box means no box, and c is then left untouched.
    double x0, x1, y0, y1, z0, z1;
    if (doc_part_bounding_box(doc, part, &x0, &x1, &y0, &y1, &z0, &z1) != 0) return false;
    *c = Point3{(x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2};
    return true;
}

// Labels at the centre of every shown part's box.
template <class TextOf>
void part_labels(const OverlayCall& c, int pen, TextOf text_of) {
    // own lives for the whole loop, so the text pointer taken from it stays valid for every label.
    GlTextParams own{};
    const GlTextParams* text = overlay_text_params(c, &own);
    if (!text) return;
    Document* doc = c.doc;
    const int parts = doc_part_count(*doc);
    for (int p = 1; p <= parts; ++p) {
        if (!shown(*doc, p)) continue;
        Point3 centre{};
        if (!part_centre(doc, p, &centre)) continue;
        // The returned string is drawn before text_of runs again, so a lambda may hand back a
        // buffer that it overwrites on the next part.
        const char* s = text_of(p);
        overlay_label(*doc, text, c.view, centre, s, pen, 5);
    }
}

}  // namespace

// Either the shown_numbers or the display flag turns the point numbers on; parts are visited from
// the last one down.
void view_overlay_point_numbers(const OverlayCall& c) {
    const Document& doc = *c.doc;
    if (!doc.shown_numbers.point && !doc.display.point_numbers) return;
    GlTextParams own{};
    const GlTextParams* text = overlay_text_params(c, &own);
    if (!text) return;
    for (int p = doc_part_count(doc); p >= 1; --p) {
        if (!shown(doc, p)) continue;
        const int last = doc_part_last_point(doc, p);
        // The n >= 1 test skips a part whose first point is zero or negative.
        for (int n = doc_part_first_point(doc, p); n >= 1 && n <= last; ++n)
            overlay_label(doc, text, c.view, point_of(doc, n), NumberText(n).s, kPointPen, 1);
    }
}

void view_overlay_edge_numbers(const OverlayCall& c) {
    const Document& doc = *c.doc;
    if (!doc.shown_numbers.edge) return;
    GlTextParams own{};
    const GlTextParams* text = overlay_text_params(c, &own);
    if (!text) return;
    for (int p = doc_part_count(doc); p >= 1; --p) {
        if (!shown(doc, p) || doc_part_has_no_edges(doc, p)) continue;
        const int last = doc_part_last_edge(doc, p);
        for (int e = doc_part_first_edge(doc, p); e >= 1 && e <= last; ++e) {
            int a = 0, b = 0;
            doc_edge_points(doc, 0, e, &a, &b);
            const Point3 pa = point_of(doc, a), pb = point_of(doc, b);
            // Edge numbers stand at the midpoint: end points (0,0,0) and (4,2,0) put the label at
            // (2,1,0).
            const Point3 mid{(pa.x + pb.x) / 2, (pa.y + pb.y) / 2, (pa.z + pb.z) / 2};
            overlay_label(doc, text, c.view, mid, NumberText(e).s, kEdgePen, 1);
        }
    }
}

void view_overlay_face_numbers(const OverlayCall& c) {
    const Document& doc = *c.doc;
    if (!doc.shown_numbers.face) return;
    GlTextParams own{};
    const GlTextParams* text = overlay_text_params(c, &own);
    if (!text) return;
    const int parts = doc_part_count(doc);
    for (int p = 1; p <= parts; ++p) {
        // The faces of a part that is not shown go as one block.
        if (!shown(doc, p) || doc_part_has_no_faces(doc, p)) continue;
        const int last = doc_part_last_face(doc, p);
        for (int f = doc_part_first_face(doc, p); f >= 1 && f <= last; ++f) {
            Point3 centre{};
            doc_face_box_centre(doc, f, &centre.x, &centre.y, &centre.z);
            overlay_label(doc, text, c.view, centre, NumberText(f).s, kFacePen, 5);
        }
    }
}

void view_overlay_part_numbers(const OverlayCall& c) {
    if (!c.doc->shown_numbers.part) return;
    // number lives outside the lambda, so the pointer it returns stays valid after the lambda
    // returns, until the next part overwrites it.
    NumberText number(0);
    part_labels(c, kPartPen, [&](int p) {
        number = NumberText(p);
        return number.s;
    });
}

void view_overlay_part_names(const OverlayCall& c) {
    if (!c.doc->shown_numbers.part_name) return;
    part_labels(c, kPartPen, [&](int p) { return doc_part_display_name(*c.doc, p); });
}

void view_overlay_position_numbers(const OverlayCall& c) {
    const Document& doc = *c.doc;
    if (!doc.shown_numbers.position && !doc.display.position_numbers) return;
    part_labels(c, kPositionPen, [&](int p) {
        const char* s = doc_part_position_number(doc, p);
        // A missing position number becomes an empty string, which overlay_text_at then skips.
        return s ? s : "";
    });
}

void view_overlay_group_numbers(const OverlayCall& c) {
    Document* doc = c.doc;
    if (!doc->shown_numbers.group) return;
    const int groups = doc_group_count(doc, -1);
    if (groups < 1) return;
    GlTextParams own{};
    const GlTextParams* text = overlay_text_params(c, &own);
    if (!text) return;
    // Per group: its first member part and the user-coordinate box of its
    // members that the model counts.
    struct Box {
        int first = 0;
        double lo[3] = {std::numeric_limits<double>::infinity(),
                        std::numeric_limits<double>::infinity(),
                        std::numeric_limits<double>::infinity()};
        double hi[3] = {-std::numeric_limits<double>::infinity(),
                        -std::numeric_limits<double>::infinity(),
                        -std::numeric_limits<double>::infinity()};
    };
    // One slot more than there are groups, so a group index g addresses its box directly and slot
    // 0 stays unused.
    std::vector<Box> boxes(static_cast<size_t>(groups) + 1);
    const int parts = doc_part_count(*doc);
    for (int p = 1; p <= parts; ++p) {
        const int g = doc_part_group_index(*doc, p);
        if (g < 1 || g > groups) continue;
        Box& b = boxes[static_cast<size_t>(g)];
        // The first member is taken before the kind test, so a group whose members are all skipped
        // keeps a first part but an infinite box.
        if (b.first == 0) b.first = p;
        if (doc_part_is_kind33_or_flag8(*doc, p)) continue;
        double v[6];
        // The six values come as min, max pairs per axis, which is why lo takes v[2k] and hi
        // v[2k+1].
        doc_part_points_box_ucs(*doc, p, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
        for (int k = 0; k < 3; ++k) {
            b.lo[k] = std::min(b.lo[k], v[2 * k]);
            b.hi[k] = std::max(b.hi[k], v[2 * k + 1]);
        }
    }
    for (int g = 1; g <= groups; ++g) {
        const Box& b = boxes[static_cast<size_t>(g)];
        // Only the first member's visibility decides; the lo <= hi test drops groups whose box no
        // counted part has widened.
        if (b.first == 0 || !shown(*doc, b.first) || !(b.lo[0] <= b.hi[0])) continue;
        const Point3 user{(b.lo[0] + b.hi[0]) / 2, (b.lo[1] + b.hi[1]) / 2,
                          (b.lo[2] + b.hi[2]) / 2};
        Point3 world{};
        // The box is in user coordinates, so its centre is turned into world coordinates before
        // being projected.
        input_ucs_to_world(*doc, &world, &user, 1);
        overlay_label(*doc, text, c.view, world, doc_group_display_name(*doc, g), kGroupPen, 1);
    }
}

void view_overlay_curve_point_numbers(const OverlayCall& c) {
    Document* doc = c.doc;
    if (!doc->shown_numbers.curve_point || !c.camera || !view_is_standard_type(c.camera->type))
        return;
    const int curves = doc_curve_count(doc, -1);
    if (curves < 1) return;
    GlTextParams own{};
    const GlTextParams* text = overlay_text_params(c, &own);
    if (!text) return;
    for (int k = 1; k <= curves; ++k) {
        // A closed curve's flag bit removes its repeated last control point: five stored points
        // label 1 to 4.
        const int n = doc_curve_point_count(*doc, k) - (doc_curve_flags(*doc, k) & kCurveClosed);
        for (int i = 1; i <= n; ++i) {
            CurveVector v{};
            doc_curve_start_point(*doc, k, i, &v);
            // Entries 1 to 3 of the curve vector are used as x, y and z.
            overlay_label(*doc, text, c.view, Point3{v.v[1], v.v[2], v.v[3]}, NumberText(i).s,
                          kCurvePointPen, 1);
        }
    }
}

void view_overlay_part_point_numbers(const OverlayCall& c) {
    if (g_number_list.empty()) return;
    Document* doc = c.doc;
    GlTextParams own{};
    const GlTextParams* text = overlay_text_params(c, &own);
    if (!text) return;
    for (const int p : g_number_list) {
        if (!shown(*doc, p)) continue;
        const int n = doc_part_ref_point_count(*doc, p);
        for (int i = 1; i <= n; ++i) {
            Point3 user{};
            // A negative result skips that reference point; the rest of the part's points are
            // still labelled.
            if (doc_part_ref_point_ucs(doc, p, i, &user.x, &user.y, &user.z) < 0) continue;
            Point3 world{};
            input_ucs_to_world(*doc, &world, &user, 1);
            const NumberText s(i);
            // The pens of the cycle are pen numbers of their own, not overlay pens.
            const Point3 e = overlay_project(c.view, world);
            // Hence ogl2_draw_text is called here directly, since overlay_label would map the pen
            // through doc_overlay_pen.
            ogl2_draw_text(*doc, text, e.x, e.y, s.s, overlay_text_height(text, kOverlayText12Pt),
                           doc_pen_cycle(i), 1, 0, 0.0, nullptr);
        }
    }
}

void view_overlay_edge_end_numbers(const OverlayCall& c) {
    Document* doc = c.doc;
    const int part = doc->thickness_face_part;
    // The part must lie within 1 to the part count.
    if (part < 1 || part > doc_part_count(*doc)) return;
    GlTextParams own{};
    const GlTextParams* text = overlay_text_params(c, &own);
    if (!text) return;
    // A face left at 0 by doc_part_thickness_faces is skipped below.
    int faces[2] = {0, 0};
    doc_part_thickness_faces(doc, part, &faces[0], &faces[1]);
    // The two faces are named plainly, without the leading blank of NumberText.
    const char* names[2] = {"1", "2"};
    for (int k = 0; k < 2; ++k) {
        if (faces[k] < 1) continue;
        Point3 centre{};
        if (doc_part_face_centre(doc, part, faces[k], &centre.x, &centre.y, &centre.z) < 0)
            continue;
        overlay_label(*doc, text, c.view, centre, names[k], kThicknessPen, 1);
    }
}

void view_number_list_free() {
    // Swapping with an empty vector gives up the capacity as well, which clear would keep.
    std::vector<int>().swap(g_number_list);
}
