// Renumbering the persistent part ids after a project was read: 100 000
// parts with scattered ids, 100 000 text owner keys and 10 000 sections
// (owner and four part references each), beside std::sort of 100 000 ids.
// Target: within 30x of the sort (each reference is looked up in one table,
// not by a scan of the part table).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "drawing2d/sections.h"
#include "drawing2d/texts.h"
#include "model/attribute_columns.h"
#include "model/document.h"
#include "model/part_table.h"
#include "model/part_visibility.h"

namespace {

constexpr int kParts = 100000;
constexpr int kTexts = 100000;
constexpr int kSections = 10000;

// Old ids: a scattered permutation of 3, 6, 9, ...
std::vector<int> old_ids() {
    std::vector<int> ids(kParts);
    for (int i = 0; i < kParts; ++i) ids[i] = 3 * (i + 1);
    uint32_t seed = 12345;
    for (int i = kParts - 1; i > 0; --i) {
        seed = seed * 1103515245u + 12345u;
        std::swap(ids[i], ids[(seed >> 8) % static_cast<uint32_t>(i + 1)]);
    }
    return ids;
}

struct Fixture {
    Document* doc = new Document{};
    std::vector<int> ids = old_ids();
    Fixture() {
        for (int p = 1; p <= kParts; ++p) doc_add_part_with_entry(doc, 0, 12, 1, 0, 1, 0, 0, 0);
        for (int t = 1; t <= kTexts; ++t)
            text2d_create(doc, "", 1, 1, 0, 0, 0, 0, 0, 0, 1, 1, 0, 400, 0, 10, 0, "Arial");
        for (int s = 1; s <= kSections; ++s) {
            section_add(doc, 0);
            for (int k = 0; k < 4; ++k) section_add_part_ref(doc, s, 0);
        }
        reset();
    }
    // The references and ids as read, before each renumbering.
    void reset() {
        for (int p = 1; p <= kParts; ++p) doc_part_set_id(doc, p, ids[p - 1]);
        for (int t = 1; t <= kTexts; ++t)
            doc->texts[t].ownerPartId = ids[(t * 7) % kParts] + (t % 5 == 0);
        for (int s = 1; s <= kSections; ++s) {
            doc->sections[s].partId = ids[(s * 13) % kParts];
            for (int k = 1; k <= 4; ++k) doc->sections[s].inputIds[k] = ids[(s * 31 + k) % kParts];
        }
    }
};

Fixture& fixture() {
    static Fixture* f = new Fixture;
    return *f;
}

void BM_RenumberPartIds(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        state.PauseTiming();
        f.reset();
        state.ResumeTiming();
        doc_renumber_part_ids(f.doc);
        benchmark::DoNotOptimize(f.doc->texts[1].ownerPartId);
    }
}
BENCHMARK(BM_RenumberPartIds)->Unit(benchmark::kMillisecond);

void BM_SortIds(benchmark::State& state) {
    const std::vector<int> ids = fixture().ids;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<int> v = ids;
        state.ResumeTiming();
        std::sort(v.begin(), v.end());
        benchmark::DoNotOptimize(v.data());
    }
}
BENCHMARK(BM_SortIds)->Unit(benchmark::kMillisecond);

}  // namespace
