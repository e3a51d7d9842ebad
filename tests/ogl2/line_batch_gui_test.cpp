// The line batch in a small GL window: when it flushes (full buffer, state
// changes, never for a pen), how a polyline runs on across a flush with its
// running length, the automatic arc segment count, point sizes, triangles
// whose image cannot be loaded, the end that clears the record, the
// coordinates of the start variants and of a set frame, markers, lines to
// points at infinity, the context a batch draws in, batches ended without
// their fence, and the pixels of a pen's colour and a dashed line.
#include "platform/gl_headers.h"

#include "ogl2/line_batch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include <QOpenGLContext>

#include "gl_test_window.h"
#include "model/line_types.h"
#include "ogl2/gl_buffers.h"
#include "ogl2/linetype_textures.h"
#include "ogl2/pane_frame.h"
#include "ogl2/pen_textures.h"
#include "ogl2/render_pass_args.h"
#include "ogl2/view_transform.h"
#include "tests/support/test_document.h"

namespace KV_FILE_ID {
using namespace kvtest;

constexpr int kSize = 128;
constexpr std::uint8_t kBackground[3] = {51, 102, 153};

// Whether a pixel (RGBA) shows something other than the background.
bool drawn(const std::uint8_t* p) {
    return std::abs(p[0] - kBackground[0]) + std::abs(p[1] - kBackground[1]) +
               std::abs(p[2] - kBackground[2]) >
           30;
}

// The cell of flush or batch k in the stream tests: two pixels apart,
// rows of per_row cells from pixel row 8 up.
std::pair<int, int> stream_cell(int k, int per_row) {
    return {2 * (k % per_row), 8 + 2 * (k / per_row)};
}

// The first `drawn_count` cells are lit, the next row's worth stay dark,
// and nothing is lit in the pixel row above any cell.
void expect_cells_drawn(const std::vector<std::uint8_t>& px, int drawn_count, int per_row) {
    int missing = 0, extra = 0;
    for (int k = 0; k < drawn_count + per_row; ++k) {
        const auto [x, y] = stream_cell(k, per_row);
        const bool on = drawn(&px[4 * (y * kSize + x)]);
        if (k < drawn_count && !on) ++missing;
        if (k >= drawn_count && on) ++extra;
        if (drawn(&px[4 * ((y + 1) * kSize + x)])) ++extra;
    }
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(extra, 0);
}

// What each flush saw: the vertices collected and the state they drew with.
struct FlushRecord {
    int mode;
    float point_size;
    float line_width;
    unsigned triangle_texture;
    ViewTransform transform;
    std::vector<LineBatchVertex> vertices;
};
std::vector<FlushRecord> g_flushes;

void record_flush(const LineBatch* b) {
    g_flushes.push_back(FlushRecord{b->mode, b->point_size, b->line_width, b->triangle_texture,
                                    b->transform,
                                    std::vector<LineBatchVertex>(b->start, b->current)});
}

// Normalised device x, y and z of a point drawn with a transform.
struct Ndc {
    double x, y, z;
};
Ndc ndc(ViewTransform vt, double x, double y, double z) {
    ogl2_camera_combined_matrix(&vt);
    double v[4] = {x, y, z, 1};
    ogl2_vec4_transform(v, &vt.combined);
    return {v[0] / v[3], v[1] / v[3], v[2] / v[3]};
}

class LineBatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        window_ = std::make_unique<GlTestWindow>(kSize, kSize);
        ASSERT_TRUE(window_->ok());
        linetype_table_free();
        linetype_set_scale(1.0);
        linetype_table_init();
        ASSERT_EQ(ogl2_pen_colours_from_document(doc_.d), 0);
        ASSERT_EQ(ogl2_pen_widths_fixed(doc_.d, 0), 0);
        // Built in the shared context, as the start of a frame does; the
        // batch's own update then finds them made.
        ogl2_linetype_textures_update();
        window_->make_current();
        // One model unit a pixel: x and y from 0 to kSize.
        view_ = ogl2_view_transform_default();
        ogl2_camera_set_window(&view_, kViewOrthographic, 0, kSize, 0, kSize, -100, 100);
        g_flushes.clear();
        ogl2_batch_set_flush_observer(record_flush);
    }
    void TearDown() override {
        ogl2_batch_set_flush_observer(nullptr);
        ogl2_batch_stream_force_mapped_writes(0);
        window_->make_current();
        ogl2_linetype_textures_cleanup();
        linetype_table_free();
        ogl2_pen_textures_free();
        window_.reset();
        ogl2_destroy_dummy_context();
    }
    void begin(LineBatch* b) { ASSERT_EQ(ogl2_batch_begin(b, &view_, &args_), 0); }
    // A fresh stream, its slots mapped at every write or its store mapped
    // for good (where the driver has immutable stores).
    void with_stream_writes(bool mapped_at_every_write) {
        ogl2_batch_stream_force_mapped_writes(mapped_at_every_write ? 1 : 0);
        ogl2_batch_stream_free();
        window_->make_current();
    }
    // A cleared window, the drawing, the pixels read back (RGBA, bottom row
    // first).
    template <typename Draw>
    std::vector<std::uint8_t> render(Draw draw) {
        clear_window();
        LineBatch b;
        begin(&b);
        draw(&b);
        ogl2_batch_end(&b);
        return read_window();
    }
    // The window made current and cleared, set up for the view.
    void clear_window() {
        window_->make_current();
        glViewport(0, 0, kSize, kSize);
        glClearColor(kBackground[0] / 255.0f, kBackground[1] / 255.0f, kBackground[2] / 255.0f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_DEPTH_TEST);
        // No sample buffers here: dashes are cut by the alpha test, as in a
        // view without multisampling.
        glDisable(GL_MULTISAMPLE);
        ogl2_camera_load_gl(&view_);
    }
    // The window's pixels once everything queued is drawn.
    std::vector<std::uint8_t> read_window() {
        glFinish();
        glReadBuffer(GL_BACK);
        std::vector<std::uint8_t> pixels(4 * kSize * kSize);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    TestDocument doc_;
    std::unique_ptr<GlTestWindow> window_;
    ViewTransform view_{};
    RenderPassArgs args_;
};

