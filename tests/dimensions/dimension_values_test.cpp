// Parametric dimension values: the plain stretch beyond one or more planes
// (axis, plane and 3D types), the fitted stretch of a placeholder's
// replacement, the value asked through the parameter value dialog, and the
// stretch at division positions with rigid and proportional zones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dialogs/value_entry.h"
#include "dimensions/dimension_accessors.h"
#include "dimensions/dimension_geometry.h"
#include "dimensions/dimension_stretch.h"
#include "dimensions/dimension_table.h"
#include "dimensions/dimension_values.h"
#include "foundation/grow_array.h"
#include "model/geometry_tables.h"
#include "model/groups.h"
#include "model/part_table.h"
#include "model/ref_points.h"
#include "model/scales_images.h"
#include "model/services_used.h"
#include "platform/message_box.h"
#include "projectfile/undo.h"
#include "test_document.h"

namespace KV_FILE_ID {
using namespace kvtest;

// Checks how a linear, aligned or 3D dimension's value is applied to a small document: the plain
// stretch beyond one or more planes, the fitted stretch that follows a replacement's reference
// points, the asked value, the division positions with rigid and proportional zones, and the
// section bookkeeping underneath. The fixture builds parts from points, groups with one reference
// point and dimension records, and collects them in the parts and groups lists that dim_set_value
// moves. Each test then sets a value and checks where the points, the part and group reference
// points and other dimensions' texts end up, and that the dimension measures the new value. The
// message box and value dialog are scripted: answers and texts are queued before a call and the
// prompts are recorded for inspection. Table tests swap a fresh StartedDocument into d for each
// case and swap it back afterwards, so every case numbers its points from 1.
struct Xyz {
    double x, y, z;
};

// Reference to document point p; it differs from part_ref only in the fields it fills, with 1
// rather than 2 in the first.
DimensionRef point_ref(int p) {
    return DimensionRef{1, p, 0, 0, 0};
}
// Reference to reference point n of part `part`, numbered from 1 in the order the points were
// added by part().
DimensionRef part_ref(int part, int n) {
    return DimensionRef{2, 0, part, n, 0};
}

// The parts and groups lists are passed to every dim_set_value call as the parts to stretch and
// the groups to move; TearDown frees them.
class DimensionValues : public ::testing::Test {
protected:
    StartedDocument d;
    IntList parts{}, groups{};
    Document* doc() { return d.d; }

    // Scripted message boxes never block, and the modified flag is reset so a test can tell
    // whether its own call took an undo checkpoint.
    void SetUp() override {
        platform_message_box_set_scripted(true);
        dlg_value_entry_clear();
        // No snapshot files: the checkpoint only marks the project modified.
        projfile_undo_snapshots_armed(0);
        projfile_fresh_document_flag(0);
        projfile_modified_flag(0);
    }
    // Undoes the scripting and clears any unanswered queued texts, so the next test starts with an
    // empty queue.
    void TearDown() override {
        array_free(&parts);
        array_free(&groups);
        dlg_value_entry_clear();
        platform_message_box_set_scripted(false);
        projfile_modified_flag(0);
    }

