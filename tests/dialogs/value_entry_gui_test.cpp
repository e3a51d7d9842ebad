// The value-entry dialogs as the user fills them: what comes back after OK
// and after Cancel, how a number text that stops being a length falls back,
// and that an inch document shows and reads inches.
#include "dialogs/value_entry.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>

#include <cstring>
#include <string>

#include "model/drawing_units.h"
#include "platform/message_box.h"
#include "tests/dialogs/dialog_driver.h"
#include "tests/support/test_document.h"

namespace KV_FILE_ID {
using namespace kvtest;

class ValueEntry : public ::testing::Test {
protected:
    ValueEntry() { platform_message_box_set_scripted(false); }
    ~ValueEntry() override { platform_message_box_set_scripted(true); }
};

TEST_F(ValueEntry, TextComesBackWhicheverWayTheDialogEnds) {
    char result[kDlgTextLength];
    std::memset(result, 'x', sizeof result);

    // OK without typing: the initial text.
    std::string prompt;
    when_open<Center_1_text>(
        [&prompt](Center_1_text* d) { prompt = d->findChild<QLabel*>()->text().toStdString(); },
        "ok");
    EXPECT_EQ(dlg_enter_text(result, "Material", "Oak"), 1);
    EXPECT_STREQ(result, "Oak");
    EXPECT_EQ(prompt, "Material");

    // Cancel after typing: the typed text, and 2.
    when_open<Center_1_text>([](Center_1_text* d) { retype(d->edit(), "Beech"); }, "cancel");
    EXPECT_EQ(dlg_enter_text(result, "Material", "Oak"), 2);
    EXPECT_STREQ(result, "Beech");

    // A text longer than the buffer is cut at a whole character.
    const QString long_text = QString(300, QChar(0x00FC));  // 600 bytes in UTF-8
    when_open<Center_1_text>([&long_text](Center_1_text* d) { d->edit()->setText(long_text); },
                             "ok");
    EXPECT_EQ(dlg_enter_text(result, "Material", ""), 1);
    EXPECT_EQ(std::strlen(result), 510u);
    EXPECT_EQ(QString::fromUtf8(result), long_text.left(255));
}

TEST_F(ValueEntry, NumberFollowsTheTypedTextAndFallsBackToTheInitialValue) {
    StartedDocument doc;
    unit_set_drawing_unit(doc.d, "mm", 0);
    struct Case {
        const char* typed[2];  // typed in turn (null: not typed)
        const char* button;
        int code;
        double result;
    };
    const Case cases[] = {
        {{nullptr, nullptr}, "ok", 1, 19}, {{"12", nullptr}, "ok", 1, 12},
        {{"12", "12x"}, "ok", 1, 19},  // not the last readable text
        {{"2*8", nullptr}, "ok", 1, 16},   {{"12", nullptr}, "cancel", 2, 12},
    };
    for (const Case& c : cases) {
        std::string shown;
        when_open<Center_1_double>(
            [&c, &shown](Center_1_double* d) {
                shown = d->edit()->text().toStdString();
                for (const char* t : c.typed)
                    if (t) retype(d->edit(), t);
            },
            c.button);
        double result = -1;
        EXPECT_EQ(dlg_enter_number(doc.d, &result, "Thickness", 19, 2), c.code) << c.typed[0];
        EXPECT_DOUBLE_EQ(result, c.result)
            << (c.typed[0] ? c.typed[0] : "") << " " << (c.typed[1] ? c.typed[1] : "");
        EXPECT_EQ(shown, "19");
    }
}

TEST_F(ValueEntry, InchDocumentShowsAndReadsInches) {
    StartedDocument doc;
    unit_set_drawing_unit(doc.d, "inch", 0);
    std::string shown;
    when_open<Center_1_double>(
        [&shown](Center_1_double* d) {
            shown = d->edit()->text().toStdString();
            retype(d->edit(), "1' 6");
        },
        "ok");
    double result = 0;
    EXPECT_EQ(dlg_enter_number(doc.d, &result, "Thickness", 0.75, 3), 1);
    EXPECT_EQ(shown, "0.75");
    EXPECT_DOUBLE_EQ(result, 18);
}

TEST_F(ValueEntry, MouseButtonsEndTheDialog) {
    StartedDocument doc;
    when_open<Center_1_double>([](Center_1_double* d) {
        retype(d->edit(), "7");
        press(d, Qt::MiddleButton);
    });
    double result = 0;
    EXPECT_EQ(dlg_enter_number(doc.d, &result, "", 1, 2), 1);
    EXPECT_DOUBLE_EQ(result, 7);
    when_open<Center_1_text>([](Center_1_text* d) { press(d, Qt::RightButton); });
    char text[kDlgTextLength] = {};
    EXPECT_EQ(dlg_enter_text(text, "", "a"), 2);
}

}  // namespace KV_FILE_ID
