// Face centres from the smallest rectangle about the face's hull, and the
// rectangle search itself.
#include <vector>

#include "model/change_notify.h"
#include "model/face_centres.h"
#include "model/part_table.h"
#include "mesh_fixture.h"
#include "model_fixture.h"

namespace KV_FILE_ID {
using namespace kvtest;

class FaceCentres : public ModelTest {};

Pt centre(Document* doc, int part, int face) {
    Pt c{};
    // The lookup must succeed (return 0) for the returned centre to be valid.
    EXPECT_EQ(doc_part_face_centre(doc, part, face, &c[0], &c[1], &c[2]), 0);
    return c;
}

void expect_near(const Pt& got, const Pt& want) {
    for (int a = 0; a < 3; ++a) EXPECT_NEAR(got[a], want[a], 1e-9) << "axis " << a;
}

TEST_F(FaceCentres, RectangleCentreWhateverItsFirstPoint) {
    // The corners span x from -40 to 60 and y from -5 to 45, so the centre is (10, 20). Each pass
    // starts the face at a different corner and makes a new part.
    const std::vector<Pt> corners{{-40, -5, 0}, {60, -5, 0}, {60, 45, 0}, {-40, 45, 0}};
    for (int start = 0; start < 4; ++start) {
        SCOPED_TRACE(start);
        std::vector<Pt> pts;
        for (int k = 0; k < 4; ++k) pts.push_back(corners[(start + k) % 4]);
        const int p = add_mesh_part(d.doc, pts, {{1, 2, 3, 4}});
        expect_near(centre(d.doc, p, doc_part_first_face(*d.doc, p)), {10, 20, 0});
    }
}

TEST_F(FaceCentres, LShapeUsesTheRectangleAboutItsHull) {
    const int p =
        add_mesh_part(d.doc, {{0, 0, 3}, {4, 0, 3}, {4, 1, 3}, {1, 1, 3}, {1, 4, 3}, {0, 4, 3}},
                      {{1, 2, 3, 4, 5, 6}});
    // The centre of gravity would be (19/14, 19/14).
    expect_near(centre(d.doc, p, 1), {2, 2, 3});
}

TEST_F(FaceCentres, RightTriangleKeepsTheFirstOfEqualAreas) {
    // The rectangle along the first side (1 to 2) is 4 x 3 = 12, and the one along the hypotenuse
    // is 5 x 2.4 = 12 too. The first is kept, giving centre (2, 1.5).
    const int p = add_mesh_part(d.doc, {{0, 0, 0}, {4, 0, 0}, {0, 3, 0}}, {{1, 2, 3}});
    expect_near(centre(d.doc, p, 1), {2, 1.5, 0});
}

TEST_F(FaceCentres, TiltedFaceCentreLiesInItsPlane) {
    // A 2 x 1 rectangle in the plane x + z = 4.
    const int p =
        add_mesh_part(d.doc, {{0, 0, 4}, {2, 0, 2}, {2, 1, 2}, {0, 1, 4}}, {{1, 2, 3, 4}});
    // Worked: the midpoints of x and y are 1 and 0.5, and x + z = 4 gives z = 3.
    expect_near(centre(d.doc, p, 1), {1, 0.5, 3});
}

TEST_F(FaceCentres, AddingAFaceRebuildsOnTheNextRead) {
    const int p = add_mesh_part(
        d.doc, {{0, 0, 0}, {4, 0, 0}, {0, 3, 0}, {9, 9, 0}, {13, 9, 0}, {9, 12, 0}}, {{1, 2, 3}});
    expect_near(centre(d.doc, p, 1), {2, 1.5, 0});
    // The centres are cached per part, one per face, after the first read.
    EXPECT_EQ(d->face_centres[p].count, 1);
    const int list[] = {0, 4, 5, 6};
    // The face list is read from index 1, so it has a leading 0; the new face is the triangle on
    // points 4 to 6.
    ASSERT_GE(doc_add_face(d.doc, 0, 3, list), 1);
    doc_part_set_last_face(d.doc, p, d->faces.count);
    // Worked: the box from (9, 9) to (13, 12) has centre (11, 10.5). The cache grows to two
    // centres on this read.
    expect_near(centre(d.doc, p, 2), {11, 10.5, 0});
    EXPECT_EQ(d->face_centres[p].count, 2);
}

TEST_F(FaceCentres, FailedFacesTakeTheirBoxCentreUnlessLast) {
    // Face 2 has all its points in one place: no side is long enough.
    const int p = add_mesh_part(d.doc, {{0, 0, 0}, {4, 0, 0}, {0, 3, 0}, {7, 7, 7}},
                                {{1, 2, 3}, {4, 4, 4}, {1, 2, 3}}, false);
    // A build where some face fails still returns 0 as long as the failed face is not the last
    // one.
    EXPECT_EQ(doc_part_face_centres_build(d.doc, p), 0);
    // The failed face takes the centre of its box, which here is its single point (7, 7, 7).
    expect_near(centre(d.doc, p, 2), {7, 7, 7});
    // A second build returns 1 because the cache is already current.
    EXPECT_EQ(doc_part_face_centres_build(d.doc, p), 1) << "current";

    const int q = add_mesh_part(d.doc, {{0, 0, 0}, {4, 0, 0}, {0, 3, 0}, {7, 7, 7}},
                                {{1, 2, 3}, {4, 4, 4}}, false);
    // When the failing face is last, the build returns -2 and stores nothing, so the next reader
    // tries again.
    EXPECT_EQ(doc_part_face_centres_build(d.doc, q), -2);
    EXPECT_EQ(d->face_centres[q].count, 0) << "not current: the next reader tries again";
    EXPECT_EQ(d->face_centres[q].centres, nullptr);
    Pt c{};
    EXPECT_EQ(doc_part_face_centre(d.doc, q, doc_part_first_face(*d.doc, q), &c[0], &c[1], &c[2]),
              -2);
}

TEST_F(FaceCentres, MaskOneAndTranslationsDropTheCentres) {
    const int p = add_mesh_part(d.doc, {{0, 0, 0}, {4, 0, 0}, {0, 3, 0}}, {{1, 2, 3}});
    centre(d.doc, p, 1);
    ASSERT_NE(d->face_centres[p].centres, nullptr);
    // A mask of 1 drops the cached centres, and the read below rebuilds them.
    doc_part_update_derived(d.doc, p, 1, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(d->face_centres[p].centres, nullptr);
    centre(d.doc, p, 1);
    IntList parts{};
    array_int_append(p, &parts);
    // The last argument 4, a translation as the test name puts it, also drops the centres for
    // every part in the list.
    doc_parts_update_derived(d.doc, &parts, 1, 0, 0, 4);
    array_free(&parts);
    EXPECT_EQ(d->face_centres[p].centres, nullptr);
}

TEST(MinAreaRect, NoLongSideOrNoPointsIsMinusTwo) {
    const Point3 points[3] = {{0, 0, 0}, {1, 1, 1}, {1, 1, 1}};
    const int list[3] = {0, 1, 2};
    const Point3 n{0, 0, 1};
    Point3 u{};
    MinAreaRect r{};
    // A count of 0 gives -2.
    EXPECT_EQ(geom_polygon_min_area_rect(&u, &r, 0, list, &n, points), -2);
    EXPECT_EQ(geom_polygon_min_area_rect(&u, &r, 2, list, &n, points), -2)
        << "the side runs along the normal only";
}

}  // namespace KV_FILE_ID