    // A part of the points with reference points, added to the stretched parts.
    int part(const std::vector<Xyz>& points, const std::vector<Xyz>& refs = {}) {
        // Number the first new point will get; the part then spans fp through the last point
        // added.
        const int fp = d->points.count + 1;
        for (const Xyz& p : points) doc_add_point_xyz(doc(), 0, p.x, p.y, p.z);
        // The new part is appended to parts, so every later set() in the test stretches it as
        // well.
        const int n = doc_add_part_with_entry(doc(), 1, 1, fp, d->points.count, 1, 0, 0, 0);
        for (const Xyz& r : refs) doc_part_add_ref_point(doc(), n, r.x, r.y, r.z, 0);
        array_int_append(n, &parts);
        return n;
    }
    // A group of the part with one reference point, added to the moved groups.
    int group(int of_part, Xyz at) {
        // The member array is passed to doc_group_new exactly as shown, with the part in its
        // second cell.
        const int members[2] = {0, of_part};
        const int g = doc_group_new(doc(), 1, members);
        // A positive group number means the group was made; the reference point is then set as the
        // group's first.
        EXPECT_GT(g, 0);
        EXPECT_EQ(doc_group_set_ref_point(doc(), g, 1, at.x, at.y, at.z, 0), 0);
        doc_group_ref_point_count(doc(), g, 1);
        array_int_append(g, &groups);
        return g;
    }
    int free_point(Xyz p) { return doc_add_point_xyz(doc(), 0, p.x, p.y, p.z); }
    // Appends a record and fills only what the tests rely on; text_ratio places the text along the
    // line and, without a plain stretch, also fixes the division position (ratio 0.3 on 0..100
    // divides at 30). snprintf cuts the name to the field and ends it with a terminator.
    int linear(int type, int plane, DimensionRef a, DimensionRef b, double ratio = 0.5,
               const char* name = "") {
        const int n = dim_add(doc());
        Dimension& r = d->dims.records[n];
        r.type = type;
        r.plane = plane;
        r.ref1 = a;
        r.ref2 = b;
        r.line_distance = 10;
        r.text_height = 2.5;
        r.in_object_units = 1;
        r.layer = 1;
        r.text_ratio = ratio;
        std::snprintf(r.name, sizeof r.name, "%s", name);
        return n;
    }
    // Measures through the camera of the dimension's own plane; a result that does not come back
    // valid fails the test.
    double measured(int n) {
        const ViewTransform camera = dim_plane_camera(doc(), n);
        int valid = 0;
        const double v = dim_measured_length(doc(), DimensionKey{0, 0, n, 0}, &camera, &valid);
        EXPECT_EQ(valid, 1);
        return v;
    }
    // Sets the value as a merge would (mode 0), given or asked.
    int set(int n, double* value, int known, int plain = 1, int sections = 1,
            double* direction = nullptr, int mode = 0, int ref_part = 0, int r1 = 0, int r2 = 0) {
        return dim_set_value(doc(), mode, n, 0, "", sections, value, known, ref_part, r1, r2,
                             &parts, &groups, nullptr, 0, nullptr, direction, plain);
    }
    // Read in user coordinates, so with a user system on, before and after values are compared in
    // the same frame.
    Xyz point(int p) {
        Xyz q{};
        doc_point_ucs(*doc(), 0, p, &q.x, &q.y, &q.z);
        return q;
    }
    Xyz part_ref_point(int part, int n) {
        Xyz q{};
        doc_part_ref_point(*doc(), part, n, &q.x, &q.y, &q.z);
        return q;
    }
    Xyz group_ref_point(int g, int n) {
        Xyz q{};
        doc_group_ref_point(*doc(), g, n, &q.x, &q.y, &q.z);
        return q;
    }
};

// Where the points of a row along x end up: each listed x moved by the
// shares of the planes below it.
double shifted(double x, const std::vector<double>& planes, double share) {
    double out = x;
    for (double p : planes)
        if (x > p) out += share;
    return out;
}

// ---- the plain stretch -------------------------------------------------------------------

TEST_F(DimensionValues, APlainStretchMovesWhatLiesBeyondItsPlanesAndTheDimensionMeasuresTheValue) {
    // Planes are where the stretch splits the row of 0..100: ratio 0.3 puts it at 30 when drawn
    // left to right and at 70 when drawn right to left, so the ratio counts from the first point.
    // Ratio 1.7 falls outside the line and the plane is 50; three sections of 130 split at 25, 50
    // and 75.
    const struct Case {
        const char* what;
        bool reversed;
        double ratio;
        int sections;
        double value;
        std::vector<double> planes;
    } cases[] = {
        {"middle", false, 0.5, 1, 120, {50}},
        {"drawn right to left", true, 0.5, 1, 120, {50}},
        {"ratio 0.3", false, 0.3, 1, 120, {30}},
        {"ratio 0.3 right to left", true, 0.3, 1, 120, {70}},
        {"ratio outside the line", false, 1.7, 1, 120, {50}},
        {"three sections", false, 0.2, 3, 130, {75, 50, 25}},
        {"shrinking", false, 0.5, 1, 90, {50}},
    };
    const std::vector<double> xs = {-5, 0, 10, 25, 30, 40, 50, 60, 70, 75, 90, 100, 110};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fresh document takes the place of d for this case; the swap back at the end leaves
        // the case's document to be destroyed with fresh.
        StartedDocument fresh;
        std::swap(d.d, fresh.d);
        array_free(&parts);
        array_free(&groups);
        std::vector<Xyz> row;
        for (double x : xs) row.push_back({x, 5, 0});
        // Reference points 1 and 2 at 0 and 100 are the dimension's ends; 3 at 50 lies on the
        // plane and must stay, 4 at 80 must move.
        const int board = part(row, {{0, 0, 0}, {100, 0, 0}, {50, 0, 0}, {80, 0, 0}});
        const int g = group(board, {60, 0, 0});
        const int n = c.reversed ? linear(1, 1, part_ref(board, 2), part_ref(board, 1), c.ratio)
                                 : linear(1, 1, part_ref(board, 1), part_ref(board, 2), c.ratio);
        double value = c.value;
        EXPECT_EQ(set(n, &value, 1, 1, c.sections), 1);
        // One section of 120 gives a share of 20; three sections of 130 give 10 each; shrinking to
        // 90 gives -10, so points beyond move left.
        const double share = (c.value - 100) / c.sections;
        for (std::size_t k = 0; k < xs.size(); ++k) {
            const Xyz p = point(static_cast<int>(k) + 1);
            EXPECT_DOUBLE_EQ(p.x, shifted(xs[k], c.planes, share)) << "x " << xs[k];
            EXPECT_DOUBLE_EQ(p.y, 5);
        }
        EXPECT_DOUBLE_EQ(part_ref_point(board, 3).x, shifted(50, c.planes, share));
        EXPECT_DOUBLE_EQ(part_ref_point(board, 4).x, shifted(80, c.planes, share));
        EXPECT_DOUBLE_EQ(group_ref_point(g, 1).x, shifted(60, c.planes, share));
        EXPECT_NEAR(measured(n), c.value, 1e-9);
        // Reading the modified flag with -1 shows whether the change took its undo checkpoint.
        EXPECT_EQ(projfile_modified_flag(-1), 1);  // an undo checkpoint was taken
        std::swap(d.d, fresh.d);
    }
}

