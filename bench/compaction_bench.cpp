// Compacting a read-like Document of a million points and a million faces
// (100,000 parts of ten points, ten triangles and ten edges; every tenth
// part overlaps its neighbour or reaches past the points, and every
// twentieth pair of parts is stored out of order) with 10,000 dimensions on
// its points (radial, aligned with a direction pair, and type 5 with an index
// pair; nearly all of their points move), reported beside one
// memcpy of the same geometry tables in the same run: compact_vs_memcpy is
// the ratio (target: within 20x).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "dimensions/dimension_accessors.h"
#include "dimensions/dimension_table.h"
#include "model/compaction.h"
#include "model/document.h"
#include "model/geometry_tables.h"
#include "model/part_slots.h"
#include "model/part_table.h"

namespace {

constexpr int kParts = 100'000;
constexpr int kPerPart = 10;
constexpr int kDimensions = 10'000;

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

Document* read_like_document() {
    auto* d = new Document{};
    const int N = kParts * kPerPart;
    if (doc_grow_points(d, N + 10) < 0 || doc_grow_edges(d, N + 10) < 0 ||
        doc_grow_faces(d, 0, N + 10) < 0 || doc_grow_face_indices(d, 3 * N + 100) < 0 ||
        doc_grow_parts(d, kParts + 100, 0) < 0)
        std::abort();
    doc_points_alloc_ids(d);
    for (int p = 0; p < kParts; ++p) {
        const int fp = d->points.count + 1, ff = d->faces.count + 1, fe = d->edges.count + 1;
        for (int i = 0; i < kPerPart; ++i)
            doc_add_point(d, 0, p * 20.0 + i, (i % 3) * 1.0, (i % 2) * 1.0, 0);
        for (int i = 0; i < kPerPart; ++i) {
            const int list[4] = {0, fp + i, fp + (i + 1) % kPerPart, fp + (i + 2) % kPerPart};
            doc_add_face(d, 0, 3, list);
        }
        for (int i = 0; i < kPerPart; ++i)
            doc_add_edge(d, 0, fp + i, fp + (i + 1) % kPerPart, ff + i, 0, 0, 0);
        int first = fp, last = fp + kPerPart - 1;
        if (p % 10 == 5 && p > 0) first -= 1;  // overlaps the part before
        if (p % 10 == 9) last = N + 7;         // reaches past the points
        if (doc_add_part_with_entry(d, 0, 1, first, last, ff, d->faces.count, fe, d->edges.count) <
            0)
            std::abort();
    }
    for (int i = 1; i <= d->points.count; ++i) d->points.ids[i] = i;
    for (int p = 1; p + 1 <= kParts; p += 20)
        std::swap(d->parts.entries[p], d->parts.entries[p + 1]);
    // Dimensions spread over the points; the first dropped part lies near
    // the start, so nearly every point they name gets a new number.
    auto point = [&](int i, int k) { return 1 + (i * 7919 + k * 104'729) % N; };
    for (int i = 0; i < kDimensions; ++i) {
        const int n = dim_add(d);
        if (n < 1) std::abort();
        DimensionRef a{}, b{};
        a.kind = b.kind = 1;
        a.point = point(i, 0);
        b.point = point(i, 1);
        switch (i % 3) {
            case 0:
                d->dims.records[n].type = 4;
                dim_set_radial_points(d, n, point(i, 0), point(i, 1), point(i, 2), 0);
                break;
            case 1:
                d->dims.records[n].type = 2;
                dim_set_refs(d, n, &a, &b, 0);
                a.point = point(i, 2);
                b.point = point(i, 3);
                dim_set_ref3(d, n, &a, &b, 0);
                break;
            default:
                d->dims.records[n].type = 5;
                dim_set_refs(d, n, &a, &b, 0);
                dim_set_index_pair(d, n, point(i, 2), point(i, 3), 0);
                break;
        }
    }
    return d;
}

// Bytes of the geometry tables compaction permutes.
std::size_t table_bytes(const Document& d) {
    const std::size_t N = d.points.count, F = d.faces.count, E = d.edges.count,
                      U = d.faces.index_used;
    return N * (3 * sizeof(double) + sizeof(int)) + U * sizeof(int) + F * sizeof(FaceRecord) +
           E * 6 * sizeof(int);
}

void BM_Compact(benchmark::State& state) {
    double compact_s = 0, memcpy_s = 0;
    std::size_t bytes = 0;
    int parts = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Document* d = read_like_document();
        bytes = table_bytes(*d);
        std::vector<char> source(bytes, 1), target(bytes);
        state.ResumeTiming();

        auto t0 = Clock::now();
        std::memcpy(target.data(), source.data(), bytes);
        memcpy_s += seconds_since(t0);
        benchmark::DoNotOptimize(target.data());

        t0 = Clock::now();
        if (doc_compact(d) != 0) std::abort();
        compact_s += seconds_since(t0);
        parts = d->parts.count;

        state.PauseTiming();
        doc_clear(d);
        delete d;
        state.ResumeTiming();
    }
    state.counters["compact_vs_memcpy"] = compact_s / memcpy_s;
    state.counters["tables_MB"] = static_cast<double>(bytes) / 1e6;
    state.counters["parts_after"] = parts;
    state.counters["dimensions"] = kDimensions;
}

BENCHMARK(BM_Compact)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
