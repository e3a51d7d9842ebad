// Face areas and part thickness: the cached values, the CAM depth of
// workshop parts, parts without a pair, and the cache's life with change
// masks and slot moves.
#include <gtest/gtest.h>

#include <cmath>

#include "model/change_notify.h"
#include "model/geometry_tables.h"
#include "model/part_frame.h"
#include "model/part_info_columns.h"
#include "model/part_slots.h"
#include "model/part_table.h"
#include "model/part_thickness.h"
#include "tests/model/model_fixture.h"
#include "tests/model/solid_fixture.h"

namespace KV_FILE_ID {
using namespace kvtest;

constexpr double kEps = 1e-9;

using PartThicknessTest = ModelTest;

double cam_depth(const Document& doc, int part) {
    return doc.part_info.cam_depth != nullptr ? doc.part_info.cam_depth[part] : 0.0;
}

TEST_F(PartThicknessTest, BoardThicknessAndCamDepthOfWorkshopParts) {
    struct Case {
        int flags;
        bool takes_depth;
    } cases[] = {{1, true}, {0x4001, false}, {0x8001, false}, {3, false}, {0, false}};
    for (const Case& c : cases) {
        const int part = add_solid(d.doc, box_spec(600, 400, 19, 5, 5, 5));
        doc_part_set_workshop_flags(d.doc, part, c.flags, 0);
        doc_part_set_cam_depth(d.doc, part, 7.0, 0);
        ASSERT_EQ(doc_part_thickness(d.doc, part), 0);
        EXPECT_NEAR(doc_part_thickness_cached(*d, part), 19.0, kEps);
        int first = -1, second = -1;
        doc_part_thickness_faces(d.doc, part, &first, &second);
        const int ff = doc_part_first_face(*d, part);
        EXPECT_EQ(first, ff + 1);  // the top face, 600 x 400
        EXPECT_EQ(second, ff);     // the bottom face opposite it
        EXPECT_NEAR(doc_part_face_area_cached(d.doc, part, first), 240000.0, kEps);
        EXPECT_EQ(cam_depth(*d, part), c.takes_depth ? 19.0 : 7.0) << c.flags;
    }
}

TEST_F(PartThicknessTest, CubeAndPartsWithoutAPair) {
    const int cube = add_solid(d.doc, box_spec(33, 33, 33));
    ASSERT_EQ(doc_part_thickness(d.doc, cube), 0);
    EXPECT_NEAR(doc_part_thickness_cached(*d, cube), 33.0, kEps);

    // Without faces: thickness 0 and faces 0, and the search runs again on
    // every call (the thickness never becomes valid).
    doc_add_point_xyz(d.doc, 0, 0, 0, 0);
    const int last = doc_point_count(d.doc, -1);
    const int bare = doc_add_part_with_entry(d.doc, 0, 1, last, last, 1, 0, 0, 0);
    for (int call = 0; call < 2; ++call) {
        ASSERT_EQ(doc_part_thickness(d.doc, bare), 0);
        EXPECT_EQ(d->thickness[bare].pair_searched, 1);
        EXPECT_EQ(d->thickness[bare].thickness_valid, 0);
        int first = -1, second = -1;
        doc_part_thickness_faces(d.doc, bare, &first, &second);
        EXPECT_EQ(first, 0);
        EXPECT_EQ(second, 0);
        EXPECT_EQ(doc_part_thickness_cached(*d, bare), 0.0);
    }
    int first = -1, second = -1;
    doc_part_thickness_faces(d.doc, 0, &first, &second);
    EXPECT_EQ(first, 0);
}

TEST_F(PartThicknessTest, CachedAreasOutsideThePartAreZero) {
    add_solid(d.doc, box_spec(1, 1, 1));
    const int part = add_solid(d.doc, box_spec(2, 3, 4));
    const int ff = doc_part_first_face(*d, part);
    EXPECT_NEAR(doc_part_face_area_cached(d.doc, part, ff), 6.0, kEps);
    EXPECT_EQ(doc_part_face_area_cached(d.doc, part, ff - 1), 0.0);  // the first part's
    EXPECT_EQ(doc_part_face_area_cached(d.doc, part, ff + 6), 0.0);  // beyond the last face
    EXPECT_EQ(doc_part_face_area_cached(d.doc, part, 0), 0.0);
    EXPECT_EQ(doc_part_face_area_cached(d.doc, 0, ff), 0.0);
}

TEST_F(PartThicknessTest, MaskBitOneDropsItAndASlotMoveCarriesIt) {
    const int a = add_solid(d.doc, box_spec(600, 400, 19));
    const int b = add_solid(d.doc, box_spec(600, 400, 25, 0, 0, 100));
    ASSERT_EQ(doc_part_thickness(d.doc, a), 0);
    ASSERT_EQ(doc_part_thickness(d.doc, b), 0);

    // Bit 0 alone keeps it; bit 1 drops it until the next computation.
    doc_part_update_derived(d.doc, a, 0x1, 0, 0, 0, 0, 1, 1);
    EXPECT_NEAR(doc_part_thickness_cached(*d, a), 19.0, kEps);
    doc_part_update_derived(d.doc, a, 0x2, 0, 0, 0, 0, 1, 1);
    EXPECT_EQ(doc_part_thickness_cached(*d, a), 0.0);
    ASSERT_EQ(doc_part_thickness(d.doc, a), 0);
    EXPECT_NEAR(doc_part_thickness_cached(*d, a), 19.0, kEps);

    // Compaction moves part b onto the released slot a: the new slot answers
    // b's thickness.
    doc_part_release(d.doc, a);
    EXPECT_EQ(doc_part_thickness_cached(*d, a), 0.0);
    doc_part_move(d.doc, a, b);
    EXPECT_NEAR(doc_part_thickness_cached(*d, a), 25.0, kEps);
    EXPECT_EQ(doc_part_thickness_cached(*d, b), 0.0);
}

}  // namespace KV_FILE_ID
