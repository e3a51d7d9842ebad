// Dimensions drawn from their display caches through a drawing sink: the
// pass over the model's dimensions of one view, the four blocks of one
// dimension and the elements the blocks are made of.
#include "drawing2d/dimension_drawing.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <type_traits>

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
    // The plane points (u[j], 0, v[j]) of a run of at most kLongestRun into
    // view x[j], y[j]: n of them, or Length when it is not 0 (a run of a
    // length fixed at compile time, whose loops take no branch that
    // depends on the data).
    template <int Length = 0>
    void plane_run(int n, const double* u, const double* v, double* x, double* y) const;
};

// Points mapped in one run: all of a disc's or of most of an arc's.
constexpr int kPointRun = 32;

// The points of one dimension's cache that its blocks draw from: seven
// dimension lines and two extension lines of two ends each, the first and
// second points of six terminator segments and six text anchors.
constexpr int kCachePointCount = 2 * 7 + 2 * 2 + 2 * 6 + 6;
static_assert(sizeof(DimensionDisplayCache::dimension_lines) == 7 * sizeof(DimensionSegment) &&
                  sizeof(DimensionDisplayCache::extension_lines) == 2 * sizeof(DimensionSegment) &&
                  sizeof(DimensionDisplayCache::terminators) == 6 * sizeof(DimensionSegment) &&
                  sizeof(DimensionDisplayCache::texts) == 6 * sizeof(DimensionTextItem),
              "the blocks' point slots follow the cache's arrays");
constexpr int kLongestRun = kCachePointCount > kPointRun ? kCachePointCount : kPointRun;

// Two doubles in one register; each lane takes the IEEE operations a
// double would, so a point mapped in a lane gets the same value.
typedef double Lanes __attribute__((vector_size(16)));

// These and map_orthographic are always inlined, so that a 256-bit
// instance takes the instructions of the AVX2 function it is inlined into.
// No call of them remains to have an ABI, so the compiler's note that
// 256-bit values pass differently without AVX does not apply (it comes at
// the end of the file, where templates are instantiated).
#pragma GCC diagnostic ignored "-Wpsabi"
template <typename T>
[[gnu::always_inline]] inline T load(const double* p) {
    T r;
    std::memcpy(&r, p, sizeof r);
    return r;
}
template <typename T>
[[gnu::always_inline]] inline void store(double* p, T value) {
    std::memcpy(p, &value, sizeof value);
}
template <typename T>
[[gnu::always_inline]] inline T splat(double a) {
    if constexpr (std::is_same_v<T, double>)
        return a;
    else {
        T r;
        for (std::size_t k = 0; k < sizeof(T) / sizeof(double); ++k) r[k] = a;
        return r;
    }
}

