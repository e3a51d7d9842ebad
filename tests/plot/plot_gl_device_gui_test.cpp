// The OpenGL plot device in the plot view window under Xvfb: what the view
// shows of an A4 landscape sheet (paper, shadow, unprintable band, frame,
// a model viewport, a picture), and what reaches the line batch and the
// 3D renderer when the device renders a sheet itself (viewports outside
// the view, lines suppressed, one batch a sheet, unreadable pictures).
#include "platform/gl_headers.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/image_file.h"
#include "model/pens.h"
#include "ogl2/canvas.h"
#include "ogl2/line_batch.h"
#include "ogl2/shared_context.h"
#include "ogl2/shell_services.h"
#include "ogl2/texture_cache.h"
#include "plot/drawing_extents.h"
#include "plot/plot_gl_device.h"
#include "plot/plot_sheets.h"
#include "plot/sheet_render.h"
#include "tests/support/test_document.h"
#include "tests/support/view_pixels.h"
#include "tools/make_sample/kitchen_model.h"
#include "views/plot_display.h"
#include "views/services_used.h"
#include "views/view_messages.h"

namespace KV_FILE_ID {
using namespace kvtest;

constexpr double kPaperW = 11880, kPaperH = 8400;  // A4 landscape
constexpr int kInnerPen = 3, kOuterPen = 4;

// What the batch draws, counted at every flush.
struct BatchCount {
    int segments = 0;
    int triangles = 0;
};
BatchCount g_batch;
void count_flush(const LineBatch* b) {
    const auto n = static_cast<int>(b->current - b->start);
    if (b->mode == kBatchLines) g_batch.segments += n / 2;
    if (b->mode == kBatchTriangles) g_batch.triangles += n / 3;
}

// The frames the model viewports render.
struct FrameCall {
    unsigned flags;
    double model_to_mm;
    ViewPaneRect rect;
    int row, col;
};
std::vector<FrameCall> g_frames;
void record_frame(const RenderPassArgs& args, const ViewPaneRect& rect, const ViewCamera&, int row,
                  int col) {
    g_frames.push_back(FrameCall{args.flags, args.model_to_mm, rect, row, col});
}

struct Rgb {
    int r, g, b;
};
Rgb pixel(const QImage& img, int x, int y) {
    const QRgb p = img.pixel(x, y);
    return Rgb{qRed(p), qGreen(p), qBlue(p)};
}
int brightness(Rgb c) {
    return c.r + c.g + c.b;
}
bool near(Rgb a, Rgb b, int tolerance = 3) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

class PlotGlView : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_GE(CreateDummyContext(), 0);
        ASSERT_EQ(ogl2_create_hard_coded_textures(), 0);  // the shadow's texture
        kitchen::default_pens(doc_.d);
        ASSERT_EQ(plot_create_sheet(doc_.d, "A4", 0), 1);
        plot_sheet_set_size(doc_.d, 1, kPaperW, kPaperH);
        plot_sheet_set_offsets(doc_.d, 1, 200, 200, 200, 200);
        plot_sheet_set_frame_margins(doc_.d, 1, 400, 400, 400, 400);
        plot_sheet_set_frame_mode(doc_.d, 1, 1);
        plot_sheet_set_fold_ticks(doc_.d, 1, 0);
        plot_sheet_set_show_date(doc_.d, 1, 0);
        plot_sheet_set_show_file_path(doc_.d, 1, 0);
        plot_sheet_set_inner_frame_pen(doc_.d, 1, kInnerPen);
        plot_sheet_set_outer_frame_pen(doc_.d, 1, kOuterPen);
        plot_sheet_set_pen_colour(doc_.d, 1, kInnerPen, 0.9, 0.1, 0.1);
        plot_sheet_set_pen_colour(doc_.d, 1, kOuterPen, 0.1, 0.1, 0.9);
        sheet_id_ = plot_sheet_id(*doc_, 1);

