// The selection sets and the point markers: what a set holds after adds and
// removals in both states, whom a change tells (a counting document
// observer) and what it redraws (a stand-in 3D view in the frame's place,
// registered as a view window), and the marker list.
#include "input/selection_set.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/selection_state.h"
#include "fake_view.h"
#include "model/change_notify.h"
#include "ogl2/render_pass_args.h"
#include "ogl2/services_used.h"
#include "tests/model/geometry_builder.h"
#include "tests/model/model_fixture.h"
#include "tests/model/part_fixture.h"
#include "views/view_overlays.h"
#include "views/view_registry.h"

namespace KV_FILE_ID {
using namespace kvtest;

// Copies the part set into a vector; items are 1-based, so the range starts at items + 1, and an
// empty set with no items array gives the range nullptr..nullptr, an empty vector.
std::vector<int> parts_held() {
    const IntList* s = pick_selection_set();
    return std::vector<int>(s->items ? s->items + 1 : nullptr,
                            s->items ? s->items + 1 + s->count : nullptr);
}

// (element, owner) pairs of a set, in their order.
std::vector<std::pair<int, int>> pairs_held(int kind) {
    // items and owners are parallel 1-based arrays sharing count.
    const SelectionSet s = pick_selection_set_of(kind);
    std::vector<std::pair<int, int>> out;
    for (int i = 1; i <= s.count; ++i) out.emplace_back(s.items[i], s.owners[i]);
    return out;
}

// A list that frees itself.
struct List {
    IntList l{};
    // Each value is appended in the order given, so a List keeps repeats and order as written; the
    // pick_ functions do any sorting.
    List(std::initializer_list<int> values) {
        for (int v : values) array_int_append(v, &l);
    }
    ~List() { array_free(&l); }
    // Copying is deleted because two copies would free the same array twice in the destructor.
    List(const List&) = delete;
    List& operator=(const List&) = delete;
    // Overloading & lets a test pass `&list` straight to calls that take an IntList*.
    IntList* operator&() { return &l; }
};

// Every announcement with the selection bit: the parts it named.
struct Announcements {
    std::vector<std::vector<int>> calls;
    // The observer callback: it ignores announcements without the selection bit and copies the
    // 1-based elements; a null list is recorded as an empty call. user is the Announcements
    // registered in SetUp.
    static void record(const IntList* elements, uint32_t part_mask, uint32_t, uint32_t, uint32_t,
                       uint32_t, void* user) {
        if (!(part_mask & kPartChangedSelection)) return;
        std::vector<int> parts;
        for (int i = 1; elements && i <= elements->count; ++i) parts.push_back(elements->items[i]);
        static_cast<Announcements*>(user)->calls.push_back(parts);
    }
};

class Selection : public ::testing::Test {
protected:
    TheDocumentGuard guard;
    FakeFrame frame;
    Announcements told;

