// Placing a replacement onto its placeholder by reference points: the mode
// adjustment table, translation with a turn in the plan, three-point frames,
// box centres and stretching to the placeholder's distances.
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/grow_array.h"
#include "model/geometry_tables.h"
#include "model/part_boxes.h"
#include "model/part_table.h"
#include "model/ref_points.h"
#include "projectfile/place_replacement.h"
#include "tests/support/test_document.h"
#include "tools/make_sample/kitchen_model.h"

namespace KV_FILE_ID {
using namespace kvtest;

Point3 ref(Document* d, int part, int n) {
    Point3 p{};
    EXPECT_EQ(doc_part_ref_point(*d, part, n, &p.x, &p.y, &p.z), 0) << part << "/" << n;
    return p;
}

void set_ref(Document* d, int part, int n, Point3 p) {
    ASSERT_EQ(doc_part_set_ref_point(d, part, n, p.x, p.y, p.z, 0), 0);
}

void expect_point(const Point3& got, const Point3& want, double tol, const char* what) {
    EXPECT_NEAR(got.x, want.x, tol) << what;
    EXPECT_NEAR(got.y, want.y, tol) << what;
    EXPECT_NEAR(got.z, want.z, tol) << what;
}

// Places `scratch` onto part 1 of `doc` with `mode`; answers the mode used.
int place(Document* doc, Document* scratch, int mode) {
    IntList placeholder{};
    array_int_append(1, &placeholder);
    int parts = 0, groups = 0, enclosing = 0;
    EXPECT_EQ(
        projfile_place_replacement(doc, &mode, scratch, &placeholder, &parts, &groups, &enclosing),
        0);
    array_free(&placeholder);
    return mode;
}

TEST(PlaceReplacement, ModeAdjustmentTable) {
    StartedDocument d;
    // Part n + 1 has n reference points.
    for (int n = 0; n <= 4; ++n)
        ASSERT_GT(kitchen::add_board(d.d, 20.0 * n, 0, 0, 10, 10, 10, 1, n), 0);
    constexpr int kWant[6][5] = {{0, 0, 0, 0, 0}, {0, 1, 1, 1, 1}, {0, 1, 2, 1, 1},
                                 {0, 1, 2, 3, 3}, {0, 1, 4, 4, 4}, {0, 1, 4, 5, 5}};
    for (int mode = 0; mode <= 5; ++mode)
        for (int n = 0; n <= 4; ++n) {
            int m = mode;
            EXPECT_EQ(projfile_adjust_placement_mode(d.d, &m, n + 1), n);
            EXPECT_EQ(m, kWant[mode][n]) << "mode " << mode << ", " << n << " reference points";
        }
}

// Mode 3 needs three points on both sides: a placeholder of two places like
// mode 2, by a translation and a turn about z.
TEST(PlaceReplacement, ModeThreeWithTwoPointsTurnsInThePlan) {
    StartedDocument doc, scratch;
    ASSERT_GT(kitchen::add_board(doc.d, 500, 300, 50, 10, 100, 10, 1, 2), 0);
    set_ref(doc.d, 1, 1, {500, 300, 50});
    set_ref(doc.d, 1, 2, {500, 400, 50});  // 90 degrees in the plan
    ASSERT_GT(kitchen::add_board(scratch.d, 0, 0, 0, 100, 20, 30, 1, 2), 0);

    EXPECT_EQ(place(doc.d, scratch.d, 3), 2);
    ASSERT_EQ(doc->parts.count, 2);
    expect_point(ref(doc.d, 2, 1), {500, 300, 50}, 1e-9, "first reference point");
    expect_point(ref(doc.d, 2, 2), {500, 400, 50}, 1e-9, "second reference point");
    // The board's top corner above its origin: lifted by 50, not tilted.
    Point3 top{};
    doc_point_xyz(*doc.d, 0, doc->parts.entries[2].first_point + 4, &top);
    expect_point(top, {500, 300, 80}, 1e-9, "top corner");
}

TEST(PlaceReplacement, WithoutSourceReferencePointsBoxCentresMeet) {
    StartedDocument doc, scratch;
    ASSERT_GT(kitchen::add_board(doc.d, 1000, 2000, 0, 200, 100, 50, 1, 4), 0);
    ASSERT_GT(kitchen::add_board(scratch.d, 0, 0, 0, 40, 60, 80, 1, 0), 0);
    EXPECT_EQ(place(doc.d, scratch.d, 5), 0);
    double a[6], b[6];
    doc_part_points_box(*doc.d, 1, &a[0], &a[1], &a[2], &a[3], &a[4], &a[5]);
    doc_part_points_box(*doc.d, 2, &b[0], &b[1], &b[2], &b[3], &b[4], &b[5]);
    for (int k = 0; k < 6; k += 2)
        EXPECT_NEAR((a[k] + a[k + 1]) / 2, (b[k] + b[k + 1]) / 2, 1e-9) << "axis " << k / 2;
    EXPECT_NEAR(b[1] - b[0], 40, 1e-9);  // moved, not resized
}

// Mode 4 makes the replacement's distance between its first two reference
// points the placeholder's: the far half moves along that direction.
TEST(PlaceReplacement, ModeFourStretchesTheFarHalf) {
    const struct {
        double placeholder, replacement;
    } cases[] = {{600, 400}, {600, 600}, {300, 500}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.replacement << " onto " << c.placeholder);
        StartedDocument doc, scratch;
        ASSERT_GT(kitchen::add_board(doc.d, 0, 0, 0, c.placeholder, 20, 30, 1, 2), 0);
        ASSERT_GT(kitchen::add_board(scratch.d, 0, 0, 0, c.replacement, 20, 30, 1, 2), 0);
        EXPECT_EQ(place(doc.d, scratch.d, 4), 4);
        const PartEntry& e = doc->parts.entries[2];
        for (int p = e.first_point; p <= e.last_point; ++p) {
            Point3 q{};
            doc_point_xyz(*doc.d, 0, p, &q);
            const int k = p - e.first_point;  // corners 1, 2, 5, 6 lie at the far x
            const bool far = k == 1 || k == 2 || k == 5 || k == 6;
            EXPECT_NEAR(q.x, far ? c.placeholder : 0.0, 1e-9) << "corner " << k + 1;
        }
        expect_point(ref(doc.d, 2, 2), {c.placeholder, 0, 0}, 1e-9, "second reference point");
        expect_point(ref(doc.d, 2, 1), {0, 0, 0}, 1e-9, "first reference point");
    }
}

