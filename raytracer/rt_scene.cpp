/*
 * Builds the ray tracer's scene from a Document. It makes sure each visible part has triangles and
 * vertex normals, then gathers the triangles of every part that is visible, has triangles and has
 * a display material, giving each triangle a shading record. It then builds the bounding
 * hierarchy, copies triangles, infos and records into hierarchy order, and collects the lights.
 * Materials are shared through a tree on the shade context, ordered by type, hash and content
 * bytes. In the triangle, info and record arrays, position 0 is a zeroed record, entries 1..n are
 * the triangles, and zeroed spare slots follow; the ground plane can take the first spare slot.
 */
#include "raytracer/rt_scene.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

#include "foundation/degree_math.h"
#include "foundation/grow_array.h"
#include "foundation/image_file.h"
#include "foundation/raytrace_records.h"
#include "foundation/return_codes.h"
#include "model/geometry_tables.h"
#include "model/layers.h"
#include "model/normals.h"
#include "model/part_table.h"
#include "ogl2/face_tessellation.h"
#include "ogl2/materials.h"
#include "ogl2/shell_services.h"
#include "ogl2/texture_frame.h"
#include "raytracer/rt_hierarchy.h"
#include "raytracer/rt_lights.h"

namespace {

// A coefficient at or above this value sets the matching material flag, such as emissive or
// reflective.
constexpr float kFlagThreshold = 0.001f;
constexpr double kPi = 3.14159265358979323846;

// Where the hashed and compared content of a material begins, and its size.
constexpr std::size_t kContentOffset = offsetof(RtMaterial, diffuse);
constexpr std::size_t kContentSize = sizeof(RtMaterial) - kContentOffset;

const unsigned char* content(const RtMaterial* m) {
    return reinterpret_cast<const unsigned char*>(m) + kContentOffset;
}

template <typename T>
T* alloc_array(int64_t count) {
    // The byte count is computed in 64 bits. Everything allocated here is released with
    // img_free_pixels.
    return static_cast<T*>(rt_alloc_aligned(count * static_cast<int64_t>(sizeof(T))));
}

// Everything of a triangle's shading record except its material.
void shading_fill(Document* doc, RtShadingRecord* r, int part, int triangle,
                  const double corners[3][3], const DisplayMaterial* material,
                  const TextureFrame* frame) {
    *r = RtShadingRecord{};
    // Each corner's normal is the Document's vertex normal for that corner, narrowed to float.
    for (int c = 0; c < 3; ++c) {
        double n[3] = {0.0, 0.0, 0.0};
        doc_part_triangle_vertex_normal(doc, part, triangle, c, &n[0], &n[1], &n[2]);
        for (int k = 0; k < 3; ++k) r->normals[c][k] = static_cast<float>(n[k]);
    }
    for (int k = 0; k < 3; ++k) {
        r->corner0[k] = static_cast<float>(corners[0][k]);
        // The edges are differenced in double before the conversion, so distant triangles keep
        // edge precision that float corners would lose.
        r->edge1[k] = static_cast<float>(corners[1][k] - corners[0][k]);
        r->edge2[k] = static_cast<float>(corners[2][k] - corners[0][k]);
    }
    r->mapping = material->mapping;
    // Texture coordinates are filled only for a frame that has a mapping; otherwise they stay zero
    // from the reset above.
    if (frame && frame->kind != kMappingNone) {
        for (int c = 0; c < 3; ++c) {
            double s[3] = {0.0, 0.0, 0.0};
            ogl2_texture_coords(frame, corners[c], s);
            for (int k = 0; k < 3; ++k) r->texture[c][k] = static_cast<float>(s[k]);
        }
    }
    r->surface = kRtSurfaceMaterial;
}

// The shared material equal to the candidate, made when there is none; null
// when memory runs out.
const RtMaterial* shared_material(RtMaterial* candidate, RtShadeContext* context) {
    // An equal material already in the tree is returned, so every triangle with the same content
    // shares one pointer owned by the context.
    if (TreeNode* found =
            tree_find(context->materials, &candidate->node, rt_material_compare, nullptr, nullptr))
        return reinterpret_cast<const RtMaterial*>(found);
    auto* m = static_cast<RtMaterial*>(std::malloc(sizeof(RtMaterial)));
    if (!m) return nullptr;
    std::memcpy(static_cast<void*>(m), candidate, sizeof(RtMaterial));
    // The candidate's node is copied stack data, so it is cleared before insertion. The hash is
    // kept, because the comparison reads it.
    m->node = TreeNode{};
    tree_insert(&context->materials, &m->node, rt_material_compare, nullptr, nullptr);
    return m;
}

void to_float(float out[3][3], const double in[3][3]) {
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < 3; ++k) out[c][k] = static_cast<float>(in[c][k]);
}

}  // namespace

