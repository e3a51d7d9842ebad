// Section markers, symbol objects, 2D texts and leaders drawn into a
// recording sink: what reaches the sink for a view, in which pens, with which
// anchors and lengths. Without a view transform the sink receives the
// in-plane coordinates of the view as they are.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "drawing2d/annotation_drawing.h"
#include "drawing2d/sections.h"
#include "drawing2d/symbol_objects.h"
#include "drawing2d/texts.h"
#include "foundation/degree_math.h"
#include "foundation/renderer_records.h"
#include "model/attribute_columns.h"
#include "model/drawing_units.h"
#include "model/layers.h"
#include "model/part_table.h"
#include "tests/model/model_fixture.h"
#include "tests/support/recording_sink.h"
#include "tools/make_sample/kitchen_model.h"

namespace KV_FILE_ID {
using namespace kvtest;

// A board with a persistent id of its own (1000 + its number).
int add_part(Document* doc, double x, double y, double z, double dx, double dy, double dz,
             int pen = 1, int refs = 0) {
    const int p = kitchen::add_board(doc, x, y, z, dx, dy, dz, pen, refs);
    if (p > 0) doc_part_set_id(doc, p, 1000 + p);
    return p;
}

ViewCamera camera_of(int type) {
    ViewCamera c{};
    c.type = type;
    return c;
}

std::vector<const SinkCall*> of_slot(const RecordingSink& rec, int slot) {
    std::vector<const SinkCall*> out;
    for (const SinkCall& c : *rec.calls)
        if (c.slot == slot) out.push_back(&c);
    return out;
}

class AnnotationDrawing : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        doc_set_defaults(d.doc);
        doc_reset_layer_table(&d->layers);
        unit_set_drawing_unit(d.doc, "mm", 0);
        d->drawing_scale = 1;
        // The parts to cut: 100 x 50 x 80 at the origin; the drawing of the
        // section: a board at (200, 0, 300).
        ASSERT_EQ(add_part(d.doc, 0, 0, 0, 100, 50, 80, 1, 0), 1);
        ASSERT_EQ(add_part(d.doc, 200, 0, 300, 40, 1, 20, 1, 0), 2);
        doc_part_set_type(d.doc, 2, 11);  // a section's drawing is never cut
    }
    // A section of the type with its drawing in the xz plane, on its own
    // layer, marked in pen 5 and line type 3 with letters of height 4.
    int section(int type, double cut = 20) {
        const int i = section_add(d.doc, doc_part_id(*d, 2));
        Section& s = d->sections[i];
        s.type = type;
        s.cutPosition = cut;
        s.inputCount = -1;
        s.objectUnits = 1;
        s.layer = 1;
        s.ownLayer = 1;
        s.number = i;
        s.projectionPlane = 2;
        s.markerPen = 5;
        s.markerLineType = 3;
        s.labelHeight = 4;
        s.overhangStart = 10;
        s.overhangEnd = 5;
        std::strcpy(s.name, "A");
        std::strcpy(s.title, "Section");
        std::strcpy(s.labelFont, "Arial");
        return i;
    }
    void markers(int type, int mode = 1, int filter = 0) {
        const ViewCamera c = camera_of(type);
        annot_draw_section_markers(d.doc, rec.sink(), &c, mode, filter, nullptr, 0, 0);
    }
    RecordingSink rec;
};

