// Face normals and smoothed corner normals of a part, their life cycle
// through change masks, single triangle normals and the normal arrow.
#include <cmath>
#include <vector>

#include "model/change_notify.h"
#include "model/normals.h"
#include "model/part_boxes.h"
#include "model/part_info_columns.h"
#include "model/services_used.h"
#include "mesh_fixture.h"
#include "model_fixture.h"
#include "views/overlay_state.h"
#include "views/view_services.h"

namespace KV_FILE_ID {
using namespace kvtest;

// Adds nothing to ModelTest: the tests use its document as d.doc and read the part caches through
// d->normals and d->triangles.
class Normals : public ModelTest {};

// Three doubles, so that a normal's components can be handed out as three output pointers.
struct V {
    double x, y, z;
};

// Reads the smoothed normal of corner c (0 to 2) of triangle t, numbered from 1. A return other
// than 0 is a failed expectation, not a stop, and v then stays (0, 0, 0).
V corner(Document* doc, int part, int t, int c) {
    V v{};
    EXPECT_EQ(doc_part_triangle_vertex_normal(doc, part, t, c, &v.x, &v.y, &v.z), 0);
    return v;
}

// The part-relative point of a triangle corner.
int corner_point(Document* doc, int part, int t, int c) {
    int count = 0;
    const int* corners = nullptr;
    // Corners are stored three per triangle at 3 * t + c. Triangles count from 1, so triangle 1's
    // corners are entries 3 to 5.
    EXPECT_EQ(ogl2_part_triangles_get(*doc, part, &count, &corners), 0);
    return corners[3 * t + c];
}

TEST_F(Normals, APlanarFaceGivesEveryCornerTheFaceNormal) {
    const int p =
        add_mesh_part(d.doc, {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}}, {{1, 2, 3, 4}});
    // Smoothing 0 averages nothing across faces, and there is only one flat face, so every corner
    // must come out as that face's normal.
    doc_part_set_smoothing_angle(d.doc, p, 0);
    // The corner reader answers -2 without a valid triangle list (see the error test), so the list
    // is built first.
    ASSERT_EQ(ogl2_part_triangles_ensure(d.doc, p), 0);
    int count = 0;
    const int* corners = nullptr;
    ASSERT_EQ(ogl2_part_triangles_get(*d.doc, p, &count, &corners), 0);
    // The four-point face is split into two triangles.
    ASSERT_EQ(count, 2);
    for (int t = 1; t <= 2; ++t) {
        for (int c = 0; c < 3; ++c) {
            const V v = corner(d.doc, p, t, c);
            EXPECT_NEAR(v.x, 0, 1e-12);
            EXPECT_NEAR(v.y, 0, 1e-12);
            EXPECT_NEAR(v.z, 1, 1e-12);
        }
    }
    V n{};
    ASSERT_EQ(doc_part_face_normal(d.doc, p, 1, &n.x, &n.y, &n.z), 0);
    EXPECT_NEAR(n.z, 1, 1e-12);
    V f{};
    // The same corner normal, addressed through face 1 rather than through a triangle, must also
    // point along +z.
    ASSERT_EQ(doc_part_face_vertex_normal(d.doc, p, 1, 2, 1, &f.x, &f.y, &f.z), 0);
    EXPECT_NEAR(f.z, 1, 1e-12);
}

// Two unit squares meeting at 90 degrees along the y axis: the floor
// (normal +z) and a wall in the plane x = 0 (normal +x).
int add_fold(Document* doc) {
    // Points 1 and 4, at (0,0,0) and (0,1,0), are the only points both faces use. They are the
    // "shared" points the smoothing test looks for.
    return add_mesh_part(doc, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {0, 1, 1}},
                         {{1, 2, 3, 4}, {1, 4, 6, 5}});
}

TEST_F(Normals, SmoothingAngleDecidesWhetherAFoldIsAveraged) {
    struct Case {
        double smoothing;
        bool averaged;
    };
    // The fold is 90 degrees. A smoothing angle of 30 lies below it, so the faces stay apart. An
    // angle of 100 lies above it, so the shared corners are averaged.
    for (const Case c : {Case{30, false}, Case{100, true}}) {
        SCOPED_TRACE(c.smoothing);
        // Each case gets a fresh document, so the smoothing angle and caches of one case cannot
        // reach the other.
        OwnedDocument own;
        Document* doc = own.doc;
        const int p = add_fold(doc);
        doc_part_set_smoothing_angle(doc, p, c.smoothing);
        ASSERT_EQ(doc_part_vertex_normals_ensure(doc, p), 0);
        // The first ensure builds the normals and returns 0. A second call finds them valid and
        // returns 1.
        EXPECT_EQ(doc_part_vertex_normals_ensure(doc, p), 1) << "then valid";
        int count = 0;
        const int* corners = nullptr;
        ASSERT_EQ(ogl2_part_triangles_get(*doc, p, &count, &corners), 0);
        ASSERT_EQ(count, 4);
        // Averaging (0,0,1) and (1,0,0) gives (1,0,1), which scaled to unit length is (s,0,s) with
        // s = sqrt(0.5), about 0.7071.
        const double s = std::sqrt(0.5);
        for (int t = 1; t <= count; ++t) {
            // Triangles numbered up to face_triangles[3] are taken as the floor's, and the rest as
            // the wall's.
            const bool floor = t <= doc->triangles[p].face_triangles[3];
            for (int k = 0; k < 3; ++k) {
                const int point = corner_point(doc, p, t, k);
                const bool shared = point == 1 || point == 4;
                const V v = corner(doc, p, t, k);
                V want = floor ? V{0, 0, 1} : V{1, 0, 0};
                if (shared && c.averaged) want = V{s, 0, s};
                EXPECT_NEAR(v.x, want.x, 1e-12) << "triangle " << t << " point " << point;
                EXPECT_NEAR(v.y, want.y, 1e-12);
                EXPECT_NEAR(v.z, want.z, 1e-12) << "triangle " << t << " point " << point;
            }
        }
    }
}

