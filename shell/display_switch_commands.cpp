// Display-switch commands and About (see display_switch_commands.h).
#include "shell/display_switch_commands.h"

#include "shell/main_frame.h"
#include "shell/menu_table.h"
#include "app/semi_modal_dialog.h"
#include "app/services_used.h"
#include "dialogs/about_dialog.h"
#include "shell/frame_access.h"
#include "model/document.h"
#include "model/services_used.h"
#include "projectfile/undo.h"
#include "views/view_services.h"

#include <memory>

namespace {

// Turns a 0/1 switch to its other value (0 to 1, 1 to 0) and redraws every view of the Document.
void flip(Document* doc, int* sw) {
    *sw = 1 - *sw;
    view_redraw_all(doc);
}

}  // namespace

void ui2_show_about() {
    // The dialog is owned here and deleted when the function returns; when the factory gives null,
    // nothing is shown.
    std::unique_ptr<Ui2SemiModalDialog> dialog(dlg_create_about_dialog(ui2_main_frame()));
    if (dialog) dialog->DoModal();
}

void ui2_toggle_auxiliary_lines(Document* doc) {
    if (!doc) return;
    doc->display.auxiliary_lines = !doc->display.auxiliary_lines;
    view_redraw_all(doc);
}

void ui2_toggle_curve(Document* doc) {
    if (doc) flip(doc, &doc->curves_shown);
}

void ui2_toggle_position_numbers(Document* doc) {
    if (!doc) return;
    const int was = doc->display.position_numbers;
    doc->display.position_numbers = 1 - was;
    if (was == 1) doc->shown_numbers.position = 0;
    view_redraw_all(doc);
}

void ui2_toggle_light_sources(Document* doc) {
    if (doc) flip(doc, &doc->display.light_sources);
}

void ui2_toggle_point_numbers(Document* doc) {
    if (!doc) return;
    // With the points hidden (ui2_view_points(-1, 0) reads their state), the numbers count as off,
    // so the flip below turns them on while the points are shown.
    if (!ui2_view_points(-1, 0)) doc->display.point_numbers = 0;
    ui2_view_points(1, 0);
    const int was = doc->display.point_numbers;
    doc->display.point_numbers = 1 - was;
    // Only turning the numbers off hides the points again.
    if (was == 1) ui2_view_points(0, 0);
    view_redraw_all(doc);
}

void ui2_toggle_2d_text(Document* doc) {
    if (!doc) return;
    flip(doc, &doc->text2d_switch);
    // This switch refreshes the command UI and does not redraw the views.
    input_refresh_command_ui();
}

void ui2_toggle_camera(Document* doc) {
    if (!doc) return;
    const int was = doc->display.camera;
    // The light sources take the camera's new value whatever they were: camera 0 gives camera 1
    // and light sources 1.
    doc->display.camera = 1 - was;
    doc->display.light_sources = 1 - was;
    view_redraw_all(doc);
}

void ui2_toggle_image_pane_border(Document* doc) {
    if (doc) flip(doc, &doc->settings.Zeige_bildplattenrand);
}

// Toolbars are neither hidden nor reset in the viewer.
void ui2_toolbar_command() {
    (void)ui2_main_frame();
}

void ui2_back_to_main_menu(Document* doc) {
    const int menu = ui2_current_menu(-1);
    // ui2_current_menu(-1) reads the current menu without changing it.
    if (menu == 37 || menu == 29 || menu == 28) projfile_undo_checkpoint(doc, 0);
    if (doc) {
        doc->display.auxiliary_lines = 0;
        doc->display.camera = 0;
        doc->display.light_sources = 0;
        doc->curves_shown = 0;
    }
    // The redraw and the switch to menu 1 run even when doc is null.
    view_redraw_all(doc);
    ui2_switch_menu(doc, 1);
}
