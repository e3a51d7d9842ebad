// The cutting optimisation options as the user sets them: what the dialog
// opens with, how typed accuracies, margins and depths are stored, and which
// controls go grey with which options.
#include "dialogs/nest_dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include "model/drawing_units.h"
#include "platform/message_box.h"
#include "tests/dialogs/dialog_driver.h"
#include "tests/support/test_document.h"

namespace KV_FILE_ID {
using namespace kvtest;

class NestDialog : public ::testing::Test {
protected:
    // The document is set to millimetres before the dialog sees it. One dialog object serves every
    // run in a test, so the options carry over from one run to the next.
    NestDialog() {
        platform_message_box_set_scripted(false);
        unit_set_drawing_unit(doc.d, "mm", 0);
        dialog.set_document(doc.d);
    }
    ~NestDialog() override { platform_message_box_set_scripted(true); }
    int run(std::function<void(CNestDialog*)> act, const char* button = "ok") {
        when_open<CNestDialog>(act, button);
        return dialog.DoModal();
    }
    StartedDocument doc;
    CNestDialog dialog{nullptr};
};

TEST_F(NestDialog, WithoutRectangleNestingItOpensOnPolygons) {
    NestOptions& o = dialog.options();
    // Kind 1 needs rectangle nesting, which is not allowed here. The dialog opens on kind 3 with
    // buttons 1 and 2 disabled, and OK stores 3.
    o.kind = 1;
    run([](CNestDialog* d) {
        EXPECT_TRUE(d->kind_button(3)->isChecked());
        EXPECT_FALSE(d->kind_button(1)->isEnabled());
        EXPECT_FALSE(d->kind_button(2)->isEnabled());
        EXPECT_TRUE(d->accuracy_combo()->isEnabled());
        EXPECT_FALSE(d->depth_edit()->isEnabled());
        EXPECT_FALSE(d->inch_box()->isVisibleTo(d));  // a metric document
    });
    EXPECT_EQ(o.kind, 3);

    o.rectangle_nesting_allowed = 1;
    // With rectangle nesting allowed, out-of-range kind 7 opens on button 1. Depth is enabled
    // there, while accuracy and flip are disabled. Clicking kind 3 reverses all three.
    o.kind = 7;  // out of range: saw optimisation
    run([](CNestDialog* d) {
        EXPECT_TRUE(d->kind_button(1)->isChecked());
        EXPECT_TRUE(d->depth_edit()->isEnabled());
        EXPECT_FALSE(d->accuracy_combo()->isEnabled());
        EXPECT_FALSE(d->flip_box()->isEnabled());
        d->kind_button(3)->click();
        EXPECT_FALSE(d->depth_edit()->isEnabled());
        EXPECT_TRUE(d->flip_box()->isEnabled());
    });
    EXPECT_EQ(o.kind, 3);
}

TEST_F(NestDialog, AccuracyIsShownAsALevelAndStoredAsARaster) {
    struct Typed {
        const char* text;
        int raster;
    };
    // Each pair is typed text and the raster stored on OK: "3" gives 200, "8" gives 640, "50"
    // gives 128, and "300" is stored as it stands.
    const Typed typed[] = {{"3", 200}, {"300", 300}, {"50", 128}, {"8", 640}};
    for (const Typed& t : typed) {
        run([&t](CNestDialog* d) { retype(d->accuracy_combo()->lineEdit(), t.text); });
        EXPECT_EQ(dialog.options().raster, t.raster) << t.text;
    }
    struct Shown {
        int raster;
        const char* text;
    };
    // Going the other way, raster 640 is shown as "8", raster 128 as "1", and raster 300 as "300".
    const Shown shown[] = {{300, "300"}, {640, "8"}, {128, "1"}};
    for (const Shown& s : shown) {
        dialog.options().raster = s.raster;
        std::string text;
        run([&text](CNestDialog* d) { text = d->accuracy_combo()->currentText().toStdString(); });
        EXPECT_EQ(text, s.text) << s.raster;
        EXPECT_EQ(dialog.options().raster, s.raster);  // opening changes nothing
    }
}

TEST_F(NestDialog, TypedMarginsAndDepthsFallBackAndCancelKeepsThem) {
    NestOptions& o = dialog.options();
    o.rectangle_nesting_allowed = 1;
    o.kind = 1;
    o.margin_parts = 4;
    // Even though the run ends with Cancel (code 2), the typed values are stored. The margin of −3
    // is stored as 0, and a depth of "3.7" is stored as the whole number 3.
    EXPECT_EQ(run(
                  [](CNestDialog* d) {
                      EXPECT_EQ(d->margin_parts_edit()->text(), "4");
                      retype(d->margin_stock_edit(), "12.5");
                      retype(d->margin_parts_edit(), "-3");
                      retype(d->depth_edit(), "3.7");
                  },
                  "cancel"),
              2);
    EXPECT_EQ(o.margin_stock, 12.5);
    EXPECT_EQ(o.margin_parts, 0);  // a negative margin is stored as 0
    EXPECT_EQ(o.depth, 3);
    run([](CNestDialog* d) {
        retype(d->margin_stock_edit(), "abc");
        retype(d->depth_edit(), "0.5");
    });
    EXPECT_EQ(o.margin_stock, 12.5);  // unreadable: the old value
    // A depth of "0.5" also loses its fraction and becomes 0, while the unreadable "abc" leaves
    // the stock margin at 12.5.
    EXPECT_EQ(o.depth, 0);
}

TEST_F(NestDialog, RotationAndGrainEnableTheGrainControls) {
    NestOptions& o = dialog.options();
    o.observe_grain = 1;
    run([](CNestDialog* d) {
        EXPECT_TRUE(d->grain_box()->isEnabled());
        EXPECT_TRUE(d->grain_combo()->isEnabled());
        // The first click clears rotation, which greys both grain controls. The second click
        // restores it, so rotation_allowed ends at 1.
        d->rotation_box()->click();
        EXPECT_FALSE(d->grain_box()->isEnabled());
        EXPECT_FALSE(d->grain_combo()->isEnabled());
        d->rotation_box()->click();
        // Unticking grain leaves its own box enabled but greys the grain combo, and OK stores
        // observe_grain as 0.
        d->grain_box()->click();
        EXPECT_TRUE(d->grain_box()->isEnabled());
        EXPECT_FALSE(d->grain_combo()->isEnabled());
    });
    EXPECT_EQ(o.rotation_allowed, 1);
    EXPECT_EQ(o.observe_grain, 0);
}

TEST_F(NestDialog, TheInchBoxIsOnlyInInchDocuments) {
    // The unit changes on the same document the dialog already holds, so the inch box shows on
    // this run.
    unit_set_drawing_unit(doc.d, "inch", 0);
    run([](CNestDialog* d) {
        EXPECT_TRUE(d->inch_box()->isVisibleTo(d));
        EXPECT_EQ(d->inch_box()->text(), "Output in inches");
        d->inch_box()->click();
    });
    EXPECT_EQ(dialog.options().output_inches, 1);
}

}  // namespace KV_FILE_ID
