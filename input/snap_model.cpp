// The object-snap tests on the model (see snap_model.h). They run on every
// pointer move: parts are culled by their boxes against the aperture's
// frustum before any point or edge is projected, and the face test walks
// the cached hierarchies front to back.
#include "input/snap_model.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "app/services_used.h"
#include "foundation/degree_math.h"
#include "foundation/geometry.h"
#include "foundation/renderer_records.h"
#include "foundation/view_clip.h"
#include "model/ray_triangle.h"
#include "input/pick_state.h"
#include "input/point_services.h"
#include "input/services_used.h"
#include "input/ucs.h"
#include "model/bvh.h"
#include "model/face_centres.h"
#include "model/geometry_tables.h"
#include "model/groups.h"
#include "model/layers.h"
#include "model/normals.h"
#include "model/part_boxes.h"
#include "model/part_table.h"
#include "model/ref_points.h"
#include "ogl2/face_tessellation.h"
#include "ogl2/services_used.h"
#include "ogl2/view_projection.h"
#include "ogl2/view_transform.h"
#include "views/view_navigation.h"

namespace {

constexpr double tol = geom_tolerance;
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr int kPlanesUsed = 5;  // the far plane never culls

constexpr int kKindRefPoint = 2, kCaptionRefPoint = 19601;
constexpr int kKindPoint = 3, kCaptionPoint = 19602;
constexpr int kKindEdgeCentre = 4, kCaptionEdgeCentre = 19604;
constexpr int kKindEdge = 5, kCaptionEdge = 19603;
constexpr int kKindFace = 15, kCaptionFace = 19615;
constexpr int kKindFaceCentre = 22, kCaptionFaceCentre = 19616;
constexpr int kKindGroupRefPoint = 26, kCaptionGroupRefPoint = 19545;

const ViewTransform* transform_of(const PickContext* c) {
    return c->camera != nullptr ? c->camera : &c->view;
}

Point3 project(const ViewTransform* vt, const Point3& p) {
    Point3 v{};
    ogl2_camera_project_point(vt, &v, &p);
    return v;
}

Point3 point_of(const Document& doc, int number) {
    Point3 p{};
    doc_point(doc, 0, number, &p.x, &p.y, &p.z);
    return p;
}

double dist2(double ax, double ay, double bx, double by) {
    return (ax - bx) * (ax - bx) + (ay - by) * (ay - by);
}

// A part is snapped to only where the model views show it: a part on a
// hidden layer is no more there for the pointer than for the eye (the
// layer's selectable switch alone can stay on while only its visibility was
// switched off).
bool takes_part(Document* doc, int part, const PickState* state) {
    if (!doc_part_is_selectable(*doc, part) || !doc_part_is_visible(*doc, part, 0, 0)) return false;
    return state == nullptr ||
           (!pick_part_excluded(part, state) && pick_part_included(part, state));
}

bool on_plane(const PickState* state, const Point3& p) {
    return std::fabs(geom_point_plane_offset(&p, &state->plane_point, &state->plane_normal)) <= tol;
}

// The aperture's frustum around the cursor, in the box-test form.
struct Frustum {
    double planes[42];
    explicit Frustum(const PickContext* c) {
        ViewTransform vt = *transform_of(c);
        double p[24];
        geom_view_box_clip_planes(&vt, c->cursor_x, c->cursor_y, c->pick_radius, p);
        geom_frustum_planes_prepare(6, planes, p);
    }
    bool outside(const double box[6]) const {
        return view_box_outside_planes(kPlanesUsed, planes, box) != 0;
    }
    bool part_outside(Document* doc, int part) const {
        double b[6];
        if (doc_part_bounding_box(doc, part, &b[0], &b[3], &b[1], &b[4], &b[2], &b[5]) != 0)
            return true;
        return outside(b);
    }
};

// A projected candidate lies in the window and, in a perspective view, not
// in front of the near distance.
bool usable(const ViewTransform* vt, const Point3& v) {
    if (v.x < std::min(vt->x0, vt->x1) || v.x > std::max(vt->x0, vt->x1) ||
        v.y < std::min(vt->y0, vt->y1) || v.y > std::max(vt->y0, vt->y1))
        return false;
    return vt->kind == kViewOrthographic || v.z >= vt->near_depth;
}

// The nearest candidate so far: a nearer one replaces it; one as near
// within the tolerance only when it lies in front of it.
struct Best {
    double d, depth = kInfinity;
    explicit Best(double aperture) : d(aperture * aperture - tol) {}
    bool accepts(double dd, double dep) const {
        if (dd >= d + tol) return false;
        return !(dd > d - tol && dep >= depth);
    }
    void take(double dd, double dep) {
        d = dd;
        depth = dep;
    }
};

// What must be seen from the eye: with the solid display on everything
// unless Alt is held; with it off, points and edge feet while Alt is held.
struct Visibility {
    bool centres;
    bool points;
    explicit Visibility(const PickContext* c) {
        const bool solid = ui2_view_solid(-1, 0) != 0;
        const bool alt = c->alt != 0;
        centres = solid && !alt;
        points = solid != alt;
    }
};

// The visibility tests' stacks, kept for the program's run: every cast
// grows them to the hierarchy it walks, so a pointer move over a model
// already walked allocates nothing.
struct KeptStacks {
    TraversalStacks stacks{};
    bool ready = false;
    KeptStacks() = default;
    KeptStacks(const KeptStacks&) = delete;
    KeptStacks& operator=(const KeptStacks&) = delete;
    ~KeptStacks() {
        if (ready) hidden_free_stacks(&stacks);
    }
};

// What the visibility tests of one call use; null when the stacks cannot be
// made (no model hierarchy, or no memory).
struct Scratch {
    Document* doc;
    explicit Scratch(Document* d) : doc(d) {}
    TraversalStacks* get() {
        static KeptStacks kept;
        if (!kept.ready) kept.ready = hidden_alloc_stacks(doc, &kept.stacks, nullptr) == 0;
        return kept.ready ? &kept.stacks : nullptr;
    }
};

// The nearest candidate of a kind, and the accept step that the kinds
// looking for the nearest candidate share: a candidate that the aperture
// and the depth order accept (asked first, with `accepts`) is taken unless
// the kind's visibility cast, when it is asked for, finds it hidden. A cast
// without room for its stacks takes nothing and sets `failed`: the search
// ends there.
struct Nearest {
    Best best;
    Scratch scratch;
    int found = 0, part = 0;
    Point3 point{};
    bool failed = false;
    Nearest(Document* doc, double aperture) : best(aperture), scratch(doc) {}
    bool accepts(double d, double depth) const { return best.accepts(d, depth); }
    // visible(stacks) casts for the candidate. True when it was taken.
    template <typename Visible>
    bool offer(double d, double depth, bool cast, Visible visible, int element, int owner,
               const Point3& p) {
        if (cast) {
            TraversalStacks* stacks = scratch.get();
            failed = stacks == nullptr;
            if (failed || !visible(stacks)) return false;
        }
        best.take(d, depth);
        found = element;
        part = owner;
        point = p;
        return true;
    }
};

// Stores a snapped world point into the context: the user-coordinate copy
// (with plane mode 2 moved onto the working depth along the pane's normal
// axis when `to_depth`), the view position and the plane coordinates at the
// working depth.
void store_point(Document* doc, PickContext* c, const PointInputSettings* settings,
                 const PickState* state, const Point3& world, bool to_depth) {
    const ViewTransform* vt = transform_of(c);
    const double depth = snap_depth(settings);
    c->snapped = world;
    input_world_to_ucs_safe(*doc, &c->snapped_ucs, &world, 1);
    if (to_depth && state != nullptr && state->plane_mode == 2) {
        int first = 1, second = 2, normal = c->plane_axes[2];
        if (normal < 1 || normal > 3) geom_plane_axes(c->view_type, &first, &second, &normal);
        double* axis =
            normal == 1 ? &c->snapped_ucs.x : (normal == 2 ? &c->snapped_ucs.y : &c->snapped_ucs.z);
        *axis = depth;
        input_ucs_to_world_safe(*doc, &c->snapped, &c->snapped_ucs, 1);
    }
    const Point3 v = project(vt, c->snapped);
    c->snapped_x = v.x;
    c->snapped_y = v.y;
    ogl2_view_point_to_plane_coords(doc, c->view_type, vt, v.x, v.y, depth, &c->snapped_plane_s,
                                    &c->snapped_plane_t);
}

// A reference point hit: its own view position, the plane coordinates of
// the pointer at the working depth.
void store_ref_point(Document* doc, PickContext* c, const PointInputSettings* settings,
                     const Point3& world, const Point3& view) {
    const ViewTransform* vt = transform_of(c);
    c->snapped = world;
    input_world_to_ucs_safe(*doc, &c->snapped_ucs, &world, 1);
    c->snapped_x = view.x;
    c->snapped_y = view.y;
    ogl2_view_point_to_plane_coords(doc, c->view_type, vt, c->cursor_x, c->cursor_y,
                                    snap_depth(settings), &c->snapped_plane_s, &c->snapped_plane_t);
}

// With the plane constraint on, a reference point must lie within the
// aperture of the pointer ray's point at the working depth.
bool near_working_depth(Document* doc, const PickContext* c, const PointInputSettings* settings,
                        const PickState* state, const Point3& world) {
    if (state == nullptr || state->plane_mode == 0) return true;
    Point3 q{};
    ogl2_view_point_to_model_at_depth(*doc, c->view_type, transform_of(c), c->cursor_x, c->cursor_y,
                                      snap_depth(settings), &q);
    const double dx = world.x - q.x, dy = world.y - q.y, dz = world.z - q.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz) <= c->pick_radius;
}

