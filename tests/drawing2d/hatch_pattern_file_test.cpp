// Hatch patterns taken from other project files, written for the test by
// the project writer: the drawing flattened onto its plane and moved to
// (0, 0) in millimetres, its extent as the tile, its edges as segments; and
// what find-or-create makes of files that give no usable pattern.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "drawing2d/hatch_styles.h"
#include "drawing2d/hatch_tables.h"
#include "foundation/string_utils.h"
#include "model/document.h"
#include "model/drawing_units.h"
#include "model/geometry_tables.h"
#include "model/part_assignments.h"
#include "model/part_table.h"
#include "platform/message_box.h"
#include "projectfile/project_writer.h"
#include "tests/support/test_document.h"
#include "tests/support/test_env.h"

namespace KV_FILE_ID {
using namespace kvtest;

// One edge to write: point numbers counted from 1 within the drawing, then pen and line type.
// write_drawing hands line type before pen to doc_add_edge, so the field order here is not the
// call's order.
struct Edge {
    int start, end, pen, lineType;
};

// A project of one part holding the points (drawing units of `unit`) and
// the edges; its path.
std::string write_drawing(const std::string& name, const char* unit,
                          const std::vector<std::array<double, 3>>& points,
                          const std::vector<Edge>& edges) {
    TestDocument d;
    // The unit is set before any point is added, so the coordinates below are read in that unit;
    // the load then turns them into millimetres.
    unit_set_drawing_unit(d.d, unit, 0);
    for (const auto& p : points) doc_add_point_xyz(d.d, 0, p[0], p[1], p[2]);
    for (const Edge& e : edges) doc_add_edge(d.d, 0, e.start, e.end, 0, 0, e.lineType, e.pen);
    const int part = doc_add_part(d.d, 0);
    // The single part spans every point and every edge just added, from 1 up to the current
    // counts, so the loader sees the whole drawing.
    doc_part_set_entry(d.d, part, 1, 1, d->points.count, 1, 0, 1, d->edges.count);
    const std::string path = kv_test_fresh_dir("hatch_pattern_file") + "/" + name;
    // This is an EXPECT and not an ASSERT because gtest's ASSERT cannot return from a function
    // that returns a value; a failed write is recorded and the path is still returned.
    EXPECT_EQ(projfile_write_project_body(d.d, path.c_str()), 0);
    return path;
}

// Ties a loaded pattern's lifetime to a scope. result is 0 on success, as the tests assert.
struct Loaded {
    Drawing2D p;
    int result;
    explicit Loaded(const std::string& path) {
        // The pattern is initialised before the load, so the destructor's free acts on a valid
        // pattern even when the load fails.
        hatch_pattern_init(&p);
        result = hatch_load_pattern_from_file(path.c_str(), &p);
    }
    ~Loaded() { hatch_pattern_free(&p); }
};

TEST(HatchPatternFile, AFrontPlaneDrawingBecomesItsXAndZMovedToTheOrigin) {
    // An L in the plane y = 40, lowest-left corner at (10, 40, 5).
    const std::string path =
        write_drawing("front.kvo", "mm", {{10, 40, 5}, {70, 40, 5}, {10, 40, 25}, {30, 40, 25}},
                      {{1, 2, 3, 4}, {1, -3, 5, 2}, {3, 4, 6, 1}});
    Loaded l(path);
    ASSERT_EQ(l.result, 0);
    ASSERT_EQ(l.p.pointCount, 4);
    // The lowest-left corner (10, 40, 5) is subtracted and y is dropped. For example, (70, 40, 5)
    // becomes (70−10, 5−5) = (60, 0) and (30, 40, 25) becomes (20, 20). Points are read from index
    // 1.
    const double want[4][2] = {{0, 0}, {60, 0}, {0, 20}, {20, 20}};
    for (int k = 1; k <= 4; ++k) {
        EXPECT_DOUBLE_EQ(l.p.points[k][0], want[k - 1][0]) << "point " << k;
        EXPECT_DOUBLE_EQ(l.p.points[k][1], want[k - 1][1]) << "point " << k;
    }
    // One source file is recorded, in slot 1. Its box's entries 1 and 3 are the tile's width
    // (70−10 = 60) and height (25−5 = 20).
    ASSERT_EQ(l.p.fileCount, 1);
    EXPECT_DOUBLE_EQ(l.p.fileBoxes[1][1], 60);
    EXPECT_DOUBLE_EQ(l.p.fileBoxes[1][3], 20);
    EXPECT_STREQ(l.p.fileNames[1], path.c_str());

    // Each edge a segment with its pen and line type; a negative end point
    // number names the same point.
    ASSERT_EQ(l.p.segmentCount, 3);
    // The second edge was written with end −3 and comes back as point 3.
    const Edge segments[3] = {{1, 2, 3, 4}, {1, 3, 5, 2}, {3, 4, 6, 1}};
    for (int s = 1; s <= 3; ++s) {
        SCOPED_TRACE(s);
        EXPECT_EQ(l.p.segmentStart[s], segments[s - 1].start);
        EXPECT_EQ(l.p.segmentEnd[s], segments[s - 1].end);
        EXPECT_EQ(l.p.segmentPen[s], segments[s - 1].pen);
        EXPECT_EQ(l.p.segmentLineType[s], segments[s - 1].lineType);
    }
    // A file load leaves the pattern without a key and without text items; keys are assigned only
    // when a pattern is appended to a document's table.
    EXPECT_EQ(l.p.kind, 0);
    EXPECT_EQ(l.p.key, 0);
    EXPECT_EQ(l.p.itemCount, 0);
}

TEST(HatchPatternFile, LengthsOfAnInchFileBecomeMillimetres) {
    Loaded l(write_drawing("inch.kvo", "inch", {{1, 2, 0}, {3, 2, 0}, {3, 4, 0}},
                           {{1, 2, 1, 1}, {2, 3, 1, 1}}));
    ASSERT_EQ(l.result, 0);
    // Point 2 at x = 3 less the lowest x of 1 gives 2 inches, which is 50.8 mm. Point 3 at y = 4
    // less the lowest y of 2 gives the same.
    EXPECT_NEAR(l.p.points[2][0], 2 * 25.4, 1e-9);
    EXPECT_NEAR(l.p.points[3][1], 2 * 25.4, 1e-9);
    EXPECT_NEAR(l.p.fileBoxes[1][1], 2 * 25.4, 1e-9);
    EXPECT_NEAR(l.p.fileBoxes[1][3], 2 * 25.4, 1e-9);
}

// Dialog values for a pattern taken from a file. Type 6 is the type these tests pair with a
// pattern file, and the spacing is the only value the tests vary.
HatchDialogValues pattern_values(const std::string& file, double spacing = 1) {
    HatchDialogValues v{};
    v.type = 6;
    v.distance = spacing;
    v.pen = 1;
    v.linetype = 1;
    string_copy_bounded(v.file_name, file.c_str(), sizeof v.file_name);
    return v;
}

TEST(HatchPatternFile, FilesWithoutAnAreaOrNotAProjectMakeNoStyle) {
    StartedDocument d;
    // All points on one line: the tile has no height.
    const std::string line =
        write_drawing("line.kvo", "mm", {{0, 0, 0}, {50, 0, 0}, {80, 0, 0}}, {{1, 3, 1, 1}});
    {
        Loaded l(line);
        ASSERT_EQ(l.result, 0);
        // The points run from x 0 to 80 on one line: the tile is 80 wide and 0 high, and the load
        // itself still succeeds.
        EXPECT_DOUBLE_EQ(l.p.fileBoxes[1][1], 80);
        EXPECT_DOUBLE_EQ(l.p.fileBoxes[1][3], 0);
    }
    const std::string text = kv_test_fresh_dir("hatch_pattern_text") + "/notes.kvo";
    std::FILE* f = std::fopen(text.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("These are plain notes, not a project.\n", f);
    std::fclose(f);

    // Message boxes are recorded instead of waiting for a user, so the test can read back what
    // would have been shown.
    platform_message_box_set_scripted(true);
    for (const std::string& file : {line, text}) {
        SCOPED_TRACE(file);
        // The record is cleared each round, so it holds only the current file's messages.
        platform_message_box_clear_shown();
        const HatchDialogValues v = pattern_values(file);
        // 0 means no style. Both table counts stay at 0, so a failed file leaves neither a style
        // nor a pattern behind.
        EXPECT_EQ(hatch_style_find_or_create(d.d, &v), 0);
        EXPECT_EQ(d->hatch_style_count, 0);
        EXPECT_EQ(d->hatch_pattern_count, 0);
        const auto& shown = platform_message_box_shown();
        if (file == text) {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].text, "This is not a valid project");
        } else {
            // A drawing with no area fails without a message; only a file that is not a project
            // raises one.
            EXPECT_TRUE(shown.empty());
        }
    }
}

