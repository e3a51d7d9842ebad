// Dimensions drawn into a recording sink: which views and switches show
// them, when their caches are rebuilt, the pens of the four blocks, and
// the elements (arcs, dots, arrowheads, the thick kind-6 line) as the
// sink receives them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dimensions/dimension_accessors.h"
#include "dimensions/dimension_display.h"
#include "dimensions/dimension_table.h"
#include "drawing2d/dimension_drawing.h"
#include "fake_view.h"
#include "foundation/degree_math.h"
#include "foundation/grow_array.h"
#include "foundation/string_utils.h"
#include "model/geometry_tables.h"
#include "model/layers.h"
#include "model/part_table.h"
#include "model/scales_images.h"
#include "ogl2/camera_setup.h"
#include "ogl2/plane_frame.h"
#include "ogl2/view_projection.h"
#include "plot/plot_sheets.h"
#include "recording_sink.h"
#include "test_document.h"

namespace KV_FILE_ID {
using namespace kvtest;

// Holds a started document, a fake frame whose view flags gate screen drawing, and a recording
// sink that logs every call the drawing makes.
class DimensionDrawing : public ::testing::Test {
protected:
    StartedDocument d;
    FakeFrame frame;
    RecordingSink rec;
    Document* doc() { return d.d; }

    // A part of two points and a type-1 dimension between them, its line
    // 20 below; sizes in model lengths.
    int dimension(int plane, double length = 100.0) {
        // Captures the number the next point will get, so the refs can name both new points.
        const int fp = doc()->points.count + 1;
        doc_add_point_xyz(doc(), 0, 0, 0, 0);
        doc_add_point_xyz(doc(), 0, length, 0, 0);
        doc_add_part_with_entry(doc(), 1, 1, fp, fp + 1, 1, 0, 0, 0);
        const int n = dim_add(doc());
        dim_set_type(doc(), n, 1, 0);
        dim_set_plane(doc(), n, plane, 0);
        const DimensionRef r1{1, fp, 0, 0, 0}, r2{1, fp + 1, 0, 0, 0};
        dim_set_refs(doc(), n, &r1, &r2, 0);
        dim_set_line_distance(doc(), n, -20.0, 0);
        dim_set_in_object_units(doc(), n, 1, 0);
        dim_set_text_height(doc(), n, 3.5, 0);
        dim_set_terminator_size(doc(), n, 2.5, 0);
        dim_set_terminator_kind(doc(), n, 1, 0);
        dim_set_extension_lengths(doc(), n, 5.0, 5.0, 1, 0);
        dim_set_layer(doc(), n, 1, 0);
        // Each block gets its own pen (5 line, 6 extension, 7 terminator, 8 text) so the pen test
        // can tell the blocks apart by order.
        dim_set_line_pen(doc(), n, 5, 0);
        dim_set_extension_pen(doc(), n, 6, 0);
        dim_set_terminator_pen(doc(), n, 7, 0);
        dim_set_text_pen(doc(), n, 8, 0);
        return n;
    }

