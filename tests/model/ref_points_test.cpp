// Reference points, own coordinate systems and non-geometric objects.
#include <utility>
#include <vector>

#include "model/ngo_table.h"
#include "model/part_slots.h"
#include "model/part_table.h"
#include "model/persistent_ids.h"
#include "model/ref_points.h"
#include "tests/model/model_fixture.h"
#include "tests/model/part_fixture.h"

namespace KV_FILE_ID {
using namespace kvtest;

using RefPoints = ModelTest;

void add_parts(Document* doc, int n) {
    for (int k = 1; k <= n; ++k) ASSERT_EQ(doc_add_part(doc, 0), doc->parts.count);
}

// Moves item i from one table to the other, as a hand-over of its part does.
void swap_item(RefPointTable* a, RefPointTable* b, int i) {
    std::swap(a->coords[i], b->coords[i]);
    std::swap(a->types[i], b->types[i]);
    std::swap(a->ids[i], b->ids[i]);
    std::swap(a->counts[i], b->counts[i]);
}

TEST_F(RefPoints, AFirstPointGetsTypeZeroAndAnIdAboveEveryOther) {
    add_parts(d.doc, 3);
    ASSERT_EQ(doc_part_add_ref_point(d.doc, 1, 1, 2, 3, 0), 1);
    ASSERT_EQ(doc_part_add_ref_point(d.doc, 1, 4, 5, 6, 0), 2);
    doc_refpts_set_point_id(1, 2, 40, &d->part_refpts);
    EXPECT_EQ(doc_part_add_ref_point(d.doc, 3, 7, 8, 9, 0), 1);
    EXPECT_EQ(d->part_refpts.types[3][1], 0);
    EXPECT_EQ(doc_refpts_point_id(3, 1, &d->part_refpts), 41);
    double x = 0, y = 0, z = 0;
    EXPECT_EQ(doc_part_ref_point(*d, 1, 2, &x, &y, &z), 0);
    EXPECT_EQ(x + y + z, 15.0);
    EXPECT_EQ(doc_part_ref_point(*d, 1, 3, &x, &y, &z), -1) << "beyond the part's count";
    EXPECT_EQ(doc_part_add_ref_point(d.doc, 4, 0, 0, 0, 0), -1) << "no such part";
}

TEST_F(RefPoints, UserCoordinatesQueriesAnswerTheirCodes) {
    add_parts(d.doc, 1);
    ASSERT_EQ(doc_part_add_ref_point(d.doc, 1, 1, 2, 3, 0), 1);
    double x = 0, y = 0, z = 0;
    EXPECT_EQ(doc_part_ref_point_ucs(d.doc, 1, 0, &x, &y, &z), -2);
    EXPECT_EQ(doc_part_ref_point_ucs(d.doc, 1, 2, &x, &y, &z), -2);
    EXPECT_EQ(doc_part_ref_point_ucs(d.doc, 0, 1, &x, &y, &z), -1);
    // With a shifted user coordinate system on, points go in and out in it.
    d->ucs.origin[0] = 10;
    for (int i = 0; i < 3; ++i) d->ucs.rotation[4 * i] = d->ucs.inverse[4 * i] = 1;
    input_ucs_enabled(d.doc, 1);
    ASSERT_EQ(doc_part_add_ref_point(d.doc, 1, 1, 0, 0, 1), 2);
    EXPECT_EQ(d->part_refpts.coords[1][3 * 2 + 1], 11.0) << "stored in world coordinates";
    EXPECT_EQ(doc_part_ref_point_coordinate(d.doc, 1, 2, 1), 1.0);
    EXPECT_EQ(doc_part_ref_point_coordinate(d.doc, 1, 1, 1), -9.0);
    EXPECT_EQ(doc_part_ref_point_coordinate(d.doc, 1, 2, 4), 0.0);
    EXPECT_EQ(doc_part_ref_point_coordinate(d.doc, 1, 3, 1), 0.0);
}

TEST_F(RefPoints, CopyLeavesOnlyTheCopiesAndMoveForgetsTheSource) {
    add_parts(d.doc, 3);
    RefPointTable* t = &d->part_refpts;
    for (int j = 1; j <= 3; ++j) doc_part_add_ref_point(d.doc, 1, j, 0, 0, 0);
    doc_part_add_ref_point(d.doc, 2, 99, 0, 0, 0);
    doc_refpts_copy_item(2, 1, t);
    ASSERT_EQ(t->counts[2], 3);
    for (int j = 1; j <= 3; ++j) {
        EXPECT_EQ(t->coords[2][3 * j + 1], j);
        EXPECT_EQ(t->ids[2][j], t->ids[1][j]);
    }
    EXPECT_NE(t->coords[2], t->coords[1]);
    doc_refpts_move_item(3, 1, t);
    EXPECT_EQ(t->counts[3], 3);
    EXPECT_EQ(t->counts[1], 0);
    EXPECT_EQ(t->coords[1], nullptr);
    EXPECT_EQ(t->types[1], nullptr);
    EXPECT_EQ(t->ids[1], nullptr);
}

TEST_F(RefPoints, SettingAPointBeyondTheCountGrowsWithoutRaisingIt) {
    add_parts(d.doc, 1);
    RefPointTable* t = &d->part_refpts;
    EXPECT_EQ(doc_part_set_ref_point(d.doc, 1, 4, 1, 1, 1, 0), 0);
    EXPECT_EQ(t->counts[1], 0);
    EXPECT_EQ(t->coords[1][3 * 4 + 3], 1.0);
    doc_refpts_set_point_id(1, 6, 5, t);
    EXPECT_EQ(t->ids[1][6], 5);
    EXPECT_EQ(doc_refpts_point_id(1, 6, t), 0) << "beyond the count";
}

TEST_F(RefPoints, MovingAPartCarriesReferencePointsAndItsOwnSystem) {
    add_parts(d.doc, 9);
    doc_part_add_ref_point(d.doc, 9, 1, 2, 3, 0);
    d->own_coos[6 * 9 + 2] = 7.5;
    doc_part_release(d.doc, 5);
    doc_part_move(d.doc, 5, 9);
    double x = 0, y = 0, z = 0;
    EXPECT_EQ(doc_part_ref_point(*d, 5, 1, &x, &y, &z), 0);
    EXPECT_EQ(z, 3.0);
    EXPECT_EQ(d->own_coos[6 * 5 + 2], 7.5);
    EXPECT_EQ(d->own_coos[6 * 9 + 2], 0.0);
    EXPECT_EQ(d->part_refpts.counts[9], 0);
}

// Items made in one pool: laid out as single items would be, freed only
// with the pool; a table whose items are all forgotten gives its pool back,
// and one with a pool takes no second one.
TEST_F(RefPoints, PooledItemsAreFreedWithTheirPoolOnly) {
    RefPointTable t{};
    ASSERT_EQ(doc_refpts_resize_table(4, &t, 0), 0);
    t.counts[1] = 2;
    t.counts[3] = 1;
    t.counts[4] = 3;
    ASSERT_EQ(doc_refpts_alloc_item(4, 3, &t), 0) << "an item with arrays of its own stays";
    int* own_ids = t.ids[4];
    ASSERT_EQ(doc_refpts_alloc_pool(4, &t), 0);
    ASSERT_NE(t.pool, nullptr);
    EXPECT_EQ(t.ids[4], own_ids);
    EXPECT_EQ(t.coords[2], nullptr);
    for (int item : {1, 3}) {
        for (int j = 1; j <= t.counts[item]; ++j)
            for (int k = 1; k <= 3; ++k) EXPECT_EQ(t.coords[item][3 * j + k], 0.0);
        for (int j = 0; j <= t.counts[item]; ++j) EXPECT_EQ(t.types[item][j] + t.ids[item][j], 0);
    }
    // The pooled items' points lie back to back: item 3's point 1 follows
    // item 1's last, and writing one item's points leaves the other's alone.
    EXPECT_EQ(t.coords[3] + 4, t.coords[1] + 4 + 3 * 2);
    EXPECT_EQ(t.ids[3] + 1, t.ids[1] + 1 + 2);
    for (int k = 1; k <= 3; ++k) t.coords[1][3 * 2 + k] = -1.0;
    t.types[1][2] = 4;
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(t.coords[3][3 + k], 0.0);
    EXPECT_EQ(t.types[3][1], 0);
    t.coords[1][3 * 2 + 1] = 5.0;
    t.ids[1][2] = 17;
    EXPECT_EQ(doc_refpts_alloc_pool(4, &t), -1) << "a second pool";

    ASSERT_EQ(doc_refpts_resize_item(1, 4, &t), 0);
    EXPECT_EQ(t.coords[1][3 * 2 + 1], 5.0);
    EXPECT_EQ(t.ids[1][2], 17);
    // Only the item's own points come along: the new ones are zero, not
    // the pooled neighbour's.
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(t.coords[1][3 * 3 + k], 0.0);
    EXPECT_EQ(t.coords[1][3 * 4 + 3], 0.0);
    EXPECT_EQ(t.ids[1][3], 0);
    doc_refpts_free_item(3, &t);
    EXPECT_EQ(t.coords[3], nullptr);

    // Growing keeps the pool; forgetting every item frees it.
    ASSERT_EQ(doc_refpts_resize_table(6, &t, 4), 0);
    EXPECT_NE(t.pool, nullptr);
    doc_refpts_free_item(1, &t);
    doc_refpts_free_item(4, &t);
    ASSERT_EQ(doc_refpts_resize_table(6, &t, 0), 0);
    EXPECT_EQ(t.pool, nullptr);
    t.counts[2] = 2;
    ASSERT_EQ(doc_refpts_alloc_pool(6, &t), 0);
    RefPointTable other{};
    ASSERT_EQ(doc_refpts_resize_table(4, &other, 0), 0);
    // Handed over: the item stays with the table that took it, the rest is
    // forgotten, and each table frees what it holds.
    swap_item(&other, &t, 2);
    doc_refpts_hand_over_pool(6, &t, &other);
    EXPECT_EQ(t.pool, nullptr);
    EXPECT_NE(other.pool, nullptr);
    other.coords[2][3 * 2 + 3] = 1.0;
    doc_refpts_free_table(6, &t);
    doc_refpts_free_table(4, &other);
}

// Pools added beside a table's first one: their items are laid out as the
// first's, freed only with their pool, moved out when they grow, and handed
// over and freed with the table (LeakSanitizer reports a pool left behind).
TEST_F(RefPoints, PoolsBesideTheFirstAreHeldAsItIs) {
    RefPointTable t{};
    ASSERT_EQ(doc_refpts_resize_table(6, &t, 0), 0);
    t.counts[1] = 2;
    ASSERT_EQ(doc_refpts_alloc_pool(6, &t), 0);
    for (int item : {3, 4, 6}) t.counts[item] = item - 2;
    ASSERT_EQ(doc_refpts_add_pool(4, 6, &t), 0);
    EXPECT_EQ(t.coords[3], nullptr) << "below the range";
    ASSERT_EQ(doc_refpts_add_pool(3, 3, &t), 0);
    ASSERT_NE(t.more_pools, nullptr);
    ASSERT_NE(t.more_pools->next, nullptr);
    EXPECT_EQ(t.coords[6] + 4, t.coords[4] + 4 + 3 * 2);
    for (int item : {3, 4, 6}) {
        ASSERT_NE(t.coords[item], nullptr);
        for (int j = 1; j <= t.counts[item]; ++j) {
            for (int k = 1; k <= 3; ++k) EXPECT_EQ(t.coords[item][3 * j + k], 0.0);
            EXPECT_EQ(t.types[item][j] + t.ids[item][j], 0);
        }
    }
    t.coords[4][3 * 2 + 1] = 8.0;
    ASSERT_EQ(doc_refpts_resize_item(4, 3, &t), 0);
    EXPECT_EQ(t.coords[4][3 * 2 + 1], 8.0);
    EXPECT_EQ(t.coords[4][3 * 3 + 1], 0.0);
    doc_refpts_free_item(6, &t);  // in a pool: forgotten, not freed
    EXPECT_EQ(t.coords[6], nullptr);

    RefPointTable other{};
    ASSERT_EQ(doc_refpts_resize_table(6, &other, 0), 0);
    swap_item(&other, &t, 3);
    doc_refpts_hand_over_pool(6, &t, &other);
    EXPECT_EQ(t.pool, nullptr);
    EXPECT_EQ(t.more_pools, nullptr);
    EXPECT_NE(other.more_pools, nullptr);
    other.coords[3][3 * 1 + 2] = 1.0;  // still its block
    doc_refpts_free_table(6, &t);
    doc_refpts_free_table(6, &other);
    EXPECT_EQ(other.more_pools, nullptr);
}

TEST_F(RefPoints, OwnSystemsAreZeroedWhenMadeAndClearedPerPart) {
    double* coos = nullptr;
    ASSERT_EQ(doc_resize_own_coos(4, &coos), 0);
    for (int i = 0; i < 24; ++i) EXPECT_EQ(coos[i], 0.0);
    coos[6 * 2] = 1;
    doc_own_coos_copy(3, 2, coos);
    EXPECT_EQ(coos[6 * 3], 1.0);
    doc_own_coos_move(1, 3, coos);
    EXPECT_EQ(coos[6 * 1], 1.0);
    EXPECT_EQ(coos[6 * 3], 0.0);
    doc_own_coos_clear(1, coos);
    EXPECT_EQ(coos[6 * 1], 0.0);
    doc_own_coos_clear(1, nullptr);  // no array: nothing
    std::free(coos);
}

// ---- non-geometric objects ---------------------------------------------------------------

using Ngos = ModelTest;

TEST_F(Ngos, GrowingAnEmptyTableGivesDefaultsOnTheCurrentLayer) {
    doc_set_current_layer_number(d.doc, 6);
    ASSERT_EQ(doc_grow_ngos(d.doc, 5), 0);
    EXPECT_EQ(doc_ngo_capacity(d.doc, -1), 5);
    doc_ngo_count(d.doc, 5);
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(doc_ngo_layer(*d, i), 6);
        EXPECT_EQ(doc_ngo_int_attr(*d, i), 0);
        EXPECT_EQ(doc_ngo_id(*d, i), 0);
        EXPECT_EQ(d->ngos.attributes.multiplier[i], 1.0);
    }
    EXPECT_EQ(doc_ngo_layer(*d, 0), 1);
    EXPECT_EQ(doc_ngo_layer(*d, 6), 1);
    EXPECT_EQ(doc_ngo_int_attr(*d, 0), 1);
}

