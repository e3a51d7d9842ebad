// The printer device drawing onto an image (pens, dots, the bitmap pass and
// its bands, through a band renderer of the test's own), the sheet bitmap
// rendered by tiles in a plot view window's off-screen buffers, and a sheet
// with a shaded viewport printed to a PDF file, and a printed label whose QR
// code reads back.
#include "platform/gl_headers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/image_file.h"
#include "model/attribute_columns.h"
#include "model/pens.h"
#include "model/settings_records.h"
#include "ogl2/line_batch.h"
#include "ogl2/linetype_textures.h"
#include "ogl2/pen_textures.h"
#include "ogl2/shared_context.h"
#include "ogl2/shell_services.h"
#include "ogl2/texture_cache.h"
#include "plot/drawing_extents.h"
#include "plot/plot_sheets.h"
#include "plot/printer_device.h"
#include "plot/sheet_bitmap.h"
#include "plot/sheet_render.h"
#include "tests/plot/file_output.h"
#include "tests/plot/plot_fixture.h"
#include "tests/support/test_document.h"
#include "tools/make_sample/kitchen_model.h"
#include "views/plot_display.h"

namespace KV_FILE_ID {
using namespace kvtest;

// ---- the printer device on an image ------------------------------------------------------

// The band renderer of the tests: every band opaque blue, its requests kept.
struct FakeBands {
    std::vector<PrinterBandRequest> requests;
    std::vector<int> sizes;  // width, height of each band
};
int fake_bands(void* user, Document*, const PrinterBandRequest& r, int width, int height,
               std::uint8_t* pixels) {
    auto* f = static_cast<FakeBands*>(user);
    f->requests.push_back(r);
    f->sizes.push_back(width);
    f->sizes.push_back(height);
    for (std::size_t i = 0; i < std::size_t(width) * std::size_t(height); ++i) {
        pixels[4 * i + 0] = 255;
        pixels[4 * i + 1] = 0;
        pixels[4 * i + 2] = 0;
        pixels[4 * i + 3] = 255;
    }
    return 0;
}

// An A3 landscape sheet (PlotFixture) drawn at `scale` device pixels a plot
// unit onto a white image of the paper's size.
struct PageFixture : PlotFixture {
    double scale;
    QImage image;
    QPainter painter;
    PrinterPlotDevice device{};
    FakeBands bands;
    explicit PageFixture(double s = 0.05)
        : scale(s),
          image(int(std::lround(16800 * s)), int(std::lround(11880 * s)),
                QImage::Format_ARGB32_Premultiplied) {
        image.fill(Qt::white);
        painter.begin(&image);
        painter.translate(0, std::trunc(11880 * s + 0.5));
        plot_printer_device_init(&device, d, &painter, s, nullptr);
        device.renderer = fake_bands;
        device.renderer_user = &bands;
        plot_sheet_set_frame_mode(d, 1, 1);
        for (int pen = 1; pen <= 20; ++pen) {
            plot_sheet_set_pen_width(d, 1, pen, 0.5);
            plot_sheet_set_pen_colour(d, 1, pen, 0.0, 0.0, 0.0);
        }
    }
    ~PageFixture() {
        plot_printer_device_free(&device);
        if (painter.isActive()) painter.end();
    }
    void render() {
        plot_render_sheet(&device.base, 1, 1);
        painter.end();
    }
    // The image pixel of a sheet point.
    QColor at(double x, double y) const {
        return image.pixelColor(int(std::lround(x * scale)), int(std::lround((11880 - y) * scale)));
    }
};

bool is_blue(const QColor& c) {
    return c.blue() > 200 && c.red() < 60 && c.green() < 60;
}
// Thin lines are smoothed over two pixels: half-dark counts.
bool is_dark(const QColor& c) {
    return c.red() < 160 && c.green() < 160 && c.blue() < 160;
}

TEST(PrinterDevice, PenChoices) {
    PlotFixture doc;
    plot_sheet_set_pen_colour(doc.d, 1, 3, 0.2, 0.4, 0.6);
    plot_sheet_set_pen_width(doc.d, 1, 3, 0.7);
    struct Case {
        int pen;
        double rgb[3];
        double width;
    } cases[] = {
        {3, {0.2, 0.4, 0.6}, 28.0},  {25, {1.0, 0.5, 0.0}, 20.0}, {37, {1.0, 0.0, 0.0}, 14.0},
        {30, {0.0, 0.0, 0.0}, 0.24}, {39, {0.0, 0.0, 0.0}, 0.24},
    };
    for (const Case& c : cases) {
        double rgb[3], w = 0;
        plot_printer_pen_choice(*doc.d, 1, c.pen, rgb, &w);
        EXPECT_NEAR(w, c.width, 1e-9) << c.pen;
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(rgb[k], c.rgb[k], 1e-9) << c.pen;
    }
    double r, g, b;
    plot_printer_pen_colour(-2, &r, &g, &b, nullptr);
    EXPECT_EQ(r, 0.25);
    EXPECT_EQ(g, 0.25);
    EXPECT_EQ(b, 0.25);
}

TEST(PrinterDevice, DotsHaveTheCurrentPensWidthAndColour) {
    PageFixture page(0.2);
    plot_sheet_set_pen_colour(page.d, 1, 3, 0.0, 0.5, 1.0);
    plot_sheet_set_pen_width(page.d, 1, 3, 1.0);  // 40 plot units: 8 pixels across
    PlotDevice* dev = &page.device.base;
    dev->ops->begin_sheet(dev, 1);
    dev->ops->pen(dev, 3);
    dev->ops->dot(dev, 1000, 1000);
    dev->ops->end_sheet(dev, 1);
    page.painter.end();
    const QColor centre = page.at(1000, 1000);
    EXPECT_NEAR(centre.green(), 128, 2);
    EXPECT_EQ(centre.blue(), 255);
    EXPECT_EQ(centre.red(), 0);
    EXPECT_EQ(page.at(1000 + 15, 1000).green(), 128) << "inside the radius of 20 plot units";
    EXPECT_EQ(page.at(1000 + 30, 1000), QColor(Qt::white)) << "outside it";
}

TEST(PrinterDevice, TheBitmapPassBySheetAndViewports) {
    struct Case {
        const char* what;
        int as_bitmap;
        int shaded;
        int passes;
        int lines_off;     // asked of the renderer
        bool frame_drawn;  // as vectors over the bitmap
    } cases[] = {
        {"no shaded viewport", 0, 0, 0, 0, true},
        {"one shaded viewport", 0, 1, 1, 1, true},
        {"the sheet as a picture", 1, 0, 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PageFixture page;
        plot_sheet_set_viewports_as_bitmap(page.d, 1, c.as_bitmap);
        const int col = page.add(kPlotKindTop);
        plot_viewport_set_flags(page.d, 1, col, c.shaded ? 0x104 : 0x4);
        // A sheet text in large letters in the lower left.
        const int text = page.add(kPlotKindSheetText);
        page.set_content_text(1, text, "MMMM");
        plot_viewport_set_window(page.d, 1, text, 30.0, 50.0, 150.0, 100.0);
        page.vp(1, text).text_height = 20.0;
        page.vp(1, text).text_pen = 1;
        page.vp(1, text).text_align = 1;
        page.render();
        EXPECT_EQ(page.device.bitmap_passes, c.passes);
        ASSERT_EQ(int(page.bands.requests.size()), c.passes);
        if (c.passes) {
            const PrinterBandRequest& r = page.bands.requests[0];
            EXPECT_EQ(r.lines_off, c.lines_off);
            EXPECT_EQ(r.texts_off, 1);
            EXPECT_EQ(r.clear_mask, 0x1A);
            EXPECT_EQ(r.set_mask, 0x800);
            EXPECT_EQ(r.orientation, 0);
            EXPECT_EQ(r.paper[3], 0.0);
            EXPECT_NEAR(r.x1 - r.x0, 16800, 40);
            EXPECT_NEAR(r.y1 - r.y0, 11880, 40);
            EXPECT_TRUE(is_blue(page.at(8000, 6000))) << "the bitmap is on the page";
        }
        // The inner frame's left edge at x = 600.
        bool frame = false;
        for (int dx = -40; dx <= 40; dx += 10) frame = frame || is_dark(page.at(600 + dx, 6000));
        EXPECT_EQ(frame, c.frame_drawn);
        // Texts always go out as vectors.
        bool text_ink = false;
        for (double x = 1200; x < 6000; x += 20)
            for (double y = 2800; y < 5000; y += 20) text_ink = text_ink || is_dark(page.at(x, y));
        EXPECT_TRUE(text_ink);
    }
}

TEST(PrinterDevice, LargePagesGoOutInBands) {
    PageFixture page;  // 840 x 594 pixels
    page.device.band_limit = 100;
    plot_sheet_set_viewports_as_bitmap(page.d, 1, 1);
    page.render();
    EXPECT_EQ(page.device.bands, 9 * 6);
    for (std::size_t i = 0; i + 1 < page.bands.sizes.size(); i += 2) {
        EXPECT_LE(page.bands.sizes[i], 100);
        EXPECT_LE(page.bands.sizes[i + 1], 100);
    }
    // The bands tile the page without gaps.
    for (int x = 0; x < 840; x += 7)
        for (int y = 0; y < 594; y += 7)
            ASSERT_TRUE(is_blue(page.image.pixelColor(x, y))) << x << " " << y;
}

// ---- tiles in a plot view window -----------------------------------------------------------

int g_flushes = 0;
void count_flush(const LineBatch* b) {
    if (b->current != b->start) ++g_flushes;
}

class SheetTiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_GE(CreateDummyContext(), 0);
        ASSERT_EQ(ogl2_create_hard_coded_textures(), 0);
        kitchen::default_pens(doc_.d);
        ASSERT_EQ(plot_create_sheet(doc_.d, "A3", 0), 1);
        plot_sheet_set_size(doc_.d, 1, 16800, 11880);
        plot_sheet_set_offsets(doc_.d, 1, 200, 200, 200, 200);
        // Margins of their own on every side: the frame is asymmetric.
        plot_sheet_set_frame_margins(doc_.d, 1, 400, 400, 2000, 1000);
        plot_sheet_set_frame_mode(doc_.d, 1, 1);
        plot_sheet_set_fold_ticks(doc_.d, 1, 0);
        plot_sheet_set_show_date(doc_.d, 1, 0);
        plot_sheet_set_show_file_path(doc_.d, 1, 0);
        plot_sheet_set_inner_frame_pen(doc_.d, 1, 3);
        plot_sheet_set_outer_frame_pen(doc_.d, 1, 4);
        plot_sheet_set_pen_colour(doc_.d, 1, 3, 1.0, 0.0, 0.0);
        plot_sheet_set_pen_width(doc_.d, 1, 3, 1.0);
        plot_sheet_set_pen_colour(doc_.d, 1, 4, 0.0, 0.0, 1.0);
        plot_sheet_set_pen_width(doc_.d, 1, 4, 0.25);
        sheet_id_ = plot_sheet_id(*doc_, 1);
        view_ = std::make_unique<Ogl2PlotDisplay>(doc_.d);
        view_->resize(400, 300);
        view_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view_.get(), 60000));
        QElapsedTimer t;
        t.start();
        while (view_->client_width() != 400 && t.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_EQ(view_->client_height(), 300);
        ASSERT_EQ(view_->Setup(), 0);
        ogl2_batch_set_flush_observer(count_flush);
    }
    void TearDown() override {
        ogl2_batch_set_flush_observer(nullptr);
        view_.reset();
        ogl2_texture_cache_free();
        ogl2_make_shared_context_current();
        // The pen and line-type textures die with the context: the next
        // test's context must make its own, or its lines sample textures
        // that do not exist there and draw nothing.
        ogl2_linetype_textures_cleanup();
        ogl2_pen_textures_free();
        ogl2_delete_hard_coded_textures();
        QCoreApplication::sendPostedEvents();
        ogl2_destroy_dummy_context();
    }
    // The whole sheet into a W x H buffer (rows of exactly W pixels) on
    // opaque white; the tiles rendered are counted.
    std::vector<std::uint8_t> render(int W, int H, int code, SheetBitmapBuffer* out = nullptr) {
        std::vector<std::uint8_t> px(std::size_t(W) * H * 4, 7);
        PlotViewState window{sheet_id_, 0, 0, 16800, 0, 11880};
        const double paper[4] = {1, 1, 1, 1};
        TileRequest r{&window, code, 0, 0, 0, 0, paper, 0};
        SheetBitmapBuffer b{W, H, 0.0};
        g_flushes = 0;
        plot_render_sheet_bitmap(doc_.d, view_.get(), &b, W, px.data(), &r);
        if (out) *out = b;
        return px;
    }
    StartedDocument doc_;
    std::unique_ptr<Ogl2PlotDisplay> view_;
    int sheet_id_ = 0;
};

