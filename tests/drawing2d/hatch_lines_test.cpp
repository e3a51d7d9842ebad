// Hatch line pieces of faces for the vector outputs, and the holes that
// texts and dimensions cut into them: line sets by hatch type on a square,
// holes, scan lines through vertices, patterns, sloped faces, the boxes
// that become holes, and the hatch of a part range as a view shows it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "app/input_context.h"
#include "app/services_used.h"
#include "drawing2d/hatch_generation.h"
#include "drawing2d/hatch_styles.h"
#include "drawing2d/hatch_tables.h"
#include "foundation/renderer_records.h"
#include "model/drawing_units.h"
#include "model/geometry_tables.h"
#include "model/part_info_columns.h"
#include "model/part_table.h"
#include "model/pens.h"
#include "ogl2/view_transform.h"
#include "tests/model/mesh_fixture.h"
#include "tests/support/test_document.h"

namespace KV_FILE_ID {
using namespace kvtest;

// One hatch segment copied out of the list: its two end points as hatch_face returns them, with
// the pen and line type it carries.
struct Piece {
    double x0, y0, z0, x1, y1, z1;
    int pen, lineType;
};

class HatchLines : public ::testing::Test {
protected:
    // A style of the type on the face, spacing in object units.
    void style(int face, int type, double spacing, double angle = 0, int pen = 6,
               int pattern_key = 0) {
        // Builds a style with line type 3 in object units. The face is then pointed at the
        // appended style's key, read back through the index the append returns.
        HatchStyle s{};
        s.type = type;
        s.spacing = spacing;
        s.angle = angle;
        s.pen = pen;
        s.lineType = 3;
        s.objectUnits = 1;
        s.patternKey = pattern_key;
        const int i = hatch_style_append(d.d, &s);
        hatch_set_face_hatch_key(d.d, face, d->hatch_styles[i].key);
    }
    // A face of its own points (a loop per list, holes closed as stored).
    int face(const std::vector<std::array<double, 3>>& points, std::vector<int> list) {
        // List entries are 1-based into the points given here and are shifted past the document's
        // existing points, keeping their sign. With 4 points already stored, {1, 2, 3, 4, -1}
        // becomes {5, 6, 7, 8, -5}, the negative entry closing the loop on its first point. A 0 is
        // put in front to make the list 1-based, and the count passed leaves it out. The new face
        // is the last one, so its number equals the face count.
        const int first = d->points.count;
        for (const auto& p : points) doc_add_point_xyz(d.d, 0, p[0], p[1], p[2]);
        for (int& v : list) v = v > 0 ? v + first : v - first;
        list.insert(list.begin(), 0);
        doc_add_face(d.d, 0, static_cast<int>(list.size()) - 1, list.data());
        return d->faces.count;
    }
    int square() {
        return face({{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}}, {1, 2, 3, 4});
    }

    // The pieces of one face, optionally around boxes (top view).
    std::vector<Piece> pieces(int f, std::vector<ClearanceBox> boxes = {}) {
        // The points array is 1-based, with room for 100 more. hatch_face takes the array, count
        // and capacity by pointer, so the array is freed through that same pointer after the call.
        int n = d->points.count, capacity = n + 100;
        auto* points = static_cast<Point3*>(std::malloc(sizeof(Point3) * (capacity + 1)));
        for (int k = 1; k <= n; ++k) doc_point_xyz_ucs(*d, 0, k, &points[k]);
        ViewTransform vt = ogl2_view_transform_default();
        // A top-view window from -10 to 110 that takes in the whole 0 to 100 square.
        ogl2_camera_set_window(&vt, kViewOrthographic, -10, 110, -10, 110, -1000, 1000);
        HatchSegmentList list{};
        hatch_face(d.d, f, 0, &points, &n, &capacity, static_cast<int>(boxes.size()), boxes.data(),
                   1, boxes.empty() ? 0 : 1, &list, 0, 0, &vt, static_cast<int>(boxes.size()));
        std::vector<Piece> out;
        // The list is 1-based, items 1 to count. Each piece must belong to face f in both face
        // fields.
        for (int i = 1; i <= list.count; ++i) {
            const HatchSegment& s = list.items[i];
            EXPECT_EQ(s.face, f);
            EXPECT_EQ(s.face2, f);
            out.push_back({s.start[0], s.start[1], s.start[2], s.end[0], s.end[1], s.end[2], s.pen,
                           s.lineType});
        }
        std::free(list.items);
        std::free(points);
        return out;
    }
    // Positions of horizontal (along x) pieces, sorted; every piece spans 0..100.
    static std::vector<double> rows(const std::vector<Piece>& ps, int line_type = 0) {
        std::vector<double> ys;
        for (const Piece& p : ps) {
            if (std::fabs(p.y0 - p.y1) > 1e-6) continue;
            if (line_type && p.lineType != line_type) continue;
            EXPECT_NEAR(std::min(p.x0, p.x1), 0, 1e-6);
            EXPECT_NEAR(std::max(p.x0, p.x1), 100, 1e-6);
            ys.push_back(p.y0);
        }
        std::sort(ys.begin(), ys.end());
        return ys;
    }
    static void expect_near(const std::vector<double>& got, const std::vector<double>& want) {
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-6) << i;
    }

