// Builders of the display caches: one part (or object group) of the Document
// turned into the vertex buffers of its PartGpuCache: points with their
// markers, edges with everything the line drawing needs per vertex, and the
// triangulated faces. The fetch operations of gpu_cache.h call them when a
// buffer is not valid; the highlight segments and the GL hatching bring
// their own edge records to the two edge layouts. The selection state is
// baked in at build time from a lookup built once per frame. Every upload
// goes through ogl2_buffer_upload (GL_STATIC_DRAW, data freed, unbound);
// without buffer objects the data stays in client memory and is drawn from
// there. Prefix ogl2_.
#pragma once

#include <cstdint>

#include "foundation/renderer_records.h"

struct Document;
struct PartNormalCache;

// One corner of a face triangle, interleaved as GL_T2F_N3F_V3F: three
// consecutive vertices form a triangle.
struct FaceVertex {
    float s, t;        // texture coordinates
    float nx, ny, nz;  // vertex normal
    float x, y, z;     // position
};
static_assert(sizeof(FaceVertex) == 32, "FaceVertex is uploaded byte for byte");

// Flags of an edge record (and of the edge draw runs made from them).
inline constexpr int kEdgeOrdinary = 1;     // a run of records with none of 2, 4, 8
inline constexpr int kEdgeNoFaces = 2;      // no face on either side
inline constexpr int kEdgeHighlighted = 4;  // highlighted by the selection
inline constexpr int kEdgeOutline = 8;      // drawn only where it outlines the part

// One end of a drawn edge; an edge gives two (start, then end), which carry
// the same flags, pens, wider flag and line type.
struct EdgeVertexRecord {
    std::int32_t flags;        // kEdgeNoFaces | kEdgeHighlighted | kEdgeOutline
    float x, y, z;             // the end point
    std::int32_t display_pen;  // the pen whose colour the edge is drawn in
    std::int32_t own_pen;      // the pen that gives the line width
    std::int32_t wider;        // 1: one pixel wider than the pen's width
    std::int32_t linetype;     // 1 solid, higher dashed
    float running_length;      // along the edge's chain at this end; 0 for solid lines
    float nx, ny, nz;          // outline-only: the first (start) / second (end) face's normal
};

// Bytes per vertex of the two edge layouts.
inline constexpr int kEdgeFixedVertexBytes = 24;   // position, pen, length, edge flag
inline constexpr int kEdgeShaderVertexBytes = 44;  // position, normal, length, 4 ints
// A pen-line vertex in a shared store: position, normal, length, and the
// four attributes as unsigned bytes.
inline constexpr int kEdgeShaderStoreVertexBytes = 32;

// The selection of one part for its edges and faces. Arrays are indexed by
// element number minus the first; null when nothing of that kind is
// selected. Flags: 0 none, 1 selected, 2 selected in the second state.
struct PartSelectionFlags {
    int part_flag;
    int first_face;
    int face_count;
    int* face_flags;
    int first_edge;
    int edge_count;
    int* edge_flags;
};
struct PartPointFlags {
    int first_point;
    int point_count;
    int* point_flags;
};
void ogl2_part_selection_flags_free(PartSelectionFlags* record);
void ogl2_part_point_flags_free(PartPointFlags* record);

// ---- builders --------------------------------------------------------------------------

// The part's points: run 1 unmarked finite points, run 2 reference points,
// run 3 marked points. 0 or -1 (memory).
int ogl2_build_point_buffer(Document* doc, int part, GpuVertexBuffer* buffer);
// A group's reference points as run 2. 0 or -1.
int ogl2_build_group_buffer(Document* doc, int group, GpuVertexBuffer* buffer);
// 0 records uploaded, 1 nothing to draw (valid with no runs), negative on
// failure (-1 also for a part without edges). hidden: the hidden-edge variant.
int ogl2_build_edge_buffer(Document* doc, int part, EdgeVertexBuffer* buffer, int hidden);
// The temporary records (malloc'd, two per drawn edge): 0, or -1 when the
// part has no edges or memory fails.
int ogl2_build_edge_records(Document* doc, int part, int hidden, int* count,
                            EdgeVertexRecord** records);
// What one edge is drawn with: highlighted (0/1), class (0 not drawn, 1
// outline-only, 2 always), display pen, line type, own pen, wider.
void ogl2_edge_display_attributes(Document* doc, int part, int edge, int hidden,
                                  const PartSelectionFlags* flags, int* highlighted,
                                  int* draw_class, int* display_pen, int* linetype, int* own_pen,
                                  int* wider);
