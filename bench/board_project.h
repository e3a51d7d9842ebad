// What the load and merge benchmarks share: the processor-time clock and one
// project file of equal boards, written once per program into a temporary
// folder that goes at exit. Header only; benchmark programs.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <time.h>
#include <unistd.h>

#include "model/document.h"
#include "model/drawing_units.h"
#include "projectfile/project_writer.h"
#include "tools/make_sample/kitchen_model.h"

// The thread's processor time, page faults included: on a shared machine the
// wall clock also counts the time other programs held the processor.
inline double bench_cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The path of a project of `boards` boards in millimetres, `per_row` to a row
// 700 mm apart, pens 1..20 in turn; written at the first call, the same path
// afterwards.
inline const std::string& bench_board_project(int boards, int per_row) {
    static std::string path;
    if (!path.empty()) return path;
    static char folder[] = "/tmp/kv_board_project_XXXXXX";
    if (!mkdtemp(folder)) std::abort();
    path = std::string(folder) + "/boards.kvo";
    auto source = std::make_unique<Document>();
    unit_set_drawing_unit(source.get(), "mm", 0);
    for (int i = 0; i < boards; ++i)
        if (kitchen::add_board(source.get(), (i % per_row) * 700.0, (i / per_row) * 700.0, 0, 600,
                               19, 720, 1 + i % 20) < 0)
            std::abort();
    if (projfile_write_project_body(source.get(), path.c_str()) != 0) std::abort();
    doc_clear(source.get());
    std::atexit([] {
        std::remove(path.c_str());
        rmdir(folder);
    });
    return path;
}
