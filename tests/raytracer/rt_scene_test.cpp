// The ray tracer's scene, built from small Documents made through the model
// API (and from triangle soups for the hierarchy step): empty views, shared
// materials, the hierarchy order with its leaf markers, degenerate normals,
// the spare plane slot, material values and textures.
#include "raytracer/rt_scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "foundation/raytrace_records.h"
#include "model/geometry_tables.h"
#include "model/part_info_columns.h"
#include "model/part_table.h"
#include "ogl2/materials.h"
#include "raytracer/rt_lights.h"
#include "tests/support/material_library_fixture.h"
#include "tests/support/test_document.h"
#include "tests/support/test_env.h"
#include "tools/make_sample/kitchen_model.h"

namespace KV_FILE_ID {
using namespace kvtest;

// Fixture that gives each test one started Document plus the scene and shading context that
// rt_build_scene fills. The tests call build() as often as they need, and TearDown releases
// whatever the last call left.
class RtSceneBuild : public ::testing::Test {
protected:
    // Runs after every test, whether the last build succeeded or failed. It frees the scene, then
    // the shade context, and then stops the display-material watch on the Document.
    void TearDown() override {
        rt_scene_free(&scene_);
        rt_shade_context_free(&context_);
        ogl2_materials_unwatch(doc_.d);
    }
    // Adds a 100 x 50 x 20 board at x on the given pen and returns its part number, which must be
    // positive. With a non-empty material path the board also gets that material. One board
    // becomes 12 triangles in the scene.
    int board(double x, int pen = kitchen::kCarcassPen, const std::string& material = "") {
        const int p = kitchen::add_board(doc_.d, x, 0, 0, 100, 50, 20, pen);
        EXPECT_GT(p, 0);
        if (!material.empty()) doc_part_set_material(doc_.d, p, material.c_str(), 0);
        return p;
    }
    // Returns 0 when the scene was built. It returns -1 when the view holds no triangle, and the
    // empty-view test then expects the scene and context pointers to be null.
    int build() { return rt_build_scene(doc_.d, &scene_, &context_, 1, &job_); }
    // Positions run from 1 to triangle_count. infos and records share those positions after the
    // hierarchy reorders them, so the first record whose info names the part gives that part's
    // material. A part with no triangles gives nullptr.
    const RtMaterial* material_of_part(int part) const {
        for (int k = 1; k <= scene_.triangle_count; ++k)
            if (scene_.infos[k].part == part) return context_.records[k].material;
        return nullptr;
    }
    StartedDocument doc_;
    RtSettings job_{};
    RtScene scene_{};
    RtShadeContext context_{};
};

// Leaves reached from the root, as (first position, length) runs.
std::vector<std::pair<int, int>> leaf_runs(const RtScene& s) {
    std::vector<std::pair<int, int>> runs;
    // Node 1 is the root. A positive link names a child node to visit. A negative link is a leaf
    // whose first triangle sits at position -link, and a zero link is skipped.
    std::vector<int> todo = {1};
    while (!todo.empty()) {
        const int node = todo.back();
        todo.pop_back();
        for (int link : {s.nodes[node].left, s.nodes[node].right}) {
            if (link > 0) {
                todo.push_back(link);
            } else if (link < 0) {
                // Walks forward until a triangle carries the leaf-end marker, so a leaf always
                // ends on a marked triangle.
                int k = -link;
                while (!rt_triangle_ends_leaf(s.triangles[k])) ++k;
                // The length counts the marked triangle too. For example, link -5 with its marker
                // at position 7 gives the run (5, 3).
                runs.emplace_back(-link, k - -link + 1);
            }
        }
    }
    return runs;
}

TEST_F(RtSceneBuild, AViewWithoutTrianglesFailsAndKeepsNothing) {
    // No parts at all, then only hidden parts; an environment image is read
    // first and must be released with the rest.
    const std::string dir = kv_test_fresh_dir("rt_scene_empty");
    const std::string sky = write_plain_png(dir + "/sky.png", 8, 4, 40, 80, 200);
    std::snprintf(job_.environment_image, sizeof(job_.environment_image), "%s", sky.c_str());
    // Nothing in the Document yet, so the build fails even though the sky image could be read.
    EXPECT_EQ(build(), -1);
    EXPECT_EQ(scene_.triangles, nullptr);
    EXPECT_EQ(context_.color_textures, nullptr);
    // A part of points and no faces.
    const int first = doc_->points.count + 1;
    for (int i = 0; i < 3; ++i) doc_add_point_xyz(doc_.d, 0, i, 2.0 * i, 0);
    const int faces = doc_->faces.count, edges = doc_->edges.count;
    ASSERT_GT(
        doc_add_part_with_entry(doc_.d, 0, 1, first, first + 2, faces + 1, faces, edges + 1, edges),
        0);
    EXPECT_EQ(build(), -1);
    EXPECT_EQ(scene_.triangles, nullptr);
    // Two boards that are both hidden leave the view empty again.
    const int a = board(0), b = board(200);
    doc_part_set_hidden(doc_.d, a, 1, 0);
    doc_part_set_hidden(doc_.d, b, 1, 0);
    EXPECT_EQ(build(), -1);
    EXPECT_EQ(scene_.nodes, nullptr);
    EXPECT_EQ(context_.records, nullptr);
    // The environment read from the image is released along with the scene, so the failed build
    // leaves no distribution behind.
    EXPECT_EQ(context_.environment.distribution, nullptr);
    // One visible board is enough.
    doc_part_set_hidden(doc_.d, b, 0, 0);
    // One visible board is 12 triangles. Because environment_image is set, the environment kind is
    // the image one.
    ASSERT_EQ(build(), 0);
    EXPECT_EQ(scene_.triangle_count, 12);
    EXPECT_EQ(context_.environment.kind, kRtEnvironmentImage);
}

TEST_F(RtSceneBuild, EqualDisplayMaterialsShareOneRecord) {
    const std::string dir = kv_test_fresh_dir("rt_scene_share");
    // Two library materials of equal values are two display materials.
    const std::string lib = write_material_library(
        dir + "/Woods.kvm", {{.name = "Oak", .red = 0.75, .green = 0.5, .blue = 0.25},
                             {.name = "Oak copy", .red = 0.75, .green = 0.5, .blue = 0.25},
                             {.name = "Pine", .red = 0.9, .green = 0.8, .blue = 0.1}});
    const int oak = board(0, kitchen::kCarcassPen, lib + "/Oak");
    const int copy = board(200, kitchen::kCarcassPen, lib + "/Oak copy");
    const int pine = board(400, kitchen::kCarcassPen, lib + "/Pine");
    const int plain_a = board(600, kitchen::kFrontPen);
    const int plain_b = board(800, kitchen::kFrontPen);
    ASSERT_EQ(build(), 0);
    // The two copies are distinct display materials with equal values. The raytracer merges them
    // into one record, as the next checks expect.
    ASSERT_NE(ogl2_element_material(doc_.d, oak), ogl2_element_material(doc_.d, copy));
    ASSERT_NE(material_of_part(oak), nullptr);
    EXPECT_EQ(material_of_part(oak), material_of_part(copy));
    EXPECT_NE(material_of_part(oak), material_of_part(pine));
    // Boards with no material of their own on the same pen share one record, and that record
    // differs from the library material.
    EXPECT_EQ(material_of_part(plain_a), material_of_part(plain_b));
    EXPECT_NE(material_of_part(plain_a), material_of_part(oak));
    // The diffuse green of Pine comes straight from its library value of 0.8.
    EXPECT_FLOAT_EQ(material_of_part(pine)->diffuse[1], 0.8f);
    // Every triangle of a part carries the part's material.
    for (int k = 1; k <= scene_.triangle_count; ++k)
        EXPECT_EQ(context_.records[k].material, material_of_part(scene_.infos[k].part)) << k;
    // Oak and its copy make one record, Pine makes one, and the two plain boards make one, so the
    // tree holds 3.
    int materials = 0;
    for (TreeNode* n = tree_first(context_.materials); n; n = tree_next(n)) ++materials;
    EXPECT_EQ(materials, 3);
}

TEST_F(RtSceneBuild, HierarchyOrderHoldsEveryTriangleOnceInLeafRuns) {
    // A soup of random triangles straight into the hierarchy step, and the
    // same walk over a Document's scene.
    std::mt19937 rng(7);
    // Triangle centres fall in -50..50 on each axis and each corner is jittered by up to 2. parts
    // records 1000 + source index, so each position can be traced back to its source triangle.
    std::uniform_real_distribution<float> u(-50.0f, 50.0f), e(-2.0f, 2.0f);
    const int n = 700;
    std::vector<float> soup(9 * n);
    std::vector<int32_t> parts(n);
    for (int i = 0; i < n; ++i) {
        const float c[3] = {u(rng), u(rng), u(rng)};
        for (int k = 0; k < 9; ++k) soup[9 * i + k] = c[k % 3] + e(rng);
        parts[i] = 1000 + i;
    }
    std::vector<int32_t> order(n + 1), inverse(n + 1);
    // Views the flat soup as n triangles of three xyz corners each.
    const auto* corners = reinterpret_cast<const float(*)[3][3]>(soup.data());
    // order maps each 1-based position to its 1-based source triangle, and inverse maps the other
    // way. Both vectors have n + 1 entries because entry 0 goes unused.
    ASSERT_EQ(rt_scene_build_hierarchy(&scene_, n, corners, parts.data(), 1, order.data(),
                                       inverse.data()),
              0);
    ASSERT_EQ(scene_.triangle_count, n);
    std::vector<int> seen(n + 1, 0);
    // Every position must lie in exactly one leaf run, so no triangle is lost or duplicated by the
    // hierarchy.
    for (const auto& [first, length] : leaf_runs(scene_))
        for (int k = first; k < first + length; ++k) ++seen[k];
    for (int k = 1; k <= n; ++k) {
        ASSERT_EQ(seen[k], 1) << "position " << k;
        ASSERT_EQ(inverse[order[k]], k);
        const int src = order[k] - 1;
        EXPECT_EQ(scene_.infos[k].part, parts[src]);
        // Offset 7 within a source triangle is corner 2's y (2 * 3 + 1), which matches y[2] of the
        // stored triangle.
        EXPECT_EQ(scene_.triangles[k].y[2], soup[9 * src + 7]);
        // Markers are zero or negative zero, nothing else.
        EXPECT_EQ(scene_.triangles[k].x[3], 0.0f);
    }
    // Frees the soup scene before the same scene_ is reused for the Document build.
    rt_scene_free(&scene_);

    // Six boards on alternating pens give 6 x 12 = 72 triangles.
    for (int i = 0; i < 6; ++i) board(150.0 * i, i % 2 ? kitchen::kFrontPen : kitchen::kCarcassPen);
    ASSERT_EQ(build(), 0);
    ASSERT_EQ(scene_.triangle_count, 72);
    std::vector<int> hits(73, 0);
    for (const auto& [first, length] : leaf_runs(scene_))
        for (int k = first; k < first + length; ++k) ++hits[k];
    for (int k = 1; k <= 72; ++k) {
        ASSERT_EQ(hits[k], 1) << k;
        // The shading record travelled with its triangle.
        EXPECT_EQ(context_.records[k].corner0[0], scene_.triangles[k].x[0]);
        EXPECT_FLOAT_EQ(context_.records[k].corner0[2] + context_.records[k].edge2[2],
                        scene_.triangles[k].z[2]);
        EXPECT_EQ(context_.records[k].surface, kRtSurfaceMaterial);
    }
}

TEST_F(RtSceneBuild, TriangleRecordsAndDegenerateNormals) {
    const float corners[2][3][3] = {
        // Almost a line: its normal has a length far below the tolerance.
        {{1.0f, -5.0f, 0.0f}, {2.0f, -5.0f, 0.0f}, {3.0f, -5.0f, 1e-7f}},
        {{0.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -3.0f}},
    };
    RtTriangle t;
    RtTriangleInfo info;
    // The first triangle is nearly a line. Its normal is the cross product (1, 0, 0) x (2, 0,
    // 1e-7) = (0, -1e-7, 0), and the checks expect it left at that length instead of divided by a
    // near-zero length into NaN.
    rt_triangle_coords(&t, &info, 4, corners[0]);
    EXPECT_EQ(info.part, 4);
    EXPECT_FLOAT_EQ(info.magnitude, 15.0f) << "the y axis: 5 + 5 + 5";
    for (float v : info.normal) EXPECT_FALSE(std::isnan(v));
    EXPECT_NEAR(info.normal[1], -1e-7f, 1e-9f);
    EXPECT_EQ(info.normal[0], 0.0f);
    // A triangle written directly by rt_triangle_coords carries no leaf-end marker.
    EXPECT_FALSE(rt_triangle_ends_leaf(t));
    EXPECT_EQ(t.x[1], 2.0f);
    EXPECT_EQ(t.z[2], 1e-7f);
    // Here the edges are (2, 0, 0) and (0, 0, -3), so the cross product (0, 6, 0) normalises to
    // (0, 1, 0).
    rt_triangle_coords(&t, &info, 1, corners[1]);
    EXPECT_FLOAT_EQ(info.normal[1], 1.0f);
    EXPECT_FLOAT_EQ(info.magnitude, 3.0f);
    BvhPrimitiveFloat box;
    // These checks fix the bounding-box layout for this triangle. That includes a -0.0f entry,
    // which EXPECT_EQ treats as equal to zero.
    rt_triangle_bounds(&box, corners[1]);
    EXPECT_EQ(box.v[0][0], -0.0f);
    EXPECT_EQ(box.v[0][1], 2.0f);
    EXPECT_EQ(box.v[0][3], 1.0f);
    EXPECT_EQ(box.v[2][0], 3.0f);
    EXPECT_EQ(box.v[2][2], 1.5f);
}

TEST_F(RtSceneBuild, PlaneSlotIsSpareUntilTheGroundIsAdded) {
    board(0);
    ASSERT_EQ(build(), 0);
    const int n = scene_.triangle_count;
    // plane_slot 0 means no ground plane is present. The build leaves one zeroed slot after the
    // last triangle with no material.
    EXPECT_EQ(scene_.plane_slot, 0);
    ASSERT_EQ(scene_.spare_slots, 1);
    EXPECT_EQ(scene_.triangles[n + 1].x[1], 0.0f);
    EXPECT_EQ(context_.records[n + 1].material, nullptr);
    // Fills the spare slot n + 1 with the ground. Its corners, info normal and record normals
    // point along +z, and its record surface becomes the ground kind.
    rt_scene_add_ground_plane(&scene_, &context_);
    EXPECT_EQ(scene_.plane_slot, n + 1);
    EXPECT_EQ(scene_.triangles[n + 1].x[1], 1.0f);
    EXPECT_EQ(scene_.triangles[n + 1].y[2], 1.0f);
    EXPECT_EQ(scene_.infos[n + 1].normal[2], 1.0f);
    EXPECT_EQ(context_.records[n + 1].surface, kRtSurfaceGround);
    EXPECT_EQ(context_.records[n + 1].normals[2][2], 1.0f);
}

TEST_F(RtSceneBuild, DefaultMaterialValues) {
    const int p = board(0);
    ASSERT_EQ(build(), 0);
    const RtMaterial* m = material_of_part(p);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->type, kRtMaterialRecord);
    EXPECT_FLOAT_EQ(m->diffuse_factor, 1.0f);
    // Thirteen highlight values that fall from 1 to 0 by the ninth entry. A board without a
    // library material gets this curve.
    const float curve[kRtHighlightValues] = {1,     0.95f, 0.85f, 0.7f, 0.4f, 0.2f, 0.1f,
                                             0.05f, 0,     0,     0,    0,    0};
    for (int i = 0; i < kRtHighlightValues; ++i) EXPECT_FLOAT_EQ(m->highlight[i], curve[i]) << i;
    EXPECT_FLOAT_EQ(m->refraction_index, 1.0f);
    EXPECT_EQ(m->refracting, 0);
    EXPECT_EQ(m->reflective, 0);
    EXPECT_EQ(m->transparent, 0);
    EXPECT_EQ(m->emissive, 0);
    EXPECT_EQ(m->color_texture, nullptr);
    EXPECT_EQ(m->height_texture, nullptr);
    // Position 1 holds one of the board's triangles. Untextured, it has mapping 0.
    EXPECT_EQ(context_.records[1].mapping, 0);
}

