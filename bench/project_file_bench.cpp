// Writing and reading a whole project of about a million faces (boards made
// through the model API), each reported beside an fread of the same file's
// bytes in the same run: read_vs_fread and write_vs_fread are the ratios
// (targets: reading within 3x, writing within 4x).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "model/document.h"
#include "projectfile/project_reader.h"
#include "projectfile/project_writer.h"
#include "projectfile/section_container.h"
#include "tools/make_sample/kitchen_model.h"

namespace {

constexpr int kBoards = 166'667;  // 6 faces each: 1,000,002 faces

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

Document* board_model() {
    static Document* doc = [] {
        auto* d = new Document{};
        unit_set_drawing_unit(d, "mm", 0);
        for (int i = 0; i < kBoards; ++i)
            if (kitchen::add_board(d, (i % 1000) * 700.0, (i / 1000) * 700.0, 0, 600, 19, 720,
                                   1 + i % 20) < 0)
                std::abort();
        return d;
    }();
    return doc;
}

void BM_ProjectWriteRead(benchmark::State& state) {
    Document* doc = board_model();
    char folder[] = "/tmp/kv_project_bench_XXXXXX";
    if (!mkdtemp(folder)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string path = std::string(folder) + "/boards.kvo";
    auto reader = std::make_unique<ProjfileReader>();
    double write_s = 0, read_s = 0, fread_s = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        if (projfile_write_project_body(doc, path.c_str()) != 0) std::abort();
        write_s += seconds_since(t0);

        t0 = Clock::now();
        FILE* f = std::fopen(path.c_str(), "rb");
        projfile_reader_init(reader.get());
        auto* scratch = new Document{};
        if (projfile_read_object_file(f, scratch, 0, nullptr, reader.get()) != 0) std::abort();
        std::fclose(f);
        read_s += seconds_since(t0);
        benchmark::DoNotOptimize(scratch->faces.count);
        doc_clear(scratch);
        delete scratch;

        t0 = Clock::now();
        f = std::fopen(path.c_str(), "rb");
        std::fseek(f, 0, SEEK_END);
        std::vector<unsigned char> all(static_cast<size_t>(std::ftell(f)));
        std::rewind(f);
        if (std::fread(all.data(), 1, all.size(), f) != all.size()) std::abort();
        std::fclose(f);
        fread_s += seconds_since(t0);
        bytes = all.size();
        benchmark::DoNotOptimize(all.data());
    }
    state.counters["write_vs_fread"] = write_s / fread_s;
    state.counters["read_vs_fread"] = read_s / fread_s;
    state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
    state.counters["faces"] = doc->faces.count;
    std::remove(path.c_str());
    rmdir(folder);
}

BENCHMARK(BM_ProjectWriteRead)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
