// Command-UI updates (see cmd_ui_updater.h).
#include "shell/cmd_ui_updater.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QToolBar>

#include <algorithm>
#include <vector>

#include "app/command_exec.h"
#include "app/services_used.h"
#include "shell/frame_access.h"
#include "foundation/command_ids.h"
#include "shell/dialog_bars.h"
#include "shell/main_frame.h"
#include "dialogs/number_pad.h"
#include "foundation/ui_texts.h"
#include "model/document.h"
#include "model/geometry_tables.h"
#include "model/groups.h"
#include "model/part_table.h"
#include "model/scales_images.h"
#include "model/services_used.h"

namespace {

// Check sets a check state. MenuText checks a menu item but writes a toggle text on any other
// target. Text writes a toggle text, or the plain number when the row has no name. Disabled only
// disables.
enum class Kind { Check, MenuText, Text, Disabled };

// A row's value: 0/1 (or a count); -1 when its source is missing (no view).
using Source = int (*)(Document*);

struct UpdateRow {
    int command;
    Kind kind;
    Source value;
    int name_id;  // the name of text kinds
};

template <uint32_t Bit>
int view_bit(Document*) {
    // One bit of the view's display flags; -1 when no flags are available, which leaves the item
    // untouched.
    const uint32_t* flags = ui2_view_display_flags();
    if (!flags) return -1;
    return (*flags & Bit) ? 1 : 0;
}

int numpad_shown(Document*) {
    Ui2MainFrame* frame = ui2_main_frame();
    return frame && frame->numpad() && frame->numpad()->isVisible() ? 1 : 0;
}

// DOC turns a document field or call into a 0/1 source that gives -1 for a null document. COUNT
// passes -1 as the second argument and returns the count unchanged, so its value can exceed 1.
#define DOC(expr) [](Document* d) -> int { return d ? ((expr) ? 1 : 0) : -1; }
#define COUNT(fn) [](Document* d) -> int { return d ? fn(d, -1) : -1; }

// Searched linearly by command, so the first row with a given command is the one used.
const UpdateRow kRows[] = {
    {kCmdObjects, Kind::Check, view_bit<0x1>, 0},
    {kCmdHiddenEdges, Kind::Check, view_bit<0x80>, 0},
    {kCmdAllAxes, Kind::Check, view_bit<0x400>, 0},
    {kCmdHatchingIslands, Kind::Check, view_bit<0x4000>, 0},
    {kCmdAntialiasing, Kind::Check, view_bit<0x800>, 0},
    {kCmdSmallAxes, Kind::Check, view_bit<0x8000>, 0},
    {kCmdReferencePointsCheck, Kind::Check, view_bit<0x10>, 0},
    {kCmdHatching, Kind::MenuText, view_bit<0x2000>, 24075},
    {kCmdMaterials, Kind::MenuText, view_bit<0x10000>, 24262},
    {kCmdDimensions, Kind::MenuText, DOC(d->dimension_switch), 24077},
    {kCmdTexts, Kind::MenuText, DOC(d->text2d_switch), 24076},
    {kCmdGrid, Kind::Text, view_bit<0x1000>, 16967},
    {kCmdPoints, Kind::Text, view_bit<0x8>, 16974},
    {kCmdReferencePoints, Kind::Text, view_bit<0x10>, 16976},
    {kCmdEdges, Kind::Text, view_bit<0x4>, 16971},
    {kCmdShaded, Kind::Text, view_bit<0x100>, 16972},
    {kCmdSolid, Kind::Text, view_bit<0x40>, 16975},
    {kCmdShadowPlane, Kind::Text, view_bit<0x200>, 24060},
    {kCmdAuxiliaryLines, Kind::Check, DOC(d->display.auxiliary_lines), 0},
    {kCmdCurve, Kind::Check, DOC(d->curves_shown), 0},
    {kCmdPositionNumbers, Kind::Check, DOC(d->display.position_numbers), 0},
    {kCmdLightSources, Kind::Check, DOC(d->display.light_sources), 0},
    {kCmdPointNumbers, Kind::Check, DOC(d->display.point_numbers), 0},
    {kCmdCamera, Kind::Check, DOC(d->display.camera), 0},
    {kCmdImagePaneBorder, Kind::Check, DOC(d->settings.Zeige_bildplattenrand), 0},
    {kCmdSectionSymbols, Kind::Check, DOC(d->display.section_symbols), 0},
    {kCmdSymbols, Kind::Check, DOC(d->display.symbols), 0},
    {kCmdEdgeBanding, Kind::Check, DOC(d->edge_banding_switch), 0},
    {kCmdTextBelowFlat, Kind::Check, DOC(d->settings.ansicht_text_unten_zeichnen), 0},
    {kCmdTextOnFlat, Kind::Check, DOC(d->settings.text_zu_label_zeichnen), 0},
    {kCmdRouterPath, Kind::Check, DOC(d->edge_router_switch), 0},
    {kCmdAxesRgb, Kind::Check, DOC(d->settings.AchsenFarbig), 0},
    {kCmdExtendedAxisLabels, Kind::Check, DOC(d->settings.achslabel_continuous), 0},
    {kCmdShowSun, Kind::Check, DOC(d->display.show_sun), 0},
    {kCmdAxoDimensions3d, Kind::Check, DOC(d->settings.axo_masstext_3d), 0},
    {kCmdTouchingFacesToDxf, Kind::Check, DOC(d->settings.add_touching_faces), 0},
    {kCmdBoldVerticalMenu, Kind::Check, DOC(d->settings.vmenu_fett), 0},
    {kCmdSmallDialogs, Kind::Check, DOC(d->settings.kleine_dialoge), 0},
    {kCmdBackgroundImage, Kind::Check, DOC(doc_background_image_shown(d, -1) > 0), 0},
    {kCmdGizmo, Kind::Check, DOC(doc_gizmo_enabled(d, -1)), 0},
    {kCmdPermaMode, Kind::Check, DOC(doc_perma_mode(d, -1)), 0},
    {kCmdUserCoordinates, Kind::Check, DOC(input_ucs_enabled(d, -1)), 0},
    {kCmdFooterInput, Kind::Check, DOC(doc_footer_input_active(*d)), 0},
    // Checked while the number pad shows.
    {kCmdNumpad, Kind::Check, numpad_shown, 0},
    {kCmdPartCount, Kind::Text, COUNT(doc_part_count), 0},
    {kCmdFaceCount, Kind::Text, COUNT(doc_face_count), 0},
    {kCmdEdgeCount, Kind::Text, COUNT(doc_edge_count), 0},
    {kCmdPointCount, Kind::Text, COUNT(doc_point_count), 0},
    {kCmdGroupCount, Kind::Text, COUNT(doc_group_count), 0},
    {kCmdAlwaysDisabled, Kind::Disabled, nullptr, 0},
};
#undef DOC
#undef COUNT

// A QPointer becomes null once its bar is destroyed; null entries are skipped while refreshing and
// removed on unregister.
std::vector<QPointer<QWidget>> g_update_bars;
// Incremented once per refresh pass and read through ui2_command_ui_pass_count.
int g_passes = 0;

class ActionTarget : public Ui2CmdUiTarget {
public:
    // The menu flag makes MenuText rows check the action instead of retitling it.
    ActionTarget(QAction* a, bool menu) : action_(a), menu_(menu) {}
    int command() const override { return ui2_action_command(action_); }
    bool is_menu_item() const override { return menu_; }
    void enable(bool on) override { action_->setEnabled(on); }
    void set_check(int state) override {
        // The action is made checkable first, because Qt ignores setChecked on an action that is
        // not checkable.
        action_->setCheckable(true);
        action_->setChecked(state != 0);
    }
    void set_text(const std::string& text) override {
        action_->setText(QString::fromStdString(text));
    }

private:
    QAction* action_;
    bool menu_;
};

// A control of a dialog bar: a button (text and check) or a text.
class ControlTarget : public Ui2CmdUiTarget {
public:
    explicit ControlTarget(QWidget* w) : widget_(w) {}
    // Reads the same "kv_command" property as ui2_action_command; 0 when it is unset.
    int command() const override { return widget_->property("kv_command").toInt(); }
    bool is_menu_item() const override { return false; }
    void enable(bool on) override { widget_->setEnabled(on); }
    // Only buttons can show a check state; labels and other widgets ignore it.
    void set_check(int state) override {
        if (auto* b = qobject_cast<QAbstractButton*>(widget_)) {
            b->setCheckable(true);
            b->setChecked(state != 0);
        }
    }
    // Buttons and labels take the text; other widgets ignore it.
    void set_text(const std::string& text) override {
        const QString t = QString::fromStdString(text);
        if (auto* b = qobject_cast<QAbstractButton*>(widget_))
            b->setText(t);
        else if (auto* l = qobject_cast<QLabel*>(widget_))
            l->setText(t);
    }

private:
    QWidget* widget_;
};

// Holds no state; its OnCmdMsg only forwards to ui2_update_command_ui.
const Ui2CmdUiUpdater g_updater;

}  // namespace

