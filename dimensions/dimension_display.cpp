// Display caches of the dimensions: their memory, finding the cache of a
// key, building it for a view by the builder of the dimension's type, and
// keeping it current: whole tables cleared or marked when the scale or the
// visibility of parts changes, single caches marked when a part they depend
// on changes. Also the steps every builder shares: the text direction in
// the view and the list of parts a dimension depends on.
#include "dimensions/dimension_display.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <vector>

#include "dimensions/dimension_accessors.h"
#include "dimensions/dimension_table.h"
#include "dimensions/display_builders.h"
#include "dimensions/services_used.h"
#include "foundation/degree_math.h"
#include "foundation/geometry.h"
#include "ogl2/view_projection.h"
#include "model/attribute_columns.h"
#include "model/document.h"
#include "model/layers.h"
#include "model/part_table.h"
#include "model/section_record.h"
#include "model/services_used.h"
#include "ogl2/plane_frame.h"
#include "views/view_services.h"

namespace {

constexpr double tol = geom_tolerance;

// The caches of the model's used dimensions, with their numbers.
template <typename F>
void for_each_model_cache(Document* doc, F&& f) {
    if (!doc) return;
    const DimensionTable& t = doc->dims;
    if (!t.display || !t.records) return;
    for (int i = 1; i <= t.count; ++i)
        if (t.records[i].type != kDimFree) f(i, t.display[i]);
}

// Resets the frame of a cache before a build, as ogl2_plane_frame_reset
// does, but without writing the parts that no frame step sets: the 2D and
// 4D matrices of the three transforms and the entries of their 3D ones
// before the 1-based elements 4 to 12. A cache's frame is zeroed when the
// cache is made or cleared, and every frame a build stores was set up from
// a zeroed one by steps that write those elements alone, so the other
// parts hold zero already. They are about three quarters of the frame's 1 KB.
void reset_frame_for_build(PlaneFrame* frame) {
    static const PlaneFrame reset = [] {
        PlaneFrame f{};
        ogl2_plane_frame_reset(&f);
        return f;
    }();
    constexpr int kFirst = 4, kCount = 9;
    frame->origin = reset.origin;
    frame->normal = reset.normal;
    for (TransformRecord PlaneFrame::*t : {&PlaneFrame::world_to_frame, &PlaneFrame::frame_to_world,
                                           &PlaneFrame::edge_rotation_inverse})
        std::memcpy((frame->*t).m3 + kFirst, (reset.*t).m3 + kFirst, kCount * sizeof(double));
    frame->axis_aligned = reset.axis_aligned;
    frame->first_axis = reset.first_axis;
    frame->second_axis = reset.second_axis;
}

// Zeroes a cache before a build, as dim_display_clear does, but without
// writing the fields of text items that are not present. The text layout
// writes every item's angle and side; all other fields of an item only
// when it places the item, which it then marks present. A cache starts
// zeroed and every clear zeroes a present item whole, so an absent item
// holds nothing but its angle and side. Most builds show one text of six:
// this leaves about 2.8 KB of the cache's 5.8 KB untouched, and with it
// the memory traffic of bringing those lines in.
void clear_for_build(DimensionDisplayCache* cache) {
    auto zero = [cache](std::size_t from, std::size_t to) {
        std::memset(reinterpret_cast<char*>(cache) + from, 0, to - from);
    };
    constexpr std::size_t kTexts = offsetof(DimensionDisplayCache, texts);
    constexpr std::size_t kItem = sizeof(DimensionTextItem);
    constexpr std::size_t kAngle = offsetof(DimensionTextItem, angle);
    constexpr std::size_t kCount = std::extent_v<decltype(DimensionDisplayCache::texts)>;
    // All flags read before any write, so that their loads overlap.
    bool present[kCount];
    for (std::size_t k = 0; k < kCount; ++k) present[k] = cache->texts[k].present != 0;
    zero(0, kTexts);
    for (std::size_t k = 0; k < kCount; ++k) {
        const std::size_t item = kTexts + k * kItem;
        if (present[k])
            zero(item, item + kItem);
        else
            zero(item + kAngle, item + kItem);
    }
    // The frame last, reset apart.
    static_assert(offsetof(DimensionDisplayCache, frame) + sizeof(PlaneFrame) == sizeof *cache);
    zero(kTexts + kCount * kItem, offsetof(DimensionDisplayCache, frame));
    reset_frame_for_build(&cache->frame);
}

// std::remainder(x, 360): within one and a half turns either way at most
// one turn comes off, exactly (the operands are within a factor of two);
// only the halfway points may differ in sign, which no caller looks at.
double turn_remainder(double x) {
    if (!(std::fabs(x) <= 540.0)) return std::remainder(x, 360.0);
    return x > 180.0 ? x - 360.0 : x < -180.0 ? x + 360.0 : x;
}

}  // namespace

