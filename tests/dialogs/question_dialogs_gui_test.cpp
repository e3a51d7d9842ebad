// The shell's questions with their real dialogs: the answer codes of every
// button and shortcut, the texts they show, and the do-not-show-again tick.
#include "dialogs/question_dialogs.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>

#include <string>

#include "app/message_boxes.h"
#include "foundation/ui_texts.h"
#include "platform/message_box.h"
#include "projectfile/services_used.h"
#include "tests/dialogs/dialog_driver.h"
#include "tests/support/keeping_profile.h"

namespace KV_FILE_ID {
using namespace kvtest;

class Questions : public ::testing::Test {
protected:
    Questions() {
        platform_message_box_set_scripted(false);
        ui2_clear_dont_show_store();
    }
    ~Questions() override {
        ui2_clear_dont_show_store();
        platform_message_box_set_scripted(true);
    }
};

// Each case closes the yes/no/all question one way and checks the code it returns together with
// the title, message and "Yes, all" text read while the dialog was open.
TEST_F(Questions, YesNoAllAnswersWithItsOwnCodesUnderAnEmptyTitle) {
    struct Case {
        const char* button;  // null: the mouse button
        Qt::MouseButton mouse;
        int code;
    };
    // The four named buttons answer 1, 7, 42 and 2, the "Yes, all" button giving 42; a middle
    // click counts as the first button (1) and a right click as cancel (2).
    const Case cases[] = {
        {"ok", Qt::NoButton, 1},
        {"button_43058", Qt::NoButton, 7},
        {"button_43059", Qt::NoButton, 42},
        {"cancel", Qt::NoButton, 2},
        {nullptr, Qt::MiddleButton, 1},
        {nullptr, Qt::RightButton, 2},
    };
    for (const Case& c : cases) {
        // The title starts as "unset" so that a dialog that never opened fails the empty-title
        // check instead of passing on an empty string.
        std::string title = "unset", message, all;
        // For a named button the driver is given that button; for a null button the lambda presses
        // the case's mouse button itself after reading the texts.
        when_open<CJaNeinAlleAbbruch>(
            [&](CJaNeinAlleAbbruch* d) {
                title = d->windowTitle().toStdString();
                message = d->message()->text().toStdString();
                all = d->findChild<QPushButton*>("button_43059")->text().toStdString();
                if (!c.button) press(d, c.mouse);
            },
            c.button);
        EXPECT_EQ(ui2_yes_no_all_question("Overwrite a.kvo"), c.code) << c.button;
        EXPECT_EQ(title, "");
        // The shown message is the question with " ?" appended.
        EXPECT_EQ(message, "Overwrite a.kvo ?");
        EXPECT_EQ(all, "Yes, all");
    }
}

// The tick is kept even when the message is left by Escape, so the second call with the same id
// opens no dialog.
TEST_F(Questions, TheTickHoldsForTheRunHoweverTheMessageWasLeft) {
    int opened = 0;
    when_open<CMessage_box>([&opened](CMessage_box* d) {
        ++opened;
        EXPECT_EQ(d->check_box()->text().toStdString(), "Don't show this message again!");
        EXPECT_FALSE(d->check_box()->isChecked());
        d->check_box()->click();
        key(d, Qt::Key_Escape);
    });
    ui2_message_with_dont_show_again(24839);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(ui2_dont_show_state(24839), 1);
    // Shown no more: a dialog would wait for ever here.
    ui2_message_with_dont_show_again(24839);

    // Without the tick it comes again, and the dialog reports 0 even after OK.
    when_open<CMessage_box>([](CMessage_box* d) { EXPECT_EQ(d->windowTitle(), "KAVRO"); }, "ok");
    // The state starts at -1 so the check below proves the call wrote 0 for an untouched box.
    int state = -1;
    EXPECT_EQ(dlg_message_dont_show_again(24795, &state), 1);
    EXPECT_EQ(state, 0);
    // An id that was never ticked reads -1 from the store, so OK without the tick stores nothing.
    EXPECT_EQ(ui2_dont_show_state(24795), -1);
}

// The three-way choice returns 1, 2 or 3 by button, and its placement is stored under the dialog's
// profile section on every ending except Escape.
TEST_F(Questions, ThreeWayShowsFiveTextsAndEndsWithItsButtons) {
    KeepingProfile profile;
    const char* key_section = "Dialog_11\\IDD_DREIFACH_WAHL";
    struct Case {
        const char* button;
        Qt::MouseButton mouse;
        Qt::Key key;
        int code;
        bool stored;  // the placement
    };
    // Middle click answers like the first button and right click like the second; Escape also
    // answers 2 but leaves the placement unstored.
    const Case cases[] = {
        {"button_41068", Qt::NoButton, Qt::Key_unknown, 1, true},
        {"button_41069", Qt::NoButton, Qt::Key_unknown, 2, true},
        {"button_41070", Qt::NoButton, Qt::Key_unknown, 3, true},
        {nullptr, Qt::MiddleButton, Qt::Key_unknown, 1, true},
        {nullptr, Qt::RightButton, Qt::Key_unknown, 2, true},
        {nullptr, Qt::NoButton, Qt::Key_Escape, 2, false},
    };
    for (const Case& c : cases) {
        // The kept ints are cleared each round so a placement stored by an earlier case cannot
        // make this case's check pass.
        profile.ints.clear();
        std::string title, question, buttons;
        when_open<dreifach_wahl_dialog>(
            [&](dreifach_wahl_dialog* d) {
                title = d->windowTitle().toStdString();
                question = d->question()->text().toStdString();
                buttons.clear();
                // Each text is followed by a bar, giving "Yes|No|Save before|" for three buttons.
                for (int i = 0; i < 3; ++i) buttons += d->button(i)->text().toStdString() + "|";
                if (c.mouse != Qt::NoButton) press(d, c.mouse);
                if (c.key != Qt::Key_unknown) key(d, c.key);
            },
            c.button);
        EXPECT_EQ(dreifach_wahl(23569), c.code);
        EXPECT_EQ(title, "Exit VEVOD");
        EXPECT_EQ(question, "Really exit VEVOD?");
        EXPECT_EQ(buttons, "Yes|No|Save before|");
        // stored() reads -12345 when nothing was written under the key, so a different value means
        // the placement was saved.
        EXPECT_EQ(profile.stored(key_section, "showCmd") != -12345, c.stored) << c.code;
    }

    // Another first id: that id's texts on the same buttons.
    std::string first;
    when_open<dreifach_wahl_dialog>(
        [&first](dreifach_wahl_dialog* d) { first = d->button(0)->text().toStdString(); },
        "button_41070");
    EXPECT_EQ(dreifach_wahl(23568), 3);
    EXPECT_EQ(first, string_load_resource(23570, nullptr, 0));
}

}  // namespace KV_FILE_ID
