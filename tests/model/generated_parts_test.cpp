// Parts that generators make: copies of chosen faces with their points, the
// merge of trailing parts into one, the layer of a new drawing and the
// points of an axis plane.
#include "model/generated_parts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "foundation/grow_array.h"
#include "model/geometry_tables.h"
#include "model/part_info_columns.h"
#include "model/part_table.h"
#include "tests/model/mesh_fixture.h"
#include "tests/model/model_fixture.h"

namespace KV_FILE_ID {
using namespace kvtest;

// The helpers read face entries of the document: face_points turns each entry into coordinates and
// face_signs keeps only each entry's sign, so a test can compare geometry and orientation of
// copied faces separately.
class GeneratedParts : public ModelTest {
protected:
    Document* doc() { return d.doc; }
    std::vector<Pt> face_points(int face) {
        std::vector<Pt> out;
        const int n = doc_face_index_count(*doc(), 0, face);
        const int* list = doc_face_index_list(*doc(), 0, face);
        for (int j = 0; j < n; ++j) {
            Pt p{};
            // Entries may be negative, so the sign is dropped before looking up the point;
            // face_signs keeps that sign for its own comparison.
            doc_point(*doc(), 0, std::abs(list[j]), &p[0], &p[1], &p[2]);
            out.push_back(p);
        }
        return out;
    }
    std::vector<int> face_signs(int face) {
        std::vector<int> out;
        const int n = doc_face_index_count(*doc(), 0, face);
        const int* list = doc_face_index_list(*doc(), 0, face);
        for (int j = 0; j < n; ++j) out.push_back(list[j] < 0 ? -1 : 1);
        return out;
    }
};

TEST_F(GeneratedParts, CopiedFacesGetTheirOwnPointsInNewPartsOfTheirOwn) {
    add_box_part(doc(), {0, 0, 0}, {10, 20, 30});
    // A square with a square hole.
    add_mesh_part(
        doc(),
        {{0, 0, 0}, {9, 0, 0}, {9, 9, 0}, {0, 9, 0}, {3, 3, 0}, {3, 6, 0}, {6, 6, 0}, {6, 3, 0}},
        {{1, 2, 3, 4, 0, 5, 6, 7, 8}});
    // Counts taken before copying, so the growth can be checked against them below.
    const int points = doc_point_count(doc(), -1);
    const int faces = doc_face_count(doc(), -1);
    IntList list{};
    array_int_append(1, &list);   // box bottom: corners 1, 3, 4, 2
    array_int_append(-3, &list);  // box front: 1, 2, 6, 5 (a sign is ignored)
    array_int_append(7, &list);   // the square with its hole
    array_int_append(99, &list);  // not a face
    // Two copies, each shifted by (0, 0, 100) more than the one before: part 3 lies 100 above the
    // sources and part 4 lies 200 above them. The return is the last new part.
    const int last = doc_copy_faces_multiple(doc(), &list, 2, 0, 0, 100);
    array_free(&list);

    ASSERT_EQ(last, 4);
    EXPECT_EQ(doc_part_count(*doc()), 4);
    for (int part : {3, 4}) {
        SCOPED_TRACE(part);
        EXPECT_EQ(doc_part_type(*doc(), part), kPartKindCutFaces);
        // The bottom (1, 3, 4, 2) and the front (1, 2, 6, 5) share corners 1 and 2, giving 6
        // distinct points, and the holed square adds its 8.
        EXPECT_EQ(doc_part_point_count(*doc(), part), 6 + 8) << "each used point once";
        EXPECT_EQ(doc_part_face_count(*doc(), part), 3);
        EXPECT_EQ(doc_part_edge_count(*doc(), part), 0);
        // Part 3 gives dz = 100 * (3 - 2) = 100, and part 4 gives 200.
        const double dz = 100.0 * (part - 2);
        const int f = doc_part_first_face(*doc(), part);
        for (int k = 0; k < 3; ++k) {
            // The source faces are 1, 3 and 7 because -3 is read as face 3 and 99 is skipped.
            const int source = std::vector{1, 3, 7}[static_cast<size_t>(k)];
            std::vector<Pt> want = face_points(source);
            for (Pt& p : want) p[2] += dz;
            EXPECT_EQ(face_points(f + k), want);
            EXPECT_EQ(face_signs(f + k), face_signs(source));
        }
    }
    // Each of the two new parts adds 14 points and 3 faces, so 28 points and 6 faces in total.
    EXPECT_EQ(doc_point_count(doc(), -1), points + 28);
    EXPECT_EQ(doc_face_count(doc(), -1), faces + 6);

    IntList none{};
    array_int_append(42, &none);
    // A list that names no face makes no part and returns 0.
    EXPECT_EQ(doc_copy_faces_multiple(doc(), &none, 1, 0, 0, 0), 0);
    array_free(&none);
    EXPECT_EQ(doc_part_count(*doc()), 4);
}

TEST_F(GeneratedParts, MergingTrailingPartsWidensTheFirstOverTheirElements) {
    add_box_part(doc(), {0, 0, 0}, {1, 1, 1});
    // A part of points and edges only, then a box.
    const int lines = add_mesh_part(doc(), {{0, 0, 5}, {1, 0, 5}, {1, 1, 5}}, {}, false);
    doc_add_edge(doc(), 0, 9, 10, 0, 0, 1, 1);
    doc_add_edge(doc(), 0, 10, 11, 0, 0, 1, 1);
    doc_part_set_first_edge(doc(), lines, 13);
    doc_part_set_last_edge(doc(), lines, 14);
    add_box_part(doc(), {5, 5, 5}, {6, 6, 6});
    ASSERT_EQ(doc_part_count(*doc()), 3);

    // Part 2 holds points 9-11 and edges 13-14, and part 3 holds points 12-19, faces 7-12 and
    // edges 15-26. Merging widens part 2 to points 9-19, faces 7-12 and edges 13-26. The face
    // range starts at part 3's first face because part 2 had none.
    doc_parts_merge_trailing(doc(), lines);

    ASSERT_EQ(doc_part_count(*doc()), 2);
    EXPECT_EQ(doc_part_first_point(*doc(), 2), 9);
    EXPECT_EQ(doc_part_last_point(*doc(), 2), 19);
    EXPECT_EQ(doc_part_first_face(*doc(), 2), 7) << "the first part had no faces";
    EXPECT_EQ(doc_part_last_face(*doc(), 2), 12);
    EXPECT_EQ(doc_part_first_edge(*doc(), 2), 13);
    EXPECT_EQ(doc_part_last_edge(*doc(), 2), 26);
    EXPECT_EQ(doc_point_count(doc(), -1), 19) << "no element moves or goes";

    // Merging from the last part, or from a number past the part count, leaves the count
    // unchanged.
    doc_parts_merge_trailing(doc(), 2);  // the last part: nothing to merge
    doc_parts_merge_trailing(doc(), 7);
    EXPECT_EQ(doc_part_count(*doc()), 2);
}

TEST_F(GeneratedParts, ANewDrawingGoesAboveTheHighestLayerInUseOrIntoAGap) {
    struct Case {
        std::vector<int> layers;
        int want;
    };
    const Case cases[] = {
        {{}, 1},
        {{3, 1, 7}, 8},
        {{256, 1, 2, 4}, 3},
    };
    for (const Case& c : cases) {
        // Each case uses a fresh document, so only its own layers count.
        OwnedDocument fresh;
        doc_set_defaults(fresh.doc);
        for (int layer : c.layers) {
            const int p = add_box_part(fresh.doc, {0, 0, 0}, {1, 1, 1});
            doc_part_set_layer(fresh.doc, p, layer);
        }
        // With no parts the result is 1. With {3, 1, 7} it is 8, one above the highest. With 256
        // as the highest, the result is the lowest unused layer, 3.
        EXPECT_EQ(doc_next_free_layer(*fresh), c.want) << c.layers.size();
    }
}

TEST_F(GeneratedParts, AxisPlanePointsFaceAlongTheirCode) {
    for (int code : {1, 2, 3, -1, -2, -3}) {
        SCOPED_TRACE(code);
        Point3 p[3];
        ASSERT_EQ(plane_points_for_view_type(code, 7.5, p), 0);
        // Codes ±1 map to z, ±2 to y and ±3 to x.
        const int axis = std::abs(code) == 1 ? 2 : std::abs(code) == 2 ? 1 : 0;
        const double a[3] = {p[1].x - p[0].x, p[1].y - p[0].y, p[1].z - p[0].z};
        const double b[3] = {p[2].x - p[0].x, p[2].y - p[0].y, p[2].z - p[0].z};
        // This is the cross product of the two edges leaving p[0]. It must be a unit vector along
        // the axis, pointing the way the code's sign points.
        const double n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                             a[0] * b[1] - a[1] * b[0]};
        for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(n[k], k == axis ? (code > 0 ? 1 : -1) : 0);
        // Every point lies on the plane 7.5 along the axis. This relies on x, y and z being
        // adjacent members.
        for (const Point3& q : p) EXPECT_EQ((&q.x)[axis], 7.5);
    }
    Point3 p[3];
    // Codes outside ±1..±3 return -2.
    EXPECT_EQ(plane_points_for_view_type(4, 0, p), -2);
    EXPECT_EQ(plane_points_for_view_type(0, 0, p), -2);
}

}  // namespace KV_FILE_ID
