// A project of many boards painted by the 3D view window looks the same
// whether the parts' vertices live in shared stores (drawn in runs of many
// parts a call) or in buffer objects of their own (drawn part by part): in
// one pane and in four, shaded and with edges (on the line path the window
// chose for the driver, and on the fixed-function one), with one part
// carrying a matrix of its own, a row in four with pens and line types that
// change from edge to edge, and every fifth part on a layer switched off
// (so that one call draws ranges with gaps between them), also when runs
// are cut into calls of a few primitives. Dropping and rebuilding one part's
// cache leaves every other part drawn as before. The pen-line program, which
// the window takes wherever the driver has geometry shaders, draws the edges
// the fixed-function path draws. A few hundred boards fill
// more than one store and keep the sanitized build quick.
#include "platform/gl_headers.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "model/geometry_tables.h"
#include "model/layers.h"
#include "model/line_types.h"
#include "model/part_info_columns.h"
#include "model/part_table.h"
#include "model/services_used.h"
#include "platform/window_message.h"
#include "ogl2/gl_features.h"
#include "ogl2/glsl_programs.h"
#include "ogl2/gpu_cache.h"
#include "ogl2/linetype_textures.h"
#include "ogl2/render_passes.h"
#include "ogl2/shared_buffers.h"
#include "ogl2/shared_context.h"
#include "tests/model/mesh_fixture.h"
#include "tests/support/test_document.h"
#include "views/proj_display.h"
#include "views/view_camera.h"
#include "views/view_messages.h"

