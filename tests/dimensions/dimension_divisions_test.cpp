// Picking division points on a dimension line: picks of the dimension add a
// marker and a distance, a second pick on the same place takes both away,
// the OK key hands the list over, cancelling leaves nothing behind. Fed by
// events posted from timers in a top view whose window is 0..100 x 0..100.
#include <gtest/gtest.h>

#include <vector>

#include "app/input_context.h"
#include "dimensions/dimension_accessors.h"
#include "dimensions/dimension_stretch.h"
#include "dimensions/dimension_table.h"
#include "dimensions/dimension_values.h"
#include "foundation/grow_array.h"
#include "input/prompts.h"
#include "model/geometry_tables.h"
#include "model/part_table.h"
#include "model/services_used.h"
#include "projectfile/undo.h"
#include "tests/input/pick_fixture.h"
#include "views/overlay_state.h"

namespace KV_FILE_ID {
using namespace kvtest;

class DivisionPicks : public PickPane, public ::testing::Test {
protected:
    Document* d() { return doc.d; }
    // A type-1 dimension of the top view from (x1, y) to (x2, y), its line 10 above.
    int linear(double x1, double x2, double y) {
        const int n = dim_add(d());
        dim_set_type(d(), n, 1, 0);
        dim_set_plane(d(), n, 1, 0);
        dim_set_layer(d(), n, 1, 0);
        const DimensionRef r1{1, doc_add_point(d(), 0, x1, y, 0, 0), 0, 0, 0};
        const DimensionRef r2{1, doc_add_point(d(), 0, x2, y, 0, 0), 0, 0, 0};
        dim_set_refs(d(), n, &r1, &r2, 0);
        dim_set_line_distance(d(), n, 10, 0);
        return n;
    }
    void TearDown() override { view_pending_points_clear(); }
};

TEST_F(DivisionPicks, PicksAddAndRemovePositionsAndTheOkKeyHandsThemOver) {
    const int n = linear(10, 90, 10);  // its line at y = 20 from x = 10
    linear(10, 90, 60);                // another one, its line at y = 70
    click(30, 20);                     // 20 from the start
    click(60, 20);                     // 50
    click(75, 20);                     // 65
    click(30.4, 20);                   // within the aperture of 20: taken away
    click(50, 70);                     // the other dimension: ignored
    click(10, 20);                     // the start of the line: ignored
    enter();
    script.start();
    std::vector<double> positions = {99};
    const ViewTransform camera = dim_plane_camera(d(), n);
    EXPECT_EQ(dim_pick_divisions(d(), n, &positions, &camera), 1);
    EXPECT_EQ(positions, (std::vector<double>{50, 65}));
    EXPECT_EQ(view_pending_point_count(), 0);
    EXPECT_STREQ(input_edit_text(), "");
}

TEST_F(DivisionPicks, MarkersStandOnTheLineWhileTheLoopRuns) {
    const int n = linear(10, 90, 10);
    std::vector<PendingPoint> seen;
    click(40, 20.5);  // beside the line, within the aperture
    script.then(
        [&] {
            for (int i = 1; i <= view_pending_point_count(); ++i)
                seen.push_back(view_pending_point(i));
            ui2_post_accept_event(2, 0);
        },
        waiting);
    script.start();
    std::vector<double> positions;
    const ViewTransform camera = dim_plane_camera(d(), n);
    EXPECT_EQ(dim_pick_divisions(d(), n, &positions, &camera), 1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NEAR(seen[0].x, 40, 1e-9);  // the foot on the dimension line
    EXPECT_NEAR(seen[0].y, 20, 1e-9);
    EXPECT_EQ(seen[0].kind, 1);
    ASSERT_EQ(positions.size(), 1u);
    EXPECT_NEAR(positions[0], 30, 1e-9);
}

TEST_F(DivisionPicks, ACancelledLoopHandsNothingOver) {
    const int n = linear(10, 90, 10);
    click(30, 20);
    click(60, 20);
    escape();
    script.start();
    std::vector<double> positions;
    const ViewTransform camera = dim_plane_camera(d(), n);
    EXPECT_EQ(dim_pick_divisions(d(), n, &positions, &camera), -1);
    EXPECT_TRUE(positions.empty());
    EXPECT_EQ(view_pending_point_count(), 0);
}

TEST_F(DivisionPicks, CancellingSetsNothingAndLeavesNoMarkers) {
    // Through the value setting: a merge without the plain stretch and with
    // picking on; the points of the part stay where they are.
    const int fp = d()->points.count + 1;
    for (double x : {10.0, 50.0, 90.0}) doc_add_point_xyz(d(), 0, x, 10, 0);
    const int part = doc_add_part_with_entry(d(), 1, 1, fp, d()->points.count, 1, 0, 0, 0);
    const int n = dim_add(d());
    dim_set_type(d(), n, 1, 0);
    dim_set_plane(d(), n, 1, 0);
    dim_set_layer(d(), n, 1, 0);
    const DimensionRef r1{1, fp, 0, 0, 0}, r2{1, fp + 2, 0, 0, 0};
    dim_set_refs(d(), n, &r1, &r2, 0);
    dim_set_line_distance(d(), n, 10, 0);
    dim_set_highlight(d(), n, 1);
    doc->settings.picke_beim_import = 1;
    projfile_undo_snapshots_armed(0);
    click(30, 20);
    escape();
    script.start();
    IntList parts{};
    array_int_append(part, &parts);
    double value = 120;
    EXPECT_EQ(dim_set_value(d(), 0, n, 0, "", 1, &value, 1, 0, 0, 0, &parts, nullptr, nullptr, 0,
                            nullptr, nullptr, 0),
              1);
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(view_pending_point_count(), 0);
    EXPECT_EQ(dim_highlight(d(), n, 0), 0);
    double x = 0, y = 0, z = 0;
    doc_point_ucs(*d(), 0, fp + 2, &x, &y, &z);
    EXPECT_DOUBLE_EQ(x, 90);
    array_free(&parts);
}

TEST_F(DivisionPicks, PickedPositionsDivideTheStretch) {
    const int fp = d()->points.count + 1;
    for (double x : {10.0, 35.0, 45.0, 75.0, 90.0}) doc_add_point_xyz(d(), 0, x, 10, 0);
    const int part = doc_add_part_with_entry(d(), 1, 1, fp, d()->points.count, 1, 0, 0, 0);
    const int n = dim_add(d());
    dim_set_type(d(), n, 1, 0);
    dim_set_plane(d(), n, 1, 0);
    dim_set_layer(d(), n, 1, 0);
    const DimensionRef r1{1, fp, 0, 0, 0}, r2{1, fp + 4, 0, 0, 0};
    dim_set_refs(d(), n, &r1, &r2, 0);
    dim_set_line_distance(d(), n, 10, 0);
    doc->settings.picke_beim_import = 1;
    projfile_undo_snapshots_armed(0);
    click(60, 20);  // 50 from the start
    click(40, 20);  // 30
    enter();
    script.start();
    IntList parts{};
    array_int_append(part, &parts);
    double value = 100;  // 80 now: 10 for each position
    EXPECT_EQ(dim_set_value(d(), 0, n, 0, "", 1, &value, 1, 0, 0, 0, &parts, nullptr, nullptr, 0,
                            nullptr, nullptr, 0),
              1);
    const double want[] = {10, 35, 55, 95, 110};
    for (int k = 0; k < 5; ++k) {
        double x = 0, y = 0, z = 0;
        doc_point_ucs(*d(), 0, fp + k, &x, &y, &z);
        EXPECT_NEAR(x, want[k], 1e-9) << k;
    }
    array_free(&parts);
}

}  // namespace KV_FILE_ID
