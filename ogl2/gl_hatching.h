// Hatching of faces in GL: each hatched face of the visible parts is hatched
// in its own plane, clipped to the face by the stencil buffer (bit 5) and
// kept off the boxes of visible texts and dimensions (bit 6, the islands).
// Line hatches are drawn from one shared buffer of 256 unit lines moved onto
// the face by the model-view matrix; pattern hatches tile a block buffer of
// copies of the pattern, built once per pattern; solid and bitmap hatches
// fill the face's triangles. The faces' styles, frames and the patterns come
// from the 2D drawing's accessors (ogl2/services_used.h). UI thread, a view
// context current. Prefix ogl2_.
#pragma once

#include "foundation/renderer_records.h"
#include "ogl2/camera_setup.h"
#include "ogl2/render_pass_args.h"

struct Document;

// A face or pattern needing more lines than this is not hatched.
inline constexpr int kHatchMaxLines = 100000;
// Lines of the shared unit-line buffer: line i runs from (0, i) to (1, i).
inline constexpr int kHatchUnitLines = 256;
// A pattern block holds at least this many segments (unless one copy does).
inline constexpr int kHatchBlockSegments = 1024;

// (ogl2_init_normal_schraffur, ogl2_free_shared_buffer: shell_services.h.)
// The shared unit-line buffer; its data pointer or GL name (for tests).
const GlBufferObject* ogl2_hatch_line_buffer();

// Builds the block buffer of every hatch pattern that has none, last first.
void ogl2_hatch_patterns_update(Document* doc);
// The hatching pass over the visible parts' faces.
void ogl2_hatching_pass(Document* doc, const RenderPassArgs* args, const ViewCamera* camera,
                        ViewTransform* view, int viewport_row, int viewport_col);

// The triangles of one face from the part's face buffer, positions only,
// with the part's matrix. 0; -1 when the part has no face buffer data; -2
// when the buffer holds fewer vertices than the face's triangles need.
int ogl2_draw_face_triangles(Document* doc, int part, int face);
// The parallel lines along `line` spaced `spacing` apart along `step`
// through `origin` that cover the box. 0, or -1 when more than
// kHatchMaxLines lines would be needed (nothing drawn).
int ogl2_hatch_lines(const double origin[3], const double line[3], const double step[3],
                     double spacing, const double box_min[3], const double box_max[3]);

// One face each. 0, or negative when nothing could be drawn.
int ogl2_hatch_line_face(Document* doc, const RenderPassArgs* args, int part, int face, int type);
int ogl2_hatch_solid_face(Document* doc, const RenderPassArgs* args, int part, int face);
int ogl2_hatch_bitmap_face(Document* doc, const RenderPassArgs* args, int part, int face);
int ogl2_hatch_pattern_face(Document* doc, const RenderPassArgs* args, int part, int face);
// The block of `pattern` tiled over columns first_column..last_column and
// rows first_row..last_row of the frame (origin, u, v) with the factor x.
void ogl2_hatch_pattern_tiles(Document* doc, int pattern, const double origin[3], const double u[3],
                              const double v[3], double factor, int pen, int linetype,
                              int first_column, int last_column, int first_row, int last_row);

// The runs of the buffer that are not outline-only as lines, all in `pen`
// (colour and width) and `linetype`; pen 0 takes each vertex's pen and each
// run's width, line type 0 each run's line type. 0, or 1 when there is
// nothing to draw.
int ogl2_draw_edge_buffer_pen(double factor, const EdgeVertexBuffer* buffer, int pen, int linetype);