// A reader that needs the corner normals once gets the cached block when
// the part keeps one, else a block of its own with the same values, and the
// part keeps none.
TEST_F(Normals, ReadOnceTheyMatchTheCachedOnesAndStayUncached) {
    const int p = add_fold(d.doc);
    doc_part_set_smoothing_angle(d.doc, p, 100);
    ASSERT_EQ(ogl2_part_triangles_ensure(d.doc, p), 0);
    // A block owned by the caller. It receives the normals only when the part keeps none, and it
    // is freed below by the test, not by the part.
    PartNormalCache own{};
    int count = 0;
    const double* once = doc_part_corner_normals_once(d.doc, p, &own, &count);
    ASSERT_NE(once, nullptr);
    ASSERT_EQ(count, 4);
    EXPECT_EQ(once, own.corner_normals);
    EXPECT_EQ(d->normals[p].flags & kCornerNormalsValid, 0) << "the part keeps none";
    EXPECT_NE(d->normals[p].flags & kFaceNormalsValid, 0) << "its face normals are made";
    // Copies triangles 1 to count, nine doubles each (three corners of three components). The
    // first nine doubles belong to the unused slot 0.
    const std::vector<double> made(once + 9, once + 9 * (count + 1));

    int cached_count = 0;
    // Unlike the once reader, this call leaves the corner normals cached in the part.
    const double* cached = doc_part_corner_normals(d.doc, p, &cached_count);
    ASSERT_NE(cached, nullptr);
    ASSERT_EQ(cached_count, count);
    EXPECT_EQ(std::vector<double>(cached + 9, cached + 9 * (count + 1)), made);

    PartNormalCache unused{};
    // Now that the part keeps a block, the once reader hands out that block and leaves the
    // caller's block empty.
    EXPECT_EQ(doc_part_corner_normals_once(d.doc, p, &unused, &count), cached) << "now cached";
    EXPECT_EQ(unused.corner_normals, nullptr);
    doc_part_normal_cache_free(&own);

    // Without valid triangles there is nothing to read.
    const int q = add_fold(d.doc);
    // q only has its faces added; its triangle list was never ensured.
    EXPECT_EQ(doc_part_corner_normals_once(d.doc, q, &unused, &count), nullptr);
    EXPECT_EQ(count, 0);
}

TEST_F(Normals, ATriangleWithoutAreaLeavesNoNaN) {
    // Points 1 and 2 lie on each other: one of the quad's two triangles has a
    // side of zero length. It adds nothing, and its corners, which nothing
    // else reaches at smoothing 0, take the face's normal.
    const int p =
        add_mesh_part(d.doc, {{0, 0, 0}, {0, 0, 0}, {2, 0, 0}, {2, 2, 0}}, {{1, 2, 3, 4}});
    doc_part_set_smoothing_angle(d.doc, p, 0);
    ASSERT_EQ(doc_part_vertex_normals_ensure(d.doc, p), 0);
    // The zero-area triangle is kept in the list, so its corners are still read and must not hold
    // NaN.
    ASSERT_EQ(d->triangles[p].count, 2) << "the flat triangle is there";
    for (int t = 1; t <= d->triangles[p].count; ++t) {
        for (int c = 0; c < 3; ++c) {
            const V v = corner(d.doc, p, t, c);
            EXPECT_NEAR(v.x, 0, 1e-12) << "triangle " << t << " corner " << c;
            EXPECT_NEAR(v.y, 0, 1e-12);
            EXPECT_NEAR(v.z, 1, 1e-12) << "triangle " << t << " corner " << c;
        }
    }
}

