// The integer column readers of the geometry sections: one column into a
// fresh 1-based array, two columns into pairs, and what is left when a
// section is missing or too short.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "container_builder.h"
#include "model/document.h"
#include "projectfile/geometry_sections.h"
#include "projectfile/project_reader.h"
#include "section_probe.h"

namespace KV_FILE_ID {
using namespace kvtest;

// kEdgePid selects a section the container does not hold, which gives the missing-section cases
// below.
constexpr int kPointPid = 251;
constexpr int kPointAssUint = 252;
constexpr int kPointAssInt = 253;
constexpr int kEdgePid = 254;

// The bytes are built once into a function-local static, so every case opens the same container.
// POINT_ASS_PID_INT holds two items, one fewer than the other two sections, which makes the
// too-short cases.
const std::vector<unsigned char>& container() {
    static const std::vector<unsigned char> bytes =
        ContainerBuilder()
            .standard_header()
            .section<int32_t>("POINT_PID", 4, {7, 8, 9})
            .section<int32_t>("POINT_ASS_PID_UINT", 4, {11, 12, 13})
            .section<int32_t>("POINT_ASS_PID_INT", 4, {1, 2})
            .bytes();
    return bytes;
}

TEST(IntColumns, OneColumnIntoAFreshArray) {
    const struct {
        const char* what;
        int n;
        int tag;
        // An empty list stands for a failed read: the call returns -1 and the array pointer comes
        // back null. The n = 0 case falls under this as well.
        std::vector<int> expected;  // items 1..n; empty: the array is absent
    } cases[] = {
        {"whole column", 3, kPointPid, {7, 8, 9}},
        {"first items", 2, kPointPid, {7, 8}},
        {"more items than the file holds", 3, kPointAssInt, {}},
        {"section missing", 3, kEdgePid, {}},
        {"no items", 0, kPointPid, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProbeReader r;
        FILE* f = fixture_open(container());
        ASSERT_EQ(projfile_read_header(f, r.get()), 0);
        // An array held before is replaced either way.
        int* array = static_cast<int*>(std::calloc(2, sizeof(int)));
        const int rc = projfile_read_int_column(f, c.n, &array, c.tag, r.get());
        std::fclose(f);
        EXPECT_EQ(rc, c.expected.empty() ? -1 : 0);
        if (c.expected.empty()) {
            EXPECT_EQ(array, nullptr);
        } else {
            ASSERT_NE(array, nullptr);
            // Items sit at indices 1..n, and index 0 is skipped. For n = 2 the range compared is
            // array[1], array[2], which gives {7, 8}.
            EXPECT_EQ(std::vector<int>(array + 1, array + 1 + c.n), c.expected);
        }
        // One free covers both outcomes, since freeing a null pointer does nothing.
        std::free(array);
    }
}

TEST(IntColumns, TwoColumnsIntoPairs) {
    const struct {
        const char* what;
        int n;
        int second_tag;
        std::vector<AssocRecord> expected;
    } cases[] = {
        {"both columns", 2, kPointAssInt, {{11, 1}, {12, 2}}},
        {"second column runs past the file", 3, kPointAssInt, {}},
        {"second column missing", 2, kEdgePid, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProbeReader r;
        FILE* f = fixture_open(container());
        ASSERT_EQ(projfile_read_header(f, r.get()), 0);
        AssocRecord* pairs = nullptr;
        // key comes from the first column (POINT_ASS_PID_UINT) and type from the second. With n =
        // 2 the result is {11, 1}, {12, 2}. With n = 3 the first column still has three items but
        // the second has only two, so the whole call fails and no pairs are left.
        const int rc =
            projfile_read_int_pair_columns(f, c.n, &pairs, kPointAssUint, c.second_tag, r.get());
        std::fclose(f);
        EXPECT_EQ(rc, c.expected.empty() ? -1 : 0);
        if (c.expected.empty()) {
            EXPECT_EQ(pairs, nullptr);
        } else {
            ASSERT_NE(pairs, nullptr);
            // The pairs are 1-based like the single column, so pairs[i] is checked against
            // expected[i - 1].
            for (int i = 1; i <= c.n; ++i) {
                EXPECT_EQ(pairs[i].key, c.expected[i - 1].key) << i;
                EXPECT_EQ(pairs[i].type, c.expected[i - 1].type) << i;
            }
        }
        std::free(pairs);
    }
}

}  // namespace KV_FILE_ID
