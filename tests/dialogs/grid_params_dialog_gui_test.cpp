// The grid command with the real grid dialog shown: what the user types and
// ticks stays after OK and is undone by Cancel.
#include "dialogs/grid_params_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <string>

#include "platform/message_box.h"
#include "tests/dialogs/dialog_driver.h"
#include "tests/support/fake_view.h"
#include "tests/support/keeping_profile.h"
#include "tests/support/test_document.h"
#include "views/view_menu_commands.h"
#include "views/view_registry.h"

namespace KV_FILE_ID {
using namespace kvtest;

// Bits the grid command sets in the view's flags; the checks expect them OR'd with the fixture's
// starting value 0x1.
constexpr uint32_t kGrid = 0x1000, kCheckerboard = 0x20000;

class GridDialogTest : public ::testing::Test {
protected:
    // Message boxes are real here unless a test scripts them. The fake view is registered so that
    // the grid command has a view to redraw, and the destructor unregisters it before f is
    // destroyed.
    GridDialogTest() {
        platform_message_box_set_scripted(false);
        d->grid_spacing[0] = 250;
        d->grid_spacing[1] = 100;
        d->grid_spacing[2] = 80;
        d->settings.snap_raster = 0;
        f.view.args.flags = 0x1;
        view_register_window(&f.view);
    }
    ~GridDialogTest() override { view_unregister_window(&f.view); }
    StartedDocument d;
    FakeFrame f;
};

TEST_F(GridDialogTest, OkKeepsTheTypedSpacingsAndTheCheckerboard) {
    std::string shown;
    when_open<CGridParamsDlg>(
        [&shown, this](CGridParamsDlg* dialog) {
            // Read before any edit, so it shows how the dialog fills y from the document.
            shown = dialog->spacing_edit(1)->text().toStdString();
            dialog->spacing_edit(0)->setText("500");
            dialog->spacing_edit(2)->setText("no length");
            // While the dialog is open, text that is not a number leaves the document's spacing as
            // it was.
            EXPECT_EQ(d->grid_spacing[2], 80);  // unreadable: left as it was
            dialog->spacing_edit(2)->setText("80");
            dialog->checkerboard_box()->click();
        },
        "ok");
    view_grid_command(d.d);
    // Only the leading "100" is checked, since the field may add decimals.
    EXPECT_EQ(shown.rfind("100", 0), 0u) << shown;
    EXPECT_EQ(d->grid_spacing[0], 500);
    EXPECT_EQ(d->grid_spacing[2], 80);
    // OK also copies the spacing into the saved settings.
    EXPECT_EQ(d->settings.grid_spacing_saved[0], 500);
    EXPECT_EQ(d->settings.snap_raster, 1);
    EXPECT_EQ(f.view.args.flags, 0x1u | kGrid | kCheckerboard);
}

TEST_F(GridDialogTest, CancelRestoresTheGridAsItWas) {
    when_open<CGridParamsDlg>(
        [](CGridParamsDlg* dialog) {
            // The checkerboard shows at once while the dialog is open.
            dialog->checkerboard_box()->click();
            // Clicking the box while the dialog is open ticks it; the cancel below must undo that
            // along with the x spacing.
            EXPECT_NE(dialog->checkerboard_box()->isChecked(), false);
            dialog->spacing_edit(0)->setText("500");
        },
        "cancel");
    view_grid_command(d.d);
    EXPECT_EQ(d->grid_spacing[0], 250);
    EXPECT_EQ(d->settings.snap_raster, 0);
    EXPECT_EQ(f.view.args.flags, 0x1u);
}

// A spacing that is no length, or one that is zero, negative or huge, never
// reaches the grid, and OK refuses it with a message naming the field and
// the range: the dialog stays open, and the Document keeps its spacings.
TEST_F(GridDialogTest, BadSpacingsAreRefusedAtOkAndNeverReachTheGrid) {
    // Scripted message boxes record the refusal without blocking. In each of the 12 runs, OK is
    // clicked inside the action; the dialog must still be visible afterwards, and the cancel from
    // when_open then ends it with code 2.
    platform_message_box_set_scripted(true);
    const char* names[3] = {"x direction", "y direction", "z direction"};
    const char* values[] = {"abc", "-5", "0", "99999999"};
    for (int axis = 0; axis < 3; ++axis) {
        for (const char* value : values) {
            SCOPED_TRACE(std::string(names[axis]) + " = \"" + value + "\"");
            platform_message_box_clear_shown();
            bool stayed_open = false;
            double while_open = 0;
            when_open<CGridParamsDlg>(
                [&](CGridParamsDlg* dialog) {
                    dialog->spacing_edit(axis)->setText(value);
                    while_open = d->grid_spacing[axis];
                    dialog->findChild<QPushButton*>("ok")->click();
                    stayed_open = dialog->isVisible();
                },
                "cancel");
            // DoModal runs the dialog's loop, and the timer set by when_open fires inside it.
            CGridParamsDlg dialog(d.d, nullptr);
            EXPECT_EQ(dialog.DoModal(), 2);
            EXPECT_TRUE(stayed_open);
            // The bad text must not have reached the document even while the dialog was open.
            EXPECT_EQ(while_open, axis == 0 ? 250 : axis == 1 ? 100 : 80);
            ASSERT_EQ(platform_message_box_shown().size(), 1u);
            EXPECT_EQ(platform_message_box_shown()[0].text,
                      std::string(names[axis]) + ": please enter a number from 0.001 to 1000000.");
        }
    }
    EXPECT_EQ(d->grid_spacing[0], 250);
    EXPECT_EQ(d->grid_spacing[1], 100);
    EXPECT_EQ(d->grid_spacing[2], 80);
    // Back to the fixture's unscripted message boxes.
    platform_message_box_set_scripted(false);
}

TEST_F(GridDialogTest, TheRightButtonCancelsAndStoresThePlacement) {
    // KeepingProfile gives the test access to the placement the dialog stores.
    KeepingProfile profile;
    QRect closed_at;
    when_open<CGridParamsDlg>(
        [&closed_at](CGridParamsDlg* dialog) {
            dialog->spacing_edit(0)->setText("500");
            dialog->move(dialog->pos() + QPoint(37, 21));
            closed_at = dialog->geometry();
            // No button is named, because this right press must end the dialog itself.
            press(dialog, Qt::RightButton);
        },
        nullptr);
    view_grid_command(d.d);
    EXPECT_EQ(d->grid_spacing[0], 250);  // cancelled
    const char* key = "Dialog_11\\IDD_RASTER_SETTINGS";
    EXPECT_EQ(profile.stored(key, "rcNormalPositionleft"), closed_at.left());
    EXPECT_EQ(profile.stored(key, "rcNormalPositiontop"), closed_at.top());
    // The stored right and bottom are left plus width and top plus height.
    EXPECT_EQ(profile.stored(key, "rcNormalPositionright"), closed_at.left() + closed_at.width());
    EXPECT_EQ(profile.stored(key, "rcNormalPositionbottom"), closed_at.top() + closed_at.height());
    EXPECT_EQ(profile.stored(key, "showCmd"), 1);

    // Opened again, it comes up where it was closed.
    QRect reopened_at;
    when_open<CGridParamsDlg>(
        [&reopened_at](CGridParamsDlg* dialog) { reopened_at = dialog->geometry(); }, "cancel");
    view_grid_command(d.d);
    EXPECT_EQ(reopened_at, closed_at);
}

TEST_F(GridDialogTest, TheMiddleButtonAcceptsWithTheTypedSpacings) {
    int code = 0;
    when_open<CGridParamsDlg>(
        [](CGridParamsDlg* dialog) {
            dialog->spacing_edit(1)->setText("333");
            // The middle press accepts, so DoModal returns 1 with y at 333.
            press(dialog, Qt::MiddleButton);
        },
        nullptr);
    CGridParamsDlg dialog(d.d, nullptr);
    code = dialog.DoModal();
    EXPECT_EQ(code, 1);
    EXPECT_EQ(d->grid_spacing[1], 333);
}

TEST_F(GridDialogTest, FillingTheFieldsAtStartTriggersNoHandler) {
    // The checkerboard bit is set before opening, so the box must start ticked without its click
    // handler running.
    f.view.args.flags |= kCheckerboard;
    int redraws_at_open = -1;
    bool busy_at_open = true;
    when_open<CGridParamsDlg>(
        [&](CGridParamsDlg* dialog) {
            // Read inside the loop: filling the fields at start must not have redrawn the view,
            // and busy() is 0 by then.
            redraws_at_open = f.view.redraws;
            busy_at_open = dialog->busy() != 0;
            EXPECT_TRUE(dialog->checkerboard_box()->isChecked());
        },
        "cancel");
    CGridParamsDlg dialog(d.d, nullptr);
    dialog.DoModal();
    EXPECT_EQ(redraws_at_open, 0);
    EXPECT_FALSE(busy_at_open);
}

// Without a KeepingProfile the move is not kept, so the second opening lands where the first did:
// centred on the owner.
TEST_F(GridDialogTest, WithoutAKeepingProfileItReopensCentred) {
    QWidget owner;
    owner.setGeometry(100, 80, 600, 500);
    owner.show();
    QRect first, second;
    when_open<CGridParamsDlg>(
        [&first](CGridParamsDlg* dialog) {
            first = dialog->geometry();
            dialog->move(dialog->pos() + QPoint(40, 40));
        },
        "ok");
    CGridParamsDlg(d.d, &owner).DoModal();
    when_open<CGridParamsDlg>([&second](CGridParamsDlg* dialog) { second = dialog->geometry(); },
                              "cancel");
    CGridParamsDlg(d.d, &owner).DoModal();
    EXPECT_TRUE(first.isValid());
    EXPECT_EQ(second, first);
    EXPECT_EQ(second.center(), owner.geometry().center());
}

TEST_F(GridDialogTest, EqualValuesKeepsYAndZAtXWhileTheUserTypes) {
    // All three spacings start equal, and the dialog opens with Equal values ticked and y and z
    // disabled.
    for (double& s : d->grid_spacing) s = 10;
    when_open<CGridParamsDlg>(
        [this](CGridParamsDlg* dialog) {
            QLineEdit* x = dialog->spacing_edit(0);
            QLineEdit* y = dialog->spacing_edit(1);
            QLineEdit* z = dialog->spacing_edit(2);
            EXPECT_TRUE(dialog->equal_box()->isChecked());
            EXPECT_FALSE(y->isEnabled());
            EXPECT_FALSE(z->isEnabled());

            const int redraws = f.view.redraws;
            x->selectAll();
            // After selectAll the typed keys replace x one by one. Each change is copied to y and
            // z and to all three spacings, and the view redraws.
            QTest::keyClicks(x, "25");
            EXPECT_EQ(y->text(), "25");
            EXPECT_EQ(z->text(), "25");
            EXPECT_EQ(d->grid_spacing[0], 25);
            EXPECT_EQ(d->grid_spacing[1], 25);
            EXPECT_EQ(d->grid_spacing[2], 25);
            EXPECT_GT(f.view.redraws, redraws);  // the grid moves at once

            // Unticked: y and z are editable and keep their values.
            dialog->equal_box()->click();
            EXPECT_FALSE(dialog->equal_box()->isChecked());
            EXPECT_TRUE(y->isEnabled());
            EXPECT_TRUE(z->isEnabled());
            y->setText("40");
            x->setText("30");
            // Unticked, y sets only its own spacing, and z keeps the 25 it had.
            EXPECT_EQ(d->grid_spacing[1], 40);
            EXPECT_EQ(z->text(), "25");
            // An unreadable y leaves its spacing.
            y->setText("forty");
            EXPECT_EQ(d->grid_spacing[1], 40);

            // Ticked again: y and z follow x.
            dialog->equal_box()->click();
            // Ticking again copies x's 30 into y and z and into their spacings.
            EXPECT_EQ(y->text(), "30");
            EXPECT_EQ(d->grid_spacing[1], 30);
            EXPECT_EQ(d->grid_spacing[2], 30);
            EXPECT_FALSE(z->isEnabled());
        },
        "ok");
    CGridParamsDlg(d.d, nullptr).DoModal();
    EXPECT_EQ(d->grid_spacing[2], 30);
}

TEST_F(GridDialogTest, OpeningAndOkLeaveSpacingsThatTheFieldsRound) {
    // One third has no exact decimal text, so the fields show a rounded value. Opening and OK with
    // no edits must not write that text back, so the doubles stay equal bit for bit.
    const double third = 1.0 / 3.0;
    for (double& s : d->grid_spacing) s = third;
    when_open<CGridParamsDlg>([](CGridParamsDlg*) {}, "ok");
    CGridParamsDlg(d.d, nullptr).DoModal();
    for (double s : d->grid_spacing) EXPECT_EQ(s, third);  // to the last bit
}

}  // namespace KV_FILE_ID
