// Picking loops: typed element numbers, rectangle selections, the face pick
// by boundary points and edges, the edge pick by its end points, dimension
// picks, the count prompt and the part under the pointer. Loops are fed by
// events posted from timers inside their waits, on small flat models in a
// top view whose window is 0..100 x 0..100 (a pane fraction f is the world
// coordinate 100 f, the aperture 1).
#include "input/pick_loops.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/services_used.h"
#include "shell/frame_access.h"
#include "app/input_context.h"
#include "dimensions/dimension_accessors.h"
#include "dimensions/dimension_table.h"
#include "fake_view.h"
#include "foundation/geometry.h"
#include "input/pick_state.h"
#include "input/point_pick.h"
#include "input/point_services.h"
#include "input/prompts.h"
#include "input/selection_set.h"
#include "loop_script.h"
#include "model/document.h"
#include "model/geometry_tables.h"
#include "model/part_info_columns.h"
#include "model/part_table.h"
#include "ogl2/camera_setup.h"
#include "ogl2/render_pass_args.h"
#include "ogl2/view_transform.h"
#include "pick_fixture.h"
#include "test_document.h"
#include "tests/model/mesh_fixture.h"

namespace KV_FILE_ID {
using namespace kvtest;

std::vector<int> items(const IntList& l) {
    return list_items(l);
}

// ---------------------------------------------------------------------------
// Typed element numbers
// ---------------------------------------------------------------------------

TEST(PickNumberList, EntriesRangesAndErrors) {
    StartedDocument doc;
    struct Case {
        const char* text;
        int result;
        std::vector<int> appended;
    };
    const Case cases[] = {
        {"3,5;8", 0, {3, 4, 5, 8}},
        {"3,5,7", 1, {3, 4, 5}},  // a second comma in the last entry: its first range
        {"3,5,7;9", 1, {}},       // ... but not when another entry follows
        {"2;3,5,7;9", 1, {2}},    // what came before stays
        {";3", 1, {}},
        {"4;,6", 1, {4}},
        {"", 1, {}},
        {"  ", 1, {}},
        {"0;7;12;-1", 0, {7}},  // outside 1..count skipped
        {"9,12", 0, {9, 10}},   // a range is cut at the count
        {"6.9", 0, {6}},        // truncated
        {"1,2000000000", 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    };
    for (const Case& c : cases) {
        IntList list{};
        EXPECT_EQ(pick_parse_number_list(doc.d, nullptr, c.text, &list, 10, kPickFaces), c.result)
            << c.text;
        EXPECT_EQ(items(list), c.appended) << c.text;
        array_free(&list);
    }
}

TEST(PickNumberList, OnePartRuleSkipsElementsOfAnotherPart) {
    StartedDocument doc;
    add_box_part(doc.d, {0, 0, 0}, {10, 10, 10});   // points 1..8, edges 1..12
    add_box_part(doc.d, {20, 0, 0}, {30, 10, 10});  // points 9..16, edges 13..24
    PointInputSettings settings{};
    settings.one_part = 1;
    IntList list{};
    EXPECT_EQ(pick_parse_number_list(doc.d, &settings, "7,10", &list, 16, kPickPoints), 0);
    EXPECT_EQ(items(list), (std::vector<int>{7, 8}));
    EXPECT_EQ(settings.one_part_part, 1);
    array_free(&list);

    PointInputSettings edges{};
    edges.one_part = 1;
    EXPECT_EQ(pick_parse_number_list(doc.d, &edges, "14;2;15", &list, 24, kPickEdges), 0);
    EXPECT_EQ(items(list), (std::vector<int>{14, 15}));
    EXPECT_EQ(pick_same_part_edge(doc.d, &edges, 3), -1);
    EXPECT_EQ(pick_same_part_edge(doc.d, &edges, 20), 0);
    // Faces know no such rule.
    IntList faces{};
    EXPECT_EQ(pick_parse_number_list(doc.d, &edges, "1;12", &faces, 12, kPickFaces), 0);
    EXPECT_EQ(items(faces), (std::vector<int>{1, 12}));
    array_free(&list);
    array_free(&faces);
}

TEST(PickCountPrompt, CountAndTextsOnlyWithAPrompt) {
    input_prompt3_clear();
    pick_show_count_prompt("", 2);
    EXPECT_STREQ(input_prompt3_text(), "");
    pick_show_count_prompt(nullptr, 2);
    EXPECT_STREQ(input_prompt3_text(), "");
    pick_show_count_prompt("Faces", 2);
    EXPECT_STREQ(input_prompt3_text(), "2 selected; Accept with Ok-key");
    input_prompt3_clear();
}

TEST(PickSmallTests, BoxBoundsInEitherOrderOfX) {
    EXPECT_EQ(pick_point_in_box_2d(5, 5, 10, 0, 0, 10), 1);
    EXPECT_EQ(pick_point_in_box_2d(10, 10, 0, 0, 10, 10), 1);  // edges count
    EXPECT_EQ(pick_point_in_box_2d(5, 5, 0, 10, 10, 0), 0);    // y runs from the first
    const double rect[4] = {0, 0, 10, 10};
    EXPECT_EQ(pick_point_in_rect(11, 5, rect), 0);
    EXPECT_EQ(pick_point_in_rect(1, 5, rect), 1);
}

// ---------------------------------------------------------------------------
// Loops on flat models
// ---------------------------------------------------------------------------

class PickLoops : public ::testing::Test, public PickPane {
protected:
    void TearDown() override {
        pick_state_free(&state);
        pick_lists_free(&lists);
        array_free(&faces);
    }
    int face_by_boundary() {
        PointInputOptions options{};
        pick_point_input_options(&options, 5);
        state.right_button_picks = 1;
        script.start();
        pick_face_by_boundary(doc.d, &pick, &result, &settings, &state, options, &faces, nullptr,
                              nullptr, nullptr, 0);
        return result.face;
    }

    PickContext pick{};
    SnapResult result{};
    PointInputSettings settings{};
    PickState state{};
    PickLists lists{};
    IntList faces{};
};

TEST_F(PickLoops, AWindowTakesAFaceWhollyInsideACrossingOneThatTouchesIt) {
    flat({{10, 10, 0}, {50, 10, 0}, {50, 50, 0}, {10, 50, 0}});
    flat({{60, 60, 0}, {90, 60, 0}, {90, 90, 0}});
    ui2_pick_from_view_point(doc.d, win(), 0, 1, .5, .5, &pick, nullptr);
    // Two of the square's four points lie in the rectangle.
    pick_window_faces(doc.d, &pick, &faces, 0, 5, 5, 30, 55, 0, 0);
    EXPECT_EQ(faces.count, 0);
    pick_window_faces(doc.d, &pick, &faces, 0, 5, 5, 30, 55, 1, 0);
    EXPECT_EQ(items(faces), (std::vector<int>{1}));

    // The same through the loop: a drag from right to left crosses.
    script.then([this] { ui2_post_drag_event(win(), 0, .3, .55, 1, 0, 1); }, waiting)
        .then([this] { ui2_post_drag_move(win(), 0, .05, .05, 0, 2); },
              [] { return ui2_bound_drag_kind() == 1; })
        .then([this] { ui2_end_view_drag(win(), 0, .05, .05, 1, 0, 3); });
    enter();
    script.start();
    EXPECT_EQ(pick_loop(doc.d, &pick, &result, &settings, &state, 5, &lists, 0, 0, 0, kPickFaces, 0,
                        "", nullptr, nullptr),
              0);
    EXPECT_EQ(items(lists.faces), (std::vector<int>{1}));

    // From left to right the same rectangle is a window: nothing.
    pick_lists_free(&lists);
    LoopScript window;
    window.then([this] { ui2_post_drag_event(win(), 0, .05, .05, 1, 0, 1); }, waiting)
        .then([this] { ui2_post_drag_move(win(), 0, .3, .55, 0, 2); },
              [] { return ui2_bound_drag_kind() == 1; })
        .then([this] { ui2_end_view_drag(win(), 0, .3, .55, 1, 0, 3); })
        .then([] { ui2_post_cancel_event(512, 0); }, waiting);
    window.start();
    pick_loop(doc.d, &pick, &result, &settings, &state, 5, &lists, 0, 0, 0, kPickFaces, 0, "",
              nullptr, nullptr);
    EXPECT_TRUE(window.finished());
    EXPECT_EQ(lists.faces.count, 0);
}

TEST_F(PickLoops, PickingAFaceTwiceInAMultiPickRemovesIt) {
    show(kRenderSolid, true);
    flat({{0, 0, 0}, {40, 0, 0}, {40, 40, 0}, {0, 40, 0}});
    flat({{60, 0, 0}, {90, 0, 0}, {90, 40, 0}, {60, 40, 0}});
    click(20, 20);
    click(20, 20);
    click(75, 20);
    enter();
    script.start();
    EXPECT_EQ(pick_loop(doc.d, &pick, &result, &settings, &state, 5, &lists, 0, 0, 0, kPickFaces, 0,
                        "", nullptr, nullptr),
              0);
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(items(lists.faces), (std::vector<int>{2}));
}

TEST_F(PickLoops, AOneFaceModelAnswersAtOnce) {
    flat({{0, 0, 0}, {40, 0, 0}, {40, 40, 0}});
    int part = 0;
    EXPECT_EQ(pick_face(doc.d, &pick, &part, "Face"), 1);
    EXPECT_EQ(part, 1);
    EXPECT_EQ(ui2_current_input_context(), nullptr);  // no input was asked for
}

TEST_F(PickLoops, PickFaceAnswersMinusOneWhenCancelled) {
    show(kRenderSolid, true);
    flat({{0, 0, 0}, {40, 0, 0}, {40, 40, 0}, {0, 40, 0}});
    flat({{60, 0, 0}, {90, 0, 0}, {90, 40, 0}, {60, 40, 0}});
    script.then([] { ui2_post_cancel_event(512, 0); }, waiting);
    script.start();
    int part = -5;
    EXPECT_EQ(pick_face(doc.d, &pick, &part, "Face"), -1);
    EXPECT_EQ(part, 0);

    // A click on the second face picks it with its part.
    LoopScript second;
    second.then([this] { ui2_post_button_up(win(), 0, .75, .2, 1, 0, 1); }, waiting);
    second.start();
    ui2_abort_flag(0);
    EXPECT_EQ(pick_face(doc.d, &pick, &part, "Face"), 2);
    EXPECT_EQ(part, 2);
}

// Three squares in a row: each inner corner lies in two faces.
class FaceByBoundary : public PickLoops {
protected:
    void SetUp() override {
        PickLoops::SetUp();
        // Points 1..8: the bottom row 0, 20, 40, 60 and the top row.
        add_mesh_part(doc.d,
                      {{0, 0, 0},
                       {20, 0, 0},
                       {40, 0, 0},
                       {60, 0, 0},
                       {0, 20, 0},
                       {20, 20, 0},
                       {40, 20, 0},
                       {60, 20, 0}},
                      {{1, 2, 6, 5}, {2, 3, 7, 6}, {3, 4, 8, 7}});
    }
};

TEST_F(FaceByBoundary, TwoPointsOfOneFaceDecideIt) {
    click(20, 0);   // faces 1 and 2
    click(40, 20);  // faces 2 and 3
    EXPECT_EQ(face_by_boundary(), 2);
    EXPECT_TRUE(script.finished());
}

TEST_F(FaceByBoundary, AnEdgeWithOneFaceDecidesAtOnce) {
    click(0, 10);  // the left side of the first square
    EXPECT_EQ(face_by_boundary(), 1);
    EXPECT_TRUE(script.finished());
}

TEST_F(FaceByBoundary, APointOfAnotherPartIsIgnored) {
    flat({{80, 60, 0}, {95, 60, 0}, {95, 80, 0}});  // part 2, one face
    click(20, 0);                                   // part 1 fixed
    click(80, 60);                                  // a corner of part 2: not taken
    click(40, 20);
    EXPECT_EQ(face_by_boundary(), 2);
    EXPECT_TRUE(script.finished());
}

TEST_F(FaceByBoundary, ThreeItemsWithoutAResultStartOver) {
    // Two faces sharing a side with a point in its middle: the three points
    // of that side each lie in both faces.
    add_mesh_part(
        doc.d,
        {{0, 40, 0}, {10, 40, 0}, {10, 50, 0}, {10, 60, 0}, {0, 60, 0}, {20, 40, 0}, {20, 60, 0}},
        {{1, 2, 3, 4, 5}, {2, 6, 7, 4, 3}});        // part 2: faces 4 and 5
    flat({{80, 60, 0}, {95, 60, 0}, {95, 80, 0}});  // part 3: face 6
    click(10, 40);
    click(10, 50);
    click(10, 60);
    // Had the three stayed, part 2 would still be fixed and part 3's point
    // ignored.
    click(95, 60);
    EXPECT_EQ(face_by_boundary(), 6);
    EXPECT_TRUE(script.finished());
}

// ---------------------------------------------------------------------------
// Edges by their end points
// ---------------------------------------------------------------------------

TEST_F(PickLoops, AnEdgeByItsTwoEndPointsInEitherOrder) {
    flat({{0, 0, 0}, {40, 0, 0}, {40, 40, 0}, {0, 40, 0}});  // edges 1..4
    flat({{60, 0, 0}, {90, 0, 0}, {90, 40, 0}});             // part 2
    struct Case {
        Pt first, second;
        int edge;
    };
    const Case cases[] = {
        {{40, 0, 0}, {40, 40, 0}, 2},
        {{40, 40, 0}, {40, 0, 0}, 2},
        {{40, 0, 0}, {60, 0, 0}, 0},  // another part: no edge
    };
    for (const Case& c : cases) {
        LoopScript s;
        s.then(
             [&, this] {
                 ui2_post_button_up(win(), 0, c.first[0] / 100, c.first[1] / 100, 1, 0, 1);
             },
             waiting)
            .then(
                [&, this] {
                    ui2_post_drag_move(win(), 0, c.second[0] / 100, c.second[1] / 100, 0, 2);
                },
                [] { return ui2_bound_drag_kind() == 1; })
            .then([&, this] {
                ui2_end_view_drag(win(), 0, c.second[0] / 100, c.second[1] / 100, 1, 0, 3);
            });
        s.start();
        PointInputOptions options{};
        int edge = -1;
        double a[3] = {-1, -1, -1}, b[3] = {-1, -1, -1};
        ui2_note_mouse_view_position(win(), 0, c.first[0] / 100, c.first[1] / 100);
        pick_edge(doc.d, &pick, &result, &settings, &state, options, &edge, nullptr, nullptr,
                  nullptr, a, b, 0, 1, 1);
        EXPECT_TRUE(s.finished());
        EXPECT_EQ(edge, c.edge);
        if (c.edge == 2) {
            EXPECT_DOUBLE_EQ(a[0], 40);
            EXPECT_DOUBLE_EQ(a[1], 0);
            EXPECT_DOUBLE_EQ(b[0], 40);
            EXPECT_DOUBLE_EQ(b[1], 40);
        }
        EXPECT_STREQ(input_prompt_text(1), "");
    }
}

TEST_F(PickLoops, AMeasureEdgePickTakesTheEdgeUnderTheClick) {
    flat({{0, 0, 0}, {40, 0, 0}, {40, 40, 0}, {0, 40, 0}});
    flat({{60, 0, 0}, {90, 0, 0}, {90, 40, 0}});
    click(65, 0.5);  // near no end point: the nearest edge, part 2's first
    script.start();
    PointInputOptions options{};
    int edge = 0;
    pick_edge_for_measure(doc.d, &pick, &result, &settings, options, &edge, 0, 1);
    EXPECT_EQ(edge, 5);
}

// ---------------------------------------------------------------------------
// Dimensions
// ---------------------------------------------------------------------------

TEST_F(PickLoops, OneDimensionIsTakenWithoutWaiting) {
    const int n = dim_add(doc.d);
    dim_set_type(doc.d, n, 1, 0);
    doc->dimension_switch = 0;
    EXPECT_EQ(pick_dimension(doc.d, &pick, 0, ""), 1);
    EXPECT_EQ(doc->dimension_switch, 1);
    EXPECT_EQ(dim_highlight(doc.d, 1, 0), 1);
    EXPECT_EQ(ui2_current_input_context(), nullptr);
}

TEST_F(PickLoops, WithSeveralDimensionsAPickAnswersTheOneUnderTheCursor) {
    // Two horizontal dimensions of the top view, their lines 10 above their points.
    auto linear = [this](Point3 a, Point3 b) {
        const int n = dim_add(doc.d);
        dim_set_type(doc.d, n, 1, 0);
        dim_set_plane(doc.d, n, 1, 0);
        dim_set_layer(doc.d, n, 1, 0);
        const DimensionRef r1{1, doc_add_point(doc.d, 0, a.x, a.y, a.z, 0), 0, 0, 0};
        const DimensionRef r2{1, doc_add_point(doc.d, 0, b.x, b.y, b.z, 0), 0, 0, 0};
        dim_set_refs(doc.d, n, &r1, &r2, 0);
        dim_set_line_distance(doc.d, n, 10, 0);
        return n;
    };
    linear({10, 10, 0}, {50, 10, 0});
    const int upper = linear({10, 60, 0}, {50, 60, 0});
    click(30, 30);  // nothing there: the loop goes on
    click(30, 70);
    script.start();
    EXPECT_EQ(pick_dimension(doc.d, &pick, 0, "Dimension"), upper);
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(dim_highlight(doc.d, upper, 0), 1);
    EXPECT_EQ(dim_highlight(doc.d, 1, 0), 0);
}

// ---------------------------------------------------------------------------
// The part under the pointer
// ---------------------------------------------------------------------------

TEST_F(PickLoops, ThePartUnderThePointer) {
    flat({{0, 0, 0}, {40, 0, 0}, {40, 40, 0}, {0, 40, 0}});
    flat({{60, 0, 0}, {90, 0, 0}, {90, 40, 0}});
    EXPECT_EQ(pick_part_under_cursor(doc.d, &pick), 0);  // no view under the pointer
    ui2_note_mouse_view_position(win(), 0, .9, .4);
    EXPECT_EQ(pick_part_under_cursor(doc.d, &pick), 2);
    EXPECT_NEAR(pick.cursor_x, 90, 1e-9);
    ui2_note_mouse_view_position(win(), 0, .5, .8);
    EXPECT_EQ(pick_part_under_cursor(doc.d, &pick), 0);  // empty space
    // A hidden part is not offered.
    doc_part_set_hidden(doc.d, 2, 1, 0);
    ui2_note_mouse_view_position(win(), 0, .9, .4);
    EXPECT_EQ(pick_part_under_cursor(doc.d, &pick), 0);
}

}  // namespace KV_FILE_ID
