// The number pad as the user meets it: its buttons type into the field that
// has the focus without taking it, every button sends its own key, it hides
// while another application is active and comes back only when it showed,
// and activating the pad gives the keyboard back to the field.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "dialogs/number_pad.h"

namespace KV_FILE_ID {

void flush() {
    // Three rounds are run because handlers can post further events, such as the synthesised key
    // events and focus changes.
    for (int k = 0; k < 3; ++k) QApplication::processEvents();
}

// An ASSERT failure here returns only from this helper. The test itself goes on.
void click(CNumpadDialog& pad, int id) {
    QAbstractButton* b = pad.button(id);
    ASSERT_NE(b, nullptr) << id;
    QTest::mouseClick(b, Qt::LeftButton);
}

// A field that records the keys it receives.
class KeyRecorder : public QLineEdit {
public:
    struct Key {
        QEvent::Type type;
        int key;
        Qt::KeyboardModifiers modifiers;
        std::string text;
    };
    std::vector<Key> keys;

protected:
    // Each key is recorded before the base handler runs, so the field still edits its text as
    // usual.
    void keyPressEvent(QKeyEvent* e) override {
        keys.push_back({e->type(), e->key(), e->modifiers(), e->text().toStdString()});
        QLineEdit::keyPressEvent(e);
    }
    void keyReleaseEvent(QKeyEvent* e) override {
        keys.push_back({e->type(), e->key(), e->modifiers(), e->text().toStdString()});
        QLineEdit::keyReleaseEvent(e);
    }
};

class NumberPad : public testing::Test {
protected:
    // The host window is shown, activated and given keyboard focus before the pad exists, with up
    // to 60 s allowed for it to be exposed. The pad is created with the window as its parent.
    // Focus is then set back on the field, and the test checks that it stayed there after the pad
    // appeared.
    void SetUp() override {
        window_ = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(window_.get());
        edit_ = new KeyRecorder;
        column->addWidget(edit_);
        window_->show();
        window_->activateWindow();
        QApplication::setActiveWindow(window_.get());
        edit_->setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get(), 60000));
        pad_ = std::make_unique<CNumpadDialog>(window_.get());
        pad_->show();
        flush();
        edit_->setFocus();
        flush();
        ASSERT_EQ(QApplication::focusWidget(), edit_);
    }
    void TearDown() override {
        // The pad goes first because its Qt parent is the window. Destroying the window first
        // would delete the pad while pad_ still owned it.
        pad_.reset();
        window_.reset();
    }

    std::unique_ptr<QWidget> window_;
    KeyRecorder* edit_ = nullptr;
    std::unique_ptr<CNumpadDialog> pad_;
};

TEST_F(NumberPad, TypesIntoTheFocusedFieldAndLeavesTheFocusThere) {
    EXPECT_EQ(pad_->windowTitle().toStdString(), "Numpad");
    for (int id : {43726, 43715, 43710}) click(*pad_, id);  // "1", ".", "5"
    flush();
    EXPECT_EQ(edit_->text().toStdString(), "1.5");
    EXPECT_EQ(QApplication::focusWidget(), edit_);
    EXPECT_TRUE(pad_->isVisible());

    // Backspace takes the last character back; the minus button types "-".
    click(*pad_, 43722);
    click(*pad_, 43719);
    flush();
    EXPECT_EQ(edit_->text().toStdString(), "1.-");
}

