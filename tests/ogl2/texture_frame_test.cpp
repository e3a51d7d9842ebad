// Texture frames and texture coordinates, headless: the planar frame's dual
// basis and its size, the seam of the spherical mapping, the fall-back of a
// part whose reference points give no frame, and the corners of a mapping
// that maps nothing.
#include "ogl2/texture_frame.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "foundation/renderer_records.h"
#include "model/part_slots.h"
#include "model/ref_points.h"
#include "ogl2/materials.h"
#include "tests/model/mesh_fixture.h"
#include "tests/support/test_document.h"
#include "tools/make_sample/kitchen_model.h"

namespace KV_FILE_ID {
using namespace kvtest;

// Used only to turn a fraction of a turn into an angle in the spherical test.
constexpr double kPi = 3.14159265358979323846;

// Plain dot product of two 3-vectors; the planar test uses it for the dual-basis checks, where a
// frame vector dotted with its own side gives 1 and with the other side gives 0.
double dot(const double a[3], const double b[3]) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// A material of the test, linked to a part as the assignment would.
DisplayMaterial mapped(int kind, double width = 0, double height = 0) {
    // Value-initialised, so every field other than the mapping kind and the two texture sizes is
    // zero; a width or height of 0 means no size is given.
    DisplayMaterial m{};
    m.mapping = kind;
    m.texture_width = width;
    m.texture_height = height;
    return m;
}

// For each pair of sides the frame's a and b must make o + a + b land on texture coordinates (1,
// 1), once the sides are scaled to the requested size.
TEST(TextureFrame, PlanarFrameIsTheDualBasisAndOneRepeatSpansTheSize) {
    const double o[3] = {1, 2, 3};
    const struct {
        const char* name;
        double a[3], b[3];
        double size[2];
    } cases[] = {
        {"orthogonal", {2, 0, 0}, {0, 3, 0}, {0, 0}},
        {"oblique", {2, 0, 0}, {1, 3, 0}, {0, 0}},
        {"in space", {1, 1, 1}, {-1, 2, 0.5}, {0, 0}},
        {"sized", {2, 0, 0}, {1, 3, 0}, {5, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TextureFrame f{};
        ASSERT_EQ(ogl2_texture_frame_planar(o, c.a, c.b, c.size, &f), 0);
        // One repeat spans a and b, scaled to the size when one is given.
        double a[3], b[3];
        // Side lengths, used only when a size is given. In the "sized" case a = (2,0,0) has length
        // 2 and size 5, so one repeat runs along (5,0,0); b = (1,3,0) has length sqrt(10) and is
        // stretched to length 4.
        const double la = std::sqrt(dot(c.a, c.a)), lb = std::sqrt(dot(c.b, c.b));
        for (int i = 0; i < 3; ++i) {
            a[i] = c.size[0] > 0 ? c.a[i] / la * c.size[0] : c.a[i];
            b[i] = c.size[1] > 0 ? c.b[i] / lb * c.size[1] : c.b[i];
        }
        // Both sides are checked against both frame vectors, so an oblique pair fails unless f.a
        // and f.b are the true dual basis rather than the sides divided by their squared lengths.
        // In the orthogonal case f.a = (0.5,0,0) and f.b = (0,1/3,0).
        EXPECT_NEAR(dot(f.a, a), 1, 1e-12);
        EXPECT_NEAR(dot(f.a, b), 0, 1e-12);
        EXPECT_NEAR(dot(f.b, b), 1, 1e-12);
        EXPECT_NEAR(dot(f.b, a), 0, 1e-12);
        EXPECT_EQ(f.origin[0], 1);
        // The kind is set here because the coordinate function picks its formula by kind, and the
        // planar builder's result is only checked for its vectors.
        f.kind = kMappingPlanar;
        // The far corner of one repeat, which must map to (1, 1).
        const double corner[3] = {o[0] + a[0] + b[0], o[1] + a[1] + b[1], o[2] + a[2] + b[2]};
        double st[3];
        ogl2_texture_coords(&f, corner, st);
        EXPECT_NEAR(st[0], 1, 1e-12);
        EXPECT_NEAR(st[1], 1, 1e-12);
    }
    const double zero[3] = {0, 0, 0}, x[3] = {1, 0, 0}, twice_x[3] = {2, 0, 0};
    TextureFrame f{};
    // The null size pointer means no scaling; a zero-length first side gives no frame and is
    // refused with -1.
    EXPECT_EQ(ogl2_texture_frame_planar(o, zero, x, nullptr, &f), -1) << "no first side";
    // Parallel sides span no plane, so no dual basis exists and the builder refuses them with -1.
    EXPECT_EQ(ogl2_texture_frame_planar(o, x, twice_x, nullptr, &f), -1) << "parallel sides";
}

TEST(TextureFrame, SphericalTriangleAcrossTheMeridianStaysInOnePiece) {
    const double centre[3] = {0, 0, 0}, pole_side[3] = {0, 1, 0}, meridian[3] = {1, 0, 0};
    TextureFrame f{};
    ASSERT_EQ(ogl2_texture_frame_spherical(centre, pole_side, meridian, &f), 0);
    f.kind = kMappingSpherical;
    // A point on the unit circle in the z = 0 plane, the given fraction of a full turn from the x
    // axis, which is the meridian point.
    auto at = [](double turn) {
        return std::array<double, 3>{std::cos(2 * kPi * turn), std::sin(2 * kPi * turn), 0};
    };
    // Seen from the pole, the turn runs from the meridian towards c = a x b.
    const double sign = f.c[1] > 0 ? 1 : -1;
    const auto p0 = at(sign * 0.98), p1 = at(sign * 0.02), p2 = at(sign * 0.99);
    float uv0[2], uv1[2], uv2[2];
    ogl2_face_texture_coords(&f, p0.data(), p1.data(), p2.data(), uv0, uv1, uv2);
    // Taken alone, the middle corner would read 0.02. It is raised by one to 1.02 so the face
    // covers a small strip next to the first corner instead of running back across almost the
    // whole texture.
    EXPECT_NEAR(uv0[0], 0.98, 1e-6);
    EXPECT_NEAR(uv1[0], 1.02, 1e-6);
    EXPECT_NEAR(uv2[0], 0.99, 1e-6);
    EXPECT_NEAR(uv0[1], 0.5, 1e-6) << "on the equator";
    // The other way round the seam: the later corners come down by one.
    ogl2_face_texture_coords(&f, p1.data(), p0.data(), p2.data(), uv0, uv1, uv2);
    // The first corner is the reference: with 0.02 first, the corners at 0.98 and 0.99 are lowered
    // by a whole turn to -0.02 and -0.01.
    EXPECT_NEAR(uv0[0], 0.02, 1e-6);
    EXPECT_NEAR(uv1[0], -0.02, 1e-6);
    EXPECT_NEAR(uv2[0], -0.01, 1e-6);
}

// A frame built by hand, checked through ogl2_texture_coords, the per-point form used outside face
// drawing.
TEST(TextureFrame, CoordinatesOfPointsForTheRayTracer) {
    TextureFrame f{};
    f.kind = kMappingCylindrical;
    const double a[3] = {0, 0, 0.5}, b[3] = {1, 0, 0}, c[3] = {0, 1, 0};
    for (int i = 0; i < 3; ++i) {
        f.origin[i] = 1;
        f.a[i] = a[i];
        f.b[i] = b[i];
        f.c[i] = c[i];
    }
    // With origin (1,1,1), d = p - origin = (2,3,4); then b . d = 2, c . d = 3 and a . d = 0.5 * 4
    // = 2.
    const double p[3] = {3, 4, 5};
    double out[3];
    ogl2_texture_coords(&f, p, out);
    EXPECT_DOUBLE_EQ(out[0], 2);  // b . d
    EXPECT_DOUBLE_EQ(out[1], 3);  // c . d
    EXPECT_DOUBLE_EQ(out[2], 2);  // a . d
    // The planar kind gives (a . d, b . d, 0): here 2, 2 and a zero third coordinate.
    f.kind = kMappingPlanar;
    ogl2_texture_coords(&f, p, out);
    EXPECT_DOUBLE_EQ(out[0], 2);
    EXPECT_DOUBLE_EQ(out[1], 2);
    EXPECT_DOUBLE_EQ(out[2], 0);
}

// Gives each test a started document and a way to attach a display material to a part's GPU cache
// entry.
class PartFrames : public ::testing::Test {
protected:
    void link(int part, DisplayMaterial* m) {
        // The caches are made before the entry is written, so the part index has a slot to hold
        // the material.
        ASSERT_EQ(doc_part_gpu_caches_make(doc_.d), 0);
        // Only a pointer is stored. It points at a material local to the test, so each test links
        // nullptr again before that material goes out of scope.
        doc_->gpu_caches[part].material = m;
    }
    StartedDocument doc_;
};

// The board's bounding box runs from z = 10 to 30 over 100 x 50. The expected origin is the box's
// centre in x and y at its bottom z, and a has length 1/20, so a . d runs from 0 to 1 over the
// height.
TEST_F(PartFrames, CylinderWithoutAFourthPointFallsBackToTheTriangleBox) {
    const int board = kitchen::add_board(doc_.d, 0, 0, 10, 100, 50, 20, 2);
    ASSERT_GT(board, 0);
    double p1[3];
    ASSERT_EQ(doc_part_ref_point(*doc_, board, 1, &p1[0], &p1[1], &p1[2]), 0);
    // Reference point 4 is placed on point 1, so the fourth point gives no direction and the box
    // fall-back is taken.
    ASSERT_GE(doc_part_set_ref_point(doc_.d, board, 4, p1[0], p1[1], p1[2], 0), 0);
    DisplayMaterial m = mapped(kMappingCylindrical);
    link(board, &m);
    TextureFrame f{};
    ASSERT_EQ(ogl2_texture_frame_setup(doc_.d, board, &f), 0);
    EXPECT_EQ(f.kind, kMappingCylindrical);
    EXPECT_DOUBLE_EQ(f.origin[0], 50);
    EXPECT_DOUBLE_EQ(f.origin[1], 25);
    EXPECT_DOUBLE_EQ(f.origin[2], 10);
    EXPECT_DOUBLE_EQ(f.a[2], 1.0 / 20);
    EXPECT_EQ(f.a[0], 0);
    EXPECT_EQ(f.b[0], -1);
    EXPECT_EQ(f.c[1], -1);
    link(board, nullptr);
}

// With origin (100,50,0) and a = (100,0,0), a material 10 wide makes one repeat 10 units along x.
// The point (110,50,0) gives d = (10,0,0) and so s = 1.
TEST_F(PartFrames, ReferencePointsGiveThePlanarFrame) {
    // The board's first three reference points are its bottom corners
    // (0,0,0), (100,0,0), (100,50,0): origin p3, a = p2 - p1, b = p1 - p3.
    const int board = kitchen::add_board(doc_.d, 0, 0, 0, 100, 50, 20, 2);
    DisplayMaterial m = mapped(kMappingPlanar, 10, 5);
    link(board, &m);
    TextureFrame f{};
    ASSERT_EQ(ogl2_texture_frame_setup(doc_.d, board, &f), 0);
    EXPECT_EQ(f.kind, kMappingPlanar);
    EXPECT_DOUBLE_EQ(f.origin[0], 100);
    EXPECT_DOUBLE_EQ(f.origin[1], 50);
    const double ten_along_x[3] = {110, 50, 0};
    double st[3];
    ogl2_texture_coords(&f, ten_along_x, st);
    EXPECT_NEAR(st[0], 1, 1e-12) << "one repeat is 10 units wide";
    link(board, nullptr);
}

TEST_F(PartFrames, PartWithoutTrianglesHasAnEmptyBoxAndKindsOutsideTheMappingsMapNothing) {
    // Point indices count from 1, so the next point added gets this index.
    const int first = doc_->points.count + 1;
    doc_add_point_xyz(doc_.d, 0, 5, 6, 7);
    doc_add_point_xyz(doc_.d, 0, 8, 9, 10);
    const int points = doc_add_part_with_entry(doc_.d, 0, 1, first, first + 1, 0, 0, 0, 0);
    double lo[3], hi[3];
    // With no triangles the box is reported as all zeros rather than left unwritten.
    ogl2_part_triangle_box(doc_.d, points, lo, hi);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(lo[i], 0);
        EXPECT_EQ(hi[i], 0);
    }
    // Kinds 0, 4 and -1 each fall outside the mappings, so setup must return 1 and leave the frame
    // unmapped.
    for (int kind : {0, 4, -1}) {
        SCOPED_TRACE(kind);
        DisplayMaterial m = mapped(kind);
        link(points, &m);
        TextureFrame f{};
        // A non-zero kind is preset so the check that setup writes 0 means something.
        f.kind = 7;
        EXPECT_EQ(ogl2_texture_frame_setup(doc_.d, points, &f), 1);
        EXPECT_EQ(f.kind, 0);
        const double p[3] = {1, 2, 3};
        float uv[3][2];
        // All three corners are the same point, so the fixed corners (0,0), (1,0) and (0,1) can
        // only come from the corner order, not from the geometry.
        ogl2_face_texture_coords(&f, p, p, p, uv[0], uv[1], uv[2]);
        EXPECT_EQ(uv[0][0], 0);
        EXPECT_EQ(uv[0][1], 0);
        EXPECT_EQ(uv[1][0], 1);
        EXPECT_EQ(uv[1][1], 0);
        EXPECT_EQ(uv[2][0], 0);
        EXPECT_EQ(uv[2][1], 1);
    }
    link(points, nullptr);
}

}  // namespace KV_FILE_ID
