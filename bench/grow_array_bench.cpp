// Appending to a growable IntList against std::vector<int>::push_back (no
// reserve): the list's doubling growth should stay within 2x of the vector.
// BM_Ratios reports that ratio as a counter, the two taking turns in the
// same run; the two benchmarks after it time each on its own.
#include "foundation/grow_array.h"

#include <benchmark/benchmark.h>

#include <vector>

#include "bench/cpu_clock.h"

namespace {

constexpr int kAppends = 1'000'000;

// kAppends appends to a list, which is then freed.
void list_appends() {
    IntList list{};
    for (int i = 0; i < kAppends; ++i) array_int_append(i, &list);
    benchmark::DoNotOptimize(list.items);
    benchmark::ClobberMemory();
    array_free(&list);
}

// The same appends to a vector.
void vector_appends() {
    std::vector<int> v;
    for (int i = 0; i < kAppends; ++i) v.push_back(i);
    benchmark::DoNotOptimize(v.data());
    benchmark::ClobberMemory();
}

// The processor time of one call of `appends`.
double round_seconds(void (*appends)()) {
    const double t0 = bench_cpu_seconds();
    appends();
    return bench_cpu_seconds() - t0;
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
            list_appends();
            vector_appends();
        }
        for (int i = 0; i < kRounds; ++i) {
            list.push_back(round_seconds(list_appends));
            vector.push_back(round_seconds(vector_appends));
        }
        const double l = bench_median(list), v = bench_median(vector);
        state.counters["list_over_vector"] = l / v;
        state.counters["list_ms"] = 1e3 * l;
        state.counters["vector_ms"] = 1e3 * v;
    }
}
BENCHMARK(BM_Ratios)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ArrayIntAppend(benchmark::State& state) {
    for (auto _ : state) list_appends();
    state.SetItemsProcessed(state.iterations() * kAppends);
}
BENCHMARK(BM_ArrayIntAppend)->Unit(benchmark::kMillisecond);

void BM_VectorIntPushBack(benchmark::State& state) {
    for (auto _ : state) vector_appends();
    state.SetItemsProcessed(state.iterations() * kAppends);
}
BENCHMARK(BM_VectorIntPushBack)->Unit(benchmark::kMillisecond);

}  // namespace
