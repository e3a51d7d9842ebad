// Loading a project of about a million faces into the open Document, beside
// the project reader alone on the same file in the same run: load_vs_read is
// the ratio. Target: within 2x with memory fresh from the system (cold:1),
// where a load that copied the geometry instead of moving it as blocks would
// pay for every page twice. The warm run (cold:0) shows the processor work of
// the load's passes over the tables against a read whose memory is already
// in place. load_vs_fread and load_vs_fread_cpu set the load beside one
// fread of the file's bytes into a fresh block (target: within 1.25x, wall
// and processor time).
//
// Like with like: processor time is the whole process's, taken once every
// thread a call started has ended, so that a load that hands work to a
// thread of its own pays for it as the fread pays for all of its work. The
// process sets up its heap as the viewer does at its start (mimalloc's
// memory in huge pages where the system gives them): in 4 kB pages every
// fresh page of the fread's block and of the tables is a fault of its own
// (tens of microseconds on a virtual machine), and the ratio would compare
// page faults rather than reads.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include <time.h>
#include <unistd.h>

#include "bench/board_project.h"
#include "model/document.h"
#include "platform/process_heap.h"
#include "projectfile/load_project.h"
#include "projectfile/project_reader.h"
#include "projectfile/section_container.h"

namespace {

constexpr int kBoards = 166'667;  // 6 faces each: 1,000,002 faces

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Threads of the process, from /proc/self/status; 0 when it cannot be read.
int thread_count() {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    int n = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "Threads:", 8) == 0) n = std::atoi(line + 8);
    std::fclose(f);
    return n;
}

// The processor time since `cpu0` (bench_process_cpu_seconds) once the
// threads a call started have ended (at most a few seconds' wait, outside
// the wall time), so that their work counts with the call's.
double process_cpu_after(double cpu0, int threads_before) {
    for (int i = 0; i < 2000 && thread_count() > threads_before; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return bench_process_cpu_seconds() - cpu0;
}

const std::string& project_path() {
    return bench_board_project(kBoards, 1000);
}

// Reads the project into a scratch Document and gives it back; the time
// and processor time of the read alone.
void read_once(const std::string& path, ProjfileReader* reader, double* wall, double* cpu) {
    const int threads = thread_count();
    const auto t0 = Clock::now();
    const double c0 = bench_process_cpu_seconds();
    FILE* f = std::fopen(path.c_str(), "rb");
    projfile_reader_init(reader);
    auto scratch = std::make_unique<Document>();
    if (projfile_read_object_file(f, scratch.get(), 0, nullptr, reader) != 0) std::abort();
    std::fclose(f);
    if (wall) *wall = seconds_since(t0);
    if (cpu) *cpu = process_cpu_after(c0, threads);
    doc_clear(scratch.get());
}

// The file's bytes read with one fread into a block fresh from the
// allocator: the floor of any open of the file.
void fread_once(const std::string& path, double* wall, double* cpu) {
    const int threads = thread_count();
    const auto t0 = Clock::now();
    const double c0 = bench_process_cpu_seconds();
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) std::abort();
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    auto bytes = std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(size));
    if (std::fread(bytes.get(), 1, static_cast<std::size_t>(size), f) !=
        static_cast<std::size_t>(size))
        std::abort();
    std::fclose(f);
    benchmark::DoNotOptimize(bytes.get());
    *wall = seconds_since(t0);
    *cpu = process_cpu_after(c0, threads);
}

// One iteration measures the read alone and then the load, and both start
// from the same allocator state, so that neither finds memory the other has
// prepared for it:
//   cold (argument 1): every block given back to the system before each
//     call, as when a freshly started viewer opens a project; every page the
//     call uses is new to it;
//   warm (argument 0): before each call the allocator holds the blocks of a
//     read that were just given back (an untimed read runs before the timed
//     one), as when projects are opened one after another.
// Each repetition is one iteration, so the median row is the median ratio.
void BM_ProjectLoad(benchmark::State& state) {
    const bool cold = state.range(0) != 0;
    const std::string& path = project_path();
    auto reader = std::make_unique<ProjfileReader>();
    auto doc = std::make_unique<Document>();
    doc_set_defaults(doc.get());
    double read_s = 0, load_s = 0, read_cpu = 0, load_cpu = 0, fread_s = 0, fread_cpu = 0;
    int faces = 0;
    for (auto _ : state) {
        doc_reset(doc.get());
        if (cold)
            block_heap_release();
        else
            read_once(path, reader.get(), nullptr, nullptr);
        double wall = 0, cpu = 0;
        read_once(path, reader.get(), &wall, &cpu);
        read_s += wall;
        read_cpu += cpu;
        if (cold) block_heap_release();
        fread_once(path, &wall, &cpu);
        fread_s += wall;
        fread_cpu += cpu;
        if (cold) block_heap_release();

        const int threads = thread_count();
        const auto t0 = Clock::now();
        const double c0 = bench_process_cpu_seconds();
        if (projfile_load_project(doc.get(), path.c_str(), 0) != 0) std::abort();
        load_s += seconds_since(t0);
        load_cpu += process_cpu_after(c0, threads);
        faces = doc->faces.count;
    }
    state.counters["load_vs_read"] = load_s / read_s;
    state.counters["load_vs_read_cpu"] = load_cpu / read_cpu;
    state.counters["load_vs_fread"] = load_s / fread_s;
    state.counters["load_vs_fread_cpu"] = load_cpu / fread_cpu;
    state.counters["read_ms"] = 1000 * read_s / static_cast<double>(state.iterations());
    state.counters["load_ms"] = 1000 * load_s / static_cast<double>(state.iterations());
    state.counters["faces"] = faces;
    doc_clear(doc.get());
}

BENCHMARK(BM_ProjectLoad)
    ->ArgName("cold")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Repetitions(9)
    ->Unit(benchmark::kMillisecond);

}  // namespace