namespace KV_FILE_ID {
using namespace kvtest;

constexpr int kRows = 20;  // kRows x kRows boards
constexpr int kMovedPart = 17;
// Every fifth board lies on this layer, which is switched off once the
// caches are built: the parts drawn one after another then lie apart in
// their store, so that one call draws several ranges.
constexpr int kSparseLayer = 2;

// Boards of a cabinet maker's cut list: kRows x kRows of them on the floor, in
// pairs that touch along a face (so that coincident edges and faces fight as
// they do in real furniture), three pens in runs, a dashed board now and then,
// every fifth board on the sparse layer.
void add_boards(Document* doc) {
    for (int i = 0; i < kRows * kRows; ++i) {
        const double x = (i % kRows) * 10.0 + ((i / kRows) % 2) * 3.0;
        const double y = (i / kRows) * 6.0;
        const double height = 1.0 + (i % 7) * 0.5;
        const Pt lo{x, y, 0}, hi{x + 8, y + 2 + (i % 2) * 2.0, height};
        std::vector<Pt> p;
        for (int k = 0; k < 8; ++k)
            p.push_back(
                Pt{(k & 1) ? hi[0] : lo[0], (k & 2) ? hi[1] : lo[1], (k & 4) ? hi[2] : lo[2]});
        add_mesh_part(
            doc, p,
            {{1, 3, 4, 2}, {5, 6, 8, 7}, {1, 2, 6, 5}, {3, 7, 8, 4}, {1, 5, 7, 3}, {2, 4, 8, 6}},
            true, i % 50 == 49 ? 2 : 1, 1 + (i / 7) % 3);
        // Every fourth row as drawn by hand: pens and line types change from
        // edge to edge, so that runs of one line type and pens of one width
        // follow runs that differ in either.
        if ((i / kRows) % 4 == 3) {
            const int first = doc_part_first_edge(*doc, doc->parts.count);
            for (int e = 0; e < 12; ++e)
                doc_edge_set_linetype_pen(doc, doc->parts.count, first + e, 1 + (i + 3 * e) % 10,
                                          1 + (12 * i + e) % 20);
        }
        if (i % 5 == 2) doc_part_set_layer(doc, doc->parts.count, kSparseLayer);
    }
}

struct Case {
    const char* name;
    int layout;  // 1 one pane, 2 four panes
    std::uint32_t flags;
    int line_path;  // 0: the path the window chose for this driver
};

constexpr std::uint32_t kShaded = kRenderObjects | kRenderShaded;
constexpr std::uint32_t kWithEdges = kShaded | kRenderEdges;

class BoardProject : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_GE(CreateDummyContext(), 0);
        theDocument.settings.line_program = kLinePathUndecided;
        // The dashed line types, so that the dashes are drawn.
        linetype_table_free();
        linetype_set_scale(1.0);
        linetype_table_init();
        add_boards(doc_.d);
        ASSERT_EQ(doc_->parts.count, kRows * kRows);
        view_ = std::make_unique<Ogl2ProjDisplay>(doc_.d);
        view_->resize(240, 180);
        view_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view_.get(), 60000));
        ASSERT_EQ(view_->Setup(), 0);
        // The path the window chose for the driver, for the application's
        // document.
        chosen_ = theDocument.settings.line_program;
    }
    void TearDown() override {
        ogl2_make_shared_context_current();
        ogl2_element_caches_free_all(doc_.d);
        ogl2_shared_buffers_use(1);
        view_.reset();
        QCoreApplication::sendPostedEvents();
        ogl2_linetype_textures_cleanup();
        linetype_table_free();
        ogl2_destroy_dummy_context();
    }
    WindowHandle h() { return view_->msg_handle(); }
    void set_layout(int layout) {
        if (layout == 1) {
            ViewCamera axo{};
            view_camera_init(&axo, kCameraAxonometric, -360, -360, nullptr);
            view_camera_complete(doc_.d, &axo, 0);
            ASSERT_EQ(
                platform_send_message(h(), kViewMsgSetLayout, 1, reinterpret_cast<intptr_t>(&axo)),
                1);
            return;
        }
        ViewCamera cams[4];
        const int types[4] = {kCameraTop, kCameraFront, kCameraSide, kCameraAxonometric};
        for (int i = 0; i < 4; ++i) {
            view_camera_init(&cams[i], types[i], -360, -360, nullptr);
            view_camera_complete(doc_.d, &cams[i], 0);
        }
        ASSERT_EQ(
            platform_send_message(h(), kViewMsgSetLayout, 2, reinterpret_cast<intptr_t>(cams)), 1);
    }
    // Paints every pane now and answers what the window shows (BGRA, rows
    // from the bottom).
    std::vector<std::uint8_t> paint() {
        view_msg_redraw(h(), 0x7FFFFFFF, 1);
        view_->PaintNow();
        const int w = view_->client_width(), hgt = view_->client_height();
        std::vector<std::uint8_t> px(std::size_t(w) * hgt * 4);
        view_->MakeCurrent();
        glFinish();
        glReadBuffer(GL_FRONT);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, hgt, GL_BGRA, GL_UNSIGNED_BYTE, px.data());
        ogl2_make_shared_context_current();
        return px;
    }
    // Every cache dropped, the project painted (which builds them), one
    // part moved by a matrix of its own and the sparse layer switched off.
    void build_from_scratch() {
        ogl2_element_caches_free_all(doc_.d);
        doc_layer_set_visible(doc_.d, kSparseLayer, 1);
        paint();
        ogl2_element_cache_translate(doc_.d, kMovedPart, 0, 0, 4);
        doc_layer_set_visible(doc_.d, kSparseLayer, 0);
    }
    void set_case(const Case& c, int chosen_line_path) {
        set_layout(c.layout);
        view_->pass_args()->flags = c.flags;
        doc_->settings.line_program = c.line_path != 0 ? c.line_path : chosen_line_path;
    }
    // How many pixels differ by more than llvmpipe's tolerance.
    static int differing(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
        int n = 0;
        for (std::size_t i = 0; i + 3 < a.size(); i += 4)
            for (int k = 0; k < 3; ++k)
                if (std::abs(int(a[i + k]) - int(b[i + k])) > 2) {
                    ++n;
                    break;
                }
        return n;
    }
    // Pixels unlike the lower left one (the background, away from the boards).
    static int drawn(const std::vector<std::uint8_t>& a) {
        int n = 0;
        for (std::size_t i = 0; i + 3 < a.size(); i += 4)
            n += std::abs(int(a[i]) - a[0]) + std::abs(int(a[i + 1]) - a[1]) +
                     std::abs(int(a[i + 2]) - a[2]) >
                 30;
        return n;
    }

    // Fails where the fixed path's picture and the program's differ in more
    // than the corners where edges of two pens meet. Colours within
    // `tolerance` of each other (per channel) are alike; with anti-aliasing
    // a line's edge pixels take shades of its coverage, which two ways of
    // rasterising the same line share only roughly. At most one drawn pixel
    // in `share` may lack its match.
    void compare_paths(const std::vector<std::uint8_t>& fixed,
                       const std::vector<std::uint8_t>& program, int tolerance = 2,
                       int share = 500) {
        const int w = view_->client_width(), hgt = view_->client_height();
        const auto at = [&](const std::vector<std::uint8_t>& a, int x, int y) {
            return &a[4 * (std::size_t(y) * w + x)];
        };
        const auto alike = [tolerance](const std::uint8_t* p, const std::uint8_t* q) {
            for (int k = 0; k < 3; ++k)
                if (std::abs(int(p[k]) - int(q[k])) > tolerance) return false;
            return true;
        };
        // Pixels of one picture with no pixel of their colour within one
        // pixel in the other; the pixels drawn (unlike the lower left one).
        const auto unmatched = [&](const std::vector<std::uint8_t>& a,
                                   const std::vector<std::uint8_t>& b, int* drawn_pixels) {
            int n = 0;
            *drawn_pixels = 0;
            for (int y = 0; y < hgt; ++y)
                for (int x = 0; x < w; ++x) {
                    const std::uint8_t* p = at(a, x, y);
                    if (alike(p, a.data())) continue;
                    ++*drawn_pixels;
                    bool found = false;
                    for (int dy = -1; dy <= 1 && !found; ++dy)
                        for (int dx = -1; dx <= 1 && !found; ++dx)
                            found = x + dx >= 0 && x + dx < w && y + dy >= 0 && y + dy < hgt &&
                                    alike(p, at(b, x + dx, y + dy));
                    n += found ? 0 : 1;
                }
            return n;
        };
        int drawn_fixed = 0, drawn_program = 0;
        const int missing = unmatched(fixed, program, &drawn_fixed);
        const int extra = unmatched(program, fixed, &drawn_program);
        EXPECT_GT(drawn_fixed, w * hgt / 50) << "the boards are drawn";
        // The pixels drawn agree in number: a line drawn wider or a dash
        // filled in on one path adds pixels of its own.
        EXPECT_NEAR(drawn_program, drawn_fixed, drawn_fixed / 100);
        // Only where edges of two pens meet may the corner pixel take the
        // other pen: the program's caps reach over the end point, so the
        // edge drawn first holds it. A whole edge in another pen, a dash
        // or gap that moved, or a line gone missing leaves many more.
        EXPECT_LT(missing, drawn_fixed / share);
        EXPECT_LT(extra, drawn_fixed / share);
    }

    StartedDocument doc_;
    std::unique_ptr<Ogl2ProjDisplay> view_;
    int chosen_ = kLinePathUndecided;
};

