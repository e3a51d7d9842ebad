// Highlight circles and their two buffers in a GL context: a circle without
// segments, a second circle rebuilding both buffers from the whole list,
// the clear that frees everything, empty buffers that leave the GL state
// alone, and the depth range that takes a circle in.
#include "platform/gl_headers.h"

#include "ogl2/highlights.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "gl_test_window.h"
#include "ogl2/camera_setup.h"
#include "ogl2/geometry_upload.h"
#include "ogl2/glsl_programs.h"
#include "ogl2/render_passes.h"
#include "ogl2/view_transform.h"
#include "tests/model/mesh_fixture.h"
#include "tests/support/test_document.h"

namespace KV_FILE_ID {
using namespace kvtest;

class Highlights : public ::testing::Test {
protected:
    void SetUp() override {
        window_ = std::make_unique<GlTestWindow>(32, 32);
        ASSERT_TRUE(window_->ok());
        ogl2_highlight_clear();
    }
    void TearDown() override {
        window_->make_current();
        ogl2_highlight_clear();
        window_.reset();
        ogl2_destroy_dummy_context();
    }
    static HighlightSegment pen(int display, int wider) {
        HighlightSegment s{};
        s.pen = display;
        s.width_pen = display;
        s.wider = wider;
        s.linetype = 1;
        return s;
    }
    // Vertices of a buffer in the fixed-function layout.
    static int vertices(const EdgeVertexBuffer* b) {
        return b->buffer.size / kEdgeFixedVertexBytes;
    }

    StartedDocument doc_;
    std::unique_ptr<GlTestWindow> window_;
    const Point3 centre_{0, 60, 0};
    const Point3 up_{0, 0, 1};
};

TEST_F(Highlights, ACircleWithoutSegmentsOnlySwitchesOn) {
    doc_->settings.line_program = 1;
    const HighlightSegment t = pen(3, 1);
    EXPECT_EQ(ogl2_highlight_add_circle(doc_.d, &centre_, &up_, 10, &t, 0), 0);
    EXPECT_EQ(ogl2_highlight_count(), 0);
    EXPECT_EQ(ogl2_highlight_switch(-1), 1);
    EXPECT_EQ(ogl2_highlight_visible_buffer()->run_count, 0);
    EXPECT_EQ(ogl2_highlight_hidden_buffer()->buffer.size, 0);
    // Drawing the empty buffers touches no GL state.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    ogl2_highlight_draw(1.0, kEdgeHidden | kEdgeNoFaces);
    ogl2_highlight_draw(1.0, kEdgeNoFaces);
    ViewTransform vt = ogl2_view_transform_default();
    ogl2_highlight_draw_shaded(&vt, 1.0, kEdgeHidden | kEdgeNoFaces);
    GLint func = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &func);
    EXPECT_EQ(func, GL_LEQUAL);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    glDisable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
}

TEST_F(Highlights, ASecondCircleRebuildsBothBuffersFromTheWholeList) {
    doc_->settings.line_program = 1;
    const HighlightSegment t = pen(5, 2);
    ASSERT_EQ(ogl2_highlight_add_circle(doc_.d, &centre_, &up_, 10, &t, 16), 0);
    EXPECT_EQ(vertices(ogl2_highlight_visible_buffer()), 32);
    ASSERT_EQ(ogl2_highlight_add_circle(doc_.d, &centre_, &up_, 20, &t, 8), 0);
    EXPECT_EQ(ogl2_highlight_count(), 24);
    EXPECT_EQ(vertices(ogl2_highlight_visible_buffer()), 48);
    EXPECT_EQ(vertices(ogl2_highlight_hidden_buffer()), 48);
    // The hidden copy draws without the extra width.
    const EdgeVertexBuffer* visible = ogl2_highlight_visible_buffer();
    const EdgeVertexBuffer* hidden = ogl2_highlight_hidden_buffer();
    ASSERT_GT(visible->run_count, 0);
    ASSERT_GT(hidden->run_count, 0);
    EXPECT_EQ(visible->runs[0].value1, 5);
    EXPECT_EQ(visible->runs[0].value2, 2);
    EXPECT_EQ(hidden->runs[0].value2, 0);

    // The segments lie on the circles, in order, in the plane of the normal.
    HighlightSegment s{};
    ogl2_highlight_get(&s, 17);
    EXPECT_NEAR(std::hypot(s.start[0] - 0, s.start[1] - 60), 20, 1e-9);
    EXPECT_EQ(s.start[2], 0);
    HighlightSegment last{};
    ogl2_highlight_get(&last, 24);
    EXPECT_NEAR(last.end[0], s.start[0], 1e-9);
    EXPECT_NEAR(last.end[1], s.start[1], 1e-9);
    EXPECT_EQ(last.pen, 5);

    ogl2_highlight_clear();
    EXPECT_EQ(ogl2_highlight_count(), 0);
    EXPECT_EQ(ogl2_highlight_switch(-1), 0);
    EXPECT_EQ(ogl2_highlight_visible_buffer()->buffer.name, 0u);
    EXPECT_EQ(ogl2_highlight_hidden_buffer()->run_count, 0);
}

TEST_F(Highlights, SegmentsSurviveTheListGrowing) {
    // The list grows at the 1st and the 55th segment, and again at the 118th.
    for (int i = 1; i <= 130; ++i) {
        const HighlightSegment t = pen(i, 0);
        ASSERT_EQ(ogl2_highlight_add(&t), i);
    }
    for (int i = 1; i <= 130; ++i) {
        HighlightSegment s{};
        ogl2_highlight_get(&s, i);
        EXPECT_EQ(s.pen, i);
    }
    HighlightSegment s = pen(-7, 0);
    ogl2_highlight_get(&s, 131);  // out of range: untouched
    EXPECT_EQ(s.pen, -7);
}

TEST_F(Highlights, ACircleOutsideTheModelWidensTheDepthRange) {
    add_mesh_part(doc_.d, {{0, 10, 0}, {4, 30, 0}, {4, 30, 2}}, {{1, 2, 3}});
    const HighlightSegment t = pen(3, 0);
    ASSERT_EQ(ogl2_highlight_add_circle(doc_.d, &centre_, &up_, 10, &t, 32), 0);
    ViewCamera c{};
    ogl2_camera_record_init(&c);
    c.type = 2;  // front view: depth along +y
    ViewTransform vt = ogl2_view_transform_default();
    ASSERT_EQ(ogl2_camera_fit_model(doc_.d, &vt, &c, 1.0), 0);
    EXPECT_NEAR(vt.near_depth, 10, 0.01);
    EXPECT_NEAR(vt.far_depth, 70, 0.01);
}

}  // namespace KV_FILE_ID
