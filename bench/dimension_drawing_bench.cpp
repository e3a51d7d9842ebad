// Drawing 2 000 dimensions of the top view into a sink that only counts
// what it receives: once with every display cache valid (a frame that
// only converts stored points) and once with every cache invalid (each
// frame rebuilds them all), in the same run. The valid draw should cost at
// most a tenth of the invalid one.
#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "app/app_settings.h"
#include "dimensions/dimension_accessors.h"
#include "dimensions/dimension_display.h"
#include "dimensions/dimension_table.h"
#include "drawing2d/dimension_drawing.h"
#include "drawing2d/draw_sink.h"
#include "drawing2d/text_fonts.h"
#include "drawing2d/text_services.h"
#include "model/document.h"
#include "model/geometry_tables.h"
#include "model/part_table.h"
#include "ogl2/camera_setup.h"
#include "ogl2/view_projection.h"
#include "tests/support/fake_view.h"
#include "platform/process_heap.h"

namespace {

using namespace kvtest;

// 250 boards laid out 25 to a row in 10 rows, giving the 2 000 dimensions that each draw goes
// through.
constexpr int kBoards = 250;  // eight dimensions each

// base must stay the first member: the callbacks get only the DrawSink pointer and cast it back to
// the whole struct to reach calls.
struct CountingSink {
    DrawSink base;
    long long calls = 0;
};

// Valid only for a DrawSink that is the base member of a CountingSink, since its address is then
// the address of the enclosing struct.
CountingSink* counting(DrawSink* s) {
    return reinterpret_cast<CountingSink*>(s);
}
void count_pen(DrawSink* s, int) {
    ++counting(s)->calls;
}
void count_double(DrawSink* s, double) {
    ++counting(s)->calls;
}
void count_point(DrawSink* s, double, double, double) {
    ++counting(s)->calls;
}
void count_triangle(DrawSink* s, double, double, double, double, double, double,
                    const TriangleFill*) {
    ++counting(s)->calls;
}
int count_text(DrawSink* s, double, double, const DrawTextSpec*) {
    ++counting(s)->calls;
    return 1;
}
int count_item(DrawSink* s, double, double, const TextItemSpec*) {
    ++counting(s)->calls;
    return 1;
}
// The slots follow the order of DrawSinkOps; the move-to and line-to slots keep the library's
// sink_move_to and sink_line_to, so those two calls are not added to calls while every other slot
// is.
const DrawSinkOps kCountingOps = {count_pen,    count_pen,   count_double, sink_move_to,
                                  sink_line_to, count_point, count_point,  count_triangle,
                                  count_text,   count_item};

struct Fixture {
    Document* doc = nullptr;
    FakeFrame* frame = nullptr;  // the 3D view shows its objects
    ViewCamera camera{};
    ViewTransform view{};
};

// Adds the four corners of a 600 by 300 rectangle at z 0: bit 0 of k adds 600 to x and bit 1 adds
// 300 to y, so k = 3 gives (x + 600, y + 300). A part then spans these points, and the number of
// the first one is returned for the dimension references.
int add_board(Document* doc, double x, double y) {
    const int first = doc->points.count + 1;
    for (int k = 0; k < 4; ++k)
        doc_add_point_xyz(doc, 0, x + ((k & 1) ? 600 : 0), y + ((k & 2) ? 300 : 0), 0);
    doc_add_part_with_entry(doc, 1, 1, first, doc->points.count, 1, 0, 0, 0);
    return first;
}

// Every dimension gets the same font, text, terminator size, ratio, decimals and layer, so the
// drawn work differs only by type, references, distance and terminator kind; only type 2 also gets
// a third reference, built from the same two points.
void add_dimension(Document* doc, int type, int a, int b, double distance, int terminator) {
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
    dim_set_terminator_kind(doc, n, terminator, 0);
    dim_set_text_ratio(doc, n, 0.5, 0);
    dim_set_decimals(doc, n, 1, 0);
    dim_set_layer(doc, n, 1, 0);
}

// The function-local static is built on the first call and shared by both benchmarks, so both draw
// the same document; it is never freed.
Fixture& fixture() {
    static Fixture f = [] {
        Fixture x;
        x.doc = new Document{};
        doc_set_defaults(x.doc);
        ui2_read_settings(nullptr, x.doc);
        doc_reset(x.doc);
        for (int b = 0; b < kBoards; ++b) {
            // Columns are 800 apart and rows 500, leaving a gap of 200 beside each 600 by 300
            // board; for example, b = 27 sits at (1600, 500).
            const int p = add_board(x.doc, 800.0 * (b % 25), 500.0 * (b / 25));
            // k = 0 puts the four dimensions on one side at a negative distance and k = 1 on the
            // other. They measure the bottom edge (p to p + 1), the left edge (p to p + 2), the
            // diagonal (p to p + 3) and the top edge (p + 2 to p + 3).
            for (int k = 0; k < 2; ++k) {
                const double side = k == 0 ? -1.0 : 1.0;
                add_dimension(x.doc, 1, p, p + 1, side * 40, 1 + k);
                add_dimension(x.doc, 0, p, p + 2, side * 40, 2 + k);
                add_dimension(x.doc, 2, p, p + 3, side * 30, 1 + 2 * k);
                add_dimension(x.doc, 1, p + 2, p + 3, side * 80, 3 - k);
            }
        }
        x.frame = new FakeFrame();
        ogl2_camera_record_init(&x.camera);
        x.camera.type = 1;
        ogl2_camera_for_view_type(x.doc, &x.view, 1, 0, 0, nullptr);
        return x;
    }();
    return f;
}

// A new sink on each call makes calls start at zero, so a draw that reaches none of the counting
// slots is reported as an error instead of timing an empty frame.
void draw(Fixture& f, benchmark::State& state) {
    CountingSink sink;
    sink_init(&sink.base);
    sink.base.ops = &kCountingOps;
    annot_draw_dimensions(f.doc, &sink.base, &f.camera, nullptr, &f.view, 0, 0);
    if (sink.calls == 0) state.SkipWithError("nothing was drawn");
    benchmark::DoNotOptimize(sink.calls);
}

// The first draw runs before the timed loop and fills the display caches, so every timed draw
// finds them valid.
void BM_DrawValidCaches(benchmark::State& state) {
    Fixture& f = fixture();
    CountingSink warm;
    sink_init(&warm.base);
    warm.base.ops = &kCountingOps;
    annot_draw_dimensions(f.doc, &warm.base, &f.camera, nullptr, &f.view, 0, 0);
    for (auto _ : state) draw(f, state);
    state.SetItemsProcessed(state.iterations() * dim_used_count(f.doc));
}
BENCHMARK(BM_DrawValidCaches)->Unit(benchmark::kMicrosecond);

// The invalidation runs inside the timed loop, so its own cost is included in each frame.
void BM_DrawInvalidCaches(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        dim_invalidate_display_all(f.doc);
        draw(f, state);
    }
    state.SetItemsProcessed(state.iterations() * dim_used_count(f.doc));
}
BENCHMARK(BM_DrawInvalidCaches)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    block_heap_setup();
    // The offscreen platform lets QGuiApplication start without a display; the value overrides any
    // existing one and must be set before the application is constructed.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    // Needs the application created above and runs before any benchmark draws text.
    startup_text_bounding_box_calculation();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    text2d_gdiplus_surface_free();
    text2d_font_cache_free();
    return 0;
}