// The result names the snap kind that took the point.
void mark(SnapResult* result, int kind, int caption, uint64_t flag) {
    result->kind = kind;
    result->caption = caption;
    result->flags |= flag;
}

// The reference points of a group or a part, as the shared search below asks
// for them: how many owner o has (0 when it is not searched), point i of it
// (false when it is left out), and what the result records of the one taken.
struct GroupRefPoints {
    Document* doc;
    const PickState* state;
    int count(int g) const {
        const int n = doc_group_ref_point_count(doc, g, -1);
        return n >= 1 && doc_group_any_member_on_visible_layer(doc, g, 0, 0) ? n : 0;
    }
    bool point(int g, int i, Point3* p) const {
        if (state != nullptr && pick_group_ref_excluded(state, g, i)) return false;
        doc_group_ref_point(*doc, g, i, &p->x, &p->y, &p->z);
        return true;
    }
    void record(SnapResult* result, int g, int i) const {
        mark(result, kKindGroupRefPoint, kCaptionGroupRefPoint, kSnapGroupRefPoints);
        result->group = g;
        result->group_ref_point = i;
    }
};

struct PartRefPoints {
    Document* doc;
    const PickState* state;
    Frustum frustum;
    int count(int part) const {
        const int n = doc_part_ref_point_count(*doc, part);
        if (n < 1 || !takes_part(doc, part, state)) return 0;
        double box[6] = {kInfinity, kInfinity, kInfinity, -kInfinity, -kInfinity, -kInfinity};
        for (int i = 1; i <= n; ++i) {
            double q[3];
            doc_part_ref_point(*doc, part, i, &q[0], &q[1], &q[2]);
            for (int a = 0; a < 3; ++a) {
                box[a] = std::min(box[a], q[a]);
                box[3 + a] = std::max(box[3 + a], q[a]);
            }
        }
        return frustum.outside(box) ? 0 : n;
    }
    bool point(int part, int i, Point3* p) const {
        doc_part_ref_point(*doc, part, i, &p->x, &p->y, &p->z);
        return true;
    }
    void record(SnapResult* result, int part, int i) const {
        mark(result, kKindRefPoint, kCaptionRefPoint, kSnapRefPoints);
        result->part = part;
        result->ref_point = i;
    }
};

