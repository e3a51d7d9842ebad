// Reference points and own coordinate systems. See ref_points.h.
#include "model/ref_points.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "foundation/large_blocks.h"
#include "foundation/vec_matrix.h"
#include "model/persistent_ids.h"
#include "model/services_used.h"

namespace {

template <class T>
bool resize(T*& array, std::size_t items) {
    void* grown = std::realloc(static_cast<void*>(array), items * sizeof(T));
    if (!grown) return false;
    array = static_cast<T*>(grown);
    return true;
}

void forget(int item, RefPointTable* t) {
    t->counts[item] = 0;
    t->coords[item] = nullptr;
    t->types[item] = nullptr;
    t->ids[item] = nullptr;
}

bool has_table(const RefPointTable* t) {
    return t && t->counts && t->coords && t->types && t->ids;
}

bool within(const void* array, const unsigned char* block, std::size_t bytes) {
    const auto at = reinterpret_cast<std::uintptr_t>(array);
    const auto first = reinterpret_cast<std::uintptr_t>(block);
    return at >= first && at - first < bytes;
}

// Whether the array lies in one of the table's pools (compared as
// addresses: the array may be any block of the heap).
bool pooled(const RefPointTable* t, const void* array) {
    if (!t->pool || !array) return false;
    if (within(array, t->pool, t->pool_bytes)) return true;
    for (const RefPointPool* p = t->more_pools; p; p = p->next)
        if (within(array, p->block, p->bytes)) return true;
    return false;
}

// Frees every pool of the table.
void free_pools(RefPointTable* t) {
    std::free(t->pool);
    t->pool = nullptr;
    t->pool_bytes = 0;
    while (RefPointPool* p = t->more_pools) {
        t->more_pools = p->next;
        std::free(p->block);
        std::free(p);
    }
}

// Frees an item's array unless the pool holds it.
void release(const RefPointTable* t, void* array) {
    if (!pooled(t, array)) std::free(array);
}

std::size_t coord_doubles(int n) {
    return 3 * (static_cast<std::size_t>(n) + 3);
}
std::size_t int_entries(int n) {
    return static_cast<std::size_t>(n) + 1;
}

bool part_in_table(const Document& doc, int part) {
    return part >= 1 && part <= doc.parts.count && part <= doc.parts.capacity &&
           has_table(&doc.part_refpts);
}

}  // namespace

// =============================================================================
// Generic
// =============================================================================

int doc_refpts_resize_table(int n, RefPointTable* t, int from) {
    if (n < 0) return -1;
    const std::size_t items = static_cast<std::size_t>(n) + 1;
    if (!t->counts && !t->coords && !t->types && !t->ids) {
        // A new table comes zero-filled from calloc, every item empty: a
        // large one is not written until its items are used.
        RefPointTable made{static_cast<int*>(std::calloc(items, sizeof(int))),
                           static_cast<double**>(std::calloc(items, sizeof(double*))),
                           static_cast<int**>(std::calloc(items, sizeof(int*))),
                           static_cast<int**>(std::calloc(items, sizeof(int*))),
                           nullptr,
                           0,
                           nullptr};
        if (!has_table(&made)) {
            doc_refpts_free_table(0, &made);
            return -1;
        }
        // Without item arrays no item lies in a pool any more.
        free_pools(t);
        *t = made;
        return 0;
    }
    // Grow all four first: a failure leaves every array usable at its old size.
    RefPointTable grown = *t;
    bool ok = resize(grown.counts, items);
    if (ok) t->counts = grown.counts;
    ok = ok && resize(grown.coords, items);
    if (ok) t->coords = grown.coords;
    ok = ok && resize(grown.types, items);
    if (ok) t->types = grown.types;
    ok = ok && resize(grown.ids, items);
    if (ok) t->ids = grown.ids;
    if (!ok) return -1;
    forget(0, t);
    for (int i = from + 1 < 1 ? 1 : from + 1; i <= n; ++i) forget(i, t);
    if (from < 1) {
        // Every item was forgotten: none lies in a pool any more.
        free_pools(t);
    }
    return 0;
}

int doc_refpts_alloc_item(int item, int n, RefPointTable* t) {
    if (!has_table(t) || n < 0) return -1;
    auto* coords = static_cast<double*>(std::calloc(coord_doubles(n), sizeof(double)));
    auto* types = static_cast<int*>(std::calloc(int_entries(n), sizeof(int)));
    auto* ids = static_cast<int*>(std::calloc(int_entries(n), sizeof(int)));
    if (!coords || !types || !ids) {
        std::free(coords);
        std::free(types);
        std::free(ids);
        return -1;
    }
    t->coords[item] = coords;
    t->types[item] = types;
    t->ids[item] = ids;
    return 0;
}

