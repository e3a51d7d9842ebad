// Reading another project file as one flat drawing (title blocks and
// templates come that way) beside the project reader alone on the same file
// in the same run: import_vs_read is the ratio. The file holds 360 parts of
// the grid model, 100 800 edges. Target: within 1.5x; the import reads the
// file once and adds one pass over its points and edges.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <unistd.h>

#include "bench/cpu_clock.h"
#include "bench/grid_model.h"
#include "drawing2d/hatch_tables.h"
#include "model/document.h"
#include "model/drawing_units.h"
#include "plot/sheet_import.h"
#include "projectfile/project_reader.h"
#include "projectfile/project_writer.h"

namespace {

constexpr int kParts = 360;  // 280 edges each

// The project, written once per program into a temporary folder that goes
// at exit.
const std::string& project_path() {
    static std::string path;
    if (!path.empty()) return path;
    static char folder[] = "/tmp/kv_plot_import_XXXXXX";
    if (!mkdtemp(folder)) std::abort();
    path = std::string(folder) + "/grid.kvo";
    auto source = std::make_unique<Document>();
    doc_set_defaults(source.get());
    unit_set_drawing_unit(source.get(), "mm", 0);
    for (int p = 0; p < kParts; ++p)
        if (grid_model::add_grid_part(source.get(), 30.0 * (p % 20), 10.0 * (p / 20)) < 0)
            std::abort();
    if (projfile_write_project_body(source.get(), path.c_str()) != 0) std::abort();
    doc_clear(source.get());
    std::atexit([] {
        std::remove(path.c_str());
        rmdir(folder);
    });
    return path;
}

// One iteration reads the file with the project reader into a scratch
// Document and then imports it as a drawing, each timed by the thread's
// processor time (the machine is shared); each repetition is one iteration,
// so the median row is the median ratio.
void BM_ImportViewAgainstRead(benchmark::State& state) {
    const std::string& path = project_path();
    auto doc = std::make_unique<Document>();
    doc_set_defaults(doc.get());
    unit_set_drawing_unit(doc.get(), "mm", 0);
    auto reader = std::make_unique<ProjfileReader>();
    double read_s = 0, import_s = 0;
    int edges = 0, segments = 0;
    for (auto _ : state) {
        double t0 = bench_cpu_seconds();
        {
            FILE* f = std::fopen(path.c_str(), "rb");
            if (!f) std::abort();
            projfile_reader_init(reader.get());
            auto scratch = std::make_unique<Document>();
            doc_set_defaults(scratch.get());
            if (projfile_read_object_file(f, scratch.get(), 0, nullptr, reader.get()) != 0)
                std::abort();
            std::fclose(f);
            edges = scratch->edges.count;
            doc_clear(scratch.get());
        }
        read_s += bench_cpu_seconds() - t0;

        t0 = bench_cpu_seconds();
        Drawing2D drawing{};
        hatch_pattern_init(&drawing);
        if (plot_import_view(doc.get(), &drawing, -6, path.c_str(), 0, 0) != 0) std::abort();
        segments = drawing.segmentCount;
        hatch_pattern_free(&drawing);
        import_s += bench_cpu_seconds() - t0;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["import_vs_read"] = import_s / read_s;
    state.counters["read_ms"] = 1000 * read_s / n;
    state.counters["import_ms"] = 1000 * import_s / n;
    state.counters["edges"] = edges;
    state.counters["segments"] = segments;
    doc_clear(doc.get());
}

BENCHMARK(BM_ImportViewAgainstRead)
    ->Iterations(1)
    ->Repetitions(9)
    ->ReportAggregatesOnly(false)
    ->Unit(benchmark::kMillisecond);

}  // namespace