TEST_F(AnnotationDrawing, ArrowLabelsTakeTheirAnchorsFromTheLineAndTheView) {
    section(1);  // horizontal at z = 20 in the front views, arrows pointing down
    const std::tuple<int, int, int> cases[] = {{2, 8, 2}, {-2, 2, 8}};
    for (auto [view, first, second] : cases) {
        SCOPED_TRACE(view);
        rec.take();
        markers(view);
        const auto texts = of_slot(rec, 8);
        ASSERT_EQ(texts.size(), 3u);  // two letters and the title
        EXPECT_EQ(texts[0]->text, "A");
        EXPECT_EQ(texts[0]->text_spec.alignment, first);
        EXPECT_NEAR(texts[0]->args[0], -10 - 0.7, 1e-9);  // t = 4 x 0.5 x 0.35 before the start
        EXPECT_EQ(texts[1]->text, "A");
        EXPECT_EQ(texts[1]->text_spec.alignment, second);
        EXPECT_NEAR(texts[1]->args[0], -10 + 0.7 + 115, 1e-9);  // t beyond the end
        EXPECT_EQ(texts[0]->text_spec.pen, 5);
        EXPECT_EQ(texts[0]->text_spec.height, 4);
    }
    // Two arrows: filled heads at 4 - 0.7 inside each end, pointing along -z.
    const auto heads = of_slot(rec, 7);
    ASSERT_EQ(heads.size(), 2u);
    EXPECT_NEAR(heads[0]->args[0], -10 + 3.3, 1e-9);
    EXPECT_NEAR(heads[1]->args[0], 105 - 3.3, 1e-9);
    for (const SinkCall* h : heads) {
        EXPECT_NEAR(h->args[1], 20, 1e-9);
        EXPECT_NEAR(h->args[3], 20 - 4 * math_cos_deg(15), 1e-9);  // wings below the tip
        EXPECT_EQ(h->args[6], 5);
        EXPECT_EQ(h->args[7], 7);
    }
    // The cut line in the marker's pen, type and width, then solid again.
    const std::vector<std::string> lines = rec.lines();
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[0], "pen 5");
    EXPECT_EQ(lines[1], "width 2.000");
    EXPECT_EQ(lines[2], "line_type 3");
    EXPECT_EQ(lines[3], "move -10.000 20.000 0.000");
    EXPECT_EQ(lines[4], "line 105.000 20.000 115.000");
    EXPECT_EQ(lines[5], "line_type 1");
}

TEST_F(AnnotationDrawing, InterruptedMarkerDrawsOnlyItsEnds) {
    const int i = section(2);
    Section& s = d->sections[i];
    s.interrupted = 1;
    s.strokeLength = 10;
    s.overhangStart = 5;
    s.overhangEnd = 0;
    markers(1);  // horizontal at y = 20 from x = -5 to 100
    std::vector<std::string> pieces;
    for (const std::string& l : rec.lines())
        if (l.rfind("move", 0) == 0 || l.rfind("line ", 0) == 0) pieces.push_back(l);
    ASSERT_GE(pieces.size(), 4u);
    EXPECT_EQ(pieces[0], "move -5.000 20.000 0.000");
    EXPECT_EQ(pieces[1], "line 10.000 20.000 15.000");
    EXPECT_EQ(pieces[2], "move 100.000 20.000 0.000");
    EXPECT_EQ(pieces[3], "line 90.000 20.000 10.000");
}

TEST_F(AnnotationDrawing, TriangleMarkerIsAnOutlineWithLettersBehindIt) {
    const int i = section(2);
    d->sections[i].markerStyle = 1;
    markers(1);  // line angle 0, triangles pointing up (arrow angle -90 turned)
    EXPECT_TRUE(of_slot(rec, 7).empty());
    const auto texts = of_slot(rec, 8);
    ASSERT_EQ(texts.size(), 2u);  // no title in the xy view
    EXPECT_EQ(texts[0]->text_spec.alignment, 3);
    EXPECT_NEAR(texts[0]->args[1], 20 - 0.7, 1e-9);
    EXPECT_EQ(texts[1]->text_spec.alignment, 9);
    EXPECT_NEAR(texts[1]->args[0], -10 + 115, 1e-9);
    // The first triangle: from the start, 4 along the line, back to the start.
    const std::vector<std::string> lines = rec.matching("line ");
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(rec.matching("move ")[1], "move -10.000 20.700 0.000");
    EXPECT_EQ(lines[1], "line -6.000 20.700 4.000");
}

