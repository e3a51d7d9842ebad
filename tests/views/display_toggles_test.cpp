// The display toggles of the 3D view over a fake view in the frame's place:
// their rules and couplings, the command gate, the parts they announce, and
// the Document's annotation switches.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "app/input_context.h"
#include "fake_view.h"
#include "model/ref_points.h"
#include "ogl2/materials.h"
#include "tests/model/part_fixture.h"
#include "tests/model/relation_fixture.h"
#include "views/display_toggles.h"
#include "views/view_registry.h"

namespace KV_FILE_ID {
using namespace kvtest;

using Toggle = std::function<void(WindowHandle, int)>;

// The toggles that take a Document get theDocument.
Toggle with_doc(void (*t)(Document*, WindowHandle, int)) {
    // The function pointer is captured by value; every call acts on the global theDocument, so
    // these toggles see whatever document the test's guard has set up.
    return [t](WindowHandle v, int r) { t(&theDocument, v, r); };
}

// One toggle under test: the name that find and the traces use, the toggle itself, and the flag
// bit of the view's args.flags that it flips.
struct NamedToggle {
    const char* name;
    Toggle toggle;
    uint32_t bit;
};

const std::vector<NamedToggle>& all_toggles() {
    // Built once on first use; bit 0x20 has no toggle here.
    static const std::vector<NamedToggle> toggles = {
        {"objects", view_toggle_objects, 0x1},
        {"selection highlight", view_toggle_selection_highlight, 0x2},
        {"edges", view_toggle_edges, 0x4},
        {"points", view_toggle_points, 0x8},
        {"reference points", with_doc(view_toggle_reference_points), 0x10},
        {"solid", view_toggle_solid, 0x40},
        {"hidden edges", view_toggle_hidden_edges, 0x80},
        {"shaded", view_toggle_shaded, 0x100},
        {"shadow plane", view_toggle_shadow_plane, 0x200},
        {"all axes", view_toggle_all_axes, 0x400},
        {"antialiasing", view_toggle_antialiasing, 0x800},
        {"grid", view_toggle_grid, 0x1000},
        {"hatching", with_doc(view_toggle_hatching), 0x2000},
        {"hatching islands", with_doc(view_toggle_hatching_islands), 0x4000},
        {"small axes", view_toggle_small_axes, 0x8000},
        {"materials", with_doc(view_toggle_materials), 0x10000},
        {"checkerboard grid", view_toggle_checkerboard_grid, 0x20000},
    };
    return toggles;
}

// An unknown name gives an empty Toggle, and calling it throws std::bad_function_call, so a
// misspelt row fails the test.
Toggle find(const char* name) {
    for (const NamedToggle& t : all_toggles())
        if (std::string_view(t.name) == name) return t.toggle;
    return nullptr;
}

// Each test gets a guarded theDocument and a fake frame; view() is the fake view whose flags and
// redraw requests the toggles change.
class DisplayToggles : public testing::Test {
protected:
    TheDocumentGuard guard;
    FakeFrame frame;
    WindowHandle view() { return &frame.view; }
};

TEST_F(DisplayToggles, RulesAndCouplings) {
    struct Row {
        const char* toggle;
        uint32_t before;
        uint32_t after;
    };
    // Each row gives the flags before and after one toggle. For example, edges from 0x5 (shaded
    // off) stay at 0x5, but from 0x105 (shaded on) they go to 0x101.
    const Row rows[] = {
        // Edges stay on while shaded is off, so that something is drawn.
        {"edges", 0x1 | 0x4, 0x1 | 0x4},
        {"edges", 0x1 | 0x4 | 0x100, 0x1 | 0x100},
        {"edges", 0x1 | 0x100, 0x1 | 0x4 | 0x100},
        // Shaded off brings the edges back; on leaves them.
        {"shaded", 0x1 | 0x100, 0x1 | 0x4},
        {"shaded", 0x1 | 0x4 | 0x100, 0x1 | 0x4},
        {"shaded", 0x1 | 0x4, 0x1 | 0x4 | 0x100},
        // Materials on take shaded along; off clears only the materials.
        {"materials", 0x1 | 0x4, 0x1 | 0x4 | 0x100 | 0x10000},
        {"materials", 0x1 | 0x4 | 0x100 | 0x10000, 0x1 | 0x4 | 0x100},
        {"materials", 0x1 | 0x4 | 0x10000, 0x1 | 0x4},
        // All axes take the small axes with them; small axes alone do not.
        {"all axes", 0x1 | 0x400 | 0x8000, 0x1},
        {"all axes", 0x1 | 0x400, 0x1},
        {"all axes", 0x1, 0x1 | 0x400 | 0x8000},
        {"small axes", 0x1, 0x1 | 0x8000},
        {"small axes", 0x1 | 0x400 | 0x8000, 0x1 | 0x400},
        // The others flip their own bit only.
        {"objects", 0xEF45, 0xEF44},
        {"points", 0xEF45, 0xEF4D},
        {"hidden edges", 0xEF45, 0xEFC5},
        {"checkerboard grid", 0xEF45, 0x2EF45},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.toggle << " from 0x" << std::hex << row.before);
        frame.view.args.flags = row.before;
        // Cleared so that the check below sees only the redraw request of this row.
        frame.view.redraw_panes.clear();
        // The 1 asks for a redraw, which must arrive as exactly one request for all panes.
        find(row.toggle)(view(), 1);
        EXPECT_EQ(frame.view.args.flags, row.after);
        EXPECT_EQ(frame.view.redraw_panes, std::vector<unsigned>{kViewAllPanes});
    }
}

