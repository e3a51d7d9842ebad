// One screen of the parts-list window (50 rows x 9 columns) of a list of
// 100 000 rows, answered through the window's model beside the same cells
// read from the evaluated list directly. The model asks the list for every
// cell, so it may cost what the reads cost and the QString it hands over.
// Target: the model within 2x of the direct reads; BM_ModelOverDirect
// reports the ratio, measured in the same run.
#include <benchmark/benchmark.h>

#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/app_settings.h"
#include "model/attribute_columns.h"
#include "model/document.h"
#include "model/part_info_columns.h"
#include "model/part_table.h"
#include "partslist/list_defs.h"
#include "partslist/list_display.h"
#include "partslist/list_eval.h"
#include "partslist/list_sections.h"

namespace {

constexpr int kParts = 100000;
constexpr int kScreenRows = 50;
constexpr int kFirstRow = 60000;  // somewhere down the list

struct Fixture {
    Document* doc = nullptr;
    int list = 0;
    PLListModel* model = nullptr;
};

// 100 000 parts with names of their own, so that no two make one row, in
// the default list of nine columns.
Fixture& fixture() {
    static Fixture f = [] {
        Fixture f;
        f.doc = new Document{};
        Document* d = f.doc;
        doc_set_defaults(d);
        ui2_read_settings(nullptr, d);
        doc_reset(d);
        char name[32];
        for (int i = 1; i <= kParts; ++i) {
            const int p = doc_add_part_with_entry(d, 0, 1, i, i, 0, 0, 0, 0);
            doc_part_set_id(d, p, i);
            std::snprintf(name, sizeof name, "Board %06d", i);
            doc_part_set_name(d, p, name);
            doc_part_set_material(d, p, i % 2 ? "C:\\Lib\\Oak" : "C:\\Lib\\Ash", 0);
            doc_part_set_price_text(d, p, std::to_string(10 + i % 90).c_str());
        }
        f.list = pl_create_default_list(d);
        pl_evaluate_list(d, f.list);
        f.model = new PLListModel(d, nullptr);
        f.model->set_shown_list_id(pl_list_id(*d, f.list));
        f.model->reset_shape(pl_list_column_count(*d, f.list),
                             pl_visible_row_count(*d, f.list) + 1);
        return f;
    }();
    return f;
}

// The screen through the model's data(): the characters handed over.
std::size_t screen_through_model(Fixture& f) {
    std::size_t chars = 0;
    const int columns = f.model->columnCount() - 1;
    for (int r = kFirstRow; r < kFirstRow + kScreenRows; ++r)
        for (int c = 1; c <= columns; ++c)
            chars += static_cast<std::size_t>(
                f.model->data(f.model->index(r, c), Qt::DisplayRole).toString().size());
    return chars;
}

// The same cells read from the list: evaluation check, row lookup, value
// and text, as the model does them minus the hand-over.
std::size_t screen_direct(Fixture& f) {
    std::size_t chars = 0;
    const int columns = pl_list_column_count(*f.doc, f.list);
    PLList* list = pl_list_ptr(f.doc, f.list);
    char buffer[256];
    for (int r = kFirstRow; r < kFirstRow + kScreenRows; ++r)
        for (int c = 1; c <= columns; ++c) {
            if (pl_evaluate_list(f.doc, f.list) != 0) continue;
            PLItemNode* item = pl_item_at_row(f.doc, f.list, r + 1);
            PLCellValue v{};
            pl_list_cell_value(f.doc, &v, f.list, c, item, 1, 0, 0);
            pl_cell_text(f.doc, &v, f.list, c, buffer, sizeof buffer);
            if (v.text) chars += std::char_traits<char>::length(v.text);
            pl_clear_cell(&v, &list->interned);
        }
    return chars;
}

void BM_ScreenThroughModel(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) benchmark::DoNotOptimize(screen_through_model(f));
    state.counters["rows"] = pl_visible_row_count(*f.doc, f.list);
}
BENCHMARK(BM_ScreenThroughModel)->Unit(benchmark::kMicrosecond);

void BM_ScreenDirect(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) benchmark::DoNotOptimize(screen_direct(f));
}
BENCHMARK(BM_ScreenDirect)->Unit(benchmark::kMicrosecond);

// The median seconds of `runs` calls.
template <typename F>
double median_seconds(int runs, F&& f) {
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(f());
        t.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

void BM_ModelOverDirect(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        const double model = median_seconds(301, [&] { return screen_through_model(f); });
        const double direct = median_seconds(301, [&] { return screen_direct(f); });
        // At most 2: the target holds.
        state.counters["model_over_direct"] = model / direct;
    }
}
BENCHMARK(BM_ModelOverDirect)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