TEST_F(BoardProject, LooksTheSameFromSharedStoresAsFromBuffersOfTheirOwn) {
    const Case cases[] = {
        {"one pane shaded", 1, kShaded, 0},
        {"one pane with edges", 1, kWithEdges, 0},
        {"four panes shaded", 2, kShaded, 0},
        {"four panes with edges", 2, kWithEdges, 0},
        {"one pane with fixed-function edges", 1, kWithEdges, kLinePathFixed},
        {"four panes with fixed-function edges", 2, kWithEdges, kLinePathFixed},
    };
    const int size = view_->client_width() * view_->client_height();
    const int chosen = chosen_;
    // Each set of caches is built with edges (so that every buffer a case
    // draws from exists) and the cases painted from it; edge buffers are
    // laid out for one line path, so a case on another path builds them
    // again.
    std::vector<std::uint8_t> own[std::size(cases)], shared[std::size(cases)],
        small_calls[std::size(cases)];
    const auto paint_cases = [&](std::vector<std::uint8_t>* out) {
        int built = -1;
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            const int path = cases[i].line_path != 0 ? cases[i].line_path : chosen;
            if (path != built) {
                set_case(cases[1], path);
                build_from_scratch();
                built = path;
            }
            set_case(cases[i], chosen);
            out[i] = paint();
        }
    };

    ogl2_shared_buffers_use(0);
    paint_cases(own);
    EXPECT_EQ(ogl2_shared_buffer_stats(SharedBufferKind::Faces).used, 0);

    ogl2_shared_buffers_use(1);
    paint_cases(shared);
    EXPECT_GT(ogl2_shared_buffer_stats(SharedBufferKind::Faces).used,
              std::int64_t(kRows) * kRows * 36 * 32 - 1)
        << "every board's triangles are in a shared store";
    // Runs cut into calls of a few lines and triangles, each call followed
    // by the fence that bounds the drawing queued ahead, draw the same.
    ogl2_draw_call_vertices(66);
    paint_cases(small_calls);
    ogl2_draw_call_vertices(0);

    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_GT(drawn(own[i]), size / 10) << "the boards fill a good part of the window";
        EXPECT_EQ(differing(own[i], shared[i]), 0);
        EXPECT_EQ(differing(own[i], small_calls[i]), 0) << "in small calls";
    }
}

