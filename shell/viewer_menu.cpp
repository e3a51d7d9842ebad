// The viewer's menu 209 (see viewer_menu.h).
#include "shell/viewer_menu.h"

#include <QAction>
#include <QDockWidget>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>

#include <string>
#include <vector>

#include "foundation/command_ids.h"
#include "shell/cmd_ui_updater.h"
#include "shell/command_images.h"
#include "shell/dovud_app.h"
#include "shell/sheet_output_commands.h"
#include "app/services_used.h"
#include "shell/frame_access.h"
#include "foundation/ui_texts.h"
#include "platform/data_text.h"

namespace {

// Reads resource string `id` through string_load_resource and builds the QString from it as UTF-8;
// every visible menu and item text in this file comes through here.
QString text(int id) {
    return QString::fromUtf8(string_load_resource(id, nullptr, 0));
}

// Tags the action with its command id so that ui2_update_menu_command_ui and fill_recent can find
// it later. The triggered handler sends that id down the frame's command path; the lambda holds
// its own copy of `command`.
QAction* add_item(QMenu* menu, int text_id, int command) {
    QAction* a = menu->addAction(text(text_id));
    ui2_set_action_command(a, command);
    QObject::connect(a, &QAction::triggered, [command] { ui2_frame_command(command); });
    return a;
}

// The recent files between the open and the exit item: "&<k+1> <name>" with
// id 57616 + k, or a disabled "Last file" while the list is empty.
void fill_recent(QMenu* menu, QAction* before) {
    // Removes earlier recent-file items first, because fill_recent runs again each time File opens
    // and would otherwise stack copies. The disabled placeholder carries kCmdRecentFileFirst, so
    // it is swept as well.
    for (QAction* a : menu->actions()) {
        const int c = ui2_action_command(a);
        // The range includes kCmdRecentFileLast itself.
        if (c >= kCmdRecentFileFirst && c < kCmdRecentFileLast + 1) {
            menu->removeAction(a);
            delete a;
        }
    }
    std::vector<std::string> files;
    // Without an app the list stays empty and only the placeholder is shown.
    if (CDovudApp* app = ui2_app()) files = app->recent_files();
    if (files.empty()) {
        // The placeholder gets no triggered connection and is disabled, so choosing it does
        // nothing.
        auto* a = new QAction(text(61009), menu);
        ui2_set_action_command(a, kCmdRecentFileFirst);
        a->setEnabled(false);
        menu->insertAction(before, a);
        return;
    }
    // Shows at most 16 entries and ignores the rest. For example, the third file (k = 2) becomes
    // "&3 name" with command kCmdRecentFileFirst + 2.
    for (size_t k = 0; k < files.size() && k < 16; ++k) {
        // Only the file name is shown; the directory part is dropped. The name goes through
        // platform_data_text, but the "&k" prefix does not.
        const QString name = QFileInfo(QString::fromStdString(files[k])).fileName();
        auto* a = new QAction(QString("&%1 %2").arg(k + 1).arg(platform_data_text(name)), menu);
        const int command = kCmdRecentFileFirst + static_cast<int>(k);
        ui2_set_action_command(a, command);
        QObject::connect(a, &QAction::triggered, [command] { ui2_frame_command(command); });
        // Inserting each item before `before` keeps the items in list order, between the separator
        // and Exit.
        menu->insertAction(before, a);
    }
}

}  // namespace

// Does nothing when bar is null. clear() drops any earlier menus, so a second call rebuilds the
// bar rather than adding to it.
void ui2_build_viewer_menu(QMenuBar* bar, Document* doc, QDockWidget* tree) {
    if (!bar) return;
    bar->clear();
    bar->setProperty("kv_menu_id", kViewerMenuId);

    QMenu* file = bar->addMenu(text(61001));
    add_item(file, 61004, kCmdFileOpen);
    // The shown sheet on paper or into a file (plot view only).
    file->addSeparator();
    // The three output items are kept so that the File popup can enable them only in plot mode
    // each time it opens.
    QAction* outputs[] = {add_item(file, 61020, kCmdPrintSheet),
                          add_item(file, 61024, kCmdExportSheetSvg),
                          add_item(file, 61025, kCmdExportSheetHpgl)};
    file->addSeparator();
    // Exit is kept as the anchor that fill_recent inserts before.
    QAction* exit = add_item(file, 61005, kCmdExit);
    // Fills the recent files once now, so the items exist before the first popup and before the
    // accelerator names are added.
    fill_recent(file, exit);

    QMenu* measure = bar->addMenu(text(61002));
    add_item(measure, 61006, kCmdMeasureDistance);
    add_item(measure, 61007, kCmdMeasurePoint);

    QMenu* info = bar->addMenu(text(61003));
    add_item(info, 61008, kCmdProjectHeader);
    if (tree) {
        // The panel's own toggle: checked exactly while the panel is not hidden.
        QAction* a = tree->toggleViewAction();
        // kProjectTreeItem serves both as the text resource id and as the command id.
        a->setText(text(kProjectTreeItem));
        ui2_set_action_command(a, kProjectTreeItem);
        // No triggered connection is made here: the dock's own toggle action shows and hides the
        // panel.
        info->addAction(a);
    }
    // The number pad's check item (text "Numpad").
    add_item(info, 25555, kCmdNumpad);
    add_item(info, 40000, kCmdAbout);

    // One handler per popup; the `menu == file` checks limit the recent-file refill and the output
    // enabling to File.
    for (QMenu* menu : {file, measure, info}) {
        QObject::connect(menu, &QMenu::aboutToShow, [menu, exit, file, doc, outputs] {
            // The refill comes before the update so that the new recent-file items are updated
            // too.
            if (menu == file) fill_recent(file, exit);
            ui2_update_menu_command_ui(doc, menu);
            // This runs after ui2_update_menu_command_ui, so plot mode has the last word on these
            // three items.
            if (menu == file)
                for (QAction* a : outputs) a->setEnabled(ui2_is_plot_mode() != 0);
        });
    }
    // Runs after every item is added, so that all of them get their accelerator names.
    ui2_add_accelerator_names_to_menu_bar(bar);
}

// Looks through the top-level menus in bar order and inserts before the first item tagged
// kCmdAbout, then stops. If no menu holds About, nothing is added.
void ui2_add_panel_menu_item(QMenuBar* bar, QDockWidget* panel, int id) {
    if (!bar || !panel) return;
    for (QAction* top : bar->actions()) {
        QMenu* menu = top->menu();
        if (!menu) continue;
        for (QAction* about : menu->actions()) {
            if (ui2_action_command(about) != kCmdAbout) continue;
            // The dock's own toggle action keeps its check tied to the panel's visibility without
            // any connection here.
            QAction* a = panel->toggleViewAction();
            // A menu takes '&' for a mnemonic: the name keeps its own.
            a->setText(platform_data_text(text(id)));
            ui2_set_action_command(a, id);
            menu->insertAction(about, a);
            return;
        }
    }
}
