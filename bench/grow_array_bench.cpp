// Appending to a growable IntList against std::vector<int>::push_back (no
// reserve): the list's doubling growth should stay within 2x of the vector.
// BM_Ratios reports that ratio as a counter, the two taking turns in the
// same run; the two benchmarks after it time each on its own.
#include "foundation/grow_array.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "bench/cpu_clock.h"

namespace {

constexpr int kAppends = 1'000'000;

// One list of kAppends appends, made and freed; its processor time.
double list_round() {
    const double t0 = bench_cpu_seconds();
    IntList list{};
    for (int i = 0; i < kAppends; ++i) array_int_append(i, &list);
    benchmark::DoNotOptimize(list.items);
    benchmark::ClobberMemory();
    array_free(&list);
    return bench_cpu_seconds() - t0;
}

// The same appends to a vector.
double vector_round() {
    const double t0 = bench_cpu_seconds();
    std::vector<int> v;
    for (int i = 0; i < kAppends; ++i) v.push_back(i);
    benchmark::DoNotOptimize(v.data());
    benchmark::ClobberMemory();
    return bench_cpu_seconds() - t0;
}

double median(std::vector<double> t) {
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

void BM_Ratios(benchmark::State& state) {
    for (auto _ : state) {
        // The list and the vector take turns, round by round, so that both
        // meet the processor in the same state: on a virtual machine a
        // processor's speed can change for seconds at a time, and timed one
        // after the other, the two would each meet a different one.
        constexpr int kRounds = 301;
        std::vector<double> list, vector;
        for (int i = 0; i < 20; ++i) {  // untimed: the heap takes its shape
            list_round();
            vector_round();
        }
        for (int i = 0; i < kRounds; ++i) {
            list.push_back(list_round());
            vector.push_back(vector_round());
        }
        const double l = median(list), v = median(vector);
        state.counters["list_over_vector"] = l / v;
        state.counters["list_ms"] = 1e3 * l;
        state.counters["vector_ms"] = 1e3 * v;
    }
}
BENCHMARK(BM_Ratios)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ArrayIntAppend(benchmark::State& state) {
    for (auto _ : state) {
        IntList list{};
        for (int i = 0; i < kAppends; ++i) array_int_append(i, &list);
        benchmark::DoNotOptimize(list.items);
        benchmark::ClobberMemory();
        array_free(&list);
    }
    state.SetItemsProcessed(state.iterations() * kAppends);
}
BENCHMARK(BM_ArrayIntAppend)->Unit(benchmark::kMillisecond);

void BM_VectorIntPushBack(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<int> v;
        for (int i = 0; i < kAppends; ++i) v.push_back(i);
        benchmark::DoNotOptimize(v.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kAppends);
}
BENCHMARK(BM_VectorIntPushBack)->Unit(benchmark::kMillisecond);

}  // namespace