TEST_F(DisplayToggles, WithoutRedrawNothingIsSent) {
    for (const NamedToggle& t : all_toggles()) {
        SCOPED_TRACE(t.name);
        // 0xEF45 has shaded (0x100) set, so edges may go off too, and every toggle must change its
        // own bit.
        frame.view.args.flags = 0xEF45;
        t.toggle(view(), 0);
        EXPECT_NE(frame.view.args.flags & t.bit, 0xEF45u & t.bit);
    }
    // The count is never reset in the loop, so zero proves that no toggle asked for a redraw when
    // passed 0.
    EXPECT_EQ(frame.view.redraws, 0);
}

TEST_F(DisplayToggles, ARefusedGateLeavesAllButMaterials) {
    InputContext running;
    // While this context is on the stack, every toggle but materials must leave the flags alone
    // and send no redraw.
    ui2_push_input_context(8, &running);  // a command that refuses view commands
    for (const NamedToggle& t : all_toggles()) {
        SCOPED_TRACE(t.name);
        frame.view.args.flags = 0xEF45;
        frame.view.redraws = 0;
        t.toggle(view(), 1);
        // Materials (0x10000) is the one toggle that acts through the refusing gate, flipping its
        // bit and redrawing once.
        if (t.bit == 0x10000) {
            EXPECT_EQ(frame.view.args.flags, 0xEF45u | 0x10000u);
            EXPECT_EQ(frame.view.redraws, 1);
        } else {
            EXPECT_EQ(frame.view.args.flags, 0xEF45u);
            EXPECT_EQ(frame.view.redraws, 0);
        }
    }
    ui2_pop_input_context();
}