TEST(HatchPatternFile, PatternStylesOfOneFileShareAStyleWhateverTheSpacing) {
    StartedDocument d;
    const std::string file =
        write_drawing("square.kvo", "mm", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}},
                      {{1, 2, 1, 1}, {2, 3, 1, 1}, {3, 4, 1, 1}, {4, 1, 1, 1}});
    // The two values differ only in spacing, 1 against 7.
    const HatchDialogValues a = pattern_values(file, 1), b = pattern_values(file, 7);
    const int key = hatch_style_find_or_create(d.d, &a);
    ASSERT_GE(key, 1);
    // The second call returns the first key, so the spacing does not take part in matching a file
    // pattern's style.
    EXPECT_EQ(hatch_style_find_or_create(d.d, &b), key);
    EXPECT_EQ(d->hatch_style_count, 1);
    EXPECT_EQ(d->hatch_pattern_count, 1);
    // The chain goes style key, then the style's patternKey, then the pattern's index in the
    // table. The 10 × 10 square gives 4 segments and a tile 10 wide.
    const int i = hatch_find_pattern(*d, hatch_style_record_by_key(*d, key)->patternKey);
    EXPECT_EQ(hatch_pattern_segment_count(*d, i), 4);
    EXPECT_DOUBLE_EQ(hatch_pattern_tile_width(*d, i), 10);
}

}  // namespace KV_FILE_ID
