// The ray tracer's scene: the job's own read-only copy of every triangle of
// the visible parts, in the order of a bounding-volume hierarchy so that a
// leaf is one contiguous run, with per-triangle shading records, materials
// shared by content, their textures, the lights and the environment. Built
// on the thread that starts the job; nothing in it refers back to the
// Document afterwards. Callers: the job (build, free), traversal, lights
// and shading. Qt-free. Prefix rt_.
#pragma once

#include <cmath>
#include <cstdint>

#include "foundation/rb_tree.h"
#include "model/bvh.h"
#include "raytracer/rt_texture.h"

struct Document;
struct DisplayMaterial;
struct RtLight;
struct RtSettings;
struct TextureFrame;

// ---- intersection data ----------------------------------------------------------------

// A triangle arranged by axis, so that one load reads one axis of all three
// corners: x of corners 0, 1, 2 and the end-of-leaf marker (negative zero
// on the last triangle of a hierarchy leaf, else zero); y and z of the
// corners with a spare word each.
struct alignas(16) RtTriangle {
    float x[4];
    float y[4];
    float z[4];
};

struct RtTriangleInfo {
    // (c1 - c0) x (c2 - c0), normalised unless its length is at most
    // geom_tolerance (then left as it is, tiny).
    float normal[3];
    // The largest over the axes of |c0| + |c1| + |c2|: the scale of the
    // offsets that move new rays off the surface.
    float magnitude;
    int32_t part;  // 0 for the ground plane
};

// The scene's triangle block starts this many bytes before record 0, so
// that record 1 starts a cache line.
inline constexpr int kRtTriangleLead = 16;

// The end-of-leaf marker of a triangle.
inline bool rt_triangle_ends_leaf(const RtTriangle& t) {
    return std::signbit(t.x[3]);
}

// The closest-hit walk's own copy of the hierarchy: the binary nodes
// collapsed into nodes of up to kRtWideWidth children, whose boxes are
// tested together; the leaves are those of the binary nodes. Per axis the
// minima and the maxima of the child boxes (an infinite or NaN one as the
// largest float on its side); children are filled from slot 0 on, the
// inner ones first, numbered in a run from child[0], then the leaves; an
// unused slot has an empty box and link 0. Links as in the binary nodes.
inline constexpr int kRtWideWidth = 16;
struct alignas(64) RtWideNode {
    float lo[3][kRtWideWidth];
    float hi[3][kRtWideWidth];
    int32_t child[kRtWideWidth];
    int32_t count;  // children in use
};
// Deeper wide trees are not made: the walk keeps its stack on its own.
inline constexpr int kRtWideDepth = 100;

struct RtScene {
    BvhNodeFloat* nodes;  // node 1 the root
    int32_t node_count;   // the builder's node counter: stacks take node_count + 1 entries
    int32_t triangle_count;
    int32_t spare_slots;    // zeroed slots after the last triangle
    RtTriangle* triangles;  // 1..count in hierarchy order, then the spare slots
    RtTriangleInfo* infos;  // the same order
    int32_t plane_slot;     // 0 without a ground plane, else triangle_count + 1
    float plane_offset;     // the plane holds the points p with normal . p + offset = 0
    float plane_normal[3];
    // Node 1 the root; null: closest hits walk the binary nodes. Made only
    // with a spare slot: the walk reads the record after a leaf's last
    // triangle.
    RtWideNode* wide;
};

// ---- shading data -----------------------------------------------------------------------

inline constexpr int32_t kRtSurfaceMaterial = 1;
inline constexpr int32_t kRtSurfaceGround = 2;
inline constexpr int32_t kRtMaterialRecord = 1;
inline constexpr int kRtHighlightValues = 13;

// What shading needs of a display material. Materials of equal content are
// one record, kept in a tree ordered by rt_material_compare.
struct RtMaterial {
    TreeNode node;
    int32_t type;   // kRtMaterialRecord
    uint32_t hash;  // hash_super_fast over the content below
    // ---- content: compared and hashed bytewise; padding stays zero -----
    float diffuse[3];  // in the working colour space
    float diffuse_factor;
    float reflectivity;
    float transparency;
    float emission;
    float refraction_index;
    float bump_strength;  // tan(bump angle), only with a height texture
    uint8_t emissive;     // emission >= 0.001
    uint8_t reflective;   // reflectivity >= 0.001
    uint8_t transparent;  // transparency >= 0.001
    uint8_t refracting;   // |index - 1| >= 0.001
    uint8_t modulates;    // the colour texture is multiplied by the colour
    uint8_t pad[3];
    RtTexture* color_texture;   // owned by the colour-texture tree; null when none
    RtTexture* height_texture;  // owned by the height-texture tree; null when none
    // Highlight intensity at 0, 2, 4, 6, 8, 10, 15, 20, 30, 50, 80, 120 and
    // 180 degrees between the mirrored light and the view direction.
    float highlight[kRtHighlightValues];
};