TEST_F(SheetTiles, TilesByTheWindowsSmallerSide) {
    // The tile side is 300: a buffer below it takes one frame (the sheet
    // rendered once), one of 2.5 tiles across three columns.
    SheetBitmapBuffer b{};
    auto px = render(280, 200, 0, &b);
    const int one = g_flushes;  // the line batch's flushes of one sheet
    ASSERT_GT(one, 0);
    EXPECT_NEAR(
        b.resolution,
        std::min(280 / (16800 * 0.000984251968503937), 200 / (11880 * 0.000984251968503937)), 1e-9);
    px = render(750, 250, 0);
    EXPECT_EQ(g_flushes, 3 * one);
    // The last column, half a tile, was drawn as well: the right outer
    // border runs through it and no pixel kept the buffer's filling.
    for (int v = 0; v < 250; v += 5)
        for (int u = 600; u < 750; u += 5)
            ASSERT_NE(px[(std::size_t(v) * 750 + u) * 4 + 3], 7) << u;
}

TEST_F(SheetTiles, QuarterTurnsPutEverySheetPointWhereTheMappingSays) {
    // The frame's margins differ on every side (left 400, bottom 400, right
    // 2000, top 1000), so a turn in the wrong sense or a mirrored picture
    // moves the red inner frame off its place. Code 0 draws the landscape
    // sheet upright into a landscape buffer; the odd codes turn it into a
    // portrait one. Each buffer spans several tiles.
    constexpr int kLong = 672, kShort = 476;
    auto red = [](const std::vector<std::uint8_t>& px, int W, int u, int v) {
        if (u < 0 || v < 0 || u >= W || std::size_t(v + 1) * W * 4 > px.size()) return false;
        const std::uint8_t* p = &px[(std::size_t(v) * W + u) * 4];
        return p[2] > 150 && p[2] - p[1] > 60 && p[2] - p[0] > 60;
    };
    const auto upright = render(kLong, kShort, 0);
    // Code 0 as the mapping says: the inner frame's left side at x = 600,
    // its bottom at y = 600, its right side at 14600 and its top at 10680.
    auto at0 = [&](double x, double y, int du, int dv) {
        const int u = int(x / 16800 * kLong), v = int(y / 11880 * kShort);
        return red(upright, kLong, u + du, v + dv);
    };
    auto near0 = [&](double x, double y) {
        for (int dv = -2; dv <= 2; ++dv)
            for (int du = -2; du <= 2; ++du)
                if (at0(x, y, du, dv)) return true;
        return false;
    };
    EXPECT_TRUE(near0(600, 5000)) << "left side";
    EXPECT_TRUE(near0(14600, 5000)) << "right side";
    EXPECT_TRUE(near0(8000, 600)) << "bottom side";
    EXPECT_TRUE(near0(8000, 10680)) << "top side";
    EXPECT_FALSE(near0(16800 - 600, 5000)) << "no side where a mirror would put it";
    EXPECT_FALSE(near0(8000, 11880 - 600)) << "no side where a flip would put it";

    int reference = 0;
    for (int v = 0; v < kShort; ++v)
        for (int u = 0; u < kLong; ++u) reference += red(upright, kLong, u, v) ? 1 : 0;
    ASSERT_GT(reference, 1000);

    for (int code : {1, 2, 3}) {
        SCOPED_TRACE(code);
        const bool turned = code & 1;
        const int W = turned ? kShort : kLong, H = turned ? kLong : kShort;
        const auto px = render(W, H, code);
        // Every red pixel of the turned buffer shows a sheet point that is
        // red in the upright one.
        int count = 0, misplaced = 0;
        for (int v = 0; v < H; ++v)
            for (int u = 0; u < W; ++u) {
                if (!red(px, W, u, v)) continue;
                ++count;
                const double uc = u + 0.5, vc = v + 0.5;
                double x = 0, y = 0;
                switch (code) {
                    case 1:
                        x = 16800 * vc / H;
                        y = 11880 * (W - uc) / W;
                        break;
                    case 2:
                        x = 16800 * (W - uc) / W;
                        y = 11880 * (H - vc) / H;
                        break;
                    default:
                        x = 16800 * (H - vc) / H;
                        y = 11880 * uc / W;
                        break;
                }
                if (!near0(x, y)) ++misplaced;
            }
        EXPECT_NEAR(count, reference, reference / 5);
        EXPECT_LE(misplaced, count / 50) << count;
    }
}