TEST_F(LineBatchTest, APolylineRunsOnAcrossAFullBuffer) {
    LineBatch b;
    begin(&b);
    ogl2_batch_set_linetype(&b, 2);
    ogl2_batch_move_to(&b, 0, 0);
    for (int i = 1; i <= 300; ++i) {
        ogl2_batch_line_to(&b, i, 0);
        EXPECT_EQ(b.flushes, i < 256 ? 0 : 1) << "after segment " << i;
    }
    ogl2_batch_end(&b);
    ASSERT_EQ(g_flushes.size(), 2u);
    const std::vector<LineBatchVertex>& first = g_flushes[0].vertices;
    const std::vector<LineBatchVertex>& second = g_flushes[1].vertices;
    ASSERT_EQ(first.size(), 512u);
    ASSERT_EQ(second.size(), 88u);
    // No gap: the second flush starts where the first ended, length and all.
    EXPECT_EQ(first.back().x, 256);
    EXPECT_EQ(first.back().length, 256);
    EXPECT_EQ(std::memcmp(&second.front(), &first.back(), sizeof(LineBatchVertex)), 0);
    EXPECT_EQ(second.back().x, 300);
    EXPECT_EQ(second.back().length, 300);
}

TEST_F(LineBatchTest, PensNeverFlushNorDoesTheSameWidth) {
    LineBatch b;
    begin(&b);
    ogl2_batch_set_line_width(&b, 0, 0);
    EXPECT_EQ(b.line_width, 1.0f);  // pen 0 has no width: at least 1
    ogl2_batch_move_to(&b, 0, 0);
    ogl2_batch_line_to(&b, 10, 0);
    ogl2_batch_set_pen(&b, 3, 0);
    ogl2_batch_line_to(&b, 10, 10);
    ogl2_batch_set_line_width(&b, 0, 0);
    ogl2_batch_line_to(&b, 0, 10);
    EXPECT_EQ(b.flushes, 0);
    ogl2_batch_set_line_width(&b, 0, 2);
    EXPECT_EQ(b.flushes, 1);
    EXPECT_EQ(b.line_width, 2.0f);
    ogl2_batch_end(&b);
    ASSERT_EQ(g_flushes.size(), 1u);
    const std::vector<LineBatchVertex>& v = g_flushes[0].vertices;
    ASSERT_EQ(v.size(), 6u);
    EXPECT_EQ(v[0].pen, 1);
    EXPECT_EQ(v[1].pen, 1);
    EXPECT_EQ(v[2].pen, 3);  // the joint carries the new pen
    EXPECT_EQ(v[5].pen, 3);
    EXPECT_EQ(g_flushes[0].line_width, 1.0f);
}

