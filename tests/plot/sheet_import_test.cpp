// Other project files read as one flat drawing: the plane their points lie
// in, the unit factor, texts attached to parts, the hatch of hatched faces,
// the refusal of old texts; and title blocks placed from such files.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "container_builder.h"
#include "drawing2d/hatch_styles.h"
#include "drawing2d/hatch_tables.h"
#include "drawing2d/texts.h"
#include "model/attribute_columns.h"
#include "model/document.h"
#include "model/drawing_units.h"
#include "model/geometry_tables.h"
#include "model/part_assignments.h"
#include "model/part_table.h"
#include "platform/message_box.h"
#include "plot/plot_sheets.h"
#include "plot/sheet_creation.h"
#include "plot/sheet_import.h"
#include "projectfile/project_reader.h"
#include "projectfile/project_writer.h"
#include "projectfile/section_container.h"
#include "test_env.h"
#include "tests/support/test_document.h"
#include "tools/make_sample/kitchen_model.h"

// Its Qt headers define `slots`, a field name of the project reader that
// the text-version patch reads.
#include "fake_view.h"
#undef slots

namespace KV_FILE_ID {
using namespace kvtest;

// A part holding the points, with edges around them in order, added to the
// Document as the program adds one (with its persistent id); its index.
int add_outline(Document* d, const std::vector<std::array<double, 3>>& points) {
    const int first = d->points.count + 1;
    for (const auto& p : points) doc_add_point_xyz(d, 0, p[0], p[1], p[2]);
    const int n = static_cast<int>(points.size());
    const int first_edge = d->edges.count + 1;
    for (int k = 0; k < n; ++k) doc_add_edge(d, 0, first + k, first + (k + 1) % n, 0, 0, 1, 2);
    const int part = doc_add_part(d, 1);
    doc_part_set_entry(d, part, 1, first, d->points.count, 1, 0, first_edge, d->edges.count);
    return part;
}

class DrawingImport : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = kv_test_fresh_dir("drawing_import");
        platform_message_box_clear_shown();
        hatch_pattern_init(&drawing);
    }
    void TearDown() override { hatch_pattern_free(&drawing); }
    std::string write(Document* d, const std::string& name) {
        const std::string p = dir_ + "/" + name;
        EXPECT_EQ(projfile_write_project_body(d, p.c_str()), 0);
        return p;
    }
    int import(const std::string& path) {
        return plot_import_view(doc.d, &drawing, -5, path.c_str(), 0, 0);
    }
    std::string dir_;
    StartedDocument doc;
    Drawing2D drawing;
};

