// Camera records set up into view transforms: window fitting, depth ranges
// fitted to a model box, the perspective window from the view angle, record
// comparison, pixel alignment and the pane rectangles of a 3D view.
#include "ogl2/camera_setup.h"
#include "ogl2/view_transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "app/app_settings.h"
#include "model/document.h"

namespace KV_FILE_ID {

constexpr double kEps = 1e-9;

ViewCamera default_camera(int type = kCameraTop) {
    ViewCamera c{};
    ogl2_camera_record_init(&c);
    c.type = type;
    return c;
}

// A Document with the settings' defaults, cleared on scope exit.
struct SettingsDocument {
    std::unique_ptr<Document> doc{new Document{}};
    SettingsDocument() {
        doc_set_defaults(doc.get());
        ui2_read_settings(nullptr, doc.get());
    }
    ~SettingsDocument() { doc_clear(doc.get()); }
};

TEST(CameraSetup, RecordDefaults) {
    ViewCamera c{};
    c.target = {7, 8, 9};
    c.aspect = 3;
    ogl2_camera_record_init(&c);
    EXPECT_EQ(c.type, 1);
    EXPECT_EQ(c.flags, 4);
    EXPECT_EQ(c.x0, -1);
    EXPECT_EQ(c.y1, 1);
    EXPECT_EQ(c.pitch, -360);
    EXPECT_EQ(c.yaw, -360);
    EXPECT_EQ(c.view_angle, -315);
    EXPECT_EQ(c.near_limit, 0.1);
    EXPECT_EQ(c.target.x, 0);
    EXPECT_EQ(c.target.y, 8);  // not written
    EXPECT_EQ(c.aspect, 3);
}

TEST(CameraSetup, DefaultCameraInAWidePaneAndAnEmptyModel) {
    ViewTransform vt = ogl2_view_transform_default();
    ViewCamera c = default_camera();
    const double box[6] = {0, 0, 0, 0, 0, 0};
    EXPECT_EQ(ogl2_camera_setup_by_type(&vt, &c, 200.0 / 100.0, box, nullptr, nullptr), 0);
    EXPECT_EQ(vt.kind, kViewOrthographic);
    EXPECT_EQ(vt.flags & 3u, 0u);
    EXPECT_DOUBLE_EQ(vt.x0, -2);
    EXPECT_DOUBLE_EQ(vt.x1, 2);
    EXPECT_DOUBLE_EQ(vt.y0, -1);
    EXPECT_DOUBLE_EQ(vt.y1, 1);
    EXPECT_DOUBLE_EQ(c.x0, -2);  // written back
    EXPECT_DOUBLE_EQ(c.x1, 2);
    // No extent: the eye's distance from the origin, widened by 1.
    EXPECT_DOUBLE_EQ(vt.near_depth, -1);
    EXPECT_DOUBLE_EQ(vt.far_depth, 1);
    EXPECT_EQ(vt.near_limit, 0);
    // Fitting again to the same aspect changes nothing.
    const ViewCamera once = c;
    ogl2_camera_setup_by_type(&vt, &c, 2.0, box, nullptr, nullptr);
    EXPECT_EQ(ogl2_camera_records_equal(&once, &c), 1);

    ViewCamera exact = default_camera();
    exact.flags = kCameraExactWindow;
    ogl2_camera_setup_by_type(&vt, &exact, 3.0, box, nullptr, nullptr);
    EXPECT_EQ(vt.x0, -1);
    EXPECT_EQ(vt.x1, 1);
}

TEST(CameraSetup, DepthRangeCoversTheModel) {
    struct Case {
        const char* id;
        int type;
        double box[6];
        double near_depth, far_depth;
    };
    const double m10 = 10.0 / 65535, m1 = 1.0 / 65535;
    const Case cases[] = {
        // Front view: looks along +y from the origin.
        {"front", 2, {-5, 10, -3, 5, 20, 3}, 10 - m10, 20 + m10},
        {"front, thin in y", 2, {-5, 4.5, -3, 5, 5.0, 3}, 4.5 - m1, 5.0 + m1},
        {"back", -2, {-5, 10, -3, 5, 20, 3}, -20 - m10, -10 + m10},
        // Top view: looks down -z, the eye in the origin.
        {"top", 1, {0, 0, -4, 1, 1, 6}, -6 - m10, 4 + m10},
        {"side", 3, {-7, 0, 0, 3, 1, 1}, -3 - m10, 7 + m10},
        {"unknown type as top", 4, {0, 0, -4, 1, 1, 6}, -6 - m10, 4 + m10},
    };
    for (const Case& c : cases) {
        ViewTransform vt = ogl2_view_transform_default();
        ViewCamera cam = default_camera(c.type);
        ogl2_camera_setup_by_type(&vt, &cam, 1.0, c.box, nullptr, nullptr);
        EXPECT_NEAR(vt.near_depth, c.near_depth, 1e-12) << c.id;
        EXPECT_NEAR(vt.far_depth, c.far_depth, 1e-12) << c.id;
    }

    // Type 4 is the top view.
    ViewTransform top = ogl2_view_transform_default(), four = top;
    ViewCamera t1 = default_camera(1), t4 = default_camera(4);
    const double box[6] = {0, 0, 0, 1, 1, 1};
    ogl2_camera_setup_by_type(&top, &t1, 1.0, box, nullptr, nullptr);
    ogl2_camera_setup_by_type(&four, &t4, 1.0, box, nullptr, nullptr);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(four.model_view.m[i], top.model_view.m[i]) << i;
}

TEST(CameraSetup, UserFrameOrientsTheStandardAndAxonometricViews) {
    // A user frame with origin (0, 0, 100) turned upside down: its top view
    // looks up the world z axis from z = 100.
    const Point3 origin{0, 0, 100};
    const double flip[9] = {1, 0, 0, 0, -1, 0, 0, 0, -1};
    const double box[6] = {-1, -1, 0, 1, 1, 10};
    ViewTransform vt = ogl2_view_transform_default();
    ViewCamera c = default_camera(1);
    ogl2_camera_setup_by_type(&vt, &c, 1.0, box, &origin, flip);
    Point3 d;
    ogl2_camera_view_direction(&vt, &d);
    EXPECT_NEAR(d.z, 1, kEps);
    EXPECT_NEAR(vt.near_depth, -100 - 10.0 / 65535, 1e-9);
    EXPECT_NEAR(vt.far_depth, -90 + 10.0 / 65535, 1e-9);

    ViewCamera axo = default_camera(kCameraAxonometric);
    axo.pitch = 90;
    axo.yaw = 0;
    ViewTransform va = ogl2_view_transform_default();
    ogl2_camera_setup_by_type(&va, &axo, 1.0, box, &origin, flip);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(va.model_view.m[i], vt.model_view.m[i], kEps) << i;
}

TEST(CameraSetup, Perspective) {
    const double box[6] = {-1, -1, -1, 1, 1, 1};
    ViewCamera c = default_camera(kCameraPerspective);
    c.eye = {0, -10, 0};
    c.target = {0, 0, 0};
    c.view_angle = 90;
    c.flags = kCameraAspectGiven | kCameraExactWindow;
    c.aspect = 2;
    ViewTransform vt = ogl2_view_transform_default();
    EXPECT_EQ(ogl2_camera_setup_by_type(&vt, &c, 1.0, box, nullptr, nullptr), 0);
    EXPECT_EQ(vt.kind, kViewPerspective);
    EXPECT_EQ(vt.flags & 3u, 0u);
    EXPECT_NEAR(c.x0, -1, kEps);
    EXPECT_NEAR(c.x1, 1, kEps);
    EXPECT_NEAR(c.y0, -0.5, kEps);
    EXPECT_NEAR(c.y1, 0.5, kEps);
    EXPECT_NEAR(vt.near_depth, 9 - 2.0 / 65535, 1e-12);
    EXPECT_NEAR(vt.far_depth, 11 + 2.0 / 65535, 1e-12);
    EXPECT_EQ(vt.near_limit, 0.1);

    // Fitted into a square pane the whole window stays visible.
    c.flags = kCameraAspectGiven | kCameraFitInside;
    ogl2_camera_setup_by_type(&vt, &c, 1.0, box, nullptr, nullptr);
    EXPECT_NEAR(vt.y0, -1, kEps);
    EXPECT_NEAR(vt.y1, 1, kEps);
    EXPECT_NEAR(vt.x1, 1, kEps);

    // Without 0x20 the window is made for the aspect argument directly.
    c.flags = kCameraFitInside;
    ogl2_camera_setup_by_type(&vt, &c, 4.0, box, nullptr, nullptr);
    EXPECT_NEAR(vt.x1, 1, kEps);
    EXPECT_NEAR(vt.y1, 0.25, kEps);
    // With 0x40 the window is kept as given (then fitted).
    c.flags = kCameraWindowGiven | kCameraExactWindow;
    c.x0 = -0.3, c.x1 = 0.3, c.y0 = -0.2, c.y1 = 0.2;
    ogl2_camera_setup_by_type(&vt, &c, 4.0, box, nullptr, nullptr);
    EXPECT_EQ(vt.x1, 0.3);
    EXPECT_EQ(vt.y1, 0.2);

    // An eye inside the model: near is pushed out to the near limit.
    c = default_camera(kCameraPerspective);
    c.eye = {0, 0, 0};
    c.target = {0, 5, 0};
    ogl2_camera_setup_by_type(&vt, &c, 1.0, box, nullptr, nullptr);
    EXPECT_EQ(vt.near_depth, 0.1);
    EXPECT_NEAR(vt.far_depth, 1 + 2.0 / 65535, 1e-12);
    // The default angle -315 acts as 45 degrees.
    EXPECT_NEAR(vt.x1, std::tan(22.5 * M_PI / 180), 1e-12);

    // A model behind the eye: both ends below the limit.
    c.eye = {0, 5, 0};
    c.target = {0, 10, 0};
    ogl2_camera_setup_by_type(&vt, &c, 1.0, box, nullptr, nullptr);
    EXPECT_EQ(vt.near_depth, 0.1);
    EXPECT_EQ(vt.far_depth, 0.2);
    // No depth extent: halved and doubled.
    const double flat[6] = {-1, 3, -1, 1, 3, 1};
    c.eye = {0, 0, 0};
    c.target = {0, 1, 0};
    ogl2_camera_setup_by_type(&vt, &c, 1.0, flat, nullptr, nullptr);
    EXPECT_DOUBLE_EQ(vt.near_depth, 1.5);
    EXPECT_DOUBLE_EQ(vt.far_depth, 6);
}

TEST(CameraSetup, RecordsEqual) {
    ViewCamera a = default_camera(kCameraPerspective), b = a;
    a.aspect = 1.5;
    b.aspect = 0.5;
    a.x0 = 5;  // the window does not count for perspectives
    EXPECT_EQ(ogl2_camera_records_equal(&a, &b), 1);
    b.eye.z = 1e-300;
    EXPECT_EQ(ogl2_camera_records_equal(&a, &b), 0);
    b = a;
    b.near_limit = 0.2;
    EXPECT_EQ(ogl2_camera_records_equal(&a, &b), 0);

    ViewCamera p = default_camera(kCameraAxonometric), q = p;
    p.pitch = q.pitch = 30;
    p.yaw = 45;
    q.yaw = std::nextafter(45.0, 46.0);
    EXPECT_EQ(ogl2_camera_records_equal(&p, &q), 0);
    q.yaw = 45;
    EXPECT_EQ(ogl2_camera_records_equal(&p, &q), 1);
    q.y1 = 2;
    EXPECT_EQ(ogl2_camera_records_equal(&p, &q), 0);

    ViewCamera s = default_camera(2), t = s;
    t.pitch = 10;  // angles do not count for standard views
    EXPECT_EQ(ogl2_camera_records_equal(&s, &t), 1);
    t.flags = 8;
    EXPECT_EQ(ogl2_camera_records_equal(&s, &t), 0);
    t = s;
    t.type = -2;
    EXPECT_EQ(ogl2_camera_records_equal(&s, &t), 0);
}

TEST(CameraSetup, PixelAlignPutsThePointOnAPixel) {
    SettingsDocument d;
    const ViewPaneRect rect{0, 0, 200, 100, 2.0};
    for (int setting : {2, 0, 3}) {
        d.doc->settings.globale_zeichendicken_achsenkreuz = setting;
        const double lw = setting == 0 ? 1 : setting;
        ViewTransform vt = ogl2_view_transform_default();
        ViewCamera c = default_camera(1);
        c.x0 = -3.31, c.x1 = 7.07, c.y0 = -1.13, c.y1 = 4.06;
        const double box[6] = {0, 0, 0, 1, 1, 1};
        ogl2_camera_setup_by_type(&vt, &c, 2.0, box, nullptr, nullptr);
        ogl2_camera_combined_matrix(&vt);
        const ViewCamera before = c;
        const Point3 point{1.2345, 0.777, 0};
        ogl2_camera_pixel_align(*d.doc, &rect, &c, &vt, &point);
        EXPECT_EQ(vt.flags & 3u, 0u);
        Point3 p;
        ogl2_camera_project_point(&vt, &p, &point);
        double u = 0, v = 0;
        ogl2_camera_normalised_point(&vt, &u, &v, p.x, p.y);
        const double px = 200 * u - lw / 2, py = 100 * v - lw / 2;
        EXPECT_NEAR(px, std::round(px), 1e-6) << setting;
        EXPECT_NEAR(py, std::round(py), 1e-6) << setting;
        // The camera's window moved by the same amounts.
        EXPECT_NEAR(c.x0 - before.x0, vt.x0 - before.x0, 1e-12);
        EXPECT_NEAR(c.y1 - before.y1, vt.y1 - before.y1, 1e-12);
        EXPECT_NEAR(c.x1 - c.x0, before.x1 - before.x0, 1e-12);
        // Less than a pixel.
        EXPECT_LE(std::fabs(vt.x0 - before.x0), 0.5 * (before.x1 - before.x0) / 200 + 1e-12);
    }
    // Perspective views are left alone.
    ViewTransform persp = ogl2_view_transform_default();
    ogl2_camera_set_window(&persp, kViewPerspective, -1, 1, -1, 1, 1, 10);
    ViewCamera c = default_camera(6);
    const Point3 point{0.1, 0.2, -3};
    ogl2_camera_pixel_align(*d.doc, &rect, &c, &persp, &point);
    EXPECT_EQ(persp.x0, -1);
    EXPECT_EQ(c.x0, -1);
}

TEST(CameraSetup, PaneLayout) {
    ViewPaneRect r[5];
    EXPECT_EQ(ogl2_pane_layout(100, 100, 3, r), 49);
    struct Expect {
        int x, y, w, h;
    } const e[5] = {
        {0, 0, 100, 100}, {0, 0, 48, 49}, {0, 52, 48, 48}, {51, 52, 49, 48}, {51, 0, 49, 49}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(r[i].x, e[i].x) << i;
        EXPECT_EQ(r[i].y, e[i].y) << i;
        EXPECT_EQ(r[i].width, e[i].w) << i;
        EXPECT_EQ(r[i].height, e[i].h) << i;
        EXPECT_DOUBLE_EQ(r[i].aspect, static_cast<double>(e[i].w) / e[i].h) << i;
    }
    // A window too low for panes: heights below 1 give aspect 1.
    EXPECT_EQ(ogl2_pane_layout(50, 2, 3, r), 0);
    EXPECT_EQ(r[1].height, 0);
    EXPECT_EQ(r[1].aspect, 1.0);
    EXPECT_EQ(r[2].height, -1);
    EXPECT_EQ(r[2].aspect, 1.0);
}

}  // namespace KV_FILE_ID