// Mode 3 on congruent triangles maps the replacement's reference points
// onto the placeholder's.
TEST(PlaceReplacement, ThreePointFramesMapCongruentTriangles) {
    const Point3 source[3] = {{0, 0, 0}, {100, 0, 0}, {30, 50, 20}};
    // Turned 30 degrees about z, then 40 about x, then moved.
    const double cz = std::cos(M_PI / 6), sz = std::sin(M_PI / 6);
    const double cx = std::cos(2 * M_PI / 9), sx = std::sin(2 * M_PI / 9);
    auto turn = [&](Point3 p) {
        const Point3 a{cz * p.x - sz * p.y, sz * p.x + cz * p.y, p.z};
        return Point3{a.x + 700, cx * a.y - sx * a.z - 250, sx * a.y + cx * a.z + 90};
    };
    StartedDocument doc, scratch;
    ASSERT_GT(kitchen::add_board(doc.d, 0, 0, 0, 10, 10, 10, 1, 3), 0);
    ASSERT_GT(kitchen::add_board(scratch.d, 0, 0, 0, 100, 50, 20, 1, 3), 0);
    for (int j = 0; j < 3; ++j) {
        set_ref(doc.d, 1, j + 1, turn(source[j]));
        set_ref(scratch.d, 1, j + 1, source[j]);
    }
    EXPECT_EQ(place(doc.d, scratch.d, 3), 3);
    for (int j = 1; j <= 3; ++j) expect_point(ref(doc.d, 2, j), ref(doc.d, 1, j), 1e-9, "point");
    // The geometry goes with them.
    Point3 corner{};
    doc_point_xyz(*doc.d, 0, doc->parts.entries[2].first_point + 6, &corner);
    expect_point(corner, turn({100, 50, 20}), 1e-9, "far corner");
}

}  // namespace KV_FILE_ID
