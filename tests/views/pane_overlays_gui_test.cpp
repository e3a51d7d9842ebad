// The overlays of a 3D pane, judged on the primitives that reach the line
// batch and on the texts they ask to draw: the caption and the axes, the
// auxiliary lines with their offset labels, the number labels, lights and
// the camera symbol, the axis ticks, the cursor text beside the pointer,
// the pick circle and the repaint test of mouse moves.
#include "platform/gl_headers.h"

#include <QObject>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/services_used.h"
#include "shell/frame_access.h"
#include "app/input_context.h"
#include "gl_test_window.h"
#include "input/selection_set.h"
#include "input/snap_aux.h"
#include "model/layers.h"
#include "model/lights.h"
#include "model/line_types.h"
#include "model/part_info_columns.h"
#include "model/pens.h"
#include "model/services_used.h"
#include "ogl2/camera_setup.h"
#include "ogl2/gl_buffers.h"
#include "ogl2/gl_text.h"
#include "ogl2/line_batch.h"
#include "ogl2/linetype_textures.h"
#include "ogl2/pane_frame.h"
#include "ogl2/pen_textures.h"
#include "ogl2/render_pass_args.h"
#include "ogl2/services_used.h"
#include "ogl2/view_transform.h"
#include "platform/screen_metrics.h"
#include "tests/model/mesh_fixture.h"
#include "tests/support/test_document.h"
#include "views/overlay_state.h"
#include "views/view_overlays.h"
#include "views/view_services.h"

