// The extents of what a view draws, as that view sees it: the model's box
// in the user coordinate system, its 3D extents for a view type and its 2D
// extents in an axonometric view, each with the display switches deciding
// what counts: parts and groups, dimensions, 2D texts, section symbols and,
// outside the plot view, the camera, lights, auxiliary lines and curves.
// The 3D views fit their panes with them and the plot viewports their
// windows. Also the segment count of arcs and the plane a point set lies
// flat in. Prefix plot_.
#pragma once

struct Document;
struct ViewTransform;

// The box of the visible parts' points and reference points and of the
// reference points of groups with a member on a visible layer, in user
// coordinates; points with a coordinate that is not finite are skipped.
// Empty: minima the largest double, maxima its negative.
void plot_model_extents(Document* doc, double* min_x, double* max_x, double* min_y, double* max_y,
                        double* min_z, double* max_z);
// plot_model_extents into box (min x, y, z, max x, y, z) with every axis
// thinner than the tolerance widened by half a millimetre on each side; the
// box's diagonal.
double plot_model_box(Document* doc, double box[6]);

// The model's size: the diagonal of plot_model_box, or the shared tolerance
// when there is no model (a diagonal above 1e12).
double plot_model_size(Document* doc);

// The 3D extents for a view type into out: min x, max x, min y, max y,
// min z, max z. Mode 2 leaves the model out; a mode above 0 adds the
// auxiliary lines of the 3D view's camera type. An empty box becomes 0 ..
// the default extent size; a maximum within the tolerance of its minimum
// grows by 0.1. camera_box (the 3D view's eye and target box: min x, y, z,
// max x, y, z) may be null. 0.
int plot_drawing_extents_3d(Document* doc, int view_type, double out[6], int mode,
                            const double* camera_box);
// The 2D extents x0, x1, y0, y1 of the drawing in the axonometric view of
// the angles a (pitch) and b (yaw); modes, empty and flat boxes as above. 0.
int plot_drawing_extents_2d(Document* doc, double a, double b, double out[4], int mode,
                            const double* camera_box);
// The size of the box assumed for an empty drawing.
double plot_default_extent_size(const Document& doc);

// The light radius: point lights further from the origin than 0.95 of it
// stay out of the extents unless far lights are kept. -1 only reads; a value
// of 0 or more is stored. Both start at 0, so far point lights stay out.
double plot_light_radius(double value);
// Far point lights kept in the extents: -1 only reads, else stored as 0 or 1.
int plot_keep_far_lights(int value);
// The lights in the extents: each position, but a point light further from
// the origin than 0.95 of the light radius only when far lights are kept;
// then the aim point of every spot light. Each through
// plot_extents_add_point.
void plot_extents_add_lights(Document* doc, double box3[6], double box2[4]);
// box3 (min x, y, z, max x, y, z) takes in the point, box2 (x0, x1, y0, y1)
// its projection in the axonometry of the Document's angles.
void plot_extents_add_point(Document* doc, double box3[6], double box2[4], double x, double y,
                            double z);
// The corners (x0, y0), (x1, y0), (x1, y1), (x0, y1) of box (x0, x1, y0, y1).
void plot_rect_to_corners(double corners[8], const double box[4]);

// Segments an arc of the radius is drawn with in the view (36 without one):
// finer as the radius grows against the window's smaller side.
int plot_arc_segment_count(const ViewTransform* view, double radius);
// The plane points 1..n (1-based rows of three) lie flat in: 1 in z (a top
// view's plane), 2 in y, 3 in x; 5 when flat in none or without points.
int plot_point_set_plane(int n, const double* coords);
// The same for points whose finite coordinates span min..max (per axis, as
// geom_points_min_max gives them).
int plot_extent_plane(const double min[3], const double max[3]);
// Stores a value above 0 and answers the stored render scale (1.0 at start).
double plot_remember_render_scale(double value);
