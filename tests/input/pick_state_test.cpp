// The pick and snap records: the snap-mode word from the snap settings and
// the display switches, the plane constraint, the membership tests of the
// sorted lists, and the tests on a result's hit flags.
#include "input/pick_state.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>

#include "fake_view.h"
#include "test_document.h"

namespace KV_FILE_ID {
using namespace kvtest;

// Bit 32, shifted from a uint64_t because `1 << 32` on an int would overflow; it is both the bit
// pick_snap_group_ref_points adds and a hit flag in HitFlagTests.
constexpr uint64_t kGroupRef = uint64_t{1} << 32;

// A started document (the coded snap defaults) beside a 3D view whose
// objects are shown and whose grid is not.
class SnapSetups : public testing::Test {
protected:
    // Only the single-snap test reads and changes this document; the word test makes a fresh one
    // per case.
    StartedDocument d;
    // Its args.flags carry the display switches the snap setups read; the single-snap test sets
    // the grid bit here by hand.
    FakeFrame frame;
    // Shared across the steps of the single-snap test, so each step starts from the snap_mode the
    // previous step left.
    PickState state{};
    // Frees any lists the setups grew, so nothing carries over to the next test.
    void TearDown() override { pick_state_free(&state); }
};

// Each case changes a fresh document or the view, runs one setup call, then compares the whole
// snap word and no_grid_first.
TEST_F(SnapSetups, TheWordFollowsTheSettingsAndSwitches) {
    // These pin the defaults that every expected word is built on, so a changed default fails here
    // once instead of in every case.
    ASSERT_EQ(d->settings.snap_punkt, 1);
    ASSERT_EQ(d->settings.snap_raster, 0);
    ASSERT_EQ(d->settings.snap_hilfspunkt, 1);
    ASSERT_EQ(d->display.auxiliary_lines, 0);
    ASSERT_EQ(d->curves_shown, 0);
    const struct {
        const char* what;
        std::function<void(Document*, FakeView*)> change;
        std::function<void(Document*, PickState*)> setup;
        uint64_t word;
        int no_grid_first;
    } cases[] = {
        {"defaults", nullptr,
         [](Document* doc, PickState* s) { pick_snap_from_settings(doc, s, 1); }, 0x10C00003F, 0},
        {"distance", nullptr, pick_snap_for_distance, 0x10800003B, 1},
        {"objects hidden", [](Document*, FakeView* v) { v->args.flags &= ~1u; },
         [](Document* doc, PickState* s) { pick_snap_from_settings(doc, s, 1); }, 0x30, 0},
        {"grid snap without an x spacing",
         [](Document* doc, FakeView*) {
             // Grid snap is on but the x spacing is zero; the word equals the defaults.
             doc->settings.snap_raster = 1;
             doc->grid_spacing[0] = 0;
         },
         [](Document* doc, PickState* s) { pick_snap_from_settings(doc, s, 0); }, 0x10C00003F, 1},
        {"grid snap with an x spacing",
         [](Document* doc, FakeView*) {
             // With a spacing of 10 the word gains 0x40 over the defaults: 0x10C00003F becomes
             // 0x10C00007F.
             doc->settings.snap_raster = 1;
             doc->grid_spacing[0] = 10;
         },
         [](Document* doc, PickState* s) { pick_snap_from_settings(doc, s, 1); }, 0x10C00007F, 0},
        {"auxiliary lines, both auxiliary snaps",
         [](Document* doc, FakeView*) {
             // With snap_hilfspunkt at 3 the word holds 0x100 as well; the cases for the default 1
             // and for 2 add only 0x80 besides 0x1000 and 0x2000.
             doc->display.auxiliary_lines = 1;
             doc->settings.snap_hilfspunkt = 3;
         },
         [](Document* doc, PickState* s) { pick_snap_from_settings(doc, s, 1); },
         0x10C00003F | 0x80 | 0x100 | 0x1000 | 0x2000, 0},
        {"auxiliary lines, auxiliary points only",
         [](Document* doc, FakeView*) { doc->display.auxiliary_lines = 1; },
         [](Document* doc, PickState* s) { pick_snap_from_settings(doc, s, 1); },
         0x10C00003F | 0x80 | 0x1000 | 0x2000, 0},
        {"auxiliary lines, circle centres only, for a distance",
         [](Document* doc, FakeView*) {
             doc->display.auxiliary_lines = 1;
             doc->settings.snap_hilfspunkt = 2;
         },
         pick_snap_for_distance, 0x10800003B | 0x80 | 0x1000 | 0x2000, 1},
        {"curves", [](Document* doc, FakeView*) { doc->curves_shown = 1; },
         [](Document* doc, PickState* s) { pick_snap_from_settings(doc, s, 1); },
         0x10C00003F | 0x4000, 0},
        {"curves, for a distance", [](Document* doc, FakeView*) { doc->curves_shown = 1; },
         pick_snap_for_distance, 0x10800003B | 0x4000 | 0x80000000, 1},
        {"points and edges off",
         [](Document* doc, FakeView*) {
             // Against the defaults, the word loses the low bits 0x7 and bit 32 (kGroupRef):
             // 0x10C00003F becomes 0xC000038.
             doc->settings.snap_punkt = 0;
             doc->settings.snap_kante = 0;
             doc->settings.snap_referenzpunkt = 0;
         },
         [](Document* doc, PickState* s) { pick_snap_from_settings(doc, s, 1); }, 0xC000038, 0},
        {"no grid",
         [](Document* doc, FakeView*) {
             doc->settings.snap_raster = 1;
             doc->grid_spacing[0] = 10;
         },
         [](Document* doc, PickState* s) {
             // pick_snap_no_grid runs after the grid case's setup. It turns 0x10C00007F into
             // 0x10C00000F, removing 0x70, and sets no_grid_first.
             pick_snap_from_settings(doc, s, 1);
             pick_snap_no_grid(s);
         },
         0x10C00000F, 1},
    };
    // "objects hidden" clears bit 1 in the shared view, so every case restores the saved flags
    // first.
    const uint32_t shown = frame.view.args.flags;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh document per case keeps one case's settings changes out of the next.
        StartedDocument doc;
        frame.view.args.flags = shown;
        if (c.change) c.change(doc.d, &frame.view);
        PickState s{};
        // Bits above 40 seed the word. No expected word has them, so a setup that ORs instead of
        // assigning fails.
        s.snap_mode = 0xFFull << 40;  // replaced, not added to
        // Preset to 2 to show that each setup resets the plane mode to 0.
        s.plane_mode = 2;
        c.setup(doc.d, &s);
        // std::hex prints the word in the same form as the table.
        EXPECT_EQ(s.snap_mode, c.word) << std::hex << s.snap_mode;
        EXPECT_EQ(s.no_grid_first, c.no_grid_first);
        EXPECT_EQ(s.plane_mode, 0);
    }
}