// ---- printing to a PDF file ----------------------------------------------------------------

TEST_F(SheetTiles, ASheetWithAShadedViewportPrintsToAPdf) {
    if (!tool_present("pdftoppm")) GTEST_SKIP() << "pdftoppm not installed";
    // A board seen from above, shaded, in the middle of the sheet.
    ASSERT_GT(kitchen::add_board(doc_.d, 0, 0, 0, 1000, 600, 19, kitchen::kWorktopPen), 0);
    const int col = plot_append_viewport(doc_.d, 1);
    plot_viewport_set_kind(doc_.d, 1, col, kPlotKindTop);
    plot_viewport_set_scale(doc_.d, 1, col, 10);
    plot_viewport_set_origin_x(doc_.d, 1, col, 6000);
    plot_viewport_set_origin_y(doc_.d, 1, col, 4000);
    plot_viewport_set_window(doc_.d, 1, col, -50, -50, 1050, 650);
    plot_viewport_set_fixed_window(doc_.d, 1, col, 1);
    plot_viewport_set_flags(doc_.d, 1, col, 0x1 | 0x4 | 0x100);
    TempFolder tmp;
    const std::string pdf = tmp.file("sheet.pdf");
    PrintTarget target{pdf.c_str(), 0, view_.get(), 100};
    ASSERT_EQ(plot_print_sheet(doc_.d, 1, &target), 0);
    ASSERT_EQ(run_in(tmp.path, "pdftoppm -r 50 -png -singlefile sheet.pdf page"), 0);
    ImageInfo info;
    std::uint8_t* px = nullptr;
    ASSERT_EQ(img_read_file(tmp.file("page.png").c_str(), false, &info, &px), 0);
    // 420 x 297 mm at 50 dpi.
    EXPECT_NEAR(info.width, 827, 1);
    EXPECT_NEAR(info.height, 585, 1);
    // Bottom row first; 50 / 25.4 pixels a millimetre, 1016 plot units an inch.
    auto pixel = [&](double x, double y) {
        const int u = int(x / 1016.0 * 50), v = int(y / 1016.0 * 50);
        return px + 4 * (std::size_t(v) * info.width + u);
    };
    bool frame = false;
    for (double dx = -40; dx <= 40; dx += 8) {
        const std::uint8_t* p = pixel(600 + dx, 6000);
        frame = frame || (p[2] > 150 && p[2] - p[1] > 50 && p[2] - p[0] > 50);
    }
    EXPECT_TRUE(frame) << "the red inner frame";
    // The board covers 6000..10000 x 4000..6400 on the sheet: its middle is
    // shaded, neither paper white nor empty.
    const std::uint8_t* mid = pixel(8000, 5200);
    EXPECT_FALSE(mid[0] > 245 && mid[1] > 245 && mid[2] > 245)
        << int(mid[2]) << " " << int(mid[1]) << " " << int(mid[0]);
    img_free_pixels(px);
}

