// The position-number dialog as the user fills it: what it opens with, how
// typed numbers and texts become the options, and that only OK hands them to
// the numbering command.
#include "dialogs/posnum_dialog.h"

#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <climits>
#include <cstring>
#include <functional>
#include <string>

#include "model/attribute_columns.h"
#include "model/services_used.h"
#include "platform/message_box.h"
#include "tests/model/relation_fixture.h"
#include "tests/support/test_document.h"

namespace KV_FILE_ID {
using namespace kvtest;

// Once the dialog is open: the action on it, then the button named.
void when_open(std::function<void(CPosnumDialog*)> act, const char* button) {
    // The callback runs after 20 ms on the event loop, which DoModal keeps running while it
    // blocks, so when_open must be called before DoModal. If no visible dialog is among the
    // top-level windows yet, it schedules itself again, so it waits for the window however late it
    // appears. The button is looked up by object name; a null `button` only runs `act`.
    QTimer::singleShot(20, [act, button] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = dynamic_cast<CPosnumDialog*>(w);
            // A dialog that exists but is not shown yet is skipped until a later try.
            if (!dialog || !dialog->isVisible()) continue;
            act(dialog);
            if (button) dialog->findChild<QPushButton*>(button)->click();
            return;
        }
        when_open(act, button);
    });
}

// Replaces a field's text the way a user does: select all, type.
void type_into(QWidget* field, const QString& typed) {
    field->setFocus();
    // Selecting first makes the keys replace the whole text rather than add to it.
    if (auto* box = qobject_cast<QAbstractSpinBox*>(field)) box->selectAll();
    if (auto* line = qobject_cast<QLineEdit*>(field)) line->selectAll();
    auto* edit = qobject_cast<QLineEdit*>(field);
    bool ascii = true;
    // ASCII text goes through keyClicks as single key events. Non-ASCII text in a line edit is
    // inserted as a whole. An empty text becomes one Delete on the selection, which clears the
    // field.
    for (QChar c : typed) ascii = ascii && c.unicode() < 0x80;
    if (typed.isEmpty())
        QTest::keyClick(field, Qt::Key_Delete);
    else if (!ascii && edit)
        edit->insert(typed);  // as an input method or a paste enters it
    else
        QTest::keyClicks(field, typed);
}

