// Every command a user can reach in the started program on the sample
// project, reached as a user reaches it: the system pointer clicks the
// menu item, the toolbar button, the view-bar button or the context-menu
// item; in each wait of the command the pointer sweeps the view, inside and
// past its edges, clicks points of the model, and Esc ends it; a dialog is
// closed with its Cancel button. One row of the table is one command in one
// view. Items are found by their command ids, never by their texts (the
// recent-file items are made anew each time the File menu opens), and the
// live menus and bars are checked against the table, so that an item
// without a row or a row without an item fails.
//
// Left out: File > Exit (it ends the program). No item of the viewer starts
// an outside program.
#include "user_driving.h"

#include <QDockWidget>

#include <set>
#include <tuple>

#include "dialogs/library_panel.h"
#include "dialogs/number_pad.h"
#include "dialogs/project_tree.h"
#include "model/layers.h"
#include "model/part_visibility.h"
#include "plot/plot_sheets.h"
#include "shell/viewer_menu.h"
#include "views/plot_view_state.h"
#include "views/view_commands.h"
#include "views/view_services.h"

namespace KV_FILE_ID {
using namespace kvtest;

enum class From { Menu, Toolbar, Bar, ViewMenu, PartMenu };

// What a row leaves to be seen (bits; kRuns alone: only that it ends cleanly).
enum Result : unsigned {
    kRuns = 0,
    kDisabled = 1,       // the item is disabled: the click does nothing
    kWaits = 2,          // waits for input, each time with its prompt
    kDialog = 4,         // a dialog or message box, closed by the user
    kPopup = 8,          // a menu of its own, left with Esc
    kPlotShown = 16,     // the plot view shows afterwards
    kModelShown = 32,    // the 3D view shows afterwards
    kViewChanged = 64,   // the 3D view's layout, camera or display flags changed
    kSheetZoomed = 128,  // the plot view shows another window of the sheet
    kPanel = 256,        // a panel or the number pad comes or goes
    kPartsHidden = 512,  // fewer parts are visible
};

struct TableRow {
    From from;
    int menu;  // From::Menu: the menu's place in the menu bar
    int id;    // the command id of the item or button
    bool plot;
    unsigned result;
};

constexpr int kFile = 0, kMeasure = 1, kInfo = 2;
// The sheet menu and the sheet buttons of the plot view's bar (the first
// shows the sample's only sheet, the others are empty).
constexpr int kSheetMenu = 42134, kFirstSheetButton = 42135, kLastSheetButton = 42141;
constexpr int kZoom100 = 42124, kZoom50 = 42125, kZoom25 = 42126;

// The rows of one view that are the same in both: the menu bar (but the
// sheet outputs, enabled in the plot view only) and the toolbar.
#define KV_COMMON_ROWS(plot)                                                     \
    {From::Menu, kFile, kCmdFileOpen, plot, kDialog},                            \
        {From::Menu, kFile, kCmdRecentFileFirst, plot, kRuns},                   \
        {From::Menu, kMeasure, kCmdMeasureDistance, plot, kWaits | kModelShown}, \
        {From::Menu, kMeasure, kCmdMeasurePoint, plot, kWaits | kModelShown},    \
        {From::Menu, kInfo, kCmdProjectHeader, plot, kDialog},                   \
        {From::Menu, kInfo, kProjectTreeItem, plot, kPanel},                     \
        {From::Menu, kInfo, kCmdNumpad, plot, kPanel},                           \
        {From::Menu, kInfo, kLibraryPanelItem, plot, kPanel},                    \
        {From::Menu, kInfo, kCmdAbout, plot, kDialog},                           \
        {From::Toolbar, 0, kCmdFileOpen, plot, kDialog},                         \
        {From::Toolbar, 0, kCmdModelView, plot, kModelShown},                    \
        {From::Toolbar, 0, kCmdQuickLayers, plot, kDialog},                      \
        {From::Toolbar, 0, kCmdMeasureDistance, plot, kWaits | kModelShown},     \
        {From::Toolbar, 0, kCmdMeasurePoint, plot, kWaits | kModelShown},        \
        {From::Toolbar, 0, kCmdResetView, plot, kModelShown}, {                  \
        From::Toolbar, 0, kCmdAbout, plot, kDialog                               \
    }

const TableRow kTable[] = {
    // ---- in the 3D view ----
    KV_COMMON_ROWS(false),
    {From::Menu, kFile, kCmdPrintSheet, false, kDisabled},
    {From::Menu, kFile, kCmdExportSheetSvg, false, kDisabled},
    {From::Menu, kFile, kCmdExportSheetHpgl, false, kDisabled},
    {From::Toolbar, 0, kCmdPlotView, false, kPlotShown},
    {From::Bar, 0, kCmdTopView, false, kViewChanged},
    {From::Bar, 0, kCmdFrontView, false, kViewChanged},
    {From::Bar, 0, kCmdSideView, false, kViewChanged},
    {From::Bar, 0, kCmdOppositeFrontView, false, kViewChanged},
    {From::Bar, 0, kCmdOppositeSideView, false, kViewChanged},
    {From::Bar, 0, kCmdFourPanes, false, kViewChanged},
    {From::Bar, 0, kCmdAxonometry, false, kModelShown},
    {From::Bar, 0, kCmdPerspective, false, kViewChanged},
    // The row clicks without dragging: the band ends at the first button's
    // release with no size, and nothing zooms (a dragged rectangle is
    // UserDriving.ZoomRectangleZoomsToTheRectangle).
    {From::Bar, 0, kCmdZoomRectangle, false, kWaits},
    {From::Bar, 0, kCmdSolid, false, kViewChanged},
    {From::Bar, 0, kCmdEdges, false, kViewChanged},
    {From::Bar, 0, kCmdShaded, false, kViewChanged},
    {From::Bar, 0, kCmdShadowPlane, false, kViewChanged},
    {From::Bar, 0, kCmdMaterials, false, kModelShown},
    // The 3D view's context menu, opened where no part is.
    {From::ViewMenu, 0, kCmdPaneTopView, false, kViewChanged},
    {From::ViewMenu, 0, kCmdPaneFrontView, false, kViewChanged},
    {From::ViewMenu, 0, kCmdPaneSideView, false, kViewChanged},
    {From::ViewMenu, 0, kCmdOppositeTopView, false, kViewChanged},
    {From::ViewMenu, 0, kCmdOppositeFrontView, false, kViewChanged},
    {From::ViewMenu, 0, kCmdOppositeSideView, false, kViewChanged},
    {From::ViewMenu, 0, kCmdPaneAxonometry, false, kModelShown},
    {From::ViewMenu, 0, kCmdPanePerspective, false, kViewChanged},
    {From::ViewMenu, 0, kCmdPaneFourViews, false, kViewChanged},
    {From::ViewMenu, 0, kCmdPaneFourViewsPersp, false, kViewChanged},
    {From::ViewMenu, 0, kCmdPaneReset, false, kModelShown},
    {From::ViewMenu, 0, kCmdPaneEdges, false, kViewChanged},
    {From::ViewMenu, 0, kCmdPaneSolid, false, kViewChanged},
    {From::ViewMenu, 0, kCmdPaneShaded, false, kViewChanged},
    {From::ViewMenu, 0, kCmdPaneShadowPlane, false, kViewChanged},
    {From::ViewMenu, 0, kCmdSaveView, false, kDialog},
    // The part's context menu, opened on a part: its own items (they act on
    // that part) before the view's, which are the rows above.
    {From::ViewMenu, 0, kCmdSelectedVisible, false, kWaits},
    {From::ViewMenu, 0, kCmdAllVisible, false, kModelShown},
    {From::PartMenu, 0, kCmdOnlyThisVisible, false, kPartsHidden},
    {From::PartMenu, 0, kCmdThisInvisible, false, kPartsHidden},
    {From::PartMenu, 0, kCmdSelectedVisible, false, kModelShown},
    {From::PartMenu, 0, kCmdAllVisible, false, kModelShown},

    // ---- in the plot view (it has no context menu) ----
    KV_COMMON_ROWS(true),
    {From::Menu, kFile, kCmdPrintSheet, true, kDialog},
    {From::Menu, kFile, kCmdExportSheetSvg, true, kDialog},
    {From::Menu, kFile, kCmdExportSheetHpgl, true, kDialog},
    // The plot view's button in the plot view leaves the plot view shown.
    {From::Toolbar, 0, kCmdPlotView, true, kPlotShown},
    {From::Bar, 0, kCmdRefreshActiveSheet, true, kPlotShown},
    {From::Bar, 0, kCmdFitViewports, true, kPlotShown | kSheetZoomed},
    {From::Bar, 0, kCmdPlotZoomRectangle, true, kWaits | kPlotShown},
    {From::Bar, 0, kZoom100, true, kPlotShown | kSheetZoomed},
    {From::Bar, 0, kZoom50, true, kPlotShown | kSheetZoomed},
    {From::Bar, 0, kZoom25, true, kPlotShown | kSheetZoomed},
    {From::Bar, 0, kSheetMenu, true, kPopup | kPlotShown},
    {From::Bar, 0, kFirstSheetButton, true, kPlotShown},
    {From::Bar, 0, kFirstSheetButton + 1, true, kDialog},
    {From::Bar, 0, kFirstSheetButton + 2, true, kDialog},
    {From::Bar, 0, kFirstSheetButton + 3, true, kDialog},
    {From::Bar, 0, kFirstSheetButton + 4, true, kDialog},
    {From::Bar, 0, kFirstSheetButton + 5, true, kDialog},
    {From::Bar, 0, kLastSheetButton, true, kDialog},
};
#undef KV_COMMON_ROWS

const char* from_name(From f) {
    switch (f) {
        case From::Menu:
            return "menu";
        case From::Toolbar:
            return "toolbar";
        case From::Bar:
            return "view bar";
        case From::ViewMenu:
            return "view's context menu";
        case From::PartMenu:
            return "part's context menu";
    }
    return "";
}

// What the user sees of the program's state, before and after a row.
struct Seen {
    bool plot = false;
    bool four = false;
    int camera_type = 0;
    double window[4] = {};  // the camera's window
    uint32_t flags = 0;
    double sheet[4] = {};
    bool panels[3] = {};
    int visible_parts = 0;
};

class UserDrivingTable : public UserDriving {
protected:
    // Where the 3D view's context menu opens without a part under it, and
    // where the part's opens: the middle of the biggest part.
    static constexpr QPointF kEmptySpot{0.88, 0.22};