// On a large model the solid depth pass takes the hidden-edge widths of the
// parts (its polygon offset, which decides how much of an edge on a face
// shows) from threads that made them all before it drew, from the built
// hidden-edge buffers or, without them, from the edges; they must draw what
// the widths asked part by part draw. Pens three pixels wide give an offset
// of their own.
TEST_F(BoardProject, WidthsMadeOnThreadsDrawWhatWidthsAskedPartByPartDraw) {
    doc_->settings.globale_zeichendicken_objektkante = -3;
    constexpr std::uint32_t kSolid = kWithEdges | kRenderSolid;
    const Case cases[] = {
        {"one pane", 1, kSolid, 0},
        {"four panes", 2, kSolid, 0},
        {"one pane, fixed-function edges", 1, kSolid, kLinePathFixed},
        {"one pane, hidden-edge buffers built", 1, kSolid | kRenderHiddenEdges, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_case(c, chosen_);
        build_from_scratch();
        const std::vector<std::uint8_t> asked = paint();
        ogl2_hidden_edge_widths_threaded_from(1);
        const std::vector<std::uint8_t> threaded = paint();
        ogl2_hidden_edge_widths_threaded_from(0);
        EXPECT_GT(drawn(asked), view_->client_width() * view_->client_height() / 10);
        EXPECT_EQ(differing(asked, threaded), 0);
    }
}

// The window takes the pen-line program wherever the driver offers
// geometry shaders (under Mesa GL 3.2's, in a compatibility context), and
// the program draws the edges the fixed-function path draws: every pixel
// of a pen's colour on one path has one of that colour within a pixel on
// the other (the program's wide lines are quads with round caps, the fixed
// path's are GL lines), so pens, widths and dashes agree.
TEST_F(BoardProject, ThePenLineProgramDrawsTheEdgesOfTheFixedPath) {
    const GlFeatures features = ogl2_gl_features();
    if (features.geometry_shader4 != 0 || features.geometry_shader_150 != 0) {
        EXPECT_EQ(chosen_, kLinePathProgram);
    }
    if (chosen_ != kLinePathProgram) GTEST_SKIP() << "no pen-line program on this driver";
    // Large enough for the dashes of single boards to show.
    view_->resize(640, 480);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view_->client_width() == 640; }, 60000));
    const struct {
        const char* name;
        int camera;
        std::uint32_t flags;
    } cases[] = {
        {"edges alone from the top", kCameraTop, kRenderObjects | kRenderEdges},
        // Faces in front hide edges, which the hidden-edge pass draws in
        // their hidden pen behind the faces' depth: the program's edges keep
        // the depth and the order of the fixed ones.
        {"solid faces with hidden edges", kCameraAxonometric,
         kWithEdges | kRenderSolid | kRenderHiddenEdges},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ViewCamera camera{};
        view_camera_init(&camera, c.camera, -360, -360, nullptr);
        view_camera_complete(doc_.d, &camera, 0);
        std::vector<std::uint8_t> px[2];
        for (const int path : {kLinePathFixed, kLinePathProgram}) {
            ASSERT_EQ(platform_send_message(h(), kViewMsgSetLayout, 1,
                                            reinterpret_cast<intptr_t>(&camera)),
                      1);
            view_->pass_args()->flags = c.flags;
            doc_->settings.line_program = path;
            build_from_scratch();
            px[path == kLinePathProgram ? 1 : 0] = paint();
        }
        compare_paths(px[0], px[1]);
    }
}

