// Writing and reading a whole project of about a million faces (boards made
// through the model API), each reported beside an fread of the same file's
// bytes in the same run: read_vs_fread and write_vs_fread are the ratios
// (targets: reading within 3x, writing within 4x in processor time; the
// write's wall time, which waits for the disk, is write_vs_fread_wall).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/cpu_clock.h"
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

// The wall and processor seconds of one step.
struct Took {
    double wall = 0;
    double cpu = 0;
};

template <typename Step>
Took timed(Step step) {
    const auto t0 = Clock::now();
    const double c0 = bench_process_cpu_seconds();
    step();
    return Took{seconds_since(t0), bench_process_cpu_seconds() - c0};
}

// One round: the project written to `path`, read back into a scratch
// Document, and its bytes read with one fread into a block fresh from the
// allocator (not cleared first: clearing is no part of a read).
struct Round {
    Took write, read, fread;
    size_t bytes = 0;
};

Round round_of(Document* doc, const std::string& path, ProjfileReader* reader) {
    Round r;
    r.write = timed([&] {
        if (projfile_write_project_body(doc, path.c_str()) != 0) std::abort();
    });
    r.read = timed([&] {
        FILE* f = std::fopen(path.c_str(), "rb");
        projfile_reader_init(reader);
        auto scratch = std::make_unique<Document>();
        if (projfile_read_object_file(f, scratch.get(), 0, nullptr, reader) != 0) std::abort();
        std::fclose(f);
        benchmark::DoNotOptimize(scratch->faces.count);
        doc_clear(scratch.get());
    });
    r.fread = timed([&] {
        FILE* f = std::fopen(path.c_str(), "rb");
        std::fseek(f, 0, SEEK_END);
        r.bytes = static_cast<size_t>(std::ftell(f));
        std::rewind(f);
        auto all = std::make_unique_for_overwrite<unsigned char[]>(r.bytes);
        if (std::fread(all.get(), 1, r.bytes, f) != r.bytes) std::abort();
        std::fclose(f);
        benchmark::DoNotOptimize(all.get());
    });
    return r;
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
    // One untimed round first, which lays out the heap and the file.
    round_of(doc, path, reader.get());
    std::vector<double> write_wall, write_cpu, read_wall, fread_wall, fread_cpu;
    size_t bytes = 0;
    for (auto _ : state) {
        const Round r = round_of(doc, path, reader.get());
        write_wall.push_back(r.write.wall);
        write_cpu.push_back(r.write.cpu);
        read_wall.push_back(r.read.wall);
        fread_wall.push_back(r.fread.wall);
        fread_cpu.push_back(r.fread.cpu);
        bytes = r.bytes;
    }
    // Medians of the rounds: now and then the system gives a round's fresh
    // blocks in small pages, a fault a page, which slows that round's read
    // and fread several times over.
    state.counters["read_vs_fread"] = bench_median(read_wall) / bench_median(fread_wall);
    // A save is flushed to the disk before it replaces the project, so that
    // a crash cannot leave a half-written file; the wall clock counts the
    // wait for the disk, which an fread from the system's cache has no part
    // of. The target is on the processor time, the wall figure is shown.
    state.counters["write_vs_fread"] = bench_median(write_cpu) / bench_median(fread_cpu);
    state.counters["write_vs_fread_wall"] = bench_median(write_wall) / bench_median(fread_wall);
    state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
    state.counters["faces"] = doc->faces.count;
    std::remove(path.c_str());
    rmdir(folder);
}

BENCHMARK(BM_ProjectWriteRead)->Iterations(7)->Unit(benchmark::kMillisecond);

}  // namespace
