// Reference points and own coordinate systems. See ref_points.h.
#include "model/ref_points.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr int kCoosWords = 6;

template <typename T>
bool resize(T*& array, int items) {
    void* grown = std::realloc(array, sizeof(T) * static_cast<size_t>(items));
    if (grown == nullptr) return false;
    array = static_cast<T*>(grown);
    return true;
}

void forget_item(int item, RefPointTable* table) {
    table->counts[item] = 0;
    table->coords[item] = nullptr;
    table->types[item] = nullptr;
    table->ids[item] = nullptr;
}

bool has_items(const RefPointTable* table) {
    return table->counts != nullptr && table->coords != nullptr && table->types != nullptr &&
           table->ids != nullptr;
}

}  // namespace

int doc_refpts_resize_table(int n, RefPointTable* table, int from) {
    const int items = n + 1;
    if (!resize(table->counts, items) || !resize(table->coords, items) ||
        !resize(table->types, items) || !resize(table->ids, items)) {
        return -1;
    }
    forget_item(0, table);
    for (int i = from + 1; i <= n; ++i) {
        if (i >= 1) forget_item(i, table);
    }
    return 0;
}

int doc_refpts_clear_item(int item, RefPointTable* table) {
    if (has_items(table)) forget_item(item, table);
    return item;
}

void doc_refpts_free_item(int item, RefPointTable* table) {
    if (!has_items(table)) return;
    std::free(table->coords[item]);
    std::free(table->types[item]);
    std::free(table->ids[item]);
    forget_item(item, table);
}

void doc_refpts_free_table(int n, RefPointTable* table) {
    if (has_items(table)) {
        for (int i = 1; i <= n; ++i) doc_refpts_free_item(i, table);
    }
    std::free(table->counts);
    std::free(table->coords);
    std::free(table->types);
    std::free(table->ids);
    *table = RefPointTable{};
}

void doc_refpts_copy_item(int target, int source, RefPointTable* table) {
    if (!has_items(table) || target == source) return;
    doc_refpts_free_item(target, table);
    const int n = table->counts[source];
    if (n < 1 || table->coords[source] == nullptr) return;
    // Room for n points: coordinates of n + 3 points, types and ids n + 1.
    double* coords = static_cast<double*>(std::calloc(3 * (static_cast<size_t>(n) + 3), sizeof(double)));
    int* types = static_cast<int*>(std::calloc(static_cast<size_t>(n) + 1, sizeof(int)));
    int* ids = static_cast<int*>(std::calloc(static_cast<size_t>(n) + 1, sizeof(int)));
    if (coords == nullptr || types == nullptr || ids == nullptr) {
        std::free(coords);
        std::free(types);
        std::free(ids);
        return;
    }
    std::memcpy(coords, table->coords[source], 3 * (static_cast<size_t>(n) + 1) * sizeof(double));
    if (table->types[source]) std::memcpy(types, table->types[source], (n + 1) * sizeof(int));
    if (table->ids[source]) std::memcpy(ids, table->ids[source], (n + 1) * sizeof(int));
    table->coords[target] = coords;
    table->types[target] = types;
    table->ids[target] = ids;
    table->counts[target] = n;
}

void doc_refpts_move_item(int target, int source, RefPointTable* table) {
    if (!has_items(table) || target == source) return;
    table->counts[target] = table->counts[source];
    table->coords[target] = table->coords[source];
    table->types[target] = table->types[source];
    table->ids[target] = table->ids[source];
    forget_item(source, table);
}

int doc_resize_own_coos(int n, double** array) {
    const bool created = *array == nullptr;
    void* grown = std::realloc(*array, sizeof(double) * kCoosWords * static_cast<size_t>(n));
    if (grown == nullptr) return -1;
    *array = static_cast<double*>(grown);
    if (created) std::memset(*array, 0, sizeof(double) * kCoosWords * static_cast<size_t>(n));
    return 0;
}

void doc_own_coos_clear(int part, double* array) {
    if (array != nullptr) std::memset(array + kCoosWords * part, 0, kCoosWords * sizeof(double));
}

void doc_own_coos_copy(int target, int source, double* array) {
    if (array == nullptr || target == source) return;
    std::memcpy(array + kCoosWords * target, array + kCoosWords * source,
                kCoosWords * sizeof(double));
}

void doc_own_coos_move(int target, int source, double* array) {
    if (array == nullptr || target == source) return;
    doc_own_coos_copy(target, source, array);
    doc_own_coos_clear(source, array);
}
