// Loading a project with 2D texts and leaders: they come back with their
// fields and their leaders, and the setting that drops the annotations of
// loaded files drops them.
#include <gtest/gtest.h>

#include <string>

#include "drawing2d/texts.h"
#include "model/attribute_columns.h"
#include "model/document.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "projectfile/load_project.h"
#include "projectfile/project_writer.h"
#include "test_env.h"
#include "tests/support/test_document.h"
#include "tools/make_sample/kitchen_model.h"

namespace KV_FILE_ID {
using namespace kvtest;

// Every leader point is added with these settings. After the load each point must read arrow
// length 2.5, length 12, line type 4 and pen 6.
const LeaderSettings kLeader{2.5, 12.0, 4, 6};

// SetUp builds a source Document with two boards, two texts and three leader points, and writes it
// to texts.kvo. The tests load that file into a separate Document and compare the result against
// the source, which stays open for this.
class LoadTexts : public ::testing::Test {
protected:
    void SetUp() override {
        doc_geometry_cleanup();
        doc_document_cleanup();
        platform_message_box_set_scripted(true);
        platform_file_dialog_set_scripted(true);
        dir_ = kv_test_fresh_dir("load_texts");
        // Two boards; one text and one leader end hang on the second.
        kitchen::add_board(source.d, 0, 0, 0, 600, 400, 19, 3);
        kitchen::add_board(source.d, 0, 0, 100, 600, 400, 19, 3);
        // The ids are given against index order: 40 for part 1 and 30 for part 2. A load that kept
        // indices but dropped ids, or the reverse, would then hang the text on the wrong board.
        doc_part_set_id(source.d, 1, 40);
        doc_part_set_id(source.d, 2, 30);
        doc_set_part_id_max(source.d, 40);
        // The first text carries 30, the second board's id. The second text passes 0 in the same
        // place and so hangs on no part.
        text2d_create(source.d, "on the board", 3, 1, 2, 30, 10, 20, 55, 45, 4, 6, 1, 700, 1, 7.5,
                      0.9, "Liberation Sans");
        text2d_create(source.d, "free\ntwo lines", 9, -3, 0, 0, -5, 6, 30, 0, 2, 2, 0, 400, 0, 3, 0,
                      "Arial");
        // Points are added in the order text 2, text 1, text 2. The owners array in the test
        // follows this order. The second point also carries part id 30.
        text2d_point_add(source.d, text2d_serial(*source, 2), 0, 0, 100, 200, 1, &kLeader);
        text2d_point_add(source.d, text2d_serial(*source, 1), 3, 30, 0, 0, 7, &kLeader);
        text2d_point_add(source.d, text2d_serial(*source, 2), 0, 0, -1, -2, 9, &kLeader);
        file_ = dir_ + "/texts.kvo";
        // A failed write stops SetUp, so no test runs against a missing file.
        ASSERT_EQ(projfile_write_project_body(source.d, file_.c_str()), 0);
    }

    StartedDocument source;
    std::string dir_, file_;
};

TEST_F(LoadTexts, TextsAndLeadersComeBack) {
    StartedDocument doc;
    // This text exists only before the load. Exactly two texts are expected afterwards, so it must
    // not survive.
    text2d_create(doc.d, "left over", 1, 1, 0, 0, 0, 0, 0, 0, 1, 1, 0, 400, 0, 5, 0, "");
    ASSERT_EQ(projfile_load_project(doc.d, file_.c_str(), 0), 0);

    ASSERT_EQ(text2d_count(doc.d, -1), 2);
    for (int i = 1; i <= 2; ++i) {
        SCOPED_TRACE(i);
        const TextObject& a = source->texts[i];
        const TextObject& b = doc->texts[i];
        EXPECT_STREQ(b.text, a.text);
        EXPECT_EQ(b.anchor, a.anchor);
        EXPECT_EQ(b.plane, a.plane);
        EXPECT_EQ(b.ownerPoint, a.ownerPoint);
        EXPECT_EQ(b.x, a.x);
        EXPECT_EQ(b.y, a.y);
        EXPECT_EQ(b.width, a.width);
        EXPECT_EQ(b.angle, a.angle);
        EXPECT_EQ(b.layer, a.layer);
        EXPECT_EQ(b.pen, a.pen);
        EXPECT_EQ(b.relativeSize, a.relativeSize);
        EXPECT_EQ(b.bold, a.bold);
        EXPECT_EQ(b.italic, a.italic);
        EXPECT_EQ(b.height, a.height);
        EXPECT_EQ(b.widthFactor, a.widthFactor);
        EXPECT_STREQ(b.fontName, a.fontName);
        // The selection state is not restored by the load: each loaded text reads as unselected.
        EXPECT_EQ(b.selected, 0);
    }
    // The owner part ids follow the parts through the load's renumbering of
    // the part ids: id 30 was the second board's.
    EXPECT_EQ(doc_part_index_by_id(*doc, text2d_owner_key(*doc, 1)), 2);
    EXPECT_EQ(text2d_owner_key(*doc, 2), 0);

    ASSERT_EQ(text2d_point_count(doc.d, -1), 3);
    const char* owners[] = {"free\ntwo lines", "on the board", "free\ntwo lines"};
    for (int j = 1; j <= 3; ++j) {
        SCOPED_TRACE(j);
        const TextPoint& a = source->text_points[j];
        // Each point is matched to its text by the text's contents. This shows that the link
        // survives whatever serials the load assigns.
        EXPECT_STREQ(text2d_text(*doc, text2d_point_owner_index(*doc, j)), owners[j - 1]);
        EXPECT_EQ(text2d_point_number(*doc, j), a.pointNumber);
        EXPECT_EQ(text2d_point_side(*doc, j), a.side);
        double x = 0, y = 0;
        text2d_point_raw(*doc, j, &x, &y);
        EXPECT_EQ(x, a.x);
        EXPECT_EQ(y, a.y);
        EXPECT_EQ(text2d_point_pen(*doc, j), 6);
        EXPECT_EQ(text2d_point_linetype(*doc, j), 4);
        EXPECT_EQ(text2d_point_length(*doc, j), 12.0);
        EXPECT_EQ(text2d_point_arrow_length(*doc, j), 2.5);
    }
    // Point 1 was added with no part id and keeps 0. Point 2's id 30 must still resolve to the
    // second board.
    EXPECT_EQ(text2d_point_text(*doc, 1), 0);
    EXPECT_EQ(doc_part_index_by_id(*doc, text2d_point_text(*doc, 2)), 2);
}

// With Masse_defekt set on the Document that receives the load, all texts and leader points are
// dropped, but both boards still arrive.
TEST_F(LoadTexts, BrokenDimensionSettingDropsTheTexts) {
    StartedDocument doc;
    doc->settings.Masse_defekt = 1;
    ASSERT_EQ(projfile_load_project(doc.d, file_.c_str(), 0), 0);
    EXPECT_EQ(text2d_count(doc.d, -1), 0);
    EXPECT_EQ(text2d_point_count(doc.d, -1), 0);
    EXPECT_EQ(doc->parts.count, 2);  // the model is loaded
}

}  // namespace KV_FILE_ID