TEST_F(LineBatchTest, RunningLengthsFollowTheLineType) {
    LineBatch b;
    begin(&b);
    ogl2_batch_move_to(&b, 0, 0);
    ogl2_batch_line_to(&b, 3, 4);
    ogl2_batch_line_to_3d(&b, 3, 4, 12);
    ogl2_batch_flush(&b);
    ASSERT_EQ(g_flushes.size(), 1u);
    for (const LineBatchVertex& v : g_flushes[0].vertices) EXPECT_EQ(v.length, 0);

    ogl2_batch_set_linetype(&b, 2);
    ogl2_batch_move_to(&b, 0, 0);
    ogl2_batch_line_to(&b, 1, 0);
    ogl2_batch_line_to(&b, 1, 1);
    EXPECT_EQ(b.current->length, 2);
    // A new line type restarts the dash phase at the current point.
    ogl2_batch_set_linetype(&b, 3);
    EXPECT_EQ(b.current->length, 0);
    ogl2_batch_move_to_with_length(&b, 5, 5, 7.5);
    ogl2_batch_line_to_with_length(&b, 6, 5, 9);
    ogl2_batch_end(&b);
    const std::vector<LineBatchVertex>& v = g_flushes.back().vertices;
    EXPECT_EQ(v[v.size() - 2].length, 7.5f);
    EXPECT_EQ(v.back().length, 9.0f);
}

TEST_F(LineBatchTest, PointSizesAndTheirFlushes) {
    LineBatch b;
    begin(&b);
    ogl2_batch_point(&b, 10, 10, 1);
    EXPECT_EQ(b.point_size, 7.0f);
    ogl2_batch_point(&b, 20, 10, 1);
    EXPECT_EQ(b.flushes, 0);
    ogl2_batch_point(&b, 30, 10, 2);
    EXPECT_EQ(b.flushes, 1);
    ogl2_batch_end(&b);
    ASSERT_EQ(g_flushes.size(), 2u);
    EXPECT_EQ(g_flushes[0].mode, kBatchPoints);
    EXPECT_EQ(g_flushes[0].point_size, 7.0f);
    EXPECT_EQ(g_flushes[0].vertices.size(), 2u);
    EXPECT_EQ(g_flushes[1].point_size, 14.0f);
    EXPECT_EQ(g_flushes[1].vertices.size(), 1u);
}

TEST_F(LineBatchTest, CircleSegmentsFollowTheWindow) {
    // A window 1000 wide and 800 high: 5 is below 1 % of 800, 500 below 800.
    ogl2_camera_set_window(&view_, kViewOrthographic, 0, 1000, 0, 800, -100, 100);
    const struct {
        double r;
        int n;
        size_t segments;
    } cases[] = {{5, 0, 12}, {500, 0, 72}, {500, 5, 5}};
    for (const auto& c : cases) {
        g_flushes.clear();
        LineBatch b;
        begin(&b);
        ogl2_batch_circle(&b, 400, 300, c.r, c.n);
        ogl2_batch_end(&b);
        ASSERT_EQ(g_flushes.size(), 1u);
        const std::vector<LineBatchVertex>& v = g_flushes[0].vertices;
        // One zero-length segment onto the start, then the circle's.
        ASSERT_EQ(v.size(), 2 * (c.segments + 1)) << c.r;
        EXPECT_EQ(v[0].x, v[1].x);
        EXPECT_EQ(v[0].y, v[1].y);
        EXPECT_NEAR(v.back().x, 400 + c.r, 1e-3);
        EXPECT_NEAR(v.back().y, 300, 1e-3);
        EXPECT_NEAR(v[3].x, 400 + c.r * std::cos(2 * M_PI / c.segments), 1e-3);
    }
}