TEST_F(NumberPad, EachButtonSendsItsKeyAsPressAndRelease) {
    struct Row {
        int id;
        const char* shown;
        int key;
        const char* text;
        bool keypad;
    };
    // Each row holds a button id, its caption, the key it sends, the event text and whether the
    // keypad flag is set. Captions use Unicode signs for minus, times, divide and back, but the
    // text sent is plain ASCII. Only the four arithmetic keys carry KeypadModifier.
    const Row rows[] = {
        {43730, "0", Qt::Key_0, "0", false},
        {43726, "1", Qt::Key_1, "1", false},
        {43728, "2", Qt::Key_2, "2", false},
        {43729, "3", Qt::Key_3, "3", false},
        {43709, "4", Qt::Key_4, "4", false},
        {43710, "5", Qt::Key_5, "5", false},
        {43711, "6", Qt::Key_6, "6", false},
        {43712, "7", Qt::Key_7, "7", false},
        {43713, "8", Qt::Key_8, "8", false},
        {43714, "9", Qt::Key_9, "9", false},
        {43715, ".", Qt::Key_Period, ".", false},
        {43716, ",", Qt::Key_Comma, ",", false},
        {43718, "+", Qt::Key_Plus, "+", true},
        {43719, "\u2212", Qt::Key_Minus, "-", true},
        {43720, "\u00D7", Qt::Key_Asterisk, "*", true},
        {43727, "\u00F7", Qt::Key_Slash, "/", true},
        {43722, "\u2190", Qt::Key_Backspace, "\b", false},
        {43717, "Enter", Qt::Key_Return, "\r", false},
        {43721, "Esc", Qt::Key_Escape, "\x1b", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        QAbstractButton* b = pad_->button(r.id);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->text().toStdString(), r.shown);
        // NoFocus is what lets a click type without moving focus away from the field.
        EXPECT_EQ(b->focusPolicy(), Qt::NoFocus);
        edit_->keys.clear();
        click(*pad_, r.id);
        flush();
        // Each click must give exactly one press followed by one release, both aimed at the
        // focused field.
        ASSERT_EQ(edit_->keys.size(), 2u);
        for (int k = 0; k < 2; ++k) {
            const KeyRecorder::Key& got = edit_->keys[k];
            EXPECT_EQ(got.type, k == 0 ? QEvent::KeyPress : QEvent::KeyRelease);
            EXPECT_EQ(got.key, r.key);
            EXPECT_EQ(got.text, r.text);
            EXPECT_EQ(got.modifiers.testFlag(Qt::KeypadModifier), r.keypad);
        }
        EXPECT_EQ(QApplication::focusWidget(), edit_);
    }
    // Enter and Esc reached the field and left the pad showing.
    EXPECT_TRUE(pad_->isVisible());
}

TEST_F(NumberPad, NothingIsSentWithoutAFocusWidgetOrForAnUnknownButton) {
    edit_->keys.clear();
    // 43708 is not a pad button, so press_key sends nothing and returns 0.
    EXPECT_EQ(pad_->press_key(43708), 0);
    edit_->clearFocus();
    flush();
    ASSERT_EQ(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(pad_->press_key(43726), 0);
    flush();
    EXPECT_TRUE(edit_->keys.empty());
}

TEST_F(NumberPad, HidesWhileTheApplicationIsInactiveAndReturnsOnlyWhenItShowed) {
    ASSERT_TRUE(pad_->isVisible());
    // Going inactive hides the pad but keeps the fact that it had been shown, so going active
    // shows it again.
    pad_->application_state_changed(Qt::ApplicationInactive);
    EXPECT_FALSE(pad_->isVisible());
    EXPECT_TRUE(pad_->shown_by_user());
    pad_->application_state_changed(Qt::ApplicationActive);
    flush();
    EXPECT_TRUE(pad_->isVisible());

    // Hidden by the user, it stays hidden when the application comes back.
    pad_->hide();
    EXPECT_FALSE(pad_->shown_by_user());
    pad_->application_state_changed(Qt::ApplicationInactive);
    pad_->application_state_changed(Qt::ApplicationActive);
    flush();
    EXPECT_FALSE(pad_->isVisible());
}

TEST_F(NumberPad, ActivatingThePadGivesTheKeyboardBackToTheField) {
    // What a click on the pad's caption does where the window manager
    // activates it anyway.
    QApplication::setActiveWindow(pad_.get());
    flush();
    EXPECT_EQ(QApplication::focusWidget(), edit_);
    click(*pad_, 43714);
    flush();
    EXPECT_EQ(edit_->text().toStdString(), "9");
}

}  // namespace KV_FILE_ID
