// Model viewports drawn as lines, through the recording device: edges by
// the viewport's switches, outlines of smooth surfaces, layers hidden in
// the viewport, hidden edges of solid mode, the device's model-line switch
// and section views without a section.
#include "plot/model_lines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/degree_math.h"
#include "model/part_info_columns.h"
#include "plot/plot_device.h"
#include "plot/plot_sheets.h"
#include "tests/model/mesh_fixture.h"
#include "tests/plot/plot_fixture.h"
#include "tests/support/recording_device.h"

namespace {

struct Stroke {
    double x0, y0, x1, y1;
};

std::vector<Stroke> strokes(const std::vector<std::string>& calls) {
    std::vector<Stroke> out;
    double x = 0.0, y = 0.0;
    for (const std::string& c : calls) {
        double a = 0.0, b = 0.0;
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

bool has_call(const std::vector<std::string>& calls, const std::string& what) {
    for (const std::string& c : calls)
        if (c == what) return true;
    return false;
}

// A vertical cylinder of 16 facets, radius 50 and height 100 around the z
// axis at (0, 0): smooth edges between the facets, hard rims.
int add_cylinder(Document* doc) {
    std::vector<Pt> p;
    for (int z = 0; z < 2; ++z)
        for (int k = 0; k < 16; ++k)
            p.push_back(
                Pt{50.0 * math_cos_deg(22.5 * k), 50.0 * math_sin_deg(22.5 * k), 100.0 * z});
    std::vector<std::vector<int>> faces;
    for (int k = 0; k < 16; ++k) {
        const int a = k + 1, b = (k + 1) % 16 + 1;
        faces.push_back({a, b, b + 16, a + 16});
    }
    std::vector<int> bottom, top;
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
        if (std::abs(std::abs(s - base) - std::abs(t - base)) == 16)
            doc_edge_set_points(doc, 0, e, -s, t);
    }
    return part;
}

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
        rec.take();
        dev()->ops->model_viewport(dev(), 1, col);
        return rec.take();
    }
    PlotDevice* dev() { return rec.dev(); }
};

}  // namespace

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
        doc_part_set_layer(f.d, part, 7);
        if (c.hide_layer) plot_viewport_set_layer_visible(f.d, 1, f.col, 7, 0);
        f.dev()->no_model_lines = c.model_lines_off ? 1 : 0;
        const auto calls = f.draw();
        EXPECT_EQ(!strokes(calls).empty(), c.strokes);
    }
}

TEST(ModelLines, ABoxInTheFrontViewLandsOnTheSheetAtTheViewportsScale) {
    LinesFixture f(kPlotFlagEdges);
    add_box_part(f.d, {0, 0, 0}, {100, 50, 20});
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
    EXPECT_NEAR(ymax - ymin, 800.0, 1e-6);
}

TEST(ModelLines, ACylinderFromTheSideShowsItsTwoOutlinesOnly) {
    LinesFixture f(kPlotFlagEdges);
    add_cylinder(f.d);
    int vertical = 0;
    double left = 1e300, right = -1e300;
    for (const Stroke& s : strokes(f.draw())) {
        if (std::fabs(s.x0 - s.x1) > 1e-6 || std::fabs(s.y0 - s.y1) < 1.0) continue;
        ++vertical;
        left = std::min(left, s.x0);
        right = std::max(right, s.x0);
    }
    EXPECT_EQ(vertical, 2) << "the smooth edges facing the viewer are not outlines";
    EXPECT_NEAR(right - left, 4000.0, 1e-6);
}

TEST(ModelLines, HiddenEdgesOfSolidModeInTheirOwnPenAndLineType) {
    for (bool hidden : {false, true}) {
        SCOPED_TRACE(hidden);
        LinesFixture f(kPlotFlagEdges | kPlotFlagSolid | (hidden ? kPlotFlagHiddenEdges : 0));
        // A box behind a larger one: its edges are hidden.
        add_box_part(f.d, {0, 0, 0}, {100, 10, 100});
        add_box_part(f.d, {20, 50, 20}, {80, 60, 80});
        const auto calls = f.draw();
        EXPECT_FALSE(strokes(calls).empty());
        const bool hidden_drawn = has_call(calls, "pen 2") && has_call(calls, "line_type 4");
        EXPECT_EQ(hidden_drawn, hidden);
    }
}

TEST(ModelLines, ASectionViewWithoutItsSectionDrawsNothing) {
    LinesFixture f(kPlotFlagEdges, kPlotKindSectionView);
    add_box_part(f.d, {0, 0, 0}, {100, 50, 20});
    std::snprintf(f.vp(1, f.col).text, sizeof f.vp(1, f.col).text, "%s", "7");
    f.rec.take();
    EXPECT_EQ(plot_base_section_view(f.dev(), 1, f.col), -1);
    EXPECT_TRUE(strokes(f.rec.take()).empty());
}
