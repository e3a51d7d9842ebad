// The grid command in the started program (the sample project, XY view): the grid
// spacing dialog opens, typing into x with "Equal values" ticked moves the
// grid the 3D view draws at once in all three axes, and Cancel puts the
// spacings back.
#include "platform/gl_headers.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>

#include <string>
#include <vector>

#include "app/command_exec.h"
#include "dialogs/grid_params_dialog.h"
#include "model/document.h"
#include "platform/message_box.h"
#include "started_app.h"
#include "tests/dialogs/dialog_driver.h"
#include "view_pixels.h"
#include "views/proj_display.h"

namespace KV_FILE_ID {
using namespace kvtest;

class GridCommandApp : public StartedAppInView {
protected:
    std::vector<std::string> command_line() const override {
        return {std::string(KV_SOURCE_DIR) + "/examples/sample.kvo"};
    }
    void SetUp() override {
        StartedAppInView::SetUp();
        ASSERT_TRUE(show_view());
        // The grid lies in the view plane of the XY view.
        ui2_execute_command(&theDocument, 1011, nullptr);
        view_settle(view_);
    }
};

int differing_pixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return -1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

TEST_F(GridCommandApp, TypingIntoXMovesTheGridAtOnceAndCancelRestoresIt) {
    double before[3];
    std::copy(theDocument.grid_spacing, theDocument.grid_spacing + 3, before);
    ASSERT_NE(before[0], 25);
    bool opened = false;
    int changed = -1, unchanged = -1;
    std::string y_text, z_text;
    double typed[3] = {0, 0, 0};
    platform_message_box_set_scripted(false);
    when_open<CGridParamsDlg>(
        [&](CGridParamsDlg* d) {
            opened = true;
            if (!d->equal_box()->isChecked()) d->equal_box()->click();
            view_settle(view_);
            const QImage shown = view_grab(view_);
            view_settle(view_);
            unchanged = differing_pixels(shown, view_grab(view_));
            retype(d->spacing_edit(0), "25");
            view_settle(view_);
            changed = differing_pixels(shown, view_grab(view_));
            y_text = d->spacing_edit(1)->text().toStdString();
            z_text = d->spacing_edit(2)->text().toStdString();
            std::copy(theDocument.grid_spacing, theDocument.grid_spacing + 3, typed);
        },
        "cancel");
    ui2_execute_command(&theDocument, 1023, nullptr);
    platform_message_box_set_scripted(true);
    ASSERT_TRUE(opened);
    EXPECT_EQ(unchanged, 0);  // the view is steady: a change is the grid's
    EXPECT_GT(changed, 0);
    EXPECT_EQ(y_text, "25");
    EXPECT_EQ(z_text, "25");
    for (double s : typed) EXPECT_EQ(s, 25);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(theDocument.grid_spacing[i], before[i]);
}

}  // namespace KV_FILE_ID
