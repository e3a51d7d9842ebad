// The builders of the display caches, by kind of dimension: linear ones
// (dimension line with its gap for the text, terminators, extension lines),
// radius and centre-mark ones, arc lengths, angles and the distance of two
// parallel edges; and the steps they share (text direction in the view,
// the parts a dimension depends on). dim_build_display (dimension_display.h)
// calls them; picking and extents read the angular geometry. Every u, v is a
// coordinate of the cache's plane frame. Prefix dim_.
#pragma once

#include "dimensions/dimension_display.h"
#include "dimensions/dimension_geometry.h"

// ---- shared steps -----------------------------------------------------------------------

// Adds the persistent id to depends_on_parts unless it is there already or
// 0; *count is the number of ids held so far (the builder keeps it).
void dim_display_add_part(DimensionDisplayCache* cache, int* count, int part_id);
// Adds the parts a reference depends on: the owner of a point (kind 1),
// the part itself (kind 2), or the owners of the three arc points of the
// radial dimension named (kind 3, unless that one belongs to a section).
void dim_display_add_ref_parts(Document* doc, DimensionDisplayCache* cache, int* count,
                               const DimensionRef& ref);
// The direction of the text in the view for a dimension line from a to b
// (world and view positions used) with base-line angle `angle`: answers the
// direction sign and writes the side sign (+1 or -1 each). Stores the
// projected text frame (text_axes_valid) for a dimension outside the
// standard views when the Document asks for 3D texts.
int dim_text_axes(Document* doc, const DimensionKey& key, const ViewTransform* view,
                  const AnnotationPoint& a, const AnnotationPoint& b, double angle, int* side);
// The sign (+1, 0, -1) of the frame normal's largest component as the
// terminators of linear dimensions use it: reversed for the first and
// third axis, and again for the reversed standard planes.
int dim_terminator_side(const PlaneFrame& frame, int plane);

// ---- linear and radius dimensions -------------------------------------------------------

// Types 0-2 and 5-18. 1 when built, 0 when nothing is to be drawn.
int dim_build_linear(Document* doc, const DimensionKey& key, const ViewTransform* view);
// Dimension line from a to b (plane points) with its terminators and,
// when extension_lines is 1, the extension lines from the measured points
// m1 and m2. length: the measured length; side: the terminator side sign;
// terminator_angle: the direction of the line in the plane.
void dim_build_linear_lines(Document* doc, const DimensionKey& key, const double a[2],
                            const double b[2], const double m1[2], const double m2[2],
                            double length, int side, double terminator_angle, int extension_lines);
// The terminators at a and b by the dimension's terminator kind; answers
// the shortening of the dimension line at each end (negative: lengthened).
double dim_line_terminators(Document* doc, const DimensionKey& key, const double a[2],
                            const double b[2], double length, int side, double terminator_angle);
// Where the text box stands along a dimension line: the side of the line
// it is on (-1 the line runs below it, +1 above, 0 through it), the near
// and far parameters of its feet on the line (0 at the start, 1 at the
// end; `near` is the smaller one for a side of +-1, else the larger one),
// both feet, and the last slot the line was written into.
struct DimensionLineGap {
    int side;
    double near_extent, far_extent;
    double foot[2];  // parameters of the feet of box corners 0 and 1
    int last_slot;
};
// Dimension-line slots 0 and 1 from a to b, leaving the text box free (the
// box is enlarged by 1.05 here), each end pulled back by `shortening`.
// Reports where the box stood when gap is given.
void dim_line_with_gap(Document* doc, const DimensionKey& key, const double a[2], const double b[2],
                       double shortening, DimensionLineGap* gap = nullptr);
// Runs the line on to the text when the text stands beyond one of its
// ends: under the whole text beside the line, or to the text's near edge
// when the line runs through it.
void dim_line_extend_to_text(Document* doc, const DimensionKey& key, const double a[2],
                             const double b[2], const DimensionLineGap& gap);
