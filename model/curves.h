// Free-form curves of the Document: chains of cubic Hermite segments, their
// extents, object snaps and the binary side file. Prefix doc_curve_.
#pragma once

#include <cstdio>

#include "model/document.h"

struct PickContext;
struct PickState;
struct SnapResult;

// A point or tangent: elements 1..3 are x, y, z (element 0 unused).
struct CurveVector {
    double v[4];
};

// -1 only reads; any other value is stored as the count. Returns the count.
int doc_curve_count(Document* doc, int n);
// Point count / flag word of a curve; 0 when no rows exist.
int doc_curve_point_count(const Document& doc, int curve);
int doc_curve_flags(const Document& doc, int curve);
// The current curve when above 0, else the count (the last curve).
int doc_curve_current(const Document& doc);
// The sum of the point counts of all curves.
int doc_curves_total_points(const Document& doc);
// Without rows the out vector is left as it was; otherwise it is zeroed and,
// for a curve and point in range, filled from the row.
void doc_curve_start_point(const Document& doc, int curve, int point, CurveVector* out);
void doc_curve_end_point(const Document& doc, int curve, int point, CurveVector* out);
void doc_curve_start_tangent(const Document& doc, int curve, int point, CurveVector* out);
void doc_curve_end_tangent(const Document& doc, int curve, int point, CurveVector* out);
// The point at t (0..1) of segment s: start point s to end point s + 1, the
// tangents weighted by 4.
void doc_curve_evaluate(const Document& doc, int curve, int segment, double t, double* x, double* y,
                        double* z);
// The box of all curves: 251 samples per segment and the handle ends of every
// point. Empty (reset) when the curves have no points.
void doc_curves_extents(const Document& doc, int ignored, double* min_x, double* max_x,
                        double* min_y, double* max_y, double* min_z, double* max_z);
// Module switch (-1 only reads, initially 0): the 3D drawing extents add the
// curves' extents.
int doc_curves_in_extents(int value);

// Appends a curve of n points (n >= 1) from four arrays of n points each
// (0-based: start points, end points, start tangents, end tangents). Returns
// its number, or -1 when n is below 1 or memory runs out (nothing added).
int doc_curve_append(Document* doc, int n, const Point3* start_points, const Point3* end_points,
                     const Point3* start_tangents, const Point3* end_tangents, int flags);
// Frees every row and the rows; count, allocated rows and current curve 0.
void doc_curves_free(Document* doc);

// Writes the "KUneu" side file (little-endian) and closes the file. 0; -2
// (nothing written, the file still closed) when a count does not fit its
// 16-bit field; -1 for a failed write.
int doc_curves_write(Document* doc, FILE* file);

// Object snap on the curves (control points, tangent ends, curve points, as
// the pick state's flags ask). -1 when curves are not shown or there are none;
// 1 when a snap was found; 0 otherwise.
int doc_curves_snap(Document* doc, PickContext* context, const PickState* state, SnapResult* result,
                    const void* camera_data);

// The Bezier pair block: a count and one pair of point numbers.
int doc_bezier_pair_count(const Document& doc);
int doc_bezier_pair_a(const Document& doc);
int doc_bezier_pair_b(const Document& doc);
void doc_set_bezier_pair_count(Document* doc, int value);
void doc_set_bezier_pair_a(Document* doc, int value);
void doc_set_bezier_pair_b(Document* doc, int value);