// The search and accept step of the reference-point kinds over owners
// first..last: the first point within the aperture is taken, nearest or
// not; 0 then, and 1 when none lies within it or the first one within it
// lies off the working depth.
template <typename Kind>
int snap_ref_points(Document* doc, PickContext* c, SnapResult* result,
                    const PointInputSettings* settings, const PickState* state, int first, int last,
                    const Kind& kind) {
    const double limit = c->pick_radius * c->pick_radius;
    for (int o = first; o <= last; ++o) {
        const int count = kind.count(o);
        for (int i = 1; i <= count; ++i) {
            Point3 p{};
            if (!kind.point(o, i, &p)) continue;
            const Point3 v = project(transform_of(c), p);
            if (dist2(v.x, v.y, c->cursor_x, c->cursor_y) >= limit) continue;
            if (!near_working_depth(doc, c, settings, state, p)) return 1;
            store_ref_point(doc, c, settings, p, v);
            kind.record(result, o, i);
            return 0;
        }
    }
    return 1;
}

// The nearest candidate's point becomes the snapped point (at the working
// depth with `to_depth`) and the result names its kind and part. False,
// with nothing stored, when the kind took no candidate.
bool store_nearest(const Nearest& near, Document* doc, PickContext* c,
                   const PointInputSettings* settings, const PickState* state, bool to_depth,
                   SnapResult* result, int kind, int caption, uint64_t flag) {
    if (near.found == 0) return false;
    store_point(doc, c, settings, state, near.point, to_depth);
    mark(result, kind, caption, flag);
    result->part = near.part;
    return true;
}