    ViewCamera camera(int type, double pitch = 0.0, double yaw = 0.0) {
        ViewCamera c{};
        // The record is initialised before type, pitch and yaw are overridden, so the other fields
        // hold defaults rather than zeros.
        ogl2_camera_record_init(&c);
        c.type = type;
        c.pitch = pitch;
        c.yaw = yaw;
        return c;
    }
    ViewTransform view_of(const ViewCamera& c) {
        ViewTransform vt{};
        // The transform is built from type, pitch and yaw only. A camera panned through x0 and x1
        // therefore gets the same transform.
        ogl2_camera_for_view_type(doc(), &vt, c.type, c.pitch, c.yaw, nullptr);
        return vt;
    }
    void draw(const ViewCamera& c, int sheet = 0, int viewport = 0,
              const IntList* parts = nullptr) {
        // The transform is rebuilt from the camera on every draw, so the caller never holds a
        // stale one.
        const ViewTransform vt = view_of(c);
        annot_draw_dimensions(doc(), rec.sink(), &c, parts, &vt, sheet, viewport);
    }
    // A dimension counts as drawn when any "line " call reached the sink.
    bool drew_lines() { return !rec.matching("line ").empty(); }
    DimensionDisplayCache& cache(int n) { return *dim_display_cache(doc(), 0, n); }
    void set_objects(bool on) {
        // Toggling kRenderObjects in the fake view's flags stands for objects shown or hidden on
        // screen.
        if (on)
            frame.view.args.flags |= kRenderObjects;
        else
            frame.view.args.flags &= ~kRenderObjects;
    }
    // A mark that survives only while the cache is not built again: a
    // build zeroes the cache and fills just the first dependency slots.
    static constexpr int kMark = 4711;
    // The last dependency slot is used because a build fills only the first ones. Any other value
    // there afterwards means the cache was zeroed and built again.
    void mark(int n) { cache(n).depends_on_parts[kDimDependencyCount - 1] = kMark; }
    bool rebuilt(int n) { return cache(n).depends_on_parts[kDimDependencyCount - 1] != kMark; }
};

// ---- which views and switches show a dimension ---------------------------------------------

TEST_F(DimensionDrawing, ADimensionIsDrawnOnlyInTheViewOfItsPlaneAndWhileItsSwitchesAllowIt) {
    // A sheet with one viewport is created, so the cases with sheet 1 draw into viewport 1 of
    // sheet 1.
    ASSERT_EQ(plot_create_sheet(doc(), "Sheet", 0), 1);
    ASSERT_EQ(plot_append_viewport(doc(), 1), 1);
    struct Case {
        const char* name;
        int view_type;
        bool objects;
        int dimension_switch;
        int sheet;
        bool drawn;
    };
    const Case cases[] = {
        {"top view", 1, true, 1, 0, true},
        {"front view", 2, true, 1, 0, false},
        {"reversed top view", -1, true, 1, 0, false},
        {"dimension switch off", 1, true, 0, 0, false},
        {"objects hidden on screen", 1, false, 1, 0, false},
        {"objects hidden, sheet viewport", 1, false, 1, 1, true},
        {"dimension switch off, sheet viewport", 1, true, 0, 1, false},
    };
    const int n = dimension(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_objects(c.objects);
        doc()->dimension_switch = c.dimension_switch;
        // Resetting the display per case makes each draw build afresh instead of reusing the
        // previous case's cache.
        dim_reset_display(doc(), n, 0);
        rec.take();
        // The sheet number is also the viewport number: 0 and 0 is the screen, 1 and 1 the sheet's
        // viewport.
        draw(camera(c.view_type), c.sheet, c.sheet);
        EXPECT_EQ(drew_lines(), c.drawn);
    }
}

TEST_F(DimensionDrawing, AHiddenLayerOrAPartFilterThatMissesItsPartsKeepsItOut) {
    const int n = dimension(1);
    // The filter holds, at index 1, a part made of point 1 only. Point 1 belongs to the earlier
    // part as well, so the dimension's own part is not listed.
    const int other_part = doc_add_part_with_entry(doc(), 1, 1, 1, 0, 1, 0, 0, 0);
    int items[2] = {0, other_part};
    const IntList others{1, 1, items};
    draw(camera(1), 0, 0, &others);
    EXPECT_FALSE(drew_lines());

    // Putting the part of the dimension's first point into the filter lets it through.
    items[1] = doc_part_of_point(*doc(), dim_record(doc(), n, 0)->ref1.point);
    draw(camera(1), 0, 0, &others);
    EXPECT_TRUE(drew_lines());

    rec.take();
    // Hiding layer 1, the dimension's layer, keeps it out even with no part filter.
    doc_layer_set_visible(doc(), 1, 0);
    draw(camera(1));
    EXPECT_FALSE(drew_lines());
}

// ---- staleness -------------------------------------------------------------------------------

TEST_F(DimensionDrawing, TurningAnAxonometricViewRebuildsEachCacheOnceAStandardViewNever) {
    // Two axonometric dimensions, 100 and 60 long, both start uncached.
    const int axo_a = dimension(5), axo_b = dimension(5, 60.0);
    draw(camera(5, 30.0, 45.0));
    ASSERT_TRUE(drew_lines());
    for (int n : {axo_a, axo_b}) mark(n);

    // A yaw change of 1e-9 degree is within the tolerance, so the marks survive.
    draw(camera(5, 30.0, 45.0 + 1e-9));  // within the tolerance
    for (int n : {axo_a, axo_b}) EXPECT_FALSE(rebuilt(n));

    // A one-degree turn rebuilds both caches and records 46 as their built yaw.
    draw(camera(5, 30.0, 46.0));
    for (int n : {axo_a, axo_b}) {
        EXPECT_TRUE(rebuilt(n));
        EXPECT_EQ(cache(n).built_yaw, 46.0);
        mark(n);
    }
    // Drawing again at the same yaw reads the fresh caches.
    draw(camera(5, 30.0, 46.0));
    for (int n : {axo_a, axo_b}) EXPECT_FALSE(rebuilt(n));

    const int top = dimension(1);
    draw(camera(1));
    mark(top);
    // In the top view, pitch and yaw given to the camera do not make the cache stale.
    draw(camera(1, 20.0, 80.0));
    EXPECT_FALSE(rebuilt(top));
}

TEST_F(DimensionDrawing, AChangedDrawingScaleRebuildsEveryCachePanningNone) {
    const int a = dimension(1), b = dimension(1, 40.0);
    draw(camera(1));
    mark(a);
    mark(b);
    ViewCamera panned = camera(1);
    // Panning shifts only x0 and x1, which neither the transform nor the cache depends on.
    panned.x0 += 50.0;
    panned.x1 += 50.0;
    draw(panned);
    EXPECT_FALSE(rebuilt(a));
    EXPECT_FALSE(rebuilt(b));

    // The scale itself, without the caches being dropped by its setter.
    doc()->drawing_scale = 20.0;
    draw(camera(1));
    // The scale is compared at draw time, so writing the field directly is enough to make both
    // caches stale.
    EXPECT_TRUE(rebuilt(a));
    EXPECT_TRUE(rebuilt(b));
    EXPECT_EQ(cache(a).built_scale, 20.0);
}

// Every kind of dimension, with each kind of end mark, drawn twice: the
// first draw builds the caches, the second only reads them. The sink must
// receive the same calls with the same numbers both times.
TEST_F(DimensionDrawing, ADrawFromValidCachesRepeatsTheDrawThatBuiltThemExactly) {
    // Seven points: the corners 0 to 3 of a 600 x 300 rectangle, and three points 4 to 6 for the
    // radial dimensions.
    const int fp = doc()->points.count + 1;
    for (const Point3& p :
         {Point3{0, 0, 0}, Point3{600, 0, 0}, Point3{0, 300, 0}, Point3{600, 300, 0},
          Point3{900, 0, 0}, Point3{800, 100, 0}, Point3{700, 0, 0}})
        doc_add_point_xyz(doc(), 0, p.x, p.y, p.z);
    const int fe = doc()->edges.count + 1;
    // Two edges leave fp along x and along y, giving the angle dimension a right angle.
    doc_add_edge_simple(doc(), 0, fp, fp + 1, 0, 0);
    doc_add_edge_simple(doc(), 0, fp, fp + 2, 0, 0);
    // A single part covers all the new points and both edges.
    doc_add_part_with_entry(doc(), 1, 1, fp, doc()->points.count, 1, 0, fe, fe + 1);
    auto styled = [&](int type) {
        const int n = dim_add(doc());
        dim_set_type(doc(), n, type, 0);
        dim_set_plane(doc(), n, 1, 0);
        dim_set_font_name(doc(), n, "Arial", 0);
        dim_set_text_height(doc(), n, 3.5, 0);
        dim_set_terminator_size(doc(), n, 2.5, 0);
        dim_set_text_ratio(doc(), n, 0.5, 0);
        dim_set_decimals(doc(), n, 1, 0);
        dim_set_extension_lengths(doc(), n, 5.0, 5.0, 1, 0);
        dim_set_layer(doc(), n, 1, 0);
        return n;
    };
    // Nine dimensions, types 0 to 2 with terminators 1 to 3, each between opposite corners fp and
    // fp + 3. Terminator 2 puts the line at +40, the others at -30.
    for (int type : {0, 1, 2})
        for (int terminator : {1, 2, 3}) {
            const int n = styled(type);
            const DimensionRef r1{1, fp, 0, 0, 0}, r2{1, fp + 3, 0, 0, 0};
            dim_set_refs(doc(), n, &r1, &r2, 0);
            // Type 2 also gets a third ref, the same pair of points.
            if (type == 2) dim_set_ref3(doc(), n, &r1, &r2, 0);
            dim_set_line_distance(doc(), n, terminator == 2 ? 40.0 : -30.0, 0);
            dim_set_terminator_kind(doc(), n, terminator, 0);
        }
    // Two type-4 dimensions on the three radial points, with arc variants 0 and 2 and different
    // terminators.
    for (int variant : {0, 2}) {
        const int n = styled(4);
        dim_set_radial_points(doc(), n, fp + 4, fp + 5, fp + 6, 0);
        dim_set_arc_variant(doc(), n, variant, 0);
        dim_set_arc_factor(doc(), n, 1.5, 0);
        dim_set_arc_end_mode(doc(), n, 1, 0);
        dim_set_terminator_kind(doc(), n, variant == 0 ? 3 : 1, 0);
    }
    // A type-3 dimension between the two edges, with radius 100. This brings the total to 9 + 2 +
    // 1 = 12 dimensions.
    const int angle = styled(3);
    dim_set_angle_refs(doc(), angle, fe, fe + 1, 0);
    dim_set_arc_radius(doc(), angle, 100.0, 0);
    dim_set_terminator_kind(doc(), angle, 1, 0);

    // The top view, and an axonometric view that sees its dimensions at a slant.
    for (const ViewCamera& c : {camera(1), camera(5, 30.0, 45.0)}) {
        SCOPED_TRACE(c.type);
        for (int n = 1; n <= dim_count(doc(), -1); ++n) {
            // Each plane is set to the view type so that every dimension belongs to the view, and
            // each display is reset so the first draw builds.
            dim_set_plane(doc(), n, c.type, 0);
            dim_reset_display(doc(), n, 0);
        }
        rec.take();
        draw(c);
        // The calls are copied because the next take clears the recording.
        const std::vector<SinkCall> built = *rec.calls;
        rec.take();
        draw(c);
        const std::vector<SinkCall>& read = *rec.calls;
        ASSERT_EQ(read.size(), built.size());
        for (size_t k = 0; k < read.size(); ++k) {
            SCOPED_TRACE(built[k].line);
            EXPECT_EQ(read[k].slot, built[k].slot);
            EXPECT_EQ(read[k].args, built[k].args);
            EXPECT_EQ(read[k].text, built[k].text);
            EXPECT_EQ(read[k].font, built[k].font);
        }
        // The fixture draws what it is meant to: dots, arrowheads, arcs, texts.
        auto count = [&](const char* prefix) { return rec.matching(prefix).size(); };
        // A dot is 25 fan triangles, so 25 x 6 = 150 is six dots' worth; more than that must come
        // from the dots and arrowheads together.
        EXPECT_GT(count("triangle"), 25u * 6);
        // More than 144 moves, since a single arc is already drawn as 144 pieces.
        EXPECT_GT(count("move"), 144u);
        // At least one text per dimension, for the 12 dimensions.
        EXPECT_GE(count("text"), 12u);
        for (int n = 1; n <= dim_count(doc(), -1); ++n) EXPECT_EQ(cache(n).drawable, 1) << n;
    }
}

// ---- pens ------------------------------------------------------------------------------------

TEST_F(DimensionDrawing, EachBlockTakesItsOwnPenAndAPickedDimensionTheHighlightPen) {
    const int n = dimension(1);
    draw(camera(1));
    // The blocks are drawn in the order lines, extension lines, terminators, texts, and each
    // switches to its own pen once.
    EXPECT_EQ(rec.matching("pen "), (std::vector<std::string>{"pen 5", "pen 6", "pen 7", "pen 8"}));
    for (const std::string& t : rec.matching("text "))
        EXPECT_NE(t.find("pen=8"), std::string::npos) << t;

    rec.take();
    // A highlighted dimension draws all four blocks, and its texts, in pen 37 instead.
    dim_set_highlight(doc(), n, 1);
    draw(camera(1));
    EXPECT_EQ(rec.matching("pen "),
              (std::vector<std::string>{"pen 37", "pen 37", "pen 37", "pen 37"}));
    for (const std::string& t : rec.matching("text "))
        EXPECT_NE(t.find("pen=37"), std::string::npos) << t;
}

// A dimension record owned by a sheet viewport keeps its own pens 9 to 12 even though it is
// highlighted.
TEST_F(DimensionDrawing, ASheetsOwnDimensionKeepsItsPensWhileHighlighted) {
    ASSERT_EQ(plot_create_sheet(doc(), "Sheet", 0), 1);
    ASSERT_EQ(plot_append_viewport(doc(), 1), 1);
    // The allocation returns 0, and the new record is number 1 in the viewport.
    ASSERT_EQ(plot_viewport_alloc_dimension(&doc()->plot_sheets[1].viewports[1]), 0);
    dim_set_line_pen(doc(), 1, 9, 1);
    dim_set_extension_pen(doc(), 1, 10, 1);
    dim_set_terminator_pen(doc(), 1, 11, 1);
    dim_set_text_pen(doc(), 1, 12, 1);
    // The highlight is written into the sheet's record, the one the block calls below read with
    // last argument 1.
    dim_record_for_write(doc(), 1, 1)->highlight = 1;
    const ViewTransform vt = view_of(camera(1));
    // The four block functions are called directly with last argument 1, bypassing the view and
    // switch checks of annot_draw_dimensions.
    annot_draw_dim_lines(doc(), 1, rec.sink(), &vt, 1);
    annot_draw_dimension_extension_lines(doc(), 1, rec.sink(), &vt, 1);
    annot_draw_dim_terminators(doc(), 1, rec.sink(), &vt, 1);
    annot_draw_dimension_texts(doc(), 1, rec.sink(), &vt, 1);
    EXPECT_EQ(rec.matching("pen "),
              (std::vector<std::string>{"pen 9", "pen 10", "pen 11", "pen 12"}));
}

// ---- elements --------------------------------------------------------------------------------

class DimensionElements : public DimensionDrawing {
protected:
    int n = 0;
    ViewTransform vt{};
    void SetUp() override {
        // A front-view dimension in plane 2, whose cache the element tests fill by hand.
        n = dimension(2);
        // An empty cache: its frame turns (u, 0, v) into the world point
        // (u, 0, v), which the front view shows.
        dim_reset_display(doc(), n, 0);
        vt = view_of(camera(2));
    }
    // Projects a world point through the current vt to view x and y, for comparing with the sink.
    std::vector<double> at(double x, double y, double z) {
        double vx = 0, vy = 0;
        geom_project_point_to_view(&vt, x, y, z, &vx, &vy);
        return {vx, vy};
    }
    std::vector<SinkCall> calls(int slot) const {
        std::vector<SinkCall> out;
        for (const SinkCall& c : *rec.calls)
            if (c.slot == slot) out.push_back(c);
        return out;
    }
};

TEST_F(DimensionElements, ANegativeRadiusRunsTheArcBackwardsIn144SeparatePieces) {
    // With radius -5 and a 90-degree sweep, the pieces run clockwise. Piece k goes from -0.625k to
    // -0.625(k + 1) degrees on a circle of radius 5.
    annot_draw_dim_arc(doc(), n, 2, 0.0, 0.0, -5.0, 0.0, 90.0, rec.sink(), &vt, 0);
    const std::vector<SinkCall> moves = calls(5), lines = calls(6);
    ASSERT_EQ(moves.size(), 144u);
    ASSERT_EQ(lines.size(), 144u);
    for (int k = 0; k < 144; ++k) {
        SCOPED_TRACE(k);
        const double from = -90.0 * k / 144, to = -90.0 * (k + 1) / 144;
        const std::vector<double> a = at(5 * math_cos_deg(from), 0, 5 * math_sin_deg(from));
        const std::vector<double> b = at(5 * math_cos_deg(to), 0, 5 * math_sin_deg(to));
        EXPECT_NEAR(moves[k].args[0], a[0], 1e-9);
        EXPECT_NEAR(moves[k].args[1], a[1], 1e-9);
        EXPECT_NEAR(lines[k].args[0], b[0], 1e-9);
        EXPECT_NEAR(lines[k].args[1], b[1], 1e-9);
        EXPECT_EQ(moves[k].args[2], 0.0);  // each piece starts its own dash phase
    }
}

TEST_F(DimensionElements, AThickKind6LineUsesAllThreeCoordinatesAndLeavesLineType1Width1) {
    DimensionSegment& s = cache(n).dimension_lines[0];
    // A kind-6 segment with second coordinate 3, the coordinate other kinds ignore.
    s = DimensionSegment{6, {0, 3, 0}, {10, 3, 10}, 0};
    // Seen from the top, the second coordinate moves the points.
    vt = view_of(camera(1));
    annot_draw_dim_lines(doc(), n, rec.sink(), &vt, 0);
    const std::vector<SinkCall> moves = calls(5), lines = calls(6);
    ASSERT_EQ(moves.size(), 1u);
    ASSERT_EQ(lines.size(), 1u);
    const std::vector<double> a = at(0, 3, 0), b = at(10, 3, 10);
    EXPECT_NEAR(moves[0].args[1], a[1], 1e-9);
    EXPECT_NEAR(lines[0].args[0], b[0], 1e-9);
    EXPECT_NEAR(lines[0].args[1], b[1], 1e-9);
    // The projected y differs from that of the origin, so the 3 was really used.
    EXPECT_NE(a[1], at(0, 0, 0)[1]);
    // Seven recorded lines. Line type 2 and width 2 are set before the move and the line, then
    // line type 1 and width 1 are restored.
    const std::vector<std::string> all = rec.take();
    ASSERT_EQ(all.size(), 7u);
    EXPECT_EQ(all[1], "line_type 2");
    EXPECT_EQ(all[2], "width 2.000");
    EXPECT_EQ(all[5], "line_type 1");
    EXPECT_EQ(all[6], "width 1.000");
}

TEST_F(DimensionElements, ADotIs25FanTrianglesOutlinedOnlyOnTheRimTheFirstEmpty) {
    DimensionSegment& s = cache(n).terminators[0];
    // A kind-2 dot at (10, 0, 4) with size 3; the test expects radius 1.5.
    s = DimensionSegment{2, {10, 0, 4}, {0, 0, 0}, 3.0};
    annot_draw_dim_terminators(doc(), n, rec.sink(), &vt, 0);
    const std::vector<SinkCall> t = calls(7);
    ASSERT_EQ(t.size(), 25u);
    const std::vector<double> centre = at(10, 0, 4);
    for (size_t k = 0; k < t.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(t[k].args[0], centre[0], 1e-9);
        EXPECT_NEAR(t[k].args[1], centre[1], 1e-9);
        EXPECT_EQ(t[k].args[6], 7.0);  // the terminator pen
        EXPECT_EQ(t[k].args[7], 2.0);  // only the edge from the second to the third corner
        // Triangle k spans the rim angles 15(k - 1) to 15k, so the last one ends at 360. Triangle
        // 0 uses angle 0 for both corners and is therefore empty.
        const double a = 15.0 * (k == 0 ? 0 : k - 1), b = 15.0 * k;
        const std::vector<double> p = at(10 + 1.5 * math_cos_deg(a), 0, 4 + 1.5 * math_sin_deg(a));
        const std::vector<double> q = at(10 + 1.5 * math_cos_deg(b), 0, 4 + 1.5 * math_sin_deg(b));
        EXPECT_NEAR(t[k].args[2], p[0], 1e-9);
        EXPECT_NEAR(t[k].args[3], p[1], 1e-9);
        EXPECT_NEAR(t[k].args[4], q[0], 1e-9);
        EXPECT_NEAR(t[k].args[5], q[1], 1e-9);
    }
    EXPECT_EQ(t[0].args[2], t[0].args[4]);
    EXPECT_EQ(t[0].args[3], t[0].args[5]);
}

TEST_F(DimensionElements, AnArrowheadTakesItsCornersFromTheNextTwoSegments) {
    DimensionDisplayCache& c = cache(n);
    // Kind 4 at index 0 is the tip; the kind-5 segments at 1 and 2 supply its two corners.
    c.terminators[0] = DimensionSegment{4, {0, 0, 0}, {0, 0, 0}, 0};
    c.terminators[1] = DimensionSegment{5, {3, 0, 1}, {0, 0, 0}, 0};
    c.terminators[2] = DimensionSegment{5, {3, 0, -1}, {0, 0, 0}, 0};
    // An arrowhead whose corners would lie past the end of the block.
    c.terminators[5] = DimensionSegment{4, {9, 0, 9}, {0, 0, 0}, 0};
    annot_draw_dim_terminators(doc(), n, rec.sink(), &vt, 0);
    const std::vector<SinkCall> t = calls(7);
    // Only one triangle appears: the arrowhead at index 5, with no segments after it, draws
    // nothing.
    ASSERT_EQ(t.size(), 1u);
    const std::vector<double> p0 = at(0, 0, 0), p1 = at(3, 0, 1), p2 = at(3, 0, -1);
    const std::vector<double> want = {p0[0], p0[1], p1[0], p1[1], p2[0], p2[1], 7.0, 7.0};
    for (size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(t[0].args[k], want[k], 1e-9) << k;
    // Kind 5 draws nothing of its own.
    EXPECT_TRUE(calls(5).empty());
}

// The blocks map their cache's points as the frame and view conversions
// do, to the last bit: through a turned and an axis-aligned frame, in an
// orthographic and in a perspective view, for lines (also in the later
// slots of a block), the thick line, arcs, ticks, dots, arrowheads and
// texts.
TEST_F(DimensionElements, EveryBlockMapsItsPointsExactlyAsTheFrameAndViewConversions) {
    DimensionDisplayCache& c = cache(n);
    const Point3 p1{10, 20, 30}, p2{70, 35, 12}, p3{-15, 80, 44};
    double scratch[24];
    // Three non-collinear points give a turned frame, checked below as not axis-aligned.
    ogl2_plane_frame_from_triangle(&p1, &p2, &p3, scratch, &c.frame);
    ASSERT_EQ(c.frame.axis_aligned, 0);
    c.dimension_lines[0] = DimensionSegment{1, {1.25, 0, -3.5}, {40.75, 0, 7.125}, 0};
    c.dimension_lines[1] = DimensionSegment{6, {2, 3.5, 1}, {9, -1.5, 4}, 0};
    // An arc of radius 6 about (4, 0, -2), from 20 degrees over 250.
    c.dimension_lines[2] = DimensionSegment{3, {4, 0, -2}, {20, 0, 250}, 6.0};
    // A line in slot 5, after the empty slots 3 and 4, checks that drawing does not stop at the
    // first gap.
    c.dimension_lines[5] = DimensionSegment{1, {-7.5, 0, 2.25}, {3.125, 0, -9.5}, 0};
    c.extension_lines[0] = DimensionSegment{1, {0.1, 0, 0.2}, {-5.3, 0, 12.9}, 0};
    c.terminators[0] = DimensionSegment{2, {10, 0, 4}, {0, 0, 0}, 3.0};
    c.terminators[1] = DimensionSegment{1, {6.5, 0, -1.25}, {8.75, 0, 0.5}, 0};
    // The arrowhead at 3 takes its corners from slots 4 and 5.
    c.terminators[3] = DimensionSegment{4, {0.5, 0, 0.25}, {0, 0, 0}, 0};
    c.terminators[4] = DimensionSegment{5, {3.3, 0, 1.1}, {0, 0, 0}, 0};
    c.terminators[5] = DimensionSegment{5, {3.7, 0, -0.9}, {0, 0, 0}, 0};
    // Only text slots 0 and 4 are present, so exactly two texts are expected.
    c.texts[0].present = 1;
    c.texts[0].anchor[0] = 17.3;
    c.texts[0].anchor[2] = -2.6;
    string_copy_bounded(c.texts[0].text, "123.4", static_cast<int>(sizeof c.texts[0].text));
    c.texts[4].present = 1;
    c.texts[4].anchor[0] = -4.4;
    c.texts[4].anchor[2] = 11.7;
    string_copy_bounded(c.texts[4].text, "+0.1", static_cast<int>(sizeof c.texts[4].text));

    struct Case {
        const char* name;
        int kind;
        int aligned;  // the frame's axes: 0 turned, else world y and z
    };
    for (const Case& k :
         {Case{"orthographic", kViewOrthographic, 0}, Case{"perspective", kViewPerspective, 0},
          Case{"orthographic, aligned frame", kViewOrthographic, 1},
          Case{"perspective, aligned frame", kViewPerspective, 1}}) {
        SCOPED_TRACE(k.name);
        // The aligned cases switch the same cache to a frame whose axes are 2 and 3.
        c.frame.axis_aligned = k.aligned;
        c.frame.first_axis = 2;
        c.frame.second_axis = 3;
        ViewTransform view = view_of(camera(5, 30.0, 45.0));
        view.kind = k.kind;
        // Far enough in front of the eye that every point is divided by its depth.
        view.model_view.m[14] -= 1000.0;
        // Maps frame coordinates to world and then to view. The results are compared with
        // EXPECT_EQ, so the drawing must take the same path bit for bit.
        auto want = [&](double x, double y, double z) {
            double wx = 0, wy = 0, wz = 0;
            ogl2_frame_point_to_world(x, y, z, &wx, &wy, &wz, &c.frame);
            std::vector<double> v(2);
            geom_project_point_to_view(&view, wx, wy, wz, &v[0], &v[1]);
            return v;
        };
        rec.take();
        annot_draw_dim_lines(doc(), n, rec.sink(), &view, 0);
        annot_draw_dimension_extension_lines(doc(), n, rec.sink(), &view, 0);
        annot_draw_dim_terminators(doc(), n, rec.sink(), &view, 0);
        annot_draw_dimension_texts(doc(), n, rec.sink(), &view, 0);

        std::vector<std::vector<double>> expected;
        auto segment = [&](const DimensionSegment& s) {
            for (const double* p : {s.p1, s.p2})
                expected.push_back(want(p[0], s.kind == 6 ? p[1] : 0.0, p[2]));
        };
        segment(c.dimension_lines[0]);
        segment(c.dimension_lines[1]);
        // The arc's 144 pieces, each from where the last one ended.
        double angle = 20.0;
        // Each piece's start is the previous piece's end, and the angle accumulates in steps of
        // 250/144, so rounding matches a drawing that advances the same way.
        auto on_arc = [&] {
            return want(4 + 6 * math_cos_deg(angle), 0, -2 + 6 * math_sin_deg(angle));
        };
        std::vector<double> from = on_arc();
        for (int piece = 0; piece < 144; ++piece) {
            angle += 250.0 / 144;
            const std::vector<double> to = on_arc();
            expected.push_back(from);
            expected.push_back(to);
            from = to;
        }
        segment(c.dimension_lines[5]);
        segment(c.extension_lines[0]);
        // The tick at terminator slot 1 is a plain line, drawn with move and line after the
        // extension lines.
        segment(c.terminators[1]);
        std::vector<std::vector<double>> got;
        for (const SinkCall& call : *rec.calls)
            if (call.slot == 5 || call.slot == 6) got.push_back({call.args[0], call.args[1]});
        EXPECT_EQ(got, expected);

        const std::vector<SinkCall> triangles = calls(7);
        // 26 triangles: 25 for the dot and 1 for the arrowhead.
        ASSERT_EQ(triangles.size(), 26u);
        // Triangle 0's first two corners are the centre and the rim point at angle 0, (11.5, 0,
        // 4).
        const std::vector<double> centre = want(10, 0, 4), rim = want(11.5, 0, 4);
        EXPECT_EQ((std::vector<double>{triangles[0].args[0], triangles[0].args[1],
                                       triangles[0].args[2], triangles[0].args[3]}),
                  (std::vector<double>{centre[0], centre[1], rim[0], rim[1]}));
        // Every rim point of the dot, at steps of 15 degrees.
        for (int k = 1; k < 25; ++k) {
            SCOPED_TRACE(k);
            auto rim_at = [&](int step) {
                const double a = 15.0 * step;
                return want(10 + 1.5 * math_cos_deg(a), 0, 4 + 1.5 * math_sin_deg(a));
            };
            const std::vector<double> p = rim_at(k - 1), q = rim_at(k);
            EXPECT_EQ(
                (std::vector<double>(triangles[k].args.begin(), triangles[k].args.begin() + 6)),
                (std::vector<double>{centre[0], centre[1], p[0], p[1], q[0], q[1]}));
        }
        const std::vector<double> a = want(0.5, 0, 0.25), b = want(3.3, 0, 1.1),
                                  d = want(3.7, 0, -0.9);
        const std::vector<double> arrow(triangles[25].args.begin(), triangles[25].args.begin() + 6);
        EXPECT_EQ(arrow, (std::vector<double>{a[0], a[1], b[0], b[1], d[0], d[1]}));

        const std::vector<SinkCall> texts = calls(8);
        ASSERT_EQ(texts.size(), 2u);
        // Text anchors also pass through the frame, with second coordinate 0.
        EXPECT_EQ((std::vector<double>{texts[0].args[0], texts[0].args[1]}), want(17.3, 0, -2.6));
        EXPECT_EQ((std::vector<double>{texts[1].args[0], texts[1].args[1]}), want(-4.4, 0, 11.7));
    }
}

}  // namespace KV_FILE_ID
