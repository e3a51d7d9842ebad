// Menus, bars and help as the frame calls them. There are no menus,
// images or help files to show.
#include "app/shell_services.h"

#include <QRect>
#include <QScreen>
#include <QWidget>

#include "app/app_settings.h"
#include "app/main_frame.h"
#include "app/message_boxes.h"
#include "model/document.h"
#include "projectfile/services_used.h"

void ui2_switch_menu(Document*, int) {}
void ui2_create_command_images(int, int) {}
void ui2_setup_toolbar_images(QToolBar*) {}
void ui2_free_command_images() {}
void ui2_free_selection_listeners() {}
int ui2_show_help(int, int) { return 0; }
// The manuals are not installed with the viewer yet: nothing is opened.
int ui2_open_manual(int) { return 0; }

void ui2_reset_dialog_placements(Document* doc) {
    if (doc) doc->settings.dont_show_message = 0;
    ui2_clear_dont_show_store();
    ui2_dialog_placement_key();
}

void ui2_move_window_onto_monitor(QWidget* window, const QRect& rect, int keep_inside) {
    if (window == nullptr) return;
    QRect r = rect;
    if (keep_inside) {
        if (QScreen* screen = window->screen()) {
            const QRect area = screen->availableGeometry();
            r.setWidth(std::min(r.width(), area.width()));
            r.setHeight(std::min(r.height(), area.height()));
            r.moveLeft(std::clamp(r.left(), area.left(), area.right() - r.width() + 1));
            r.moveTop(std::clamp(r.top(), area.top(), area.bottom() - r.height() + 1));
        }
    }
    window->setGeometry(r);
}


// The main window's modes are switched by the frame; without one there is
// nothing to switch.
void ui2_switch_main_view(Document*, int mode, int) {
    if (Ui2MainFrame* f = ui2_main_frame()) f->ShowMainView(mode);
}
