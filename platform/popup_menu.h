// Popup menus: a menu is built as a plain list of items that carry command
// ids, and one function shows it at a point of a window and answers the id
// chosen. Tests use the message boxes' scripted mode
// (platform/message_box.h): nothing is shown, the menu takes the next queued
// answer (0 when none is queued) and is recorded as it would have been
// shown. Otherwise, without a QApplication, menus answer 0.
// Prefix platform_popup_menu.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/window_message.h"

struct PopupMenuItem {
    int id = 0;        // the command id; 0 for a separator
    std::string text;  // UTF-8; empty for a separator
    bool separator = false;
    bool checkable = false;
    bool checked = false;
};

struct PopupMenu {
    std::vector<PopupMenuItem> items;
};

void platform_popup_menu_append(PopupMenu* menu, int id, std::string_view text, bool checkable,
                                bool checked);
void platform_popup_menu_append_separator(PopupMenu* menu);

// Shows the menu at the client point (device pixels of `owner`, a window or
// widget; mapped to the screen only to place the menu) and waits until it
// closes: the chosen item's id, 0 when none was chosen.
int platform_popup_menu_track(WindowHandle owner, const PopupMenu& menu, int client_x,
                              int client_y);

// ---- test support -------------------------------------------------------
// Every menu tracked in scripted mode, read back from the menu built for
// showing, with the point and the answer it gave.
struct ShownPopupMenu {
    std::vector<PopupMenuItem> items;
    int client_x = 0;
    int client_y = 0;
    int answer = 0;
};
const std::vector<ShownPopupMenu>& platform_popup_menus_shown();
void platform_popup_menus_clear_shown();
