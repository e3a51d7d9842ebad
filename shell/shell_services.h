// The command path, menus, bars, help and dialog resets as the application
// object and the main frame call them. Prefix ui2_.
#pragma once

#include "app/command_exec.h"
#include "app/services_used.h"
#include "shell/menu_table.h"
#include "shell/command_images.h"
#include "app/input_context.h"
#include "app/script_program.h"

class QRect;
class QToolBar;
class QWidget;
struct Document;

// Forgets stored dialog placements and the suppressed messages.
void ui2_reset_dialog_placements(Document* doc);
// The restore-menu-after-command flag; -1 only reads.
int ui2_restore_menu_after_command(int value);
