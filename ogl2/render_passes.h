// The render passes of one pane for one frame (or one anti-aliasing
// sub-frame): after the frame has cleared colour, depth and stencil and
// loaded the view's matrices, a fixed sequence of passes draws the ground
// plane with shadows, the grid, the all-axes lines, the model's shaded and
// solid faces, visible and hidden edges and points from the GPU caches,
// the 2D drawing of the pane's plane and, in interactive windows, the
// overlays. The stencil buffer carries information from pass to pass; the
// frame clears it to 1. Each pass sets the GL state it needs and leaves
// depth test, stencil test, blending, culling and clip planes off, the
// depth function GL_LESS and the depth range 0..1. The view's context is
// current. Prefix ogl2_.
#pragma once

#include "ogl2/camera_setup.h"
#include "ogl2/geometry_upload.h"
#include "ogl2/pane_frame.h"
#include "ogl2/render_pass_args.h"

struct Document;
struct EdgeVertexBuffer;
struct GpuVertexBuffer;
struct GlCanvas;
struct GlslProgram;

// The pane's axis lines for one frame: the frame stores far - near of the
// view transform; the passes build the cross when the all-axes lines are on.
struct PaneAxisLines {
    double depth_span;
    AxisCross cross;
};

// Requested edge kinds: a run is drawn when its kind bits all lie within
// the request; kEdgeHidden asks for the hidden-edge variant and a GREATER
// depth test.
// (kEdgeOrdinary, kEdgeNoFaces, kEdgeHighlighted, kEdgeOutline: geometry_upload.h)
inline constexpr int kEdgeHidden = 0x10;

// Point kinds of a point buffer: its three runs.
inline constexpr int kPointFree = 0x1;
inline constexpr int kPointReference = 0x2;
inline constexpr int kPointHighlighted = 0x4;

// Runs the passes. 0.
int ogl2_render_passes(Document* doc, RenderPassArgs* args, GlCanvas* canvas, ViewCamera* camera,
                       const ViewPaneRect* rect, ViewTransform* view, ViewPaneFrame* frame,
                       PaneAxisLines* axes, int viewport_row, int viewport_col);

// Test hook: whether the edges pass may draw the ordinary runs of one pixel
// wide pens with the plain pen-line program (1, the default) or draws every
// run with the pen-line program (0).
void ogl2_plain_pen_lines(int on);
// Test hook: whether the ground plane's draws in the shadow colours keep to
// the pixels the model's shadow may cover (1, the default) or rasterise the
// whole plane (0).
void ogl2_shadow_scissor(int on);
// Test hook: the most vertices one call of a run of parts draws, and after
// how many a fence bounds the drawing queued ahead (a multiple of 6, so that
// calls end between whole lines and triangles), in every frame while set;
// 0 restores the default, where a frame that builds no buffer queues eight
// calls' worth between fences.
void ogl2_draw_call_vertices(int vertices);
// Test hook: from how many drawn parts on the solid depth pass shares the
// hidden-edge widths of the parts among threads before drawing, instead of
// asking them part by part as it draws; 0 restores the default.
void ogl2_hidden_edge_widths_threaded_from(int parts);

// Whether a run of these kind bits is drawn for the request (outline-only
// is a flag, not a kind: it never keeps a run out).
int ogl2_edge_run_requested(int run_flags, int request);
// The fixed-function edge path for one buffer; 1 when the buffer has no
// run of the requested kinds, else 0.
int ogl2_draw_edge_buffer_fixed(double model_to_mm, const EdgeVertexBuffer* buffer, int kinds);
// The set-up of the pen-line path (program, textures, uniforms).
void ogl2_line_program_begin(const GlslProgram* program, double model_to_mm);
// The pen-line path for one buffer; eye is the homogeneous eye (world).
// 1 when the buffer has no run of the requested kinds, else 0.
int ogl2_draw_edge_buffer_program(const GlslProgram* program, const double* eye,
                                  const EdgeVertexBuffer* buffer, int kinds);
// Point sprites of the point pass and their undoing.
void ogl2_point_sprites_on(float point_size);
void ogl2_point_sprites_off();
// Draws the runs of a point buffer whose kind bits are requested.
void ogl2_draw_point_buffer(const GpuVertexBuffer* buffer, int kinds);

// Colours of the ground plane from the document's background: the plane's
// own colour (alpha 0.4) and the shadow colour for the overlay mode.
void ogl2_ground_plane_colour(const Document& doc, float out[4]);
void ogl2_shadow_colour(const Document& doc, int overlay_mode, float out[4]);