// ---- per triangle -------------------------------------------------------------------------

void rt_triangle_bounds(BvhPrimitiveFloat* box, const float corners[3][3]) {
    // Per axis, the box holds the negated minimum, the maximum, the negated centre and the centre.
    // For x corners 1, 4 and 2 it is {-1, 4, -2.5, 2.5}.
    for (int a = 0; a < 3; ++a) {
        const float c0 = corners[0][a], c1 = corners[1][a], c2 = corners[2][a];
        const float lo = std::min(c0, std::min(c1, c2));
        const float hi = std::max(c0, std::max(c1, c2));
        box->v[a][0] = -lo;
        box->v[a][1] = hi;
        const float c = 0.5f * (lo + hi);
        box->v[a][2] = -c;
        box->v[a][3] = c;
    }
}

// Corners are stored by coordinate with a fourth lane of 0; the hierarchy build later sets x[3] to
// -0.0 on a leaf's last triangle. The normal is e1 x e2, so the winding order decides which way it
// points.
void rt_triangle_coords(RtTriangle* triangle, RtTriangleInfo* info, int part,
                        const float corners[3][3]) {
    for (int c = 0; c < 3; ++c) {
        triangle->x[c] = corners[c][0];
        triangle->y[c] = corners[c][1];
        triangle->z[c] = corners[c][2];
    }
    triangle->x[3] = 0.0f;
    triangle->y[3] = 0.0f;
    triangle->z[3] = 0.0f;
    double e1[3], e2[3];
    for (int k = 0; k < 3; ++k) {
        e1[k] = static_cast<double>(corners[1][k]) - corners[0][k];
        e2[k] = static_cast<double>(corners[2][k]) - corners[0][k];
    }
    double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                   e1[0] * e2[1] - e1[1] * e2[0]};
    const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // A degenerate triangle keeps its tiny normal: dividing by a length near
    // zero would blow rounding noise up to a unit vector pointing anywhere.
    if (len > geom_tolerance)
        for (double& v : n) v /= len;
    float magnitude = 0.0f;
    // magnitude is the largest, over the three axes, of the summed absolute corner coordinates.
    // For x corners 1, -2 and 3 that is 6.
    for (int a = 0; a < 3; ++a) {
        info->normal[a] = static_cast<float>(n[a]);
        const float m =
            std::fabs(corners[0][a]) + std::fabs(corners[1][a]) + std::fabs(corners[2][a]);
        magnitude = std::max(magnitude, m);
    }
    info->magnitude = magnitude;
    info->part = part;
}

// Type, then hash, then bytes gives a total order, and 0 only for identical content, which the
// material tree uses to find equal materials.
int rt_material_compare(const TreeNode* a, const TreeNode* b, void*) {
    const auto* x = reinterpret_cast<const RtMaterial*>(a);
    const auto* y = reinterpret_cast<const RtMaterial*>(b);
    if (x->type != y->type) return x->type < y->type ? -1 : 1;
    if (x->hash != y->hash) return x->hash < y->hash ? -1 : 1;
    return std::memcmp(content(x), content(y), kContentSize);
}

