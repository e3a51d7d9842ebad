// Laid-flat parts in the top view drawn into a recording sink: their labels
// (turned for tall parts, an open arc and "2nd prog." for a second program),
// the milling symbols and edge-attribute strokes when their settings are on,
// and nothing in a front view.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/degree_math.h"
#include "foundation/renderer_records.h"
#include "model/attribute_columns.h"
#include "model/drawing_units.h"
#include "model/edge_attributes.h"
#include "model/geometry_tables.h"
#include "model/part_info_columns.h"
#include "model/part_table.h"
#include "ogl2/services_used.h"
#include "tests/support/recording_sink.h"
#include "tests/support/test_document.h"
#include "tools/make_sample/kitchen_model.h"

namespace KV_FILE_ID {
using namespace kvtest;

std::vector<const SinkCall*> of_slot(const RecordingSink& rec, int slot) {
    std::vector<const SinkCall*> out;
    for (const SinkCall& c : *rec.calls)
        if (c.slot == slot) out.push_back(&c);
    return out;
}

class FlatLabels : public ::testing::Test {
protected:
    void SetUp() override {
        unit_set_drawing_unit(d.d, "mm", 0);
        d->drawing_scale = 1;
    }
    // A laid-flat board w x h at the origin named "Door".
    int board(double w, double h) {
        const int p = kitchen::add_board(d.d, 0, 0, 0, w, h, 19, 1, 0);
        doc_part_set_type(d.d, p, 24);
        doc_part_set_name(d.d, p, "Door");
        return p;
    }
    void labels(int type) {
        ViewCamera c{};
        c.type = type;
        size = 5.5;
        annot_draw_flat_part_labels(d.d, rec.sink(), nullptr, &c, &d->settings.flat_text, 0, 0, 0,
                                    0, &size);
    }
    void milling(int type) {
        annot_draw_milling_symbols(d.d, rec.sink(), type, nullptr, 4.0, 0, 0, 0);
    }
    // Edge 3 of the board runs along -x; it is milled.
    void mill_edge(int part) {
        ASSERT_EQ(doc_edges_alloc_attributes(d.d), 0);
        EdgeAttributes a = doc_edge_attributes_empty();
        a.router_kind = 1;
        doc_edge_set_attributes(d.d, 0, d->parts.entries[part].first_edge + 2, &a);
        EdgeAttributes b = doc_edge_attributes_empty();
        b.banding_present = 1;
        doc_edge_set_attributes(d.d, 0, d->parts.entries[part].first_edge, &b);
        doc_edge_attribute_switches_update(d.d);
        doc_edge_attributes_enabled(d.d, 1);
    }
    StartedDocument d;
    RecordingSink rec;
    double size = 0;
};

TEST_F(FlatLabels, DefaultsLabelButDrawNoEdgeOrMillingSymbols) {
    const int p = board(300, 100);
    mill_edge(p);
    EXPECT_EQ(annot_edge_attributes_shown(d.d, 1, 0), 0);
    labels(1);
    const auto texts = of_slot(rec, 8);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0]->text.rfind("Door (", 0), 0u) << texts[0]->text;
    EXPECT_EQ(texts[2]->text, std::to_string(p));  // no position number: the part's number
    EXPECT_EQ(texts[0]->text_spec.alignment, 4);
    EXPECT_EQ(texts[1]->text_spec.alignment, 6);
    EXPECT_EQ(texts[2]->text_spec.alignment, 5);
    EXPECT_EQ(texts[0]->text_spec.angle, 0);
    EXPECT_EQ(texts[0]->text_spec.pen, 4);
    EXPECT_GT(size, 0.0);
    EXPECT_NE(size, 5.5) << "the labels hand their size on";
    // A circle of 24 pieces round the position number.
    EXPECT_EQ(of_slot(rec, 6).size(), 1u + 24u);

    // With the settings on, both kinds of symbol show.
    d->settings.Zeige_kantenattribute = 1;
    d->settings.Zeige_fraesattribute = 1;
    EXPECT_EQ(annot_edge_attributes_shown(d.d, 1, 0), 1);
    EXPECT_EQ(annot_edge_attributes_shown(d.d, 1, p), 1);
    EXPECT_EQ(annot_edge_attributes_shown(d.d, 2, 0), 0);
}

