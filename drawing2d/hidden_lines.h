// Hidden-line and silhouette extraction: for a camera and a set of parts,
// every drawn edge is cut at the points where it pierces another face or
// crosses, in the image, a silhouette in front of it; each piece between two
// cuts is visible or hidden as one ray cast to its middle decides. The
// pieces come back as 2D segments in the camera's view coordinates, with pen,
// line type and the running lengths that keep dash patterns continuous.
// Optionally the visible pieces of the hatch lines of front faces are added.
// Callers: section regeneration, hidden-line viewports, the model snaps (the
// ray cast, declared in input/services_used.h). Prefix hidden_.
#pragma once

#include <cstdint>

#include "foundation/vec_matrix.h"
#include "input/services_used.h"
#include "model/bvh.h"

struct Document;
struct IntList;
struct ViewTransform;

// One output segment.
struct HiddenLineSegment {
    int32_t startPoint;  // number of its first point in the point array
    int32_t endPoint;    // number of its second point
    int32_t pen;         // pen of the source edge or hatch line
    int32_t lineType;    // line type of the source edge or hatch line
    double dashStart;    // running length along the source line at the start
    double dashEnd;      // running length at the end
};

// A 2D point of the output, in the camera's view coordinates.
struct HiddenPoint {
    double x, y;
};

// One silhouette segment: its part and an edge number (above 0), or the
// negated number of a triangle of the part's triangle list whose cut by the
// near plane it is (0 or below).
struct OccluderSegment {
    int32_t part;
    int32_t element;
};

// The silhouettes of one call, indexed in the image.
struct OccluderIndex {
    // The unit view cube's faces x = -1, x = 1, y = -1, y = 1, z = -1,
    // z = 1 in model space (inside where a x + b y + c z + d >= 0); only the
    // first five are ever used.
    double planes[24] = {};
    double box_planes[42] = {};           // the same in the box-test form
    BvhNode2d* nodes = nullptr;           // hierarchy over the segments' 2D boxes
    int32_t* order = nullptr;             // segment numbers of the leaves' runs
    OccluderSegment* segments = nullptr;  // 1-based
    Point3* ends = nullptr;               // segment k's 3D ends (clipped) at 2k and 2k + 1
    int32_t segmentCount = 0;
    int32_t nodeCount = 0;  // nodes in use (the builder's counter)
};

// One cut point of an edge: the point and its parameter along the edge.
// After hidden_split_edge, the point is in view coordinates (x, y, depth).
struct HiddenPiece {
    Point3 point;
    double t;
};

// The line drawing of the parts (all shown parts when `parts` is null or
// empty). The outputs are allocated here and owned by the caller (free with
// std::free): points[1..pointCount], visible[1..visibleCount],
// hidden[1..hiddenCount]. 0; -1 when an array cannot grow (what fitted
// stays); the negative code of a hierarchy builder. A Document without edges
// gives 0 and empty outputs.
int hidden_visible_edges(Document* doc, const IntList* parts, int withHatch, int clearTextBoxes,
                         HiddenLineSegment** visible, HiddenLineSegment** hidden, int* pointCount,
                         int* visibleCount, int* hiddenCount, HiddenPoint** points, int viewType,
                         double axoAngle1, double axoAngle2, const ViewTransform* camera, int sheet,
                         int viewport);

// Builds the silhouette index: 0 built, 1 no silhouette segment at all
// (planes set, nothing allocated), -1 out of memory.
int hidden_build_occluders(Document* doc, OccluderIndex* occluders, const ViewTransform* camera,
                           HiddenPartFilter part_filter, HiddenFaceFilter face_filter,
                           void* filter_data);
void hidden_free_occluders(OccluderIndex* occluders);

// Cuts the segment from..to into pieces of constant visibility. pieces
// (capacity entries, grown with realloc as needed) receive *count + 1 cut
// points: piece k runs from entry k - 1 to entry k. *count is positive when
// the first piece is visible, negative when it is hidden; the pieces
// alternate from there; 0 when nothing of the segment is drawn. 0, or -1
// out of memory, or the model hierarchy's negative code.
int hidden_split_edge(Document* doc, int* count, int* capacity, HiddenPiece** pieces,
                      const Point3* from, const Point3* to, const ViewTransform* camera,
                      const OccluderIndex* occluders, TraversalStacks* stacks,
                      HiddenPartFilter part_filter, HiddenFaceFilter face_filter,
                      void* filter_data);
