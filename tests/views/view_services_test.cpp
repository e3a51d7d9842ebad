// The views' services to the lower layers: markers read back, view types,
// the camera block's inverted switch and the drawing scale of sheets.
#include "model/document.h"
#include "model/scales_images.h"
#include "plot/plot_sheets.h"
#include "views/overlay_state.h"
#include "views/view_services.h"
#include "tests/support/fake_view.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>

namespace KV_FILE_ID {
using namespace kvtest;

TEST(ViewMarkers, AddSetAndReadBack) {
    auto doc = std::make_unique<Document>();
    view_markers_free();
    EXPECT_EQ(view_markers_add(*doc, 1, 0, 2, 1, 18.0), 1);
    view_marker_set_start(1, 2, 3);
    view_marker_set_end(4, 5, 6);
    EXPECT_EQ(view_markers_add(*doc, 1, 5, 2, 1, 18.0), 2);
    view_marker_set_start(-1, -2, -3);  // the newest marker only
    view_marker_set_end(7, 8, 9);
    EXPECT_EQ(view_marker_count(), 2);

    struct Case {
        int marker;
        double start[3];
        double end[3];
    } cases[] = {
        {1, {1, 2, 3}, {4, 5, 6}},
        {2, {-1, -2, -3}, {7, 8, 9}},
        {0, {0, 0, 0}, {0, 0, 0}},  // out of range reads zeros
        {3, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.marker);
        double x = 99, y = 99, z = 99;
        view_marker_start(c.marker, &x, &y, &z);
        EXPECT_EQ(x, c.start[0]);
        EXPECT_EQ(y, c.start[1]);
        EXPECT_EQ(z, c.start[2]);
        view_marker_end(c.marker, &x, &y, &z);
        EXPECT_EQ(x, c.end[0]);
        EXPECT_EQ(y, c.end[1]);
        EXPECT_EQ(z, c.end[2]);
    }
    view_markers_free();
    EXPECT_EQ(view_marker_count(), 0);
    view_marker_set_start(1, 1, 1);  // no marker: nothing happens
}

TEST(ViewServices, StandardTypesCameraSwitchAndScale) {
    const int standard[] = {0, 1, 2, 3, -1, -2, -3};
    for (int t : standard) EXPECT_EQ(view_is_standard_type(t), 1) << t;
    const int other[] = {4, 5, 6, 7, -4, INT_MIN, INT_MAX};
    for (int t : other) EXPECT_EQ(view_is_standard_type(t), 0) << t;

    ViewParams block{};
    EXPECT_EQ(view_camera_block_flag(&block, -1), 1);  // zero-filled: inverted 0 is on
    EXPECT_EQ(view_camera_block_flag(&block, 0), 0);
    EXPECT_EQ(block.use_switch_inverted, 1);
    EXPECT_EQ(view_camera_block_flag(&block, 1), 1);
    EXPECT_EQ(block.use_switch_inverted, 0);

    auto doc = std::make_unique<Document>();
    ASSERT_EQ(doc_set_drawing_scale(doc.get(), 25.0, 0), 0);
    EXPECT_EQ(view_drawing_scale(*doc, 0, 0), 25.0);
    EXPECT_EQ(view_drawing_scale(*doc, 1, 1), 1.0);
    // A viewport of a plot sheet has its own scale.
    ASSERT_EQ(plot_create_sheet(doc.get(), "", 0), 1);
    ASSERT_EQ(plot_append_viewport(doc.get(), 1), 1);
    plot_viewport_set_scale(doc.get(), 1, 1, 50.0);
    EXPECT_EQ(view_drawing_scale(*doc, 1, 1), 50.0);
    EXPECT_EQ(view_drawing_scale(*doc, 1, 2), 1.0);
    doc_clear(doc.get());
}

}  // namespace KV_FILE_ID

namespace KV_FILE_ID {
// A new mouse-mark kind redraws the pane that shows it: a pane of the 3D
// view by its bit, the plot view's index whole.
TEST(ViewServices, AChangedMarkerRedrawsItsPane) {
    FakeView view;
    void* handle = static_cast<QObject*>(&view);
    view_marker_changed(handle, 0);
    view_marker_changed(handle, 3);
    view_marker_changed(handle, kViewIndexPlot);
    EXPECT_EQ(view.redraw_panes, (std::vector<unsigned>{1u, 1u << 3, kViewAllPanes}));
}
}  // namespace KV_FILE_ID
