// Section container hot paths: opening a project-sized directory (one name
// comparison per entry when in catalogue order) and bulk column reads, with
// and without byte swapping.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "projectfile/section_catalogue.h"
#include "projectfile/section_container.h"

namespace {

// A project-like file: every catalogue section declared, PUNKTE written with
// n doubles. Big endian when `swapped` (bytes of the elements reversed and
// the byte-order field "MM"), so the reader has to swap every value.
FILE* make_file(int n, bool swapped) {
    FILE* f = std::tmpfile();
    projfile_write_file_header(f, 1, "KAVRO_OB");
    for (int tag = 4; tag <= PROJFILE_PROJECT_NAMES; ++tag)
        projfile_declare_section(f, tag == 9 ? n : 0, tag == 9 ? PROJFILE_DOUBLE : PROJFILE_INT32,
                                 tag);
    projfile_write_header_sections(f, "OBJEKT");
    std::vector<double> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = i * 0.5;
    projfile_write_section(f, v.data(), n, PROJFILE_DOUBLE, 9);
    if (swapped) {
        // Rewrite as a big-endian file: byte-order field, N, directory fields and
        // elements all reversed.
        std::fflush(f);
        std::fseek(f, 0, SEEK_END);
        std::vector<unsigned char> b(static_cast<size_t>(std::ftell(f)));
        std::rewind(f);
        if (std::fread(b.data(), 1, b.size(), f) != b.size()) return f;
        auto rev = [&](size_t at, size_t len) {
            std::reverse(b.begin() + at, b.begin() + at + len);
        };
        b[9] = 'M';
        b[10] = 'M';
        rev(11, 2);
        for (size_t e = 13; e < 13 + size_t{PROJFILE_PROJECT_NAMES} * 30; e += 30) {
            rev(e + 20, 2);
            rev(e + 22, 4);
            rev(e + 26, 4);
        }
        const ProjfileReader* s = projfile_shared_state();
        for (int i = 0; i < 8; ++i)
            rev(static_cast<size_t>(s->slots[1].offset) + 20 + 2 * static_cast<size_t>(i), 2);
        for (int i = 0; i < n; ++i)
            rev(static_cast<size_t>(s->slots[9].offset) + 20 + 8 * static_cast<size_t>(i), 8);
        std::rewind(f);
        std::fwrite(b.data(), 1, b.size(), f);
        std::fflush(f);
    }
    return f;
}

void open_file(FILE* f, ProjfileReader* r) {
    std::rewind(f);
    projfile_reader_init(r);
    char magic[11];
    projfile_read_header_text(f, magic, 10, r);
    if (projfile_open_container(f, magic, r, 1) != 0) std::abort();
}

void BM_OpenDirectory(benchmark::State& state) {
    FILE* f = make_file(16, false);
    ProjfileReader r;
    for (auto _ : state) {
        open_file(f, &r);
        benchmark::DoNotOptimize(r.slots[9].offset);
    }
    std::fclose(f);
}
BENCHMARK(BM_OpenDirectory);

void BM_ReadColumn(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    FILE* f = make_file(n, state.range(1) != 0);
    ProjfileReader r;
    open_file(f, &r);
    std::vector<double> v(static_cast<size_t>(n) + 1);
    for (auto _ : state) {
        if (projfile_read_section(f, v.data(), 1, n, PROJFILE_DOUBLE, 9, &r) != 0) std::abort();
        benchmark::DoNotOptimize(v[static_cast<size_t>(n)]);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * n * 8);
    std::fclose(f);
}
BENCHMARK(BM_ReadColumn)->Args({1 << 20, 0})->Args({1 << 20, 1});

}  // namespace