TEST(RtMaterial, ValuesAndFlagsFromTheDisplayMaterial) {
    RtSettings job{};
    // The base material sets coefficient 0 to 0.5, coefficient 3 to 1, and the stored refraction
    // value (coefficient 7) to 1, so the index is 1 and no case here refracts.
    DisplayMaterial base = *ogl2_default_material(0);
    base.coefficients[0] = 0.5f;
    base.coefficients[3] = 1.0f;
    base.coefficients[7] = 1.0f;
    struct Case {
        const char* name;
        int coefficient;
        float value;
        // Pointers to members let one loop check each coefficient's value against its matching
        // flag.
        float RtMaterial::*field;
        uint8_t RtMaterial::*flag;
        int expect_flag;
    } cases[] = {
        {"reflectivity below", 4, 0.0009f, &RtMaterial::reflectivity, &RtMaterial::reflective, 0},
        {"reflectivity at", 4, 0.001f, &RtMaterial::reflectivity, &RtMaterial::reflective, 1},
        {"transparency", 5, 0.3f, &RtMaterial::transparency, &RtMaterial::transparent, 1},
        {"emission below", 6, 0.0005f, &RtMaterial::emission, &RtMaterial::emissive, 0},
        {"emission", 6, 0.5f, &RtMaterial::emission, &RtMaterial::emissive, 1},
    };
    // One context serves every conversion and is freed once at the end.
    RtShadeContext context{};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DisplayMaterial d = base;
        d.coefficients[c.coefficient] = c.value;
        RtMaterial m;
        ASSERT_EQ(rt_material_from_display(&m, &d, &context, &job), 0);
        EXPECT_FLOAT_EQ(m.*(c.field), c.value);
        EXPECT_EQ(m.*(c.flag), c.expect_flag);
    }
    // The index of refraction is stored as its reciprocal; 0 counts as 1.
    const struct {
        float stored;
        float index;
        int refracting;
    } indices[] = {{0.0f, 1.0f, 0}, {1.0f / 1.5f, 1.5f, 1}, {1.0f / 1.0009f, 1.0009f, 0}};
    for (const auto& c : indices) {
        DisplayMaterial d = base;
        d.coefficients[7] = c.stored;
        RtMaterial m;
        rt_material_from_display(&m, &d, &context, &job);
        EXPECT_NEAR(m.refraction_index, c.index, 1e-5) << c.stored;
        EXPECT_EQ(m.refracting, c.refracting) << c.stored;
    }
    // Equal content, equal order; another value, another place.
    DisplayMaterial d = base;
    RtMaterial a, b;
    rt_material_from_display(&a, &d, &context, &job);
    rt_material_from_display(&b, &d, &context, &job);
    // rt_material_compare orders materials by content. Two conversions of the same display
    // material compare 0, and changing coefficient 1 makes them differ.
    EXPECT_EQ(rt_material_compare(&a.node, &b.node, nullptr), 0);
    d.coefficients[1] = 0.25f;
    rt_material_from_display(&b, &d, &context, &job);
    EXPECT_NE(rt_material_compare(&a.node, &b.node, nullptr), 0);
    rt_shade_context_free(&context);
}

