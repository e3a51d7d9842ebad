// The Document's point and face tables against the standard containers:
// 1M doc_add_point within 2x of std::vector<Point3>::push_back of the same
// points (no reserve), and 500 000 four-point doc_add_face within 3x of
// appending the same ints to a std::vector<int>. The tables grow in large
// steps, so the reallocations should not dominate.
#include <benchmark/benchmark.h>

#include <vector>

#include "model/document.h"
#include "model/geometry_tables.h"

namespace {

constexpr int kPoints = 1'000'000;
constexpr int kFaces = 500'000;

void BM_DocAddPoint(benchmark::State& state) {
    for (auto _ : state) {
        auto* doc = new Document{};
        for (int i = 0; i < kPoints; ++i) doc_add_point_xyz(doc, 0, i, 0.5 * i, -i);
        benchmark::DoNotOptimize(doc->points.coords);
        benchmark::ClobberMemory();
        doc_clear(doc);
        delete doc;
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_DocAddPoint)->Unit(benchmark::kMillisecond);

void BM_VectorPoint3PushBack(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<Point3> v;
        for (int i = 0; i < kPoints; ++i) v.push_back(Point3{double(i), 0.5 * i, double(-i)});
        benchmark::DoNotOptimize(v.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_VectorPoint3PushBack)->Unit(benchmark::kMillisecond);

void BM_DocAddFace(benchmark::State& state) {
    for (auto _ : state) {
        auto* doc = new Document{};
        int quad[5] = {0, 0, 0, 0, 0};
        for (int f = 0; f < kFaces; ++f) {
            for (int k = 1; k <= 4; ++k) quad[k] = 4 * f + k;
            doc_add_face(doc, 0, 4, quad);
        }
        benchmark::DoNotOptimize(doc->faces.indices);
        benchmark::ClobberMemory();
        doc_clear(doc);
        delete doc;
    }
    state.SetItemsProcessed(state.iterations() * kFaces);
}
BENCHMARK(BM_DocAddFace)->Unit(benchmark::kMillisecond);

void BM_VectorIntFaceAppend(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<int> v;
        for (int f = 0; f < kFaces; ++f)
            for (int k = 1; k <= 4; ++k) v.push_back(4 * f + k);
        benchmark::DoNotOptimize(v.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kFaces);
}
BENCHMARK(BM_VectorIntFaceAppend)->Unit(benchmark::kMillisecond);

}  // namespace