// The pens the draw runs of the part's hidden-edge buffer would carry if it
// were built now (the widest display pen of each run of the pen-line layout,
// the own pen of the fixed-function one), each once, into `pens` (room for
// four), without building records or buffer. Their number (0 when no edge is
// drawn), or -1 when the part has no edges (its build would fail).
int ogl2_hidden_edge_run_pens(Document* doc, int part, int pens[4]);
// The same in two steps, for many parts on several threads: the first, on
// the UI thread, readies the selection lookup the pens depend on and
// returns what the second needs of it; the second then only reads, and may
// run for different parts on several threads at once while the Document
// and the selection stay unchanged.
int ogl2_hidden_edge_run_pens_ready(Document* doc);
int ogl2_hidden_edge_run_pens_readied(Document* doc, int part, int ready, int pens[4]);
// Sort the records (pairs stay together), cut them into runs and upload in
// the fixed-function (planar, 24 bytes a vertex) or the pen-line layout (44
// bytes a record). 0 or -1. The records are reordered in place.
int ogl2_edge_buffer_fixed_layout(EdgeVertexBuffer* buffer, int count, EdgeVertexRecord* records);
int ogl2_edge_buffer_shader_layout(Document* doc, EdgeVertexBuffer* buffer, int count,
                                   EdgeVertexRecord* records);
// The sort orders: <0, 0, >0. Fixed: outline bit, line type, own pen,
// wider, highlight bit, no-faces bit. Shader: highlight bit, no-faces bit.
int ogl2_edge_record_compare(const EdgeVertexRecord* a, const EdgeVertexRecord* b);
int ogl2_edge_record_compare_shader(const EdgeVertexRecord* a, const EdgeVertexRecord* b);
// Three FaceVertex a triangle, with the Document's vertex normals and the
// texture frame's coordinates. 0 or negative.
int ogl2_build_face_buffer(Document* doc, int part, FaceVertexBuffer* buffer);
// The same with the part's corner normals made beforehand for this build
// (triangle t of count at 9t..9t+8, as doc_part_corner_normals gives them;
// null: made here) and ogl2_part_triangles_bound_solid's answer (-1: left
// to ogl2_face_buffer_bounds_solid). `normals_owner`: the entry whose block
// the normals are, when the caller made them (the build may take the block,
// leaving the entry forgotten, to free it once the vertices are written),
// or an empty entry when they are the part's own block. Without it the
// vertices are written before the call returns.
int ogl2_build_face_buffer_with(Document* doc, int part, FaceVertexBuffer* buffer,
                                const double* corner_normals, int count, int bounds_solid,
                                PartNormalCache* normals_owner = nullptr);
// 1 when the triangles the part's face buffer is built from bound a solid
// from outside: every side of a triangle is run the other way by exactly one
// other triangle (the surface is closed and its triangles turn one way), no
// triangle repeats a corner, and every closed shell of them encloses a
// positive volume of its own. The
// triangles of such a part that face a light throw its whole shadow, also
// where a plane cuts the part and keeps the side towards the light. 0
// otherwise, and for a part that is not tessellated.
int ogl2_part_triangles_bound_solid(const Document& doc, int part);
// The buffer's bounds_solid: the value it keeps, asked of
// ogl2_part_triangles_bound_solid and kept there when not yet known.
int ogl2_face_buffer_bounds_solid(const Document& doc, int part, FaceVertexBuffer* buffer);

// ---- the per-frame selection lookup -------------------------------------------------

// 0 no highlighting, 1 already built, 2 built now, -1 no memory.
int ogl2_selection_maps_build(Document* doc);
// Drops the lookup (end of every frame).
void ogl2_selection_maps_free();
// The part's flags (arrays malloc'd; free with the _free functions). 0 or -1.
int ogl2_part_edge_face_flags(Document* doc, int part, PartSelectionFlags* record);
int ogl2_part_point_flags(Document* doc, int part, PartPointFlags* record);
// OR of the part flag, the edge's own flag and its two faces' flags.
int ogl2_edge_selection_flags(Document* doc, int part, int edge, const PartSelectionFlags* record);
// The flag of an absolute point number.
int ogl2_point_selection_flag(int point, const PartPointFlags* record);
