// The command path, menus, bars, help and dialog resets as the application
// object and the main frame call them. Prefix ui2_.
#pragma once

#include "app/command_exec.h"
#include "app/input_context.h"

class QRect;
class QToolBar;
class QWidget;
struct Document;

// Makes menu `menu` current.
void ui2_switch_menu(Document* doc, int menu);
// The command image lists, made for an icon size.
void ui2_create_command_images(int size, int small_icon_width);
void ui2_setup_toolbar_images(QToolBar* toolbar);
void ui2_free_command_images();
void ui2_free_selection_listeners();
// Opens the help at the page of `id` (0: the start page).
int ui2_show_help(int id, int direct);
// Opens the manual of a command (47282: the viewer's manual); 1 when a
// viewer was started, else 0.
int ui2_open_manual(int command);
// Forgets stored dialog placements and the suppressed messages.
void ui2_reset_dialog_placements(Document* doc);
// Moves a window to a rectangle, kept inside its screen's work area.
void ui2_move_window_onto_monitor(QWidget* window, const QRect& rect, int keep_inside);
// The restore-menu-after-command flag; -1 only reads.
int ui2_restore_menu_after_command(int value);
// Switches the main window to the 3D view (1), the plot view (2) or the
// parts list (3, list `index`).
void ui2_switch_main_view(Document* doc, int mode, int index);
