// Dimensions drawn from their display caches through a drawing sink: the
// pass over the model's dimensions of one view, the four blocks of one
// dimension and the elements the blocks are made of.
#include "drawing2d/dimension_drawing.h"

#include <cmath>

#include "app/services_used.h"
#include "drawing2d/services_used.h"
#include "dimensions/dimension_accessors.h"
#include "dimensions/dimension_display.h"
#include "dimensions/dimension_references.h"
#include "dimensions/dimension_table.h"
#include "drawing2d/draw_sink.h"
#include "foundation/degree_math.h"
#include "foundation/geometry.h"
#include "foundation/grow_array.h"
#include "ogl2/view_projection.h"
#include "ogl2/view_transform.h"
#include "model/dimension_key.h"
#include "model/document.h"
#include "model/layers.h"
#include "model/pens.h"
#include "ogl2/plane_frame.h"
#include "ogl2/services_used.h"
#include "views/view_services.h"

namespace {

constexpr double tol = geom_tolerance;
constexpr int kArcPieces = 144;
constexpr int kHighlightPen = 37;

// Frame points of one cache into view coordinates: ogl2_frame_point_to_world
// followed by geom_project_point_to_view, through the inline steps of both,
// so that a block's points are mapped without calls and a lookup of the
// cache each.
struct ViewMapper {
    const PlaneFrame* frame;
    const ViewTransform* view;