    QPoint part_spot() const {
        const std::vector<Point3> c = corners();
        Point3 m{};
        for (const Point3& p : c) m = {m.x + p.x, m.y + p.y, m.z + p.z};
        const double n = c.empty() ? 1.0 : static_cast<double>(c.size());
        return screen_of({m.x / n, m.y / n, m.z / n});
    }

    static Seen seen() {
        Seen s;
        s.plot = frame_->plot_view()->isVisible();
        WindowHandle v = frame_->proj_display()->msg_handle();
        s.four = platform_send_message(v, kViewMsgIsFourPane, 0, 0) != 0;
        if (const ViewCamera* c = view_msg_get_camera(v, s.four ? 1 : 0)) {
            s.camera_type = c->type;
            s.window[0] = c->x0, s.window[1] = c->x1, s.window[2] = c->y0, s.window[3] = c->y1;
        }
        if (auto* f = reinterpret_cast<const uint32_t*>(
                platform_send_message(v, kViewMsgDisplayFlags, 0, 0)))
            s.flags = *f;
        if (auto* p = reinterpret_cast<const PlotViewState*>(platform_send_message(
                frame_->plot_display()->msg_handle(), kViewMsgPlotView, 0, 0)))
            s.sheet[0] = p->x0, s.sheet[1] = p->x1, s.sheet[2] = p->y0, s.sheet[3] = p->y1;
        s.panels[0] = frame_->tree_bar()->isVisible();
        s.panels[1] = frame_->library_bar()->isVisible();
        s.panels[2] = frame_->numpad()->isVisible();
        for (int part = 1; part <= theDocument.parts.count; ++part)
            if (doc_part_is_visible(theDocument, part, 0, 0)) ++s.visible_parts;
        return s;
    }

