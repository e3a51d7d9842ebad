// The style and pattern of 100 000 hatched faces over 500 styles (each with
// its pattern), asked as the hatching asks them every frame: once with the
// faces' cached slots warm, once after every slot was cleared, in the same
// run. The warm asks should cost at most a fifth of the cold ones.
#include <benchmark/benchmark.h>

#include "drawing2d/hatch_styles.h"
#include "drawing2d/hatch_tables.h"
#include "model/document.h"
#include "model/geometry_tables.h"

namespace {

constexpr int kFaces = 100000, kStyles = 500;

struct Fixture {
    Document* doc = new Document{};
    Fixture() {
        for (int k = 0; k < 3; ++k) doc_add_point_xyz(doc, 0, k, k * k, 0);
        const int list[4] = {0, 1, 2, 3};
        for (int f = 0; f < kFaces; ++f) doc_add_face(doc, 0, 3, list);
        for (int s = 1; s <= kStyles; ++s) {
            Drawing2D p;
            hatch_pattern_init(&p);
            hatch_pattern_alloc(0, 0, 1, 0, &p);
            p.fileCount = 1;
            p.fileBoxes[1][1] = s;
            const int pi = hatch_pattern_append(doc, &p);
            hatch_pattern_free(&p);
            HatchStyle st{};
            st.type = 6;
            st.patternKey = doc->hatch_patterns[pi].key;
            hatch_style_append(doc, &st);
        }
        // Faces spread over the styles, so that the lookups' own last hit
        // rarely helps.
        for (int f = 1; f <= kFaces; ++f)
            hatch_set_face_hatch_key(doc, f, doc->hatch_styles[1 + (f * 7919) % kStyles].key);
    }
    ~Fixture() {
        doc_clear(doc);
        delete doc;
    }
    void clear_slots() {
        for (int f = 1; f <= kFaces; ++f) {
            doc->faces.hatch[f].styleSlot = 0;
            doc->faces.hatch[f].patternSlot = 0;
        }
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

long ask_all(const Document& doc) {
    long sum = 0;
    for (int f = 1; f <= kFaces; ++f) sum += hatch_face_style(doc, f) + hatch_face_pattern(doc, f);
    return sum;
}

void BM_FaceStyleAndPatternWarm(benchmark::State& state) {
    Fixture& fx = fixture();
    ask_all(*fx.doc);
    for (auto _ : state) benchmark::DoNotOptimize(ask_all(*fx.doc));
    state.SetItemsProcessed(state.iterations() * kFaces);
}
BENCHMARK(BM_FaceStyleAndPatternWarm);

void BM_FaceStyleAndPatternCleared(benchmark::State& state) {
    Fixture& fx = fixture();
    for (auto _ : state) {
        state.PauseTiming();
        fx.clear_slots();
        state.ResumeTiming();
        benchmark::DoNotOptimize(ask_all(*fx.doc));
    }
    state.SetItemsProcessed(state.iterations() * kFaces);
}
BENCHMARK(BM_FaceStyleAndPatternCleared);

}  // namespace
