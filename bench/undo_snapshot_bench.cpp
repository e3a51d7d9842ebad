// An undo checkpoint with snapshots on, on a project of about 100 000 faces
// (boards made through the model API), beside a plain write of the same
// Document in the same run: checkpoint_vs_write is the ratio (target:
// within 1.3x). The checkpoint writes the snapshot with its side files and
// "undo.lst" and runs the consistency check the program's settings ask for.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/app_settings.h"
#include "model/document.h"
#include "projectfile/project_writer.h"
#include "projectfile/undo.h"
#include "tools/make_sample/kitchen_model.h"

namespace {

constexpr int kBoards = 16'667;  // 6 faces each: 100 002 faces

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// The Document as the program holds it: defaults, settings, the ring's start.
Document* board_model(const std::string& work_folder) {
    static Document* doc = [] {
        auto* d = new Document{};
        doc_set_defaults(d);
        ui2_read_settings(nullptr, d);
        doc_reset(d);
        for (int i = 0; i < kBoards; ++i)
            if (kitchen::add_board(d, (i % 100) * 700.0, (i / 100) * 700.0, 0, 600, 19, 720,
                                   1 + i % 20) < 0)
                std::abort();
        d->undo_ring.first = 1;
        return d;
    }();
    std::snprintf(doc->settings.Undo_pfad_20, sizeof doc->settings.Undo_pfad_20, "%s",
                  work_folder.c_str());
    return doc;
}

void BM_UndoCheckpoint(benchmark::State& state) {
    char folder[] = "/tmp/kv_undo_bench_XXXXXX";
    if (!mkdtemp(folder)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string work = std::string(folder) + "/";
    Document* doc = board_model(work);
    const std::string plain = work + "plain.kvo";
    double write_s = 0, checkpoint_s = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        if (projfile_write_project_body(doc, plain.c_str()) != 0) std::abort();
        write_s += seconds_since(t0);

        t0 = Clock::now();
        if (projfile_undo_checkpoint(doc, 0) != 1) std::abort();
        checkpoint_s += seconds_since(t0);
        if (doc->settings.Undo_flag != 1) std::abort();  // a failed snapshot switches them off
    }
    // The snapshot is the whole project: as large as the plain write.
    std::error_code ec;
    if (std::filesystem::file_size(doc->undo_ring.path, ec) !=
        std::filesystem::file_size(plain, ec))
        state.SkipWithError("the snapshot differs from the plain write");
    state.counters["checkpoint_vs_write"] = checkpoint_s / write_s;
    state.counters["write_ms"] = 1000 * write_s / static_cast<double>(state.iterations());
    state.counters["checkpoint_ms"] = 1000 * checkpoint_s / static_cast<double>(state.iterations());
    state.counters["faces"] = doc->faces.count;
    projfile_modified_flag(0);
    std::filesystem::remove_all(folder);
}

BENCHMARK(BM_UndoCheckpoint)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