TEST(RtMaterial, TexturesLoadOnceAndUnreadableOnesAreLeftOut) {
    const std::string dir = kv_test_fresh_dir("rt_material_textures");
    const std::string bump = write_plain_png(dir + "/bump.png", 4, 4, 128, 128, 128);
    const std::string wood = write_plain_png(dir + "/wood.png", 4, 4, 200, 120, 40);
    RtSettings job{};
    RtShadeContext context{};
    // tint 1 shows up as modulates 1, and bump 45 gives a bump strength of 1 once the height map
    // loads.
    DisplayMaterial d = *ogl2_default_material(1);
    d.bump = 45.0f;
    d.tint = 1;
    std::snprintf(d.colour_texture, sizeof(d.colour_texture), "%s", wood.c_str());
    std::snprintf(d.second_texture, sizeof(d.second_texture), "%s", bump.c_str());
    RtMaterial m, again;
    rt_material_from_display(&m, &d, &context, &job);
    ASSERT_NE(m.height_texture, nullptr);
    ASSERT_NE(m.color_texture, nullptr);
    EXPECT_NEAR(m.bump_strength, 1.0f, 1e-6f);
    EXPECT_EQ(m.modulates, 1);
    // Converting the same display material again gives the same colour texture pointer, because
    // the context keeps loaded textures. The two materials still compare equal.
    rt_material_from_display(&again, &d, &context, &job);
    EXPECT_EQ(again.color_texture, m.color_texture);
    EXPECT_EQ(rt_material_compare(&m.node, &again.node, nullptr), 0);
    // Missing files: no texture, and no bump strength without a height map.
    std::snprintf(d.colour_texture, sizeof(d.colour_texture), "%s/missing.png", dir.c_str());
    std::snprintf(d.second_texture, sizeof(d.second_texture), "%s/missing.png", dir.c_str());
    // Both paths are unreadable, so both textures stay null, and without a height map the bump
    // strength is 0.
    rt_material_from_display(&m, &d, &context, &job);
    EXPECT_EQ(m.color_texture, nullptr);
    EXPECT_EQ(m.height_texture, nullptr);
    EXPECT_EQ(m.bump_strength, 0.0f);
    rt_shade_context_free(&context);
}

