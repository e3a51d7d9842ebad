// The image export's dialog on its own: how the picture's sides follow each
// other, the resolution, the pen width and what OK leaves for the next
// export.
#include "plot/render_image_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <cmath>
#include <functional>
#include <string>

#include "platform/message_box.h"
#include "plot/view_image.h"
#include "tests/support/test_document.h"

namespace KV_FILE_ID {
using namespace kvtest;

// Once the dialog is open: the action on it, then OK or Cancel.
void when_open(std::function<void(RenderImgDialog*)> act, const char* button) {
    // The timer fires 10 ms later from inside the event loop that the modal DoModal runs, so
    // when_open must be called before DoModal, which blocks. The callback acts on the first
    // visible RenderImgDialog among the top-level widgets, then clicks the child button whose
    // object name is given ("ok" or "cancel").
    QTimer::singleShot(10, [act, button] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = dynamic_cast<RenderImgDialog*>(w);
            // Hidden dialogs are skipped: a test may have built other RenderImgDialog objects that
            // are never shown, and only the one DoModal opened is visible.
            if (!dialog || !dialog->isVisible()) continue;
            act(dialog);
            dialog->findChild<QPushButton*>(button)->click();
            return;
        }
        // No dialog is visible yet, so the helper tries again in another 10 ms, and keeps doing so
        // until one appears.
        when_open(act, button);
    });
}

class RenderImgDialogTest : public ::testing::Test {
protected:
    // The remembered settings are cleared before and after each test, so every dialog starts from
    // the defaults (1600 by 1200 on 8 by 6 inches) and nothing one test accepts with OK carries
    // over to the next.
    RenderImgDialogTest() { RenderImgDialog::forget_settings(); }
    ~RenderImgDialogTest() override { RenderImgDialog::forget_settings(); }
    // The started document's `d.d` is what each dialog is built on, and `d->settings` holds the
    // screen pen width that the dialog starts from.
    StartedDocument d;
};

