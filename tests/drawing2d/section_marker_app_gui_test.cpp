// A project with a board, a section across it and a 2D text, opened by the
// started program under Xvfb: in the top view the section's marker line
// shows in its pen beyond the board, and the text shows where it stands;
// "Section symbols" hides the marker again, the text switch the text.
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
#include "drawing2d/texts.h"
#include "foundation/services_used.h"
#include "model/document.h"
#include "model/drawing_units.h"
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

constexpr int kMarkerPen = 5;
constexpr double kCut = 200;  // y of the cut through the 600 x 400 board

struct Fixture {
    std::string dir, project;
    bool written = false;
    Fixture() {
        dir = kv_test_fresh_dir("section_marker_app");
        Document* doc = new Document{};
        kitchen::default_pens(doc);
        unit_set_drawing_unit(doc, "mm", 0);
        doc->drawing_scale = 1;  // text heights are model lengths then
        const int board = kitchen::add_board(doc, 0, 0, 0, 600, 400, 19, kitchen::kWorktopPen);
        const int s = section_add(doc, 0);
        Section& sec = doc->sections[s];
        sec.type = 2;
        sec.cutPosition = kCut;
        sec.markerPen = kMarkerPen;
        sec.markerLineType = 1;
        sec.ownLayer = 1;
        sec.layer = 1;
        sec.objectUnits = 1;
        sec.overhangStart = 40;
        sec.overhangEnd = 40;
        sec.labelHeight = 20;
        sec.number = 1;
        sec.inputCount = -1;
        std::strcpy(sec.name, "A");
        std::strcpy(sec.title, "Section");
        std::strcpy(sec.labelFont, "Arial");
        const int t = text2d_create(doc, "MMMM", 1, 1, 0, 0, 150, 260, 300, 0, 1, 1, 0, 700, 0, 60,
                                    0, "Arial");
        project = dir + "/section.kvo";
        written = board > 0 && t > 0 && projfile_write_project_body(doc, project.c_str()) == 0;
        doc_clear(doc);
        delete doc;
    }
};

class SectionMarkerInTheView : public StartedAppOnFixture<Fixture> {
protected:
    void SetUp() override {
        StartedAppOnFixture::SetUp();
        ASSERT_TRUE(show_view(640, 480));
        ASSERT_EQ(theDocument.parts.count, 1) << "the board is open";
        ASSERT_EQ(theDocument.section_count, 1);
        run(kCmdTopView);
    }
    void run(int command) {
        ui2_execute_command(&theDocument, command, nullptr);
        ASSERT_TRUE(view_settle(view_)) << "the view did not settle";
    }
    // A model point of the top plane in window pixels (rows from the top);
    // false outside the pane.
    bool pixel_of(double x, double y, QPoint* out) { return view_pixel_of(view_, x, y, 0, out); }
    // Pixels of the pen's screen colour within 2 pixels of the point.
    int pen_pixels(const QImage& img, QPoint at, int pen) {
        double r = 0, g = 0, b = 0;
        doc_pen_colour(theDocument, pen, 1, &r, &g, &b);
        int n = 0;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const QRgb c = img.pixel(at.x() + dx, at.y() + dy);
                if (std::abs(qRed(c) - int(r * 255)) < 40 &&
                    std::abs(qGreen(c) - int(g * 255)) < 40 &&
                    std::abs(qBlue(c) - int(b * 255)) < 40)
                    ++n;
            }
        return n;
    }
    // Marker pixels beyond the board's left and right edges on the cut.
    int marker_pixels(const QImage& img) {
        int n = 0, seen = 0;
        for (double x : {-25.0, -15.0, 615.0, 625.0}) {
            QPoint p;
            if (!pixel_of(x, kCut, &p)) continue;
            ++seen;
            n += pen_pixels(img, p, kMarkerPen);
        }
        EXPECT_GT(seen, 0) << "the ends of the marker lie in the pane";
        return n;
    }
    static int differing(const QImage& a, const QImage& b, const QRect& box) {
        int n = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
        return n;
    }
};

TEST_F(SectionMarkerInTheView, MarkerAndTextShowInTheTopViewAndHideWithTheirSwitches) {
    ASSERT_EQ(theDocument.display.section_symbols, 1);
    const QImage shown = view_grab(view_);
    EXPECT_GT(marker_pixels(shown), 0) << "the marker line beyond the board";

    run(kCmdSectionSymbols);
    ASSERT_EQ(theDocument.display.section_symbols, 0);
    const QImage hidden = view_grab(view_);
    EXPECT_EQ(marker_pixels(hidden), 0) << "the marker is gone";

    // The text: four letters standing on (150, 260), over the board.
    QPoint anchor;
    ASSERT_TRUE(pixel_of(150, 260, &anchor));
    const QRect text_box =
        QRect(anchor.x() - 2, anchor.y() - 40, 120, 44).intersected(shown.rect());
    run(kCmdTexts);
    ASSERT_EQ(theDocument.text2d_switch, 0);
    const QImage no_text = view_grab(view_);
    EXPECT_GT(differing(hidden, no_text, text_box), 20) << "the text's pixels";
}

}  // namespace KV_FILE_ID
