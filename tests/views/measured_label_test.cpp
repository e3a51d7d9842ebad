// The label a pane shows beside a measured line: the distance and, in a
// standard view, the distance across that pane's viewing direction, never
// that of the view the line was measured in.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/number_text.h"
#include "model/document.h"
#include "model/drawing_units.h"
#include "ogl2/view_transform.h"
#include "views/overlay_state.h"
#include "views/tool_overlays.h"

namespace KV_FILE_ID {

// Element (row r, column c) of the column-order model-view matrix.
double& at(ViewTransform& vt, int r, int c) {
    return vt.model_view.m[4 * c + r];
}

TEST(MeasuredLabel, TheFlatDistanceIsThePanesOwn) {
    auto doc = std::make_unique<Document>();
    const auto len = [&](double v) {
        return std::string(format_length(*doc, v, unit_kind(*doc), 0, 0));
    };
    const ViewTransform top = ogl2_view_transform_default();  // looks down -z
    // The front view looks along +y: x to the right, z up.
    ViewTransform front = top;
    at(front, 1, 1) = 0;
    at(front, 1, 2) = 1;
    at(front, 2, 1) = -1;
    at(front, 2, 2) = 0;
    const Point3 a{0, 0, 0}, b{1000, 500, 0};
    const std::string whole = len(std::sqrt(1000.0 * 1000.0 + 500.0 * 500.0));
    const std::string in_front = whole + "\n(2d=" + len(1000) + ")";

    // The live label of the line as each view measures it.
    EXPECT_EQ(view_measured_label(*doc, &front, 2, a, b), in_front);
    EXPECT_EQ(view_measured_label(*doc, &top, 1, a, b), whole) << "flat in the top view";
    EXPECT_EQ(view_measured_label(*doc, &front, 5, a, b), whole) << "axonometric";
    EXPECT_EQ(view_measured_label(*doc, nullptr, 2, a, b), whole);

    // A line measured in the front view, then drawn by each pane; a marker
    // with a plain value (a radius) keeps it in every view.
    view_markers_free();
    view_rubber_set_start(a.x, a.y, a.z);
    view_rubber_set_end(b.x, b.y, b.z);
    view_overlay_set_text(in_front.c_str());
    ASSERT_EQ(view_markers_add_rubber_line(*doc, kMarkerMeasured), 1);
    view_overlay_set_text(whole.c_str());
    ASSERT_EQ(view_markers_add_rubber_line(*doc, kMarkerMeasured), 2);
    struct Pane {
        const char* name;
        int type;
        const ViewTransform* view;
        std::string measured;
    };
    const Pane panes[] = {
        {"front", 2, &front, in_front},
        {"top", 1, &top, whole},
        {"bottom", -1, &top, whole},
        {"axonometric", 5, &top, whole},
    };
    for (const Pane& p : panes) {
        SCOPED_TRACE(p.name);
        ViewCamera camera{};
        camera.type = p.type;
        EXPECT_EQ(view_marker_label(*doc, 1, &camera, p.view), p.measured);
        EXPECT_EQ(view_marker_label(*doc, 2, &camera, p.view), whole);
    }
    view_markers_free();
    view_overlay_set_text("");
}

}  // namespace KV_FILE_ID