TEST_F(RenderImgDialogTest, SidesFollowEachOtherWhileConstrained) {
    struct Case {
        const char* what;
        std::function<void(RenderImgDialog&)> act;
        int width, height;
    };
    // On 8 by 6 inches the height is three quarters of the width, and neither side passes 4096. So
    // 10000 wide gives 4096 by 3072. 5000 high would need 6667 wide and is cut to the same size.
    // 300 high gives 400 wide, and -5 rises to 1 by 1.
    const Case cases[] = {
        {"starts at 1600 in the paper's proportion", [](RenderImgDialog&) {}, 1600, 1200},
        {"a width beyond the limit", [](RenderImgDialog& r) { r.set_width(10000); }, 4096, 3072},
        {"a height beyond the limit", [](RenderImgDialog& r) { r.set_height(5000); }, 4096, 3072},
        {"a height", [](RenderImgDialog& r) { r.set_height(300); }, 400, 300},
        {"a width below 1", [](RenderImgDialog& r) { r.set_width(-5); }, 1, 1},
        {"300 dpi on 8 x 6 inches", [](RenderImgDialog& r) { r.set_resolution(300); }, 2400, 1800},
        {"unconstrained, then constrained again",
         [](RenderImgDialog& r) {
             // Once unconstrained, 800 wide leaves the height at 1200; constraining again keeps
             // the new 800:1200 proportion, so 400 wide gives 600 high.
             r.set_constrain(0);
             r.set_width(800);
             r.set_constrain(1);
             r.set_width(400);
         },
         400, 600},
        {"a resolution keeps the constraint off",
         [](RenderImgDialog& r) {
             // Setting a resolution sizes the picture from the paper (100 dpi gives 800 by 600)
             // but does not turn the constraint back on, so 10 wide leaves 600 high.
             r.set_constrain(0);
             r.set_resolution(100);
             r.set_width(10);
         },
         10, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh dialog on 8.0 by 6.0 inches; the last argument is the PNG flag,
        // here 0.
        RenderImgDialog dialog(d.d, 8.0, 6.0, 0);
        c.act(dialog);
        EXPECT_EQ(dialog.image_width(), c.width);
        EXPECT_EQ(dialog.image_height(), c.height);
    }
}

TEST_F(RenderImgDialogTest, TheResolutionComesFromTheLimitingSide) {
    RenderImgDialog dialog(d.d, 8.0, 6.0, 0);
    // 150 dpi on 8 by 6 inches gives 1200 by 900.
    dialog.set_resolution(150);
    EXPECT_EQ(dialog.resolution(), 150);
    dialog.set_constrain(0);
    dialog.set_width(2400);  // now wider than the paper: the width limits
    // With 2400 by 900, the width gives 2400 / 8 = 300 dpi and the height gives 900 / 6 = 150; the
    // larger, 300, is reported.
    EXPECT_EQ(dialog.resolution(), 300);
}

TEST_F(RenderImgDialogTest, PenWidthStartsFromTheScreenSettingUntilOneIsRemembered) {
    // A positive screen setting of 3 is taken as it is; below, -2 shows as index 0 of the box with
    // "2" in the field, so a negative value stands for the first choice.
    d->settings.globale_zeichendicken_objektkante = 3;
    {
        RenderImgDialog dialog(d.d, 8.0, 6.0, 0);
        EXPECT_EQ(dialog.pen_width(), 3);
    }
    d->settings.globale_zeichendicken_objektkante = -2;
    RenderImgDialog dialog(d.d, 8.0, 6.0, 0);
    EXPECT_EQ(dialog.pen_width(), -2);
    // 50 typed under "all equal" becomes 32, stored negative; OK takes it
    // once the field shows it.
    when_open(
        [](RenderImgDialog* r) {
            EXPECT_EQ(r->pen_width_box()->currentIndex(), 0);
            EXPECT_EQ(r->pen_width_edit()->text(), "2");
            r->pen_width_edit()->setText("50");
            // The field's text must be a number from 1 to 32 at OK (see the refusal test), so "32"
            // is typed before OK is clicked.
            EXPECT_EQ(r->pen_width(), -32);
            r->pen_width_edit()->setText("32");
        },
        "ok");
    // DoModal gives 1 for OK and 2 for Cancel.
    EXPECT_EQ(dialog.DoModal(), 1);
    EXPECT_EQ(dialog.pen_width(), -32);

    // The next dialog of the run starts from what OK accepted.
    d->settings.globale_zeichendicken_objektkante = 5;
    RenderImgDialog next(d.d, 8.0, 6.0, 0);
    // The remembered -32 wins over the screen setting, which has changed to 5 in the meantime.
    EXPECT_EQ(next.pen_width(), -32);
    when_open(
        [](RenderImgDialog* r) {
            r->pen_width_box()->setCurrentIndex(1);  // proportional to pen 1
            EXPECT_FALSE(r->pen_width_edit()->isHidden());
            r->pen_width_box()->setCurrentIndex(2);  // true to scale
            EXPECT_TRUE(r->pen_width_edit()->isHidden());
        },
        "cancel");
    EXPECT_EQ(next.DoModal(), 2);
    // This dialog still reports 0 for the "true to scale" choice, but because Cancel was pressed
    // the third dialog still starts from -32.
    EXPECT_EQ(next.pen_width(), 0);
    // Cancel remembers nothing.
    RenderImgDialog third(d.d, 8.0, 6.0, 0);
    EXPECT_EQ(third.pen_width(), -32);
}

TEST_F(RenderImgDialogTest, OnlyAPngFileOffersATransparentBackground) {
    for (const char* name : {"view.png", "view.PNG", "view.jpg"}) {
        SCOPED_TRACE(name);
        // Case is ignored, so "view.PNG" counts as PNG and only "view.jpg" does not.
        const int png = plot_is_png_name(name) ? 1 : 0;
        RenderImgDialog dialog(d.d, 8.0, 6.0, png);
        int entries = 0;
        // All four components start at -1, so any component that background() fails to write fails
        // the checks.
        double rgba[4] = {-1, -1, -1, -1};
        when_open(
            [&entries](RenderImgDialog* r) {
                entries = r->background_box()->count();
                // The last entry is chosen: transparent for a PNG, black otherwise.
                r->background_box()->setCurrentIndex(entries - 1);
            },
            "ok");
        // DoModal returns only after the timer callback has run, so `entries` is already set when
        // the checks below read it.
        dialog.DoModal();
        const int flag = dialog.background(rgba);
        EXPECT_EQ(flag, 1);
        if (png) {
            EXPECT_EQ(entries, 4);
            EXPECT_EQ(rgba[3], 0.0);  // transparent
        } else {
            EXPECT_EQ(entries, 3);
            EXPECT_EQ(rgba[3], 1.0);  // black
        }
    }
}

TEST_F(RenderImgDialogTest, TheFieldsDriveTheSize) {
    RenderImgDialog dialog(d.d, 8.0, 6.0, 0);
    when_open(
        [](RenderImgDialog* r) {
            EXPECT_EQ(r->windowTitle(), "Save Image");
            EXPECT_EQ(r->width_edit()->text(), "1600");
            EXPECT_EQ(r->height_edit()->text(), "1200");
            EXPECT_EQ(r->resolution_box()->currentText(), "200");
            // The width 10000 is cut to 4096, and the constrained height follows: 3072.
            r->width_edit()->setText("10000");
            EXPECT_EQ(r->height_edit()->text(), "3072");
            r->height_edit()->setText("not a number");
            // Text that is not a number leaves the last valid height in force.
            EXPECT_EQ(r->image_height(), 3072);
            // The click turns the constraint off, so the new width no longer moves the height.
            r->constrain_box()->click();
            r->width_edit()->setText("800");
            EXPECT_EQ(r->height_edit()->text(), "3072");
            r->resolution_box()->setCurrentIndex(0);  // 72
            // setCurrentIndex does not emit Qt's activated signal, which user choices emit, so it
            // is emitted here by hand. At 72 dpi the 6-inch height gives 432.
            r->resolution_box()->activated(0);
            EXPECT_EQ(r->height_edit()->text(), "432");
        },
        "ok");
    EXPECT_EQ(dialog.DoModal(), 1);
    EXPECT_EQ(dialog.image_height(), 432);
    EXPECT_EQ(dialog.constrain(), 0);
}

// Every number field refuses at OK what is no number or lies outside its
// range, with a message naming the field and the range: the dialog stays
// open, and Cancel then leaves the remembered settings as they were.
TEST_F(RenderImgDialogTest, BadValuesAreRefusedAtOkAndNothingIsRemembered) {
    // In scripted mode, message boxes are recorded rather than shown and waited on, so the test
    // can read their texts.
    platform_message_box_set_scripted(true);
    const std::string width = "Image width: please enter a number from 1 to 4096.";
    const std::string height = "Image height: please enter a number from 1 to 4096.";
    const std::string dpi = "Resolution DPI: please enter a number from 1 to 10000.";
    const std::string pen = "Pen widths: please enter a number from 1 to 32.";
    struct Case {
        const char* field;
        const char* value;
        const std::string& message;
    };
    const Case cases[] = {
        {"width", "abc", width},       {"width", "-5", width},    {"width", "0", width},
        {"width", "10000", width},     {"width", "", width},      {"height", "abc", height},
        {"height", "-5", height},      {"height", "0", height},   {"height", "99999", height},
        {"resolution", "abc", dpi},    {"resolution", "-5", dpi}, {"resolution", "0", dpi},
        {"resolution", "100000", dpi}, {"pen_width", "abc", pen}, {"pen_width", "-5", pen},
        {"pen_width", "0", pen},       {"pen_width", "1e9", pen},
    };
    // Each case types the bad value and clicks OK inside the action; the dialog must still be
    // visible afterwards, and when_open then clicks Cancel.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = \"" + c.value + "\"");
        platform_message_box_clear_shown();
        RenderImgDialog dialog(d.d, 8.0, 6.0, 0);
        bool stayed_open = false;
        when_open(
            [&](RenderImgDialog* r) {
                // The resolution is an editable combo box, so its line edit is used; the other
                // fields are found by object name.
                QLineEdit* field = std::string(c.field) == "resolution"
                                       ? r->resolution_box()->lineEdit()
                                       : r->findChild<QLineEdit*>(c.field);
                ASSERT_NE(field, nullptr);
                field->setText(c.value);
                r->findChild<QPushButton*>("ok")->click();
                stayed_open = r->isVisible();
            },
            "cancel");
        EXPECT_EQ(dialog.DoModal(), 2);
        EXPECT_TRUE(stayed_open);
        // Exactly one message per refused OK, naming the field and its range.
        ASSERT_EQ(platform_message_box_shown().size(), 1u);
        EXPECT_EQ(platform_message_box_shown()[0].text, c.message);
        // The next dialog starts from the settings before.
        RenderImgDialog next(d.d, 8.0, 6.0, 0);
        // The next dialog is back at 1600 by 1200, so neither the refused OK nor the Cancel stored
        // anything.
        EXPECT_EQ(next.image_width(), 1600);
        EXPECT_EQ(next.image_height(), 1200);
    }
    platform_message_box_set_scripted(false);
}

}  // namespace KV_FILE_ID
