// The number pad: a small window of 19 buttons that type digits, the two
// separators, the four arithmetic operators, Backspace, Enter and Esc into
// the field of this program that has the keyboard focus, for a touch screen
// or a missing keyboard. Neither the buttons nor the window ever take the
// focus, so the keys reach the field being edited. The pad hides while
// another application is active and comes back when this one is, when it
// was showing before. Prefix C.
#pragma once

#include <QDialog>
#include <QFont>
#include <QPointer>

class QAbstractButton;
class QEvent;

// The pad's template and its window title's text.
inline constexpr int kNumpadTemplate = 43707;

class CNumpadDialog : public QDialog {
public:
    explicit CNumpadDialog(QWidget* parent = nullptr);
    ~CNumpadDialog() override;

    // The key button of a control id (43709 ... 43730); null for another id.
    QAbstractButton* button(int id) const;
    // Sends the key of a button: a press and a release to the focus widget
    // of this program; nothing while the pad initialises, for an unknown id
    // or when no widget of this program has the focus. 1 sent, else 0.
    int press_key(int id);

    // Whether the pad was showing last (the user's choice, not the hiding
    // while another application is active).
    bool shown_by_user() const { return visible_ != 0; }
    // The application became active or inactive: an inactive one hides the
    // pad, an active one shows it again when it was showing.
    void application_state_changed(Qt::ApplicationState state);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    // Keys typed while the pad is active go to the field instead: the pad
    // never takes Enter or Esc as dialog keys.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void store_placement();
    void focus_changed(QWidget* old_focus, QWidget* now);

    int initialising_ = 1;
    QFont font12_;
    QFont font16_;
    int visible_ = 0;
    int guard_ = 0;
    bool placed_ = false;
    // The last widget outside the pad that had the focus: it gets it back
    // when the pad is activated (a click on its caption).
    QPointer<QWidget> last_focus_;
};
