// Parts-list evaluation over 100 000 parts beside SQLite grouping and
// ordering the same rows in memory. The list is flat, with count, name,
// material, dimension text and a summed price, sorted by name, material and
// dimension text; SQLite answers the matching GROUP BY ... ORDER BY ...
// COLLATE NOCASE. Targets: a full evaluation (items dropped, evaluated,
// every row's cells read as text) within 0.5x of the SQLite query; an update
// after one renamed part (broadcast, evaluation, the changed row's cells)
// at least 100x faster than a full evaluation. BM_Ratios reports both
// ratios as counters, measured in the same run.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/app_settings.h"
#include "bench/cpu_clock.h"
#include "model/attribute_columns.h"
#include "model/change_notify.h"
#include "model/document.h"
#include "model/part_info_columns.h"
#include "model/part_table.h"
#include "partslist/list_eval.h"

namespace {

constexpr int kParts = 100000;

struct PartRow {
    std::string name, material, masse, price;
};

PartRow row_of(int i) {
    PartRow r;
    r.name = "Part " + std::to_string(i % 50);
    r.material = "Material " + std::to_string((i / 50) % 10);
    const int k = i % 200;
    r.masse = std::to_string(300 + 10 * k) + " x " + std::to_string(200 + 5 * (k % 40)) + " x " +
              std::to_string(16 + (k % 3));
    // One price per group: name, material and dimension text repeat every
    // 1000 parts, and so does the price, so the list (which merges parts
    // equal in every column) forms the same 1000 groups as SQLite's GROUP BY
    // over the three texts.
    r.price = std::to_string(1 + (i % 1000) % 97) + ".50";
    return r;
}

struct Model {
    Document* doc = nullptr;
    int list = 0;
    sqlite3* db = nullptr;
    sqlite3_stmt* query = nullptr;
};

Model& model() {
    static Model m = [] {
        Model m;
        m.doc = new Document{};
        Document* d = m.doc;
        doc_set_defaults(d);
        ui2_read_settings(nullptr, d);
        doc_reset(d);
        for (int i = 1; i <= kParts; ++i) {
            const int p = doc_add_part_with_entry(d, 0, 1, i, i, 0, 0, 0, 0);
            const PartRow r = row_of(i);
            doc_part_set_id(d, p, i);
            doc_part_set_name(d, p, r.name.c_str());
            doc_part_set_material(d, p, ("C:\\Lib\\" + r.material).c_str(), 0);
            doc_part_set_dimension_text(d, p, r.masse.c_str());
            doc_part_set_price_text(d, p, r.price.c_str());
        }
        m.list = pl_add_list(d);
        const int columns[][2] = {{1, 0}, {3, 1}, {9, 2}, {5, 3}, {11, 0}};
        for (const auto& [type, order] : columns) {
            const int c = pl_add_column(d, m.list);
            pl_set_column_type(d, m.list, c, type, 1);
            pl_set_column_sort_order(d, m.list, c, order);
        }

        sqlite3_open(":memory:", &m.db);
        sqlite3_exec(m.db, "CREATE TABLE parts(name TEXT, material TEXT, masse TEXT, price REAL)",
                     nullptr, nullptr, nullptr);
        sqlite3_exec(m.db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(m.db, "INSERT INTO parts VALUES(?, ?, ?, ?)", -1, &insert, nullptr);
        for (int i = 1; i <= kParts; ++i) {
            const PartRow r = row_of(i);
            sqlite3_bind_text(insert, 1, r.name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, r.material.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 3, r.masse.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(insert, 4, std::stod(r.price));
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(m.db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(m.db,
                           "SELECT name, material, masse, COUNT(*), SUM(price) FROM parts "
                           "GROUP BY name, material, masse ORDER BY name COLLATE NOCASE, "
                           "material COLLATE NOCASE, masse COLLATE NOCASE",
                           -1, &m.query, nullptr);
        return m;
    }();
    return m;
}

// Reads one row's cells as text; the characters read.
std::size_t read_row(Model& m, PLItemNode* item) {
    std::size_t chars = 0;
    char buffer[64];
    const int columns = pl_list_column_count(*m.doc, m.list);
    for (int c = 1; c <= columns; ++c) {
        PLCellValue v{};
        pl_list_cell_value(m.doc, &v, m.list, c, item, 1, 0, 0);
        pl_cell_text(m.doc, &v, m.list, c, buffer, sizeof buffer);
        if (v.text) chars += std::char_traits<char>::length(v.text);
        pl_clear_cell(&v, nullptr);
    }
    return chars;
}

std::size_t sqlite_query(Model& m) {
    std::size_t chars = 0;
    while (sqlite3_step(m.query) == SQLITE_ROW) {
        for (int c = 0; c < 3; ++c)
            chars += static_cast<std::size_t>(sqlite3_column_bytes(m.query, c)) +
                     (sqlite3_column_text(m.query, c) ? 0 : 1);
        chars += static_cast<std::size_t>(sqlite3_column_int(m.query, 3));
        chars += static_cast<std::size_t>(sqlite3_column_double(m.query, 4) > 0);
    }
    sqlite3_reset(m.query);
    return chars;
}

std::size_t full_evaluation(Model& m) {
    PLList* list = pl_list_ptr(m.doc, m.list);
    pl_drop_items(list);
    list->items_built = 0;
    pl_evaluate_list(m.doc, m.list);
    std::size_t chars = 0;
    const int rows = pl_visible_row_count(*m.doc, m.list);
    for (PLItemNode* item = pl_item_at_row(m.doc, m.list, 1); item && rows > 0;
         item = pl_next_row_item(item))
        chars += read_row(m, item);
    return chars;
}

// Renames part 777 back and forth between two names of the set.
std::size_t incremental_update(Model& m, int round) {
    const int part = 777;
    doc_part_set_name(m.doc, part, round % 2 ? "Part 3" : row_of(part).name.c_str());
    doc_part_update_and_notify(m.doc, part, 0x200, 0, 0, 0, 0, 0, 1);
    pl_evaluate_list(m.doc, m.list);
    PLItemNode* item = pl_find_item(m.doc, m.list, 4, doc_part_id(*m.doc, part));
    return read_row(m, pl_run_head(item));
}

void BM_SqliteGroupBy(benchmark::State& state) {
    Model& m = model();
    for (auto _ : state) benchmark::DoNotOptimize(sqlite_query(m));
}
BENCHMARK(BM_SqliteGroupBy)->Unit(benchmark::kMillisecond);

void BM_FullEvaluation(benchmark::State& state) {
    Model& m = model();
    for (auto _ : state) benchmark::DoNotOptimize(full_evaluation(m));
    state.counters["rows"] = pl_visible_row_count(*m.doc, m.list);
}
BENCHMARK(BM_FullEvaluation)->Unit(benchmark::kMillisecond);

void BM_IncrementalUpdate(benchmark::State& state) {
    Model& m = model();
    full_evaluation(m);
    int round = 0;
    for (auto _ : state) benchmark::DoNotOptimize(incremental_update(m, ++round));
}
BENCHMARK(BM_IncrementalUpdate)->Unit(benchmark::kMicrosecond);

// The seconds of one call.
double seconds_of(auto&& f) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(f());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_Ratios(benchmark::State& state) {
    Model& m = model();
    for (auto _ : state) {
        // The query and the evaluation take turns, so that both meet the
        // same load of the machine: timed in blocks, a burst of other work
        // on the machine that falls on one block alone moves the ratio (the
        // evaluation, bound by memory, slows the more under such a burst).
        constexpr int kRounds = 9;
        std::vector<double> sqlite, full, update;
        for (int i = 0; i < kRounds; ++i) {
            sqlite.push_back(seconds_of([&] { return sqlite_query(m); }));
            full.push_back(seconds_of([&] { return full_evaluation(m); }));
        }
        for (int i = 0; i < 201; ++i)
            update.push_back(seconds_of([&] { return incremental_update(m, i); }));
        const double s = bench_median(sqlite), f = bench_median(full), u = bench_median(update);
        // At most 0.5: twice as fast as SQLite. Above 100: the update target holds.
        state.counters["full_over_sqlite"] = f / s;
        state.counters["full_ms"] = 1e3 * f;
        state.counters["sqlite_ms"] = 1e3 * s;
        state.counters["full_over_update"] = f / u;
    }
}
BENCHMARK(BM_Ratios)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
