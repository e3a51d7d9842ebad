// The screen sink in a small GL window: what it takes from the pass, the
// pane and the view; lines and triangles reaching the line batch with their
// running lengths; pens out of range; the lines-off and texts-off switches;
// texts drawn onto the canvas; the free that clears the sink.
#include "platform/gl_headers.h"

#include <QImage>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "drawing2d/draw_sink.h"
#include "gl_test_window.h"
#include "model/line_types.h"
#include "ogl2/camera_setup.h"
#include "ogl2/canvas.h"
#include "ogl2/line_batch.h"
#include "ogl2/linetype_textures.h"
#include "ogl2/pen_textures.h"
#include "ogl2/render_pass_args.h"
#include "ogl2/services_used.h"
#include "ogl2/view_transform.h"
#include "test_document.h"

namespace KV_FILE_ID {
using namespace kvtest;

// A copy of one batch as it was flushed: its mode, its line width and its vertices from start up
// to current. The copy lets a test check them after the sink is freed.
struct Flush {
    int mode;
    float line_width;
    std::vector<LineBatchVertex> vertices;
};
// record_flush fills this in flush order. SetUp clears it before installing the observer, so each
// test sees only its own flushes.
std::vector<Flush> g_flushes;

void record_flush(const LineBatch* b) {
    g_flushes.push_back(
        Flush{b->mode, b->line_width, std::vector<LineBatchVertex>(b->start, b->current)});
}

class GlDrawSinkTest : public ::testing::Test {
protected:
    // The order matters. The window must exist before any GL work. The line-type table is freed
    // before the scale is set and then rebuilt, so it is made at scale 1. The window is made
    // current again before the canvas is created.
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
        ASSERT_EQ(ogl2_canvas_create(&canvas_, 200, 100), 0);
        pane_ = ViewPaneRect{0, 0, 200, 100, 2.0};
        ogl2_canvas_set_origin_clip(&canvas_, pane_.x, pane_.y, pane_.width, pane_.height);
        // 40 units wide from x -10, 20 high from y 5: 5 pixels a unit.
        view_ = ogl2_view_transform_default();
        ogl2_camera_set_window(&view_, kViewOrthographic, -10.0, 30.0, 5.0, 25.0, -1.0, 1.0);
        args_.model_to_mm = 2.0;
        g_flushes.clear();
        // The observer is installed last, so every flush from the test body lands in g_flushes.
        ogl2_batch_set_flush_observer(record_flush);
    }
    // Undoes SetUp in reverse. The observer goes first so no later flush writes into g_flushes,
    // the canvas is freed while its window is current, and the dummy context is destroyed only
    // after the window is gone.
    void TearDown() override {
        ogl2_batch_set_flush_observer(nullptr);
        window_->make_current();
        ogl2_canvas_free(&canvas_);
        ogl2_linetype_textures_cleanup();
        linetype_table_free();
        ogl2_pen_textures_free();
        window_.reset();
        ogl2_destroy_dummy_context();
    }
    // ASSERT_EQ here returns only from this helper, so a failed init does not by itself stop the
    // calling test.
    void init(GlDrawSink* sink) {
        ASSERT_EQ(sink_gl_init(sink, &args_, &canvas_, &pane_, &view_), 0);
    }
    // Counts the canvas pixels whose alpha is not zero, over the whole width and height of the
    // canvas image.
    int opaque_pixels() const {
        int n = 0;
        for (int y = 0; y < canvas_.height; ++y)
            for (int x = 0; x < canvas_.width; ++x) n += qAlpha(canvas_.image->pixel(x, y)) != 0;
        return n;
    }
    // Draws one text and one text item into a sink made with the switch.
    int text_pixels(int texts_off) {
        args_.texts_off = texts_off;
        GlDrawSink sink;
        init(&sink);
        DrawSink* s = &sink.base;
        DrawTextSpec text{};
        text.text = "Kitchen";
        text.pen = 1;
        text.font = "Liberation Sans";
        text.height = 3.0;
        text.alignment = 1;
        TextItemSpec item{};
        item.text = "Hall";
        item.pen = 1;
        item.font = "Liberation Sans";
        item.height = 3.0;
        item.alignment = 1;
        // Both are drawn at model x 0, the text at y 10 and the item at y 18, inside the window of
        // x -10 to 30 and y 5 to 25.
        s->ops->text(s, 0, 10, &text);
        s->ops->text_item(s, 0, 18, &item);
        // The sink is freed before counting, so the count is what is left on the canvas after it.
        sink_gl_free(&sink);
        return opaque_pixels();
    }

