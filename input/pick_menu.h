// The part items at the top of the 3D view's context menu and the part
// command chosen there. The part picked under the cursor joins once
// picking by the cursor exists; until then no items are offered and a
// command goes the normal command path. Prefix pick_menu_.
#pragma once

struct Document;
struct PopupMenu;

// Appends the part items (none so far, not even their separator).
void pick_menu_add_items(Document* doc, PopupMenu* menu);
// Carries out a chosen part command: with no part picked, the normal command path.
void pick_menu_execute(Document* doc, int id);

// The lists the pick menu keeps between its uses, freed at the program's exit.
void pick_menu_free_lists();