TEST_F(RtSceneBuild, AnUnreadableMaterialTextureStillBuilds) {
    // (Readable textures are loaded above without a display material link:
    // the renderer would upload a readable one to GL here.)
    const std::string dir = kv_test_fresh_dir("rt_scene_texture");
    // Texture kind 1 with this path is a planar-mapped colour texture whose file does not exist.
    const std::string lib =
        write_material_library(dir + "/Tex.kvm", {{.name = "Lost",
                                                   .red = 0.2,
                                                   .texture_kind = 1,
                                                   .texture_flags = 1,
                                                   .texture = "*" + dir + "/gone.png"}});
    const int a = board(0, kitchen::kCarcassPen, lib + "/Lost");
    const int b = board(200);
    ASSERT_EQ(build(), 0);
    ASSERT_NE(material_of_part(a), nullptr);
    // The display material still names the texture, but the raytracer material has none, and the
    // context loaded no colour texture at all.
    ASSERT_STRNE(ogl2_element_material(doc_.d, a)->colour_texture, "");
    EXPECT_EQ(material_of_part(a)->color_texture, nullptr);
    // The textured board keeps a material record of its own, separate from the plain board, even
    // with the texture left out.
    EXPECT_NE(material_of_part(a), material_of_part(b));
    EXPECT_EQ(context_.color_textures, nullptr);
    // Planar mapping: texture coordinates fill two of three slots.
    int mapped = 0;
    for (int k = 1; k <= scene_.triangle_count; ++k) {
        if (scene_.infos[k].part != a) continue;
        ++mapped;
        EXPECT_EQ(context_.records[k].mapping, 1);
        EXPECT_EQ(context_.records[k].texture[0][2], 0.0f);
    }
    EXPECT_EQ(mapped, 12);
}

}  // namespace KV_FILE_ID
