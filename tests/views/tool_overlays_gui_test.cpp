// The feedback overlays of running commands, judged on the primitives that
// reach the line batch: the ruler's ticks along a measuring line, the arrow
// head's corners, the pens of markers, the frames of selected texts, the
// drag frame's handles and the rubber line of a point input.
#include "platform/gl_headers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "drawing2d/texts.h"
#include "gl_test_window.h"
#include "model/line_types.h"
#include "ogl2/camera_setup.h"
#include "ogl2/line_batch.h"
#include "ogl2/linetype_textures.h"
#include "ogl2/pen_textures.h"
#include "ogl2/render_pass_args.h"
#include "ogl2/services_used.h"
#include "ogl2/view_transform.h"
#include "tests/support/test_document.h"
#include "views/overlay_state.h"
#include "views/tool_overlays.h"

namespace KV_FILE_ID {
using namespace kvtest;

struct Segment {
    double x0, y0, x1, y1;
    int pen;
    float width;
    double length() const { return std::hypot(x1 - x0, y1 - y0); }
};
struct Triangle {
    double x[3], y[3];
    int pen;
};
struct Drawn {
    std::vector<Segment> segments;
    std::vector<Triangle> triangles;
    int flushes = 0;
};
Drawn g_drawn;

void record_flush(const LineBatch* b) {
    ++g_drawn.flushes;
    const LineBatchVertex* v = b->start;
    const auto n = b->current - b->start;
    if (b->mode == kBatchLines)
        for (long i = 0; i + 1 < n; i += 2)
            g_drawn.segments.push_back(Segment{v[i].x, v[i].y, v[i + 1].x, v[i + 1].y,
                                               static_cast<int>(v[i + 1].pen), b->line_width});
    if (b->mode == kBatchTriangles)
        for (long i = 0; i + 2 < n; i += 3)
            g_drawn.triangles.push_back(Triangle{{v[i].x, v[i + 1].x, v[i + 2].x},
                                                 {v[i].y, v[i + 1].y, v[i + 2].y},
                                                 static_cast<int>(v[i].pen)});
}

bool near(double a, double b, double eps = 1e-3) {
    return std::fabs(a - b) <= eps;
}

// Closed chains of at least eight joined segments: the circles drawn.
int circle_count(const std::vector<Segment>& s) {
    int circles = 0;
    size_t first = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const bool joined =
            i + 1 < s.size() && near(s[i].x1, s[i + 1].x0) && near(s[i].y1, s[i + 1].y0);
        if (joined) continue;
        const size_t length = i + 1 - first;
        if (length >= 8 && near(s[i].x1, s[first].x0) && near(s[i].y1, s[first].y0)) ++circles;
        first = i + 1;
    }
    return circles;
}

class ToolOverlays : public ::testing::Test {
protected:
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
        top_view(1200, 1200);
        g_drawn = Drawn{};
        ogl2_batch_set_flush_observer(record_flush);
        view_markers_free();
        view_drag_frame_off(nullptr);
        text2d_selection_mode(0);
    }
    void TearDown() override {
        ogl2_batch_set_flush_observer(nullptr);
        view_markers_free();
        view_drag_frame_off(nullptr);
        text2d_selection_mode(0);
        window_->make_current();
        ogl2_linetype_textures_cleanup();
        linetype_table_free();
        ogl2_pen_textures_free();
        window_.reset();
        ogl2_destroy_dummy_context();
    }
    // A top view whose window is `units` wide on `pixels` pixels, square.
    void top_view(double units, int pixels) {
        view_ = ogl2_view_transform_default();
        ogl2_camera_set_window(&view_, kViewOrthographic, 0, units, 0, units, -1000, 1000);
        camera_ = ViewCamera{};
        camera_.type = kCameraTop;
        rect_ = ViewPaneRect{0, 0, pixels, pixels, 1.0};
    }
    OverlayCall call() {
        return OverlayCall{doc_.d, &camera_, &view_, &args_, nullptr, nullptr, &rect_, nullptr};
    }
    template <typename Draw>
    void in_eye_batch(Draw draw) {
        LineBatch b;
        ASSERT_EQ(ogl2_batch_begin_untransformed(&b, &view_, &args_), 0);
        draw(&b);
        ogl2_batch_end(&b);
    }

    StartedDocument doc_;
    std::unique_ptr<GlTestWindow> window_;
    ViewTransform view_{};
    ViewCamera camera_{};
    ViewPaneRect rect_{};
    RenderPassArgs args_;
};