// ---- memory ------------------------------------------------------------------------------

DimensionDisplayCache* dim_display_alloc_array(int count) {
    if (count < 1) return nullptr;
    auto* p = static_cast<DimensionDisplayCache*>(
        std::calloc(static_cast<size_t>(count), sizeof(DimensionDisplayCache)));
    for (int i = 0; p && i < count; ++i) ogl2_plane_frame_reset(&p[i].frame);
    return p;
}

DimensionDisplayCache* dim_display_alloc() {
    return dim_display_alloc_array(1);
}

void dim_display_free(DimensionDisplayCache* display) {
    std::free(display);
}

void dim_display_clear(DimensionDisplayCache* display) {
    if (!display) return;
    std::memset(static_cast<void*>(display), 0, sizeof *display);
    ogl2_plane_frame_reset(&display->frame);
}

DimensionDisplayCache* dim_display_cache(Document* doc, int sheet, int index) {
    if (!doc) return nullptr;
    if (sheet != 0) return plot_viewport_dimension_cache(doc, sheet, index);
    const DimensionTable& t = doc->dims;
    if (!t.display || index < 1 || index > t.count) return nullptr;
    return &t.display[index];
}

void dim_reset_display(Document* doc, int index, int sheet) {
    dim_display_clear(dim_display_cache(doc, sheet, index));
}

// ---- upkeep ------------------------------------------------------------------------------

int dim_display_valid(Document* doc, int index, int sheet) {
    const DimensionDisplayCache* c = dim_display_cache(doc, sheet, index);
    return c ? c->valid : 0;
}

int dim_display_flag2(Document* doc, int index, int sheet) {
    const DimensionDisplayCache* c = dim_display_cache(doc, sheet, index);
    return c ? c->drawable : 0;
}

DimensionDisplayCache* dim_display_invalidate(Document* doc, int index, int sheet) {
    DimensionDisplayCache* c = dim_display_cache(doc, sheet, index);
    if (c) c->valid = 0;
    return c;
}

void dim_reset_display_all(Document* doc) {
    if (!doc || !doc->dims.display) return;
    // Free slots too: a slot taken again must not show an old drawing.
    for (int i = 1; i <= doc->dims.count; ++i) dim_display_clear(&doc->dims.display[i]);
}

void dim_invalidate_display_all(Document* doc) {
    if (!doc || !doc->dims.display) return;
    for (int i = 1; i <= doc->dims.count; ++i) doc->dims.display[i].valid = 0;
}

void dim_invalidate_part_display(Document* doc, int part) {
    if (!doc || !doc->dims.display_built || part < 1 || part > doc->parts.count) return;
    const int id = doc_part_id(*doc, part);
    if (id == 0) return;
    for_each_model_cache(doc, [id](int, DimensionDisplayCache& c) {
        for (int k = 0; k < kDimDependencyCount && c.depends_on_parts[k] != 0; ++k)
            if (c.depends_on_parts[k] == id) {
                c.valid = 0;
                return;
            }
    });
}

void dim_invalidate_all_parts_display(Document* doc) {
    // Nothing was drawn yet (a project just read): no cache to look at.
    if (!doc || !doc->dims.display || !doc->dims.display_built || doc->parts.count < 1) return;
    std::vector<int> ids;
    ids.reserve(static_cast<std::size_t>(doc->parts.count));
    for (int p = 1; p <= doc->parts.count; ++p)
        if (const int id = doc_part_id(*doc, p); id != 0) ids.push_back(id);
    if (ids.empty()) return;
    std::sort(ids.begin(), ids.end());
    for_each_model_cache(doc, [&ids](int, DimensionDisplayCache& c) {
        for (int k = 0; k < kDimDependencyCount && c.depends_on_parts[k] != 0; ++k)
            if (std::binary_search(ids.begin(), ids.end(), c.depends_on_parts[k])) {
                c.valid = 0;
                return;
            }
    });
}

