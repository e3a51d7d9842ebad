// Model viewports drawn as lines keep their annotations when the viewport
// shows no edges: a dimension (and, in HPGL, a 2D text) reaches exported
// SVG and HPGL sheets either way, the model's edges only with the edge
// switch. The
// dimension's text is measured with a real font, hence a display.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "dimensions/dimension_table.h"
#include "drawing2d/texts.h"
#include "model/drawing_units.h"
#include "plot/hpgl_device.h"
#include "plot/plot_sheets.h"
#include "plot/svg_device.h"
#include "tests/model/mesh_fixture.h"
#include "tests/plot/file_output.h"
#include "tests/plot/plot_fixture.h"
#include "tests/plot/sheet_strokes.h"

namespace KV_FILE_ID {
using namespace kvtest;

// A box 100 x 100 x 20 seen from the top at 1:1 with its origin at
// (4000, 4000) on the sheet; a dimension of its front side 20 mm below it
// and a text "Plinth" beside it, both in the top plane.
struct AnnotatedView : PlotFixture {
    int col = 0;
    explicit AnnotatedView(int flags) {
        unit_set_drawing_unit(d, "mm", 0);
        d->drawing_scale = 1;
        d->dimension_switch = 1;
        d->text2d_switch = 1;
        const int part = add_box_part(d, {0, 0, 0}, {100, 100, 20});
        const int fp = doc_part_first_point(*d, part);
        const int n = dim_add(d);
        Dimension& r = d->dims.records[n];
        r.type = 1;
        r.plane = 1;
        r.ref1 = DimensionRef{1, fp, 0, 0, 0};
        r.ref2 = DimensionRef{1, fp + 1, 0, 0, 0};
        r.line_distance = -20;
        r.text_height = 2.5;
        r.in_object_units = 1;
        r.layer = 1;
        EXPECT_GE(text2d_create(d, "Plinth", 1, 1, 0, 0, 150, 50, 60, 0, 1, 1, 0, 400, 0, 5, 0,
                                "Liberation Sans"),
                  1);
        col = add(kPlotKindTop);
        plot_viewport_set_scale(d, 1, col, 1.0);
        plot_viewport_set_origin_x(d, 1, col, 4000);
        plot_viewport_set_origin_y(d, 1, col, 4000);
        plot_viewport_set_flags(d, 1, col, flags);
        plot_viewport_set_fixed_window(d, 1, col, 1);
        plot_viewport_set_window(d, 1, col, -50.0, -50.0, 250.0, 150.0);
    }
};

using Stroke = SheetStroke;

// Whether a stroke runs along the segment (either way round).
bool has_stroke(const std::vector<Stroke>& ss, double x0, double y0, double x1, double y1) {
    auto same = [](double a, double b) { return std::fabs(a - b) < 0.5; };
    for (const Stroke& s : ss)
        if ((same(s.x0, x0) && same(s.y0, y0) && same(s.x1, x1) && same(s.y1, y1)) ||
            (same(s.x0, x1) && same(s.y0, y1) && same(s.x1, x0) && same(s.y1, y0)))
            return true;
    return false;
}

TEST(ModelLinesAnnotations, AViewportWithoutEdgesStillDrawsItsDimensionsAndTexts) {
    struct Case {
        const char* what;
        bool svg;
        int flags;
    } cases[] = {
        {"SVG with edges", true, kPlotFlagEdges},
        {"SVG without edges", true, 0},
        {"HPGL with edges", false, kPlotFlagEdges},
        {"HPGL without edges", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AnnotatedView f(c.flags);
        TempFolder tmp;
        const std::string path = tmp.file(c.svg ? "sheet.svg" : "sheet.plt");
        ASSERT_EQ(c.svg ? plot_export_sheet_svg(f.d, 1, path.c_str())
                        : plot_export_sheet_hpgl(f.d, 1, path.c_str()),
                  0);
        const std::string text = read_file(path);
        const auto strokes = c.svg ? svg_sheet_strokes(text) : hpgl_sheet_strokes(text);
        // The box's back side (y = 100) is an edge and nothing else.
        EXPECT_EQ(has_stroke(strokes, 4000, 8000, 8000, 8000), (c.flags & kPlotFlagEdges) != 0);
        // The dimension's value as a text of its own; the 2D text where the
        // device writes laid-out texts (the SVG device has no such
        // operation).
        EXPECT_NE(text.find(c.svg ? ">100<" : "LB100"), std::string::npos) << text;
        if (!c.svg) {
            EXPECT_NE(text.find("LBPlinth"), std::string::npos) << text;
        }
        // The dimension line 20 mm below the front side, under its text.
        bool dimension_line = false;
        for (const Stroke& s : strokes)
            dimension_line =
                dimension_line || (std::fabs(s.y0 - 3200) < 1 && std::fabs(s.y1 - 3200) < 1 &&
                                   std::fabs(s.x1 - s.x0) > 1000);
        EXPECT_TRUE(dimension_line);
    }
}

}  // namespace KV_FILE_ID
