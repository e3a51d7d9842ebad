// The viewer's own menu (209) on the main frame: File (open, the recent
// files, exit), Measure (distance, radius) and Info (project header, the
// project tree's check item, the number pad's check item, About).
// Each item carries its command id and goes through the frame's command
// path; a popup brings its items up to date as it opens. Prefix ui2_.
#pragma once

class QDockWidget;
class QMenuBar;
struct Document;

inline constexpr int kViewerMenuId = 209;
// The id of the check item that shows and hides the project tree.
inline constexpr int kProjectTreeItem = 25427;

// Builds the menu into the bar and adds the accelerator names. With a tree
// panel, Info gets the check item "Project Tree" that shows or hides it and
// whose check follows whether the panel is shown.
void ui2_build_viewer_menu(QMenuBar* bar, Document* doc, QDockWidget* tree = nullptr);

// Adds a panel's own check item (text and command `id`) to Info, before
// About; checked exactly while the panel is shown.
void ui2_add_panel_menu_item(QMenuBar* bar, QDockWidget* panel, int id);
