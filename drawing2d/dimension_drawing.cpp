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

// mid: the centre, mapped.
void draw_disc(const ViewMapper& to_view, int pen, const double centre[3], const double mid[2],
               double radius, int segments, DrawSink* sink) {
    const int count = segments == 0 ? kArcPieces : segments;
    if (count < 0) return;
    const double step = 360.0 / count;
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

// A triangle of mapped corners.
void fill_triangle(int pen, double ax, double ay, double bx, double by, double dx, double dy,
                   DrawSink* sink) {
    TriangleFill fill{};
    fill.pen = pen;
    fill.outline_edges = 0x7;
    sink->ops->triangle(sink, ax, ay, bx, by, dx, dy, &fill);
}

// The plane points (u, 0, v) of a block, gathered and then mapped in one
// run.
struct PointRun {
    double u[kPointRun], v[kPointRun], x[kPointRun], y[kPointRun];
    int count = 0;

    // Answers the slot of the point.
    int add(const double p[3]) {
        u[count] = p[0];
        v[count] = p[2];
        return count++;
    }
    void map(const ViewMapper& to_view) { to_view.plane_run(count, u, v, x, y); }
    void move_to(DrawSink* sink, int k) const { sink->ops->move_to(sink, x[k], y[k]); }
    void line_to(DrawSink* sink, int k) const { sink->ops->line_to(sink, x[k], y[k]); }
};

// ---- blocks ------------------------------------------------------------------------------

// One dimension's cache as its four blocks draw it, each with its own pen:
// the highlight pen while a model dimension is picked, else the block's
// own.
struct DimensionBlocks {
    Document* doc;
    int index;
    int owner;
    const DimensionDisplayCache& cache;
    ViewMapper to_view;
    bool highlighted;

    DimensionBlocks(Document* d, int i, int o, const DimensionDisplayCache& c,
                    const ViewTransform* view)
        : doc(d),
          index(i),
          owner(o),
          cache(c),
          to_view(mapper_of(c, view)),
          highlighted(o == 0 && dim_highlight(d, i, 0) != 0) {}

    int pen(int (*own)(Document*, int, int)) const {
        return highlighted ? doc_overlay_pen(*doc, kHighlightPen) : own(doc, index, owner);
    }
    void lines(DrawSink* sink) const;
    void extension_lines(DrawSink* sink) const;
    void terminators(DrawSink* sink) const;
    void texts(DrawSink* sink) const;
};

void DimensionBlocks::lines(DrawSink* sink) const {
    sink->ops->pen(sink, pen(dim_line_pen));
    PointRun ends;
    for (const DimensionSegment& s : cache.dimension_lines)
        if (s.kind == 1) {
            ends.add(s.p1);
            ends.add(s.p2);
        }
    ends.map(to_view);
    int next = 0;
    for (const DimensionSegment& s : cache.dimension_lines) {
        switch (s.kind) {
            case 1:
                ends.move_to(sink, next++);
                ends.line_to(sink, next++);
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

void DimensionBlocks::extension_lines(DrawSink* sink) const {
    sink->ops->pen(sink, pen(dim_extension_pen));
    sink->ops->line_type(sink, dim_extension_linetype(doc, index, owner));
    PointRun ends;
    for (const DimensionSegment& s : cache.extension_lines)
        if (s.kind != 0) {
            ends.add(s.p1);
            ends.add(s.p2);
        }
    ends.map(to_view);
    for (int k = 0; k < ends.count; k += 2) {
        ends.move_to(sink, k);
        ends.line_to(sink, k + 1);
    }
    sink->ops->line_type(sink, 1);
}

void DimensionBlocks::terminators(DrawSink* sink) const {
    const int block_pen = pen(dim_terminator_pen);
    sink->ops->pen(sink, block_pen);
    constexpr int n = sizeof(DimensionDisplayCache::terminators) / sizeof(DimensionSegment);
    const DimensionSegment* t = cache.terminators;
    // Every segment's first point (a tick's start, a dot's centre, an
    // arrowhead's corner), then the ticks' ends.
    PointRun points;
    int end_of[n];
    for (int k = 0; k < n; ++k) points.add(t[k].p1);
    for (int k = 0; k < n; ++k) end_of[k] = t[k].kind == 1 ? points.add(t[k].p2) : 0;
    points.map(to_view);
    const double* x = points.x;
    const double* y = points.y;
    for (int k = 0; k < n; ++k) {
        switch (t[k].kind) {
            case 1:
                points.move_to(sink, k);
                points.line_to(sink, end_of[k]);
                break;
            case 2: {
                const double mid[2] = {x[k], y[k]};
                draw_disc(to_view, block_pen, t[k].p1, mid, t[k].size * 0.5, kTerminatorDiscPieces,
                          sink);
                break;
            }
            case 4:
                // The two corners after the first are the next two segments'
                // starts; an arrowhead cut off by the end of the block is not
                // drawn.
                if (k + 2 < n)
                    fill_triangle(block_pen, x[k], y[k], x[k + 1], y[k + 1], x[k + 2], y[k + 2],
                                  sink);
                break;
            default:
                break;
        }
    }
}

void DimensionBlocks::texts(DrawSink* sink) const {
    const int block_pen = pen(dim_text_pen);
    sink->ops->pen(sink, block_pen);
    const char* font = dim_font_name(doc, index, owner);
    const double width_factor = dim_text_width_ratio(doc, index, owner);
    PointRun anchors;
    for (const DimensionTextItem& item : cache.texts)
        if (item.present) anchors.add(item.anchor);
    anchors.map(to_view);
    int next = 0;
    for (const DimensionTextItem& item : cache.texts) {
        if (!item.present) continue;
        DrawTextSpec spec{};
        spec.angle = item.angle;
        spec.matrix = cache.text_axes_valid;
        spec.x_axis_u = cache.text_axis_x[0];
        spec.x_axis_v = cache.text_axis_x[1];
        spec.y_axis_u = cache.text_axis_y[0];
        spec.y_axis_v = cache.text_axis_y[1];
        spec.offset_x = item.offset_u;
        spec.offset_y = item.offset_v;
        spec.alignment = item.alignment;
        spec.text = item.text;
        spec.pen = block_pen;
        spec.font = font;
        spec.height = std::fabs(item.height);
        spec.width_factor = width_factor;
        sink->ops->text(sink, anchors.x[next], anchors.y[next], &spec);
        ++next;
    }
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
    if (const DimensionDisplayCache* c = cache_of(doc, index, owner)) {
        const ViewMapper to_view = mapper_of(*c, view);
        double mid[2];
        to_view.plane(centre, mid);
        draw_disc(to_view, pen, centre, mid, radius, segments, sink);
    }
}

void annot_draw_dim_triangle(Document* doc, int index, int /*plane*/, int pen, const double p1[3],
                             const double p2[3], const double p3[3], DrawSink* sink,
                             const ViewTransform* view, int owner) {
    if (const DimensionDisplayCache* c = cache_of(doc, index, owner)) {
        const ViewMapper to_view = mapper_of(*c, view);
        double a[2], b[2], d[2];
        to_view.plane(p1, a);
        to_view.plane(p2, b);
        to_view.plane(p3, d);
        fill_triangle(pen, a[0], a[1], b[0], b[1], d[0], d[1], sink);
    }
}

// ---- blocks ------------------------------------------------------------------------------

void annot_draw_dim_lines(Document* doc, int index, DrawSink* sink, const ViewTransform* view,
                          int owner) {
    const DimensionDisplayCache* c = cache_of(doc, index, owner);
    if (!c) return;
    // The plane is read for what reading it does (a plane of 0 drops the
    // dimension); the elements do not use it.
    static_cast<void>(dim_plane(doc, index, owner));
    DimensionBlocks(doc, index, owner, *c, view).lines(sink);
}

void annot_draw_dimension_extension_lines(Document* doc, int index, DrawSink* sink,
                                          const ViewTransform* view, int owner) {
    if (const DimensionDisplayCache* c = cache_of(doc, index, owner))
        DimensionBlocks(doc, index, owner, *c, view).extension_lines(sink);
}

void annot_draw_dim_terminators(Document* doc, int index, DrawSink* sink, const ViewTransform* view,
                                int owner) {
    const DimensionDisplayCache* c = cache_of(doc, index, owner);
    if (!c) return;
    static_cast<void>(dim_plane(doc, index, owner));
    DimensionBlocks(doc, index, owner, *c, view).terminators(sink);
}

void annot_draw_dimension_texts(Document* doc, int index, DrawSink* sink, const ViewTransform* view,
                                int owner) {
    if (const DimensionDisplayCache* c = cache_of(doc, index, owner))
        DimensionBlocks(doc, index, owner, *c, view).texts(sink);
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
        // The blocks as their functions draw them, without looking the
        // cache up again and reading the plane again: it was read above,
        // and a view's type is never 0.
        const DimensionBlocks blocks(doc, i, 0, *c, view);
        blocks.lines(sink);
        blocks.extension_lines(sink);
        blocks.terminators(sink);
        blocks.texts(sink);
    }
}