    StartedDocument d;
};

TEST_F(HatchLines, LineSetsByType) {
    // At spacing 10 on the 100-unit square the lines fall at 10 to 90; none lies on the edges 0 or
    // 100.
    const std::vector<double> tens = {10, 20, 30, 40, 50, 60, 70, 80, 90};
    {
        SCOPED_TRACE("regular");
        const int f = square();
        style(f, 1, 10);
        const auto ps = pieces(f);
        EXPECT_EQ(ps.size(), 9u);
        expect_near(rows(ps), tens);
        for (const Piece& p : ps) {
            EXPECT_EQ(p.pen, 6);
            EXPECT_EQ(p.lineType, 3);
        }
    }
    {
        SCOPED_TRACE("grid");
        const int f = square();
        style(f, 2, 10);
        const auto ps = pieces(f);
        // Nine rows plus nine columns at the same positions make 18 pieces.
        ASSERT_EQ(ps.size(), 18u);
        expect_near(rows(ps), tens);
        std::vector<double> xs;
        for (const Piece& p : ps)
            if (std::fabs(p.x0 - p.x1) < 1e-6) xs.push_back(p.x0);
        std::sort(xs.begin(), xs.end());
        expect_near(xs, tens);
    }
    {
        SCOPED_TRACE("concrete");
        const int f = square();
        style(f, 7, 10);
        const auto ps = pieces(f);
        // Concrete alternates line types by row: type 2 at 10, 30 and so on to 90, and type 1 at
        // 20, 40, 60 and 80. That is nine pieces in all, none in the style's line type 3.
        expect_near(rows(ps, 1), {20, 40, 60, 80});
        expect_near(rows(ps, 2), {10, 30, 50, 70, 90});
        EXPECT_EQ(ps.size(), 9u);
    }
    {
        SCOPED_TRACE("filled");
        // The filled step depends on this pen's width and is expected to be 0.225 times the
        // viewport scale factor.
        doc_set_pen_width(d.d, 6, 0.3);
        const int f = square();
        style(f, 5, 10, 30);
        const auto ps = pieces(f);
        const double step = 0.225 * unit_viewport_scale_factor(*d, 0, 0, 0);
        const std::vector<double> ys = rows(ps);
        ASSERT_GE(ys.size(), 2u);
        // Every piece is horizontal even though the style's angle is 30, and all are in line type
        // 1.
        EXPECT_EQ(ys.size(), ps.size()) << "at angle 0";
        EXPECT_NEAR(ys[1] - ys[0], step, 1e-9);
        for (const Piece& p : ps) EXPECT_EQ(p.lineType, 1);
    }
}

TEST_F(HatchLines, LinesStopAtAHole) {
    const int f = face({{0, 0, 0},
                        {100, 0, 0},
                        {100, 100, 0},
                        {0, 100, 0},
                        {35, 35, 0},
                        {65, 35, 0},
                        {65, 65, 0},
                        {35, 65, 0}},
                       {1, 2, 3, 4, -1, 5, 6, 7, 8, -5});
    style(f, 1, 10);
    const auto ps = pieces(f);
    // y = 40, 50, 60 cross the hole: two pieces each; the other rows one.
    EXPECT_EQ(ps.size(), 12u);
    // The row at y 50 gives 0 to 35 and 65 to 100, stopping at the hole's sides.
    std::vector<std::pair<double, double>> middle;
    for (const Piece& p : ps)
        if (std::fabs(p.y0 - 50) < 1e-9) middle.push_back(std::minmax(p.x0, p.x1));
    std::sort(middle.begin(), middle.end());
    ASSERT_EQ(middle.size(), 2u);
    EXPECT_NEAR(middle[0].first, 0, 1e-9);
    EXPECT_NEAR(middle[0].second, 35, 1e-9);
    EXPECT_NEAR(middle[1].first, 65, 1e-9);
    EXPECT_NEAR(middle[1].second, 100, 1e-9);
}