    // The program as at the start of each row: the row's view, one
    // axonometric pane with the first camera, the sheet fitted, all parts
    // visible and no panel shown.
    void reset(bool plot) {
        frame_->tree_bar()->hide();
        frame_->library_bar()->hide();
        frame_->numpad()->hide();
        if (seen().visible_parts != theDocument.parts.count) {
            doc_show_all_parts(&theDocument);
            view_redraw_all(&theDocument);
        }
        ui2_switch_main_view(&theDocument, 1, 0);
        view_set_one_pane_camera(view_->msg_handle(), &first_camera_);
        ASSERT_TRUE(view_settle(view_));
        if (plot) {
            ui2_execute_command(&theDocument, kCmdPlotView, nullptr);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(frame_->plot_display()));
            ui2_execute_command(&theDocument, kCmdRefreshActiveSheet, nullptr);
            QCoreApplication::processEvents();
        }
    }

    // The live items of a source, as (from, menu, id) for the view shown.
    std::set<std::tuple<int, int, int>> live_items(bool plot) {
        std::set<std::tuple<int, int, int>> out;
        const auto add = [&](From f, int menu, int id) {
            out.insert({static_cast<int>(f), menu, id});
        };
        int m = 0;
        for (QAction* top : frame_->menuBar()->actions()) {
            if (!top->menu() || !top->isVisible()) continue;
            for (QAction* a : top->menu()->actions())
                if (!a->isSeparator() && a->isVisible() && ui2_action_command(a) != kCmdExit)
                    add(From::Menu, m, ui2_action_command(a));
            ++m;
        }
        for (QAction* a : frame_->viewer_toolbar()->actions())
            if (QWidget* w = frame_->viewer_toolbar()->widgetForAction(a); w && w->isVisible())
                add(From::Toolbar, 0, ui2_action_command(a));
        Ui2DialogBar* bar = plot ? static_cast<Ui2DialogBar*>(frame_->header_bar_plot())
                                 : static_cast<Ui2DialogBar*>(frame_->header_bar());
        for (QWidget* w : bar->controls())
            if (qobject_cast<QAbstractButton*>(w) && w->isVisible())
                add(From::Bar, 0, w->property("kv_control").toInt());
        if (!plot) {
            for (int id : context_menu_ids(at(false, kEmptySpot.x(), kEmptySpot.y())))
                add(From::ViewMenu, 0, id);
            // The part's own items, before the first separator.
            for (int id : context_menu_ids(part_spot(), true)) add(From::PartMenu, 0, id);
        } else {
            // A right click in the plot view opens no menu.
            EXPECT_TRUE(context_menu_ids(at(true, 0.5, 0.5)).empty());
        }
        return out;
    }