    void operator()(double x, double y, double z, double out[2]) const {
        double w[3];
        ogl2_plane_direction_to_world(*frame, x, y, z, w);
        const Point3 p{frame->origin.x + w[0], frame->origin.y + w[1], frame->origin.z + w[2]};
        Point3 v;
        ogl2_camera_project_point(view, &v, &p);
        out[0] = v.x;
        out[1] = v.y;
    }
    // A plane point (u, 0, v).
    void plane(const double p[3], double out[2]) const { (*this)(p[0], 0.0, p[2], out); }
    // The plane points (u[j], 0, v[j]) of a run of at most kPointRun into
    // view x[j], y[j].
    void plane_run(int n, const double* u, const double* v, double* x, double* y) const;
};

// Points mapped in one run: all of a disc's or of most of an arc's.
constexpr int kPointRun = 32;

// The same steps in the same order as operator(), so the same values, but
// over arrays with the frame and view read once: in an orthographic view
// the compiler maps two points per instruction. A perspective view, which
// divides by the depth only where it exceeds the tolerance, maps point by
// point.
void ViewMapper::plane_run(int n, const double* u, const double* v, double* x, double* y) const {
    if (view->kind != kViewOrthographic) {
        for (int j = 0; j < n; ++j) {
            double out[2];
            (*this)(u[j], 0.0, v[j], out);
            x[j] = out[0];
            y[j] = out[1];
        }
        return;
    }
    const double* m = view->model_view.m;
    const double m0 = m[0], m1 = m[1], m4 = m[4], m5 = m[5], m8 = m[8], m9 = m[9], m12 = m[12],
                 m13 = m[13];
    const double o0 = frame->origin.x, o1 = frame->origin.y, o2 = frame->origin.z;
    if (frame->axis_aligned) {
        // Each world axis takes one of u, 0 and v.
        static constexpr double kZeros[kPointRun] = {};
        const double* from[3];
        const int a = frame->first_axis, b = frame->second_axis;
        from[a - 1] = u;
        from[6 - a - b - 1] = kZeros;
        from[b - 1] = v;
        const double *f0 = from[0], *f1 = from[1], *f2 = from[2];
        for (int j = 0; j < n; ++j) {
            const double p0 = o0 + f0[j], p1 = o1 + f1[j], p2 = o2 + f2[j];
            x[j] = m0 * p0 + m4 * p1 + m8 * p2 + m12;
            y[j] = m1 * p0 + m5 * p1 + m9 * p2 + m13;
        }
        return;
    }
    const double* t = frame->frame_to_world.m3;
    const double t1 = t[4], t3 = t[6], t4 = t[7], t6 = t[9], t7 = t[10], t9 = t[12];
    // The middle frame coordinate is 0 at every point.
    const double t2y = t[5] * 0.0, t5y = t[8] * 0.0, t8y = t[11] * 0.0;
    for (int j = 0; j < n; ++j) {
        const double p0 = o0 + (t1 * u[j] + t2y + t3 * v[j]);
        const double p1 = o1 + (t4 * u[j] + t5y + t6 * v[j]);
        const double p2 = o2 + (t7 * u[j] + t8y + t9 * v[j]);
        x[j] = m0 * p0 + m4 * p1 + m8 * p2 + m12;
        y[j] = m1 * p0 + m5 * p1 + m9 * p2 + m13;
    }
}

ViewMapper mapper_of(const DimensionDisplayCache& c, const ViewTransform* view) {
    return ViewMapper{&c.frame, view};
}

void move_line(DrawSink* sink, const double a[2], const double b[2]) {
    sink->ops->move_to(sink, a[0], a[1]);
    sink->ops->line_to(sink, b[0], b[1]);
}

// The pen of one block: the highlight pen while a model dimension is
// picked, else the block's own pen.
int block_pen(Document* doc, int index, int owner, int (*own)(Document*, int, int)) {
    if (owner == 0 && dim_highlight(doc, index, 0)) return doc_overlay_pen(*doc, kHighlightPen);
    return own(doc, index, owner);
}

DimensionDisplayCache* cache_of(Document* doc, int index, int owner) {
    return dim_display_cache(doc, owner, index);
}

// A terminator dot is a disc of this many pieces.
constexpr int kTerminatorDiscPieces = 24;

// Cosine and sine of the rim angles of a disc of kTerminatorDiscPieces
// pieces, stepped from 0 as annot_draw_dim_disc steps them.
struct UnitCircle {
    double cos[kTerminatorDiscPieces + 1];
    double sin[kTerminatorDiscPieces + 1];
};

const UnitCircle& terminator_disc() {
    static const UnitCircle circle = [] {
        UnitCircle u{};
        const double step = 360.0 / kTerminatorDiscPieces;
        double angle = 0.0;
        for (int k = 0; k <= kTerminatorDiscPieces; ++k) {
            u.cos[k] = math_cos_deg(angle);
            u.sin[k] = math_sin_deg(angle);
            angle += step;
        }
        return u;
    }();
    return circle;
}

// The elements, drawn through the mapper of their cache.
void draw_segment(const ViewMapper& to_view, const double p1[3], const double p2[3],
                  DrawSink* sink) {
    double a[2], b[2];
    to_view.plane(p1, a);
    to_view.plane(p2, b);
    move_line(sink, a, b);
}

void draw_segment3(const ViewMapper& to_view, const double p1[3], const double p2[3],
                   DrawSink* sink) {
    double a[2], b[2];
    to_view(p1[0], p1[1], p1[2], a);
    to_view(p2[0], p2[1], p2[2], b);
    move_line(sink, a, b);
}

void draw_arc(const ViewMapper& to_view, double centre_u, double centre_v, double radius,
              double start, double sweep, DrawSink* sink) {
    const double step = (radius < 0.0 ? -sweep : sweep) / kArcPieces;
    const double r = std::fabs(radius);
    double angle = start;
    // x[0], y[0]: the point the next piece starts from.
    double u[kPointRun], v[kPointRun], x[kPointRun + 1], y[kPointRun + 1];
    u[0] = centre_u + r * math_cos_deg(angle);
    v[0] = centre_v + r * math_sin_deg(angle);
    to_view.plane_run(1, u, v, x, y);
    // Every piece is a path of its own, so a dash pattern restarts on each.
    for (int first = 0; first < kArcPieces; first += kPointRun) {
        const int n = kArcPieces - first < kPointRun ? kArcPieces - first : kPointRun;
        for (int j = 0; j < n; ++j) {
            angle += step;
            u[j] = centre_u + r * math_cos_deg(angle);
            v[j] = centre_v + r * math_sin_deg(angle);
        }
        to_view.plane_run(n, u, v, x + 1, y + 1);
        for (int j = 0; j < n; ++j) {
            sink->ops->move_to(sink, x[j], y[j]);
            sink->ops->line_to(sink, x[j + 1], y[j + 1]);
        }
        x[0] = x[n];
        y[0] = y[n];
    }
}

void draw_disc(const ViewMapper& to_view, int pen, const double centre[3], double radius,
               int segments, DrawSink* sink) {
    const int count = segments == 0 ? kArcPieces : segments;
    if (count < 0) return;
    const double step = 360.0 / count;
    double mid[2];
    to_view.plane(centre, mid);
    TriangleFill fill{};
    fill.pen = pen;
    fill.outline_edges = 0x2;  // only the rim: second to third corner
    // Terminator dots, the common case, read their rim directions from a
    // table made once: the same angles and functions, so the same values.
    const UnitCircle* table = count == kTerminatorDiscPieces ? &terminator_disc() : nullptr;
    // The rim points of a run are all mapped before the first of its
    // triangles is handed on; x[0], y[0] is the corner the next triangle
    // starts from, first the rim at angle 0.
    double u[kPointRun], v[kPointRun], x[kPointRun + 1], y[kPointRun + 1];
    u[0] = centre[0] + radius;
    v[0] = centre[2];
    to_view.plane_run(1, u, v, x, y);
    double angle = 0.0;
    for (int first = 0; first <= count; first += kPointRun) {
        const int n = count + 1 - first < kPointRun ? count + 1 - first : kPointRun;
        for (int j = 0; j < n; ++j) {
            const double cos_a = table ? table->cos[first + j] : math_cos_deg(angle);
            const double sin_a = table ? table->sin[first + j] : math_sin_deg(angle);
            u[j] = centre[0] + radius * cos_a;
            v[j] = centre[2] + radius * sin_a;
            angle += step;
        }
        to_view.plane_run(n, u, v, x + 1, y + 1);
        for (int j = 0; j < n; ++j)
            sink->ops->triangle(sink, mid[0], mid[1], x[j], y[j], x[j + 1], y[j + 1], &fill);
        x[0] = x[n];
        y[0] = y[n];
    }
}

void draw_triangle(const ViewMapper& to_view, int pen, const double p1[3], const double p2[3],
                   const double p3[3], DrawSink* sink) {
    double a[2], b[2], d[2];
    to_view.plane(p1, a);
    to_view.plane(p2, b);
    to_view.plane(p3, d);
    TriangleFill fill{};
    fill.pen = pen;
    fill.outline_edges = 0x7;
    sink->ops->triangle(sink, a[0], a[1], b[0], b[1], d[0], d[1], &fill);
}

}  // namespace

