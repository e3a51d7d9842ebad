// The numbered text-menu table (see menu_table.h).
#include "shell/menu_table.h"

#include <algorithm>
#include <cstring>

#include "shell/main_frame.h"
#include "app/message_boxes.h"
#include "app/services_used.h"
#include "plot/plot_sheets.h"
#include "shell/frame_access.h"
#include "model/document.h"
#include "model/services_used.h"

namespace {

// 22 characters of up to four UTF-8 bytes each and the terminator.
constexpr int kTextChars = 22;
// 89 bytes per stored text: 22 characters of at most four bytes each, plus the terminator.
constexpr int kTextBytes = kTextChars * 4 + 1;

// One menu: the arrays run in parallel by item index, and only items below `count` are searched.
// Items above it keep whatever was last stored there.
struct MenuRecord {
    int count;
    int command[kMenuItems];
    int kind[kMenuItems];
    int value[kMenuItems];
    char text[kMenuItems][kTextBytes];
};

// Zero-initialised static storage, so an item never set reads command 0, kind 0 and an empty text.
MenuRecord g_menus[kMenuCount];
int g_current_menu = 0;
// Raised when ui2_select_menu is asked for the menu that is already current; answered by
// ui2_menu_reselect_count.
int g_reselect_count = 0;
// Raised by every setter that passes the range check, including writes that store the same values
// again.
int g_change_count = 0;

bool valid(int menu) {
    return menu >= 0 && menu < kMenuCount;
}
bool valid(int menu, int item) {
    return valid(menu) && item >= 0 && item < kMenuItems;
}

// The items the model names by position: the CAM system of the workshop menu.
void seed() {
    // Item 0 of menu 53 stays 0; only item 1 carries a command, and the count of 2 makes both
    // items visible to the searches.
    g_menus[53].count = 2;
    g_menus[53].command[1] = 41540;
}

// Seeds the table during static initialisation; ui2_menus_cleanup seeds it again after wiping, so
// this entry survives a cleanup.
struct Seeded {
    Seeded() { seed(); }
} g_seeded;

// At most 22 characters, never a split UTF-8 sequence.
void store_text(char* out, const char* text) {
    // A null text is stored as an empty string.
    const char* s = text ? text : "";
    size_t i = 0;
    int chars = 0;
    while (s[i] && chars < kTextChars) {
        const auto c = static_cast<unsigned char>(s[i]);
        // Sequence length from the lead byte: below 0x80 one byte, 110xxxxx two, 1110xxxx three,
        // anything else four. For example, 0xC3 gives 0xC3 >> 5 == 6, so two bytes.
        const size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
        size_t whole = 0;
        while (whole < len && s[i + whole]) ++whole;
        // Stops before a sequence cut short by the string's end, or one that would leave no room
        // for the terminator, so a partial character is never copied.
        if (whole < len || i + len >= kTextBytes) break;
        i += len;
        ++chars;
    }
    // Only the accepted prefix is copied, then terminated. For example, a 30-letter ASCII text
    // keeps its first 22 bytes.
    std::memcpy(out, s, i);
    out[i] = '\0';
}

}  // namespace

int ui2_menu_item_count(int menu) {
    return valid(menu) ? g_menus[menu].count : 0;
}

void ui2_set_menu_item_count(int menu, int count) {
    if (!valid(menu)) return;
    // For example, 50 becomes 40 and -3 becomes 0. Lowering the count hides items without clearing
    // them.
    g_menus[menu].count = std::clamp(count, 0, kMenuItems);
    ++g_change_count;
}

int ui2_menu_item_command(int menu, int item) {
    return valid(menu, item) ? g_menus[menu].command[item] : 0;
}

int ui2_menu_item_kind(int menu, int item) {
    return valid(menu, item) ? g_menus[menu].kind[item] : 0;
}

void ui2_set_menu_item(int menu, int item, int command, int kind, int value) {
    if (!valid(menu, item)) return;
    g_menus[menu].command[item] = command;
    g_menus[menu].kind[item] = kind;
    g_menus[menu].value[item] = value;
    ++g_change_count;
}

void ui2_set_menu_item_text(int menu, int item, const char* text) {
    if (!valid(menu, item)) return;
    store_text(g_menus[menu].text[item], text);
    ++g_change_count;
}

std::string ui2_menu_item_text(int menu, int item) {
    return valid(menu, item) ? std::string(g_menus[menu].text[item]) : std::string();
}

int ui2_find_menu_item(int command, int* menu, int* item) {
    // Menu 0 is never searched, and neither are items past a menu's count.
    for (int m = 1; m < kMenuCount; ++m) {
        for (int i = 0; i < g_menus[m].count; ++i) {
            if (g_menus[m].command[i] != command) continue;
            if (menu) *menu = m;
            if (item) *item = i;
            return 1;
        }
    }
    return 0;
}

int ui2_menu_item_index(int menu, int command) {
    if (!valid(menu)) return 0;
    for (int i = 0; i < g_menus[menu].count; ++i)
        if (g_menus[menu].command[i] == command) return i;
    // Indistinguishable from a hit on item 0.
    return 0;
}

int ui2_menu_change_count() {
    return g_change_count;
}

int ui2_current_menu(int menu) {
    if (menu != -1) g_current_menu = menu;
    return g_current_menu;
}

void ui2_select_menu(int menu, int /*flag*/) {
    // Menu 0 is ignored entirely, with no reselection count and no change of the current menu.
    if (menu == 0) return;
    if (menu == g_current_menu) ++g_reselect_count;
    g_current_menu = menu;
}

void ui2_switch_menu(Document* doc, int menu) {
    // Reselecting the current menu does nothing here: no counter and no title update.
    if (menu == g_current_menu) return;
    // In the plot view, a menu that is not a plot command first switches back to the 3D view. That
    // switch can already make the asked menu current, which ends the call early.
    if (ui2_is_plot_mode() && !plot_is_plot_command(menu)) {
        ui2_switch_main_view(doc, 1, 0);
        if (menu == g_current_menu) return;  // the 3D view brought its menu
    }
    ui2_select_menu(menu, 1);
    if (doc && menu == 41) doc->dimension_switch = 1;
    if (doc && menu == 52) doc->text2d_switch = 1;
    // Shows the new current menu's title in the input edit.
    input_set_edit_text(ui2_menu_title_text());
}

int ui2_menu_reselect_count() {
    return g_reselect_count;
}

void ui2_menus_cleanup() {
    // Zeroes every menu, count and text before reseeding.
    std::memset(g_menus, 0, sizeof g_menus);
    seed();
    g_current_menu = 0;
    g_reselect_count = 0;
    g_change_count = 0;
}