namespace KV_FILE_ID {
using namespace kvtest;

// One line taken from a lines batch. Its pen comes from the second vertex and its width from the
// batch. A second vertex with w = 0 is a homogeneous direction, so the segment is a ray.
struct Segment {
    double x0, y0, x1, y1;
    int pen;
    float width;
    bool infinite;  // the far end is a direction
    double length() const { return std::hypot(x1 - x0, y1 - y0); }
};
// A text as the text observer received it; anchor holds the record's alignment.
struct Text {
    std::string s;
    double x, y, height;
    int pen, anchor;
    double angle;
};
// Everything flushed since the last reset. The observers only append, so every measured call is
// preceded by g_drawn = Drawn{}.
struct Drawn {
    std::vector<Segment> segments;
    int triangles = 0;
    int points = 0;
    std::vector<Text> texts;
};
// The observers are plain function pointers without context, so the record lives in a global.
Drawn g_drawn;

// Line batches are read in pairs, and the i + 1 < n test drops an odd trailing vertex. Triangles
// count n / 3, and points count each vertex.
void record_flush(const LineBatch* b) {
    const LineBatchVertex* v = b->start;
    const auto n = b->current - b->start;
    if (b->mode == kBatchLines)
        for (long i = 0; i + 1 < n; i += 2)
            g_drawn.segments.push_back(Segment{v[i].x, v[i].y, v[i + 1].x, v[i + 1].y,
                                               static_cast<int>(v[i + 1].pen), b->line_width,
                                               v[i + 1].w == 0.0f});
    if (b->mode == kBatchTriangles) g_drawn.triangles += static_cast<int>(n / 3);
    if (b->mode == kBatchPoints) g_drawn.points += static_cast<int>(n);
}

// A null text is stored as an empty string, so std::string is never built from null.
void record_text(const GlTextRecord& r) {
    g_drawn.texts.push_back(
        Text{r.text ? r.text : "", r.x, r.y, r.height, r.pen, r.alignment, r.angle});
}

// Returns the first exact match only, so later duplicates are never seen.
const Text* find_text(const std::string& s) {
    for (const Text& t : g_drawn.texts)
        if (t.s == s) return &t;
    return nullptr;
}

bool near(double a, double b, double eps = 1e-3) {
    return std::fabs(a - b) <= eps;
}

// 12, 11 and 10 points in millimetres (pt × 25.4 / 72). Multiplied by 96 / 25.4, they become 16,
// 14.67 and 13.33 pixels, which units() converts to window units.
constexpr double kPt12 = 4.2333333, kPt11 = 3.8805556, kPt10 = 3.5277778;

class PaneOverlays : public ::testing::Test {
protected:
    // The linetype table is rebuilt at scale 1 before its textures are updated, and the pen
    // colours and fixed widths come from the document. The default pane is a top view of 1200
    // units on 1200 pixels, one unit a pixel. The observers are installed last, after g_drawn is
    // emptied.
    void SetUp() override {
        window_ = std::make_unique<GlTestWindow>(64, 64);
        ASSERT_TRUE(window_->ok());
        linetype_table_free();
        linetype_set_scale(1.0);
        linetype_table_init();
        ASSERT_EQ(ogl2_pen_colours_from_document(doc_.d), 0);
        ASSERT_EQ(ogl2_pen_widths_fixed(doc_.d, 0), 0);
        ogl2_linetype_textures_update();
        window_->make_current();
        view(kCameraTop, -600, 600, -600, 600, 1200);
        args_.flags = kRenderObjects | kRenderEdges | kRenderAllAxes | kRenderSmallAxes;
        g_drawn = Drawn{};
        ogl2_batch_set_flush_observer(record_flush);
        ogl2_set_text_observer(record_text);
    }
    // Every global switch the tests may set is undone. The context is made current again before
    // the textures and linetypes are freed, and the dummy context is destroyed after the window.
    void TearDown() override {
        ogl2_batch_set_flush_observer(nullptr);
        ogl2_set_text_observer(nullptr);
        platform_screen_metrics_override(0, 0);
        ui2_forget_mouse_view();
        ui2_cursor_feedback_text(0, nullptr, 0);
        ui2_cursor_feedback_mode(0);
        view_number_list_free();
        window_->make_current();
        ogl2_linetype_textures_cleanup();
        linetype_table_free();
        ogl2_pen_textures_free();
        window_.reset();
        ogl2_destroy_dummy_context();
    }
    // A pane of a view type whose window is x0..x1 by y0..y1 on `pixels`
    // pixels across (square pixels).
    void view(int type, double x0, double x1, double y0, double y1, int pixels) {
        // The transform starts from the default and the window is set orthographic. Axonometric
        // panes are turned 30, 30; any type with |type| ≤ 3, including 0, gets a standard view;
        // perspective and other types keep the default top transform.
        view_ = ogl2_view_transform_default();
        ogl2_camera_set_window(&view_, kViewOrthographic, x0, x1, y0, y1, -1e5, 1e5);
        if (type == kCameraAxonometric)
            ogl2_camera_set_axonometric_view(&view_, 30, 30, nullptr, nullptr);
        else if (std::abs(type) <= 3)
            ogl2_camera_set_standard_view(&view_, type, nullptr, nullptr);
        camera_ = ViewCamera{};
        camera_.type = type;
        camera_.aspect = 1.0;
        // The height keeps pixels square; for example, 1200 pixels across a 1200 × 600 window give
        // 600.
        const int height = static_cast<int>(pixels * (y1 - y0) / (x1 - x0));
        rect_ = ViewPaneRect{0, 0, pixels, height, double(pixels) / height};
        // The frame and the text parameters are derived from the view just set, so they must
        // follow it.
        ogl2_pane_frame_setup(doc_.d, &frame_, &camera_, &view_, &args_);
        ogl2_text_params_from_view(&text_, nullptr, &rect_, &view_);
    }
    OverlayCall call() {
        return OverlayCall{doc_.d, &camera_, &view_, &args_, nullptr, &text_, &rect_, &frame_};
    }
    // Converts pixels to window units; for example, 3000 units on 1200 pixels make 2 pixels 5
    // units.
    double units(double pixels) const { return pixels * (view_.x1 - view_.x0) / rect_.width; }

