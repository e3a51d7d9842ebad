// What the interactive input uses from the subsystems above it: the ray cast
// of the hidden-line extraction, which tells the model snaps whether a point
// is seen from the eye. Each function is defined by the subsystem that owns
// it (2D drawing); the final link resolves them. The traversal stacks are
// declared here because the snaps own one per test call.
#pragma once

#include <cstdint>

#include "foundation/vec_matrix.h"

struct Document;
struct OccluderIndex;
struct PickContext;
struct PickState;
struct SnapResult;
struct ViewTransform;

// ---- 2D drawing: hidden lines ------------------------------------------------------------

// One entry of a hierarchy traversal: the distance at which the ray enters
// the node's box and the node.
struct HiddenStackEntry {
    double distance;
    int32_t node;
};

// The stacks of the casts through the two-level hierarchy (parts, then the
// triangles of one part) and through the silhouette hierarchy. Allocated
// once by hidden_alloc_stacks and reused for every cast; freed by
// hidden_free_stacks. Capacities count entries.
struct TraversalStacks {
    HiddenStackEntry* model = nullptr;  // model hierarchy: its node count + 1 entries
    int model_capacity = 0;
    HiddenStackEntry* part = nullptr;  // part hierarchies: grown on demand
    int part_capacity = 0;
    HiddenStackEntry* occluder = nullptr;  // silhouette hierarchy, when one was given
    int occluder_capacity = 0;
};

// The filters of a cast: non-zero considers the part / lets the face occlude.
using HiddenPartFilter = int (*)(Document* doc, int part, void* data);
using HiddenFaceFilter = int (*)(Document* doc, int part, int face, void* data);

// 1 when the model point is seen from the camera's eye, 0 when a face hides
// it, negative when the model hierarchy cannot be built. Null filters
// accept everything.
int hidden_cast_ray(Document* doc, const Point3* point, const ViewTransform* camera,
                    TraversalStacks* stacks, HiddenPartFilter part_filter,
                    HiddenFaceFilter face_filter, void* filter_data);
// 0, or -1 with nothing allocated (also when the model hierarchy cannot be
// built). occluders may be null.
int hidden_alloc_stacks(Document* doc, TraversalStacks* stacks, const OccluderIndex* occluders);
void hidden_free_stacks(TraversalStacks* stacks);

// ---- dimensions and 2D texts: what the object snap asks of them ---------------------------

// The dimensions under the cursor: a hit sets hit flag 0x8000 and the
// dimension's number in the result, but no kind.
void dim_pick(Document* doc, PickContext* context, SnapResult* result);
// Snap to 2D texts (kind 14) and to the ends of text leaders (kind 16).
void text2d_snap(Document* doc, PickContext* context, SnapResult* result, PickState* state);
void text2d_snap_points(Document* doc, PickContext* context, SnapResult* result, PickState* state);