TEST_F(AnnotationDrawing, SectionsShowWhereTheyBelong) {
    section(2);
    const int other = section(3);
    d->sections[other].partId = 0;
    // A part filter: only the title of the section whose drawing it is.
    markers(2, 1, 2);
    const auto texts = of_slot(rec, 8);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->text, "Section A-A");
    EXPECT_EQ(texts[0]->text_spec.alignment, 3);
    EXPECT_DOUBLE_EQ(texts[0]->args[0], 200);  // top left of the drawing in xz
    EXPECT_DOUBLE_EQ(texts[0]->args[1], 320);
    EXPECT_TRUE(of_slot(rec, 6).empty());
    rec.take();

    markers(5);  // axonometric: nothing
    markers(6);
    EXPECT_TRUE(rec.lines().empty());

    d->display.section_symbols = 0;
    markers(1);
    EXPECT_TRUE(rec.lines().empty());
    d->display.section_symbols = 1;

    // On screen only sections on their own layer; on a plot every one.
    d->sections[1].ownLayer = 0;
    d->sections[other].ownLayer = 0;
    markers(1, 1);
    EXPECT_TRUE(rec.take().empty());
    markers(1, 2);
    EXPECT_EQ(of_slot(rec, 8).size(), 4u);
    EXPECT_TRUE(rec.matching("width").empty());
    rec.take();

    // A table read only in part: a section of no known type is skipped.
    d->sections[1].type = 0;
    d->sections[other].type = 99;
    markers(1, 2);
    EXPECT_TRUE(rec.lines().empty());
}

TEST_F(AnnotationDrawing, FrozenTitleOnScreen) {
    const int i = section(2);
    d->sections[i].frozen = 1;
    markers(2, 1);
    ASSERT_EQ(of_slot(rec, 8).size(), 1u);
    EXPECT_EQ(of_slot(rec, 8)[0]->text, "*Section*");
    rec.take();
    markers(-2, 2);
    EXPECT_EQ(of_slot(rec, 8)[0]->text, "Section A-A");
    EXPECT_EQ(of_slot(rec, 8)[0]->text_spec.alignment, 9);
}

// ---- symbols -----------------------------------------------------------------------------

TEST_F(AnnotationDrawing, SymbolsScaleTheirPlacesButNotTheirTexts) {
    ASSERT_EQ(annot_symbols_grow(d.doc, 0, 1), 1);
    annot_symbol_count(d.doc, 1);
    SymbolObject* s = annot_symbol_at(d.doc, 1);
    annot_symbol_set_kind(s, 1);
    annot_symbol_set_placement(s, 100, 200, 0, 0, 0);
    ASSERT_TRUE(annot_symbol_add_segment(s, 1, 2, 0, 3, 4, 0, 7, 2));
    ASSERT_TRUE(annot_symbol_add_text(s, 9, 5, 6, 0, 30, -3, 0.8, "W", "Arial"));
    const ViewCamera top = camera_of(1);
    for (double scale : {1.0, 50.0}) {
        SCOPED_TRACE(scale);
        d->drawing_scale = scale;
        rec.take();
        annot_draw_symbols(d.doc, rec.sink(), &top, 0, 0);
        char want[64];
        std::snprintf(want, sizeof want, "move %.3f %.3f 0.000", 100 + scale, 200 + 2 * scale);
        EXPECT_EQ(rec.matching("move")[0], want);
        EXPECT_EQ(rec.matching("pen")[0], "pen 7");
        EXPECT_EQ(rec.matching("line_type")[1], "line_type 2");
        const auto items = of_slot(rec, 9);
        ASSERT_EQ(items.size(), 1u);
        EXPECT_DOUBLE_EQ(items[0]->args[0], 100 + 5 * scale);
        EXPECT_DOUBLE_EQ(items[0]->args[1], 200 + 6 * scale);
        EXPECT_EQ(items[0]->item_spec.height, 3);
        EXPECT_EQ(items[0]->item_spec.alignment, 12);
        EXPECT_EQ(items[0]->item_spec.layout_width, 1000.0);
        EXPECT_EQ(items[0]->item_spec.pen, 9);
    }
    rec.take();
    const ViewCamera front = camera_of(2);
    annot_draw_symbols(d.doc, rec.sink(), &front, 0, 0);
    EXPECT_TRUE(rec.matching("move").empty());
    d->display.symbols = 0;
    annot_draw_symbols(d.doc, rec.sink(), &top, 0, 0);
    EXPECT_TRUE(rec.matching("move").empty());
}

// ---- texts and leaders -------------------------------------------------------------------

