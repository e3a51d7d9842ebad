// The base of the viewer's dialogs that stay open while the user keeps
// working in the views: DoModal shows the dialog modeless (its owner stays
// enabled) inside an input context of kind 2 and waits for that context's
// events in a nested loop. View commands run meanwhile; a general command
// cancels the dialog; Enter and Esc arrive as accept and cancel. Prefix Ui2.
#pragma once

#include <QDialog>

#include <string>

#include "foundation/services_used.h"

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

protected:
    // Builds the dialog's controls; false when it cannot be made. Called by
    // DoModal before the dialog is shown.
    virtual bool OnCreate() { return true; }
    // Centres the dialog on its owner and gives it the application icon.
    virtual bool OnInitDialog();
    virtual void OnOK() { done(1); }
    virtual void OnCancel() { done(2); }

private:
    int template_id_;
    int result_ = -1;
    bool continue_modal_ = false;
    InputContext context_;
};

// The dialog font rule: "Segoe UI" at n points becomes "Tahoma" at n - 1
// while the rule is on; any other font (the name compared exactly) stays.
struct Ui2DialogFont {
    std::string family;
    int point_size;
};
Ui2DialogFont ui2_dialog_font_rule(const Ui2DialogFont& font, bool on);
// Whether the rule is on: small dialogs, or a monitor lower than 1024 pixels.
bool ui2_dialog_font_rule_on(int small_dialogs, int monitor_height);
// Applies the rule to a widget's font when it is on for its monitor.
void ui2_apply_dialog_font(QWidget* dialog);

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
