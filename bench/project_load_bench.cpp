// Loading a project of about a million faces into the open Document, beside
// the project reader alone on the same file in the same run: load_vs_read is
// the ratio (target: within 2x, the geometry moving as blocks).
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
#include "projectfile/project_reader.h"
#include "projectfile/project_writer.h"
#include "projectfile/section_container.h"
#include "tools/make_sample/kitchen_model.h"

namespace {

constexpr int kBoards = 166'667;  // 6 faces each: 1,000,002 faces

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// The thread's processor time, page faults included: on a shared machine the
// wall clock also counts the time other programs held the processor.
double cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

void BM_ProjectLoad(benchmark::State& state) {
  char folder[] = "/tmp/kv_load_bench_XXXXXX";
  if (!mkdtemp(folder)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string path = std::string(folder) + "/boards.kvo";
  {
    auto source = std::make_unique<Document>();
    unit_set_drawing_unit(source.get(), "mm", 0);
    for (int i = 0; i < kBoards; ++i)
      if (kitchen::add_board(source.get(), (i % 1000) * 700.0, (i / 1000) * 700.0, 0, 600, 19, 720, 1 + i % 20) < 0)
        std::abort();
    if (projfile_write_project_body(source.get(), path.c_str()) != 0) std::abort();
    doc_clear(source.get());
  }
  auto reader = std::make_unique<ProjfileReader>();
  auto doc = std::make_unique<Document>();
  doc_set_defaults(doc.get());
  double read_s = 0, load_s = 0, read_cpu = 0, load_cpu = 0;
  int faces = 0;
  for (auto _ : state) {
    // Both runs start with the previous load given back: the allocator then
    // holds the same free memory for each of them.
    doc_reset(doc.get());
    auto t0 = Clock::now();
    double c0 = cpu_seconds();
    FILE* f = std::fopen(path.c_str(), "rb");
    projfile_reader_init(reader.get());
    auto scratch = std::make_unique<Document>();
    if (projfile_read_object_file(f, scratch.get(), 0, nullptr, reader.get()) != 0) std::abort();
    std::fclose(f);
    read_s += seconds_since(t0);
    read_cpu += cpu_seconds() - c0;
    doc_clear(scratch.get());

    t0 = Clock::now();
    c0 = cpu_seconds();
    if (projfile_load_project(doc.get(), path.c_str(), 0) != 0) std::abort();
    load_s += seconds_since(t0);
    load_cpu += cpu_seconds() - c0;
    faces = doc->faces.count;
  }
  state.counters["load_vs_read"] = load_s / read_s;
  state.counters["load_vs_read_cpu"] = load_cpu / read_cpu;
  state.counters["read_ms"] = 1000 * read_s / static_cast<double>(state.iterations());
  state.counters["load_ms"] = 1000 * load_s / static_cast<double>(state.iterations());
  state.counters["faces"] = faces;
  doc_clear(doc.get());
  std::remove(path.c_str());
  rmdir(folder);
}

BENCHMARK(BM_ProjectLoad)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace
