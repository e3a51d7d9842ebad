// The numbered text-menu table of the command system: 70 menus (0..69) of up
// to 40 items, each with a command id, a kind (4: the executor does not run
// it), a value and a text of at most 22 characters; the current menu and the
// menu switch. Menus outside 0..69 and items outside 0..39 read 0 and are
// never written. Every write raises a change counter. Prefix ui2_. UI thread.
#pragma once

#include <string>

struct Document;

inline constexpr int kMenuCount = 70;
inline constexpr int kMenuItems = 40;

int ui2_menu_item_count(int menu);
// The count is clamped to 0..40.
void ui2_set_menu_item_count(int menu, int count);
int ui2_menu_item_command(int menu, int item);
int ui2_menu_item_kind(int menu, int item);
void ui2_set_menu_item(int menu, int item, int command, int kind, int value);
// Stores at most 22 characters, cut at a whole UTF-8 character.
void ui2_set_menu_item_text(int menu, int item, const char* text);
// The stored text ("" when none).
std::string ui2_menu_item_text(int menu, int item);
// Searches menus 1..69 in order: 1 with the first menu and item that hold
// the command, else 0.
int ui2_find_menu_item(int command, int* menu, int* item);
// The item of the command in the menu; 0 when absent (as for item 0).
int ui2_menu_item_index(int menu, int command);
int ui2_menu_change_count();

// -1 reads; another value makes that menu current. The previous value is
// not kept: answers the (new) current menu.
int ui2_current_menu(int menu);
// Makes the menu current unless it is 0.
void ui2_select_menu(int menu, int flag);
// Makes the menu current as a command does: back from the plot view first
// when the menu is not the plot view's, the display switch of menus 41
// (dimensions) and 52 (2D text) on, the menu's title into the input edit.
void ui2_switch_menu(Document* doc, int menu);
// How many times the current menu was selected again to show a change.
int ui2_menu_reselect_count();
// Empties the table, the current menu and the counters (tests, exit).
void ui2_menus_cleanup();