namespace {

// Arrays for items first..n in one block. `unset`: the items' arrays were
// never written (a table for reading): every item is given its arrays, or
// none when it has no point. `beside`: a table that has a pool already
// keeps it and takes this one beside it.
int alloc_pool(int first, int n, RefPointTable* t, bool zeroed, bool unset, bool beside) {
    if (!has_table(t) || n < 0 || first < 1 || (t->pool && (!beside || unset))) return -1;
    // Three regions, one per kind of array, each holding the items' points
    // back to back in item order: a reader fills a whole region with one
    // read of its column. An item's array starts where its point 1 lands
    // after the previous item's last point, so that the positions before
    // point 1 (never used) fall on the previous item's points instead of on
    // padding: the block holds the points and the four leading words only.
    auto needs_arrays = [t, unset](int item) {
        return t->counts[item] >= 1 && (unset || !t->coords[item]);
    };
    std::size_t points = 0;
    for (int item = first; item <= n; ++item)
        if (needs_arrays(item)) points += static_cast<std::size_t>(t->counts[item]);
    unsigned char* pool = nullptr;
    const std::size_t doubles = 3 * points + 4, ints = points + 1;
    const std::size_t bytes = doubles * sizeof(double) + 2 * ints * sizeof(int);
    if (points > 0) {
        // Zero-filled like the blocks of doc_refpts_alloc_item, without
        // clearing a large pool byte by byte (pages the system hands out are
        // zero); for a reader that writes every point, only the words before
        // the first point.
        pool = static_cast<unsigned char*>(zeroed ? block_zeroed(bytes, 1)
                                                  : block_realloc(nullptr, bytes));
        if (!pool) return -1;
        if (!t->pool) {
            t->pool = pool;
            t->pool_bytes = bytes;
        } else {
            auto* link = static_cast<RefPointPool*>(std::malloc(sizeof(RefPointPool)));
            if (!link) {
                std::free(pool);
                return -1;
            }
            *link = RefPointPool{pool, bytes, t->more_pools};
            t->more_pools = link;
        }
    } else {
        // No item has points: an unset table's items are all emptied.
        if (unset) doc_refpts_forget_items(n, t);
        return 0;
    }
    auto* coords = reinterpret_cast<double*>(pool);
    auto* types = reinterpret_cast<int*>(pool + doubles * sizeof(double));
    int* ids = types + ints;
    if (!zeroed) {
        std::fill(coords, coords + 4, 0.0);
        types[0] = ids[0] = 0;
    }
    for (int item = first; item <= n; ++item) {
        if (!needs_arrays(item)) {
            if (unset) forget(item, t);
            continue;
        }
        const int count = t->counts[item];
        t->coords[item] = coords;
        t->types[item] = types;
        t->ids[item] = ids;
        coords += 3 * static_cast<std::size_t>(count);
        types += count;
        ids += count;
    }
    return 0;
}

}  // namespace

int doc_refpts_alloc_table_for_reading(int n, RefPointTable* t) {
    if (n < 0) return -1;
    // A table that exists is cleared as doc_refpts_resize_table clears it.
    if (t->counts || t->coords || t->types || t->ids) return doc_refpts_resize_table(n, t, 0);
    const std::size_t items = static_cast<std::size_t>(n) + 1;
    RefPointTable made{static_cast<int*>(std::malloc(items * sizeof(int))),
                       static_cast<double**>(std::malloc(items * sizeof(double*))),
                       static_cast<int**>(std::malloc(items * sizeof(int*))),
                       static_cast<int**>(std::malloc(items * sizeof(int*))),
                       nullptr,
                       0,
                       nullptr};
    if (!has_table(&made)) {
        doc_refpts_free_table(0, &made);
        return -1;
    }
    forget(0, &made);
    free_pools(t);
    *t = made;
    return 0;
}

void doc_refpts_forget_items(int n, RefPointTable* t) {
    if (!has_table(t)) return;
    for (int item = 0; item <= n; ++item) forget(item, t);
}

int doc_refpts_alloc_pool(int n, RefPointTable* t) {
    return alloc_pool(1, n, t, true, false, false);
}

int doc_refpts_alloc_pool_for_reading(int n, RefPointTable* t, int cleared) {
    return alloc_pool(1, n, t, cleared != 0, true, false);
}

int doc_refpts_add_pool(int first, int n, RefPointTable* t) {
    return alloc_pool(first, n, t, true, false, true);
}

