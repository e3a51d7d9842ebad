// The 3D view's context menu and view-menu commands, the reset of a view,
// the zoom rectangle and the grid command, against a fake 3D view with
// scripted answers (menus, questions and dialogs take queued answers).
#include <gtest/gtest.h>

#include <QTimer>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app/app_settings.h"
#include "app/command_exec.h"
#include "app/input_context.h"
#include "app/selection_state.h"
#include "input/prompts.h"
#include "platform/message_box.h"
#include "platform/popup_menu.h"
#include "tests/model/mesh_fixture.h"
#include "tests/support/fake_view.h"
#include "tests/support/test_document.h"
#include "views/view_camera.h"
#include "views/view_commands.h"
#include "views/view_menu_commands.h"

namespace KV_FILE_ID {
using namespace kvtest;

// Every test here starts from one box part, scripted message boxes and menus, and pane 0 of the
// fake view set up as an axonometric camera. The destructor turns scripting off and clears the
// shown menus, so recorded menus do not carry into the next test.
class ViewMenuTest : public ::testing::Test {
protected:
    // The box part makes the model one-part, and that decides which part items the context-menu
    // tests expect.
    ViewMenuTest() {
        add_box_part(d.d, {0, 0, 0}, {100, 60, 40});
        platform_message_box_set_scripted(true);
        platform_popup_menus_clear_shown();
        view_camera_init(&f.view.cameras[0], kCameraAxonometric, 60, 10, nullptr);
    }
    ~ViewMenuTest() override {
        platform_message_box_set_scripted(false);
        platform_popup_menus_clear_shown();
    }
    // d is the document under test. f.view is the fake view whose recorded calls the tests read
    // back: layout_calls, pane_camera_calls, history_pushes, commands and args.flags.
    StartedDocument d;
    FakeFrame f;
    WindowHandle view() { return &f.view; }