// The aligned dimension runs 50 along the direction (0.6, 0.8); its middle plane is at t = 25, so
// t 26, 40 and 50 move 10 along the diagonal and t 24 stays.
TEST_F(DimensionValues, AlignedAnd3DDimensionsStretchAlongTheirDirection) {
    // A row along the diagonal (3, 4) / 5; the dimension from 0 to 50 along it.
    const std::vector<double> ts = {0, 10, 24, 26, 40, 50};
    std::vector<Xyz> row;
    for (double t : ts) row.push_back({0.6 * t, 0.8 * t, 0});
    const int board = part(row);
    const int aligned = linear(2, 1, point_ref(1), point_ref(6));
    double value = 60;
    EXPECT_EQ(set(aligned, &value, 1), 1);
    for (std::size_t k = 0; k < ts.size(); ++k) {
        const double t = ts[k] > 25 ? ts[k] + 10 : ts[k];
        EXPECT_NEAR(point(static_cast<int>(k) + 1).x, 0.6 * t, 1e-9);
        EXPECT_NEAR(point(static_cast<int>(k) + 1).y, 0.8 * t, 1e-9);
    }
    EXPECT_NEAR(measured(aligned), 60, 1e-9);

    // A 3D dimension along z between points of the board, set off along x.
    const int low = free_point({0, 0, 0}), high = free_point({0, 0, 40});
    const int side = free_point({10, 0, 0});
    const int fp = d->points.count + 1;
    for (double z : {0.0, 15.0, 25.0, 40.0}) doc_add_point_xyz(doc(), 0, 0, 0, z);
    const int column = doc_add_part_with_entry(doc(), 1, 1, fp, d->points.count, 1, 0, 0, 0);
    // Only the column is stretched, so the earlier board keeps its points.
    array_free(&parts);
    array_int_append(column, &parts);
    // Type 5 in plane 2, measured from the column's first point to its last.
    const int spatial = linear(5, 2, point_ref(fp), point_ref(fp + 3));
    Dimension& r = d->dims.records[spatial];
    r.ref3 = point_ref(low);
    r.ref4 = point_ref(high);
    r.direction_points[0] = low;
    r.direction_points[1] = side;
    ASSERT_NEAR(measured(spatial), 40, 1e-9);
    double direction[3] = {0, 0, 0};
    value = 50;
    // The stretch direction comes back as +z, and the middle plane at z 20 moves the points at 25
    // and 40 by 10, to 35 and 50.
    EXPECT_EQ(set(spatial, &value, 1, 1, 1, direction), 1);
    EXPECT_NEAR(direction[0], 0, 1e-12);
    EXPECT_NEAR(direction[1], 0, 1e-12);
    EXPECT_NEAR(direction[2], 1, 1e-12);
    const double want[] = {0, 15, 35, 50};
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(point(fp + k).z, want[k], 1e-9);
    EXPECT_NEAR(measured(spatial), 50, 1e-9);
    (void)board;
}

// A value only 1e-9 off the current 100 counts as unchanged: the call succeeds, nothing moves, no
// checkpoint is taken, and the highlight reads back 0.
TEST_F(DimensionValues, NothingChangesForAnUnchangedValueOrADimensionWithoutLength) {
    const int board = part({{0, 0, 0}, {60, 0, 0}, {100, 0, 0}});
    const int n = linear(1, 1, point_ref(1), point_ref(3));
    dim_set_highlight(doc(), n, 1);
    double value = 100 + 1e-9;
    EXPECT_EQ(set(n, &value, 1), 1);
    EXPECT_DOUBLE_EQ(point(2).x, 60);
    EXPECT_EQ(projfile_modified_flag(-1), 0);  // no undo checkpoint
    EXPECT_EQ(dim_highlight(doc(), n, 0), 0);

    // Angular and radial dimensions, and a linear one of zero length.
    const int angular = linear(3, 1, point_ref(1), point_ref(3));
    const int radial = linear(4, 1, point_ref(1), point_ref(3));
    const int empty = linear(1, 1, point_ref(1), point_ref(1));
    for (int k : {angular, radial, empty}) {
        value = 150;
        EXPECT_EQ(set(k, &value, 1), -1) << k;
        EXPECT_EQ(set(k, &value, 0), -1) << k;  // refused before it asks
    }
    // No prompt was recorded, so refusal comes before the dialog.
    EXPECT_TRUE(dlg_value_entry_prompts().empty());
    EXPECT_DOUBLE_EQ(point(3).x, 100);
    EXPECT_EQ(projfile_modified_flag(-1), 0);
    (void)board;
}

// ---- the value dialog --------------------------------------------------------------------

TEST_F(DimensionValues, TheValueDialogAnswersTheValueOrCancelsOrRefuses) {
    // answer 1 presses OK and 2 Cancel; with no text queued, OK takes the current length of 100.
    // Zero and text that is no length are refused with -1, cancel returns -2, and in each of these
    // the far point stays at 100.
    const struct Case {
        const char* what;
        int answer;  // 1 OK, 2 Cancel
        const char* text;
        int result;
        double far_x;
    } cases[] = {
        {"a length", 1, "130", 1, 130},
        {"an expression", 1, "100+20", 1, 120},
        {"nothing typed: the current length", 1, nullptr, 1, 100},
        {"zero", 1, "0", -1, 100},
        {"no length", 1, "wide", -1, 100},
        {"cancel", 2, nullptr, -2, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartedDocument fresh;
        std::swap(d.d, fresh.d);
        array_free(&parts);
        part({{0, 0, 0}, {100, 0, 0}});
        const int n = linear(1, 1, point_ref(1), point_ref(2));
        dim_set_highlight(doc(), n, 1);
        dlg_value_entry_clear();
        platform_message_box_queue_answer(c.answer);
        if (c.text) dlg_value_entry_queue_text(c.text);
        // -7 is only checked on success, where it must have been replaced by the length used.
        double value = -7;
        EXPECT_EQ(set(n, &value, 0), c.result);
        EXPECT_DOUBLE_EQ(point(2).x, c.far_x);
        // Exactly one prompt per case, refused answers included.
        EXPECT_EQ(dlg_value_entry_prompts().size(), 1u);
        if (c.result != 1) {
            EXPECT_EQ(dim_highlight(doc(), n, 0), 0);
        } else {
            EXPECT_DOUBLE_EQ(value, c.far_x);
        }
        std::swap(d.d, fresh.d);
    }
}

// An empty text shows the dialog again: two answers and texts are queued, and the second, 140, is
// used.
TEST_F(DimensionValues, TheDialogIsShownAgainWhileTheTextIsEmpty) {
    part({{0, 0, 0}, {100, 0, 0}});
    const int n = linear(1, 1, point_ref(1), point_ref(2));
    platform_message_box_queue_answer(1);
    dlg_value_entry_queue_text("");
    platform_message_box_queue_answer(1);
    dlg_value_entry_queue_text("140");
    double value = 0;
    EXPECT_EQ(set(n, &value, 0), 1);
    EXPECT_EQ(dlg_value_entry_prompts().size(), 2u);
    EXPECT_DOUBLE_EQ(point(2).x, 140);
}

// 49 cells of 25 bytes are filled with 'x' and have no terminators, and the count passed is 500;
// the label must still stay within 24 bytes.
TEST_F(DimensionValues, OfferedValuesAreCutToTheirCellsAtAWholeCharacter) {
    part({{0, 0, 0}, {100, 0, 0}});
    const int n = linear(1, 1, point_ref(1), point_ref(2));
    // Cells filled to the last byte, without terminators, and an overlong count.
    char values[49][25];
    std::memset(values, 'x', sizeof values);
    // Exactly 25 bytes are copied: "Breite " is 7 bytes and nine two-byte characters fill the
    // other 18, so the literal's terminator is left out.
    std::memcpy(values[0],
                "Breite \xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4",
                25);
    platform_message_box_queue_answer(1);
    dlg_value_entry_queue_text("125");
    double value = 0;
    // Called directly because set() passes no offered values.
    EXPECT_EQ(dim_set_value(doc(), 0, n, 0, "", 1, &value, 0, 0, 0, 0, &parts, &groups, nullptr,
                            500, values, nullptr, 1),
              1);
    ASSERT_EQ(dlg_value_entry_prompts().size(), 1u);
    const std::string label = dlg_value_entry_prompts()[0];
    EXPECT_LE(label.size(), 24u);
    EXPECT_EQ(label.rfind("Breite ", 0), 0u);
    EXPECT_EQ((label.size() - 7) % 2, 0u);  // whole two-byte characters only
    EXPECT_DOUBLE_EQ(point(2).x, 125);
}

// ---- the fitted stretch ------------------------------------------------------------------

TEST_F(DimensionValues, AFittedStretchFollowsTheReplacementsReferencePoints) {
    // Mode 2 with the board's reference points 1 and 2. With the dimension (0 to 100, ratio 0.3)
    // the plane is 30 and points above it move +20. Against it the points run 100 to 0 and ratio
    // 0.7 counts from the second point as 0.3, putting the plane at 70; points below it move -20,
    // so 0 ends at -20 and the length is still 120.
    const struct Case {
        const char* what;
        bool against;  // reference points 1 -> 2 run against the dimension
        double plane;
        double move;  // of the points beyond it
        bool beyond_is_above;
    } cases[] = {
        {"with the dimension", false, 30, 20, true},
        {"against it: from its second point, ratio 1 - r", true, 70, -20, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartedDocument fresh;
        std::swap(d.d, fresh.d);
        array_free(&parts);
        array_free(&groups);
        const std::vector<double> xs = {0, 10, 29, 31, 60, 100};
        std::vector<Xyz> row;
        for (double x : xs) row.push_back({x, 0, 0});
        const int board = part(row, c.against ? std::vector<Xyz>{{100, 0, 0}, {0, 0, 0}}
                                              : std::vector<Xyz>{{0, 0, 0}, {100, 0, 0}});
        const int g = group(board, {90, 0, 0});
        const int n = c.against ? linear(1, 1, point_ref(1), point_ref(6), 0.7)
                                : linear(1, 1, point_ref(1), point_ref(6), 0.3);
        double value = 120;
        EXPECT_EQ(set(n, &value, 1, 0, 1, nullptr, 2, board, 1, 2), 1);
        for (std::size_t k = 0; k < xs.size(); ++k) {
            const bool beyond = c.beyond_is_above ? xs[k] > c.plane : xs[k] < c.plane;
            EXPECT_DOUBLE_EQ(point(static_cast<int>(k) + 1).x, xs[k] + (beyond ? c.move : 0))
                << "x " << xs[k];
        }
        // The fitted stretch moves only points of the parts; the group's reference point stays at
        // 90.
        EXPECT_DOUBLE_EQ(group_ref_point(g, 1).x, 90);  // groups stay in this stretch
        EXPECT_NEAR(measured(n), 120, 1e-9);
        std::swap(d.d, fresh.d);
    }
}

// Two sections of 130 in mode 2, checked only by the new length.
TEST_F(DimensionValues, AFittedStretchInSectionsMeasuresAgainAndAdjustsOtherTexts) {
    const std::vector<double> xs = {0, 20, 40, 60, 80, 100};
    std::vector<Xyz> row;
    for (double x : xs) row.push_back({x, 0, 0});
    const int board = part(row, {{0, 0, 0}, {100, 0, 0}});
    const int n = linear(1, 1, point_ref(1), point_ref(6));
    double value = 130;
    EXPECT_EQ(set(n, &value, 1, 0, 2, nullptr, 2, board, 1, 2), 1);
    EXPECT_NEAR(measured(n), 130, 1e-9);

    // One section: another dimension over the plane keeps its text.
    // Another dimension between points that stay, over the plane at 65.
    const int other =
        linear(1, 1, point_ref(free_point({20, -30, 0})), point_ref(free_point({75, -30, 0})), 0.3);
    // other runs 55 from 20 to 75; with ratio 0.3 and s = 20 for the step from 130 to 150, its
    // ratio becomes (55 * 0.3 + 20) / 75 = 0.4867.
    const double before = dim_text_ratio(doc(), other, 0);
    const double l = 20, m = 75;
    value = 150;
    EXPECT_EQ(set(n, &value, 1, 0, 1, nullptr, 2, board, 1, 2), 1);
    const double s = 20;
    EXPECT_NEAR(dim_text_ratio(doc(), other, 0), ((m - l) * before + s) / (m - l + s), 1e-12);
    EXPECT_NEAR(measured(n), 150, 1e-9);
}

// The plain stretch of 0..100 to 120 splits at 50.
TEST_F(DimensionValues, APlainStretchKeepsTheTextOfAnotherDimensionBesideTheStretchedEnd) {
    part({{0, 0, 0}, {100, 0, 0}, {20, 0, 0}, {90, 0, 0}});
    const int n = linear(1, 1, point_ref(1), point_ref(2));
    const int a = free_point({20, -30, 0}), b = free_point({90, -30, 0});
    // other and near_text share free points at 20 and 90, which stay; only their text ratios can
    // change.
    const int other = linear(1, 1, point_ref(a), point_ref(b), 0.8);      // text at 76
    const int near_text = linear(1, 1, point_ref(a), point_ref(b), 0.2);  // text at 34
    // Lying wholly in the stretched part, it stretches with it.
    const int inside = linear(1, 1, point_ref(3), point_ref(4), 0.8);
    double value = 120;
    EXPECT_EQ(set(n, &value, 1), 1);
    // t = 56 > 50: the text goes with the stretched end.
    EXPECT_NEAR(dim_text_ratio(doc(), other, 0), (56.0 + 20) / (70 + 20), 1e-12);
    // Text at 34 lies below the plane at 50 and keeps ratio 0.2.
    EXPECT_DOUBLE_EQ(dim_text_ratio(doc(), near_text, 0), 0.2);
    EXPECT_DOUBLE_EQ(dim_text_ratio(doc(), inside, 0), 0.8);
}

// ---- variables and requests --------------------------------------------------------------

TEST_F(DimensionValues, ImportVariablesStretchTheNewestPartsAndUnknownOnesAreAsked) {
    // Dimension names carry a variable between $ signs; w*idth has the value 250, height has none
    // and is asked for, and is answered 45.
    doc_variables_free(0);
    part({{0, 0, 0}, {100, 0, 0}, {0, 50, 0}, {0, 80, 0}});
    pick_highlight_range(doc(), 1);  // the merged parts
    const int width = linear(1, 1, point_ref(1), point_ref(2), 0.5, "$w*idth$");
    const int height = linear(0, 1, point_ref(3), point_ref(4), 0.5, " !Height$height$ ");
    doc_variable_add(250, "w*idth");
    doc_variable_add(7, "old");
    platform_message_box_queue_answer(1);
    dlg_value_entry_queue_text("45");
    // After the call w*idth is still listed, while height, added by the question, and old are
    // gone.
    EXPECT_EQ(doc_apply_variables(doc(), 0, 0, 1), 0);
    EXPECT_NEAR(measured(width), 250, 1e-9);
    EXPECT_NEAR(measured(height), 45, 1e-9);
    double v = 0;
    EXPECT_EQ(doc_variable_find("w*idth", &v), 1);
    EXPECT_EQ(doc_variable_find("height", &v), 0);  // added, then dropped
    EXPECT_EQ(doc_variable_find("old", &v), 0);
    doc_variables_free(0);
}

// The cases run one after another on the same document: given 480 stretches 100 to 480 without a
// dialog, then OK with 515 stretches again, then Cancel returns -2 and leaves used at its -1.
TEST_F(DimensionValues, ARequestPassesTheResultOnAndDisarmsTheSnapshot) {
    part({{0, 0, 0}, {100, 0, 0}});
    const int n = linear(1, 1, point_ref(1), point_ref(2), 0.5, "?Width");
    const struct {
        int given;
        int answer;  // 0 none queued
        int result;
        double used;
    } cases[] = {
        {1, 0, 1, 480},
        {0, 1, 1, 515},
        {0, 2, -2, -1},
    };
    for (const auto& c : cases) {
        dlg_value_entry_clear();
        if (c.answer) platform_message_box_queue_answer(c.answer);
        if (c.answer == 1) dlg_value_entry_queue_text("515");
        // Armed before each call; after it the flag reads 1 only when a change was made, and the
        // undo ring's step never moves.
        projfile_undo_snapshots_armed(1);
        double used = -1;
        DimensionValueRequest request{doc(), n, 0, 480, c.given, &used};
        request.parts = &parts;
        const int step = d->undo_ring.step;
        EXPECT_EQ(doc_dimension_apply_value(request), c.result);
        EXPECT_EQ(d->undo_ring.step, step);
        // Disarmed, the checkpoint of a change writes no snapshot of its
        // own; it only arms the next one.
        EXPECT_EQ(projfile_undo_snapshots_armed(-1), c.result == 1 ? 1 : 0);
        EXPECT_DOUBLE_EQ(used, c.used);
        if (c.result == 1) {
            EXPECT_NEAR(measured(n), c.used, 1e-9);
        }
    }
}

// ---- division positions ------------------------------------------------------------------

class DividedStretch : public DimensionValues {
protected:
    // Positions 25 and 75 on 100 stretched to 130 take 15 each, so the tests check moves of 0, 15
    // and 30.
    std::vector<double> xs = {0, 10, 20, 25, 30, 40, 50, 60, 75, 80, 90, 100};
    int board = 0;
    void row_along_x() {
        std::vector<Xyz> row;
        for (double x : xs) row.push_back({x, 0, 0});
        board = part(row);
    }
    // A zone dimension between two new free points on y = -20.
    int zone(const char* name, double from, double to) {
        return linear(1, 1, point_ref(free_point({from, -20, 0})),
                      point_ref(free_point({to, -20, 0})), 0.5, name);
    }
    // Stretches n from 100 to value at positions counted from its first point; every test expects
    // 0 back.
    int divided(int n, std::vector<double> positions, double value = 130) {
        const ViewTransform camera = dim_plane_camera(doc(), n);
        return dim_stretch_divided(doc(), n, &camera, "Width", 0, &parts, &groups, 100, value,
                                   &positions);
    }
    // Where the row's point at x ends up.
    double at(double x) {
        for (std::size_t k = 0; k < xs.size(); ++k)
            if (xs[k] == x) return point(static_cast<int>(k) + 1).x;
        ADD_FAILURE() << "no point at " << x;
        return 0;
    }
};

TEST_F(DividedStretch, EachPositionTakesItsShareAndZonesShapeTheStretch) {
    struct Zone {
        const char* name;
        double from, to;
    };
    // No zones: 30 takes 15 and 80 takes 30. A FIX span over 25 drops that position and 75 takes
    // all 30. An ARC span 20..80 spreads 30 evenly across it, 30 * (x - 20) / 60, so 30 moves 5
    // and 50 moves 15. An ARC span holding no position, a FIX span drawn 40 to 20, and a FIX span
    // of another name all give the moves of no zones.
    const struct Case {
        const char* what;
        std::vector<Zone> zones;
        std::vector<std::pair<double, double>> moves;  // x, its move
    } cases[] = {
        {"no zones", {}, {{0, 0}, {25, 0}, {30, 15}, {75, 15}, {80, 30}, {100, 30}}},
        {"a FIX span drops the position inside it",
         {{"FIX_Width", 20, 40}},
         {{0, 0}, {20, 0}, {30, 0}, {40, 0}, {75, 0}, {80, 30}, {100, 30}}},
        {"an ARC span spreads its positions",
         {{"ARC_Width", 20, 80}},
         {{10, 0}, {20, 0}, {50, 15}, {30, 5}, {80, 30}, {90, 30}}},
        {"an ARC span holding no position",
         {{"ARC_Width", 30, 70}},
         {{25, 0}, {30, 15}, {75, 15}, {80, 30}}},
        {"a FIX span drawn from its far end",
         {{"FIX_Width", 40, 20}},
         {{25, 0}, {30, 15}, {75, 15}, {80, 30}}},
        {"a FIX span of another name",
         {{"FIX_Depth", 20, 40}},
         {{25, 0}, {30, 15}, {75, 15}, {80, 30}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartedDocument fresh;
        std::swap(d.d, fresh.d);
        array_free(&parts);
        row_along_x();
        const int n = linear(1, 1, point_ref(1), point_ref(12), 0.5, "Width");
        for (const Zone& z : c.zones) zone(z.name, z.from, z.to);
        EXPECT_EQ(divided(n, {25, 75}), 0);
        for (const auto& [x, move] : c.moves) EXPECT_NEAR(at(x), x + move, 1e-9) << "x " << x;
        EXPECT_NEAR(measured(n), 130, 1e-9);
        std::swap(d.d, fresh.d);
    }
}

// Ref points at 30 and 80 take 15 and 30 per listing; a user system at x 10 changes nothing since
// before and after are both read in it.
TEST_F(DividedStretch, ReferencePointsMoveWithTheirSectionAndAPartListedTwiceMovesTwice) {
    // Each listing moves the board by the share of where it lay before the
    // stretch: the point at 70 moves 15 twice, though after its first move
    // it lies beyond the position at 75. In a user system moved along the
    // line everything is measured from the moved origin alike.
    xs = {0, 30, 70, 80, 100};
    const struct Case {
        const char* what;
        int listings;
        double user_origin_x;  // 0: no user system
        double moves[5];       // of the points at xs
        double ref_moves[2];
    } cases[] = {
        {"listed once", 1, 0, {0, 15, 15, 30, 30}, {15, 30}},
        {"listed twice", 2, 0, {0, 30, 30, 60, 60}, {30, 60}},
        {"in a user system", 1, 10, {0, 15, 15, 30, 30}, {15, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartedDocument fresh;
        std::swap(d.d, fresh.d);
        array_free(&parts);
        std::vector<Xyz> row;
        for (double x : xs) row.push_back({x, 0, 0});
        board = part(row, {{30, 5, 0}, {80, 5, 0}});
        // Each extra append lists the board again in parts.
        for (int k = 1; k < c.listings; ++k) array_int_append(board, &parts);
        const int n = linear(1, 1, point_ref(1), point_ref(5), 0.5, "Width");
        if (c.user_origin_x != 0) {
            d->ucs.origin[0] = c.user_origin_x;
            // With ones at entries 0, 4 and 8 of rotation and inverse, the user system is only
            // shifted along x.
            for (int i = 0; i < 3; ++i) d->ucs.rotation[4 * i] = d->ucs.inverse[4 * i] = 1;
            d->ucs.on = 1;
        }
        std::vector<double> before;
        for (int k = 1; k <= 5; ++k) before.push_back(point(k).x);
        const double ref_before[2] = {part_ref_point(board, 1).x, part_ref_point(board, 2).x};
        EXPECT_EQ(divided(n, {25, 75}), 0);
        for (int k = 0; k < 5; ++k)
            EXPECT_NEAR(point(k + 1).x, before[k] + c.moves[k], 1e-9) << "x " << xs[k];
        for (int k = 0; k < 2; ++k)
            EXPECT_NEAR(part_ref_point(board, k + 1).x, ref_before[k] + c.ref_moves[k], 1e-9)
                << "reference point " << k + 1;
        std::swap(d.d, fresh.d);
    }
}

// A name with a space, "FIX Width", over the whole line makes both positions fixed, so every point
// stays.
TEST_F(DividedStretch, PositionsAllInFixedSpansMoveNothing) {
    row_along_x();
    const int n = linear(1, 1, point_ref(1), point_ref(12), 0.5, "Width");
    zone("FIX Width", 0, 100);
    EXPECT_EQ(divided(n, {25, 75}), 0);
    for (double x : xs) EXPECT_DOUBLE_EQ(at(x), x);
}

// The far end (100, 10, 5) differs from (0, 0, 0) on all three axes, so the ARC span is ignored
// and 50 moves 15 and 80 moves 30 as without zones.
TEST_F(DividedStretch, ArcZonesNeedADimensionInOnePlaneOfTheAxes) {
    // Measured points differing on all three axes: the ARC span is no zone.
    xs = {0, 25, 30, 50, 75, 80, 100};
    std::vector<Xyz> row;
    for (double x : xs) row.push_back({x, 0, 0});
    board = part(row);
    const int far = free_point({100, 10, 5});
    const int n = linear(1, 1, point_ref(1), point_ref(far), 0.5, "Width");
    zone("ARC_Width", 20, 80);
    EXPECT_EQ(divided(n, {25, 75}), 0);
    EXPECT_NEAR(at(50), 65, 1e-9);
    EXPECT_NEAR(at(80), 110, 1e-9);
}

// Position 30 from y 100 lands at y 70; all 30 goes to points above it, so 71 becomes 101 and 100
// becomes 130.
TEST_F(DividedStretch, DimensionsDrawnBackwardsStretchFromTheirLowerPoint) {
    // Type 0 from y = 100 down to 0: position 30 from the first point lies
    // at y = 70; everything above it moves up.
    const std::vector<double> ys = {0, 50, 69, 71, 100};
    std::vector<Xyz> column;
    for (double y : ys) column.push_back({0, y, 0});
    part(column);
    const int vertical = linear(0, 1, point_ref(5), point_ref(1), 0.5, "Height");
    const ViewTransform camera = dim_plane_camera(doc(), vertical);
    std::vector<double> positions = {30};
    EXPECT_EQ(dim_stretch_divided(doc(), vertical, &camera, "Height", 0, &parts, &groups, 100, 130,
                                  &positions),
              0);
    const double want[] = {0, 50, 69, 101, 130};
    for (int k = 0; k < 5; ++k) EXPECT_NEAR(point(k + 1).y, want[k], 1e-9) << ys[k];

    // Type 1 from right to left: position 25 from the right point is x = 75.
    array_free(&parts);
    xs = {0, 50, 74, 76, 100};
    row_along_x();
    // The column took points 1 to 5, so the new row starts at first.
    const int first = doc_part_first_point(*doc(), board);
    const int reversed = linear(1, 1, point_ref(first + 4), point_ref(first), 0.5, "Width");
    const ViewTransform camera2 = dim_plane_camera(doc(), reversed);
    positions = {25};
    // Position 25 from x 100 lands at 75; stretching to 120 moves 76 to 96 and 100 to 120, while
    // 74 stays.
    EXPECT_EQ(dim_stretch_divided(doc(), reversed, &camera2, "Width", 0, &parts, &groups, 100, 120,
                                  &positions),
              0);
    const double want_x[] = {0, 50, 74, 96, 120};
    for (int k = 0; k < 5; ++k) EXPECT_NEAR(point(first + k).x, want_x[k], 1e-9) << xs[k];
}

// Plain 0 in mode 0 divides at the text: ratio 0.3 on 100 gives 30, so 25 stays and 40 moves all
// 30 to 70.
TEST_F(DividedStretch, WithoutPlainStretchAMergeDividesAtTheTextPositionOrItsSections) {
    row_along_x();
    const int n = linear(1, 1, point_ref(1), point_ref(12), 0.3, "Width");
    double value = 130;
    EXPECT_EQ(set(n, &value, 1, 0, 1), 1);  // one position at 30
    EXPECT_NEAR(at(25), 25, 1e-9);
    EXPECT_NEAR(at(40), 70, 1e-9);
    EXPECT_NEAR(measured(n), 130, 1e-9);
    value = 160;  // three sections: positions at 1/4, 2/4, 3/4 of 130
    // Three sections of 130 put positions at 32.5, 65 and 97.5.
    EXPECT_EQ(set(n, &value, 1, 0, 3), 1);
    EXPECT_NEAR(measured(n), 160, 1e-9);
}

// The section bookkeeping on its own: sections from zones, split at the
// positions, and items assigned to them.
TEST(StretchSections, ZonesAndPositionsMakeSectionsThatItemsFallInto) {
    // FIX zone 20..40 and ARC zone 60..90 on 100 give five sections; the ARC section starts with
    // kind_or_count 1.
    std::vector<StretchSection> sections;
    dim_build_sections({{20, 40}}, {{60, 90}}, 100, &sections);
    ASSERT_EQ(sections.size(), 5u);  // free, FIX, free, ARC, free
    EXPECT_DOUBLE_EQ(sections[3].kind_or_count, 1);
    const std::vector<double> positions = {10, 50, 70, 80};
    // 10 and 50 split free sections; 70 and 80 fall in the ARC span and raise its count to 2
    // instead. consumed counts the positions before each section, so the last one, after all four,
    // is 4.
    dim_split_sections(&sections, positions);
    // [0,10] [10,20] FIX[20,40] [40,50] [50,60] ARC[60,90] [90,100]
    ASSERT_EQ(sections.size(), 7u);
    const double consumed[] = {0, 1, 1, 1, 2, 2, 4};
    const double counts[] = {0, 0, 0, 0, 0, 2, 0};
    for (int k = 0; k < 7; ++k) {
        EXPECT_DOUBLE_EQ(sections[k].consumed, consumed[k]) << k;
        EXPECT_DOUBLE_EQ(sections[k].kind_or_count, counts[k]) << k;
    }
    std::vector<StretchItem> items = {
        {1, 1, -5, 0, 0, 0, 0}, {2, 1, 75, 0, 0, 0, 0}, {3, 1, 120, 0, 0, 0, 0}};
    // -5 falls before all sections with nothing consumed; 75 lies 15 into the 30-long ARC section
    // with count 2; 120 lies past the end with consumed 4 and length 0.
    dim_assign_sections(&items, sections);
    EXPECT_DOUBLE_EQ(items[0].consumed, 0);
    EXPECT_DOUBLE_EQ(items[1].count, 2);
    EXPECT_DOUBLE_EQ(items[1].offset, 15);
    EXPECT_DOUBLE_EQ(items[1].length, 30);
    EXPECT_DOUBLE_EQ(items[2].consumed, 4);
    EXPECT_DOUBLE_EQ(items[2].length, 0);

    // Many positions: each item still finds the section between the two
    // positions around it, however many there are.
    for (const int count : {10, 100}) {
        SCOPED_TRACE(count);
        std::vector<double> many;
        // Evenly spaced positions; items at 1, 26, ..., 976 are checked against the section found
        // on their own with lower_bound.
        for (int k = 1; k <= count; ++k) many.push_back(k * 1000.0 / (count + 1));
        dim_build_sections({}, {}, 1000, &sections);
        dim_split_sections(&sections, many);
        ASSERT_EQ(sections.size(), static_cast<std::size_t>(count) + 1);
        std::vector<StretchItem> spread;
        for (int k = 0; k < 40; ++k) spread.push_back({k, 1, k * 25.0 + 1, 0, 0, 0, 0});
        dim_assign_sections(&spread, sections);
        for (const StretchItem& it : spread) {
            const auto below = std::lower_bound(many.begin(), many.end(), it.distance);
            const double before = below == many.begin() ? 0.0 : *(below - 1);
            const double after = below == many.end() ? 1000.0 : *below;
            EXPECT_DOUBLE_EQ(it.consumed, static_cast<double>(below - many.begin())) << it.distance;
            EXPECT_DOUBLE_EQ(it.offset, it.distance - before) << it.distance;
            EXPECT_DOUBLE_EQ(it.length, after - before) << it.distance;
        }
    }

    // ARC zones are cut back by FIX zones, or dropped inside them.
    std::vector<StretchZone> arcs = {{10, 30}, {35, 38}, {38, 60}};
    // 10..30 is cut to end at 20, 35..38 lies wholly inside 20..40 and is dropped, and 38..60
    // starts again at 40.
    dim_clip_arc_zones(2, {{20, 40}}, &arcs);
    ASSERT_EQ(arcs.size(), 2u);
    EXPECT_DOUBLE_EQ(arcs[0].end, 20);
    EXPECT_DOUBLE_EQ(arcs[1].start, 40);
}

}  // namespace KV_FILE_ID
