// Symbol objects: the sizes their file sections need, segment ends placed in
// the drawing, and emptying the Document's list.
#include <gtest/gtest.h>

#include "drawing2d/symbol_objects.h"
#include "tests/model/model_fixture.h"

namespace KV_FILE_ID {
using namespace kvtest;

class SymbolObjects : public ModelTest {
protected:
    // Symbol 1 at (100, 200): segments (1, 2)-(3, 4) and (-1, 0)-(0, 5), three texts.
    void one_symbol() {
        ASSERT_EQ(annot_symbols_grow(d.doc, 0, 1), 1);
        // 1 sets the number of symbols; a count of -1 reads it back.
        annot_symbol_count(d.doc, 1);
        SymbolObject* s = annot_symbol_at(d.doc, 1);
        // The symbol stands at (100, 200); the local points of its segments are placed from there.
        annot_symbol_set_placement(s, 100, 200, 0, 0, 0);
        ASSERT_TRUE(annot_symbol_add_segment(s, 1, 2, 0, 3, 4, 0, 1, 1));
        ASSERT_TRUE(annot_symbol_add_segment(s, -1, 0, 0, 0, 5, 0, 2, 1));
        for (int t = 0; t < 3; ++t)
            ASSERT_TRUE(annot_symbol_add_text(s, 1, 0, 0, 0, 0, 2, 1, "T", "Arial"));
    }
};

TEST_F(SymbolObjects, SizesOfTheFileSections) {
    one_symbol();
    int64_t ints = 0, doubles = 0, items = 0, colours = 0;
    annot_symbol_sizes(d.doc, &ints, &doubles, &items, &colours);
    EXPECT_EQ(ints, 11);
    EXPECT_EQ(doubles, 27);
    // items is 3, one per text, so the text section takes 3 × 512 = 1536 bytes.
    EXPECT_EQ(512 * items, 1536);  // a text and a font row of 256 bytes per item
    EXPECT_EQ(colours, 6);
}

TEST_F(SymbolObjects, SegmentEndsArePlacedAtTheDrawingScale) {
    one_symbol();
    const SymbolObject* s = annot_symbol_at(d.doc, 1);
    struct Case {
        int segment, end;
        double scale, sign;
        bool ok;
        double x, y;
    } cases[] = {
        {1, 1, 50, 1, true, 150, 300}, {1, 2, 50, 1, true, 250, 400}, {2, 1, 2, -1, true, 102, 200},
        {1, 1, 1, 1, true, 101, 202},  {3, 1, 1, 1, false, -7, -7},   {0, 1, 1, 1, false, -7, -7},
        {1, 3, 1, 1, false, -7, -7},
    };
    // A point is the placement plus scale times the local point: segment 1's start (1, 2) at scale
    // 50 gives (150, 300); segment 2's start (-1, 0) at scale 2 and sign -1 gives (102, 200).
    // Segment 0 or 3 and end 3 fail and leave x and y at -7.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.segment) + "/" + std::to_string(c.end));
        double x = -7, y = -7;
        EXPECT_EQ(annot_symbol_segment_placed_point(s, c.segment, c.end, &x, &y, c.scale, c.sign),
                  c.ok);
        EXPECT_DOUBLE_EQ(x, c.x);
        EXPECT_DOUBLE_EQ(y, c.y);
    }
    double x = 0, y = 0;
    annot_symbol_frame_xy(s, 1, &x, &y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 200);
}

TEST_F(SymbolObjects, FreeingEmptiesTheObjectsButKeepsTheList) {
    one_symbol();
    ASSERT_EQ(annot_symbols_grow(d.doc, 1, 1), 1);
    annot_symbol_count(d.doc, 2);
    annot_free_symbols(d.doc);
    EXPECT_EQ(annot_symbol_count(d.doc, -1), 0);
    // Slots 0 to 2 stay in place after freeing, each reset to no segments or texts and plane code
    // 2.
    for (int k = 0; k <= 2; ++k) {
        const SymbolObject* s = annot_symbol_at(d.doc, k);
        ASSERT_NE(s, nullptr) << k;
        EXPECT_EQ(s->segment_count, 0);
        EXPECT_EQ(s->text_count, 0);
        EXPECT_EQ(s->segments, nullptr);
        EXPECT_EQ(s->texts, nullptr);
        EXPECT_EQ(s->plane_code, 2);
    }
}

}  // namespace KV_FILE_ID