TEST_F(DrawingImport, PointsComeOnTheAxesOfTheirPlaneInMillimetres) {
    struct Case {
        const char* name;
        const char* unit;
        std::vector<std::array<double, 3>> points;
        std::vector<std::array<double, 2>> want;
    };
    const Case cases[] = {
        {"one z", "mm", {{1, 2, 5}, {11, 2, 5}, {11, 7, 5}}, {{1, 2}, {11, 2}, {11, 7}}},
        {"one x", "mm", {{3, 2, 5}, {3, 12, 5}, {3, 12, 9}}, {{2, 5}, {12, 5}, {12, 9}}},
        {"one y", "mm", {{1, 4, 2}, {6, 4, 2}, {6, 4, 9}}, {{1, 2}, {6, 2}, {6, 9}}},
        {"no plane", "mm", {{1, 2, 0}, {5, 2, 3}, {5, 7, 6}}, {{1, 2}, {5, 2}, {5, 7}}},
        {"centimetres", "cm", {{1, 2, 0}, {3, 2, 0}, {3, 4, 0}}, {{10, 20}, {30, 20}, {30, 40}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDocument d;
        unit_set_drawing_unit(d.d, c.unit, 0);
        add_outline(d.d, c.points);
        ASSERT_EQ(import(write(d.d, "plane.kvo")), 0);
        ASSERT_EQ(drawing.pointCount, 3);
        for (int k = 1; k <= 3; ++k) {
            EXPECT_NEAR(drawing.points[k][0], c.want[k - 1][0], 1e-9) << k;
            EXPECT_NEAR(drawing.points[k][1], c.want[k - 1][1], 1e-9) << k;
        }
        // The edges, line types third and pens fourth.
        ASSERT_EQ(drawing.segmentCount, 3);
        EXPECT_EQ(drawing.segmentStart[3], 3);
        EXPECT_EQ(drawing.segmentEnd[3], 1);
        EXPECT_EQ(drawing.segmentLineType[1], 1);
        EXPECT_EQ(drawing.segmentPen[1], 2);
    }
}

// An edge that names no point is damage of the file (a project open would
// lose it to the compaction): the import refuses that file as the open
// does, and takes the file whole once the edge is mended.
TEST_F(DrawingImport, EdgesWithoutAPointRefuseTheFile) {
    TestDocument d;
    unit_set_drawing_unit(d.d, "mm", 0);
    add_outline(d.d, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
    d.d->edges.pen[3] = 5;
    d.d->edges.linetype[4] = 3;
    d.d->edges.start[4] = -4;  // drawn from its end: the drawing takes the point
    d.d->edges.end[2] = 0;
    EXPECT_EQ(import(write(d.d, "open.kvo")), -1);
    d.d->edges.end[2] = 3;
    ASSERT_EQ(import(write(d.d, "open.kvo")), 0);
    ASSERT_EQ(drawing.segmentCount, 4);
    const int want[4][4] = {{1, 2, 1, 2}, {2, 3, 1, 2}, {3, 4, 1, 5}, {4, 1, 3, 2}};
    for (int k = 1; k <= 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(drawing.segmentStart[k], want[k - 1][0]);
        EXPECT_EQ(drawing.segmentEnd[k], want[k - 1][1]);
        EXPECT_EQ(drawing.segmentLineType[k], want[k - 1][2]);
        EXPECT_EQ(drawing.segmentPen[k], want[k - 1][3]);
    }
}

TEST_F(DrawingImport, TextAttachedToAPartMovesWithItsFirstPoint) {
    TestDocument d;
    unit_set_drawing_unit(d.d, "mm", 0);
    const int part = add_outline(d.d, {{100, 50, 0}, {200, 50, 0}, {200, 90, 0}});
    ASSERT_NE(doc_part_id(*d, part), 0);
    ASSERT_GE(text2d_create(d.d, "free", 1, 1, 0, 0, 5, 6, 20, 0, 1, 3, 0, 400, 0, 2.5, 0, "Arial"),
              1);
    ASSERT_GE(text2d_create(d.d, "owned", 1, 1, 0, doc_part_id(*d, part), 5, 6, 20, 0, 1, 3, 0, 400,
                            0, 2.5, 0, "Arial"),
              1);
    ASSERT_GE(
        text2d_create(d.d, "lost", 1, 1, 0, 99999, 7, 8, 20, 0, 1, 3, 0, 400, 0, 2.5, 0, "Arial"),
        1);
    ASSERT_EQ(import(write(d.d, "texts.kvo")), 0);
    ASSERT_EQ(drawing.itemCount, 3);
    EXPECT_STREQ(drawing.items[1].text, "free");
    EXPECT_DOUBLE_EQ(drawing.items[1].x, 5);
    EXPECT_DOUBLE_EQ(drawing.items[2].x, 105);
    EXPECT_DOUBLE_EQ(drawing.items[2].y, 56);
    EXPECT_EQ(drawing.items[2].pen, 3);
    EXPECT_DOUBLE_EQ(drawing.items[2].height, 2.5);
    EXPECT_DOUBLE_EQ(drawing.items[3].x, 7);  // its part is unknown: where it stands
}

// Segments of the drawing beyond the `edges` first ones: the hatch lines,
// counted by direction.
void count_hatch(const Drawing2D& d, int edges, int* across, int* up) {
    *across = *up = 0;
    for (int s = edges + 1; s <= d.segmentCount; ++s) {
        const double dx = d.points[d.segmentEnd[s]][0] - d.points[d.segmentStart[s]][0];
        const double dy = d.points[d.segmentEnd[s]][1] - d.points[d.segmentStart[s]][1];
        if (std::fabs(dy) < 1e-6 && std::fabs(dx) > 1e-6) ++*across;
        if (std::fabs(dx) < 1e-6 && std::fabs(dy) > 1e-6) ++*up;
    }
}

TEST_F(DrawingImport, HatchedFacesBringTheirHatchLines) {
    struct Case {
        const char* name;
        int type;
        bool hatched, lines;
    };
    // The first case runs on a Document without styles: the file's style
    // comes along although no face uses it.
    const Case cases[] = {{"a style no face uses", 2, false, false},
                          {"crossed", 2, true, true},
                          {"coating text", 9, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDocument d;
        kitchen::default_pens(d.d);
        unit_set_drawing_unit(d.d, "mm", 0);
        ASSERT_GT(kitchen::add_board(d.d, 0, 0, 0, 100, 60, 19, 1), 0);
        HatchDialogValues v{};
        v.type = c.type;
        v.distance = 10;
        v.linetype = 1;
        v.pen = 4;
        v.object_units = 1;
        std::snprintf(v.file_name, sizeof v.file_name, "%s", "Oak");
        const int key = hatch_style_find_or_create(d.d, &v);
        ASSERT_GT(key, 0);
        const int top = d->faces.count - 4;
        if (c.hatched) hatch_set_face_hatch_key(d.d, top, key);
        const int edges = d->edges.count;
        ASSERT_EQ(import(write(d.d, "hatched.kvo")), 0);
        EXPECT_GE(doc->hatch_style_count, 1);  // the file's style came along
        int across = 0, up = 0;
        count_hatch(drawing, edges, &across, &up);
        if (c.lines) {
            EXPECT_GE(across, 4);
            EXPECT_GE(up, 8);
        } else {
            EXPECT_EQ(drawing.segmentCount, edges);
        }
        hatch_pattern_free(&drawing);
    }
}

// The file with its TEXT_VERSION value replaced; false when the file has
// none (the writer leaves it out when there are no texts, and the reader
// then takes the oldest version).
bool patch_text_version(const std::string& path, std::int32_t value) {
    std::vector<unsigned char> b = file_bytes(path);
    auto r = std::make_unique<ProjfileReader>();
    projfile_reader_init(r.get());
    FILE* f = fixture_open(b);
    const bool header = projfile_read_header(f, r.get()) == 0;
    std::fclose(f);
    EXPECT_TRUE(header);
    if (!header || r->slots[161].offset <= 0) return false;
    const std::int64_t at = r->slots[161].offset + r->name_len;
    std::memcpy(&b[static_cast<std::size_t>(at)], &value, 4);
    put_file(path, b);
    return true;
}

TEST_F(DrawingImport, TextsOfOldVersionsAreRefused) {
    for (bool texts : {true, false}) {
        SCOPED_TRACE(texts);
        platform_message_box_clear_shown();
        TestDocument d;
        unit_set_drawing_unit(d.d, "mm", 0);
        add_outline(d.d, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
        if (texts) {
            ASSERT_GE(
                text2d_create(d.d, "t", 1, 1, 0, 0, 0, 0, 20, 0, 1, 1, 0, 400, 0, 2.5, 0, "Arial"),
                1);
        }
        const std::string p = write(d.d, "old_texts.kvo");
        // Without texts the file holds no version, which reads as 190.
        EXPECT_EQ(patch_text_version(p, 190), texts);
        EXPECT_EQ(import(p), texts ? -1 : 0);
        const auto& shown = platform_message_box_shown();
        if (texts) {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].text,
                      "Please load and save the selected kvo with V20 or more recent once!");
            EXPECT_EQ(drawing.pointCount, 0);
        } else {
            EXPECT_TRUE(shown.empty());
            EXPECT_EQ(drawing.pointCount, 3);
        }
    }
    EXPECT_EQ(import(dir_ + "/missing.kvo"), -1);
}

TEST_F(DrawingImport, TitleBlockFromAFileSitsInTheFramesCorner) {
    TestDocument d;
    unit_set_drawing_unit(d.d, "mm", 0);
    add_outline(d.d, {{0, 0, 0}, {120, 0, 0}, {120, 30, 0}, {0, 30, 0}});
    d->project_header.lines[0].flags[2] = 1;
    ASSERT_GE(
        text2d_create(d.d, "$DATE", 1, 1, 0, 0, 2, 2, 20, 0, 1, 1, 0, 400, 0, 2.5, 0, "Arial"), 1);
    const std::string p = write(d.d, "title.kvo");
    ASSERT_EQ(plot_create_sheet(doc.d, "A4", 0), 1);
    FakeFrame frame;
    frame.plot.answers_plot = true;
    frame.plot.plot_record.sheet_id = plot_sheet_id(*doc, 1);
    plot_title_block_from_file(doc.d, 2, p.c_str());
    ASSERT_EQ(plot_viewport_count(*doc, 1), 1);
    const PlotViewport& v = doc->plot_sheets[1].viewports[1];
    EXPECT_EQ(v.kind, kPlotKindTitleBlock);
    EXPECT_EQ(v.content.pointCount, 4);
    EXPECT_EQ(v.window[0], 0);
    EXPECT_EQ(v.window[2], 120);
    EXPECT_EQ(v.origin_x, 11880 - 200 - 200 - 120 * 40);
    EXPECT_EQ(v.origin_y, 400);
    ASSERT_EQ(v.content.itemCount, 1);
    EXPECT_STRNE(v.content.items[1].text, "$DATE");  // the date in its place
    // A file that is no drawing leaves no viewport behind.
    plot_title_block_from_file(doc.d, 2, (dir_ + "/missing.kvo").c_str());
    EXPECT_EQ(plot_viewport_count(*doc, 1), 1);
}

// A template from a file is centred in the inner frame, or on the plot
// view's remembered centre when there is one; its texts stay as written.
TEST_F(DrawingImport, TemplateFromAFileIsCentred) {
    TestDocument d;
    unit_set_drawing_unit(d.d, "mm", 0);
    add_outline(d.d, {{0, 0, 0}, {120, 0, 0}, {120, 30, 0}, {0, 30, 0}});
    const std::string p = write(d.d, "template.kvo");
    ASSERT_EQ(plot_create_sheet(doc.d, "A4", 0), 1);
    FakeFrame frame;
    frame.plot.answers_plot = true;
    frame.plot.plot_record.sheet_id = plot_sheet_id(*doc, 1);
    struct Case {
        const char* name;
        bool remembered;
        double cx, cy;  // where the template's middle lands
    };
    // The A4 sheet's inner frame runs from 400 to 11480 and 8000.
    const Case cases[] = {{"frame", false, 5940, 4200}, {"remembered", true, 3000, 2500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc_plot_view_centre_valid(doc.d, c.remembered ? 1 : 0);
        double x = c.cx, y = c.cy;
        if (c.remembered) doc_plot_view_centre(doc.d, 1, &x, &y);
        plot_title_block_from_file(doc.d, 3, p.c_str());
        const int col = plot_viewport_count(*doc, 1);
        ASSERT_GE(col, 1);
        const PlotViewport& v = doc->plot_sheets[1].viewports[col];
        EXPECT_EQ(v.kind, -6);
        EXPECT_EQ(v.content.pointCount, 4);
        EXPECT_NEAR(v.origin_x + 40 * 60, c.cx, 1e-6);
        EXPECT_NEAR(v.origin_y + 40 * 15, c.cy, 1e-6);
    }
}

}  // namespace KV_FILE_ID
