// The working plane of a pane and its axis cross: plane axes by view type,
// the UCS frame and the axes seen end-on, the segment split by a plane, the
// six groups of the axis cross and the packed axis colours.
#include "ogl2/pane_frame.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>

#include "app/app_settings.h"
#include "model/document.h"
#include "model/pens.h"

namespace KV_FILE_ID {

constexpr double kEps = 1e-9;

struct SettingsDocument {
    std::unique_ptr<Document> doc{new Document{}};
    SettingsDocument() {
        doc_set_defaults(doc.get());
        ui2_read_settings(nullptr, doc.get());
    }
    ~SettingsDocument() { doc_clear(doc.get()); }
    Document* operator->() { return doc.get(); }
};

// A user frame turned a quarter about z, origin (1, 2, 3).
void quarter_turn_ucs(Document* doc) {
    const double origin[3] = {1, 2, 3};
    const double rot[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
    const double inv[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    std::memcpy(doc->ucs.origin, origin, sizeof origin);
    std::memcpy(doc->ucs.rotation, rot, sizeof rot);
    std::memcpy(doc->ucs.inverse, inv, sizeof inv);
    doc->ucs.on = 1;
}

void expect_point(const Point3& p, double x, double y, double z, const std::string& what) {
    EXPECT_NEAR(p.x, x, kEps) << what;
    EXPECT_NEAR(p.y, y, kEps) << what;
    EXPECT_NEAR(p.z, z, kEps) << what;
}

ViewCamera camera_of(int type) {
    ViewCamera c{};
    ogl2_camera_record_init(&c);
    c.type = type;
    return c;
}

ViewTransform view_of(ViewCamera* camera, double aspect = 1.0) {
    ViewTransform vt = ogl2_view_transform_default();
    const double box[6] = {-10, -10, -10, 10, 10, 10};
    ogl2_camera_setup_by_type(&vt, camera, aspect, box, nullptr, nullptr);
    return vt;
}

const RenderPassArgs kAllAxes{kRenderAllAxes};
const RenderPassArgs kNoAxes{0};

TEST(PaneFrame, InitialState) {
    ViewPaneFrame f;
    std::memset(&f, 0x5A, sizeof f);
    ogl2_pane_frame_init(&f);
    EXPECT_EQ(f.flags, 0);
    EXPECT_EQ(f.plane_axes[0], 1);
    EXPECT_EQ(f.plane_axes[2], 3);
    expect_point(f.ucs_origin, 0, 0, 0, "origin");
    expect_point(f.ucs_y, 0, 1, 0, "y axis");
    expect_point(f.ucs_xy_plane.normal, 0, 0, 1, "normal");
    EXPECT_EQ(f.reserved_a[2], 1.0);
    EXPECT_EQ(f.reserved_b[1], 1.0);
}

TEST(PaneFrame, PlaneAxesByViewType) {
    SettingsDocument d;
    struct Case {
        int type, a1, a2, n;
    } const cases[] = {{1, 1, 2, 3}, {-1, 1, 2, 3}, {2, 1, 3, 2}, {-2, 1, 3, 2},
                       {3, 2, 3, 1}, {-3, 2, 3, 1}, {5, 1, 2, 3}, {4, 1, 2, 3}};
    for (const Case& c : cases) {
        ViewCamera cam = camera_of(c.type);
        if (c.type == 5) cam.pitch = 30, cam.yaw = 20;
        const ViewTransform vt = view_of(&cam);
        ViewPaneFrame f;
        ogl2_pane_frame_setup(d.doc.get(), &f, &cam, &vt, &kNoAxes);
        EXPECT_EQ(f.plane_axes[0], c.a1) << c.type;
        EXPECT_EQ(f.plane_axes[1], c.a2) << c.type;
        EXPECT_EQ(f.plane_axes[2], c.n) << c.type;
        EXPECT_EQ(f.flags, 0) << c.type;  // no axes asked for
    }
    // A view of type -3 looks along +x: the normal (+x) of its y-z plane
    // points away from the viewer.
    ViewCamera left = camera_of(-3);
    const ViewTransform vt = view_of(&left);
    ViewPaneFrame f;
    ogl2_pane_frame_setup(d.doc.get(), &f, &left, &vt, &kNoAxes);
    expect_point(f.working_plane.normal, 1, 0, 0, "normal of type -3");
    EXPECT_NEAR(f.working_facing, -1, kEps);
    EXPECT_NEAR(f.xy_facing, 0, kEps);
}

TEST(PaneFrame, UserFrameAndSeenAxes) {
    SettingsDocument d;
    quarter_turn_ucs(d.doc.get());
    ViewCamera top = camera_of(1);
    ViewTransform vt = ogl2_view_transform_default();
    const double box[6] = {-10, -10, -10, 10, 10, 10};
    const Point3 origin{1, 2, 3};
    const double inv[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    ogl2_camera_setup_by_type(&vt, &top, 1.0, box, &origin, inv);

    ViewPaneFrame f;
    ogl2_pane_frame_setup(d.doc.get(), &f, &top, &vt, &kAllAxes);
    // Looking straight down the UCS z axis: x and y seen, z end-on.
    EXPECT_EQ(f.flags, kPaneFrameXAxisSeen | kPaneFrameYAxisSeen);
    expect_point(f.ucs_origin, 1, 2, 3, "origin");
    expect_point(f.ucs_x, 0, 1, 0, "x axis");
    expect_point(f.ucs_y, -1, 0, 0, "y axis");
    expect_point(f.working_plane.origin, 1, 2, 3, "working plane through the origin");
    expect_point(f.working_plane.first_axis, 0, 1, 0, "first axis");
    EXPECT_NEAR(f.working_facing, 1, kEps);
    EXPECT_NEAR(f.xy_facing, 1, kEps);

    // Without the all-axes bit the frame keeps the world frame.
    ogl2_pane_frame_setup(d.doc.get(), &f, &top, &vt, &kNoAxes);
    EXPECT_EQ(f.flags, 0);
    expect_point(f.ucs_origin, 0, 0, 0, "origin without axes");
    expect_point(f.ucs_x, 1, 0, 0, "x without axes");

    // A plane at a depth along the normal axis.
    AxisPlane p;
    ogl2_axis_plane_at_depth(*d.doc, &p, 2, 3, 1, 4.0);
    expect_point(p.origin, 1, 6, 3, "UCS (4, 0, 0)");
    expect_point(p.normal, 0, 1, 0, "UCS x");
    EXPECT_EQ(p.depth, 4.0);
}

TEST(PaneFrame, PerspectivePanesUseTheWorldXYPlane) {
    SettingsDocument d;
    ViewCamera cam = camera_of(kCameraPerspective);
    cam.eye = {3, -8, 5};
    cam.target = {0, 0, 0};
    const ViewTransform vt = view_of(&cam);
    for (bool ucs : {false, true}) {
        if (ucs) quarter_turn_ucs(d.doc.get());
        ViewPaneFrame f;
        ogl2_pane_frame_setup(d.doc.get(), &f, &cam, &vt, &kAllAxes);
        const std::string id = ucs ? "UCS on" : "UCS off";
        expect_point(f.ucs_xy_plane.origin, 0, 0, 0, id);
        expect_point(f.ucs_xy_plane.normal, 0, 0, 1, id);
        expect_point(f.ucs_xy_plane.first_axis, 1, 0, 0, id);
        if (!ucs) {
            expect_point(f.working_plane.origin, 0, 0, 0, id);
            expect_point(f.working_plane.normal, 0, 0, 1, id);
        } else {
            expect_point(f.working_plane.origin, 1, 2, 3, id);
            EXPECT_EQ(d->ucs.on, 1);  // switched back on
        }
        // Facing: the eye (height 5) seen from the working plane's origin.
        EXPECT_NEAR(f.xy_facing, ucs ? 5 - 3 : 5, kEps) << id;
    }
}

TEST(PaneFrame, SegmentSplitByPlane) {
    // The plane z = 0: a point's plane value is its z (times w).
    const double plane[4] = {0, 0, 1, 0};
    const double t = 0x1p-20;
    struct Case {
        const char* id;
        double s0, s1, bias;
        bool negative, positive, crossing;
    } const cases[] = {
        {"below to above", -2, 6, 1, true, true, true},
        {"above to below", 6, -2, 1, true, true, true},
        {"below, ends on the plane", -2, 0, 1, true, false, false},
        {"above, ends within tolerance", 3, -t / 2, 1, false, true, false},
        {"starts on, goes up", 0, 4, -1, false, true, false},
        {"starts on, goes down", 0, -4, 1, true, false, false},
        {"on the plane, bias 1", 0, 0, 1, false, true, false},
        {"on the plane, bias 0", t / 2, -t / 2, 0, false, true, false},
        {"on the plane, bias -1", 0, 0, -1, true, false, false},
    };
    for (const Case& c : cases) {
        const AxisSegment s{2, {1, 1, c.s0, 1}, {5, 9, c.s1, 1}};
        AxisSegment neg, pos;
        ogl2_clip_segment_by_plane(&neg, &pos, plane, &s, c.bias);
        EXPECT_EQ(neg.axis != 0, c.negative) << c.id;
        EXPECT_EQ(pos.axis != 0, c.positive) << c.id;
        if (c.crossing) {
            // They meet on the plane, each keeping its own end.
            const AxisSegment& first = c.s0 < 0 ? neg : pos;
            const AxisSegment& second = c.s0 < 0 ? pos : neg;
            EXPECT_EQ(first.axis, 2);
            EXPECT_EQ(std::memcmp(first.start, s.start, sizeof s.start), 0) << c.id;
            EXPECT_EQ(std::memcmp(second.end, s.end, sizeof s.end), 0) << c.id;
            EXPECT_NEAR(first.end[2] / first.end[3], 0, kEps) << c.id;
            EXPECT_EQ(std::memcmp(first.end, second.start, sizeof s.start), 0) << c.id;
            const double f = -c.s0 / (c.s1 - c.s0);  // fraction along the segment
            EXPECT_NEAR(first.end[0] / first.end[3], 1 + 4 * f, kEps) << c.id;
        } else {
            const AxisSegment& whole = c.negative ? neg : pos;
            EXPECT_EQ(std::memcmp(&whole, &s, sizeof s), 0) << c.id;
        }
    }
    // A point at infinity (w 0) is split by its direction.
    const AxisSegment ray{1, {0, 0, -1, 1}, {0, 0, 1, 0}};
    AxisSegment neg, pos;
    ogl2_clip_segment_by_plane(&neg, &pos, plane, &ray, 1);
    EXPECT_EQ(neg.end[2], 0);
    EXPECT_GT(neg.end[3], 0);
    EXPECT_EQ(pos.end[3], 0);
    // Nothing to split.
    const AxisSegment none{0, {0, 0, -1, 1}, {0, 0, 1, 1}};
    ogl2_clip_segment_by_plane(&neg, &pos, plane, &none, 1);
    EXPECT_EQ(neg.axis, 0);
    EXPECT_EQ(pos.axis, 0);
}

// The axes drawn in group g (x, y, z as 1, 2, 3; 0 = none).
std::array<int, 3> group(const AxisCross& c, int g) {
    return {c.segments[3 * g].axis, c.segments[3 * g + 1].axis, c.segments[3 * g + 2].axis};
}

TEST(AxisCross, TopViewDrawsXAndYInFrontAndHidesZ) {
    SettingsDocument d;
    ViewCamera top = camera_of(1);
    const ViewTransform vt = view_of(&top);
    ViewPaneFrame f;
    ogl2_pane_frame_setup(d.doc.get(), &f, &top, &vt, &kAllAxes);
    EXPECT_EQ(f.flags & kPaneFrameZAxisSeen, 0);
    AxisCross c;
    ogl2_axis_cross_build(*d.doc, &c, &vt, &f);
    // x and y lie on Q: wholly in front, between near and far.
    EXPECT_EQ(group(c, kAxisFrontInside), (std::array<int, 3>{1, 2, 0}));
    for (int g : {0, 1, 2, 4, 5}) EXPECT_EQ(group(c, g), (std::array<int, 3>{0, 0, 0})) << g;
    // In eye space the x axis runs from the origin along +x.
    const AxisSegment& x = c.segments[3 * kAxisFrontInside];
    EXPECT_EQ(x.start[3], 1);
    EXPECT_EQ(x.end[3], 0);
    EXPECT_NEAR(x.end[0], 1, kEps);
}

TEST(AxisCross, SplitAtTheFarAndNearPlanes) {
    SettingsDocument d;
    // Looking from (0, -10, 5) at the origin, depth range 1..20.
    ViewTransform vt = ogl2_view_transform_default();
    const Point3 eye{0, -10, 5}, target{0, 0, 0};
    ogl2_camera_set_look_at(&vt, &eye, &target);
    ogl2_camera_set_window(&vt, kViewOrthographic, -5, 5, -5, 5, 1, 20);
    ViewCamera cam = camera_of(5);
    ViewPaneFrame f;
    ogl2_pane_frame_setup(d.doc.get(), &f, &cam, &vt, &kAllAxes);
    EXPECT_EQ(f.flags, kPaneFrameXAxisSeen | kPaneFrameYAxisSeen | kPaneFrameZAxisSeen);
    EXPECT_GT(f.xy_facing, 0);
    AxisCross c;
    ogl2_axis_cross_build(*d.doc, &c, &vt, &f);
    // The y axis runs away from the eye: inside, then beyond the far plane.
    EXPECT_EQ(group(c, kAxisFrontInside), (std::array<int, 3>{1, 2, 3}));
    EXPECT_EQ(group(c, kAxisFrontBeyondFar), (std::array<int, 3>{0, 2, 0}));
    const AxisSegment& beyond = c.segments[3 * kAxisFrontBeyondFar + 1];
    EXPECT_NEAR(-beyond.start[2] / beyond.start[3], 20, 1e-9);
    EXPECT_EQ(beyond.end[3], 0);
    // The z axis comes towards the eye: past the near plane.
    EXPECT_EQ(group(c, kAxisFrontNearer), (std::array<int, 3>{0, 0, 3}));
    const AxisSegment& nearer = c.segments[3 * kAxisFrontNearer + 2];
    EXPECT_NEAR(-nearer.start[2] / nearer.start[3], 1, 1e-9);
    for (int g : {kAxisBehindBeyondFar, kAxisBehindInside, kAxisBehindNearer})
        EXPECT_EQ(group(c, g), (std::array<int, 3>{0, 0, 0})) << g;

    // Seen from below the plane, z points away from the viewer: behind it.
    const Point3 below{0, -10, -5};
    ogl2_camera_set_look_at(&vt, &below, &target);
    ogl2_pane_frame_setup(d.doc.get(), &f, &cam, &vt, &kAllAxes);
    EXPECT_LT(f.xy_facing, 0);
    ogl2_axis_cross_build(*d.doc, &c, &vt, &f);
    EXPECT_EQ(group(c, kAxisBehindInside)[2], 3);
    EXPECT_EQ(group(c, kAxisFrontInside), (std::array<int, 3>{1, 2, 0}));

    // A perspective transform with an infinite far plane has nothing beyond it.
    ogl2_camera_set_window(&vt, kViewPerspectiveInfinite, -1, 1, -1, 1, 1, 0);
    ogl2_axis_cross_build(*d.doc, &c, &vt, &f);
    EXPECT_EQ(group(c, kAxisFrontBeyondFar), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(group(c, kAxisBehindBeyondFar), (std::array<int, 3>{0, 0, 0}));
}

TEST(AxisCross, ColoursAndLineWidth) {
    const std::uint32_t packed = ogl2_pack_colour_rgba8(1, 0.5, 0);
    unsigned char bytes[4];
    std::memcpy(bytes, &packed, 4);
    EXPECT_EQ(bytes[0], 255);
    EXPECT_EQ(bytes[1], 128);
    EXPECT_EQ(bytes[2], 0);
    EXPECT_EQ(bytes[3], 255);
    const std::uint32_t clamped = ogl2_pack_colour_rgba8(-0.5, 2, 0.2);
    std::memcpy(bytes, &clamped, 4);
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[1], 255);
    EXPECT_EQ(bytes[2], 51);

    SettingsDocument d;
    EXPECT_EQ(ogl2_axis_cross_line_width(*d.doc), 2.0f);
    d->settings.globale_zeichendicken_achsenkreuz = 0;
    EXPECT_EQ(ogl2_axis_cross_line_width(*d.doc), 1.0f);

    // The axes take the pens of the views: three colours, or the UCS pen.
    ViewCamera top = camera_of(1);
    const ViewTransform vt = view_of(&top);
    ViewPaneFrame f;
    ogl2_pane_frame_init(&f);
    auto colour_of = [&](int pen) {
        double r, g, b;
        doc_pen_colour(*d.doc, pen, 1, &r, &g, &b);
        const std::uint32_t p = ogl2_pack_colour_rgba8(r, g, b);
        float out;
        std::memcpy(&out, &p, sizeof out);
        return out;
    };
    AxisCross c;
    ogl2_axis_cross_build(*d.doc, &c, &vt, &f);
    const int rgb_pens[3] = {23, 24, 33};
    for (int k = 0; k < 3; ++k) {
        const float expected = colour_of(rgb_pens[k]);
        EXPECT_EQ(std::memcmp(&c.colours[k], &expected, 4), 0) << k;
    }
    EXPECT_NE(std::memcmp(&c.colours[0], &c.colours[1], 4), 0);
    d->ucs.on = 1;
    ogl2_axis_cross_build(*d.doc, &c, &vt, &f);
    const float ucs = colour_of(27);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(std::memcmp(&c.colours[k], &ucs, 4), 0) << k;
}

}  // namespace KV_FILE_ID