void face_normal_ucs(Document* doc, int part, int face, Point3* out) {
    doc_part_face_normals_build(doc, part);
    doc_part_face_normal_ucs(doc, part, face, &out->x, &out->y, &out->z);
}

// ---- filters of the visibility casts --------------------------------------------------------

struct Ignored {
    int point;  // faces holding this point do not block (0: none)
    int face1, face2;
};

int shown_part(Document* doc, int part, void*) {
    return doc_part_is_visible(*doc, part, 0, 0);
}

int face_without_point(Document* doc, int, int face, void* data) {
    const int point = static_cast<const Ignored*>(data)->point;
    int count = 0;
    const int* list = doc_face_index_list_and_count(*doc, 0, face, &count);
    if (list == nullptr) return 1;
    for (int i = 0; i < count; ++i)
        if (std::abs(list[i]) == point) return 0;
    return 1;
}

int face_not_ignored(Document*, int, int face, void* data) {
    const auto* ignored = static_cast<const Ignored*>(data);
    return face != ignored->face1 && face != ignored->face2;
}

// ---- the face test's walk ---------------------------------------------------------------------

// Front to back along the ray; nodes the ray enters beyond its current
// limit are skipped. The stack needs the hierarchy's depth + 1 entries.
template <typename Visit>
void walk(const BvhNode* nodes, const int* index, BvhWalkEntry* stack, const BvhRay* ray,
          Visit&& visit) {
    bvh_walk_front_to_back(nodes, index, stack, ray, [&](int primitive) {
        visit(primitive);
        return false;
    });
}

}  // namespace

// ---- visibility -------------------------------------------------------------------------------

int snap_point_visible(Document* doc, const ViewTransform* transform, int, int point,
                       TraversalStacks* scratch, const PickState*) {
    Ignored ignored{point, 0, 0};
    const Point3 p = point_of(*doc, point);
    return hidden_cast_ray(doc, &p, transform, scratch, shown_part, face_without_point, &ignored) >
           0;
}

int snap_edge_point_visible(Document* doc, const ViewTransform* transform, int, int edge,
                            const Point3* point, TraversalStacks* scratch, const PickState*) {
    Ignored ignored{0, 0, 0};
    doc_edge_faces(*doc, 0, edge, &ignored.face1, &ignored.face2);
    return hidden_cast_ray(doc, point, transform, scratch, shown_part, face_not_ignored, &ignored) >
           0;
}

int snap_face_centre_visible(Document* doc, const ViewTransform* transform, int, int face,
                             const Point3* point, TraversalStacks* scratch, const PickState*) {
    Ignored ignored{0, face, face};
    return hidden_cast_ray(doc, point, transform, scratch, shown_part, face_not_ignored, &ignored) >
           0;
}

