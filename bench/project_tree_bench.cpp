// The project tree over a Document of 20 000 parts in 500 groups, on Qt's
// offscreen platform. A full rebuild (items deleted, nodes freed, every
// group and part inserted, every level sorted) is set beside the least any
// tree of these texts costs: the same texts inserted as QTreeWidgetItems in
// one pass into a QTreeWidget, after clearing it. A selection change of
// 1000 parts, announced by the selection set, is processed as the next
// paint would process it, and set beside the full rebuild.
// Both sides delete the items they replace inside the timed part, with the
// view's updates off, and are timed in processor time. The one pass adds
// each item to a tree that is already in the view (as a caller filling a
// tree item by item does); items_detached_ms is the same pass made apart from
// the view and handed over at once, as the rebuild does, for a stricter
// comparison (rebuild_over_detached_items).
// Targets: rebuild_over_items at most 2; selection_over_rebuild under 0.2.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "app/app_settings.h"
#include "app/selection_state.h"
#include "bench/cpu_clock.h"
#include "dialogs/project_tree.h"
#include "foundation/grow_array.h"
#include "input/selection_set.h"
#include "model/attribute_columns.h"
#include "model/change_notify.h"
#include "model/document.h"
#include "model/groups.h"
#include "model/part_table.h"
#include "platform/message_box.h"
#include "platform/process_heap.h"

namespace {

constexpr int kParts = 20000;
constexpr int kGroups = 500;
constexpr int kSelected = 1000;

struct Fixture {
    std::unique_ptr<CGroupTreeCtrl> tree;
    std::unique_ptr<QTreeWidget> plain;
    std::vector<QString> group_texts;
    std::vector<std::vector<QString>> part_texts;  // per group
    IntList selection{};
};

// Names in an order that is not the sorted one, so that every level sorts.
int scrambled(int i, int n) {
    return static_cast<int>((static_cast<long long>(i) * 7919) % n);
}

Fixture& fixture() {
    static Fixture f = [] {
        Fixture f;
        Document* d = &theDocument;
        doc_set_defaults(d);
        ui2_read_settings(nullptr, d);
        doc_reset(d);
        doc_set_file_name(d, "/bench/kitchen.kvo", nullptr);
        char name[48];
        f.part_texts.resize(kGroups);
        for (int g = 1; g <= kGroups; ++g) {
            const int n = doc_group_new_empty(d);
            std::snprintf(name, sizeof name, "Cabinet %04d", scrambled(g, kGroups));
            doc_group_set_name(d, n, name);
            f.group_texts.push_back(QString::fromUtf8(name));
        }
        for (int i = 1; i <= kParts; ++i) {
            const int p = doc_add_part_with_entry(d, 0, 1, 1, 0, 1, 0, 1, 0);
            doc_part_set_id(d, p, i);
            const int g = (i - 1) % kGroups + 1;
            doc_part_set_group_key(d, p, doc_group_key(*d, g));
            std::snprintf(name, sizeof name, "Board %05d", scrambled(i, kParts));
            doc_part_set_name(d, p, name);
            f.part_texts[static_cast<size_t>(g - 1)].push_back(QString::fromUtf8(name));
        }
        for (int i = 1; i <= kSelected; ++i)
            array_int_append(i * (kParts / kSelected), &f.selection);

        f.tree = std::make_unique<CGroupTreeCtrl>(d);
        f.tree->resize(300, 800);
        f.tree->show();
        f.tree->attach();
        f.plain = std::make_unique<QTreeWidget>();
        f.plain->setHeaderHidden(true);
        f.plain->setUniformRowHeights(true);
        f.plain->resize(300, 800);
        f.plain->show();
        QCoreApplication::processEvents();
        return f;
    }();
    return f;
}

// The same texts as items, in one pass: a project item, the groups under
// it and the parts under their groups.
void insert_plain(Fixture& f) {
    QTreeWidget& t = *f.plain;
    t.setUpdatesEnabled(false);
    t.clear();
    auto* top = new QTreeWidgetItem(QStringList{QStringLiteral("Project (kitchen.kvo)")});
    t.addTopLevelItem(top);
    top->setExpanded(true);
    for (size_t g = 0; g < f.group_texts.size(); ++g) {
        auto* group = new QTreeWidgetItem(QStringList{f.group_texts[g]});
        top->addChild(group);
        for (const QString& s : f.part_texts[g])
            group->addChild(new QTreeWidgetItem(QStringList{s}));
    }
    t.setUpdatesEnabled(true);
}

// The same items made apart from the view, each level linked at once.
void insert_plain_detached(Fixture& f) {
    QTreeWidget& t = *f.plain;
    t.setUpdatesEnabled(false);
    t.clear();
    auto* top = new QTreeWidgetItem(QStringList{QStringLiteral("Project (kitchen.kvo)")});
    QList<QTreeWidgetItem*> groups;
    groups.reserve(static_cast<qsizetype>(f.group_texts.size()));
    for (size_t g = 0; g < f.group_texts.size(); ++g) {
        auto* group = new QTreeWidgetItem(QStringList{f.group_texts[g]});
        QList<QTreeWidgetItem*> parts;
        parts.reserve(static_cast<qsizetype>(f.part_texts[g].size()));
        for (const QString& s : f.part_texts[g])
            parts.push_back(new QTreeWidgetItem(QStringList{s}));
        group->addChildren(parts);
        groups.push_back(group);
    }
    top->addChildren(groups);
    t.addTopLevelItem(top);
    top->setExpanded(true);
    t.setUpdatesEnabled(true);
}

double seconds_of(const std::function<void()>& run) {
    const double t0 = bench_cpu_seconds();
    run();
    return bench_cpu_seconds() - t0;
}

double median_of(int runs, const std::function<double()>& one) {
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) t.push_back(one());
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

// A selection change of 1000 parts (selected, or the same deselected),
// announced, then processed as before a paint; only the processing counts.
double selection_change(Fixture& f, bool select) {
    if (select)
        pick_select_list(&theDocument, &f.selection, 0);
    else
        pick_deselect_list(&theDocument, &f.selection);
    return seconds_of([&] { f.tree->process_pending(); });
}

void BM_FullRebuild(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) f.tree->rebuild();
    state.counters["items"] = kParts + kGroups + 1;
}
BENCHMARK(BM_FullRebuild)->Unit(benchmark::kMillisecond);

