// The newest items: what an insertion and a face range leave in the six
// lists and the mode, and what clearing keeps.
#include "input/newest_items.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/model/geometry_builder.h"
#include "tests/model/model_fixture.h"

namespace KV_FILE_ID {
using namespace kvtest;

// Copies the list's 1-based storage, items[1] through items[count], and skips items[0]; a null
// list or one with no storage gives an empty vector.
std::vector<int> values(const IntList* l) {
    if (!l || !l->items) return {};
    return std::vector<int>(l->items + 1, l->items + 1 + l->count);
}

// Reads newest list n through pick_newest_list. The tests use 1 to 6, while 0 and 7 give null.
std::vector<int> newest(int n) {
    return values(pick_newest_list(n));
}

class Newest : public ModelTest {
protected:
    // Frees the newest state before building, so each test starts with no newest items whatever
    // ran before.
    void SetUp() override {
        ModelTest::SetUp();
        pick_newest_free();
        // Three unit squares: points 4k-3..4k, face k, edges 4k-3..4k.
        for (int k = 0; k < 3; ++k) build_square(d.doc, 10.0 * k);
    }
    // Frees again so list memory filled by a test does not carry into the next one.
    void TearDown() override { pick_newest_free(); }
};

TEST_F(Newest, InsertedPartsBecomeTheNewestWithTheirElements) {
    EXPECT_EQ(pick_newest_exists(), 0);
    // Starting at part 2 of three takes parts 2 and 3, so by the numbering above their edges and
    // points are 5 to 12.
    pick_newest_parts_from(d.doc, 2);
    EXPECT_EQ(pick_newest_mode(), kNewestParts);
    EXPECT_EQ(pick_newest_exists(), 1);
    EXPECT_EQ(newest(kNewestPartList), (std::vector<int>{2, 3}));
    EXPECT_EQ(newest(kNewestFaceList), (std::vector<int>{2, 3}));
    EXPECT_EQ(newest(kNewestEdges), (std::vector<int>{5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(newest(kNewestPoints), (std::vector<int>{5, 6, 7, 8, 9, 10, 11, 12}));
    // The 99 already in out must be gone afterwards: the getter replaces the list and does not
    // append to it.
    IntList out{};
    array_int_append(99, &out);
    pick_newest_parts_get(&out);
    EXPECT_EQ(values(&out), (std::vector<int>{2, 3}));
    array_free(&out);

    // Nothing inserted (first = part count + 1): everything stays.
    pick_newest_faces_range(d.doc, 1, 1, 1);
    // Captured after the one-face range, to show that the following empty insertion leaves the
    // edges alone.
    const std::vector<int> edges = newest(kNewestEdges);
    // 4 is the part count plus one, so nothing is inserted and the face mode set by the range
    // stays.
    pick_newest_parts_from(d.doc, 4);
    EXPECT_EQ(pick_newest_mode(), kNewestFaces);
    EXPECT_EQ(newest(kNewestFaceList), std::vector<int>{1});
    EXPECT_EQ(newest(kNewestPartList), (std::vector<int>{2, 3}));
    EXPECT_EQ(newest(kNewestEdges), edges);
}

TEST_F(Newest, FacesBecomeTheNewestWithTheirEdgesAndPoints) {
    // The edges and points of a face range come out in descending order, 12 down to 5, unlike the
    // ascending order after a part insertion.
    pick_newest_faces_range(d.doc, 2, 3, 1);
    EXPECT_EQ(pick_newest_mode(), kNewestFaces);
    EXPECT_EQ(newest(kNewestFaceList), (std::vector<int>{2, 3}));
    EXPECT_EQ(newest(kNewestEdges), (std::vector<int>{12, 11, 10, 9, 8, 7, 6, 5}));
    EXPECT_EQ(newest(kNewestPoints), (std::vector<int>{12, 11, 10, 9, 8, 7, 6, 5}));

    // Set-mode 0 replaces the face list alone.
    IntList faces{};
    array_int_append(1, &faces);
    // Flags 0, 0: the face list becomes {1} while the 8 edges and the points from faces 2 and 3
    // stay.
    pick_newest_set_faces(d.doc, &faces, 0, 0);
    EXPECT_EQ(pick_newest_mode(), kNewestFaces);
    EXPECT_EQ(newest(kNewestFaceList), std::vector<int>{1});
    EXPECT_EQ(newest(kNewestEdges).size(), 8u);
    EXPECT_EQ(newest(kNewestPoints).front(), 12);
    // Faces only: the edges and points stay too.
    array_int_append(3, &faces);
    // With flags 1, 1 the face list is again replaced, here by {1, 3}, and the 8 edges still stay.
    pick_newest_set_faces(d.doc, &faces, 1, 1);
    EXPECT_EQ(newest(kNewestFaceList), (std::vector<int>{1, 3}));
    EXPECT_EQ(newest(kNewestEdges).size(), 8u);
    array_free(&faces);

    // Parts only: list 4 alone.
    IntList parts{};
    array_int_append(1, &parts);
    // Replaces only the part list. The face list and the face mode set earlier are kept.
    pick_newest_set_parts(d.doc, &parts, 0, 1);
    EXPECT_EQ(pick_newest_mode(), kNewestFaces) << "set-mode 0 keeps the mode";
    EXPECT_EQ(newest(kNewestPartList), std::vector<int>{1});
    EXPECT_EQ(newest(kNewestFaceList), (std::vector<int>{1, 3}));
    array_free(&parts);
}

TEST_F(Newest, ClearingKeepsTheMemoryAndTheExtraListIsItsOwn) {
    pick_newest_parts_from(d.doc, 1);
    // Taken once the points list holds items, so that clearing can be shown to keep this capacity.
    const int capacity = pick_newest_list(kNewestPoints)->capacity;
    ASSERT_GT(capacity, 0);
    pick_newest_clear();
    EXPECT_EQ(pick_newest_exists(), 0);
    IntList out{};
    // Preloaded so that a count of 0 proves the getter emptied out.
    array_int_append(5, &out);
    pick_newest_parts_get(&out);
    EXPECT_EQ(out.count, 0);
    // Clearing empties all six lists, but the points list keeps its capacity.
    for (int n = 1; n <= 6; ++n) EXPECT_EQ(newest(n).size(), 0u) << n;
    EXPECT_EQ(pick_newest_list(kNewestPoints)->capacity, capacity);
    EXPECT_EQ(pick_newest_list(0), nullptr);
    EXPECT_EQ(pick_newest_list(7), nullptr);

    // The extra list is separate from the six and is also empty here.
    pick_newest_extra_get(&out);
    EXPECT_EQ(out.count, 0);
    array_free(&out);
    pick_newest_extra_clear();
    // Only freeing releases the memory, so the capacity drops to 0.
    pick_newest_free();
    EXPECT_EQ(pick_newest_list(kNewestPoints)->capacity, 0);
}

}  // namespace KV_FILE_ID