    void SetUp() override {
        // Sets left by another test are freed first; freeing tells no one (see FreeingTellsNoOne),
        // so nothing is recorded before the test starts.
        pick_free_selection_sets();
        doc_observer_add(kPartChangedSelection, 0, 0, 0, 0, Announcements::record, &told);
        // Registering the fake frame's view makes it one of the views that a change redraws, so
        // redraws counts them.
        view_register_window(&frame.view);
        highlight(false);
        ui2_set_selection_state(0);
    }
    void TearDown() override {
        // The registry is freed here because it holds a pointer to frame.view, which dies with the
        // fixture.
        pick_free_selection_sets();
        view_registry_free();
        ui2_set_selection_state(0);
        ui2_free_selection_listeners();
    }
    Document* doc() { return &theDocument; }
    bool highlight_on() const { return (frame.view.args.flags & kRenderHighlight) != 0; }
    void highlight(bool on) {
        if (on)
            frame.view.args.flags |= kRenderHighlight;
        else
            frame.view.args.flags &= ~kRenderHighlight;
    }
    // Three parts: an octagon strip with edges 1-8 and face 1; then two
    // squares, edges 9-12 (face 2) and 13-16 (face 3); points 1-8, 9-12,
    // 13-16.
    void three_parts() {
        std::vector<Point3> ring;
        std::vector<std::vector<int>> edges;
        for (int k = 0; k < 8; ++k) {
            ring.push_back({double(k), double(k % 2), 0});
            // Edge k joins point k + 1 to the next point and wraps: for k = 7, (7 + 1) % 8 + 1 = 1
            // closes the ring.
            edges.push_back({k + 1, (k + 1) % 8 + 1, 1, 0});
        }
        build_part(doc(), 1, ring, {{1, 2, 3, 4, 5, 6, 7, 8}}, edges);
        build_square(doc(), 10);
        build_square(doc(), 20);
    }
    void reset_counts() {
        // Called after the setup steps so that only the call under test counts as an announcement
        // or a redraw.
        told.calls.clear();
        frame.view.redraws = 0;
    }
};

// ---- the part set ------------------------------------------------------------------------

TEST_F(Selection, PartSetAddsAndRemovesUnderTheSelectionOrder) {
    enum Op { Add, AddSecond, Remove };
    struct Case {
        const char* id;
        std::vector<int> start;  // negative: held in the second state
        Op op;
        std::vector<int> list;
        std::vector<int> want;
    };
    const Case cases[] = {
        {"repeats collapse, sorted", {}, Add, {3, 1, 3}, {1, 3}},
        {"added between", {1, 3}, Add, {2}, {1, 2, 3}},
        {"both states kept, first removed", {7, -7}, Remove, {7}, {-7}},
        {"second state beside the first", {5}, AddSecond, {5}, {5, -5}},
        {"second state sorts after the first", {4, 9}, AddSecond, {9, 2, 4}, {-2, 4, -4, 9, -9}},
        {"removing leaves the second state", {-1, -3, -5}, Remove, {3, 4}, {-1, -3, -5}},
        {"removal keeps the others in order", {1, 3, -3, 5}, Remove, {5, 1, 6}, {3, -3}},
        {"an existing entry is stored once", {2, -2}, AddSecond, {2}, {2, -2}},
        {"removing from an empty set", {}, Remove, {1}, {}},
    };
    // Each case starts from empty sets and adds its start values one at a time; a negative value
    // is added as its magnitude in state 1. The wanted order sorts by magnitude with -v right
    // after v, e.g. {4, 9} plus second-state {9, 2, 4} gives {-2, 4, -4, 9, -9}.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        pick_free_selection_sets();
        for (int v : c.start) {
            List one{v < 0 ? -v : v};
            pick_select_list(doc(), &one, v < 0 ? 1 : 0);
        }
        List list(std::initializer_list<int>{});
        for (int v : c.list) array_int_append(v, &list);
        if (c.op == Remove)
            pick_deselect_list(doc(), &list);
        else
            pick_select_list(doc(), &list, c.op == AddSecond ? 1 : 0);
        EXPECT_EQ(parts_held(), c.want);
    }
}

// pick_is_selected(v) looks only at the first state; a negative v asks about the second state.
TEST_F(Selection, IsSelectedAsksForTheFirstState) {
    EXPECT_EQ(pick_is_selected(5), 0);
    pick_select_one(doc(), 5);
    EXPECT_NE(pick_is_selected(5), 0);
    EXPECT_EQ(pick_is_selected(4), 0);
    EXPECT_EQ(pick_is_selected(6), 0);
    List second{8};
    pick_select_list(doc(), &second, 1);
    EXPECT_EQ(pick_is_selected(8), 0) << "held in the second state only";
    EXPECT_EQ(pick_is_selected(-8), 1);
}

