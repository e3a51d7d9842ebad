// A project with one board whose top face is hatched "Regular" (pen 6,
// spacing 10 in object units), opened by the started program under Xvfb:
// with hatching on, the top view shows the hatch pen's colour inside the
// face in horizontal rows one spacing apart; with it off, none. The project
// is made by the model API and the project writer.
#include "platform/gl_headers.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "app/command_exec.h"
#include "app/services_used.h"
#include "shell/frame_access.h"
#include "drawing2d/hatch_styles.h"
#include "model/document.h"
#include "model/drawing_units.h"
#include "model/part_assignments.h"
#include "model/pens.h"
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

constexpr int kHatchPen = 6;
constexpr double kSpacing = 10;
constexpr double kWidth = 600, kDepth = 400, kThickness = 19;

struct Fixture {
    std::string project;
    bool written = false;
    Fixture() {
        const std::string dir = kv_test_fresh_dir("hatch_app");
        Document* doc = new Document{};
        kitchen::default_pens(doc);
        unit_set_drawing_unit(doc, "mm", 0);
        const int board =
            kitchen::add_board(doc, 0, 0, 0, kWidth, kDepth, kThickness, kitchen::kWorktopPen);
        HatchDialogValues v{};
        v.type = 1;
        v.distance = kSpacing;
        v.linetype = 1;
        v.pen = kHatchPen;
        v.object_units = 1;
        const int key = board > 0 ? hatch_style_find_or_create(doc, &v) : 0;
        // The board's second face is its top at z = thickness.
        const int top = doc->faces.count - 4;
        if (key > 0) hatch_set_face_hatch_key(doc, top, key);
        project = dir + "/hatched.kvo";
        written = key > 0 && hatch_face_hatch_key(*doc, top) == key &&
                  projfile_write_project_body(doc, project.c_str()) == 0;
        doc_clear(doc);
        delete doc;
    }
};

class HatchInTheView : public StartedAppOnFixture<Fixture> {
protected:
    void SetUp() override {
        StartedAppOnFixture::SetUp();
        ASSERT_TRUE(show_view(640, 480));
        ASSERT_EQ(theDocument.parts.count, 1) << "the board is open";
        ASSERT_GE(theDocument.hatch_style_count, 1) << "the hatch style was read";
        run(kCmdTopView);
    }
    void run(int command) {
        ui2_execute_command(&theDocument, command, nullptr);
        ASSERT_TRUE(view_settle(view_)) << "the view did not settle";
    }
    void set_hatching(bool on) {
        if ((ui2_view_hatching(&theDocument, -1, 0) != 0) != on) run(kCmdHatching);
        ASSERT_EQ(ui2_view_hatching(&theDocument, -1, 0) != 0, on);
    }
    // A model point of the top face in window pixels (rows from the top).
    QPoint pixel_of(double x, double y) {
        QPoint p;
        view_pixel_of(view_, x, y, kThickness, &p);
        return p;
    }
    // The lines are smoothed, so a row's pixels lie between the face's
    // colour and the pen's: a pixel counts when it has come at least a third
    // of the way from the face towards the pen.
    bool is_pen(QRgb c, QRgb face) const {
        double r = 0, g = 0, b = 0;
        doc_pen_colour(theDocument, kHatchPen, 1, &r, &g, &b);
        const double to[3] = {r * 255 - qRed(face), g * 255 - qGreen(face), b * 255 - qBlue(face)};
        const double at[3] = {double(qRed(c) - qRed(face)), double(qGreen(c) - qGreen(face)),
                              double(qBlue(c) - qBlue(face))};
        const double len2 = to[0] * to[0] + to[1] * to[1] + to[2] * to[2];
        return len2 > 0 && (at[0] * to[0] + at[1] * to[1] + at[2] * to[2]) / len2 > 1.0 / 3;
    }
    // The rows (window y of the middle of each run of hatch-pen pixels) in
    // the pixel column of model x, from model y = 20 to depth - 20.
    std::vector<double> rows_at(const QImage& img, double x) {
        const QPoint lo = pixel_of(x, 20), hi = pixel_of(x, kDepth - 20);
        // The face's own colour: the commonest along the column.
        std::map<QRgb, int> seen;
        for (int py = hi.y(); py <= lo.y(); ++py) ++seen[img.pixel(lo.x(), py)];
        QRgb face = 0;
        int most = 0;
        for (const auto& [c, n] : seen)
            if (n > most) most = n, face = c;
        std::vector<double> rows;
        int run_start = -1;
        for (int py = hi.y(); py <= lo.y() + 1; ++py) {
            const bool pen = py <= lo.y() && is_pen(img.pixel(lo.x(), py), face);
            if (pen && run_start < 0) run_start = py;
            if (!pen && run_start >= 0) {
                rows.push_back((run_start + py - 1) / 2.0);
                run_start = -1;
            }
        }
        return rows;
    }
};

TEST_F(HatchInTheView, RegularHatchShowsInItsPenInParallelRowsOnlyWithHatchingOn) {
    set_hatching(true);
    const QImage on = view_grab(view_);
    {
        double r = 0, g = 0, b = 0;
        doc_pen_colour(theDocument, kHatchPen, 1, &r, &g, &b);
    }
    const double step = pixel_of(0, 0).y() - pixel_of(0, kSpacing).y();
    ASSERT_GT(step, 3) << "one spacing is several pixels at this zoom";

    // 40 rows from y = 20 to 380 at spacing 10: the inner 35 lines, give or
    // take one at either end.
    const std::vector<double> left = rows_at(on, 150), right = rows_at(on, 450);
    EXPECT_GE(left.size(), 34u);
    EXPECT_LE(left.size(), 38u);
    ASSERT_EQ(left.size(), right.size()) << "the rows run across the whole face";
    for (std::size_t i = 0; i < left.size(); ++i) {
        EXPECT_NEAR(left[i], right[i], 1.0) << "row " << i << " is horizontal";
        if (i > 0) {
            EXPECT_NEAR(left[i] - left[i - 1], step, 1.5) << "rows one spacing apart";
        }
    }

    set_hatching(false);
    const QImage off = view_grab(view_);
    EXPECT_TRUE(rows_at(off, 150).empty());
    EXPECT_TRUE(rows_at(off, 450).empty());
}

}  // namespace KV_FILE_ID
