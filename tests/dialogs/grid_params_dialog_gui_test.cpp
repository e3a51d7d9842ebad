// The grid command with the real grid dialog shown: what the user types and
// ticks stays after OK and is undone by Cancel.
#include "dialogs/grid_params_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <string>

#include "platform/message_box.h"
#include "tests/support/fake_view.h"
#include "tests/support/test_document.h"
#include "views/view_menu_commands.h"

namespace {

constexpr uint32_t kGrid = 0x1000, kCheckerboard = 0x20000;

// Once the dialog is open: the action on it, then the button named.
void when_open(std::function<void(CGridParamsDlg*)> act, const char* button) {
    QTimer::singleShot(20, [act, button] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = dynamic_cast<CGridParamsDlg*>(w);
            if (!dialog || !dialog->isVisible()) continue;
            act(dialog);
            dialog->findChild<QPushButton*>(button)->click();
            return;
        }
        when_open(act, button);
    });
}

class GridDialogTest : public ::testing::Test {
protected:
    GridDialogTest() {
        platform_message_box_set_scripted(false);
        d->grid_spacing[0] = 250;
        d->grid_spacing[1] = 100;
        d->grid_spacing[2] = 80;
        d->settings.snap_raster = 0;
        f.view.args.flags = 0x1;
    }
    StartedDocument d;
    FakeFrame f;
};

TEST_F(GridDialogTest, OkKeepsTheTypedSpacingsAndTheCheckerboard) {
    std::string shown;
    when_open(
        [&shown](CGridParamsDlg* dialog) {
            shown = dialog->spacing_edit(1)->text().toStdString();
            dialog->spacing_edit(0)->setText("500");
            dialog->spacing_edit(2)->setText("no length");
            dialog->checkerboard_box()->click();
        },
        "ok");
    view_grid_command(d.d);
    EXPECT_EQ(shown.rfind("100", 0), 0u) << shown;
    EXPECT_EQ(d->grid_spacing[0], 500);
    EXPECT_EQ(d->grid_spacing[2], 80);  // unreadable: left as it was
    EXPECT_EQ(d->settings.grid_spacing_saved[0], 500);
    EXPECT_EQ(d->settings.snap_raster, 1);
    EXPECT_EQ(f.view.args.flags, 0x1u | kGrid | kCheckerboard);
}

TEST_F(GridDialogTest, CancelRestoresTheGridAsItWas) {
    when_open(
        [](CGridParamsDlg* dialog) {
            // The checkerboard shows at once while the dialog is open.
            dialog->checkerboard_box()->click();
            EXPECT_NE(dialog->checkerboard_box()->isChecked(), false);
            dialog->spacing_edit(0)->setText("500");
        },
        "cancel");
    view_grid_command(d.d);
    EXPECT_EQ(d->grid_spacing[0], 250);
    EXPECT_EQ(d->settings.snap_raster, 0);
    EXPECT_EQ(f.view.args.flags, 0x1u);

    // OK with an x spacing of 0 is a cancel too.
    when_open([](CGridParamsDlg* dialog) { dialog->spacing_edit(0)->setText("0"); }, "ok");
    view_grid_command(d.d);
    EXPECT_EQ(d->grid_spacing[0], 250);
    EXPECT_EQ(f.view.args.flags, 0x1u);
}

}  // namespace
