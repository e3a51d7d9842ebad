// Owner lookup of faces: doc_part_of_face over every face of 100 000 parts
// in ascending order (each lookup hits the one-entry cache or moves on to
// the next part), beside reading the same runs straight from the PartEntry
// array. Target: within 3x of the plain read.
#include <benchmark/benchmark.h>

#include "model/document.h"
#include "model/part_table.h"

namespace {

constexpr int kParts = 100000;
constexpr int kFacesPerPart = 6;

// A document of kParts parts, each owning kFacesPerPart faces in order.
Document* make_document() {
    static Document* doc = [] {
        auto* d = new Document{};
        for (int p = 1; p <= kParts; ++p) {
            const int first = (p - 1) * kFacesPerPart + 1;
            doc_add_part_with_entry(d, 0, 1, p, p, first, first + kFacesPerPart - 1, 0, 0);
        }
        return d;
    }();
    return doc;
}

void BM_PartOfFaceAscending(benchmark::State& state) {
    const Document& doc = *make_document();
    const int faces = kParts * kFacesPerPart;
    for (auto _ : state) {
        long sum = 0;
        for (int f = 1; f <= faces; ++f) sum += doc_part_of_face(doc, f);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * faces);
}
BENCHMARK(BM_PartOfFaceAscending);

void BM_ReadRunsFromEntries(benchmark::State& state) {
    const Document& doc = *make_document();
    const int faces = kParts * kFacesPerPart;
    for (auto _ : state) {
        long sum = 0;
        const PartEntry* entries = doc.parts.entries;
        for (int p = 1; p <= doc.parts.count; ++p) {
            for (int f = entries[p].first_face; f <= entries[p].last_face; ++f) {
                sum += p;
                benchmark::DoNotOptimize(f);
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * faces);
}
BENCHMARK(BM_ReadRunsFromEntries);

}  // namespace