        view_ = std::make_unique<Ogl2PlotDisplay>(doc_.d);
        view_->resize(400, 300);
        view_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view_.get(), 60000));
        QElapsedTimer t;
        t.start();
        while (view_->client_width() != 400 && t.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_EQ(view_->client_width(), 400);
        ASSERT_EQ(view_->client_height(), 300);
        ASSERT_EQ(view_->Setup(), 0);
        ogl2_batch_set_flush_observer(count_flush);
        plot_gl_set_frame_observer(record_frame);
        show_window(-1000, 12880, -1005, 9405);  // the whole paper and its shadow, 4:3
    }
    void TearDown() override {
        ogl2_batch_set_flush_observer(nullptr);
        plot_gl_set_frame_observer(nullptr);
        view_.reset();
        ogl2_texture_cache_free();
        ogl2_make_shared_context_current();
        ogl2_delete_hard_coded_textures();
        QCoreApplication::sendPostedEvents();
        ogl2_destroy_dummy_context();
    }

    // The view's window on the sheet, taken as it stands.
    void show_window(double x0, double x1, double y0, double y1) {
        const PlotViewState s{sheet_id_, kPlotViewKeepWindow, x0, x1, y0, y1};
        window_ = s;
        platform_send_message(view_->msg_handle(), kViewMsgSetPlotView, 0,
                              reinterpret_cast<intptr_t>(&s));
    }
    // Renders the sheet again and answers what the window shows.
    QImage repaint() {
        g_batch = BatchCount{};
        g_frames.clear();
        platform_send_message(view_->msg_handle(), kViewMsgRedraw, 1, 0);
        view_update_window(view_->msg_handle());
        QCoreApplication::processEvents();
        return view_grab(view_.get());
    }
    // The image pixel (x right, y down) of a sheet point.
    int px(double x) const { return int((x - window_.x0) / (window_.x1 - window_.x0) * 400); }
    int py(double y) const { return 299 - int((y - window_.y0) / (window_.y1 - window_.y0) * 300); }
    Rgb paper_colour() const {
        double r = 0, g = 0, b = 0;
        doc_pen_colour(*doc_.d, doc_overlay_pen(*doc_.d, 21), 1, &r, &g, &b);
        return Rgb{int(std::lround(r * 255)), int(std::lround(g * 255)), int(std::lround(b * 255))};
    }
    // Renders the sheet through a device of the test's own on the view's
    // targets, with lines or texts suppressed as asked.
    void render_with_device(int lines_off) {
        g_batch = BatchCount{};
        g_frames.clear();
        view_->MakeCurrent();
        PlotRenderTargets t{};
        view_->GetRenderTargets(&t);
        ViewTransform camera = *view_->view_transform();
        t.camera = &camera;
        t.paper[0] = t.paper[1] = t.paper[2] = t.paper[3] = 1.0;
        t.clear_mask = kPlotViewClearMask;
        ogl2_canvas_set_origin_clip(t.canvas, 0, 0, 400, 300);
        PlotDevice* dev = plot_gl_device_for_view(doc_.d, &t);
        ASSERT_NE(dev, nullptr);
        auto* gl = reinterpret_cast<GlPlotDevice*>(dev);
        gl->lines_off = lines_off;
        plot_render_sheet(dev, 1, 0);
        batch_closed_ = gl->batch.start == nullptr;
        plot_gl_device_release(dev);
        ogl2_make_shared_context_current();
    }
    // A kind-5 viewport of the board with a fixed window round it, filling
    // about a third of the paper's width at the sheet's middle.
    int add_board_viewport() {
        EXPECT_GT(kitchen::add_board(doc_.d, 0, 0, 0, 600, 400, 19, kitchen::kWorktopPen), 0);
        const int col = plot_append_viewport(doc_.d, 1);
        EXPECT_GT(col, 0);
        plot_viewport_set_kind(doc_.d, 1, col, kPlotKindAxonometric);
        double alpha = 0, beta = 0;
        doc_axo_angles(*doc_.d, &alpha, &beta);
        plot_viewport_set_angles(doc_.d, 1, col, alpha, beta);
        double ext[4] = {};
        plot_drawing_extents_2d(doc_.d, alpha, beta, ext, 0, nullptr);
        plot_viewport_set_scale(doc_.d, 1, col, 5);
        plot_viewport_set_window(doc_.d, 1, col, ext[0], ext[2], ext[1], ext[3]);
        plot_viewport_set_fixed_window(doc_.d, 1, col, 1);
        plot_viewport_set_flags(doc_.d, 1, col, 0x1 | 0x4 | 0x100);
        const double f = plot_viewport_factor(*doc_.d, 1, col);
        plot_viewport_set_origin_x(doc_.d, 1, col, kPaperW / 2 - f * (ext[0] + ext[1]) / 2);
        plot_viewport_set_origin_y(doc_.d, 1, col, kPaperH / 2 - f * (ext[2] + ext[3]) / 2);
        for (int k = 0; k < 4; ++k)
            vp_rect_[k] = k < 2 ? plot_viewport_to_sheet_x(*doc_.d, 1, col, ext[k])
                                : plot_viewport_to_sheet_y(*doc_.d, 1, col, ext[k]);
        return col;
    }

    StartedDocument doc_;
    std::unique_ptr<Ogl2PlotDisplay> view_;
    int sheet_id_ = 0;
    PlotViewState window_{};
    double vp_rect_[4] = {};  // x0, x1, y0, y1 of the board viewport on the sheet
    bool batch_closed_ = false;
};