    // The last menu shown, as id -> (checkable, checked); separators left out.
    const PopupMenuItem* item(int id) const {
        // back() needs at least one shown menu, so item() and ids() may only follow a
        // view_context_menu call that showed one. An absent id gives nullptr, which the tests use
        // to check that an item is left out.
        const auto& items = platform_popup_menus_shown().back().items;
        for (const PopupMenuItem& i : items)
            if (!i.separator && i.id == id) return &i;
        return nullptr;
    }
    std::vector<int> ids() const {
        std::vector<int> out;
        for (const PopupMenuItem& i : platform_popup_menus_shown().back().items)
            out.push_back(i.separator ? 0 : i.id);
        return out;
    }
};

// ---- context menu --------------------------------------------------------------------------

TEST_F(ViewMenuTest, AxonometricPaneOffersResetAxoAndOnePaneOffersFourPanes) {
    f.view.args.flags = 0x1 | 0x40;  // solid only
    // With no answer queued the menu picks nothing and the call returns 0. The menu is still
    // recorded at the client point passed in.
    EXPECT_EQ(view_context_menu(d.d, view(), 0, 12, 34), 0);
    ASSERT_EQ(platform_popup_menus_shown().size(), 1u);
    EXPECT_EQ(platform_popup_menus_shown()[0].client_x, 12);
    EXPECT_EQ(platform_popup_menus_shown()[0].client_y, 34);
    // A one-part model: the part items are only their separator.
    const std::vector<int> want = {0,     41807, 41808, 41809, 43155, 43156, 43157,
                                   41810, 41811, 41816, 41823, 0,     41985, 0,
                                   41812, 41813, 41814, 41821, 0,     421};
    // The full order, with separators as 0; Reset Axo (41985) is present here because pane 0 is
    // axonometric in a single-pane layout.
    EXPECT_EQ(ids(), want);
    EXPECT_EQ(item(41807)->text, "XY-View");
    EXPECT_EQ(item(41985)->text, "Reset Axo");
    // Every listed item must be checkable; with this flag set and camera, only 41810 and 41813
    // among them are checked.
    struct Check {
        int id;
        bool checked;
    } checks[] = {{41810, true}, {41807, false}, {41816, false}, {41812, false},
                  {41813, true}, {41814, false}, {41821, false}};
    for (const Check& c : checks) {
        ASSERT_NE(item(c.id), nullptr) << c.id;
        EXPECT_TRUE(item(c.id)->checkable) << c.id;
        EXPECT_EQ(item(c.id)->checked, c.checked) << c.id;
    }
}

TEST_F(ViewMenuTest, PerspectiveAndFourPaneMenus) {
    view_camera_init(&f.view.cameras[0], kCameraPerspective, 0, 0, nullptr);
    // Compared with the first test, this flag set turns 41812, 41814 and 41821 on and 41813 off,
    // so the check marks follow args.flags. 41811 is checked where the axonometric pane had 41810.
    f.view.args.flags = 0x1 | 0x4 | 0x100 | 0x200;
    view_context_menu(d.d, view(), 0, 0, 0);
    EXPECT_EQ(item(41985), nullptr);
    ASSERT_NE(item(40256), nullptr);
    EXPECT_EQ(item(40256)->text, "Default camera");
    EXPECT_TRUE(item(41811)->checked);
    for (int id : {41812, 41814, 41821}) EXPECT_TRUE(item(id)->checked) << id;
    EXPECT_FALSE(item(41813)->checked);

    // Once four panes are set up, the menu for pane 3 reflects that pane's own camera and drops
    // 41816, Reset Axo and Default camera.
    ASSERT_EQ(view_set_four_pane_layout(d.d, view(), 3, 5), 1);
    view_context_menu(d.d, view(), 3, 0, 0);
    ASSERT_NE(item(41956), nullptr);
    EXPECT_TRUE(item(41956)->checked);
    EXPECT_EQ(item(41956)->text, "4views");
    EXPECT_EQ(item(41816), nullptr);
    EXPECT_TRUE(item(41809)->checked);  // pane 3 shows the side view
    EXPECT_EQ(item(41985), nullptr);
    EXPECT_EQ(item(40256), nullptr);
}

TEST_F(ViewMenuTest, ChosenViewTypeGoesToThatPaneAndTheSelectionIsCleared) {
    // A non-zero selection state, so that its reset to 0 after the choice can be seen.
    ui2_set_selection_state(4);
    // The scripted menu takes this queued answer as the picked item.
    platform_message_box_queue_answer(41808);
    EXPECT_EQ(view_context_menu(d.d, view(), 0, 5, 5), 41808);
    // Only pane 0, the pane the menu was opened on, gets the new camera, with one history push for
    // the change.
    EXPECT_EQ(f.view.cameras[0].type, 2);
    ASSERT_EQ(f.view.pane_camera_calls.size(), 1u);
    EXPECT_EQ(f.view.pane_camera_calls[0].first, 0);
    EXPECT_EQ(f.view.history_pushes, 1);
    EXPECT_EQ(ui2_selection_state(), 0);
    // A separator or outside every pane shows no menu.
    EXPECT_EQ(view_context_menu(d.d, view(), -1, 5, 5), -1);
    // Still one recorded menu: pane -1 returns -1 before any menu is shown.
    EXPECT_EQ(platform_popup_menus_shown().size(), 1u);
}

TEST_F(ViewMenuTest, AnyOtherChoiceTakesTheNormalCommandPath) {
    // 41916 is not a view type, so it is passed on as an ordinary command.
    platform_message_box_queue_answer(41916);
    EXPECT_EQ(view_context_menu(d.d, view(), 0, 5, 5), 41916);
    // The id is found at the current command-history index and in the fake view's command list.
    EXPECT_EQ(ui2_command_history_at(ui2_command_history_index()), 41916);
    EXPECT_EQ(f.view.commands, std::vector<int>{41916});
}

// ---- view-menu commands --------------------------------------------------------------------

TEST_F(ViewMenuTest, LayoutCommands) {
    // Each row gives the command, the start view type set first, and the layout and pane camera
    // types expected in the last layout call.
    struct Row {
        int id;
        int start_view;
        int layout;
        std::vector<int> types;
    } rows[] = {
        {41816, 5, 2, {1, 2, 3, 5}},
        {41823, 5, 2, {1, 2, 3, 6}},
        {41816, 7, 2, {1, 2, -3, 5}},
    };
    // Read back so it can be restored after the loop and later tests see the setting unchanged.
    const int start = ui2_start_view_type(-1, 0);
    for (const Row& r : rows) {
        // The start view type affects the result: the same 41816 with 7 instead of 5 gives a third
        // pane of type -3 instead of 3.
        ui2_start_view_type(1, r.start_view);
        EXPECT_EQ(view_pane_menu_command(d.d, view(), 0, r.id), 1);
        const auto& call = f.view.layout_calls.back();
        EXPECT_EQ(call.layout, r.layout) << r.id;
        std::vector<int> types;
        for (const ViewCamera& c : call.cameras) types.push_back(c.type);
        EXPECT_EQ(types, r.types) << r.id;
    }
    ui2_start_view_type(1, start);
    // One pane showing pane 2's camera.
    const ViewCamera pane2 = f.view.cameras[2];
    EXPECT_EQ(view_pane_menu_command(d.d, view(), 2, 41956), 1);
    EXPECT_EQ(f.view.layout_calls.back().layout, 1);
    EXPECT_EQ(ogl2_camera_records_equal(&f.view.cameras[0], &pane2), 1);
    // An id the pane menu does not handle returns 0.
    EXPECT_EQ(view_pane_menu_command(d.d, view(), 0, 4711), 0);
}

// Starting from pitch 60 and yaw 10, Reset Axo gives type 5 with pitch 23, yaw 50 and flags 4.
TEST_F(ViewMenuTest, ResetAxoRefitsWithTheDefaultAngles) {
    EXPECT_EQ(view_pane_menu_command(d.d, view(), 0, 41985), 1);
    EXPECT_EQ(f.view.cameras[0].type, 5);
    EXPECT_EQ(f.view.cameras[0].pitch, 23);
    EXPECT_EQ(f.view.cameras[0].yaw, 50);
    EXPECT_EQ(f.view.cameras[0].flags, 4);

    // Command 43117: the same for the single pane, all four in four panes.
    view_camera_init(&f.view.cameras[0], kCameraAxonometric, 60, 10, nullptr);
    // view_reset_axonometry takes only the document, yet it changes f.view, so it finds the view
    // itself rather than through an argument.
    view_reset_axonometry(d.d);
    EXPECT_EQ(f.view.cameras[0].pitch, 23);
    ASSERT_EQ(view_set_four_pane_layout(d.d, view(), 3, 5), 1);
    // Pane 4 is moved off the default pitch so that the reset of every pane can be seen; the reset
    // goes out as a layout call with layout 2.
    f.view.cameras[4].pitch = 70;
    view_reset_axonometry(d.d);
    EXPECT_EQ(f.view.layout_calls.back().layout, 2);
    EXPECT_EQ(f.view.cameras[4].pitch, 23);
}

TEST_F(ViewMenuTest, CameraBlockFromThePaneAfterYes) {
    view_camera_init(&f.view.cameras[0], kCameraPerspective, 0, 0, nullptr);
    f.view.cameras[0].eye = {1, 2, 3};
    f.view.cameras[0].target = {4, 5, 6};
    f.view.cameras[0].view_angle = 50;
    f.view.cameras[0].near_limit = 0.5;
    f.view.cameras[0].aspect = 2;
    // No leaves the document's camera as it was, though the command still returns 1.
    platform_message_box_queue_answer(IDNO);
    EXPECT_EQ(view_pane_menu_command(d.d, view(), 0, 42077), 1);
    EXPECT_NE(d->camera.eye[0], 1);
    platform_message_box_queue_answer(IDYES);
    // After Yes each field is copied: view_angle 50 to aperture, near_limit 0.5 to distance and
    // aspect 2 to b_zu_h.
    view_pane_menu_command(d.d, view(), 0, 42077);
    EXPECT_EQ(d->camera.eye[0], 1);
    EXPECT_EQ(d->camera.target[2], 6);
    EXPECT_EQ(d->camera.aperture, 50);
    EXPECT_EQ(d->camera.distance, 0.5);
    EXPECT_EQ(d->camera.b_zu_h, 2);
    // One question is shown per call, so the No answer did not stop the second call from asking
    // again.
    ASSERT_EQ(platform_message_box_shown().size(), 2u);
    EXPECT_EQ(platform_message_box_shown()[0].text, "Really make this view to Master camera ?");
}

TEST_F(ViewMenuTest, DisplaySwitchesAndRayTraces) {
    f.view.args.flags = 0x1 | 0x4 | 0x100;
    struct Row {
        int id;
        uint32_t flags_after;
    } rows[] = {{41813, 0x145}, {41821, 0x345}, {41812, 0x341}, {41814, 0x245}};
    // The rows run in order on the same flags, starting from 0x105. 41813 adds 0x40 (0x145), 41821
    // adds 0x200 (0x345), 41812 clears 0x4 (0x341), and 41814 clears 0x100 and sets 0x4 (0x245).
    for (const Row& r : rows) {
        EXPECT_EQ(view_pane_menu_command(d.d, view(), 0, r.id), 1);
        EXPECT_EQ(f.view.args.flags, r.flags_after) << r.id;
    }
    // Both ray-trace commands are recorded as pairs whose first value is the pane. Pane 2 with
    // 43443 gives 0, and pane 0 with 43455 gives 1.
    EXPECT_EQ(view_pane_menu_command(d.d, view(), 2, 43443), 1);
    EXPECT_EQ(view_pane_menu_command(d.d, view(), 0, 43455), 1);
    const std::vector<std::pair<uintptr_t, intptr_t>> want = {{2, 0}, {0, 1}};
    EXPECT_EQ(f.view.ray_traces, want);
    // 421, the last item of the context menu, is also handled and returns 1.
    EXPECT_EQ(view_pane_menu_command(d.d, view(), 0, 421), 1);
}

// ---- zoom rectangle ------------------------------------------------------------------------

TEST(ZoomSteps, FromTheFrameTime) {
    // The rows fit 400 ms (4 tenths) divided by the frame time, rounded down: 50 ms gives 8 and 30
    // ms gives 13. A frame time of 0 ms gives 40, 1000 ms still gives 1, and shift or no smoothing
    // gives a single step.
    struct Row {
        int smooth, tenths, shift;
        double ms;
        int steps;
    } rows[] = {{1, 4, 0, 50, 8}, {1, 4, 1, 50, 1},   {0, 4, 0, 50, 1},
                {1, 4, 0, 0, 40}, {1, 4, 0, 1000, 1}, {1, 4, 0, 30, 13}};
    for (const Row& r : rows)
        EXPECT_EQ(view_zoom_steps(r.smooth, r.tenths, r.shift, r.ms), r.steps) << r.ms;
}

class ZoomTest : public ViewMenuTest {
protected:
    ZoomTest() {
        // Pane 0 shows the window -1..1 in x and y, so the fractions in the scripts map to simple
        // coordinates.
        f.view.cameras[0].x0 = f.view.cameras[0].y0 = -1;
        f.view.cameras[0].x1 = f.view.cameras[0].y1 = 1;
        // Every read of the clock adds 50, so each measured frame takes 50 ms; the 8 steps
        // expected below rest on this.
        ui2_set_tick_source([this] { return now_ += 50; });
    }
    // The tick source is reset to empty so the lambda, which captures this, is not called after
    // the fixture is gone.
    ~ZoomTest() override { ui2_set_tick_source({}); }
    // A press at (x0, y0) of pane 0, a drag to (x1, y1) and its end, or a
    // cancel in place of the drag.
    void script(double x0, double y0, double x1, double y1, int modifiers, bool cancel) {
        // Timers with no delay fire only once the zoom command waits for input, and each queues
        // the next. So press, drag and end arrive in that order inside the command's loop.
        QTimer::singleShot(0, [=, this] {
            ui2_post_button_down(&f.view, 0, x0, y0, 1, modifiers, 1);
            QTimer::singleShot(0, [=, this] {
                if (cancel) {
                    // Posted in place of the drag, so the command sees a cancel after the first
                    // corner.
                    ui2_post_cancel_event(256, 0);
                    return;
                }
                ui2_post_drag_move(&f.view, 0, x1, y1, modifiers, 2);
                QTimer::singleShot(0, [] { ui2_finish_view_drag(0, 0, 1, 0, 3); });
            });
        });
    }
    unsigned now_ = 0;
};

TEST_F(ZoomTest, AnimatesInStepsToTheRectangle) {
    d->settings.lupen_einsteller_lupe_smooth = 1;
    d->settings.lupen_einsteller_lupe_zehntel = 4;
    // The corners sit at fractions (0.75, 0.25) and (0.25, 0.5) of the -1..1 window. x 0.25..0.75
    // becomes -0.5..0.5 and y 0.25..0.5 becomes -0.5..0, with the corners put in order.
    script(0.75, 0.25, 0.25, 0.5, 0, false);
    view_zoom_rectangle_command(d.d);
    // One frame measured (50 ms), then 8 steps.
    ASSERT_EQ(f.view.layout_calls.size(), 9u);
    const ViewCamera& last = f.view.cameras[0];
    EXPECT_DOUBLE_EQ(last.x0, -0.5);
    EXPECT_DOUBLE_EQ(last.x1, 0.5);
    EXPECT_DOUBLE_EQ(last.y0, -0.5);
    EXPECT_DOUBLE_EQ(last.y1, 0);
    EXPECT_EQ(last.type, 5);
    const ViewCamera& first_step = f.view.layout_calls[1].cameras[0];
    // The first step moves x0 an eighth of the way from -1 to -0.5.
    EXPECT_DOUBLE_EQ(first_step.x0, -1 + 0.5 / 8);
    // One history push per layout call: the measured frame and the 8 steps.
    EXPECT_EQ(f.view.history_pushes, 9);
    // Prompt row 1 is empty once the command returns.
    EXPECT_STREQ(input_prompt_text(1), "");
}

TEST_F(ZoomTest, ShiftZoomsAtOnceAndACancelChangesNothing) {
    // Modifier 2 skips the animation: one layout call goes straight to the final window.
    script(0.75, 0.25, 0.25, 0.5, 2, false);
    view_zoom_rectangle_command(d.d);
    ASSERT_EQ(f.view.layout_calls.size(), 1u);
    EXPECT_DOUBLE_EQ(f.view.cameras[0].x1, 0.5);

    // Cleared so the cancel case is judged on its own calls.
    f.view.layout_calls.clear();
    script(0.75, 0.25, 0.25, 0.5, 0, true);
    view_zoom_rectangle_command(d.d);
    EXPECT_TRUE(f.view.layout_calls.empty());

    // A perspective pane ends the command after the first corner.
    view_camera_init(&f.view.cameras[0], kCameraPerspective, 0, 0, nullptr);
    // Only the press is posted; the command returns after it, so no drag follows.
    QTimer::singleShot(0, [this] { ui2_post_button_down(&f.view, 0, 0.5, 0.5, 1, 0, 1); });
    view_zoom_rectangle_command(d.d);
    EXPECT_TRUE(f.view.layout_calls.empty());
    // The early end leaves no input context behind.
    EXPECT_EQ(ui2_current_input_context(), nullptr);
}

// ---- grid ----------------------------------------------------------------------------------

TEST_F(ViewMenuTest, GridCommandOnAndOff) {
    // Local names for the grid bit and the checkerboard bit of args.flags.
    constexpr uint32_t kGrid = 0x1000, kCheckerboard = 0x20000;
    const double spacing[3] = {250.125, 100, 80};
    std::copy(spacing, spacing + 3, d->grid_spacing);
    // Grid snap starts on so that the cancel turning it off can be seen.
    d->settings.snap_raster = 1;
    f.view.args.flags = 0x1 | kCheckerboard;

    // Cancel: spacings as they were, grid snap off, grid off again.
    platform_message_box_queue_answer(2);
    view_grid_command(d.d);
    // Only the grid bit is touched: the checkerboard bit survives the cancel.
    EXPECT_EQ(f.view.args.flags, 0x1u | kCheckerboard);
    EXPECT_EQ(d->settings.snap_raster, 0);
    // The document's spacing stays at 250.125 after the cancel.
    EXPECT_EQ(d->grid_spacing[0], 250.125);

    // OK: the spacings become their stored copies, grid snap on, grid shown.
    platform_message_box_queue_answer(1);
    view_grid_command(d.d);
    EXPECT_EQ(f.view.args.flags & kGrid, kGrid);
    EXPECT_EQ(d->settings.snap_raster, 1);
    // The saved copies keep the exact values, 250.125 and 80.
    EXPECT_EQ(d->settings.grid_spacing_saved[0], 250.125);
    EXPECT_EQ(d->settings.grid_spacing_saved[2], 80);

    // A grid that is shown is only switched off: no dialog, whose missing
    // answer would count as a cancel.
    d->grid_spacing[0] = 999;
    view_grid_command(d.d);
    EXPECT_EQ(f.view.args.flags & kGrid, 0u);
    EXPECT_EQ(d->settings.snap_raster, 1);
    // The 999 set before was not saved and snap stays on; only the display bit changed.
    EXPECT_EQ(d->settings.grid_spacing_saved[0], 250.125);

    // An x spacing of 0 counts as a cancel.
    d->grid_spacing[0] = 0;
    platform_message_box_queue_answer(1);
    view_grid_command(d.d);
    EXPECT_EQ(f.view.args.flags & kGrid, 0u);
    // Snap goes off as for the cancel above, though OK was queued.
    EXPECT_EQ(d->settings.snap_raster, 0);
}

}  // namespace KV_FILE_ID
