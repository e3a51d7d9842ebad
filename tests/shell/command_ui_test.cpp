// Command-UI updates over recording menu-item and bar-button targets, the
// dialog font rule, the selection listeners and monitor fitting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/cmd_ui_updater.h"
#include "shell/command_images.h"
#include "app/semi_modal_dialog.h"
#include "fake_view.h"
#include "test_document.h"

namespace KV_FILE_ID {
using namespace kvtest;

// Records what an update does to one menu item or bar button.
class RecordingTarget : public Ui2CmdUiTarget {
public:
    // The starting values enabled true, checked -1 and text "old" let a row's expectation show
    // which properties an update left untouched.
    RecordingTarget(int id, bool menu) : id_(id), menu_(menu) {}
    int command() const override { return id_; }
    bool is_menu_item() const override { return menu_; }
    void enable(bool on) override { enabled = on; }
    void set_check(int state) override { checked = state; }
    void set_text(const std::string& t) override { text = t; }

    bool enabled = true;
    int checked = -1;  // -1: never set
    std::string text = "old";

private:
    int id_;
    bool menu_;
};

// The three recorded properties expected on one target after an update.
struct Expect {
    int checked;
    std::string text;
    bool enabled;
};

// Each row runs one update on a menu item and on a button with the same id, using a fresh document
// and frame. For 40466 and 40476 the menu item gets a check while the button gets a text ending in
// + or -. 41015 is checked for footer states 1, 4 and 5 and unchecked for 2, and 41979 is disabled
// on both targets.
TEST(CommandUi, HandlersOnMenuItemsAndButtons) {
    struct Row {
        const char* what;
        int id;
        void (*setup)(Document*, FakeView*);
        Expect menu, button;
    } rows[] = {
        {"objects on",
         40412,
         [](Document*, FakeView* v) { v->args.flags = 0x1; },
         {1, "old", true},
         {1, "old", true}},
        {"dimensions on",
         40466,
         [](Document* d, FakeView*) { d->dimension_switch = 1; },
         {1, "old", true},
         {-1, "Dimensions+", true}},
        {"dimensions off",
         40466,
         [](Document* d, FakeView*) { d->dimension_switch = 0; },
         {0, "old", true},
         {-1, "Dimensions-", true}},
        {"materials at start", 40476, nullptr, {0, "old", true}, {-1, "Material-", true}},
        {"shaded at start", 1029, nullptr, {-1, "Shaded+", true}, {-1, "Shaded+", true}},
        {"twelve parts",
         41870,
         [](Document* d, FakeView*) { d->parts.count = 12; },
         {-1, "12", true},
         {-1, "12", true}},
        {"always disabled", 41979, nullptr, {-1, "old", false}, {-1, "old", false}},
        {"footer state 1",
         41015,
         [](Document* d, FakeView*) { d->settings.FussEingabe = 1; },
         {1, "old", true},
         {1, "old", true}},
        {"footer state 4",
         41015,
         [](Document* d, FakeView*) { d->settings.FussEingabe = 4; },
         {1, "old", true},
         {1, "old", true}},
        {"footer state 5",
         41015,
         [](Document* d, FakeView*) { d->settings.FussEingabe = 5; },
         {1, "old", true},
         {1, "old", true}},
        {"footer state 2",
         41015,
         [](Document* d, FakeView*) { d->settings.FussEingabe = 2; },
         {0, "old", true},
         {0, "old", true}},
        {"a command no handler knows", 57601, nullptr, {-1, "old", true}, {-1, "old", true}},
    };
    for (const Row& r : rows) {
        TestDocument doc;
        FakeFrame frame;  // flags 0xEF45 as at start
        // The setup gets both the document and the frame's view, so a row can change either before
        // the update.
        if (r.setup) r.setup(doc.d, &frame.view);
        RecordingTarget menu(r.id, true), button(r.id, false);
        ui2_update_command_ui(doc.d, menu);
        ui2_update_command_ui(doc.d, button);
        // Puts back the part count that the twelve-parts row set without adding any parts.
        doc->parts.count = 0;
        EXPECT_EQ(menu.checked, r.menu.checked) << r.what;
        EXPECT_EQ(menu.text, r.menu.text) << r.what;
        EXPECT_EQ(menu.enabled, r.menu.enabled) << r.what;
        EXPECT_EQ(button.checked, r.button.checked) << r.what;
        EXPECT_EQ(button.text, r.button.text) << r.what;
        EXPECT_EQ(button.enabled, r.button.enabled) << r.what;
    }
}

// No FakeFrame exists here, so there is no view, and the view handler for 1028 leaves the button's
// text as it was.
TEST(CommandUi, ViewHandlersWaitForAView) {
    TestDocument doc;
    RecordingTarget edges(1028, false);
    edges.text = "Edges?";
    ui2_update_command_ui(doc.d, edges);
    EXPECT_EQ(edges.text, "Edges?");
}

// Only the exact-case family "Segoe UI" with the rule on becomes Tahoma at 8 points. Other
// families, lowercase spelling, or the rule off pass through unchanged.
TEST(DialogFont, SegoeUiBecomesTahomaOnlyWhileOn) {
    struct Row {
        Ui2DialogFont in;
        bool on;
        Ui2DialogFont out;
    } rows[] = {
        {{"Segoe UI", 9}, true, {"Tahoma", 8}},
        {{"Segoe UI", 9}, false, {"Segoe UI", 9}},
        {{"Arial", 9}, true, {"Arial", 9}},
        {{"segoe ui", 9}, true, {"segoe ui", 9}},
    };
    for (const Row& r : rows) {
        const Ui2DialogFont f = ui2_dialog_font_rule(r.in, r.on);
        EXPECT_EQ(f.family, r.out.family) << r.in.family << r.on;
        EXPECT_EQ(f.point_size, r.out.point_size) << r.in.family << r.on;
    }
    EXPECT_TRUE(ui2_dialog_font_rule_on(1, 1200));
    EXPECT_TRUE(ui2_dialog_font_rule_on(0, 900));
    EXPECT_FALSE(ui2_dialog_font_rule_on(0, 1024));
}

// Global because the listener is a captureless lambda passed as a plain function pointer; it
// receives its data only through the void* argument.
std::vector<std::pair<int, int>> g_calls;

// Listeners are called newest first, and setting the state it already has calls none. A null
// callback is rejected with -2.
TEST(SelectionState, ListenersNewestFirstAndOnlyOnChange) {
    auto a = [](int v, void* d) { g_calls.push_back({v, *static_cast<int*>(d)}); };
    int one = 1, two = 2;
    ui2_set_selection_state(0);
    EXPECT_EQ(ui2_add_selection_listener(a, &one), 0);
    EXPECT_EQ(ui2_add_selection_listener(a, &two), 0);
    EXPECT_EQ(ui2_add_selection_listener(nullptr, &two), -2);
    ui2_set_selection_state(4);
    EXPECT_EQ(g_calls, (std::vector<std::pair<int, int>>{{4, 2}, {4, 1}}));
    ui2_set_selection_state(4);
    EXPECT_EQ(g_calls.size(), 2u);
    // The reset to 0 may call the listeners again, which is why g_calls is cleared only after they
    // are freed.
    ui2_set_selection_state(0);
    ui2_free_selection_listeners();
    g_calls.clear();
}

// r is 800 wide and starts 50 left of the area, so it moves right to 0 and keeps its width. wide
// is 2000 wide: with 0 it keeps its width at left 0, and with 1 it is clipped to the area's 1280.
// low ends 100 below the area, so it moves up to top 800. A null monitor makes fitting return -1.
TEST(MonitorFit, IntoTheWorkArea) {
    const Ui2Rect area{0, 0, 1280, 1000};
    Ui2Rect r{-50, 100, 750, 700};
    ui2_fit_rect_to_area(&r, area, 0);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, 800);
    EXPECT_EQ(r.top, 100);

    Ui2Rect wide{100, 0, 2100, 500};
    ui2_fit_rect_to_area(&wide, area, 0);
    EXPECT_EQ(wide.left, 0);
    EXPECT_EQ(wide.right, 2000);
    Ui2Rect clipped{100, 0, 2100, 500};
    ui2_fit_rect_to_area(&clipped, area, 1);
    EXPECT_EQ(clipped.left, 0);
    EXPECT_EQ(clipped.right, 1280);

    Ui2Rect low{0, 900, 100, 1100};
    ui2_fit_rect_to_area(&low, area, 0);
    EXPECT_EQ(low.top, 800);
    EXPECT_EQ(low.bottom, 1000);

    EXPECT_EQ(ui2_fit_rect_to_monitor(&r, nullptr, 0), -1);
}

}  // namespace KV_FILE_ID
