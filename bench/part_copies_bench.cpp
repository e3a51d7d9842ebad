// Copying a kitchen of 1,000 boards (boxes of 8 points, 6 faces and 12
// edges) ten times in a line, beside adding the same 80,000 points, 60,000
// faces and 120,000 edges through doc_add_point, doc_add_face and
// doc_add_edge in the same run: copies_vs_adding is the ratio (target:
// within 3x).
//
// Both sides are timed by the thread's processor time. Untimed rounds go
// first until one takes no fresh page: every timed round then works in
// memory the process already holds, as a viewer that has run for a while
// does. The process's heap settles on its layout for a round only in the
// third round (the first two take 1,600 and 850 fresh pages for the copies,
// the third still 550, the fourth none); a timed round that still faults
// its pages in on first touch costs the copies several times their own
// work, and the ratio swings with the machine's cost of a page fault rather
// than with the copies.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include <sys/resource.h>

#include "bench/cpu_clock.h"
#include "model/document.h"
#include "model/geometry_tables.h"
#include "model/part_copies.h"
#include "model/part_table.h"

namespace {

constexpr int kBoards = 1000;
constexpr int kCopies = 10;

// The corners of a board and its faces and edges, part-relative.
constexpr int kFaces[6][4] = {{1, 4, 3, 2}, {5, 6, 7, 8}, {1, 2, 6, 5},
                              {2, 3, 7, 6}, {3, 4, 8, 7}, {4, 1, 5, 8}};
constexpr int kEdges[12][4] = {{1, 2, 1, 3}, {2, 3, 1, 4}, {3, 4, 1, 5}, {4, 1, 1, 6},
                               {5, 6, 2, 3}, {6, 7, 2, 4}, {7, 8, 2, 5}, {8, 5, 2, 6},
                               {1, 5, 3, 6}, {2, 6, 3, 4}, {3, 7, 4, 5}, {4, 8, 5, 6}};

// Appends the points, faces and edges of one board at (x, y); with `part`
// the board also becomes a part.
void add_board(Document* d, double x, double y, bool part) {
    const int p0 = d->points.count;
    const int f0 = d->faces.count;
    const int e0 = d->edges.count;
    const double size[3] = {600, 19, 720};
    for (int k = 0; k < 8; ++k) {
        const double px = x + ((k == 1 || k == 2 || k == 5 || k == 6) ? size[0] : 0);
        const double py = y + ((k == 2 || k == 3 || k == 6 || k == 7) ? size[1] : 0);
        const double pz = k >= 4 ? size[2] : 0;
        doc_add_point(d, 0, px, py, pz, 0);
    }
    for (const auto& f : kFaces) {
        const int list[5] = {0, p0 + f[0], p0 + f[1], p0 + f[2], p0 + f[3]};
        doc_add_face(d, 0, 4, list);
    }
    for (const auto& e : kEdges)
        doc_add_edge(d, 0, p0 + e[0], p0 + e[1], f0 + e[2], f0 + e[3], 1, 1);
    if (part) doc_add_part_with_entry(d, 0, 1, p0 + 1, p0 + 8, f0 + 1, f0 + 6, e0 + 1, e0 + 12);
}

Document* kitchen() {
    auto* d = new Document{};
    for (int b = 0; b < kBoards; ++b) add_board(d, (b % 50) * 700.0, (b / 50) * 800.0, true);
    return d;
}

void free_document(Document* d) {
    doc_clear(d);
    delete d;
}

// One round: the same geometry added to an empty Document and copied in the
// kitchen; the processor seconds of each side are added to `add_s` and
// `copy_s`. With `state`, the making and freeing of the Documents is left
// out of its time. The part count after the copies.
int round(benchmark::State* state, double* add_s, double* copy_s) {
    if (state) state->PauseTiming();
    Document* d = kitchen();
    Document* plain = new Document{};
    IntList list{};
    for (int p = 1; p <= kBoards; ++p) array_int_append(p, &list);
    IntList texts{};
    if (state) state->ResumeTiming();

    double t0 = bench_cpu_seconds();
    for (int c = 0; c < kCopies; ++c)
        for (int b = 0; b < kBoards; ++b) add_board(plain, c * 1000.0, b * 10.0, false);
    *add_s += bench_cpu_seconds() - t0;

    t0 = bench_cpu_seconds();
    doc_parts_copy_multiple(d, &list, nullptr, &texts, kCopies, 0, 0, 0, 0, 1000);
    *copy_s += bench_cpu_seconds() - t0;
    const int parts = d->parts.count;
    if (parts != kBoards * (kCopies + 1)) std::abort();

    if (state) state->PauseTiming();
    array_free(&list);
    array_free(&texts);
    free_document(d);
    free_document(plain);
    if (state) state->ResumeTiming();
    return parts;
}

// The page faults the calling thread has taken so far.
long thread_page_faults() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

void BM_LineCopies(benchmark::State& state) {
    static const bool settled = [] {
        double ignored = 0;
        for (int i = 0; i < 8; ++i) {
            const long faults = thread_page_faults();
            round(nullptr, &ignored, &ignored);
            if (thread_page_faults() == faults) break;
        }
        return true;
    }();
    (void)settled;
    double copy_s = 0, add_s = 0;
    int parts = 0;
    for (auto _ : state) parts = round(&state, &add_s, &copy_s);
    state.counters["copies_vs_adding"] = copy_s / add_s;
    state.counters["copy_ms"] = 1000 * copy_s / static_cast<double>(state.iterations());
    state.counters["add_ms"] = 1000 * add_s / static_cast<double>(state.iterations());
    state.counters["parts_after"] = parts;
}

BENCHMARK(BM_LineCopies)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
