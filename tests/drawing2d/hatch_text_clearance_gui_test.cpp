// Hatch line pieces that keep clear of measured texts: the texts of the
// model around which a part range's hatch is cut, and the boxes of a 2D
// drawing's text items. Texts are measured with the fonts of the display,
// hence a GUI test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "drawing2d/hatch_generation.h"
#include "drawing2d/hatch_styles.h"
#include "drawing2d/hatch_tables.h"
#include "drawing2d/texts.h"
#include "drawing2d/text_measure.h"
#include "foundation/renderer_records.h"
#include "model/part_table.h"
#include "ogl2/view_transform.h"
#include "tests/model/mesh_fixture.h"
#include "tests/support/test_document.h"

namespace KV_FILE_ID {
using namespace kvtest;

constexpr const char* kFont = "Liberation Sans";

class HatchAroundTexts : public ::testing::Test {
protected:
    void SetUp() override {
        const int part = add_mesh_part(d.d, {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}},
                                       {{1, 2, 3, 4}});
        floor_ = doc_part_first_face(*d, part);
        HatchStyle s{};
        s.type = 1;
        s.spacing = 10;
        s.pen = 6;
        s.lineType = 1;
        s.objectUnits = 1;
        const int i = hatch_style_append(d.d, &s);
        hatch_set_face_hatch_key(d.d, floor_, d->hatch_styles[i].key);
    }
    // The part range's pieces in the top view.
    std::vector<HatchSegment> range(int clear) {
        ViewTransform vt = ogl2_view_transform_default();
        ogl2_camera_set_window(&vt, kViewOrthographic, -10, 110, -10, 110, -1000, 1000);
        HatchSegmentList list{};
        EXPECT_EQ(hatch_draw_part_range(d.d, 1, d->faces.count, 1, 0, 0, &vt, &list, clear, 0, 0),
                  0);
        std::vector<HatchSegment> out(list.items ? list.items + 1 : nullptr,
                                      list.items ? list.items + 1 + list.count : nullptr);
        std::free(list.items);
        return out;
    }
    StartedDocument d;
    int floor_ = 0;
};

TEST_F(HatchAroundTexts, PartRangeLinesKeepClearOfATextOnlyWhenAsked) {
    const int t =
        text2d_create(d.d, "MMMM", 1, 1, 0, 0, 30, 40, 40, 0, 1, 1, 0, 400, 0, 10, 0, kFont);
    ASSERT_GE(t, 1);
    double box[4][2];
    ASSERT_EQ(text2d_corner_box(d.d, t, box, 0, 0, 0), 0);
    const double x0 = box[0][0], x1 = box[1][0], y0 = box[0][1], y1 = box[2][1];
    ASSERT_GT(x1 - x0, 5);
    ASSERT_GT(y1 - y0, 5) << "the text's box is as tall as its font";
    ASSERT_TRUE(x0 > 0 && x1 < 100 && y0 > 0 && y1 < 100) << "the box lies on the face";

    EXPECT_EQ(range(0).size(), 9u) << "not asked: the rows run through the text";
    const auto cleared = range(1);
    EXPECT_GT(cleared.size(), 9u) << "rows cut by the hole";
    int cut = 0;
    for (const HatchSegment& s : cleared) {
        EXPECT_EQ(s.face, floor_);
        const double y = s.start[1];
        if (y < y0 || y > y1) continue;
        ++cut;
        EXPECT_TRUE(std::max(s.start[0], s.end[0]) <= x0 || std::min(s.start[0], s.end[0]) >= x1)
            << "a row at y = " << y << " crosses the text";
    }
    EXPECT_GT(cut, 0) << "a row runs at the text's height";

    d->text2d_switch = 0;
    EXPECT_EQ(range(1).size(), 9u) << "texts switched off keep no hole";
}

TEST(HatchDrawingTexts, BoxesOfADrawingsTextItemsFollowTheirLayout) {
    Drawing2D drawing;
    hatch_pattern_init(&drawing);
    ASSERT_EQ(hatch_pattern_add_item(&drawing, 1, 10, 20, "Title", 1, 30, 5, 0, 0, kFont, 0, 0), 1);
    ASSERT_EQ(hatch_pattern_add_item(&drawing, 1, 0, 0, "", 1, 30, 5, 0, 0, kFont, 0, 0), 2);
    ASSERT_EQ(hatch_pattern_add_item(&drawing, 1, 50, 50, "Up", 1, 20, 5, 0, 90, kFont, 0, 0), 3);
    // One box there already: the drawing's boxes come after it.
    auto* boxes = static_cast<ClearanceBox*>(std::calloc(1, sizeof(ClearanceBox)));
    boxes[0].x[0] = -7;
    int last = 0;
    ASSERT_EQ(hatch_collect_drawing_text_boxes(10, &last, &boxes, &drawing), 0);
    ASSERT_EQ(last, 2) << "the empty text has no box; a count beyond the items is cut";
    EXPECT_EQ(boxes[0].x[0], -7);
    // Anchor 1: the bottom left corner on the anchor, the stored width.
    EXPECT_NEAR(boxes[1].x[0], 10, 1e-6);
    EXPECT_NEAR(boxes[1].y[0], 20, 1e-6);
    EXPECT_NEAR(boxes[1].x[1], 40, 1e-6);
    EXPECT_NEAR(boxes[1].y[1], 20, 1e-6);
    EXPECT_GT(boxes[1].y[2], 23);
    // Turned by 90 degrees: the width runs up from the anchor.
    EXPECT_NEAR(boxes[2].x[0], 50, 1e-6);
    EXPECT_NEAR(boxes[2].x[1], 50, 1e-6);
    EXPECT_NEAR(boxes[2].y[1], 70, 1e-6);

    last = -1;
    ASSERT_EQ(hatch_collect_drawing_text_boxes(1, &last, &boxes, &drawing), 0);
    EXPECT_EQ(last, 0) << "only the first item";
    std::free(boxes);
    hatch_pattern_free(&drawing);
}

}  // namespace KV_FILE_ID
