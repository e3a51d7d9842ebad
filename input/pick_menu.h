// The part items at the top of the 3D view's context menu and the part
// command chosen there: the part under the pointer is picked and selected
// when the menu is built, and visibility commands for it are offered
// ("Only this part visible", "This part invisible", "Selected parts
// visible", "All parts visible"). Prefix pick_menu_.
#pragma once

#include "foundation/grow_array.h"

struct Document;
struct PopupMenu;

// Appends the part items and their separator; nothing in a Document
// without parts, only the separator in a one-part model.
void pick_menu_add_items(Document* doc, PopupMenu* menu);
// Carries out a chosen part command: on the part picked for the menu, or,
// with none, through the normal command path. The part list is emptied.
void pick_menu_execute(Document* doc, int id);
// Empties the part list (a view item was chosen instead).
void pick_menu_clear();
// The part picked for the menu (empty when none).
const IntList* pick_menu_parts();

// The lists the pick menu keeps between its uses, freed at the program's exit.
void pick_menu_free_lists();
