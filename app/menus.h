// Program menus as far as the lower layers change them: the current menu
// number, item positions by command and item labels. The main frame's menus
// are not built yet: the labels are kept here, and the frame will read them
// when it paints its menus. Prefix ui2_. UI thread only.
#pragma once

#include <string>

// The label stored for an item (empty when none was set).
std::string ui2_menu_item_text(int menu, int position);
// How many times the current menu was selected again to show a change.
int ui2_menu_reselect_count();
// Forgets every label, the current menu and the counter (tests, exit).
void ui2_menus_cleanup();
