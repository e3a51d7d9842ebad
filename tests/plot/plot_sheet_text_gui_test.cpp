// Sheet texts of new viewports are laid out as wide as the sample string
// "MMMMMM" in the current plot-sheet font; measuring needs the fonts of the
// GUI application.
#include <gtest/gtest.h>

#include <cstring>

#include "drawing2d/text_services.h"
#include "plot/plot_sheets.h"
#include "tests/support/test_document.h"

namespace KV_FILE_ID {
using namespace kvtest;

TEST(PlotSheetTexts, NewViewportsTakeTheSampleWidthOfTheirFont) {
    TestDocument doc;
    std::strcpy(doc->settings.PlotBlatt_Schrift, "Arial");
    doc->settings.PlotBlattFontHoehe = 3.0;
    ASSERT_EQ(plot_create_sheet(doc.d, "Texts", 0), 1);
    ASSERT_EQ(plot_append_viewport(doc.d, 1), 1);
    const double width = plot_viewport_text_layout_width(*doc, 1, 1);
    EXPECT_DOUBLE_EQ(width, text2d_sample_width("Arial", 3.0, 0.0));
    // Six capital Ms are wider than three text heights in any common face.
    EXPECT_GT(width, 9.0);
    doc->settings.PlotBlattFontHoehe = 6.0;
    ASSERT_EQ(plot_append_viewport(doc.d, 1), 2);
    EXPECT_NEAR(plot_viewport_text_layout_width(*doc, 1, 2), 2 * width, 0.05 * width);
}

}  // namespace KV_FILE_ID