int rt_material_from_display(RtMaterial* material, const DisplayMaterial* display,
                             RtShadeContext* context, const RtSettings* job) {
    std::memset(static_cast<void*>(material), 0, sizeof(RtMaterial));
    material->type = kRtMaterialRecord;
    // Coefficient layout: 0..2 the colour, converted to the working space; 3 the diffuse factor; 4
    // reflectivity; 5 transparency; 6 emission; 7 the reciprocal refraction index; 8 on the
    // highlight values.
    const float* c = display->coefficients;
    float r = c[0], g = c[1], b = c[2];
    rt_color_to_working_space(&r, &g, &b, job);
    material->diffuse[0] = r;
    material->diffuse[1] = g;
    material->diffuse[2] = b;
    for (int i = 0; i < kRtHighlightValues; ++i) material->highlight[i] = c[8 + i];
    material->diffuse_factor = c[3];
    material->reflectivity = c[4];
    material->transparency = c[5];
    material->emission = c[6];
    // The display material keeps the index of refraction as its reciprocal.
    material->refraction_index = c[7] == 0.0f ? 1.0f : 1.0f / c[7];
    material->emissive = material->emission >= kFlagThreshold;
    material->reflective = material->reflectivity >= kFlagThreshold;
    material->transparent = material->transparency >= kFlagThreshold;
    material->refracting = std::fabs(material->refraction_index - 1.0f) >= kFlagThreshold;
    material->modulates = display->tint != 0;
    // A texture that cannot be read leaves the material without it.
    if (display->colour_texture[0]) {
        RtTexture* t = nullptr;
        if (rt_color_texture_get(&t, display->colour_texture, &context->color_textures, job) >= 0)
            material->color_texture = t;
    }
    if (display->second_texture[0]) {
        RtTexture* t = nullptr;
        if (rt_height_texture_get(&t, display->second_texture, &context->height_textures, job) >=
            0) {
            material->height_texture = t;
            // The bump angle is in degrees: 45 gives a strength of tan 45° = 1.
            material->bump_strength =
                static_cast<float>(std::tan(static_cast<double>(display->bump) * kPi / 180.0));
        }
    }
    // The hash is taken last, after the texture pointers are set, so two materials with different
    // textures hash and compare as different.
    material->hash = hash_super_fast(content(material), static_cast<int>(kContentSize));
    return 0;
}

int rt_triangle_shading(Document* doc, RtShadingRecord* record, int part, int triangle,
                        const double corners[3][3], const RtTriangleInfo*,
                        const DisplayMaterial* material, const TextureFrame* frame,
                        RtShadeContext* context, const RtSettings* job) {
    shading_fill(doc, record, part, triangle, corners, material, frame);
    RtMaterial candidate;
    rt_material_from_display(&candidate, material, context, job);
    record->material = shared_material(&candidate, context);
    // KV_FAIL only when the shared material cannot be allocated; the record is filled either way.
    return record->material ? 0 : KV_FAIL;
}

// ---- the hierarchy ---------------------------------------------------------------------------

