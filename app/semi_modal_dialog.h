// The base of the viewer's dialogs that stay open while the user keeps
// working in the views: DoModal shows the dialog modeless (its owner stays
// enabled) inside an input context of kind 2 and waits for that context's
// events in a nested loop. View commands run meanwhile; a general command
// cancels the dialog; Enter and Esc arrive as accept and cancel. Prefix Ui2.
#pragma once

#include <QDialog>

#include <functional>
#include <string>

#include "app/input_context.h"
#include "model/settings_records.h"

class QLineEdit;
class QMouseEvent;
class QString;
struct Document;

// How a dialog reads the text of one of its number fields: true, and the
// value (when asked for), when the text holds a number.
using DlgNumberReader = std::function<bool(const QString& text, double* value)>;

// Whether `text` holds a number within low .. high, read by `read` (without
// one: a plain decimal number, blanks around it allowed); its value. Live
// fields take a typed value only when it passes, so a value that is refused
// at OK never reaches what the dialog edits.
bool dlg_number_in_range(const QString& text, double low, double high,
                         const DlgNumberReader& read = {}, double* value = nullptr);
// Writes the text of a number field that the dialog shows, not the user:
// check_number_field lets it stand as long as the field holds it, so a value
// the dialog was given is never refused for a user who did not touch it.
void dlg_show_number(QLineEdit* field, const QString& text);
// Reads a length in the Document's drawing unit as the length fields do
// (parse_length_field: arithmetic, a decimal comma, feet and inches), from
// at most `max_chars` characters of the text.
DlgNumberReader dlg_length_reader(const Document& doc, int max_chars);

// What a press of the right and the middle mouse button on a dialog's own
// area does: nothing; cancel and accept (OnCancel, OnOK, so the dialog
// copies its data back as for its buttons); or end the dialog with 2 and 1
// at once.
enum class DlgMouseShortcuts { kNone, kCancelAccept, kEndCodes };

class Ui2SemiModalDialog : public QDialog {
public:
    Ui2SemiModalDialog(int template_id, QWidget* owner);
    ~Ui2SemiModalDialog() override;

    // Runs the dialog: its result (1 OK, 2 Cancel, or what done() was given);
    // -1 when it cannot be created.
    int DoModal();
    // Ends the loop with a result and lets the waiting loop return at once.
    void EndModalLoop(int result);
    void done(int result) override;
    void accept() override { OnOK(); }
    void reject() override { OnCancel(); }

    int template_id() const { return template_id_; }
    // Whether the loop is running (tests).
    bool in_modal_loop() const { return continue_modal_; }

    // The key under which the dialog keeps its window placement (null:
    // none); its last read or written placement. A dialog with a key opens
    // where it was closed when the profile keeps the placement, and centred
    // otherwise.
    const char* dialog_key() const { return dialog_key_; }
    const WindowPlacement& placement() const { return placement_; }
    // 1 while the dialog writes into its own controls: change handlers
    // return at once then. Set from the start of DoModal until the
    // start-up sequence is over.
    int busy() const { return busy_; }
    DlgMouseShortcuts mouse_shortcuts() const { return shortcuts_; }

protected:
    // Builds the dialog's controls; false when it cannot be made. Called by
    // DoModal before the dialog is shown.
    virtual bool OnCreate() { return true; }
    // Centres the dialog on its owner and gives it the application icon.
    virtual bool OnInitDialog();
    // OK and Cancel end through EndDialog with 1 and 2.
    virtual void OnOK() { EndDialog(1); }
    virtual void OnCancel() { EndDialog(2); }
    // The one closing function: stores the placement under the dialog key,
    // then ends the dialog with `code`.
    void EndDialog(int code);

    // The number a field holds when OK is pressed, read as
    // dlg_number_in_range reads it, within low .. high. When it holds
    // anything else, a message names the field (`name`) and the range, the
    // field takes the focus with its text selected, and the answer is false:
    // the dialog stays open and keeps nothing of it. A field that still
    // holds what dlg_show_number wrote passes (`value` is then set only
    // when that text is a number in range).
    bool check_number_field(QLineEdit* field, const QString& name, double low, double high,
                            double* value = nullptr, const DlgNumberReader& read = {});

    void set_dialog_key(const char* key) { dialog_key_ = key; }
    void set_mouse_shortcuts(DlgMouseShortcuts mode) { shortcuts_ = mode; }
    void set_busy(int busy) { busy_ = busy; }

    void mousePressEvent(QMouseEvent* event) override;

private:
    friend void dlg_right_click_cancel(Ui2SemiModalDialog* dialog, QMouseEvent* event);
    friend void dlg_middle_click_ok(Ui2SemiModalDialog* dialog, QMouseEvent* event);
    // Takes the stored placement when there is one (step 5 of the start-up).
    void restore_placement();

    int template_id_;
    int result_ = -1;
    bool continue_modal_ = false;
    InputContext context_;
    const char* dialog_key_ = nullptr;
    WindowPlacement placement_{};
    int busy_ = 0;
    DlgMouseShortcuts shortcuts_ = DlgMouseShortcuts::kNone;
};

// A field the user may read and copy but not change: read-only, and drawn
// on the dialog's own background instead of an edit field's, so that it
// does not invite typing.
void dlg_show_read_only(QLineEdit* field);

// Window placement <-> geometry: the normal geometry is rcNormalPosition
// (right and bottom one past the last pixel), showCmd 3 maximised, else 1.
WindowPlacement dlg_placement_of(const QWidget* window);
// False (the window untouched) for a placement whose rectangle is empty.
bool dlg_apply_placement(QWidget* window, const WindowPlacement& placement);

// The mouse shortcuts as handlers: the default processing of the press,
// then OnCancel (right) or OnOK (middle). The second name serves the
// dialogs that carry the handler under it.
void dlg_right_click_cancel(Ui2SemiModalDialog* dialog, QMouseEvent* event);
void dlg_middle_click_ok(Ui2SemiModalDialog* dialog, QMouseEvent* event);
void dlg_middle_click_ok2(Ui2SemiModalDialog* dialog, QMouseEvent* event);
// The destroy handler of the dialogs that need nothing beyond the window
// class library's own processing.
void dlg_on_destroy_default(QWidget* dialog);
// Formats into a caller's buffer of kDlgTextLength characters, always
// terminated and cut at a whole UTF-8 character. Returns the buffer.
inline constexpr int kDlgTextLength = 512;
char* dlg_format_text(char* buffer, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The dialog font rule: "Segoe UI" at n points becomes "Tahoma" at n - 1
// while the rule is on; any other font (the name compared exactly) stays.
struct Ui2DialogFont {
    std::string family;
    int point_size;
};
Ui2DialogFont ui2_dialog_font_rule(const Ui2DialogFont& font, bool on);
// Whether the rule is on: small dialogs, or a monitor lower than 1024 pixels.
bool ui2_dialog_font_rule_on(int small_dialogs, int monitor_height);

// The rule as the main frame installs it for every dialog: the frame turns
// it on while it is created, with small dialogs or on a monitor lower than
// 1024 pixels; from then on each dialog gets the rule's font before it is
// shown. Dialogs nest at most 32 deep while they are made.
class Ui2DialogFontOccManager {
public:
    static void set_enabled(bool on);
    static bool enabled();
    // Before a dialog is shown: the rule's font when enabled.
    static void PreCreateDialog(QWidget* dialog);
    // After it was made.
    static void PostCreateDialog(QWidget* dialog);
    // Dialogs being made now (between the two calls).
    static int depth();
};
