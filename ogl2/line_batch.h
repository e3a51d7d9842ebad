// The renderer's line batch: everything drawn as lines, points or small
// textured triangles over the shaded model (overlays, the screen sink of 2D
// content, the GL plot device) is collected in a 16 KB client buffer and
// drawn with one glDrawArrays per flush from a slot of a GL stream buffer
// that no queued draw reads any more. Pens and dash patterns are texture
// coordinates, resolved on the GPU. A batch lives on the caller's stack from
// a start to ogl2_batch_end. Prefix ogl2_batch_.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/renderer_records.h"

struct RenderPassArgs;
struct ViewPaneFrame;
struct ViewPaneRect;

// One vertex of the client buffer and the GL buffer (the stride of every
// array pointer). Lines and points: running length in `length`; textured
// triangles: s = u q in `length`, t = v a q and q.
struct LineBatchVertex {
    float x, y, z, w;  // w 0: a point at infinity in a direction
    float pen;
    float length;  // running length along the polyline, or s
    float t;
    float q;
};
static_assert(sizeof(LineBatchVertex) == 32);
static_assert(offsetof(LineBatchVertex, pen) == 16);
static_assert(offsetof(LineBatchVertex, length) == 20);
static_assert(offsetof(LineBatchVertex, t) == 24);
static_assert(offsetof(LineBatchVertex, q) == 28);

// Primitive modes; they index the draw table.
inline constexpr std::int32_t kBatchLines = 1;
inline constexpr std::int32_t kBatchPoints = 2;
inline constexpr std::int32_t kBatchTriangles = 3;

// Bytes of the client buffer: 256 segments, 512 points or 170 triangles.
inline constexpr int kBatchBufferBytes = 16384;

struct LineBatch {
    double scale;  // line-type scale: running lengths are multiplied by it
    std::int32_t mode;
    // The client buffer, its end and the write position; the vertex at the
    // write position is the current point.
    LineBatchVertex* start;
    LineBatchVertex* end;
    LineBatchVertex* current;
    std::int32_t pen;                // written into every vertex; 1 at the start
    float line_width;                // pixels, at least 1
    float point_size;                // pixels; 7 at the start
    std::int32_t linetype;           // 1 solid; 2 and above carry a running length
    std::uint32_t triangle_texture;  // of the triangles being collected; 0: pen colour
    std::uint32_t own_texture;       // uploaded by the batch itself; deleted at the end
    const void* own_texture_source;  // the image memory it was made from
    GlBufferObject stream;           // 16 KB, GL_STREAM_DRAW, where sync objects are missing
    ViewTransform transform;         // the transform the batch draws with
    ViewTransform caller_transform;  // loaded back into GL after every flush
    std::int32_t flushes;            // draw calls so far (tests read it)
};

// A textured triangle's image and per-corner coordinates. An image file is
// looked up in the texture cache; else image memory (blue, green, red,
// alpha, bottom row first) is uploaded; without either the triangle takes
// the pen colour.
struct BatchTriangle {
    std::int32_t pen;
    const char* file_name;       // may be null
    const std::uint8_t* pixels;  // may be null
    std::int32_t width, height;
    double u[3], v[3], q[3];
};

// ---- starting and ending -----------------------------------------------------------

// Allocates the client buffer (-1 when that fails; nothing else set), the
// defaults and the line-type textures; the batch's own
// transform is the caller's with the overlay projection. 0.
int ogl2_batch_init(LineBatch* batch, double scale, const ViewTransform* transform);
// World coordinates, the pass's line-type scale.
int ogl2_batch_begin(LineBatch* batch, const ViewTransform* transform, const RenderPassArgs* args);
// Line-type scale 0.025 (plot output, sheet frames).
int ogl2_batch_begin_fixed_scale(LineBatch* batch, const ViewTransform* transform);
// The view coordinates ogl2_camera_project_point gives, at mid depth.
int ogl2_batch_begin_untransformed(LineBatch* batch, const ViewTransform* transform,
                                   const RenderPassArgs* args);
// 2D coordinates of the pane's working plane.
int ogl2_batch_begin_in_pane_plane(LineBatch* batch, const ViewTransform* transform,
                                   const ViewPaneFrame* frame, const RenderPassArgs* args);