// The edges of one-pixel pens drawn as GL lines by the plain pen-line
// program give the picture their quads of the pen-line program gave: in the
// display a new view starts with (shaded, solid, edges, shadow plane,
// anti-aliasing) and with hidden edges, in one pane and in four, pens,
// widths and dashes agree pixel for pixel but for the corners where edges
// of two pens meet. A selected part keeps its wider quads; with a pen wider
// than a pixel every edge is a quad again, so the pictures are the same.
TEST_F(BoardProject, PlainLinesOfThinPensDrawWhatTheirQuadsDrew) {
    // How far apart the coverage shades of one line's pixels may lie.
    constexpr int kCoverageShades = 64;
    // The quads reach half a pixel beyond the end points (room for round
    // caps, which a one-pixel line does not show), the lines end there: at
    // a board's corners, where three edges meet, the corner pixel's shade
    // may differ. One drawn pixel in a hundred.
    constexpr int kEndPixels = 100;
    if (chosen_ != kLinePathProgram) GTEST_SKIP() << "no pen-line program on this driver";
    view_->resize(640, 480);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view_->client_width() == 640; }, 60000));
    constexpr std::uint32_t kStart = kWithEdges | kRenderSolid | kRenderShadowPlane |
                                     kRenderAntialias | kRenderAllAxes | kRenderSmallAxes;
    const Case cases[] = {
        {"one pane, start display", 1, kStart, 0},
        {"one pane, hidden edges", 1, kStart | kRenderHiddenEdges, 0},
        {"four panes, start display", 2, kStart, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_case(c, chosen_);
        build_from_scratch();
        ogl2_plain_pen_lines(0);
        const std::vector<std::uint8_t> quads = paint();
        ogl2_plain_pen_lines(1);
        const std::vector<std::uint8_t> lines = paint();
        compare_paths(quads, lines, kCoverageShades, kEndPixels);
    }
    // A pen two pixels wide: every edge goes through the quads.
    set_case(cases[0], chosen_);
    const int width = doc_->settings.globale_zeichendicken_objektkante;
    doc_->settings.globale_zeichendicken_objektkante = -2;
    ogl2_plain_pen_lines(0);
    const std::vector<std::uint8_t> quads = paint();
    ogl2_plain_pen_lines(1);
    EXPECT_EQ(differing(quads, paint()), 0);
    doc_->settings.globale_zeichendicken_objektkante = width;
}

TEST_F(BoardProject, OnePartRebuiltLeavesTheOthersDrawn) {
    set_layout(2);
    view_->pass_args()->flags = kWithEdges;
    build_from_scratch();
    const std::vector<std::uint8_t> before = paint();
    const std::int64_t used = ogl2_shared_buffer_stats(SharedBufferKind::Faces).used;
    // Parts at the start, in the middle and at the end of the stores.
    for (int part : {1, kRows * kRows / 2, kRows * kRows}) {
        SCOPED_TRACE(part);
        ogl2_element_cache_invalidate(doc_.d, part, 0x27FF, 0, 0, 0, 0);
        EXPECT_LT(ogl2_shared_buffer_stats(SharedBufferKind::Faces).used, used);
        EXPECT_EQ(differing(before, paint()), 0);
        EXPECT_EQ(ogl2_shared_buffer_stats(SharedBufferKind::Faces).used, used)
            << "rebuilt into the range it gave back";
    }
    // A part dropped and another built in its place: both show where they are.
    ogl2_element_cache_free(&doc_->gpu_caches[kRows]);
    ogl2_element_cache_free(&doc_->gpu_caches[kRows + 1]);
    EXPECT_EQ(differing(before, paint()), 0);
}

}  // namespace KV_FILE_ID
