// The object-snap tests on the model itself: points and reference points of
// parts, reference points of groups, edges and their centres, the face the
// pick ray meets first, and face centres. Each test leaves the SnapResult
// alone or fills it (kind, caption, hit flag, element numbers) together with
// the snapped fields of the PickContext (view position, plane coordinates,
// world point and its user-coordinate copy). The object snap runs them in
// its fixed order; the auxiliary-geometry tests use the edge test. Prefix
// snap_. UI thread only.
//
// Distances are squared view distances from the cursor against the
// context's aperture; of two candidates within the tolerance of each other
// the one with the smaller view depth wins. With the solid display on, what
// is snapped must be seen from the eye; holding Alt inverts that for points
// and edge feet. `viewport` and `flags`: the snap engine passes null and 0,
// and parts then count when they are selectable.
#pragma once

#include "foundation/pick_records.h"

struct Document;
struct PlotViewport;
struct TraversalStacks;
struct ViewTransform;

// Group reference points (bit 32), part reference points (0x2), then, while
// nothing was hit, part points (0x1) over the restricted part or all parts.
// Nothing while the objects are not shown.
void snap_points_of_parts(Document* doc, PickContext* context, SnapResult* result,
                          PointInputSettings* settings, PickState* state,
                          const PlotViewport* viewport, int flags);
// The three point tests: 0 on a hit, 1 otherwise. The reference-point tests
// take the first point within the aperture, the point test the nearest.
int snap_group_reference_points(Document* doc, PickContext* context, SnapResult* result,
                                PointInputSettings* settings, PickState* state);
int snap_part_reference_points(Document* doc, PickContext* context, SnapResult* result,
                               PointInputSettings* settings, PickState* state, int first_part,
                               int last_part);
int snap_part_points(Document* doc, PickContext* context, SnapResult* result,
                     PointInputSettings* settings, PickState* state, int first_part, int last_part,
                     const PlotViewport* viewport, int flags);

// The edge test over all parts, or the restricted part when it has edges;
// then, with 0x2000000, marks an edge within 1 degree of the state's
// reference angle (modulo 180) with hit flag 0x2000000. Nothing while the
// objects are not shown.
void snap_body_edges(Document* doc, PickContext* context, SnapResult* result,
                     PointInputSettings* settings, PickState* state, const PlotViewport* viewport,
                     int flags);
// The same range choice without the mark: 0 when the restricted part has no
// edges, else the edge test's answer.
int snap_edges_all_parts(Document* doc, PickContext* context, SnapResult* result,
                         PointInputSettings* settings, PickState* state);
// Edge centres (0x8) and edge feet (0x4) over the parts first..last: 1 on a
// hit, else 0. Once an edge centre is taken, no later edge foot is.
int snap_edges_of_parts(Document* doc, PickContext* context, SnapResult* result,
                        PointInputSettings* settings, PickState* state, int first_part,
                        int last_part, const PlotViewport* viewport, int flags);
// The face whose front the pick ray meets first, with its normal in user
// coordinates.
void snap_face(Document* doc, PickContext* context, SnapResult* result,
               PointInputSettings* settings, PickState* state, const PlotViewport* viewport,
               int flags);
// The nearest face centre: 0 on a hit, 1 otherwise.
int snap_face_centre(Document* doc, PickContext* context, SnapResult* result,
                     PointInputSettings* settings, PickState* state, const PlotViewport* viewport,
                     int flags);

// Seen from the eye (non-zero): a ray from the eye to the point over the
// shown parts meets no face before it. The faces holding the point, the
// edge's two faces, the face itself do not block. scratch: stacks from
// hidden_alloc_stacks.
int snap_point_visible(Document* doc, const ViewTransform* transform, int part, int point,
                       TraversalStacks* scratch, const PickState* state);
int snap_edge_point_visible(Document* doc, const ViewTransform* transform, int part, int edge,
                            const Point3* point, TraversalStacks* scratch, const PickState* state);
int snap_face_centre_visible(Document* doc, const ViewTransform* transform, int part, int face,
                             const Point3* point, TraversalStacks* scratch, const PickState* state);
