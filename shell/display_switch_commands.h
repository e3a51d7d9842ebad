// The command functions of the Document's display switches, the About box,
// the reset of dialogs (shell_services.h) and the return to the main menu.
// Every toggle ends with a redraw of all views. Prefix ui2_.
#pragma once

struct Document;

void ui2_show_about();
void ui2_toggle_auxiliary_lines(Document* doc);
void ui2_toggle_curve(Document* doc);
// Off also clears the position display of the numbers and names command.
void ui2_toggle_position_numbers(Document* doc);
void ui2_toggle_light_sources(Document* doc);
// Point numbers on show the points too; off hides the points.
void ui2_toggle_point_numbers(Document* doc);
void ui2_toggle_2d_text(Document* doc);
// The light sources follow the camera.
void ui2_toggle_camera(Document* doc);
void ui2_toggle_image_pane_border(Document* doc);
void ui2_toolbar_command();
// Checkpoint after menus 37, 29 and 28; auxiliary lines, camera, light
// sources and curve off; menu 1.
void ui2_back_to_main_menu(Document* doc);