// Extension line `which` (0 or 1) from the measured point m to the
// dimension-line end d.
void dim_extension_line(Document* doc, const DimensionKey& key, int which, const double d[2],
                        const double m[2], DimensionSegment* out);
// Type 4: radius, centre mark or arc length by arc_variant. 1 when built,
// 0 when not.
int dim_build_radial(Document* doc, const DimensionKey& key, const ViewTransform* view);
// Radius (arc_variant 0) or centre mark alone (any other). 0, or -1 when
// the radial geometry fails.
int dim_build_radius(Document* doc, const DimensionKey& key, const ViewTransform* view);

// ---- arcs and angles --------------------------------------------------------------------

// The working geometry of an angular dimension.
struct AngularGeometry {
    AnnotationPoint edge1_start, edge1_end, edge2_start, edge2_end;
    AnnotationPoint arc_end1, arc_end2;        // edge distance: the line's ends P and Q
    AnnotationPoint near1, far1, far2, near2;  // the closest pair and the far ends
    AnnotationPoint vertex;                    // where the edge lines cross
    double ray_angle1, ray_angle2;             // from the vertex to the far ends
    double sweep;                              // ray_angle2 - ray_angle1 in 0..360
    int swapped;                               // the frame was set up with the edges exchanged
};

// Arc length (type 4, arc_variant 2). 0, or -1 when the arc fails.
int dim_build_arc_length(Document* doc, const DimensionKey& key, const ViewTransform* view);
// Dimension-line slots 0 and 1 as arcs about `centre` (u, v) of radius r
// from angle `start` over `sweep`, leaving the text free or running on to
// it; p1 and p2 are the arc's ends.
void dim_arc_with_gap(Document* doc, const DimensionKey& key, const double p1[2],
                      const double p2[2], const double centre[2], double r, double start,
                      double sweep, int arrow_sign, int reversed);
// Per end the directions from the end to the two points of the arc's circle
// at the terminator size from it.
void dim_arc_arrow_directions(Document* doc, const DimensionKey& key, double first[2],
                              double second[2], const double p1[2], const double p2[2],
                              const double centre[2], double r);
// One arrowhead with its apex at (u, v) pointing its wings along
// `direction`: terminator segments 0-2 (which 0) or 3-5 (which 1).
void dim_arc_arrow(Document* doc, const DimensionKey& key, double u, double v, double direction,
                   int which);
// Type 3. 1 when built, 0 when the angular geometry fails.
int dim_build_angular(Document* doc, const DimensionKey& key, const ViewTransform* view);
// The angular geometry and its (turned) frame. 0 or -1.
int dim_angular_geometry(Document* doc, int index, const ViewTransform* view, PlaneFrame* frame,
                         AngularGeometry* g, int sheet);
// The closest pair of ends, one of each edge: 11 (start, start), 21 (end,
// start), 12 (start, end), 22 (end, end); equal distances take the first
// in this order.
int dim_angle_nearest_ends(const AngularGeometry& g);
// The frame of the two edges (near1 .. near2 filled): 0, or -1 when the
// edges span no plane.
int dim_angle_frame(AngularGeometry* g, PlaneFrame* frame);
// ray_angle1, ray_angle2 and sweep from the vertex (plane coordinates).
void dim_angle_ray_angles(AngularGeometry* g);
// The angle itself (angle_variant other than 10), the distance of two
// parallel edges (10).
void dim_build_angle(Document* doc, const DimensionKey& key, const ViewTransform* view,
                     const AngularGeometry& g);
void dim_build_edge_distance(Document* doc, const DimensionKey& key, const ViewTransform* view,
                             const AngularGeometry& g);
// Extension line `which` of an angle from the edge toward the arc end; left
// empty when the arc crosses the edge.
void dim_angle_extension_line(Document* doc, const DimensionKey& key, int which,
                              const AnnotationPoint& edge_start, const AnnotationPoint& edge_end,
                              const AnnotationPoint& arc_end, const AnnotationPoint& vertex,
                              double r);