int Ui2CmdUiUpdater::OnCmdMsg(Document* doc, Ui2CmdUiTarget& target) const {
    return ui2_update_command_ui(doc, target);
}

// Returns 0 when the command has no row, so the caller can treat it as unhandled, and 1 otherwise,
// even when the value's source is missing.
int ui2_update_command_ui(Document* doc, Ui2CmdUiTarget& target) {
    const int id = target.command();
    const auto* row = std::find_if(std::begin(kRows), std::end(kRows),
                                   [id](const UpdateRow& r) { return r.command == id; });
    if (row == std::end(kRows)) return 0;
    if (row->kind == Kind::Disabled) {
        target.enable(false);
        return 1;
    }
    const int value = row->value(doc);
    if (value < 0) return 1;  // its source is missing: the item keeps its state
    // The name is loaded only for rows that carry a name id and is empty otherwise.
    const char* name = row->name_id ? string_load_resource(row->name_id, nullptr, 0) : "";
    switch (row->kind) {
        case Kind::Check:
            target.set_check(value);
            break;
        case Kind::MenuText:
            if (target.is_menu_item())
                target.set_check(value);
            else
                target.set_text(ui2_toggle_status_text_short(name, value));
            break;
        case Kind::Text:
            if (row->name_id)
                target.set_text(ui2_toggle_status_text_short(name, value));
            else
                target.set_text(std::to_string(value));
            break;
        case Kind::Disabled:
            break;
    }
    return 1;
}