    TestDocument doc_;
    std::unique_ptr<GlTestWindow> window_;
    GlCanvas canvas_{};
    ViewPaneRect pane_{};
    ViewTransform view_{};
    RenderPassArgs args_;
};

TEST_F(GlDrawSinkTest, InitTakesThePassThePaneAndTheWindowAndFreeClearsAll) {
    args_.texts_off = 1;
    args_.lines_off = 1;
    GlDrawSink sink;
    init(&sink);
    EXPECT_EQ(sink.base.ops->move_to, &sink_move_to);
    EXPECT_EQ(sink.base.ops->line_to, &sink_line_to);
    EXPECT_NE(sink.base.ops->pen, nullptr);
    EXPECT_NE(sink.batch.start, nullptr);
    EXPECT_DOUBLE_EQ(sink.batch.scale, 2.0);  // the pass's line-type scale
    EXPECT_EQ(sink.text_surface, ogl2_canvas_graphics(&canvas_));
    // The offsets cancel the window's corner: x -10 moved by 10 and y 5 moved by -5 both land on
    // 0.
    EXPECT_DOUBLE_EQ(sink.text_transform.x_offset, 10.0);
    EXPECT_DOUBLE_EQ(sink.text_transform.y_offset, -5.0);
    EXPECT_DOUBLE_EQ(sink.text_transform.pixels_per_unit, 5.0);
    EXPECT_DOUBLE_EQ(sink.text_transform.text_scale, 2.5);
    EXPECT_EQ(sink.texts_off, 1);
    EXPECT_EQ(sink.lines_off, 1);
    sink_gl_free(&sink);
    // Free returns every field checked above to null or zero, the switches included.
    EXPECT_EQ(sink.base.ops, nullptr);
    EXPECT_EQ(sink.batch.start, nullptr);
    EXPECT_EQ(sink.text_surface, nullptr);
    EXPECT_EQ(sink.text_transform.pixels_per_unit, 0.0);
    EXPECT_EQ(sink.texts_off, 0);
    EXPECT_EQ(sink.lines_off, 0);
}

