// Part boxes, list and face boxes, model extents and their translation.
#include <cmath>
#include <limits>

#include "foundation/grow_array.h"
#include "model/change_notify.h"
#include "model/geometry_tables.h"
#include "model/part_boxes.h"
#include "model/ref_points.h"
#include "model/drawing_units.h"
#include "mesh_fixture.h"
#include "model_fixture.h"
#include "ogl2/highlights.h"

namespace KV_FILE_ID {
using namespace kvtest;

// Infinity is the reset value of an empty part box: every lower bound starts at +inf and every
// upper bound at -inf, as the first test checks.
constexpr double kInf = std::numeric_limits<double>::infinity();

// Index 0 is x, 1 is y and 2 is z; the helpers below pass the bounds interleaved per axis (x min,
// x max, y min, and so on).
struct Box6 {
    double lo[3], hi[3];
};

// Answers the box call's status: 0 for a part with usable points and -2 for one without any.
int part_box(Document* doc, int part, Box6* b) {
    return doc_part_bounding_box(doc, part, &b->lo[0], &b->hi[0], &b->lo[1], &b->hi[1], &b->lo[2],
                                 &b->hi[2]);
}
// Same as part_box but the box also takes the part's reference points; as a side effect it
// rebuilds the plain points box too.
int ref_box(Document* doc, int part, Box6* b) {
    return doc_part_bounding_box_with_refs(doc, part, &b->lo[0], &b->hi[0], &b->lo[1], &b->hi[1],
                                           &b->lo[2], &b->hi[2]);
}
// Fills the union box and the centre in c; the call answers nothing.
void list_box(Document* doc, const IntList* parts, BoxCentreRecord* c, Box6* b) {
    doc_parts_bounding_box(doc, parts, c, &b->lo[0], &b->hi[0], &b->lo[1], &b->hi[1], &b->lo[2],
                           &b->hi[2]);
}

class PartBoxes : public ModelTest {};

TEST_F(PartBoxes, PartsWithoutUsablePointsAreEmptyAndChangeNoUnion) {
    const int solid = add_box_part(d.doc, {0, 0, 0}, {2, 3, 4});
    const int none = add_mesh_part(d.doc, {}, {});
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each point has an infinite or NaN coordinate, so the part has no usable point.
    const int odd = add_mesh_part(d.doc, {{kInf, 0, 0}, {0, nan, 0}, {1, 1, -kInf}}, {});
    for (int p : {none, odd}) {
        SCOPED_TRACE(p);
        Box6 b{};
        // Both box kinds report -2 and leave the reset box of +inf lows and -inf highs.
        EXPECT_EQ(part_box(d.doc, p, &b), -2);
        EXPECT_EQ(ref_box(d.doc, p, &b), -2);
        for (int a = 0; a < 3; ++a) {
            EXPECT_EQ(b.lo[a], kInf);
            EXPECT_EQ(b.hi[a], -kInf);
        }
        // A second call still answers -2, so the empty result survives being cached.
        EXPECT_EQ(part_box(d.doc, p, &b), -2) << "stays empty from the cache";
    }
    IntList parts{};
    for (int p : {none, solid, odd}) array_int_append(p, &parts);
    // The tag 7 lets the test see that the call writes only the centre fields.
    BoxCentreRecord c{7, 0, 0, 0};
    Box6 b{};
    // The two empty parts are skipped, so the union is the solid's 0..2, 0..3, 0..4 and the centre
    // y is (0 + 3) / 2 = 1.5.
    list_box(d.doc, &parts, &c, &b);
    EXPECT_EQ(b.lo[0], 0.0);
    EXPECT_EQ(b.hi[2], 4.0);
    EXPECT_EQ(c.tag, 7) << "the leading field is the caller's";
    EXPECT_EQ(c.y, 1.5);
    array_free(&parts);

    Point3 lo{}, hi{};
    // Status 0 means freshly computed and 1 means read from the cache.
    EXPECT_EQ(doc_model_extents(d.doc, &lo, &hi), 0);
    EXPECT_EQ(lo.x, 0.0);
    EXPECT_EQ(hi.y, 3.0);
    EXPECT_EQ(hi.z, 4.0);
}

TEST_F(PartBoxes, FlatModelsArePaddedByHalfAMillimetreInTheDocumentUnit) {
    // A single triangle at z = 5 gives the model no extent along z.
    add_mesh_part(d.doc, {{0, 0, 5}, {10, 0, 5}, {10, 10, 5}}, {{1, 2, 3}});
    Point3 lo{}, hi{};
    ASSERT_EQ(doc_model_extents(d.doc, &lo, &hi), 0);
    // Half a millimetre either side of z = 5 gives 4.5 and 5.5.
    EXPECT_DOUBLE_EQ(lo.z, 4.5);
    EXPECT_DOUBLE_EQ(hi.z, 5.5);
    EXPECT_EQ(lo.x, 0.0) << "an axis with extent is not padded";
    EXPECT_EQ(doc_model_extents(d.doc, &lo, &hi), 1) << "then from the cache";

    // In inch mode the pad becomes half a millimetre expressed in inches, as the expectation below
    // computes.
    unit_inch_mode(d.doc, 1);
    // Without this call the cached millimetre extents would come back with status 1.
    doc_model_extents_invalidate(d.doc);
    ASSERT_EQ(doc_model_extents(d.doc, &lo, &hi), 0);
    EXPECT_NEAR(hi.z - 5.0, 0.5 * 0.03937007874015748, 1e-15);
}

TEST_F(PartBoxes, ExtentsOfEmptyModelsAreZeroAndNotCached) {
    Point3 lo{1, 1, 1}, hi{1, 1, 1};
    // The status is -1 both with no parts and with only an empty part; the outputs are zeroed and
    // the valid flag stays 0, so the next call computes again.
    EXPECT_EQ(doc_model_extents(d.doc, &lo, &hi), -1) << "no part at all";
    add_mesh_part(d.doc, {}, {});
    EXPECT_EQ(doc_model_extents(d.doc, &lo, &hi), -1);
    EXPECT_EQ(lo.x, 0.0);
    EXPECT_EQ(hi.z, 0.0);
    EXPECT_EQ(d->model_extents_valid, 0);
}

TEST_F(PartBoxes, ReferenceBoxTakesRefPointsAndRefreshesThePointsBox) {
    const int p = add_box_part(d.doc, {0, 0, 0}, {1, 1, 1});
    Box6 b{};
    // Fills the cached points box before the points are changed.
    ASSERT_EQ(part_box(d.doc, p, &b), 0);
    // The points move behind the cache's back; the reference box reads anew.
    doc_set_point_raw(d.doc, 0, 1, -5, 0, 0);
    // The added reference point raises the z maximum to 9 in the reference box only.
    ASSERT_GE(doc_part_add_ref_point(d.doc, p, 0, 0, 9, 0), 1);
    ASSERT_EQ(ref_box(d.doc, p, &b), 0);
    EXPECT_EQ(b.lo[0], -5.0);
    EXPECT_EQ(b.hi[2], 9.0) << "the reference point counts";
    // The points box now shows x from -5 because ref_box rebuilt it from the moved point.
    ASSERT_EQ(part_box(d.doc, p, &b), 0);
    EXPECT_EQ(b.lo[0], -5.0) << "points box refreshed";
    EXPECT_EQ(b.hi[2], 1.0) << "without the reference point";
}

TEST_F(PartBoxes, EmptyListGivesTheResetBoxAndCentreZero) {
    IntList none{};
    BoxCentreRecord c{0, 4, 4, 4};
    Box6 b{};
    list_box(d.doc, &none, &c, &b);
    // An empty list resets to plus and minus the largest finite double, not the infinities used
    // for single parts, and the centre becomes 0.
    EXPECT_EQ(b.lo[0], std::numeric_limits<double>::max());
    EXPECT_EQ(b.hi[1], -std::numeric_limits<double>::max());
    EXPECT_EQ(c.x, 0.0);
    EXPECT_EQ(c.z, 0.0);
    // The UCS variant takes the document by value reference and gives the same reset box for an
    // empty list.
    doc_parts_bounding_box_ucs(*d.doc, &none, &c, &b.lo[0], &b.hi[0], &b.lo[1], &b.hi[1], &b.lo[2],
                               &b.hi[2]);
    EXPECT_EQ(b.lo[2], std::numeric_limits<double>::max());
}

TEST_F(PartBoxes, FaceBoxStopsAtTheOuterLoop) {
    // The 0 in the face list ends the outer loop; the loop after it goes through point 5 at (9, 9,
    // 9).
    add_mesh_part(d.doc, {{0, 0, 0}, {4, 0, 0}, {4, 2, 0}, {0, 2, 0}, {9, 9, 9}},
                  {{1, 2, 3, 4, 0, 5}}, false);
    double lo[3], hi[3];
    // Only the outer loop counts: x 0..4, y 0..2, z 0.
    doc_face_bounding_box(*d.doc, 1, &lo[0], &hi[0], &lo[1], &hi[1], &lo[2], &hi[2]);
    EXPECT_EQ(hi[0], 4.0);
    EXPECT_EQ(hi[2], 0.0) << "the hole's point is not taken";
    double x, y, z;
    // The centre is the box midpoint: (0 + 4) / 2 = 2 and (0 + 2) / 2 = 1.
    doc_face_box_centre(*d.doc, 1, &x, &y, &z);
    EXPECT_EQ(x, 2.0);
    EXPECT_EQ(y, 1.0);
}

TEST_F(PartBoxes, ATranslationMovesBothBoxesAndDropsTheExtents) {
    const int p = add_box_part(d.doc, {0, 0, 0}, {1, 1, 1});
    Box6 b{};
    // ref_box fills both cached boxes, and the extents call caches the extents, so all three exist
    // before the move.
    ASSERT_EQ(ref_box(d.doc, p, &b), 0);
    Point3 lo{}, hi{};
    ASSERT_EQ(doc_model_extents(d.doc, &lo, &hi), 0);
    // The points stay where they are: what the boxes say after the
    // announcement can only come from moving the cached values.
    IntList parts{};
    array_int_append(p, &parts);
    // The box checks show a move of 10 in x and -2 in z (lo x 0 becomes 10, hi z 1 becomes -1).
    doc_parts_update_derived(d.doc, &parts, 10, 0, -2, 4);
    array_free(&parts);
    // The extents are dropped, and the next call rebuilds them from the moved boxes, giving lo x
    // 10.
    EXPECT_EQ(d->model_extents_valid, 0);
    ASSERT_EQ(part_box(d.doc, p, &b), 0);
    EXPECT_EQ(b.lo[0], 10.0);
    EXPECT_EQ(b.hi[2], -1.0);
    ASSERT_EQ(ref_box(d.doc, p, &b), 0);
    EXPECT_EQ(b.hi[0], 11.0);
    EXPECT_EQ(doc_model_extents(d.doc, &lo, &hi), 0);
    EXPECT_EQ(lo.x, 10.0);
}

TEST_F(PartBoxes, TranslatingWithoutAReferenceBoxDropsAStalePointsBox) {
    const int p = add_box_part(d.doc, {0, 0, 0}, {1, 1, 1});
    Box6 b{};
    ASSERT_EQ(part_box(d.doc, p, &b), 0);  // the points box alone
    // Marks the extents valid by hand so the test can see whether translate clears them.
    d->model_extents_valid = 1;
    // Moves all 8 points of the box by +3 in x directly, leaving the cached points box at 0.
    for (int n = 1; n <= 8; ++n) {
        double x, y, z;
        doc_point(*d.doc, 0, n, &x, &y, &z);
        doc_set_point_raw(d.doc, 0, n, x + 3, y, z);
    }
    // With no reference box cached, the stale points box is dropped and not shifted, and the
    // extents flag is left alone.
    EXPECT_EQ(doc_part_boxes_translate(d.doc, p, 3, 0, 0), 1);
    EXPECT_EQ(d->model_extents_valid, 1) << "nothing moved, extents untouched";
    ASSERT_EQ(part_box(d.doc, p, &b), 0);
    EXPECT_EQ(b.lo[0], 3.0) << "rebuilt where the part is now, not left at 0";
}

TEST_F(PartBoxes, BoxesFollowSlotCopiesAndMaskOneChanges) {
    const int a = add_box_part(d.doc, {0, 0, 0}, {1, 1, 1});
    const int b = add_box_part(d.doc, {5, 5, 5}, {6, 6, 6});
    Box6 box{};
    ASSERT_EQ(ref_box(d.doc, a, &box), 0);
    // Copies part a's cached boxes into part b's slot, so b answers a's box until it is
    // invalidated.
    doc_part_boxes_copy(d.doc, b, a);
    ASSERT_EQ(part_box(d.doc, b, &box), 0);
    EXPECT_EQ(box.hi[0], 1.0) << "the copy answers from the cache";
    // A 1 in the first mask marks the points box stale, so the next box call reads b's points at
    // 5..6.
    doc_part_update_derived(d.doc, b, 1, 0, 0, 0, 0, 0, 0);
    ASSERT_EQ(part_box(d.doc, b, &box), 0);
    EXPECT_EQ(box.hi[0], 6.0) << "mask 1 made it read the points again";
}

TEST_F(PartBoxes, HighlightBoxTakesBothEndsOfEverySegment) {
    // The highlight list is module-wide, so it is cleared at the start and again at the end.
    ogl2_highlight_clear();
    Point3 lo{7, 7, 7}, hi{7, 7, 7};
    // Answers 0 and leaves the outputs as they are when there are no segments.
    EXPECT_EQ(ogl2_highlights_bounding_box(&lo, &hi), 0);
    EXPECT_EQ(lo.x, 7.0) << "untouched without segments";
    // The first two fields are the segment's ends; the other fields are not examined here.
    HighlightSegment s{{1, 2, 3}, {-1, 5, 0}, 1, 1, 0, 1, 0, 0};
    // ogl2_highlight_add answers the new segment count.
    ASSERT_EQ(ogl2_highlight_add(&s), 1);
    s = HighlightSegment{{0, 0, 9}, {0, 0, 0}, 1, 1, 0, 1, 0, 0};
    ASSERT_EQ(ogl2_highlight_add(&s), 2);
    // The box spans all four ends: x -1..1, y 0..5, z 0..9.
    EXPECT_EQ(ogl2_highlights_bounding_box(&lo, &hi), 1);
    EXPECT_EQ(lo.x, -1.0);
    EXPECT_EQ(hi.y, 5.0);
    EXPECT_EQ(hi.z, 9.0);
    EXPECT_EQ(lo.z, 0.0);
    ogl2_highlight_clear();
}

}  // namespace KV_FILE_ID