TEST_F(Normals, MaskTwoRebuildsFaceNormalsAndDropsCornerNormals) {
    const int p = add_fold(d.doc);
    ASSERT_EQ(doc_part_vertex_normals_ensure(d.doc, p), 0);
    ASSERT_EQ(d->normals[p].flags, kFaceNormalsValid | kCornerNormalsValid);
    // Tilt the floor's far corners up; the cached face normal is stale.
    doc_set_point_raw(d.doc, 0, 2, 1, 0, 1);
    // Points 2 and 3 are moved to z = 1, so the floor runs through (0,0,0), (1,0,1), (1,1,1) and
    // (0,1,0).
    doc_set_point_raw(d.doc, 0, 3, 1, 1, 1);
    V n{};
    ASSERT_EQ(doc_part_face_normal(d.doc, p, 1, &n.x, &n.y, &n.z), 0);
    EXPECT_NEAR(n.z, 1, 1e-12) << "from the cache";
    // Mask 2 in the first slot clears only the face-normals flag. The corner normals keep their
    // flag until the face normals are built again.
    doc_part_update_derived(d.doc, p, 2, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(d->normals[p].flags, kCornerNormalsValid);
    ASSERT_EQ(doc_part_face_normal(d.doc, p, 1, &n.x, &n.y, &n.z), 0);
    // The cross product of (1,0,1) and (0,1,0) is (-1,0,1), which scaled to unit length is
    // (-s,0,s) with s = sqrt(0.5).
    EXPECT_NEAR(n.x, -std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(n.z, std::sqrt(0.5), 1e-12);
    // Rebuilding the face normals drops the corner normals and frees their block.
    EXPECT_EQ(d->normals[p].flags, kFaceNormalsValid) << "corner normals dropped";
    EXPECT_EQ(d->normals[p].corner_normals, nullptr);
}

TEST_F(Normals, ReadersAnswerTheirErrorsWithoutTouchingOtherParts) {
    const int a = add_fold(d.doc);
    const int b = add_fold(d.doc);
    // Filled with 9s, so the checks can tell whether a failing reader wrote anything.
    V n{9, 9, 9};
    // Face 0 fails with -1 but still writes (0,0,1) into the outputs.
    EXPECT_EQ(doc_part_face_normal(d.doc, a, 0, &n.x, &n.y, &n.z), -1);
    EXPECT_EQ(n.z, 1.0) << "(0, 0, 1) first";
    EXPECT_EQ(doc_part_face_normal(d.doc, a, doc_part_first_face(*d.doc, b), &n.x, &n.y, &n.z), -1)
        << "a face of another part";
    EXPECT_EQ(doc_part_triangle_vertex_normal(d.doc, b, 1, 0, &n.x, &n.y, &n.z), -2)
        << "no valid triangle list yet";
    ogl2_part_triangles_invalidate(d.doc, a);
    // Invalidating a's triangles makes its face-corner reader fail with -2, the same code b gets
    // with no list at all.
    EXPECT_EQ(doc_part_face_vertex_normal(d.doc, a, 1, 1, 0, &n.x, &n.y, &n.z), -2);
}

TEST_F(Normals, TriangleNormalIsUnitUnlessDegenerate) {
    // Points only, no faces. Point 3 lies 1e-9 off the line through points 1 and 2.
    add_mesh_part(d.doc, {{0, 0, 0}, {1, 0, 0}, {2, 1e-9, 0}, {0, 2, 0}}, {}, false);
    V n{};
    const int collinear[3] = {1, 2, 3};
    // (1,0,0) crossed with (2,1e-9,0) is (0,0,1e-9). This is returned unscaled.
    doc_points_triangle_normal(*d.doc, collinear, &n.x, &n.y, &n.z);
    EXPECT_EQ(n.x, 0.0);
    EXPECT_NEAR(n.z, 1e-9, 1e-20) << "the cross product as it is";
    const int fine[3] = {1, 2, 4};
    // (1,0,0) crossed with (0,2,0) is (0,0,2), which is scaled to (0,0,1).
    doc_points_triangle_normal(*d.doc, fine, &n.x, &n.y, &n.z);
    EXPECT_DOUBLE_EQ(n.z, 1.0);
}

TEST_F(Normals, ArrowRunsFromTheFaceBoxCentreAlongTheNormal) {
    const int p = add_fold(d.doc);
    // Clears any earlier markers, so the arrow must be marker 1 and the count must be exactly 1.
    view_markers_free();
    view_face_normal_arrow(d.doc, p, 2, 0);
    ASSERT_EQ(view_marker_count(), 1);
    // The arrow's length is 7 % of the model size.
    const double s = 0.07 * plot_model_size(d.doc);
    ASSERT_GT(s, 0.0);
    V a{}, b{};
    view_marker_start(1, &a.x, &a.y, &a.z);
    view_marker_end(1, &b.x, &b.y, &b.z);
    // Face 2 is the wall in the plane x = 0. Its box runs from (0,0,0) to (0,1,1), so the centre
    // is (0, 0.5, 0.5) and the end is that centre plus s along +x.
    EXPECT_DOUBLE_EQ(a.x, 0.0);
    EXPECT_DOUBLE_EQ(a.y, 0.5);
    EXPECT_DOUBLE_EQ(a.z, 0.5);
    EXPECT_DOUBLE_EQ(b.x, s);
    EXPECT_DOUBLE_EQ(b.y, 0.5);
    view_markers_free();
}

}  // namespace KV_FILE_ID
