// Whether an overlay marker points away from the viewer or towards it.
#include <gtest/gtest.h>

#include <memory>

#include "model/document.h"
#include "ogl2/view_transform.h"
#include "views/overlay_state.h"
#include "views/view_services.h"

namespace KV_FILE_ID {

TEST(MarkerFacing, TowardsOrAwayFromTheViewer) {
    ViewTransform top = ogl2_view_transform_default();  // looks down -z
    auto doc = std::make_unique<Document>();
    view_markers_free();
    view_markers_add(*doc, 1, 0, 0, 0, 1);
    view_marker_set_start(1, 2, 0);
    view_marker_set_end(1, 2, 5);  // points up, at the viewer
    view_markers_add(*doc, 1, 0, 0, 0, 1);
    view_marker_set_start(1, 2, 0);
    view_marker_set_end(1, 2, -5);
    EXPECT_EQ(geom_item_faces_away(1, &top), 1);
    EXPECT_EQ(geom_item_faces_away(2, &top), 0);
    view_markers_free();
}

}  // namespace KV_FILE_ID