// ---- elements ----------------------------------------------------------------------------

void annot_draw_dim_segment(Document* doc, int index, int /*plane*/, const double p1[3],
                            const double p2[3], DrawSink* sink, const ViewTransform* view,
                            int owner) {
    if (const DimensionDisplayCache* c = cache_of(doc, index, owner))
        draw_segment(mapper_of(*c, view), p1, p2, sink);
}

void annot_draw_dim_segment3(Document* doc, int index, int /*plane*/, const double p1[3],
                             const double p2[3], DrawSink* sink, const ViewTransform* view,
                             int owner) {
    if (const DimensionDisplayCache* c = cache_of(doc, index, owner))
        draw_segment3(mapper_of(*c, view), p1, p2, sink);
}

void annot_draw_dim_arc(Document* doc, int index, int /*plane*/, double centre_u, double centre_v,
                        double radius, double start, double sweep, DrawSink* sink,
                        const ViewTransform* view, int owner) {
    if (const DimensionDisplayCache* c = cache_of(doc, index, owner))
        draw_arc(mapper_of(*c, view), centre_u, centre_v, radius, start, sweep, sink);
}

void annot_draw_dim_disc(Document* doc, int index, int /*plane*/, int pen, const double centre[3],
                         double radius, int segments, DrawSink* sink, const ViewTransform* view,
                         int owner) {
    if (const DimensionDisplayCache* c = cache_of(doc, index, owner))
        draw_disc(mapper_of(*c, view), pen, centre, radius, segments, sink);
}

