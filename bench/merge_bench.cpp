// Merging a project of about 100,000 faces behind a Document that already
// holds the same project, as a placeholder's replacement is merged, beside
// loading that file into an empty Document in the same run: merge_vs_load
// is the ratio of the two, each with its read of the file. Target: within
// 2.5x (the merge appends element by element and shifts every reference
// where the load moves the read tables as blocks).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <time.h>
#include <unistd.h>

#include "bench/board_project.h"
#include "model/document.h"
#include "projectfile/load_project.h"
#include "projectfile/merge_project.h"
#include "projectfile/project_reader.h"
#include "projectfile/section_container.h"

namespace {

constexpr int kBoards = 16'667;  // 6 faces each: 100,002 faces

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

const std::string& project_path() {
    return bench_board_project(kBoards, 100);
}

// The file into a scratch Document, as the replacement reads it.
void read_scratch(const std::string& path, Document* scratch) {
    FILE* f = std::fopen(path.c_str(), "rb");
    auto reader = std::make_unique<ProjfileReader>();
    projfile_reader_init(reader.get());
    doc_set_defaults(scratch);
    if (!f || projfile_read_object_file(f, scratch, 0, nullptr, reader.get()) != 0) std::abort();
    std::fclose(f);
}

void BM_MergeProject(benchmark::State& state) {
    const std::string& path = project_path();
    auto doc = std::make_unique<Document>();
    doc_set_defaults(doc.get());
    double load_s = 0, merge_s = 0, load_cpu = 0, merge_cpu = 0;
    int faces = 0;
    for (auto _ : state) {
        doc_reset(doc.get());
        const auto t0 = Clock::now();
        const double c0 = bench_cpu_seconds();
        if (projfile_load_project(doc.get(), path.c_str(), 0) != 0) std::abort();
        load_s += seconds_since(t0);
        load_cpu += bench_cpu_seconds() - c0;

        auto scratch = std::make_unique<Document>();
        const auto t1 = Clock::now();
        const double c1 = bench_cpu_seconds();
        read_scratch(path, scratch.get());
        if (projfile_merge_document(doc.get(), scratch.get(), nullptr, nullptr, 1, 0, nullptr) != 0)
            std::abort();
        merge_s += seconds_since(t1);
        merge_cpu += bench_cpu_seconds() - c1;
        doc_clear(scratch.get());
        faces = doc->faces.count;
    }
    state.counters["merge_vs_load"] = merge_s / load_s;
    state.counters["merge_vs_load_cpu"] = merge_cpu / load_cpu;
    state.counters["load_ms"] = 1000 * load_s / static_cast<double>(state.iterations());
    state.counters["merge_ms"] = 1000 * merge_s / static_cast<double>(state.iterations());
    state.counters["faces_after"] = faces;
    doc_clear(doc.get());
}

BENCHMARK(BM_MergeProject)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);

}  // namespace