TEST_F(HatchLines, ScanLinesThroughVerticesGiveTheSamePiecesEveryRun) {
    // A diamond: y = 50 runs through two vertices, and a notch whose tip
    // touches y = 30 from above.
    const int f = face(
        {{50, 0, 0}, {100, 50, 0}, {50, 100, 0}, {0, 50, 0}, {40, 10, 0}, {45, 30, 0}, {50, 10, 0}},
        {1, 2, 3, 4, 5, 6, 7});
    style(f, 1, 10);
    // The loop goes round the diamond, then through the notch points (40,10), (45,30) and (50,10)
    // back to the start. The notch's tip at y 30 therefore points up into the face.
    const auto first = pieces(f);
    std::vector<Piece> middle;
    for (const Piece& p : first)
        if (std::fabs(p.y0 - 50) < 1e-9) middle.push_back(p);
    ASSERT_EQ(middle.size(), 1u);
    EXPECT_NEAR(std::min(middle[0].x0, middle[0].x1), 0, 1e-9);
    EXPECT_NEAR(std::max(middle[0].x0, middle[0].x1), 100, 1e-9);
    int at30 = 0;
    for (const Piece& p : first) at30 += std::fabs(p.y0 - 30) < 1e-9 ? 1 : 0;
    EXPECT_EQ(at30, 1) << "touching the notch's tip does not split the line";
    // A second run must give the same pieces in the same order with bit-equal coordinates, because
    // EXPECT_EQ compares the doubles exactly.
    const auto second = pieces(f);
    ASSERT_EQ(second.size(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(second[i].x0, first[i].x0);
        EXPECT_EQ(second[i].y1, first[i].y1);
    }
}

TEST_F(HatchLines, PatternsTileTheFaceAndAZeroTileDrawsNothing) {
    Drawing2D p;
    hatch_pattern_init(&p);
    // The pattern's arrays are 1-based. It has one segment from (0,5) to (20,5) in line type 4 and
    // pen 9.
    ASSERT_EQ(hatch_pattern_alloc(2, 1, 1, 0, &p), 0);
    p.pointCount = 2;
    p.segmentCount = 1;
    p.fileCount = 1;
    p.points[1][0] = 0;
    p.points[1][1] = 5;
    p.points[2][0] = 20;
    p.points[2][1] = 5;
    p.segmentStart[1] = 1;
    p.segmentEnd[1] = 2;
    p.segmentLineType[1] = 4;
    p.segmentPen[1] = 9;
    // The file box gives a 20 by 10 tile, which on the 100 square makes five tiles a row and ten
    // rows, 50 pieces. The second pattern differs only in having a zero width.
    p.fileBoxes[1][1] = 20;
    p.fileBoxes[1][3] = 10;
    const int tiled = hatch_pattern_append(d.d, &p);
    p.fileBoxes[1][1] = 0;
    const int flat = hatch_pattern_append(d.d, &p);
    hatch_pattern_free(&p);

    const int f = square();
    style(f, 6, 0, 0, 0, d->hatch_patterns[tiled].key);
    // The style just appended sits at index hatch_style_count and its line type is cleared here.
    // The pieces still come out in the segment's line type 4 and pen 9, not the style's pen 0.
    d->hatch_styles[d->hatch_style_count].lineType = 0;
    const auto ps = pieces(f);
    // Ten rows of five tiles; every piece inside the face, 20 long, in the
    // segment's own pen and line type.
    EXPECT_EQ(ps.size(), 50u);
    for (const Piece& q : ps) {
        EXPECT_NEAR(std::fabs(q.x1 - q.x0), 20, 1e-6);
        EXPECT_NEAR(q.y0, q.y1, 1e-6);
        EXPECT_EQ(q.pen, 9);
        EXPECT_EQ(q.lineType, 4);
        EXPECT_GE(std::min(q.x0, q.x1), -1e-6);
        EXPECT_LE(std::max(q.x0, q.x1), 100 + 1e-6);
    }
    const int g = square();
    style(g, 6, 0, 0, 0, d->hatch_patterns[flat].key);
    // A tile of zero width makes no pieces.
    EXPECT_TRUE(pieces(g).empty());
}

TEST_F(HatchLines, ContourAndFallLinesFollowASlopedFace) {
    // z rises by 0.5 along x.
    const std::vector<std::array<double, 3>> slope = {
        {0, 0, 0}, {100, 0, 50}, {100, 100, 50}, {0, 100, 0}};
    const int contour = face(slope, {1, 2, 3, 4});
    // Contour lines come every 10 in height. z runs from 0 to 50, so they lie at 10, 20, 30 and
    // 40, with none on the edges.
    style(contour, 3, 10);
    const auto cs = pieces(contour);
    std::vector<double> heights;
    for (const Piece& p : cs) {
        EXPECT_NEAR(p.z0, p.z1, 1e-6) << "a contour line keeps its height";
        heights.push_back(p.z0);
    }
    std::sort(heights.begin(), heights.end());
    expect_near(heights, {10, 20, 30, 40});

    const int fall = face(slope, {1, 2, 3, 4});
    // Fall lines run along x at a fixed y, rising 0.5 in z for each unit of x, which is the face's
    // slope.
    style(fall, 4, 10);
    const auto fs = pieces(fall);
    ASSERT_FALSE(fs.empty());
    for (const Piece& p : fs) {
        EXPECT_NEAR(p.y0, p.y1, 1e-6) << "down the slope";
        EXPECT_NEAR((p.z1 - p.z0) / (p.x1 - p.x0), 0.5, 1e-6);
    }
}

// ---- clearance ---------------------------------------------------------------------------

ClearanceBox box(double cx, double cy, double w, double h) {
    // The four corners start at the lower left and go anticlockwise, x values first, then y
    // values.
    return ClearanceBox{{cx - w / 2, cx + w / 2, cx + w / 2, cx - w / 2},
                        {cy - h / 2, cy - h / 2, cy + h / 2, cy + h / 2}};
}

TEST_F(HatchLines, BoxesBecomeEnlargedHolesInsideTheFaceOnly) {
    const struct {
        const char* what;
        std::vector<ClearanceBox> boxes;
        double x0, x1, y0, y1;  // the expected hole; x0 > x1 for none
    } cases[] = {
        {"one box", {box(50, 50, 10, 4)}, 44, 56, 47.6, 52.4},
        {"over the edge", {box(98, 50, 10, 4)}, 1, 0, 0, 0},
        {"two overlapping", {box(45, 50, 10, 4), box(52, 51, 10, 4)}, 39, 58, 47.6, 53.4},
    };
    // One box 10 by 4 at (50,50) covers 45 to 55 by 48 to 52. Its hole comes out 1 wider on each
    // side in x and 0.4 in y, giving 44 to 56 by 47.6 to 52.4. A box at x 98 reaches 103, past the
    // face's edge at 100, so no hole is cut. Two overlapping boxes, 40 to 50 by 48 to 52 and 47 to
    // 57 by 49 to 53, make one hole 39 to 58 by 47.6 to 53.4.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int f = square();
        style(f, 1, 1);
        const auto ps = pieces(f, c.boxes);
        double lo_x = 1e9, hi_x = -1e9, lo_y = 1e9, hi_y = -1e9;
        int split_rows = 0;
        for (const Piece& p : ps) {
            const double a = std::min(p.x0, p.x1), b = std::max(p.x0, p.x1);
            // A piece shorter than the full width was cut by the hole. A piece that starts after 0
            // begins at the hole's right side; one that ends before 100 stops at its left side.
            if (b - a < 100 - 1e-6) {
                // A row cut by the hole ends or starts at its side.
                ++split_rows;
                if (a > 1e-6) lo_x = std::min(lo_x, a), hi_x = std::max(hi_x, a);
                if (b < 100 - 1e-6) lo_x = std::min(lo_x, b);
                lo_y = std::min(lo_y, p.y0);
                hi_y = std::max(hi_y, p.y0);
            }
        }
        if (c.x0 > c.x1) {
            EXPECT_EQ(split_rows, 0) << "the hatch runs through the box";
            // Spacing 1 gives the 99 rows at y 1 to 99, each left whole.
            EXPECT_EQ(ps.size(), 99u);
            continue;
        }
        EXPECT_NEAR(lo_x, c.x0, 1e-6);
        EXPECT_NEAR(hi_x, c.x1, 1e-6);
        // Rows at whole y strictly inside the hole's height are split.
        EXPECT_NEAR(lo_y, std::ceil(c.y0), 1e-9);
        EXPECT_NEAR(hi_y, std::floor(c.y1), 1e-9);
    }
}

