// What the overlays of a 3D pane share (overlay_labels.cpp, overlay_axes.cpp,
// overlay_symbols.cpp, overlay_cursor.cpp): projection into the pane's eye
// coordinates, labels at projected points, line widths from the settings
// and the caption box that the caption computes for the axes. Private to
// the views.
#pragma once

#include "foundation/vec_matrix.h"

struct Document;
struct GlTextParams;
struct OverlayCall;
struct ViewPaneRect;
struct ViewTransform;

// Text heights in millimetres: 12, 11 and 10 pt.
inline constexpr double kOverlayText12Pt = 4.2333333;
inline constexpr double kOverlayText11Pt = 3.8805556;
inline constexpr double kOverlayText10Pt = 3.5277778;

// The eye coordinates of a world point.
Point3 overlay_project(const ViewTransform* view, const Point3& p);
// The pane's text parameters: the caller's, or made from the canvas; null
// when there is neither.
const GlTextParams* overlay_text_params(const OverlayCall& c, GlTextParams* own);
// A text height in millimetres as view units.
double overlay_text_height(const GlTextParams* text, double mm);
// A text at a point of the view window (eye coordinates).
void overlay_text_at(const Document& doc, const GlTextParams* text, double x, double y,
                     const char* s, double mm, int overlay_pen, int anchor, double angle = 0.0);
// A 12 pt label at the projection of a world point.
void overlay_label(const Document& doc, const GlTextParams* text, const ViewTransform* view,
                   const Point3& p, const char* s, int overlay_pen, int anchor);
// The view window in the coordinates of the pane's plane (s0 <= s1, t0 <=
// t1); false without a pane frame or when a corner's ray misses the plane.
bool overlay_plane_window(const OverlayCall& c, double* s0, double* s1, double* t0, double* t1);
// The eye coordinates of the point (s, t) of the pane's plane.
Point3 overlay_plane_to_eye(const OverlayCall& c, double s, double t);
// The cursor feedback text beside the mouse at (mx, my), view-window units;
// 1 when there was a text to draw. box (may be null) grows by its pixels.
int overlay_cursor_feedback_text(const Document& doc, const GlTextParams* text,
                                 const ViewTransform* view, const ViewPaneRect* rect, double mx,
                                 double my, int box[4]);
// A line width setting as drawn: its absolute value, at least 1.
float overlay_width(int setting);

// The caption box of the pane last given its caption: where the view name
// stands (its right-top corner), the box, and the origin and size of the
// small axes, all in view-window units.
struct OverlayCaption {
    double name_x, name_y;
    double box_x0, box_y0, box_x1, box_y1;
    double axes_x, axes_y, axes_size;
    char name[64];
};
