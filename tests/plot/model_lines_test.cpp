// Model viewports drawn as lines, through the recording device: edges by
// the viewport's switches, outlines of smooth surfaces, layers hidden in
// the viewport, hidden edges of solid mode, the device's model-line switch
// and section views without a section; the hatch lines of hatched faces in
// sheets exported as SVG and HPGL files.
#include "plot/model_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "drawing2d/hatch_styles.h"
#include "foundation/degree_math.h"
#include "model/part_info_columns.h"
#include "model/pens.h"
#include "plot/hpgl_device.h"
#include "plot/plot_device.h"
#include "plot/plot_sheets.h"
#include "plot/svg_device.h"
#include "tests/model/mesh_fixture.h"
#include "tests/plot/file_output.h"
#include "tests/plot/plot_fixture.h"
#include "tests/plot/sheet_strokes.h"
#include "tests/support/recording_device.h"

namespace KV_FILE_ID {
using namespace kvtest;

using Stroke = SheetStroke;

// Turns recorded device calls into strokes: "raw_move x y" only sets the pen position, and
// "raw_line x y" adds a stroke from that position to (x, y) and moves there. Any other call is
// skipped. A line before any move starts at (0, 0). For example, "raw_move 1 2" then "raw_line 3
// 4" gives the stroke (1, 2)-(3, 4).
std::vector<Stroke> strokes(const std::vector<std::string>& calls) {
    std::vector<Stroke> out;
    double x = 0.0, y = 0.0;
    for (const std::string& c : calls) {
        double a = 0.0, b = 0.0;
        // sscanf returns 2 only when the literal prefix matches and both numbers parse, so a call
        // such as "raw_move_to" or a move with one number is not taken.
        if (std::sscanf(c.c_str(), "raw_move %lf %lf", &a, &b) == 2) {
            x = a;
            y = b;
        } else if (std::sscanf(c.c_str(), "raw_line %lf %lf", &a, &b) == 2) {
            out.push_back({x, y, a, b});
            x = a;
            y = b;
        }
    }
    return out;
}

// Compares whole strings, so "pen 2" does not match a recorded "pen 20".
bool has_call(const std::vector<std::string>& calls, const std::string& what) {
    for (const std::string& c : calls)
        if (c == what) return true;
    return false;
}

// A vertical cylinder of 16 facets, radius 50 and height 100 around the z
// axis at (0, 0): smooth edges between the facets, hard rims.
int add_cylinder(Document* doc) {
    // Points 1 to 16 form the bottom ring at z = 0 and points 17 to 32 the top ring at z = 100,
    // with point k + 1 directly below point k + 17. Sixteen steps of 22.5 degrees close the
    // circle.
    std::vector<Pt> p;
    for (int z = 0; z < 2; ++z)
        for (int k = 0; k < 16; ++k)
            p.push_back(
                Pt{50.0 * math_cos_deg(22.5 * k), 50.0 * math_sin_deg(22.5 * k), 100.0 * z});
    std::vector<std::vector<int>> faces;
    for (int k = 0; k < 16; ++k) {
        // Facet k joins bottom points a and b and the top points above them. The last facet wraps
        // round: k = 15 gives a = 16, b = 1 and the face {16, 1, 17, 32}.
        const int a = k + 1, b = (k + 1) % 16 + 1;
        faces.push_back({a, b, b + 16, a + 16});
    }
    std::vector<int> bottom, top;
    // The bottom is listed in the reverse order of the top, so the two caps wind opposite ways.
    for (int k = 16; k >= 1; --k) bottom.push_back(k);
    for (int k = 1; k <= 16; ++k) top.push_back(k + 16);
    faces.push_back(bottom);
    faces.push_back(top);
    const int part = add_mesh_part(doc, p, faces);
    // The sides between two facets are smooth: their start carries the sign.
    const int base = doc_part_first_point(*doc, part) - 1;
    for (int e = doc_part_first_edge(*doc, part); e <= doc_part_last_edge(*doc, part); ++e) {
        int s = 0, t = 0;
        doc_edge_points(*doc, 0, e, &s, &t);
        // A vertical side edge joins local points i and i + 16, so its indices differ by 16. Rim
        // edges differ by 1, or by 15 where the ring wraps from 16 to 1, so they stay hard. For
        // example, edge 3-19 has its start negated, while edge 16-1 is left as it is.
        if (std::abs(std::abs(s - base) - std::abs(t - base)) == 16)
            doc_edge_set_points(doc, 0, e, -s, t);
    }
    return part;
}

// Puts one viewport on sheet 1 at scale 1, with its origin at (8000, 4000) on the sheet and a
// fixed model window, so each test only has to add parts and call draw.
struct LinesFixture : PlotFixture {
    RecordingDevice rec{d};
    int col = 0;
    explicit LinesFixture(int flags, int kind = kPlotKindFront) {
        col = add(kind);
        plot_viewport_set_scale(d, 1, col, 1.0);
        plot_viewport_set_origin_x(d, 1, col, 8000.0);
        plot_viewport_set_origin_y(d, 1, col, 4000.0);
        plot_viewport_set_flags(d, 1, col, flags);
        // A fixed window of 400 x 200 model units, all on the sheet.
        plot_viewport_set_fixed_window(d, 1, col, 1);
        plot_viewport_set_window(d, 1, col, -150.0, -50.0, 150.0, 150.0);
    }
    std::vector<std::string> draw() {
        // The first take discards whatever setup recorded, so the returned list holds only the
        // calls of this one viewport.
        rec.take();
        dev()->ops->model_viewport(dev(), 1, col);
        return rec.take();
    }
    PlotDevice* dev() { return rec.dev(); }
};

TEST(ModelLines, EdgesFollowTheViewportsSwitchesAndLayers) {
    struct Case {
        const char* what;
        int flags;
        bool hide_layer;
        bool model_lines_off;
        bool strokes;
    } cases[] = {
        {"edges on", kPlotFlagEdges, false, false, true},
        {"edges off", 0, false, false, false},
        {"the part's layer hidden in the viewport", kPlotFlagEdges, true, false, false},
        {"the device's model-line switch set", kPlotFlagEdges, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LinesFixture f(c.flags);
        const int part = add_box_part(f.d, {0, 0, 0}, {100, 50, 20});
        // Layer 7 is used only so that the hidden-layer case can switch that one layer off in this
        // viewport alone.
        doc_part_set_layer(f.d, part, 7);
        if (c.hide_layer) plot_viewport_set_layer_visible(f.d, 1, f.col, 7, 0);
        f.dev()->no_model_lines = c.model_lines_off ? 1 : 0;
        const auto calls = f.draw();
        // Strokes appear only in the first case. Turning off the edge flag, the layer or the
        // device's model lines each removes every stroke.
        EXPECT_EQ(!strokes(calls).empty(), c.strokes);
    }
}

TEST(ModelLines, ABoxInTheFrontViewLandsOnTheSheetAtTheViewportsScale) {
    LinesFixture f(kPlotFlagEdges);
    add_box_part(f.d, {0, 0, 0}, {100, 50, 20});
    // The extremes start at plus and minus 1e300 so the first stroke sets them. If no stroke is
    // drawn, the spans stay hugely negative and both checks fail.
    double xmin = 1e300, xmax = -1e300, ymin = 1e300, ymax = -1e300;
    for (const Stroke& s : strokes(f.draw())) {
        xmin = std::min({xmin, s.x0, s.x1});
        xmax = std::max({xmax, s.x0, s.x1});
        ymin = std::min({ymin, s.y0, s.y1});
        ymax = std::max({ymax, s.y0, s.y1});
    }
    // 1:1 in millimetres: 40 plot units a model unit, width along x and
    // height along z.
    EXPECT_NEAR(xmax - xmin, 4000.0, 1e-6);
    // The box is 100 long along x and 20 tall along z, so at 40 plot units a unit it spans 4000 by
    // 800.
    EXPECT_NEAR(ymax - ymin, 800.0, 1e-6);
}

TEST(ModelLines, ACylinderFromTheSideShowsItsTwoOutlinesOnly) {
    LinesFixture f(kPlotFlagEdges);
    add_cylinder(f.d);
    int vertical = 0;
    double left = 1e300, right = -1e300;
    for (const Stroke& s : strokes(f.draw())) {
        // Keeps only vertical strokes of some length. The rims seen edge-on run horizontally and
        // are skipped, as is any stroke shorter than 1 plot unit.
        if (std::fabs(s.x0 - s.x1) > 1e-6 || std::fabs(s.y0 - s.y1) < 1.0) continue;
        ++vertical;
        left = std::min(left, s.x0);
        right = std::max(right, s.x0);
    }
    EXPECT_EQ(vertical, 2) << "the smooth edges facing the viewer are not outlines";
    // The outlines lie at x = -50 and x = +50, which is 100 units or 4000 plot units apart.
    EXPECT_NEAR(right - left, 4000.0, 1e-6);
}

TEST(ModelLines, HiddenEdgesOfSolidModeInTheirOwnPenAndLineType) {
    for (bool hidden : {false, true}) {
        SCOPED_TRACE(hidden);
        LinesFixture f(kPlotFlagEdges | kPlotFlagSolid | (hidden ? kPlotFlagHiddenEdges : 0));
        // A box behind a larger one: its edges are hidden.
        add_box_part(f.d, {0, 0, 0}, {100, 10, 100});
        // This box covers x 20 to 80 and z 20 to 80, inside the front box's 0 to 100 in both, and
        // lies behind it in y (50 to 60 against 0 to 10). So each of its edges is hidden in the
        // front view.
        add_box_part(f.d, {20, 50, 20}, {80, 60, 80});
        const auto calls = f.draw();
        EXPECT_FALSE(strokes(calls).empty());
        // Hidden edges are recognised by both their pen 2 and their line type 4 showing up among
        // the calls. Either one alone does not count.
        const bool hidden_drawn = has_call(calls, "pen 2") && has_call(calls, "line_type 4");
        EXPECT_EQ(hidden_drawn, hidden);
    }
}

TEST(ModelLines, ASectionViewWithoutItsSectionDrawsNothing) {
    LinesFixture f(kPlotFlagEdges, kPlotKindSectionView);
    add_box_part(f.d, {0, 0, 0}, {100, 50, 20});
    // The section view names a section "7" that the document does not have. snprintf keeps the
    // text inside the viewport's fixed buffer.
    std::snprintf(f.vp(1, f.col).text, sizeof f.vp(1, f.col).text, "%s", "7");
    // Clears the calls recorded so far, so the check below sees only what the section view drew.
    f.rec.take();
    EXPECT_EQ(plot_base_section_view(f.dev(), 1, f.col), -1);
    // The -1 result comes with no strokes at all, not with a partial drawing.
    EXPECT_TRUE(strokes(f.rec.take()).empty());
}

TEST(ModelLines, HatchedFacesCarryTheirHatchLinesIntoExportedSheets) {
    // A floor 100 x 100 at z = 0 seen from the top at 1:1, its hatch nine
    // lines 10 apart in pen 6 (green in the SVG); the outline in pen 1.
    constexpr int kHatchPen = 6;
    constexpr double kOx = 8000, kOy = 4000;
    struct Case {
        const char* what;
        bool svg;
        bool hatching;
    } cases[] = {
        {"SVG, hatching on", true, true},
        {"SVG, hatching off", true, false},
        {"HPGL, hatching on", false, true},
        {"HPGL, hatching off", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlotFixture f;
        // Pen 6 gets pure green, the "#00ff00" that the SVG strokes are filtered by below. The
        // copy follows the set so the green reaches the exported sheet.
        doc_set_pen_colour(f.d, kHatchPen, 2, 0.0, 1.0, 0.0);
        doc_pen_colours_copy(f.d);
        // A single square face over points 1 to 4, from (0, 0) to (100, 100) at z = 0.
        const int part = add_mesh_part(f.d, {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}},
                                       {{1, 2, 3, 4}});
        HatchStyle style{};
        style.type = 1;
        style.spacing = 10;
        style.pen = kHatchPen;
        style.lineType = 1;
        style.objectUnits = 1;
        // The append returns the style's index, 1 or more on success. The face is linked by that
        // style's key, not by its index.
        const int i = hatch_style_append(f.d, &style);
        ASSERT_GE(i, 1);
        hatch_set_face_hatch_key(f.d, doc_part_first_face(*f.d, part), f->hatch_styles[i].key);

        const int col = f.add(kPlotKindTop);
        plot_viewport_set_scale(f.d, 1, col, 1.0);
        plot_viewport_set_origin_x(f.d, 1, col, kOx);
        plot_viewport_set_origin_y(f.d, 1, col, kOy);
        plot_viewport_set_flags(f.d, 1, col, kPlotFlagEdges | (c.hatching ? kPlotFlagHatching : 0));
        plot_viewport_set_fixed_window(f.d, 1, col, 1);
        // The window leaves a margin of 50 round the 100 x 100 floor, so the whole hatch lies
        // inside it.
        plot_viewport_set_window(f.d, 1, col, -50.0, -50.0, 150.0, 150.0);

        TempFolder tmp;
        const std::string path = tmp.file(c.svg ? "sheet.svg" : "sheet.plt");
        ASSERT_EQ(c.svg ? plot_export_sheet_svg(f.d, 1, path.c_str())
                        : plot_export_sheet_hpgl(f.d, 1, path.c_str()),
                  0);
        const std::string text = read_file(path);
        // In SVG the hatch strokes are told apart by their green colour, in HPGL by pen 6. The
        // outline in pen 1 is never among them.
        const auto hatch =
            c.svg ? svg_sheet_strokes(text, "#00ff00") : hpgl_sheet_strokes(text, kHatchPen);
        if (!c.hatching) {
            EXPECT_TRUE(hatch.empty());
            continue;
        }
        // Nine parallel lines across the floor, 10 mm (400 plot units) apart.
        ASSERT_EQ(hatch.size(), 9u) << text;
        std::vector<double> across;
        for (const Stroke& h : hatch) {
            for (double x : {h.x0, h.x1}) {
                // At 40 plot units a unit, the floor covers x 8000 to 12000 and y 4000 to 8000 on
                // the sheet, so every hatch end must lie in that square.
                EXPECT_GE(x, kOx - 1e-6);
                EXPECT_LE(x, kOx + 4000 + 1e-6);
            }
            for (double y : {h.y0, h.y1}) {
                EXPECT_GE(y, kOy - 1e-6);
                EXPECT_LE(y, kOy + 4000 + 1e-6);
            }
            // Each line spans the full floor width of 100, which is 4000 plot units.
            EXPECT_NEAR(std::hypot(h.x1 - h.x0, h.y1 - h.y0), 4000, 1.0);
            // A horizontal line is placed by its y and any other line by its x, so the spacing
            // check holds whichever way the hatch runs.
            across.push_back(std::fabs(h.y0 - h.y1) < 1e-6 ? h.y0 : h.x0);
        }
        // After sorting, neighbours must be 10 units (400 plot units) apart. With nine lines that
        // covers 80 units of the floor's 100.
        std::sort(across.begin(), across.end());
        for (std::size_t k = 1; k < across.size(); ++k)
            EXPECT_NEAR(across[k] - across[k - 1], 400, 0.1) << k;
    }
}

}  // namespace KV_FILE_ID
