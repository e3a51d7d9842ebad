// Length texts against the C library: format_length of 1M lengths with two
// places beside snprintf("%.2f") of the same values (target: within 3x), and
// parse_length_text of 1M short texts beside strtod of the same texts
// (target: within 5x; the parser also evaluates arithmetic and commits every
// text to the input history).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "model/drawing_units.h"
#include "foundation/number_text.h"
#include "model/document.h"

namespace {

// Shared by the number table and the text table, so every benchmark handles the same one million
// items.
constexpr std::size_t kCount = 1000000;

// The fixed seed gives the same lengths in every run, spread uniformly over [-5000, 5000). The
// table is built once, on the first call.
const std::vector<double>& lengths() {
    static const std::vector<double> values = [] {
        std::mt19937 rng(12345);
        std::uniform_real_distribution<double> dist(-5000.0, 5000.0);
        std::vector<double> v(kCount);
        for (double& x : v) x = dist(rng);
        return v;
    }();
    return values;
}

// Built from lengths() with the same "%.2f" format, so the parse benchmarks read exactly what
// snprintf writes. For example, -1234.5678 becomes "-1234.57".
const std::vector<std::string>& texts() {
    static const std::vector<std::string> values = [] {
        std::vector<std::string> v;
        v.reserve(kCount);
        char buf[64];
        for (double x : lengths()) {
            std::snprintf(buf, sizeof buf, "%.2f", x);
            v.emplace_back(buf);
        }
        return v;
    }();
    return values;
}

// A Document whose drawing unit is millimetres, built fresh for each benchmark that needs one.
std::unique_ptr<Document> metric_doc() {
    auto doc = std::make_unique<Document>();
    unit_set_drawing_unit(doc.get(), "mm", 0);
    return doc;
}

void BM_FormatLength(benchmark::State& state) {
    const auto doc = metric_doc();
    const auto& v = lengths();
    for (auto _ : state) {
        for (double x : v) benchmark::DoNotOptimize(format_length(*doc, x, 2, 0, 0));
    }
    // Item counts let the four benchmarks be compared per length rather than per iteration.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * v.size()));
}
BENCHMARK(BM_FormatLength)->Unit(benchmark::kMillisecond);

void BM_SnprintfTwoPlaces(benchmark::State& state) {
    const auto& v = lengths();
    char buf[64];
    for (auto _ : state) {
        for (double x : v) {
            std::snprintf(buf, sizeof buf, "%.2f", x);
            // Keeps the formatted buffer from being optimized away.
            benchmark::DoNotOptimize(buf);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * v.size()));
}
BENCHMARK(BM_SnprintfTwoPlaces)->Unit(benchmark::kMillisecond);

void BM_ParseLengthText(benchmark::State& state) {
    const auto doc = metric_doc();
    const auto& t = texts();
    char buf[64];
    for (auto _ : state) {
        for (const std::string& s : t) {
            // The longest text in range, such as "-4999.99", needs nine bytes with its terminator,
            // well within buf.
            std::memcpy(buf, s.c_str(), s.size() + 1);  // the parser writes into its text
            benchmark::DoNotOptimize(parse_length_text(*doc, buf));
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * t.size()));
}
BENCHMARK(BM_ParseLengthText)->Unit(benchmark::kMillisecond);

void BM_Strtod(benchmark::State& state) {
    const auto& t = texts();
    char buf[64];
    for (auto _ : state) {
        for (const std::string& s : t) {
            // Copied exactly as in BM_ParseLengthText, so both benchmarks pay the same copy and
            // the difference is the parse alone.
            std::memcpy(buf, s.c_str(), s.size() + 1);
            benchmark::DoNotOptimize(std::strtod(buf, nullptr));
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * t.size()));
}
BENCHMARK(BM_Strtod)->Unit(benchmark::kMillisecond);

}  // namespace