TEST_F(FlatLabels, TallPartIsLabelledTurned) {
    board(100, 300);
    labels(1);
    const auto texts = of_slot(rec, 8);
    ASSERT_EQ(texts.size(), 3u);
    for (const SinkCall* t : texts) EXPECT_EQ(t->text_spec.angle, 90);
}

TEST_F(FlatLabels, SecondProgramShowsAnOpenArcWithAnArrowhead) {
    const int p = board(300, 100);
    doc_part_set_link_slot(d.d, p, 2, 0);
    labels(1);
    const auto texts = of_slot(rec, 8);
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[3]->text, "2nd prog.");
    // The leader, two strokes of the head, then 144 pieces of arc over 270 degrees.
    const auto moves = of_slot(rec, 5);
    const auto lines = of_slot(rec, 6);
    ASSERT_EQ(moves.size(), 4u);
    ASSERT_EQ(lines.size(), 3u + 144u);
    const double ax = lines[1]->args[0], ay = lines[1]->args[1];
    EXPECT_DOUBLE_EQ(lines[2]->args[0], ax);  // both strokes end at the head's tip
    EXPECT_DOUBLE_EQ(lines[2]->args[1], ay);
    EXPECT_NEAR(lines.back()->args[0], ax, 1e-9);  // the arc ends there too
    EXPECT_NEAR(lines.back()->args[1], ay, 1e-9);
    // The arc's start and end are a quarter turn apart round its centre.
    const double sx = moves[3]->args[0], sy = moves[3]->args[1];
    EXPECT_NEAR(std::hypot(sx - ax, sy - ay), std::sqrt(2.0) * size * 1.3, 1e-9);
}

TEST_F(FlatLabels, MillingArrowPointsAlongTheEdge) {
    const int p = board(300, 100);
    mill_edge(p);
    d->settings.Zeige_fraesattribute = 1;
    milling(1);
    const auto tris = of_slot(rec, 7);
    ASSERT_EQ(tris.size(), 3u);  // the square in two halves, the head
    const std::vector<double>& head = tris[2]->args;
    const double x = 4.0 * 0.75;
    // The edge starts at (300, 100): the tip lies 6 x 0.75 x 4 along -x.
    EXPECT_NEAR(head[0], 300 - 6 * x, 1e-9);
    EXPECT_NEAR(head[1], 100, 1e-9);
    EXPECT_GT(head[2], head[0]);  // wings behind the tip
    EXPECT_GT(head[4], head[0]);
    const auto lines = of_slot(rec, 6);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NEAR(lines[0]->args[0], (head[2] + head[4]) / 2, 1e-9);  // shaft ends at the base
    EXPECT_NEAR(lines[0]->args[1], (head[3] + head[5]) / 2, 1e-9);
    EXPECT_EQ(tris[0]->args[6], 25);
    EXPECT_EQ(rec.matching("width")[0], "width 3.000");
}

TEST_F(FlatLabels, FrontViewDrawsNoneOfThem) {
    const int p = board(300, 100);
    mill_edge(p);
    d->settings.Zeige_kantenattribute = 1;
    d->settings.Zeige_fraesattribute = 1;
    ViewCamera front{};
    front.type = 2;
    labels(2);
    milling(2);
    annot_draw_edge_symbols(d.d, rec.sink(), &front, nullptr, &d->settings.flat_text, 0, 0, 0, 0);
    EXPECT_TRUE(rec.lines().empty());
    ViewCamera top{};
    top.type = 1;
    annot_draw_edge_symbols(d.d, rec.sink(), &top, nullptr, &d->settings.flat_text, 0, 0, 0, 0);
    EXPECT_FALSE(rec.matching("line ").empty()) << "the banded edge's stroke";
}

}  // namespace KV_FILE_ID
