// The feedback of running commands drawn over a pane from the overlay state
// (views/overlay_state.h): the rubber line of a point input with its
// measuring ruler, arrow head and value, the markers, pending points,
// frames of selected 2D texts and of a text being placed, temporary lines
// and the drag frame. Everything goes through the renderer's line batch;
// sizes given in pixels become view units through the pane's pixels per
// unit. The overlay pass of a pane calls the OverlayCall forms
// (ogl2/services_used.h); the cursor pass calls the point input and the
// drag frame. Prefix view_overlay_.
#pragma once

#include <string>

#include "foundation/vec_matrix.h"

struct Document;
struct GlTextParams;
struct LineBatch;
struct RenderPassArgs;
struct ViewCamera;
struct ViewPaneRect;
struct ViewTransform;

// The arrow size a in pixels (15 x 1.2); ticks of the ruler are 0.2 a.
inline constexpr double kOverlayArrowPixels = 18.0;
inline constexpr double kOverlayTickShare = 0.2;
// Texts of the feedback: 11 pt.
inline constexpr double kOverlayTextMm = 3.8805556;

// The label of a distance measured from a to b as a pane of view type
// `view_type` shows it: the distance and, in a standard view of the
// one-pane layout where the distance across the view direction differs from
// it by more than the shared tolerance, a second line "(2d=" that distance
// ")".
std::string view_measured_label(const Document& doc, const ViewTransform* view, int view_type,
                                const Point3& a, const Point3& b);
// The text a pane draws beside measured marker i: the marker's own text,
// except that a "(2d=" line is the pane's own (or none), as
// view_measured_label makes it, never that of the view it was measured in.
std::string view_marker_label(const Document& doc, int marker, const ViewCamera* camera,
                              const ViewTransform* view);

// Pixels of the pane per unit of its view window (1 for an empty window).
double view_overlay_pixels_per_unit(const ViewPaneRect* rect, const ViewTransform* view);

// The rubber line while the Document's point input state is 1 (picking) or
// 2 (picking with a measuring line): the line in model coordinates, its
// ruler (state 2), its arrow head and (state 2) the overlay text at its
// middle. text may be null (no text is drawn); box (may be null) grows by
// the text's pixels as ogl2_draw_text says. 1 when it drew, 0 when no point
// input runs.
int view_overlay_point_input(Document* doc, const ViewPaneRect* rect, const ViewCamera* camera,
                             const ViewTransform* view, const RenderPassArgs* args,
                             const GlTextParams* text, int box[4]);

// Ticks along the projected line from start to end every view step (in
// model units along the line), none under the arrow head; every tenth
// longer and wider. In a batch in eye coordinates.
void view_overlay_ruler(const Document& doc, LineBatch* batch, const ViewPaneRect* rect,
                        const ViewCamera* camera, const ViewTransform* view, const Point3& start,
                        const Point3& end);
// A filled triangle with its tip at the projected end and its two other
// corners 0.8 a back from it at +- half_angle degrees. In a batch in eye
// coordinates.
void view_overlay_arrow_head(LineBatch* batch, const ViewTransform* view, const ViewPaneRect* rect,
                             const Point3& start, const Point3& end, int pen, double half_angle);

// The drag frame into a batch whose units are those of the frame's
// rectangle, with p pixels per unit. 1 when the frame is on (and drawn).
int view_overlay_drag_frame(const Document& doc, double pixels_per_unit, LineBatch* batch);

// ---- the tool overlays of the overlay pass ---------------------------------------------------
// (view_overlay_markers, view_overlay_pending_points, view_overlay_temp_lines,
// view_overlay_symbol_table, view_overlay_polyline_buffer,
// view_overlay_two_point_handle, view_overlay_cross_lines:
// ogl2/services_used.h)
struct OverlayCall;
// The frames of the selected 2D texts of the pane's plane, while texts are
// being selected.
void view_overlay_text_frames(const OverlayCall& c);
// The box of the text being placed or turned (the text placement mode).
void view_overlay_text_placement(const OverlayCall& c);
