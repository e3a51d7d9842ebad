// A project with a box and a live section across it, opened by the started
// program under Xvfb: moving one point of the box and refreshing as a
// parametric change does makes the section's drawing again, as one part of
// the associative kind at its placement, and the top view shows it there.
// Everything is made by the model API and the project writer.
#include "platform/gl_headers.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/command_exec.h"
#include "drawing2d/sections.h"
#include "model/change_notify.h"
#include "model/document.h"
#include "model/drawing_units.h"
#include "model/geometry_tables.h"
#include "model/model_queries.h"
#include "model/part_boxes.h"
#include "model/part_table.h"
#include "model/pens.h"
#include "model/services_used.h"
#include "projectfile/project_writer.h"
#include "shell/main_frame.h"
#include "started_app.h"
#include "tests/support/test_env.h"
#include "tools/make_sample/kitchen_model.h"
#include "view_pixels.h"
#include "foundation/command_ids.h"
#include "views/proj_display.h"

namespace KV_FILE_ID {
using namespace kvtest;

constexpr int kSectionPen = 6;
constexpr double kOffsetX = 1000, kOffsetY = 0;

struct Fixture {
    std::string dir, project;
    bool written = false;
    Fixture() {
        dir = kv_test_fresh_dir("section_live_app");
        Document* doc = new Document{};
        kitchen::default_pens(doc);
        unit_set_drawing_unit(doc, "mm", 0);
        doc->drawing_scale = 1;
        const int box = kitchen::add_board(doc, 0, 0, 0, 600, 400, 720, kSectionPen, 4);
        doc_part_set_id(doc, box, 1001);
        doc_part_id_max_update(doc);
        // A cut across x along the box's left face, drawn with the view beyond it, hatched and
        // dimensioned, turned into the top plane and put right of the box.
        const int s = section_add(doc, 0);
        Section& sec = doc->sections[s];
        sec.type = 3;
        sec.cutPosition = 0;
        sec.inputCount = -1;
        sec.withView = 1;
        sec.hatchType = 1;
        sec.hatchAngle = 45;
        sec.hatchSpacing = 20;
        sec.hatchLineType = 1;
        sec.hatchPen = kSectionPen;
        sec.autoDimension = 1;
        sec.projectionPlane = 1;
        sec.placementFixed = 0;
        sec.placementOffset[0] = kOffsetX;
        sec.placementOffset[1] = kOffsetY;
        sec.placementOffset[2] = 0;
        sec.objectUnits = 1;
        sec.ownLayer = 1;
        sec.layer = 7;
        sec.number = s;
        sec.dimensionStyle = doc->dim_model;
        project = dir + "/section.kvo";
        written = box > 0 && projfile_write_project_body(doc, project.c_str()) == 0;
        doc_clear(doc);
        delete doc;
    }
};

class LiveSectionInTheView : public StartedAppOnFixture<Fixture> {
protected:
    void SetUp() override {
        StartedAppOnFixture::SetUp();
        ASSERT_TRUE(show_view(640, 480));
        ASSERT_EQ(theDocument.section_count, 1);
    }
    void run(int command) {
        ui2_execute_command(&theDocument, command, nullptr);
        ASSERT_TRUE(view_settle(view_)) << "the view did not settle";
    }
    // A model point of the top plane in window pixels (rows from the top);
    // false outside the pane.
    bool pixel_of(double x, double y, QPoint* out) { return view_pixel_of(view_, x, y, 0, out); }
};

TEST_F(LiveSectionInTheView, AParametricChangeMakesTheDrawingAgainWhereTheTopViewShowsIt) {
    Document* doc = &theDocument;
    ASSERT_EQ(doc_part_count(*doc), 1) << "the box is open, the section has no drawing yet";
    const int box = 1;
    doc_asso_live_update(doc, 1);

    // One corner of the box moves out in z, as a stretched dimension would
    // move it; the refresh then makes the section's drawing.
    const int p = doc_part_last_point(*doc, box);
    doc_set_point_coordinate(doc, 0, p, 3, doc_point_coordinate(*doc, 0, p, 3) + 80);
    view_refresh_after_change(doc, 3);

    std::vector<int> drawings;
    for (int q = 1; q <= doc_part_count(*doc); ++q)
        if (doc_part_type(*doc, q) == 11) drawings.push_back(q);
    ASSERT_EQ(drawings.size(), 1u) << "one associative drawing";
    const int drawing = drawings[0];
    EXPECT_EQ(section_part(*doc, 1), drawing);
    EXPECT_GT(doc_part_face_count(*doc, drawing), 0) << "the cut face";
    double lo[3] = {}, hi[3] = {};
    doc_part_bounding_box(doc, drawing, &lo[0], &hi[0], &lo[1], &hi[1], &lo[2], &hi[2]);
    EXPECT_NEAR(lo[2], 0, 1e-6) << "flat in the top plane";
    EXPECT_NEAR(hi[2], 0, 1e-6);
    EXPECT_GE(lo[0], kOffsetX - 1e-6) << "at the placement";
    EXPECT_GT(hi[0] - lo[0], 100);
    EXPECT_GT(hi[1] - lo[1], 100);

    // In the top view, fitted to the model, the drawing's area shows more
    // than the background: its edges, hatch and dimensions.
    run(kCmdTopView);
    const QImage img = view_grab(view_);
    QPoint a, b;
    ASSERT_TRUE(pixel_of(lo[0], lo[1], &a));
    ASSERT_TRUE(pixel_of(hi[0], hi[1], &b));
    const QRect area = QRect(a, b).normalized();
    ASSERT_GT(area.width(), 10);
    ASSERT_GT(area.height(), 10);
    const QRgb background = img.pixel(2, view_->client_height() - 3);
    int drawn = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) drawn += img.pixel(x, y) != background;
    EXPECT_GT(drawn, area.width() + area.height()) << "drawing pixels where the part projects";
}

}  // namespace KV_FILE_ID