TEST_F(SnapSetups, AddingAndRemovingSingleSnaps) {
    const struct {
        void (*add)(PickState*);
        uint64_t bits;
    } adds[] = {
        {pick_snap_points_edges_faces, 0x400000F},
        {pick_snap_points, 0x1},
        {pick_snap_edges, 0x4},
        {pick_snap_edge_centres, 0x8},
        {pick_snap_faces, 0x4000000},
        {pick_snap_faces_and_centres, 0xC000000},
        {pick_snap_group_ref_points, kGroupRef},
        {pick_snap_face_edges_only, 0x10000000},
    };
    // Each adder runs on 0x200, which must survive, so an adder that assigns instead of ORing
    // fails.
    for (const auto& a : adds) {
        PickState s{};
        s.snap_mode = 0x200;
        a.add(&s);
        EXPECT_EQ(s.snap_mode, 0x200 | a.bits);
    }
    // Removing edges from 0x7F takes away only 0x4, leaving 0x7B.
    state.snap_mode = 0x7F;
    pick_snap_no_edges(&state);
    EXPECT_EQ(state.snap_mode, 0x7Bu);

    // The grid joins only while it is shown and has an x spacing.
    d->settings.snap_raster = 1;
    // With the grid hidden only 0x30 joins. After kRenderGrid is set, the second call ORs 0x40
    // onto the 0x30 left by the first, giving 0x70.
    d->grid_spacing[0] = 5;
    state.snap_mode = 0;
    pick_snap_grid_and_tics(d.d, &state);
    EXPECT_EQ(state.snap_mode, 0x30u);
    frame.view.args.flags |= kRenderGrid;
    pick_snap_grid_and_tics(d.d, &state);
    EXPECT_EQ(state.snap_mode, 0x70u);

    // Auxiliary snaps only while the auxiliary lines are shown; dimensions
    // and texts only when there are some.
    state.snap_mode = 0;
    // Auxiliary lines are off (the default asserted above), and the document has no dimensions or
    // texts, so all four calls add nothing.
    pick_snap_aux_circles_if_shown(d.d, &state);
    pick_snap_aux_lines_if_shown(d.d, &state);
    pick_snap_dimensions_if_any(d.d, &state);
    pick_snap_texts_if_any(d.d, &state);
    EXPECT_EQ(state.snap_mode, 0u);
    // With auxiliary lines shown, circles and lines together give 0x600; the two bits are not
    // checked apart.
    d->display.auxiliary_lines = 1;
    pick_snap_aux_circles_if_shown(d.d, &state);
    pick_snap_aux_lines_if_shown(d.d, &state);
    EXPECT_EQ(state.snap_mode, 0x600u);

    // The plane mode and reference angle are made non-zero to show that pick_snap_clear resets
    // them as well as the word.
    state.plane_mode = 1;
    state.reference_angle = 30;
    pick_snap_clear(&state);
    EXPECT_EQ(state.snap_mode, 0u);
    EXPECT_EQ(state.plane_mode, 0);
    EXPECT_EQ(state.reference_angle, 0);
}