int rt_scene_build_hierarchy(RtScene* scene, int count, const float (*corners)[3][3],
                             const int32_t* parts, int spare, int32_t* order, int32_t* inverse) {
    *scene = RtScene{};
    // A count of 0 or below, or a negative spare, fails and leaves the scene zeroed.
    if (count <= 0 || spare < 0) return KV_FAIL;
    const int64_t n = count;
    // One slot for the zeroed record 0, n for the triangles, and spare after them.
    const int64_t slots = n + 1 + spare;
    // boxes and index start at 1 for the hierarchy builder, with entry 0 zeroed below.
    auto* boxes = alloc_array<BvhPrimitiveFloat>(n + 1);
    auto* index = alloc_array<int>(n + 1);
    auto* sorted = alloc_array<int32_t>(n);
    // The corners in curve order: the copy into hierarchy order then reads
    // them nearly in order instead of from all over the input.
    using Corners = float[3][3];
    auto* curve = alloc_array<Corners>(n);
    auto* nodes = alloc_array<BvhNodeFloat>(n + 1);
    // Record 1 starts a cache line (the block 16 bytes before record 0):
    // a leaf of two triangles from an odd position then fills two lines,
    // not three.
    auto* triangle_block = alloc_array<RtTriangle>(slots + 1);
    auto* triangles = triangle_block
                          ? reinterpret_cast<RtTriangle*>(reinterpret_cast<char*>(triangle_block) +
                                                          kRtTriangleLead)
                          : nullptr;
    auto* infos = alloc_array<RtTriangleInfo>(slots);
    // release_input frees only the build's inputs; fail also frees the outputs that the scene has
    // not yet taken.
    auto release_input = [&]() {
        img_free_pixels(boxes);
        img_free_pixels(index);
        img_free_pixels(sorted);
        img_free_pixels(curve);
    };
    auto fail = [&](int rc) {
        release_input();
        img_free_pixels(nodes);
        img_free_pixels(triangle_block);
        img_free_pixels(infos);
        return rc;
    };
    if (!boxes || !index || !sorted || !curve || !nodes || !triangles || !infos)
        return fail(KV_FAIL);
    // The builder visits the primitives of each range many times: in the
    // order of a space-filling curve the primitives of a range lie close
    // together in memory, which makes large builds several times faster.
    // The hierarchy itself does not depend on this order.
    const int threads = rt_build_threads();
    // sorted lists the input triangle numbers in curve order.
    if (rt_space_filling_order(sorted, count, corners, threads) < 0) return fail(KV_FAIL);
    std::memset(static_cast<void*>(&boxes[0]), 0, sizeof(BvhPrimitiveFloat));
    index[0] = 0;
    rt_parallel_for(n, threads, [&](int64_t first, int64_t last) {
        // Entry j takes the (j-1)-th triangle in curve order, so entries 1..n are filled.
        for (int64_t j = first + 1; j <= last; ++j) {
            std::memcpy(curve[j - 1], corners[sorted[j - 1]], sizeof(Corners));
            rt_triangle_bounds(&boxes[j], curve[j - 1]);
            index[j] = static_cast<int>(j);
        }
    });
    int counter = 0, depth = 0;
    const int rc =
        rt_hierarchy_build(nodes, &counter, &depth, count, boxes, index, 10.0f, 0.0f, 1, threads);
    // After the build, index[k] names the curve position of the triangle at hierarchy position k,
    // negative for a leaf's last triangle.
    if (rc < 0) return fail(rc);
    // Triangles in hierarchy order, so that a leaf is one run ended by its
    // marker.
    std::memset(static_cast<void*>(&triangles[0]), 0, sizeof(RtTriangle));
    std::memset(static_cast<void*>(&infos[0]), 0, sizeof(RtTriangleInfo));
    if (order) order[0] = 0;
    if (inverse) inverse[0] = 0;
    rt_parallel_for(n, threads, [&](int64_t first, int64_t last) {
        for (int64_t k = first + 1; k <= last; ++k) {
            // A negative entry marks a leaf's end; that triangle's x[3] becomes -0.0, the marker
            // that stops the leaf's run.
            const int src = index[k] < 0 ? -index[k] : index[k];
            const int32_t input = sorted[src - 1];
            rt_triangle_coords(&triangles[k], &infos[k], parts ? parts[input] : 0, curve[src - 1]);
            if (index[k] < 0) triangles[k].x[3] = -0.0f;
            // order maps a hierarchy position to input+1, and inverse maps input+1 back. If input
            // triangle 4 lands at position 9, then order[9] = 5 and inverse[5] = 9.
            if (order) order[k] = input + 1;
            if (inverse) inverse[input + 1] = static_cast<int32_t>(k);
        }
    });
    // The spare slots are zeroed so that the ground plane, or a wide walk reading past a leaf,
    // finds defined data.
    std::memset(static_cast<void*>(&triangles[n + 1]), 0, sizeof(RtTriangle) * spare);
    std::memset(static_cast<void*>(&infos[n + 1]), 0, sizeof(RtTriangleInfo) * spare);
    // The boxes are not needed any more: their block, already in memory,
    // may take the wide nodes.
    void* const spent = boxes;
    boxes = nullptr;
    release_input();
    scene->nodes = nodes;
    scene->node_count = counter;
    scene->triangle_count = count;
    scene->spare_slots = spare;
    scene->triangles = triangles;
    scene->infos = infos;
    scene->plane_normal[2] = 1.0f;
    // Without memory for the wide nodes the walk takes the binary ones; so
    // it does without a spare slot, since the wide walk reads the record
    // after a leaf's last triangle.
    if (spare >= 1)
        rt_wide_build(&scene->wide, nodes, counter, threads, spent,
                      (n + 1) * static_cast<int64_t>(sizeof(BvhPrimitiveFloat)));
    // When rt_wide_build did not take the boxes' block it is freed here; when it did, scene->wide
    // owns it and rt_scene_free releases it. With no spare slot, wide stays null and the block is
    // freed.
    if (scene->wide != spent) img_free_pixels(spent);
    return 0;
}

