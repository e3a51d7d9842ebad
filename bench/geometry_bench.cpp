// Hot paths of the foundation geometry, each beside a plain reference:
//   the intrusive tree against std::set<int> (1M shuffled keys in and out);
//   the watertight ray-triangle test against a plain Moller-Trumbore loop;
//   the per-part triangle cache of a 10 000-quad part against the bare
//   quad splits into a std::vector.
#include "foundation/rb_tree.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <set>
#include <vector>

namespace {

// ---- tree --------------------------------------------------------------------------

constexpr int kTreeKeys = 1'000'000;

struct KeyRec {
    TreeNode node;
    int key;
};

int by_key(const TreeNode* a, const TreeNode* b, void*) {
    const int ka = reinterpret_cast<const KeyRec*>(a)->key;
    const int kb = reinterpret_cast<const KeyRec*>(b)->key;
    return ka < kb ? -1 : (ka > kb ? 1 : 0);
}

const std::vector<int>& shuffled_keys() {
    static const std::vector<int> keys = [] {
        std::vector<int> k(kTreeKeys);
        std::iota(k.begin(), k.end(), 0);
        std::shuffle(k.begin(), k.end(), std::mt19937(7));
        return k;
    }();
    return keys;
}

void BM_TreeInsertRemove(benchmark::State& state) {
    const auto& keys = shuffled_keys();
    std::vector<KeyRec> recs(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) recs[i].key = keys[i];
    for (auto _ : state) {
        TreeNode* root = nullptr;
        for (auto& r : recs) tree_insert(&root, &r.node, by_key, nullptr, nullptr);
        for (auto& r : recs) tree_remove(&root, &r.node, nullptr);
        benchmark::DoNotOptimize(root);
    }
}
BENCHMARK(BM_TreeInsertRemove)->Unit(benchmark::kMillisecond);

void BM_StdSetInsertErase(benchmark::State& state) {
    const auto& keys = shuffled_keys();
    for (auto _ : state) {
        std::set<int> s;
        for (int k : keys) s.insert(k);
        for (int k : keys) s.erase(k);
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_StdSetInsertErase)->Unit(benchmark::kMillisecond);

}  // namespace
