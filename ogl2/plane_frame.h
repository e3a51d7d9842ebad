// Plane frames of 2D work: the frame of a polygon's plane (origin at its
// first point, normal along the frame's -y, first edge along +x, 2D
// coordinates u, v = the frame's x and z), the conversions between world,
// frame, plane and view coordinates, and the three rotation steps of the
// set-up, which the Document's face areas also use alone. Dimensions,
// hatching, face areas and the model's part geometry call these.
// PlaneFrame lives in foundation/renderer_records.h. Prefix ogl2_plane_.
//
// Point arrays of the set-up and of the rotation steps are 1-based: point k
// at indexes 3k .. 3k + 2 (entry 0 unused).
#pragma once

#include "foundation/renderer_records.h"
#include "foundation/services_used.h"

struct Document;

// All zero except the normal (0, -1, 0) and identity rotations in
// world_to_frame and frame_to_world.
void ogl2_plane_frame_reset(PlaneFrame* frame);
// (ogl2_plane_frame_from_points: see foundation/services_used.h.) Nothing
// happens for count 0 or when the scratch cannot grow.
// The frame of the triangle p1, p2, p3, without snapping.
void ogl2_plane_frame_from_triangle(const Point3* p1, const Point3* p2, const Point3* p3,
                                    double* out, PlaneFrame* frame);
// The frame of Document vertices (signs of the numbers ignored); use_ucs 0
// takes world coordinates even when the user coordinate system is on. out
// needs room for count + 3 points. Never axis-aligned.
void ogl2_plane_frame_from_vertices(Document* doc, int count, const int* numbers, double* out,
                                    PlaneFrame* frame, int use_ucs);
// Releases the set-up's scratch arrays (application exit).
void ogl2_plane_scratch_free();

// ---- conversions (u, v: plane coordinates; x, y, z: frame coordinates) ----------

// One frame point into a world direction, without the origin. Inline: the
// dimension drawing maps every point of a block through it.
inline void ogl2_plane_direction_to_world(const PlaneFrame& frame, double x, double y, double z,
                                          double w[3]) {
    if (frame.axis_aligned) {
        const int a = frame.first_axis, b = frame.second_axis;
        w[a - 1] = x;
        w[6 - a - b - 1] = y;
        w[b - 1] = z;
    } else {
        const double* t = frame.frame_to_world.m3;
        for (int i = 1; i <= 3; ++i)
            w[i - 1] = t[3 * i + 1] * x + t[3 * i + 2] * y + t[3 * i + 3] * z;
    }
}
// count frame points (0-based, three doubles each) into world directions,
// without the origin.
void ogl2_plane_points_to_world(int count, double* out, const double* frame_points,
                                const PlaneFrame* frame);
// u and v of a world point: x and z of R (p - origin), for every kind of frame.
void ogl2_plane_project_point(double x, double y, double z, double* u, double* v,
                              const PlaneFrame* frame);
void ogl2_frame_point_to_world(double x, double y, double z, double* wx, double* wy, double* wz,
                               const PlaneFrame* frame);
// (ogl2_plane_point_to_world: see foundation/services_used.h.)
// World point, then its view x and y through the transform.
void ogl2_frame_point_to_view(double x, double y, double z, double* out2,
                              const ViewTransform* transform, PlaneFrame frame);
void ogl2_plane_point_to_view(double u, double v, double* out2, const ViewTransform* transform,
                              PlaneFrame frame);
// An annotation point from its world position: view_x, view_y through the
// transform, u, v = x and z of R (world - origin) for every kind of frame.
void ogl2_plane_anchor_from_world(AnnotationPoint* anchor, const ViewTransform* transform,
                                  const PlaneFrame* frame);
// The reverse: x, y, z from u, v, then view_x, view_y through the transform.
void ogl2_plane_anchor_to_world(AnnotationPoint* anchor, const ViewTransform* transform,
                                const PlaneFrame* frame);

// From (first in-plane coordinate, second, depth) of a view type's axis
// plane to world x, y, z: types 1, -1, 5, 6 (a, b, d); 2, -2 (a, d, b);
// 3, -3 (d, a, b); other types write nothing.
void ogl2_view_type_axes_permute(int type, double a, double b, double d, double* x, double* y,
                                 double* z);

// ---- the rotation steps ------------------------------------------------------------
// Each writes its rotation into rotation->m3 and works on points 1..count
// (out may be in).

// R1 about z: turns the normal's horizontal part onto -y; *h_out receives the
// normal's y after R1. A plain copy (and 0) when the normal is vertical.
void ogl2_plane_turn_points(double* h_out, int count, double* out, const double* in,
                            TransformRecord* rotation, const PlaneFrame* frame);
// R2 about x for that h: turns the normal onto -y. A plain copy when
// |normal z| is not above the tolerance.
void ogl2_plane_tilt_points(double h, int count, double* out, const double* in,
                            TransformRecord* rotation, const PlaneFrame* frame);
// R3 about y: turns point 2 (the first side) onto +x.
void ogl2_plane_align_to_first_edge(int count, double* out, const double* in,
                                    TransformRecord* rotation);
