// UI texts by string id: string_load_resource (table lookup, ring slot copy)
// beside a std::unordered_map<int, std::string> lookup plus a copy of the
// same text, over the same one million random known ids.
#include "foundation/ui_texts.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kCalls = 1000000;

// Returns the first table whose lang_id is kLangEnglish, or nullptr when none exists.
const UiTextTable* english() {
    for (int i = 0; i < kv_ui_text_table_count; ++i)
        if (kv_ui_text_tables[i].lang_id == kLangEnglish) return &kv_ui_text_tables[i];
    return nullptr;
}

const std::vector<int>& random_ids() {
    // Built once, on first use: one million entry indexes drawn uniformly with the fixed seed
    // 12345, so every run and both benchmarks walk the same id sequence.
    static const std::vector<int> ids = [] {
        std::vector<int> out;
        const UiTextTable* t = english();
        // With no English table or an empty one the list stays empty, the timed loops do nothing
        // and zero items are reported.
        if (!t || t->count == 0) return out;
        std::mt19937 rng(12345);
        std::uniform_int_distribution<int> pick(0, t->count - 1);
        out.reserve(kCalls);
        for (int i = 0; i < kCalls; ++i) out.push_back(t->entries[pick(rng)].id);
        return out;
    }();
    return ids;
}

void BM_StringLoadResource(benchmark::State& state) {
    const std::vector<int>& ids = random_ids();
    for (auto _ : state) {
        for (int id : ids) benchmark::DoNotOptimize(string_load_resource(id, nullptr, -1));
    }
    // Items are counted per lookup, so the rate reads as lookups per second.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(ids.size()));
}
BENCHMARK(BM_StringLoadResource)->Unit(benchmark::kMillisecond);

void BM_UnorderedMapLookupAndCopy(benchmark::State& state) {
    const std::vector<int>& ids = random_ids();
    std::unordered_map<int, std::string> map;
    if (const UiTextTable* t = english())
        for (int i = 0; i < t->count; ++i) map.emplace(t->entries[i].id, t->entries[i].text);
    std::string slots[10];
    // next cycles 0 to 9 and wraps, so each slot is overwritten every tenth lookup.
    int next = 0;
    for (auto _ : state) {
        for (int id : ids) {
            std::string& slot = slots[next];
            next = (next + 1) % 10;
            slot = map.find(id)->second;
            benchmark::DoNotOptimize(slot.c_str());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(ids.size()));
}
BENCHMARK(BM_UnorderedMapLookupAndCopy)->Unit(benchmark::kMillisecond);

}  // namespace
