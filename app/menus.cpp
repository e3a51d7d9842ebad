// Program menus: current menu, item positions, item labels.
#include "app/menus.h"

#include <algorithm>
#include <map>
#include <utility>

#include "model/services_used.h"

namespace {

int current_menu = 0;
int reselect_count = 0;
std::map<std::pair<int, int>, std::string> labels;

// The items whose labels other modules set: (menu, command) -> position.
struct KnownItem {
    int menu;
    int command;
    int position;
};
constexpr KnownItem kKnownItems[] = {
    {53, 41540, 1},  // Workshop: CAM system
};

// Labels are at most 22 characters; cut at a whole UTF-8 character.
std::string cut_label(const char* text) {
    std::string s = text ? text : "";
    std::size_t chars = 0, i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        const std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
        if (chars == 22) break;
        i += len;
        ++chars;
    }
    s.resize(std::min(i, s.size()));
    return s;
}

}  // namespace

int ui2_current_menu(int menu) {
    if (menu != -1) current_menu = menu;
    return current_menu;
}

void ui2_select_menu(int menu, int /*flag*/) {
    if (menu != 0) {
        if (menu == current_menu) ++reselect_count;
        current_menu = menu;
    }
}

int ui2_menu_item_index(int menu, int command) {
    for (const KnownItem& k : kKnownItems)
        if (k.menu == menu && k.command == command) return k.position;
    return 0;
}

void ui2_set_menu_item_text(int menu, int position, const char* text) {
    labels[{menu, position}] = cut_label(text);
}

std::string ui2_menu_item_text(int menu, int position) {
    const auto it = labels.find({menu, position});
    return it == labels.end() ? std::string{} : it->second;
}

int ui2_menu_reselect_count() { return reselect_count; }

void ui2_menus_cleanup() {
    labels.clear();
    current_menu = 0;
    reselect_count = 0;
}