// The sign of the type is ignored. Types 1, 2 and 3 give normals along z, -y and x, and the offset
// lands on that axis as +5 even for the -y normal, so type -2 with offset 5 gives the point (0, 5,
// 0).
TEST(PickState, PlaneConstraint) {
    PickState s{};
    s.plane_point = Point3{1, 2, 3};
    s.plane_normal = Point3{0, 0, 1};
    // Mode 0 turns the constraint off and keeps the stored plane, so z stays 3.
    pick_constraint_set(&s, 0, -2, 5);
    EXPECT_EQ(pick_constraint_mode(&s), 0);
    EXPECT_EQ(s.plane_point.z, 3);  // mode 0 leaves the stored plane
    const struct {
        int type;
        Point3 normal, point;
    } cases[] = {
        {-2, {0, -1, 0}, {0, 5, 0}}, {2, {0, -1, 0}, {0, 5, 0}}, {1, {0, 0, 1}, {0, 0, 5}},
        {-1, {0, 0, 1}, {0, 0, 5}},  {3, {1, 0, 0}, {5, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        pick_constraint_set(&s, 1, c.type, 5);
        EXPECT_EQ(pick_constraint_mode(&s), 1);
        EXPECT_EQ(s.plane_normal.x, c.normal.x);
        EXPECT_EQ(s.plane_normal.y, c.normal.y);
        EXPECT_EQ(s.plane_normal.z, c.normal.z);
        EXPECT_EQ(s.plane_point.x, c.point.x);
        EXPECT_EQ(s.plane_point.y, c.point.y);
        EXPECT_EQ(s.plane_point.z, c.point.z);
    }
    // Mode 2 still moves the point, to z = -7; the mode it leaves is not checked.
    pick_constraint_set(&s, 2, 1, -7);
    EXPECT_EQ(s.plane_point.z, -7);
    pick_constraint_clear(&s);
    EXPECT_EQ(pick_constraint_mode(&s), 0);
}

// Appends in the given order; callers pass ascending values, since the membership tests expect
// sorted lists.
void fill(IntList* list, std::initializer_list<int> values) {
    for (int v : values) array_int_append(v, list);
}

TEST(PickState, MembershipOfTheSortedLists) {
    PickState s{};
    // With an empty include list, every part counts as included.
    for (int part : {1, 7, 1000}) EXPECT_EQ(pick_part_included(part, &s), 1) << part;
    fill(&s.include, {2, 4, 9, 31});
    fill(&s.excluded_parts, {3, 5});
    // The cases probe the first, middle and last of the seven points, and 45, which falls between
    // entries.
    fill(&s.excluded_points, {10, 20, 30, 40, 50, 60, 70});
    fill(&s.excluded_texts, {6});
    const struct {
        int n;
        int included, part_excluded, point_excluded, text_excluded;
    } cases[] = {
        {2, 1, 0, 0, 0},  {31, 1, 0, 0, 0}, {3, 0, 1, 0, 0},  {5, 0, 1, 0, 0}, {10, 0, 0, 1, 0},
        {70, 0, 0, 1, 0}, {40, 0, 0, 1, 0}, {45, 0, 0, 0, 0}, {6, 0, 0, 0, 1}, {0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(pick_part_included(c.n, &s) != 0, c.included != 0);
        EXPECT_EQ(pick_part_excluded(c.n, &s) != 0, c.part_excluded != 0);
        EXPECT_EQ(pick_point_excluded(c.n, &s) != 0, c.point_excluded != 0);
        EXPECT_EQ(pick_text_excluded(c.n, &s) != 0, c.text_excluded != 0);
    }
    // A group ref counts as excluded only when both the group and the ref match.
    s.excluded_group = 4;
    s.excluded_group_ref = 2;
    EXPECT_EQ(pick_group_ref_excluded(&s, 4, 2), 1);
    EXPECT_EQ(pick_group_ref_excluded(&s, 4, 3), 0);
    EXPECT_EQ(pick_group_ref_excluded(&s, 5, 2), 0);

    // An argument of -1 reads the stored flag and 1 sets it; each call returns the value that is
    // then stored.
    EXPECT_EQ(pick_state_right_button(&s, -1), 0);
    EXPECT_EQ(pick_state_right_button(&s, 1), 1);
    EXPECT_EQ(pick_state_right_button(&s, -1), 1);
    // After freeing, the include list is empty again, so part 8 is included, and the excluded
    // points are gone.
    pick_state_free(&s);
    EXPECT_EQ(pick_part_included(8, &s), 1);
    EXPECT_EQ(pick_point_excluded(10, &s), 0);
}

// A point hit is 0x1, 0x2 or 0x8; an edge hit is 0x4, 0x8 or 0x2000004; a grid hit is 0x10, 0x30
// or 0x40. Only 0x2 reports the part of a reference point.
TEST(PickState, HitFlagTests) {
    const struct {
        uint64_t flags;
        int not_point, not_edge, not_grid, ref_part;
    } cases[] = {
        {0, 1, 1, 1, 0},         {0x1, 0, 1, 1, 0},       {0x2, 0, 1, 1, 6},
        {0x4, 1, 0, 1, 0},       {0x8, 0, 0, 1, 0},       {0x10, 1, 1, 0, 0},
        {0x30, 1, 1, 0, 0},      {0x40, 1, 1, 0, 0},      {0x2000004, 1, 0, 1, 0},
        {kGroupRef, 1, 1, 1, 0}, {0x4000000, 1, 1, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        SnapResult r{};
        r.flags = c.flags;
        // Part 6 shows whether snap_hit_ref_point_part answers the part or 0.
        r.part = 6;
        EXPECT_EQ(snap_hit_is_not_point(&r), c.not_point);
        EXPECT_EQ(snap_hit_is_not_edge(&r), c.not_edge);
        EXPECT_EQ(snap_hit_is_not_grid(&r), c.not_grid);
        EXPECT_EQ(snap_hit_ref_point_part(&r), c.ref_part);
    }
}

TEST(PickState, PointInputOptionsFromBits) {
    PointInputOptions o{};
    // 5 is 0x1 and 0x4. The later call with 0x1A clears both and sets the other three, so the call
    // overwrites o rather than ORing onto it.
    pick_point_input_options(&o, 5);  // drag and typed values
    EXPECT_EQ(o.left_drag, 1);
    EXPECT_EQ(o.left_press_picks, 0);
    EXPECT_EQ(o.typed_values, 1);
    EXPECT_EQ(o.tree_items, 0);
    EXPECT_EQ(o.tree_items_second, 0);
    pick_point_input_options(&o, 0x1A);
    EXPECT_EQ(o.left_drag, 0);
    EXPECT_EQ(o.left_press_picks, 1);
    EXPECT_EQ(o.typed_values, 0);
    EXPECT_EQ(o.tree_items, 1);
    EXPECT_EQ(o.tree_items_second, 1);

    PickContext context{};
    context.item_list = {4, 5};
    // Empties item_list.
    pick_free_context_list(&context);
    EXPECT_TRUE(context.item_list.empty());
    int place = 0;
    // Writes the value through the pointer.
    pick_store_int(&place, 42);
    EXPECT_EQ(place, 42);
}

}  // namespace KV_FILE_ID