class TextDrawing : public AnnotationDrawing {
protected:
    int text(const char* s, int plane = 1) {
        return text2d_create(d.doc, s, 1, plane, 0, 0, 50, 60, 20, 0, 1, 4, 0, 400, 0, 5, 0,
                             "Arial");
    }
    void draw(int type) {
        const ViewCamera c = camera_of(type);
        annot_draw_texts(d.doc, rec.sink(), &c, 0, 0);
        annot_draw_text_points(d.doc, rec.sink(), &c, 0, 0);
    }
};

TEST_F(TextDrawing, TextsOfTheViewInTheirPenOrSelected) {
    const int a = text("top");
    text("front", 2);
    draw(1);
    auto items = of_slot(rec, 9);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->text, "top");
    EXPECT_EQ(items[0]->item_spec.pen, 4);
    EXPECT_DOUBLE_EQ(items[0]->args[0], 50);
    EXPECT_DOUBLE_EQ(items[0]->args[1], 60);
    EXPECT_EQ(items[0]->item_spec.height, 5);
    rec.take();
    ASSERT_EQ(text2d_set_selected(d.doc, a, 1), 1);
    draw(1);
    EXPECT_EQ(of_slot(rec, 9)[0]->item_spec.pen, 37);
    rec.take();
    d->text2d_switch = 0;
    draw(1);
    EXPECT_TRUE(rec.lines().empty());
    d->text2d_switch = 1;
    doc_layer_set_visible(d.doc, 1, 0);
    draw(1);
    EXPECT_TRUE(rec.lines().empty());
}

TEST_F(TextDrawing, LeaderRunsOutFromTheTextAndEndsInAFilledHead) {
    const int a = text("leader");
    const LeaderSettings settings{3.0, 10.0, 2, 6};
    const int j = text2d_point_add(d.doc, text2d_serial(*d, a), 0, 0, 150, 160, 8, &settings);
    ASSERT_GE(j, 1);
    draw(1);
    const auto heads = of_slot(rec, 7);
    ASSERT_EQ(heads.size(), 1u);
    const std::vector<double>& t = heads[0]->args;
    EXPECT_DOUBLE_EQ(t[0], 150);  // the tip at the end
    EXPECT_DOUBLE_EQ(t[1], 160);
    EXPECT_EQ(t[6], 6);
    EXPECT_EQ(t[7], 7);
    // Wings 3 long, 10 degrees either side of the line's direction.
    const double w1 = math_atan2_deg(t[2] - 150, t[3] - 160),
                 w2 = math_atan2_deg(t[4] - 150, t[5] - 160);
    EXPECT_NEAR(std::hypot(t[2] - 150, t[3] - 160), 3, 1e-9);
    EXPECT_NEAR(std::hypot(t[4] - 150, t[5] - 160), 3, 1e-9);
    EXPECT_NEAR(std::fmod(w2 - w1 + 360, 360), 20, 1e-9);
    const double delta = w1 + 10;
    // S out 10 along the text's angle (side 8: the text angle itself) to K,
    // then to the middle of the head's base.
    const auto moves = of_slot(rec, 5);
    const auto lines = of_slot(rec, 6);
    ASSERT_EQ(moves.size(), 1u);
    ASSERT_EQ(lines.size(), 2u);
    const double sx = moves[0]->args[0], sy = moves[0]->args[1];
    EXPECT_NEAR(lines[0]->args[0], sx + 10, 1e-9);
    EXPECT_NEAR(lines[0]->args[1], sy, 1e-9);
    EXPECT_NEAR(math_atan2_deg(lines[0]->args[0] - 150, lines[0]->args[1] - 160), delta, 1e-6);
    EXPECT_NEAR(lines[1]->args[0], 150 + 3 * math_cos_deg(10) * math_cos_deg(delta), 1e-9);
    EXPECT_NEAR(lines[1]->args[1], 160 + 3 * math_cos_deg(10) * math_sin_deg(delta), 1e-9);
    EXPECT_EQ(rec.matching("line_type")[0], "line_type 2");
    EXPECT_EQ(rec.matching("line_type").back(), "line_type 1");

    rec.take();
    text2d_point_set_selected(d.doc, j, 1);
    draw(1);
    EXPECT_EQ(of_slot(rec, 7)[0]->args[6], 37);
    rec.take();
    draw(2);
    EXPECT_TRUE(rec.lines().empty());
}

}  // namespace KV_FILE_ID
