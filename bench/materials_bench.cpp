// Assigning display materials to 100,000 parts: every part names one of 50
// materials of a library that is already loaded, beside the same parts with
// empty material paths taking their pens' defaults, in the same run.
// library_vs_defaults is the ratio of the two assignments' processor times;
// target: within 2x, so that finding a loaded material by a part's path
// costs little more than linking the part to its pen's default.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <time.h>
#include <unistd.h>

#include "model/document.h"
#include "model/geometry_tables.h"
#include "model/part_info_columns.h"
#include "model/part_table.h"
#include "ogl2/materials.h"
#include "projectfile/section_container.h"

namespace {

constexpr int kParts = 100'000;
constexpr int kMaterials = 50;

double cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// A material library of `n` plain materials "M0".."M<n-1>", written with
// the section container's own writer.
void write_library(const std::string& path, int n) {
    FILE* f = std::fopen(path.c_str(), "wb+");
    if (!f) std::abort();
    auto state = std::make_unique<ProjfileReader>();
    projfile_reader_init(state.get());
    std::vector<char> names(std::size_t(n) * 20, '\0'), long_names, texnames(2 * n * 256, '\0');
    std::vector<double> koeff(std::size_t(n) * 21, 0.5), pars(n, 0.0);
    std::vector<int16_t> art(2 * std::size_t(n), 0);
    std::vector<uint32_t> ext(43 * std::size_t(n), 0);
    for (int i = 0; i < n; ++i) {
        std::string name = "M";
        name += std::to_string(i);
        std::memcpy(&names[std::size_t(i) * 20], name.c_str(), name.size());
        long_names.insert(long_names.end(), name.begin(), name.end());
        long_names.push_back('\0');
    }
    const int16_t count = static_cast<int16_t>(n);
    int rc = projfile_write_file_header(f, 1, "KVMAT001", state.get());
    rc |= projfile_declare_section(f, 1, PROJFILE_INT16, 4, state.get());
    rc |= projfile_declare_section(f, names.size(), PROJFILE_CHAR, 5, state.get());
    rc |= projfile_declare_section(f, koeff.size(), PROJFILE_DOUBLE, 6, state.get());
    rc |= projfile_declare_section(f, art.size(), PROJFILE_INT16, 7, state.get());
    rc |= projfile_declare_section(f, texnames.size(), PROJFILE_CHAR, 8, state.get());
    rc |= projfile_declare_section(f, pars.size(), PROJFILE_DOUBLE, 9, state.get());
    rc |= projfile_declare_section(f, ext.size(), PROJFILE_UINT32, 10, state.get());
    rc |= projfile_declare_section(f, long_names.size(), PROJFILE_CHAR, 14, state.get());
    rc |= projfile_write_header_sections(f, "MATERIAL", state.get());
    rc |= projfile_write_section(f, &count, 1, PROJFILE_INT16, 4, state.get());
    rc |= projfile_write_section(f, names.data(), names.size(), PROJFILE_CHAR, 5, state.get());
    rc |= projfile_write_section(f, koeff.data(), koeff.size(), PROJFILE_DOUBLE, 6, state.get());
    rc |= projfile_write_section(f, art.data(), art.size(), PROJFILE_INT16, 7, state.get());
    rc |=
        projfile_write_section(f, texnames.data(), texnames.size(), PROJFILE_CHAR, 8, state.get());
    rc |= projfile_write_section(f, pars.data(), pars.size(), PROJFILE_DOUBLE, 9, state.get());
    rc |= projfile_write_section(f, ext.data(), ext.size(), PROJFILE_UINT32, 10, state.get());
    rc |= projfile_write_section(f, long_names.data(), long_names.size(), PROJFILE_CHAR, 14,
                                 state.get());
    std::fclose(f);
    if (rc != 0) std::abort();
}

// 100,000 parts of one edge each, in pens 1..10; with a library, part i
// names material i mod 50 of it, else its material path is empty.
std::unique_ptr<Document> parts(const std::string& library) {
    auto doc = std::make_unique<Document>();
    doc_set_defaults(doc.get());
    doc_reset(doc.get());
    for (int i = 0; i < kParts; ++i) {
        doc_add_point_xyz(doc.get(), 0, i, 0, 0);
        doc_add_point_xyz(doc.get(), 0, i, 1, 0);
        doc_add_edge(doc.get(), 0, 2 * i + 1, 2 * i + 2, 0, 0, 1, 1 + i % 10);
        const int p =
            doc_add_part_with_entry(doc.get(), 0, 1, 2 * i + 1, 2 * i + 2, 0, 0, i + 1, i + 1);
        if (p < 0) std::abort();
        // Without a library the parts hold empty material paths, so that
        // both documents read the same column.
        const std::string path =
            library.empty() ? std::string() : library + "/M" + std::to_string(i % kMaterials);
        doc_part_set_material(doc.get(), p, path.c_str(), 0);
    }
    return doc;
}

void BM_AssignMaterials(benchmark::State& state) {
    char folder[] = "/tmp/kv_materials_bench_XXXXXX";
    if (!mkdtemp(folder)) std::abort();
    const std::string library = std::string(folder) + "/Library.kvm";
    write_library(library, kMaterials);
    auto with_library = parts(library);
    auto with_pens = parts("");
    // The library is loaded once, before the runs.
    if (ogl2_assign_materials(with_library.get()) != 0) std::abort();
    if (ogl2_loaded_material_count() != kMaterials) std::abort();
    double library_cpu = 0, pens_cpu = 0;
    for (auto _ : state) {
        ogl2_clear_element_materials(with_pens.get());
        double c0 = cpu_seconds();
        ogl2_assign_materials(with_pens.get());
        pens_cpu += cpu_seconds() - c0;

        ogl2_clear_element_materials(with_library.get());
        c0 = cpu_seconds();
        ogl2_assign_materials(with_library.get());
        library_cpu += cpu_seconds() - c0;
    }
    if (ogl2_element_material(with_library.get(), 7)->name[1] != '6') std::abort();
    state.counters["library_vs_defaults"] = library_cpu / pens_cpu;
    state.counters["library_ms"] = 1000 * library_cpu / static_cast<double>(state.iterations());
    state.counters["defaults_ms"] = 1000 * pens_cpu / static_cast<double>(state.iterations());
    ogl2_materials_unwatch(with_library.get());
    doc_clear(with_library.get());
    doc_clear(with_pens.get());
    std::remove(library.c_str());
    rmdir(folder);
}

BENCHMARK(BM_AssignMaterials)->Iterations(100)->Repetitions(5)->Unit(benchmark::kMillisecond);

}  // namespace