// A click on a radio button or check box where the user clicks it: on its
// indicator (its middle may lie beyond its text, where a click misses).
void click(QAbstractButton* button) {
    // The click lands 6 pixels from the left edge, at half the button's height.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

PosnumOptions options(int mode) {
    // Value-initialised, so the bytes of `prefix` after "A-" are zero and whole records compare
    // equal with memcmp. The three flags 1, 0, 1 are what option boxes 0, 1 and 2 show.
    PosnumOptions o{};
    o.mode = mode;
    std::strcpy(o.prefix, "A-");
    o.start = 10;
    o.increment = 5;
    o.skip_noflat = 1;
    o.skip_nameless = 0;
    o.only_without_number = 1;
    return o;
}

// Runs the model's handle on `given` with `act` on the open window.
PosnumOptions run(const PosnumOptions& given, std::function<void(CPosnumDialog*)> act,
                  const char* button, int* result = nullptr) {
    // get_options is read after DoModal whatever button ended it, so a cancelled run also reports
    // the record the dialog holds.
    CPosnum_definieren dialog(nullptr, &given);
    when_open(std::move(act), button);
    // The tests read 1 for "ok" and 2 for "cancel".
    const int code = dialog.DoModal();
    if (result) *result = code;
    PosnumOptions out{};
    dialog.get_options(&out);
    return out;
}

class PosnumDialog : public ::testing::Test {
protected:
    // The dialogs are really shown; PosnumCommand inherits this setting.
    PosnumDialog() { platform_message_box_set_scripted(false); }
    ~PosnumDialog() override { platform_message_box_set_scripted(true); }
};

TEST_F(PosnumDialog, OpensWithDefineAndTheOtherFieldsAsLeft) {
    bool define = false, remove = true;
    std::string base, start;
    int increment = 0;
    bool boxes[3] = {};
    int result = 0;
    // Given mode 0 (remove), the dialog still opens with Define checked, and even after cancel,
    // get_options answers the record with mode 1.
    const PosnumOptions out = run(
        options(0),  // the last run removed numbers
        [&](CPosnumDialog* d) {
            define = d->define_radio()->isChecked();
            remove = d->remove_radio()->isChecked();
            base = d->base_text_edit()->text().toStdString();
            start = d->start_edit()->text().toStdString();
            increment = d->increment_box()->value();
            for (int i = 0; i < 3; ++i) boxes[i] = d->option_box(i)->isChecked();
            EXPECT_EQ(d->windowTitle().toStdString(), "Define Positions");
        },
        "cancel", &result);
    EXPECT_TRUE(define);
    EXPECT_FALSE(remove);
    EXPECT_EQ(base, "A-");
    EXPECT_EQ(start, "10");
    EXPECT_EQ(increment, 5);
    EXPECT_TRUE(boxes[0]);
    EXPECT_FALSE(boxes[1]);
    EXPECT_TRUE(boxes[2]);
    EXPECT_EQ(result, 2);
    // Nothing typed: the record is the one given, opened as "Define".
    PosnumOptions expected = options(1);
    // A byte-for-byte comparison, which works because both records are built by options().
    EXPECT_EQ(std::memcmp(&out, &expected, sizeof out), 0);
}

// The start is cut toward zero, not rounded: -3.9 gives -3. A comma counts as the decimal point,
// and a leading number is taken from "7 parts". No number at all gives 0, and a value past the top
// gives INT32_MAX.
TEST_F(PosnumDialog, TypedNumbersAreCutToIntegers) {
    struct Case {
        const char* typed;
        int32_t start;
    } cases[] = {
        {"12,5", 12},
        {"12.5", 12},
        {"-3.9", -3},
        {"no number", 0},
        {"", 0},
        {"7 parts", 7},
        {"99999999999999", INT32_MAX},  // beyond the range: its end, never a wrapped value
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const PosnumOptions out = run(
            options(1), [&](CPosnumDialog* d) { type_into(d->start_edit(), c.typed); }, "ok");
        EXPECT_EQ(out.start, c.start);
        // The increment is not touched by what is typed into the start field.
        EXPECT_EQ(out.increment, 5);
    }
}

// The checks below hold the box within -1000..1000. Stepping up at 1000 stays at 1000. Typing
// "-2000" is expected to leave -200: the keys "-", "2", "0", "0" are taken, and the last "0" is
// refused because -2000 lies below the bottom.
TEST_F(PosnumDialog, TheIncrementIsTypedOrSteppedWithinItsRange) {
    struct Case {
        const char* name;
        int from;
        std::function<void(QSpinBox*)> act;
        int32_t increment;
    } cases[] = {
        {"typed negative", 5, [](QSpinBox* s) { type_into(s, "-7"); }, -7},
        {"stepped up", 5, [](QSpinBox* s) { QTest::keyClick(s, Qt::Key_Up); }, 6},
        {"stepped past the top", 1000, [](QSpinBox* s) { QTest::keyClick(s, Qt::Key_Up); }, 1000},
        {"typed below the bottom", 5, [](QSpinBox* s) { type_into(s, "-2000"); }, -200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PosnumOptions given = options(1);
        given.increment = c.from;
        const PosnumOptions out = run(
            given,
            [&](CPosnumDialog* d) {
                // Key events go to the widget with focus, so the box must have it before the
                // case's keys arrive.
                d->increment_box()->setFocus();
                c.act(d->increment_box());
                EXPECT_GE(d->increment_box()->value(), -1000);
                EXPECT_LE(d->increment_box()->value(), 1000);
            },
            "ok");
        EXPECT_EQ(out.increment, c.increment);
    }
}

TEST_F(PosnumDialog, BaseTextIsCutAtTwentyNineBytesOfWholeCharacters) {
    // 20 two-byte umlauts: the 29th byte is the first half of the 15th.
    std::string umlauts;
    for (int i = 0; i < 20; ++i) umlauts += "\xC3\xA4";
    struct Case {
        std::string typed;
        std::string stored;
    } cases[] = {
        {std::string(40, 'b'), std::string(29, 'b')},
        {umlauts, umlauts.substr(0, 28)},
        {"short", "short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const PosnumOptions out = run(
            options(1),
            [&](CPosnumDialog* d) {
                type_into(d->base_text_edit(), QString::fromStdString(c.typed));
            },
            "ok");
        // The stored prefix is read up to its NUL.
        EXPECT_EQ(std::string(out.prefix), c.stored);
    }
}

TEST_F(PosnumDialog, RadioButtonsAndBoxesSetTheirFields) {
    // Starting from options(1), with boxes 1, 0, 1, one click on each box flips them to 0, 1, 0.
    // Choosing Remove gives mode 0.
    const PosnumOptions out = run(
        options(1),
        [](CPosnumDialog* d) {
            click(d->remove_radio());
            for (int i = 0; i < 3; ++i) click(d->option_box(i));
            EXPECT_TRUE(d->remove_radio()->isChecked());
            EXPECT_FALSE(d->define_radio()->isChecked());
        },
        "ok");
    EXPECT_EQ(out.mode, 0);
    EXPECT_EQ(out.skip_noflat, 0);
    EXPECT_EQ(out.skip_nameless, 1);
    EXPECT_EQ(out.only_without_number, 0);
}

// The numbering command takes the record back after OK only.
class PosnumCommand : public PosnumDialog {
protected:
    PosnumCommand() {
        // Three parts, all in the list the command numbers. The document's global options record
        // is set to options(1), so the dialog opens with it.
        for (int i = 1; i <= 3; ++i) add_kind_part(d.d, 1, i);
        parts = int_list({1, 2, 3});
        *doc_position_number_options() = options(1);
    }
    // The list's storage is freed with the list call the model uses.
    ~PosnumCommand() override { array_free(&parts); }
    std::string number(int part) const { return doc_part_position_number(*d.d, part); }
    StartedDocument d;
    IntList parts{};
};

TEST_F(PosnumCommand, OkNumbersThePartsWithTheTypedValues) {
    when_open(
        [](CPosnumDialog* dialog) {
            type_into(dialog->base_text_edit(), "P-");
            type_into(dialog->start_edit(), "12,5");
            type_into(dialog->increment_box(), "-7");
        },
        "ok");
    // The command answers 0 after OK. "12,5" gives start 12 and the increment is -7, so the parts
    // get 12, 5 and -2 after the typed prefix, giving "P--2". The record keeps the typed prefix
    // and increment.
    EXPECT_EQ(doc_position_numbers_dialog(d.d, &parts), 0);
    EXPECT_EQ(number(1), "P-12");
    EXPECT_EQ(number(2), "P-5");
    EXPECT_EQ(number(3), "P--2");
    EXPECT_STREQ(doc_position_number_options()->prefix, "P-");
    EXPECT_EQ(doc_position_number_options()->increment, -7);
}

TEST_F(PosnumCommand, CancelLeavesTheRecordAndThePartsAsTheyWere) {
    doc_position_number_options()->mode = 0;
    const PosnumOptions before = *doc_position_number_options();
    when_open(
        [](CPosnumDialog* dialog) {
            type_into(dialog->base_text_edit(), "Q");
            type_into(dialog->start_edit(), "99");
            click(dialog->option_box(1));
        },
        "cancel");
    // After cancel the command answers -1, the global record is byte-for-byte the one from before,
    // and part 1 has no number.
    EXPECT_EQ(doc_position_numbers_dialog(d.d, &parts), -1);
    EXPECT_EQ(std::memcmp(doc_position_number_options(), &before, sizeof before), 0);
    EXPECT_EQ(number(1), "");
}

TEST_F(PosnumCommand, ScriptedModeShowsNothingAndAnswersFromTheQueue) {
    // In scripted mode no window is shown; DoModal takes the queued 1 and the record comes back
    // unchanged.
    platform_message_box_set_scripted(true);
    PosnumOptions given = options(0);
    CPosnum_definieren dialog(nullptr, &given);
    platform_message_box_queue_answer(1);
    EXPECT_EQ(dialog.DoModal(), 1);
    PosnumOptions out{};
    dialog.get_options(&out);
    EXPECT_EQ(std::memcmp(&out, &given, sizeof out), 0);
    // With the queue empty, DoModal answers 2, the Cancel code.
    EXPECT_EQ(CPosnum_definieren(nullptr, &given).DoModal(), 2);  // nothing queued: Cancel
}

}  // namespace KV_FILE_ID
