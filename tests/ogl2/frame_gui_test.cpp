// Frames rendered through the 3D view's GL window into small bitmaps
// (ogl2_render_to_bitmap) and probed pixel by pixel with a tolerance: the
// shaded box, its edges, free-standing edges, edges behind faces, hidden
// edges, the shadow on the ground plane, and the sample kitchen.
#include "platform/gl_headers.h"

#include "ogl2/frame.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "model/geometry_tables.h"
#include "model/part_info_columns.h"
#include "model/part_table.h"
#include "model/pens.h"
#include "model/services_used.h"
#include "ogl2/render_passes.h"
#include "ogl2/shared_context.h"
#include "tests/model/mesh_fixture.h"
#include "tests/support/test_document.h"
#include "tools/make_sample/kitchen_model.h"
#include "views/proj_display.h"
#include "views/view_camera.h"

namespace KV_FILE_ID {
using namespace kvtest;

using Rgb = std::array<int, 3>;

constexpr int kSize = 64;
// The 3D view's display flags under the default start options.
constexpr std::uint32_t kStartFlags = 0xEF45;

// Bitmaps are BGRA, rows from the bottom.
struct Bitmap {
    int width = 0, height = 0;
    std::vector<std::uint8_t> bytes;
    Rgb at(int x, int y) const {
        const std::uint8_t* p = &bytes[4 * (std::size_t(y) * width + x)];
        return {p[2], p[1], p[0]};
    }
    int alpha(int x, int y) const { return bytes[4 * (std::size_t(y) * width + x) + 3]; }
};

bool near(const Rgb& a, const Rgb& b, int tolerance) {
    for (int k = 0; k < 3; ++k)
        if (std::abs(a[k] - b[k]) > tolerance) return false;
    return true;
}

::testing::AssertionResult looks_like(const Rgb& got, const Rgb& want, int tolerance) {
    if (near(got, want, tolerance)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << got[0] << ", " << got[1] << ", " << got[2] << ") is not (" << want[0] << ", "
           << want[1] << ", " << want[2] << ")";
}

Rgb pen_rgb(const Document& doc, int pen) {
    double r, g, b;
    doc_pen_colour(doc, pen, 1, &r, &g, &b);
    return {int(r * 255 + 0.5), int(g * 255 + 0.5), int(b * 255 + 0.5)};
}

// A part of free-standing edges (no faces) from point pairs.
int add_free_edges(Document* doc, const std::vector<std::array<Pt, 2>>& lines, int pen) {
    const int first_point = doc->points.count + 1;
    const int first_edge = doc->edges.count + 1;
    for (const auto& l : lines) {
        doc_add_point_xyz(doc, 0, l[0][0], l[0][1], l[0][2]);
        const int a = doc->points.count;
        doc_add_point_xyz(doc, 0, l[1][0], l[1][1], l[1][2]);
        doc_add_edge(doc, 0, a, a + 1, 0, 0, 1, pen);
    }
    return doc_add_part_with_entry(doc, 0, 1, first_point, doc->points.count, 0, 0, first_edge,
                                   doc->edges.count);
}

// A part of points only: widens the model's extents without drawing.
int add_extent_points(Document* doc, Pt a, Pt b) {
    const int first = doc->points.count + 1;
    doc_add_point_xyz(doc, 0, a[0], a[1], a[2]);
    doc_add_point_xyz(doc, 0, b[0], b[1], b[2]);
    return doc_add_part_with_entry(doc, 0, 1, first, doc->points.count, 0, 0, 0, 0);
}

class Frames : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_GE(CreateDummyContext(), 0);
        window_ = std::make_unique<Ogl2ProjDisplay>(doc_.d);
        window_->resize(kSize, kSize);
        window_->show();
        QElapsedTimer timer;
        timer.start();
        while (!window_->isExposed() && timer.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        ASSERT_TRUE(window_->isExposed());
        ASSERT_EQ(window_->Setup(), 0);
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        window_.reset();
        ogl2_destroy_dummy_context();
    }
    // Distinct background corners: bottom left, bottom right, top right, top left.
    void gradient_corners() {
        const double c[12] = {0.8, 0, 0, 0, 0.8, 0, 0, 0, 0.8, 0.8, 0.8, 0};
        for (int i = 0; i < 12; ++i) doc_->settings.background[i] = c[i];
    }
    Bitmap render(std::uint32_t flags, int camera_type, int overlay_mode = kOverlayImage,
                  const double* fixed_bgra = nullptr, int width = kSize, int height = kSize) {
        RenderPassArgs args;
        args.flags = flags;
        args.overlay_mode = overlay_mode;
        BitmapRenderOptions options;
        options.args = &args;
        view_camera_init(&options.camera, camera_type, -360, -360, nullptr);
        view_camera_complete(doc_.d, &options.camera, 0);
        if (fixed_bgra) {
            options.fixed_background = 1;
            for (int k = 0; k < 4; ++k) options.background_bgra[k] = fixed_bgra[k];
        }
        Bitmap b;
        b.width = width;
        b.height = height;
        b.bytes.assign(std::size_t(width) * height * 4, 0);
        BitmapSize size;
        size.width = width;
        size.height = height;
        EXPECT_EQ(
            ogl2_render_to_bitmap(doc_.d, window_.get(), &size, width, b.bytes.data(), &options),
            0);
        EXPECT_GT(size.pixels_per_inch, 0);
        return b;
    }
    // Whether some pixel of row y between x0 and x1 looks like the colour.
    static bool row_has(const Bitmap& b, int y, int x0, int x1, const Rgb& colour, int tol) {
        for (int x = x0; x <= x1; ++x)
            if (near(b.at(x, y), colour, tol)) return true;
        return false;
    }
    static bool anywhere(const Bitmap& b, const Rgb& colour, int tol) {
        for (int y = 0; y < b.height; ++y)
            if (row_has(b, y, 0, b.width - 1, colour, tol)) return true;
        return false;
    }

    StartedDocument doc_;
    std::unique_ptr<Ogl2ProjDisplay> window_;
};

// In a top view of the box (0, 0, 0)..(10, 10, 5) the pixel (x, y) of the
// model lies at ((x + 10 / 12) / (10 + 10 / 6) * 64, the same for y).
int pixel_of(double model) {
    return int((model + 10.0 / 12) / (10 + 10.0 / 6) * kSize);
}

TEST_F(Frames, ShadedBoxInTopViewOverTheGradient) {
    gradient_corners();
    add_box_part(doc_.d, {0, 0, 0}, {10, 10, 5});
    const Bitmap b = render(kRenderObjects | kRenderShaded, kCameraTop);
    // Pen 1 lit from above by the sky and the sun: about 0.90, 0.90, 0.94 of its colour.
    const Rgb pen = pen_rgb(*doc_, 1);
    const Rgb lit = {int(pen[0] * 0.9009), int(pen[1] * 0.9009), int(pen[2] * 0.9405)};
    EXPECT_TRUE(looks_like(b.at(kSize / 2, kSize / 2), lit, 12));
    EXPECT_EQ(b.alpha(kSize / 2, kSize / 2), 255);
    EXPECT_TRUE(looks_like(b.at(0, 0), {204, 0, 0}, 12));
    EXPECT_TRUE(looks_like(b.at(kSize - 1, 0), {0, 204, 0}, 12));
    EXPECT_TRUE(looks_like(b.at(kSize - 1, kSize - 1), {0, 0, 204}, 12));
    EXPECT_TRUE(looks_like(b.at(0, kSize - 1), {204, 204, 0}, 12));
}

TEST_F(Frames, EdgesShowInTheirPenColour) {
    const double black[4] = {0, 0, 0, 1};
    add_box_part(doc_.d, {0, 0, 0}, {10, 10, 5});
    const Bitmap b = render(kRenderObjects | kRenderEdges, kCameraTop, kOverlayImage, black);
    const Rgb pen = pen_rgb(*doc_, 1);
    // The outline crosses the middle row near x = 0 and x = 10.
    EXPECT_TRUE(row_has(b, kSize / 2, pixel_of(0) - 2, pixel_of(0) + 2, pen, 10));
    EXPECT_TRUE(row_has(b, kSize / 2, pixel_of(10) - 2, pixel_of(10) + 2, pen, 10));
    // Without shaded faces the inside stays background.
    EXPECT_TRUE(looks_like(b.at(kSize / 2, kSize / 2), {0, 0, 0}, 2));
}

TEST_F(Frames, ObjectsAloneDrawOnlyFreeStandingEdges) {
    const double black[4] = {0, 0, 0, 1};
    add_box_part(doc_.d, {0, 0, 0}, {10, 10, 5});
    add_free_edges(doc_.d, {{Pt{1, 5, 6}, Pt{9, 5, 6}}}, 2);
    const Bitmap b = render(kRenderObjects, kCameraTop, kOverlayImage, black);
    EXPECT_TRUE(row_has(b, pixel_of(5), pixel_of(3), pixel_of(3), pen_rgb(*doc_, 2), 10) ||
                row_has(b, pixel_of(5) + 1, pixel_of(3), pixel_of(3), pen_rgb(*doc_, 2), 10) ||
                row_has(b, pixel_of(5) - 1, pixel_of(3), pixel_of(3), pen_rgb(*doc_, 2), 10));
    EXPECT_FALSE(anywhere(b, pen_rgb(*doc_, 1), 40)) << "no face and no box edge";
    EXPECT_TRUE(looks_like(b.at(pixel_of(5), pixel_of(2)), {0, 0, 0}, 2));
}

// A red free edge under the box's top face (z = -1) along y = 5.
class HiddenEdges : public Frames {
protected:
    void SetUp() override {
        Frames::SetUp();
        add_box_part(doc_.d, {0, 0, 0}, {10, 10, 5});
        add_free_edges(doc_.d, {{Pt{-0.5, 5, -1}, Pt{10.5, 5, -1}}}, 2);
    }
    bool red_at_centre(const Bitmap& b, const Rgb& colour) {
        for (int dy = -1; dy <= 1; ++dy)
            if (row_has(b, pixel_of(5) + dy, pixel_of(4), pixel_of(4), colour, 12)) return true;
        return false;
    }
};

TEST_F(HiddenEdges, ShadedWithoutSolidShowsEdgesThroughFaces) {
    const Bitmap b = render(kRenderObjects | kRenderShaded | kRenderEdges, kCameraTop);
    EXPECT_TRUE(red_at_centre(b, pen_rgb(*doc_, 2)));
}

TEST_F(HiddenEdges, SolidHidesThemAndHiddenEdgesDrawThemInTheHiddenPen) {
    const std::uint32_t solid = kRenderObjects | kRenderShaded | kRenderEdges | kRenderSolid;
    EXPECT_FALSE(red_at_centre(render(solid, kCameraTop), pen_rgb(*doc_, 2)));
    const Bitmap b = render(solid | kRenderHiddenEdges, kCameraTop);
    const Rgb face = b.at(pixel_of(2), pixel_of(2));
    bool differs = false;
    for (int dy = -1; dy <= 1; ++dy)
        if (!near(b.at(pixel_of(4), pixel_of(5) + dy), face, 12)) differs = true;
    EXPECT_TRUE(differs) << "the hidden edge shows on the face";
}

// The box lifted to z 1.5..3 throws its shadow towards +x, +y onto z = 0.
class Shadows : public Frames {
protected:
    void SetUp() override {
        Frames::SetUp();
        add_box_part(doc_.d, {0, 0, 1.5}, {10, 10, 3});
        add_extent_points(doc_.d, {-10, -10, -5}, {20, 20, 0});
    }
};

TEST_F(Shadows, ImageShowsTheShadowInBlackAtAQuarterAndNoPlane) {
    const double grey[4] = {0.8, 0.8, 0.8, 1};
    const Bitmap b = render(kRenderObjects | kRenderShaded | kRenderShadowPlane, kCameraTop,
                            kOverlayImage, grey);
    // Window -12.5..22.5 in both axes: model x to pixel (x + 12.5) / 35 * 64.
    auto px = [](double m) { return int((m + 12.5) / 35 * kSize); };
    const int grey_byte = int(0.8 * 255 + 0.5);
    EXPECT_TRUE(looks_like(b.at(px(11), px(5)),
                           {grey_byte * 3 / 4, grey_byte * 3 / 4, grey_byte * 3 / 4}, 6))
        << "in the shadow beside the box";
    EXPECT_TRUE(looks_like(b.at(px(-8), px(-8)), {grey_byte, grey_byte, grey_byte}, 2))
        << "the plane itself has no colour in an image";
}

TEST_F(Shadows, GroundPlaneSeenEdgeOnDrawsNeitherShadowNorPlane) {
    const double grey[4] = {0.8, 0.8, 0.8, 1};
    const Bitmap with = render(kRenderObjects | kRenderShaded | kRenderShadowPlane, kCameraFront,
                               kOverlayImage, grey);
    const Bitmap without =
        render(kRenderObjects | kRenderShaded, kCameraFront, kOverlayImage, grey);
    EXPECT_EQ(with.bytes, without.bytes);
}

// Shadows of parts that are not a box above the plane: the pass draws only
// the triangles facing the light of a part that bounds a solid, and every
// triangle of any other part. Shadow-only images (no faces drawn, so the
// shadow shows under the parts too) of the window of the test above.
class PartShadows : public Frames {
protected:
    void SetUp() override {
        Frames::SetUp();
        add_extent_points(doc_.d, {-10, -10, -5}, {20, 20, 0});
    }
    Bitmap shadow_image(int camera) {
        const double grey[4] = {0.8, 0.8, 0.8, 1};
        return render(kRenderObjects | kRenderShadowPlane, camera, kOverlayImage, grey);
    }
    // Whether the pixel over model (x, y) of a top view shows the shadow
    // (black at a quarter over the grey background).
    static bool shadow_at(const Bitmap& b, double x, double y) {
        auto px = [](double m) { return int((m + 12.5) / 35 * kSize); };
        const int grey = int(0.8 * 255 + 0.5);
        return near(b.at(px(x), px(y)), {grey * 3 / 4, grey * 3 / 4, grey * 3 / 4}, 6);
    }
};

// A face at z 3 over (0, 0)..(10, 10) throws its shadow onto (2, 1)..(12, 11).
TEST_F(PartShadows, AnOpenFaceFacingAwayFromTheLightThrowsItsShadow) {
    add_mesh_part(doc_.d, {{0, 0, 3}, {10, 0, 3}, {10, 10, 3}, {0, 10, 3}}, {{1, 4, 3, 2}});
    const Bitmap b = shadow_image(kCameraTop);
    EXPECT_TRUE(shadow_at(b, 11, 5));
    EXPECT_TRUE(shadow_at(b, 5, 5));
    EXPECT_FALSE(shadow_at(b, -8, -8));
}

// The ground plane cuts the box (0, 0, -3)..(10, 10, 3): the triangles
// facing the light of the outward box throw the same shadow as all
// triangles of the box turned inside out (no solid: drawn whole), seen from
// above, below and aslant.
TEST_F(PartShadows, AClosedPartCutByTheGroundThrowsTheShadowOfAllItsTriangles) {
    const std::vector<Pt> corners = {{0, 0, -3}, {10, 0, -3}, {0, 10, -3}, {10, 10, -3},
                                     {0, 0, 3},  {10, 0, 3},  {0, 10, 3},  {10, 10, 3}};
    std::vector<std::vector<int>> faces = {{1, 3, 4, 2}, {5, 6, 8, 7}, {1, 2, 6, 5},
                                           {3, 7, 8, 4}, {1, 5, 7, 3}, {2, 4, 8, 6}};
    const int outward = add_mesh_part(doc_.d, corners, faces);
    for (auto& f : faces) std::reverse(f.begin(), f.end());
    const int inward = add_mesh_part(doc_.d, corners, faces);
    for (const int camera : {kCameraTop, -kCameraTop, kCameraAxonometric}) {
        doc_part_set_hidden(doc_.d, inward, 1, 0);
        const Bitmap culled = shadow_image(camera);
        doc_part_set_hidden(doc_.d, inward, 0, 0);
        doc_part_set_hidden(doc_.d, outward, 1, 0);
        const Bitmap whole = shadow_image(camera);
        doc_part_set_hidden(doc_.d, outward, 0, 0);
        EXPECT_EQ(culled.bytes, whole.bytes) << "camera " << camera;
        if (camera == kCameraTop) {
            EXPECT_TRUE(shadow_at(culled, 5, 5));
            EXPECT_TRUE(shadow_at(culled, 11, 5));
            EXPECT_FALSE(shadow_at(culled, -8, -8));
        }
    }
}

// The ground plane keeps only what lies on the light's side of it: a box
// wholly under the ground throws no shadow onto it, seen from above and
// aslant.
TEST_F(PartShadows, APartUnderTheGroundThrowsNoShadow) {
    const std::vector<Pt> corners = {{0, 0, -4}, {10, 0, -4}, {0, 10, -4}, {10, 10, -4},
                                     {0, 0, -1}, {10, 0, -1}, {0, 10, -1}, {10, 10, -1}};
    const std::vector<std::vector<int>> faces = {{1, 3, 4, 2}, {5, 6, 8, 7}, {1, 2, 6, 5},
                                                 {3, 7, 8, 4}, {1, 5, 7, 3}, {2, 4, 8, 6}};
    const Bitmap empty = shadow_image(kCameraTop);
    add_mesh_part(doc_.d, corners, faces);
    const Bitmap b = shadow_image(kCameraTop);
    for (const double x : {-6.0, -2.0, 2.0, 5.0, 9.0})
        for (const double y : {-3.0, -1.0, 2.0, 5.0, 9.0})
            EXPECT_FALSE(shadow_at(b, x, y)) << x << ", " << y;
    EXPECT_EQ(b.bytes, empty.bytes);
}

// The ground plane's draws in the shadow colours keep to the pixels the
// model's shadow may cover; the picture is the one of draws over the whole
// plane, pixel for pixel: in a window (plane colours drawn too) and in an
// image, from above, aslant and in perspective, in wide and tall windows,
// for a box whose shadow reaches as far as its corners' shadows do, and
// with a second box drawn under a matrix of its own that carries it and its
// shadow past the model's box (into the room a wide window shows beside
// the model), where the shadow may lie anywhere.
TEST_F(Frames, ShadowColoursKeptToTheShadowShowTheWholePlanesPicture) {
    add_box_part(doc_.d, {0, 0, 1.5}, {4, 4, 3});
    struct Case {
        int camera, overlay_mode, width, height;
        bool move;
    };
    const Case cases[] = {
        {kCameraTop, kOverlayImage, kSize, kSize, false},
        {kCameraAxonometric, kOverlayWindow, kSize, kSize, false},
        {kCameraPerspective, kOverlayWindow, 96, kSize, false},
        {kCameraAxonometric, kOverlayWindow, kSize, 96, false},
        {kCameraTop, kOverlayWindow, 96, kSize, true},
        {kCameraTop, kOverlayImage, 96, kSize, true},
    };
    const double grey[4] = {0.8, 0.8, 0.8, 1};
    int moved = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "camera " << c.camera << ", overlay mode " << c.overlay_mode << ", "
                     << c.width << " x " << c.height << (c.move ? ", moved part" : ""));
        if (c.move && moved == 0) moved = add_box_part(doc_.d, {6, 6, 1}, {8, 8, 2});
        auto image = [&](std::uint32_t flags) {
            return render(flags, c.camera, c.overlay_mode, grey, c.width, c.height);
        };
        image(kStartFlags);  // builds the caches
        if (c.move) ogl2_element_cache_translate(doc_.d, moved, 3, 0, 0);
        const Bitmap kept = image(kStartFlags);
        ogl2_shadow_scissor(0);
        const Bitmap whole = image(kStartFlags);
        ogl2_shadow_scissor(1);
        const Bitmap none = image(kStartFlags & ~kRenderShadowPlane);
        if (c.move) ogl2_element_caches_free_all(doc_.d);
        EXPECT_EQ(kept.bytes, whole.bytes);
        EXPECT_NE(kept.bytes, none.bytes) << "the shadow shows";
    }
}