// ---- points -----------------------------------------------------------------------------------

int snap_group_reference_points(Document* doc, PickContext* context, SnapResult* result,
                                PointInputSettings* settings, PickState* state) {
    if (doc_group_ref_point_total(*doc) < 1) return 1;
    return snap_ref_points(doc, context, result, settings, state, 1, doc->groups.count,
                           GroupRefPoints{doc, state});
}

int snap_part_reference_points(Document* doc, PickContext* context, SnapResult* result,
                               PointInputSettings* settings, PickState* state, int first_part,
                               int last_part) {
    return snap_ref_points(doc, context, result, settings, state, std::max(first_part, 1),
                           std::min(last_part, doc->parts.count),
                           PartRefPoints{doc, state, Frustum(context)});
}

int snap_part_points(Document* doc, PickContext* context, SnapResult* result,
                     PointInputSettings* settings, PickState* state, int first_part, int last_part,
                     const PlotViewport*, int) {
    if (state == nullptr || (state->snap_mode & kSnapPoints) == 0) return 1;
    const ViewTransform* vt = transform_of(context);
    const Frustum frustum(context);
    const Visibility visibility(context);
    Nearest near(doc, context->pick_radius);
    first_part = std::max(first_part, 1);
    last_part = std::min(last_part, doc->parts.count);
    for (int part = first_part; part <= last_part; ++part) {
        if (!takes_part(doc, part, state) || frustum.part_outside(doc, part)) continue;
        const int first = doc_part_first_point(*doc, part), last = doc_part_last_point(*doc, part);
        for (int k = first; k >= 1 && k <= last; ++k) {
            if (pick_point_excluded(k, state)) continue;
            const Point3 p = point_of(*doc, k);
            const Point3 v = project(vt, p);
            if (!usable(vt, v)) continue;
            const double d = dist2(v.x, v.y, context->cursor_x, context->cursor_y);
            if (!near.accepts(d, v.z)) continue;
            if (state->plane_mode == 1 && !on_plane(state, p)) continue;
            near.offer(
                d, v.z, visibility.points,
                [&](TraversalStacks* t) { return snap_point_visible(doc, vt, part, k, t, state); },
                k, part, p);
            if (near.failed) return 1;
        }
    }
    if (!store_nearest(near, doc, context, settings, state, true, result, kKindPoint, kCaptionPoint,
                       kSnapPoints))
        return 1;
    result->point = near.found;
    return 0;
}

void snap_points_of_parts(Document* doc, PickContext* context, SnapResult* result,
                          PointInputSettings* settings, PickState* state,
                          const PlotViewport* viewport, int flags) {
    if (!ui2_view_objects(-1, 0)) return;
    const uint64_t mode = state != nullptr ? state->snap_mode : 0;
    int first = 1, last = doc->parts.count;
    if (state != nullptr && state->part_restriction >= 1) first = last = state->part_restriction;
    if (mode & kSnapGroupRefPoints)
        snap_group_reference_points(doc, context, result, settings, state);
    if (mode & kSnapRefPoints) {
        SnapResult part_hit = *result;
        if (snap_part_reference_points(doc, context, &part_hit, settings, state, first, last) ==
            0) {
            // A part's reference point replaces a group's found just before.
            if (part_hit.flags & kSnapGroupRefPoints) {
                part_hit.flags &= ~kSnapGroupRefPoints;
                part_hit.group = 0;
                part_hit.group_ref_point = 0;
            }
            *result = part_hit;
        }
    }
    if (result->kind == 0)
        snap_part_points(doc, context, result, settings, state, first, last, viewport, flags);
}

// ---- edges ------------------------------------------------------------------------------------

