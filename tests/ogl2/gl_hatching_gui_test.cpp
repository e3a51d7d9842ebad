// The GL hatching of faces in a small GL window, driven by hatch styles and
// patterns of the Document: which faces are hatched, line sets read back
// from the pixels, the islands of text boxes, the line limit, pattern
// blocks and the face triangles' own checks.
#include "platform/gl_headers.h"

#include "ogl2/gl_hatching.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "drawing2d/hatch_styles.h"
#include "drawing2d/hatch_tables.h"
#include "drawing2d/text_measure.h"
#include "drawing2d/texts.h"
#include "foundation/renderer_records.h"
#include "gl_test_window.h"
#include "ogl2/geometry_upload.h"
#include "ogl2/gl_buffers.h"
#include "ogl2/gpu_cache.h"
#include "ogl2/pen_textures.h"
#include "ogl2/services_used.h"
#include "ogl2/shell_services.h"
#include "ogl2/view_transform.h"
#include "tests/model/mesh_fixture.h"
#include "tests/support/test_document.h"

namespace KV_FILE_ID {
using namespace kvtest;

constexpr int kSize = 128;
// The view window in model units: x and y from -10 to 110.
constexpr double kLo = -10, kHi = 110;
constexpr std::uint8_t kBackground[3] = {40, 90, 150};

class Hatching : public ::testing::Test {
protected:
    void SetUp() override {
        window_ = std::make_unique<GlTestWindow>(kSize, kSize);
        ASSERT_TRUE(window_->ok());
        ASSERT_EQ(ogl2_init_normal_schraffur(), 0);
        window_->make_current();
        ASSERT_EQ(ogl2_pen_colours_from_document(doc_.d), 0);
        view_ = ogl2_view_transform_default();
        ogl2_camera_set_window(&view_, kViewOrthographic, kLo, kHi, kLo, kHi, -1000, 1000);
        camera_.type = 1;
    }
    void TearDown() override {
        window_->make_current();
        // Pattern blocks are GL buffers: freed while the context lives.
        hatch_release_pattern_displays(doc_.d);
        ogl2_free_shared_buffer();
        ogl2_pen_textures_free();
        window_.reset();
        ogl2_destroy_dummy_context();
    }
    // A square face 0..100 in the plane z = 0 seen from above (counter-
    // clockwise) or from below; answers its face number.
    int square(bool facing_up = true) {
        const std::vector<Pt> p = {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}};
        add_mesh_part(doc_.d, p,
                      {facing_up ? std::vector<int>{1, 2, 3, 4} : std::vector<int>{1, 4, 3, 2}});
        return doc_->faces.count;
    }
    // Gives the face a style of the type (spacing in object units, angle 0,
    // pen 1, line type 1), or of a pattern.
    void hatch(int face, int type, double spacing, int pattern_key = 0) {
        HatchStyle s{};
        s.type = type;
        s.spacing = spacing;
        s.pen = 1;
        s.lineType = 1;
        s.objectUnits = 1;
        s.patternKey = pattern_key;
        const int i = hatch_style_append(doc_.d, &s);
        ASSERT_GE(i, 1);
        hatch_set_face_hatch_key(doc_.d, face, doc_->hatch_styles[i].key);
    }
    struct Segment {
        double x0, y0, x1, y1;
    };
    // A pattern of the segments (each with its own two points) and tile;
    // answers its index.
    int pattern(const std::vector<Segment>& segments, double tile_width, double tile_height) {
        Drawing2D d;
        hatch_pattern_init(&d);
        const int n = static_cast<int>(segments.size());
        EXPECT_EQ(hatch_pattern_alloc(2 * n, n, 1, 0, &d), 0);
        d.pointCount = 2 * n;
        d.segmentCount = n;
        d.fileCount = 1;
        for (int k = 1; k <= n; ++k) {
            const Segment& g = segments[k - 1];
            d.points[2 * k - 1][0] = g.x0;
            d.points[2 * k - 1][1] = g.y0;
            d.points[2 * k][0] = g.x1;
            d.points[2 * k][1] = g.y1;
            d.segmentStart[k] = 2 * k - 1;
            d.segmentEnd[k] = 2 * k;
            d.segmentLineType[k] = 1;
            d.segmentPen[k] = 1;
        }
        d.fileBoxes[1][1] = tile_width;
        d.fileBoxes[1][3] = tile_height;
        const int i = hatch_pattern_append(doc_.d, &d);
        hatch_pattern_free(&d);
        return i;
    }
    // One pass over a cleared window; the pixels read back.
    void draw(std::uint32_t flags = kRenderObjects | kRenderEdges | kRenderHatching) {
        window_->make_current();
        glViewport(0, 0, kSize, kSize);
        glClearColor(kBackground[0] / 255.0f, kBackground[1] / 255.0f, kBackground[2] / 255.0f, 1);
        glClearStencil(1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        ogl2_camera_load_gl(&view_);
        RenderPassArgs args;
        args.flags = flags;
        ogl2_hatch_patterns_update(doc_.d);
        ogl2_hatching_pass(doc_.d, &args, &camera_, &view_, 0, 0);
        glFinish();
        pixels_.assign(std::size_t(kSize) * kSize * 4, 0);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
    }
    // Whether the pixel over model point (x, y) shows something drawn.
    bool drawn(double x, double y) const {
        const int px = int((x - kLo) / (kHi - kLo) * kSize);
        const int py = int((y - kLo) / (kHi - kLo) * kSize);
        const std::uint8_t* p = &pixels_[4 * (std::size_t(py) * kSize + px)];
        return p[0] != kBackground[0] || p[1] != kBackground[1] || p[2] != kBackground[2];
    }
    int drawn_in(double x0, double y0, double x1, double y1) const {
        int n = 0;
        for (double y = y0; y < y1; y += 0.5)
            for (double x = x0; x < x1; x += 0.5) n += drawn(x, y) ? 1 : 0;
        return n;
    }
    // The model positions along a line (varying x, or y) where runs of drawn
    // pixels start.
    std::vector<double> line_starts(bool along_x, double fixed, double from, double to) const {
        std::vector<double> starts;
        bool before = false;
        for (double t = from; t < to; t += (kHi - kLo) / kSize) {
            const bool now = along_x ? drawn(t, fixed) : drawn(fixed, t);
            if (now && !before) starts.push_back(t);
            before = now;
        }
        return starts;
    }
    std::unique_ptr<GlTestWindow> window_;
    StartedDocument doc_;
    ViewTransform view_{};
    ViewCamera camera_{};
    std::vector<std::uint8_t> pixels_;
};

TEST_F(Hatching, CrossedHatchGivesTwoPerpendicularLineSetsOfOneSpacing) {
    hatch(square(), 2, 10);
    draw();
    // Across the lines of each set, away from the other set's lines.
    const std::vector<double> rows = line_starts(false, 55, 3, 97);
    const std::vector<double> columns = line_starts(true, 55, 3, 97);
    ASSERT_GE(rows.size(), 8u);
    ASSERT_EQ(rows.size(), columns.size());
    const double row_step = (rows.back() - rows.front()) / double(rows.size() - 1);
    const double column_step = (columns.back() - columns.front()) / double(columns.size() - 1);
    EXPECT_NEAR(row_step, 10, 0.6);
    EXPECT_NEAR(column_step, 10, 0.6);
    // Nothing outside the face.
    EXPECT_EQ(drawn_in(101.5, -9, 109, 109), 0);
    EXPECT_EQ(drawn_in(-9, 101.5, 109, 109), 0);
}

TEST_F(Hatching, FaceSeenFromBehindIsNotHatched) {
    hatch(square(false), 1, 10);
    draw();
    EXPECT_EQ(drawn_in(0, 0, 100, 100), 0);
    hatch(doc_->faces.count, 5, 0);
    draw();
    EXPECT_EQ(drawn_in(0, 0, 100, 100), 0);
}

TEST_F(Hatching, SolidHatchFillsTheFace) {
    hatch(square(), 5, 0);
    draw();
    EXPECT_TRUE(drawn(50, 50));
    EXPECT_TRUE(drawn(2, 97));
    EXPECT_FALSE(drawn(105, 50));
}

TEST_F(Hatching, IslandsKeepTextBoxesFreeOfLines) {
    hatch(square(), 1, 5);
    // A text in the top plane centred on the face; the view is the top view.
    // Its layout width holds the word on one line at the font's own width.
    const int t = text2d_create(doc_.d, "HATCH", 5, 1, 0, 0, 50, 50, 50, 0, 1, 1, 0, 400, 0, 10, 0,
                                "Liberation Sans");
    ASSERT_GE(t, 1);
    double c[4][2];
    ASSERT_EQ(text2d_corner_box(doc_.d, t, c, 0, 0, 0), 0);
    const double x0 = std::min(c[0][0], c[3][0]) + 1.5, x1 = std::max(c[1][0], c[2][0]) - 1.5;
    const double y0 = std::min(c[0][1], c[1][1]) + 1.5, y1 = std::max(c[2][1], c[3][1]) - 1.5;
    ASSERT_LT(x0, x1);
    ASSERT_LT(y0, y1);
    ASSERT_TRUE(x0 > 0 && x1 < 100 && y0 > 0 && y1 < 100) << "the box lies on the face";
    draw(kRenderObjects | kRenderEdges | kRenderHatching | kRenderHatchIslands);
    EXPECT_EQ(drawn_in(x0, y0, x1, y1), 0);
    EXPECT_GT(drawn_in(2, 2, 98, std::max(y0 - 2, 3.0)), 0) << "hatched around the box";
    draw();
    EXPECT_GT(drawn_in(x0, y0, x1, y1), 0) << "without the islands bit the lines run under it";
    doc_->text2d_switch = 0;
    draw(kRenderObjects | kRenderEdges | kRenderHatching | kRenderHatchIslands);
    EXPECT_GT(drawn_in(x0, y0, x1, y1), 0) << "texts switched off leave no island";
}

TEST_F(Hatching, FaceNeedingMoreThanTheLimitOfLinesIsNotHatched) {
    const int face = square();
    // Lines 0 .. floor(100 / spacing): 100001 and 100000 of them.
    hatch(face, 1, 100.0 / 100000.5);
    draw();
    EXPECT_EQ(drawn_in(0, 0, 100, 100), 0);
    hatch(face, 1, 100.0 / 99999.5);
    draw();
    EXPECT_GT(drawn_in(0, 0, 100, 100), 0);
    const double o[3] = {0, 0, 0}, q[3] = {1, 0, 0}, r[3] = {0, 1, 0};
    const double lo[3] = {0, 0, 0}, hi[3] = {100, 100, 0};
    EXPECT_EQ(ogl2_hatch_lines(o, q, r, 100.0 / 100000.5, lo, hi), -1);
}

TEST_F(Hatching, PatternBlocksHoldAtLeast1024SegmentsUnlessOneCopyDoes) {
    const struct {
        int segments;
        double tile_width, tile_height;
    } cases[] = {{2000, 10, 10}, {10, 10, 10}, {10, 40, 10}, {1023, 5, 5}, {0, 10, 10}};
    std::vector<int> patterns;
    for (const auto& c : cases) {
        std::vector<Segment> s;
        for (int i = 0; i < c.segments; ++i) s.push_back({0, 0, 1, double(i % 10)});
        patterns.push_back(pattern(s, c.tile_width, c.tile_height));
    }
    window_->make_current();
    ogl2_hatch_patterns_update(doc_.d);
    for (std::size_t i = 0; i < patterns.size(); ++i) {
        SCOPED_TRACE(cases[i].segments);
        EdgeVertexBuffer* block = nullptr;
        int* repeats = nullptr;
        hatch_pattern_display_slots(doc_.d, patterns[i], &block, &repeats);
        ASSERT_NE(block, nullptr);
        const int copies = repeats[0] * repeats[1];
        if (cases[i].segments == 0) {
            EXPECT_FALSE(block->valid);
            EXPECT_EQ(copies, 0);
        } else if (cases[i].segments > 1023) {
            EXPECT_EQ(copies, 1);
        } else {
            EXPECT_GE(copies * cases[i].segments, 1024);
            // One row or column fewer would hold less.
            const int smaller =
                std::min((repeats[0] - 1) * repeats[1], repeats[0] * (repeats[1] - 1));
            EXPECT_LT(smaller * cases[i].segments, 1024);
            // About square: the sides differ by at most one tile.
            const double across = repeats[0] * cases[i].tile_width;
            const double up = repeats[1] * cases[i].tile_height;
            EXPECT_LE(std::abs(across - up), std::max(cases[i].tile_width, cases[i].tile_height));
            EXPECT_EQ(block->buffer.size / kEdgeFixedVertexBytes, 2 * copies * cases[i].segments);
        }
    }
}

TEST_F(Hatching, PatternHatchTilesTheFace) {
    const int diagonal = pattern({{0, 0, 10, 10}}, 10, 10);
    hatch(square(), 6, 0, doc_->hatch_patterns[diagonal].key);
    draw();
    EXPECT_GT(drawn_in(0, 0, 100, 100), 200);
    EXPECT_EQ(drawn_in(101.5, 0, 109, 100), 0) << "clipped to the face";
    // A pattern whose tiling needs more than the limit of lines is not drawn.
    const int many = pattern(std::vector<Segment>(2000, Segment{0, 0, 0.5, 0.5}), 10, 10);
    hatch(doc_->faces.count, 6, 0, doc_->hatch_patterns[many].key);
    draw();
    EXPECT_EQ(drawn_in(0, 0, 100, 100), 0);
}

TEST_F(Hatching, FaceTrianglesCheckTheFaceBuffer) {
    const int face = square();
    const int part = doc_part_count(*doc_);
    window_->make_current();
    EXPECT_EQ(ogl2_draw_face_triangles(doc_.d, part + 5, face), -1) << "no face buffer";
    FaceVertexBuffer* fb = ogl2_element_face_buffer(doc_.d, part);
    ASSERT_NE(fb, nullptr);
    EXPECT_EQ(ogl2_draw_face_triangles(doc_.d, part, face), 0);
    const int vertices = fb->vertex_count;
    fb->vertex_count = 3;
    EXPECT_EQ(ogl2_draw_face_triangles(doc_.d, part, face), -2) << "two triangles need six";
    fb->vertex_count = vertices;
}

}  // namespace KV_FILE_ID
