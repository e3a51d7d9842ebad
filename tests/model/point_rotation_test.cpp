// Rotating a range of the Document's point table about a centre with the
// foundation's point-table transform.
#include "foundation/vec_matrix.h"
#include "model/geometry_tables.h"
#include "model_fixture.h"

namespace KV_FILE_ID {
using namespace kvtest;

class PointRotationTest : public ModelTest {};

TEST_F(PointRotationTest, RotatesOnlyTheRangeAboutTheCentre) {
    ASSERT_EQ(doc_add_point(d.doc, 0, 1, 0, 0, 0), 1);
    ASSERT_EQ(doc_add_point(d.doc, 0, 2, 1, 0, 0), 2);
    ASSERT_EQ(doc_add_point(d.doc, 0, 3, 1, 5, 0), 3);
    ASSERT_EQ(doc_add_point(d.doc, 0, 9, 9, 9, 0), 4);

    double m[13];
    matrix_rotation_z3(m, 90.0);
    double centre[4];
    vec_set_1based(centre, 1, 1, 0);
    geom_rotate_points(doc_point_coordinates(*d), m, centre, 2, 3);

    struct Want {
        int point;
        double x, y, z;
    };
    // A quarter turn about (1, 1): (2, 1) -> (1, 2), (3, 1, 5) -> (1, 3, 5), exactly.
    for (const Want& w : {Want{1, 1, 0, 0}, Want{2, 1, 2, 0}, Want{3, 1, 3, 5}, Want{4, 9, 9, 9}}) {
        EXPECT_EQ(doc_point_coordinate(*d, 0, w.point, 1), w.x) << w.point;
        EXPECT_EQ(doc_point_coordinate(*d, 0, w.point, 2), w.y) << w.point;
        EXPECT_EQ(doc_point_coordinate(*d, 0, w.point, 3), w.z) << w.point;
    }
}

}  // namespace KV_FILE_ID