int snap_edges_of_parts(Document* doc, PickContext* context, SnapResult* result,
                        PointInputSettings* settings, PickState* state, int first_part,
                        int last_part, const PlotViewport*, int) {
    result->edge = 0;
    result->flags &= ~kSnapEdges;
    first_part = std::max(first_part, 1);
    last_part = std::min(last_part, doc->parts.count);
    if (first_part > last_part) return 0;
    const uint64_t mode = state != nullptr ? state->snap_mode : 0;
    const int plane_mode = state != nullptr ? state->plane_mode : 0;
    const int filter = pick_edge_visibility_filter(-1);
    const ViewTransform* vt = transform_of(context);
    const bool ortho = vt->kind == kViewOrthographic;
    const Frustum frustum(context);
    const Visibility visibility(context);
    Nearest near(doc, context->pick_radius);
    bool centre = false;
    const double cx = context->cursor_x, cy = context->cursor_y;

    for (int part = first_part; part <= last_part; ++part) {
        if (doc_part_edge_count(*doc, part) < 1 || !takes_part(doc, part, state) ||
            frustum.part_outside(doc, part))
            continue;
        const int first = doc_part_first_edge(*doc, part), last = doc_part_last_edge(*doc, part);
        for (int e = first; e >= 1 && e <= last; ++e) {
            int f1 = 0, f2 = 0, sa = 0, sb = 0;
            doc_edge_faces(*doc, 0, e, &f1, &f2);
            if ((mode & kSnapFaceEdgesOnly) && f1 == 0) continue;
            doc_edge_points_signed(*doc, 0, e, &sa, &sb);
            const int a = std::abs(sa), b = std::abs(sb);
            if (state != nullptr &&
                (pick_point_excluded(a, state) || pick_point_excluded(b, state)))
                continue;
            if ((filter == 2 && sa < 0) || (filter == 3 && sa > 0)) continue;
            Point3 pa = point_of(*doc, a), pb = point_of(*doc, b);
            if (plane_mode == 1 && !(on_plane(state, pa) && on_plane(state, pb))) continue;

            if (mode & kSnapEdgeCentres) {
                const Point3 m{(pa.x + pb.x) / 2, (pa.y + pb.y) / 2, (pa.z + pb.z) / 2};
                const Point3 v = project(vt, m);
                const double d = dist2(v.x, v.y, cx, cy);
                if (usable(vt, v) && near.accepts(d, v.z) &&
                    near.offer(
                        d, v.z, visibility.centres,
                        [&](TraversalStacks* t) {
                            return snap_edge_point_visible(doc, vt, part, e, &m, t, state);
                        },
                        e, part, m)) {
                    centre = true;
                    continue;
                }
                if (near.failed) return 0;
            }
            if (centre || (mode & kSnapEdges) == 0) continue;

            // The cursor's foot on the projected edge; in a perspective view
            // the edge is first cut at the near distance.
            Point3 va = project(vt, pa), vb = project(vt, pb);
            if (!ortho) {
                const double n = vt->near_depth;
                if (va.z < n && vb.z < n) continue;
                if (va.z < n || vb.z < n) {
                    const double s = (n - va.z) / (vb.z - va.z);
                    const Point3 cut{pa.x + s * (pb.x - pa.x), pa.y + s * (pb.y - pa.y),
                                     pa.z + s * (pb.z - pa.z)};
                    (va.z < n ? pa : pb) = cut;
                    va = project(vt, pa);
                    vb = project(vt, pb);
                }
            }
            const double dx = vb.x - va.x, dy = vb.y - va.y;
            const double len2 = dx * dx + dy * dy;
            if (std::sqrt(len2) < tol) continue;
            const double u = ((cx - va.x) * dx + (cy - va.y) * dy) / len2;
            if (u < 0.0 || u > 1.0) continue;
            double depth = 0.0, s = u;
            if (ortho) {
                depth = va.z + u * (vb.z - va.z);
            } else {
                depth = 1.0 / (u / vb.z + (1.0 - u) / va.z);
                s = u * depth / vb.z;
            }
            const Point3 foot{va.x + u * dx, va.y + u * dy, depth};
            const double d = dist2(foot.x, foot.y, cx, cy);
            if (!usable(vt, foot) || !near.accepts(d, depth)) continue;
            const Point3 p{pa.x + s * (pb.x - pa.x), pa.y + s * (pb.y - pa.y),
                           pa.z + s * (pb.z - pa.z)};
            near.offer(
                d, depth, visibility.points,
                [&](TraversalStacks* t) {
                    return snap_edge_point_visible(doc, vt, part, e, &p, t, state);
                },
                e, part, p);
            if (near.failed) return 0;
        }
    }
    const bool stored = centre
                            ? store_nearest(near, doc, context, settings, state, true, result,
                                            kKindEdgeCentre, kCaptionEdgeCentre, kSnapEdgeCentres)
                            : store_nearest(near, doc, context, settings, state, true, result,
                                            kKindEdge, kCaptionEdge, kSnapEdges);
    if (!stored) return 0;
    result->edge = near.found;
    return 1;
}

