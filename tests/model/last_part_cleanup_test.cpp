// Clean-up of a generated last part: repeated loop points.
#include <gtest/gtest.h>

#include <vector>

#include "geometry_builder.h"
#include "model/last_part_cleanup.h"
#include "model_fixture.h"

namespace {

using LastPartCleanup = ModelTest;

TEST_F(LastPartCleanup, RepeatedLoopPointsAreDroppedAndListsPacked) {
    build_square(d.doc, 0);
    const int part = build_part(d.doc, 1, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
                                {{1, 2, 2, 3}, {1, 2, 3, 1}, {4, 4, 1, 2}}, {});
    const int f = doc_part_first_face(*d, part);
    const int p1 = doc_part_first_point(*d, part);
    EXPECT_EQ(doc_part_remove_repeated_face_points(d.doc, part), 0);
    const std::vector<int> expected{p1, p1 + 1, p1 + 2};
    EXPECT_EQ(face_entries(*d, f), expected);
    EXPECT_EQ(face_entries(*d, f + 1), expected);
    EXPECT_EQ(face_entries(*d, f + 2), (std::vector<int>{p1 + 3, p1, p1 + 1}));
    // The lists follow one another from the first list's start.
    EXPECT_EQ(d->faces.records[f + 1].start, d->faces.records[f].start + 3);
    EXPECT_EQ(d->faces.records[f + 2].start, d->faces.records[f + 1].start + 3);
    // The other part's face is untouched.
    EXPECT_EQ(face_entries(*d, 1).size(), 4u);
}

}  // namespace
