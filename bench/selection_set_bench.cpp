// Adding a list of parts to a large part selection set against std::sort of
// the same numbers: the add is one sort of the list and one merge walk, so
// it should stay within 2x of sorting everything. The Document holds no
// parts, so the announcement costs one loop over the list and measures the
// set, not the model's derived data.
#include "input/selection_set.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "foundation/grow_array.h"
#include "model/document.h"

namespace {

constexpr int kParts = 100'000;

// kParts distinct numbers in a shuffled order, from `first` on every other
// number (the set and the list interleave).
std::vector<int> shuffled(int first) {
    std::vector<int> v(kParts);
    for (int i = 0; i < kParts; ++i) v[i] = first + 2 * i;
    unsigned seed = 12345u + static_cast<unsigned>(first);
    for (int i = kParts - 1; i > 0; --i) {
        seed = seed * 1103515245u + 12345u;
        std::swap(v[i], v[(seed >> 8) % static_cast<unsigned>(i + 1)]);
    }
    return v;
}

IntList to_list(const std::vector<int>& v) {
    IntList l{};
    for (int x : v) array_int_append(x, &l);
    return l;
}

void BM_SelectListIntoLargeSet(benchmark::State& state) {
    Document* doc = new Document{};
    IntList set = to_list(shuffled(1));
    IntList add = to_list(shuffled(2));
    for (auto _ : state) {
        state.PauseTiming();
        pick_free_selection_sets();
        pick_select_list(doc, &set, 0);
        state.ResumeTiming();
        pick_select_list(doc, &add, 0);
        benchmark::DoNotOptimize(pick_selection_set()->items);
    }
    if (pick_selection_set()->count != 2 * kParts) state.SkipWithError("wrong count");
    pick_free_selection_sets();
    array_free(&set);
    array_free(&add);
    delete doc;
    state.SetItemsProcessed(state.iterations() * 2 * kParts);
}
BENCHMARK(BM_SelectListIntoLargeSet)->Unit(benchmark::kMillisecond);

void BM_StdSortOfAllNumbers(benchmark::State& state) {
    std::vector<int> all = shuffled(1);
    const std::vector<int> b = shuffled(2);
    all.insert(all.end(), b.begin(), b.end());
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<int> v = all;
        state.ResumeTiming();
        std::sort(v.begin(), v.end());
        benchmark::DoNotOptimize(v.data());
    }
    state.SetItemsProcessed(state.iterations() * 2 * kParts);
}
BENCHMARK(BM_StdSortOfAllNumbers)->Unit(benchmark::kMillisecond);

}  // namespace