// Every call here has nothing to change: part 0, part 2 in the second state (not held), empty and
// null lists, point 0 and face 0. None of them may announce, redraw or switch the highlight on,
// and part 2 stays selected.
TEST_F(Selection, NothingToDoTellsNoOne) {
    three_parts();
    pick_select_one(doc(), 2);
    highlight(false);
    reset_counts();
    List empty(std::initializer_list<int>{});
    pick_deselect_one(doc(), 0);
    pick_deselect_one(doc(), -2);
    pick_select_one(doc(), 0);
    pick_deselect_list(doc(), &empty);
    pick_deselect_list(doc(), nullptr);
    pick_select_list(doc(), &empty, 0);
    pick_select_edges(doc(), &empty, 0);
    pick_deselect_faces(doc(), &empty);
    pick_select_point(doc(), 0);
    pick_deselect_face(doc(), 0);
    EXPECT_TRUE(told.calls.empty());
    EXPECT_EQ(frame.view.redraws, 0);
    EXPECT_FALSE(highlight_on());
    EXPECT_EQ(parts_held(), std::vector<int>{2});
}

// Only the first add switches the highlight on and redraws; a later add with the highlight already
// on just announces, while a removal redraws again.
TEST_F(Selection, AddingPartsSwitchesTheHighlightOnOnce) {
    three_parts();
    reset_counts();
    List first{3, 1};
    pick_select_list(doc(), &first, 0);
    EXPECT_TRUE(highlight_on());
    EXPECT_EQ(frame.view.redraws, 1) << "switching the highlight on redraws";
    EXPECT_EQ(ui2_selection_state(), 4);
    ASSERT_EQ(told.calls.size(), 1u);
    EXPECT_EQ(told.calls[0], (std::vector<int>{1, 3})) << "the sorted copy is announced";

    pick_select_one(doc(), 2);
    EXPECT_EQ(frame.view.redraws, 1) << "the highlight was on already";
    EXPECT_EQ(told.calls.size(), 2u);

    // Removing redraws every view and leaves the highlight on.
    pick_deselect_one(doc(), 3);
    EXPECT_TRUE(highlight_on());
    EXPECT_EQ(frame.view.redraws, 2);
    ASSERT_EQ(told.calls.size(), 3u);
    EXPECT_EQ(told.calls[2], std::vector<int>{3});
}

// ---- the element sets --------------------------------------------------------------------

TEST_F(Selection, ElementsArePairedWithTheirParts) {
    // Edges 10 and 12 lie in the first square, part 2, and the announcement names the owner once
    // for each element, hence {2, 2}.
    three_parts();
    reset_counts();
    List edges{12, 10};
    pick_select_edges(doc(), &edges, 0);
    EXPECT_EQ(pairs_held(kSelectionEdges), (std::vector<std::pair<int, int>>{{10, 2}, {12, 2}}));
    EXPECT_TRUE(highlight_on());
    EXPECT_EQ(ui2_selection_state(), 0) << "elements leave the selection state";
    ASSERT_EQ(told.calls.size(), 1u);
    EXPECT_EQ(told.calls[0], (std::vector<int>{2, 2}));

    // Faces of parts 3 and 1, the second in the second state: owners rise.
    List faces{3};
    pick_select_faces(doc(), &faces, 0);
    List first{1};
    pick_select_faces(doc(), &first, 1);
    EXPECT_EQ(pairs_held(kSelectionFaces), (std::vector<std::pair<int, int>>{{-1, 1}, {3, 3}}));

    // Points: only the newest entry of a picking loop's list.
    List picked{1, 9, 14};
    // Owners come from the point numbering of three_parts: point 1 is in part 1, point 9 in part 2
    // and point 14 in part 3.
    pick_select_points_from(doc(), picked.l.count, &picked, 0);
    EXPECT_EQ(pairs_held(kSelectionPoints), (std::vector<std::pair<int, int>>{{14, 3}}));
    pick_select_points_from(doc(), 1, &picked, 1);
    EXPECT_EQ(pairs_held(kSelectionPoints),
              (std::vector<std::pair<int, int>>{{-1, 1}, {-9, 2}, {14, 3}, {-14, 3}}));
    // Element selections never enter the part set.
    EXPECT_EQ(pick_selection_set_of(kSelectionParts).count, 0);
}

