// Part visibility: doc_part_is_visible over 1M parts (every eighth hidden,
// layers spread over 1..256, a few layers switched off), beside a loop that
// reads each part's layer and hidden values and the visible string directly.
// Target: within 2x of the plain read.
#include <benchmark/benchmark.h>

#include "model/document.h"
#include "model/layers.h"
#include "model/part_info_columns.h"
#include "model/part_table.h"

namespace {

constexpr int kParts = 1000000;

Document* make_document() {
    static Document* doc = [] {
        auto* d = new Document{};
        doc_reset_layer_table(&d->layers);
        doc_set_current_layer_number(d, 1);
        for (int p = 1; p <= kParts; ++p) {
            doc_add_part(d, 0);
            doc_part_set_layer(d, p, 1 + p % 256);
            doc_part_set_hidden(d, p, p % 8 == 0 ? 1 : 0, 0);
        }
        for (int l = 1; l <= 256; l += 5) d->layers.flags.visible[l] = '0';
        return d;
    }();
    return doc;
}

void BM_PartIsVisible(benchmark::State& state) {
    const Document& doc = *make_document();
    for (auto _ : state) {
        long visible = 0;
        for (int p = 1; p <= kParts; ++p) visible += doc_part_is_visible(doc, p, 0, 0);
        benchmark::DoNotOptimize(visible);
    }
    state.SetItemsProcessed(state.iterations() * kParts);
}
BENCHMARK(BM_PartIsVisible);

void BM_ReadColumnsDirectly(benchmark::State& state) {
    const Document& doc = *make_document();
    for (auto _ : state) {
        long visible = 0;
        const int16_t* layers = doc.part_info.layer;
        const int32_t* hidden = doc.part_info.hidden;
        const char* flags = doc.layers.flags.visible;
        for (int p = 1; p <= kParts; ++p) {
            const int layer = layers[p] < 0 ? -layers[p] : layers[p];
            visible += !hidden[p] && flags[layer] == '1';
        }
        benchmark::DoNotOptimize(visible);
    }
    state.SetItemsProcessed(state.iterations() * kParts);
}
BENCHMARK(BM_ReadColumnsDirectly);

}  // namespace