// The orthographic steps of operator() for n points, a lane width at a
// time (n a multiple of it).
template <typename T>
[[gnu::always_inline]] inline void map_orthographic(int n, const PlaneFrame& frame, const double* m,
                                                    const double* u, const double* v, double* x,
                                                    double* y) {
    constexpr int step = sizeof(T) / sizeof(double);
    const T m0 = splat<T>(m[0]), m1 = splat<T>(m[1]), m4 = splat<T>(m[4]), m5 = splat<T>(m[5]),
            m8 = splat<T>(m[8]), m9 = splat<T>(m[9]), m12 = splat<T>(m[12]), m13 = splat<T>(m[13]);
    const T o0 = splat<T>(frame.origin.x), o1 = splat<T>(frame.origin.y),
            o2 = splat<T>(frame.origin.z);
    if (frame.axis_aligned) {
        // Each world axis takes one of u, 0 and v.
        static constexpr double kZeros[kLongestRun] = {};
        const double* from[3];
        const int a = frame.first_axis, b = frame.second_axis;
        from[a - 1] = u;
        from[6 - a - b - 1] = kZeros;
        from[b - 1] = v;
        const double *f0 = from[0], *f1 = from[1], *f2 = from[2];
        for (int j = 0; j < n; j += step) {
            const T p0 = o0 + load<T>(f0 + j), p1 = o1 + load<T>(f1 + j), p2 = o2 + load<T>(f2 + j);
            store(x + j, m0 * p0 + m4 * p1 + m8 * p2 + m12);
            store(y + j, m1 * p0 + m5 * p1 + m9 * p2 + m13);
        }
        return;
    }
    const double* t = frame.frame_to_world.m3;
    const T t1 = splat<T>(t[4]), t3 = splat<T>(t[6]), t4 = splat<T>(t[7]), t6 = splat<T>(t[9]),
            t7 = splat<T>(t[10]), t9 = splat<T>(t[12]);
    // The middle frame coordinate is 0 at every point.
    const T t2y = splat<T>(t[5] * 0.0), t5y = splat<T>(t[8] * 0.0), t8y = splat<T>(t[11] * 0.0);
    for (int j = 0; j < n; j += step) {
        const T pu = load<T>(u + j), pv = load<T>(v + j);
        const T p0 = o0 + (t1 * pu + t2y + t3 * pv);
        const T p1 = o1 + (t4 * pu + t5y + t6 * pv);
        const T p2 = o2 + (t7 * pu + t8y + t9 * pv);
        store(x + j, m0 * p0 + m4 * p1 + m8 * p2 + m12);
        store(y + j, m1 * p0 + m5 * p1 + m9 * p2 + m13);
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
// Four doubles in one 256-bit register, for the AVX2 form below.
typedef double Lanes4 __attribute__((vector_size(32)));

// The same for n points (a multiple of four), four at a time in the
// processor's 256-bit instructions: the steps above, inlined here so that
// they take its AVX2 instructions, each lane the same IEEE operations in
// the same order (no fused multiply-add), so the same values.
[[gnu::target("avx2")]] void map_orthographic_avx2(int n, const PlaneFrame& frame, const double* m,
                                                   const double* u, const double* v, double* x,
                                                   double* y) {
    map_orthographic<Lanes4>(n, frame, m, u, v, x, y);
}

bool has_avx2() {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}
#endif

// The same steps in the same order as operator(), so the same values, but
// over arrays with the frame and view read once: in an orthographic view
// two points at a time, or four where the processor has AVX2. A perspective view, which divides by
// the depth only where it exceeds the tolerance, maps point by point.
template <int Length>
void ViewMapper::plane_run(int count, const double* u, const double* v, double* x,
                           double* y) const {
    const int n = Length > 0 ? Length : count;
    if (view->kind != kViewOrthographic) {
        for (int j = 0; j < n; ++j) {
            double out[2];
            (*this)(u[j], 0.0, v[j], out);
            x[j] = out[0];
            y[j] = out[1];
        }
        return;
    }
    if constexpr (Length > 0 && Length % 2 == 0) {
        int done = 0;
#if defined(__x86_64__) && defined(__GNUC__)
        if (has_avx2()) {
            done = Length / 4 * 4;
            map_orthographic_avx2(done, *frame, view->model_view.m, u, v, x, y);
        }
#endif
        if (done < n)
            map_orthographic<Lanes>(n - done, *frame, view->model_view.m, u + done, v + done,
                                    x + done, y + done);
    } else {
        const int pairs = n / 2 * 2;
        map_orthographic<Lanes>(pairs, *frame, view->model_view.m, u, v, x, y);
        if (pairs < n)
            map_orthographic<double>(n - pairs, *frame, view->model_view.m, u + pairs, v + pairs,
                                     x + pairs, y + pairs);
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

// A terminator dot, the common disc: its rim directions come from a table
// made once (the same angles and functions, so the same values), and its
// 26 rim points (the first one twice, as the general disc maps it) in one
// run of fixed length. mid: the centre, mapped.
void draw_dot(const ViewMapper& to_view, const TriangleFill& fill, const double centre[3],
              const double mid[2], double radius, DrawSink* sink) {
    constexpr int n = kTerminatorDiscPieces + 1;  // triangles
    // The run is rounded up to whole groups of four; the points past the
    // rim repeat its last one and are not drawn.
    constexpr int run = (n + 1 + 3) / 4 * 4;
    const UnitCircle& table = terminator_disc();
    double u[run], v[run], x[run], y[run];
    u[0] = centre[0] + radius;
    v[0] = centre[2];
    for (int j = 0; j < n; ++j) {
        u[j + 1] = centre[0] + radius * table.cos[j];
        v[j + 1] = centre[2] + radius * table.sin[j];
    }
    for (int j = n + 1; j < run; ++j) {
        u[j] = u[n];
        v[j] = v[n];
    }
    to_view.plane_run<run>(run, u, v, x, y);
    for (int j = 0; j < n; ++j)
        sink->ops->triangle(sink, mid[0], mid[1], x[j], y[j], x[j + 1], y[j + 1], &fill);
}

// mid: the centre, mapped.
void draw_disc(const ViewMapper& to_view, int pen, const double centre[3], const double mid[2],
               double radius, int segments, DrawSink* sink) {
    const int count = segments == 0 ? kArcPieces : segments;
    if (count < 0) return;
    TriangleFill fill{};
    fill.pen = pen;
    fill.outline_edges = 0x2;  // only the rim: second to third corner
    if (count == kTerminatorDiscPieces) {
        draw_dot(to_view, fill, centre, mid, radius, sink);
        return;
    }
    const double step = 360.0 / count;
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
            u[j] = centre[0] + radius * math_cos_deg(angle);
            v[j] = centre[2] + radius * math_sin_deg(angle);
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

// ---- the blocks of one cache ------------------------------------------------------------

// Every point of a cache that a block may draw, mapped in one run of fixed
// length whether the block draws it or not: the mapping then takes no
// branch that depends on the dimension.
struct CachePoints {
    // Slots: the points most dimensions draw first, in a run of 24 mapped
    // always (the first four dimension lines, the extension lines, the
    // terminator segments' first points, the ends of the ticks at 0 and 3
    // and the first four anchors), then the rest in a run of 12 mapped only
    // when a block draws one of them.
    static constexpr int kCommon = 24;
    static constexpr int kLine[7] = {0, 2, 4, 6, 24, 26, 28};             // and the next slot
    static constexpr int kExtension[2] = {8, 10};                         // and the next slot
    static constexpr int kTerminatorStart[6] = {12, 13, 14, 15, 16, 17};  // consecutive
    static constexpr int kTerminatorEnd[6] = {18, 30, 31, 19, 32, 33};
    static constexpr int kAnchor[6] = {20, 21, 22, 23, 34, 35};
    static_assert(kAnchor[5] + 1 == kCachePointCount && kCachePointCount - kCommon == 12);

    double x[kCachePointCount], y[kCachePointCount];

    CachePoints(const DimensionDisplayCache& c, const ViewMapper& to_view) {
        double u[kCachePointCount], v[kCachePointCount];
        auto put = [&](int slot, const double p[3]) {
            u[slot] = p[0];
            v[slot] = p[2];
        };
        for (int k = 0; k < 7; ++k) {
            put(kLine[k], c.dimension_lines[k].p1);
            put(kLine[k] + 1, c.dimension_lines[k].p2);
        }
        for (int k = 0; k < 2; ++k) {
            put(kExtension[k], c.extension_lines[k].p1);
            put(kExtension[k] + 1, c.extension_lines[k].p2);
        }
        for (int k = 0; k < 6; ++k) {
            put(kTerminatorStart[k], c.terminators[k].p1);
            put(kTerminatorEnd[k], c.terminators[k].p2);
            put(kAnchor[k], c.texts[k].anchor);
        }
        to_view.plane_run<kCommon>(kCommon, u, v, x, y);
        const DimensionSegment* t = c.terminators;
        const bool rest = (c.dimension_lines[4].kind == 1) | (c.dimension_lines[5].kind == 1) |
                          (c.dimension_lines[6].kind == 1) | (t[1].kind == 1) | (t[2].kind == 1) |
                          (t[4].kind == 1) | (t[5].kind == 1) | (c.texts[4].present != 0) |
                          (c.texts[5].present != 0);
        if (rest)
            to_view.plane_run<kCachePointCount - kCommon>(kCachePointCount - kCommon, u + kCommon,
                                                          v + kCommon, x + kCommon, y + kCommon);
    }
    void line(DrawSink* sink, int from, int to) const {
        sink->ops->move_to(sink, x[from], y[from]);
        sink->ops->line_to(sink, x[to], y[to]);
    }
};

// The record of a dimension as its getters read it: all zero when there
// is none.
const Dimension& record_of(Document* doc, int index, int owner) {
    static const Dimension none{};
    const Dimension* r = dim_record(doc, index, owner);
    return r ? *r : none;
}

// One dimension's cache as its four blocks draw it, each with its own pen:
// the highlight pen while a model dimension is picked, else the block's
// own. The style is read from the record found once, by the getters' rules.
struct DimensionBlocks {
    Document* doc;
    const DimensionDisplayCache& cache;
    const Dimension& record;
    ViewMapper to_view;
    bool highlighted;
    CachePoints points;

    DimensionBlocks(Document* d, int index, int owner, const DimensionDisplayCache& c,
                    const ViewTransform* view)
        : doc(d),
          cache(c),
          record(record_of(d, index, owner)),
          to_view(mapper_of(c, view)),
          // The highlight of a model dimension only: a sheet's own keeps its pens.
          highlighted(owner == 0 && record.highlight != 0),
          points(c, to_view) {}

    // stored: the block's pen as the record holds it.
    int pen(int stored) const {
        return highlighted ? doc_overlay_pen(*doc, kHighlightPen) : dim_pen_as_read(stored);
    }
    void lines(DrawSink* sink) const;
    void extension_lines(DrawSink* sink) const;
    void terminators(DrawSink* sink) const;
    void texts(DrawSink* sink) const;
};

void DimensionBlocks::lines(DrawSink* sink) const {
    sink->ops->pen(sink, pen(record.line_pen));
    for (int k = 0; k < 7; ++k) {
        const DimensionSegment& s = cache.dimension_lines[k];
        switch (s.kind) {
            case 1:
                points.line(sink, CachePoints::kLine[k], CachePoints::kLine[k] + 1);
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
    sink->ops->pen(sink, pen(record.extension_pen));
    sink->ops->line_type(sink, record.extension_linetype);
    for (int k = 0; k < 2; ++k)
        if (cache.extension_lines[k].kind != 0)
            points.line(sink, CachePoints::kExtension[k], CachePoints::kExtension[k] + 1);
    sink->ops->line_type(sink, 1);
}

void DimensionBlocks::terminators(DrawSink* sink) const {
    const int block_pen = pen(record.terminator_pen);
    sink->ops->pen(sink, block_pen);
    constexpr int n = 6;
    // The segments' first points lie in consecutive slots.
    constexpr int first = CachePoints::kTerminatorStart[0];
    const double* x = points.x;
    const double* y = points.y;
    for (int k = 0; k < n; ++k) {
        const DimensionSegment& s = cache.terminators[k];
        switch (s.kind) {
            case 1:
                points.line(sink, CachePoints::kTerminatorStart[k], CachePoints::kTerminatorEnd[k]);
                break;
            case 2: {
                const double mid[2] = {x[first + k], y[first + k]};
                draw_disc(to_view, block_pen, s.p1, mid, s.size * 0.5, kTerminatorDiscPieces, sink);
                break;
            }
            case 4:
                // The two corners after the first are the next two segments'
                // starts; an arrowhead cut off by the end of the block is not
                // drawn.
                if (k + 2 < n)
                    fill_triangle(block_pen, x[first + k], y[first + k], x[first + k + 1],
                                  y[first + k + 1], x[first + k + 2], y[first + k + 2], sink);
                break;
            default:
                break;
        }
    }
}

void DimensionBlocks::texts(DrawSink* sink) const {
    const int block_pen = pen(record.text_pen);
    sink->ops->pen(sink, block_pen);
    const char* font = record.font_name;
    const double width_factor = record.text_width_ratio;
    for (int k = 0; k < 6; ++k) {
        const DimensionTextItem& item = cache.texts[k];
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
        sink->ops->text(sink, points.x[CachePoints::kAnchor[k]], points.y[CachePoints::kAnchor[k]],
                        &spec);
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
