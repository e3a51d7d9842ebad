// Command-UI updates: the state (enabled, checked, text) of menu items and
// bar buttons whose value lives in the Document or in the 3D view's display
// flags. A pass asks the updater for each item; ids it does not know stay
// as they are (enabled). Prefix ui2_ / Ui2.
#pragma once

#include <string>

struct Document;
class QAction;
class QMenu;
class QToolBar;
class QWidget;

// What an update can change on one menu item or bar button.
class Ui2CmdUiTarget {
public:
    virtual ~Ui2CmdUiTarget() = default;
    virtual int command() const = 0;
    virtual bool is_menu_item() const = 0;
    virtual void enable(bool on) = 0;
    virtual void set_check(int state) = 0;
    virtual void set_text(const std::string& text) = 0;
};

// Updates one target; 1 when a handler knows its command, else 0 (nothing changed).
int ui2_update_command_ui(Document* doc, Ui2CmdUiTarget& target);

// The frame's update handlers: the frame offers every command-UI update to
// it after the views and before its own routing.
class Ui2CmdUiUpdater {
public:
    // 1 when a handler knows the target's command (its state is set), else 0.
    int OnCmdMsg(Document* doc, Ui2CmdUiTarget& target) const;
};

// Runs the pass over a menu's actions (menu items), a toolbar's actions
// (buttons) and a bar's direct child controls that carry a command (buttons
// and texts).
void ui2_update_menu_command_ui(Document* doc, QMenu* menu);
void ui2_update_bar_command_ui(Document* doc, QToolBar* bar);
void ui2_update_widget_command_ui(Document* doc, QWidget* bar);
// The bars that take the idle updates while they are shown: toolbars, and
// dialog bars (their own OnUpdateCmdUI).
void ui2_register_update_bar(QWidget* bar);
void ui2_unregister_update_bar(QWidget* bar);
// The command id an action carries (0: none).
int ui2_action_command(const QAction* action);
void ui2_set_action_command(QAction* action, int command);
// How many passes over the bars ran (refreshes and idle hooks).
int ui2_command_ui_pass_count();
// Installs the idle hook that runs the pass before the loop sleeps.
void ui2_install_command_ui_idle_hook();