TEST_F(HatchLines, NoBoxesAreCollectedWithTextsAndDimensionsOff) {
    d->text2d_switch = 0;
    d->dimension_switch = 0;
    // capacity -1 and last 5 are preset so the call's writes show. The call reports 0 and sets
    // capacity to 2 and last to -1 when it takes no boxes.
    int capacity = -1, last = 5;
    ClearanceBox* boxes = nullptr;
    ViewTransform vt = ogl2_view_transform_default();
    EXPECT_EQ(hatch_collect_boxes(d.d, &capacity, &last, &boxes, 1, &vt, 0, 0, 0, 0), 0);
    EXPECT_EQ(capacity, 2);
    EXPECT_EQ(last, -1);
    // Freed whether or not the call allocated any boxes.
    std::free(boxes);
}

// A single-part viewport's hatch: the part range of three parts, hatched
// faces seen from above and from the front.
class HatchPartRange : public HatchLines {
protected:
    void SetUp() override {
        // Part 1: a floor (top view) and a wall at y = 0 (front view).
        const int a = add_mesh_part(
            d.d, {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}, {100, 0, 100}, {0, 0, 100}},
            {{1, 2, 3, 4}, {1, 6, 5, 2}});
        floor_ = doc_part_first_face(*d, a);
        // The wall is taken as the face after the floor, in the order the faces are given to
        // add_mesh_part.
        wall_ = floor_ + 1;
        style(floor_, 1, 10);
        style(wall_, 1, 10);
        // Part 2: a floor on a layer that is switched off.
        const int b = add_mesh_part(d.d, {{0, 0, 5}, {100, 0, 5}, {100, 100, 5}, {0, 100, 5}},
                                    {{1, 2, 3, 4}});
        hidden_ = doc_part_first_face(*d, b);
        style(hidden_, 1, 10);
        doc_part_set_layer(d.d, b, 7);
        // Layer 7 is hidden by setting its visible flag to '0'; the test later sets '1' to show it
        // again.
        d->layers.flags.visible[7] = '0';
        // Part 3: a floor with only a coating text.
        const int c = add_mesh_part(d.d, {{0, 0, 9}, {100, 0, 9}, {100, 100, 9}, {0, 100, 9}},
                                    {{1, 2, 3, 4}});
        coated_ = doc_part_first_face(*d, c);
        hatch_set_face_covering_text(d.d, coated_, "Oak");
        // A style of type 9 with spacing 0, on the face that carries the coating text.
        style(coated_, 9, 0);
    }
    std::vector<HatchSegment> range(int view_type, int clear = 0, int first = 1, int last = 0) {
        ViewTransform vt = ogl2_view_transform_default();
        ogl2_camera_set_window(&vt, kViewOrthographic, -10, 110, -10, 110, -1000, 1000);
        HatchSegmentList list{};
        // A last of 0 means through the document's last face.
        EXPECT_EQ(hatch_draw_part_range(d.d, first, last ? last : d->faces.count, view_type, 0, 0,
                                        &vt, &list, clear, 0, 0),
                  0);
        // The list is 1-based; with no items the vector is empty.
        std::vector<HatchSegment> out(list.items ? list.items + 1 : nullptr,
                                      list.items ? list.items + 1 + list.count : nullptr);
        std::free(list.items);
        return out;
    }
    // One entry per run of consecutive segments of the same face, so the result shows which faces
    // appear and in what order.
    static std::vector<int> faces_of(const std::vector<HatchSegment>& ss) {
        std::vector<int> fs;
        for (const HatchSegment& s : ss)
            if (fs.empty() || fs.back() != s.face) fs.push_back(s.face);
        return fs;
    }
    int floor_ = 0, wall_ = 0, hidden_ = 0, coated_ = 0;
};