int ui2_action_command(const QAction* action) {
    // 0 means the action has no command; every update loop skips such actions.
    return action ? action->property("kv_command").toInt() : 0;
}

void ui2_set_action_command(QAction* action, int command) {
    if (action) action->setProperty("kv_command", command);
}

// Updates only the menu's direct items as menu targets; submenus are skipped, not entered.
void ui2_update_menu_command_ui(Document* doc, QMenu* menu) {
    if (!menu) return;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator() || a->menu() || ui2_action_command(a) == 0) continue;
        ActionTarget t(a, true);
        g_updater.OnCmdMsg(doc, t);
    }
}

// Toolbar actions, including those that open menus, are updated as non-menu targets.
void ui2_update_bar_command_ui(Document* doc, QToolBar* bar) {
    if (!bar) return;
    for (QAction* a : bar->actions()) {
        if (a->isSeparator() || ui2_action_command(a) == 0) continue;
        ActionTarget t(a, false);
        g_updater.OnCmdMsg(doc, t);
    }
}

// Only direct children with a nonzero command are visited; widgets nested deeper are not reached.
void ui2_update_widget_command_ui(Document* doc, QWidget* bar) {
    if (!bar) return;
    for (QObject* o : bar->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->property("kv_command").toInt() == 0) continue;
        ControlTarget t(w);
        g_updater.OnCmdMsg(doc, t);
    }
}

void ui2_register_update_bar(QWidget* bar) {
    // There is no duplicate check, so a bar registered twice is updated twice in each pass.
    if (bar) g_update_bars.emplace_back(bar);
}

void ui2_unregister_update_bar(QWidget* bar) {
    // Also drops any bar that has already been destroyed.
    std::erase_if(g_update_bars,
                  [bar](const QPointer<QWidget>& p) { return p.isNull() || p == bar; });
}

int ui2_command_ui_pass_count() {
    return g_passes;
}

void ui2_refresh_command_ui(Ui2MainFrame* frame) {
    (void)frame;
    ++g_passes;
    // A copy: an update may register or drop a bar.
    const std::vector<QPointer<QWidget>> bars = g_update_bars;
    for (const QPointer<QWidget>& bar : bars) {
        // A bar hidden by its mode is skipped; one of a frame not yet shown
        // is updated, so the frame opens with the bars' states in place.
        if (!bar || bar->isHidden()) continue;
        // Dialog bars update themselves, toolbars go through ui2_update_bar_command_ui, and any
        // other registered widget is left alone.
        if (auto* dialog_bar = dynamic_cast<Ui2DialogBar*>(bar.data()))
            dialog_bar->OnUpdateCmdUI(&theDocument);
        else if (auto* tool_bar = qobject_cast<QToolBar*>(bar.data()))
            ui2_update_bar_command_ui(&theDocument, tool_bar);
    }
}

void ui2_refresh_main_frame_command_ui() {
    // Runs a pass only while a main frame or an active view window exists.
    if (ui2_main_frame() || ui2_active_view_window()) ui2_refresh_command_ui(ui2_main_frame());
}

// Connects at most once. aboutToBlock fires whenever the event loop is about to wait, so bars
// refresh each time the application goes idle. Without a dispatcher, installed stays false and a
// later call can try again.
void ui2_install_command_ui_idle_hook() {
    static bool installed = false;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (installed || !dispatcher) return;
    installed = true;
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [] {
        // No work is done while no bar is registered.
        if (!g_update_bars.empty()) ui2_refresh_command_ui(ui2_main_frame());
    });
}