void annot_draw_dim_triangle(Document* doc, int index, int /*plane*/, int pen, const double p1[3],
                             const double p2[3], const double p3[3], DrawSink* sink,
                             const ViewTransform* view, int owner) {
    if (const DimensionDisplayCache* c = cache_of(doc, index, owner))
        draw_triangle(mapper_of(*c, view), pen, p1, p2, p3, sink);
}

// ---- blocks ------------------------------------------------------------------------------

void annot_draw_dim_lines(Document* doc, int index, DrawSink* sink, const ViewTransform* view,
                          int owner) {
    const DimensionDisplayCache* c = cache_of(doc, index, owner);
    if (!c) return;
    // The plane is read for what reading it does (a plane of 0 drops the
    // dimension); the elements do not use it.
    static_cast<void>(dim_plane(doc, index, owner));
    sink->ops->pen(sink, block_pen(doc, index, owner, dim_line_pen));
    const ViewMapper to_view = mapper_of(*c, view);
    for (const DimensionSegment& s : c->dimension_lines) {
        switch (s.kind) {
            case 1:
                draw_segment(to_view, s.p1, s.p2, sink);
                break;
            case 3:
                draw_arc(to_view, s.p1[0], s.p1[2], s.size, s.p2[0], s.p2[2], sink);
                break;
            case 6:
                sink->ops->line_type(sink, 2);
                sink->ops->line_width(sink, 2.0);
                draw_segment3(to_view, s.p1, s.p2, sink);
                sink->ops->line_type(sink, 1);
                sink->ops->line_width(sink, 1.0);
                break;
            default:
                break;
        }
    }
}

void annot_draw_dimension_extension_lines(Document* doc, int index, DrawSink* sink,
                                          const ViewTransform* view, int owner) {
    const DimensionDisplayCache* c = cache_of(doc, index, owner);
    if (!c) return;
    sink->ops->pen(sink, block_pen(doc, index, owner, dim_extension_pen));
    sink->ops->line_type(sink, dim_extension_linetype(doc, index, owner));
    const ViewMapper to_view = mapper_of(*c, view);
    for (const DimensionSegment& s : c->extension_lines)
        if (s.kind != 0) draw_segment(to_view, s.p1, s.p2, sink);
    sink->ops->line_type(sink, 1);
}

void annot_draw_dim_terminators(Document* doc, int index, DrawSink* sink, const ViewTransform* view,
                                int owner) {
    const DimensionDisplayCache* c = cache_of(doc, index, owner);
    if (!c) return;
    static_cast<void>(dim_plane(doc, index, owner));
    const int pen = block_pen(doc, index, owner, dim_terminator_pen);
    sink->ops->pen(sink, pen);
    const ViewMapper to_view = mapper_of(*c, view);
    constexpr int n = sizeof(DimensionDisplayCache::terminators) / sizeof(DimensionSegment);
    for (int k = 0; k < n; ++k) {
        const DimensionSegment& s = c->terminators[k];
        switch (s.kind) {
            case 1:
                draw_segment(to_view, s.p1, s.p2, sink);
                break;
            case 2:
                draw_disc(to_view, pen, s.p1, s.size * 0.5, kTerminatorDiscPieces, sink);
                break;
            case 4:
                // The two corners after the first are the next two segments'
                // starts; an arrowhead cut off by the end of the block is not
                // drawn.
                if (k + 2 < n)
                    draw_triangle(to_view, pen, s.p1, c->terminators[k + 1].p1,
                                  c->terminators[k + 2].p1, sink);
                break;
            default:
                break;
        }
    }
}