// ---- the scene of a Document ------------------------------------------------------------------

int rt_part_in_scene(Document* doc, int part, int* count, const int** corners) {
    *count = 0;
    *corners = nullptr;
    // count and corners stay 0 and null for a hidden part or one whose triangles cannot be read. A
    // part without a display material answers 0 but keeps its count and corners.
    if (!doc_part_is_visible(*doc, part, 0, 0)) return 0;
    if (ogl2_part_triangles_get(*doc, part, count, corners) < 0 || *count <= 0) {
        *count = 0;
        return 0;
    }
    return ogl2_element_material(doc, part) ? 1 : 0;
}

int rt_build_scene(Document* doc, RtScene* scene, RtShadeContext* context, int spare,
                   const RtSettings* job) {
    *scene = RtScene{};
    *context = RtShadeContext{};
    // Environment first: a backdrop image that cannot be read leaves a black
    // sky and the build goes on.
    if (!job->environment_image[0])
        rt_environment_gradient(&context->environment, job->nadir, job->zenith, job);
    else
        rt_environment_image(&context->environment, job->environment_image,
                             &context->color_textures, job);

    const int part_count = doc_part_count(*doc);
    // Triangles and vertex normals must exist before the materials are assigned and the triangles
    // are counted.
    for (int p = 1; p <= part_count; ++p) {
        if (doc_part_is_visible(*doc, p, 0, 0) && ogl2_part_triangles_ensure(doc, p) >= 0)
            doc_part_vertex_normals_ensure(doc, p);
    }
    ogl2_assign_materials(doc);
    ogl2_init_default_materials(doc);

    // The counting pass uses the same test as the filling pass, so n matches the number of
    // triangles filled.
    int64_t n = 0;
    for (int p = 1; p <= part_count; ++p) {
        int c = 0;
        const int* list = nullptr;
        if (rt_part_in_scene(doc, p, &c, &list)) n += c;
    }
    // The limit keeps n+1+spare within int32: with spare 16, n may reach 0x7FFFFFE0.
    if (n == 0 || n > 0x7FFFFFF0 - spare) {
        rt_shade_context_free(context);
        return KV_FAIL;
    }

    auto* corners = alloc_array<float[3][3]>(n);
    auto* parts = alloc_array<int32_t>(n);
    // records_in is numbered from 1, like order's values (input+1), which the copy into hierarchy
    // order relies on.
    auto* records_in = alloc_array<RtShadingRecord>(n + 1);
    auto* order = alloc_array<int32_t>(n + 1);
    auto* inverse = alloc_array<int32_t>(n + 1);
    auto* records = alloc_array<RtShadingRecord>(n + 1 + spare);
    auto release_input = [&]() {
        img_free_pixels(corners);
        img_free_pixels(parts);
        img_free_pixels(records_in);
        img_free_pixels(order);
        img_free_pixels(inverse);
    };
    auto fail = [&](int rc) {
        release_input();
        img_free_pixels(records);
        rt_scene_free(scene);
        rt_shade_context_free(context);
        return rc;
    };
    if (!corners || !parts || !records_in || !order || !inverse || !records) return fail(KV_FAIL);

    // Triangles in part order, each with its shading record.
    int64_t i = 0;
    for (int p = 1; p <= part_count; ++p) {
        int c = 0;
        const int* list = nullptr;
        if (!rt_part_in_scene(doc, p, &c, &list)) continue;
        const DisplayMaterial* material = ogl2_element_material(doc, p);
        TextureFrame frame;
        ogl2_texture_frame_setup(doc, p, &frame);
        const RtMaterial* shared = nullptr;
        for (int t = 1; t <= c; ++t, ++i) {
            double pts[3][3];
            for (int k = 0; k < 3; ++k)
                doc_point(*doc, p, list[3 * t + k], &pts[k][0], &pts[k][1], &pts[k][2]);
            to_float(corners[i], pts);
            parts[i] = p;
            RtShadingRecord& r = records_in[i + 1];
            // All triangles of a part share its display material: look the
            // shared record up once.
            if (!shared) {
                if (rt_triangle_shading(doc, &r, p, t, pts, nullptr, material, &frame, context,
                                        job) < 0)
                    return fail(KV_FAIL);
                shared = r.material;
            } else {
                shading_fill(doc, &r, p, t, pts, material, &frame);
                r.material = shared;
            }
        }
    }

    const int rc =
        rt_scene_build_hierarchy(scene, static_cast<int>(n), corners, parts, spare, order, inverse);
    if (rc < 0) return fail(rc);
    std::memset(static_cast<void*>(&records[0]), 0, sizeof(RtShadingRecord));
    // records[k] takes the record of the input triangle at hierarchy position k, so records line
    // up with triangles and infos.
    for (int64_t k = 1; k <= n; ++k) records[k] = records_in[order[k]];
    std::memset(static_cast<void*>(&records[n + 1]), 0, sizeof(RtShadingRecord) * spare);
    context->records = records;
    // Ownership moves to the context here, so a later failure frees the records once, through
    // rt_shade_context_free.
    records = nullptr;

    // Lights read inverse, so they are collected before the inputs are released; a light failure
    // tears down the whole scene.
    if (rt_collect_lights(doc, context, inverse) < 0) return fail(KV_FAIL);
    release_input();
    return 0;
}

