// What 2D texts and section symbols add to the extents a view fits to:
// while their display switch is on they widen the box, once it is off the
// box is the model's again. Texts are measured with a real font, hence a
// display.
#include "plot/drawing_extents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "drawing2d/section_generation.h"
#include "drawing2d/sections.h"
#include "drawing2d/texts.h"
#include "model/drawing_units.h"
#include "tests/model/mesh_fixture.h"
#include "tests/support/test_document.h"

namespace KV_FILE_ID {
using namespace kvtest;

// A model box 0..100 on every axis, seen from the top view.
struct ViewAnnotations : ::testing::Test {
    StartedDocument d;
    double out[6] = {};
    ViewAnnotations() {
        unit_set_drawing_unit(d.d, "mm", 0);
        d->drawing_scale = 1;  // text heights are model lengths then
        add_box_part(d.d, {0, 0, 0}, {100, 100, 100});
        d->display.camera = 0;
        d->display.light_sources = 0;
    }
    void extents() { plot_drawing_extents_3d(d.d, 1, out, 0, nullptr); }
};

TEST_F(ViewAnnotations, ATextBeyondTheModelWidensTheExtentsWhileTextsAreShown) {
    // "MMMM", 120 wide and 20 high, standing on (300, 90) in the top plane,
    // right of the box.
    ASSERT_GE(text2d_create(d.d, "MMMM", 1, 1, 0, 0, 300, 90, 120, 0, 1, 1, 0, 400, 0, 20, 0,
                            "Liberation Sans"),
              1);
    d->text2d_switch = 1;
    extents();
    EXPECT_NEAR(out[1], 420, 1e-6) << "the text's right end";
    EXPECT_GT(out[3], 100) << "as tall as its font";
    EXPECT_EQ(out[0], 0);

    d->text2d_switch = 0;
    extents();
    EXPECT_EQ(out[1], 100);
}

TEST_F(ViewAnnotations, ASectionMarkerBeyondTheModelWidensTheExtentsWhileSymbolsAreShown) {
    // A cut across y whose marker reaches 40 beyond the box each side.
    const int s = section_add(d.d, 0);
    ASSERT_GE(s, 1);
    Section& sec = d->sections[s];
    sec.type = 2;
    sec.markerPen = 5;
    sec.markerLineType = 1;
    sec.objectUnits = 1;
    sec.overhangStart = 40;
    sec.overhangEnd = 40;
    sec.labelHeight = 20;
    sec.number = 1;
    sec.inputCount = -1;
    std::strcpy(sec.name, "A");
    std::strcpy(sec.labelFont, "Liberation Sans");
    // Only a section with its drawing has a marker; the cut along the box's
    // front face makes one.
    sec.cutPosition = 0;
    sec.ownLayer = 1;
    sec.layer = 1;
    section_regenerate(d.d, s, 1);
    ASSERT_GE(section_part(*d.d, s), 1);

    d->display.section_symbols = 0;
    extents();
    double off[6];
    std::copy(out, out + 6, off);
    d->display.section_symbols = 1;
    extents();
    EXPECT_LT(out[0], std::min(off[0], 0.0) - 30) << "the marker's start beyond the box";
    EXPECT_GE(out[1], off[1]);
}

}  // namespace KV_FILE_ID