TEST_F(DisplayToggles, PartsAreAnnouncedWithTheirMasks) {
    // Three parts numbered 1 to 3; only parts 1 and 3 get a reference point below.
    for (int i = 1; i <= 3; ++i) add_kind_part(&theDocument, 12, i);
    ASSERT_EQ(doc_part_add_ref_point(&theDocument, 1, 0, 0, 0, 0), 1);
    ASSERT_EQ(doc_part_add_ref_point(&theDocument, 3, 1, 2, 3, 0), 1);
    ObserverLog log;
    // The observer listens on every part mask and records each announcement with its elements and
    // masks.
    ASSERT_EQ(doc_observer_add(kPartMaskAll, 0, 0, 0, 0, ObserverLog::record, &log), 0);

    // Reference points: the parts that have some, from the last one down.
    view_toggle_reference_points(&theDocument, view(), 0);
    ASSERT_EQ(log.calls.size(), 1u);
    EXPECT_EQ(log.calls[0].elements, (std::vector<int>{3, 1}));
    EXPECT_EQ(log.calls[0].masks[0], 0u);

    // Hatching: every part, everything changed.
    log.calls.clear();
    view_toggle_hatching(&theDocument, view(), 0);
    ASSERT_EQ(log.calls.size(), 1u);
    EXPECT_EQ(log.calls[0].elements, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(log.calls[0].masks[0], 0u);

    // The edge attributes: every part with the attribute mask.
    log.calls.clear();
    view_toggle_router_path(&theDocument);
    ASSERT_EQ(log.calls.size(), 1u);
    EXPECT_EQ(log.calls[0].elements, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(log.calls[0].masks[0], 10239u);

    // A gate that refuses announces nothing.
    log.calls.clear();
    InputContext running;
    ui2_push_input_context(8, &running);
    // Hatching, which announced every part above, announces nothing while the refusing context is
    // open.
    view_toggle_hatching(&theDocument, view(), 0);
    ui2_pop_input_context();
    EXPECT_TRUE(log.calls.empty());
}

TEST_F(DisplayToggles, MaterialsDropThePartsMaterialLinks) {
    for (int i = 1; i <= 2; ++i) add_kind_part(&theDocument, 12, i);
    // Assigning materials first gives part 2 a link, so the check after the toggle shows that the
    // toggle removed it.
    ASSERT_EQ(ogl2_assign_materials(&theDocument), 0);
    ASSERT_NE(ogl2_element_material(&theDocument, 2), nullptr);
    view_toggle_materials(&theDocument, view(), 0);
    EXPECT_EQ(ogl2_element_material(&theDocument, 1), nullptr);
    EXPECT_EQ(ogl2_element_material(&theDocument, 2), nullptr);
}

TEST_F(DisplayToggles, DocumentSwitches) {
    // The view is registered so that the Document switches' redraws reach the fake view; it is
    // unregistered at the end of the test.
    view_register_window(view());
    Document& d = theDocument;
    struct Row {
        const char* name;
        void (*toggle)(Document*);
        int* sw;
        bool redraws;  // with no sections and no symbol objects
    };
    const Row rows[] = {
        {"axes rgb", view_toggle_axes_rgb, &d.settings.AchsenFarbig, true},
        {"axis labels", view_toggle_extended_axis_labels, &d.settings.achslabel_continuous, true},
        {"dimensions", view_toggle_dimensions, &d.dimension_switch, true},
        {"section symbols", view_toggle_section_symbols, &d.display.section_symbols, false},
        {"symbols", view_toggle_symbols, &d.display.symbols, false},
        {"router path", view_toggle_router_path, &d.edge_router_switch, true},
        {"edge banding", view_toggle_edge_banding, &d.edge_banding_switch, true},
        {"text below flat", view_toggle_text_below_flat, &d.settings.ansicht_text_unten_zeichnen,
         true},
        {"text on flat", view_toggle_text_on_flat, &d.settings.text_zu_label_zeichnen, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        *row.sw = 0;
        frame.view.redraws = 0;
        row.toggle(&d);
        EXPECT_EQ(*row.sw, 1);
        row.toggle(&d);
        EXPECT_EQ(*row.sw, 0);
        EXPECT_EQ(frame.view.redraws, row.redraws ? 2 : 0);
    }

    // Numbers stay on when shown twice.
    frame.view.redraws = 0;
    // Showing point numbers sets the switch rather than flipping it, so it stays at 1, yet each
    // call still redraws.
    view_show_point_numbers(&d);
    view_show_point_numbers(&d);
    EXPECT_EQ(d.shown_numbers.point, 1);
    EXPECT_EQ(frame.view.redraws, 2);
    view_unregister_window(view());
}

}  // namespace KV_FILE_ID
