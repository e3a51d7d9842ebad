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

#include "model/document.h"
#include "projectfile/load_project.h"
#include "projectfile/merge_project.h"
#include "projectfile/project_reader.h"
#include "projectfile/project_writer.h"
#include "projectfile/section_container.h"
#include "tools/make_sample/kitchen_model.h"

namespace {

constexpr int kBoards = 16'667;  // 6 faces each: 100,002 faces

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// The thread's processor time: on a shared machine the wall clock also
// counts the time other programs held the processor.
double cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

const std::string& project_path() {
    static std::string path;
    if (!path.empty()) return path;
    static char folder[] = "/tmp/kv_merge_bench_XXXXXX";
    if (!mkdtemp(folder)) std::abort();
    path = std::string(folder) + "/boards.kvo";
    auto source = std::make_unique<Document>();
    unit_set_drawing_unit(source.get(), "mm", 0);
    for (int i = 0; i < kBoards; ++i)
        if (kitchen::add_board(source.get(), (i % 100) * 700.0, (i / 100) * 700.0, 0, 600, 19, 720,
                               1 + i % 20) < 0)
            std::abort();
    if (projfile_write_project_body(source.get(), path.c_str()) != 0) std::abort();
    doc_clear(source.get());
    std::atexit([] {
        std::remove(path.c_str());
        rmdir(folder);
    });
    return path;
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
        const double c0 = cpu_seconds();
        if (projfile_load_project(doc.get(), path.c_str(), 0) != 0) std::abort();
        load_s += seconds_since(t0);
        load_cpu += cpu_seconds() - c0;

        auto scratch = std::make_unique<Document>();
        const auto t1 = Clock::now();
        const double c1 = cpu_seconds();
        read_scratch(path, scratch.get());
        if (projfile_merge_document(doc.get(), scratch.get(), nullptr, nullptr, 1, 0, nullptr) != 0)
            std::abort();
        merge_s += seconds_since(t1);
        merge_cpu += cpu_seconds() - c1;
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