TEST_F(ToolOverlays, RulerTicksCountModelUnitsAndStopBeforeTheArrow) {
    // 1200 mm on 1200 pixels: a step of 100 mm, the arrow 18 mm, ticks 3.6 mm each way.
    struct Case {
        double length;
        int ticks;
        int long_ticks;
    } cases[] = {{1000, 9, 0}, {2000, 19, 1}, {114.4, 1, 0}, {114.3, 0, 0}, {10, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        g_drawn = Drawn{};
        in_eye_batch([&](LineBatch* b) {
            view_overlay_ruler(*doc_, b, &rect_, &camera_, &view_, Point3{0, 50, 0},
                               Point3{c.length, 50, 0});
        });
        ASSERT_EQ(static_cast<int>(g_drawn.segments.size()), c.ticks);
        int long_ticks = 0;
        for (const Segment& s : g_drawn.segments) {
            EXPECT_EQ(s.pen, 25);
            EXPECT_TRUE(near(s.x0, s.x1)) << "across the line";
            const double at = s.x0;
            EXPECT_TRUE(near(std::fmod(at + 1e-4, 100.0), 0, 1e-3)) << at;
            const bool tenth = near(std::fmod(at, 1000.0), 0, 1e-3);
            long_ticks += tenth;
            EXPECT_NEAR(s.length(), tenth ? 14.4 : 7.2, 1e-3);
            EXPECT_EQ(s.width, tenth ? 2.0f : 1.0f);
        }
        EXPECT_EQ(long_ticks, c.long_ticks);
    }
}

TEST_F(ToolOverlays, ArrowHeadCornersLieBackFromTheTip) {
    for (const double half : {25.0, 18.0}) {
        SCOPED_TRACE(half);
        g_drawn = Drawn{};
        in_eye_batch([&](LineBatch* b) {
            view_overlay_arrow_head(b, &view_, &rect_, Point3{100, 100, 0}, Point3{400, 500, 7}, 33,
                                    half);
        });
        ASSERT_EQ(g_drawn.triangles.size(), 1u);
        const Triangle& t = g_drawn.triangles[0];
        EXPECT_EQ(t.pen, 33);
        EXPECT_NEAR(t.x[0], 400, 1e-3);
        EXPECT_NEAR(t.y[0], 500, 1e-3);
        const double bx = -0.6, by = -0.8;  // backwards along the line
        double sides[2];
        for (int k = 1; k <= 2; ++k) {
            const double dx = t.x[k] - 400, dy = t.y[k] - 500;
            EXPECT_NEAR(std::hypot(dx, dy), 0.8 * 18, 1e-3);
            EXPECT_NEAR((dx * bx + dy * by) / std::hypot(dx, dy), std::cos(half * M_PI / 180),
                        1e-5);
            sides[k - 1] = bx * dy - by * dx;
        }
        EXPECT_LT(sides[0] * sides[1], 0) << "one corner on each side";
    }
}

TEST_F(ToolOverlays, MarkerPensComeFromTheOverlayPensOrTheirFacing) {
    doc_->display_pen[13] = 31;  // overlay pen 37
    doc_->display_pen[6] = 32;   // overlay pen 26
    struct Case {
        const char* name;
        int pen;
        double end_z;
        int drawn_pen;
    } cases[] = {
        {"pen 0 stores overlay pen 37", 0, -5, 31},
        {"an unset pen pointing back at the viewer", -1, 5, 31},
        {"an unset pen pointing into the view", -1, -5, 32},
        {"a pen of its own", 4, 5, 4},
    };
    for (const Case& c : cases) {
        view_markers_add(*doc_, 1, c.pen, 2, 1, 18.0);
        view_marker_set_start(10, 10, 0);
        view_marker_set_end(10, 60, c.end_z);
    }
    view_overlay_markers(call());
    ASSERT_EQ(g_drawn.segments.size(), std::size(cases));
    ASSERT_EQ(g_drawn.triangles.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(g_drawn.segments[i].pen, cases[i].drawn_pen);
        EXPECT_EQ(g_drawn.segments[i].width, 2.0f);
        EXPECT_EQ(g_drawn.triangles[i].pen, cases[i].drawn_pen);
    }
}

TEST_F(ToolOverlays, MeasuredMarkerShowsItsRuler) {
    view_markers_add(*doc_, 0, 0, 1, 1, 0.0);  // a plain line without arrow
    view_marker_set_end(1000, 0, 0);
    view_rubber_set_start(0, 100, 0);
    view_rubber_set_end(1000, 100, 0);
    view_overlay_set_text("1000");
    view_markers_add_rubber_line(*doc_, kMarkerMeasured);
    view_overlay_markers(call());
    int ticks = 0;
    for (const Segment& s : g_drawn.segments) ticks += s.pen == 25;
    EXPECT_EQ(ticks, 9) << "only the measured marker has a ruler";
    EXPECT_EQ(g_drawn.triangles.size(), 1u) << "only the measured marker has an arrow";
}

TEST_F(ToolOverlays, TextFramesOnlyForSelectedTextsOfThePane) {
    const int t =
        text2d_create(doc_.d, "Door", 1, 1, 0, 0, 100, 100, 80, 0, 1, 1, 0, 0, 0, 10, 1.0, "Arial");
    ASSERT_GT(t, 0);
    doc_->texts[t].corners[0][0] = 100, doc_->texts[t].corners[0][1] = 100;
    doc_->texts[t].corners[1][0] = 180, doc_->texts[t].corners[1][1] = 100;
    doc_->texts[t].corners[2][0] = 180, doc_->texts[t].corners[2][1] = 110;
    doc_->texts[t].corners[3][0] = 100, doc_->texts[t].corners[3][1] = 110;
    text2d_set_box_valid(doc_.d, t, 1);

    text2d_selection_mode(1);
    view_overlay_sections(call());
    EXPECT_EQ(g_drawn.flushes, 0) << "nothing selected: no frame";

    text2d_set_selected(doc_.d, t, 1);
    text2d_selection_mode(0);
    view_overlay_sections(call());
    EXPECT_EQ(g_drawn.flushes, 0) << "not selecting texts: no frame";

    text2d_selection_mode(1);
    camera_.type = kCameraFront;
    view_overlay_sections(call());
    EXPECT_EQ(g_drawn.flushes, 0) << "a text of another plane";

    camera_.type = kCameraTop;
    view_overlay_sections(call());
    EXPECT_EQ(circle_count(g_drawn.segments), 9);
    int outline = 0;
    for (const Segment& s : g_drawn.segments)
        if (s.length() >= 10 - 1e-3) ++outline;
    EXPECT_EQ(outline, 4);
    for (const Segment& s : g_drawn.segments) EXPECT_EQ(s.pen, 37);
}

TEST_F(ToolOverlays, DragFrameHandlesByItsOptions) {
    top_view(400, 400);  // one unit a pixel
    struct Case {
        const char* name;
        int keep_pen, no_handles, solid, rotation, anchor;
        int circles, corner_arrows;
    } cases[] = {
        {"the rubber band", 1, 1, 1, 0, 0, 0, 0},
        {"handles without solid outline and rotation handle", 0, 0, 0, 0, 0, 14, 4},
        {"a solid outline with a rotation handle", 0, 0, 1, 1, 0, 5, 4},
        {"an anchor corner", 1, 1, 1, 0, 9, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_drawn = Drawn{};
        // Dragged to the lower left: the sides are negative.
        view_drag_frame_set(300, 200, -200, -100, c.keep_pen, c.no_handles, c.solid, 1, c.rotation,
                            c.anchor, 38);
        int on = 0;
        in_eye_batch([&](LineBatch* b) { on = view_overlay_drag_frame(*doc_, 1.0, b); });
        EXPECT_EQ(on, 1);
        EXPECT_EQ(circle_count(g_drawn.segments), c.circles);
        int arrows = 0;
        for (const Segment& s : g_drawn.segments) {
            const bool at_corner =
                (near(s.x0, 100) || near(s.x0, 300)) && (near(s.y0, 100) || near(s.y0, 200));
            if (at_corner && near(s.length(), 22.5) && !near(s.x0, s.x1) && !near(s.y0, s.y1)) {
                ++arrows;
                // Outward: away from the centre (200, 150).
                EXPECT_GT(std::hypot(s.x1 - 200, s.y1 - 150), std::hypot(s.x0 - 200, s.y0 - 150));
            }
        }
        EXPECT_EQ(arrows, c.corner_arrows);
        // The outline in the frame's pen, 2 pixels wide; the handles in 37.
        ASSERT_FALSE(g_drawn.segments.empty());
        EXPECT_EQ(g_drawn.segments[0].pen, 38);
        EXPECT_EQ(g_drawn.segments[0].width, 2.0f);
        if (!c.no_handles) {
            EXPECT_EQ(g_drawn.segments.back().pen, 37);
        }
    }
    // The rubber band's ticks from the edge middles and its centre cross.
    view_drag_frame_set(100, 100, 200, 100, 1, 1, 1, 1, 0, 0, 37);
    g_drawn = Drawn{};
    in_eye_batch([&](LineBatch* b) { view_overlay_drag_frame(*doc_, 1.0, b); });
    bool bottom_tick = false, cross = false;
    for (const Segment& s : g_drawn.segments) {
        bottom_tick |= near(s.x0, 200) && near(s.y0, 100) && near(s.x1, 200) && near(s.y1, 108);
        cross |= near(s.x0, 184) && near(s.y0, 150) && near(s.x1, 216) && near(s.y1, 150);
    }
    EXPECT_TRUE(bottom_tick);
    EXPECT_TRUE(cross);

    view_drag_frame_off(nullptr);
    g_drawn = Drawn{};
    int on = 1;
    in_eye_batch([&](LineBatch* b) { on = view_overlay_drag_frame(*doc_, 1.0, b); });
    EXPECT_EQ(on, 0);
    EXPECT_EQ(g_drawn.flushes, 0);
}

TEST_F(ToolOverlays, PointInputDrawsItsRubberLineWhileItRuns) {
    view_rubber_set_start(0, 0, 0);
    view_rubber_set_end(1000, 0, 0);
    struct Case {
        int state;
        int drew;
        int ticks;
    } cases[] = {{0, 0, 0}, {1, 1, 0}, {2, 1, 9}, {3, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        g_drawn = Drawn{};
        doc_->point_input_state = c.state;
        EXPECT_EQ(
            view_overlay_point_input(doc_.d, &rect_, &camera_, &view_, &args_, nullptr, nullptr),
            c.drew);
        if (!c.drew) {
            EXPECT_EQ(g_drawn.flushes, 0);
            continue;
        }
        ASSERT_FALSE(g_drawn.segments.empty());
        const Segment& line = g_drawn.segments[0];
        EXPECT_EQ(line.pen, 37);
        EXPECT_EQ(line.width, 3.0f);
        EXPECT_NEAR(line.x1 - line.x0, 1000, 1e-3);
        int ticks = 0;
        for (const Segment& s : g_drawn.segments) ticks += s.pen == 25;
        EXPECT_EQ(ticks, c.ticks);
        ASSERT_EQ(g_drawn.triangles.size(), 1u);
        EXPECT_NEAR(g_drawn.triangles[0].x[0], 1000, 1e-3);
    }
    doc_->point_input_state = 0;
}

}  // namespace KV_FILE_ID