void dim_invalidate_section_display(Document* doc, int part) {
    if (!doc || section_part_kind(*doc, part) == 0) return;
    const int section = section_find_by_part(*doc, part);
    if (section <= 0) return;
    const int key = doc->sections[section].number;
    for_each_model_cache(doc, [doc, key](int i, DimensionDisplayCache& c) {
        if (doc->dims.records[i].section_owner_key == key) c.valid = 0;
    });
}

// ---- building ----------------------------------------------------------------------------

int dim_build_display(Document* doc, const DimensionKey& key, const ViewTransform* view,
                      double pitch, double yaw) {
    DimensionDisplayCache* cache = dim_display_cache(doc, key.sheet, key.index);
    if (!cache || !dim_record(doc, key.index, key.sheet)) return 0;
    const int type = dim_type(doc, key.index, key.sheet);
    if (type == kDimFree) return 0;
    // A layer of 0 (or out of range) becomes the current layer, stored.
    const int layer = dim_layer(doc, key.index, key.sheet);
    if (!doc_layer_is_visible(*doc, layer, key.view_sheet, key.view_viewport)) return 0;

    clear_for_build(cache);
    cache->built_pitch = pitch;
    cache->built_yaw = yaw;
    cache->built_scale = view_drawing_scale(*doc, key.view_sheet != 0 ? key.view_sheet : key.sheet,
                                            key.view_viewport);
    int result = 0;
    if (type == kDimAngular)
        result = dim_build_angular(doc, key, view);
    else if (type == kDimRadial)
        result = dim_build_radial(doc, key, view);
    else if (type >= 0 && type <= 18)
        result = dim_build_linear(doc, key, view);
    cache->valid = 1;
    if (key.sheet == 0) doc->dims.display_built = 1;
    return result;
}

// ---- shared steps ------------------------------------------------------------------------

void dim_display_add_part(DimensionDisplayCache* cache, int* count, int part_id) {
    if (!cache || part_id == 0) return;
    for (int k = 0; k < *count; ++k)
        if (cache->depends_on_parts[k] == part_id) return;
    if (*count >= kDimDependencyCount) return;
    cache->depends_on_parts[(*count)++] = part_id;
}

namespace {

void add_point_owner(Document* doc, DimensionDisplayCache* cache, int* count, int point) {
    const int n = std::abs(point);
    if (n < 1 || n > doc->points.count) return;
    const int part = doc_part_of_point(*doc, n);
    if (part >= 1) dim_display_add_part(cache, count, doc_part_id(*doc, part));
}

}  // namespace

void dim_display_add_ref_parts(Document* doc, DimensionDisplayCache* cache, int* count,
                               const DimensionRef& ref) {
    switch (ref.kind) {
        case 1:
            add_point_owner(doc, cache, count, ref.point);
            break;
        case 2:
            if (ref.part >= 1 && ref.part <= doc->parts.count)
                dim_display_add_part(cache, count, doc_part_id(*doc, ref.part));
            break;
        case 3: {
            const int target = ref.dimension;
            if (target < 1 || target > dim_count(doc, -1) || dim_section_key(doc, target) != 0)
                break;
            int p[3] = {};
            dim_get_radial_points(doc, target, &p[0], &p[1], &p[2], 0);
            for (int n : p) add_point_owner(doc, cache, count, n);
            break;
        }
        default:
            break;
    }
}

