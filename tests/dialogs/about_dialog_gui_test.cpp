// The About dialog, the three-way question as the user answers it, and the
// logo at the screen resolutions that choose its two sizes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

#include "app/semi_modal_dialog.h"
#include "app/services_used.h"
#include "dialogs/about_dialog.h"
#include "dialogs/logo.h"
#include "platform/message_box.h"

namespace KV_FILE_ID {

// Once a dialog of that object name is open: the action on it (which ends it).
void when_open(const char* name, std::function<void(QDialog*)> act) {
    // This polls every 20 ms, re-arming itself until a visible top-level dialog of that object
    // name exists. The timers run inside the dialog's modal loop, so it must be called before the
    // call that opens the dialog.
    QTimer::singleShot(20, [name, act] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QDialog*>(w);
            if (!dialog || w->objectName() != name || !w->isVisible()) continue;
            act(dialog);
            // An action that missed fails the test instead of hanging it.
            QTimer::singleShot(3000, dialog, [dialog] {
                if (dialog->isVisible()) dialog->reject();
            });
            return;
        }
        // The dialog is not open yet, so it tries again 20 ms later.
        when_open(name, act);
    });
}

// A press of `button` inside the dialog's own area.
void press(QWidget* dialog, Qt::MouseButton button) {
    // The point lies near the dialog's top-left corner, in the dialog's own coordinates.
    const QPointF at(3, 3);
    // The pressed button is also the only one held, and the global position is mapped from the
    // same point.
    QMouseEvent event(QEvent::MouseButtonPress, at, dialog->mapToGlobal(at), button, button,
                      Qt::NoModifier);
    // sendEvent delivers the press at once, before this returns.
    QApplication::sendEvent(dialog, &event);
}

