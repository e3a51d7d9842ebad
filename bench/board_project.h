// What the load and merge benchmarks share: the processor-time clock (from
// bench/cpu_clock.h) and one project file of equal boards, written once per
// program into a temporary folder that goes at exit. Header only; benchmark
// programs.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <unistd.h>

#include "bench/cpu_clock.h"
#include "model/document.h"
#include "model/drawing_units.h"
#include "projectfile/project_writer.h"
#include "tools/make_sample/kitchen_model.h"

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
