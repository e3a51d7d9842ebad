// Appending to a growable IntList against std::vector<int>::push_back (no
// reserve): the list's doubling growth should stay within 2x of the vector.
#include "foundation/grow_array.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kAppends = 1'000'000;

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