TEST_F(HatchPartRange, EachViewGetsTheHatchOfTheFacesItSeesOfVisibleParts) {
    // A cancel left over from before does not stop the range.
    ui2_abort_flag(1);
    // View type 1 is from above, 2 from the front and 4 axonometric, as the messages below say.
    const auto top = range(1);
    EXPECT_EQ(faces_of(top), std::vector<int>{floor_}) << "the wall is edge-on from above";
    EXPECT_EQ(top.size(), 9u);
    EXPECT_EQ(ui2_abort_flag(-1), 0);
    const auto front = range(2);
    EXPECT_EQ(faces_of(front), std::vector<int>{wall_}) << "the floors are edge-on from the front";
    EXPECT_EQ(front.size(), 9u);
    // An axonometric view sees both faces of the visible part.
    EXPECT_EQ(faces_of(range(4)), (std::vector<int>{floor_, wall_}));

    d->layers.flags.visible[7] = '1';
    // With layer 7 visible again the hidden floor joins the top view, while the coated floor on
    // its own still gives nothing.
    EXPECT_EQ(faces_of(range(1)), (std::vector<int>{floor_, hidden_}));
    EXPECT_TRUE(range(1, 0, coated_, coated_).empty()) << "a coating text draws no lines";
}

}  // namespace KV_FILE_ID