TEST_F(GlDrawSinkTest, LinesAndTrianglesReachTheBatchInViewCoordinates) {
    GlDrawSink sink;
    init(&sink);
    DrawSink* s = &sink.base;
    s->ops->pen(s, 3);
    s->ops->line_type(s, 2);
    // From (0,0) to (3,4) is 5 long and from (3,4) to (3,8) is 4. The running lengths are
    // therefore 0 at the start, 5 at the shared point and 9 at the end.
    s->ops->move_to(s, 0, 0);
    s->ops->line_to(s, 3, 4);
    s->ops->line_to(s, 3, 8);
    TriangleFill fill{};
    fill.pen = 5;
    // The triangle goes in a different batch mode, so the two lines are flushed before it. The
    // triangle itself is flushed only when the sink is freed.
    s->ops->triangle(s, 0, 0, 1, 0, 0, 1, &fill);
    sink_gl_free(&sink);
    ASSERT_EQ(g_flushes.size(), 2u);  // the lines, then the triangle
    const std::vector<LineBatchVertex>& lines = g_flushes[0].vertices;
    ASSERT_EQ(lines.size(), 4u);
    // Columns are x, y, pen and running length. Each segment gives two vertices, so the shared
    // point (3,4) appears twice.
    const float expected[4][4] = {{0, 0, 3, 0}, {3, 4, 3, 5}, {3, 4, 3, 5}, {3, 8, 3, 9}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(lines[i].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(lines[i].y, expected[i][1]) << i;
        EXPECT_FLOAT_EQ(lines[i].pen, expected[i][2]) << i;
        EXPECT_FLOAT_EQ(lines[i].length, expected[i][3]) << i;
    }
    EXPECT_EQ(g_flushes[1].mode, kBatchTriangles);
    ASSERT_EQ(g_flushes[1].vertices.size(), 3u);
    // The triangle's vertices carry the fill's pen 5, not the current pen 3.
    EXPECT_FLOAT_EQ(g_flushes[1].vertices[0].pen, 5.0f);
}

TEST_F(GlDrawSinkTest, PensOutOfRangeAreIgnoredAndWidthsAreWholePixels) {
    GlDrawSink sink;
    init(&sink);
    DrawSink* s = &sink.base;
    s->ops->pen(s, 7);
    EXPECT_EQ(sink.batch.pen, 7);
    // A pen width below one pixel is raised to 1.
    EXPECT_FLOAT_EQ(sink.batch.line_width, ogl2_pen_width(7) < 1.0f ? 1.0f : ogl2_pen_width(7));
    // Pens 45, 40 and -1 are ignored and pen 7 stays. Pen 39 is taken below, so 39 is the highest
    // pen accepted here.
    for (int pen : {45, 40, -1}) {
        s->ops->pen(s, pen);
        EXPECT_EQ(sink.batch.pen, 7) << pen;
    }
    s->ops->pen(s, 39);
    EXPECT_EQ(sink.batch.pen, 39);
    s->ops->line_width(s, 2.7);  // not added to the pen's width
    // 2.7 becomes 2, rounded down to whole pixels, and 0.3 below is raised to the least width of
    // 1.
    EXPECT_FLOAT_EQ(sink.batch.line_width, 2.0f);
    s->ops->line_width(s, 0.3);
    EXPECT_FLOAT_EQ(sink.batch.line_width, 1.0f);
    sink_gl_free(&sink);
}

TEST_F(GlDrawSinkTest, LinesOffStillSelectsPensButDrawsNothing) {
    args_.lines_off = 1;
    GlDrawSink sink;
    init(&sink);
    DrawSink* s = &sink.base;
    // Read before the calls, because the line_type call below must leave it unchanged.
    const int linetype = sink.batch.linetype;
    s->ops->pen(s, 4);
    s->ops->line_type(s, 3);
    s->ops->line_width(s, 5.0);
    s->ops->move_to(s, 0, 0);
    s->ops->line_to(s, 10, 10);
    TriangleFill fill{};
    fill.pen = 2;
    s->ops->triangle(s, 0, 0, 1, 0, 0, 1, &fill);
    EXPECT_EQ(sink.batch.pen, 4);
    EXPECT_EQ(sink.batch.linetype, linetype);
    // With lines off the pen still changes, but nothing reaches the batch. There are no vertices,
    // the mode stays lines, and no flush happens even at free.
    EXPECT_EQ(sink.batch.current, sink.batch.start);
    EXPECT_EQ(sink.batch.mode, kBatchLines);
    sink_gl_free(&sink);
    EXPECT_TRUE(g_flushes.empty());
}

TEST_F(GlDrawSinkTest, TextsLandOnTheCanvasUnlessTextsAreOff) {
    // With texts off nothing lands on the 200 by 100 canvas. With texts on, the two words cover
    // more than 50 pixels.
    EXPECT_EQ(text_pixels(1), 0);
    EXPECT_GT(text_pixels(0), 50);
}

}  // namespace KV_FILE_ID
