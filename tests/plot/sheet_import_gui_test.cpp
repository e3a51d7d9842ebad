// Hatch lines of a project read as one flat drawing keep clear of the
// drawing's texts. Texts are measured with the fonts of the display, hence a
// GUI test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "drawing2d/hatch_styles.h"
#include "drawing2d/hatch_tables.h"
#include "drawing2d/texts.h"
#include "model/document.h"
#include "model/drawing_units.h"
#include "model/part_assignments.h"
#include "plot/sheet_creation.h"
#include "plot/sheet_import.h"
#include "projectfile/project_writer.h"
#include "test_env.h"
#include "tests/support/test_document.h"
#include "tools/make_sample/kitchen_model.h"

namespace KV_FILE_ID {
using namespace kvtest;

// Hatch lines keep clear of the drawing's texts: a text in the middle of a
// face hatched with single lines along x cuts them, and the same face
// without the text is hatched right through the text's place.
TEST(DrawingImportTexts, HatchLinesKeepClearOfTheTexts) {
    const std::string dir = kv_test_fresh_dir("drawing_import_texts");
    StartedDocument doc;
    Drawing2D drawing{};
    hatch_pattern_init(&drawing);
    double box[4][2] = {};
    for (bool text : {true, false}) {
        SCOPED_TRACE(text);
        TestDocument d;
        kitchen::default_pens(d.d);
        unit_set_drawing_unit(d.d, "mm", 0);
        ASSERT_GT(kitchen::add_board(d.d, 0, 0, 0, 100, 60, 19, 1), 0);
        HatchDialogValues v{};
        v.type = 1;
        v.distance = 2;
        v.linetype = 1;
        v.pen = 4;
        v.object_units = 1;
        std::snprintf(v.file_name, sizeof v.file_name, "%s", "Lines");
        const int key = hatch_style_find_or_create(d.d, &v);
        ASSERT_GT(key, 0);
        hatch_set_face_hatch_key(d.d, d->faces.count - 4, key);
        if (text) {
            ASSERT_GE(text2d_create(d.d, "HATCH", 1, 1, 0, 0, 40, 28, 24, 0, 1, 3, 0, 400, 0, 6, 0,
                                    "Liberation Sans"),
                      1);
        }
        const int edges = d->edges.count;
        const std::string path = dir + "/clear.kvo";
        ASSERT_EQ(projfile_write_project_body(d.d, path.c_str()), 0);
        ASSERT_EQ(plot_import_view(doc.d, &drawing, -5, path.c_str(), 0, 0), 0);
        if (text) {
            ASSERT_EQ(drawing.itemCount, 1);
            plot_content_text_box(&drawing, 1, box);
        }
        double x0 = box[0][0], x1 = x0, y0 = box[0][1], y1 = y0;
        for (const auto& c : box) {
            x0 = std::min(x0, c[0]);
            x1 = std::max(x1, c[0]);
            y0 = std::min(y0, c[1]);
            y1 = std::max(y1, c[1]);
        }
        ASSERT_GT(x1 - x0, 5);
        ASSERT_GT(y1 - y0, 3);
        int hatch = 0, through = 0;
        for (int s = edges + 1; s <= drawing.segmentCount; ++s) {
            const auto& p = drawing.points[drawing.segmentStart[s]];
            const auto& q = drawing.points[drawing.segmentEnd[s]];
            ++hatch;
            const double y = 0.5 * (p[1] + q[1]);
            if (y > y0 && y < y1 && std::min(p[0], q[0]) < x1 && std::max(p[0], q[0]) > x0)
                ++through;
        }
        EXPECT_GT(hatch, 20);
        if (text)
            EXPECT_EQ(through, 0);
        else
            EXPECT_GT(through, 0);
        hatch_pattern_free(&drawing);
    }
}

}  // namespace KV_FILE_ID