namespace {

// The part range of the edge tests: the restricted part, or every part.
void edge_range(const Document& doc, const PickState* state, int* first, int* last,
                bool* restricted_without_edges) {
    *first = 1;
    *last = doc.parts.count;
    *restricted_without_edges = false;
    const int r = state != nullptr ? state->part_restriction : 0;
    if (r < 1) return;
    if (doc_part_edge_count(doc, r) > 0) {
        *first = *last = r;
    } else {
        *restricted_without_edges = true;
    }
}

}  // namespace

void snap_body_edges(Document* doc, PickContext* context, SnapResult* result,
                     PointInputSettings* settings, PickState* state, const PlotViewport* viewport,
                     int flags) {
    if (!ui2_view_objects(-1, 0)) return;
    int first = 0, last = 0;
    bool without_edges = false;
    edge_range(*doc, state, &first, &last, &without_edges);
    if (snap_edges_of_parts(doc, context, result, settings, state, first, last, viewport, flags) ==
        0)
        return;
    if (state == nullptr || (state->snap_mode & kSnapParallelEdges) == 0) return;
    // The edge's direction in the view's plane, against the reference angle.
    const ViewTransform* vt = transform_of(context);
    int a = 0, b = 0;
    doc_edge_points(*doc, 0, result->edge, &a, &b);
    const Point3 pa = point_of(*doc, a), pb = point_of(*doc, b);
    double sa = 0, ta = 0, sb = 0, tb = 0;
    ogl2_model_point_to_plane_coords(doc, context->view_type, vt, pa.x, pa.y, pa.z, &sa, &ta);
    ogl2_model_point_to_plane_coords(doc, context->view_type, vt, pb.x, pb.y, pb.z, &sb, &tb);
    const double angle = std::fmod(math_atan2_deg(sb - sa, tb - ta), 180.0);
    double diff = std::fabs(std::fmod(angle - state->reference_angle, 180.0));
    diff = std::min(diff, 180.0 - diff);
    if (diff < 1.0) result->flags |= kSnapParallelEdges;
}

int snap_edges_all_parts(Document* doc, PickContext* context, SnapResult* result,
                         PointInputSettings* settings, PickState* state) {
    int first = 0, last = 0;
    bool without_edges = false;
    edge_range(*doc, state, &first, &last, &without_edges);
    if (without_edges) return 0;
    return snap_edges_of_parts(doc, context, result, settings, state, first, last, nullptr, 0);
}

// ---- faces ------------------------------------------------------------------------------------

