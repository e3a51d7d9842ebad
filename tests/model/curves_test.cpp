// Curves: evaluation, extents, snaps and the "KUneu" side file.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/renderer_records.h"
#include "foundation/vec_matrix.h"
#include "model/curves.h"
#include "model_fixture.h"
#include "tests/support/test_env.h"

namespace KV_FILE_ID {
using namespace kvtest;

// A camera looking down the z axis: pane coordinates are world x and y.
ViewTransform top_camera() {
    ViewTransform vt{};
    vt.kind = kViewOrthographic;
    for (int i = 0; i < 4; ++i) vt.model_view.m[5 * i] = 1.0;
    return vt;
}

// A curve through the given points; each point is its own start and end
// point; start tangents st, end tangents et.
int add_curve(Document* doc, std::vector<Point3> pts, std::vector<Point3> st,
              std::vector<Point3> et, int flags = 0) {
    return doc_curve_append(doc, static_cast<int>(pts.size()), pts.data(), pts.data(), st.data(),
                            et.data(), flags);
}

class CurveTest : public ModelTest {
protected:
    ViewTransform cam = top_camera();
    PickContext context{};
    void SetUp() override {
        ModelTest::SetUp();
        context.camera = &cam;
        context.pick_radius = 3;
    }
    void cursor(double x, double y) {
        context.cursor_x = x;
        context.cursor_y = y;
    }
};

TEST_F(CurveTest, SegmentEndsAndTangentFactor) {
    // Two points 10 apart along x; tangents (1, 2, 0) and (0, 3, 0).
    add_curve(d.doc, {{0, 0, 0}, {10, 0, 0}, {20, 5, 0}}, {{1, 2, 0}, {0, 0, 0}, {0, 0, 0}},
              {{0, 0, 0}, {0, 3, 0}, {0, 0, 0}});
    double x, y, z;
    for (int s : {1, 2}) {
        CurveVector start, end;
        doc_curve_start_point(*d, 1, s, &start);
        doc_curve_end_point(*d, 1, s + 1, &end);
        doc_curve_evaluate(*d, 1, s, 0.0, &x, &y, &z);
        EXPECT_DOUBLE_EQ(x, start.v[1]);
        EXPECT_DOUBLE_EQ(y, start.v[2]);
        doc_curve_evaluate(*d, 1, s, 1.0, &x, &y, &z);
        EXPECT_DOUBLE_EQ(x, end.v[1]);
        EXPECT_DOUBLE_EQ(y, end.v[2]);
    }
    // At t = 0.5: h00 = h01 = 0.5, tangent weights 4 x 0.125 and 4 x -0.125.
    doc_curve_evaluate(*d, 1, 1, 0.5, &x, &y, &z);
    EXPECT_DOUBLE_EQ(x, 5 + 0.5 * 1);
    EXPECT_DOUBLE_EQ(y, 0.5 * 2 - 0.5 * 3);
    EXPECT_EQ(doc_curves_total_points(*d), 3);
    EXPECT_EQ(doc_curve_current(*d), 1);
}

TEST_F(CurveTest, AccessorsWithoutRowsAndOutOfRange) {
    CurveVector v{{9, 9, 9, 9}};
    doc_curve_start_point(*d, 1, 1, &v);
    EXPECT_EQ(v.v[1], 9);  // no rows: left as it was
    EXPECT_EQ(doc_curve_point_count(*d, 1), 0);
    add_curve(d.doc, {{1, 2, 3}}, {{0, 0, 0}}, {{0, 0, 0}}, 7);
    doc_curve_start_point(*d, 1, 2, &v);
    EXPECT_EQ(v.v[1], 0);  // zeroed, point out of range
    doc_curve_start_point(*d, 1, 1, &v);
    EXPECT_EQ(v.v[3], 3);
    EXPECT_EQ(doc_curve_flags(*d, 1), 7);
}

TEST_F(CurveTest, OnePointCurveHasOnlyHandleExtentsAndNoCurvePoint) {
    add_curve(d.doc, {{5, 5, 5}}, {{1, 2, 3}}, {{-1, 0, 2}});
    double x0, x1, y0, y1, z0, z1;
    doc_curves_extents(*d, 0, &x0, &x1, &y0, &y1, &z0, &z1);
    // Left handle end (4, 3, 2), right handle end (4, 5, 7).
    EXPECT_DOUBLE_EQ(x0, 4);
    EXPECT_DOUBLE_EQ(x1, 4);
    EXPECT_DOUBLE_EQ(y0, 3);
    EXPECT_DOUBLE_EQ(y1, 5);
    EXPECT_DOUBLE_EQ(z0, 2);
    EXPECT_DOUBLE_EQ(z1, 7);

    d->curves_shown = 1;
    PickState state{};
    state.snap_mode = 0x80000000u;
    SnapResult result{};
    cursor(5, 5);
    EXPECT_EQ(doc_curves_snap(d.doc, &context, &state, &result, nullptr), 0);
    EXPECT_EQ(result.kind, 0);
}

TEST_F(CurveTest, ExtentsSampleTheSegments) {
    // A bulge: both tangents push the middle of the segment up in y.
    add_curve(d.doc, {{0, 0, 0}, {10, 0, 0}}, {{0, 1, 0}, {0, 0, 0}}, {{0, 0, 0}, {0, -1, 0}});
    double x0, x1, y0, y1, z0, z1;
    doc_curves_extents(*d, 0, &x0, &x1, &y0, &y1, &z0, &z1);
    // y(t) = 4 (t - t^2): largest 1 at t = 0 .5; handle ends y -1 and -1.
    EXPECT_NEAR(y1, 1.0, 1e-12);
    EXPECT_DOUBLE_EQ(y0, -1);
    EXPECT_DOUBLE_EQ(x1, 10);

    OwnedDocument empty;
    doc_curves_extents(*empty, 0, &x0, &x1, &y0, &y1, &z0, &z1);
    EXPECT_GT(x0, x1);
}

TEST_F(CurveTest, SnapKindsAndSearchOrder) {
    d->curves_shown = 1;
    add_curve(d.doc, {{0, 0, 0}, {100, 0, 0}, {200, 0, 0}}, {{10, 10, 0}, {10, 10, 0}, {10, 10, 0}},
              {{10, 10, 0}, {10, 10, 0}, {10, 10, 0}});
    const struct {
        uint64_t flags;
        double x, y;
        int kind, text_id, point;  // the control point, or the span of a curve point
        double t, step;
        uint64_t flag;
    } cases[] = {
        {0x4000u, 101, 1, 12, 19611, 2, 0, 0, 0x4000u},
        // Left handle end of point 2: (90, -10).
        {0x40000000u, 90, -10, 23, 19617, 2, 0, 0, 0x40000000u},
        // Right handle end of point 3: (210, 10); point 1's right end is not tried.
        {0x40000000u, 210, 10, 24, 19618, 3, 0, 0, 0x40000000u},
        {0x40000000u, 10, 10, 0, 0, 0, 0, 0, 0},
        // Segment 2 at t = 0.5: x = 150, y = 4 (0.125 x 10 - 0.125 x 10) = 0.
        {0x80000000u, 150, 0.5, 25, 19619, 2, 0.5, 0.02, 0x80000000u},
    };
    for (const auto& c : cases) {
        SnapResult result{};
        PickState state{};
        state.snap_mode = c.flags;
        cursor(c.x, c.y);
        const int rc = doc_curves_snap(d.doc, &context, &state, &result, nullptr);
        EXPECT_EQ(rc, c.kind ? 1 : 0) << c.kind;
        EXPECT_EQ(result.kind, c.kind);
        EXPECT_EQ(result.caption, c.text_id);
        EXPECT_EQ(result.flags, c.flag);
        if (!c.kind) continue;
        EXPECT_EQ(result.curve, 1);
        EXPECT_EQ(result.curve_point, c.point);
        EXPECT_NEAR(result.curve_t, c.t, 1e-12);
        EXPECT_DOUBLE_EQ(result.curve_step, c.step);
    }

    // A second curve at the same place: the one named first wins; a skipped
    // curve is never tried.
    add_curve(d.doc, {{0, 0, 0}}, {{0, 0, 0}}, {{0, 0, 0}});
    SnapResult result{};
    PickState state{};
    state.snap_mode = 0x4000u;
    state.curve_first = 2;
    cursor(0, 0);
    EXPECT_EQ(doc_curves_snap(d.doc, &context, &state, &result, nullptr), 1);
    EXPECT_EQ(result.curve, 2);
    state.curve_first = 0;
    state.curve_skip = 1;
    result = SnapResult{};
    EXPECT_EQ(doc_curves_snap(d.doc, &context, &state, &result, nullptr), 1);
    EXPECT_EQ(result.curve, 2);
    EXPECT_DOUBLE_EQ(context.snapped_x, 0);

    d->curves_shown = 0;
    EXPECT_EQ(doc_curves_snap(d.doc, &context, &state, &result, nullptr), -1);
}

TEST_F(CurveTest, SnapGivesThePlaneCoordinatesOfTheView) {
    d->curves_shown = 1;
    add_curve(d.doc, {{0, 0, 0}, {100, 0, 7}}, {{0, 0, 0}, {0, 0, 0}}, {{0, 0, 0}, {0, 0, 0}});
    context.view_type = 1;  // top: the plane's axes are x and y
    const struct {
        bool ucs;
        double u, v;
    } cases[] = {
        {false, 100, 0},
        // The user system turned a quarter about z from (10, 20, 30): world
        // (100, 0, 7) is user (-20, -90, -23).
        {true, -20, -90},
    };
    for (const auto& c : cases) {
        if (c.ucs) set_ucs_quarter_turn(d.doc);
        SnapResult result{};
        PickState state{};
        state.snap_mode = 0x4000u;
        cursor(100, 1);
        ASSERT_EQ(doc_curves_snap(d.doc, &context, &state, &result, nullptr), 1);
        EXPECT_NEAR(context.snapped_plane_s, c.u, 1e-9) << c.ucs;
        EXPECT_NEAR(context.snapped_plane_t, c.v, 1e-9) << c.ucs;
    }
}

std::vector<uint8_t> write_and_read(Document* doc, int* rc) {
    const std::string path = kv_test_fresh_dir("curves") + "/side.kun";
    FILE* f = std::fopen(path.c_str(), "wb");
    *rc = doc_curves_write(doc, f);
    FILE* in = std::fopen(path.c_str(), "rb");
    std::vector<uint8_t> bytes;
    for (int ch; (ch = std::fgetc(in)) != EOF;) bytes.push_back(static_cast<uint8_t>(ch));
    std::fclose(in);
    return bytes;
}

void expect_u16(const std::vector<uint8_t>& b, size_t at, unsigned v) {
    ASSERT_LT(at + 1, b.size());
    EXPECT_EQ(b[at], v & 0xFF) << at;
    EXPECT_EQ(b[at + 1], v >> 8) << at;
}

double read_double(const std::vector<uint8_t>& b, size_t at) {
    uint64_t bits = 0;
    for (int k = 0; k < 8; ++k) bits |= static_cast<uint64_t>(b[at + k]) << (8 * k);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

TEST_F(CurveTest, SideFileGoldenBytes) {
    add_curve(d.doc, {{1, 2, 3}}, {{4, 5, 6}}, {{7, 8, 9}}, 0x12345);
    add_curve(d.doc, {{1, 0, 0}, {2, 0, 0}}, {{0, 1, 0}, {0, 2, 0}}, {{0, 0, 1}, {0, 0, 2}}, 3);
    add_curve(d.doc, {{-1, -2, -3}}, {{0, 0, 0}}, {{0, 0, 0}}, 0);
    ASSERT_EQ(d->curves.current, 0);
    int rc = 0;
    const auto b = write_and_read(d.doc, &rc);
    ASSERT_EQ(rc, 0);
    const size_t expected = 6 + 2 + 6 + 6 + 12 * 8 * (1 + 2 + 1) + 2 + 2 + 48;
    ASSERT_EQ(b.size(), expected);
    EXPECT_EQ(std::memcmp(b.data(), "KUneu\0", 6), 0);
    expect_u16(b, 6, 3);
    expect_u16(b, 8, 1);
    expect_u16(b, 10, 2);
    expect_u16(b, 12, 1);
    expect_u16(b, 14, 0x2345);
    expect_u16(b, 16, 3);
    expect_u16(b, 18, 0);
    // Curve 1: start x, end x, start y, end y, start z, end z, then tangents.
    const double curve1[12] = {1, 1, 2, 2, 3, 3, 4, 7, 5, 8, 6, 9};
    for (int r = 0; r < 12; ++r) EXPECT_DOUBLE_EQ(read_double(b, 20 + 8 * r), curve1[r]) << r;
    // Curve 2: runs of two values; start tangents y run is (1, 2).
    const size_t c2 = 20 + 96;
    EXPECT_DOUBLE_EQ(read_double(b, c2), 1);
    EXPECT_DOUBLE_EQ(read_double(b, c2 + 8), 2);
    EXPECT_DOUBLE_EQ(read_double(b, c2 + 8 * 16), 1);
    EXPECT_DOUBLE_EQ(read_double(b, c2 + 8 * 17), 2);
    EXPECT_DOUBLE_EQ(read_double(b, c2 + 8 * 22), 1);  // end tangents z
    const size_t tail = expected - 52;
    expect_u16(b, tail, 3);
    expect_u16(b, tail + 2, 1);
    for (size_t i = tail + 4; i < expected; ++i) EXPECT_EQ(b[i], 0) << i;
}

TEST_F(CurveTest, SideFileRefusesCountsBeyond16Bits) {
    std::vector<Point3> p(70000, Point3{0, 0, 0});
    ASSERT_EQ(doc_curve_append(d.doc, 70000, p.data(), p.data(), p.data(), p.data(), 0), 1);
    int rc = 0;
    const auto b = write_and_read(d.doc, &rc);
    EXPECT_EQ(rc, -2);
    EXPECT_TRUE(b.empty());
}

TEST_F(CurveTest, FreeAndBezierBlock) {
    add_curve(d.doc, {{1, 2, 3}}, {{0, 0, 0}}, {{0, 0, 0}});
    d->curves.current = 1;
    doc_curves_free(d.doc);
    EXPECT_EQ(d->curves.count, 0);
    EXPECT_EQ(d->curves.rows, nullptr);
    EXPECT_EQ(d->curves.current, 0);
    EXPECT_EQ(doc_curve_append(d.doc, 0, nullptr, nullptr, nullptr, nullptr, 0), -1);
    doc_set_bezier_pair_count(d.doc, 1);
    doc_set_bezier_pair_a(d.doc, 4);
    doc_set_bezier_pair_b(d.doc, 9);
    EXPECT_EQ(doc_bezier_pair_count(*d), 1);
    EXPECT_EQ(doc_bezier_pair_a(*d), 4);
    EXPECT_EQ(doc_bezier_pair_b(*d), 9);
    EXPECT_EQ(doc_curves_in_extents(-1), 0);
    EXPECT_EQ(doc_curves_in_extents(1), 1);
    doc_curves_in_extents(0);
}

}  // namespace KV_FILE_ID