void BM_ItemsInOnePass(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) insert_plain(f);
}
BENCHMARK(BM_ItemsInOnePass)->Unit(benchmark::kMillisecond);

void BM_SelectionChangeAtPaint(benchmark::State& state) {
    Fixture& f = fixture();
    bool select = true;
    for (auto _ : state) {
        state.PauseTiming();
        if (select)
            pick_select_list(&theDocument, &f.selection, 0);
        else
            pick_deselect_list(&theDocument, &f.selection);
        select = !select;
        state.ResumeTiming();
        f.tree->process_pending();
    }
}
BENCHMARK(BM_SelectionChangeAtPaint)->Unit(benchmark::kMillisecond);

// The two targets as ratios of medians measured in the same run.
void BM_Ratios(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        const double rebuild = median_of(9, [&] { return seconds_of([&] { f.tree->rebuild(); }); });
        const double items = median_of(9, [&] { return seconds_of([&] { insert_plain(f); }); });
        const double detached =
            median_of(9, [&] { return seconds_of([&] { insert_plain_detached(f); }); });
        bool select = true;
        const double change = median_of(9, [&] {
            const double s = selection_change(f, select);
            select = !select;
            return s;
        });
        if (!select) pick_deselect_list(&theDocument, &f.selection);
        f.tree->process_pending();
        state.counters["rebuild_ms"] = 1000 * rebuild;
        state.counters["items_ms"] = 1000 * items;
        state.counters["selection_ms"] = 1000 * change;
        state.counters["items_detached_ms"] = 1000 * detached;
        state.counters["rebuild_over_items"] = rebuild / items;
        state.counters["rebuild_over_detached_items"] = rebuild / detached;
        state.counters["selection_over_rebuild"] = change / rebuild;
    }
}
BENCHMARK(BM_Ratios)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    block_heap_setup();
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication qt(argc, argv);
    platform_message_box_set_scripted(true);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Fixture& f = fixture();
    f.tree.reset();
    f.plain.reset();
    array_free(&f.selection);
    doc_observers_free();
    doc_clear(&theDocument);
    return 0;
}
