// Geometry edits: moves, rotations and scaling in user coordinates, face
// flips and orientation, index list resizing and default pens.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "geometry_builder.h"
#include "model/attribute_columns.h"
#include "model/geometry_edits.h"
#include "model/geometry_tables.h"
#include "model/groups.h"
#include "model/part_frame.h"
#include "model/pens.h"
#include "model/ref_points.h"
#include "model_fixture.h"
#include "part_fixture.h"
#include "solid_fixture.h"

namespace KV_FILE_ID {
using namespace kvtest;

using GeometryEdits = ModelTest;

void expect_point(const Document& doc, int n, double x, double y, double z) {
    double px, py, pz;
    doc_point(doc, 0, n, &px, &py, &pz);
    EXPECT_NEAR(px, x, 1e-12) << n;
    EXPECT_NEAR(py, y, 1e-12) << n;
    EXPECT_NEAR(pz, z, 1e-12) << n;
}

TEST_F(GeometryEdits, FlipPlainAndLoopedFaces) {
    const struct {
        std::vector<int> in, out;
    } cases[] = {
        {{1, 2, 3, 4}, {4, 3, 2, 1}},
        {{1, 2, 3, 4, -1, 5, 6, 7, -5}, {1, 4, 3, 2, -1, 5, 7, 6, -5}},
    };
    for (int p = 1; p <= 7; ++p) doc_add_point_xyz(d.doc, 0, p, p * p, 0);
    for (const auto& c : cases) {
        std::vector<int> list{0};
        list.insert(list.end(), c.in.begin(), c.in.end());
        const int face = doc_add_face(d.doc, 0, static_cast<int>(c.in.size()), list.data());
        ASSERT_GE(face, 1);
        doc_face_flip(d.doc, face);
        EXPECT_EQ(face_entries(*d, face), c.out);
        doc_face_flip(d.doc, face);
        EXPECT_EQ(face_entries(*d, face), c.in);
    }
}

TEST_F(GeometryEdits, MovesRotationAndScalingInUserCoordinates) {
    const int p = doc_add_point_xyz(d.doc, 0, 10, 20, 30);  // the user origin
    EXPECT_EQ(doc_point_move(d.doc, p, 1e-7, 0, 0, 1), 0);
    expect_point(*d, p, 10, 20, 30);

    set_ucs_quarter_turn(d.doc);
    // User (1, 0, 0) is world (0, 1, 0).
    doc_point_move(d.doc, p, 1, 0, 0, 1);
    expect_point(*d, p, 10, 21, 30);
    doc_point_move(d.doc, p, -1, 0, 0, 1);
    // Mode 0 moves in world coordinates while the system is on; it stays on.
    doc_point_move(d.doc, p, 1, 0, 0, 0);
    expect_point(*d, p, 11, 20, 30);
    EXPECT_GT(input_ucs_enabled(d.doc, -1), 0);
    doc_point_move(d.doc, p, -1, 0, 0, 0);

    // A quarter turn about z around user (1, 0, 0): user (0, 0, 0) -> (1, -1, 0).
    // 1-based 3 x 3: element (i, j) at 3 i + j.
    double rot[13] = {0};
    rot[4] = 0, rot[5] = -1, rot[6] = 0;
    rot[7] = 1, rot[8] = 0, rot[9] = 0;
    rot[10] = 0, rot[11] = 0, rot[12] = 1;
    const double centre[4] = {0, 1, 0, 0};
    doc_points_rotate_range(d.doc, rot, centre, p, p);
    expect_point(*d, p, 11, 21, 30);

    // Scaling by 2 about the user origin: user (2, -2, 0) -> world (12, 22, 30).
    doc_points_scale_range(d.doc, p, p, 0, 0, 0, 2, 1, 2, 3);
    expect_point(*d, p, 12, 22, 30);
    input_ucs_enabled(d.doc, 0);
}

TEST_F(GeometryEdits, ScaleRefPoints) {
    const int part = build_square(d.doc, 0);
    ASSERT_GE(doc_part_add_ref_point(d.doc, part, 100, 50, 0, 0), 1);
    doc_parts_scale_ref_points(d.doc, 1, d->parts.count, 0, 0, 0, 0.1, 1, 2, 3);
    double x, y, z;
    ASSERT_EQ(doc_part_ref_point(*d, part, 1, &x, &y, &z), 0);
    EXPECT_DOUBLE_EQ(x, 10);
    EXPECT_DOUBLE_EQ(y, 5);
}

TEST_F(GeometryEdits, OrientOutward) {
    // A closed box with inward faces: flipped, positive volume after.
    const int box = add_solid(d.doc, flipped(box_spec(2, 3, 4)));
    ASSERT_LT(doc_part_volume(d.doc, box), 0);
    EXPECT_EQ(doc_part_orient_outward(d.doc, box), 1);
    EXPECT_NEAR(doc_part_volume(d.doc, box), 24, 1e-9);
    EXPECT_TRUE(tables_sound(d.doc));

    // An open shell (an edge with no face) with negative volume: unchanged.
    SolidSpec open = flipped(box_spec(1, 1, 1, 10));
    open.loose_edges = {{1, 7}};
    const int shell = add_solid(d.doc, open);
    const double before = doc_part_volume(d.doc, shell);
    ASSERT_LT(before, 0);
    const auto first = face_entries(*d, doc_part_first_face(*d, shell));
    EXPECT_EQ(doc_part_orient_outward(d.doc, shell), 0);
    EXPECT_EQ(face_entries(*d, doc_part_first_face(*d, shell)), first);
}

TEST_F(GeometryEdits, OrientToViewType) {
    // A face in the z = 0 plane with normal +z, one in x = 0 with normal +x,
    // one in y = 0 with normal -y.
    const int pz =
        build_part(d.doc, 1, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{1, 2, 3, 4}}, {});
    const int px =
        build_part(d.doc, 1, {{0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}}, {{1, 2, 3, 4}}, {});
    const int py =
        build_part(d.doc, 1, {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, {{1, 2, 3, 4}}, {});
    const int fz = doc_part_first_face(*d, pz);
    const int fx = doc_part_first_face(*d, px);
    const int fy = doc_part_first_face(*d, py);
    const struct {
        int face, type;
        bool flipped;
    } cases[] = {
        {fz, 1, false},  {fz, 0, false}, {fz, -1, true},
        {fx, 3, false},   // (2, 3, 1): x faces the viewer
        {fy, 3, true},    // a type-3 face with normal along -y is flipped
        {fy, 2, false},   // (1, 3, 2): n[y] < 0 stays for type 2 by the last test
        {fy, -2, false},  // and faces type -2
        {fz, 2, true},   {fz, -2, true}, {fx, -2, false},  // type -2 keeps a face with n[x] > 0
        {fz, 5, false},  {fz, 6, false}, {fz, 7, true},
    };
    for (const auto& c : cases) {
        const auto before = face_entries(*d, c.face);
        doc_face_orient_to_view_type(d.doc, c.face, c.type);
        const auto after = face_entries(*d, c.face);
        EXPECT_EQ(after != before, c.flipped) << "face " << c.face << " type " << c.type;
        if (after != before) doc_face_flip(d.doc, c.face);
    }
}

TEST_F(GeometryEdits, ResizeIndexListGrowsInLargeSteps) {
    build_square(d.doc, 0);
    build_square(d.doc, 5);
    const auto second = face_entries(*d, 2);
    // Fill the array so that fewer than 5000 entries are free.
    const int free_now = d->faces.index_capacity - d->faces.index_used;
    if (free_now >= 5000) {
        d->faces.index_capacity = d->faces.index_used + 100;  // pretend the rest is absent
    }
    const int cap = d->faces.index_capacity;
    ASSERT_EQ(doc_face_resize_index_list(d.doc, 1, 4 + 5000), 0);
    EXPECT_EQ(d->faces.index_capacity, cap + 40000);
    EXPECT_EQ(face_entries(*d, 2), second);
    EXPECT_EQ(d->faces.records[1].count, 5004);
    ASSERT_EQ(doc_face_resize_index_list(d.doc, 1, 4), 0);
    EXPECT_EQ(face_entries(*d, 2), second);

    d->faces.index_capacity = d->faces.index_used + 5;
    const int cap2 = d->faces.index_capacity;
    ASSERT_EQ(doc_face_resize_index_list(d.doc, 1, 14), 0);
    EXPECT_EQ(d->faces.index_capacity, cap2 + 4000);
    EXPECT_EQ(face_entries(*d, 2), second);
    ASSERT_EQ(doc_face_resize_index_list(d.doc, 1, 4), 0);

    // A growth that cannot be made changes nothing.
    d->faces.index_capacity = 0x7FFFFFF0 - 10;
    d->faces.index_used = d->faces.index_capacity - 1;
    const int used = d->faces.index_used;
    EXPECT_EQ(doc_face_resize_index_list(d.doc, 1, 10), -1);
    EXPECT_EQ(d->faces.index_used, used);
    EXPECT_EQ(d->faces.records[1].count, 4);
    d->faces.index_used = 8;
    d->faces.index_capacity = cap2 + 4000;
    EXPECT_EQ(doc_face_resize_index_list(d.doc, 0, 3), -1);
}

TEST_F(GeometryEdits, FillDefaultPenAndLineType) {
    build_square(d.doc, 0);
    ASSERT_GE(d->edges.count, 4);
    // Pen 0 and line type 0 take the current ones; the user pens 1..20 and
    // line types 1..20 stay; anything else becomes 1.
    const struct {
        int pen, linetype, want_pen, want_linetype;
    } cases[] = {
        {0, 25, doc_current_pen(*d), 1},
        {12, 0, 12, doc_current_linetype(*d)},
        {20, 20, 20, 20},
        {21, -3, 1, 1},
    };
    for (int e = 1; e <= 4; ++e) {
        d->edges.pen[e] = cases[e - 1].pen;
        d->edges.linetype[e] = cases[e - 1].linetype;
    }
    doc_edges_fill_default_pen_linetype(d.doc);
    for (int e = 1; e <= 4; ++e) {
        EXPECT_EQ(d->edges.pen[e], cases[e - 1].want_pen) << e;
        EXPECT_EQ(d->edges.linetype[e], cases[e - 1].want_linetype) << e;
    }
}

TEST_F(GeometryEdits, GroupMembershipSurvivesASaveAndReload) {
    for (int i = 0; i < 10; ++i) add_part(d.doc, 1, 0, -1, 1, 0, 0, 0);
    const int outer_parts[] = {0, 1, 2, 3, 4, 5, 6, 7};
    const int inner_parts[] = {0, 8, 9, 10};
    const int outer = doc_group_new(d.doc, 7, outer_parts);
    const int inner = doc_group_new(d.doc, 3, inner_parts);
    doc_group_set_parent_key(d.doc, inner, doc_group_key(*d, outer));
    int* counts = nullptr;
    int** lists = nullptr;
    doc_groups_member_lists(d.doc, &counts, &lists);
    ASSERT_NE(counts, nullptr);
    EXPECT_EQ(counts[outer], 10);
    EXPECT_EQ(counts[inner], 3);

    // A reload loses the parts' keys.
    const int old_max = doc_group_update_max_key(d.doc);
    for (int p = 1; p <= 10; ++p) doc_part_set_group_key(d.doc, p, 0);
    doc_groups_restore_membership(d.doc, counts, lists);
    EXPECT_EQ(doc_group_key(*d, outer), old_max + 1);
    EXPECT_EQ(doc_group_key(*d, inner), old_max + 2);
    EXPECT_EQ(doc_group_key_counter(*d), old_max + 2);
    EXPECT_EQ(doc_group_parent_key(*d, inner), old_max + 1);
    EXPECT_EQ(doc_part_group_key(*d, 1), old_max + 1);
    EXPECT_EQ(doc_part_group_key(*d, 7), old_max + 1);
    EXPECT_EQ(doc_part_group_key(*d, 9), old_max + 2);
    doc_groups_member_lists_free(&counts, &lists);
    EXPECT_EQ(lists, nullptr);
}

TEST_F(GeometryEdits, ReferencePointMovesTransformsAndRotations) {
    const int part = build_square(d.doc, 0);
    doc_part_add_ref_point(d.doc, part, 1, 0, 0, 0);
    doc_part_add_ref_point(d.doc, part, 0, 2, 0, 0);
    const int group = doc_group_new(d.doc, 1, std::vector<int>{0, part}.data());
    if (!d->groups.refpts.counts) {
        ASSERT_EQ(doc_refpts_resize_table(d->groups.capacity, &d->groups.refpts, 0), 0);
    }
    ASSERT_EQ(doc_refpts_append(d.doc, group, 5, 5, 5, &d->groups.refpts, 0), 1);
    auto ref = [&](int k) {
        double x, y, z;
        doc_part_ref_point(*d, part, k, &x, &y, &z);
        return std::vector<double>{x, y, z};
    };
    doc_part_move_ref_point(d.doc, part, 1, 1e-7, 0, 0);  // inside the tolerance
    EXPECT_EQ(ref(1), (std::vector<double>{1, 0, 0}));
    doc_part_move_ref_point_axis(d.doc, part, 1, 3, 4);
    doc_part_move_ref_point_two_axes(d.doc, part, 1, 1, 2, 1, 1);
    EXPECT_EQ(ref(1), (std::vector<double>{2, 1, 4}));

    IntList parts{};
    array_int_append(part, &parts);
    doc_parts_move_ref_points(d.doc, &parts, 0, 0, -4);
    EXPECT_EQ(ref(1), (std::vector<double>{2, 1, 0}));
    EXPECT_EQ(ref(2), (std::vector<double>{0, 2, -4}));

    // A quarter turn about z around (0, 0, 0), then about the same centre
    // with an offset (10, 0, 0).
    double rot[13] = {0};
    rot[5] = -1, rot[7] = 1, rot[12] = 1;
    const double centre[4] = {0, 0, 0, 0};
    doc_parts_rotate_ref_points(d.doc, &parts, rot, centre);
    EXPECT_EQ(ref(1), (std::vector<double>{-1, 2, 0}));
    const double offset[4] = {0, 10, 0, 0};
    doc_part_transform_ref_points(d.doc, part, offset, 0, 0, 0, rot);
    EXPECT_EQ(ref(1), (std::vector<double>{8, -1, 0}));

    IntList groups{};
    array_int_append(group, &groups);
    doc_groups_move_ref_points(d.doc, &groups, 1, 0, 0);
    doc_groups_rotate_ref_points(d.doc, &groups, rot, centre);
    double x, y, z;
    doc_group_ref_point(*d, group, 1, &x, &y, &z);
    EXPECT_DOUBLE_EQ(x, -5);
    EXPECT_DOUBLE_EQ(y, 6);

    // The part's points turn with a notification.
    doc_part_rotate_points(d.doc, part, centre, rot, 1);
    expect_point(*d, 2, 0, 1, 0);
    array_free(&parts);
    array_free(&groups);
}

}  // namespace KV_FILE_ID