void rt_scene_add_ground_plane(RtScene* scene, RtShadeContext* context) {
    // Without a spare slot, the scene stays without a ground plane.
    if (!scene->triangles || scene->spare_slots < 1) return;
    // The first spare slot takes a unit triangle at the origin in the xy plane, with normal +z.
    // Its x[3] stays 0, so it does not end a leaf.
    const int slot = scene->triangle_count + 1;
    RtTriangle& t = scene->triangles[slot];
    t = RtTriangle{};
    t.x[1] = 1.0f;
    t.y[2] = 1.0f;
    RtTriangleInfo& info = scene->infos[slot];
    info = RtTriangleInfo{};
    info.normal[2] = 1.0f;
    info.magnitude = 1.0f;
    if (context && context->records) {
        RtShadingRecord& r = context->records[slot];
        r = RtShadingRecord{};
        for (auto& n : r.normals) n[2] = 1.0f;
        r.edge1[0] = 1.0f;
        r.edge2[1] = 1.0f;
        r.surface = kRtSurfaceGround;
    }
    scene->plane_slot = slot;
    scene->plane_offset = 0.0f;
    scene->plane_normal[0] = 0.0f;
    scene->plane_normal[1] = 0.0f;
    scene->plane_normal[2] = 1.0f;
}

void rt_scene_free(RtScene* scene) {
    if (!scene) return;
    img_free_pixels(scene->nodes);
    // triangles points kRtTriangleLead bytes into its block, so the block's start is freed.
    if (scene->triangles)
        img_free_pixels(reinterpret_cast<char*>(scene->triangles) - kRtTriangleLead);
    img_free_pixels(scene->infos);
    img_free_pixels(scene->wide);
    *scene = RtScene{};
}

void rt_shade_context_free(RtShadeContext* context) {
    if (!context) return;
    // Each light's own arrays are freed before the light array, which is released with std::free.
    // The material nodes, allocated with malloc in shared_material, are freed through
    // tree_free_node.
    for (int i = 0; i < context->light_count; ++i) rt_light_free(&context->lights[i]);
    std::free(context->lights);
    img_free_pixels(context->records);
    tree_destroy(&context->materials, tree_free_node, nullptr);
    rt_environment_free(&context->environment);
    rt_texture_tree_free(&context->color_textures);
    rt_texture_tree_free(&context->height_textures);
    *context = RtShadeContext{};
}
