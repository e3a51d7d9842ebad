// The extents of what a view draws, as that view sees it: the model's box
// in the user coordinate system, its 3D extents for a view type and its 2D
// extents in an axonometric view. The 3D views fit their panes with them.
// So far parts and groups count; dimensions, texts, sections, the camera,
// lights, auxiliary lines and curves join when their subsystems exist.
// Prefix plot_.
#pragma once

struct Document;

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

// The 3D extents for a view type into out: min x, max x, min y, max y,
// min z, max z. Mode 2 leaves the model out. An empty box becomes 0 .. the
// default extent size; a maximum within the tolerance of its minimum grows
// by 0.1. camera_box (eye and target box of the 3D view) may be null. 0.
int plot_drawing_extents_3d(Document* doc, int view_type, double out[6], int mode,
                            const double* camera_box);
// The 2D extents x0, x1, y0, y1 of the drawing in the axonometric view of
// the angles a (pitch) and b (yaw); empty and flat boxes as above. 0.
int plot_drawing_extents_2d(Document* doc, double a, double b, double out[4], int mode,
                            const double* camera_box);
// The size of the box assumed for an empty drawing.
double plot_default_extent_size(const Document& doc);