// ---- labels ---------------------------------------------------------------------------------

TEST(PrinterLabels, APrintedLabelCarriesAReadableQrCode) {
    if (!tool_present("pdftoppm") || !tool_present("zbarimg"))
        GTEST_SKIP() << "pdftoppm or zbarimg not installed";
    StartedDocument doc;
    Document* d = doc.d;
    // The labelled board is part 1; the label part's trailing number names it.
    const int board = kitchen::add_board(d, 0, 0, 0, 600, 18, 400, kitchen::kCarcassPen);
    ASSERT_EQ(board, 1);
    doc_part_set_name(d, board, "Sidewall");
    doc_part_set_position_number(d, board, "P700");
    doc_part_set_article_number(d, board, "A-123");
    const int label_part = kitchen::add_board(d, 0, 0, 0, 10, 10, 10, kitchen::kCarcassPen);
    doc_part_set_name(d, label_part, "Label1");
    // Only position number, name and article number make the code's text.
    LabelSettings& labels = d->settings.labels;
    for (int i = 0; i < 7; ++i) labels.barcode_string_index[i] = 0;
    labels.barcode_string_index[0] = 1, labels.barcode_max_zeichen[0] = 255;
    labels.barcode_string_index[1] = 2, labels.barcode_max_zeichen[1] = 255;
    labels.barcode_string_index[2] = 4, labels.barcode_max_zeichen[2] = 255;
    labels.use_qrcode = 1;
    labels.barcode_groesse_x = 30;
    labels.barcode_groesse_y = 30;

    // A label sheet (A4 landscape) with one label in its first cell.
    ASSERT_EQ(plot_create_sheet(d, "Labels", 0), 1);
    plot_sheet_set_size(d, 1, 11880, 8400);
    plot_sheet_set_frame_mode(d, 1, 2);
    const int col = plot_append_viewport(d, 1);
    PlotViewport* v = plot_viewport_ptr(d, 1, col);
    v->kind = -8;
    v->object = label_part;
    v->label_row = 1;
    v->label_column = 1;

    TempFolder tmp;
    const std::string pdf = tmp.file("labels.pdf");
    PrintTarget target{pdf.c_str(), 0, nullptr, 300};
    ASSERT_EQ(plot_print_sheet(d, 1, &target), 0);
    ASSERT_EQ(run_in(tmp.path, "pdftoppm -r 200 -png -singlefile labels.pdf page"), 0);
    std::string code;
    const std::string command = "zbarimg --raw -q '" + tmp.file("page.png") + "'";
    if (std::FILE* p = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, p)) code += buffer;
        pclose(p);
    }
    while (!code.empty() && (code.back() == '\n' || code.back() == '\r')) code.pop_back();
    EXPECT_EQ(code, "P700SidewallA-123");
}

}  // namespace KV_FILE_ID