TEST_F(LineBatchTest, ATriangleWithoutItsImageTakesThePen) {
    LineBatch b;
    begin(&b);
    BatchTriangle t{};
    t.pen = 4;
    t.file_name = "no such picture.bmp";
    t.u[1] = t.v[2] = 1;
    t.q[0] = t.q[1] = t.q[2] = 1;
    ogl2_batch_textured_triangle(&b, 0, 0, 10, 0, 0, 10, &t);
    EXPECT_EQ(b.triangle_texture, 0u);
    ogl2_batch_end(&b);
    ASSERT_EQ(g_flushes.size(), 1u);
    EXPECT_EQ(g_flushes[0].mode, kBatchTriangles);
    EXPECT_EQ(g_flushes[0].triangle_texture, 0u);
    ASSERT_EQ(g_flushes[0].vertices.size(), 3u);
    EXPECT_EQ(g_flushes[0].vertices[1].pen, 4);
    EXPECT_EQ(g_flushes[0].vertices[1].length, 1);  // s = u q
}

TEST_F(LineBatchTest, EndClearsTheRecordOnce) {
    LineBatch b;
    begin(&b);
    BatchTriangle t{};
    const std::uint8_t pixels[4 * 4] = {255, 0, 0,   255, 0, 255, 0, 255,
                                        0,   0, 255, 255, 9, 9,   9, 255};
    t.pixels = pixels;
    t.width = t.height = 2;
    t.q[0] = t.q[1] = t.q[2] = 1;
    ogl2_batch_textured_triangle(&b, 0, 0, 10, 0, 0, 10, &t);
    EXPECT_NE(b.own_texture, 0u);
    ogl2_batch_line(&b, 0, 0, 5, 5);
    ogl2_batch_end(&b);
    LineBatch zero;
    std::memset(&zero, 0, sizeof zero);
    EXPECT_EQ(std::memcmp(&b, &zero, sizeof b), 0);
    ogl2_batch_end(&b);  // nothing is released twice
    EXPECT_EQ(std::memcmp(&b, &zero, sizeof b), 0);
}

TEST_F(LineBatchTest, ALineShowsItsPenColour) {
    const std::vector<std::uint8_t> px = render([](LineBatch* b) {
        ogl2_batch_set_pen(b, 3, 0);
        ogl2_batch_set_line_width(b, 0, 3);
        ogl2_batch_line(b, 10, 64.5, 118, 64.5);
    });
    unsigned char rgba[4];
    ogl2_pen_colour_rgba(3, rgba);  // blue, green, red, alpha
    const std::uint8_t* p = &px[4 * (64 * kSize + 64)];
    EXPECT_NEAR(p[0], rgba[2], 2);
    EXPECT_NEAR(p[1], rgba[1], 2);
    EXPECT_NEAR(p[2], rgba[0], 2);
    EXPECT_FALSE(drawn(&px[4 * (20 * kSize + 64)]));
}

// Flush k draws only its own cell, each of two batches through more than a
// lap of the stream's slots: a flush that drew another slot's vertices, or
// a slot written again before its draw, leaves a cell empty or draws one
// that no flush asked for.
TEST_F(LineBatchTest, EveryFlushDrawsItsOwnCellAcrossLapsOfTheStream) {
    constexpr int kFlushes = 600, kPerRow = 64;
    for (const bool mapped_writes : {false, true}) {
        SCOPED_TRACE(mapped_writes ? "a slot mapped at every write" : "the store mapped for good");
        with_stream_writes(mapped_writes);
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(pass);
            int flushes = 0;
            const std::vector<std::uint8_t> px = render([&](LineBatch* b) {
                for (int k = 0; k < kFlushes; ++k) {
                    const auto [x, y] = stream_cell(k, kPerRow);
                    // A full buffer: its 256 segments lie on the one cell.
                    for (int i = 0; i < 256; ++i) ogl2_batch_line(b, x, y + 0.5, x + 2, y + 0.5);
                }
                flushes = b->flushes;
            });
            EXPECT_GE(flushes, kFlushes - 1);
            expect_cells_drawn(px, kFlushes, kPerRow);
        }
    }
}

