// The program started with the sample project, as `main` starts it: a
// door put into the selection set lights up in the 3D view at once (its
// outline takes the selection colour) and nothing else changes; clearing
// the sets gives the view back its first pixels.
#include "platform/gl_headers.h"

#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "input/selection_set.h"
#include "model/document.h"
#include "model/part_boxes.h"
#include "model/part_info_columns.h"
#include "ogl2/view_transform.h"
#include "ogl2/render_pass_args.h"
#include "platform/message_box.h"
#include "platform/registry.h"
#include "shell/dovud_app.h"
#include "shell/main_frame.h"
#include "view_pixels.h"

namespace KV_FILE_ID {
using namespace kvtest;

constexpr int kFrontLayer = 3;  // the layer of the sample's doors

class SelectionInTheView : public ::testing::Test {
protected:
    void SetUp() override {
        platform_message_box_set_scripted(true);
        platform_reg_write_string(RegHive::CurrentUser, "SOFTWARE\\Velmora", "LangID", "9");
        const std::string sample = std::string(KV_SOURCE_DIR) + "/examples/sample.kvo";
        app_ = std::make_unique<CDovudApp>(std::vector<std::string>{sample});
        ASSERT_TRUE(app_->InitInstance());
        Ui2MainFrame* frame = app_->main_window();
        ASSERT_NE(frame, nullptr);
        frame->resize(640, 480 + frame->statusBar()->sizeHint().height());
        view_ = frame->proj_display();
        ASSERT_NE(view_, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view_, 60000));
        ASSERT_GT(theDocument.parts.count, 0) << "the sample is open";
        settle();
    }
    void TearDown() override {
        if (app_) app_->ExitInstance();
        app_.reset();
    }
    void settle() { ASSERT_TRUE(view_settle(view_)) << "the view did not settle"; }
    bool highlight_on() { return (view_->pass_args()->flags & kRenderHighlight) != 0; }

    // The pixel box (client pixels, rows from the top) of a part's box
    // projected into the single pane, two pixels wider on every side for
    // the width of its outline.
    QRect part_box(int part) {
        ViewTransform* vt = view_->view_transform(0);
        const ViewRect* r = view_->GetViewRect(0);
        double lo[3], hi[3];
        doc_part_bounding_box(&theDocument, part, &lo[0], &hi[0], &lo[1], &hi[1], &lo[2], &hi[2]);
        double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
        for (int c = 0; c < 8; ++c) {
            const Point3 p{c & 1 ? hi[0] : lo[0], c & 2 ? hi[1] : lo[1], c & 4 ? hi[2] : lo[2]};
            Point3 e{};
            ogl2_camera_project_point(vt, &e, &p);
            const double px = r->x + (e.x - vt->x0) / (vt->x1 - vt->x0) * r->width;
            const double py = r->y + (e.y - vt->y0) / (vt->y1 - vt->y0) * r->height;
            x0 = std::min(x0, px);
            x1 = std::max(x1, px);
            y0 = std::min(y0, py);
            y1 = std::max(y1, py);
        }
        const int h = view_->client_height();
        const QRect box(QPoint(int(std::floor(x0)) - 2, h - 1 - int(std::ceil(y1)) - 2),
                        QPoint(int(std::ceil(x1)) + 2, h - 1 - int(std::floor(y0)) + 2));
        return box.intersected(QRect(0, 0, view_->client_width(), h));
    }
    // The pixels that differ inside and outside a box.
    static std::pair<int, int> differing(const QImage& a, const QImage& b, const QRect& box) {
        int inside = 0, outside = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (a.pixel(x, y) != b.pixel(x, y)) ++(box.contains(x, y) ? inside : outside);
        return {inside, outside};
    }

    std::unique_ptr<CDovudApp> app_;
    Ogl2ProjDisplay* view_ = nullptr;
};

TEST_F(SelectionInTheView, ASelectedDoorLightsUpUntilTheSetsAreCleared) {
    // The door with the largest box in the pane.
    int door = 0;
    QRect box;
    for (int p = 1; p <= theDocument.parts.count; ++p) {
        if (doc_part_layer(&theDocument, p) != kFrontLayer) continue;
        const QRect b = part_box(p);
        if (b.width() * b.height() > box.width() * box.height()) {
            door = p;
            box = b;
        }
    }
    ASSERT_GT(door, 0) << "the sample has doors";
    ASSERT_GT(box.width() * box.height(), 100) << "a door lies in the pane";
    ASSERT_FALSE(highlight_on());
    const QImage before = view_grab(view_);

    pick_select_one(&theDocument, door);
    EXPECT_TRUE(highlight_on());
    settle();
    const QImage selected = view_grab(view_);
    const auto [lit, elsewhere] = differing(before, selected, box);
    EXPECT_GE(lit, 200) << "the door is drawn in the selection colour";
    EXPECT_EQ(elsewhere, 0) << "nothing else changed";

    pick_clear_selection_sets(&theDocument);
    EXPECT_FALSE(highlight_on());
    settle();
    const QImage cleared = view_grab(view_);
    const auto [still_lit, changed] = differing(before, cleared, box);
    EXPECT_EQ(still_lit, 0) << "the door looks as before";
    EXPECT_EQ(changed, 0);
}

}  // namespace KV_FILE_ID
