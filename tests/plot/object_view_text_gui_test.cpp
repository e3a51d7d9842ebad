// A position-number label (an object view) is laid out as wide as its
// number measures in its font, with a fifth to spare; measuring needs the
// fonts of the GUI application.
#include <gtest/gtest.h>

#include <string>

#include "drawing2d/hatch_tables.h"
#include "drawing2d/text_services.h"
#include "model/attribute_columns.h"
#include "model/part_table.h"
#include "plot/plot_device.h"
#include "tests/plot/plot_fixture.h"
#include "tests/support/recording_device.h"

namespace KV_FILE_ID {
using namespace kvtest;

TEST(PlotObjectViewText, TheLayoutWidthIsTheMeasuredWidthOfTheNumber) {
    PlotFixture doc;
    const int part = doc_add_part(doc.d, 1);
    ASSERT_GT(part, 0);
    ASSERT_EQ(doc_part_set_id(doc.d, part, 77), 0);
    ASSERT_EQ(doc_part_set_position_number(doc.d, part, "W-1024"), 0);
    const int col = doc.add(kPlotKindObjectView);
    Drawing2D* c = &doc.vp(1, col).content;
    ASSERT_EQ(hatch_pattern_add_item(c, 2, 1, 1, "77", 5, 99, 4.0, 0, 0, "Arial", 0, 0), 1);
    RecordingDevice rec(doc.d);
    rec.ops.content_2d(rec.dev(), 1, col);
    const auto texts = rec.matching("text_spec");
    ASSERT_EQ(texts.size(), 1u);
    const double measured = text2d_measure_string("W-1024", "Arial", 4.0, 0, 0, 0);
    ASSERT_GT(measured, 4.0);
    char width[32];
    std::snprintf(width, sizeof width, "width=%.3f", measured * 1.2);
    EXPECT_NE(texts[0].find(width), std::string::npos) << texts[0] << " / " << width;
    EXPECT_NE(texts[0].find("|W-1024"), std::string::npos);
}

}  // namespace KV_FILE_ID