    // The ids of the context menu that a right click at a place opens.
    static std::vector<int> context_menu_ids(QPoint place, bool first_section = false) {
        std::vector<int> ids;
        Driver probe(echo_);
        probe.click(place, 3);
        probe.until([] { return QApplication::activePopupWidget() != nullptr; }, 1500);
        probe.then([&ids, first_section] {
            if (auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
                for (QAction* a : m->actions()) {
                    if (a->isSeparator() && first_section) break;
                    if (!a->isSeparator() && a->isVisible()) ids.push_back(a->data().toInt());
                }
        });
        probe.idle = [](Driver& d) {
            if (QApplication::activePopupWidget())
                d.key("Escape");
            else
                d.finish();
        };
        run(probe, 20000);
        return ids;
    }

    // The clicks that start a row's command.
    Row row_of(const TableRow& t, bool* disabled) {
        Row r;
        r.name = std::string(t.plot ? "plot view: " : "3D view: ") + from_name(t.from) + " " +
                 std::to_string(t.id);
        r.plot = t.plot;
        switch (t.from) {
            case From::Menu:
                r.start = [t, disabled](Driver& d) {
                    QMenuBar* bar = frame_->menuBar();
                    QAction* top = nullptr;
                    int m = 0;
                    for (QAction* a : bar->actions()) {
                        if (!a->menu() || !a->isVisible()) continue;
                        if (m++ == t.menu) top = a;
                    }
                    if (!top) return d.fail("no menu " + std::to_string(t.menu));
                    d.click(bar->mapToGlobal(bar->actionGeometry(top).center()));
                    d.until([top] { return top->menu()->isVisible(); });
                    // The items are looked up once the menu is open: some are
                    // made anew when it opens.
                    d.then([&d, top, t, disabled] {
                        QMenu* menu = top->menu();
                        for (QAction* a : menu->actions()) {
                            if (ui2_action_command(a) != t.id) continue;
                            *disabled = !a->isEnabled();
                            d.click(menu->mapToGlobal(menu->actionGeometry(a).center()));
                            return;
                        }
                        d.fail("no item " + std::to_string(t.id));
                    });
                };
                break;
            case From::Toolbar:
                r.start = [t](Driver& d) {
                    QAbstractButton* b = toolbar_button(frame_, t.id);
                    if (!b || !b->isVisible()) return d.fail("no toolbar button");
                    d.click(centre_of(b));
                };
                break;
            case From::Bar:
                r.start = [t](Driver& d) {
                    Ui2DialogBar* bar = t.plot
                                            ? static_cast<Ui2DialogBar*>(frame_->header_bar_plot())
                                            : static_cast<Ui2DialogBar*>(frame_->header_bar());
                    QAbstractButton* b = bar->button(t.id);
                    if (!b || !b->isVisible()) return d.fail("no bar button");
                    d.click(centre_of(b));
                };
                break;
            case From::ViewMenu:
            case From::PartMenu: {
                const bool part = t.from == From::PartMenu;
                r.start = [this, t, part](Driver& d) {
                    d.click(part ? part_spot() : at(false, kEmptySpot.x(), kEmptySpot.y()), 3);
                    d.until([] { return QApplication::activePopupWidget() != nullptr; });
                    d.then([&d, t] {
                        auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                        if (!m) return d.fail("the context menu did not open");
                        for (QAction* a : m->actions())
                            if (!a->isSeparator() && a->data().toInt() == t.id)
                                return d.click(m->mapToGlobal(m->actionGeometry(a).center()));
                        d.fail("no item " + std::to_string(t.id));
                    });
                };
                break;
            }
        }
        return r;
    }

    ViewCamera first_camera_{};
};

TEST_F(UserDrivingTable, EveryCommandSurvivesThePointerAndTheKeyboard) {
    first_camera_ = *view_msg_get_camera(view_->msg_handle(), 0);
    ASSERT_EQ(first_camera_.type, kCameraAxonometric) << "the sample opens in axonometry";

    // The table holds exactly the items the program offers.
    for (const bool plot : {false, true}) {
        SCOPED_TRACE(plot ? "plot view" : "3D view");
        reset(plot);
        const std::set<std::tuple<int, int, int>> live = live_items(plot);
        std::set<std::tuple<int, int, int>> table;
        for (const TableRow& t : kTable)
            if (t.plot == plot) table.insert({static_cast<int>(t.from), t.menu, t.id});
        for (const auto& [from, menu, id] : live)
            EXPECT_TRUE(table.count({from, menu, id}))
                << "no row for the " << from_name(From(from)) << " item " << id;
        for (const auto& [from, menu, id] : table)
            EXPECT_TRUE(live.count({from, menu, id}))
                << "the " << from_name(From(from)) << " has no item " << id;
    }

    for (const TableRow& t : kTable) {
        reset(t.plot);
        bool disabled = false;
        const Row row = row_of(t, &disabled);
        SCOPED_TRACE(row.name);
        const Seen before = seen();
        const Met met = drive(row);
        if (HasFatalFailure()) return;
        const Seen after = seen();
        EXPECT_EQ(disabled, (t.result & kDisabled) != 0) << "disabled";
        if (t.result & kDisabled) {
            EXPECT_EQ(met.waits + met.dialogs, 0) << "a disabled item did something";
            continue;
        }
        EXPECT_EQ(met.waits > 0, (t.result & kWaits) != 0) << met.waits << " waits";
        EXPECT_EQ(met.dialogs > 0, (t.result & kDialog) != 0) << met.dialogs << " dialogs";
        EXPECT_EQ(met.popups > 0, (t.result & kPopup) != 0) << met.popups << " menus";
        if (t.result & kPlotShown) {
            EXPECT_TRUE(after.plot) << "the plot view shows";
        }
        if (t.result & kModelShown) {
            EXPECT_FALSE(after.plot) << "the 3D view shows";
        }
        if (t.result & kViewChanged) {
            EXPECT_TRUE(after.four != before.four || after.camera_type != before.camera_type ||
                        after.flags != before.flags ||
                        std::memcmp(after.window, before.window, sizeof after.window) != 0)
                << "the 3D view did not change";
        }
        if (t.result & kSheetZoomed) {
            EXPECT_TRUE(std::memcmp(after.sheet, before.sheet, sizeof after.sheet) != 0)
                << "the plot view did not zoom";
        }
        const bool panels_changed = std::memcmp(after.panels, before.panels, sizeof after.panels);
        EXPECT_EQ(panels_changed, (t.result & kPanel) != 0) << "a panel";
        if (t.result & kPartsHidden) {
            EXPECT_LT(after.visible_parts, before.visible_parts);
        }
    }
    reset(false);
}

}  // namespace KV_FILE_ID