void snap_face(Document* doc, PickContext* context, SnapResult* result,
               PointInputSettings* settings, PickState* state, const PlotViewport*, int) {
    const ViewTransform* vt = transform_of(context);
    Point3 origin{}, dir{};
    ogl2_camera_pick_ray(vt, &origin, &dir, context->cursor_x, context->cursor_y);
    int counter = 0;
    BvhNode* nodes = nullptr;
    int* index = nullptr;
    if (doc_model_bvh(doc, &counter, &nodes, &index) != 0 || nodes == nullptr) return;
    // The stacks kept with the model hierarchy: a pointer move allocates
    // nothing.
    BvhWalkEntry* model_stack = doc_model_bvh_walk_stack(doc);
    if (model_stack == nullptr) return;
    BvhRay ray;
    geom_ray_setup(&ray, &origin, &dir, kInfinity, 1);
    const double o[3] = {origin.x, origin.y, origin.z};
    const double d[3] = {dir.x, dir.y, dir.z};
    int best_part = 0, best_face = 0;
    bool failed = false;
    walk(nodes, index, model_stack, &ray, [&](int p) {
        if (failed || !takes_part(doc, p, state)) return;
        if (ogl2_part_triangles_ensure(doc, p) < 0) return;
        int pc = 0;
        BvhNode* pn = nullptr;
        int* pi = nullptr;
        if (doc_part_bvh(doc, p, &pc, &pn, &pi) != 0 || pn == nullptr) return;
        BvhWalkEntry* part_stack = doc_part_bvh_walk_stack(doc, doc_part_bvh_depth(doc, p));
        if (part_stack == nullptr) {
            failed = true;
            return;
        }
        int count = 0;
        const int* corners = nullptr;
        if (ogl2_part_triangles_get(*doc, p, &count, &corners) != 0) return;
        const int offset = doc_part_first_point(*doc, p) - 1;
        const int points = doc_part_point_count(*doc, p);
        walk(pn, pi, part_stack, &ray, [&](int k) {
            const int* c = &corners[3 * k];
            if (std::min({c[0], c[1], c[2]}) < 1 || std::max({c[0], c[1], c[2]}) > points) return;
            const int tri[3] = {c[0] + offset, c[1] + offset, c[2] + offset};
            double t = 0, w1 = 0, w2 = 0;
            if (geom_ray_hits_triangle(*doc, p, tri, o, d, &t, &w1, &w2) == 0 ||
                t >= ray.max_distance)
                return;
            // Only the front of a face counts.
            if (geom_direction_behind_triangle(*doc, p, tri, &dir) == 0) return;
            ray.max_distance = t;
            best_part = p;
            best_face = ogl2_face_of_triangle(*doc, p, k);
        });
    });
    if (failed || best_part == 0 || !takes_part(doc, best_part, state)) return;
    const Point3 hit{origin.x + ray.max_distance * dir.x, origin.y + ray.max_distance * dir.y,
                     origin.z + ray.max_distance * dir.z};
    if (state != nullptr && state->plane_mode != 0 && !on_plane(state, hit)) return;
    store_point(doc, context, settings, state, hit, false);
    mark(result, kKindFace, kCaptionFace, kSnapFaces);
    result->part = best_part;
    result->face = best_face;
    face_normal_ucs(doc, best_part, best_face, &result->vector);
}

int snap_face_centre(Document* doc, PickContext* context, SnapResult* result,
                     PointInputSettings* settings, PickState* state, const PlotViewport*, int) {
    const ViewTransform* vt = transform_of(context);
    const Frustum frustum(context);
    const Visibility visibility(context);
    Nearest near(doc, context->pick_radius);
    for (int part = 1; part <= doc->parts.count; ++part) {
        if (!takes_part(doc, part, state) || frustum.part_outside(doc, part)) continue;
        if (doc_part_face_centres_build(doc, part) < 0) continue;
        const int first = doc_part_first_face(*doc, part), last = doc_part_last_face(*doc, part);
        for (int f = first; f >= 1 && f <= last; ++f) {
            Point3 c{};
            if (doc_part_face_centre(doc, part, f, &c.x, &c.y, &c.z) != 0) continue;
            const Point3 v = project(vt, c);
            if (!usable(vt, v)) continue;
            const double d = dist2(v.x, v.y, context->cursor_x, context->cursor_y);
            if (!near.accepts(d, v.z)) continue;
            if (state != nullptr && state->plane_mode == 1 && !on_plane(state, c)) continue;
            near.offer(
                d, v.z, visibility.centres,
                [&](TraversalStacks* t) {
                    return snap_face_centre_visible(doc, vt, part, f, &c, t, state);
                },
                f, part, c);
            if (near.failed) return 1;
        }
    }
    if (!store_nearest(near, doc, context, settings, state, false, result, kKindFaceCentre,
                       kCaptionFaceCentre, kSnapFaceCentres))
        return 1;
    result->face = near.found;
    face_normal_ucs(doc, near.part, near.found, &result->vector);
    return 0;
}
