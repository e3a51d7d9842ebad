// Geometry of linear dimensions: references resolved to points, the
// dimension line by type and plane, its extension direction, its plane
// frame and its angles, and the measured value.
#include "dimensions/dimension_geometry.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "dimensions/dimension_accessors.h"
#include "dimensions/dimension_table.h"
#include "dimensions/services_used.h"
#include "foundation/degree_math.h"
#include "foundation/geometry.h"
#include "foundation/pick_records.h"
#include "foundation/string_utils.h"
#include "model/geometry_tables.h"
#include "model/layers.h"
#include "model/ref_points.h"
#include "model/services_used.h"
#include "ogl2/plane_frame.h"
#include "ogl2/view_projection.h"

namespace {

constexpr double tol = geom_tolerance;

struct Vec {
    double x = 0, y = 0, z = 0;
};

Vec operator+(Vec a, Vec b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec operator-(Vec a, Vec b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec operator*(double s, Vec a) {
    return {s * a.x, s * a.y, s * a.z};
}
double dot(Vec a, Vec b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec cross(Vec a, Vec b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double length(Vec a) {
    return std::sqrt(dot(a, a));
}
// Unit length; a vector no longer than the tolerance stays as it is.
Vec normalized(Vec a) {
    const double l = length(a);
    return l > tol ? (1.0 / l) * a : a;
}
Vec pos(const AnnotationPoint& p) {
    return {p.x, p.y, p.z};
}
void set_pos(AnnotationPoint* p, Vec v) {
    p->x = v.x;
    p->y = v.y;
    p->z = v.z;
}
// Axis 1 gives x, 2 y and 3 z; any other number gives the zero vector.
Vec axis(int a) {
    return {a == 1 ? 1.0 : 0.0, a == 2 ? 1.0 : 0.0, a == 3 ? 1.0 : 0.0};
}
// Any axis number other than 1 or 2 selects z.
double& coord(Vec& v, int a) {
    return a == 1 ? v.x : a == 2 ? v.y : v.z;
}
Vec point_ucs(const Document& doc, int number) {
    Vec v;
    doc_point_ucs(doc, 0, number, &v.x, &v.y, &v.z);
    return v;
}

bool is_standard_plane(int plane) {
    // True for planes -3 to 3 except 0.
    return plane != 0 && std::abs(plane) < 4;
}

struct Axes {
    int u, v, n;
};
Axes plane_axes(int plane) {
    Axes a{};
    geom_plane_axes(plane, &a.u, &a.v, &a.n);
    return a;
}

// A section dimension's point from its stored (u, v) offset and the
// section's placement.
Vec section_point(const Document& doc, int section, int plane, double u, double v) {
    const Axes a = plane_axes(plane);
    Vec o;
    section_placement_offset(doc, section, &o.x, &o.y, &o.z);
    Vec p;
    // Only the plane's two axes are set from u and v, so the normal-axis coordinate comes from the
    // placement offset alone.
    coord(p, a.u) = u;
    coord(p, a.v) = v;
    return p + o;
}

double view_direction(const AnnotationPoint& from, const AnnotationPoint& to) {
    return math_atan2_deg(to.view_x - from.view_x, to.view_y - from.view_y);
}

double plane_direction(const AnnotationPoint& from, const AnnotationPoint& to) {
    return math_atan2_deg(to.u - from.u, to.v - from.v);
}

// Projects a resolved point of a sheet dimension through viewport `which`
// of its pair onto the sheet.
int project_to_sheet(Document* doc, const DimensionKey& key, AnnotationPoint* point, int which) {
    int ids[2] = {0, 0};
    plot_sheet_dimension_refs(*doc, key.sheet, key.index, &ids[0], &ids[1]);
    // `which` 0 takes the pair's first viewport and any other value the second; -1 when that
    // viewport is not on the sheet.
    const int vp = plot_viewport_index_by_id(*doc, key.sheet, ids[which ? 1 : 0]);
    if (vp <= 0) return -1;
    ViewCamera camera{};
    ViewTransform vt{};
    const int kind = plot_viewport_view_kind(*doc, key.sheet, vp);
    plot_viewport_view_transform(doc, &camera, &vt, kind, key.sheet, vp);
    double px = 0, py = 0;
    geom_project_point_to_view(&vt, point->x, point->y, point->z, &px, &py);
    const Axes a = plane_axes(dim_plane(doc, key.index, key.sheet));
    // Only the plane's u and v coordinates are set from the sheet position; the normal coordinate
    // becomes 0 and the point's other fields stay as they were.
    Vec p;
    coord(p, a.u) = plot_viewport_to_sheet_x(*doc, key.sheet, vp, px);
    coord(p, a.v) = plot_viewport_to_sheet_y(*doc, key.sheet, vp, py);
    set_pos(point, p);
    return 0;
}

// Two kind-1 references of a section dimension from its cut references by
// association in the section's part; false when a key is 0 or not found.
bool cut_refs_to_points(Document* doc, int section, const int keys[2], const int kinds[2],
                        DimensionRef* first, DimensionRef* second) {
    // The second reference is looked up only after the first has been found.
    const int part = section_part(*doc, section);
    return dim_ref_from_assoc(doc, keys[0], kinds[0], part, first) == 0 &&
           dim_ref_from_assoc(doc, keys[1], kinds[1], part, second) == 0;
}

}  // namespace

int dim_ref_point(Document* doc, const DimensionKey& key, const DimensionRef* ref,
                  AnnotationPoint* point, const ViewTransform* view, int skip_visibility, int which,
                  int no_sheet_projection) {
    *point = AnnotationPoint{};
    switch (ref->kind) {
        case 1: {
            // A number outside the table has no coordinates to read.
            const int n = std::abs(ref->point);
            // A negative point number reads the same point as its absolute value.
            if (n < 1 || n > doc->points.count) return -1;
            if (!skip_visibility &&
                !doc_point_part_allowed(*doc, n, nullptr, 1, key.view_sheet, key.view_viewport))
                return -1;
            doc_point_ucs(*doc, 0, n, &point->x, &point->y, &point->z);
            break;
        }
        // The part and reference-point number are kept in the point even when the checks below
        // fail.
        case 2:
            point->part = ref->part;
            point->index = ref->ref_point;
            if (!skip_visibility &&
                !doc_part_is_visible(*doc, ref->part, key.view_sheet, key.view_viewport))
                return -1;
            if (ref->part < 1 || ref->part > doc->parts.count ||
                doc_part_ref_point(*doc, ref->part, ref->ref_point, &point->x, &point->y,
                                   &point->z) != 0)
                return -1;
            break;
        case 3: {
            // Only a radial model dimension has a centre to refer to.
            const int target = ref->dimension;
            // The target must be a model dimension of type 4; its centre then replaces the whole
            // point.
            if (target < 1 || target > dim_count(doc, -1) || dim_type(doc, target, 0) != 4)
                return -1;
            PlaneFrame scratch{};
            RadialGeometry radial{};
            if (dim_radial_geometry(doc, target, view, &scratch, &radial) != 0) return -1;
            *point = radial.centre;
            break;
        }
        default:
            break;
    }
    // A sheet dimension's point is projected through its viewport unless that is switched off, and
    // the projection's -1 is passed on.
    if (key.sheet != 0 && !no_sheet_projection) return project_to_sheet(doc, key, point, which);
    return 0;
}

// Resolves the two measured points, then picks the direction of measurement D and the set-off
// direction W by type. The line starts at p1 moved by the line distance along W and ends after the
// share of p2 - p1 along D. A plane frame is built through the line and its extension direction,
// and the view and plane angles of both are read from it. Returns -1 when a point or section
// cannot be resolved.
int dim_linear_geometry(Document* doc, const DimensionKey& key, const ViewTransform* view,
                        PlaneFrame* frame, DimensionGeometry* g, int skip_visibility,
                        int no_sheet_projection) {
    *g = DimensionGeometry{};
    const int index = key.index, sheet = key.sheet;
    const int plane = dim_plane(doc, index, sheet);
    const int type = dim_type(doc, index, sheet);
    const double d = dim_line_distance(doc, index, sheet);
    const Axes ax = plane_axes(plane);
    const Vec eu = axis(ax.u), ev = axis(ax.v);
    // N is the normal that eu and ev span.
    const Vec N = cross(eu, ev);

    // Where the measured points come from.
    const int section_key = sheet == 0 ? dim_section_key(doc, index) : 0;
    int section = 0;
    bool by_offsets = false;
    DimensionRef r1{}, r2{};
    if (section_key != 0) {
        // Section dimensions exist only in the standard planes and need their section to be found.
        if (!is_standard_plane(plane)) return -1;
        section = section_find_by_key(*doc, section_key);
        if (section <= 0) return -1;
        // A section dimension without cut references stores its two points as (u, v) offsets in
        // the section's placement.
        if (dim_cut_ref_count(doc, index) == 0) {
            by_offsets = true;
            double u = 0, v = 0;
            dim_section_ref_offset(doc, index, 0, &u, &v);
            set_pos(&g->p1, section_point(*doc, section, plane, u, v));
            dim_section_ref_offset(doc, index, 1, &u, &v);
            set_pos(&g->p2, section_point(*doc, section, plane, u, v));
        } else {
            int keys[2], kinds[2];
            for (int i = 0; i < 2; ++i) keys[i] = dim_cut_ref(doc, index, i, &kinds[i]);
            if (!cut_refs_to_points(doc, section, keys, kinds, &r1, &r2)) return -1;
        }
    } else {
        // Without a section, the references come straight from the record, of the model or of the
        // sheet.
        dim_get_refs(doc, index, &r1, &r2, sheet);
    }
    // Both measured points must resolve, or the geometry fails with -1.
    if (!by_offsets) {
        if (dim_ref_point(doc, key, &r1, &g->p1, view, skip_visibility, 0, no_sheet_projection) !=
                0 ||
            dim_ref_point(doc, key, &r2, &g->p2, view, skip_visibility, 1, no_sheet_projection) !=
                0)
            return -1;
    }
    const Vec p1 = pos(g->p1), p2 = pos(g->p2);

    // The direction of measurement.
    Vec D;
    // Types 0 and 1 measure along the plane's v and u axes; 6, 7 and 15 along x; 8, 9 and 16 along
    // y; 10, 11 and 17 along z. Any type not listed leaves D at zero.
    switch (type) {
        case 0:
            D = ev;
            break;
        case 1:
            D = eu;
            break;
        case 6:
        case 7:
        case 15:
            D = axis(1);
            break;
        case 8:
        case 9:
        case 16:
            D = axis(2);
            break;
        case 10:
        case 11:
        case 17:
            D = axis(3);
            break;
        case 2:
        case 5:
        case 12:
        case 13:
        case 14:
        // These types measure along the direction between a second pair of points: stored section
        // offsets, cut references, or the record's third pair.
        case 18: {
            AnnotationPoint a{}, b{};
            if (by_offsets) {
                double u = 0, v = 0;
                dim_section_ref_offset2(doc, index, 0, &u, &v);
                set_pos(&a, section_point(*doc, section, plane, u, v));
                dim_section_ref_offset2(doc, index, 1, &u, &v);
                set_pos(&b, section_point(*doc, section, plane, u, v));
            } else {
                DimensionRef r3{}, r4{};
                bool found = true;
                if (section_key != 0) {
                    int keys[2], kinds[2];
                    for (int i = 0; i < 2; ++i) keys[i] = dim_cut_ref2(doc, index, i, &kinds[i]);
                    found = cut_refs_to_points(doc, section, keys, kinds, &r3, &r4);
                    if (!found) return -1;
                } else {
                    dim_get_ref3(doc, index, &r3, &r4, sheet);
                }
                // A direction point that cannot be resolved keeps what was
                // written of it: the direction is then only as good as that.
                dim_ref_point(doc, key, &r3, &a, view, skip_visibility, 0, no_sheet_projection);
                dim_ref_point(doc, key, &r4, &b, view, skip_visibility, 1, no_sheet_projection);
                // For type 2, a direction reference that is not a point falls back to the measured
                // point on its side.
                if (type == 2) {
                    if (r3.kind != 1) a = g->p1;
                    if (r4.kind != 1) b = g->p2;
                }
            }
            // Coincident direction points leave D at zero; s is then 0 and the line has no length.
            D = normalized(pos(b) - pos(a));
            break;
        }
        default:
            break;  // angular and radial: no direction
    }

    // The direction in which the line is set off.
    Vec W;
    switch (type) {
        case 2:
            // Measured left to right, whichever way the direction points run.
            if (math_atan2_deg(coord(D, ax.u), coord(D, ax.v)) >= 180.0) {
                // Only the in-plane components flip; any component of D along the normal is kept.
                coord(D, ax.u) = -coord(D, ax.u);
                coord(D, ax.v) = -coord(D, ax.v);
            }
            // W is perpendicular to both the plane normal and D, so a negative line distance sets
            // the line off to the other side.
            W = cross(N, D);
            break;
        case 5:
        case 15:
        case 16:
        case 17: {
            // The set-off runs from the index pair's first point towards its second, normalized.
            int a = 0, b = 0;
            dim_get_index_pair(doc, index, &a, &b, sheet);
            W = normalized(point_ucs(*doc, b) - point_ucs(*doc, a));
            break;
        }
        case 6:
        case 11:
        case 13:
            W = axis(2);
            break;
        case 7:
        case 9:
        case 14:
            W = axis(3);
            break;
        case 8:
        case 10:
        case 12:
            W = axis(1);
            break;
        // Types 0 and 1 land here. With u = x and v = y, N is (0,0,1): type 1 (D along x) is set
        // off along +y, and type 0 (D along y) along -x.
        default:
            W = cross(N, D);
            break;
    }

    const Vec line_start = p1 + d * W;
    // s is the signed projection of p2 - p1 on D, so the line end may lie behind its start. For
    // example, D (1,0,0), W (0,1,0), d 10, p1 at the origin and p2 (30,5,0) give a line from
    // (0,10,0) to (30,10,0).
    const double s = dot(p2 - p1, D);
    const Vec line_end = line_start + s * D;
    set_pos(&g->line_start, line_start);
    set_pos(&g->line_end, line_end);

    // The extension direction runs from the line's start towards E.
    Vec A, Q;
    // Types 5 and 15 to 17 take their extension direction from the index pair's points; all others
    // from p1 towards the line's start.
    if (type == 5 || (type >= 15 && type <= 17)) {
        int a = 0, b = 0;
        dim_get_index_pair(doc, index, &a, &b, sheet);
        A = point_ucs(*doc, a);
        Q = point_ucs(*doc, b);
    } else {
        A = p1;
        // When the line starts at p1 (distance near 0) there is no offset to follow, so a point
        // kDimFallbackExtension along W is used instead.
        Q = length(line_start - p1) < tol ? p1 + kDimFallbackExtension * W : line_start;
    }
    // The vector A to Q is moved to the line's start, so E marks where an extension line heading
    // that way would lead.
    const Vec E = line_start + (Q - A);

    // The frame is spanned by the line end, the line start and E.
    AnnotationPoint f1 = g->line_end, f2 = g->line_start, f3{};
    set_pos(&f3, E);
    // For the plain plane types the three points are pressed to 0 on the plane's normal axis, so
    // the frame lies in the standard plane whatever depth the points had.
    if (type == 0 || type == 1) {
        Vec v1 = pos(f1), v2 = pos(f2), v3 = pos(f3);
        coord(v1, ax.n) = coord(v2, ax.n) = coord(v3, ax.n) = 0.0;
        set_pos(&f1, v1);
        set_pos(&f2, v2);
        set_pos(&f3, v3);
    }
    dim_plane_frame_from_points(&f1, &f2, &f3, frame);

    AnnotationPoint s_start = g->line_start, s_end{};
    set_pos(&s_end, E);
    // The angles below read each point's view and (u, v) coordinates, so every point, including
    // the two extension helpers, is anchored first.
    for (AnnotationPoint* p : {&g->p1, &g->p2, &g->line_start, &g->line_end, &s_start, &s_end})
        ogl2_plane_anchor_from_world(p, view, frame);

    g->line_angle = view_direction(g->line_start, g->line_end);
    // fmod keeps the sign: 250 becomes 70 but -30 stays -30.
    g->line_angle_180 = std::fmod(g->line_angle, 180.0);
    g->extension_angle = view_direction(s_start, s_end);
    // Extension lines along the dimension line cannot be drawn: they stand
    // across it instead.
    const double apart = std::fmod(std::fabs(g->line_angle_180 - g->extension_angle), 180.0);
    // For example, a line angle of 30 and an extension angle of 210 are 180 apart and fmod gives
    // 0, so the extension angle becomes -60.
    if (apart < tol || apart > 180.0 - tol) g->extension_angle = g->line_angle_180 - 90.0;
    g->line_angle_plane = plane_direction(g->line_start, g->line_end);
    g->extension_angle_plane = plane_direction(s_start, s_end);
    return 0;
}

double dim_measured_length(Document* doc, const DimensionKey& key, const ViewTransform* view,
                           int* valid) {
    *valid = 0;
    const int type = dim_type(doc, key.index, key.sheet);
    if (!dim_is_linear_type(doc, key.index, key.sheet)) return 0.0;
    PlaneFrame frame{};
    DimensionGeometry g{};
    // Visibility is checked, but a sheet dimension is measured before projection onto its sheet.
    if (dim_linear_geometry(doc, key, view, &frame, &g, 0, 1) != 0) return 0.0;
    *valid = 1;
    return dim_measured_length_of(type, g);
}

double dim_measured_length_of(int type, const DimensionGeometry& g) {
    // Types 0 and 1 measure the view-space y or x spread of the two points and types 2 and 18 the
    // line's length in the view. Every other type takes the 3D line length, which is |s| when the
    // direction had length.
    switch (type) {
        case 0:
            return std::fabs(g.p2.view_y - g.p1.view_y);
        case 1:
            return std::fabs(g.p2.view_x - g.p1.view_x);
        case 2:
        case 18:
            return std::hypot(g.line_end.view_x - g.line_start.view_x,
                              g.line_end.view_y - g.line_start.view_y);
        default:
            return length(pos(g.line_end) - pos(g.line_start));
    }
}

void dim_plane_frame_turn(PlaneFrame* frame, double phi) {
    const double c = math_cos_deg(phi), s = math_sin_deg(phi);
    double* m = frame->world_to_frame.m3;
    // With the 3x3 matrix stored 1-based row by row (element 3i+j), this turns rows 1 and 3 by phi
    // and leaves row 2, the origin and the normal alone. For phi 90, row 1 becomes the old row 3
    // and row 3 the negated old row 1.
    for (int j = 1; j <= 3; ++j) {
        const double x = m[3 + j], z = m[9 + j];
        m[3 + j] = c * x + s * z;
        m[9 + j] = -s * x + c * z;
    }
    // frame_to_world is rewritten as the transpose of the turned matrix.
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) frame->frame_to_world.m3[3 * i + j] = m[3 * j + i];
}

void dim_plane_frame_from_points(const AnnotationPoint* first, const AnnotationPoint* second,
                                 const AnnotationPoint* third, PlaneFrame* frame) {
    const Point3 a{first->x, first->y, first->z}, b{second->x, second->y, second->z},
        c{third->x, third->y, third->z};
    double out[12];
    // The twelve values the triangle call also returns are not kept.
    ogl2_plane_frame_from_triangle(&a, &b, &c, out, frame);
}

void dim_view_point_on_plane(Document* doc, AnnotationPoint* point, const PickContext* pick,
                             const PlaneFrame* frame) {
    *point = AnnotationPoint{};
    // The pick's camera is used when set, else its own view; the snapped view position is cast
    // onto the frame's plane, and the hit is kept in world, view and frame coordinates.
    const ViewTransform* view = pick->camera ? pick->camera : &pick->view;
    Point3 origin = frame->origin, normal = frame->normal, hit{};
    ogl2_view_point_to_model_on_plane(*doc, view, pick->snapped_x, pick->snapped_y, &origin,
                                      &normal, &hit);
    point->x = hit.x;
    point->y = hit.y;
    point->z = hit.z;
    point->view_x = pick->snapped_x;
    point->view_y = pick->snapped_y;
    ogl2_plane_project_point(hit.x, hit.y, hit.z, &point->u, &point->v, frame);
}

int dim_is_linear_type(Document* doc, int index, int sheet) {
    const int type = dim_type(doc, index, sheet);
    if (!dim_record(doc, index, sheet)) return 0;
    // Linear means types 0 to 2 and 5 to 18, that is everything up to 18 except angular 3 and
    // radial 4; no record answers 0 whatever the type reads.
    return (type >= 0 && type <= 2) || (type >= 5 && type <= 18) ? 1 : 0;
}

// True for types 5 to 17 with an existing record.
int dim_is_3d_type(Document* doc, int index, int sheet) {
    const int type = dim_type(doc, index, sheet);
    return dim_record(doc, index, sheet) && type >= 5 && type <= 17 ? 1 : 0;
}

void annotation_point_swap(AnnotationPoint* a, AnnotationPoint* b) {
    const AnnotationPoint t = *a;
    *a = *b;
    *b = t;
}

bool dim_has_name(Document* doc, int index) {
    // Any character outside the six listed whitespace characters counts as a name; an empty or
    // all-blank formula text has none.
    for (const char* c = dim_formula_text(doc, index, 0); *c != '\0'; ++c)
        if (std::strchr(" \t\r\n\v\f", *c) == nullptr) return true;
    return false;
}

int dim_name_value_text(Document* doc, int index, double factor, char* value_text, int size,
                        char* raised) {
    // A blank name shows the value as it is: nothing to parse.
    if (!dim_has_name(doc, index)) return 0;
    int kind = 0;
    char name[kDimNameSize] = {};
    projfile_parse_dimension_name(doc, index, factor, nullptr, &kind, nullptr, name, nullptr,
                                  nullptr, nullptr, nullptr, nullptr);
    if (kind == 1) {
        // The value is copied out first because snprintf writes the same buffer it would otherwise
        // read. For example, name "*L" and value "250" give "L=250".
        const std::string value = value_text;
        const char* shown = name[0] == '*' ? name + 1 : name;
        std::snprintf(value_text, static_cast<size_t>(size), "%s=%s", shown, value.c_str());
        return 0;
    }
    // The name replaces the value outright, any raised digits are cleared, and 1 tells the caller
    // the text is no longer the number.
    if (kind == 2) {
        string_copy_bounded(value_text, name, size);
        if (raised) raised[0] = '\0';
        return 1;
    }
    return 0;
}

// ---- health ------------------------------------------------------------------------------

int dim_ref_from_assoc(Document* doc, int key, int type, int part, DimensionRef* ref) {
    // Finds the point of part `part` that carries association `key` of this type and stores it as
    // a kind-1 reference; -1 for key 0, a part outside the table or no such point, with `ref` then
    // left as it was.
    if (key == 0 || part < 1 || part > doc->parts.count) return -1;
    const int point = doc_part_point_by_assoc(*doc, part, static_cast<unsigned>(key), type);
    if (point <= 0) return -1;
    *ref = DimensionRef{};
    ref->kind = 1;
    ref->point = point;
    return 0;
}

int dim_is_valid(Document* doc, int index) {
    if (!dim_record(doc, index, 0)) return 0;
    const int type = dim_type(doc, index, 0);
    if (type == -1) return 0;
    if (!doc_layer_is_visible(*doc, dim_layer(doc, index, 0), 0, 0)) return 0;
    if (const int key = dim_section_key(doc, index))
        return section_find_by_key(*doc, key) > 0 ? 1 : 0;
    switch (type) {
        case 3: {
            int a = 0, b = 0;
            dim_get_angle_refs(doc, index, &a, &b, 0);
            return doc_edge_part_allowed(*doc, a, nullptr, 1, 0, 0) &&
                           doc_edge_part_allowed(*doc, b, nullptr, 1, 0, 0)
                       ? 1
                       : 0;
        }
        case 4: {
            int p[3] = {};
            dim_get_radial_points(doc, index, &p[0], &p[1], &p[2], 0);
            for (int n : p)
                if (!doc_point_part_allowed(*doc, n, nullptr, 1, 0, 0)) return 0;
            return 1;
        }
        default:
            if (type < 0 || type > 18) return 1;
            break;
    }
    // A key naming model dimension `index`; a zeroed view transform stands in for a view, since
    // only the success of the geometry is wanted.
    const DimensionKey key{0, 0, index, 0};
    const ViewTransform cleared{};
    PlaneFrame frame{};
    DimensionGeometry g{};
    // Checks run in order and the first that fails answers 0. The record must exist, its type must
    // not be -1, and its layer must be visible at view sheet 0 and viewport 0. A section dimension
    // then stands exactly when its section is found, without any geometry check. Type 3 needs both
    // edges allowed, type 4 all three points, and types outside 0..18 pass. The rest pass when
    // their linear geometry resolves.
    return dim_linear_geometry(doc, key, &cleared, &frame, &g, 0, 0) == 0 ? 1 : 0;
}