TEST_F(Frames, WindowWithoutClientAreaIsRefused) {
    window_->resize(0, 0);
    QCoreApplication::processEvents();
    RenderPassArgs args;
    BitmapRenderOptions options;
    options.args = &args;
    std::vector<std::uint8_t> pixels(16, 7);
    BitmapSize size;
    size.width = 2;
    size.height = 2;
    if (window_->client_width() == 0 || window_->client_height() == 0) {
        EXPECT_EQ(ogl2_render_to_bitmap(doc_.d, window_.get(), &size, 2, pixels.data(), &options),
                  -3);
        EXPECT_EQ(pixels, std::vector<std::uint8_t>(16, 7));
    }
}

TEST_F(Frames, TheSampleKitchenInItsStartView) {
    gradient_corners();
    ASSERT_TRUE(kitchen::build_kitchen(doc_.d));
    const Bitmap b = render(kStartFlags, kCameraAxonometric, kOverlayImage, nullptr, 96, 96);
    // Background at the corners.
    EXPECT_TRUE(looks_like(b.at(0, 0), {204, 0, 0}, 16));
    EXPECT_TRUE(looks_like(b.at(95, 95), {0, 0, 204}, 16));
    // The carcasses (red pen) show as shaded red faces, darker than the pen,
    // and as edges in the pen's own colour; the fronts (magenta) likewise.
    ASSERT_TRUE(looks_like(pen_rgb(*doc_, kitchen::kCarcassPen), {255, 0, 0}, 0));
    ASSERT_TRUE(looks_like(pen_rgb(*doc_, kitchen::kFrontPen), {255, 0, 255}, 0));
    int red_faces = 0, red_edges = 0, magenta = 0;
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x) {
            const Rgb c = b.at(x, y);
            if (c[1] < 16 && c[2] < 16 && c[0] > 40 && c[0] < 240) ++red_faces;
            if (near(c, {255, 0, 0}, 10)) ++red_edges;
            if (c[1] < 16 && c[0] > 40 && std::abs(c[0] - c[2]) < 16) ++magenta;
        }
    EXPECT_GT(red_faces, 0);
    EXPECT_GT(red_edges, 0);
    EXPECT_GT(magenta, 0);
}

}  // namespace KV_FILE_ID