int dim_text_axes(Document* doc, const DimensionKey& key, const ViewTransform* view,
                  const AnnotationPoint& a, const AnnotationPoint& b, double angle, int* side) {
    DimensionDisplayCache* cache = dim_display_cache(doc, key.sheet, key.index);
    int direction = 1;
    *side = 1;
    if (!cache) return direction;
    cache->text_axes_valid = 0;
    cache->text_axis_x[0] = cache->text_axis_x[1] = 0.0;
    cache->text_axis_y[0] = cache->text_axis_y[1] = 0.0;

    double d[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
    const double dl = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (dl > tol)
        for (double& c : d) c /= dl;
    double n[3] = {cache->frame.normal.x, cache->frame.normal.y, cache->frame.normal.z};
    if (n[1] > 0.0) {
        for (double& c : n) c = -c;
        direction = -1;
        *side = -1;
    }
    // A world direction seen in the view, from the line's first point.
    double x0 = 0, y0 = 0;
    geom_project_point_to_view(view, a.x, a.y, a.z, &x0, &y0);
    auto project = [&](const double v[3], double out[2]) {
        double x1 = 0, y1 = 0;
        geom_project_point_to_view(view, a.x + v[0], a.y + v[1], a.z + v[2], &x1, &y1);
        out[0] = x1 - x0;
        out[1] = y1 - y0;
    };
    double pd[2];
    project(d, pd);
    if (std::fabs(turn_remainder(math_atan2_deg(pd[0], pd[1]) - angle)) > 0.5) {
        for (double& c : d) c = -c;
        pd[0] = -pd[0];
        pd[1] = -pd[1];
        *side = -1;
        direction = -direction;
    }
    const double nd[3] = {n[1] * d[2] - n[2] * d[1], n[2] * d[0] - n[0] * d[2],
                          n[0] * d[1] - n[1] * d[0]};
    double pc[2];
    project(nd, pc);
    // The projected lengths are worked out only where they are used: an
    // orthographic view needs them for the text axes alone.
    const bool orthographic = view && view->kind == kViewOrthographic;
    double ld = 0.0, lc = 0.0;
    auto measure = [&] {
        ld = std::hypot(pd[0], pd[1]);
        lc = std::hypot(pc[0], pc[1]);
    };
    if (!orthographic) measure();
    const double lengths = orthographic ? 1.0 : ld * lc;
    const double cross = pc[1] * pd[0] - pd[1] * pc[0];
    if (lengths < tol || std::fabs(cross / lengths) < tol) return direction;
    if (cross > 0.0) {
        pc[0] = -pc[0];
        pc[1] = -pc[1];
        direction = -direction;
        *side = -*side;
    }
    const int plane = dim_plane(doc, key.index, key.sheet);
    if (std::abs(plane) < 4 || !doc->settings.axo_masstext_3d) return direction;
    if (orthographic) measure();
    if (ld > tol && lc > tol) {
        cache->text_axes_valid = 1;
        cache->text_axis_x[0] = pd[0] / ld;
        cache->text_axis_x[1] = pd[1] / ld;
        cache->text_axis_y[0] = pc[0] / lc;
        cache->text_axis_y[1] = pc[1] / lc;
    }
    return direction;
}

int dim_terminator_side(const PlaneFrame& frame, int plane) {
    const double c[3] = {frame.normal.x, frame.normal.y, frame.normal.z};
    int best = 0;
    for (int k = 1; k < 3; ++k)
        if (std::fabs(c[k]) > std::fabs(c[best])) best = k;
    double value = c[best];
    if (best != 1) value = -value;
    int side = value > 0.0 ? 1 : value < 0.0 ? -1 : 0;
    if (plane == -1 || plane == -2 || plane == -3) side = -side;
    return side;
}

// ---- reading the box ---------------------------------------------------------------------

void dim_display_box(Document* doc, int index, const ViewTransform* view, double out[8],
                     int sheet) {
    const DimensionDisplayCache* c = dim_display_cache(doc, sheet, index);
    if (!c) return;
    for (int k = 0; k < 4; ++k) {
        double x = 0, y = 0, z = 0;
        ogl2_plane_point_to_world(c->text_box[k][0], c->text_box[k][1], &x, &y, &z, &c->frame);
        geom_project_point_to_view(view, x, y, z, &out[2 * k], &out[2 * k + 1]);
    }
}

void dim_display_extents(Document* doc, int index, int code, double* out_u, double* out_v,
                         int sheet) {
    const DimensionDisplayCache* c = dim_display_cache(doc, sheet, index);
    if (!c) return;
    // Corner pairs whose middle is the point of a code (a corner: twice).
    int i = -1, j = -1;
    switch (code) {
        case 1:
        case 12:
            i = j = 0;
            break;
        case 7:
            i = j = 1;
            break;
        case 9:
            i = j = 2;
            break;
        case 3:
            i = j = 3;
            break;
        case 2:
            i = 0, j = 3;
            break;
        case 4:
        case 15:
            i = 0, j = 1;
            break;
        case 5:
            i = 0, j = 2;
            break;
        case 6:
            i = 2, j = 3;
            break;
        case 8:
        case 18:
            i = 1, j = 2;
            break;
        default:
            return;
    }
    *out_u = 0.5 * (c->text_box[i][0] + c->text_box[j][0]);
    *out_v = 0.5 * (c->text_box[i][1] + c->text_box[j][1]);
}
