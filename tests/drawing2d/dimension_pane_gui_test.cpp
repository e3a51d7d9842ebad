// A dimension as a user sees it in the started program: a project with a
// dimension in the top plane, opened from the command line, shows its
// dimension line in the line pen's colour in the top view, and the
// dimensions switch takes it away. Judged on the pixels the window shows.
#include "platform/gl_headers.h"

#include <QImage>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/command_exec.h"
#include "dimensions/dimension_accessors.h"
#include "dimensions/dimension_table.h"
#include "model/document.h"
#include "model/geometry_tables.h"
#include "model/part_table.h"
#include "ogl2/pen_textures.h"
#include "ogl2/view_transform.h"
#include "projectfile/project_writer.h"
#include "shell/main_frame.h"
#include "started_app.h"
#include "test_document.h"
#include "test_env.h"
#include "view_pixels.h"
#include "foundation/command_ids.h"
#include "views/proj_display.h"

namespace KV_FILE_ID {
using namespace kvtest;

constexpr int kLinePen = 5;
// The dimension line: from x 0 to 400 at y 150, between the part's corners.
constexpr double kLineY = 150.0;

std::string write_project() {
    StartedDocument src;
    Document* doc = src.d;
    for (const auto& p :
         std::vector<std::vector<double>>{{0, 0, 0}, {400, 0, 0}, {400, 300, 0}, {0, 300, 0}})
        doc_add_point_xyz(doc, 0, p[0], p[1], p[2]);
    doc_add_part_with_entry(doc, 1, 1, 1, 4, 1, 0, 0, 0);
    const int n = dim_add(doc);
    dim_set_type(doc, n, 1, 0);
    dim_set_plane(doc, n, 1, 0);
    const DimensionRef a{1, 1, 0, 0, 0}, b{1, 2, 0, 0, 0};
    dim_set_refs(doc, n, &a, &b, 0);
    dim_set_line_distance(doc, n, kLineY, 0);
    dim_set_line_pen(doc, n, kLinePen, 0);
    dim_set_layer(doc, n, 1, 0);
    const std::string path = kv_test_fresh_dir("dimension_pane") + "/dimension.kvo";
    EXPECT_EQ(projfile_write_project_body(doc, path.c_str()), 0);
    return path;
}

class DimensionPane : public StartedAppInView {
protected:
    std::vector<std::string> command_line() const override { return {write_project()}; }
    void SetUp() override {
        StartedAppInView::SetUp();
        ASSERT_TRUE(show_view(640, 480 + status_bar_height()));
        ASSERT_EQ(dim_used_count(&theDocument), 1) << "the project is open";
        run(kCmdTopView);
    }
    void run(int command) {
        ui2_execute_command(&theDocument, command, nullptr);
        ASSERT_TRUE(view_settle(view_)) << "the view did not settle";
    }
    // The pane pixel of a model point of the top plane (rows from the top).
    QPoint pixel_of(double x, double y) {
        ViewTransform* vt = view_->view_transform(0);
        const ViewRect* r = view_->GetViewRect(0);
        const Point3 p{x, y, 0};
        Point3 e{};
        ogl2_camera_project_point(vt, &e, &p);
        return {int(std::lround(r->x + (e.x - vt->x0) / (vt->x1 - vt->x0) * r->width)),
                view_->client_height() - 1 -
                    int(std::lround(r->y + (e.y - vt->y0) / (vt->y1 - vt->y0) * r->height))};
    }
    // Whether a pixel shows the pen over the background: a thin line is
    // smoothed over two rows, so no pixel need hold the pen's colour
    // itself. The pixel must lie on the way from the background to the pen,
    // at least half of the way.
    static bool shows_pen(QColor got, QColor background, const double pen[3]) {
        const double g[3] = {got.redF() - background.redF(), got.greenF() - background.greenF(),
                             got.blueF() - background.blueF()};
        const double d[3] = {pen[0] - background.redF(), pen[1] - background.greenF(),
                             pen[2] - background.blueF()};
        const double dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        if (dd < 0.1) return false;  // the pen would not stand out
        const double share = (g[0] * d[0] + g[1] * d[1] + g[2] * d[2]) / dd;
        double off = 0;
        for (int c = 0; c < 3; ++c) off += std::abs(g[c] - share * d[c]);
        return share >= 0.5 && off < 0.15;
    }
    // Columns over the middle half of the projected dimension line that show
    // the line pen within three rows of it.
    int pen_columns_along_the_line() {
        const QImage img = view_grab(view_);
        double pen[3] = {};
        ogl2_pen_colour_rgb(kLinePen, &pen[0], &pen[1], &pen[2]);
        const QPoint from = pixel_of(100, kLineY), to = pixel_of(300, kLineY);
        int found = 0;
        for (int x = from.x(); x <= to.x(); ++x) {
            // Nothing else is drawn a dozen rows off the line.
            const QColor background = img.pixelColor(x, from.y() - 12);
            for (int y = from.y() - 3; y <= from.y() + 3; ++y) {
                if (shows_pen(img.pixelColor(x, y), background, pen)) {
                    ++found;
                    break;
                }
            }
        }
        return found;
    }
};

TEST_F(DimensionPane, TheTopViewShowsTheDimensionLineUntilTheDimensionsAreSwitchedOff) {
    ASSERT_EQ(view_->camera(0)->type, 1);
    const int columns = pixel_of(300, kLineY).x() - pixel_of(100, kLineY).x() + 1;
    ASSERT_GT(columns, 100) << "the line's middle spans the pane";
    const int shown = pen_columns_along_the_line();
    // The middle of the line holds the gap for the value text.
    EXPECT_GT(shown, columns * 3 / 4) << "most columns of the line's middle show its pen";
    run(kCmdDimensions);
    EXPECT_EQ(theDocument.dimension_switch, 0);
    EXPECT_EQ(pen_columns_along_the_line(), 0);
}

}  // namespace KV_FILE_ID