TEST_F(PlotGlView, PaperShadowBandAndFrame) {
    const QImage img = repaint();
    const Rgb paper = paper_colour();
    const int mid_y = py(kPaperH / 2);
    EXPECT_TRUE(near(pixel(img, px(kPaperW / 2), mid_y), paper)) << "paper colour at the middle";

    // The band inside the paper edge (200 units, about 6 pixels here) is
    // darker than the paper; the shadow just outside it darker than the
    // background further out.
    const Rgb band = pixel(img, px(70), mid_y);
    EXPECT_LT(brightness(band), brightness(paper) - 30);
    const Rgb shadow = pixel(img, px(-100), mid_y);
    const Rgb background = pixel(img, 4, mid_y);
    EXPECT_LT(brightness(shadow), brightness(background) - 10);

    // The inner frame (600 units in from the edge) in its pen's colour,
    // the outer one along the printable rectangle in its own.
    const auto find = [&](double x, auto test) {
        for (int dx = -3; dx <= 3; ++dx)
            if (test(pixel(img, px(x) + dx, mid_y))) return true;
        return false;
    };
    EXPECT_TRUE(find(600, [](Rgb c) { return c.r > 150 && c.g < 110 && c.b < 110; }))
        << "inner frame pen";
    EXPECT_TRUE(find(200, [](Rgb c) { return c.b > 150 && c.r < 110 && c.g < 110; }))
        << "outer frame pen";
    EXPECT_GT(g_batch.segments, 0);

    // Without offsets there is no band: the paper colour right at its edge.
    plot_sheet_set_offsets(doc_.d, 1, 0, 0, 0, 0);
    plot_sheet_set_frame_mode(doc_.d, 1, 0);
    const QImage flat = repaint();
    EXPECT_TRUE(near(pixel(flat, px(70), mid_y), paper)) << "no band";
}

// The paper is one colour up to its very edge pixels, in a colour that is
// no whole step of 1/255 (where a fill and a clear of it could round
// apart), and it covers nothing beyond its edge.
TEST_F(PlotGlView, ThePaperIsOneColourToItsEdges) {
    doc_set_pen_colour(doc_.d, doc_overlay_pen(*doc_, 21), 1, 0.3013, 0.5517, 0.8009);
    plot_sheet_set_offsets(doc_.d, 1, 0, 0, 0, 0);
    plot_sheet_set_frame_mode(doc_.d, 1, 0);
    const QImage img = repaint();
    const Rgb paper = paper_colour();
    const int mid_x = px(kPaperW / 2), mid_y = py(kPaperH / 2);
    const Rgb middle = pixel(img, mid_x, mid_y);
    EXPECT_TRUE(near(middle, paper, 1));
    const auto same = [&](Rgb c) { return c.r == middle.r && c.g == middle.g && c.b == middle.b; };
    // Along the middle row and column: the paper's pixels from edge to edge
    // equal, the pixels two beyond its edges not the paper.
    const int left = px(0), right = px(kPaperW), top = py(kPaperH), bottom = py(0);
    for (int x = left + 1; x <= right - 1; ++x)
        ASSERT_TRUE(same(pixel(img, x, mid_y)))
            << "row pixel " << x << " of " << left << ".." << right;
    for (int y = top + 1; y <= bottom - 1; ++y)
        ASSERT_TRUE(same(pixel(img, mid_x, y)))
            << "column pixel " << y << " of " << top << ".." << bottom;
    for (const auto& [x, y] :
         {std::pair{left - 2, mid_y}, {right + 2, mid_y}, {mid_x, top - 2}, {mid_x, bottom + 2}})
        EXPECT_FALSE(near(pixel(img, x, y), paper, 6)) << x << ", " << y;
}

