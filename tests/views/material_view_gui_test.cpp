// A project whose board names a material of a material library, opened by
// the started program under Xvfb: with the materials switch on the board
// shows its texture (red), and after the texture file is written again in
// green and its file-watch notice has reached the main frame, the board is
// green. Everything is made by the project writer, the container builder
// and the program's own image writer.
#include "platform/gl_headers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/command_exec.h"
#include "shell/main_frame.h"
#include "ogl2/view_transform.h"
#include "model/document.h"
#include "model/part_info_columns.h"
#include "model/pens.h"
#include "ogl2/shared_context.h"
#include "projectfile/project_writer.h"
#include "started_app.h"
#include "foundation/command_ids.h"
#include "tests/support/material_library_fixture.h"
#include "tests/support/test_env.h"
#include "tools/make_sample/kitchen_model.h"
#include "views/proj_display.h"
#include "view_pixels.h"

namespace KV_FILE_ID {
using namespace kvtest;

// The fixture files, made before the program starts.
struct Fixture {
    std::string dir, texture, library, project;
    Fixture() {
        dir = kv_test_fresh_dir("material_view");
        texture = write_plain_png(dir + "/Red.png", 64, 64, 255, 0, 0);
        library = write_material_library(dir + "/Woods.kvm", {{.name = "Oak",
                                                               .red = 0.2,
                                                               .green = 0.2,
                                                               .blue = 0.9,
                                                               .texture_kind = 1,
                                                               .texture_flags = 1,
                                                               .texture = "*" + texture}});
        Document* doc = new Document{};
        kitchen::default_pens(doc);
        const int board = kitchen::add_board(doc, 0, 0, 0, 600, 400, 19, kitchen::kWorktopPen);
        doc_part_set_material(doc, board, (library + "/Oak").c_str(), 0);
        project = dir + "/board.kvo";
        written = board > 0 && projfile_write_project_body(doc, project.c_str()) == 0;
        doc_clear(doc);
        delete doc;
    }
    bool written = false;
};

class MaterialInTheView : public StartedAppOnFixture<Fixture> {
protected:
    void SetUp() override {
        StartedAppOnFixture::SetUp();
        ASSERT_TRUE(show_view(480, 360));
        ASSERT_EQ(theDocument.parts.count, 1) << "the board is open";
        settle();
    }
    void settle() { ASSERT_TRUE(view_settle(view_)) << "the view did not settle"; }
    QImage grab() { return view_grab(view_); }
    // The share of the pixels where the board projects whose colour is
    // dominated by the channel (0 red, 1 green).
    double dominated_share(const QImage& img, int channel) {
        ViewTransform* vt = view_->view_transform(0);
        const ViewRect* r = view_->GetViewRect(0);
        const int h = view_->client_height();
        int hits = 0, all = 0;
        // Sample the board's top face away from its edges.
        for (double x = 60; x <= 540; x += 20)
            for (double y = 40; y <= 360; y += 20) {
                const Point3 p{x, y, 19};
                Point3 e{};
                ogl2_camera_project_point(vt, &e, &p);
                const int px = int(r->x + (e.x - vt->x0) / (vt->x1 - vt->x0) * r->width);
                const int py = h - 1 - int(r->y + (e.y - vt->y0) / (vt->y1 - vt->y0) * r->height);
                if (px < 0 || py < 0 || px >= img.width() || py >= img.height()) continue;
                const QRgb c = img.pixel(px, py);
                const int v[3] = {qRed(c), qGreen(c), qBlue(c)};
                ++all;
                if (v[channel] > v[(channel + 1) % 3] + 40 &&
                    v[channel] > v[(channel + 2) % 3] + 40)
                    ++hits;
            }
        return all > 0 ? double(hits) / all : 0;
    }
};

TEST_F(MaterialInTheView, BoardShowsItsLibraryTextureAndFollowsTheTextureFile) {
    ASSERT_EQ(view_->pass_args()->flags & kRenderMaterials, 0u);
    EXPECT_LT(dominated_share(grab(), 0), 0.5) << "the pen's default is not red";

    ui2_execute_command(&theDocument, kCmdMaterials, nullptr);
    settle();
    ASSERT_NE(view_->pass_args()->flags & kRenderMaterials, 0u);
    EXPECT_GT(dominated_share(grab(), 0), 0.8) << "the red texture";

    // The texture file is written again; the watch tells the main frame,
    // which reloads it and redraws.
    const int reloads = frame_->reloads();
    write_plain_png(fixture().texture, 64, 64, 0, 255, 0);
    QElapsedTimer t;
    t.start();
    while (frame_->reloads() == reloads && t.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_GT(frame_->reloads(), reloads) << "the texture notice arrived";
    settle();
    EXPECT_GT(dominated_share(grab(), 1), 0.8) << "the green texture";
}

}  // namespace KV_FILE_ID