// Batches that end without their fence, the caller fencing the stream after
// each or never: over laps of the stream every cell is drawn, and a slot
// that no fence covers is never written again (the batch streams from its
// own memory instead).
TEST_F(LineBatchTest, BatchesEndedUnfencedDrawEveryCellAcrossLaps) {
    constexpr int kBatches = 300, kPerRow = 64;
    for (const auto& [fenced, mapped_writes] : {std::pair{true, false}, std::pair{false, false},
                                                std::pair{true, true}, std::pair{false, true}}) {
        SCOPED_TRACE(fenced ? "the caller fences" : "nothing fences");
        SCOPED_TRACE(mapped_writes ? "a slot mapped at every write" : "the store mapped for good");
        with_stream_writes(mapped_writes);
        clear_window();
        for (int k = 0; k < kBatches; ++k) {
            LineBatch b;
            begin(&b);
            const auto [x, y] = stream_cell(k, kPerRow);
            // Two full buffers, two slots of the stream.
            for (int i = 0; i < 512; ++i) ogl2_batch_line(&b, x, y + 0.5, x + 2, y + 0.5);
            ogl2_batch_end_unfenced(&b);
            if (fenced) ogl2_batch_fence_stream();
        }
        ogl2_batch_fence_stream();
        expect_cells_drawn(read_window(), kBatches, kPerRow);
    }
}

TEST_F(LineBatchTest, ADashedLineShowsGaps) {
    // Scale the pattern to one period per 32 pixels.
    args_.model_to_mm = doc_linetype_pattern_length(2) / 32.0;
    auto drawn_on_row = [](const std::vector<std::uint8_t>& px) {
        int count = 0;
        for (int x = 0; x < kSize; ++x) {
            if (drawn(&px[4 * (64 * kSize + x)])) ++count;
        }
        return count;
    };
    const auto line = [](int linetype) {
        return [linetype](LineBatch* b) {
            ogl2_batch_set_pen(b, 1, 0);
            ogl2_batch_set_linetype(b, linetype);
            ogl2_batch_line(b, 0, 64.5, kSize, 64.5);
        };
    };
    const int solid = drawn_on_row(render(line(1)));
    const int dashed = drawn_on_row(render(line(2)));
    EXPECT_GE(solid, kSize - 2);
    EXPECT_GT(dashed, kSize / 4);
    EXPECT_LT(dashed, solid - kSize / 8);
}