int doc_refpts_resize_item(int item, int n, RefPointTable* t) {
    if (!has_table(t) || n < 0) return -1;
    if (!t->coords[item]) {
        if (doc_refpts_alloc_item(item, n, t) < 0) return -1;
        t->counts[item] = 0;
        return 0;
    }
    if (pooled(t, t->coords[item])) {
        // A pooled item has no room to grow in place: it moves into blocks
        // of its own, and its place in the pool stays unused.
        const int keep = t->counts[item] < n ? t->counts[item] : n;
        double* coords = t->coords[item];
        int* types = t->types[item];
        int* ids = t->ids[item];
        if (doc_refpts_alloc_item(item, n, t) < 0) {
            t->coords[item] = coords;
            t->types[item] = types;
            t->ids[item] = ids;
            return -1;
        }
        // Only the item's own points: the pool holds no slack behind them.
        std::memcpy(t->coords[item] + 4, coords + 4,
                    3 * static_cast<std::size_t>(keep) * sizeof(double));
        std::memcpy(t->types[item] + 1, types + 1, static_cast<std::size_t>(keep) * sizeof(int));
        std::memcpy(t->ids[item] + 1, ids + 1, static_cast<std::size_t>(keep) * sizeof(int));
        return 0;
    }
    if (!resize(t->coords[item], coord_doubles(n)) || !resize(t->types[item], int_entries(n)) ||
        !resize(t->ids[item], int_entries(n)))
        return -1;
    const int old = t->counts[item];
    for (int j = old + 1; j <= n; ++j) {
        t->coords[item][3 * j + 1] = t->coords[item][3 * j + 2] = t->coords[item][3 * j + 3] = 0.0;
        t->types[item][j] = 0;
        t->ids[item][j] = 0;
    }
    return 0;
}

int doc_refpts_append(Document* doc, int item, double x, double y, double z, RefPointTable* t,
                      int ucs) {
    if (!has_table(t)) return -1;
    const int n = t->counts[item] + 1;
    if (doc_refpts_resize_item(item, n, t) < 0) return -1;
    t->counts[item] = n;
    doc_refpts_set_point(doc, item, n, x, y, z, t, ucs);
    t->types[item][n] = 0;
    t->ids[item][n] = 0;
    return n;
}

int doc_refpts_set_point(Document* doc, int item, int n, double x, double y, double z,
                         RefPointTable* t, int ucs) {
    if (!has_table(t) || n < 1) return -1;
    if ((n > t->counts[item] || !t->coords[item]) && doc_refpts_resize_item(item, n, t) < 0)
        return -1;
    Point3 p{x, y, z};
    if (ucs) {
        const Point3 in = p;
        input_ucs_to_world(*doc, &p, &in, 1);
    }
    double* c = t->coords[item];
    c[3 * n + 1] = p.x;
    c[3 * n + 2] = p.y;
    c[3 * n + 3] = p.z;
    return 0;
}

void doc_refpts_set_point_id(int item, int n, int id, RefPointTable* t) {
    if (!has_table(t) || n < 1) return;
    if ((n > t->counts[item] || !t->ids[item]) && doc_refpts_resize_item(item, n, t) < 0) return;
    t->ids[item][n] = id;
}

int doc_refpts_point(int item, int n, double* x, double* y, double* z, const RefPointTable* t) {
    if (!has_table(t) || item < 0 || !t->coords[item]) return -1;
    if (n < 1 || n > t->counts[item]) return -1;
    const double* c = t->coords[item];
    *x = c[3 * n + 1];
    *y = c[3 * n + 2];
    *z = c[3 * n + 3];
    return 0;
}

int doc_refpts_point_ucs(Document* doc, int item, int n, double* x, double* y, double* z,
                         const RefPointTable* t) {
    if (item < 1 || !has_table(t)) return -1;
    if (n < 1 || n > t->counts[item] || !t->coords[item]) return -2;
    const double* c = t->coords[item];
    Point3 p{c[3 * n + 1], c[3 * n + 2], c[3 * n + 3]};
    if (input_ucs_enabled(doc, -1)) {
        const Point3 world = p;
        input_world_to_ucs(*doc, &p, &world, 1);
    }
    *x = p.x;
    *y = p.y;
    *z = p.z;
    return 0;
}

int doc_refpts_point_id(int item, int n, const RefPointTable* t) {
    if (!has_table(t) || item < 0 || !t->ids[item] || n < 1 || n > t->counts[item]) return 0;
    return t->ids[item][n];
}

int doc_refpts_clear_item(int item, RefPointTable* t) {
    if (has_table(t)) forget(item, t);
    return item;
}

void doc_refpts_free_item(int item, RefPointTable* t) {
    if (!has_table(t)) return;
    release(t, t->coords[item]);
    release(t, t->types[item]);
    release(t, t->ids[item]);
    forget(item, t);
}

