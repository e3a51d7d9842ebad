// Edge banding labels: lines just outside laid-flat parts (inside nested
// ones), the texts with banding text, value and count, and the small rules
// the edge-label drawing shares.
#include "model/edge_labels.h"

#include <cmath>
#include <cstring>
#include <string>

#include "foundation/renderer_records.h"
#include "model/attribute_columns.h"
#include "model/edge_attributes.h"
#include "model/geometry_tables.h"
#include "model/part_info_columns.h"
#include "model/part_table.h"
#include "tests/model/model_fixture.h"
#include "tests/model/solid_fixture.h"

namespace KV_FILE_ID {
using namespace kvtest;

class EdgeLabels : public ModelTest {
protected:
    EdgeLabelList list{};
    EdgeLabelSettings settings{1.0, "", 0.0};
    void TearDown() override { doc_edge_labels_free(&list); }

    // A 600 x 400 board 19 thick of the given kind, its four top edges banded.
    int add_banded_board(int kind, const char* text = "Oak", double value = 2.0, int count = 0) {
        // The 600 x 400 footprint puts the board's centre at (300, 200), which the tests measure
        // label lines from.
        const int part = add_solid(d.doc, box_spec(600, 400, 19));
        // The kind decides whether a part is labelled: the tests use 24 for a laid-flat part, 26
        // for a nested one and 1 for a part that gets no labels.
        doc_part_set_type(d.doc, part, kind);
        const int first = doc_part_first_edge(*d, part);
        // Edges first+4 to first+7 are the ones banded, so a build over this part is expected to
        // yield exactly four labels.
        for (int e = first + 4; e <= first + 7; ++e) band(e, text, value, count);
        return part;
    }
    void band(int edge, const char* text, double value, int count) {
        // The attribute table is created on the first banding and reused for later edges; the
        // ASSERT inside this void helper returns only from the helper.
        if (d->edges.attributes == nullptr) {
            ASSERT_EQ(doc_edges_alloc_attributes(d.doc), 0);
        }
        EdgeAttributes a = doc_edge_attributes_empty();
        a.banding_present = 1;
        // At most size - 1 bytes are copied, so the last byte of the text field stays as
        // doc_edge_attributes_empty left it.
        std::strncpy(a.banding_text, text, sizeof a.banding_text - 1);
        a.banding_value = value;
        a.banding_count = count;
        doc_edge_set_attributes(d.doc, 0, edge, &a);
    }
    void link_to_board(int part) {
        // The board lies 100 above the part and has the same footprint and a thickness of 19.
        const int board = add_solid(d.doc, box_spec(600, 400, 19, 0, 0, 100));
        doc_part_set_id(d.doc, board, 500);
        // The part's linked id matches the board's id of 500, so doc_part_linked_part finds the
        // board and the build can read its thickness of 19.
        doc_part_set_linked_id(d.doc, part, 500);
    }
};

TEST_F(EdgeLabels, ALaidFlatBoardGetsFourLinesJustOutsideAndFourTexts) {
    const int part = add_banded_board(24);
    link_to_board(part);
    ASSERT_EQ(doc_part_board_thickness(d.doc, doc_part_linked_part(*d, part)), 19.0);
    ASSERT_EQ(doc_edge_labels_build(d.doc, &list, 1, 0, nullptr, &settings, part, 0, 0), 0);
    EXPECT_EQ(list.head_a, 2);
    EXPECT_STREQ(list.font_name, "Arial");
    // Labels are read from index 1 to count, so index 0 is not checked.
    ASSERT_EQ(list.count, 4);
    // W = 0.8 x 600 x 0.0198: each line lies W / 2 beyond its edge.
    const double w = 0.8 * 600 * 0.0198;
    int texts = 0;
    for (int k = 1; k <= 4; ++k) {
        const EdgeLabel& l = list.labels[k];
        const double mx = (l.line_start_x + l.line_end_x) / 2;
        const double my = (l.line_start_y + l.line_end_y) / 2;
        // A line whose two ends share a y runs along x. Every other line runs along y and is
        // checked against the x centre of 300.
        const bool along_x = std::fabs(l.line_start_y - l.line_end_y) < 1e-9;
        if (along_x) {
            EXPECT_NEAR(std::fabs(my - 200), 200 + w / 2, 1e-9) << k;
            EXPECT_NEAR(mx, 300, 1e-9);
            // Lines along x span the full 600 width, centred on x = 300.
            EXPECT_NEAR(std::fabs(l.line_end_x - l.line_start_x), 600, 1e-9);
        } else {
            EXPECT_NEAR(std::fabs(mx - 300), 300 + w / 2, 1e-9) << k;
            EXPECT_NEAR(my, 200, 1e-9);
        }
        texts += l.has_text;
        // Only lines that carry text get alignment 5; the others keep 0.
        EXPECT_EQ(l.alignment, l.has_text ? 5 : 0);
        EXPECT_EQ(l.has_direction, 0);
        EXPECT_NEAR(l.text_height, w, 1e-9);
        // The angle always stays in [0, 90] or (270, 360], so no text is drawn upside down.
        EXPECT_TRUE(l.angle <= 90 || l.angle > 270) << l.angle;
    }
    EXPECT_EQ(texts, 4);
    // A bare text with value 2 and count 0 is composed as "Oak, 2" (see
    // ComposedTextsKeepValueAndCountWhole).
    EXPECT_STREQ(list.labels[1].text, "Oak, 2");
}

TEST_F(EdgeLabels, ANestedPartGetsItsLinesJustInside) {
    const int part = add_banded_board(26);
    // This build passes -2 where the other tests pass a part number.
    ASSERT_EQ(doc_edge_labels_build(d.doc, &list, 1, 0, nullptr, &settings, -2, 0, 0), 0);
    ASSERT_EQ(list.count, 4);
    const double w = 0.8 * 600 * 0.0198;
    for (int k = 1; k <= 4; ++k) {
        const EdgeLabel& l = list.labels[k];
        const double my = (l.line_start_y + l.line_end_y) / 2;
        if (std::fabs(l.line_start_y - l.line_end_y) < 1e-9) {
            // For a nested part the line moves inward instead: 200 - 4.752 = 195.248 from the
            // centre line y = 200.
            EXPECT_NEAR(std::fabs(my - 200), 200 - w / 2, 1e-9);
        }
        EXPECT_EQ(l.has_text, 1);  // no linked part: thickness 0, every edge a text
    }
    EXPECT_EQ(doc_part_board_thickness(d.doc, doc_part_linked_part(*d, part)), 0.0);
}

TEST_F(EdgeLabels, PartsNeitherFlatNorNestedGetNoLabel) {
    add_banded_board(1);
    // Kind 1 gives an empty list rather than an error, since the build still returns 0.
    ASSERT_EQ(doc_edge_labels_build(d.doc, &list, 1, 0, nullptr, &settings, 0, 0, 0), 0);
    EXPECT_EQ(list.count, 0);
}

TEST_F(EdgeLabels, AnEdgeThroughTheBoxCentreGetsNoLabel) {
    const int part = add_banded_board(24);
    // The extra edge stands vertically through the box centre (300, 200), from z 0 to the top at
    // 19.
    const int p1 = doc_add_point_xyz(d.doc, 0, 300, 200, 0);
    const int p2 = doc_add_point_xyz(d.doc, 0, 300, 200, 19);
    doc_add_edge(d.doc, 0, p1, p2, 0, 0, 1, 1);
    // With -1, doc_edge_count returns the total number of edges, which is the index of the edge
    // just added.
    const int edge = doc_edge_count(d.doc, -1);
    // Extending the part's last edge makes the new edge part of this part, so the build sees five
    // banded edges.
    doc_part_set_last_edge(d.doc, part, edge);
    band(edge, "Oak", 2.0, 0);
    ASSERT_EQ(doc_edge_labels_build(d.doc, &list, 1, 0, nullptr, &settings, part, 0, 0), 0);
    // Only the four outer edges are labelled; the banded edge through the centre is skipped.
    EXPECT_EQ(list.count, 4);
}

TEST_F(EdgeLabels, FixedHeightModeStoresTheHeightAndKindFiveProjects) {
    const int part = add_banded_board(24);
    settings.fixed_height = 10.0;
    ASSERT_EQ(doc_edge_labels_build(d.doc, &list, 1, 1, nullptr, &settings, part, 0, 0), 0);
    ASSERT_EQ(list.count, 4);
    // Worked: 0.8 x 10 = 8. Fixed-height mode ignores the part's size here.
    EXPECT_DOUBLE_EQ(list.labels[1].text_height, 8.0);  // H = 0.8 x the fixed height
    EXPECT_EQ(list.labels[1].has_direction, 0);
    // The copy takes over the label buffer. Resetting list means the second build starts empty and
    // TearDown does not free the same buffer that model frees at the end.
    EdgeLabelList model = list;
    list = EdgeLabelList{};

    // A view that doubles and shifts by (10, 20).
    ViewTransform view{};
    view.kind = kViewOrthographic;
    // The 4 x 4 matrix is laid out with the translation in elements 12 and 13. It maps x to 2x +
    // 10 and y to 2y + 20, with z unchanged.
    double* m = view.model_view.m;
    m[0] = 2;
    m[5] = 2;
    m[10] = 1;
    m[15] = 1;
    m[12] = 10;
    m[13] = 20;
    // Kind 5 with a view projects every point of the earlier model-space labels through the matrix
    // and sets a direction.
    ASSERT_EQ(doc_edge_labels_build(d.doc, &list, 5, 1, &view, &settings, part, 0, 0), 0);
    ASSERT_EQ(list.count, 4);
    for (int k = 1; k <= 4; ++k) {
        const EdgeLabel& a = model.labels[k];
        const EdgeLabel& b = list.labels[k];
        EXPECT_NEAR(b.line_start_x, 2 * a.line_start_x + 10, 1e-9);
        EXPECT_NEAR(b.line_end_y, 2 * a.line_end_y + 20, 1e-9);
        EXPECT_NEAR(b.text_x, 2 * a.text_x + 10, 1e-9);
        EXPECT_NEAR(b.text_y, 2 * a.text_y + 20, 1e-9);
        EXPECT_EQ(b.has_direction, 1);
        // The direction and up vectors carry the view's scale of 2. Worked: at angle 0,
        // direction_x is 2 and up_y is -2.
        EXPECT_NEAR(b.direction_x, 2 * std::cos(b.angle * M_PI / 180), 1e-9);
        EXPECT_NEAR(b.up_y, -2 * std::cos(b.angle * M_PI / 180), 1e-9);
    }
    doc_edge_labels_free(&model);
}

TEST_F(EdgeLabels, ComposedTextsKeepValueAndCountWhole) {
    struct Case {
        const char* text;
        double value;
        int count;
        const char* expected;
    } cases[] = {
        {"Oak, 600", 2.0, 0, "Oak, 600"}, {"Oak", 2.0, 0, "Oak, 2"},     {"", 2.0, 0, "2"},
        {"Oak", 0.0, 2, "Oak [2]"},       {"Oak", 2.0, 2, "Oak, 2 [2]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EdgeAttributes a = doc_edge_attributes_empty();
        std::strncpy(a.banding_text, c.text, sizeof a.banding_text - 1);
        a.banding_value = c.value;
        a.banding_count = c.count;
        char out[256];
        // The output is composed into a 256-byte buffer, the same size as the long case below.
        doc_edge_label_compose(*d, a, out, sizeof out);
        EXPECT_STREQ(out, c.expected);
    }
    EdgeAttributes a = doc_edge_attributes_empty();
    // The field is filled with 254 'x' bytes, so text, value and count together cannot fit in 256
    // bytes. The text has to be shortened while the eight-byte suffix ", 2 [12]" survives whole.
    std::memset(a.banding_text, 'x', 254);
    std::memcpy(a.banding_text + 250, "\xC3\xA4", 2);  // a two-byte character near the end
    a.banding_value = 2.0;
    a.banding_count = 12;
    char out[256];
    doc_edge_label_compose(*d, a, out, sizeof out);
    const std::string s = out;
    ASSERT_LT(s.size(), 256u);
    EXPECT_EQ(s.substr(s.size() - 8), ", 2 [12]");
}

TEST_F(EdgeLabels, SharedRules) {
    // Worked: 0.0198 x 100 = 1.98, the same factor the line offsets above use.
    EXPECT_NEAR(doc_label_text_height(100, 1), 1.98, 1e-12);
    d->inch_mode = 1;
    // Inch mode gives format code 4, metric gives 1.
    EXPECT_EQ(doc_length_format_code(*d), 4);
    d->inch_mode = 0;
    EXPECT_EQ(doc_length_format_code(*d), 1);
    struct Case {
        const char* text;
        int expected;
    } cases[] = {{"Oak, 600", 1}, {"Oak", 0}, {"Oak, -5", 0}, {"Oak, abc", 0}, {"Oak,", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(doc_label_text_has_length(*d, c.text), c.expected) << c.text;

    // Part 0 gives a thickness of 0.
    EXPECT_EQ(doc_part_board_thickness(d.doc, 0), 0.0);
    const int board = add_solid(d.doc, box_spec(600, 400, 19));
    // The thickness of a 600 x 400 x 19 box is measured as 19.
    EXPECT_NEAR(doc_part_board_thickness(d.doc, board), 19.0, 1e-9);
    // One flat panel face and nothing opposite it: no thickness to measure.
    SolidSpec sheet;
    sheet.points = {{0, 0, 0}, {600, 0, 0}, {600, 400, 0}, {0, 400, 0}};
    sheet.faces = {{1, 2, 3, 4}};
    const int lone_face = add_solid(d.doc, sheet);
    EXPECT_EQ(doc_part_board_thickness(d.doc, lone_face), 0.0);
}

}  // namespace KV_FILE_ID