// Flushes; a drawn (s, t) lands at origin + s u + t v from now on.
void ogl2_batch_set_frame(LineBatch* batch, const Point3* origin, const Point3* u, const Point3* v);
// Flushes and releases everything; the record is all zero. A second end
// does nothing.
void ogl2_batch_end(LineBatch* batch);
// The same, but the fence after the batch's draws from the shared stream is
// left to the caller, who places it with ogl2_batch_fence_stream in the
// same context before any other batch draws. A fence makes a software
// renderer start drawing what it has queued: a caller that draws more of
// the same picture first keeps it in one piece of work.
void ogl2_batch_end_unfenced(LineBatch* batch);
// A fence after every draw from the shared stream that no fence covers yet
// (nothing when there is none).
void ogl2_batch_fence_stream();

// ---- state (each flushes first when the value changes) --------------------------------

// The line type; the running length of the current point restarts at 0.
void ogl2_batch_set_linetype(LineBatch* batch, int linetype);
// extra + the pen's pixel width (0 for pen 0), at least 1.
void ogl2_batch_set_line_width(LineBatch* batch, int pen, float extra);
// Never flushes; with_width also takes the pen's line width.
void ogl2_batch_set_pen(LineBatch* batch, int pen, int with_width);
// -1 answers the stored pane height (1 at first); any other value stores it
// and answers it.
int ogl2_batch_switch(int value);

// ---- drawing ---------------------------------------------------------------------

void ogl2_batch_move_to(LineBatch* batch, double x, double y);
void ogl2_batch_move_to_with_length(LineBatch* batch, double x, double y, double length);
void ogl2_batch_move_to_3d(LineBatch* batch, double x, double y, double z);
void ogl2_batch_move_to_direction(LineBatch* batch, double angle);
void ogl2_batch_line_to(LineBatch* batch, double x, double y);
void ogl2_batch_line_to_3d(LineBatch* batch, double x, double y, double z);
void ogl2_batch_line_to_direction(LineBatch* batch, double angle);
void ogl2_batch_line_to_with_length(LineBatch* batch, double x, double y, double length);
void ogl2_batch_line(LineBatch* batch, double x0, double y0, double x1, double y1);
// Angles in degrees; n 0 chooses the count from the radius and the window.
void ogl2_batch_arc(LineBatch* batch, double cx, double cy, double r, double start, double sweep,
                    int n);
void ogl2_batch_circle(LineBatch* batch, double cx, double cy, double r, int n);
// Markers of `size` pixels of the view rect: a circle with a cross
// through it, upright or diagonal, 1.5 radii each way.
void ogl2_batch_circle_cross(LineBatch* batch, double cx, double cy, double size,
                             const ViewPaneRect* view_rect);
void ogl2_batch_circle_diagonal_cross(LineBatch* batch, double cx, double cy, double size,
                                      const ViewPaneRect* view_rect);
// A round point of size x 7 pixels.
void ogl2_batch_point(LineBatch* batch, double x, double y, double size);
void ogl2_batch_textured_triangle(LineBatch* batch, double x0, double y0, double x1, double y1,
                                  double x2, double y2, const BatchTriangle* triangle);
// Draws what has been collected; the operations above call it.
void ogl2_batch_flush(LineBatch* batch);

// The draw operations of the three modes, as the flush calls them: `count`
// vertices at `base`, the offset 0 of the bound array buffer (null) or
// client memory, drawn with the batch's line width, line type, scale,
// point size and triangle texture. The caller loads the transform.
void ogl2_batch_draw_lines(const LineBatch* batch, const char* base, int count);
void ogl2_batch_draw_points(const LineBatch* batch, const char* base, int count);
void ogl2_batch_draw_triangles(const LineBatch* batch, const char* base, int count);

// Test hook: called at the start of every flush that draws, with the batch
// as it stands.
void ogl2_batch_set_flush_observer(void (*observer)(const LineBatch* batch));
// Test hook: the stream buffer made from now on maps its slot at every
// write, as where the driver has no immutable buffer stores (0 undoes it).
void ogl2_batch_stream_force_mapped_writes(int on);
// Deletes the stream buffer that every batch draws from (a ring of slots in
// the shared context, fenced per draw) with its fences, and forgets it: the
// shared context's end calls it.
void ogl2_batch_stream_free();