TEST_F(PlotGlView, ModelViewportDrawsTheBoardInItsRectangle) {
    add_board_viewport();
    const QImage img = repaint();
    ASSERT_EQ(g_frames.size(), 1u);
    const Rgb paper = paper_colour();
    int inside = 0, differ = 0;
    for (int y = py(vp_rect_[3]); y <= py(vp_rect_[2]); ++y)
        for (int x = px(vp_rect_[0]); x <= px(vp_rect_[1]); ++x) {
            ++inside;
            if (!near(pixel(img, x, y), paper, 8)) ++differ;
        }
    ASSERT_GT(inside, 100);
    EXPECT_GE(differ * 5, inside) << differ << " of " << inside;
    // The paper round the viewport stays clean.
    EXPECT_TRUE(near(pixel(img, px(vp_rect_[0]) - 20, py(kPaperH / 2)), paper));

    // The frame went into the viewport's pixels, padded by at most a pixel
    // or two.
    const ViewPaneRect& r = g_frames[0].rect;
    EXPECT_NEAR(r.x, px(vp_rect_[0]), 3);
    EXPECT_NEAR(r.x + r.width, px(vp_rect_[1]), 3);
    EXPECT_EQ(g_frames[0].flags & 0x9400u, 0u);
    // The frame left its scale for the drawing extents.
    EXPECT_GT(g_frames[0].model_to_mm, 0);
    EXPECT_EQ(plot_remember_render_scale(0), g_frames[0].model_to_mm);
}

TEST_F(PlotGlView, TheSheetEndsWithTheFramesOfPickedViewports) {
    // A viewport under the cursor (state 1) or picked (state 2) is outlined
    // by the device itself once the sheet is drawn, so every plot view of
    // the sheet shows it; an untouched one is not.
    const int col = add_board_viewport();
    repaint();  // the view's own paint sets its transform
    render_with_device(0);
    const int plain = g_batch.segments;
    for (int state : {1, 2}) {
        SCOPED_TRACE(state);
        plot_viewport_set_candidate(doc_.d, 1, col, state);
        render_with_device(0);
        EXPECT_EQ(g_batch.segments, plain + 4) << "the viewport's four sides";
    }

    // On screen the picked viewport's frame has the picked pen's colour.
    const QImage img = repaint();
    double r = 0, g = 0, b = 0;
    doc_pen_colour(*doc_.d, doc_overlay_pen(*doc_.d, 27), 1, &r, &g, &b);
    const Rgb pen{int(std::lround(r * 255)), int(std::lround(g * 255)), int(std::lround(b * 255))};
    ASSERT_FALSE(near(pen, paper_colour(), 20));
    bool found = false;
    const int y = py((vp_rect_[2] + vp_rect_[3]) / 2);
    for (int dx = -3; dx <= 3 && !found; ++dx)
        found = near(pixel(img, px(vp_rect_[0]) + dx, y), pen, 12);
    EXPECT_TRUE(found) << "frame on the viewport's left side";
    plot_viewport_set_candidate(doc_.d, 1, col, 0);
}

TEST_F(PlotGlView, AViewportOutsideTheShownWindowCostsNoFrame) {
    add_board_viewport();
    show_window(0, 1000, 0, 750);  // the lower left corner only
    repaint();
    EXPECT_TRUE(g_frames.empty());
    EXPECT_GT(g_batch.segments, 0) << "the frame still reaches the batch";
    show_window(-1000, 12880, -1005, 9405);
    repaint();
    EXPECT_EQ(g_frames.size(), 1u);
}

TEST_F(PlotGlView, LinesSuppressedReachNeitherTheBatchNorTheModel) {
    add_board_viewport();
    repaint();  // the view's own paint sets its transform
    render_with_device(0);
    EXPECT_TRUE(batch_closed_) << "the sheet ended its batch";
    const int segments = g_batch.segments;
    EXPECT_EQ(segments, 8) << "inner frame and outer border, four sides each";
    ASSERT_EQ(g_frames.size(), 1u);
    EXPECT_EQ(g_frames[0].flags & 0x4u, 0x4u);

    render_with_device(1);
    EXPECT_EQ(g_batch.segments, 0);
    EXPECT_EQ(g_batch.triangles, 0);
    ASSERT_EQ(g_frames.size(), 1u);
    EXPECT_EQ(g_frames[0].flags & (0x4u | 0x2000u), 0u);
    EXPECT_EQ(g_frames[0].flags & 0x100u, 0x100u) << "the shading stays";
}

