// Building the display caches of 1 000 linear dimensions on 125 boards seen
// in an axonometric view, beside the two steps every build makes for them:
// the linear geometry and the text layout of the same dimensions in the
// same run. The build should cost at most half as much again as those two.
#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/app_settings.h"
#include "dimensions/dimension_accessors.h"
#include "dimensions/dimension_display.h"
#include "dimensions/dimension_geometry.h"
#include "dimensions/dimension_table.h"
#include "dimensions/dimension_text.h"
#include "drawing2d/text_fonts.h"
#include "drawing2d/text_services.h"
#include "foundation/number_text.h"
#include "model/document.h"
#include "model/geometry_tables.h"
#include "model/part_table.h"
#include "model/services_used.h"
#include "ogl2/view_projection.h"
#include "platform/process_heap.h"

namespace {

// With the eight dimensions added per board below, 125 boards give the 1,000 dimensions measured.
constexpr int kBoards = 125;
// The same pitch and yaw set the axonometric camera and are passed again to every display build,
// so the two must stay equal.
constexpr double kPitch = 30.0, kYaw = 45.0;

// Built once on first use by whichever benchmark runs first and never freed; both benchmarks share
// the same document, view and dimension numbers.
struct Fixture {
    Document* doc = nullptr;
    ViewTransform view{};
    std::vector<int> dims;
};

// A board of 600 x 300 x 19 at (x, y): its eight corners, a part of its own.
int add_board(Document* doc, double x, double y) {
    // Corner k sets x from bit 0, y from bit 1 and z from bit 2, so first and first + 1 differ in
    // x, first and first + 2 in y, and first and first + 3 lie across the diagonal.
    const int first = doc->points.count + 1;
    for (int k = 0; k < 8; ++k)
        doc_add_point_xyz(doc, 0, x + ((k & 1) ? 600 : 0), y + ((k & 2) ? 300 : 0),
                          (k & 4) ? 19 : 0);
    doc_add_part_with_entry(doc, 1, 1, first, doc->points.count, 1, 0, 0, 0);
    return first;
}

// Returns the new dimension's number; type 2 also takes the same two points as its third reference
// pair, and the terminator kind cycles through 1, 2 and 3 with n.
int add_dimension(Document* doc, int type, int a, int b, double distance) {
    const int n = dim_add(doc);
    dim_set_type(doc, n, type, 0);
    dim_set_plane(doc, n, 1, 0);
    const DimensionRef r1{1, a, 0, 0, 0}, r2{1, b, 0, 0, 0};
    dim_set_refs(doc, n, &r1, &r2, 0);
    if (type == 2) dim_set_ref3(doc, n, &r1, &r2, 0);
    dim_set_line_distance(doc, n, distance, 0);
    dim_set_font_name(doc, n, "Arial", 0);
    dim_set_text_height(doc, n, 3.5, 0);
    dim_set_terminator_size(doc, n, 2.5, 0);
    dim_set_terminator_kind(doc, n, 1 + n % 3, 0);
    dim_set_text_ratio(doc, n, 0.5, 0);
    dim_set_decimals(doc, n, 1, 0);
    dim_set_layer(doc, n, 1, 0);
    return n;
}

Fixture& fixture() {
    static Fixture f = [] {
        Fixture x;
        x.doc = new Document{};
        doc_set_defaults(x.doc);
        ui2_read_settings(nullptr, x.doc);
        doc_reset(x.doc);
        // Twenty-five boards to a row 800 apart and five rows 500 apart leave a gap of 200 between
        // neighbouring 600 x 300 boards.
        for (int b = 0; b < kBoards; ++b) {
            const int p = add_board(x.doc, 800.0 * (b % 25), 500.0 * (b / 25));
            // Widths, depths and diagonals above and below, left and right.
            x.dims.push_back(add_dimension(x.doc, 1, p, p + 1, -40));
            x.dims.push_back(add_dimension(x.doc, 1, p + 2, p + 3, 40));
            x.dims.push_back(add_dimension(x.doc, 0, p, p + 2, -40));
            x.dims.push_back(add_dimension(x.doc, 0, p + 1, p + 3, 40));
            x.dims.push_back(add_dimension(x.doc, 2, p, p + 3, 30));
            x.dims.push_back(add_dimension(x.doc, 1, p, p + 3, -80));
            x.dims.push_back(add_dimension(x.doc, 0, p, p + 3, -80));
            x.dims.push_back(add_dimension(x.doc, 2, p + 1, p + 2, 30));
        }
        // View type 5 with the pitch and yaw above; the result lands in the fixture's view that
        // every build and geometry call reads.
        ogl2_camera_for_view_type(x.doc, &x.view, 5, kPitch, kYaw, nullptr);
        return x;
    }();
    return f;
}

void BM_BuildLinearCaches(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        for (int n : f.dims) {
            const DimensionKey key{0, 0, n, 0};
            benchmark::DoNotOptimize(dim_build_display(f.doc, key, &f.view, kPitch, kYaw));
        }
    }
    // One item per dimension built, so the rate compares directly with the baseline's.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(f.dims.size()));
}
BENCHMARK(BM_BuildLinearCaches)->Unit(benchmark::kMicrosecond);

// The baseline: the geometry and the text layout alone, with the value
// texts made beforehand.
void BM_GeometryAndTextLayout(benchmark::State& state) {
    Fixture& f = fixture();
    std::vector<std::string> values;
    // The value texts are formatted here, outside the timed loop, so the baseline times only
    // geometry and layout.
    for (int n : f.dims) {
        const DimensionKey key{0, 0, n, 0};
        int valid = 0;
        // The validity flag is not checked; a length that is not valid is formatted all the same.
        const double length = dim_measured_length(f.doc, key, &f.view, &valid);
        char digit[kLengthDigitBytes];
        values.emplace_back(format_length_scaled(*f.doc, length, 1, digit, 0));
    }
    for (auto _ : state) {
        for (size_t i = 0; i < f.dims.size(); ++i) {
            const DimensionKey key{0, 0, f.dims[i], 0};
            PlaneFrame frame{};
            DimensionGeometry g{};
            dim_linear_geometry(f.doc, key, &f.view, &frame, &g, 0, 0);
            // The midpoint of the dimension line, with its u and v placed in the first and third
            // coordinates and 0 in the second.
            const double anchor[3] = {0.5 * (g.line_start.u + g.line_end.u), 0.0,
                                      0.5 * (g.line_start.v + g.line_end.v)};
            benchmark::DoNotOptimize(dim_text_layout(f.doc, key, anchor, values[i].c_str(), "",
                                                     dim_upright_text_angle(g.line_angle_180), 0.0,
                                                     15, 1, 1, 0));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(f.dims.size()));
}
BENCHMARK(BM_GeometryAndTextLayout)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    block_heap_setup();
    // The offscreen platform must be set before the QGuiApplication is made, so the benchmark runs
    // without a display.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    // Readied before any benchmark runs, since the builds and layouts lay out text.
    startup_text_bounding_box_calculation();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Freed only after every benchmark has finished with the fonts and the text surface.
    text2d_gdiplus_surface_free();
    text2d_font_cache_free();
    return 0;
}