// Per triangle, in hierarchy order.
struct RtShadingRecord {
    float normals[3][3];  // vertex normals of corners 0, 1, 2
    float texture[3][3];  // the corners in the part's texture frame
    float corner0[3];
    float edge1[3];              // corner1 - corner0
    float edge2[3];              // corner2 - corner0
    int32_t mapping;             // 0 none, 1 planar, 2 spherical, other cylindrical
    int32_t surface;             // kRtSurfaceMaterial or kRtSurfaceGround
    const RtMaterial* material;  // null for the ground plane
};

struct RtShadeContext {
    RtShadingRecord* records;  // hierarchy order, with the scene's spare slots
    TreeNode* materials;
    TreeNode* color_textures;
    TreeNode* height_textures;
    int32_t light_count;
    RtLight* lights;
    // Set by the job before its workers start.
    int32_t occlusion_samples;
    float sample_weight;
    float ambient[3];
    float occlusion_distance;
    float occlusion_inverse;
    RtEnvironment environment;
};

// ---- building ---------------------------------------------------------------------------

// Builds the scene of the Document's visible parts: environment, triangles
// with their shading records and materials, the hierarchy, the lights.
// `spare` slots follow the last triangle (1: the ground plane's). 0 or more;
// -1 when no visible part has triangles and a material (an empty view
// cannot be traced) or memory runs out, with nothing left allocated.
int rt_build_scene(Document* doc, RtScene* scene, RtShadeContext* context, int spare,
                   const RtSettings* job);

// The hierarchy step over a soup of `count` triangles: corners[i] (0-based)
// holds the three corners of input triangle i + 1, parts[i] its part (null:
// all 0). Fills the nodes, triangles and infos in hierarchy order (with
// `spare` zeroed slots after them) and the counts; the plane slot stays 0.
// order (count + 1 entries, or null) receives the input number of the
// triangle at each hierarchy position, inverse (likewise) the hierarchy
// position of each input number. 0; -1 for no triangles or out of memory
// (the scene is then left zeroed); or the builder's negative result.
int rt_scene_build_hierarchy(RtScene* scene, int count, const float (*corners)[3][3],
                             const int32_t* parts, int spare, int32_t* order, int32_t* inverse);

// 1 when the part's triangles go into the scene (visible, with a triangle
// list and a display material), with their count and corner table.
int rt_part_in_scene(Document* doc, int part, int* count, const int** corners);

// Per axis -min, max, -centre, centre of the corners.
void rt_triangle_bounds(BvhPrimitiveFloat* box, const float corners[3][3]);
// Fills the triangle (markers zero) and its info.
void rt_triangle_coords(RtTriangle* triangle, RtTriangleInfo* info, int part,
                        const float corners[3][3]);
// Fills the shading record of the part's triangle (1-based in its triangle
// list) and finds or makes its shared material. 0, or -1 out of memory.
int rt_triangle_shading(Document* doc, RtShadingRecord* record, int part, int triangle,
                        const double corners[3][3], const RtTriangleInfo* info,
                        const DisplayMaterial* material, const TextureFrame* frame,
                        RtShadeContext* context, const RtSettings* job);
// Fills a zeroed material's content from a display material, loading its
// textures into the context's trees; a texture that cannot be read is left
// out. Then its hash. 0.
int rt_material_from_display(RtMaterial* material, const DisplayMaterial* display,
                             RtShadeContext* context, const RtSettings* job);
// Tree order: record type, hash, then the content bytewise.
int rt_material_compare(const TreeNode* a, const TreeNode* b, void* user);

// Writes the ground plane into slot triangle_count + 1 (which the build
// leaves spare): corners (0, 0, 0), (1, 0, 0), (0, 1, 0), normal (0, 0, 1),
// and makes it the scene's plane.
void rt_scene_add_ground_plane(RtScene* scene, RtShadeContext* context);

// Free everything and zero the records; safe on zeroed records.
void rt_scene_free(RtScene* scene);
void rt_shade_context_free(RtShadeContext* context);