    StartedDocument doc_;
    std::unique_ptr<GlTestWindow> window_;
    ViewTransform view_{};
    ViewCamera camera_{};
    ViewPaneRect rect_{};
    ViewPaneFrame frame_{};
    GlTextParams text_{};
    RenderPassArgs args_;
};

// Type 7 has no name of its own and shows "---". The caption has pen 25, anchor 9 and a height of
// 16 pixels. It stands 0.5 % of each window extent in from the top-right corner: 600 − 6 = 594 and
// 300 − 3 = 297.
TEST_F(PaneOverlays, CaptionNamesTheViewAndIsDrawnOnlyWithAllAxes) {
    struct Case {
        int type;
        const char* name;
    } cases[] = {{-2, "Front  -XZ "}, {1, "Top   XY "},  {5, "Axonometry"}, {6, "Perspective"},
                 {7, "---"},          {-1, "Top  -XY "}, {3, "Side   YZ "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        for (const bool all : {true, false}) {
            view(c.type, -600, 600, -300, 300, 1200);
            // The small axes stay on in both rounds, so a missing caption comes from the all-axes
            // switch alone.
            args_.flags = kRenderObjects | kRenderSmallAxes | (all ? kRenderAllAxes : 0);
            g_drawn = Drawn{};
            view_overlay_caption(call());
            view_overlay_small_axes(call());
            view_overlay_axes(call());
            const Text* t = find_text(c.name);
            if (!all) {
                EXPECT_EQ(t, nullptr) << "small axes alone draw no caption";
                continue;
            }
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t->pen, 25);
            EXPECT_EQ(t->anchor, 9) << "right-top, in the top-right corner";
            EXPECT_NEAR(t->height, units(kPt12 * 96 / 25.4), 1e-6);
            EXPECT_NEAR(t->x, 600 - 0.005 * 1200, 1e-9);
            EXPECT_NEAR(t->y, 300 - 0.005 * 600, 1e-9);
        }
    }
}

// The horizontal letter's anchor depends on the view (7 or 1), while the vertical letter always
// uses anchor 3 at the top.
TEST_F(PaneOverlays, StandardViewsPutTheirAxisLettersAtTheBorder) {
    struct Case {
        int type;
        const char* horizontal;
        int horizontal_anchor;
        const char* vertical;
    } cases[] = {{1, "X", 7, "Y"}, {-2, "X", 1, "Z"}, {3, "Y", 7, "Z"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        view(c.type, -600, 600, -600, 600, 1200);
        g_drawn = Drawn{};
        view_overlay_caption(call());
        view_overlay_axes(call());
        const Text* h = find_text(c.horizontal);
        const Text* v = find_text(c.vertical);
        ASSERT_NE(h, nullptr);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(h->anchor, c.horizontal_anchor);
        EXPECT_EQ(v->anchor, 3);
        EXPECT_GT(std::fabs(h->x), 500) << "at the left or right border";
        EXPECT_GT(v->y, 500) << "at the top";
    }
    // A perspective pane gets no letters.
    view(kCameraPerspective, -600, 600, -600, 600, 1200);
    g_drawn = Drawn{};
    view_overlay_caption(call());
    view_overlay_axes(call());
    EXPECT_EQ(find_text("X"), nullptr);
}

// A drawn text's box as the text code measures it (view-window units, y up).
struct Box {
    double left, right, bottom, top;
    bool overlaps(const Box& o) const {
        return left < o.right && o.left < right && bottom < o.top && o.bottom < top;
    }
};
// Every box is measured at the 12-point size. The extent may come back with either end first, so
// min and max order it.
Box box_of(const Document& doc, const GlTextParams& params, const Text& t) {
    double b[4];
    ogl2_text_extent(doc, &params, b, t.x, t.y, t.s.c_str(), kPt12, t.anchor, 0);
    return {std::min(b[0], b[1]), std::max(b[0], b[1]), std::min(b[2], b[3]), std::max(b[2], b[3])};
}

// The small axes stand just below and left of the caption's box, whatever
// the window spans in model units and wherever it lies.
TEST_F(PaneOverlays, SmallAxesStandBelowAndLeftOfTheCaption) {
    // The cases cover a unit a pixel, a very large window, a zoomed window away from the origin
    // and a magnified one.
    struct Case {
        int type;
        const char* name;
        double x0, x1, y0, y1;
        int pixels;
    } cases[] = {
        {kCameraTop, "Top   XY ", -600, 600, -300, 300, 1200},        // a unit a pixel
        {kCameraTop, "Top   XY ", -6000, 30000, -1000, 17000, 900},   // a large project
        {kCameraAxonometric, "Axonometry", 200, 900, 100, 600, 700},  // zoomed in, off the origin
        {kCameraFront, "Front   XZ ", -40, 60, 10, 80, 1000},         // magnified
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " " << c.x1 - c.x0);
        view(c.type, c.x0, c.x1, c.y0, c.y1, c.pixels);
        args_.flags = kRenderObjects | kRenderAllAxes | kRenderSmallAxes;
        g_drawn = Drawn{};
        view_overlay_caption(call());
        view_overlay_small_axes(call());
        view_overlay_axes(call());
        const Text* name = find_text(c.name);
        ASSERT_NE(name, nullptr);
        const Box caption = box_of(*doc_.d, text_, *name);
        EXPECT_GT(caption.right - caption.left, units(20)) << "the name's width";
        // The arrow size is 2.5 % of the window diagonal: for the first case, hypot(1200, 600) =
        // 1341.6 gives 33.54. The origin sits 0.8164966 of that size (27.39) left of and below the
        // caption box.
        const double size = 0.025 * std::hypot(c.x1 - c.x0, c.y1 - c.y0);
        const double ox = caption.left - size * 0.8164966, oy = caption.bottom - size * 0.8164966;
        ASSERT_FALSE(g_drawn.segments.empty()) << "no arrow drawn";
        for (const Segment& s : g_drawn.segments) {
            // Each arrow starts within half a pixel of that origin and is no longer than the size.
            // It stays inside the window, and no arrow end enters the quadrant above and right of
            // the caption's lower-left corner.
            EXPECT_NEAR(s.x0, ox, units(0.5));
            EXPECT_NEAR(s.y0, oy, units(0.5));
            EXPECT_LE(s.length(), size + units(0.01));
            EXPECT_GT(std::min(s.x0, s.x1), c.x0);
            EXPECT_GT(std::min(s.y0, s.y1), c.y0);
            EXPECT_FALSE(s.x1 > caption.left && s.y1 > caption.bottom) << "into the caption";
        }
    }
}

// The numbers and letters of the axes stand inside the window, whole (a
// number at the window's edge keeps its sign), beside their axis line and
// clear of the caption.
TEST_F(PaneOverlays, AxisLabelsStayInsideTheWindowBesideTheirAxisAndClearOfTheCaption) {
    // The window edges sit a few units outside ±1000, so these numbers are the ones most likely to
    // poke out of the window.
    struct Case {
        int type;
        const char* name;
        double x0, x1, y0, y1;
        std::vector<std::string> wanted;
    } cases[] = {
        // -1000 lies just inside the left and bottom edges, 1000 near the top.
        {kCameraTop, "Top   XY ", -1005, 2000, -1005, 1002, {"-1000", "1000", "X", "Y"}},
        {kCameraFront, "Front   XZ ", -2000, 1005, -1004, 1001, {"-1000", "1000", "X", "Z"}},
        // The z axis goes up just left of the window's right edge, where
        // the caption stands.
        {kCameraAxonometric, "Axonometry", -1900, 100, -1000, 1000, {"X", "Y", "Z"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view(c.type, c.x0, c.x1, c.y0, c.y1, 600);
        args_.flags = kRenderObjects | kRenderAllAxes | kRenderSmallAxes;
        g_drawn = Drawn{};
        view_overlay_caption(call());
        view_overlay_axes(call());
        const Text* name = find_text(c.name);
        ASSERT_NE(name, nullptr);
        const Box caption = box_of(*doc_.d, text_, *name);
        for (const std::string& w : c.wanted) EXPECT_NE(find_text(w), nullptr) << w;
        for (const Text& t : g_drawn.texts) {
            if (&t == name) continue;
            SCOPED_TRACE(t.s);
            const Box b = box_of(*doc_.d, text_, t);
            EXPECT_GE(b.left, c.x0);
            EXPECT_LE(b.right, c.x1);
            EXPECT_GE(b.bottom, c.y0);
            EXPECT_LE(b.top, c.y1);
            EXPECT_FALSE(b.overlaps(caption)) << "covers the caption";
            // Numbers of the vertical axis (through x = 0) stand right of
            // its line, those of the horizontal axis above it.
            const bool number = t.s.find_first_of("0123456789") != std::string::npos;
            // Anchor 2 marks numbers of the vertical axis, which must start at least 2 pixels
            // right of x = 0. Anchor 4 marks numbers of the horizontal axis, which must sit at
            // least 2 pixels above y = 0.
            if (number && t.anchor == 2) {
                EXPECT_GE(b.left, units(2));
            }
            if (number && t.anchor == 4) {
                EXPECT_GE(b.bottom, units(2));
            }
        }
    }
}

// With the ninth argument 1, the label point lies one unit back along the direction from where the
// ray leaves the window. For (1, 1), the unit step is √0.5 on each axis. For (-2, 1), the ray
// leaves at (-100, 50) and steps back by (2, -1)/√5.
TEST_F(PaneOverlays, UcsAxisLabelSitsInsideTheCornerItPointsTo) {
    const double r5 = 1 / std::sqrt(5.0);
    struct Case {
        double dx, dy;
        double x, y;
        int anchor;
    } cases[] = {
        {1, 0, 99, 0, 9},
        {-1, 0, -99, 0, 3},
        {1, 1, 100 - std::sqrt(0.5), 100 - std::sqrt(0.5), 9},
        {0, -1, 0, -99, 7},
        {-2, 1, -100 + 2 * r5, 50 - r5, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
        double x = 0, y = 0;
        int anchor = 0;
        ASSERT_EQ(
            view_overlay_ucs_axis_label(0, 0, c.dx, c.dy, -100, -100, 100, 100, 1, &x, &y, &anchor),
            1);
        EXPECT_NEAR(x, c.x, 1e-9);
        EXPECT_NEAR(y, c.y, 1e-9);
        EXPECT_EQ(anchor, c.anchor);
    }
    // A zero direction and an origin outside the window both answer 0.
    double x, y;
    int anchor;
    EXPECT_EQ(view_overlay_ucs_axis_label(0, 0, 0, 0, -1, -1, 1, 1, 0, &x, &y, &anchor), 0)
        << "seen end-on";
    EXPECT_EQ(view_overlay_ucs_axis_label(5, 5, 1, 0, -1, -1, 1, 1, 0, &x, &y, &anchor), 0)
        << "away from the window";
}

TEST_F(PaneOverlays, AuxiliaryLinesSkipTheResetLinesInStandardViewsAndLabelOffsets) {
    // The reset leaves two lines that coincide with the axes of a top view, so none is drawn
    // there. The axonometric pane draws both of them as two rays each.
    snap_aux_reset(doc_.d);
    doc_->display.auxiliary_lines = 1;
    const auto lines = [] {
        int n = 0;
        for (const Segment& s : g_drawn.segments) n += s.infinite;
        return n;
    };
    view(kCameraTop, -600, 600, -600, 600, 1200);
    view_overlay_auxiliary_lines(call());
    EXPECT_EQ(lines(), 0) << "the two reset lines are the axes of a top view";
    view(kCameraAxonometric, -600, 600, -600, 600, 1200);
    g_drawn = Drawn{};
    view_overlay_auxiliary_lines(call());
    EXPECT_EQ(lines(), 4) << "both reset lines, each as two rays";

    // The count is read by passing -1 and set by passing the new count. Lines are stored from
    // index 1.
    const auto add = [&](double x, double y, double angle) {
        const int n = snap_aux_line_count(doc_.d, -1) + 1;
        doc_->hints.lines[n] = AuxLine{x, y, angle, 0};
        snap_aux_line_count(doc_.d, n);
    };
    add(0, 250, 0);
    add(300, 0, 90);
    add(100, 0, 0);  // through the axis
    add(0, 0, 45);   // parallel to no axis
    view(kCameraTop, -600, 600, -600, 600, 1200);
    g_drawn = Drawn{};
    view_overlay_auxiliary_lines(call());
    // Four lines are drawn as eight rays. Only the lines at 250 and 300 get a label; a label holds
    // the offset followed by a space.
    EXPECT_EQ(lines(), 8);
    ASSERT_EQ(g_drawn.texts.size(), 2u) << "only the two lines off an axis";
    const Text* across = find_text("250 ");
    ASSERT_NE(across, nullptr);
    // The label has pen 27, anchor 7 and 13.33 pixels of height. It stands at the border, 0.5 % of
    // the 1697-unit diagonal in, so |x| = 591.51.
    EXPECT_EQ(across->pen, 27);
    EXPECT_EQ(across->anchor, 7);
    EXPECT_NEAR(across->height, units(kPt10 * 96 / 25.4), 1e-6);
    EXPECT_NEAR(across->y, 250, 1e-6);
    EXPECT_NEAR(std::fabs(across->x), 600 - 0.005 * std::hypot(1200, 1200), 1e-6)
        << "at the border, 0.5 % of the diagonal in";
    EXPECT_NEAR(across->angle, 0, 1e-9);
    const Text* up = find_text("300 ");
    ASSERT_NE(up, nullptr);
    EXPECT_NEAR(up->x, 300, 1e-6);
    EXPECT_NEAR(std::fabs(up->angle), 90, 1e-9);
}

TEST_F(PaneOverlays, NumberLabelsFollowThePartsAndSkipHiddenOnes) {
    const int a = add_box_part(doc_.d, {0, 0, 0}, {10, 10, 10});
    const int b = add_box_part(doc_.d, {20, 0, 0}, {30, 10, 10});
    const int c = add_box_part(doc_.d, {40, 0, 0}, {50, 10, 10});
    ASSERT_EQ(c, 3);
    (void)a;

    // Three boxes of 8 points each make 24 labels. They run from the last part to the first, and
    // every label starts with a space.
    doc_->shown_numbers.point = 1;
    view_overlay_point_numbers(call());
    ASSERT_EQ(g_drawn.texts.size(), 24u);
    EXPECT_EQ(g_drawn.texts.front().s, " 17") << "points of the last part first";
    EXPECT_EQ(g_drawn.texts.back().s, " 8");
    for (const Text& t : g_drawn.texts) {
        EXPECT_EQ(t.pen, 25);
        EXPECT_EQ(t.anchor, 1);
        EXPECT_NEAR(t.height, units(kPt12 * 96 / 25.4), 1e-6);
    }
    doc_->shown_numbers.point = 0;

    // The faces of the hidden middle part go as one block; the later ones
    // keep their numbers.
    ASSERT_EQ(doc_part_set_hidden(doc_.d, b, 1, 0), 0);
    doc_->shown_numbers.face = 1;
    g_drawn = Drawn{};
    view_overlay_face_numbers(call());
    std::vector<std::string> faces;
    for (const Text& t : g_drawn.texts) {
        faces.push_back(t.s);
        EXPECT_EQ(t.pen, 38);
        EXPECT_EQ(t.anchor, 5);
    }
    EXPECT_EQ(faces, (std::vector<std::string>{" 1", " 2", " 3", " 4", " 5", " 6", " 13", " 14",
                                               " 15", " 16", " 17", " 18"}));

    doc_->shown_numbers.part = 1;
    g_drawn = Drawn{};
    view_overlay_part_numbers(call());
    // With part 2 hidden, only parts 1 and 3 are labelled. Part 3 spans x 40 to 50, so its centre
    // is at 45.
    ASSERT_EQ(g_drawn.texts.size(), 2u);
    EXPECT_EQ(g_drawn.texts[1].s, " 3");
    EXPECT_NEAR(g_drawn.texts[1].x, 45, 1e-6) << "at the centre of the part's box";
    EXPECT_EQ(g_drawn.texts[1].pen, 35);
}

TEST_F(PaneOverlays, LightsOffAndOnTakeTheirPensAndASpotAlongTheAxisACircle) {
    doc_->display.light_sources = 1;
    doc_lights_free(doc_.d);
    const int off = doc_light_add(doc_.d, 1);
    const int on = doc_light_add(doc_.d, 1);
    doc_light_set_position(doc_.d, off, 100, 0, 0);
    doc_light_set_position(doc_.d, on, -100, 0, 0);
    doc_light_set_selected(doc_.d, on, 1);
    // The unselected light at x = 100 draws with pen 26 and the selected one with pen 37. Once a
    // pen-37 segment has appeared, no pen-26 segment may follow.
    view_overlay_light_sources(call());
    ASSERT_FALSE(g_drawn.segments.empty());
    bool seen_on = false;
    for (const Segment& s : g_drawn.segments) {
        const bool right = s.x0 > 0;
        EXPECT_EQ(s.pen, right ? 26 : 37);
        if (!right) seen_on = true;
        EXPECT_FALSE(right && seen_on) << "the lights that are off come first";
    }

    // A spot looking straight down in a top view.
    doc_lights_free(doc_.d);
    const int spot = doc_light_add(doc_.d, 2);
    doc_light_set_direction(doc_.d, spot, 0, 0, -1);
    doc_light_set_cone_angle(doc_.d, spot, 30);
    g_drawn = Drawn{};
    view_overlay_light_sources(call());
    // At one unit a pixel, nothing reaches farther from the origin than the 15-pixel circle.
    double widest = 0;
    for (const Segment& s : g_drawn.segments)
        widest = std::max({widest, std::hypot(s.x0, s.y0), std::hypot(s.x1, s.y1)});
    EXPECT_NEAR(widest, units(15), 1e-3) << "the circle of 15 pixels is the widest mark";
}

TEST_F(PaneOverlays, CameraAndFrameCornersStayHiddenWhileTheUcsIsOn) {
    doc_->display.camera = 1;
    doc_->camera.eye[1] = -500;
    doc_->camera.distance = 100;
    doc_->camera.image_width = doc_->camera.image_height = 50;
    view_frame_corners_flag(1);
    view_camera_block_flag(&doc_->camera, 0);
    // Both overlays draw only while the UCS is off. Both switches are set back afterwards.
    for (const int ucs : {0, 1}) {
        SCOPED_TRACE(ucs);
        input_ucs_enabled(doc_.d, ucs);
        g_drawn = Drawn{};
        view_overlay_camera(call());
        view_overlay_view_frame_corners(call());
        EXPECT_EQ(g_drawn.segments.empty(), ucs == 1);
    }
    input_ucs_enabled(doc_.d, 0);
    view_frame_corners_flag(0);
}

TEST_F(PaneOverlays, AxisLinesTickEveryStepWithLongTenthsAndNoneAtTheOrigin) {
    // 3000 units on 1200 pixels: a step of 100 (3000 / 12 = 250), 2.5 units a pixel.
    view(kCameraTop, -1500, 1500, -1500, 1500, 1200);
    view_overlay_axis_lines(call());
    // The two axes appear as four rays. Each half-axis gets ticks at 100 to 1500, 15 in all, or 60
    // for the four. The four long ticks at ±1000 are 5 pixels (12.5 units) long, and the others
    // 2.75 pixels (6.875 units).
    int ticks = 0, long_ticks = 0, axes = 0;
    for (const Segment& s : g_drawn.segments) {
        if (s.infinite) {
            ++axes;
            continue;
        }
        const bool horizontal_axis = near(s.x0, s.x1);  // a tick across the x axis
        const double at = horizontal_axis ? s.x0 : s.y0;
        EXPECT_FALSE(near(at, 0)) << "no tick at the origin";
        EXPECT_TRUE(near(std::remainder(at, 100.0), 0, 1e-6)) << at;
        const bool tenth = near(std::remainder(at, 1000.0), 0, 1e-6);
        EXPECT_NEAR(s.length(), tenth ? 5 * 2.5 : 2.75 * 2.5, 1e-4) << at;
        EXPECT_EQ(s.pen, horizontal_axis ? 23 : 24);
        EXPECT_EQ(s.width, 2.0f) << "achsenkreuz";
        ++ticks;
        long_ticks += tenth;
    }
    EXPECT_EQ(axes, 4);
    EXPECT_EQ(ticks, 4 * 15);
    EXPECT_EQ(long_ticks, 4);

    // Far from the origin the ticks stop after 5000 each way.
    view(kCameraTop, 1e6, 1e6 + 1200, -600, 600, 1200);
    g_drawn = Drawn{};
    view_overlay_axis_lines(call());
    int along_x = 0;
    for (const Segment& s : g_drawn.segments)
        if (!s.infinite && near(s.x0, s.x1)) ++along_x;
    EXPECT_EQ(along_x, 5000);

    // Without all axes nothing is drawn.
    args_.flags &= ~kRenderAllAxes;
    g_drawn = Drawn{};
    view_overlay_axis_lines(call());
    EXPECT_TRUE(g_drawn.segments.empty());
}

TEST_F(PaneOverlays, PointMarkerBufferFollowsTheMarkerList) {
    // Client memory keeps the vertices readable.
    ogl2_buffer_force_missing_entry_points(1);
    // With no markers the builder returns null. The first marker is flagged, so it gets pen 37,
    // while the unflagged one gets 27.
    pick_free_markers();
    EXPECT_EQ(view_point_cache_build(doc_.d), nullptr) << "no markers, no buffer";
    pick_add_marker(1, 2, 3, 1);
    pick_add_marker(4, 5, 6, 0);
    const GpuVertexBuffer* b = view_point_cache_build(doc_.d);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->count1, 2);
    const auto* v = static_cast<const PointVertex*>(b->buffer.data);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v[0].pen, 37.0f) << "a flagged marker";
    EXPECT_EQ(v[1].pen, 27.0f);
    EXPECT_EQ(v[1].x, 4.0f);
    // The same pointer comes back while the marker list is unchanged.
    EXPECT_EQ(view_point_cache_build(doc_.d), b) << "kept while the list stays";
    pick_add_marker(7, 8, 9, 0);  // drops the buffer
    b = view_point_cache_build(doc_.d);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->count1, 3);
    pick_free_markers();
    view_point_cache_free();
    ogl2_buffer_force_missing_entry_points(0);
}

class CursorPass : public PaneOverlays {
protected:
    void SetUp() override {
        PaneOverlays::SetUp();
        // 1600 × 1200 units on 800 × 600 pixels. The pick aperture is GenauRadius 0.02 of the
        // pane.
        view(kCameraTop, 0, 1600, 0, 1200, 800);  // 2 units a pixel
        doc_->settings.GenauRadius = 0.02;
        platform_screen_metrics_override(32, 96);
        ui2_forget_mouse_view();
    }
    // Draws the cursor overlays of pane 0 into an empty dirty rectangle.
    int pass() {
        ViewDirtyRect dirty = kViewDirtyEmpty;
        return view_overlay_pane_cursor(doc_.d, &args_, nullptr, nullptr, window(), 0, &rect_,
                                        &camera_, &view_, &frame_, &dirty);
    }
    // u and v are fractions of pane 0, so (0.5, 0.5) is (800, 600) in the window.
    void mouse_at(double u, double v) { ui2_note_mouse_view_position(window(), 0, u, v); }
    // A window that ignores the redraw messages the feedback switches send.
    static void* window() {
        // A function-level static keeps one pointer for the whole run, so the mouse position noted
        // for it matches every later pass.
        static QObject target;
        return &target;
    }
};

TEST_F(CursorPass, FeedbackTextHangsBesideThePointer) {
    char text[] = "Point";
    ui2_cursor_feedback_text(1, text, sizeof text);
    mouse_at(0.5, 0.5);
    pass();
    const Text* t = find_text("Point");
    ASSERT_NE(t, nullptr);
    const double r = 32 * 0.7071068;  // the cursor is larger than the 8 pixels of the aperture
    EXPECT_NEAR(r, 22.63, 5e-3);
    // r·0.5 = 11.31 and 0.2·14 − r·0.866 = −16.80 pixels. At 2 units a pixel, the text lands at
    // (822.63, 566.41).
    EXPECT_NEAR(t->x, 800 + 2 * (r * 0.5), 1e-6);
    EXPECT_NEAR(t->y, 600 + 2 * (0.2 * 14 - r * 0.8660254), 1e-6);
    EXPECT_NEAR(t->height, units(kPt11 * 96 / 25.4), 1e-6);
    // The feedback text has pen 27, anchor 3 and 11 points of height.
    EXPECT_EQ(t->pen, 27);
    EXPECT_EQ(t->anchor, 3);

    // Another pane of the window draws nothing.
    g_drawn = Drawn{};
    // The pointer is noted in pane 2, but the pass draws pane 0, so nothing appears.
    ui2_note_mouse_view_position(window(), 2, 0.5, 0.5);
    pass();
    EXPECT_TRUE(g_drawn.texts.empty());
}

TEST_F(CursorPass, PickCircleShowsTheApertureWithThreeHundredSixtySegments) {
    mouse_at(0.25, 0.5);
    ui2_apply_marker(1);
    pass();
    ui2_apply_marker(0);
    // The pointer sits at (400, 600). The aperture is 2 · 0.02 · 0.5 · 800 = 16 units, which is 8
    // pixels.
    const double cx = 400, cy = 600, aperture = 2 * 0.02 * 0.5 * 800;
    int on_circle = 0, cross = 0;
    for (const Segment& s : g_drawn.segments) {
        if (s.pen == 25) {
            ++on_circle;
            EXPECT_NEAR(std::hypot(s.x0 - cx, s.y0 - cy), aperture, 1e-3);
            EXPECT_EQ(s.width, 1.0f);
        } else {
            ++cross;
            EXPECT_EQ(s.pen, 37);
            // The two cross strokes use pen 37 and are 0.7 × 16 = 11.2 units long.
            EXPECT_NEAR(s.length(), 2 * 0.35 * aperture, 1e-3);
        }
    }
    EXPECT_EQ(on_circle, 360);
    EXPECT_EQ(cross, 2);
}

TEST_F(CursorPass, MouseMovesRepaintOnlyWhileSomethingFollowsTheMouse) {
    mouse_at(0.5, 0.5);
    // A plain pointer with nothing following it needs no repaint.
    EXPECT_EQ(view_pane_needs_overlay_redraw(doc_.d, window(), 0), 0);
    struct Case {
        const char* name;
        void (*on)(Document*);
        void (*off)(Document*);
    } cases[] = {
        {"cursor feedback", [](Document*) { ui2_cursor_feedback_mode(1); },
         [](Document*) { ui2_cursor_feedback_mode(0); }},
        {"mouse mark", [](Document*) { ui2_apply_marker(4); },
         [](Document*) { ui2_apply_marker(0); }},
        {"drag frame", [](Document*) { view_drag_frame_set(0, 0, 1, 1, 1, 1, 1, 1, 0, 0, 37); },
         [](Document*) { view_drag_frame_off(nullptr); }},
        {"point input", [](Document* d) { d->point_input_state = 1; },
         [](Document* d) { d->point_input_state = 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.on(doc_.d);
        // Each switch asks only pane 0, where the mouse is, to repaint. Once the switch is off, no
        // repaint is needed again.
        EXPECT_EQ(view_pane_needs_overlay_redraw(doc_.d, window(), 0), 1);
        EXPECT_EQ(view_pane_needs_overlay_redraw(doc_.d, window(), 1), 0) << "another pane";
        c.off(doc_.d);
        EXPECT_EQ(view_pane_needs_overlay_redraw(doc_.d, window(), 0), 0);
    }
}

}  // namespace KV_FILE_ID