void annot_draw_dimension_texts(Document* doc, int index, DrawSink* sink, const ViewTransform* view,
                                int owner) {
    const DimensionDisplayCache* c = cache_of(doc, index, owner);
    if (!c) return;
    const int pen = block_pen(doc, index, owner, dim_text_pen);
    sink->ops->pen(sink, pen);
    const char* font = dim_font_name(doc, index, owner);
    const double width_factor = dim_text_width_ratio(doc, index, owner);
    const ViewMapper to_view = mapper_of(*c, view);
    for (const DimensionTextItem& item : c->texts) {
        if (!item.present) continue;
        DrawTextSpec spec{};
        spec.angle = item.angle;
        spec.matrix = c->text_axes_valid;
        spec.x_axis_u = c->text_axis_x[0];
        spec.x_axis_v = c->text_axis_x[1];
        spec.y_axis_u = c->text_axis_y[0];
        spec.y_axis_v = c->text_axis_y[1];
        spec.offset_x = item.offset_u;
        spec.offset_y = item.offset_v;
        spec.alignment = item.alignment;
        spec.text = item.text;
        spec.pen = pen;
        spec.font = font;
        spec.height = std::fabs(item.height);
        spec.width_factor = width_factor;
        double at[2];
        to_view.plane(item.anchor, at);
        sink->ops->text(sink, at[0], at[1], &spec);
    }
}

// ---- the pass over the model's dimensions ------------------------------------------------

void annot_draw_dimensions(Document* doc, DrawSink* sink, const ViewCamera* camera,
                           const IntList* parts, const ViewTransform* view, int sheet,
                           int viewport) {
    if (!doc || !sink || !camera || !doc->dims.records) return;
    // The objects switch is the 3D view's: plot output keeps its dimensions.
    if (sheet == 0 && !ui2_view_objects(-1, 0)) return;
    if (!doc->dimension_switch || dim_used_count(doc) == 0) return;
    sink->ops->line_type(sink, 1);
    const bool filtered = parts && parts->count > 0;
    const double scale = view_drawing_scale(*doc, sheet, viewport);
    // The count is read again on every pass: reading a plane of 0 deletes
    // the dimension.
    for (int i = 1; i <= dim_count(doc, -1); ++i) {
        if (dim_type(doc, i, 0) == kDimFree) continue;
        if (dim_plane(doc, i, 0) != camera->type) continue;
        if (!doc_layer_is_visible(*doc, dim_layer(doc, i, 0), sheet, viewport)) continue;
        DimensionDisplayCache* c = dim_display_cache(doc, 0, i);
        if (!c) continue;
        if (camera->type == kCameraAxonometric &&
            (std::fabs(camera->pitch - c->built_pitch) > tol ||
             std::fabs(camera->yaw - c->built_yaw) > tol))
            dim_display_clear(c);
        if (filtered && !dim_depends_only_on_parts(doc, i, parts)) continue;
        if (std::fabs(c->built_scale - scale) > tol) dim_display_clear(c);
        if (!c->valid)
            dim_build_display(doc, DimensionKey{0, sheet, i, viewport}, view, camera->pitch,
                              camera->yaw);
        if (!c->drawable) continue;
        annot_draw_dim_lines(doc, i, sink, view, 0);
        annot_draw_dimension_extension_lines(doc, i, sink, view, 0);
        annot_draw_dim_terminators(doc, i, sink, view, 0);
        annot_draw_dimension_texts(doc, i, sink, view, 0);
    }
}
