// Geometry of dimensions: references resolved to points, the construction
// points of linear and radial dimensions in the world, in the view of a
// pane and in the dimension's own plane frame, the measured value, and the
// two health questions the geometry asks (validity, cut references).
// Nothing is cached: every call works from the references. Prefix dim_.
#pragma once

#include "foundation/renderer_records.h"
#include "model/dimension_key.h"
#include "model/document.h"

// The geometry of a linear dimension.
struct DimensionGeometry {
    AnnotationPoint p1, p2;                // the measured points
    AnnotationPoint line_start, line_end;  // the dimension line
    double line_angle_180;                 // line_angle modulo 180
    double extension_angle;                // of the extension lines in the view
    double line_angle;                     // of the dimension line in the view, [0, 360)
    double line_angle_plane;               // the same in the plane frame
    double extension_angle_plane;
};

// The geometry of a radial dimension (type 4).
struct RadialGeometry {
    AnnotationPoint start;       // where the dimension line starts
    AnnotationPoint text_point;  // end of the leader, where the text stands
    AnnotationPoint arc1, arc2, arc3;
    AnnotationPoint centre;
    AnnotationPoint arc_middle;  // halfway along the arc (dim_radial_arc only)
    AnnotationPoint axis_u;      // centre + the plane's first axis
    AnnotationPoint axis_w;      // centre + normal x first axis
    double radius;
    double leader_view_angle;  // from start to text_point in the view
    double text_direction;     // of the text point from the centre, plane frame
    double middle_direction;   // of arc2 from the centre, turned frame
};

// The model-lengths fall-back of the extension direction of a dimension
// whose line lies on its first point.
inline constexpr double kDimFallbackExtension = 10.0;

// Resolves one reference into *point (cleared first): kind 1 a point of the
// table (user coordinates; it must lie in 1..count and, unless
// skip_visibility, be visible in the key's view), kind 2 a part's reference
// point (the part visible unless skip_visibility), kind 3 the centre of the
// radial model dimension it names; any other kind leaves the point cleared.
// A sheet dimension's point is projected through viewport `which` (0 or 1)
// of its pair onto the sheet unless no_sheet_projection. 0 or -1.
int dim_ref_point(Document* doc, const DimensionKey& key, const DimensionRef* ref,
                  AnnotationPoint* point, const ViewTransform* view, int skip_visibility, int which,
                  int no_sheet_projection);
// The geometry of the linear dimension the key names, its frame into *frame.
// 0, or -1 (the records then partly filled).
int dim_linear_geometry(Document* doc, const DimensionKey& key, const ViewTransform* view,
                        PlaneFrame* frame, DimensionGeometry* geometry, int skip_visibility,
                        int no_sheet_projection);
// The measured value of a linear dimension; 0 and *valid 0 when its
// geometry fails or the type is not linear.
double dim_measured_length(Document* doc, const DimensionKey& key, const ViewTransform* view,
                           int* valid);
// The measured value of a linear dimension of that type from its geometry
// as dim_linear_geometry gave it without sheet projection.
double dim_measured_length_of(int type, const DimensionGeometry& g);
// The frame of three world points in this order, not snapped to the axes.
void dim_plane_frame_from_points(const AnnotationPoint* first, const AnnotationPoint* second,
                                 const AnnotationPoint* third, PlaneFrame* frame);
// Turns the frame about its normal so that directions in the plane count
// phi degrees less.
void dim_plane_frame_turn(PlaneFrame* frame, double phi);
// Where the pick ray through the pick's snapped view point meets the
// frame's plane: world position, plane coordinates, and that view point.
// A ray along the plane leaves the world position at 0.
struct PickContext;
void dim_view_point_on_plane(Document* doc, AnnotationPoint* point, const PickContext* pick,
                             const PlaneFrame* frame);
// 1 for the linear types (0-2, 5-18); 1 for the 3D types (5-17).
int dim_is_linear_type(Document* doc, int index, int sheet);
int dim_is_3d_type(Document* doc, int index, int sheet);
// Exchanges two points.
void annotation_point_swap(AnnotationPoint* a, AnnotationPoint* b);
// The name rule of a value text: a name shown with the value makes the
// text "name=value" (a leading "*" of the name dropped), a name of its own
// replaces it (the raised digits emptied; answers 1). value_text holds
// `size` bytes.
int dim_name_value_text(Document* doc, int index, double factor, char* value_text, int size,
                        char* raised);
// Whether the model dimension has a name: its formula text holds more than
// blanks. Without one dim_name_value_text leaves the value text as it is.
bool dim_has_name(Document* doc, int index);

// ---- radial dimensions -----------------------------------------------------------------
// The three arc points in world coordinates: of the section for a section
// dimension (sheet 0), else the stored point numbers. 0 or -1.
int dim_arc_points(Document* doc, int index, AnnotationPoint* arc1, AnnotationPoint* arc2,
                   AnnotationPoint* arc3, int sheet);
// The geometry of a radial model dimension; -1 when it is not valid, its
// points cannot be found or lie on one line.
int dim_radial_geometry(Document* doc, int index, const ViewTransform* view, PlaneFrame* frame,
                        RadialGeometry* geometry);
// The signed sweep of the arc from its first to its third point, degrees;
// -1 when the points cannot be found or lie on one line.
double dim_arc_sweep(Document* doc, int index, const ViewTransform* view, int sheet);
// The radial geometry with the arc's sweep, start and end angles and the
// text angle; 1, 2 when the sweep exceeds 180 (the text angle turned
// over), or -1.
int dim_radial_arc(Document* doc, int index, const ViewTransform* view, PlaneFrame* frame,
                   RadialGeometry* geometry, double* sweep, double* start_angle, double* end_angle,
                   double* text_angle, int sheet);
// The view point at `angle` degrees on the circle of radius line_distance
// about the centre's view position.
void dim_point_on_circle(Document* doc, int index, AnnotationPoint centre, double angle, double* x,
                         double* y, int sheet);

// ---- health ------------------------------------------------------------------------------
// 0 for a free slot, a hidden layer, a section dimension whose section is
// gone, invisible edges or arc points, or a linear geometry that fails.
int dim_is_valid(Document* doc, int index);
// A kind-1 reference to the point of `part` with that association key and
// type; 0, or -1 when there is none.
int dim_ref_from_assoc(Document* doc, int key, int type, int part, DimensionRef* ref);
