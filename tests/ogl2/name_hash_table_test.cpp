// The hash table of names shared by the display materials and the texture
// cache: growth, removal that keeps probe chains whole, and a failed growth.
#include "ogl2/name_hash_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace KV_FILE_ID {

bool same_text(const void* entry, const void* wanted) {
    return std::strcmp(static_cast<const char*>(entry), static_cast<const char*>(wanted)) == 0;
}

struct Table {
    NameHashTable t;
    ~Table() { ogl2_hash_table_free(&t); }
    int find(std::uint32_t key, const char* text) const {
        return ogl2_hash_table_find(&t, key, same_text, text);
    }
};

TEST(NameHashTable, GrowsTo32SlotsFirstThenDoubles) {
    Table tab;
    EXPECT_EQ(tab.t.mask, -1);
    EXPECT_EQ(tab.find(7, "a"), -1) << "an empty table finds nothing";
    static char text[] = "x";
    // An insert grows the table when capacity < 2 x count + 2.
    const struct {
        int inserts;
        int capacity;
    } cases[] = {{1, 32}, {16, 32}, {17, 64}, {32, 64}, {33, 128}};
    int done = 0;
    for (const auto& c : cases) {
        for (; done < c.inserts; ++done)
            ASSERT_GE(ogl2_hash_table_insert(&tab.t, 1000 + done, text), 0);
        EXPECT_EQ(tab.t.mask + 1, c.capacity) << c.inserts << " inserts";
        EXPECT_EQ(tab.t.count, c.inserts);
    }
}

TEST(NameHashTable, RemovedSlotKeepsItsKeyAndLaterProbesPassIt) {
    Table tab;
    // Three entries under one key share a probe chain.
    static char a[] = "a", b[] = "b", c[] = "c";
    const int sa = ogl2_hash_table_insert(&tab.t, 77, a);
    const int sb = ogl2_hash_table_insert(&tab.t, 77, b);
    const int sc = ogl2_hash_table_insert(&tab.t, 77, c);
    ASSERT_NE(sa, sb);
    ASSERT_NE(sb, sc);
    ogl2_hash_table_remove(&tab.t, sb);
    EXPECT_EQ(tab.t.keys[sb], 77u) << "the key stays";
    EXPECT_EQ(tab.t.entries[sb], nullptr);
    EXPECT_EQ(tab.find(77, "b"), -1);
    EXPECT_EQ(tab.find(77, "c"), sc) << "the chain runs past the removed slot";
    EXPECT_EQ(tab.find(77, "a"), sa);
    EXPECT_EQ(tab.t.count, 3) << "removals do not lower the count";
    // A new entry takes the emptied slot.
    static char d[] = "d";
    EXPECT_EQ(ogl2_hash_table_insert(&tab.t, 77, d), sb);
    EXPECT_EQ(tab.find(77, "d"), sb);
}

TEST(NameHashTable, FailedGrowthLeavesTheTableUnchanged) {
    Table tab;
    static char text[] = "t";
    for (int i = 0; i < 16; ++i) ASSERT_GE(ogl2_hash_table_insert(&tab.t, 500 + i, text), 0);
    const std::vector<std::uint32_t> keys(tab.t.keys, tab.t.keys + 32);
    const std::uint32_t* old_keys = tab.t.keys;
    // The seventeenth insert must grow; its first or its second array fails.
    for (int allocations : {0, 1}) {
        ogl2_hash_table_fail_allocation_after(allocations);
        EXPECT_EQ(ogl2_hash_table_insert(&tab.t, 900, text), -1) << allocations;
        EXPECT_EQ(tab.t.mask, 31);
        EXPECT_EQ(tab.t.count, 16);
        EXPECT_EQ(tab.t.keys, old_keys);
        EXPECT_EQ(std::vector<std::uint32_t>(tab.t.keys, tab.t.keys + 32), keys);
    }
    ogl2_hash_table_fail_allocation_after(-1);
    EXPECT_GE(ogl2_hash_table_insert(&tab.t, 900, text), 0);
    EXPECT_EQ(tab.t.mask, 63);
    for (int i = 0; i < 16; ++i) EXPECT_GE(tab.find(500 + i, "t"), 0) << i;
}

TEST(NameHashTable, KeyOfANameIsNeverZero) {
    EXPECT_EQ(ogl2_name_key("", 0), 1u);
    const std::string name = std::string("c:\\libs\\wood.mat") + '\0' + "oak";
    EXPECT_NE(ogl2_name_key(name.c_str(), int(name.size()) + 1), 0u);
}

}  // namespace KV_FILE_ID