// The untransformed start takes the view coordinates of
// ogl2_camera_project_point, the pane-plane start 2D coordinates of the
// working plane: either lands where the world point does, for an
// orthographic and a perspective caller.
TEST_F(LineBatchTest, StartVariantsLandWhereTheWorldPointDoes) {
    ViewTransform ortho = ogl2_view_transform_default();
    ogl2_camera_set_window(&ortho, kViewOrthographic, -40, 40, -30, 30, -100, 100);
    ogl2_camera_set_axonometric_view(&ortho, 30, 20, nullptr, nullptr);
    ViewTransform persp = ogl2_view_transform_default();
    ogl2_camera_set_window(&persp, kViewPerspective, -0.4, 0.4, -0.3, 0.3, 1, 500);
    const Point3 eye{60, -80, 50}, target{0, 0, 0};
    ogl2_camera_set_look_at(&persp, &eye, &target);
    // A slanted working plane with axes of different lengths.
    ViewPaneFrame frame{};
    frame.working_plane.origin = {5, -3, 2};
    frame.working_plane.first_axis = {0.6, 0.8, 0};
    frame.working_plane.second_axis = {0, 0, 2};
    const double s = 7, t = -4;
    const AxisPlane& wp = frame.working_plane;
    const Point3 on_plane{wp.origin.x + s * wp.first_axis.x + t * wp.second_axis.x,
                          wp.origin.y + s * wp.first_axis.y + t * wp.second_axis.y,
                          wp.origin.z + s * wp.first_axis.z + t * wp.second_axis.z};
    const Point3 world{3, -2, 5};
    for (ViewTransform* caller : {&ortho, &persp}) {
        SCOPED_TRACE(caller == &ortho ? "orthographic" : "perspective");
        LineBatch b;
        ASSERT_EQ(ogl2_batch_begin_untransformed(&b, caller, &args_), 0);
        Point3 e{};
        ogl2_camera_project_point(caller, &e, &world);
        const Ndc want = ndc(*caller, world.x, world.y, world.z);
        const Ndc got = ndc(b.transform, e.x, e.y, 0);
        EXPECT_NEAR(got.x, want.x, 1e-9);
        EXPECT_NEAR(got.y, want.y, 1e-9);
        EXPECT_NEAR(got.z, 0, 1e-9);  // at mid depth
        ogl2_batch_end(&b);

        ASSERT_EQ(ogl2_batch_begin_in_pane_plane(&b, caller, &frame, &args_), 0);
        const Ndc plane_want = ndc(*caller, on_plane.x, on_plane.y, on_plane.z);
        for (const double z : {0.0, 9.0}) {  // z is ignored
            const Ndc plane_got = ndc(b.transform, s, t, z);
            EXPECT_NEAR(plane_got.x, plane_want.x, 1e-9) << z;
            EXPECT_NEAR(plane_got.y, plane_want.y, 1e-9) << z;
        }
        ogl2_batch_end(&b);
    }
}

TEST_F(LineBatchTest, SettingAFrameDrawsWhatCameBeforeInTheOldOne) {
    LineBatch b;
    begin(&b);
    ogl2_batch_line(&b, 1, 2, 3, 4);
    const Point3 origin{100, 0, 0}, u{0, 1, 0}, v{-1, 0, 0};
    ogl2_batch_set_frame(&b, &origin, &u, &v);
    EXPECT_EQ(b.flushes, 1);
    ogl2_batch_line(&b, 1, 2, 3, 4);
    ogl2_batch_end(&b);
    ASSERT_EQ(g_flushes.size(), 2u);
    // The first line in world coordinates, the second at origin + s u + t v.
    const Ndc before = ndc(g_flushes[0].transform, 3, 4, 0);
    const Ndc world_before = ndc(view_, 3, 4, 0);
    EXPECT_NEAR(before.x, world_before.x, 1e-9);
    EXPECT_NEAR(before.y, world_before.y, 1e-9);
    const Ndc after = ndc(g_flushes[1].transform, 3, 4, 0);
    const Ndc world_after = ndc(view_, 100 - 4, 3, 0);
    EXPECT_NEAR(after.x, world_after.x, 1e-9);
    EXPECT_NEAR(after.y, world_after.y, 1e-9);
}

TEST_F(LineBatchTest, MarkersAreACircleAndTwoLinesOfOneAndAHalfRadii) {
    // A window 1000 units wide shown 500 pixels wide: 10 pixels are 20
    // units, and a radius of 20 against the smaller side 800 takes 20
    // segments.
    ogl2_camera_set_window(&view_, kViewOrthographic, 0, 1000, 0, 800, -100, 100);
    const ViewPaneRect rect{0, 0, 500, 400, 1.25};
    const struct {
        const char* name;
        void (*draw)(LineBatch*, double, double, double, const ViewPaneRect*);
        double angle;
    } cases[] = {{"upright", ogl2_batch_circle_cross, 0},
                 {"diagonal", ogl2_batch_circle_diagonal_cross, 45}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_flushes.clear();
        LineBatch b;
        begin(&b);
        c.draw(&b, 400, 300, 10, &rect);
        ogl2_batch_end(&b);
        ASSERT_EQ(g_flushes.size(), 1u);
        const std::vector<LineBatchVertex>& v = g_flushes[0].vertices;
        ASSERT_EQ(v.size(), 2u * 21 + 4);
        for (size_t i = 0; i < 42; ++i)
            EXPECT_NEAR(std::hypot(v[i].x - 400, v[i].y - 300), 20, 1e-3) << i;
        for (int k = 0; k < 2; ++k) {
            const double a = (c.angle + 90 * k) * M_PI / 180;
            const LineBatchVertex& from = v[42 + 2 * k];
            const LineBatchVertex& to = v[43 + 2 * k];
            EXPECT_NEAR(from.x, 400 - 30 * std::cos(a), 1e-3) << k;
            EXPECT_NEAR(from.y, 300 - 30 * std::sin(a), 1e-3) << k;
            EXPECT_NEAR(to.x, 400 + 30 * std::cos(a), 1e-3) << k;
            EXPECT_NEAR(to.y, 300 + 30 * std::sin(a), 1e-3) << k;
        }
    }
}

