// Display flags, view commands, frame access and the display-switch
// commands, over a fake 3D view in the frame's place.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/app_settings.h"
#include "shell/cmd_ui_updater.h"
#include "app/input_context.h"
#include "app/command_exec.h"
#include "shell/display_switch_commands.h"
#include "app/services_used.h"
#include "shell/frame_access.h"
#include "shell/menu_table.h"
#include "app/message_boxes.h"
#include "fake_view.h"
#include "dimensions/dimension_display.h"
#include "dimensions/dimension_table.h"
#include "input/point_services.h"
#include "model/pens.h"
#include "model/services_used.h"
#include "partslist/list_defs.h"
#include "platform/message_box.h"
#include "plot/plot_sheets.h"
#include "projectfile/undo.h"
#include "test_document.h"
#include "views/display_toggles.h"
#include "views/view_commands.h"

namespace KV_FILE_ID {
using namespace kvtest;

using OptionFn = int (*)(int);

// Pairs an option accessor with the bit that option adds to the word from ui2_view_start_flags;
// each accessor reads the stored value when given -1 and otherwise stores its argument.
struct OptionRow {
    OptionFn option;
    uint32_t bit;
};
// Fourteen rows, one per option, each with its own bit; SavedOptions walks this table by index up
// to a fixed 14, so a new row also needs that count raised.
const OptionRow kOptions[] = {
    {ui2_option_all_axes, 0x400},
    {ui2_option_antialiasing, 0x800},
    {ui2_option_edges, 0x4},
    {ui2_option_small_axes, 0x8000},
    {ui2_option_materials, 0x10000},
    {ui2_option_grid, 0x1000},
    {ui2_option_checkerboard_grid, 0x20000},
    {ui2_option_reference_points, 0x10},
    {ui2_option_shadow_plane, 0x200},
    {ui2_option_shaded, 0x100},
    {ui2_option_hatching, 0x2000},
    {ui2_option_hatching_islands, 0x4000},
    {ui2_option_solid, 0x40},
    {ui2_option_hidden_edges, 0x80},
};

// Saves the fourteen options and puts them back.
struct SavedOptions {
    // One stored value per row of kOptions, in the same order.
    int values[14];
    SavedOptions() {
        // Asking with -1 only reads, as QueryOnlyReads shows, so taking the snapshot changes no
        // option.
        for (int i = 0; i < 14; ++i) values[i] = kOptions[i].option(-1);
    }
    ~SavedOptions() {
        // Writes each saved value back, so a test that switches options on or off leaves the
        // global options as it found them, even when a fatal assertion ends the test early.
        for (int i = 0; i < 14; ++i) kOptions[i].option(values[i]);
    }
};

// ---- options and switches ---------------------------------------------------------------

TEST(ViewOptions, StartFlagsFromTheOptions) {
    // With every option at its coded default the start word is 0xEF45; traced against kOptions,
    // the bits of grid, checkerboard grid, materials, reference points and hidden edges are the
    // ones absent from it.
    SavedOptions saved;
    ui2_read_settings(nullptr, &theDocument);  // the coded defaults
    EXPECT_EQ(ui2_view_start_flags(), 0xEF45u);
    for (const OptionRow& o : kOptions) o.option(0);
    // With all fourteen options off only 0x1 remains, so that bit comes from outside the table and
    // stays set in every case checked here.
    EXPECT_EQ(ui2_view_start_flags(), 0x1u);
    // Each option switched on alone must add exactly its own bit, which catches two rows sharing
    // or swapping a bit.
    for (const OptionRow& o : kOptions) {
        o.option(7);  // any non-zero value is stored as 1
        EXPECT_EQ(o.option(-1), 1);
        EXPECT_EQ(ui2_view_start_flags(), 0x1u | o.bit) << std::hex << o.bit;
        // Back to zero before the next row, so each expected word holds a single table bit.
        o.option(0);
    }
}

TEST(ViewOptions, QueryOnlyReads) {
    // The accessor answers the value it holds afterwards: -1 reads without writing, and storing 5
    // answers 1 because non-zero values are kept as 1.
    SavedOptions saved;
    ui2_option_shaded(0);
    EXPECT_EQ(ui2_option_shaded(-1), 0);
    EXPECT_EQ(ui2_option_shaded(5), 1);
    EXPECT_EQ(ui2_option_shaded(-1), 1);
}

// The ui2_view_* switches take the wanted value (-1 to ask) and whether to redraw, and answer the
// state of the flag word afterwards, so a refused or coupled change shows in the return value.
TEST(ViewSwitches, ToggleCouplingsShowInTheAnswer) {
    FakeFrame f;
    f.view.args.flags = 0x1 | 0x4;       // edges on, shaded off
    // With shaded off, turning edges off would leave nothing drawn, so the call keeps the edge bit
    // and answers 1.
    EXPECT_EQ(ui2_view_edges(0, 1), 1);  // refused: nothing else would show
    EXPECT_EQ(f.view.args.flags & 0x4u, 0x4u);

    f.view.args.flags = 0x1;
    f.view.redraws = 0;
    // Turning all axes on from a bare word also sets the small-axes bit 0x8000, and redraw 1 costs
    // exactly one redraw.
    EXPECT_EQ(ui2_view_all_axes(1, 1), 1);
    EXPECT_EQ(f.view.args.flags & 0x8000u, 0x8000u);
    EXPECT_EQ(f.view.redraws, 1);

    TestDocument doc;
    f.view.args.flags = 0x1 | 0x4;
    // Materials on pulls in the shaded bit 0x100 along with its own 0x10000; switching materials
    // off again does not take shading away.
    EXPECT_EQ(ui2_view_materials(doc.d, 1, 1), 1);
    EXPECT_EQ(f.view.args.flags & 0x10100u, 0x10100u);
    EXPECT_EQ(ui2_view_materials(doc.d, 0, 1), 0);
    EXPECT_EQ(f.view.args.flags & 0x100u, 0x100u);  // shaded stays

    f.view.args.flags = 0x1 | 0x4;  // shaded off while edges are on
    // Shaded goes on first so that edges may go off; shaded off is then accepted only by bringing
    // the edge bit back, which the last check shows.
    EXPECT_EQ(ui2_view_shaded(1, 0), 1);
    EXPECT_EQ(ui2_view_edges(0, 0), 0);
    EXPECT_EQ(ui2_view_shaded(0, 0), 0);
    EXPECT_EQ(f.view.args.flags & 0x4u, 0x4u);  // the edges came back
}

TEST(ViewSwitches, EqualValueOrQueryChangesNothing) {
    // A query, or setting a flag to the value it already has, neither touches the word nor
    // redraws.
    FakeFrame f;
    f.view.args.flags = 0x1001;
    EXPECT_EQ(ui2_view_grid(-1, 1), 1);
    EXPECT_EQ(ui2_view_grid(1, 1), 1);
    EXPECT_EQ(f.view.args.flags, 0x1001u);
    EXPECT_EQ(f.view.redraws, 0);
    EXPECT_EQ(ui2_view_grid(0, 0), 0);  // a change without redraw
    EXPECT_EQ(f.view.redraws, 0);
}

TEST(ViewSwitches, NothingWithoutFrameViewOrFlagWord) {
    // No FakeFrame exists yet, so there is no frame link: each switch answers 0 and changes
    // nothing.
    EXPECT_EQ(ui2_view_objects(-1, 0), 0);
    EXPECT_EQ(ui2_view_grid(1, 1), 0);
    {
        Ui2FrameLink empty;  // a frame without a 3D view
        // The link is unset again before the local frame goes out of scope, so the global link
        // does not outlive it.
        ui2_set_frame_link(&empty);
        EXPECT_EQ(ui2_view_objects(-1, 0), 0);
        ui2_set_frame_link(nullptr);
    }
    FakeFrame f;
    // The fake view now ignores the display-flags request, so the switches have no word to work
    // on: they answer 0, no redraw follows and the word keeps the 0xEF45 the fake starts with.
    f.view.answers_flags = false;
    EXPECT_EQ(ui2_view_objects(-1, 0), 0);
    EXPECT_EQ(ui2_view_objects(0, 1), 0);
    EXPECT_EQ(f.view.redraws, 0);
    EXPECT_EQ(f.view.args.flags, 0xEF45u);
}

// ---- view commands through the executor --------------------------------------------------

TEST(ViewCommands, ThroughTheExecutor) {
    // Each row: a command id, the layout the fake view must receive in its single layout call, and
    // the camera types handed over with it, one per pane.
    struct Row {
        int id;
        int layout;              // 1 one pane, 2 four panes
        std::vector<int> types;  // of the cameras handed over
    } rows[] = {
        {1011, 1, {1}},
        {1016, 1, {6}},
        {43156, 1, {-2}},
        {1014, 2, {1, 2, 3, 5}},
    };
    FakeFrame f;
    // Cleared per row so that exactly one layout call per command is checked, not the calls of
    // earlier rows.
    for (const Row& r : rows) {
        f.view.layout_calls.clear();
        ui2_execute_command(&theDocument, r.id, nullptr);
        ASSERT_EQ(f.view.layout_calls.size(), 1u) << r.id;
        const auto& call = f.view.layout_calls[0];
        EXPECT_EQ(call.layout, r.layout) << r.id;
        std::vector<int> types;
        for (const ViewCamera& c : call.cameras) types.push_back(c.type);
        EXPECT_EQ(types, r.types) << r.id;
    }
    // The stored start view type, read with mode -1, feeds the four-pane command: set to 7, the
    // third pane's camera becomes type -3 instead of 3; mode 1 writes the old value back.
    const int start = ui2_start_view_type(-1, 0);
    ui2_start_view_type(1, 7);
    ui2_execute_command(&theDocument, 1014, nullptr);
    EXPECT_EQ(f.view.layout_calls.back().cameras[2].type, -3);
    ui2_start_view_type(1, start);

    // A command that is not a layout change is forwarded to the view as it is, and it is the only
    // command the fake records in this test.
    ui2_execute_command(&theDocument, 41916, nullptr);
    EXPECT_EQ(f.view.commands, std::vector<int>{41916});
}

TEST(ViewCommands, PointsOffClearPointNumbersAndRefreshes) {
    FakeFrame f;
    // Command 1026 clears the points bit 0x8 in the view's flags and with it the document's point
    // numbers.
    f.view.args.flags = 0x1 | 0x8 | 0x4;
    theDocument.display.point_numbers = 1;
    ui2_execute_command(&theDocument, 1026, nullptr);
    EXPECT_EQ(f.view.args.flags & 0x8u, 0u);
    EXPECT_EQ(theDocument.display.point_numbers, 0);

    // 40465 runs without a pass of the command-UI updater, while 1028 triggers at least one; the
    // counter is read fresh before each, so only that command's passes count.
    int passes = ui2_command_ui_pass_count();
    ui2_execute_command(&theDocument, 40465, nullptr);
    EXPECT_EQ(ui2_command_ui_pass_count(), passes);
    passes = ui2_command_ui_pass_count();
    ui2_execute_command(&theDocument, 1028, nullptr);
    EXPECT_GT(ui2_command_ui_pass_count(), passes);
}

TEST(ViewCommands, NothingWithoutAView) {
    // Without a frame, setting the view type and the four-pane layout answer 0, the layout
    // commands have no effect and 1026 leaves point numbers as they were; the flag is reset at the
    // end for later tests.
    EXPECT_EQ(ui2_set_view_type(&theDocument, 1, 0), 0);
    EXPECT_EQ(ui2_view_four_pane_layout(&theDocument), 0);
    ui2_execute_command(&theDocument, 1011, nullptr);
    ui2_execute_command(&theDocument, 1014, nullptr);
    theDocument.display.point_numbers = 1;
    ui2_execute_command(&theDocument, 1026, nullptr);
    EXPECT_EQ(theDocument.display.point_numbers, 1);
    theDocument.display.point_numbers = 0;
}

// ---- frame access ---------------------------------------------------------------------------

TEST(FrameAccess, CameraTypes) {
    // The -9 start values show that even without a frame both outputs are written, as 0.
    int type = -9, four = -9;
    ui2_view_camera_type(&type, &four);
    EXPECT_EQ(type, 0);
    EXPECT_EQ(four, 0);

    FakeFrame f;
    // In four-pane mode the single-camera type reads 0 while four reads 1; only in one-pane mode
    // does camera 0's type come through.
    f.view.four = 1;
    ui2_view_camera_type(&type, &four);
    EXPECT_EQ(type, 0);
    EXPECT_EQ(four, 1);

    f.view.four = 0;
    f.view.cameras[0].type = 5;
    ui2_view_camera_type(&type, &four);
    EXPECT_EQ(type, 5);
    EXPECT_EQ(four, 0);

    f.view.four = 1;
    f.view.pane_types[3] = -3;
    // ui2_pane_camera_type reads the camera type of the pane the event names, here pane 3.
    InputEvent event;
    event.pane = 3;
    EXPECT_EQ(ui2_pane_camera_type(&event), -3);
}

TEST(FrameAccess, SwitchMainView) {
    TestDocument doc;
    // A dimension whose display was built: the plot view's sheet lets it go
    // (its drawing is the sheet's) when the model view comes back.
    ASSERT_EQ(dim_add(doc.d), 1);
    // Marking the cache of dimension 0 valid by hand lets the blocks below see whether a switch
    // releases it.
    const auto dimension_built = [&] { return dim_display_cache(doc.d, 0, 1)->valid == 1; };
    dim_display_cache(doc.d, 0, 1)->valid = 1;
    {
        // The fake frame starts in mode 2; asking for mode 2 again does nothing, so the cache
        // stays valid and the mode stays.
        FakeFrame f(2);
        ui2_switch_main_view(doc.d, 2, 4);
        EXPECT_TRUE(dimension_built()) << "the mode it has: nothing happens";
        EXPECT_EQ(f.link.mode, 2);
    }
    {
        // The parts-list mode brings the parts-list menu; the window and the
        // list it shows are tested with the widgets.
        FakeFrame f(1);
        // Two parts lists, the second given id 7, give the mode-3 switch something to show; the
        // menu moves from 1 to 66.
        pl_add_list(doc.d);
        pl_add_list(doc.d);
        pl_set_list_id(doc.d, 2, 7);
        ui2_current_menu(1);
        ui2_switch_main_view(doc.d, 3, 2);
        EXPECT_EQ(f.link.mode, 3);
        EXPECT_EQ(ui2_current_menu(-1), 66);
    }
    {
        // Starting in mode 2 with menu 45, two sheets (the second current) and pen 3 edited, the
        // switch to mode 1 releases the dimension caches, keeps sheet 2 current, keeps green 0.5
        // of pen 3 and selects menu 1.
        FakeFrame f(2);
        ui2_current_menu(45);
        doc_set_pen_colour(doc.d, 3, 0, 0.25, 0.5, 0.75);
        ASSERT_EQ(plot_create_sheet(doc.d, "A", 0), 1);
        ASSERT_EQ(plot_create_sheet(doc.d, "B", 0), 1);
        dim_display_cache(doc.d, 0, 1)->valid = 1;
        ui2_switch_main_view(doc.d, 1, 0);
        EXPECT_FALSE(dimension_built()) << "the sheet's dimension displays are let go";
        EXPECT_EQ(plot_current_sheet(doc.d, 0), 2) << "a plot view without sheet keeps it";
        double r = 0, g = 0, b = 0;
        doc_pen_colour(*doc.d, 3, 0, &r, &g, &b);
        EXPECT_DOUBLE_EQ(g, 0.5);  // the edited colours are the drawing's again
        EXPECT_EQ(f.link.mode, 1);
        EXPECT_EQ(ui2_current_menu(-1), 1);
    }
    // The global menu is reset so later tests start from menu 0.
    ui2_current_menu(0);
}

TEST(FrameAccess, OpenSheetViewShowsTheSheetAskedForOrTheCurrentOne) {
    TestDocument doc;
    ASSERT_EQ(plot_create_sheet(doc.d, "Only", 0), 1);
    const int id = plot_sheet_id(*doc, 1);
    ASSERT_GT(id, 0);
    {
        FakeFrame f(1);
        f.plot.answers_plot = true;
        // Sheet argument 0 means the current sheet, here the only one; the view switches to mode 2
        // and the fake plot view receives that sheet's id.
        plot_open_sheet_view(doc.d, 1, 0);
        EXPECT_EQ(f.link.mode, 2);
        EXPECT_EQ(f.plot.plot_record.sheet_id, id);
    }
    ASSERT_EQ(plot_create_sheet(doc.d, "Second", 0), 1);
    plot_current_sheet(doc.d, 1);
    {
        FakeFrame f(1);
        f.plot.answers_plot = true;
        // Asking for sheet 2 while sheet 1 is current shows sheet 2 and makes it current.
        plot_open_sheet_view(doc.d, 1, 2);
        EXPECT_EQ(f.plot.plot_record.sheet_id, plot_sheet_id(*doc, 2));
        EXPECT_EQ(plot_current_sheet(doc.d, 0), 2) << "the sheet shown becomes current";
    }
    ui2_current_menu(0);
}

TEST(FrameAccess, SwitchMenu) {
    TestDocument doc;
    FakeFrame f(2);
    ui2_current_menu(45);
    // The reselect counter proves that switching to the menu already current does no work at all.
    const int reselected = ui2_menu_reselect_count();
    ui2_switch_menu(doc.d, 45);  // the current menu: nothing
    EXPECT_EQ(ui2_menu_reselect_count(), reselected);
    EXPECT_EQ(f.link.mode, 2);

    ui2_switch_menu(doc.d, 1);  // leaves the plot view first
    EXPECT_EQ(f.link.mode, 1);
    EXPECT_EQ(ui2_current_menu(-1), 1);

    // Both switches are cleared first so each call's effect shows: menu 41 raises only
    // dimension_switch, menu 52 raises text2d_switch.
    doc->dimension_switch = 0;
    doc->text2d_switch = 0;
    ui2_switch_menu(doc.d, 41);
    EXPECT_EQ(doc->dimension_switch, 1);
    EXPECT_EQ(doc->text2d_switch, 0);
    ui2_switch_menu(doc.d, 52);
    EXPECT_EQ(doc->text2d_switch, 1);
    ui2_current_menu(0);
}

TEST(FrameAccess, PickToleranceIsHalfTheApertureShareOfTheWindowWidth) {
    StartedDocument doc;  // the coded default aperture, 0.02
    FakeFrame f;
    f.view.cameras[0].type = 1;
    // Each row gives the window's x extent and the radius expected: half of width times aperture,
    // e.g. 100 × 0.02 / 2 = 1, 2500 × 0.02 / 2 = 25, and 100 × 0.05 / 2 = 2.5 once the aperture is
    // 0.05.
    struct Row {
        double left, right;  // the window's x extent
        double tolerance, tolerance_at_005;
    } rows[] = {
        {0, 100, 1, 2.5},
        {-1250, 1250, 25, 62.5},
        {3, 3.5, 0.005, 0.0125},
    };
    // Factor 0.0 does not write the setting, so the first pass runs on the default aperture; the
    // second pass overwrites GenauRadius and checks the same rows again.
    for (const double factor : {0.0, 0.05}) {
        if (factor > 0) doc->settings.GenauRadius = factor;
        for (const Row& r : rows) {
            SCOPED_TRACE(testing::Message() << "window " << r.left << ".." << r.right << " factor "
                                            << doc->settings.GenauRadius);
            // Only the x extent varies; the y extent 0..50 and the depth range stay fixed, so the
            // radius follows the window width alone.
            ogl2_camera_set_window(&f.view.transforms[0], kViewOrthographic, r.left, r.right, 0, 50,
                                   -1000, 1000);
            PickContext pick{};
            ui2_pick_from_view_point(doc.d, &f.view, 0, 1, 0.5, 0.5, &pick, nullptr);
            EXPECT_NEAR(pick.pick_radius, factor > 0 ? r.tolerance_at_005 : r.tolerance, 1e-12);
        }
    }
}

TEST(FrameAccess, PickFromAnEvent) {
    StartedDocument doc;
    FakeFrame f;
    f.view.cameras[0].type = 1;
    ViewTransform& vt = f.view.transforms[0];
    // In a 100 by 50 window the cursor at 0.25, 0.5 of the pane maps to 25, 25 in window units,
    // and settings.depth supplies the z of 10.
    ogl2_camera_set_window(&vt, kViewOrthographic, 0, 100, 0, 50, -1000, 1000);
    PointInputSettings settings;
    settings.depth = 10;
    InputEvent event;
    event.window = &f.view;
    event.pane = 0;
    event.x = 0.25;
    event.y = 0.5;
    // Modifier word 5 comes out as ctrl and alt set and shift clear.
    event.modifiers = 5;
    PickContext pick{};
    pick.typed_text = "old";
    ui2_pick_from_event(doc.d, &event, &pick, &settings);
    EXPECT_DOUBLE_EQ(pick.cursor_x, 25);
    EXPECT_DOUBLE_EQ(pick.cursor_y, 25);
    EXPECT_DOUBLE_EQ(pick.snapped_x, 25);  // the snapped point starts at the cursor
    EXPECT_DOUBLE_EQ(pick.snapped_y, 25);
    EXPECT_NEAR(pick.cursor_plane_s, 25, 1e-9);  // the top plane's x and y
    EXPECT_NEAR(pick.cursor_plane_t, 25, 1e-9);
    EXPECT_EQ(pick.snapped_plane_s, pick.cursor_plane_s);
    EXPECT_EQ(pick.snapped_plane_t, pick.cursor_plane_t);
    // 1.0 is the default aperture 0.02 on the window width 100, halved.
    EXPECT_DOUBLE_EQ(pick.pick_radius, 1.0);
    EXPECT_NEAR(pick.snapped.x, 25, 1e-9);
    EXPECT_NEAR(pick.snapped.y, 25, 1e-9);
    EXPECT_NEAR(pick.snapped.z, 10, 1e-9);
    EXPECT_EQ(pick.view_type, 1);
    EXPECT_TRUE(pick.typed_text.empty());  // cleared first
    EXPECT_EQ(pick.ctrl, 1);
    EXPECT_EQ(pick.alt, 1);
    EXPECT_EQ(pick.shift, 0);

    // A pane without a transform leaves the record as it was.
    PickContext untouched{};
    untouched.cursor_x = 7;
    event.pane = 2;
    // Pane 2 has no transform in the fake view, so the record keeps cursor_x 7.
    ui2_pick_from_view_point(doc.d, &f.view, 2, 1, 0.5, 0.5, &untouched, &settings);
    EXPECT_EQ(untouched.cursor_x, 7);
}

TEST(FrameAccess, CursorFeedback) {
    FakeFrame f;
    // Noting the mouse in the fake view gives the feedback a view to redraw when its text is set.
    ui2_note_mouse_view_position(&f.view, 0, 0.5, 0.5);
    char text[] = "Height: 12";
    ui2_cursor_feedback_mode(0);
    // Mode 1 stores the text and turns feedback on; mode -1 copies the current text into the
    // buffer, cut to its size.
    ui2_cursor_feedback_text(1, text, sizeof text);
    EXPECT_EQ(ui2_cursor_feedback_mode(-1), 1);
    EXPECT_STREQ(ui2_cursor_feedback_current(), "Height: 12");
    EXPECT_GE(f.view.redraws, 1);

    char small[6] = "xxxxx";
    // A 6-byte buffer keeps five bytes and the terminator: "Heigh".
    ui2_cursor_feedback_text(-1, small, sizeof small);
    EXPECT_STREQ(small, "Heigh");

    char umlaut[] = "H\xc3\xb6he";  // "Höhe": the cut never splits the ö
    ui2_cursor_feedback_text(1, umlaut, sizeof umlaut);
    char three[3] = "";
    // A 3-byte buffer has room for two bytes, but the second would be the first byte of the
    // two-byte ö, so only "H" is copied.
    ui2_cursor_feedback_text(-1, three, sizeof three);
    EXPECT_STREQ(three, "H");

    const int before = f.view.redraws;
    // Mode 0 with no buffer clears the text and redraws once more.
    ui2_cursor_feedback_text(0, nullptr, 0);
    EXPECT_STREQ(ui2_cursor_feedback_current(), "");
    EXPECT_GT(f.view.redraws, before);
    // Mode and mouse view are reset so no later test sees this feedback.
    ui2_cursor_feedback_mode(0);
    ui2_forget_mouse_view();
}

TEST(FrameAccess, AskAxis) {
    // With scripted message boxes each box is recorded and answered from a queue instead of
    // waiting for a user.
    platform_message_box_set_scripted(true);
    EXPECT_EQ(ui2_ask_axis("Axis", 5), 1);  // no answer queued: the preselected X
    ASSERT_EQ(platform_message_box_shown().size(), 1u);
    const ShownMessageBox& box = platform_message_box_shown()[0];
    // The default button counts from 0 while the answer counts from 1 (X); a queued 4 (Cancel)
    // gives 0 and a queued 3 gives 3.
    EXPECT_EQ(box.default_button, 0);
    EXPECT_EQ(box.buttons, (std::vector<std::string>{"X", "Y", "Z", "Cancel"}));
    platform_message_box_queue_answer(4);  // Cancel
    EXPECT_EQ(ui2_ask_axis("Axis", 2), 0);
    platform_message_box_queue_answer(3);
    EXPECT_EQ(ui2_ask_axis("Axis", 2), 3);
    platform_message_box_set_scripted(false);
}

// ---- menu table --------------------------------------------------------------------------

TEST(MenuTable, TextsAreCutAtWholeCharacters) {
    const int changes = ui2_menu_change_count();
    // Thirty ASCII letters are cut to 22; twenty-five two-byte Ä are cut to 22 characters, 44
    // bytes, so the limit counts whole characters and never splits one.
    ui2_set_menu_item_text(7, 3, std::string(30, 'a').c_str());
    EXPECT_EQ(ui2_menu_item_text(7, 3), std::string(22, 'a'));
    std::string umlauts;
    for (int i = 0; i < 25; ++i) umlauts += "\xc3\x84";
    ui2_set_menu_item_text(7, 3, umlauts.c_str());
    EXPECT_EQ(ui2_menu_item_text(7, 3), umlauts.substr(0, 44));
    // Two text settings, one item setting and one count setting make the four changes counted.
    ui2_set_menu_item(7, 3, 1, 0, 0);
    ui2_set_menu_item_count(7, 4);
    EXPECT_EQ(ui2_menu_change_count(), changes + 4);
    // Empties the menu table so the next test starts without these items.
    ui2_menus_cleanup();
}

TEST(MenuTable, FindAndBounds) {
    // Command 4711 goes into menus 0, 3 and 7; the search skips menu 0 and reports menu 3, item 4.
    ui2_set_menu_item_count(0, 2);
    ui2_set_menu_item(0, 1, 4711, 0, 0);
    ui2_set_menu_item_count(3, 5);
    ui2_set_menu_item(3, 4, 4711, 0, 0);
    ui2_set_menu_item_count(7, 1);
    ui2_set_menu_item(7, 0, 4711, 0, 0);
    int menu = 0, item = 0;
    EXPECT_EQ(ui2_find_menu_item(4711, &menu, &item), 1);  // menu 0 is not searched
    EXPECT_EQ(menu, 3);
    EXPECT_EQ(item, 4);
    EXPECT_EQ(ui2_find_menu_item(4712, &menu, &item), 0);
    // The index of a command within one menu, and 0 when the command is absent there.
    EXPECT_EQ(ui2_menu_item_index(3, 4711), 4);
    EXPECT_EQ(ui2_menu_item_index(3, 4712), 0);

    // Indices from callers: outside the table nothing is read or written.
    const int changes = ui2_menu_change_count();
    // Menus 70 and -1, item 40 and item -1 lie outside the table, so none of these calls counts as
    // a change.
    ui2_set_menu_item(70, 0, 1, 1, 1);
    ui2_set_menu_item(-1, 0, 1, 1, 1);
    ui2_set_menu_item(3, 40, 1, 1, 1);
    ui2_set_menu_item_text(3, -1, "x");
    EXPECT_EQ(ui2_menu_change_count(), changes);
    EXPECT_EQ(ui2_menu_item_command(3, 40), 0);
    EXPECT_EQ(ui2_menu_item_count(99), 0);
    // Item counts are clamped into 0..40: 99 gives 40 and -5 gives 0.
    ui2_set_menu_item_count(3, 99);
    EXPECT_EQ(ui2_menu_item_count(3), 40);
    ui2_set_menu_item_count(3, -5);
    EXPECT_EQ(ui2_menu_item_count(3), 0);
    ui2_menus_cleanup();
}

// ---- display-switch commands -----------------------------------------------------------

TEST(DisplaySwitchCommands, DocumentSwitches) {
    // Each row sets six states, runs one command and lists the six states expected after it: 40484
    // toggles the camera and sets the lights to match it, 40461 toggles point numbers with the
    // points bit following, 40458 toggles position numbers with their display following.
    struct Row {
        const char* what;
        int id;
        int camera, lights, point_numbers, points, positions, position_display;  // before
        int e_camera, e_lights, e_point_numbers, e_points, e_positions, e_position_display;
    } rows[] = {
        {"camera on", 40484, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0},
        {"camera on, lights were on", 40484, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0},
        {"camera off", 40484, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"camera off, lights were off", 40484, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"point numbers on, points hidden", 40461, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0},
        {"point numbers off, points shown", 40461, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0},
        {"position numbers off", 40458, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0},
        {"position numbers on", 40458, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1},
    };
    FakeFrame f;
    for (const Row& r : rows) {
        Document& d = theDocument;
        d.display.camera = r.camera;
        d.display.light_sources = r.lights;
        d.display.point_numbers = r.point_numbers;
        // The points state lives in the view's flag bit 0x8, the others in the document.
        f.view.args.flags = 0x1 | 0x4 | (r.points ? 0x8u : 0u);
        d.display.position_numbers = r.positions;
        d.shown_numbers.position = r.position_display;
        ui2_execute_command(&d, r.id, nullptr);
        EXPECT_EQ(d.display.camera, r.e_camera) << r.what;
        EXPECT_EQ(d.display.light_sources, r.e_lights) << r.what;
        EXPECT_EQ(d.display.point_numbers, r.e_point_numbers) << r.what;
        EXPECT_EQ((f.view.args.flags & 0x8u) ? 1 : 0, r.e_points) << r.what;
        EXPECT_EQ(d.display.position_numbers, r.e_positions) << r.what;
        EXPECT_EQ(d.shown_numbers.position, r.e_position_display) << r.what;
    }
    // Resetting the display record keeps these switches from reaching later tests.
    theDocument.display = {};
}

TEST(DisplaySwitchCommands, ResetDialogsShowsSuppressedMessagesAgain) {
    platform_message_box_set_scripted(true);
    // The queued OK carries the don't-show-again tick, so the second call of message 24974 shows
    // nothing; command 40398 forgets that choice and the message shows again.
    platform_message_box_queue_answer(IDOK, true);  // "don't show again"
    ui2_message_with_dont_show_again(24974);
    ui2_message_with_dont_show_again(24974);
    EXPECT_EQ(platform_message_box_shown().size(), 1u);
    ui2_execute_command(&theDocument, 40398, nullptr);
    ui2_message_with_dont_show_again(24974);
    EXPECT_EQ(platform_message_box_shown().size(), 2u);
    platform_message_box_set_scripted(false);
    // Clears the stored choices so the suppression does not last past this test.
    ui2_clear_dont_show_store();
}

TEST(DisplaySwitchCommands, BackToTheMainMenu) {
    // From menu 37 command 47284 leaves the project modified, from menu 5 it does not; from both
    // it clears auxiliary lines, camera, lights and curves and lands on menu 1.
    for (int menu : {37, 5}) {
        Document& d = theDocument;
        d.display.auxiliary_lines = d.display.camera = d.display.light_sources = 1;
        d.curves_shown = 1;
        ui2_current_menu(menu);
        // The checkpoint before the change marks the project modified.
        projfile_modified_flag(0);
        projfile_fresh_document_flag(0);
        // Both project flags are cleared and undo snapshots armed, so only this command's
        // checkpoint can set the modified flag.
        projfile_undo_snapshots_armed(1);
        ui2_execute_command(&d, 47284, nullptr);
        EXPECT_EQ(projfile_modified_flag(-1), menu == 37 ? 1 : 0) << menu;
        EXPECT_EQ(d.display.auxiliary_lines, 0);
        EXPECT_EQ(d.display.camera, 0);
        EXPECT_EQ(d.display.light_sources, 0);
        EXPECT_EQ(d.curves_shown, 0);
        EXPECT_EQ(ui2_current_menu(-1), 1) << menu;  // kept after the command
    }
    ui2_current_menu(0);
    projfile_modified_flag(0);
}

TEST(DisplaySwitchCommands, StartViewTypeAfterStartUp) {
    // After reading the settings the start view type is 5; mode 0 only reads, leaving 5 despite
    // the 9, and mode 1 restores the value from before.
    const int before = ui2_start_view_type(-1, 0);
    ui2_read_settings(nullptr, &theDocument);
    EXPECT_EQ(ui2_start_view_type(-1, 0), 5);
    EXPECT_EQ(ui2_start_view_type(0, 9), 5);  // other modes only read
    ui2_start_view_type(1, before);
}

}  // namespace KV_FILE_ID