TEST_F(Selection, ElementsNoPartOwnsAreNotStored) {
    three_parts();
    reset_counts();
    List edges{99, 0, -3, 16};
    // Of 99, 0, -3 and 16, only edge 16 is stored, with its owner, part 3.
    pick_select_edges(doc(), &edges, 0);
    EXPECT_EQ(pairs_held(kSelectionEdges), (std::vector<std::pair<int, int>>{{16, 3}}));
    ASSERT_EQ(told.calls.size(), 1u);
    EXPECT_EQ(told.calls[0], std::vector<int>{3});
    // Nothing valid: nothing stored, nobody told.
    List none{17, 400};
    // The document has only faces 1 to 3, so neither face is valid and no announcement is made.
    pick_select_faces(doc(), &none, 0);
    EXPECT_TRUE(pairs_held(kSelectionFaces).empty());
    EXPECT_EQ(told.calls.size(), 1u);
}

TEST_F(Selection, AnotherKindChangesNoSet) {
    three_parts();
    reset_counts();
    List list{1};
    // 0, 4 and -1 are none of the four set kinds, so both select and deselect leave every set
    // untouched and silent.
    for (int kind : {0, 4, -1}) {
        pick_select_elements(doc(), kind, &list, 0);
        pick_deselect_elements(doc(), kind, &list);
    }
    for (int kind : {kSelectionParts, kSelectionPoints, kSelectionEdges, kSelectionFaces})
        EXPECT_EQ(pick_selection_set_of(kind).count, 0) << kind;
    EXPECT_TRUE(told.calls.empty());
    EXPECT_EQ(frame.view.redraws, 0);
}

TEST_F(Selection, RemovingElementsTakesTheFirstStateAndAlwaysTells) {
    three_parts();
    List edges{10, 12};
    pick_select_edges(doc(), &edges, 0);
    pick_select_edges(doc(), &edges, 1);
    reset_counts();
    List ten{10};
    // Removal takes only the first-state entry of edge 10; its second-state entry -10 stays, and
    // the views are redrawn once.
    pick_deselect_edges(doc(), &ten);
    EXPECT_EQ(pairs_held(kSelectionEdges),
              (std::vector<std::pair<int, int>>{{-10, 2}, {12, 2}, {-12, 2}}));
    EXPECT_EQ(frame.view.redraws, 1);

    // A face that is not selected: its part is told and the views redrawn.
    reset_counts();
    // Removing a face that is not selected still announces its owner and redraws.
    pick_deselect_face(doc(), 3);
    ASSERT_EQ(told.calls.size(), 1u);
    EXPECT_EQ(told.calls[0], std::vector<int>{3});
    EXPECT_EQ(frame.view.redraws, 1);
    EXPECT_TRUE(highlight_on());

    // One face added alone redraws every view, the highlight being on.
    reset_counts();
    pick_select_face(doc(), 2);
    EXPECT_EQ(pairs_held(kSelectionFaces), (std::vector<std::pair<int, int>>{{2, 2}}));
    EXPECT_EQ(frame.view.redraws, 1);
    pick_deselect_faces(doc(), &ten, 1);  // face 10 does not exist: nothing
    pick_deselect_face(doc(), 2);
    EXPECT_TRUE(pairs_held(kSelectionFaces).empty());
}

// ---- all sets ----------------------------------------------------------------------------

TEST_F(Selection, ClearingEmptiesAllFourAndSwitchesTheHighlightOff) {
    three_parts();
    List parts{1, 3};
    pick_select_list(doc(), &parts, 0);
    List face{2};
    pick_select_faces(doc(), &face, 1);
    List edges{1, 16};
    pick_select_edges(doc(), &edges, 0);
    List point{9};
    pick_select_points(doc(), &point, 0);
    ASSERT_TRUE(highlight_on());
    reset_counts();

    // The announcement order follows the sets: parts {1, 3}, faces {2} (face 2 is owned by part
    // 2), edges 1 and 16 (owners 1 and 3), then point 9 (owner 2).
    pick_clear_selection_sets(doc());
    for (int kind : {kSelectionParts, kSelectionPoints, kSelectionEdges, kSelectionFaces})
        EXPECT_EQ(pick_selection_set_of(kind).count, 0) << kind;
    EXPECT_FALSE(highlight_on());
    EXPECT_EQ(frame.view.redraws, 1);
    // Parts, then faces, edges and points.
    EXPECT_EQ(told.calls, (std::vector<std::vector<int>>{{1, 3}, {2}, {1, 3}, {2}}));

    // Again, with nothing selected and the highlight off: nothing to tell.
    reset_counts();
    // With every set empty and the highlight off, clearing again has nothing to announce or
    // redraw.
    pick_clear_selection_sets(doc());
    EXPECT_TRUE(told.calls.empty());
    EXPECT_EQ(frame.view.redraws, 0);
}