// A click on a radio button or check box where the user clicks it: on its
// indicator (its middle may lie beyond its text, where a click misses).
void click(QAbstractButton* button) {
    // x = 6 lands on the indicator at the left, and y is half the height.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

QRadioButton* radio(QDialog* dialog, int option) {
    // Option 1 looks up "radio_1079" and option 3 "radio_1081".
    return dialog->findChild<QRadioButton*>(QString("radio_%1").arg(1078 + option));
}

class Dialogs : public ::testing::Test {
protected:
    // These tests show real dialogs, and scripted answers are restored afterwards for other tests.
    Dialogs() { platform_message_box_set_scripted(false); }
    ~Dialogs() override { platform_message_box_set_scripted(true); }
};

constexpr int kAxisTexts[3] = {20205, 20206, 20207};  // X, Y, Z

TEST_F(Dialogs, ThreeButtonQuestionAnswers) {
    // A preselection of 5 opens with option 1 set, and 0 opens with none. Cancel, Esc and a right
    // press all answer 0, while a middle press or OK answers with the checked option.
    struct Case {
        const char* name;
        int preselected;
        int checked_at_open;  // the option whose radio is set, 0 none
        std::function<void(QDialog*)> act;
        int answer;
    } cases[] = {
        {"a click on the third ends at once", 5, 1, [](QDialog* d) { click(radio(d, 3)); }, 3},
        {"a click on the preselected one", 2, 2, [](QDialog* d) { click(radio(d, 2)); }, 2},
        {"OK keeps the preselection", 2, 2,
         [](QDialog* d) { d->findChild<QPushButton*>("ok")->click(); }, 2},
        {"OK with nothing preselected", 0, 0,
         [](QDialog* d) { d->findChild<QPushButton*>("ok")->click(); }, 0},
        {"the middle button accepts", 3, 3, [](QDialog* d) { press(d, Qt::MiddleButton); }, 3},
        {"Cancel", 2, 2, [](QDialog* d) { d->findChild<QPushButton*>("cancel")->click(); }, 0},
        {"Esc", 2, 2, [](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }, 0},
        {"the right button", 2, 2, [](QDialog* d) { press(d, Qt::RightButton); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string title, texts;
        // It starts at -1 so a callback that never runs fails the check below.
        int checked = -1;
        // This is registered before the blocking question, whose modal loop runs the polling
        // timer.
        when_open("CVari3Buttons", [&](QDialog* d) {
            title = d->windowTitle().toStdString();
            checked = 0;
            for (int option = 1; option <= 3; ++option) {
                texts += radio(d, option)->text().toStdString();
                if (radio(d, option)->isChecked()) checked = option;
            }
            c.act(d);
        });
        EXPECT_EQ(dlg_three_button_question("Axis", c.preselected, kAxisTexts), c.answer);
        EXPECT_EQ(title, "Axis");
        // The three texts come from the ids in kAxisTexts, read in option order.
        EXPECT_EQ(texts, "XYZ");
        EXPECT_EQ(checked, c.checked_at_open);
    }
}

TEST_F(Dialogs, ScriptedQuestionShowsNothingAndTakesTheQueuedAnswer) {
    platform_message_box_set_scripted(true);
    // Scripted, the queued answer is returned with no dialog shown; a queued 4 maps to 0.
    platform_message_box_queue_answer(2);
    EXPECT_EQ(dlg_three_button_question("Axis", 1, kAxisTexts), 2);
    platform_message_box_queue_answer(4);  // its Cancel
    EXPECT_EQ(dlg_three_button_question("Axis", 1, kAxisTexts), 0);
    // The scripted question must have left no window of the dialog's name.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_NE(w->objectName().toStdString(), "CVari3Buttons");
}

TEST_F(Dialogs, AboutShowsVersionAndBuildDate) {
    std::string title, version, date;
    when_open("CAboutDlg", [&](QDialog* d) {
        title = d->windowTitle().toStdString();
        version = d->findChild<QLabel*>("version")->text().toStdString();
        date = d->findChild<QLabel*>("build_date")->text().toStdString();
        // A right press ends the dialog, and DoModal then returns 2.
        press(d, Qt::RightButton);
    });
    // The unique_ptr deletes the dialog when the test ends.
    std::unique_ptr<Ui2SemiModalDialog> about(dlg_create_about_dialog(nullptr));
    EXPECT_EQ(about->DoModal(), 2);
    EXPECT_EQ(title, "Info about KAVRO Viewer");
    EXPECT_EQ(version, "KAVRO Viewer, Version 1.01 ");
    EXPECT_EQ(date, "Compiled: 2015-07-08");
}

// ---- logo -------------------------------------------------------------------------------------

// The bounding box of the pixels that differ from `ground` (an image with
// alpha: of the pixels that are not fully transparent).
QRect drawn_box(const QImage& image, QRgb ground) {
    // A default QRect is empty, and uniting it with a pixel gives that pixel, so the box grows
    // from the first drawn pixel.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // In an image with alpha, any pixel that is not fully transparent counts; otherwise
            // any pixel that differs from ground counts.
            const bool drawn = image.hasAlphaChannel() ? qAlpha(p) != 0 : p != ground;
            if (drawn) box |= QRect(x, y, 1, 1);
        }
    return box;
}

TEST(Logo, SizeFollowsTheScreenResolution) {
    // 96 and 119 dpi give the 170×46 icon and 120 gives 213×46, so the switch lies between 119 and
    // 120.
    struct Case {
        int dpi;
        int icon;
        QSize size;
    } cases[] = {{96, 42080, {170, 46}}, {119, 42080, {170, 46}}, {120, 42081, {213, 46}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        // The resolution is fixed for this case, and the test ends by setting it to 0.
        dlg_logo_fix_dpi(c.dpi);
        EXPECT_EQ(dlg_logo_icon_id(c.dpi), c.icon);
        Ui2Logo logo;
        EXPECT_EQ(logo.icon_size(), c.size);
        EXPECT_EQ(logo.pixmap().size(), c.size);
        QSize loaded;
        // The loaded icon's size must match the control's own size.
        dlg_load_logo_icon(&logo, &loaded);
        EXPECT_EQ(loaded, c.size);
    }
    dlg_logo_fix_dpi(0);
}

TEST(Logo, StaysCentredAsTheControlChangesSize) {
    dlg_logo_fix_dpi(96);
    Ui2Logo logo;
    QPalette ground = logo.palette();
    // A filled magenta background lets the control's drawn pixels be told apart from it in the
    // grab.
    ground.setColor(QPalette::Window, Qt::magenta);
    logo.setPalette(ground);
    logo.setAutoFillBackground(true);
    // This finds where the drawing lies inside the icon itself, to subtract from where it lies in
    // the control.
    const QRect in_icon = drawn_box(logo.pixmap().toImage(), 0);
    ASSERT_FALSE(in_icon.isEmpty());
    for (QSize size : {QSize(400, 120), QSize(171, 47), QSize(600, 60)}) {
        SCOPED_TRACE(size.width());
        logo.resize(size);
        // RGB32 has no alpha, so drawn_box compares against the magenta ground.
        const QImage shown = logo.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect in_control = drawn_box(shown, QColor(Qt::magenta).rgb());
        // This is the icon's top-left in the control.
        const QPoint icon_at = in_control.topLeft() - in_icon.topLeft();
        // For 400×120 the centred icon sits at ((400 - 170) / 2, (120 - 46) / 2) = (115, 37). A
        // 171×47 control gives 0.5 on each axis, which the 1-pixel tolerance absorbs.
        EXPECT_NEAR(icon_at.x(), (size.width() - 170) / 2.0, 1.0);
        EXPECT_NEAR(icon_at.y(), (size.height() - 46) / 2.0, 1.0);
    }
    dlg_logo_fix_dpi(0);
}

}  // namespace KV_FILE_ID
