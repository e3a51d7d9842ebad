// The started viewer with the sample kitchen: the toolbar's layer button
// opens the quick layer selection over the layers in use; unticking the
// fronts hides the doors in the 3D view while the dialog is open, and
// Cancel brings the layer table and the picture back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTableWidget>
#include <QTest>

#include <string>
#include <vector>

#include "app/command_exec.h"
#include "dialogs/quick_layer_selection.h"
#include "model/document.h"
#include "platform/message_box.h"
#include "started_app.h"
#include "tests/dialogs/layer_fixture.h"
#include "view_pixels.h"

namespace KV_FILE_ID {
using namespace kvtest;

// Counts pixels that differ; images of different sizes count every pixel of a, e.g. 640x480 gives
// 307200, which passes the "gone" check and fails the "back" check.
int differing(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return a.width() * a.height();
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

// Starts the app on the sample kitchen from the source tree and waits for a settled 640x480 view
// before each test; a failed assertion in SetUp stops the test.
class SampleLayers : public StartedAppInView {
protected:
    std::vector<std::string> command_line() const override {
        return {std::string(KV_SOURCE_DIR) + "/examples/sample.kvo"};
    }
    void SetUp() override {
        StartedAppInView::SetUp();
        ASSERT_TRUE(show_view(640, 480));
        ASSERT_TRUE(view_settle(view_));
    }
};

TEST_F(SampleLayers, UntickingTheFrontsHidesTheDoorsUntilCancel) {
    platform_message_box_set_scripted(false);
    // The visible flags are copied as a string of kLayerFlagsLength - 1 chars so the end state can
    // be compared with the start byte for byte.
    const std::string visible_at_start(theDocument.layers.flags.visible, kLayerFlagsLength - 1);
    const QImage before = view_grab(view_);
    std::vector<std::string> names;
    std::vector<int> listed;
    QImage during;
    // While the dialog is open the lambda records the listed rows, unticks "Fronts" by clicking
    // its name cell, grabs the view before Escape, and leaves during null if no "Fronts" row
    // exists.
    when_shown<QuickLayerSelectionDlg>([&](QuickLayerSelectionDlg* dialog) {
        listed = dialog->layers();
        QTableWidget* list = dialog->list();
        int fronts = -1;
        for (int r = 0; r < list->rowCount(); ++r) {
            names.push_back(list->item(r, 0)->text().toStdString());
            if (names.back() == "Fronts") fronts = r;
        }
        if (fronts >= 0) {
            const QRect cell = list->visualItemRect(list->item(fronts, 0));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
            view_settle(view_);
            during = view_grab(view_);
        }
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    // The dialog opens inside this call, so the lambda has run by the time it returns.
    ui2_execute_command(&theDocument, 40728, nullptr);
    ASSERT_TRUE(view_settle(view_));
    const QImage after = view_grab(view_);
    // Scripting is restored before the checks so that an early return from a failed assertion
    // below does not leave it off.
    platform_message_box_set_scripted(true);

    EXPECT_EQ(listed, (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(names, (std::vector<std::string>{"Carcasses", "Fronts", "Worktop"}));
    ASSERT_FALSE(during.isNull());
    EXPECT_GT(differing(before, during), 500) << "the doors are gone";
    EXPECT_EQ(differing(before, after), 0) << "the doors are back";
    EXPECT_EQ(std::string(theDocument.layers.flags.visible, kLayerFlagsLength - 1),
              visible_at_start);
}

}  // namespace KV_FILE_ID