TEST_F(PlotGlView, PicturesAsTexturesAndTheirPlaceholder) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // 8 x 8: the lower half red, the upper half blue (rows bottom first).
    ImageInfo info;
    info.width = info.height = 8;
    std::vector<std::uint8_t> pixels(8 * 8 * 4);
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 8; ++col) {
            std::uint8_t* p = &pixels[std::size_t(row * 8 + col) * 4];
            p[0] = row < 4 ? 0 : 255;  // blue
            p[1] = 0;
            p[2] = row < 4 ? 255 : 0;  // red
            p[3] = 255;
        }
    const std::string file = (dir.path() + "/picture.png").toStdString();
    ASSERT_EQ(img_write_file(file.c_str(), info, pixels.data(), true), 0);

    const int col = plot_append_viewport(doc_.d, 1);
    plot_viewport_set_kind(doc_.d, 1, col, kPlotKindPicture);
    plot_viewport_set_origin_x(doc_.d, 1, col, 3000);
    plot_viewport_set_origin_y(doc_.d, 1, col, 2000);
    plot_viewport_set_window(doc_.d, 1, col, 0, 0, 1e6, 1e6);
    PlotViewport* vp = plot_viewport_ptr(doc_.d, 1, col);
    vp->size = 4000;
    vp->aspect = 1.0;
    std::strcpy(vp->text, file.c_str());
    const QImage img = repaint();
    const Rgb low = pixel(img, px(5000), py(3000)), high = pixel(img, px(5000), py(5000));
    EXPECT_GT(low.r, 200);
    EXPECT_LT(low.b, 60);
    EXPECT_GT(high.b, 200);
    EXPECT_LT(high.r, 60);
    const int frame_only = 8;
    EXPECT_EQ(g_batch.segments, frame_only);

    // A file that cannot be read: -1, and the placeholder's lines instead.
    GlPlotDevice device{};
    plot_gl_device_init(&device, doc_.d);
    EXPECT_EQ(plot_gl_image_file(&device.base, 0, 0, 10, 10, "/no/such/picture.png"), -1);
    plot_gl_device_free(&device);
    plot_viewport_set_origin_x(doc_.d, 1, col, 8000);
    plot_viewport_set_scale(doc_.d, 1, col, 1);
    plot_viewport_set_window(doc_.d, 1, col, 0, 0, 100, 100);  // 4000 units square
    std::strcpy(vp->text, "/no/such/picture.png");
    const QImage missing = repaint();
    EXPECT_GT(g_batch.segments, frame_only + 2) << "the crossed box";
    const auto dark = [&](double x, double y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (brightness(pixel(missing, px(x) + dx, py(y) + dy)) < 200) return true;
        return false;
    };
    EXPECT_FALSE(dark(6000, 4000)) << "no picture any more";
}

// The placeholder's cross runs corner to corner over the picture's window;
// where that window reaches past the inner frame, the GL clip cuts the
// cross at the frame, so the paper beyond it stays clean.
TEST_F(PlotGlView, ThePlaceholdersCrossIsCutAtTheFrame) {
    const int col = plot_append_viewport(doc_.d, 1);
    plot_viewport_set_kind(doc_.d, 1, col, kPlotKindPicture);
    plot_viewport_set_origin_x(doc_.d, 1, col, 8000);
    plot_viewport_set_origin_y(doc_.d, 1, col, 2000);
    plot_viewport_set_scale(doc_.d, 1, col, 1);
    plot_viewport_set_window(doc_.d, 1, col, 0, 0, 150, 100);  // 6000 x 4000 units
    PlotViewport* vp = plot_viewport_ptr(doc_.d, 1, col);
    vp->size = 2000;
    vp->aspect = 1.0;
    std::strcpy(vp->text, "/no/such/picture.png");
    ASSERT_NEAR(plot_viewport_to_sheet_x(*doc_.d, 1, col, 150), 14000, 1);
    const QImage img = repaint();
    // The cross's diagonal from (8000, 2000) to (14000, 6000).
    const auto on_diagonal_dark = [&](double x) {
        const double y = 2000 + (x - 8000) * 4000 / 6000;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (brightness(pixel(img, px(x) + dx, py(y) + dy)) < 250) return true;
        return false;
    };
    EXPECT_TRUE(on_diagonal_dark(9500)) << "the cross inside the frame";
    EXPECT_TRUE(on_diagonal_dark(11100)) << "the cross just inside the inner frame (11280)";
    EXPECT_FALSE(on_diagonal_dark(11480)) << "the cross cut at the inner frame";
}

}  // namespace KV_FILE_ID