void doc_refpts_hand_over_pool(int n, RefPointTable* from, RefPointTable* to) {
    if (!from->pool || to->pool) return;
    if (has_table(from))
        for (int item = 1; item <= n; ++item)
            if (pooled(from, from->coords[item])) forget(item, from);
    to->pool = std::exchange(from->pool, nullptr);
    to->pool_bytes = std::exchange(from->pool_bytes, 0);
    to->more_pools = std::exchange(from->more_pools, nullptr);
}

void doc_refpts_free_table(int n, RefPointTable* t) {
    if (has_table(t)) {
        for (int i = 1; i <= n; ++i) doc_refpts_free_item(i, t);
    }
    std::free(t->counts);
    std::free(t->coords);
    std::free(t->types);
    std::free(t->ids);
    free_pools(t);
    *t = RefPointTable{};
}

void doc_refpts_copy_item(int target, int source, RefPointTable* t) {
    if (!has_table(t) || target == source) return;
    doc_refpts_free_item(target, t);
    const int n = t->counts[source];
    for (int j = 1; j <= n && t->coords[source]; ++j) {
        const int k = t->counts[target] + 1;
        if (doc_refpts_resize_item(target, k, t) < 0) continue;  // skipped, the next is tried
        t->counts[target] = k;
        std::memcpy(&t->coords[target][3 * k + 1], &t->coords[source][3 * j + 1],
                    3 * sizeof(double));
        t->types[target][k] = t->types[source] ? t->types[source][j] : 0;
        t->ids[target][k] = t->ids[source] ? t->ids[source][j] : 0;
    }
}

void doc_refpts_move_item(int target, int source, RefPointTable* t) {
    if (!has_table(t) || target == source) return;
    // The target is a released or fresh slot: whatever it holds is not its
    // own memory (fresh slots hold stale words), so nothing is freed here.
    t->counts[target] = t->counts[source];
    t->coords[target] = t->coords[source];
    t->types[target] = t->types[source];
    t->ids[target] = t->ids[source];
    forget(source, t);
}

// =============================================================================
// Parts
// =============================================================================

int doc_part_add_ref_point(Document* doc, int part, double x, double y, double z, int ucs) {
    if (!part_in_table(*doc, part)) return -1;
    const int n = doc_refpts_append(doc, part, x, y, z, &doc->part_refpts, ucs);
    if (n < 0) return -1;
    doc_refpts_set_point_id(part, n, doc_next_ref_point_id(doc, 1), &doc->part_refpts);
    return n;
}

int doc_part_set_ref_point(Document* doc, int part, int n, double x, double y, double z, int ucs) {
    if (!part_in_table(*doc, part)) return -1;
    return doc_refpts_set_point(doc, part, n, x, y, z, &doc->part_refpts, ucs);
}

int doc_part_ref_point(const Document& doc, int part, int n, double* x, double* y, double* z) {
    if (!part_in_table(doc, part)) return -1;
    return doc_refpts_point(part, n, x, y, z, &doc.part_refpts);
}

int doc_part_ref_point_ucs(Document* doc, int part, int n, double* x, double* y, double* z) {
    if (part < 1 || part > doc->parts.capacity) return -1;
    return doc_refpts_point_ucs(doc, part, n, x, y, z, &doc->part_refpts);
}

double doc_part_ref_point_coordinate(Document* doc, int part, int n, int axis) {
    double p[3];
    if (axis < 1 || axis > 3) return 0.0;
    if (doc_part_ref_point_ucs(doc, part, n, &p[0], &p[1], &p[2]) != 0) return 0.0;
    return p[axis - 1];
}

// =============================================================================
// Own coordinate systems
// =============================================================================

int doc_resize_own_coos(int n, double** array) {
    if (n < 0) return -1;
    const std::size_t doubles = kOwnCoosDoubles * static_cast<std::size_t>(n < 1 ? 1 : n);
    // A new array comes zero-filled from calloc: a large one is not written
    // until its entries are used.
    void* grown = *array == nullptr ? std::calloc(doubles, sizeof(double))
                                    : std::realloc(*array, doubles * sizeof(double));
    if (!grown) return -1;
    *array = static_cast<double*>(grown);
    return 0;
}

void doc_own_coos_clear(int part, double* array) {
    if (array) std::memset(&array[kOwnCoosDoubles * part], 0, kOwnCoosDoubles * sizeof(double));
}

void doc_own_coos_copy(int target, int source, double* array) {
    if (!array || target == source) return;
    std::memcpy(&array[kOwnCoosDoubles * target], &array[kOwnCoosDoubles * source],
                kOwnCoosDoubles * sizeof(double));
}

void doc_own_coos_move(int target, int source, double* array) {
    if (!array || target == source) return;
    doc_own_coos_copy(target, source, array);
    doc_own_coos_clear(source, array);
}