// Freeing empties the sets quietly and leaves the highlight bit as it was.
TEST_F(Selection, FreeingTellsNoOne) {
    three_parts();
    List parts{2};
    pick_select_list(doc(), &parts, 0);
    pick_select_edges(doc(), &parts, 0);
    reset_counts();
    pick_free_selection_sets();
    EXPECT_EQ(pick_selection_set()->count, 0);
    EXPECT_EQ(pick_selection_set_of(kSelectionEdges).count, 0);
    EXPECT_TRUE(told.calls.empty());
    EXPECT_EQ(frame.view.redraws, 0);
    EXPECT_TRUE(highlight_on()) << "the highlight is left to whoever resets the display";
}

// ---- point markers -----------------------------------------------------------------------

TEST(PointMarkers, HoldUserCoordinatesAndDropTheOverlayBuffer) {
    OwnedDocument d;
    set_ucs_quarter_turn(d.doc);  // user (a, b, c) = world (10 - b, 20 + a, 30 + c)
    pick_free_markers();
    // Every change drops the overlay's marker buffer built for the list
    // before it (the first add finds none), so the next frame builds it
    // from the list as it is now.
    int drops = 0;
    // change() builds the point cache, runs the step and counts a drop when a built buffer became
    // unbuilt; it then rebuilds and checks that the vertex count matches the marker count, where
    // an empty list may give no buffer, counted as 0.
    const auto change = [&](auto&& what) {
        view_point_cache_build(d.doc);
        const bool built = view_point_cache_current() == 1;
        what();
        drops += built && view_point_cache_current() == 0;
        const GpuVertexBuffer* buffer = view_point_cache_build(d.doc);
        EXPECT_EQ(buffer ? buffer->count1 : 0, pick_markers()->count);
    };

    // World (11, 25, 33) is stored in user coordinates: a = 25 - 20 = 5, b = 10 - 11 = -1, c = 33
    // - 30 = 3, giving row 1 of want. The return value is the new marker count.
    change([&] { EXPECT_EQ(pick_add_marker_world(*d, 11, 25, 33, 0), 1); });
    // pick_add_marker takes user coordinates, so they are stored as given.
    change([&] { EXPECT_EQ(pick_add_marker(7, 8, 9, 1), 2); });
    // With the user coordinate system off, world (4, 5, 6) is stored unchanged.
    input_ucs_enabled(d.doc, 0);
    change([&] { EXPECT_EQ(pick_add_marker_world(*d, 4, 5, 6, 0), 3); });
    const PointIntTable* m = pick_markers();
    ASSERT_EQ(m->count, 3);
    // Markers are 1-based, so row 0 of want is unused and marker i's coordinates start at points[3
    // * i].
    const double want[4][3] = {{}, {5, -1, 3}, {7, 8, 9}, {4, 5, 6}};
    for (int i = 1; i <= 3; ++i)
        for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(m->points[3 * i + k], want[i][k]) << i;
    // ints holds each marker's last argument.
    EXPECT_EQ(m->ints[1], 0);
    EXPECT_EQ(m->ints[2], 1);

    const int capacity = m->capacity;
    change([] { pick_clear_markers(); });
    EXPECT_EQ(m->count, 0);
    EXPECT_EQ(m->capacity, capacity);
    EXPECT_NE(m->points, nullptr) << "clearing keeps the memory";
    pick_add_marker(1, 2, 3, 0);
    change([] { pick_free_markers(); });
    EXPECT_EQ(m->capacity, 0);
    EXPECT_EQ(m->points, nullptr);
    EXPECT_EQ(drops, 4) << "the second and third add, clear, free";
}

}  // namespace KV_FILE_ID
