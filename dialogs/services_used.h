// What the dialogs and panels use from the subsystems above them; each is
// defined by the subsystem that owns it (the program's shell).
#pragma once

#include <QPixmap>

#include <cstdint>
#include <vector>

// ---- the program's shell (shell/) -------------------------------------------------------
// The index of a command's icon in the small command image list; -1 when
// the command has none.
int ui2_command_icon_index(int command);
// The small command image list (empty before the frame made it).
const std::vector<QPixmap>& ui2_command_image_list();
// The colour of the panel captions' text: the screen colour of the current
// overlay pen, as 0x00BBGGRR.
uint32_t ui2_current_pen_colour();
int ui2_view_checkerboard_grid(int value, int redraw);
