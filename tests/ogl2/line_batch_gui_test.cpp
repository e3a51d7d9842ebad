// The line batch in a small GL window: when it flushes (full buffer, state
// changes, never for a pen), how a polyline runs on across a flush with its
// running length, the automatic arc segment count, point sizes, triangles
// whose image cannot be loaded, the end that clears the record, and the
// pixels of a pen's colour and a dashed line.
#include "platform/gl_headers.h"

#include "ogl2/line_batch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "gl_test_window.h"
#include "model/line_types.h"
#include "ogl2/gl_buffers.h"
#include "ogl2/linetype_textures.h"
#include "ogl2/pen_textures.h"
#include "ogl2/render_pass_args.h"
#include "ogl2/view_transform.h"
#include "tests/support/test_document.h"

namespace {

constexpr int kSize = 128;
constexpr std::uint8_t kBackground[3] = {51, 102, 153};

// Whether a pixel (RGBA) shows something other than the background.
bool drawn(const std::uint8_t* p) {
    return std::abs(p[0] - kBackground[0]) + std::abs(p[1] - kBackground[1]) +
               std::abs(p[2] - kBackground[2]) >
           30;
}

// What each flush saw: the vertices collected and the state they drew with.
struct FlushRecord {
    int mode;
    float point_size;
    float line_width;
    unsigned triangle_texture;
    std::vector<LineBatchVertex> vertices;
};
std::vector<FlushRecord> g_flushes;

void record_flush(const LineBatch* b) {
    g_flushes.push_back(FlushRecord{b->mode, b->point_size, b->line_width, b->triangle_texture,
                                    std::vector<LineBatchVertex>(b->start, b->current)});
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
        window_->make_current();
        ogl2_linetype_textures_cleanup();
        linetype_table_free();
        ogl2_pen_textures_free();
        window_.reset();
        ogl2_destroy_dummy_context();
    }
    void begin(LineBatch* b) { ASSERT_EQ(ogl2_batch_begin(b, &view_, &args_), 0); }
    // A cleared window, the drawing, the pixels read back (RGBA, bottom row
    // first).
    template <typename Draw>
    std::vector<std::uint8_t> render(Draw draw) {
        window_->make_current();
        glViewport(0, 0, kSize, kSize);
        glClearColor(kBackground[0] / 255.0f, kBackground[1] / 255.0f, kBackground[2] / 255.0f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_DEPTH_TEST);
        // No sample buffers here: dashes are cut by the alpha test, as in a
        // view without multisampling.
        glDisable(GL_MULTISAMPLE);
        ogl2_camera_load_gl(&view_);
        LineBatch b;
        begin(&b);
        draw(&b);
        ogl2_batch_end(&b);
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

}  // namespace