// A direction is a point at infinity (w 0): the line runs to the border of
// the window, or comes in from it.
TEST_F(LineBatchTest, LinesToDirectionsReachTheBorder) {
    LineBatch b;
    begin(&b);
    ogl2_batch_set_linetype(&b, 2);
    ogl2_batch_move_to(&b, 0, 0);
    ogl2_batch_line_to(&b, 3, 4);
    ogl2_batch_line_to_direction(&b, 90);
    ogl2_batch_flush(&b);
    ASSERT_EQ(g_flushes.size(), 1u);
    const LineBatchVertex& end = g_flushes[0].vertices.back();
    EXPECT_NEAR(end.x, 0, 1e-7);
    EXPECT_EQ(end.y, 1);
    EXPECT_EQ(end.w, 0);
    EXPECT_EQ(end.length, 5);  // no length to infinity: the dash phase stays
    ogl2_batch_move_to_direction(&b, 180);
    EXPECT_EQ(b.current->x, -1);
    EXPECT_EQ(b.current->w, 0);
    ogl2_batch_end(&b);

    const struct {
        const char* name;
        void (*draw)(LineBatch*);
        bool along_row;          // else column 64
        int lit_from, lit_to;    // pixels that show the line
        int dark_from, dark_to;  // and pixels that do not
    } cases[] = {
        {"from a point to the right",
         [](LineBatch* b) {
             ogl2_batch_move_to(b, 20, 64.5);
             ogl2_batch_line_to_direction(b, 0);
         },
         true, 22, kSize - 1, 0, 17},
        {"in from the left to a point",
         [](LineBatch* b) {
             ogl2_batch_move_to_direction(b, 180);
             ogl2_batch_line_to(b, 100, 64.5);
         },
         true, 0, 98, 103, kSize - 1},
        {"from a point upwards",
         [](LineBatch* b) {
             ogl2_batch_move_to(b, 64.5, 30);
             ogl2_batch_line_to_direction(b, 90);
         },
         false, 32, kSize - 1, 0, 27},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> px = render(c.draw);
        const auto at = [&](int i) {
            return &px[4 * (c.along_row ? 64 * kSize + i : i * kSize + 64)];
        };
        for (int i = c.lit_from; i <= c.lit_to; ++i) EXPECT_TRUE(drawn(at(i))) << i;
        for (int i = c.dark_from; i <= c.dark_to; ++i) EXPECT_FALSE(drawn(at(i))) << i;
    }
}

// The first batch after the line types changed builds their textures, which
// passes through the shared context; the batch still draws in the window
// whose context was current.
TEST_F(LineBatchTest, ABatchThatBuildsTheLineTypeTexturesDrawsInItsWindow) {
    ogl2_linetype_textures_cleanup();
    QOpenGLContext* drawn_in = nullptr;
    const std::vector<std::uint8_t> px = render([&](LineBatch* b) {
        drawn_in = QOpenGLContext::currentContext();
        ogl2_batch_line(b, 10, 64.5, 118, 64.5);
    });
    EXPECT_TRUE(linetype_texture(2).built);
    EXPECT_EQ(drawn_in, window_->context());
    EXPECT_TRUE(drawn(&px[4 * (64 * kSize + 64)]));
}

}  // namespace KV_FILE_ID