TEST_F(Ngos, SettersAnnounceTheirBits) {
    TheDocumentGuard guard;
    Document* doc = &theDocument;
    ASSERT_EQ(doc_grow_ngos(doc, 2), 0);
    doc_ngo_count(doc, 2);
    ObserverLog log;
    ASSERT_EQ(doc_observer_add(0, 0, 0xFF, 0, 0, ObserverLog::record, &log), 0);
    auto ngo_bits = [&log] {
        std::vector<uint32_t> bits;
        for (const auto& c : log.calls) bits.push_back(c.masks[2]);
        log.calls.clear();
        return bits;
    };
    doc_ngo_set_id(doc, 1, 30);
    EXPECT_EQ(ngo_bits(), std::vector<uint32_t>{0x10});
    doc_ngo_set_id(doc, 1, 31);
    EXPECT_EQ(ngo_bits(), (std::vector<uint32_t>{0x8, 0x10}));
    EXPECT_EQ(doc_ngo_index_by_id(*doc, 31), 1);
    EXPECT_EQ(doc_ngo_index_by_id(*doc, 0), 0);
    doc_ngo_set_group_key(doc, 2, 4);
    doc_ngo_set_int_attr(doc, 2, 9);
    EXPECT_EQ(doc_ngo_set_layer(doc, 2, 12), 0);
    EXPECT_EQ(ngo_bits(), (std::vector<uint32_t>{0x1, 0x4, 0x40}));
    EXPECT_EQ(doc_ngo_group_key(*doc, 2), 4);
    EXPECT_EQ(doc_ngo_int_attr(*doc, 2), 9);
    EXPECT_EQ(doc_ngo_layer(*doc, 2), 12);
    doc_ngo_set_id(doc, 3, 1);  // outside 1..count: nothing
    EXPECT_EQ(doc_ngo_set_layer(doc, 3, 1), 0);
    EXPECT_TRUE(ngo_bits().empty());
    ASSERT_EQ(log.calls.size(), 0u);
}

}  // namespace KV_FILE_ID
