// Cameras fitted to the Document: the depth range follows the model's
// extents, the highlight segments and the user coordinate system.
#include "ogl2/camera_setup.h"

#include <gtest/gtest.h>

#include "ogl2/highlights.h"
#include "tests/model/mesh_fixture.h"
#include "tests/model/model_fixture.h"

namespace KV_FILE_ID {
using namespace kvtest;

class CameraFit : public ModelTest {
protected:
    void TearDown() override { ogl2_highlight_clear(); }
    // Fits a fresh camera of the type into a square pane.
    ViewTransform fit(int type, ViewCamera* out = nullptr) {
        ViewCamera c{};
        ogl2_camera_record_init(&c);
        c.type = type;
        ViewTransform vt = ogl2_view_transform_default();
        EXPECT_EQ(ogl2_camera_fit_model(d.doc, &vt, &c, 1.0), 0);
        if (out) *out = c;
        return vt;
    }
};

TEST_F(CameraFit, EmptyDocumentWidensByOne) {
    const ViewTransform vt = fit(2);
    EXPECT_EQ(vt.near_depth, -1);
    EXPECT_EQ(vt.far_depth, 1);
}

TEST_F(CameraFit, DepthRangeFollowsTheModelAndTheHighlights) {
    add_mesh_part(d.doc, {{0, 10, 0}, {4, 30, 0}, {4, 30, 2}}, {{1, 2, 3}});
    const double m = 20.0 / 65535;
    ViewCamera c;
    ViewTransform vt = fit(2, &c);  // front view: along +y
    EXPECT_NEAR(vt.near_depth, 10 - m, 1e-12);
    EXPECT_NEAR(vt.far_depth, 30 + m, 1e-12);
    EXPECT_EQ(c.x0, -1);  // the window is the camera's, not the model's
    EXPECT_EQ(c.x1, 1);

    // A highlight segment beyond the model widens the range.
    HighlightSegment s{{0, 5, 0}, {1, 45, 0}, 1, 1, 0, 1, 0, 0};
    ASSERT_EQ(ogl2_highlight_add(&s), 1);
    vt = fit(2);
    const double m40 = 40.0 / 65535;
    EXPECT_NEAR(vt.near_depth, 5 - m40, 1e-12);
    EXPECT_NEAR(vt.far_depth, 45 + m40, 1e-12);
}

TEST_F(CameraFit, UserCoordinateSystemOrientsTheView) {
    add_mesh_part(d.doc, {{0, 0, 0}, {1, 1, 0}, {1, 1, 10}}, {{1, 2, 3}});
    // The user system sits at z = 100, turned upside down: its top view
    // looks up the world z axis.
    const double flip[9] = {1, 0, 0, 0, -1, 0, 0, 0, -1};
    for (int i = 0; i < 9; ++i) d->ucs.rotation[i] = d->ucs.inverse[i] = flip[i];
    d->ucs.origin[2] = 100;
    d->ucs.on = 1;
    const ViewTransform vt = fit(1);
    Point3 dir;
    ogl2_camera_view_direction(&vt, &dir);
    EXPECT_NEAR(dir.z, 1, 1e-12);
    EXPECT_NEAR(vt.near_depth, -100 - 10.0 / 65535, 1e-9);
    EXPECT_NEAR(vt.far_depth, -90 + 10.0 / 65535, 1e-9);
}

}  // namespace KV_FILE_ID
