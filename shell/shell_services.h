// The command path, menus, bars, help and dialog resets as the application
// object and the main frame call them. Prefix ui2_.
#pragma once

#include "app/command_exec.h"
#include "app/frame_access.h"
#include "shell/menu_table.h"
#include "shell/command_images.h"
#include "app/input_context.h"

class QRect;
class QToolBar;
class QWidget;
struct Document;

// Opens the help at the page of `id` (0: the start page).
int ui2_show_help(int id, int direct);
// Opens the manual of a command (47282: the viewer's manual); 1 when a
// viewer was started, else 0.
int ui2_open_manual(int command);
// Forgets stored dialog placements and the suppressed messages.
void ui2_reset_dialog_placements(Document* doc);
// The restore-menu-after-command flag; -1 only reads.
int ui2_restore_menu_after_command(int value);
